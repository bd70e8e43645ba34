#pragma once

#include "kvcloudmqttconnection.h"

#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>

// Cloud connection to the maker's cloud broker. Every attempt first fetches a client
// certificate, its private key and the broker's root certificate from the maker's certificate
// service over HTTPS, then opens MQTT over TLS 1.2 authenticating with that certificate.
//
// Both TLS links verify their peer: the certificate service against the configured CA list (the
// system's unless set), the broker against exactly the root certificate received, each with its
// host name checked. The certificates and the key stay in memory and are never logged.
class KELVARO_EXPORT KVCloudConnectionAWS : public KVCloudMqttConnection
{
    Q_OBJECT

public:
    // Where the deployment's certificate service and broker are; the defaults name no real host,
    // so a build that nobody configured reaches nothing.
    static const QString defaultCertificateHost;
    static const QString defaultBrokerHost;
    static constexpr quint16 defaultCertificatePort = 443;
    static constexpr quint16 defaultBrokerPort = 443;
    static const QByteArray brokerAlpn;

    KVCloudConnectionAWS(QNetworkAccessManager* networkManager, QString uniqueId, QObject* parent);

    void setCertificateService(const QString& host, quint16 port);
    void setBroker(const QString& host, quint16 port);
    // CA certificates the certificate service's TLS certificate is checked against.
    void setCertificateServiceCaCertificates(const QList<QSslCertificate>& certificates);

    void connectToHost() override;
    void disconnectFromHost() override;

    // The request of the next attempt (exposed for its callers' checks).
    QNetworkRequest certificateRequest() const;

public slots:
    void slotAuthFinished();
    void slotAuthNetworkError(QNetworkReply::NetworkError code);
    void slotAuthSslErrors(QList<QSslError> errors);

protected:
    QString connectedMessage() const override;
    QString disconnectedMessage() const override;

private:
    // Texts of the last valid certificate reply, as received.
    QString m_rootCertificate;
    QString m_certificate;
    QString m_privateKey;
    QString m_publicKey;
    QPointer<QNetworkReply> m_authReply;

    QString m_certificateHost = defaultCertificateHost;
    quint16 m_certificatePort = defaultCertificatePort;
    QString m_brokerHost = defaultBrokerHost;
    quint16 m_brokerPort = defaultBrokerPort;
    QList<QSslCertificate> m_serviceCas;
    bool m_serviceCasSet = false;
};
