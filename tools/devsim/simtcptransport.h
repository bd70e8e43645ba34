#pragma once

#include "simframedecoder.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;
class SimBus;
class SimSender;
class SimTicker;

// The bus reached through a TCP server: any number of clients, each its own byte stream;
// replies go back on the connection the request came in on. When the bus has a ticker, the
// connections are served on its tick (through their own descriptors, so that nothing wakes
// the thread in between); otherwise each request is served as it arrives.
class SimTcpTransport : public QObject
{
    Q_OBJECT

public:
    explicit SimTcpTransport(SimBus* bus);
    ~SimTcpTransport() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    struct Client
    {
        SimFrameDecoder decoder;
        SimSender* sender = nullptr;
    };

    // A connection served on the tick.
    struct TickedClient
    {
        qintptr descriptor = -1;
        int tickerId = 0;
        SimFrameDecoder decoder;
        SimSender* sender = nullptr;
        QByteArray unsent; // what the system did not take at once, written first on the next tick
        bool failed = false;
    };

    void acceptClients();
    void readClient(QTcpSocket* socket);
    void dropClient(QTcpSocket* socket);
    bool acceptTicked(qintptr descriptor);
    int serveTicked(TickedClient* client, bool readable);
    void writeTicked(TickedClient* client, const QByteArray& bytes);
    void dropTicked(TickedClient* client);

    SimBus* m_bus;
    QTcpServer* m_server;
    QHash<QTcpSocket*, Client*> m_clients;
    QPointer<SimTicker> m_ticker;
    QList<TickedClient*> m_tickedClients;
};
