/*
 * Implements the MQTT work that every cloud connection shares. Topic messages and log records each
 * wait in their own queue, and only one message of each kind is out at a time. The in-flight id is
 * the number returned by the client's publish call, and the message stays at the head of its queue
 * until the client's messageSent reports that id back. Items are held through QPointer, so items
 * deleted while queued are skipped when they reach the head. A disconnect empties both queues.
 * Received messages are filed on the subscribed item for their topic, up to a fixed limit.
 */
#include "kvcloudmqttconnection.h"

#include "cloudlogdataitem.h"
#include "cloudpubdataitem.h"
#include "cloudsubdataitem.h"
#include "kvlogging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Every publish and subscribe uses QoS 1, so each publish gets an id that comes back when the
// message is sent.
constexpr quint8 kQos = 1;
// The MQTT keep-alive field, in seconds.
constexpr quint16 kKeepAliveSeconds = 10000;

// Drops the entries at the head of a queue whose items are gone: nothing would ever publish them,
// and the traffic of that kind would stop behind them.
template <typename T> void dropDeadHead(QList<QPointer<T>>& queue)
{
    while (!queue.isEmpty() && queue.first().isNull())
        queue.removeFirst();
}
} // namespace

const QString KVCloudMqttConnection::logDataTopic = QStringLiteral("log_data");

// The client is a child of this connection and is destroyed with it.
KVCloudMqttConnection::KVCloudMqttConnection(QNetworkAccessManager* networkManager, QString uniqueId,
                                             QObject* parent)
    : KVCloudConnection(networkManager, std::move(uniqueId), parent), m_client(new KVMqttClient(this))
{
    connect(m_client, &KVMqttClient::connected, this, &KVCloudMqttConnection::slotMqttConnected);
    connect(m_client, &KVMqttClient::disconnected, this, &KVCloudMqttConnection::slotMqttDisconnected);
    connect(m_client, &KVMqttClient::errorChanged, this, &KVCloudMqttConnection::slotMqttErrorChanged);
    connect(m_client, &KVMqttClient::messageSent, this, &KVCloudMqttConnection::slotMqttMessageSent);
    connect(m_client, &KVMqttClient::messageReceived, this, &KVCloudMqttConnection::slotMqttMessageReceived);
    connect(m_client, &KVMqttClient::messageStatusChanged, this,
            &KVCloudMqttConnection::slotMqttMessageStatusChanged);
}

// The head item is published but stays in the queue. slotMqttMessageSent removes it with takeFirst
// once its id returns.
void KVCloudMqttConnection::startNextTopic()
{
    dropDeadHead(m_topicQueue);
    if (m_topicQueue.isEmpty())
        return;
    CloudPubDataItem* item = m_topicQueue.first();
    // While this is not -1, any further topic messages only queue up behind this one.
    m_topicInFlight = m_client->publish(KVMqttTopicName(item->topic), item->payload, kQos, false);
    item->sent = true;
    emit sigTopicSent(item);
}

void KVCloudMqttConnection::startNextLog()
{
    dropDeadHead(m_logQueue);
    if (m_logQueue.isEmpty())
        return;
    CloudLogDataItem* item = m_logQueue.first();
    m_logInFlight = m_client->publish(KVMqttTopicName(logDataTopic), createLogDataMessage(item), kQos, false);
    item->sent = true;
    emit sigLogDataSent(item);
}

// Resetting sent and delivered lets an item that is published again report afresh.
void KVCloudMqttConnection::publishTopic(CloudPubDataItem* item)
{
    if (!item)
        return;
    item->sent = false;
    item->delivered = false;
    m_topicQueue.append(item);
    // If a topic message is already out, this one waits for that message's id to come back.
    if (m_topicInFlight == -1)
        startNextTopic();
}

// Records go out one per acknowledgement, in list order. A batch of 100 records means 100
// publishes, each started only after the id of the one before it has come back.
void KVCloudMqttConnection::publishLogData(QList<CloudLogDataItem*> items)
{
    for (CloudLogDataItem* item : qAsConst(items)) {
        if (!item)
            continue;
        item->sent = false;
        item->delivered = false;
        m_logQueue.append(item);
    }
    if (m_logInFlight == -1)
        startNextLog();
}

// The returned id is matched against the two in-flight ids. The sent item is marked delivered and
// reported, and then the next publish is chosen.
void KVCloudMqttConnection::slotMqttMessageSent(int id)
{
    if (id == m_topicInFlight) {
        // The head is taken as the message that was sent. If that item has been deleted, the
        // QPointer is null and nothing is reported.
        const QPointer<CloudPubDataItem> item = m_topicQueue.isEmpty() ? nullptr : m_topicQueue.takeFirst();
        m_topicInFlight = -1;
        if (item) {
            item->delivered = true;
            emit sigTopicDelivered(item);
        }
    } else if (id == m_logInFlight) {
        const QPointer<CloudLogDataItem> item = m_logQueue.isEmpty() ? nullptr : m_logQueue.takeFirst();
        m_logInFlight = -1;
        if (item) {
            item->delivered = true;
            emit sigLogDataDelivered(item);
        }
        // While a topic message is out, log records keep going alongside it. Otherwise the code
        // below lets queued topic messages go first, and the log queue stays paused until no topic
        // message is waiting.
        if (m_topicInFlight != -1) {
            startNextLog();
            return;
        }
    } else if (m_topicInFlight != -1) {
        if (m_logInFlight == -1)
            startNextLog();
        return;
    }
    // No topic message in flight: queued topic messages go first.
    dropDeadHead(m_topicQueue);
    if (!m_topicQueue.isEmpty()) {
        startNextTopic();
        return;
    }
    if (m_logInFlight == -1)
        startNextLog();
}

void KVCloudMqttConnection::subscribeTopic(CloudSubDataItem* item)
{
    if (!item)
        return;
    // The item is filed only after the client accepts the subscription. A second item for the same
    // topic replaces the first one in the table.
    if (!m_client->subscribe(item->topic, kQos))
        return;
    m_subscriptions.insert(item->topic, item);
}

void KVCloudMqttConnection::unSubscribeTopic(CloudSubDataItem* item)
{
    if (!item)
        return;
    m_client->unsubscribe(item->topic);
    m_subscriptions.remove(item->topic);
}

void KVCloudMqttConnection::slotMqttMessageReceived(QByteArray message, KVMqttTopicName topic)
{
    // Messages are found by topic name. Messages for a topic with no live item are discarded.
    const QPointer<CloudSubDataItem> item = m_subscriptions.value(topic.name());
    if (!item)
        return;
    // When the item already holds kMaxMessages messages, the new message is discarded and the
    // stored ones are kept. The overflow flag stays set until a message is accepted again.
    if (item->messages.size() >= CloudSubDataItem::kMaxMessages) {
        item->overflow = true;
        emit sigTopicReceivedOverflow(item);
        return;
    }
    item->overflow = false;
    item->messages.append(message);
    emit sigTopicReceived(item);
}

// Status changes are ignored; delivery is taken from messageSent only.
void KVCloudMqttConnection::slotMqttMessageStatusChanged(int, KVMqtt::MessageStatus, KVMqttMessageStatusProperties)
{
}

void KVCloudMqttConnection::slotMqttConnected()
{
    reportState(CloudConnected, connectedMessage());
}

void KVCloudMqttConnection::slotMqttDisconnected()
{
    // Items still queued lose their place without being marked delivered. An item that was already
    // sent keeps sent true and delivered false.
    dropQueues();
    reportState(CloudDisconnected, disconnectedMessage());
}

void KVCloudMqttConnection::slotMqttErrorChanged(KVMqttClient::ClientError error)
{
    // When an error is cleared back to NoError, nothing is reported.
    if (error == KVMqttClient::NoError)
        return;
    reportState(CloudFailed, QStringLiteral("Mqtt %1").arg(getErrorMessage(error)));
}

void KVCloudMqttConnection::dropQueues()
{
    m_topicQueue.clear();
    m_topicInFlight = -1;
    m_logQueue.clear();
    m_logInFlight = -1;
}

void KVCloudMqttConnection::closeConnection(bool clearTable)
{
    dropQueues();
    const QList<QString> topics = m_subscriptions.keys();
    for (const QString& topic : topics)
        m_client->unsubscribe(topic);
    if (clearTable)
        m_subscriptions.clear();
    m_client->disconnectFromHost();
    connectionState = CloudDisconnected;
}

void KVCloudMqttConnection::prepareClient(const QString& host, quint16 port)
{
    m_client->setKeepAlive(kKeepAliveSeconds);
    m_client->setHostname(host);
    m_client->setPort(port);
    m_client->setClientId(uniqueId);
}

QByteArray KVCloudMqttConnection::createLogDataMessage(CloudLogDataItem* item)
{
    QJsonObject object;
    object.insert(QStringLiteral("uniqueId"), item->uniqueId);
    object.insert(QStringLiteral("logType"), item->logType);
    // The index is written as a decimal string, so a 64-bit index keeps every digit. A JSON number
    // would be a double, which is exact only up to 2^53.
    object.insert(QStringLiteral("logIndex"), QString::number(item->logIndex));
    // The raw log bytes travel base64-encoded under this key.
    object.insert(QStringLiteral("logDataHexed"), QString::fromLatin1(item->logData.toBase64()));
    return QJsonDocument(object).toJson();
}

QString KVCloudMqttConnection::getErrorMessage(KVMqttClient::ClientError error)
{
    // The switch works on the numeric value. Any value not listed gets the generic text with its
    // number.
    switch (int(error)) {
    case 0:
        return QString();
    case 1:
        return QStringLiteral("Error: 1, The broker does not accept a connection using the specified protocol "
                              "version.");
    case 2:
        return QStringLiteral("Error: 2, The client ID is malformed. This might be related to its length.");
    case 3:
        return QStringLiteral("Error: 3, The network connection has been established, but the service is "
                              "unavailable on the broker side.");
    case 4:
        return QStringLiteral("Error: 4, The data in the username or password is malformed.");
    case 5:
        return QStringLiteral("Error: 5, The client is not authorized to connect.");
    case 256:
        return QStringLiteral("Error: 256, The underlying transport caused an error. For example, the "
                              "connection might have been interrupted unexpectedly.");
    case 257:
        return QStringLiteral("Error: 257, The client encountered a protocol violation, and therefore closed "
                              "the connection.");
    case 258:
        return QStringLiteral("Error: 258, An unknown error occurred.");
    case 259:
        return QStringLiteral("Error: 259, The error is related to MQTT protocol level 5. A reason code might "
                              "provide more details.");
    default:
        return QStringLiteral("Error: %1 - Unknown error.").arg(int(error));
    }
}

QString KVCloudMqttConnection::getStatusMessage(KVMqtt::MessageStatus s)
{
    // Only the low byte picks the text. For example, a status of 0x102 is read as 2, the
    // acknowledged case.
    const int value = int(s) & 0xFF;
    switch (value) {
    case 0:
        return QStringLiteral("0: The message status is unknown.");
    case 1:
        return QStringLiteral("1: The client received a message for one of its subscriptions. This applies to "
                              "QoS levels 1 and 2.");
    case 2:
        return QStringLiteral("2: A message has been acknowledged. This applies to QoS 1 and states that the "
                              "message handling has been finished from the client side.");
    case 3:
        return QStringLiteral("3: A message has been received. This applies to QoS 2.");
    case 4:
        return QStringLiteral("4: A message has been released. This applies to QoS 2. For a publisher the "
                              "message handling has been finished.");
    case 5:
        return QStringLiteral("5: A message has been completed. This applies to QoS 2 and states that the "
                              "message handling has been finished from the client side.");
    default:
        return QStringLiteral("%1: Unknown message status.").arg(value);
    }
}
