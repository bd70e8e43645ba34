#pragma once

#include "kelvaro_global.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

class CloudLogDataItem;
class CloudPubDataItem;
class CloudSubDataItem;
class QNetworkAccessManager;

// The MQTT cloud link of one device: a connection state, the signals that report the progress of
// the items handed over, and the operations the cloud device calls. The variants differ in how
// they reach their broker. A connection lives in one thread and never retries by itself.
// Items are never owned: the connection holds guarded pointers only.
class KELVARO_EXPORT KVCloudConnection : public QObject
{
    Q_OBJECT

public:
    enum tCloudConnectionState : qint32 {
        CloudConnecting = 1,
        CloudFailed = 2,
        CloudConnected = 3,
        CloudDisconnected = 5
    };

    KVCloudConnection(QNetworkAccessManager* networkManager, QString uniqueId, QObject* parent);

    QElapsedTimer connectTimer;                   // since the last connection attempt
    QPointer<QNetworkAccessManager> networkManager; // not owned
    QString uniqueId;                             // client id and certificate serial
    tCloudConnectionState connectionState = CloudDisconnected;

    virtual void connectToHost() = 0;
    virtual void disconnectFromHost() = 0;
    virtual void publishTopic(CloudPubDataItem* item) = 0;
    virtual void publishLogData(QList<CloudLogDataItem*> items) = 0;
    virtual void subscribeTopic(CloudSubDataItem* item) = 0;
    virtual void unSubscribeTopic(CloudSubDataItem* item) = 0;

signals:
    void sigConnectionStateChanged(KVCloudConnection::tCloudConnectionState state, QString message);
    void sigTopicSent(CloudPubDataItem* pubEntry);
    void sigTopicDelivered(CloudPubDataItem* pubEntry);
    void sigLogDataSent(CloudLogDataItem* logEntry);
    void sigLogDataDelivered(CloudLogDataItem* logEntry);
    void sigTopicReceived(CloudSubDataItem* subEntry);
    void sigTopicReceivedOverflow(CloudSubDataItem* subEntry);

protected:
    // Sets the state and announces it with its message.
    void reportState(tCloudConnectionState state, const QString& message);
};

Q_DECLARE_METATYPE(KVCloudConnection::tCloudConnectionState)
