#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

// A small HTTPS server on 127.0.0.1 standing in for the certificate service: TLS with a test
// certificate, one request per connection, each recorded with its method, target, headers and
// body, and answered with a scripted status and body. Answers can be held back.
class HttpsCertService : public QTcpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    HttpsCertService(const QSslCertificate& certificate, const QSslKey& key, QObject* parent = nullptr);

    bool listen();

    int status = 200;
    QByteArray replyBody;
    // Requests are recorded but not answered until answerHeld().
    bool holdReplies = false;

    void answerHeld();
    QList<Request> requests;
    int tlsFailures = 0;

signals:
    void requestReceived();

protected:
    void incomingConnection(qintptr handle) override;

private:
    void onReadyRead();
    void answer(QSslSocket* socket);

    QSslCertificate m_certificate;
    QSslKey m_key;
    QMap<QSslSocket*, QByteArray> m_buffers;
    QList<QPointer<QSslSocket>> m_held;
};
