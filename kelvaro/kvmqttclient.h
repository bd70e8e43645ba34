#pragma once

#include "kelvaro_global.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QString>

#include <memory>

// Names of a received message's topic.
class KELVARO_EXPORT KVMqttTopicName
{
public:
    KVMqttTopicName() = default;
    KVMqttTopicName(const QString& name) : m_name(name) {}
    QString name() const { return m_name; }
    bool operator==(const KVMqttTopicName& other) const { return m_name == other.m_name; }

private:
    QString m_name;
};

namespace KVMqtt {
// Progress of a published or received message (the values of the MQTT client API the cloud
// connection is written against).
enum class MessageStatus : quint8 {
    Unknown = 0,
    Published = 1,
    Acknowledged = 2,
    Received = 3,
    Released = 4,
    Completed = 5
};
}

// Extra data of a message status change; MQTT 3.1.1 carries none.
class KELVARO_EXPORT KVMqttMessageStatusProperties
{
};

// One subscription of a KVMqttClient; owned by the client, valid until it is unsubscribed or the
// client is destroyed.
class KELVARO_EXPORT KVMqttSubscription : public QObject
{
    Q_OBJECT

public:
    enum SubscriptionState { Unsubscribed = 0, SubscriptionPending, Subscribed, UnsubscriptionPending, Error };
    Q_ENUM(SubscriptionState)

    KVMqttSubscription(const QString& filter, quint8 qos, QObject* parent);
    QString topic() const { return m_filter; }
    quint8 qos() const { return m_qos; }
    SubscriptionState state() const { return m_state; }

signals:
    void stateChanged(KVMqttSubscription::SubscriptionState state);

private:
    friend class KVMqttClient;
    void setState(SubscriptionState state);

    QString m_filter;
    quint8 m_qos;
    SubscriptionState m_state = SubscriptionPending;
};

// MQTT 3.1.1 client over libmosquitto with the surface of Qt's MQTT client: the same states,
// error values, signals and call pattern, so the cloud connections read as written against it.
//
// The network work of one connection (name look-up, connect, TLS handshake and traffic) runs in
// a thread of its own; every signal is emitted in the thread the client lives in. Ending a
// connection never waits for the network: the DISCONNECT packet goes out and the network thread
// ends in the background. A connection loss is reported as disconnected() and then
// errorChanged(). The client never reconnects by itself. Publishing and subscribing need a
// connected client; otherwise publish() returns -1 and subscribe() nullptr.
//
// The encrypted connection takes certificates and key from a QSslConfiguration held in memory
// (nothing is written to a file) and always verifies the broker: the certificate chain against
// exactly the configuration's CA certificates, and the name against the peer name (the host name
// unless given).
class KELVARO_EXPORT KVMqttClient : public QObject
{
    Q_OBJECT

public:
    enum ClientState { Disconnected = 0, Connecting, Connected };
    Q_ENUM(ClientState)

    enum ClientError {
        NoError = 0,
        InvalidProtocolVersion = 1,
        IdRejected = 2,
        ServerUnavailable = 3,
        BadUsernameOrPassword = 4,
        NotAuthorized = 5,
        TransportInvalid = 256,
        ProtocolViolation = 257,
        UnknownError = 258,
        Mqtt5SpecificError = 259
    };
    Q_ENUM(ClientError)

    explicit KVMqttClient(QObject* parent = nullptr);
    ~KVMqttClient() override;

    void setHostname(const QString& hostname) { m_hostname = hostname; }
    QString hostname() const { return m_hostname; }
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    void setClientId(const QString& clientId) { m_clientId = clientId; }
    QString clientId() const { return m_clientId; }
    // Keep-alive interval in seconds.
    void setKeepAlive(quint16 seconds) { m_keepAlive = seconds; }
    quint16 keepAlive() const { return m_keepAlive; }

    ClientState state() const { return m_state; }
    ClientError error() const { return m_error; }

    // Starts a plain TCP connection; ignored unless disconnected.
    void connectToHost();
    // Starts a TLS connection with the configuration's CA certificates, local certificate,
    // private key, protocol and allowed next protocols (ALPN); ignored unless disconnected.
    void connectToHostEncrypted(const QSslConfiguration& conf, const QString& sslPeerName = QString());
    // Ends the connection (with a DISCONNECT packet when connected); disconnected() is emitted
    // before this returns when the client was not disconnected.
    void disconnectFromHost();

    // The message id (QoS 1 and 2), 0 for QoS 0, -1 when refused (not connected).
    qint32 publish(const KVMqttTopicName& topic, const QByteArray& message = QByteArray(), quint8 qos = 0,
                   bool retain = false);
    KVMqttSubscription* subscribe(const QString& topicFilter, quint8 qos = 0);
    void unsubscribe(const QString& topicFilter);

signals:
    void connected();
    void disconnected();
    void stateChanged(KVMqttClient::ClientState state);
    void errorChanged(KVMqttClient::ClientError error);
    void messageSent(qint32 id);
    void messageReceived(const QByteArray& message, const KVMqttTopicName& topic);
    void messageStatusChanged(qint32 id, KVMqtt::MessageStatus s, const KVMqttMessageStatusProperties& properties);

private:
    struct Session;
    friend struct Session;

    void startSession(void* sslContext, const QString& peerName);
    void endSession(bool graceful);
    void setState(ClientState state);
    void setError(ClientError error);
    void failConnection(ClientError error);

    // Events of the network thread, delivered in the client's thread.
    void onConnack(quint64 session, int code);
    void onLost(quint64 session, int mosqError);
    void onPublished(quint64 session, int mid);
    void onSubscribed(quint64 session, int mid);
    void onMessage(quint64 session, const QString& topic, const QByteArray& payload);

    QString m_hostname;
    quint16 m_port = 1883;
    QString m_clientId;
    quint16 m_keepAlive = 60;
    ClientState m_state = Disconnected;
    ClientError m_error = NoError;

    std::unique_ptr<Session> m_session;
    quint64 m_sessionCounter = 0;
    QMap<QString, KVMqttSubscription*> m_subscriptions;
    QMap<int, QString> m_pendingSubscribes; // SUBSCRIBE message id -> filter
    QSet<int> m_awaitingAck;                // ids of QoS 1 and 2 messages not yet acknowledged
};

Q_DECLARE_METATYPE(KVMqttTopicName)
Q_DECLARE_METATYPE(KVMqtt::MessageStatus)
Q_DECLARE_METATYPE(KVMqttMessageStatusProperties)
Q_DECLARE_METATYPE(KVMqttClient::ClientError)
Q_DECLARE_METATYPE(KVMqttClient::ClientState)
