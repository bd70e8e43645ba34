#pragma once

#include "kelvaro_global.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// One message to publish on a topic of the creator's choice.
class KELVARO_EXPORT CloudPubDataItem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool sent = false;      // handed to the MQTT client
    bool delivered = false; // acknowledged by the broker
    QString topic;
    QByteArray payload;
};
