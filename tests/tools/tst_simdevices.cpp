// Devices and scripted behaviours of the simulator, driven over TCP from the test thread while
// the simulator runs in its own thread.

#include "simbus.h"
#include "simconfig.h"
#include "simframe.h"
#include "simframedecoder.h"
#include "simrunner.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Everything that arrives until one complete frame is in (or the time is up).
QByteArray readReply(QIODevice* io, int timeoutMs = 3000, QList<QByteArray>* pieces = nullptr)
{
    // Collects every byte read, including any noise ahead of the start byte, so that callers can
    // inspect what came before the frame.
    QByteArray buf;
    QElapsedTimer t;
    t.start();
    // The loop ends at the deadline or after 1000 reads, whichever comes first, so a peer that
    // keeps trickling bytes cannot hold it forever.
    for (int round = 0; round < 1000 && t.elapsed() < timeoutMs; ++round) {
        const int start = buf.indexOf('\x0D');
        // A frame counts as complete once a 0x0A appears after the first 0x0D. Bytes arriving
        // after that point are left in the socket for the next call.
        if (start >= 0 && buf.indexOf('\x0A', start) > start)
            break;
        // It blocks only when nothing is buffered. The remaining time is raised to at least 1 ms,
        // because a negative timeout such as -1 would make waitForReadyRead wait without limit.
        if (io->bytesAvailable() == 0
            && !io->waitForReadyRead(int(qMax<qint64>(1, timeoutMs - t.elapsed()))))
            break;
        // Each readAll result is kept separately in pieces, so the chunked test can see how the
        // reply was split on arrival.
        const QByteArray piece = io->readAll();
        if (pieces)
            pieces->append(piece);
        buf += piece;
    }
    return buf;
}

// A fresh decoder per call keeps leftovers of one reply out of the next. Only the first frame is
// used, and input with no complete frame gives a default-constructed SimFrame.
SimFrame decodeOne(const QByteArray& bytes)
{
    SimFrameDecoder decoder;
    const QList<SimFrame> frames = decoder.feed(bytes);
    return frames.isEmpty() ? SimFrame() : frames.first();
}

} // namespace

// Each test gets a fresh runner with a device at address 1 of type 0x71, whose register 0x64 holds
// 2C01, plus a socket connected to the bus over TCP. Test and simulator therefore run in separate
// threads.
class TstSimDevices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readAndWrite_data();
    void readAndWrite();
    void onlyAddressedDeviceAnswers();
    void brokenRequestIsIgnored();
    void behaviours_data();
    void behaviours();
    void behaviourCountsAndQueue();
    void busyWriteIsNotStored();
    void givenReplyAndDiscardedWrite();
    void chunkedReplyArrivesInPieces();
    void replyDelay();
    void lateReplyLeavesOutOfTurn();
    void lateBehaviourFromJson_data();
    void lateBehaviourFromJson();
    void configFromTestThreadWhileRunning();

private:
    QByteArray ask(const QByteArray& frame, int timeoutMs = 3000);
    void send(const QByteArray& frame);

    SimRunner* m_runner = nullptr;
    QSharedPointer<SimDevice> m_dev;
    QTcpSocket* m_socket = nullptr;
};

// Runs before every test function, so behaviours, frames and register writes from one test never
// reach the next.
void TstSimDevices::init()
{
    m_runner = new SimRunner;
    m_dev = m_runner->bus()->addDevice(1, 0x71);
    m_dev->setRegister(0x64, QByteArray::fromHex("2C01"));
    // Port 0 lets the system choose a free port. The check below treats a returned 0 as failure to
    // listen.
    const quint16 port = m_runner->bus()->listenTcp(0);
    QVERIFY(port != 0);
    m_socket = new QTcpSocket;
    m_socket->connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(m_socket->waitForConnected(3000));
}

void TstSimDevices::cleanup()
{
    // Teardown runs in the reverse order of init: the socket first, then the test's reference to
    // the device, then the runner that holds the bus.
    delete m_socket;
    m_socket = nullptr;
    m_dev.reset();
    delete m_runner;
    m_runner = nullptr;
}

void TstSimDevices::send(const QByteArray& frame)
{
    m_socket->write(frame);
    QVERIFY(m_socket->waitForBytesWritten(3000));
}

// Sends the frame and collects bytes until one complete frame has arrived or the timeout runs out.
QByteArray TstSimDevices::ask(const QByteArray& frame, int timeoutMs)
{
    send(frame);
    return readReply(m_socket, timeoutMs);
}

void TstSimDevices::readAndWrite_data()
{
    QTest::addColumn<int>("master");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("replyType");
    QTest::addColumn<QByteArray>("replyData");
    // The entry "-" means the register must not exist afterwards, which differs from existing with
    // empty content.
    QTest::addColumn<QByteArray>("storedAfter"); // content of reg afterwards, "-" when absent

    // Type 4 is a read, and 8 is the Data reply. The module type 0x71 is stored low byte first as
    // 7100, as 0x1234 reading back as 3412 below also shows.
    QTest::newRow("read module type") << 0xFA << 4 << 0x61 << QByteArray() << 8 << QByteArray::fromHex("7100") << QByteArray::fromHex("7100");
    // A master address outside 0xFA to 0xFF is still answered.
    QTest::newRow("read, legacy master") << 0x42 << 4 << 0x64 << QByteArray() << 8 << QByteArray::fromHex("2C01") << QByteArray::fromHex("2C01");
    // An unknown register gets a reply of type 0, the same type as the nack row below, and is not
    // created.
    QTest::newRow("read unknown") << 0xFF << 4 << 0x99 << QByteArray() << 0 << QByteArray() << QByteArray("-");
    // Write data containing 0D 0A must arrive and be stored intact.
    QTest::newRow("write 5") << 0xFB << 5 << 0x70 << QByteArray::fromHex("0D0A5E") << 3 << QByteArray() << QByteArray::fromHex("0D0A5E");
    QTest::newRow("write 6") << 0xFC << 6 << 0x71 << QByteArray::fromHex("01") << 3 << QByteArray() << QByteArray::fromHex("01");
    QTest::newRow("write 7") << 0xFD << 7 << 0x64 << QByteArray::fromHex("0102") << 3 << QByteArray() << QByteArray::fromHex("0102");
    // A write with no data creates the register with empty content and is still acknowledged with
    // type 3.
    QTest::newRow("write 9") << 0xFE << 9 << 0x72 << QByteArray() << 3 << QByteArray() << QByteArray();
    // Type 8 is a reply type, so as a request it is refused with type 0 and 0x64 keeps its content
    // from init.
    QTest::newRow("not a request") << 0xFA << 8 << 0x64 << QByteArray::fromHex("0102") << 0 << QByteArray() << QByteArray::fromHex("2C01");
}

void TstSimDevices::readAndWrite()
{
    QFETCH(int, master);
    QFETCH(int, type);
    QFETCH(int, reg);
    QFETCH(QByteArray, data);
    QFETCH(int, replyType);
    QFETCH(QByteArray, replyData);
    QFETCH(QByteArray, storedAfter);

    // The reply swaps the addresses: its destination is the asking master and its source is device
    // 1.
    const SimFrame r = decodeOne(ask(SimFrame::encode(1, quint8(master), quint8(type), quint8(reg), data)));
    QVERIFY(r.wellFormed);
    QVERIFY(r.crcOk);
    QCOMPARE(int(r.destination), master);
    QCOMPARE(int(r.source), 1);
    QCOMPARE(int(r.type), replyType);
    QCOMPARE(int(r.registerId), reg);
    QCOMPARE(r.data.toHex(), replyData.toHex());

    bool found = false;
    const QByteArray stored = m_dev->registerValue(quint8(reg), &found);
    if (storedAfter == "-")
        QVERIFY(!found);
    else
        QCOMPARE(stored.toHex(), storedAfter.toHex());

    // A write is visible to the next read.
    if (replyType == SimMsg::Ack) {
        // Only rows answered with Ack reach this read-back, and it uses master 0xFA whatever the
        // writing master was.
        const SimFrame back = decodeOne(ask(SimFrame::encode(1, 0xFA, SimMsg::Read, quint8(reg), {})));
        QCOMPARE(int(back.type), int(SimMsg::Data));
        QCOMPARE(back.data.toHex(), data.toHex());
    }
}

void TstSimDevices::onlyAddressedDeviceAnswers()
{
    SimBus* bus = m_runner->bus();
    bus->addDevice(2, 0x1234);
    bus->addDevice(13, 0x0D0A); // an address and a type that need stuffing

    SimFrame r = decodeOne(ask(SimFrame::encode(2, 0xFA, SimMsg::Read, 0x61, {})));
    QCOMPARE(int(r.source), 2);
    QCOMPARE(r.data, QByteArray::fromHex("3412"));

    r = decodeOne(ask(SimFrame::encode(13, 0xFB, SimMsg::Read, 0x61, {})));
    QVERIFY(r.crcOk);
    QCOMPARE(int(r.source), 13);
    QCOMPARE(r.data, QByteArray::fromHex("0A0D"));

    // Clearing first makes frames().first() the record of the request below.
    bus->clearFrames();
    // No device has address 3.
    send(SimFrame::encode(3, 0xFA, SimMsg::Read, 0x61, {}));
    QVERIFY(bus->waitForFrames(1, 3000));
    // No byte within 200 ms is taken as no reply at all.
    QVERIFY(!m_socket->waitForReadyRead(200));
    const SimFrameRecord rec = bus->frames().first();
    QCOMPARE(rec.handledBy, -1);
    QVERIFY(!rec.answered);
}

void TstSimDevices::brokenRequestIsIgnored()
{
    SimBus* bus = m_runner->bus();
    bus->clearFrames();
    // The last argument gives the frame a bad CRC, as rec.crcOk shows below.
    send(SimFrame::encode(1, 0xFA, SimMsg::Write, 0x64, QByteArray::fromHex("0909"), 0x0100));
    QVERIFY(bus->waitForFrames(1, 3000));
    QVERIFY(!m_socket->waitForReadyRead(200));
    QCOMPARE(m_dev->registerValue(0x64), QByteArray::fromHex("2C01")); // not stored
    SimFrameRecord rec = bus->frames().first();
    QVERIFY(rec.wellFormed);
    QVERIFY(!rec.crcOk);
    // The addressed device is recorded as handling the frame even though it stays silent.
    QCOMPARE(rec.handledBy, 1);
    QVERIFY(!rec.answered);

    // A device scripted to report CRC errors answers a broken frame; another behaviour at the
    // head of the queue keeps it silent and is not used up.
    m_dev->setBehaviour(0x64, SimBehaviour::crcError(1));
    // A request built with the last argument gives a bad CRC like the frame above, yet a queued
    // crcError behaviour answers it.
    SimFrame r = decodeOne(ask(SimFrame::encode(1, 0xFA, SimMsg::Read, 0x64, {}, 0x0001)));
    QCOMPARE(int(r.type), int(SimMsg::CrcError));
    // Busy is now at the head of the queue. It keeps the broken frame unanswered and is still
    // there for the valid read that follows.
    m_dev->setBehaviour(0x64, SimBehaviour::busy(1));
    send(SimFrame::encode(1, 0xFA, SimMsg::Read, 0x64, {}, 0x0001));
    QVERIFY(!m_socket->waitForReadyRead(200));
    r = decodeOne(ask(SimFrame::encode(1, 0xFA, SimMsg::Read, 0x64, {})));
    QCOMPARE(int(r.type), int(SimMsg::Busy));
}

// The declaration lets SimBehaviour values be stored in test-data columns and taken out with
// QFETCH.
Q_DECLARE_METATYPE(SimBehaviour)

void TstSimDevices::behaviours_data()
{
    QTest::addColumn<SimBehaviour>("behaviour");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("replyType");
    QTest::addColumn<bool>("crcOk");
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("before"); // bytes ahead of the start byte

    const QByteArray none;
    QTest::newRow("answer") << SimBehaviour::answer() << true << 8 << true << 0xFA << 1 << none;
    QTest::newRow("busy") << SimBehaviour::busy() << true << 2 << true << 0xFA << 1 << none;
    QTest::newRow("nack") << SimBehaviour::nack() << true << 0 << true << 0xFA << 1 << none;
    QTest::newRow("crc error") << SimBehaviour::crcError() << true << 1 << true << 0xFA << 1 << none;
    // Silence sends nothing, so the remaining columns of this row are not checked.
    QTest::newRow("silence") << SimBehaviour::silence() << false << 0 << false << 0 << 0 << none;
    QTest::newRow("bad crc") << SimBehaviour::withBadCrc() << true << 8 << false << 0xFA << 1 << none;
    // With no address given, the wrong destination is 0xFB.
    QTest::newRow("wrong destination") << SimBehaviour::toWrongDestination() << true << 8 << true << 0xFB << 1 << none;
    QTest::newRow("wrong destination 42") << SimBehaviour::toWrongDestination(SimBehaviour::Always, 0x42) << true << 8 << true << 0x42 << 1 << none;
    QTest::newRow("wrong source") << SimBehaviour::fromWrongSource() << true << 8 << true << 0xFA << 2 << none;
    QTest::newRow("noise") << SimBehaviour::withNoise() << true << 8 << true << 0xFA << 1 << SimBehaviour::defaultNoise();
    // The fields can be combined: a nack that carries noise and comes from another source.
    SimBehaviour combined = SimBehaviour::nack();
    combined.noise = QByteArray::fromHex("0A0A");
    combined.wrongSource = true;
    combined.sourceAddress = 0x30;
    QTest::newRow("nack with noise from 0x30") << combined << true << 0 << true << 0xFA << 0x30 << QByteArray::fromHex("0A0A");
}

void TstSimDevices::behaviours()
{
    QFETCH(SimBehaviour, behaviour);
    QFETCH(bool, answers);
    QFETCH(int, replyType);
    QFETCH(bool, crcOk);
    QFETCH(int, destination);
    QFETCH(int, source);
    QFETCH(QByteArray, before);

    m_dev->setBehaviour(0x64, behaviour);
    const QByteArray request = SimFrame::encode(1, 0xFA, SimMsg::Read, 0x64, {});
    if (!answers) {
        send(request);
        QVERIFY(m_runner->bus()->waitForFrames(1, 3000));
        QVERIFY(!m_socket->waitForReadyRead(200));
        return;
    }
    // The bytes ahead of the first 0x0D must match the expected noise exactly. An empty before
    // means the reply starts with the start byte.
    const QByteArray bytes = ask(request);
    const int start = bytes.indexOf('\x0D');
    QVERIFY(start >= 0);
    QCOMPARE(bytes.left(start).toHex(), before.toHex());
    const SimFrame r = decodeOne(bytes);
    QVERIFY(r.wellFormed);
    QCOMPARE(r.crcOk, crcOk);
    QCOMPARE(int(r.type), replyType);
    QCOMPARE(int(r.destination), destination);
    QCOMPARE(int(r.source), source);
    QCOMPARE(int(r.registerId), 0x64);
    // Only Data replies carry the register content. Busy, nack and CRC-error replies have no data.
    if (replyType == SimMsg::Data)
        QCOMPARE(r.data, QByteArray::fromHex("2C01"));
    else
        QVERIFY(r.data.isEmpty());
}

void TstSimDevices::behaviourCountsAndQueue()
{
    // Gives -1 when no well-formed reply arrives, so a missing answer cannot pass as a nack of
    // type 0.
    const auto typeOf = [this](quint8 reg) {
        const SimFrame r = decodeOne(ask(SimFrame::encode(1, 0xFA, SimMsg::Read, reg, {})));
        return r.wellFormed ? int(r.type) : -1;
    };
    // Register queue: one busy, two nacks, then normal again.
    m_dev->setBehaviour(0x64, SimBehaviour::busy(1));
    // addBehaviour appends to the queue of 0x64 that setBehaviour has just replaced.
    m_dev->addBehaviour(0x64, SimBehaviour::nack(2));
    // Device default for every register without its own queue.
    m_dev->setDefaultBehaviour(SimBehaviour::crcError(1));

    // Register 0x61 has no queue of its own, so the device default applies. With a count of 1 it
    // is used up by this read.
    QCOMPARE(typeOf(0x61), int(SimMsg::CrcError));
    QCOMPARE(typeOf(0x61), int(SimMsg::Data));
    // The queue of 0x64 is taken in order: one busy, then two nacks, then normal answers once it
    // is empty.
    QCOMPARE(typeOf(0x64), int(SimMsg::Busy));
    QCOMPARE(typeOf(0x64), int(SimMsg::Nack));
    QCOMPARE(typeOf(0x64), int(SimMsg::Nack));
    QCOMPARE(typeOf(0x64), int(SimMsg::Data));

    // "Always" does not run out; clearing restores normal answers.
    m_dev->setDefaultBehaviour(SimBehaviour::busy());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(typeOf(0x61), int(SimMsg::Busy));
    m_dev->clearBehaviours();
    QCOMPARE(typeOf(0x61), int(SimMsg::Data));
}

void TstSimDevices::busyWriteIsNotStored()
{
    // A busy reply means the write is not stored. A bad-CRC reply only spoils the answer, and the
    // write is still done.
    m_dev->setBehaviour(0x64, SimBehaviour::busy(1));
    m_dev->addBehaviour(0x64, SimBehaviour::withBadCrc(1));
    const QByteArray write = SimFrame::encode(1, 0xFA, SimMsg::Write, 0x64, QByteArray::fromHex("0303"));
    QCOMPARE(int(decodeOne(ask(write)).type), int(SimMsg::Busy));
    QCOMPARE(m_dev->registerValue(0x64), QByteArray::fromHex("2C01"));
    // A spoiled reply still means the write was done.
    const SimFrame r = decodeOne(ask(write));
    QVERIFY(!r.crcOk);
    QCOMPARE(m_dev->registerValue(0x64), QByteArray::fromHex("0303"));
}

void TstSimDevices::givenReplyAndDiscardedWrite()
{
    const QByteArray read = SimFrame::encode(1, 0xFA, SimMsg::Read, 0x64, {});
    const QByteArray write = SimFrame::encode(1, 0xFA, SimMsg::Write, 0x64, QByteArray::fromHex("0303"));
    // Two reads answered with no byte at all; the write in between passes the queue untaken.
    m_dev->setBehaviour(0x64, SimBehaviour::replyWith(QByteArray(), 2));
    SimFrame r = decodeOne(ask(read));
    QCOMPARE(int(r.type), int(SimMsg::Data));
    QCOMPARE(r.data, QByteArray());
    QCOMPARE(int(decodeOne(ask(write)).type), int(SimMsg::Ack));
    QCOMPARE(decodeOne(ask(read)).data, QByteArray());
    QCOMPARE(decodeOne(ask(read)).data, QByteArray::fromHex("0303"));
    // A write acknowledged but not stored; reads pass the queue untaken.
    m_dev->setBehaviour(0x64, SimBehaviour::discardWrites(1));
    QCOMPARE(decodeOne(ask(read)).data, QByteArray::fromHex("0303"));
    QCOMPARE(int(decodeOne(ask(SimFrame::encode(1, 0xFA, SimMsg::Write, 0x64, QByteArray::fromHex("0404")))).type),
             int(SimMsg::Ack));
    QCOMPARE(m_dev->registerValue(0x64), QByteArray::fromHex("0303"));
    QCOMPARE(int(decodeOne(ask(SimFrame::encode(1, 0xFA, SimMsg::Write, 0x64, QByteArray::fromHex("0404")))).type),
             int(SimMsg::Ack));
    QCOMPARE(m_dev->registerValue(0x64), QByteArray::fromHex("0404"));
}

void TstSimDevices::chunkedReplyArrivesInPieces()
{
    // Twenty data bytes make the frame long enough to be split.
    m_dev->setRegister(0x80, QByteArray(20, '\x33'));
    m_dev->setBehaviour(0x80, SimBehaviour::chunked({3, 4}, {150}));
    send(SimFrame::encode(1, 0xFA, SimMsg::Read, 0x80, {}));
    QList<QByteArray> pieces;
    const QByteArray bytes = readReply(m_socket, 5000, &pieces);
    // The expected reply is encoded with the addresses swapped, so the joined pieces must match it
    // byte for byte.
    const QByteArray expected = SimFrame::encode(0xFA, 1, SimMsg::Data, 0x80, QByteArray(20, '\x33'));
    QCOMPARE(bytes.toHex(), expected.toHex());
    // The first piece must be 3 bytes and the second 4, with at least one more piece for the rest.
    // This relies on each piece arriving in a separate readAll.
    QVERIFY2(pieces.size() >= 3, qPrintable(QString::number(pieces.size())));
    QCOMPARE(pieces.at(0), expected.left(3));
    QCOMPARE(pieces.at(1), expected.mid(3, 4));
}

void TstSimDevices::replyDelay()
{
    m_dev->setReplyDelay(300);
    send(SimFrame::encode(1, 0xFA, SimMsg::Read, 0x61, {}));
    QVERIFY(m_runner->bus()->waitForFrames(1, 3000));
    // Nothing within 50 ms of the request shows the 300 ms delay. The reply is then collected with
    // the default 3 s timeout.
    QVERIFY(!m_socket->waitForReadyRead(50));
    QCOMPARE(decodeOne(readReply(m_socket)).data, QByteArray::fromHex("7100"));
}

void TstSimDevices::lateReplyLeavesOutOfTurn()
{
    // Every second read of 0x64 is answered 400 ms late; meanwhile other requests are answered
    // at once, so the late reply arrives while the master waits for another one.
    m_dev->setBehaviour(0x64, SimBehaviour::late(400, 2));
    const QByteArray read64 = SimFrame::encode(1, 0xFA, SimMsg::Read, 0x64, {});
    QCOMPARE(int(decodeOne(ask(read64, 300)).registerId), 0x64);

    QElapsedTimer clock;
    clock.start();
    // The late read is only sent; its reply is collected further down.
    send(read64);
    // A different master, 0xFB, tells this reply apart from the late one meant for 0xFA.
    const SimFrame next = decodeOne(ask(SimFrame::encode(1, 0xFB, SimMsg::Read, 0x61, {}), 300));
    QCOMPARE(int(next.registerId), 0x61);
    QCOMPARE(int(next.destination), 0xFB);
    // Less than 300 ms shows the 0x61 request was not held up behind the pending late reply.
    QVERIFY2(clock.elapsed() < 300, qPrintable(QString::number(clock.elapsed())));

    const SimFrame late = decodeOne(readReply(m_socket, 2000));
    QCOMPARE(int(late.registerId), 0x64);
    QCOMPARE(int(late.destination), 0xFA);
    QCOMPARE(late.data, QByteArray::fromHex("2C01"));
    // The bound of 350 rather than 400 leaves some slack for timer inaccuracy.
    QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));

    // The run of two starts again: the next read is answered at once.
    QCOMPARE(decodeOne(ask(read64, 300)).data, QByteArray::fromHex("2C01"));
}

void TstSimDevices::lateBehaviourFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("every");
    QTest::newRow("late, one in twenty") << QByteArray(R"({"lateMs": 650, "every": 20})") << true << 650 << 20;
    // Text in hex is accepted for lateMs, and every is 1 when absent.
    QTest::newRow("late, hex text") << QByteArray(R"({"lateMs": "0x100"})") << true << 256 << 1;
    // every must be at least 1, and 0 is refused with an error message.
    QTest::newRow("every 0 refused") << QByteArray(R"({"every": 0})") << false << 0 << 1;
    QTest::newRow("late not a number") << QByteArray(R"({"lateMs": "soon"})") << false << 0 << 1;
}

void TstSimDevices::lateBehaviourFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(int, lateMs);
    QFETCH(int, every);
    SimBehaviour b;
    QString error;
    // parseBehaviour works on a JSON object alone, with no bus, and reports through its return
    // value and error.
    QCOMPARE(SimConfig::parseBehaviour(QJsonDocument::fromJson(json).object(), &b, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(b.lateMs, lateMs);
    QCOMPARE(b.every, every);
}

void TstSimDevices::configFromTestThreadWhileRunning()
{
    // The test thread blocks in waitForReadyRead while the runner answers; the model is changed
    // from here between requests.
    for (int i = 0; i < 20; ++i) {
        // The length 1 + i makes each value differ in both size and content from the one before.
        const QByteArray value(1 + i, char(i));
        m_dev->setRegister(0x90, value);
        const SimFrame r = decodeOne(ask(SimFrame::encode(1, 0xFA, SimMsg::Read, 0x90, {})));
        QCOMPARE(r.data, value);
    }
    // After removal the address has no device, so a request to it is not answered.
    m_runner->bus()->removeDevice(1);
    send(SimFrame::encode(1, 0xFA, SimMsg::Read, 0x90, {}));
    QVERIFY(!m_socket->waitForReadyRead(200));
}

QTEST_GUILESS_MAIN(TstSimDevices)
#include "tst_simdevices.moc"
