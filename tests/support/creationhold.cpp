/*
 * Holds the thread that creates a watched register, through the bus library's register-created
 * hook, and records what the simulator saw meanwhile. The hook captures the shared State, so a
 * hook call still running after the CreationHold is gone keeps that state alive. The destructor
 * removes the hook, marks the state closed and waits for holds under way. hold() blocks its caller
 * until two more frames reach the simulator and, for a live register, until a read of it appears,
 * then records the register under the mutex.
 */
#include "creationhold.h"

#include "environment/testwaits.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "simbus.h"
#include "simframe.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

struct CreationHold::State
{
    State(SimBus* b, quint8 a, const QList<quint8>& ids)
        : bus(b)
        , address(a)
        , watched(ids.cbegin(), ids.cend())
    {
    }

    void hold(KVRegister* reg);
    bool readSince(int firstFrame, quint8 registerId) const;

    SimBus* const bus; // used only while open
    const quint8 address;
    const QSet<quint8> watched;
    mutable QMutex mutex;
    QWaitCondition settled; // woken when the last hold under way ends
    bool open = true;       // guarded by mutex
    int holding = 0;        // holds under way, guarded by mutex
    QList<quint8> held;          // guarded by mutex
    QList<quint8> liveWhenHeld;  // guarded by mutex
    QList<quint8> readWhileHeld; // guarded by mutex
};

CreationHold::CreationHold(SimBus* bus, quint8 address, const QList<quint8>& registerIds)
    : m_state(std::make_shared<State>(bus, address, registerIds))
{
    KVHandler::setRegisterCreatedHook([state = m_state](KVRegister* reg) { state->hold(reg); });
}

CreationHold::~CreationHold()
{
    KVHandler::setRegisterCreatedHook(nullptr);
    QMutexLocker locker(&m_state->mutex);
    m_state->open = false;
    // Each hold ends by its deadline.
    while (m_state->holding > 0)
        m_state->settled.wait(&m_state->mutex);
}

QList<quint8> CreationHold::held() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->held;
}

QList<quint8> CreationHold::liveWhenHeld() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->liveWhenHeld;
}

QList<quint8> CreationHold::readWhileHeld() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->readWhileHeld;
}

void CreationHold::State::hold(KVRegister* reg)
{
    const quint8 id = reg->registerId();
    // Registers of other addresses, and unwatched ones, pass at once without locking or waiting.
    if (reg->deviceId() != address || !watched.contains(id))
        return;
    {
        QMutexLocker locker(&mutex);
        // Once closed, no new creator is held, so the destructor's wait cannot be prolonged by
        // late calls.
        if (!open)
            return;
        ++holding;
    }
    const int from = bus->frameCount();
    const bool live = reg->isLive();
    const QDeadlineTimer deadline(HALVIO_TEST_WAIT_MS);
    // A request and its reply go one at a time: the second frame from now was chosen after the
    // creation.
    bus->waitForFrames(from + 2, int(deadline.remainingTime()));
    bool read = readSince(from, id);
    // Only a live register waits further, one frame at a time, rechecking every frame since from,
    // until its read appears or the deadline passes.
    while (live && !read && !deadline.hasExpired()) {
        bus->waitForFrames(bus->frameCount() + 1, int(deadline.remainingTime()));
        read = readSince(from, id);
    }
    QMutexLocker locker(&mutex);
    held.append(id);
    if (live)
        liveWhenHeld.append(id);
    if (read)
        readWhileHeld.append(id);
    // The last hold to end wakes the destructor waiting on settled.
    if (--holding == 0)
        settled.wakeAll();
}

bool CreationHold::State::readSince(int firstFrame, quint8 registerId) const
{
    for (const SimFrameRecord& frame : bus->framesSince(firstFrame)) {
        // Only a Read frame that the device at the address handled for this very register counts.
        if (frame.type == SimMsg::Read && frame.handledBy == address && frame.registerId == registerId)
            return true;
    }
    return false;
}
