#include "kvhctrldata.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <memory>

namespace {

// Shared by every port: which threads have a caller blocked on them, and the wake-up of port
// threads waiting for a relay.
struct tRelayState {
    QMutex mutex;
    QWaitCondition changed;
    QHash<QThread*, int> waiting;
};

// Created once and never destroyed: port threads may still wait here when the process ends
// (exit() called from within the event processing of a close, for one), and destroying a wait
// condition that a thread waits on never returns.
tRelayState& relayState()
{
    static tRelayState& state = *new tRelayState;
    return state;
}

// Marks a relay as done when the queued call is destroyed: after it ran, or when its receiver
// went away before it could run.
struct tRelayDone {
    std::shared_ptr<bool> done;
    explicit tRelayDone(std::shared_ptr<bool> flag) : done(std::move(flag)) {}
    ~tRelayDone()
    {
        tRelayState& s = relayState();
        QMutexLocker locker(&s.mutex);
        *done = true;
        s.changed.wakeAll();
    }
};

} // namespace

KVHCtrlData::KVHCtrlData(QObject* parent)
    : QObject(parent)
{
}

KVHCtrlData::~KVHCtrlData() = default;

void KVHCtrlData::relayBlocking(QObject* receiver, std::function<void()> fn)
{
    if (!receiver)
        return;
    QThread* self = QThread::currentThread();
    if (receiver->thread() == self) {
        fn();
        return;
    }

    tRelayState& s = relayState();
    auto done = std::make_shared<bool>(false);
    {
        auto marker = std::make_shared<tRelayDone>(done);
        QMetaObject::invokeMethod(receiver, [marker, fn] { fn(); }, Qt::QueuedConnection);
    }
    QMutexLocker locker(&s.mutex);
    while (!*done && s.waiting.value(self) == 0)
        s.changed.wait(&s.mutex);
}

KVHCtrlData::CallerWaiting::CallerWaiting(QThread* target)
    : m_target(target)
{
    tRelayState& s = relayState();
    QMutexLocker locker(&s.mutex);
    ++s.waiting[m_target];
    s.changed.wakeAll();
}

KVHCtrlData::CallerWaiting::~CallerWaiting()
{
    tRelayState& s = relayState();
    QMutexLocker locker(&s.mutex);
    auto it = s.waiting.find(m_target);
    if (it != s.waiting.end() && --it.value() <= 0)
        s.waiting.erase(it);
}

bool KVHCtrlData::isCallerWaiting(QThread* target)
{
    tRelayState& s = relayState();
    QMutexLocker locker(&s.mutex);
    return s.waiting.value(target) > 0;
}
