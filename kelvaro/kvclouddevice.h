#pragma once

#include "kelvaro_global.h"
#include "kvcloudconnection.h"
#include "kvtypes.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class CloudLogDataItem;
class CloudPubDataItem;
class CloudSubDataItem;

// The cloud side of one bus device: its one cloud connection, the upload bookkeeping per log
// type and the topic and subscription items in flight. It relays every report of its connection
// with itself as first argument. It becomes the parent of its connection and of every item handed
// to it, and deletes the items later at fixed points.
class KELVARO_EXPORT KVCloudDevice : public QObject
{
    Q_OBJECT

public:
    struct tCloudLogUpload
    {
        bool hasLog = false;
        QElapsedTimer sendTimer; // since the last hand-over or delivery of this type
        QList<CloudLogDataItem*> logItems;
        double percent = 0.0;
        quint64 cloudPos = 0;
        quint64 cloudSize = 0;
        bool active = false;
    };

    KVCloudDevice(KVCloudConnection* connection, QString uniqueId, QObject* parent);

    QPointer<KVCloudConnection> cloudConnection;
    QString uniqueId;
    int uploadState = 5; // the upload handler's step for this device
    tCloudLogUpload logUploads[4];
    QList<CloudPubDataItem*> pubItems;
    QList<CloudSubDataItem*> subItems;

    void connectToHost();
    void disconnectFromHost();
    void setCloudUploadStatus(LogTypes type, double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    bool allLogTransfered(LogTypes type) const;
    // The cloud index of the last item of the leading run of confirmed items; false when the
    // first item is not confirmed (or the list is empty), so index 0 stays distinguishable.
    bool lastIndexTransfered(LogTypes type, quint64& index) const;
    void publishTopic(CloudPubDataItem* item);
    void publishLogData(QList<CloudLogDataItem*> items);
    void subscribeTopic(CloudSubDataItem* item);
    void unSubscribeTopic(CloudSubDataItem* item);
    void clearAllLogData(LogTypes type);

signals:
    void sigConnectionStateChanged(KVCloudDevice* cloudDevice, KVCloudConnection::tCloudConnectionState state,
                                   QString message);
    void sigTopicSent(KVCloudDevice* cloudDevice, CloudPubDataItem* pubItem);
    void sigTopicDelivered(KVCloudDevice* cloudDevice, CloudPubDataItem* pubItem);
    void sigLogDataSent(KVCloudDevice* cloudDevice, CloudLogDataItem* logItem);
    void sigLogDataDelivered(KVCloudDevice* cloudDevice, CloudLogDataItem* logItem);
    void sigTopicReceived(KVCloudDevice* cloudDevice, CloudSubDataItem* subItem);
    void sigTopicReceivedOverflow(KVCloudDevice* cloudDevice, CloudSubDataItem* subEntry);
    void sigCloudStatusFastLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void sigCloudStatusSlowLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void sigCloudStatusMainLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void sigCloudStatusTextLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void sigCloudConnectedStatus(KVCloudConnection::tCloudConnectionState state, QString message);

public slots:
    void slotConnectionStateChanged(KVCloudConnection::tCloudConnectionState state, QString message);
    void slotTopicSent(CloudPubDataItem* item);
    void slotTopicDelivered(CloudPubDataItem* item);
    void slotLogDataSent(CloudLogDataItem* item);
    void slotLogDataDelivered(CloudLogDataItem* item);
    void slotTopicReceived(CloudSubDataItem* item);
    void slotTopicReceivedOverflow(CloudSubDataItem* item);
};
