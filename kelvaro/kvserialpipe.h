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
    // Whether the device is gone, judged by the line and not by the error code: the device was
    // not found, the port is no longer open, or its line is down (hung up).
    bool deviceIsGone(QSerialPort::SerialPortError error) const;
    // Reports the loss of the device once and stops the serial device's work.
    void reportLoss(QSerialPort::SerialPortError error);
    // Closes the serial device of a lost port, which stops its notifications.
    void stopLostDevice();
    // Makes the serial device watch for input again after an error that paused it.
    void resumeReading();

    QPointer<QSerialPort> m_serialPort;
    // Set once the loss of the device has been reported: the pipe no longer reads or writes,
    // and the serial device is closed on the next turn of the event loop. The pipe counts as
    // open until its owner closes it. Cleared by the next open.
    bool m_fatalReported = false;
};
