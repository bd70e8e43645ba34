// Indexed registers of the simulator: requests address elements from the index last written
// to 0x8F on, the frame record shows that index, and the JSON configuration declares them
// (among others for the Lisarn filter module's script array).
#include "simbus.h"
#include "simconfig.h"
#include "simframe.h"
#include "simframedecoder.h"
#include "simrunner.h"

#include <QFile>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Exercises indexed registers, whose content is an array of fixed-size elements reached through an
// index written to SimDevice::IndexRegister. The first tests go over TCP against a SimRunner.
// init() builds device 1 with kArray, ten 3-byte elements with four per reply, filled by
// pattern(), and connects a socket. ask() sends one request as master 0xFA and decodes the first
// reply. The config tests load JSON into their own SimBus and drive SimDevice::process directly to
// check indexed layouts, keyed registers and locks.
constexpr quint8 kArray = 0xF2;

// Little-endian: le32(7) gives 07 00 00 00, the form in which the index is written.
QByteArray le32(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// Elements of 3 bytes: element i holds i, i + 1, i + 2 (mod 256).
QByteArray pattern(int first, int count)
{
    // pattern(8, 2) gives 08 09 0A 09 0A 0B, the last two elements of the test array.
    QByteArray b;
    for (int i = first; i < first + count; ++i) {
        for (int k = 0; k < 3; ++k)
            b.append(char((i + k) & 0xFF));
    }
    return b;
}

} // namespace

// Each slot gets a fresh runner, device and socket from init(). m_dev shares the device with the
// bus and is released before the runner is deleted in cleanup().
class TstSimIndexedRegisters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestsAtTheIndex_data();
    void requestsAtTheIndex();
    void frameRecordShowsTheIndex();
    void configDeclaresIndexedRegisters_data();
    void configDeclaresIndexedRegisters();
    void lisarnFilterModule();
    void guardedWrites();
    void lockWithSeveralCloseWordsAndReadBack();

private:
    SimFrame ask(quint8 type, quint8 reg, const QByteArray& data);

    SimRunner* m_runner = nullptr;
    QSharedPointer<SimDevice> m_dev;
    QTcpSocket* m_socket = nullptr;
};

void TstSimIndexedRegisters::init()
{
    m_runner = new SimRunner;
    m_dev = m_runner->bus()->addDevice(1, 0x99);
    SimIndexedRegister layout;
    layout.elementSize = 3;
    layout.elementsPerReply = 4;
    // 10 elements of 3 bytes make a 30-byte array, the size a plain read returns once the layout
    // is removed.
    layout.elements = 10;
    m_dev->setIndexedRegister(kArray, layout);
    QVERIFY(m_dev->setElements(kArray, 0, pattern(0, 10)));
    // Port 0 lets the bus pick a free TCP port and return it, and a returned 0 means listening
    // failed.
    const quint16 port = m_runner->bus()->listenTcp(0);
    QVERIFY(port != 0);
    m_socket = new QTcpSocket;
    m_socket->connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(m_socket->waitForConnected(3000));
}

void TstSimIndexedRegisters::cleanup()
{
    delete m_socket;
    m_socket = nullptr;
    m_dev.reset();
    delete m_runner;
    m_runner = nullptr;
}

SimFrame TstSimIndexedRegisters::ask(quint8 type, quint8 reg, const QByteArray& data)
{
    m_socket->write(SimFrame::encode(1, 0xFA, type, reg, data));
    m_socket->waitForBytesWritten(3000);
    QByteArray buf;
    SimFrameDecoder decoder;
    QElapsedTimer t;
    t.start();
    // Waits in 100 ms steps for up to 3000 ms and returns the first complete frame. On timeout it
    // returns a default SimFrame, which makes the caller's checks fail.
    while (t.elapsed() < 3000) {
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(100))
            continue;
        const QList<SimFrame> frames = decoder.feed(m_socket->readAll());
        if (!frames.isEmpty())
            return frames.first();
    }
    return SimFrame();
}

void TstSimIndexedRegisters::requestsAtTheIndex_data()
{
    QTest::addColumn<int>("index");    // written to 0x8F first; -1: none
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("replyType");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("arrayAfter");

    const QByteArray array = pattern(0, 10);
    QByteArray written = array;
    // Element 2 starts at byte 2 × 3 = 6, so the two written elements replace bytes 6 to 11.
    written.replace(2 * 3, 6, QByteArray::fromHex("AABBCCDDEEFF"));
    QByteArray last = array;
    // Element 9 is the last one, at bytes 27 to 29.
    last.replace(9 * 3, 3, QByteArray::fromHex("010203"));

    // With no index written, reads start at element 0 and return elementsPerReply = 4 elements, 12
    // bytes.
    QTest::newRow("read from 0 before any index") << -1 << 4 << QByteArray() << 8 << pattern(0, 4) << array;
    QTest::newRow("read in the middle") << 3 << 4 << QByteArray() << 8 << pattern(3, 4) << array;
    // From index 8 only elements 8 and 9 remain, so the reply holds two elements instead of four.
    QTest::newRow("read near the end") << 8 << 4 << QByteArray() << 8 << pattern(8, 2) << array;
    // Index 10 equals the element count, so the read is answered with reply type 0 and no data.
    QTest::newRow("read past the end") << 10 << 4 << QByteArray() << 0 << QByteArray() << array;
    QTest::newRow("write two elements") << 2 << 5 << QByteArray::fromHex("AABBCCDDEEFF") << 3 << QByteArray() << written;
    QTest::newRow("write the last element") << 9 << 5 << QByteArray::fromHex("010203") << 3 << QByteArray() << last;
    // Two elements from index 9 would run past element 9, so the whole write is refused and
    // nothing changes.
    QTest::newRow("write past the end") << 9 << 5 << QByteArray::fromHex("AABBCCDDEEFF") << 0 << QByteArray() << array;
    // Two bytes are not a whole 3-byte element and an empty write carries no element, so both are
    // refused.
    QTest::newRow("write a partial element") << 2 << 5 << QByteArray::fromHex("AABB") << 0 << QByteArray() << array;
    QTest::newRow("write nothing") << 2 << 5 << QByteArray() << 0 << QByteArray() << array;
}

void TstSimIndexedRegisters::requestsAtTheIndex()
{
    QFETCH(int, index);
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QFETCH(int, replyType);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, arrayAfter);

    if (index >= 0) {
        // Writing the index is acknowledged with type 3 like any write, and it sets
        // currentIndex().
        const SimFrame ack = ask(5, SimDevice::IndexRegister, le32(quint32(index)));
        QCOMPARE(int(ack.type), 3);
        QCOMPARE(m_dev->currentIndex(), quint32(index));
    }
    const SimFrame r = ask(quint8(type), kArray, data);
    QVERIFY(r.crcOk);
    QCOMPARE(int(r.type), replyType);
    QCOMPARE(r.data.toHex(), reply.toHex());
    // Reading the whole array straight from the device shows whether the request changed it.
    QCOMPARE(m_dev->elements(kArray, 0, 10).toHex(), arrayAfter.toHex());

    // Registers that are not indexed are untouched by the index.
    m_dev->setRegister(0x40, QByteArray::fromHex("0102"));
    const SimFrame plain = ask(4, 0x40, {});
    QCOMPARE(plain.data, QByteArray::fromHex("0102"));
}

void TstSimIndexedRegisters::frameRecordShowsTheIndex()
{
    SimBus* bus = m_runner->bus();
    bus->clearFrames();
    ask(5, SimDevice::IndexRegister, le32(7));
    ask(5, kArray, QByteArray::fromHex("000000"));
    ask(4, kArray, {});
    ask(4, 0x61, {});
    const QList<SimFrameRecord> frames = bus->frames();
    // Four requests give four records, and only the requests to the indexed register carry the
    // index.
    QCOMPARE(frames.size(), 4);
    QCOMPARE(frames.at(0).index, qint64(-1)); // the index write itself
    QCOMPARE(frames.at(1).index, qint64(7));
    QCOMPARE(frames.at(2).index, qint64(7));
    QCOMPARE(frames.at(3).index, qint64(-1));

    // A scripted answer still records the index; a removed layout makes a plain register.
    m_dev->setBehaviour(kArray, SimBehaviour::busy(1));
    // busy(1) makes the read answer with type 2 instead of data.
    QCOMPARE(int(ask(4, kArray, {}).type), 2);
    QCOMPARE(bus->frames().last().index, qint64(7));
    m_dev->removeIndexedRegister(kArray);
    QVERIFY(!m_dev->isIndexedRegister(kArray));
    QCOMPARE(ask(4, kArray, {}).data.size(), 30); // the whole content
    QCOMPARE(bus->frames().last().index, qint64(-1));
}

void TstSimIndexedRegisters::configDeclaresIndexedRegisters_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<bool>("ok");
    // Counts may be JSON numbers or strings, in decimal or hex, as this valid row shows.
    QTest::newRow("valid") << QByteArray(R"({"elementSize": 10, "elementsPerReply": "24", "elements": "0xFA0"})") << true;
    QTest::newRow("zero size") << QByteArray(R"({"elementSize": 0, "elementsPerReply": 24, "elements": 4000})") << false;
    QTest::newRow("missing count") << QByteArray(R"({"elementSize": 10, "elementsPerReply": 24})") << false;
    QTest::newRow("not a number") << QByteArray(R"({"elementSize": 10, "elementsPerReply": "x", "elements": 5})") << false;
}

void TstSimIndexedRegisters::configDeclaresIndexedRegisters()
{
    QFETCH(QByteArray, layout);
    QFETCH(bool, ok);
    SimBus bus;
    const QByteArray json = R"({"devices": [{"address": 3, "moduleType": "0x99", "indexed": {"0xF2": )" + layout
        + "}}]}";
    QString error;
    QCOMPARE(SimConfig::load(json, &bus, &error), ok);
    if (!ok) {
        QVERIFY(error.contains(QStringLiteral("indexed register 0xF2")));
        QVERIFY(bus.devices().isEmpty()); // a bad entry leaves the bus untouched
        return;
    }
    const auto dev = bus.device(3);
    QVERIFY(dev && dev->isIndexedRegister(0xF2));
    // 0xFA0 is 4000 elements of 10 bytes; from element 3999 only one element, 10 bytes, remains.
    QCOMPARE(dev->elements(0xF2, 3999, 5).size(), 10); // zero-filled, up to the array's end
}

void TstSimIndexedRegisters::lisarnFilterModule()
{
    SimBus bus;
    QString error;
    QVERIFY2(SimConfig::loadFile(QStringLiteral(DEVSIM_DEVICES_DIR "/lisarnfilter.json"), &bus, &error),
             qPrintable(error));
    const auto dev = bus.device(1);
    QVERIFY(dev);
    QCOMPARE(dev->moduleType(), quint16(0x0099));
    QVERIFY(dev->isIndexedRegister(0xF2));
    for (quint8 id : {0x30, 0x31, 0x32, 0x66, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7})
        QVERIFY2(dev->hasRegister(id), qPrintable(QString::number(id, 16)));
    QCOMPARE(dev->registerValue(0xF0).size(), 6);
    QCOMPARE(dev->registerValue(0xF3).size(), 68);
    QCOMPARE(dev->registerValue(0xF4).size(), 128);
    QCOMPARE(dev->registerValue(0xF5), QByteArray(32, char(0xFF)));
    // 4000 elements of 10 bytes give 40000 bytes.
    QCOMPARE(dev->elements(0xF2, 0, 4000).size(), 40000);
    // From element 3999 one 10-byte element fits; 20 bytes would need element 4000 and are
    // refused.
    QVERIFY(dev->setElements(0xF2, 3999, QByteArray(10, 'x')));
    QVERIFY(!dev->setElements(0xF2, 3999, QByteArray(20, 'x')));
    for (quint8 id : {0x9A, 0x9E, 0x9F})
        QVERIFY(dev->isIndexedRegister(id));
    // Asking for one element returns four bytes here, so this array's elements are 4 bytes long.
    QCOMPARE(dev->elements(0x9E, 120, 1), QByteArray::fromHex("0000803F"));
}

// Guarded writes: keyed command registers and registers behind a lock that a word opens and
// its lower-case form closes. The words themselves are never stored.
void TstSimIndexedRegisters::guardedWrites()
{
    SimBus bus;
    QString error;
    QVERIFY2(SimConfig::load(R"({ "devices": [ { "address": 1, "moduleType": "0x99",
        "registers": { "0x63": "00", "0x3A": "00000000" },
        "guarded": { "locks": { "0x63": { "open": "41424344", "close": "61626364" } },
                     "registers": { "0x98": { "keyOffset": 2, "key": "A1B2" },
                                    "0x3A": { "lock": "0x63" } } } } ] })", &bus, &error),
             qPrintable(error));
    const auto dev = bus.device(1);
    // Builds a write request as master 0xFA, passes it straight to the device, and returns only
    // the reply type.
    const auto write = [&](quint8 reg, const QByteArray& data) {
        SimRequest r;
        r.destination = 1;
        r.master = 0xFA;
        r.type = SimMsg::Write;
        r.registerId = reg;
        r.data = data;
        r.crcOk = true;
        return int(dev->process(r).type);
    };
    const int ack = SimMsg::Ack, nack = SimMsg::Nack;
    // The key A1B2 sits at byte offset 2 of the written data.
    QCOMPARE(write(0x98, QByteArray::fromHex("0100A1B2")), ack);
    QCOMPARE(dev->registerValue(0x98), QByteArray::fromHex("01000000")); // stored without its key
    // A wrong key byte, or data too short to hold the key, is refused and leaves the stored value
    // alone.
    QCOMPARE(write(0x98, QByteArray::fromHex("0100A1B3")), nack);
    QCOMPARE(write(0x98, QByteArray::fromHex("0100")), nack);
    QCOMPARE(dev->registerValue(0x98), QByteArray::fromHex("01000000"));

    // 0x3A is behind lock 0x63, so writes to it are refused while the lock is closed.
    QCOMPARE(write(0x3A, QByteArray::fromHex("00000200")), nack);
    // ABCD is the open word 41424344. Writing it opens the lock and leaves the stored 00 in place.
    QCOMPARE(write(0x63, QByteArray("ABCD")), ack);
    QVERIFY(dev->isLockOpen(0x63));
    QCOMPARE(dev->registerValue(0x63), QByteArray::fromHex("00"));
    QCOMPARE(write(0x3A, QByteArray::fromHex("00000200")), ack);
    QCOMPARE(dev->registerValue(0x3A), QByteArray::fromHex("00000200"));
    // abcd, 61626364, is the close word.
    QCOMPARE(write(0x63, QByteArray("abcd")), ack);
    QVERIFY(!dev->isLockOpen(0x63));
    // With the lock closed again, the write is refused and 0x3A keeps 00000200.
    QCOMPARE(write(0x3A, QByteArray::fromHex("00000000")), nack);
    QCOMPARE(dev->registerValue(0x3A), QByteArray::fromHex("00000200"));
    // Another word is an ordinary write and opens nothing.
    QCOMPARE(write(0x63, QByteArray("ABCE")), ack);
    QVERIFY(!dev->isLockOpen(0x63));

    // A behaviour for writes lets reads pass untaken.
    dev->addBehaviour(0x64, SimBehaviour::nack(1).onWrites());
    SimRequest read;
    read.destination = 1;
    read.type = SimMsg::Read;
    read.registerId = 0x64;
    read.crcOk = true;
    QCOMPARE(int(dev->process(read).type), int(SimMsg::Data));
    // nack(1) answers one write with a nack, and the next write is acknowledged as usual.
    QCOMPARE(write(0x64, QByteArray::fromHex("01")), nack);
    QCOMPARE(write(0x64, QByteArray::fromHex("01")), ack);

    // A guarded register that names a lock not declared under locks fails to load.
    QVERIFY(!SimConfig::load(R"({ "devices": [ { "address": 1, "moduleType": 1,
        "guarded": { "registers": { "0x3A": { "lock": "0x63" } } } } ] })", &bus, &error));
    QVERIFY2(error.contains(QStringLiteral("lock")), qPrintable(error));
}

// A lock that several words close, whose register reads back whether it is open; a lock
// without contents keeps reading its stored bytes.
void TstSimIndexedRegisters::lockWithSeveralCloseWordsAndReadBack()
{
    SimBus bus;
    QString error;
    QVERIFY2(SimConfig::load(R"({ "devices": [ { "address": 1, "moduleType": "0x95",
        "registers": { "0x63": "07", "0x31": "00000000", "0x64": "05" },
        "guarded": { "locks": { "0x63": { "open": "41424344", "close": ["61626364", "65666768"],
                                          "openContent": "01", "closedContent": "00" },
                                "0x64": { "open": "4F50", "close": "434C" } },
                     "registers": { "0x31": { "lock": "0x63" } } } } ] })", &bus, &error),
             qPrintable(error));
    const auto dev = bus.device(1);
    const auto send = [&](SimMsg::Type type, quint8 reg, const QByteArray& data) {
        SimRequest r;
        r.destination = 1;
        r.master = 0xFA;
        r.type = type;
        r.registerId = reg;
        r.data = data;
        r.crcOk = true;
        return dev->process(r);
    };
    // 0x63 reads 00 although 07 is stored, because a lock with openContent and closedContent reads
    // back its state.
    const auto readBack = [&](quint8 reg) { return send(SimMsg::Read, reg, {}).data; };
    QCOMPARE(readBack(0x63), QByteArray::fromHex("00"));
    // Each close word in the list closes the lock on its own, so the loop opens and closes once
    // per word.
    for (const QByteArray& close : {QByteArray("abcd"), QByteArray("efgh")}) {
        QCOMPARE(int(send(SimMsg::Write, 0x63, "ABCD").type), int(SimMsg::Ack));
        QCOMPARE(readBack(0x63), QByteArray::fromHex("01"));
        // While the lock is open, the locked register 0x31 accepts writes.
        QCOMPARE(int(send(SimMsg::Write, 0x31, QByteArray::fromHex("00000100")).type), int(SimMsg::Ack));
        QCOMPARE(int(send(SimMsg::Write, 0x63, close).type), int(SimMsg::Ack));
        QVERIFY(!dev->isLockOpen(0x63));
        QCOMPARE(readBack(0x63), QByteArray::fromHex("00"));
        // After closing, 0x31 refuses writes again.
        QCOMPARE(int(send(SimMsg::Write, 0x31, QByteArray::fromHex("00000000")).type), int(SimMsg::Nack));
    }
    // A word the lock does not know is stored, opens nothing, and the read-back still says closed.
    QCOMPARE(int(send(SimMsg::Write, 0x63, "WXYZ").type), int(SimMsg::Ack));
    QCOMPARE(readBack(0x63), QByteArray::fromHex("00"));
    QCOMPARE(dev->registerValue(0x63), QByteArray("WXYZ"));
    // The plain lock reads its stored content in either state.
    QCOMPARE(int(send(SimMsg::Write, 0x64, "OP").type), int(SimMsg::Ack));
    QVERIFY(dev->isLockOpen(0x64));
    QCOMPARE(readBack(0x64), QByteArray::fromHex("05"));

    // Each entry must be refused: an empty close list, an empty close word, and a close word equal
    // to the open word. So must openContent without closedContent, and a closedContent that is not
    // hex.
    const char* bad[] = {
        R"("close": [], "open": "41")",
        R"("close": ["42", ""], "open": "41")",
        R"("close": ["42", "41"], "open": "41")",
        R"("close": "42", "open": "41", "openContent": "01")",
        R"("close": "42", "open": "41", "openContent": "01", "closedContent": "zz")",
    };
    for (const char* lock : bad) {
        const QString config = QStringLiteral(R"({ "devices": [ { "address": 1, "moduleType": 1,
            "guarded": { "locks": { "0x63": { %1 } } } } ] })").arg(QLatin1String(lock));
        // A fresh bus per case keeps one failed load from affecting the next.
        SimBus other;
        QVERIFY2(!SimConfig::load(config.toUtf8(), &other, &error), lock);
        QVERIFY2(error.contains(QStringLiteral("lock 0x63")), qPrintable(error));
    }
}

QTEST_MAIN(TstSimIndexedRegisters)
#include "tst_simindexedregisters.moc"
