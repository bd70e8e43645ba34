#pragma once

#include "kelvaro_global.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// One stored device-log record on its way to the topic "log_data". The creator fills the record
// fields before handing the item over; the connection sets the two flags.
class KELVARO_EXPORT CloudLogDataItem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool sent = false;      // handed to the MQTT client
    bool delivered = false; // acknowledged by the broker
    int logType = 0;        // LogTypes value
    QString uniqueId;       // the device's unique id
    quint64 logIndex = 0;   // the record's cloud index
    QByteArray logData;     // the record's bytes as stored
};
