#pragma once

#include "kvcloudconnection.h"
#include "kvmqttclient.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>

// What the cloud connections share once the MQTT client is set up: the two publish queues (topic
// messages and "log_data" records, each with at most one message awaiting the broker's
// acknowledgement), the subscription table with its store of received messages, the log-data
// payload, and the client's event slots. The variants add how a connection is opened and the
// texts they report.
class KELVARO_EXPORT KVCloudMqttConnection : public KVCloudConnection
{
    Q_OBJECT

public:
    KVCloudMqttConnection(QNetworkAccessManager* networkManager, QString uniqueId, QObject* parent);

    void publishTopic(CloudPubDataItem* item) override;
    void publishLogData(QList<CloudLogDataItem*> items) override;
    void subscribeTopic(CloudSubDataItem* item) override;
    void unSubscribeTopic(CloudSubDataItem* item) override;

    // The JSON payload of one record on the topic "log_data".
    static QByteArray createLogDataMessage(CloudLogDataItem* item);
    static QString getErrorMessage(KVMqttClient::ClientError error);
    static QString getStatusMessage(KVMqtt::MessageStatus s);

    // The topic all log records go to.
    static const QString logDataTopic;

    KVMqttClient* mqttClient() const { return m_client; }
    int inFlightTopicId() const { return m_topicInFlight; }
    int inFlightLogId() const { return m_logInFlight; }
    int topicQueueSize() const { return m_topicQueue.size(); }
    int logQueueSize() const { return m_logQueue.size(); }
    QList<QString> subscribedTopics() const { return m_subscriptions.keys(); }

public slots:
    void slotMqttConnected();
    void slotMqttDisconnected();
    void slotMqttErrorChanged(KVMqttClient::ClientError error);
    void slotMqttMessageSent(int id);
    void slotMqttMessageReceived(QByteArray message, KVMqttTopicName topic);
    void slotMqttMessageStatusChanged(int id, KVMqtt::MessageStatus s, KVMqttMessageStatusProperties properties);

protected:
    virtual QString connectedMessage() const = 0;
    virtual QString disconnectedMessage() const = 0;

    // Empties both publish queues; nothing in flight any more.
    void dropQueues();
    // Ends the link: empties the queues, asks the client to unsubscribe every filed topic (in key
    // order; the table is emptied when clearTable is set), disconnects the client and sets
    // CloudDisconnected without a report of its own.
    void closeConnection(bool clearTable);
    // Sets up the client for the next connection to host and port: keep-alive, client id.
    void prepareClient(const QString& host, quint16 port);

    KVMqttClient* m_client;

private:
    void startNextTopic();
    void startNextLog();

    QList<QPointer<CloudPubDataItem>> m_topicQueue;
    int m_topicInFlight = -1;
    QList<QPointer<CloudLogDataItem>> m_logQueue;
    int m_logInFlight = -1;
    QMap<QString, QPointer<CloudSubDataItem>> m_subscriptions;
};
