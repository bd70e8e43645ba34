/*
 * Accepts local TCP connections and wraps each one in a server-side TLS socket that uses the given
 * certificate and key. onReadyRead gathers bytes per socket in m_buffers until a whole request has
 * arrived. It then records the request in requests and emits requestReceived. After that it either
 * answers the request at once with status and replyBody, or parks the socket in m_held for
 * answerHeld(). Each answer closes its connection.
 */
#include "httpscertservice.h"

HttpsCertService::HttpsCertService(const QSslCertificate& certificate, const QSslKey& key, QObject* parent)
    : QTcpServer(parent), m_certificate(certificate), m_key(key)
{
}

bool HttpsCertService::listen()
{
    // Port 0 lets the system choose a free port, which serverPort() reports.
    return QTcpServer::listen(QHostAddress::LocalHost, 0);
}

void HttpsCertService::incomingConnection(qintptr handle)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone); // the client presents no certificate
    connect(socket, &QSslSocket::readyRead, this, &HttpsCertService::onReadyRead);
    connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
            [this] { ++tlsFailures; });
    // The socket is owned by the server. On disconnect its buffer entry is dropped and the socket
    // is deleted later.
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    socket->startServerEncryption();
}

void HttpsCertService::onReadyRead()
{
    auto* socket = qobject_cast<QSslSocket*>(sender());
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    // Headers can arrive over several reads. Parsing waits until the blank line that ends them is
    // in the buffer.
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length", "0").toInt();
    // An incomplete body waits for the next read, and the headers are parsed again then. For
    // example, with the header end at 40 and Content-Length 5, the buffer needs 49 bytes.
    if (buffer.size() < end + 4 + length)
        return;
    request.body = buffer.mid(end + 4, length);
    // Bytes after the body are dropped along with the rest of the buffer.
    buffer.clear();
    requests.append(request);
    emit requestReceived();
    if (holdReplies)
        m_held.append(socket);
    else
        answer(socket);
}

void HttpsCertService::answer(QSslSocket* socket)
{
    // Any status other than 200 gets the reason "Error", for example "HTTP/1.1 404 Error".
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    response += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
              + QByteArray::number(replyBody.size()) + "\r\n\r\n" + replyBody;
    socket->write(response);
    socket->disconnectFromHost();
}

void HttpsCertService::answerHeld()
{
    // The list is copied and cleared first. The QPointer check skips sockets that were already
    // disconnected and deleted.
    const QList<QPointer<QSslSocket>> held = m_held;
    m_held.clear();
    for (const QPointer<QSslSocket>& socket : held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            answer(socket);
    }
}
