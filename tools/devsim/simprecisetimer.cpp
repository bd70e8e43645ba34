#include "simprecisetimer.h"

#include "simsender.h"

#include <kvprecisetimer.h>

SimPreciseTimer::SimPreciseTimer(QObject* parent)
    : QObject(parent), m_timer(new KVPreciseTimer(this))
{
    connect(m_timer, &KVPreciseTimer::timeout, this, &SimPreciseTimer::timeout);
}

void SimPreciseTimer::startAt(qint64 deadlineNs)
{
    // Rounded up to whole microseconds, so that the timer never fires before the deadline.
    const qint64 leftNs = deadlineNs - SimSender::nowNs();
    m_timer->start(leftNs > 0 ? (leftNs + 999) / 1000 : 0);
}

void SimPreciseTimer::stop()
{
    m_timer->stop();
}

bool SimPreciseTimer::isActive() const
{
    return m_timer->isActive();
}
