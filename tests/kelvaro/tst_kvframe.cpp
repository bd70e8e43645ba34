// The frame layer without event loop: CRC, stuffing, encoder, master address cycle and the
// receive state machine fed byte by byte.

#include "kvframe.h"
#include "kvmsgservice.h"

#include <QtTest>

namespace {

// QByteArray::fromHex turns the pairs of hex digits into raw bytes, so expected frames can be
// written as they appear on the wire.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Removes start byte, end byte and stuffing; returns the frame body.
QByteArray unstuff(const QByteArray& frame)
{
    QByteArray body;
    bool esc = false;
    // Starts at 1 and stops before the last byte, so the start and end byte never reach the body.
    for (int i = 1; i < frame.size() - 1; ++i) {
        const quint8 b = quint8(frame.at(i));
        // A second escape byte while an escape is pending is not taken as a new escape: it is
        // appended minus the offset.
        if (b == KVFrame::EscapeByte && !esc) {
            esc = true;
            continue;
        }
        body.append(char(esc ? quint8(b - KVFrame::EscapeOffset) : b));
        esc = false;
    }
    return body;
}

// The stuffed CRC of body, high byte first, and the end byte.
QByteArray crcBytes(const QByteArray& body)
{
    const quint16 crc = KVFrame::crc16(body);
    QByteArray out;
    // Stuffs each CRC byte as the encoder should; for the "stuffed crc high" frame the CRC is 5E
    // 21, which comes out as 5E 9E 21.
    for (const quint8 b : {quint8(crc >> 8), quint8(crc & 0xFF)}) {
        if (b == 0x0D || b == 0x0A || b == 0x5E)
            out.append('\x5E').append(char(b + 0x40));
        else
            out.append(char(b));
    }
    out.append('\x0A');
    return out;
}

// The defaults, MsgRead and register 0x61, match the read frames in encodeExamples, so most tests
// only pass the two addresses.
KVFrameReceiver::Request request(quint8 master, quint8 device, quint8 type = MsgRead,
                                 quint8 reg = 0x61, const QByteArray& data = QByteArray())
{
    KVFrameReceiver::Request r;
    r.masterAddress = master;
    r.deviceAddress = device;
    r.msgType = type;
    r.registerId = reg;
    r.data = data;
    return r;
}

// Feeds all bytes; returns how many of them made the outcome final.
int feedAll(KVFrameReceiver& rx, const QByteArray& bytes)
{
    int finals = 0;
    for (const char c : bytes) {
        // feed() returns true only on the byte that settles the outcome, so a well-formed run
        // counts exactly one.
        if (rx.feed(quint8(c)))
            ++finals;
        // Returning -1 as soon as the buffer grows past MaxBodyBytes makes any caller that expects
        // a count of 0 or 1 fail on a receiver that keeps storing bytes.
        if (rx.buffer().size() > KVFrame::MaxBodyBytes)
            return -1;
    }
    return finals;
}

} // namespace

// Each slot ending in _data fills a table of rows, and QtTest runs the slot of the same name once
// per row, reading that row's columns with QFETCH.
class TestKVFrame : public QObject
{
    Q_OBJECT

private slots:
    void crcCheckValue();
    void crcOverCompleteBodyIsZero_data();
    void crcOverCompleteBodyIsZero();
    void encodeExamples_data();
    void encodeExamples();
    void stuffing_data();
    void stuffing();
    void masterAddressCycle_data();
    void masterAddressCycle();
    void receiverRoundTrip_data();
    void receiverRoundTrip();
    void receiverBodyLengthBounds_data();
    void receiverBodyLengthBounds();
    void receiverFrameEdges_data();
    void receiverFrameEdges();
    void receiverIgnoresBytesOutsideRequest();
    void receiverExpiry();
    void receiverCounters();
};

void TestKVFrame::crcCheckValue()
{
    // The whole-buffer CRC and the byte-wise calcCRC16, chained from a start value of 0, must give
    // the same check value for the standard nine-digit input.
    QCOMPARE(KVFrame::crc16(QByteArray("123456789")), quint16(0x31C3));

    quint16 crc = 0;
    for (const char c : QByteArray("123456789"))
        crc = KVMsgService::calcCRC16(quint8(c), crc);
    QCOMPARE(crc, quint16(0x31C3));
}

void TestKVFrame::crcOverCompleteBodyIsZero_data()
{
    QTest::addColumn<QByteArray>("frame");
    // Each body ends in its own CRC, high byte first, so the CRC over the whole unstuffed body is
    // 0; the receiver relies on this through runningCrc().
    QTest::newRow("read dev 1") << hex("0D01FA0461E2640A");
    QTest::newRow("stuffed crc high") << hex("0D04FA04615E9E210A");
    // Destination FA, source 04, type 08, register 61, data 61; the CRC high byte 5E is stuffed as
    // 5E 9E.
    QTest::newRow("reply with data") << hex("0DFA040861615E9E340A");
}

void TestKVFrame::crcOverCompleteBodyIsZero()
{
    QFETCH(QByteArray, frame);
    QCOMPARE(KVFrame::crc16(unstuff(frame)), quint16(0));
}

void TestKVFrame::encodeExamples_data()
{
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("expected");

    // Layout seen in these frames: start 0D, destination, source, type, register, data, CRC high,
    // CRC low, end 0A.
    QTest::newRow("device 1, master FA") << 0x01 << 0xFA << hex("0D01FA0461E2640A");
    // Destination 0D cannot appear raw inside a frame, so it goes out as 5E 4D.
    QTest::newRow("device 13 stuffed, master FB") << 0x0D << 0xFB << hex("0D5E4DFB04619A660A");
    QTest::newRow("device 4, CRC high byte stuffed") << 0x04 << 0xFA << hex("0D04FA04615E9E210A");
    QTest::newRow("device 1, legacy master") << 0x01 << 0x42 << hex("0D01420461B53A0A");
}

void TestKVFrame::encodeExamples()
{
    QFETCH(int, dest);
    QFETCH(int, source);
    QFETCH(QByteArray, expected);
    // Comparing spaced hex strings makes a failure print the differing bytes readably.
    QCOMPARE(KVFrame::encodeFrame(quint8(dest), quint8(source), MsgRead, 0x61).toHex(' '),
             expected.toHex(' '));
}

void TestKVFrame::stuffing_data()
{
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    // The expected CRC is computed over the unstuffed body 0A FA 04 61, not over the stuffed
    // bytes.
    QTest::newRow("destination 0A") << 0x0A << 0xFA << 4 << 0x61 << QByteArray()
                                    << hex("0D5E4AFA0461") + crcBytes(hex("0AFA0461"));
    QTest::newRow("source 5E") << 0x01 << 0x5E << 4 << 0x61 << QByteArray()
                               << hex("0D015E9E0461") + crcBytes(hex("015E0461"));
    QTest::newRow("register 0D, data 0A 5E 0D")
        << 0x01 << 0xFA << 5 << 0x0D << hex("0A5E0D")
        << hex("0D01FA055E4D5E4A5E9E5E4D") + crcBytes(hex("01FA050D0A5E0D"));
    // Written out in full: the CRC is 3D 0D, and its low byte 0D becomes 5E 4D.
    QTest::newRow("CRC low byte 0D") << 0xFA << 0x01 << 8 << 0x61 << hex("92")
                                     << hex("0DFA01086192" "3D5E4D" "0A");
    // Values next to or offset from the special ones (5D, 5F, 4D, 9E, 4A, 0E) pass through
    // unstuffed.
    QTest::newRow("other bytes untouched") << 0x5D << 0x0B << 0x0C << 0x5F << hex("4D9E4A0E")
                                           << hex("0D5D0B0C5F4D9E4A0E")
                                                  + crcBytes(hex("5D0B0C5F4D9E4A0E"));
}

void TestKVFrame::stuffing()
{
    QFETCH(int, dest);
    QFETCH(int, source);
    QFETCH(int, type);
    QFETCH(int, reg);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);

    const QByteArray frame =
        KVFrame::encodeFrame(quint8(dest), quint8(source), quint8(type), quint8(reg), data);
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
    // Raw 0D and 0A only as start and end byte.
    const QByteArray inner = frame.mid(1, frame.size() - 2);
    QVERIFY(!inner.contains('\x0D'));
    QVERIFY(!inner.contains('\x0A'));
}

void TestKVFrame::masterAddressCycle_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("next");
    // Master addresses step through FA..FF, and FF wraps back to FA.
    QTest::newRow("FA") << 0xFA << 0xFB;
    QTest::newRow("FD") << 0xFD << 0xFE;
    QTest::newRow("FE") << 0xFE << 0xFF;
    QTest::newRow("FF wraps") << 0xFF << 0xFA;
    // Any address outside FA..FF, including 42, F9 and 00, restarts the cycle at FA.
    QTest::newRow("legacy 42") << 0x42 << 0xFA;
    QTest::newRow("F9") << 0xF9 << 0xFA;
    QTest::newRow("00") << 0x00 << 0xFA;
}

void TestKVFrame::masterAddressCycle()
{
    QFETCH(int, current);
    QFETCH(int, next);
    QCOMPARE(int(KVFrame::nextMasterAddress(quint8(current))), next);
}

void TestKVFrame::receiverRoundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("ack without data") << int(MsgAck) << QByteArray();
    QTest::newRow("one data byte") << int(MsgData) << hex("2A");
    // Both raw delimiters and a doubled escape byte must survive encoding and decoding.
    QTest::newRow("every stuffed value") << int(MsgData) << hex("0D0A5E5E0A0D");
    QByteArray all;
    // With destination, source, type, register and two CRC bytes, 249 data bytes make a 255-byte
    // body, the longest that receiverBodyLengthBounds still checks rather than rejects.
    for (int i = 0; i < 249; ++i)
        all.append(char(i));
    QTest::newRow("249 data bytes, the most a reply holds") << int(MsgData) << all;
}

void TestKVFrame::receiverRoundTrip()
{
    QFETCH(int, type);
    QFETCH(QByteArray, data);

    KVFrameReceiver rx;
    // The reply is addressed to the request's master (FC), comes from its device (07) and names
    // the same register 33.
    rx.startRequest(request(0xFC, 0x07, MsgRead, 0x33));
    const QByteArray frame = KVFrame::encodeFrame(0xFC, 0x07, quint8(type), 0x33, data);
    QCOMPARE(feedAll(rx, frame), 1);
    QCOMPARE(int(rx.state()), int(RxOk));
    QCOMPARE(int(rx.replyType()), type);
    QCOMPARE(rx.replyData().toHex(' '), data.toHex(' '));
    // After the frame's own CRC bytes, the running CRC must be 0, as shown in
    // crcOverCompleteBodyIsZero.
    QCOMPARE(rx.runningCrc(), quint16(0));
}

void TestKVFrame::receiverBodyLengthBounds_data()
{
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("withEnd");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("finalAt"); // index of the byte that made the outcome final

    // Index 0 is the start byte, so body bytes sit at 1..bodyBytes; a 5-byte body is settled by
    // its end byte at index 6 and is too short for a frame.
    QTest::newRow("5 bytes: garbage") << 5 << true << int(RxGarbage) << 6;
    // Six bytes are enough to check the CRC, which then fails because the body is only filler 0x11
    // bytes.
    QTest::newRow("6 bytes: checked") << 6 << true << int(RxCrcError) << 7;
    QTest::newRow("255 bytes: checked") << 255 << true << int(RxCrcError) << 256;
    // The 256th body byte, at index 256, ends the frame as an overrun before any end byte arrives.
    QTest::newRow("256th byte: overrun") << 256 << true << int(RxOverrun) << 256;
    // Without an end byte the overrun still happens at index 256, and the buffer never exceeds the
    // limit while the remaining bytes arrive.
    QTest::newRow("256 bytes, no end") << 300 << false << int(RxOverrun) << 256;
}

void TestKVFrame::receiverBodyLengthBounds()
{
    QFETCH(int, bodyBytes);
    QFETCH(bool, withEnd);
    QFETCH(int, state);
    QFETCH(int, finalAt);

    KVFrameReceiver rx;
    rx.startRequest(request(0xFA, 0x01));
    QByteArray bytes(1, '\x0D');
    bytes.append(QByteArray(bodyBytes, '\x11'));
    if (withEnd)
        bytes.append('\x0A');
    int finalIndex = -1;
    for (int i = 0; i < bytes.size(); ++i) {
        if (rx.feed(quint8(bytes.at(i)))) {
            // Only one byte may report a final outcome.
            QCOMPARE(finalIndex, -1);
            finalIndex = i;
        }
        QVERIFY(rx.buffer().size() <= KVFrame::MaxBodyBytes);
    }
    QCOMPARE(int(rx.state()), state);
    QCOMPARE(finalIndex, finalAt);
    // On any failure the reply type is MsgLocalError and no data is handed out.
    QCOMPARE(int(rx.replyType()), int(MsgLocalError));
    QVERIFY(rx.replyData().isEmpty());
}

void TestKVFrame::receiverFrameEdges_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("buffer");

    const QByteArray ok = KVFrame::encodeFrame(0xFA, 0x01, MsgData, 0x61, hex("01"));
    // The end byte ends the frame even with an escape pending, leaving only 01 02, too short for a
    // frame.
    QTest::newRow("end byte right after escape ends the frame")
        << hex("0D01025E0A") << int(RxGarbage) << hex("0102");
    // A second 0D is stored as a body byte, which shifts the body and breaks the CRC.
    QTest::newRow("start byte inside a frame is data") << hex("0D0D") + ok.mid(1)
                                                       << int(RxCrcError) << hex("0D") + unstuff(ok);
    // 5E 5E 9E yields a single 5E: the second escape byte keeps the escape pending, and 9E minus
    // the offset gives 5E.
    QTest::newRow("double escape keeps escaping") << hex("0D015E5E9E0A") << int(RxGarbage)
                                                  << hex("015E");
    // Noise bytes, including 0A and 5E, are dropped until a start byte arrives.
    QTest::newRow("noise before start") << hex("FF000A5E") + ok << int(RxOk) << unstuff(ok);
    // Once RxOk is reached, a following frame is ignored.
    QTest::newRow("second frame ignored") << ok + hex("0D0102030A") << int(RxOk) << unstuff(ok);
    // A reply naming another register belongs to another request, whatever its addresses.
    const QByteArray other = KVFrame::encodeFrame(0xFA, 0x01, MsgData, 0x62, hex("01"));
    QTest::newRow("reply for another register") << other << int(RxSync) << unstuff(other);
    // RxSync is final, so the own reply arriving after the wrong one is never looked at.
    QTest::newRow("late reply ahead of the own one") << other + ok << int(RxSync) << unstuff(other);
}

void TestKVFrame::receiverFrameEdges()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    QFETCH(QByteArray, buffer);

    KVFrameReceiver rx;
    rx.startRequest(request(0xFA, 0x01));
    // Each row must settle its outcome exactly once, which also means the buffer never grew past
    // MaxBodyBytes.
    QCOMPARE(feedAll(rx, bytes), 1);
    QCOMPARE(int(rx.state()), state);
    QCOMPARE(rx.buffer().toHex(' '), buffer.toHex(' '));
}

void TestKVFrame::receiverIgnoresBytesOutsideRequest()
{
    const QByteArray ok = KVFrame::encodeFrame(0xFA, 0x01, MsgData, 0x61, hex("01"));
    KVFrameReceiver rx;
    // Without startRequest(), feed() stores nothing and never settles.
    QCOMPARE(feedAll(rx, ok), 0);
    QCOMPARE(int(rx.state()), int(RxIdle));
    QVERIFY(rx.buffer().isEmpty());

    rx.startRequest(request(0xFA, 0x01));
    QCOMPARE(feedAll(rx, ok), 1);
    const QByteArray body = rx.buffer();
    // Final states keep their outcome whatever follows.
    QCOMPARE(feedAll(rx, ok + hex("0D0D0D") + QByteArray(300, '\x11')), 0);
    QCOMPARE(int(rx.state()), int(RxOk));
    QCOMPARE(rx.buffer(), body);
    QVERIFY(!rx.expire());

    // The next request starts clean, even after a half frame with a pending escape.
    rx.startRequest(request(0xFB, 0x01));
    // 0D 01 5E leaves an escape pending, which startRequest() must clear along with the buffer.
    feedAll(rx, hex("0D015E"));
    QVERIFY(rx.escapePending());
    rx.startRequest(request(0xFB, 0x01));
    QVERIFY(!rx.escapePending());
    QVERIFY(rx.buffer().isEmpty());
    QCOMPARE(int(rx.state()), int(RxWaitStart));
}

void TestKVFrame::receiverExpiry()
{
    KVFrameReceiver rx;
    QVERIFY(!rx.expire()); // idle
    QCOMPARE(int(rx.state()), int(RxIdle));

    rx.startRequest(request(0xFA, 0x01));
    // expire() only reports true on the transition into RxTimeout; a second call finds a final
    // state and returns false.
    QVERIFY(rx.expire());
    QCOMPARE(int(rx.state()), int(RxTimeout));
    QVERIFY(!rx.expire());

    rx.startRequest(request(0xFA, 0x01));
    feedAll(rx, hex("0D01FA"));
    QCOMPARE(int(rx.state()), int(RxReceiving));
    QVERIFY(rx.expire());
    QCOMPARE(int(rx.state()), int(RxTimeout));
    // A reply after the time-out changes nothing.
    QCOMPARE(feedAll(rx, hex("0D") + KVFrame::encodeFrame(0xFA, 0x01, MsgAck, 0x61)), 0);
    QCOMPARE(int(rx.state()), int(RxTimeout));
}

void TestKVFrame::receiverCounters()
{
    KVFrameReceiver rx;
    const auto run = [&rx](const KVFrameReceiver::Request& req, const QByteArray& bytes) {
        rx.startRequest(req);
        feedAll(rx, bytes);
    };
    // Counters accumulate across startRequest() calls: two telegrams here and the next line.
    run(request(0xFA, 1), KVFrame::encodeFrame(0xFA, 1, MsgAck, 0x61));
    run(request(0xFB, 1), KVFrame::encodeFrame(0xFB, 1, MsgAck, 0x61));
    // A body of 01 02 is too short, so it counts as garbage.
    run(request(0xFC, 1), hex("0D01020A"));
    // This is the read frame for master FA with FA changed to FD, so its CRC no longer matches.
    run(request(0xFD, 1), hex("0D01FD0461E2640A"));
    // The reply is addressed to master FA while the request names FE, so it counts as a sync
    // error.
    run(request(0xFE, 1), KVFrame::encodeFrame(0xFA, 1, MsgAck, 0x61));
    // 256 body bytes without an end byte count as an overrun.
    run(request(0xFF, 1), hex("0D") + QByteArray(256, '\x11'));
    run(request(0xFA, 1), QByteArray());
    // The empty run never settles, so this expiry produces the only time-out.
    rx.expire();

    const KVFrameReceiver::Counters c = rx.takeCounters();
    QCOMPARE(c.telegrams, 2);
    QCOMPARE(c.garbageErrors, 1);
    QCOMPARE(c.crcErrors, 1);
    QCOMPARE(c.syncErrors, 1);
    QCOMPARE(c.overrunErrors, 1);
    QCOMPARE(c.timeouts, 1);

    // takeCounters() resets every counter, so a second call returns all zeros.
    const KVFrameReceiver::Counters zero = rx.takeCounters();
    QCOMPARE(zero.telegrams + zero.garbageErrors + zero.crcErrors + zero.syncErrors
                 + zero.overrunErrors + zero.timeouts,
             0);
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestKVFrame)
#include "tst_kvframe.moc"
