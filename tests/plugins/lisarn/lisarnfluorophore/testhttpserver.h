#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the download tests: fixed answers per path, optionally
// over TLS with a certificate made at test time, and answers that never come.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

class TestHttpServer : public QTcpServer
{
public:
    struct Answer
    {
        // A default Answer is "200 OK" with an empty body and a Content-Length header.
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QByteArray location;      // a Location header when set
        bool withLength = true;   // Content-Length, else the body ends with the connection
        bool hold = false;        // never answer

        static Answer redirect(int status, const QByteArray& location)
        {
            Answer answer;
            answer.status = status;
            // Any status other than 301 gets the reason "Found".
            answer.reason = status == 301 ? "Moved Permanently" : "Found";
            answer.location = location;
            return answer;
        }
        static Answer missing()
        {
            Answer answer;
            answer.status = 404;
            answer.reason = "Not Found";
            answer.body = "nothing here";
            return answer;
        }
    };

    // Makes a self-signed certificate for 127.0.0.1 in the folder with the openssl program.
    static bool makeCertificate(const QString& folder, QString* certPath, QString* keyPath)
    {
        *certPath = QDir(folder).filePath(QStringLiteral("cert.pem"));
        *keyPath = QDir(folder).filePath(QStringLiteral("key.pem"));
        // Needs an openssl program on the PATH. If it cannot start, waitForFinished returns false.
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", *keyPath, "-out", *certPath,
                       "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // Allows up to 30 seconds for key generation.
        return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0 && QFile::exists(*certPath);
    }

    // TLS with the certificate and key files; call before start.
    bool useTls(const QString& certPath, const QString& keyPath)
    {
        QFile certFile(certPath);
        QFile keyFile(keyPath);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return false;
        certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        // RSA and PEM match the "rsa:2048" key written by makeCertificate.
        key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
        // tls is set only if both loaded, so a failed call leaves the server plain.
        tls = !certificate.isNull() && !key.isNull();
        return tls;
    }
    QSslCertificate tlsCertificate() const { return certificate; }

    // Port 0 lets the system pick a free port, which serverPort() then reports.
    bool start() { return listen(QHostAddress(QHostAddress::LocalHost), 0); }
    QString url(const QString& path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(serverPort())
            .arg(path);
    }

    QMap<QByteArray, Answer> answers;
    QList<QByteArray> requests; // the paths asked for, in order

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = nullptr;
        if (tls) {
            // Sockets are parented to the server, so any still open die with it.
            auto* secure = new QSslSocket(this);
            secure->setSocketDescriptor(descriptor);
            secure->setLocalCertificate(certificate);
            secure->setPrivateKey(key);
            // The handshake runs asynchronously. readyRead later delivers decrypted bytes, and a
            // failed handshake never reaches serve.
            secure->startServerEncryption();
            socket = secure;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        // Each socket deletes itself once the peer or the server closes it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void serve(QTcpSocket* socket)
    {
        // Headers can arrive over several readyRead signals, so the bytes so far are kept in a
        // dynamic property on the socket.
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        // Waits for the blank line that ends the headers. The "served" flag limits each connection
        // to one reply, and any request body or later bytes are ignored.
        if (!request.contains("\r\n\r\n") || socket->property("served").toBool())
            return;
        socket->setProperty("served", true);
        // The path is the second token of the request line: "GET /x.csv HTTP/1.1" gives "/x.csv".
        // value(1) gives an empty path if the line has no second token.
        const QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
        requests << path;
        Answer answer = answers.value(path, Answer::missing());
        // A held path is still recorded, but the socket stays open with no reply, so the client
        // waits until its own time-out.
        if (answer.hold)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
        if (!answer.location.isEmpty())
            reply += "Location: " + answer.location + "\r\n";
        // Without Content-Length, the client learns where the body ends only when the connection
        // closes.
        if (answer.withLength)
            reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        // Every reply claims text/csv and asks the client to close.
        reply += "Content-Type: text/csv\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    bool tls = false;
    QSslCertificate certificate;
    QSslKey key;
};
