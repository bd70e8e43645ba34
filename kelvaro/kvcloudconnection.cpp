#include "kvcloudconnection.h"

#include <QNetworkAccessManager>

KVCloudConnection::KVCloudConnection(QNetworkAccessManager* networkManager, QString uniqueId, QObject* parent)
    : QObject(parent), networkManager(networkManager), uniqueId(std::move(uniqueId))
{
    connectTimer.start();
}

void KVCloudConnection::reportState(tCloudConnectionState state, const QString& message)
{
    connectionState = state;
    emit sigConnectionStateChanged(state, message);
}
