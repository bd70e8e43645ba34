#pragma once

#include "kelvaro_global.h"
#include "kvpipe.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSerialPort>

class QSocketNotifier;
class QTimer;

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

    // Reads that fail on a line that stays up. The port stays open; its input is watched again
    // after a pause that grows while the failures go on, and the log notes them at most once a
    // second, with a count, and once more when reads work again.
    void readFailed(QSerialPort::SerialPortError error, const QString& text);
    // A read took bytes: ends a run of failures.
    void readWorked();
    // Writes what is due about failed reads, or leaves it to the note timer while the last note
    // is less than a second old.
    void noteReadFailures();
    // Forgets a run of failures (the port opens or closes).
    void clearReadFailures();
    // The serial device's watch on its input: on Unix a read notifier it keeps as a child, on
    // the port's handle. Null where it has none (another system's serial device), and then only
    // the failures after which the device stops watching by itself are paused.
    QSocketNotifier* inputWatch() const;

    QPointer<QSerialPort> m_serialPort;
    // Set once the loss of the device has been reported: the pipe no longer reads or writes,
    // and the serial device is closed on the next turn of the event loop. The pipe counts as
    // open until its owner closes it. Cleared by the next open.
    bool m_fatalReported = false;

    // Failed reads on a line that stays up; see readFailed().
    QTimer* m_resumeTimer = nullptr;   // ends the pause of the input watch
    QTimer* m_noteTimer = nullptr;     // writes a deferred note
    QElapsedTimer m_sinceNote;         // since the last note about failed reads
    int m_pauseMs = 0;                 // the pause after the last failure; 0 while reads work
    qint64 m_failedReads = 0;          // since the first of the run; 0 once its end is noted
    qint64 m_failedUnnoted = 0;        // since the last note
    bool m_failuresNoted = false;      // the run's first failure is in the log
    bool m_readsWorkUnnoted = false;   // a read worked after a noted run; not yet in the log
    QString m_lastFailure;             // the last failure's error and text
};
