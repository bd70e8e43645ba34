#include "simtcptransport.h"

#include "simbus.h"
#include "simsender.h"
#include "simsocketio.h"
#include "simticker.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace {

// A server that can hand an accepted connection's descriptor to its owner instead of wrapping
// it in a socket object (the owner returns false to have it wrapped as usual).
class DescriptorServer : public QTcpServer
{
public:
    DescriptorServer(std::function<bool(qintptr)> take, QObject* parent)
        : QTcpServer(parent), m_take(std::move(take))
    {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_take(descriptor))
            QTcpServer::incomingConnection(descriptor);
    }

private:
    std::function<bool(qintptr)> m_take;
};

} // namespace

SimTcpTransport::SimTcpTransport(SimBus* bus)
    : QObject(bus)
    , m_bus(bus)
    , m_server(new DescriptorServer([this](qintptr descriptor) { return acceptTicked(descriptor); }, this))
    , m_ticker(bus->ticker())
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
    const QList<TickedClient*> ticked = m_tickedClients;
    for (TickedClient* client : ticked)
        dropTicked(client);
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

// ---------------------------------------------------------------------------------------------
// Connections served on the tick

bool SimTcpTransport::acceptTicked(qintptr descriptor)
{
    if (!m_ticker)
        return false;
    if (!SimSocketIo::prepare(descriptor)) {
        SimSocketIo::close(descriptor);
        return true;
    }
    auto* client = new TickedClient;
    client->descriptor = descriptor;
    client->sender = new SimSender([this, client](const QByteArray& b) { writeTicked(client, b); }, this);
    client->sender->setDatagramMode(true);
    client->sender->setTicked(true);
    client->tickerId =
        m_ticker->add(descriptor, m_bus, [this, client](bool readable) { return serveTicked(client, readable); });
    m_tickedClients.append(client);
    return true;
}

int SimTcpTransport::serveTicked(TickedClient* client, bool readable)
{
    // Requests taken together: the peer sent each but the last before it had its reply.
    int takenTogether = 0;
    if (readable) {
        QByteArray bytes;
        const bool open = SimSocketIo::receive(client->descriptor, bytes);
        if (!bytes.isEmpty()) {
            const QList<SimFrame> frames = client->decoder.feed(bytes, SimSender::nowNs());
            if (!frames.isEmpty())
                m_bus->dispatch(frames, QStringLiteral("tcp"), client->sender);
            takenTogether = frames.size();
        }
        if (!open)
            client->failed = true;
    }
    // Replies that wait on the line are found overtaken as the next is queued; replies that
    // leave at once (an unpaced bus) are not, but all but the last of those taken together are
    // late all the same.
    const int late = qMax(client->sender->takeOvertaken(), takenTogether - 1);
    if (!client->failed) {
        writeTicked(client, QByteArray());
        client->sender->serviceTick();
    }
    if (client->failed)
        dropTicked(client);
    return late;
}

void SimTcpTransport::writeTicked(TickedClient* client, const QByteArray& bytes)
{
    if (client->failed)
        return;
    client->unsent += bytes;
    if (client->unsent.isEmpty())
        return;
    const qint64 taken = SimSocketIo::send(client->descriptor, client->unsent);
    if (taken < 0)
        client->failed = true;
    else if (taken > 0)
        client->unsent.remove(0, int(taken));
}

void SimTcpTransport::dropTicked(TickedClient* client)
{
    if (!m_tickedClients.removeOne(client))
        return;
    if (m_ticker)
        m_ticker->remove(client->tickerId);
    SimSocketIo::close(client->descriptor);
    delete client->sender;
    delete client;
}
