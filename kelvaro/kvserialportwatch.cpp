#include "kvserialportwatch.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

#if defined(Q_OS_UNIX)
#include <poll.h>

#include <cerrno>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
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

#if defined(Q_OS_UNIX)

bool KVSerialPortWatch::lineIsDown(qintptr handle)
{
    if (handle < 0)
        return true;
    const int savedErrno = errno;
    // A hung-up terminal polls as such at once; a working one, readable or not, does not.
    pollfd line {int(handle), POLLIN, 0};
    const bool down = ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL));
    errno = savedErrno;
    return down;
}

#elif defined(Q_OS_WIN)

bool KVSerialPortWatch::lineIsDown(qintptr handle)
{
    // The modem status of a removed device can no longer be read.
    const HANDLE line = reinterpret_cast<HANDLE>(handle);
    if (line == INVALID_HANDLE_VALUE || line == nullptr)
        return true;
    const DWORD savedError = ::GetLastError();
    DWORD status = 0;
    const bool down = !::GetCommModemStatus(line, &status);
    ::SetLastError(savedError);
    return down;
}

#else

bool KVSerialPortWatch::lineIsDown(qintptr handle)
{
    // No way to ask the line here: only a port that is no longer open counts as lost.
    Q_UNUSED(handle)
    return false;
}

#endif
