#pragma once

#include "environment/testwaits.h"
#include "kvmqttclient.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Collects the messages a broker on 127.0.0.1 delivers on one topic, through the bus library's
// own MQTT client.
class TopicRecorder
{
public:
    // Connects and subscribes; false when either does not happen within timeoutMs.
    bool start(quint16 port, const QString& topic, int timeoutMs = HALVIO_TEST_WAIT_MS);

    QList<QByteArray> messages;

private:
    KVMqttClient m_client;
};
