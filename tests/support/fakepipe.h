#pragma once

#include "kvpipe.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// In-memory KVPipe for unit tests of the message service and the layers above it.
//
// Receive side: feed() queues a chunk and emits sigRxBytesReady at once, the way a transport
// reports an arrival; getRxBytesAll() hands out everything queued.
// Transmit side: every slotSendTxBytes() on an open pipe is captured as one entry of writes().
// Completed writes are reported with sigTxBytesSend according to txReportMode(): at once inside
// the write, later from the event loop (the default, like a real port), or only when the test
// calls reportTxBytes().
// Failures: setOpenFailure() makes open() fail with a text; emitFatalError() plays a transport
// error. calls() logs the transport operations in order ("open", "close", "discardRx",
// "discardTx", "write", "speed:N") so tests can check what a layer did and when.
//
// Like a real pipe, a closed FakePipe hands out nothing, ignores writes and discards, and
// drops chunks fed to it.
class FakePipe : public KVPipe
{
    Q_OBJECT

public:
    enum TxReportMode {
        TxReportQueued,    // sigTxBytesSend from the event loop after each write (default)
        TxReportImmediate, // sigTxBytesSend from inside slotSendTxBytes
        TxReportManual     // only reportTxBytes() emits sigTxBytesSend
    };

    // Called with every captured write, after it was recorded; may feed() a reply at once.
    using WriteHandler = std::function<void(const QByteArray& written)>;

    explicit FakePipe(const QString& name = QStringLiteral("FAKE0"), int timeout = 100,
                      QObject* parent = nullptr);
    ~FakePipe() override;

    // KVPipe
    bool open() override;
    void close() override;
    QByteArray getRxBytesAll() override;
    qint64 getRxBytesAvailable() override;

    // --- receive side ---
    // Queues chunk and emits sigRxBytesReady. Returns false (and drops the chunk) when closed.
    bool feed(const QByteArray& chunk);
    // Feeds the chunks one after the other, each with its own sigRxBytesReady.
    void feedChunks(const QList<QByteArray>& chunks);
    // Queues bytes without signalling (for bytes that arrive before the reader looks).
    void queueRxBytes(const QByteArray& bytes);

    // --- transmit side ---
    QList<QByteArray> writes() const { return m_writes; }
    QByteArray lastWrite() const { return m_writes.isEmpty() ? QByteArray() : m_writes.last(); }
    int writeCount() const { return m_writes.size(); }
    void clearWrites() { m_writes.clear(); }

    TxReportMode txReportMode() const { return m_txReportMode; }
    void setTxReportMode(TxReportMode mode) { m_txReportMode = mode; }
    // Written bytes not reported yet (dropped by slotDiscardTxBytes).
    qint64 unreportedTxBytes() const { return m_unreportedTx; }
    // Emits sigTxBytesSend for count bytes, or for every unreported byte when count < 0; returns
    // the count reported (nothing is emitted for 0).
    qint64 reportTxBytes(qint64 count = -1);

    void setWriteHandler(WriteHandler handler) { m_writeHandler = std::move(handler); }

    // --- failures ---
    // Every following open() fails with this text until clearOpenFailure().
    void setOpenFailure(const QString& errorText);
    void clearOpenFailure();
    // Emits sigFatalError(errorText); the pipe stays open, as a real one does.
    void emitFatalError(const QString& errorText);

    // --- bookkeeping ---
    int openCount() const { return m_openCount; }
    int closeCount() const { return m_closeCount; }
    int rxDiscardCount() const { return m_rxDiscards; }
    int txDiscardCount() const { return m_txDiscards; }
    qint64 discardedRxBytes() const { return m_discardedRx; }
    QList<qint8> speedRequests() const { return m_speedRequests; }
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

public slots:
    void slotSendTxBytes(char* txData, int count) override;
    void slotDiscardTxBytes() override;
    void slotDiscardRxBytes() override;
    // Records the request and takes the index as the pipe's speed.
    void slotChangeSpeed(qint8 speedCap) override;

private:
    QByteArray m_rx;
    QList<QByteArray> m_writes;
    TxReportMode m_txReportMode = TxReportQueued;
    qint64 m_unreportedTx = 0;
    WriteHandler m_writeHandler;
    bool m_failOpen = false;
    QString m_openFailureText;
    int m_openCount = 0;
    int m_closeCount = 0;
    int m_rxDiscards = 0;
    int m_txDiscards = 0;
    qint64 m_discardedRx = 0;
    QList<qint8> m_speedRequests;
    QStringList m_calls;
};
