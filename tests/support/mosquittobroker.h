#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real mosquitto broker for one test, listening on 127.0.0.1 on a free port, configured by a
// file in a temporary folder and logging everything there. Plain MQTT unless TLS files are given
// (then clients must present a certificate signed by the given CA).
class MosquittoBroker
{
public:
    MosquittoBroker();
    ~MosquittoBroker();

    // The broker program, or empty when it is not installed (tests then skip).
    static QString program();

    void useTls(const QString& caFile, const QString& certFile, const QString& keyFile);
    // Sessions survive a restart (kept in the temporary folder), and messages for a lasting
    // session that is away are queued, QoS 0 ones too.
    void setPersistent(bool persistent) { m_persistent = persistent; }
    // Starts the broker (on the same port as before when restarted) and waits until it listens.
    bool start();
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    quint16 port() const { return m_port; }
    QString log() const;
    QString errorText() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_persistent = false;
    QString m_tlsCa, m_tlsCert, m_tlsKey;
    QString m_error;
};
