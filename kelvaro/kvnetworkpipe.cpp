#include "kvnetworkpipe.h"

#include "kvhostaddress.h"
#include "kvlogging.h"
#include "kvnetsocket.h"

#include <QTcpSocket>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#else
#include <cerrno>
#include <sys/socket.h>
#include <sys/types.h>
#endif

namespace {

// Hands bytes to a connected stream socket's descriptor without blocking; the number of bytes
// the system took, or -1 when it took none (would block, or an error the Qt socket then meets and
// reports on its own way). Never raises SIGPIPE.
qint64 sendToDescriptor(qintptr descriptor, const char* data, int count)
{
#if defined(Q_OS_WIN)
    const int sent = ::send(SOCKET(descriptor), data, count, 0);
    return sent == SOCKET_ERROR ? -1 : qint64(sent);
#else
#if defined(MSG_NOSIGNAL)
    constexpr int flags = MSG_NOSIGNAL;
#else
    constexpr int flags = 0; // the socket is set up without SIGPIPE where this flag is missing
#endif
    ssize_t sent;
    do {
        sent = ::send(int(descriptor), data, size_t(count), flags);
    } while (sent < 0 && errno == EINTR);
    return sent < 0 ? -1 : qint64(sent);
#endif
}

constexpr int kConnectWaitMs = 2000;

bool isPipeProtocol(QAbstractSocket::SocketType protocol)
{
    return protocol == QAbstractSocket::TcpSocket || protocol == QAbstractSocket::UdpSocket;
}

// Stream socket with settable reported local address and port. It must be a QTcpSocket: only
// the buffered stream socket reports written bytes and a peer that closed the connection.
class StreamSocket : public QTcpSocket
{
public:
    explicit StreamSocket(QObject* parent)
        : QTcpSocket(parent)
    {
    }
    void setReportedLocal(const QHostAddress& address, quint16 port)
    {
        setLocalAddress(address);
        setLocalPort(port);
    }
};

} // namespace

KVNetworkPipe::KVNetworkPipe(const QString& name, const QString& hostAddress, int hostPort,
                             const QString& clientAddress, int clientPort,
                             QAbstractSocket::SocketType protocol, int timeout, QObject* parent)
    : KVPipe(name, timeout, parent)
{
    setPipeLocalAddress(hostAddress);
    setPipeLocalPort(static_cast<quint16>(hostPort));
    setPipeRemoteAddress(clientAddress);
    setPipeRemotePort(static_cast<quint16>(clientPort));
    setPipeProtocol(protocol); // any other type keeps TCP

    // Reported local address and port only; nothing is bound here.
    if (m_protocol == QAbstractSocket::UdpSocket) {
        auto* datagramSocket = new KVNetSocket(QAbstractSocket::UdpSocket, this);
        datagramSocket->setSocketAddress(m_localAddress);
        datagramSocket->setSocketPort(m_localPort);
        m_socket = datagramSocket;
    } else {
        auto* streamSocket = new StreamSocket(this);
        streamSocket->setReportedLocal(m_localAddress, m_localPort);
        m_socket = streamSocket;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 0);

    connect(m_socket, &QAbstractSocket::stateChanged, this,
            &KVNetworkPipe::slotSocketStateChanged);
    connect(m_socket, &QIODevice::readyRead, this, &KVPipe::sigRxBytesReady);
    connect(m_socket, &QIODevice::bytesWritten, this, &KVPipe::sigTxBytesSend);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &KVNetworkPipe::slotError);
}

KVNetworkPipe::~KVNetworkPipe()
{
    if (m_open)
        m_socket->close();
    m_open = false;
}

QString KVNetworkPipe::getOpenErrMessage() const { return m_openErrMessage; }

bool KVNetworkPipe::open()
{
    if (m_open)
        close();

    // A socket still closing, or left connecting by an earlier failed open, cannot connect again.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();

    if (m_protocol == QAbstractSocket::UdpSocket) {
        // A failed bind shows up as a failed connect or not at all; the peer is fixed either way.
        const bool bound = m_socket->bind(m_localAddress, m_localPort,
                                          QAbstractSocket::ShareAddress);
        qCDebug(lcKvLink) << "net" << m_name << "bind" << m_localAddress << m_localPort
                          << (bound ? "ok" : qPrintable(m_socket->errorString()));
    }

    m_socket->connectToHost(m_remoteAddress, m_remotePort, QIODevice::ReadWrite);
    if (m_socket->waitForConnected(kConnectWaitMs)) {
        // One small request is outstanding at a time, and a device may leave one unanswered.
        // With the send delay on, the request after an unanswered one would wait in this
        // computer for the device's delayed acknowledgement (tens to hundreds of ms), past its
        // own response time, and leave together with the one after it. The option given in the
        // constructor does not reach a socket that is not connected yet, so it is set here.
        if (m_protocol == QAbstractSocket::TcpSocket)
            m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_open = true;
        m_openErrMessage = QString();
        qCDebug(lcKvLink) << "net" << m_name << "connected" << m_socket->localAddress()
                          << m_socket->localPort() << "->" << m_remoteAddress << m_remotePort;
    } else {
        m_openErrMessage = getErrorMessage(m_socket->error());
        qCDebug(lcKvLink) << "net" << m_name << "connect failed:" << m_socket->error()
                          << m_socket->errorString();
        // Do not leave a connection attempt running behind a closed pipe.
        m_socket->abort();
    }
    return m_open;
}

void KVNetworkPipe::close()
{
    if (m_open) {
        m_socket->close();
        qCDebug(lcKvLink) << "net" << m_name << "closed";
    }
    m_open = false;
}

QByteArray KVNetworkPipe::getRxBytesAll()
{
    if (!m_open)
        return QByteArray();
    // A stream socket holds what it received in its buffer: take exactly that. readAll() would
    // grow a 16 KiB array in steps and shrink it again for every chunk of a few bytes. A
    // datagram socket reads from the system, one datagram per read, so it keeps readAll().
    if (m_protocol == QAbstractSocket::TcpSocket) {
        const qint64 available = m_socket->bytesAvailable();
        if (available > 0)
            return m_socket->read(available);
    }
    return m_socket->readAll();
}

qint64 KVNetworkPipe::getRxBytesAvailable()
{
    if (!m_open)
        return 0;
    return m_socket->bytesAvailable();
}

QString KVNetworkPipe::pipeLocalAddress() const { return m_localAddress.toString(); }

void KVNetworkPipe::setPipeLocalAddress(const QString& address)
{
    if (!m_open)
        m_localAddress = KVHostAddress::fromText(address);
}

quint16 KVNetworkPipe::pipeLocalPort() const { return m_localPort; }

void KVNetworkPipe::setPipeLocalPort(quint16 port)
{
    if (!m_open)
        m_localPort = port;
}

QString KVNetworkPipe::pipeRemoteAddress() const { return m_remoteAddress.toString(); }

void KVNetworkPipe::setPipeRemoteAddress(const QString& address)
{
    if (!m_open)
        m_remoteAddress = KVHostAddress::fromText(address);
}

quint16 KVNetworkPipe::pipeRemotePort() const { return m_remotePort; }

void KVNetworkPipe::setPipeRemotePort(quint16 port)
{
    if (!m_open)
        m_remotePort = port;
}

QAbstractSocket::SocketType KVNetworkPipe::pipeProtocol() const { return m_protocol; }

void KVNetworkPipe::setPipeProtocol(QAbstractSocket::SocketType protocol)
{
    if (!m_open && isPipeProtocol(protocol))
        m_protocol = protocol;
}

void KVNetworkPipe::slotSendTxBytes(char* txData, int count)
{
    if (!m_open || count <= 0)
        return;
    // A stream socket's own write puts the bytes into its buffer and switches its write notifier
    // on and off again for each request, a good part of a request's whole cost on a fast bus.
    // With nothing waiting in that buffer the bytes go to the system directly; whatever the
    // system does not take at once goes the socket's own way behind them.
    if (m_protocol == QAbstractSocket::TcpSocket && m_socket->bytesToWrite() == 0
        && m_socket->state() == QAbstractSocket::ConnectedState) {
        const qintptr descriptor = m_socket->socketDescriptor();
        const qint64 sent = descriptor != -1 ? sendToDescriptor(descriptor, txData, count) : -1;
        if (sent > 0) {
            emit sigTxBytesSend(sent);
            txData += sent;
            count -= int(sent);
        }
        if (count == 0)
            return;
    }
    m_socket->write(txData, count);
    // A stream socket only buffers the bytes and writes them when the event loop next turns;
    // the request goes out now instead (without blocking), as the response time already runs.
    m_socket->flush();
}

// A flush rather than a discard: bytes already handed to the socket go out first.
void KVNetworkPipe::slotDiscardTxBytes()
{
    if (m_open && m_socket->bytesToWrite() > 0)
        m_socket->waitForBytesWritten(pipeTimeout());
}

void KVNetworkPipe::slotDiscardRxBytes()
{
    if (getRxBytesAvailable() > 0)
        getRxBytesAll();
}

QString KVNetworkPipe::getErrorMessage(QAbstractSocket::SocketError error) const
{
    switch (error) {
    case QAbstractSocket::UnknownSocketError:
        return tr("An unidentified error occurred.");
    case QAbstractSocket::ConnectionRefusedError:
        return tr("The connection was refused by the peer (or timed out).");
    case QAbstractSocket::RemoteHostClosedError:
        return tr("The client closed the connection. Note that the client socket (i.e., this "
                  "socket) will be closed after the remote close notification has been sent.");
    case QAbstractSocket::HostNotFoundError:
        return tr("The client address %1 was not found.").arg(m_remoteAddress.toString());
    case QAbstractSocket::SocketAccessError:
        return tr("The socket operation failed because the application lacked the required "
                  "privileges.");
    case QAbstractSocket::SocketResourceError:
        return tr("The local system ran out of resources (e.g., too many sockets).");
    case QAbstractSocket::SocketTimeoutError:
        return tr("The socket operation timed out.");
    case QAbstractSocket::DatagramTooLargeError:
        return tr("The datagram was larger than the operating system's limit (which can be as "
                  "low as 8192 bytes).");
    case QAbstractSocket::NetworkError:
        return tr("An error occurred with the network (e.g., the network cable was accidentally "
                  "plugged out).");
    case QAbstractSocket::AddressInUseError:
        return tr("The host address %1 is already in use and was set to be exclusive.")
            .arg(m_localAddress.toString());
    case QAbstractSocket::SocketAddressNotAvailableError:
        return tr("The host address %1 does not belong to the host.")
            .arg(m_localAddress.toString());
    case QAbstractSocket::UnsupportedSocketOperationError:
        return tr("The requested socket operation is not supported by the local operating "
                  "system (e.g., lack of IPv6 support).");
    case QAbstractSocket::UnfinishedSocketOperationError:
        return tr("Used by QAbstractSocketEngine only, The last operation attempted has not "
                  "finished yet (still in progress in the background).");
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return tr("The socket is using a proxy, and the proxy requires authentication.");
    case QAbstractSocket::SslHandshakeFailedError:
        return tr("The SSL/TLS handshake failed, so the connection was closed (only used in "
                  "QSslSocket)");
    case QAbstractSocket::ProxyConnectionRefusedError:
        return tr("Could not contact the proxy server because the connection to that server was "
                  "denied.");
    case QAbstractSocket::ProxyConnectionClosedError:
        return tr("The connection to the proxy server was closed unexpectedly (before the "
                  "connection to the final peer was established).");
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return tr("The connection to the proxy server timed out or the proxy server stopped "
                  "responding in the authentication phase.");
    case QAbstractSocket::ProxyNotFoundError:
        return tr("The proxy address set with setProxy() (or the application proxy) was not "
                  "found.");
    case QAbstractSocket::ProxyProtocolError:
        return tr("The connection negotiation with the proxy server failed, because the "
                  "response from the proxy server could not be understood.");
    case QAbstractSocket::OperationError:
        return tr("An operation was attempted while the socket was in a state that did not "
                  "permit it.");
    case QAbstractSocket::SslInternalError:
        return tr("The SSL library being used reported an internal error. This is probably the "
                  "result of a bad installation or misconfiguration of the library.");
    case QAbstractSocket::SslInvalidUserDataError:
        return tr("Invalid data (certificate, key, cypher, etc.) was provided and its use "
                  "resulted in an error in the SSL library.");
    case QAbstractSocket::TemporaryError:
        return tr("A temporary error occurred (e.g., operation would block and socket is "
                  "non-blocking).");
    default:
        return QString();
    }
}

QNetworkInterface KVNetworkPipe::getInterfaceFromIP(const QHostAddress& address) const
{
    // Only a real IPv4 address can match; a null or IPv6 address matches no interface.
    bool isIPv4 = false;
    const quint32 wanted = address.toIPv4Address(&isIPv4);
    if (!isIPv4)
        return QNetworkInterface();

    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            bool entryIsIPv4 = false;
            const quint32 value = entry.ip().toIPv4Address(&entryIsIPv4);
            if (entryIsIPv4 && value == wanted)
                return iface;
        }
    }
    return QNetworkInterface();
}

QStringList KVNetworkPipe::getMachineHostAddresses()
{
    QStringList result;
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            result.append(address.toString());
    }
    return result;
}

void KVNetworkPipe::slotError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::SocketResourceError:
    case QAbstractSocket::NetworkError:
        qCDebug(lcKvLink) << "net" << m_name << "fatal error" << error
                          << m_socket->errorString();
        emit sigFatalError(tr("An I/O error %1 occurred on pipe %2")
                               .arg(QString::number(static_cast<int>(error)), pipeName()));
        break;
    default:
        // Time-outs and the like: a missing reply is the message service's business.
        qCDebug(lcKvLink) << "net" << m_name << "error ignored" << error;
        break;
    }
}

void KVNetworkPipe::slotSocketStateChanged(QAbstractSocket::SocketState state)
{
    Q_UNUSED(state)
}
