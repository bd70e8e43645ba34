/*
 * Holds the state and timer common to every cloud connection variant; subclasses move the state
 * only through reportState.
 */
#include "kvcloudconnection.h"

#include "cloudlogdataitem.h"
#include "cloudpubdataitem.h"
#include "cloudsubdataitem.h"

#include <QNetworkAccessManager>

#include <mutex>

KVCloudConnection::KVCloudConnection(QNetworkAccessManager* networkManager, QString uniqueId, QObject* parent)
    : QObject(parent), networkManager(networkManager), uniqueId(std::move(uniqueId))
{
    // call_once registers the metatypes once per process, however many connections are built;
    // queued cross-thread signals need them.
    static std::once_flag registered;
    std::call_once(registered, [] {
        qRegisterMetaType<KVCloudConnection::tCloudConnectionState>("KVCloudConnection::tCloudConnectionState");
        qRegisterMetaType<CloudLogDataItem*>("CloudLogDataItem*");
        qRegisterMetaType<CloudPubDataItem*>("CloudPubDataItem*");
        qRegisterMetaType<CloudSubDataItem*>("CloudSubDataItem*");
    });
    // Started here so connectTimer.elapsed() is meaningful even before the first connect attempt.
    connectTimer.start();
}

void KVCloudConnection::reportState(tCloudConnectionState state, const QString& message)
{
    // Stored before emitting, so slots that read connectionState already see the new value.
    connectionState = state;
    emit sigConnectionStateChanged(state, message);
}
