/*
 * Connects to an MQTT broker on this machine without certificates. setLocalBroker admits only
 * loopback addresses. Each connect attempt drops the previous session, prepares the client with
 * the stored host and port, starts the connect timer and reports the connecting state.
 */
#include "kvcloudconnectionmsq.h"

#include "kvlogging.h"

#include <QHostAddress>

const QString KVCloudConnectionMSQ::defaultHost = QStringLiteral("localhost");

KVCloudConnectionMSQ::KVCloudConnectionMSQ(QNetworkAccessManager* networkManager, QString uniqueId,
                                           QObject* parent)
    : KVCloudMqttConnection(networkManager, std::move(uniqueId), parent)
{
}

bool KVCloudConnectionMSQ::setLocalBroker(const QString& host, quint16 port)
{
    // A host name such as "localhost" does not parse as an address, so QHostAddress is null and
    // not loopback; that is why the name is checked separately. Port 0 is refused.
    const bool local = host == defaultHost || QHostAddress(host).isLoopback();
    if (!local || port == 0) {
        qCWarning(lcKvCloud) << "Local broker must be on this machine; refused" << host << port;
        return false;
    }
    m_host = host;
    m_port = port;
    return true;
}

void KVCloudConnectionMSQ::connectToHost()
{
    m_client->disconnectFromHost();
    prepareClient(m_host, m_port);
    m_client->connectToHost();
    connectTimer.start();
    reportState(CloudConnecting, QStringLiteral("Mqtt connecting."));
}

void KVCloudConnectionMSQ::disconnectFromHost()
{
    // The table stays: its entries are unsubscribed again at every later disconnect.
    closeConnection(false);
}

QString KVCloudConnectionMSQ::connectedMessage() const
{
    return QStringLiteral("Mqtt connected.");
}

QString KVCloudConnectionMSQ::disconnectedMessage() const
{
    return QStringLiteral("Mqtt disconnected.");
}
