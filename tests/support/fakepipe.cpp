/*
 * Simulates a transport in memory. Tests push received bytes with feed() or queueRxBytes(), and
 * the layer under test drains them through getRxBytesAll(). Writes are copied into m_writes and
 * counted in m_unreportedTx until reportTxBytes() emits sigTxBytesSend for them. When that happens
 * depends on m_txReportMode. Every transport operation is appended to m_calls. open() and close()
 * reset the receive buffer and the unreported count.
 */
#include "fakepipe.h"

#include <QPointer>
#include <QTimer>

FakePipe::FakePipe(const QString& name, int timeout, QObject* parent)
    : KVPipe(name, timeout, parent)
{
}

FakePipe::~FakePipe() = default;

bool FakePipe::open()
{
    m_calls << QStringLiteral("open");
    ++m_openCount;
    // Reopening an open pipe closes it first, so calls() shows "open" followed by "close", and the
    // counters record both.
    if (m_open)
        close();
    // After a failed open the pipe stays closed, even if it was open before the call.
    if (m_failOpen) {
        m_openErrMessage = m_openFailureText;
        return false;
    }
    m_rx.clear();
    m_unreportedTx = 0;
    m_open = true;
    m_openErrMessage.clear();
    return true;
}

void FakePipe::close()
{
    m_calls << QStringLiteral("close");
    ++m_closeCount;
    m_open = false;
    m_rx.clear();
    m_unreportedTx = 0;
}

QByteArray FakePipe::getRxBytesAll()
{
    if (!m_open)
        return QByteArray();
    QByteArray bytes;
    // The swap hands out the buffer and leaves m_rx empty in a single step.
    bytes.swap(m_rx);
    return bytes;
}

qint64 FakePipe::getRxBytesAvailable()
{
    return m_open ? m_rx.size() : 0;
}

bool FakePipe::feed(const QByteArray& chunk)
{
    if (!m_open)
        return false;
    m_rx.append(chunk);
    emit sigRxBytesReady();
    return true;
}

void FakePipe::feedChunks(const QList<QByteArray>& chunks)
{
    for (const QByteArray& chunk : chunks)
        feed(chunk);
}

void FakePipe::queueRxBytes(const QByteArray& bytes)
{
    if (m_open)
        m_rx.append(bytes);
}

qint64 FakePipe::reportTxBytes(qint64 count)
{
    if (count < 0)
        count = m_unreportedTx;
    // The remainder is clamped at zero, but the emitted count is not. Reporting 10 with 4
    // unreported leaves 0 and still emits 10.
    m_unreportedTx = qMax<qint64>(0, m_unreportedTx - count);
    if (count > 0)
        emit sigTxBytesSend(count);
    return count;
}

void FakePipe::setOpenFailure(const QString& errorText)
{
    m_failOpen = true;
    m_openFailureText = errorText;
}

void FakePipe::clearOpenFailure()
{
    m_failOpen = false;
    m_openFailureText.clear();
}

void FakePipe::emitFatalError(const QString& errorText)
{
    emit sigFatalError(errorText);
}

void FakePipe::slotSendTxBytes(char* txData, int count)
{
    if (!m_open || !txData || count <= 0)
        return;
    m_calls << QStringLiteral("write");
    const QByteArray written(txData, count);
    m_writes.append(written);
    m_unreportedTx += count;

    switch (m_txReportMode) {
    case TxReportImmediate:
        reportTxBytes(count);
        break;
    case TxReportQueued: {
        QPointer<FakePipe> self(this);
        // The report is capped at what is still unreported when the lambda runs. For example,
        // write 8 bytes and discard before the event loop turns: the lambda reports 0 and emits
        // nothing.
        QTimer::singleShot(0, this, [self, count] {
            // Bytes discarded in between are not reported any more.
            if (self && self->m_open)
                self->reportTxBytes(qMin<qint64>(count, self->m_unreportedTx));
        });
        break;
    }
    case TxReportManual:
        break;
    }

    // The handler runs after any immediate report, so a reply it feeds follows sigTxBytesSend.
    if (m_writeHandler)
        m_writeHandler(written);
}

void FakePipe::slotDiscardTxBytes()
{
    if (!m_open)
        return;
    m_calls << QStringLiteral("discardTx");
    // A discard leaves writes() untouched and only forgets the bytes still unreported.
    ++m_txDiscards;
    m_unreportedTx = 0;
}

void FakePipe::slotDiscardRxBytes()
{
    if (!m_open)
        return;
    m_calls << QStringLiteral("discardRx");
    ++m_rxDiscards;
    m_discardedRx += m_rx.size();
    m_rx.clear();
}

// The speed is recorded even on a closed pipe, unlike the other slots.
void FakePipe::slotChangeSpeed(qint8 speedCap)
{
    m_calls << QStringLiteral("speed:%1").arg(int(speedCap));
    m_speedRequests.append(speedCap);
    m_speed = speedCap;
}
