#pragma once

#include "simframedecoder.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class SimBus;
class SimSender;

// The bus reached through a TCP server: any number of clients, each its own byte stream;
// replies go back on the connection the request came in on.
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

    void acceptClients();
    void readClient(QTcpSocket* socket);
    void dropClient(QTcpSocket* socket);

    SimBus* m_bus;
    QTcpServer* m_server;
    QHash<QTcpSocket*, Client*> m_clients;
};
