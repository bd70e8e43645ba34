#pragma once

#include "kelvaro_global.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// One subscription and the messages received on it that nobody has taken out yet (at most
// kMaxMessages, oldest first). Receivers take messages from the front of messages.
class KELVARO_EXPORT CloudSubDataItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool overflow MEMBER overflow)

public:
    using QObject::QObject;

    static constexpr int kMaxMessages = 20;

    bool overflow = false; // the last message on the topic was dropped: the store was full
    QString topic;         // topic filter
    QList<QByteArray> messages;
};
