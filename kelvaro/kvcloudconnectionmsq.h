#pragma once

#include "kvcloudmqttconnection.h"

// Cloud connection to an MQTT broker on the local machine: plain TCP, no certificates. The
// broker is always on this machine: "localhost" port 1883 unless another loopback address or
// port is set (tests run their own broker).
class KELVARO_EXPORT KVCloudConnectionMSQ : public KVCloudMqttConnection
{
    Q_OBJECT

public:
    static const QString defaultHost;
    static constexpr quint16 defaultPort = 1883;

    KVCloudConnectionMSQ(QNetworkAccessManager* networkManager, QString uniqueId, QObject* parent);

    // Accepts only a loopback host ("localhost", 127.0.0.0/8, ::1); returns whether it was taken.
    bool setLocalBroker(const QString& host, quint16 port);
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    void connectToHost() override;
    void disconnectFromHost() override;

protected:
    QString connectedMessage() const override;
    QString disconnectedMessage() const override;

private:
    QString m_host = defaultHost;
    quint16 m_port = defaultPort;
};
