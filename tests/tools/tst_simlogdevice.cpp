// The simulator's device logs: ring wrap, registers as the bus reads them, text chunks, reset
// and resize, and the JSON configuration.
#include "simbus.h"
#include "simconfig.h"
#include "simlogdevice.h"

#include <QtTest>

namespace {

// A null writeData means a read; an empty but non-null array would send a write with no data.
SimReply ask(SimLogDevice& dev, quint8 reg, const QByteArray& writeData = QByteArray())
{
    SimRequest r;
    r.destination = dev.address();
    r.master = 0;
    r.registerId = reg;
    r.type = writeData.isNull() ? SimMsg::Read : SimMsg::Write;
    r.data = writeData;
    r.crcOk = true;
    return dev.process(r);
}

// Reads up to four bytes little-endian; shorter data gives a smaller value and empty data gives 0.
quint32 le(const QByteArray& d)
{
    quint32 v = 0;
    for (int i = 0; i < 4 && i < d.size(); ++i)
        v |= quint32(quint8(d.at(i))) << (8 * i);
    return v;
}

// Four little-endian bytes, the inverse of le for full-length data.
QByteArray le32(quint32 v)
{
    return QByteArray(1, char(v)) + char(v >> 8) + char(v >> 16) + char(v >> 24);
}

// Selects the index through register 0x8F first, then reads 0x87 for the primary log or 0x8B for
// the secondary.
QByteArray readRecord(SimLogDevice& dev, bool primary, quint32 index)
{
    ask(dev, 0x8F, le32(index));
    return ask(dev, primary ? 0x87 : 0x8B).data;
}

} // namespace

class TstSimLogDevice : public QObject
{
    Q_OBJECT

private slots:
    void ringWrap_data();
    void ringWrap();
    void registersOfEachKind();
    void textChunksResetAndResize();
    void jsonConfiguration();
    void jsonEventsChangeLogsOverTime();
    void jsonErrors_data();
    void jsonErrors();
};

// With lastIndex 10, records fill slots 1 to 10 and at most 9 are kept. Thirteen records put the
// last three in slots 1 to 3, giving head 4, with the oldest kept record in slot 5. Ten records
// fill slots 1 to 10, so head reads 0 and tail 2.
void TstSimLogDevice::ringWrap_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<quint32>("head");
    QTest::addColumn<quint32>("tail");
    QTest::newRow("empty") << 0 << 1u << 1u;
    QTest::newRow("partly filled") << 5 << 6u << 1u;
    QTest::newRow("last slot written: head 0") << 10 << 0u << 2u;
    QTest::newRow("wrapped") << 13 << 4u << 5u;
}

void TstSimLogDevice::ringWrap()
{
    QFETCH(int, records);
    QFETCH(quint32, head);
    QFETCH(quint32, tail);
    SimLogDevice dev(1, 0x65);
    SimLogDevice::LogSettings s;
    s.kind = SimLogDevice::Fast;
    s.lastIndex = 10;
    // The run time starts at 1000 and grows by one every three records, so record 12 carries 1004.
    s.recordsPerRuntime = 3;
    dev.setLog(true, s);
    dev.appendRecords(true, records);
    QCOMPARE(dev.head(true), head);
    QCOMPARE(dev.tail(true), tail);
    // The head and tail registers must agree with the accessors.
    QCOMPARE(le(ask(dev, 0x84).data), head);
    QCOMPARE(le(ask(dev, 0x85).data), tail);
    const QList<QByteArray> stored = dev.records(true);
    QCOMPARE(stored.size(), qMin(records, 9));
    if (records == 0)
        return;
    // The newest record is the last one appended, with its run time at bytes 2 to 5.
    const quint32 serial = quint32(records - 1);
    QCOMPARE(stored.last(), SimLogDevice::generatedRecord(serial, 1000 + serial / 3, 32));
    QCOMPARE(le(stored.last().mid(2, 4)), 1000 + serial / 3);
    // On the wire a 32-byte record carries its slot number in front.
    const quint32 slot = head == 0 ? 10 : head - 1;
    QCOMPARE(readRecord(dev, true, slot), le32(slot) + stored.last());
    // The device logs which index each record read used.
    QCOMPARE(dev.recordReads(true), QList<quint32>{slot});
}

void TstSimLogDevice::registersOfEachKind()
{
    SimLogDevice dev(1, 0x65);
    SimLogDevice::LogSettings main;
    main.kind = SimLogDevice::Main;
    // A main log has no ring; its records are 12 bytes long.
    main.recordSize = 12;
    dev.setLog(true, main);
    SimLogDevice::LogSettings slow;
    slow.kind = SimLogDevice::Slow;
    slow.lastIndex = 30;
    dev.setLog(false, slow);
    dev.appendRecords(true, 4);

    // The main log's head register gives its record count, 4.
    QCOMPARE(le(ask(dev, 0x84).data), 4u);
    QCOMPARE(ask(dev, 0x85).type, quint8(SimMsg::Nack)); // a main log has no tail
    QCOMPARE(ask(dev, 0x86).data.size(), 2);
    // The empty slow ring's head starts at slot 1.
    QCOMPARE(le(ask(dev, 0x89).data), 1u);
    QCOMPARE(ask(dev, 0x8A).data.size(), 2);
    const QByteArray params = ask(dev, 0x8E).data;
    QCOMPARE(params.size(), 8);
    QCOMPARE(le(params.mid(4)), 31u); // slow ring: last index + 1
    // A main record comes back bare, without the slot header a ring record carries. Its run time
    // grows by one every four records.
    QCOMPARE(readRecord(dev, true, 2), SimLogDevice::generatedRecord(2, 1000 + 2 / 4, 12));
    // An unwritten ring slot answers zeros, with its header.
    QCOMPARE(readRecord(dev, false, 7), le32(7) + QByteArray(32, '\0'));

    // A device with no logs refuses the log registers.
    SimLogDevice none(2, 0x65);
    QCOMPARE(ask(none, 0x84).type, quint8(SimMsg::Nack));
    QCOMPARE(ask(none, 0x8E).type, quint8(SimMsg::Nack));
}

void TstSimLogDevice::textChunksResetAndResize()
{
    SimLogDevice dev(1, 0x65);
    SimLogDevice::LogSettings text;
    text.kind = SimLogDevice::Text;
    text.chunkSize = 8;
    dev.setLog(false, text);
    // Thirteen bytes with 8-byte chunks.
    dev.appendText("0123456789abc");
    QCOMPARE(le(ask(dev, 0x88).data), 13u);
    QCOMPARE(ask(dev, 0x89).type, quint8(SimMsg::Nack));
    QCOMPARE(ask(dev, 0x8A).type, quint8(SimMsg::Nack));
    // The index selects a byte offset: 0 gives the first full chunk and 8 the remaining five
    // bytes.
    QCOMPARE(readRecord(dev, false, 0), QByteArray("01234567"));
    QCOMPARE(readRecord(dev, false, 8), QByteArray("89abc"));
    // A reset empties the text, so its length reads 0.
    dev.resetLog(false);
    QCOMPARE(le(ask(dev, 0x88).data), 0u);

    SimLogDevice::LogSettings fast;
    fast.kind = SimLogDevice::Fast;
    fast.lastIndex = 50;
    dev.setLog(true, fast);
    dev.appendRecords(true, 20);
    // Resizing to last index 5 empties the ring (head and tail back to 1), and register 0x8E reads
    // 6.
    dev.resizeLog(true, 5);
    QCOMPARE(dev.head(true), 1u);
    QCOMPARE(dev.tail(true), 1u);
    QCOMPARE(le(ask(dev, 0x8E).data.left(4)), 6u);
    dev.appendRecords(true, 2);
    // Numbering goes on after a reset: the device logs new records, not the old ones again.
    QCOMPARE(dev.records(true).first(), SimLogDevice::generatedRecord(20, 1000 + 20 / 4, 32));
}

void TstSimLogDevice::jsonConfiguration()
{
    // The example of the README.
    const QByteArray json = R"({ "devices": [ { "address": 1, "moduleType": "0x65",
        "logs": { "primary": { "kind": "fast", "lastIndex": 100, "records": 150 },
                  "secondary": { "kind": "slow", "lastIndex": 50, "records": 20,
                                 "runtimeStart": 1000, "recordsPerRuntime": 4 } } },
      { "address": 2, "moduleType": "0x65",
        "logs": { "primary": { "kind": "main", "records": 40, "recordSize": 20 },
                  "secondary": { "kind": "text", "chunkSize": 32, "text": "boot\n" } } } ] })";
    SimBus bus;
    QString error;
    QVERIFY2(SimConfig::load(json, &bus, &error), qPrintable(error));
    auto ring = bus.device(1).dynamicCast<SimLogDevice>();
    auto linear = bus.device(2).dynamicCast<SimLogDevice>();
    QVERIFY(ring && linear);
    QCOMPARE(ring->records(true).size(), 99);     // wrapped: one slot stays free
    QCOMPARE(ring->head(true), 51u);              // 150 records in slots 1..100
    // Record 150 lands in slot 50, so head is 51 and the 99 kept records start after the free
    // slot, at 52.
    QCOMPARE(ring->tail(true), 52u);
    QCOMPARE(ring->records(false).size(), 20);
    QCOMPARE(linear->records(true).size(), 40);
    QCOMPARE(linear->records(true).first().size(), 20);
    QCOMPARE(linear->text(), QByteArray("boot\n"));
    QVERIFY(ring->hasRegister(0x65)); // the standard registers are there too
}

void TstSimLogDevice::jsonEventsChangeLogsOverTime()
{
    const QByteArray json = R"({ "devices": [ { "address": 1, "moduleType": "0x65",
        "logs": { "primary": { "kind": "fast", "lastIndex": 50, "records": 30,
                               "events": [ { "atMs": 0, "resize": 8 }, { "everyMs": 20, "append": 2 } ] },
                  "secondary": { "kind": "slow", "records": 5, "events": [ { "atMs": 0, "reset": true } ] } } } ] })";
    SimBus bus;
    QString error;
    QVERIFY2(SimConfig::load(json, &bus, &error), qPrintable(error));
    auto dev = bus.device(1).dynamicCast<SimLogDevice>();
    QVERIFY(dev);
    // Nothing happens until the device answers.
    QCOMPARE(dev->records(true).size(), 30);
    // The resize to last index 8 takes effect at the first answer.
    QCOMPARE(le(ask(*dev, 0x8E).data.left(4)), 9u); // resized at once
    QCOMPARE(le(ask(*dev, 0x89).data), le(ask(*dev, 0x88).data)); // the slow log was emptied
    // Every 20 ms two more records in the resized ring, which keeps at most 7.
    const auto storedAfterRequest = [&] {
        ask(*dev, 0x84);
        return dev->records(true).size();
    };
    // QTRY_COMPARE repeats the request until its timeout, and each request lets the device apply
    // the appends that are due. A ring of last index 8 keeps 7 records.
    QTRY_COMPARE(storedAfterRequest(), 7);
    // The newest record is no longer record 29, so the events appended new records.
    QVERIFY(dev->records(true).last() != SimLogDevice::generatedRecord(29, 1000 + 29 / 4, 32));
}

void TstSimLogDevice::jsonErrors_data()
{
    QTest::addColumn<QByteArray>("logs");
    QTest::addColumn<QString>("error");
    QTest::newRow("slow on the primary channel") << QByteArray(R"({"primary":{"kind":"slow"}})")
                                                 << "config: device 1: logs: bad primary kind";
    QTest::newRow("last index too small") << QByteArray(R"({"secondary":{"kind":"slow","lastIndex":1}})")
                                          << "config: device 1: logs: bad secondary lastIndex";
    QTest::newRow("resize to 1") << QByteArray(R"({"primary":{"kind":"fast","events":[{"resize":1}]}})")
                                 << "config: device 1: logs: bad primary event resize";
    QTest::newRow("negative records") << QByteArray(R"({"primary":{"kind":"main","records":-3}})")
                                      << "config: device 1: logs: bad primary records";
    // A record or text chunk is one reply frame, whose data holds at most 249 bytes.
    QTest::newRow("main record larger than a frame")
        << QByteArray(R"({"primary":{"kind":"main","recordSize":250}})")
        << "config: device 1: logs: primary recordSize 250 is above 249, the most data a frame carries";
    QTest::newRow("slow record larger than a frame")
        << QByteArray(R"({"secondary":{"kind":"slow","recordSize":"0x100"}})")
        << "config: device 1: logs: secondary recordSize 256 is above 249, the most data a frame carries";
    QTest::newRow("text chunk larger than a frame")
        << QByteArray(R"({"secondary":{"kind":"text","chunkSize":250}})")
        << "config: device 1: logs: secondary chunkSize 250 is above 249, the most data a frame carries";
}

// The message must match exactly, and a failed load adds no device.
void TstSimLogDevice::jsonErrors()
{
    QFETCH(QByteArray, logs);
    QFETCH(QString, error);
    SimBus bus;
    QString text;
    QVERIFY(!SimConfig::load(R"({"devices":[{"address":1,"moduleType":1,"logs":)" + logs + "}]}", &bus, &text));
    QCOMPARE(text, error);
    QVERIFY(bus.devices().isEmpty());
}

QTEST_GUILESS_MAIN(TstSimLogDevice)
#include "tst_simlogdevice.moc"
