#pragma once

#include "kelvaro_global.h"
#include "kvframe.h"
#include "kvlistenedsignal.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

class KVPipe;

// Frame layer of one open port: holds the one outstanding request, frames and sends it through
// the pipe, collects the reply under a response timer and reports the outcome of the request in
// one sigReceiverStatus. It also traces every frame sent, every chunk received and every receive
// error, and reports its traffic counts once per second. Lives in the port thread, as a child of
// its pipe.
class KELVARO_EXPORT KVMsgService : public QObject
{
    Q_OBJECT

public:
    KVMsgService(KVPipe* pipe, QObject* parent);
    ~KVMsgService() override;

    // Advances the master address (0xFA..0xFF in cycle) and returns it.
    quint8 updateTxMasterId();
    // The CRC updated with one byte.
    static quint16 calcCRC16(quint8 byte, quint16 crc);

    // Trace lines cost a formatted text per frame and per received chunk, so they are built
    // only while someone receives them: while sigKelvaroMessageData is connected and, when a
    // relay passes the trace on, while wanted() says the relay's own signal has receivers.
    // wanted() is called in this service's thread.
    void setTraceRelayWanted(std::function<bool()> wanted);

signals:
    void sigReceiverStatus(quint8 deviceId, quint8 registerId, quint8 msgType, RxStates msgStatus,
                           QByteArray msgData, quint32 msgIndex);
    void sigKelvaroMessageData(QString pipeName, QString msgHeader, QString msgData);
    void sigMessageServiceReport(int txTlgsSec, int rxTlgsSec, int txBytesSec, int rxBytesSec,
                                 int timeoutErrSec, int crcErrSec, int garbageErrSec,
                                 int overrunErrSec, int syncErrSec);

public slots:
    // Stores a new request and sends it.
    void slotSendMessage(bool masterId66, int msgTimeout, quint8 devId, quint8 regId,
                         quint8 msgType, QByteArray msgData, quint32 msgIndex);
    // Builds the frame of the stored request again (with the next master address) and sends it.
    void slotResendMessage();

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private slots:
    void slotRxBytesReceived();
    void slotRxMessageTimeout();
    void slotTxBytesSend(qint64 byteCount);
    void slotEmitMessageServiceReport();

private:
    void txMsgAppend(quint8 byte, bool escape, bool addToCrc);
    void txMsgAppend(QByteArray* bytes, bool escape, bool addToCrc);
    void showMessage(QString text, QByteArray* bytes);
    bool traceWanted() const;
    void reportOutcome();

    QPointer<KVPipe> m_pipe;
    QPointer<QTimer> m_responseTimer;
    // Receiver state, escape flag, running CRC and receive buffer: the receive state machine.
    KVFrameReceiver m_receiver;
    qint32 m_msgTimeout = 0;
    quint8 m_expectedDeviceId = 0;
    quint8 m_expectedRegisterId = 0;
    quint32 m_msgIndex = 0;
    bool m_masterId66 = false;
    // Before the first frame: the advance rule turns this into 0xFA.
    quint8 m_masterId = KVFrame::LastMasterAddress;
    quint8 m_txDeviceId = 0;
    quint8 m_txRegisterId = 0;
    quint8 m_txMsgType = 0;
    QByteArray m_txData;
    quint16 m_txCrc = 0;
    QByteArray m_txFrame;
    QPointer<QTimer> m_reportTimer;
    qint32 m_txTlgsSec = 0;
    qint32 m_rxTlgsSec = 0;
    qint32 m_txBytesSec = 0;
    qint32 m_rxBytesSec = 0;
    qint32 m_timeoutErrSec = 0;
    qint32 m_crcErrSec = 0;
    qint32 m_garbageErrSec = 0;
    qint32 m_overrunErrSec = 0;
    qint32 m_syncErrSec = 0;
    QByteArray m_noData;
    std::function<bool()> m_traceRelayWanted;
    // Whether sigKelvaroMessageData has a receiver; connections may be made in any thread.
    KVListenedSignal m_traceConnected;

    // Counts the frames sent, so that a request sent from inside sigReceiverStatus is not fed
    // the rest of a chunk taken before it was sent.
    quint32 m_requestSerial = 0;
    // Set while the pipe takes a frame, right after the response timer was started.
    bool m_sending = false;
};
