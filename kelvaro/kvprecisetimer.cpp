#include "kvprecisetimer.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>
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

// Qt's plain Unix event loop (also under the platform plug-ins that build on it) waits for its
// next timer to the nanosecond; the GLib one rounds up to whole milliseconds.
bool KVPreciseTimer::loopWaitsPrecisely() const
{
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    return dispatcher && dispatcher->inherits("QEventDispatcherUNIX");
}

void KVPreciseTimer::start(qint64 usecs)
{
    m_active = true;
#ifdef Q_OS_LINUX
    if (m_notifier && usecs > 0 && usecs % 1000 == 0 && usecs / 1000 <= MaxFallbackMs && loopWaitsPrecisely()) {
        if (!m_msTimer) {
            m_msTimer = new QTimer(this);
            m_msTimer->setSingleShot(true);
            m_msTimer->setTimerType(Qt::PreciseTimer);
            connect(m_msTimer, &QTimer::timeout, this, &KVPreciseTimer::fire);
        }
        // A deadline the descriptor still holds from an earlier start is dropped.
        if (m_fdArmed) {
            const itimerspec off {};
            ::timerfd_settime(m_fd, 0, &off, nullptr);
            m_fdArmed = false;
        }
        m_msTimer->start(int(usecs / 1000));
        return;
    }
    if (m_msTimer)
        m_msTimer->stop();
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
        if (::timerfd_settime(m_fd, 0, &spec, nullptr) == 0) {
            m_fdArmed = true;
            return;
        }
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
    if (m_msTimer)
        m_msTimer->stop();
#ifdef Q_OS_LINUX
    if (m_notifier) {
        // Disarming also drops an expiry that was not read yet.
        if (m_fdArmed) {
            const itimerspec off {};
            ::timerfd_settime(m_fd, 0, &off, nullptr);
            m_fdArmed = false;
        }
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
    m_fdArmed = false;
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
