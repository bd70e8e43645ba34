#include "kvlogstoreaccess.h"

#include "kvlogging.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

struct tGate {
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0; // threads inside a use
    bool stopped = false; // the exit handler ran
    std::thread::id stopper; // the thread that ran it (the one in exit())
    int held = 0;
};

// Created once and never destroyed: the store's users come here until the process is gone.
tGate& gate()
{
    static tGate& g = *new tGate;
    return g;
}

// Depth of the uses of this thread.
thread_local int t_depth = 0;

// The exit handler. Never waits for the event processing of any thread, the caller's own least:
// the store's users talk to other threads only through queued calls.
void stopUsesAtExit()
{
    tGate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    if (g.stopped)
        return; // an earlier registration's run: done already
    g.stopped = true;
    g.stopper = std::this_thread::get_id();
    const int own = t_depth > 0 ? 1 : 0;
    const bool ended = g.changed.wait_for(lock, std::chrono::milliseconds(KVLogStoreAccess::ExitWaitMs),
                                          [&g, own] { return g.inside <= own; });
    if (!ended)
        qCWarning(lcKvDeviceLog) << "process end:" << g.inside - own << "device-log store use(s) still under way";
}

} // namespace

KVLogStoreAccess::KVLogStoreAccess()
{
    if (t_depth++ > 0)
        return;
    tGate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    if (g.stopped && g.stopper != std::this_thread::get_id()) {
        // The process is ending: Qt Sql's objects may be gone already. Held until it is gone.
        ++g.held;
        g.changed.notify_all();
        for (;;)
            g.changed.wait(lock);
    }
    ++g.inside;
}

KVLogStoreAccess::~KVLogStoreAccess()
{
    if (--t_depth > 0)
        return;
    tGate& g = gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        --g.inside;
    }
    g.changed.notify_all();
}

void KVLogStoreAccess::armExitStop(QSqlDatabase& db)
{
    {
        // Should nothing of this thread have run a statement yet, the objects Qt Sql makes for
        // every query are made here, before the handler is registered.
        KVLogStoreAccess access;
        QSqlQuery probe(db);
    }
    // The handler's own warning category, made before it too.
    lcKvDeviceLog();
    if (std::atexit(stopUsesAtExit) != 0)
        qCWarning(lcKvDeviceLog) << "the device-log store's exit handler is not registered";
}

int KVLogStoreAccess::heldThreads()
{
    tGate& g = gate();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.held;
}
