// The message service over real transports: a serial pipe on a pseudo-terminal, a TCP pipe and
// a UDP pipe, each talking to the device simulator running in its own thread. Every test runs
// once per transport.

#include "kvmsgservice.h"
#include "kvnetworkpipe.h"
#include "kvserialpipe.h"
#include "kvtypes.h"

#include "simbus.h"
#include "simframe.h"
#include "simrunner.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

// Long enough for any answered request on a loaded machine; only unanswered requests wait it out.
constexpr int kAnswerTimeoutMs = 2000;
// The response time-out of requests that are meant to go unanswered.
constexpr int kSilenceTimeoutMs = 150;

// One emission of sigReceiverStatus, unpacked into typed fields so that rows can be compared field
// by field.
struct Outcome {
    quint8 deviceId = 0;
    quint8 registerId = 0;
    quint8 msgType = 0;
    RxStates state = RxIdle;
    QByteArray data;
    quint32 index = 0;
};

// Reads the i-th recorded emission of the spy, taking its arguments in the order device, register,
// message type, state, data and index. The ids and the type are narrowed to 8 bits, and the state
// is read back through the metatype registered in initTestCase.
Outcome outcomeAt(const QSignalSpy& spy, int i)
{
    const QList<QVariant>& args = spy.at(i);
    Outcome o;
    o.deviceId = quint8(args.at(0).toUInt());
    o.registerId = quint8(args.at(1).toUInt());
    o.msgType = quint8(args.at(2).toUInt());
    o.state = args.at(3).value<RxStates>();
    o.data = args.at(4).toByteArray();
    o.index = args.at(5).toUInt();
    return o;
}

// Picks the simulator behaviour that replyOutcomes installs on device 1 before it sends the
// request. The data table stores it as an int. ReadData, UnknownRegister and WriteAck keep the
// default behaviour.
enum Scenario {
    ReadData,
    UnknownRegister,
    WriteAck,
    Chunked,
    Noise,
    BadCrc,
    WrongMaster,
    Silence
};

} // namespace

class TestKVBusLink : public QObject
{
    Q_OBJECT

private slots:
    // Registers RxStates so that QSignalSpy can record it as a signal argument and outcomeAt can
    // read it back with value<RxStates>().
    void initTestCase();
    void init();
    void cleanup();

    void requestFramesOnTheWire_data();
    void requestFramesOnTheWire();
    void replyOutcomes_data();
    void replyOutcomes();
    void trafficReport_data();
    void trafficReport();

private:
    // Adds the single "transport" column with one row per transport. Tests that need no other data
    // use it so that they run once over each pipe.
    static void addTransportRows();
    // Opens a pipe to the simulator over the transport ("pty", "tcp" or "udp").
    std::unique_ptr<KVPipe> openLink(const QString& transport);

    // Created in init and deleted in cleanup, so each row starts with a fresh simulator, fresh
    // devices and an empty frame log.
    SimRunner* m_runner = nullptr;
    // The test's own handle on device 1, used to set behaviours and to read its registers back.
    QSharedPointer<SimDevice> m_dev1;
};

void TestKVBusLink::initTestCase()
{
    qRegisterMetaType<RxStates>("RxStates");
}

void TestKVBusLink::init()
{
    // Three devices at addresses 1, 13 and 4, each with the standard register set. The examples
    // and rows below address these addresses.
    m_runner = new SimRunner;
    m_dev1 = m_runner->bus()->addDevice(1, 0x71);
    m_dev1->addStandardRegisters();
    m_runner->bus()->addDevice(13, 0x65)->addStandardRegisters();
    m_runner->bus()->addDevice(4, 0x62)->addStandardRegisters();
}

void TestKVBusLink::cleanup()
{
    // The test's reference to the device is dropped before the runner that created it is deleted.
    m_dev1.reset();
    delete m_runner;
    m_runner = nullptr;
}

void TestKVBusLink::addTransportRows()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("pty") << QStringLiteral("pty");
    QTest::newRow("tcp") << QStringLiteral("tcp");
    QTest::newRow("udp") << QStringLiteral("udp");
}

// For "pty" the simulator opens a pseudo-terminal and a serial pipe is opened on its path. For
// "tcp" or "udp" the simulator listens or binds on port 0, so the system picks a free port, and a
// returned 0 counts as failure. Any failure returns nullptr, which the caller's QVERIFY(pipe)
// turns into a test failure.
std::unique_ptr<KVPipe> TestKVBusLink::openLink(const QString& transport)
{
    SimBus* bus = m_runner->bus();
    std::unique_ptr<KVPipe> pipe;
    if (transport == QLatin1String("pty")) {
        const QString path = bus->openPty();
        if (path.isEmpty()) {
            qWarning("no pseudo-terminal: %s", qPrintable(bus->errorString()));
            return nullptr;
        }
        auto serial = std::make_unique<KVSerialPipe>(path, 100, nullptr);
        if (!serial->open())
            return nullptr;
        pipe = std::move(serial);
    } else {
        const bool tcp = transport == QLatin1String("tcp");
        const quint16 port = tcp ? bus->listenTcp(0) : bus->bindUdp(0);
        if (port == 0)
            return nullptr;
        auto net = std::make_unique<KVNetworkPipe>(
            QStringLiteral("Sim") + transport, kLoopback, 0, kLoopback, port,
            tcp ? QAbstractSocket::TcpSocket : QAbstractSocket::UdpSocket, 100, nullptr);
        if (!net->open())
            return nullptr;
        pipe = std::move(net);
    }
    return pipe;
}

void TestKVBusLink::requestFramesOnTheWire_data()
{
    addTransportRows();
}

// Each example request goes out from a fresh service, so the master address it carries is the
// first of the cycle (or the second, for the request that needs 0xFB).
void TestKVBusLink::requestFramesOnTheWire()
{
    QFETCH(QString, transport);
    std::unique_ptr<KVPipe> pipe = openLink(transport);
    QVERIFY(pipe);

    // One request whose exact encoding is checked. The wire bytes are compared with what the
    // simulator recorded, not rebuilt here.
    struct Example {
        quint8 device;
        bool legacy;
        int leadingRequests; // requests sent first, to move the master address on
        QByteArray wire;
    };
    const Example examples[] = {
        {1, false, 0, QByteArray::fromHex("0D01FA0461E2640A")},
        {13, false, 1, QByteArray::fromHex("0D5E4DFB04619A660A")},
        {4, false, 0, QByteArray::fromHex("0D04FA04615E9E210A")},
        {1, true, 0, QByteArray::fromHex("0D01420461B53A0A")},
    };

    SimBus* bus = m_runner->bus();
    for (const Example& ex : examples) {
        // A new service for each example restarts the master-address cycle, while the pipe is
        // shared and outlives every service.
        auto* service = new KVMsgService(pipe.get(), pipe.get());
        QSignalSpy status(service, &KVMsgService::sigReceiverStatus);
        // Each leading read goes to register 0x62 of device 1 and is awaited until its status
        // arrives, so the request under test carries the next master address.
        for (int i = 0; i < ex.leadingRequests; ++i) {
            service->slotSendMessage(false, kAnswerTimeoutMs, 1, 0x62, MsgRead, QByteArray(), 0);
            QTRY_COMPARE(status.count(), i + 1);
        }
        // Forgets the leading requests, so that the frame log holds only the request under test.
        bus->clearFrames();
        service->slotSendMessage(ex.legacy, kAnswerTimeoutMs, ex.device, 0x61, MsgRead,
                                 QByteArray(), 7);
        QTRY_COMPARE(status.count(), ex.leadingRequests + 1);

        const QList<SimFrameRecord> frames = bus->frames();
        QCOMPARE(frames.size(), 1);
        // Compared as spaced hex so that a mismatch prints readable bytes.
        QCOMPARE(frames.first().raw.toHex(' '), ex.wire.toHex(' '));
        QVERIFY(frames.first().crcOk);

        // The addressed device answered its module type, to the master address of the request.
        const Outcome o = outcomeAt(status, ex.leadingRequests);
        QCOMPARE(o.state, RxOk);
        QCOMPARE(int(o.deviceId), int(ex.device));
        QCOMPARE(int(o.registerId), 0x61);
        QCOMPARE(int(o.msgType), int(MsgData));
        QCOMPARE(o.data, bus->device(ex.device)->registerValue(0x61));
        QCOMPARE(o.index, quint32(7));
        // Deleted before the next example creates its service on the same pipe.
        delete service;
    }
}

void TestKVBusLink::replyOutcomes_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("requestType");
    QTest::addColumn<QByteArray>("requestData");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("msgType");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("data");

    // The expected content of register 0x64 of a device with standard registers. Every row that
    // reads 0x64 successfully expects it back unchanged.
    const QByteArray fw = QByteArray::fromHex("2C01") + "3.00";
    const QByteArray written = QByteArray::fromHex("0D0A5E41");
    const QByteArray none;
    for (const char* t : {"pty", "tcp", "udp"}) {
        const QString tr = QString::fromLatin1(t);
        // newRow returns a reference, so its address is returned and dereferenced to stream the
        // columns. Prefixing the transport keeps row names unique across the three passes of the
        // loop.
        auto row = [&](const char* name) {
            return &QTest::newRow(qPrintable(tr + QLatin1String(": ") + QLatin1String(name)));
        };
        *row("read answered with data") << tr << int(ReadData) << 0x64 << int(MsgRead) << none
            << kAnswerTimeoutMs << int(MsgData) << int(RxOk) << fw;
        *row("unknown register nacked") << tr << int(UnknownRegister) << 0x99 << int(MsgRead)
            << none << kAnswerTimeoutMs << int(MsgNack) << int(RxOk) << none;
        *row("write acknowledged") << tr << int(WriteAck) << 0x70 << int(MsgWrite) << written
            << kAnswerTimeoutMs << int(MsgAck) << int(RxOk) << none;
        *row("reply in delayed chunks") << tr << int(Chunked) << 0x64 << int(MsgRead) << none
            << kAnswerTimeoutMs << int(MsgData) << int(RxOk) << fw;
        *row("noise before the start byte") << tr << int(Noise) << 0x64 << int(MsgRead) << none
            << kAnswerTimeoutMs << int(MsgData) << int(RxOk) << fw;
        *row("bad crc") << tr << int(BadCrc) << 0x64 << int(MsgRead) << none
            << kAnswerTimeoutMs << int(MsgLocalError) << int(RxCrcError) << none;
        *row("reply to another master") << tr << int(WrongMaster) << 0x64 << int(MsgRead)
            << none << kAnswerTimeoutMs << int(MsgLocalError) << int(RxSync) << none;
        *row("silence") << tr << int(Silence) << 0x64 << int(MsgRead) << none
            << kSilenceTimeoutMs << int(MsgLocalError) << int(RxTimeout) << none;
    }
}

void TestKVBusLink::replyOutcomes()
{
    QFETCH(QString, transport);
    QFETCH(int, scenario);
    QFETCH(int, reg);
    QFETCH(int, requestType);
    QFETCH(QByteArray, requestData);
    QFETCH(int, timeoutMs);
    QFETCH(int, msgType);
    QFETCH(int, state);
    QFETCH(QByteArray, data);

    // The behaviour is installed on the requested register of device 1 before the pipe is opened
    // and the request is sent. The default case leaves the standard answer in place.
    switch (Scenario(scenario)) {
    case Chunked:
        m_dev1->setBehaviour(quint8(reg), SimBehaviour::chunked({1, 3, 2}, {40, 25}));
        break;
    case Noise:
        m_dev1->setBehaviour(quint8(reg), SimBehaviour::withNoise());
        break;
    case BadCrc:
        m_dev1->setBehaviour(quint8(reg), SimBehaviour::withBadCrc());
        break;
    case WrongMaster:
        m_dev1->setBehaviour(quint8(reg), SimBehaviour::toWrongDestination());
        break;
    case Silence:
        m_dev1->setBehaviour(quint8(reg), SimBehaviour::silence());
        break;
    default:
        break;
    }

    std::unique_ptr<KVPipe> pipe = openLink(transport);
    QVERIFY(pipe);
    auto* service = new KVMsgService(pipe.get(), pipe.get());
    QSignalSpy status(service, &KVMsgService::sigReceiverStatus);
    // Counts separate arrivals of bytes on the pipe. The chunked row uses it to show that the
    // reply came in more than one read.
    QSignalSpy rxReady(pipe.get(), &KVPipe::sigRxBytesReady);

    // Times the request from sending to its report. Only the silence row checks the result.
    QElapsedTimer clock;
    clock.start();
    service->slotSendMessage(false, timeoutMs, 1, quint8(reg), quint8(requestType), requestData,
                             42);
    // The margin of 3000 ms on top of the request's own time-out lets a late report still be
    // counted before the wait fails.
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 1, timeoutMs + 3000);
    const qint64 elapsed = clock.elapsed();

    const Outcome o = outcomeAt(status, 0);
    QCOMPARE(int(o.deviceId), 1);
    QCOMPARE(o.registerId, quint8(reg));
    QCOMPARE(int(o.msgType), msgType);
    QCOMPARE(int(o.state), state);
    QCOMPARE(o.data, data);
    QCOMPARE(o.index, quint32(42));

    const QList<SimFrameRecord> frames = m_runner->bus()->frames();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(int(frames.first().type), requestType);
    QCOMPARE(frames.first().data, requestData);
    // The simulator marks a frame as answered in every scenario except silence. Corrupted or
    // misdirected replies still count as answered.
    QCOMPARE(frames.first().answered, scenario != Silence);

    // A write must really change the register, not just be acknowledged.
    if (scenario == WriteAck)
        QCOMPARE(m_dev1->registerValue(0x70), requestData);
    if (scenario == Chunked) // the reply really arrived in pieces
        QVERIFY2(rxReady.count() >= 2, qPrintable(QString::number(rxReady.count())));
    // Allows 5 ms of timer slack. With a 150 ms time-out the report must come no sooner than 145
    // ms after sending.
    if (scenario == Silence)
        QVERIFY2(elapsed >= timeoutMs - 5, qPrintable(QString::number(elapsed)));

    // The outcome is final: nothing more is reported for this request.
    QTest::qWait(50);
    // After a further 50 ms the count must still be one, which catches a late second report, for
    // example a time-out after a reply.
    QCOMPARE(status.count(), 1);
    delete service;
}

void TestKVBusLink::trafficReport_data()
{
    addTransportRows();
}

// Two answered reads, one reply with a bad CRC and one unanswered read, summed over the reports
// that follow: the report cuts the counts at whole seconds, so the traffic may be spread over
// two reports.
void TestKVBusLink::trafficReport()
{
    QFETCH(QString, transport);
    // Reads of 0x62 get a reply with a bad CRC, and reads of 0x6B get no reply at all.
    m_dev1->setBehaviour(0x62, SimBehaviour::withBadCrc());
    m_dev1->setBehaviour(0x6B, SimBehaviour::silence());

    std::unique_ptr<KVPipe> pipe = openLink(transport);
    QVERIFY(pipe);
    auto* service = new KVMsgService(pipe.get(), pipe.get());
    QSignalSpy status(service, &KVMsgService::sigReceiverStatus);
    QSignalSpy report(service, &KVMsgService::sigMessageServiceReport);

    struct Step {
        quint8 reg;
        int timeoutMs;
    };
    const Step steps[] = {{0x61, kAnswerTimeoutMs},
                          {0x64, kAnswerTimeoutMs},
                          {0x62, kAnswerTimeoutMs},
                          {0x6B, kSilenceTimeoutMs}};
    // Each request waits for its own report before the next is sent, so the four go out one at a
    // time and take the master addresses in turn.
    for (const Step& s : steps) {
        const int before = status.count();
        service->slotSendMessage(false, s.timeoutMs, 1, s.reg, MsgRead, QByteArray(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(status.count(), before + 1, s.timeoutMs + 3000);
    }
    // Wait for the first report that covers the end of the traffic.
    const int reportsSoFar = report.count();
    // Waits for a report that is newer than the traffic, so that the sums below include every
    // count.
    QTRY_VERIFY_WITH_TIMEOUT(report.count() > reportsSoFar, 3000);

    // Adds up the nine fields of every report since the service was created.
    int sums[9] = {};
    for (const QList<QVariant>& args : qAsConst(report)) {
        for (int i = 0; i < 9; ++i)
            sums[i] += args.at(i).toInt();
    }

    // Bytes as the simulator saw them and as it answered them (masters 0xFA..0xFD in turn).
    const QList<SimFrameRecord> frames = m_runner->bus()->frames();
    QCOMPARE(frames.size(), 4);
    int bytesSent = 0;
    for (const SimFrameRecord& f : frames)
        bytesSent += f.raw.size();
    // The replies are rebuilt with SimFrame::encode for masters 0xFA, 0xFB and 0xFC. The bytes of
    // the bad-CRC reply are counted even though the reply itself is rejected. The silent request
    // adds nothing.
    const int bytesReceived =
        SimFrame::encode(0xFA, 1, MsgData, 0x61, m_dev1->registerValue(0x61)).size()
        + SimFrame::encode(0xFB, 1, MsgData, 0x64, m_dev1->registerValue(0x64)).size()
        + SimFrame::encode(0xFC, 1, MsgData, 0x62, m_dev1->registerValue(0x62), 0x0001).size();

    QCOMPARE(sums[0], 4);             // telegrams sent
    QCOMPARE(sums[1], 2);             // telegrams received (accepted replies only)
    QCOMPARE(sums[2], bytesSent);     // bytes sent
    QCOMPARE(sums[3], bytesReceived); // bytes received
    QCOMPARE(sums[4], 1);             // time-outs
    QCOMPARE(sums[5], 1);             // crc errors
    // The remaining three counters stay zero for this traffic.
    QCOMPARE(sums[6], 0);
    QCOMPARE(sums[7], 0);
    QCOMPARE(sums[8], 0);

    // A second without traffic reports nine zeros.
    const int quietFrom = report.count();
    QTRY_VERIFY_WITH_TIMEOUT(report.count() > quietFrom, 3000);
    // The newest report covers a second with no traffic.
    const QList<QVariant> quiet = report.last();
    for (int i = 0; i < 9; ++i)
        QCOMPARE(quiet.at(i).toInt(), 0);
    delete service;
}

// Runs the test object with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestKVBusLink)
#include "tst_kvbuslink.moc"
