#include "kvmsgservice.h"

#include "kvlogging.h"
#include "kvpipe.h"

#include <QDateTime>
#include <QMetaMethod>

#include <limits>

namespace {
constexpr int ReportPeriodMs = 1000;
constexpr int TxFrameReserve = 64;

constexpr qint64 MsPerDay = 24 * 60 * 60 * 1000;

// The local time of day as "hh:mm:ss.zzz", for the trace lines written before every frame and
// for every chunk received. Asking Qt for the local time looks the time zone up each time
// (on Linux a file system check), which on a fast bus costs a noticeable part of each request.
// The offset from UTC changes only at a whole second, so it is looked up once per second and
// thread, and the rest is arithmetic on the clock.
QString traceTimeOfDay()
{
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (second != cachedSecond) {
        cachedSecond = second;
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(second * 1000).offsetFromUtc()) * 1000;
    }
    qint64 ms = (now + offsetMs) % MsPerDay;
    if (ms < 0)
        ms += MsPerDay;
    const int parts[] = { int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60) };
    QString text;
    text.reserve(12);
    for (const int part : parts) {
        text += QLatin1Char(char('0' + part / 10));
        text += QLatin1Char(char('0' + part % 10));
        text += QLatin1Char(':');
    }
    text[8] = QLatin1Char('.');
    const int milli = int(ms % 1000);
    text += QLatin1Char(char('0' + milli / 100));
    text += QLatin1Char(char('0' + milli / 10 % 10));
    text += QLatin1Char(char('0' + milli % 10));
    return text;
}
} // namespace

KVMsgService::KVMsgService(KVPipe* pipe, QObject* parent)
    : QObject(parent)
    , m_pipe(pipe)
{
    if (pipe) {
        connect(pipe, &KVPipe::sigRxBytesReady, this, &KVMsgService::slotRxBytesReceived);
        connect(pipe, &KVPipe::sigTxBytesSend, this, &KVMsgService::slotTxBytesSend);
    }

    // Room for a stuffed frame of the usual size; a longer one grows the array once.
    m_txFrame.reserve(TxFrameReserve);

    m_responseTimer = new QTimer(this);
    m_responseTimer->setSingleShot(true);
    // Never early: the time-out is what a module is granted to answer. A coarse timer may end
    // the wait up to a twentieth of it early (12 ms of 250), and a reply in time would count as
    // missing.
    m_responseTimer->setTimerType(Qt::PreciseTimer);
    connect(m_responseTimer.data(), &QTimer::timeout, this, &KVMsgService::slotRxMessageTimeout);

    m_reportTimer = new QTimer(this);
    connect(m_reportTimer.data(), &QTimer::timeout, this,
            &KVMsgService::slotEmitMessageServiceReport);
    m_reportTimer->start(ReportPeriodMs);
}

KVMsgService::~KVMsgService() = default;

quint8 KVMsgService::updateTxMasterId()
{
    m_masterId = KVFrame::nextMasterAddress(m_masterId);
    return m_masterId;
}

quint16 KVMsgService::calcCRC16(quint8 byte, quint16 crc)
{
    return KVFrame::crc16Update(byte, crc);
}

void KVMsgService::txMsgAppend(quint8 byte, bool escape, bool addToCrc)
{
    if (addToCrc)
        m_txCrc = calcCRC16(byte, m_txCrc);
    KVFrame::appendByte(m_txFrame, byte, escape);
}

void KVMsgService::txMsgAppend(QByteArray* bytes, bool escape, bool addToCrc)
{
    if (!bytes)
        return;
    for (const char c : qAsConst(*bytes))
        txMsgAppend(quint8(c), escape, addToCrc);
}

void KVMsgService::slotSendMessage(bool masterId66, int msgTimeout, quint8 devId, quint8 regId,
                                   quint8 msgType, QByteArray msgData, quint32 msgIndex)
{
    m_masterId66 = masterId66;
    m_msgTimeout = msgTimeout;
    m_txDeviceId = devId;
    m_txRegisterId = regId;
    m_txMsgType = msgType;
    m_txData.clear();
    m_txData = msgData;
    m_msgIndex = msgIndex;
    slotResendMessage();
}

void KVMsgService::slotResendMessage()
{
    m_txCrc = 0;
    // Emptied, not released: with its reserved capacity the frame is built without allocating.
    m_txFrame.resize(0);

    updateTxMasterId();
    if (m_masterId66)
        m_masterId = KVFrame::LegacyMasterAddress;

    txMsgAppend(KVFrame::StartByte, false, false);
    txMsgAppend(m_txDeviceId, true, true);
    txMsgAppend(m_masterId, true, true);
    txMsgAppend(m_txMsgType, true, true);
    txMsgAppend(m_txRegisterId, true, true);
    const int headerLength = m_txFrame.size();
    txMsgAppend(&m_txData, true, true);
    const quint16 crc = m_txCrc;
    txMsgAppend(quint8(crc >> 8), true, false);
    txMsgAppend(quint8(crc & 0xFF), true, false);
    txMsgAppend(KVFrame::EndByte, false, false);

    if (m_pipe)
        m_pipe->slotDiscardRxBytes();

    m_expectedDeviceId = m_txDeviceId;
    m_expectedRegisterId = m_txRegisterId;

    const bool write = m_txMsgType == MsgWrite || m_txMsgType == MsgWrite6 || m_txMsgType == MsgWrite7
        || m_txMsgType == MsgWrite9;
    if (write && m_txRegisterId == KVFrame::AccessCodeRegister && !m_txData.isEmpty()) {
        // The words written there unlock the module: only the frame's head is traced.
        QByteArray head = m_txFrame.left(headerLength);
        showMessage(QStringLiteral("TX: (data not traced)"), &head);
    } else {
        showMessage(QStringLiteral("TX:"), &m_txFrame);
    }

    if (m_pipe)
        m_pipe->slotDiscardTxBytes();

    KVFrameReceiver::Request request;
    request.masterAddress = m_masterId;
    request.deviceAddress = m_txDeviceId;
    request.msgType = m_txMsgType;
    request.registerId = m_txRegisterId;
    request.data = m_txData;
    m_receiver.startRequest(request);
    ++m_requestSerial;
    // A negative time-out would leave the timer stopped and the request without an outcome.
    m_responseTimer->start(qMax(0, m_msgTimeout));

    // Send a shared copy: a pipe that answers at once may re-enter and rebuild the transmit
    // frame, which then detaches from this one. The pipe only reads the bytes, so they are
    // handed over without a deep copy.
    const QByteArray frame = m_txFrame;
    if (m_pipe) {
        // A write the pipe reports while it takes the frame needs no restart of the timer
        // that has just been started.
        m_sending = true;
        m_pipe->slotSendTxBytes(const_cast<char*>(frame.constData()), frame.size());
        m_sending = false;
    }

    ++m_txTlgsSec;
    m_txBytesSec += frame.size();
}

void KVMsgService::slotRxBytesReceived()
{
    if (!m_pipe)
        return;
    QByteArray bytes = m_pipe->getRxBytesAll();
    showMessage(QStringLiteral("RX:"), &bytes);
    m_rxBytesSec += bytes.size();

    // Bytes taken before a request was sent can never be its reply: when a new request leaves
    // from inside sigReceiverStatus, the rest of this chunk is dropped.
    const quint32 serial = m_requestSerial;
    for (const char c : qAsConst(bytes)) {
        if (serial != m_requestSerial)
            break;
        if (m_receiver.feed(quint8(c)))
            reportOutcome();
    }
}

void KVMsgService::reportOutcome()
{
    const RxStates state = m_receiver.state();
    switch (state) {
    case RxOk:
        break;
    case RxCrcError:
        showMessage(QStringLiteral("ERROR: crc"), &m_noData);
        break;
    case RxGarbage:
        showMessage(QStringLiteral("ERROR: garbage"), &m_noData);
        break;
    case RxOverrun:
        showMessage(QStringLiteral("ERROR: overrun"), &m_noData);
        break;
    case RxSync:
        showMessage(QStringLiteral("ERROR: sync."), &m_noData);
        break;
    case RxTimeout:
        showMessage(QStringLiteral("ERROR: timeout"), &m_noData);
        break;
    default:
        return;
    }
    // Every outcome but the time-out ends while the timer still runs.
    if (m_responseTimer)
        m_responseTimer->stop();

    if (state != RxOk) {
        qCDebug(lcKvFrames) << (m_pipe ? m_pipe->pipeName() : QString()) << "request to device"
                            << m_expectedDeviceId << "register" << m_expectedRegisterId
                            << "failed with receiver state" << int(state);
    }
    emit sigReceiverStatus(m_expectedDeviceId, m_expectedRegisterId, m_receiver.replyType(), state,
                           m_receiver.replyData(), m_msgIndex);
}

void KVMsgService::slotRxMessageTimeout()
{
    if (m_receiver.expire())
        reportOutcome();
}

void KVMsgService::slotTxBytesSend(qint64 byteCount)
{
    Q_UNUSED(byteCount)
    // The response time counts from the last write the transport reports.
    if (m_sending)
        return;
    if (m_responseTimer && m_responseTimer->remainingTime() > 0)
        m_responseTimer->start();
}

void KVMsgService::slotEmitMessageServiceReport()
{
    const KVFrameReceiver::Counters rx = m_receiver.takeCounters();
    m_rxTlgsSec += rx.telegrams;
    m_timeoutErrSec += rx.timeouts;
    m_crcErrSec += rx.crcErrors;
    m_garbageErrSec += rx.garbageErrors;
    m_overrunErrSec += rx.overrunErrors;
    m_syncErrSec += rx.syncErrors;

    emit sigMessageServiceReport(m_txTlgsSec, m_rxTlgsSec, m_txBytesSec, m_rxBytesSec,
                                 m_timeoutErrSec, m_crcErrSec, m_garbageErrSec, m_overrunErrSec,
                                 m_syncErrSec);

    m_txTlgsSec = 0;
    m_rxTlgsSec = 0;
    m_txBytesSec = 0;
    m_rxBytesSec = 0;
    m_timeoutErrSec = 0;
    m_crcErrSec = 0;
    m_garbageErrSec = 0;
    m_overrunErrSec = 0;
    m_syncErrSec = 0;
}

void KVMsgService::setTraceRelayWanted(std::function<bool()> wanted)
{
    m_traceRelayWanted = std::move(wanted);
}

bool KVMsgService::traceWanted() const
{
    // Asked twice per request: the connection state is kept up to date as connections come and
    // go rather than looked up each time.
    const bool connected = m_traceConnected.listened(
        [this] { return isSignalConnected(QMetaMethod::fromSignal(&KVMsgService::sigKelvaroMessageData)); });
    if (!connected)
        return false;
    return !m_traceRelayWanted || m_traceRelayWanted();
}

void KVMsgService::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&KVMsgService::sigKelvaroMessageData))
        m_traceConnected.markStale();
}

void KVMsgService::disconnectNotify(const QMetaMethod& signal)
{
    // An invalid method: every connection of the object went at once.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&KVMsgService::sigKelvaroMessageData))
        m_traceConnected.markStale();
}


void KVMsgService::showMessage(QString text, QByteArray* bytes)
{
    if (!m_pipe || !traceWanted())
        return;
    const QString header = m_pipe->pipeName() + QLatin1Char(' ') + traceTimeOfDay();
    QString data;
    if (bytes) {
        static const char digits[] = "0123456789ABCDEF";
        data.resize(bytes->size() * 4);
        QChar* out = data.data();
        for (const char c : qAsConst(*bytes)) {
            *out++ = QLatin1Char(digits[quint8(c) >> 4]);
            *out++ = QLatin1Char(digits[quint8(c) & 0x0F]);
            *out++ = QLatin1Char('h');
            *out++ = QLatin1Char(' ');
        }
    }
    emit sigKelvaroMessageData(header, text, data);
}
