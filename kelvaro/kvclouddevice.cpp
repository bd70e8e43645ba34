/*
 * Keeps the cloud side of one device. The constructor adopts the connection and routes its signals
 * into slots that re-emit them with this device attached. The publish, subscribe and log calls
 * take each item as their own, record it, then pass it on when a connection exists. Log items wait
 * per type in logUploads until the handler clears them. Published items leave when delivered, and
 * published and subscribed items all leave at a disconnect. Confirmed progress is read from the
 * leading run of items that are both sent and delivered.
 */
#include "kvclouddevice.h"

#include "cloudlogdataitem.h"
#include "cloudpubdataitem.h"
#include "cloudsubdataitem.h"
#include "kvlogging.h"

namespace {
// Empties the list front to back and schedules each non-null item for deletion. The list ends
// empty even when some entries were null.
template <typename T> void deleteAllLater(QList<T*>& items)
{
    while (!items.isEmpty()) {
        if (T* item = items.takeFirst())
            item->deleteLater();
    }
}

// An item counts as confirmed only when the connection has reported both its sending and its
// delivery.
bool transferred(const CloudLogDataItem* item)
{
    return item->sent && item->delivered;
}
} // namespace

KVCloudDevice::KVCloudDevice(KVCloudConnection* connection, QString uniqueId, QObject* parent)
    : QObject(parent), cloudConnection(connection), uniqueId(std::move(uniqueId))
{
    // Without a connection the device still records items, but every forwarding call below skips
    // the network.
    if (!connection)
        return;
    // Reparenting makes the connection die together with this device.
    connection->setParent(this);
    connect(connection, &KVCloudConnection::sigConnectionStateChanged, this,
            &KVCloudDevice::slotConnectionStateChanged);
    connect(connection, &KVCloudConnection::sigTopicSent, this, &KVCloudDevice::slotTopicSent);
    connect(connection, &KVCloudConnection::sigTopicDelivered, this, &KVCloudDevice::slotTopicDelivered);
    connect(connection, &KVCloudConnection::sigLogDataSent, this, &KVCloudDevice::slotLogDataSent);
    connect(connection, &KVCloudConnection::sigLogDataDelivered, this, &KVCloudDevice::slotLogDataDelivered);
    connect(connection, &KVCloudConnection::sigTopicReceived, this, &KVCloudDevice::slotTopicReceived);
    connect(connection, &KVCloudConnection::sigTopicReceivedOverflow, this,
            &KVCloudDevice::slotTopicReceivedOverflow);
}

void KVCloudDevice::connectToHost()
{
    if (cloudConnection)
        cloudConnection->connectToHost();
}

void KVCloudDevice::disconnectFromHost()
{
    if (cloudConnection)
        cloudConnection->disconnectFromHost();
}

void KVCloudDevice::setCloudUploadStatus(LogTypes type, double percent, quint64 cloudPos, quint64 cloudSize,
                                         bool active)
{
    tCloudLogUpload& upload = logUploads[type];
    // Unchanged values emit nothing, so the handler's repeated idle reports reach the device only
    // once.
    if (upload.percent == percent && upload.cloudPos == cloudPos && upload.cloudSize == cloudSize
        && upload.active == active)
        return;
    upload.percent = percent;
    upload.cloudPos = cloudPos;
    upload.cloudSize = cloudSize;
    upload.active = active;
    // Each log type has its own signal, so a listener can follow a single type.
    switch (type) {
    case LogTypeFast:
        emit sigCloudStatusFastLogUpload(percent, cloudPos, cloudSize, active);
        break;
    case LogTypeSlow:
        emit sigCloudStatusSlowLogUpload(percent, cloudPos, cloudSize, active);
        break;
    case LogTypeMain:
        emit sigCloudStatusMainLogUpload(percent, cloudPos, cloudSize, active);
        break;
    case LogTypeText:
        emit sigCloudStatusTextLogUpload(percent, cloudPos, cloudSize, active);
        break;
    }
}

bool KVCloudDevice::allLogTransfered(LogTypes type) const
{
    // An empty list counts as fully transferred.
    for (const CloudLogDataItem* item : logUploads[type].logItems) {
        if (!transferred(item))
            return false;
    }
    return true;
}

bool KVCloudDevice::lastIndexTransfered(LogTypes type, quint64& index) const
{
    bool any = false;
    // Stops at the first unconfirmed item, so a confirmed item after a gap never advances the
    // index. For example, indexes 7, 8, 9, 10 with states confirmed, confirmed, pending, confirmed
    // give 8.
    for (const CloudLogDataItem* item : logUploads[type].logItems) {
        if (!transferred(item))
            break;
        index = item->logIndex;
        any = true;
    }
    return any;
}

void KVCloudDevice::publishTopic(CloudPubDataItem* item)
{
    // Ownership moves here before sending, so the item outlives this call even when there is no
    // connection.
    item->setParent(this);
    pubItems.append(item);
    if (cloudConnection)
        cloudConnection->publishTopic(item);
}

void KVCloudDevice::subscribeTopic(CloudSubDataItem* item)
{
    item->setParent(this);
    subItems.append(item);
    if (cloudConnection)
        cloudConnection->subscribeTopic(item);
}

void KVCloudDevice::unSubscribeTopic(CloudSubDataItem* item)
{
    // The item is dropped from the list and from the connection before its deletion is queued.
    subItems.removeAll(item);
    if (cloudConnection)
        cloudConnection->unSubscribeTopic(item);
    item->deleteLater();
}

void KVCloudDevice::publishLogData(QList<CloudLogDataItem*> items)
{
    // Each item joins the list of its own type and restarts that type's timer, which the handler
    // compares with its batch timeout. The whole list then goes to the connection in one call.
    for (CloudLogDataItem* item : qAsConst(items)) {
        item->setParent(this);
        tCloudLogUpload& upload = logUploads[item->logType];
        upload.logItems.append(item);
        upload.sendTimer.start();
    }
    if (cloudConnection)
        cloudConnection->publishLogData(items);
}

void KVCloudDevice::clearAllLogData(LogTypes type)
{
    // Deletion is deferred, so a signal still being handled with one of these items can finish.
    deleteAllLater(logUploads[type].logItems);
}

void KVCloudDevice::slotConnectionStateChanged(KVCloudConnection::tCloudConnectionState state, QString message)
{
    qCDebug(lcKvCloud) << "slotConnectionStateChanged" << int(state) << message;
    if (state == KVCloudConnection::CloudDisconnected) {
        // Log items of every type stay: their confirmed leading part is the upload handler's to
        // save before it clears them, or those records would be uploaded twice.
        deleteAllLater(pubItems);
        deleteAllLater(subItems);
    }
    emit sigCloudConnectedStatus(state, message);
    emit sigConnectionStateChanged(this, state, message);
}

void KVCloudDevice::slotTopicSent(CloudPubDataItem* item)
{
    emit sigTopicSent(this, item);
}

void KVCloudDevice::slotTopicDelivered(CloudPubDataItem* item)
{
    // A delivered topic is finished. It is dropped here and deleted only after listeners have seen
    // the signal.
    pubItems.removeAll(item);
    emit sigTopicDelivered(this, item);
    item->deleteLater();
}

void KVCloudDevice::slotLogDataSent(CloudLogDataItem* item)
{
    emit sigLogDataSent(this, item);
}

void KVCloudDevice::slotLogDataDelivered(CloudLogDataItem* item)
{
    // Restarts the timer of the type that holds the item, so a batch that keeps receiving
    // deliveries does not time out. The item itself stays until the handler clears the batch.
    for (tCloudLogUpload& upload : logUploads) {
        if (upload.logItems.contains(item)) {
            upload.sendTimer.start();
            break;
        }
    }
    emit sigLogDataDelivered(this, item);
}

void KVCloudDevice::slotTopicReceived(CloudSubDataItem* item)
{
    emit sigTopicReceived(this, item);
}

void KVCloudDevice::slotTopicReceivedOverflow(CloudSubDataItem* item)
{
    emit sigTopicReceivedOverflow(this, item);
}
