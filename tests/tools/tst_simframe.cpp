// The simulator's own frame encoder and decoder, checked against the wire format's examples.

#include "simframe.h"
#include "simframedecoder.h"

#include <QtTest>

// Checks SimFrame's CRC and encoder against fixed wire examples, and feeds SimFrameDecoder
// hand-made byte streams. On the wire a frame is a start byte 0D, then a body, then an end byte
// 0A. The body holds destination, source, type, register, any data and two CRC bytes, with
// reserved values escaped by 5E. The decoder rebuilds SimFrame values however the stream is
// chunked. Each test uses a fresh decoder, and reuse only matters after a bad frame or an overrun.
class TstSimFrame : public QObject
{
    Q_OBJECT

private slots:
    void crcCheckValue();
    void encodeExamples_data();
    void encodeExamples();
    void stuffedBytesRoundTrip();
    void decoderAcrossChunks();
    void decoderNoiseAndTwoFrames();
    void decoderDamagedFrames_data();
    void decoderDamagedFrames();
    void decoderOverrunThenRecovers();
};

void TstSimFrame::crcCheckValue()
{
    // The check string 123456789 pins down the CRC-16 parameters: a change to the polynomial,
    // initial value or reflection changes 0x31C3.
    QCOMPARE(SimFrame::crc16("123456789"), quint16(0x31C3));
    // Run over a frame body with its CRC, the CRC ends in zero.
    const QByteArray body = QByteArray::fromHex("01FA0461E264");
    QCOMPARE(SimFrame::crc16(body), quint16(0));
}

void TstSimFrame::encodeExamples_data()
{
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("src");
    QTest::addColumn<QByteArray>("wire");

    // Each example is a read of register 0x61 with no data; the rows differ only in destination
    // and source.
    QTest::newRow("device 1, master FA") << 0x01 << 0xFA << QByteArray::fromHex("0D01FA0461E2640A");
    // Destination 0x0D equals the start byte, so it travels as 5E 4D.
    QTest::newRow("device 13 stuffed") << 0x0D << 0xFB << QByteArray::fromHex("0D5E4DFB04619A660A");
    // The CRC's high byte is a reserved value and is written as 5E 9E.
    QTest::newRow("CRC high byte stuffed") << 0x04 << 0xFA << QByteArray::fromHex("0D04FA04615E9E210A");
    QTest::newRow("legacy master") << 0x01 << 0x42 << QByteArray::fromHex("0D01420461B53A0A");
}

void TstSimFrame::encodeExamples()
{
    QFETCH(int, dest);
    QFETCH(int, src);
    QFETCH(QByteArray, wire);

    // Comparing hex with spaces makes a mismatch readable byte by byte.
    QCOMPARE(SimFrame::encode(quint8(dest), quint8(src), SimMsg::Read, 0x61, QByteArray()).toHex(' '),
             wire.toHex(' '));

    SimFrameDecoder decoder;
    const QList<SimFrame> frames = decoder.feed(wire);
    QCOMPARE(frames.size(), 1);
    const SimFrame& f = frames.first();
    QVERIFY(f.wellFormed);
    QVERIFY(f.crcOk);
    QCOMPARE(int(f.destination), dest);
    QCOMPARE(int(f.source), src);
    QCOMPARE(int(f.type), int(SimMsg::Read));
    QCOMPARE(int(f.registerId), 0x61);
    QVERIFY(f.data.isEmpty());
    QCOMPARE(f.raw, wire);
    // payload is the unescaped body without start and end bytes: four header bytes and two CRC
    // bytes, so 6 for a read with no data.
    QCOMPARE(f.payload.size(), 6);
}

void TstSimFrame::stuffedBytesRoundTrip()
{
    // Every reserved value in every field, plus a spoiled CRC.
    const QByteArray data = QByteArray::fromHex("0D0A5E004D4A9E0D");
    const QByteArray wire = SimFrame::encode(0x5E, 0x0A, SimMsg::Write, 0x0D, data);
    // One start byte and one end byte prove that every 0D and 0A inside the frame was escaped.
    QCOMPARE(wire.count('\x0D'), 1);
    QCOMPARE(wire.count('\x0A'), 1);
    QVERIFY(wire.startsWith('\x0D'));
    QVERIFY(wire.endsWith('\x0A'));

    SimFrameDecoder decoder;
    QList<SimFrame> frames = decoder.feed(wire);
    QCOMPARE(frames.size(), 1);
    QVERIFY(frames.first().crcOk);
    QCOMPARE(int(frames.first().destination), 0x5E);
    QCOMPARE(int(frames.first().source), 0x0A);
    QCOMPARE(int(frames.first().registerId), 0x0D);
    // The decoded data equals the input, so escaping and unescaping are exact inverses for every
    // reserved value.
    QCOMPARE(frames.first().data.toHex(), data.toHex());

    // The trailing 0x0001 argument yields a frame whose CRC does not match. The frame still
    // parses, so wellFormed stays true while crcOk is false, and the same decoder is reused after
    // the first frame.
    frames = decoder.feed(SimFrame::encode(0x5E, 0x0A, SimMsg::Write, 0x0D, data, 0x0001));
    QCOMPARE(frames.size(), 1);
    QVERIFY(frames.first().wellFormed);
    QVERIFY(!frames.first().crcOk);
}

void TstSimFrame::decoderAcrossChunks()
{
    const QByteArray wire = QByteArray::fromHex("0D04FA04615E9E210A"); // escape inside the CRC
    SimFrameDecoder decoder;
    QList<SimFrame> frames;
    // Feeding one byte per call, with timestamps 1000, 1001 and so on, checks that no frame
    // appears before the end byte. It also checks that an escape split from its following byte is
    // still joined.
    for (int i = 0; i < wire.size(); ++i) {
        frames += decoder.feed(wire.mid(i, 1), 1000 + i);
        if (i + 1 < wire.size())
            QVERIFY(frames.isEmpty());
    }
    QCOMPARE(frames.size(), 1);
    QVERIFY(frames.first().crcOk);
    QCOMPARE(int(frames.first().destination), 4);
    QCOMPARE(frames.first().receivedNs, qint64(1000)); // time of the start byte
}

void TstSimFrame::decoderNoiseAndTwoFrames()
{
    const QByteArray a = SimFrame::encode(1, 0xFA, SimMsg::Read, 0x61, {});
    const QByteArray b = SimFrame::encode(2, 0xFB, SimMsg::Write, 0x70, QByteArray::fromHex("0102"));
    SimFrameDecoder decoder;
    // Bytes before the first start byte are dropped without producing a frame, including a stray
    // end byte and an escape. Bytes between the two frames are dropped the same way.
    const QList<SimFrame> frames = decoder.feed(QByteArray::fromHex("FF0A5E00") + a + QByteArray::fromHex("0A00") + b);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0).raw, a);
    QCOMPARE(frames.at(1).raw, b);
    QCOMPARE(frames.at(1).data, QByteArray::fromHex("0102"));
    QVERIFY(frames.at(0).crcOk && frames.at(1).crcOk);
}

void TstSimFrame::decoderDamagedFrames_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<bool>("crcOk");
    QTest::addColumn<int>("destination");

    // Two body bytes are too few for a frame, yet it is still reported, as malformed with
    // destination 0.
    QTest::newRow("too short") << QByteArray::fromHex("0D01020A") << false << false << 0;
    // Only the last CRC byte differs from the first encode example (65 for 64). The frame parses,
    // so destination 1 is known, but the CRC fails.
    QTest::newRow("wrong CRC") << QByteArray::fromHex("0D01FA0461E2650A") << true << false << 1;
    // An end byte right after an escape still ends the frame.
    QTest::newRow("end after escape") << QByteArray::fromHex("0D01FA0461E25E0A") << false << false << 0;
    // A start byte inside a frame starts over.
    QTest::newRow("restart") << QByteArray::fromHex("0D0102030D01FA0461E2640A") << true << true << 1;
}

void TstSimFrame::decoderDamagedFrames()
{
    QFETCH(QByteArray, wire);
    QFETCH(bool, wellFormed);
    QFETCH(bool, crcOk);
    QFETCH(int, destination);

    SimFrameDecoder decoder;
    const QList<SimFrame> frames = decoder.feed(wire);
    // Every damaged row yields exactly one frame; in the restart row the aborted 01 02 03 produces
    // none of its own.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().wellFormed, wellFormed);
    QCOMPARE(frames.first().crcOk, crcOk);
    QCOMPARE(int(frames.first().destination), destination);
}

void TstSimFrame::decoderOverrunThenRecovers()
{
    SimFrameDecoder decoder;
    // A 300-byte body exceeds the accepted size, and the frame is discarded entirely rather than
    // reported as malformed.
    QByteArray longBody(300, '\x11');
    QList<SimFrame> frames = decoder.feed(QByteArray(1, '\x0D') + longBody + QByteArray(1, '\x0A'));
    QVERIFY(frames.isEmpty());

    // The longest accepted body still decodes.
    const QByteArray maxData(SimFrame::MaxPayload - SimFrame::MinPayload, '\x22');
    // The same decoder then accepts a full-size frame, so the overrun leaves it able to decode.
    frames = decoder.feed(SimFrame::encode(1, 0xFA, SimMsg::Write, 0x70, maxData));
    QCOMPARE(frames.size(), 1);
    QVERIFY(frames.first().crcOk);
    QCOMPARE(frames.first().data.size(), maxData.size());
}

QTEST_GUILESS_MAIN(TstSimFrame)
#include "tst_simframe.moc"
