#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Certificates made for one test by the openssl command: a CA, certificates it signs (for a TLS
// server with chosen host names and addresses, or for a client), and a second, unrelated CA.
// Everything lives in a temporary folder removed with the object.
class TestPki
{
public:
    TestPki();

    // Whether the openssl command is there and the CA could be made.
    bool isValid() const { return m_valid; }
    QString errorText() const { return m_error; }
    QString dir() const { return m_dir.path(); }

    QString caFile() const { return dir() + QStringLiteral("/ca.pem"); }
    QByteArray caPem() const { return read(caFile()); }
    QByteArray otherCaPem() const { return read(dir() + QStringLiteral("/otherca.pem")); }

    // A certificate signed by the CA, with subject alternative names such as "IP:127.0.0.1" or
    // "DNS:localhost". RSA keys are written in the traditional form. Files: <name>.pem, <name>.key.
    bool issue(const QString& name, const QStringList& altNames, bool rsa = false);
    QString certFile(const QString& name) const { return dir() + QLatin1Char('/') + name + QStringLiteral(".pem"); }
    QString keyFile(const QString& name) const { return dir() + QLatin1Char('/') + name + QStringLiteral(".key"); }
    QByteArray certPem(const QString& name) const { return read(certFile(name)); }
    QByteArray keyPem(const QString& name) const { return read(keyFile(name)); }

private:
    bool run(const QStringList& args);
    static QByteArray read(const QString& path);

    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
};
