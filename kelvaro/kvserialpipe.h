#pragma once

#include "kelvaro_global.h"
#include "kvpipe.h"

#include <QPointer>
#include <QSerialPort>

// Pipe over a serial or USB-serial port. Line settings are fixed at 8N1 without flow control;
// only the rate changes, chosen by a speed index 0..3 (115200, 230400, 460800, 921600 baud).
class KELVARO_EXPORT KVSerialPipe : public KVPipe
{
    Q_OBJECT

public:
    KVSerialPipe(const QString& name, int timeout, QObject* parent);
    ~KVSerialPipe() override;

    QString getOpenErrMessage() const override;
    bool open() override;
    bool open(qint8 speedCap);
    void close() override;
    QByteArray getRxBytesAll() override;
    qint64 getRxBytesAvailable() override;

    // Text shown when opening fails with this error code.
    QString getErrorMessage(QSerialPort::SerialPortError error) const;

public slots:
    void slotSendTxBytes(char* txData, int count) override;
    void slotDiscardTxBytes() override;
    void slotDiscardRxBytes() override;
    void slotChangeSpeed(qint8 speedCap) override;

protected slots:
    void slotError(QSerialPort::SerialPortError error);
    void requestToSendChanged(bool set);
    void dataTerminalReadyChanged(bool set);

private:
    bool isUsable() const;
    // Whether the error means the device is gone: it was removed or its far side closed (a
    // hang-up), or the port is no longer open.
    bool deviceIsGone(QSerialPort::SerialPortError error) const;

    QPointer<QSerialPort> m_serialPort;
    // Set once the loss of the device has been reported; the serial device may go on reporting
    // errors until the owner has closed the port. Cleared by the next open.
    bool m_fatalReported = false;
};
