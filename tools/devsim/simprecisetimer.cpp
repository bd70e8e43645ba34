#include "simprecisetimer.h"

#include "simsender.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

SimPreciseTimer::SimPreciseTimer(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_LINUX
    // steady_clock, the clock of SimSender::nowNs(), is CLOCK_MONOTONIC on Linux.
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SimPreciseTimer::expired);
        return;
    }
#endif
    m_fallback = new QTimer(this);
    m_fallback->setSingleShot(true);
    m_fallback->setTimerType(Qt::PreciseTimer);
    connect(m_fallback, &QTimer::timeout, this, &SimPreciseTimer::fire);
}

SimPreciseTimer::~SimPreciseTimer()
{
    // The notifier goes before the descriptor it watches.
    delete m_notifier;
    m_notifier = nullptr;
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void SimPreciseTimer::startAt(qint64 deadlineNs)
{
    m_active = true;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        // An all-zero value would disarm the timer; a deadline in the past fires at once.
        const qint64 at = qMax<qint64>(1, deadlineNs);
        itimerspec spec {};
        spec.it_value.tv_sec = time_t(at / 1'000'000'000);
        spec.it_value.tv_nsec = long(at % 1'000'000'000);
        if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0)
            return;
        // Not expected; fire from the event loop rather than never.
        QTimer::singleShot(0, this, &SimPreciseTimer::fire);
        return;
    }
#endif
    const qint64 waitNs = qMax<qint64>(0, deadlineNs - SimSender::nowNs());
    m_fallback->start(int(qMin<qint64>((waitNs + 999'999) / 1'000'000, 60'000)));
}

void SimPreciseTimer::stop()
{
    m_active = false;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        const itimerspec off {};
        ::timerfd_settime(m_fd, 0, &off, nullptr); // also clears a pending expiry
        return;
    }
#endif
    m_fallback->stop();
}

void SimPreciseTimer::expired()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        quint64 expirations = 0;
        if (::read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
            return; // re-armed or stopped since the descriptor became readable
    }
#endif
    fire();
}

void SimPreciseTimer::fire()
{
    if (!m_active)
        return;
    m_active = false;
    emit timeout();
}
