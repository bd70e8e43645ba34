#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A tiny MQTT 3.1.1 server on 127.0.0.1 whose answers a test scripts: the CONNACK code (or no
// CONNACK), whether PUBACKs go out at once or are withheld until released, and when to drop the
// client. It records every packet the client sends. One client at a time.
class ScriptedMqttPeer : public QObject
{
    Q_OBJECT

public:
    struct Publish
    {
        QString topic;
        QByteArray payload;
        quint8 qos = 0;
        quint16 id = 0;
    };

    explicit ScriptedMqttPeer(QObject* parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    // CONNACK return code; negative: send no CONNACK.
    int connackCode = 0;
    // PUBACKs are held back until releaseAcks().
    bool withholdAcks = false;

    // Sends the PUBACKs held back, oldest first; count < 0: all.
    void releaseAcks(int count = -1);
    // Sends a PUBACK with any id.
    void sendPubAck(quint16 id);
    // Sends a QoS 0 PUBLISH to the client.
    void sendPublish(const QString& topic, const QByteArray& payload);
    // Sends count QoS 0 PUBLISH packets to the client in one write, so that they reach it
    // together: its network thread is still taking them in for a while.
    void sendPublishBurst(const QString& topic, const QByteArray& payload, int count);
    // Closes the client's connection without a word.
    void dropClient();

    bool hasClient() const { return m_client && m_client->state() == QTcpSocket::ConnectedState; }
    int connects() const { return m_connects; }
    QString lastClientId() const { return m_lastClientId; }
    quint16 lastKeepAlive() const { return m_lastKeepAlive; }
    quint8 lastProtocolLevel() const { return m_lastProtocolLevel; }
    QList<Publish> publishes;
    QStringList subscribes;
    QStringList unsubscribes;
    int disconnects = 0;
    int heldAcks() const { return m_heldAcks.size(); }

signals:
    void packetReceived(int type);

private:
    void onNewConnection();
    void onReadyRead();
    void handle(quint8 header, const QByteArray& body);
    void send(quint8 header, const QByteArray& body);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    QList<quint16> m_heldAcks;
    int m_connects = 0;
    QString m_lastClientId;
    quint16 m_lastKeepAlive = 0;
    quint8 m_lastProtocolLevel = 0;
};
