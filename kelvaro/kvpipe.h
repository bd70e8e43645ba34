/*
 * Declares the byte transport each concrete pipe implements: subclasses provide open, close,
 * reading and the send and discard slots, and report traffic through the three signals. The base
 * getters return the protected fields directly, so a subclass must keep m_open and
 * m_openErrMessage current for isOpen and the default getOpenErrMessage to be right.
 */
#pragma once

#include "kelvaro_global.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Byte transport under one open port. Knows nothing of frames; lives in its port's thread.
class KELVARO_EXPORT KVPipe : public QObject
{
    Q_OBJECT

public:
    KVPipe(const QString& name, int timeout, QObject* parent);
    ~KVPipe() override;

    virtual QString pipeName() const;
    virtual QString pipeAltName() const;
    virtual QString getOpenErrMessage() const;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const;
    virtual QByteArray getRxBytesAll() = 0;
    virtual qint64 getRxBytesAvailable() = 0;
    virtual int pipeTimeout() const;
    virtual void setPipeTimeout(int timeout);
    virtual qint8 pipeSpeed() const;

public slots:
    virtual void slotSendTxBytes(char* txData, int count) = 0;
    virtual void slotDiscardTxBytes() = 0;
    virtual void slotDiscardRxBytes() = 0;
    virtual void slotChangeSpeed(qint8 speedCap);

signals:
    void sigRxBytesReady();
    // byteCount counts bytes handed on, which may be only part of one send request.
    void sigTxBytesSend(qint64 byteCount);
    void sigFatalError(QString errorString);

protected:
    bool m_open = false;
    QString m_name;
    QString m_altName;
    int m_timeout = 0;
    QString m_openErrMessage;
    // Stays 0 for a pipe that has no speeds, since the default slotChangeSpeed ignores requests.
    qint8 m_speed = 0;
};
