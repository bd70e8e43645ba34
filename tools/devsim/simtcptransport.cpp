#include "simtcptransport.h"

#include "simbus.h"
#include "simsender.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

SimTcpTransport::SimTcpTransport(SimBus* bus)
    : QObject(bus), m_bus(bus), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &SimTcpTransport::acceptClients);
}

SimTcpTransport::~SimTcpTransport()
{
    const auto sockets = m_clients.keys();
    for (QTcpSocket* s : sockets) {
        s->disconnect(this);
        dropClient(s);
    }
}

bool SimTcpTransport::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 SimTcpTransport::port() const
{
    return m_server->serverPort();
}

QString SimTcpTransport::errorString() const
{
    return m_server->errorString();
}

void SimTcpTransport::acceptClients()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Small frames must not wait for the acknowledgement of earlier ones.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* client = new Client;
        QPointer<QTcpSocket> guard(socket);
        client->sender = new SimSender(
            [guard](const QByteArray& b) {
                if (guard && guard->state() == QAbstractSocket::ConnectedState) {
                    guard->write(b);
                    // Hand the bytes to the system now rather than on the next turn of the
                    // event loop, when the socket would report itself writable.
                    guard->flush();
                }
            },
            this);
        // Paced, a reply leaves in one piece once the line would have carried its last byte, as
        // the network bridge in front of a module's serial line forwards a whole frame: one
        // wake-up for the reader instead of one per few bytes.
        client->sender->setDatagramMode(true);
        m_clients.insert(socket, client);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readClient(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropClient(socket); });
        if (socket->bytesAvailable() > 0)
            readClient(socket);
    }
}

void SimTcpTransport::readClient(QTcpSocket* socket)
{
    Client* client = m_clients.value(socket);
    if (!client)
        return;
    const QByteArray bytes = socket->readAll();
    const QList<SimFrame> frames = client->decoder.feed(bytes, SimSender::nowNs());
    if (!frames.isEmpty())
        m_bus->dispatch(frames, QStringLiteral("tcp"), client->sender);
}

void SimTcpTransport::dropClient(QTcpSocket* socket)
{
    Client* client = m_clients.take(socket);
    if (!client)
        return;
    // A failed write inside the sender (the peer reset the connection) aborts the socket, which
    // reports the disconnection at once: the sender may be the caller, so it goes later. Its sink
    // writes nothing once the socket is no longer connected.
    client->sender->deleteLater();
    delete client;
    socket->deleteLater();
}
