#include "kvserialportwatch.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifdef Q_OS_LINUX

KVSerialPortWatch::KVSerialPortWatch(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral("/dev") : folder);
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    // Writes to a terminal change its node too (IN_MODIFY, IN_ATTRIB): only the folder's entries count.
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    if (inotify_add_watch(m_fd, path.constData(), mask) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

KVSerialPortWatch::~KVSerialPortWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool KVSerialPortWatch::isWatching() const
{
    return m_fd >= 0;
}

bool KVSerialPortWatch::takeChange()
{
    if (m_fd < 0)
        return true;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            changed = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: nothing more pending
    }
    return changed;
}

#else

KVSerialPortWatch::KVSerialPortWatch(const QString& folder)
{
    Q_UNUSED(folder)
}

KVSerialPortWatch::~KVSerialPortWatch() = default;

bool KVSerialPortWatch::isWatching() const
{
    return false;
}

bool KVSerialPortWatch::takeChange()
{
    return true;
}

#endif
