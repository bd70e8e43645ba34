/*
 * Points the library's MQTT client at a local broker, waits for it to connect, then subscribes at
 * QoS 1 and waits for the subscription; each message the client receives is appended to messages.
 */
#include "topicrecorder.h"

#include <QtTest>

bool TopicRecorder::start(quint16 port, const QString& topic, int timeoutMs)
{
    m_client.setHostname(QStringLiteral("127.0.0.1"));
    m_client.setPort(port);
    // Using m_client as the context ties the connection's lifetime to the client.
    QObject::connect(&m_client, &KVMqttClient::messageReceived, &m_client,
                     [this](const QByteArray& message, const KVMqttTopicName&) { messages << message; });
    m_client.connectToHost();
    if (!QTest::qWaitFor([this] { return m_client.state() == KVMqttClient::Connected; }, timeoutMs))
        return false;
    KVMqttSubscription* subscription = m_client.subscribe(topic, 1);
    return subscription
        && QTest::qWaitFor([subscription] { return subscription->state() == KVMqttSubscription::Subscribed; },
                           timeoutMs);
}
