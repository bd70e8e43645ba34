/*
 * Drives a flat, textless progress bar from a repeating one-second timer. startTicker sets the
 * range and shows step 1. Each tick reports sigTickChecker and advances one step, and reaching the
 * maximum stops the timer and emits sigTimeElapsed.
 */
#include "harmonicprogressticker.h"

#include <QTimer>
#include <QVariant>

HarmonicProgressTicker::HarmonicProgressTicker(QWidget* parent)
    : QProgressBar(parent)
    , m_timer(new QTimer(this))
{
    setProperty("flat", true);
    setRange(0, 1);
    setValue(0);
    setTextVisible(false);
    m_timer->setInterval(1000);
    m_timer->setSingleShot(false);
    connect(m_timer, SIGNAL(timeout()), this, SLOT(slotTickHandler()));
}

bool HarmonicProgressTicker::isTicking() const
{
    return m_timer->isActive();
}

void HarmonicProgressTicker::startTicker(int seconds)
{
    setRange(0, seconds);
    m_count = 1;
    setValue(1);
    m_timer->start();
}

void HarmonicProgressTicker::stopTicker()
{
    m_timer->stop();
}

void HarmonicProgressTicker::slotTickHandler()
{
    const int next = m_count + 1;
    // A receiver may stop the ticker from here; this tick still completes.
    emit sigTickChecker();
    if (next > maximum())
        return;
    m_count = next;
    setValue(next);
    // startTicker(3) shows 1, then reaches 3 after two ticks, where it stops.
    if (next == maximum()) {
        m_timer->stop();
        emit sigTimeElapsed();
    }
}
