/*
 * A repeating timer advances the bar one step per tick, from 1 toward the maximum given to
 * startTicker. Each tick first emits sigTickChecker, then advances. Reaching the maximum stops the
 * timer and emits sigTimeElapsed.
 */
#include "secondsticker.h"

#include <QTimer>
#include <QVariant>

SecondsTicker::SecondsTicker(QWidget* parent)
    : QProgressBar(parent)
    , m_timer(new QTimer(this))
{
    setProperty("flat", true);
    // A range of 0 to 1 at value 0 shows an empty bar until startTicker runs.
    setRange(0, 1);
    setValue(0);
    setTextVisible(false);
    m_timer->setInterval(1000);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &SecondsTicker::slotTickHandler);
}

bool SecondsTicker::isTicking() const
{
    return m_timer->isActive();
}

int SecondsTicker::tickInterval() const
{
    return m_timer->interval();
}

void SecondsTicker::setTickInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void SecondsTicker::startTicker(int seconds)
{
    setRange(0, seconds);
    m_count = 1;
    setValue(1);
    m_timer->start();
}

void SecondsTicker::stopTicker()
{
    m_timer->stop();
}

void SecondsTicker::slotTickHandler()
{
    // For example, startTicker(3) sets the count to 1, and the ticks reach 2 and then 3, where the
    // timer stops and the time elapses.
    const int next = m_count + 1;
    // A receiver may stop the ticker from here; this tick still completes.
    emit sigTickChecker();
    // Past the maximum the count stays where it is, and the timer keeps running with only
    // sigTickChecker emitted.
    if (next > maximum())
        return;
    m_count = next;
    setValue(next);
    if (next == maximum()) {
        m_timer->stop();
        emit sigTimeElapsed();
    }
}
