/*
 * Runs a mosquitto broker for a test. start() writes a config into the temporary folder, launches
 * the program with it, and polls the port until it accepts a connection or the process exits. The
 * port picked on the first start is kept, so a restart reuses it. stop() terminates the broker and
 * falls back to kill. Failures land in m_error, including the broker's output and log when it dies
 * early.
 */
#include "mosquittobroker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// Lets the OS pick a free port by listening on port 0, then returns it as the probe closes;
// returns 0 if listening fails.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
} // namespace

MosquittoBroker::MosquittoBroker()
{
    // Merged so that readAll() in start() gets both stdout and stderr when the broker exits early.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

MosquittoBroker::~MosquittoBroker()
{
    stop();
}

QString MosquittoBroker::program()
{
    // Searches PATH first, then sbin folders that a normal user's PATH may lack.
    QString path = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), { QStringLiteral("/usr/sbin"),
                                                                               QStringLiteral("/usr/local/sbin") });
    return path;
}

void MosquittoBroker::useTls(const QString& caFile, const QString& certFile, const QString& keyFile)
{
    m_tlsCa = caFile;
    m_tlsCert = certFile;
    m_tlsKey = keyFile;
}

bool MosquittoBroker::start()
{
    if (isRunning())
        return true;
    // Chosen only while the port is 0, so later restarts keep the same port for reconnecting
    // clients.
    if (m_port == 0)
        m_port = freePort();
    const QString conf = m_dir.path() + QStringLiteral("/mosquitto.conf");
    QFile file(conf);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1").arg(conf);
        return false;
    }
    QByteArray text;
    text += "listener " + QByteArray::number(m_port) + " 127.0.0.1\n";
    text += "allow_anonymous true\nlog_type all\nconnection_messages true\n";
    // The database lives in the temporary folder, which outlives stop(), so a restart finds the
    // earlier sessions.
    if (m_persistent)
        text += "persistence true\nqueue_qos0_messages true\npersistence_location " + QFile::encodeName(m_dir.path())
              + "/\n";
    else
        text += "persistence false\n";
    text += "log_dest file " + QFile::encodeName(m_dir.path()) + "/mosquitto.log\n";
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        text += "user root\n"; // a broker started as root would otherwise lose access to the folder
#endif
    // TLS is switched on only by a CA file; cert and key are written as given.
    if (!m_tlsCa.isEmpty()) {
        text += "cafile " + QFile::encodeName(m_tlsCa) + "\ncertfile " + QFile::encodeName(m_tlsCert)
              + "\nkeyfile " + QFile::encodeName(m_tlsKey) + "\nrequire_certificate true\ntls_version tlsv1.2\n";
    }
    file.write(text);
    file.close();

    m_process.start(program(), { QStringLiteral("-c"), conf });
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Starting is not listening: short connect attempts every 20 ms, for up to 10 s.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        // A dead process ends the wait at once, reporting its output and log.
        if (m_process.state() != QProcess::Running) {
            m_error = QString::fromLocal8Bit(m_process.readAll()) + log();
            return false;
        }
        QThread::msleep(20);
    }
    m_error = QStringLiteral("broker does not listen on %1").arg(m_port);
    return false;
}

void MosquittoBroker::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the broker to exit first; kill() follows after 5 s without exit.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString MosquittoBroker::log() const
{
    QFile file(m_dir.path() + QStringLiteral("/mosquitto.log"));
    // Empty when the log cannot be opened, for example before the first start.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
