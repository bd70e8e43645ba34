#pragma once

#include "simframedecoder.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>

class QUdpSocket;
class SimBus;
class SimSender;

// The bus reached through a UDP socket: every request datagram is answered with a reply
// datagram to its sender (a reply split into pieces leaves as one datagram per piece).
class SimUdpTransport : public QObject
{
    Q_OBJECT

public:
    explicit SimUdpTransport(SimBus* bus);
    ~SimUdpTransport() override;

    bool bind(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    struct Peer
    {
        SimFrameDecoder decoder;
        SimSender* sender = nullptr;
    };

    void readDatagrams();
    Peer* peerFor(const QHostAddress& address, quint16 port);

    SimBus* m_bus;
    QUdpSocket* m_socket;
    QHash<QString, Peer*> m_peers;
};
