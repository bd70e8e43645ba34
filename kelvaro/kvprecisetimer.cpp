#include "kvprecisetimer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <limits>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace {
// The fallback's QTimer takes an int of milliseconds.
constexpr qint64 MaxFallbackMs = std::numeric_limits<int>::max();
#ifdef Q_OS_LINUX
constexpr qint64 UsecsPerSecond = 1000000;
#endif
} // namespace

KVPreciseTimer::KVPreciseTimer(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_LINUX
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        // The notifier stays enabled: the descriptor is readable only after an expiry.
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &KVPreciseTimer::expired);
        return;
    }
#endif
    m_fallback = new QTimer(this);
    m_fallback->setSingleShot(true);
    m_fallback->setTimerType(Qt::PreciseTimer);
    connect(m_fallback, &QTimer::timeout, this, &KVPreciseTimer::fire);
}

KVPreciseTimer::~KVPreciseTimer()
{
    // The notifier goes before the descriptor it watches.
    delete m_notifier;
    m_notifier = nullptr;
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void KVPreciseTimer::start(qint64 usecs)
{
    m_active = true;
#ifdef Q_OS_LINUX
    if (m_notifier) {
        // A relative deadline, counted by the kernel from this call. An all-zero value would
        // disarm the timer, so "at once" is one nanosecond.
        itimerspec spec {};
        if (usecs > 0) {
            spec.it_value.tv_sec = time_t(usecs / UsecsPerSecond);
            spec.it_value.tv_nsec = long(usecs % UsecsPerSecond) * 1000;
        } else {
            spec.it_value.tv_nsec = 1;
        }
        if (::timerfd_settime(m_fd, 0, &spec, nullptr) == 0)
            return;
        // Not expected with a valid descriptor; fire from the event loop rather than never.
        QTimer::singleShot(0, this, &KVPreciseTimer::fire);
        return;
    }
#endif
    // Rounded up: the fallback never fires before the deadline.
    const qint64 ms = usecs > 0 ? (usecs + 999) / 1000 : 0;
    m_fallback->start(int(qMin(ms, MaxFallbackMs)));
}

void KVPreciseTimer::stop()
{
    m_active = false;
#ifdef Q_OS_LINUX
    if (m_notifier) {
        // Disarming also drops an expiry that was not read yet.
        const itimerspec off {};
        ::timerfd_settime(m_fd, 0, &off, nullptr);
        return;
    }
#endif
    m_fallback->stop();
}

void KVPreciseTimer::expired()
{
#ifdef Q_OS_LINUX
    quint64 expirations = 0;
    if (::read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
        return; // stopped or re-armed since the descriptor became readable
#endif
    fire();
}

void KVPreciseTimer::fire()
{
    if (!m_active)
        return;
    m_active = false;
    emit timeout();
}
