#pragma once

#include "kelvaro_global.h"

#include <QMetaType>
#include <QObject>

// The MQTT cloud link of one device. Only its state enumeration is used by the bus engine.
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

    using QObject::QObject;
};

Q_DECLARE_METATYPE(KVCloudConnection::tCloudConnectionState)
