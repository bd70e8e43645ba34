#include "kvprecisetimer.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <limits>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {
// QTimer takes an int of milliseconds.
constexpr qint64 MaxQTimerMs = std::numeric_limits<int>::max();
#ifdef Q_OS_LINUX
constexpr qint64 UsecsPerSecond = 1000000;
#endif
} // namespace

KVPreciseTimer::KVPreciseTimer(QObject* parent)
    : QObject(parent)
{
    // The QTimer serves whole-millisecond deadlines on a loop that waits precisely, and every
    // deadline where no timer descriptor can be had.
    m_qtimer = new QTimer(this);
    m_qtimer->setSingleShot(true);
    m_qtimer->setTimerType(Qt::PreciseTimer);
    connect(m_qtimer, &QTimer::timeout, this, &KVPreciseTimer::fire);
#ifdef Q_OS_LINUX
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        // The notifier stays enabled: the descriptor is readable only after an expiry.
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &KVPreciseTimer::expired);
    }
#endif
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

void KVPreciseTimer::disarmDescriptor()
{
#ifdef Q_OS_LINUX
    // Disarming also drops an expiry that was not read yet.
    if (m_fdArmed) {
        const itimerspec off {};
        ::timerfd_settime(m_fd, 0, &off, nullptr);
        m_fdArmed = false;
    }
#endif
}

void KVPreciseTimer::start(qint64 usecs)
{
    m_active = true;
#ifdef Q_OS_LINUX
    if (m_notifier && usecs > 0 && usecs % 1000 == 0 && usecs / 1000 <= MaxQTimerMs && loopWaitsPrecisely()) {
        // A deadline the descriptor still holds from an earlier start is dropped.
        disarmDescriptor();
        m_qtimer->start(int(usecs / 1000));
        return;
    }
    m_qtimer->stop();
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
    // Rounded up: the stand-in never fires before the deadline.
    const qint64 ms = usecs > 0 ? (usecs + 999) / 1000 : 0;
    m_qtimer->start(int(qMin(ms, MaxQTimerMs)));
}

void KVPreciseTimer::stop()
{
    m_active = false;
    m_qtimer->stop();
    disarmDescriptor();
}

void KVPreciseTimer::expired()
{
#ifdef Q_OS_LINUX
    quint64 expirations = 0;
    // The read fails (EAGAIN) when the timer was stopped or re-armed since the descriptor
    // became readable. The thread's error number stays as it was: a read of a serial port
    // handled next in the same turn names the last error number when it finds nothing, and
    // would take this one for its own.
    const int savedErrno = errno;
    if (::read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations)) {
        errno = savedErrno;
        return;
    }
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
