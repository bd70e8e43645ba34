/*
 * Serves a bus over one UDP socket. Each datagram's sender address and port pick a Peer, which
 * holds its own frame decoder and a sender that writes replies as datagrams back to that address.
 * Decoded frames go to the bus together with the peer's sender, so each reply returns to whoever
 * asked. Idle peers are dropped once the table fills.
 */
#include "simudptransport.h"

#include "simbus.h"
#include "simsender.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {
// Peers with nothing under way are forgotten beyond this many.
constexpr int MaxPeers = 64;
}

SimUdpTransport::SimUdpTransport(SimBus* bus)
    : QObject(bus), m_bus(bus), m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &SimUdpTransport::readDatagrams);
}

SimUdpTransport::~SimUdpTransport()
{
    for (Peer* p : qAsConst(m_peers)) {
        delete p->sender;
        delete p;
    }
}

bool SimUdpTransport::bind(const QHostAddress& address, quint16 port)
{
    return m_socket->bind(address, port);
}

quint16 SimUdpTransport::port() const
{
    return m_socket->localPort();
}

QString SimUdpTransport::errorString() const
{
    return m_socket->errorString();
}

SimUdpTransport::Peer* SimUdpTransport::peerFor(const QHostAddress& address, quint16 port)
{
    // Address and port together form the key, so two ports on one host are separate peers.
    const QString key = address.toString() + QLatin1Char('/') + QString::number(port);
    if (Peer* p = m_peers.value(key))
        return p;
    // Eviction runs only when a new peer is about to be added to a full table. Busy peers stay, so
    // the table can grow past MaxPeers when none is idle.
    if (m_peers.size() >= MaxPeers) {
        for (auto it = m_peers.begin(); it != m_peers.end();) {
            if ((*it)->sender->isIdle()) {
                delete (*it)->sender;
                delete *it;
                it = m_peers.erase(it);
            } else {
                ++it;
            }
        }
    }
    auto* p = new Peer;
    QUdpSocket* socket = m_socket;
    // Each reply written by this sender goes to this peer's address and port.
    p->sender = new SimSender(
        [socket, address, port](const QByteArray& b) { socket->writeDatagram(b, address, port); },
        this);
    p->sender->setDatagramMode(true);
    m_peers.insert(key, p);
    return p;
}

void SimUdpTransport::readDatagrams()
{
    for (int round = 0; m_socket->hasPendingDatagrams(); ++round) {
        // After 256 datagrams, the rest wait for a queued call, so the thread's other events run
        // in between.
        if (round == 256) {
            // Let the rest of the thread breathe; the remaining datagrams come next turn.
            QMetaObject::invokeMethod(this, &SimUdpTransport::readDatagrams, Qt::QueuedConnection);
            return;
        }
        const QNetworkDatagram dg = m_socket->receiveDatagram();
        if (!dg.isValid())
            continue;
        Peer* peer = peerFor(dg.senderAddress(), quint16(dg.senderPort()));
        // The arrival time is passed along with the bytes.
        const QList<SimFrame> frames = peer->decoder.feed(dg.data(), SimSender::nowNs());
        if (!frames.isEmpty())
            m_bus->dispatch(frames, QStringLiteral("udp"), peer->sender);
    }
}
