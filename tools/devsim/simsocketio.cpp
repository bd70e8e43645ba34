#include "simsocketio.h"

#if defined(Q_OS_WIN)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace SimSocketIo {

namespace {
constexpr int ReadChunk = 4096;

#if defined(Q_OS_WIN)
using tSocket = SOCKET;
using tPollFd = WSAPOLLFD;
bool wouldBlock()
{
    return ::WSAGetLastError() == WSAEWOULDBLOCK;
}
bool interrupted()
{
    return ::WSAGetLastError() == WSAEINTR;
}
#else
using tSocket = int;
using tPollFd = pollfd;
bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}
bool interrupted()
{
    return errno == EINTR;
}
#endif

tSocket socketOf(qintptr descriptor)
{
    return tSocket(descriptor);
}
} // namespace

bool prepare(qintptr descriptor)
{
    const tSocket s = socketOf(descriptor);
    int one = 1;
#if defined(Q_OS_WIN)
    u_long nonBlocking = 1;
    if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0)
        return false;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
#else
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#if defined(SO_NOSIGPIPE)
    ::setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
#endif
    return true;
}

bool receive(qintptr descriptor, QByteArray& out)
{
    const tSocket s = socketOf(descriptor);
    // Bounded: a peer that keeps sending is read again on the next turn.
    for (int round = 0; round < 64; ++round) {
        char chunk[ReadChunk];
#if defined(Q_OS_WIN)
        const int got = ::recv(s, chunk, ReadChunk, 0);
        if (got == SOCKET_ERROR) {
#else
        const ssize_t got = ::recv(s, chunk, ReadChunk, 0);
        if (got < 0) {
#endif
            if (interrupted())
                continue;
            return wouldBlock();
        }
        if (got == 0)
            return false; // closed by the peer
        out.append(chunk, int(got));
        if (got < ReadChunk)
            return true;
    }
    return true;
}

qint64 send(qintptr descriptor, const QByteArray& data)
{
    if (data.isEmpty())
        return 0;
    const tSocket s = socketOf(descriptor);
    for (;;) {
#if defined(Q_OS_WIN)
        const int sent = ::send(s, data.constData(), data.size(), 0);
        if (sent != SOCKET_ERROR)
            return sent;
#else
#if defined(MSG_NOSIGNAL)
        constexpr int flags = MSG_NOSIGNAL;
#else
        constexpr int flags = 0; // SO_NOSIGPIPE is set on the socket instead
#endif
        const ssize_t sent = ::send(s, data.constData(), size_t(data.size()), flags);
        if (sent >= 0)
            return qint64(sent);
#endif
        if (interrupted())
            continue;
        return wouldBlock() ? 0 : -1;
    }
}

void close(qintptr descriptor)
{
#if defined(Q_OS_WIN)
    ::closesocket(socketOf(descriptor));
#else
    ::close(socketOf(descriptor));
#endif
}

bool pollReadable(const std::vector<qintptr>& descriptors, std::vector<char>& readable)
{
    thread_local std::vector<tPollFd> fds;
    fds.resize(descriptors.size());
    for (size_t i = 0; i < descriptors.size(); ++i) {
        fds[i] = tPollFd {};
        fds[i].fd = socketOf(descriptors[i]);
        fds[i].events = POLLIN;
    }
    readable.assign(descriptors.size(), 0);
    if (fds.empty())
        return true;
#if defined(Q_OS_WIN)
    const int ready = ::WSAPoll(fds.data(), ULONG(fds.size()), 0);
#else
    int ready;
    do {
        ready = ::poll(fds.data(), nfds_t(fds.size()), 0);
    } while (ready < 0 && interrupted());
#endif
    if (ready < 0) {
        readable.assign(descriptors.size(), 1);
        return false;
    }
    for (size_t i = 0; i < fds.size(); ++i)
        readable[i] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? 1 : 0;
    return true;
}

} // namespace SimSocketIo
