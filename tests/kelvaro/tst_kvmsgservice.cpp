// The message service over a FakePipe: frames sent, the master address cycle, the receive state
// machine as it reaches the controller, time-outs, traces and the per-second report.

#include "fakepipe.h"
#include "kvframe.h"
#include "kvmsgservice.h"

#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Hex text to bytes, so rows can spell frames byte for byte.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Encodes a whole frame through KVFrame::encodeFrame, so tests need not write CRC or stuffing by
// hand.
QByteArray frame(quint8 dest, quint8 source, quint8 type, quint8 reg,
                 const QByteArray& data = QByteArray())
{
    return KVFrame::encodeFrame(dest, source, type, reg, data);
}

// Source address (master address) of a request frame as written.
int sourceOf(const QByteArray& written)
{
    // Byte 0 is the start byte and byte 1 the destination; an escaped destination takes two bytes
    // and moves the source one place on. For "0D 01 FA ..." byte 1 is 01, so pos stays 2 and the
    // result is 0xFA.
    int pos = 2;
    if (quint8(written.at(1)) == KVFrame::EscapeByte)
        ++pos;
    quint8 b = quint8(written.at(pos));
    // An escaped source is restored from the byte after the escape by taking off EscapeOffset.
    if (b == KVFrame::EscapeByte)
        b = quint8(written.at(pos + 1) - KVFrame::EscapeOffset);
    return b;
}

// One sigReceiverStatus emission: the outcome of a request, with the reply's type and data and the
// index passed with the request.
struct Status {
    quint8 deviceId;
    quint8 registerId;
    quint8 msgType;
    RxStates state;
    QByteArray data;
    quint32 index;
};

// One sigKelvaroMessageData emission: a header with port name and time, a text such as "TX:" or an
// error, and the bytes as text.
struct Trace {
    QString header;
    QString text;
    QString data;
};

// A service on an open FakePipe (its parent, as in a port), with everything it emits recorded
// in order.
struct Rig {
    Rig()
    {
        // In manual mode write reports come only from reportTxBytes calls in the tests.
        pipe.setTxReportMode(FakePipe::TxReportManual);
        pipe.open();
        // The pipe is also the parent, so the service is deleted with the pipe.
        service = new KVMsgService(&pipe, &pipe);
        QObject::connect(service, &KVMsgService::sigReceiverStatus,
                         [this](quint8 dev, quint8 reg, quint8 type, RxStates state,
                                QByteArray data, quint32 index) {
                             statuses.push_back({dev, reg, type, state, data, index});
                             // events interleaves statuses and traces in one order, so receive()
                             // can check which trace came right before the status.
                             events << QStringLiteral("status:%1").arg(int(state));
                         });
        QObject::connect(service, &KVMsgService::sigKelvaroMessageData,
                         [this](QString header, QString text, QString data) {
                             traces.push_back({header, text, data});
                             events << QStringLiteral("trace:") + text;
                         });
        QObject::connect(service, &KVMsgService::sigMessageServiceReport,
                         [this](int a, int b, int c, int d, int e, int f, int g, int h, int i) {
                             // All nine counters are kept together so a test compares a whole
                             // report at once.
                             reports.push_back({a, b, c, d, e, f, g, h, i});
                         });
    }

    // The single-shot response timer of the service.
    QTimer* responseTimer() const
    {
        // Picks the first single-shot QTimer child; the tests take it to be the response timer and
        // check its state and interval.
        const QList<QTimer*> timers = service->findChildren<QTimer*>();
        for (QTimer* t : timers) {
            if (t->isSingleShot())
                return t;
        }
        return nullptr;
    }

    void send(quint8 dev, quint8 reg, quint8 type = MsgRead, const QByteArray& data = QByteArray(),
              int timeout = 5000, bool legacy = false, quint32 index = 0)
    {
        // Parameters are reordered from slotSendMessage so most calls give only device and
        // register; the defaults are a read, no data, 5000 ms, the cycle master and index 0.
        service->slotSendMessage(legacy, timeout, dev, reg, type, data, index);
    }

    FakePipe pipe{QStringLiteral("FAKE0")};
    KVMsgService* service = nullptr;
    std::vector<Status> statuses;
    std::vector<Trace> traces;
    std::vector<QList<int>> reports;
    QStringList events;
};

} // namespace

class TestKVMsgService : public QObject
{
    Q_OBJECT

private slots:
    void sendFrame_data();
    void sendFrame();
    void masterAddressCycle();
    void legacyMaster();
    void receive_data();
    void receive();
    void timeout_data();
    void timeout();
    void timeoutWaitsItsFullTime_data();
    void timeoutWaitsItsFullTime();
    void lateReplyIsSyncError();
    void timeoutRestartsOnWriteReports();
    void writeReportsLeaveStoppedTimerAlone();
    void traceLines();
    void accessCodeWritesTraceNoData_data();
    void accessCodeWritesTraceNoData();
    void traceOnlyWhileRelayWanted();
    void listenerLeavingNeverBlocks();
    void requestFromInsideStatusIgnoresRestOfChunk();
    void replyWithinWrite();
    void perSecondReport();
    void pipeGone();
};

void TestKVMsgService::sendFrame_data()
{
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<int>("dev");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    // A fresh service sends its first request with master address 0xFA, so each hex row is the
    // whole frame from start byte to end byte.
    QTest::newRow("read dev 1") << false << 1 << int(MsgRead) << 0x61 << QByteArray()
                                << hex("0D01FA0461E2640A");
    // This frame's CRC holds a byte that must be escaped, so the frame is nine bytes where the
    // first row has eight.
    QTest::newRow("read dev 4, stuffed CRC") << false << 4 << int(MsgRead) << 0x61 << QByteArray()
                                             << hex("0D04FA04615E9E210A");
    QTest::newRow("legacy") << true << 1 << int(MsgRead) << 0x61 << QByteArray()
                            << hex("0D01420461B53A0A");
    // Built with the encoder instead of spelled out, so this row checks the master address and
    // that the data passes through, not the encoding.
    QTest::newRow("write with data") << false << 0x0D << int(MsgWrite9) << 0x5E << hex("0A0102")
                                     << frame(0x0D, 0xFA, MsgWrite9, 0x5E, hex("0A0102"));
}

void TestKVMsgService::sendFrame()
{
    QFETCH(bool, legacy);
    QFETCH(int, dev);
    QFETCH(int, type);
    QFETCH(int, reg);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);

    Rig rig;
    // Three bytes waiting before the request must be thrown away, not read as part of the reply.
    rig.pipe.queueRxBytes(hex("0D01FA")); // stale bytes from before the request
    rig.pipe.clearCalls();
    rig.send(quint8(dev), quint8(reg), quint8(type), data, 5000, legacy);

    QCOMPARE(rig.pipe.writeCount(), 1);
    QCOMPARE(rig.pipe.lastWrite().toHex(' '), expected.toHex(' '));
    // Both directions are discarded before the frame is written, in this order.
    QCOMPARE(rig.pipe.calls(), QStringList({"discardRx", "discardTx", "write"}));
    QCOMPARE(rig.pipe.discardedRxBytes(), qint64(3));
    // Sending starts the response timer with the request's own time-out.
    QVERIFY(rig.responseTimer()->isActive());
    QCOMPARE(rig.responseTimer()->interval(), 5000);
    // Nothing is reported until a reply or the time-out.
    QVERIFY(rig.statuses.empty());
}

void TestKVMsgService::masterAddressCycle()
{
    Rig rig;
    // Four requests take 0xFA to 0xFD.
    for (int i = 0; i < 4; ++i)
        rig.send(1, 0x61);
    // A resend builds the frame again, with the next master address.
    rig.service->slotResendMessage();
    rig.service->slotResendMessage();
    rig.send(2, 0x62);

    QList<int> sources;
    const QList<QByteArray> writes = rig.pipe.writes();
    for (const QByteArray& w : writes)
        sources << sourceOf(w);
    // Six addresses from 0xFA to 0xFF, then back to 0xFA; resends use up addresses as new requests
    // do.
    QCOMPARE(sources, QList<int>({0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0xFA}));
    // A repeated request is the same request: same device and register.
    QCOMPARE(writes.at(5).at(1), char(1));
}

void TestKVMsgService::legacyMaster()
{
    Rig rig;
    rig.send(1, 0x61); // FA
    rig.send(1, 0x61); // FB
    // A legacy request carries 0x42 in place of the cycle address.
    rig.send(1, 0x61, MsgRead, QByteArray(), 5000, true);
    QCOMPARE(sourceOf(rig.pipe.lastWrite()), 0x42);
    // A legacy reply is addressed to 0x42.
    rig.pipe.feed(frame(0x42, 1, MsgData, 0x61, hex("07")));
    QCOMPARE(rig.statuses.size(), size_t(1));
    QCOMPARE(int(rig.statuses.back().state), int(RxOk));

    // A resend of a legacy request stays legacy, still 0x42.
    rig.service->slotResendMessage();
    QCOMPARE(sourceOf(rig.pipe.lastWrite()), 0x42);
    // The cycle address of the frame before does not answer a legacy request.
    rig.pipe.feed(frame(0xFB, 1, MsgData, 0x61, hex("07")));
    QCOMPARE(rig.statuses.size(), size_t(2));
    // A frame to any address but the one the pending request used is a sync error, reported as a
    // status and not ignored.
    QCOMPARE(int(rig.statuses.back().state), int(RxSync));

    // Back out of legacy mode the cycle starts again.
    rig.send(1, 0x61);
    QCOMPARE(sourceOf(rig.pipe.lastWrite()), 0xFA);
    rig.send(1, 0x61);
    QCOMPARE(sourceOf(rig.pipe.lastWrite()), 0xFB);
}

void TestKVMsgService::receive_data()
{
    // The request goes out first on a fresh service, so it carries master address 0xFA (0x42 in
    // legacy mode).
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<int>("dev");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("reqData");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("replyType");
    QTest::addColumn<QByteArray>("replyData");
    QTest::addColumn<QString>("error"); // trace text of the error, empty when none

    // The reply every good row expects: to master 0xFA from device 3 for register 0x61 with two
    // data bytes.
    const QByteArray ok = frame(0xFA, 3, MsgData, 0x61, hex("1122"));
    const QByteArray none;

    QTest::newRow("reply in one chunk") << false << 3 << int(MsgRead) << 0x61 << none
                                        << QByteArrayList{ok} << int(RxOk) << int(MsgData)
                                        << hex("1122") << QString();
    QByteArrayList bytewise;
    // One chunk per byte, so every step of the receiver happens across separate feed calls.
    for (const char c : ok)
        bytewise << QByteArray(1, c);
    QTest::newRow("reply byte by byte") << false << 3 << int(MsgRead) << 0x61 << none << bytewise
                                        << int(RxOk) << int(MsgData) << hex("1122") << QString();
    const QByteArray stuffed = frame(0xFA, 3, MsgData, 0x61, hex("0D5E0A"));
    // The data holds bytes that must be escaped; the split leaves one chunk ending on the escape
    // byte and the next holding only the byte it escapes.
    QTest::newRow("chunk boundary inside an escape")
        << false << 3 << int(MsgRead) << 0x61 << none
        << QByteArrayList{stuffed.left(6), stuffed.mid(6, 1), stuffed.mid(7)} << int(RxOk)
        << int(MsgData) << hex("0D5E0A") << QString();
    // Bytes before the start byte are skipped, even ones that equal the end byte and the escape
    // byte.
    QTest::newRow("noise before the start") << false << 3 << int(MsgRead) << 0x61 << none
                                            << QByteArrayList{hex("FF000A5E"), ok} << int(RxOk)
                                            << int(MsgData) << hex("1122") << QString();
    // Only the first frame decides; the second in the same chunk yields no second status.
    QTest::newRow("two frames in one chunk: first counts")
        << false << 3 << int(MsgRead) << 0x61 << none
        << QByteArrayList{ok + frame(0xFA, 3, MsgData, 0x61, hex("3344"))} << int(RxOk)
        << int(MsgData) << hex("1122") << QString();
    QTest::newRow("ack without data") << false << 3 << int(MsgWrite) << 0x30 << hex("01")
                                      << QByteArrayList{frame(0xFA, 3, MsgAck, 0x30)} << int(RxOk)
                                      << int(MsgAck) << QByteArray() << QString();
    // A late reply to an earlier request names another register: never taken as this answer.
    QTest::newRow("sync: reply names another register")
        << false << 3 << int(MsgRead) << 0x61 << none
        << QByteArrayList{frame(0xFA, 3, MsgData, 0x62, hex("01"))} << int(RxSync) << 255
        << QByteArray() << QString("ERROR: sync.");
    QTest::newRow("sync: nack names another register")
        << false << 3 << int(MsgRead) << 0x61 << none
        << QByteArrayList{frame(0xFA, 3, MsgNack, 0x99)} << int(RxSync) << 255 << QByteArray()
        << QString("ERROR: sync.");
    QTest::newRow("legacy: reply names another register")
        << true << 3 << int(MsgRead) << 0x61 << none
        << QByteArrayList{frame(0x42, 3, MsgData, 0x62, hex("01"))} << int(RxSync) << 255
        << QByteArray() << QString("ERROR: sync.");
    // The first complete frame decides even when the right reply follows it in the same chunk.
    QTest::newRow("late reply first in chunk, own reply after it")
        << false << 3 << int(MsgRead) << 0x61 << none
        << QByteArrayList{frame(0xFA, 3, MsgData, 0x62, hex("01")) + ok} << int(RxSync) << 255
        << QByteArray() << QString("ERROR: sync.");
    // A start and an end byte with two bytes between are too short for a frame, so this is
    // garbage, not a CRC error.
    QTest::newRow("garbage 0D 01 02 0A") << false << 3 << int(MsgRead) << 0x61 << none
                                         << QByteArrayList{hex("0D01020A")} << int(RxGarbage)
                                         << 255 << QByteArray() << QString("ERROR: garbage");
    // Index 5 is the first data byte; changing it keeps the frame's shape but breaks the CRC.
    QByteArray badCrc = ok;
    badCrc[5] = char(0x12);
    QTest::newRow("CRC error") << false << 3 << int(MsgRead) << 0x61 << none
                               << QByteArrayList{badCrc} << int(RxCrcError) << 255 << QByteArray()
                               << QString("ERROR: crc");
    // The escaped pair inside the CRC must be unstuffed before the CRC is checked.
    QTest::newRow("CRC high byte 5E arrives stuffed")
        << false << 4 << int(MsgRead) << 0x61 << none
        << QByteArrayList{hex("0DFA040861615E9E340A")} << int(RxOk) << int(MsgData) << hex("61")
        << QString();
    QTest::newRow("sync: addressed to FB") << false << 3 << int(MsgRead) << 0x61 << none
                                           << QByteArrayList{frame(0xFB, 3, MsgData, 0x61, hex("01"))}
                                           << int(RxSync) << 255 << QByteArray()
                                           << QString("ERROR: sync.");
    // Only the device the request went to may answer.
    QTest::newRow("sync: from device 5") << false << 3 << int(MsgRead) << 0x61 << none
                                         << QByteArrayList{frame(0xFA, 5, MsgData, 0x61, hex("01"))}
                                         << int(RxSync) << 255 << QByteArray()
                                         << QString("ERROR: sync.");
    // For a write of a new device address, a reply from the address in the data (5) is taken, as
    // is one from the old address (3); another device, another write type, another register or no
    // data makes this exception not apply.
    QTest::newRow("address change: new address answers")
        << false << 3 << int(MsgWrite) << 0x60 << hex("05")
        << QByteArrayList{frame(0xFA, 5, MsgAck, 0x60)} << int(RxOk) << int(MsgAck) << QByteArray()
        << QString();
    QTest::newRow("address change: old address answers")
        << false << 3 << int(MsgWrite) << 0x60 << hex("05")
        << QByteArrayList{frame(0xFA, 3, MsgAck, 0x60)} << int(RxOk) << int(MsgAck) << QByteArray()
        << QString();
    QTest::newRow("address change: other address") << false << 3 << int(MsgWrite) << 0x60 << hex("05")
                                                   << QByteArrayList{frame(0xFA, 6, MsgAck, 0x60)}
                                                   << int(RxSync) << 255 << QByteArray()
                                                   << QString("ERROR: sync.");
    QTest::newRow("address change only by write type 5")
        << false << 3 << int(MsgWrite6) << 0x60 << hex("05")
        << QByteArrayList{frame(0xFA, 5, MsgAck, 0x60)} << int(RxSync) << 255 << QByteArray()
        << QString("ERROR: sync.");
    QTest::newRow("address change only on register 60")
        << false << 3 << int(MsgWrite) << 0x61 << hex("05")
        << QByteArrayList{frame(0xFA, 5, MsgAck, 0x61)} << int(RxSync) << 255 << QByteArray()
        << QString("ERROR: sync.");
    QTest::newRow("address change without data") << false << 3 << int(MsgWrite) << 0x60 << none
                                                 << QByteArrayList{frame(0xFA, 5, MsgAck, 0x60)}
                                                 << int(RxSync) << 255 << QByteArray()
                                                 << QString("ERROR: sync.");
    // A reply whose source is 0xFF is accepted for a request to device 3.
    QTest::newRow("source FF accepted") << false << 3 << int(MsgRead) << 0x61 << none
                                        << QByteArrayList{frame(0xFA, 0xFF, MsgData, 0x61, hex("01"))}
                                        << int(RxOk) << int(MsgData) << hex("01") << QString();
    QTest::newRow("legacy reply to 42") << true << 3 << int(MsgRead) << 0x61 << none
                                        << QByteArrayList{frame(0x42, 3, MsgData, 0x61, hex("01"))}
                                        << int(RxOk) << int(MsgData) << hex("01") << QString();
    // In legacy mode a reply must be addressed to 0x42; the cycle address does not count.
    QTest::newRow("legacy reply to FA") << true << 3 << int(MsgRead) << 0x61 << none
                                        << QByteArrayList{frame(0xFA, 3, MsgData, 0x61, hex("01"))}
                                        << int(RxSync) << 255 << QByteArray()
                                        << QString("ERROR: sync.");
    // 300 bytes after the start with no end byte: the overrun is reported once, and the end byte
    // and good frame that follow add nothing.
    QTest::newRow("overrun at 256, later end byte ignored")
        << false << 3 << int(MsgRead) << 0x61 << none
        << QByteArrayList{hex("0D") + QByteArray(200, '\x11'), QByteArray(100, '\x22'), hex("0A"),
                          ok}
        << int(RxOverrun) << 255 << QByteArray() << QString("ERROR: overrun");
    // Per the row name the limit counts decoded bytes: 255 plain ones and an escaped pair make 256
    // before the end byte.
    QTest::newRow("overrun counts unstuffed bytes")
        << false << 3 << int(MsgRead) << 0x61 << none
        << QByteArrayList{hex("0D") + QByteArray(255, '\x11') + hex("5E4D0A")} << int(RxOverrun)
        << 255 << QByteArray() << QString("ERROR: overrun");
}

void TestKVMsgService::receive()
{
    QFETCH(bool, legacy);
    QFETCH(int, dev);
    QFETCH(int, type);
    QFETCH(int, reg);
    QFETCH(QByteArray, reqData);
    QFETCH(QByteArrayList, chunks);
    QFETCH(int, state);
    QFETCH(int, replyType);
    QFETCH(QByteArray, replyData);
    QFETCH(QString, error);

    Rig rig;
    // Index 77 travels with the request and must come back unchanged in the status.
    rig.send(quint8(dev), quint8(reg), quint8(type), reqData, 5000, legacy, 77);
    // Drops the TX trace so events holds only what the chunks caused.
    rig.events.clear();
    rig.pipe.feedChunks(chunks);

    // Exactly one status however many chunks or frames arrive.
    QCOMPARE(rig.statuses.size(), size_t(1));
    const Status& s = rig.statuses.front();
    QCOMPARE(int(s.deviceId), dev);
    QCOMPARE(int(s.registerId), reg);
    QCOMPARE(int(s.msgType), replyType);
    QCOMPARE(int(s.state), state);
    QCOMPARE(s.data.toHex(' '), replyData.toHex(' '));
    QCOMPARE(s.index, quint32(77));
    // Any outcome, good or bad, stops the response timer.
    QVERIFY(!rig.responseTimer()->isActive());

    // Every chunk is traced as received; an error line comes right before the status.
    int rxLines = 0;
    for (const Trace& t : rig.traces) {
        if (t.text == QLatin1String("RX:"))
            ++rxLines;
    }
    QCOMPARE(rxLines, chunks.size());
    const int statusAt = rig.events.indexOf(QStringLiteral("status:%1").arg(state));
    // Greater than 0, as at least the RX trace of the completing chunk comes before the status.
    QVERIFY(statusAt > 0);
    if (error.isEmpty()) {
        // A good reply is reported straight after the RX trace of the chunk that completed it.
        QCOMPARE(rig.events.at(statusAt - 1), QStringLiteral("trace:RX:"));
        QVERIFY(rig.events.filter(QStringLiteral("ERROR")).isEmpty());
    } else {
        QCOMPARE(rig.events.at(statusAt - 1), QStringLiteral("trace:") + error);
        QCOMPARE(rig.events.filter(QStringLiteral("ERROR")).size(), 1);
        // Error lines carry no data text; the bytes were already traced as RX.
        for (const Trace& t : rig.traces) {
            if (t.text == error)
                QCOMPARE(t.data, QString());
        }
    }
}

void TestKVMsgService::timeout_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    // No row completes a frame, so the request stays pending until its time-out.
    QTest::newRow("nothing arrives") << QByteArrayList();
    QTest::newRow("only noise") << QByteArrayList{hex("FF0A")};
    QTest::newRow("half a frame") << QByteArrayList{hex("0D03FA08"), hex("615E")};
}

void TestKVMsgService::timeout()
{
    QFETCH(QByteArrayList, chunks);

    Rig rig;
    // A 30 ms time-out keeps the wait short; index 9 must come back in the status.
    rig.send(3, 0x61, MsgRead, QByteArray(), 30, false, 9);
    rig.pipe.feedChunks(chunks);
    QTRY_COMPARE(rig.statuses.size(), size_t(1));
    const Status& s = rig.statuses.front();
    QCOMPARE(int(s.state), int(RxTimeout));
    // The time-out status names the request's device and register, with type 255 and no data, as
    // the failed rows in receive_data do.
    QCOMPARE(int(s.msgType), 255);
    QCOMPARE(int(s.deviceId), 3);
    QCOMPARE(int(s.registerId), 0x61);
    QVERIFY(s.data.isEmpty());
    QCOMPARE(s.index, quint32(9));
    // The error trace is the last line, with empty data.
    QCOMPARE(rig.traces.back().text, QStringLiteral("ERROR: timeout"));
    QCOMPARE(rig.traces.back().data, QString());

    // The complete reply after the time-out is dropped.
    rig.pipe.feed(frame(0xFA, 3, MsgData, 0x61, hex("01")));
    // Once the time-out has ended the request, a complete matching reply produces nothing.
    QCOMPARE(rig.statuses.size(), size_t(1));
}

void TestKVMsgService::timeoutWaitsItsFullTime_data()
{
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("75 ms") << 75;
    QTest::newRow("250 ms") << 250;
}

// A reply that comes within the time-out is taken: the wait never ends early, whatever the
// phase of the clock when the request leaves. (A coarse timer may end it up to a twentieth of
// its time early, most requests by some milliseconds.)
void TestKVMsgService::timeoutWaitsItsFullTime()
{
    QFETCH(int, timeoutMs);
    Rig rig;
    QElapsedTimer clock;
    // Nanoseconds from just before each send to its status.
    std::vector<qint64> endedNs;
    QObject::connect(rig.service, &KVMsgService::sigReceiverStatus,
                     [&](quint8, quint8, quint8, RxStates, QByteArray, quint32) { endedNs.push_back(clock.nsecsElapsed()); });
    // Eight requests in a row leave at different points in the system timer's cycle.
    for (int i = 0; i < 8; ++i) {
        clock.start();
        rig.send(3, 0x61, MsgRead, QByteArray(), timeoutMs);
        QTRY_COMPARE(endedNs.size(), size_t(i + 1));
        QCOMPARE(int(rig.statuses.back().state), int(RxTimeout));
        // The outcome may not come before the full time-out: 75 ms means at least 75,000,000 ns.
        QVERIFY2(endedNs.back() >= qint64(timeoutMs) * 1000 * 1000,
                 qPrintable(QStringLiteral("request %1 timed out after %2 us").arg(i).arg(endedNs.back() / 1000)));
    }
}

void TestKVMsgService::lateReplyIsSyncError()
{
    Rig rig;
    // The first request times out after 20 ms.
    rig.send(3, 0x61, MsgRead, QByteArray(), 20);
    QTRY_COMPARE(rig.statuses.size(), size_t(1));
    // The retry carries the next master address; the late answer to the first frame is no
    // answer to it.
    rig.service->slotResendMessage();
    rig.pipe.feed(frame(0xFA, 3, MsgData, 0x61, hex("01")));
    // The late reply gives the resend a second status, a sync error.
    QCOMPARE(rig.statuses.size(), size_t(2));
    QCOMPARE(int(rig.statuses.back().state), int(RxSync));
}

void TestKVMsgService::timeoutRestartsOnWriteReports()
{
    Rig rig;
    const int timeoutMs = 300;
    // 15 reports 30 ms apart last about 450 ms, longer than the 300 ms time-out, so without
    // restarts the timer would have fired.
    rig.send(3, 0x61, MsgRead, QByteArray(), timeoutMs);
    // The transport keeps reporting written bytes for longer than the response time-out.
    for (int i = 0; i < 15; ++i) {
        QTest::qWait(30);
        rig.pipe.reportTxBytes(1);
    }
    QVERIFY(rig.statuses.empty());
    QVERIFY(rig.responseTimer()->isActive());
    // Each report restarts the timer with its original interval, neither shortened nor lengthened.
    QCOMPARE(rig.responseTimer()->interval(), timeoutMs);
    // Once the reports stop, the time-out runs out.
    QTRY_COMPARE(rig.statuses.size(), size_t(1));
    QCOMPARE(int(rig.statuses.front().state), int(RxTimeout));
}

void TestKVMsgService::writeReportsLeaveStoppedTimerAlone()
{
    Rig rig;
    // Before any request.
    rig.pipe.reportTxBytes(8);
    QVERIFY(!rig.responseTimer()->isActive());

    // After the outcome.
    rig.send(3, 0x61, MsgRead, QByteArray(), 5000);
    rig.pipe.feed(frame(0xFA, 3, MsgData, 0x61, hex("01")));
    QCOMPARE(rig.statuses.size(), size_t(1));
    rig.pipe.reportTxBytes(8);
    // After an outcome a write report leaves the timer stopped.
    QVERIFY(!rig.responseTimer()->isActive());

    // After a time-out.
    rig.send(3, 0x61, MsgRead, QByteArray(), 10);
    QTRY_COMPARE(rig.statuses.size(), size_t(2));
    rig.pipe.reportTxBytes(8);
    QVERIFY(!rig.responseTimer()->isActive());
}

void TestKVMsgService::traceLines()
{
    Rig rig;
    rig.send(1, 0x61);
    rig.pipe.feed(hex("FF0DFA5E"));
    rig.pipe.feed(hex("9E"));

    // One TX line and one RX line per chunk; the frame is not complete, so there is no error or
    // status line.
    QCOMPARE(rig.traces.size(), size_t(3));
    // The header is the pipe's name and a time with milliseconds.
    const QRegularExpression header(QStringLiteral("^FAKE0 \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"));
    for (const Trace& t : rig.traces)
        QVERIFY2(header.match(t.header).hasMatch(), qPrintable(t.header));
    QCOMPARE(rig.traces.at(0).text, QStringLiteral("TX:"));
    // Each byte as two upper case hex digits, a lower case h and a space, the last byte included.
    QCOMPARE(rig.traces.at(0).data, QStringLiteral("0Dh 01h FAh 04h 61h E2h 64h 0Ah "));
    // Received chunks appear as they came, stuffing and noise included.
    QCOMPARE(rig.traces.at(1).text, QStringLiteral("RX:"));
    QCOMPARE(rig.traces.at(1).data, QStringLiteral("FFh 0Dh FAh 5Eh "));
    QCOMPARE(rig.traces.at(2).data, QStringLiteral("9Eh "));
}

void TestKVMsgService::accessCodeWritesTraceNoData_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("reg");
    QTest::addColumn<bool>("hidden");
    // Only writes to register 0x63 are hidden, whatever the write type; a write elsewhere or a
    // read of 0x63 is traced in full.
    QTest::newRow("write 0x63") << int(MsgWrite) << 0x63 << true;
    QTest::newRow("write9 0x63") << int(MsgWrite9) << 0x63 << true;
    QTest::newRow("write 0x64") << int(MsgWrite) << 0x64 << false;
    QTest::newRow("read 0x63") << int(MsgRead) << 0x63 << false;
}

void TestKVMsgService::accessCodeWritesTraceNoData()
{
    QFETCH(int, type);
    QFETCH(int, reg);
    QFETCH(bool, hidden);
    Rig rig;
    // Any data would do; its ASCII codes 57h to 5Ah are searched for in the trace.
    const QByteArray word = QByteArrayLiteral("WXYZ");
    rig.send(1, quint8(reg), quint8(type), type == MsgRead ? QByteArray() : word);
    QCOMPARE(rig.traces.size(), size_t(1));
    const Trace& t = rig.traces.front();
    // The frame itself leaves whole.
    QCOMPARE(rig.pipe.writeCount(), 1);
    if (hidden) {
        QCOMPARE(t.text, QStringLiteral("TX: (data not traced)"));
        // The hidden line keeps the first five bytes, up to the register; the type is formatted as
        // two hex digits and upper-cased with the rest, then each "H " goes back to "h ", so a
        // type of 0x1f would read "1Fh".
        QCOMPARE(t.data, QStringLiteral("0Dh 01h FAh %1h 63h ").arg(type, 2, 16, QLatin1Char('0')).toUpper()
                             .replace(QStringLiteral("H "), QStringLiteral("h ")));
        QVERIFY(!t.data.contains(QStringLiteral("57h 58h")));
    } else {
        QCOMPARE(t.text, QStringLiteral("TX:"));
        if (type != MsgRead)
            QVERIFY(t.data.contains(QStringLiteral("57h 58h 59h 5Ah")));
    }
}

void TestKVMsgService::traceOnlyWhileRelayWanted()
{
    Rig rig;
    bool relayListened = false;
    int asked = 0;
    // The service asks this callback before building trace lines; asked counts the calls.
    rig.service->setTraceRelayWanted([&] {
        ++asked;
        return relayListened;
    });

    // Nobody behind the relay: no trace line, and the request goes on as ever.
    rig.send(1, 0x61);
    rig.pipe.feed(frame(0xFA, 1, MsgData, 0x61, hex("0071")));
    // Noise after the outcome adds no status either.
    rig.pipe.feed(hex("55")); // noise after the outcome
    // The service did consult the callback.
    QVERIFY(asked > 0);
    QCOMPARE(rig.traces.size(), size_t(0));
    QCOMPARE(rig.pipe.writeCount(), 1);
    QCOMPARE(rig.statuses.size(), size_t(1));
    QCOMPARE(int(rig.statuses.front().state), int(RxOk));
    QCOMPARE(rig.statuses.front().data, hex("0071"));
    // Error lines are traces too.
    rig.send(1, 0x62, MsgRead, QByteArray(), 1);
    QTRY_COMPARE(rig.statuses.size(), size_t(2));
    QCOMPARE(int(rig.statuses.back().state), int(RxTimeout));
    QCOMPARE(rig.traces.size(), size_t(0));

    // Once someone listens behind the relay, every line is there again.
    relayListened = true;
    rig.send(1, 0x61, MsgRead, QByteArray(), 1);
    QTRY_COMPARE(rig.statuses.size(), size_t(3));
    QStringList texts;
    for (const Trace& t : rig.traces)
        texts << t.text;
    // With the relay wanted, the TX line and the error line both come back; there is no RX line as
    // nothing arrives.
    QCOMPARE(texts, QStringList({ QStringLiteral("TX:"), QStringLiteral("ERROR: timeout") }));
}

void TestKVMsgService::listenerLeavingNeverBlocks()
{
    // Qt reports a connection that goes while it holds one of its connection locks, picked by
    // the address of the objects (a pool of 131). A listener that shares its lock with the
    // service must still be able to go, and then no trace line is built any more.
    FakePipe pipe(QStringLiteral("FAKE1"));
    pipe.open();
    auto* service = new KVMsgService(&pipe, &pipe);
    int relayAsked = 0;
    service->setTraceRelayWanted([&] {
        ++relayAsked;
        return true;
    });
    std::vector<std::unique_ptr<QObject>> candidates;
    QObject* sharing = nullptr;
    // Allocates up to 8192 objects until one lands on the same lock as the service by the
    // address-modulo-131 rule above; the others stay alive until the test ends, so no address is
    // reused meanwhile.
    for (int i = 0; i < 8192 && !sharing; ++i) {
        candidates.emplace_back(new QObject);
        if (quintptr(candidates.back().get()) % 131 == quintptr(service) % 131)
            sharing = candidates.back().get();
    }
    QVERIFY(sharing);
    int lines = 0;
    // sharing is the context object, so destroying it removes the connection.
    connect(service, &KVMsgService::sigKelvaroMessageData, sharing, [&] { ++lines; });
    service->slotSendMessage(false, 5000, 1, 0x61, MsgRead, QByteArray(), 0);
    // One TX line reached the listener.
    QCOMPARE(lines, 1);

    // A hang here would otherwise show only as the whole test timing out.
    std::atomic<bool> gone { false };
    // Aborts the run after about ten seconds (1000 sleeps of 10 ms) if destroying the listener has
    // not returned.
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !gone.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!gone.load())
            qFatal("the listener could not go");
    });
    for (auto& candidate : candidates) {
        // Destroys only the sharing object, on the main thread, while the watchdog runs.
        if (candidate.get() == sharing)
            candidate.reset();
    }
    gone.store(true);
    watchdog.join();

    const int asked = relayAsked;
    service->slotSendMessage(false, 5000, 1, 0x62, MsgRead, QByteArray(), 0);
    // With no listener left, no line is emitted and the relay callback is not even asked, so no
    // trace is built.
    QCOMPARE(lines, 1);
    QCOMPARE(relayAsked, asked);
}

void TestKVMsgService::requestFromInsideStatusIgnoresRestOfChunk()
{
    Rig rig;
    // The controller may send its next request while it handles an outcome.
    bool sendNext = true;
    // With rig.service as context this runs directly inside the emission, while the service is
    // still handling the chunk.
    QObject::connect(rig.service, &KVMsgService::sigReceiverStatus, rig.service, [&] {
        if (sendNext) {
            sendNext = false;
            // The next request leaves with master 0xFB before the first feed returns.
            rig.send(3, 0x62, MsgRead, QByteArray(), 5000);
        }
    });
    rig.send(3, 0x61);
    // The second frame looks like a reply to the next request (master FB) but was received
    // before that request left.
    rig.pipe.feed(frame(0xFA, 3, MsgData, 0x61, hex("01"))
                  + frame(0xFB, 3, MsgData, 0x62, hex("02")));
    // Only one status: the rest of the chunk was dropped even though it matches the new request.
    QCOMPARE(rig.statuses.size(), size_t(1));
    QCOMPARE(rig.pipe.writeCount(), 2);
    // The new request keeps waiting for its own reply.
    QVERIFY(rig.responseTimer()->isActive());

    // Its real reply is still taken.
    rig.pipe.feed(frame(0xFB, 3, MsgData, 0x62, hex("03")));
    // A reply that arrives after the new request left is taken.
    QCOMPARE(rig.statuses.size(), size_t(2));
    QCOMPARE(int(rig.statuses.back().registerId), 0x62);
    QCOMPARE(rig.statuses.back().data, hex("03"));
}

void TestKVMsgService::replyWithinWrite()
{
    // A transport may deliver the reply while the frame is still being written.
    Rig rig;
    // Immediate mode reports written bytes without a test call, and the handler feeds the reply
    // from inside write, so the outcome comes before slotSendMessage returns.
    rig.pipe.setTxReportMode(FakePipe::TxReportImmediate);
    rig.pipe.setWriteHandler([&rig](const QByteArray&) {
        rig.pipe.feed(frame(0xFA, 3, MsgData, 0x61, hex("2A")));
    });
    rig.send(3, 0x61, MsgRead, QByteArray(), 5000);
    QCOMPARE(rig.statuses.size(), size_t(1));
    QCOMPARE(int(rig.statuses.front().state), int(RxOk));
    QCOMPARE(rig.statuses.front().data, hex("2A"));
    // The timer is left stopped; nothing after the reply may set it running again.
    QVERIFY(!rig.responseTimer()->isActive());
}

void TestKVMsgService::perSecondReport()
{
    Rig rig;
    int txBytes = 0;
    int rxBytes = 0;
    // Counts every byte fed, noise and stray bytes included.
    const auto feed = [&](const QByteArray& chunk) {
        rig.pipe.feed(chunk);
        rxBytes += chunk.size();
    };
    const auto send = [&](quint8 dev, int timeout) {
        rig.send(dev, 0x61, MsgRead, QByteArray(), timeout);
        // Counts the frame as written, stuffing included.
        txBytes += rig.pipe.lastWrite().size();
    };

    send(1, 5000); // FA
    // A good reply with noise before it and a start byte after it.
    feed(hex("FFFF") + frame(0xFA, 1, MsgData, 0x61, hex("01")) + hex("0D"));
    send(4, 5000); // FB, stuffed frame
    // An acknowledgement from device 4, also good.
    feed(frame(0xFB, 4, MsgAck, 0x61));
    send(1, 5000); // FC
    // Garbage.
    feed(hex("0D01020A"));
    send(1, 5000); // FD
    // A frame addressed to 0xFD that does not count as a good reply.
    feed(hex("0DFD0108610100000A"));
    send(1, 5000); // FE
    // The 0xFE request gets a reply addressed to 0xFA: a sync error.
    feed(frame(0xFA, 1, MsgAck, 0x61));
    send(1, 5000); // FF
    // 257 bytes with no end byte: an overrun.
    feed(hex("0D") + QByteArray(256, '\x11'));
    // The seventh request is left to time out after 10 ms.
    send(1, 10);
    QTRY_COMPARE(rig.statuses.size(), size_t(7));

    QTRY_VERIFY_WITH_TIMEOUT(!rig.reports.empty(), 3000);
    // Seven requests and two good replies, the bytes written and received, then a one for each of
    // the five failures: garbage, the frame to 0xFD, sync, overrun and time-out.
    QCOMPARE(rig.reports.front(), QList<int>({7, 2, txBytes, rxBytes, 1, 1, 1, 1, 1}));

    // A quiet second reports nine zeros.
    QTRY_VERIFY_WITH_TIMEOUT(rig.reports.size() >= 2, 3000);
    // The counters start again from zero after each report.
    QCOMPARE(rig.reports.at(1), QList<int>({0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

void TestKVMsgService::pipeGone()
{
    auto pipe = std::make_unique<FakePipe>();
    pipe->open();
    // No parent here, so the service outlives the pipe it was given.
    KVMsgService service(pipe.get(), nullptr);
    std::vector<RxStates> states;
    int traces = 0;
    connect(&service, &KVMsgService::sigReceiverStatus,
            [&](quint8, quint8, quint8, RxStates s, QByteArray, quint32) { states.push_back(s); });
    connect(&service, &KVMsgService::sigKelvaroMessageData, [&] { ++traces; });
    // The pipe goes before any request.
    pipe.reset();

    service.slotSendMessage(false, 10, 1, 0x61, MsgRead, QByteArray(), 0);
    QTRY_COMPARE(states.size(), size_t(1));
    // The request still ends through its own time-out, and nothing is traced.
    QCOMPARE(int(states.front()), int(RxTimeout));
    QCOMPARE(traces, 0);
}

QTEST_GUILESS_MAIN(TestKVMsgService)
#include "tst_kvmsgservice.moc"
