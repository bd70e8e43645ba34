/*
 * Connects a device to its MQTT broker in two stages: it posts the device serial to an HTTPS
 * certificate service, then uses the returned root certificate, client certificate and private key
 * to open a TLS connection to the broker. connectToHost starts the request and records it in
 * m_authReply. The three auth slots act only on that recorded reply, so a superseded request
 * cannot change the state. The broker and certificate hosts and ports are set separately before
 * connecting.
 */
#include "kvcloudconnectionaws.h"

#include "kvlogging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUrl>

namespace {
const QString kRootKey = QStringLiteral("amazonRootCert");
const QString kCertificateKey = QStringLiteral("certificate");
const QString kPrivateKeyKey = QStringLiteral("privateKey");
const QString kPublicKeyKey = QStringLiteral("publicKey");

// Returns an empty string for a missing or non-string value, so a key present with a number fails
// the later PEM parse rather than this lookup.
QString textOf(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}
} // namespace

const QString KVCloudConnectionAWS::defaultCertificateHost = QStringLiteral("certificates.cloud.orvane.invalid");
const QString KVCloudConnectionAWS::defaultBrokerHost = QStringLiteral("broker.cloud.orvane.invalid");
const QByteArray KVCloudConnectionAWS::brokerAlpn = QByteArrayLiteral("x-amzn-mqtt-ca");

KVCloudConnectionAWS::KVCloudConnectionAWS(QNetworkAccessManager* networkManager, QString uniqueId,
                                           QObject* parent)
    : KVCloudMqttConnection(networkManager, std::move(uniqueId), parent)
{
}

void KVCloudConnectionAWS::setCertificateService(const QString& host, quint16 port)
{
    m_certificateHost = host;
    m_certificatePort = port;
}

void KVCloudConnectionAWS::setBroker(const QString& host, quint16 port)
{
    m_brokerHost = host;
    m_brokerPort = port;
}

// The flag separates an explicitly set list from none; even an empty list set here replaces the
// default CAs for the service request.
void KVCloudConnectionAWS::setCertificateServiceCaCertificates(const QList<QSslCertificate>& certificates)
{
    m_serviceCas = certificates;
    m_serviceCasSet = true;
}

QNetworkRequest KVCloudConnectionAWS::certificateRequest() const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(m_certificateHost);
    // 443 is the https default, so it is left out of the URL.
    if (m_certificatePort != 443)
        url.setPort(m_certificatePort);
    url.setPath(QStringLiteral("/cert"));
    // The serial is encoded completely, so whatever the device reports stays one value.
    url.setQuery(QStringLiteral("serial=") + QString::fromLatin1(QUrl::toPercentEncoding(uniqueId)),
                 QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setRawHeader("Host", m_certificateHost.toUtf8());
    request.setRawHeader("Accept", "application/json");
    // The POST body is empty; the serial travels in the query string only.
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (m_serviceCasSet)
        tls.setCaCertificates(m_serviceCas);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    return request;
}

void KVCloudConnectionAWS::connectToHost()
{
    m_client->disconnectFromHost();

    if (m_authReply) {
        // A newer attempt replaces a request still running: it ends here and reports nothing.
        QNetworkReply* old = m_authReply;
        // abort emits the reply's error and finished signals immediately, so the connections are
        // cut first.
        disconnect(old, nullptr, this, nullptr);
        old->abort();
        old->deleteLater();
    }
    connectTimer.start();
    reportState(CloudConnecting, QStringLiteral("Auth: Retrieving certificates."));
    // networkManager is a guarded pointer and becomes null if the manager is destroyed.
    if (!networkManager) {
        // Without network access the attempt fails like a request that brought no certificates.
        qCWarning(lcKvCloud) << "Cloud connection" << uniqueId << "has no network access manager";
        reportState(CloudFailed, QStringLiteral("Auth: Unable to retrieve certificates."));
        return;
    }
    QNetworkReply* reply = networkManager->post(certificateRequest(), QByteArray());
    // Recorded before the connections, so the sender checks in the slots already match this reply.
    m_authReply = reply;
    connect(reply, &QNetworkReply::finished, this, &KVCloudConnectionAWS::slotAuthFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &KVCloudConnectionAWS::slotAuthNetworkError);
    connect(reply, &QNetworkReply::sslErrors, this, &KVCloudConnectionAWS::slotAuthSslErrors);
}

void KVCloudConnectionAWS::slotAuthFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // Replies from replaced attempts, or calls not made through a signal, are ignored.
    if (!reply || reply != m_authReply)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    // Cleared here, so a later error or SSL report for this reply is ignored too.
    reply->deleteLater();
    m_authReply = nullptr;

    const QJsonObject object = document.object();
    // document.object() is empty for a non-object document, so any missing key or non-object reply
    // ends in the same failure.
    if (!document.isObject() || !object.contains(kRootKey) || !object.contains(kCertificateKey)
        || !object.contains(kPrivateKeyKey) || !object.contains(kPublicKeyKey)) {
        reportState(CloudFailed, QStringLiteral("Auth: Unable to retrieve certificates."));
        return;
    }
    m_rootCertificate = textOf(object, kRootKey);
    m_certificate = textOf(object, kCertificateKey);
    m_privateKey = textOf(object, kPrivateKeyKey);
    // The public key is stored but not used to build the TLS setup below.
    m_publicKey = textOf(object, kPublicKeyKey);

    // PEM text is ASCII, so the Latin-1 conversion keeps it byte for byte.
    const QList<QSslCertificate> roots = QSslCertificate::fromData(m_rootCertificate.toLatin1(), QSsl::Pem);
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(m_certificate.toLatin1(), QSsl::Pem);
    // The key is read as an unencrypted RSA key; an empty passphrase is passed.
    const QSslKey key(m_privateKey.toLatin1(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, QByteArray());
    if (certificates.isEmpty() || key.isNull()) {
        // Without a client certificate and its key the broker cannot be reached.
        reportState(CloudFailed, QStringLiteral("Auth: Unable to retrieve certificates."));
        return;
    }

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(roots);
    tls.setLocalCertificate(certificates.first());
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2);
    // The broker is offered this single ALPN protocol name during the handshake.
    tls.setAllowedNextProtocols({ brokerAlpn });

    // The MQTT client is prepared for the broker before the encrypted connection is opened on it.
    prepareClient(m_brokerHost, m_brokerPort);
    m_client->connectToHostEncrypted(tls);

    // The state stays CloudConnecting; only the message changes until the broker answers.
    reportState(CloudConnecting, QStringLiteral("Auth: Certificates retrieved."));
}

void KVCloudConnectionAWS::slotAuthNetworkError(QNetworkReply::NetworkError)
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_authReply)
        return;
    // The reply still emits finished afterwards, and that slot then clears m_authReply and deletes
    // the reply.
    reportState(CloudFailed, QStringLiteral("Auth: %1").arg(reply->errorString()));
}

void KVCloudConnectionAWS::slotAuthSslErrors(QList<QSslError> errors)
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_authReply)
        return;
    QStringList texts;
    for (const QSslError& error : qAsConst(errors))
        texts << error.errorString();
    // The errors are not ignored: the request fails and its error and finished reports follow.
    reportState(CloudFailed, QStringLiteral("Auth: SSL %1").arg(texts.join(QLatin1Char('\n'))));
}

void KVCloudConnectionAWS::disconnectFromHost()
{
    closeConnection(true);
}

QString KVCloudConnectionAWS::connectedMessage() const
{
    return QStringLiteral("Connected to Marvo cloud.");
}

QString KVCloudConnectionAWS::disconnectedMessage() const
{
    return QStringLiteral("Disconnected from Marvo cloud.");
}
