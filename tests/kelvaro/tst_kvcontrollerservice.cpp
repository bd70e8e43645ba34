// Port controller against the simulator: device analysis and polling, the register service
// with its retries and read-backs, and the fair choice of devices.
#include "controllerfixture.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "simbus.h"
#include "simdevice.h"

#include <QtTest>

#include <chrono>

Q_DECLARE_METATYPE(SimBehaviour)

namespace {

// Results a register reports, collected in the test's thread.
struct RegisterResults : QObject {
    struct Read {
        RegGetStatusTypes status;
        QByteArray data;
        quint32 index;
        bool requested;
    };
    struct Write {
        RegSetStatusTypes status;
        QByteArray data;
        quint32 index;
    };
    QList<Read> reads;
    QList<Write> writes;
    QStringList order;

    explicit RegisterResults(KVRegister* reg)
    {
        connect(reg, &KVRegister::sigRegisterRead, this,
                [this](KVRegister*, RegGetStatusTypes s, RegDataTypes, QByteArray d, quint32 i, bool r) {
                    reads.append({ s, d, i, r });
                    order.append(QStringLiteral("read"));
                },
                Qt::QueuedConnection);
        connect(reg, &KVRegister::sigRegisterWrite, this,
                [this](KVRegister*, RegSetStatusTypes s, QByteArray d, quint32 i, quint8) {
                    writes.append({ s, d, i });
                    order.append(QStringLiteral("write"));
                },
                Qt::QueuedConnection);
    }
};

QList<SimFrameRecord> framesTo(SimBus* bus, int address, int registerId = -1)
{
    QList<SimFrameRecord> out;
    for (const SimFrameRecord& f : bus->frames()) {
        if (f.destination == address && (registerId < 0 || f.registerId == registerId))
            out.append(f);
    }
    return out;
}

QList<int> registerIds(const QList<SimFrameRecord>& frames)
{
    QList<int> out;
    for (const SimFrameRecord& f : frames)
        out.append(f.registerId);
    return out;
}

// Runs f in the controller's thread and waits for it.
template <typename F> void inPortThread(KVController* c, F&& f)
{
    QMetaObject::invokeMethod(c, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

// When the controller handed each frame to its port, on the monotonic clock, from its "TX:"
// trace lines, taken in the port thread as they are emitted. Such a time is the controller's
// own: the simulator's receive times also hold how long its thread waited to read, which on a
// busy machine can be tens of milliseconds. Declared before the fixture, so that it outlives
// the controller.
class SendTimes
{
public:
    struct Sent {
        qint64 ns;
        QString frame; // as traced, "0Dh 01h FAh ..."
    };

    void watch(KVController* c)
    {
        QObject::connect(c, &KVController::sigKelvaroMessageData, c,
                         [this](QString, QString text, QString data) {
                             if (text != QLatin1String("TX:"))
                                 return;
                             const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::steady_clock::now().time_since_epoch())
                                                   .count();
                             QMutexLocker locker(&m_mutex);
                             m_sent.append({ ns, data });
                         },
                         Qt::DirectConnection);
    }

    // The send times of the requests to one register of one device.
    QList<qint64> to(int address, int registerId) const
    {
        const QString head = QStringLiteral("0Dh %1h ").arg(address, 2, 16, QLatin1Char('0')).toUpper();
        const QString reg = QStringLiteral("%1h").arg(registerId, 2, 16, QLatin1Char('0')).toUpper();
        QList<qint64> out;
        QMutexLocker locker(&m_mutex);
        for (const Sent& s : m_sent) {
            // Start byte, destination, master, message type, register (none stuffed here).
            const QStringList bytes = s.frame.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (s.frame.startsWith(head, Qt::CaseInsensitive) && bytes.size() > 4
                && bytes.at(4).compare(reg, Qt::CaseInsensitive) == 0)
                out.append(s.ns);
        }
        return out;
    }

private:
    mutable QMutex m_mutex;
    QList<Sent> m_sent;
};

// A fixture with a port whose scan covers the given addresses only.
void scanOnly(ControllerFixture& fx, quint8 first, quint8 last)
{
    fx.handler()->SetAdvancedSettingsEnabled(true);
    fx.handler()->SetSpecificScanRangeStatus(true);
    fx.handler()->SetSpecificScanRange(first, last);
}

// The ports' response time-out. The tests here count requests, retries and error counters,
// so no request may time out unless the module is told to stay silent: the simulator runs in a
// thread of this process, which a busy machine can leave waiting for tens of milliseconds. The
// time-outs the tests provoke cost this long each.
constexpr int kPortTimeoutMs = 250;

// Opens a pty port with a 0x71 module at address 1 and waits until it is analysed.
KVDevice* startWithDevice(ControllerFixture& fx, const QString& transport = QStringLiteral("pty"))
{
    scanOnly(fx, 1, 1);
    fx.bus()->addDevice(1, 0x0071)->addStandardRegisters();
    const QString port = transport == QLatin1String("tcp") ? fx.addTcpPort(kPortTimeoutMs)
        : transport == QLatin1String("udp")                ? fx.addUdpPort(kPortTimeoutMs)
                                                           : fx.addPtyPort(kPortTimeoutMs);
    KVController* c = fx.start(port);
    if (!QTest::qWaitFor([&] { return fx.log().contains("mode 1 2>3"); }, HALVIO_TEST_WAIT_MS))
        return nullptr;
    return c->deviceGet(1);
}

// A plug-in register on the device, not polled, serviced only when asked.
KVRegister* createRegister(KVController* c, KVDevice* device, quint8 id)
{
    KVRegister* reg = nullptr;
    inPortThread(c, [&] { reg = device->registerCreate(id, PriorityLow, RegDataRaw, false); });
    return reg;
}

const QList<int> kAnalysis{ 0x61, 0x6D, 0xFF, 0x6B, 0x62, 0x66, 0x67, 0x63, 0x64, 0x65,
                            0x6E, 0x8D, 0x68, 0x8E, 0x84, 0x85, 0x86, 0x88, 0x89, 0x8A };

} // namespace

class TestKVControllerService : public QObject
{
    Q_OBJECT

private slots:
    void analysisThenPolling_data();
    void analysisThenPolling();
    void loopRestsAfterEachOutcome_data();
    void loopRestsAfterEachOutcome();
    void traceReachesPortListeners();
    void badRepliesRetriedOnBudget_data();
    void badRepliesRetriedOnBudget();
    void ignoredTimeoutsRetryWithoutCounting();
    void nackAsBusyRead();
    void busyDeviceKeepsReportingStatus();
    void writeFromOtherThreadIsReadBack_data();
    void writeFromOtherThreadIsReadBack();
    void writeResultsAndReadBacks_data();
    void writeResultsAndReadBacks();
    void indexRegisterWritesIndexFirst();
    void indexWriteNackedEndsQueuedWrite();
    void urgentListServesForeignRegisters();
    void devicesServicedInTurn();
    void failedRegisterKeepsItsResultWhenDeviceAlreadyWaits();
};

void TestKVControllerService::analysisThenPolling_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("pty") << QStringLiteral("pty");
    QTest::newRow("tcp") << QStringLiteral("tcp");
    QTest::newRow("udp") << QStringLiteral("udp");
}

void TestKVControllerService::analysisThenPolling()
{
    QFETCH(QString, transport);
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx, transport);
    QVERIFY(device);
    QCOMPARE(fx.log().withPrefix("mode"), QStringList({ "mode 1 1>2", "mode 1 2>3" }));

    const int cycles = 3;
    // High list 0x66, 0x67 (0xFF answered nack and is gone); three low slots per cycle.
    const QList<int> low{ 0x62, 0x63, 0x64, 0x65, 0x68, 0x6B, 0x6D, 0x6E, 0x8D };
    QList<int> polling;
    int lowPos = 0;
    for (int i = 0; i < cycles * 3; ++i) {
        polling << 0x66 << 0x67;
        for (int s = 0; s < 3; ++s)
            polling << low.at(lowPos++ % low.size());
    }
    const int needed = 1 + kAnalysis.size() + polling.size();
    QTRY_VERIFY(fx.bus()->frameCount() >= needed);

    const QList<int> ids = registerIds(framesTo(fx.bus(), 1));
    QCOMPARE(ids.first(), 0x61); // the scan's query
    QCOMPARE(ids.mid(1, kAnalysis.size()), kAnalysis);
    QCOMPARE(ids.mid(1 + kAnalysis.size(), polling.size()), polling);
    // Registers the module does not have are never asked again.
    for (int nacked : { 0xFF, 0x8E, 0x84, 0x85, 0x86, 0x88, 0x89, 0x8A })
        QCOMPARE(ids.count(nacked), 1);
    QCOMPARE(device->deviceFirmwareVersion(), quint16(300));
    QCOMPARE(device->deviceModuleSerialNumber(), QStringLiteral("SIM00001"));
    QCOMPARE(device->timeoutCount(), quint64(0));
}

void TestKVControllerService::loopRestsAfterEachOutcome_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<bool>("silent");
    QTest::newRow("pty") << QStringLiteral("pty") << false;
    QTest::newRow("tcp") << QStringLiteral("tcp") << false;
    QTest::newRow("udp") << QStringLiteral("udp") << false;
    QTest::newRow("tcp time-outs") << QStringLiteral("tcp") << true;
}

void TestKVControllerService::loopRestsAfterEachOutcome()
{
    QFETCH(QString, transport);
    QFETCH(bool, silent);
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx, transport);
    QVERIFY(device);
    auto sim = fx.bus()->device(1);
    if (silent) {
        // A polled register that never answers: every request of it ends in a time-out.
        sim->setRegister(0x40, QByteArray::fromHex("01"));
        sim->setBehaviour(0x40, SimBehaviour::silence(1000));
        KVRegister* reg = nullptr;
        inPortThread(fx.controller(),
                     [&] { reg = device->registerCreate(0x40, PriorityHigh, RegDataRaw, true); });
        QVERIFY(reg);
        QTRY_VERIFY(device->timeoutCount() >= 3);
    }
    const int first = fx.bus()->frameCount();
    QTRY_VERIFY(fx.bus()->frameCount() >= first + 40);

    // One request at a time, and the next one only after the loop has rested 1 ms after the
    // reply or time-out of the previous one: never two requests less than 1 ms apart. Over TCP
    // this also holds after a time-out only when the request after an unanswered one is not
    // held back until the device acknowledges the unanswered one.
    const QList<SimFrameRecord> frames = fx.bus()->frames().mid(first);
    for (int i = 1; i < frames.size(); ++i) {
        const qint64 gap = frames.at(i).receivedNs - frames.at(i - 1).receivedNs;
        QVERIFY2(gap >= 1000 * 1000, qPrintable(QStringLiteral("request %1: %2 ns").arg(i).arg(gap)));
    }
    if (silent)
        QVERIFY(registerIds(frames).contains(0x40));
}

void TestKVControllerService::traceReachesPortListeners()
{
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx, QStringLiteral("tcp"));
    QVERIFY(device);
    // Listening from another thread, after the port was opened: the lines of the frames sent
    // and received from now on reach the listener.
    QStringList texts;
    QStringList data;
    QObject sink; // goes first, and with it any line still queued for it
    connect(fx.controller(), &KVController::sigKelvaroMessageData, &sink,
            [&](QString, QString text, QString bytes) {
                texts << text;
                data << bytes;
            });
    QTRY_VERIFY(texts.count(QStringLiteral("TX:")) >= 3 && texts.count(QStringLiteral("RX:")) >= 3);
    const int tx = texts.indexOf(QStringLiteral("TX:"));
    QVERIFY(data.at(tx).startsWith(QStringLiteral("0Dh 01h ")));
}

void TestKVControllerService::badRepliesRetriedOnBudget_data()
{
    QTest::addColumn<SimBehaviour>("behaviour");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("counter");

    QTest::newRow("device reports crc") << SimBehaviour::crcError() << int(RegGetCRCError) << 5 << "crc";
    QTest::newRow("reply with bad crc") << SimBehaviour::withBadCrc() << int(RegGetCRCError) << 5 << "crc";
    QTest::newRow("silence") << SimBehaviour::silence() << int(RegGetTimeout) << 5 << "timeout";
    QTest::newRow("wrong destination") << SimBehaviour::toWrongDestination() << int(RegGetComError) << 5
                                       << "com";
    QTest::newRow("garbage") << SimBehaviour::withNoise(QByteArray::fromHex("0d01020a")) << int(RegGetComError)
                             << 5 << "com";
    QTest::newRow("noise before the reply") << SimBehaviour::withNoise() << int(RegGetSuccessful) << 1 << "";
    QTest::newRow("busy") << SimBehaviour::busy() << int(RegGetBusy) << 10 << "busy";
    QTest::newRow("nack") << SimBehaviour::nack() << int(RegGetNacked) << 1 << "nack";
}

void TestKVControllerService::badRepliesRetriedOnBudget()
{
    QFETCH(SimBehaviour, behaviour);
    QFETCH(int, status);
    QFETCH(int, requests);
    QFETCH(QString, counter);

    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx);
    QVERIFY(device);
    KVController* c = fx.controller();
    auto sim = fx.bus()->device(1);
    sim->setRegister(0x40, QByteArray::fromHex("abcd"));
    sim->setBehaviour(0x40, behaviour);
    KVRegister* reg = createRegister(c, device, 0x40);
    RegisterResults results(reg);
    const quint64 crc0 = device->crcCount(), timeout0 = device->timeoutCount(), com0 = device->comCount(),
                  busy0 = device->busyCount(), nack0 = device->nackCount();

    reg->setReadRequest();
    QTRY_COMPARE(results.reads.size(), 1);
    QCOMPARE(int(results.reads.first().status), status);
    QVERIFY(results.reads.first().requested);
    QCOMPARE(framesTo(fx.bus(), 1, 0x40).size(), requests);

    const QString text = QStringLiteral("Register 0x40 read");
    const quint64 failures = status == RegGetSuccessful ? 0 : quint64(requests);
    QCOMPARE(device->crcCount() - crc0, counter == "crc" ? failures : 0);
    QCOMPARE(device->timeoutCount() - timeout0, counter == "timeout" ? failures : 0);
    QCOMPARE(device->comCount() - com0, counter == "com" ? failures : 0);
    QCOMPARE(device->busyCount() - busy0, counter == "busy" ? failures : 0);
    QCOMPARE(device->nackCount() - nack0, counter == "nack" ? failures : 0);
    if (counter == "crc")
        QCOMPARE(device->crcMessage(), text);
    else if (counter == "timeout")
        QCOMPARE(device->timeoutMessage(), text);
    else if (counter == "com")
        QCOMPARE(device->comMessage(), text);
    else if (counter == "busy")
        QCOMPARE(device->busyMessage(), text);
    else if (counter == "nack")
        QCOMPARE(device->nackMessage(), text);

    // No more requests for it, and polling goes on.
    const int before = fx.bus()->frameCount();
    QTRY_VERIFY(fx.bus()->frameCount() > before + 10);
    QCOMPARE(framesTo(fx.bus(), 1, 0x40).size(), requests);
    QCOMPARE(results.reads.size(), 1);
    QVERIFY(c->opened);
}

void TestKVControllerService::ignoredTimeoutsRetryWithoutCounting()
{
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx);
    QVERIFY(device);
    auto sim = fx.bus()->device(1);
    sim->setRegister(0x40, QByteArray::fromHex("01"));
    sim->setBehaviour(0x40, SimBehaviour::silence(8));
    KVRegister* reg = createRegister(fx.controller(), device, 0x40);
    reg->setIgnoreTimeout(true);
    RegisterResults results(reg);

    reg->setReadRequest();
    // Eight time-outs, then the answer.
    QTRY_COMPARE(results.reads.size(), 1);
    QCOMPARE(int(results.reads.first().status), int(RegGetSuccessful));
    QCOMPARE(results.reads.first().data, QByteArray::fromHex("01"));
    QCOMPARE(framesTo(fx.bus(), 1, 0x40).size(), 9);
    QCOMPARE(device->timeoutCount(), quint64(0));
}

void TestKVControllerService::nackAsBusyRead()
{
    SendTimes sends;
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx);
    QVERIFY(device);
    auto sim = fx.bus()->device(1);
    sim->setRegister(0x40, QByteArray::fromHex("01"));
    sim->setBehaviour(0x40, SimBehaviour::nack(3));
    KVRegister* reg = createRegister(fx.controller(), device, 0x40);
    reg->setTreatNackAsBusy(true);
    RegisterResults results(reg);
    sends.watch(fx.controller());
    const quint64 nack0 = device->nackCount();

    reg->setReadRequest();
    QTRY_COMPARE(results.reads.size(), 1);
    QCOMPARE(int(results.reads.first().status), int(RegGetSuccessful));
    QCOMPARE(framesTo(fx.bus(), 1, 0x40).size(), 4);
    QCOMPARE(device->busyCount(), quint64(3));
    QCOMPARE(device->busyMessage(), QStringLiteral("Register 0x40 read"));
    QCOMPARE(device->nackCount(), nack0);
    // Busy retries keep their distance from each other: the controller sends them at least
    // 100 ms apart (retries without spacing would be about 1 ms apart). The first retry may
    // leave at once: the port had no busy retry for long.
    const QList<qint64> sent = sends.to(1, 0x40);
    QCOMPARE(sent.size(), 4);
    for (int i = 2; i < sent.size(); ++i) {
        const qint64 gapNs = sent.at(i) - sent.at(i - 1);
        QVERIFY2(gapNs >= 100 * 1000 * 1000, qPrintable(QString::number(gapNs)));
    }
}

void TestKVControllerService::busyDeviceKeepsReportingStatus()
{
    // A write the module answers busy eight times: while its retries wait out their spacing, the
    // device's own polling goes on, so a change of its status bits and error code shows at
    // once; only the busy register waits.
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx);
    QVERIFY(device);
    auto sim = fx.bus()->device(1);
    sim->setRegister(0x40, QByteArray::fromHex("00"));
    sim->setBehaviour(0x40, SimBehaviour::busy(8));
    KVRegister* reg = createRegister(fx.controller(), device, 0x40);
    RegisterResults results(reg);
    QCOMPARE(device->deviceStatusBits(), quint32(0));
    QCOMPARE(device->deviceErrorCode(), quint16(0));

    QVERIFY(reg->setWriteContent(QByteArray::fromHex("1234")));
    QTRY_VERIFY(framesTo(fx.bus(), 1, 0x40).size() >= 2);
    sim->setRegister(0x66, QByteArray::fromHex("05000080"));
    sim->setRegister(0x67, QByteArray::fromHex("2A00"));
    // Well within the 600 ms the remaining busy retries take.
    QTRY_VERIFY_WITH_TIMEOUT(device->deviceStatusBits() == 0x80000005u && device->deviceErrorCode() == 0x2A,
                             250);
    QVERIFY(reg->hasWriteContent());
    QVERIFY(results.writes.isEmpty());

    QTRY_COMPARE(results.order, QStringList({ "write", "read" }));
    QCOMPARE(int(results.writes.first().status), int(RegSetSuccessful));
    QCOMPARE(sim->registerValue(0x40), QByteArray::fromHex("1234"));
    QCOMPARE(device->busyCount(), quint64(8));

    // The busy register kept its distance (allowing for delivery jitter, see nackAsBusyRead);
    // the device's polling went on between each two of its retries, and read status and error
    // code meanwhile. How many polls fit into one pause depends on how fast the module answers
    // (on a busy machine the simulator answers slowly), so a pause need not hold a whole cycle.
    const QList<SimFrameRecord> frames = fx.bus()->frames();
    QList<int> writes;
    for (int i = 0; i < frames.size(); ++i) {
        if (frames.at(i).destination == 1 && frames.at(i).registerId == 0x40 && frames.at(i).type == 5)
            writes.append(i);
    }
    QCOMPARE(writes.size(), 9);
    // The first retry may leave at once: the port had no busy retry for long.
    QSet<int> polledInPauses;
    for (int w = 2; w < writes.size(); ++w) {
        const qint64 gapNs = frames.at(writes.at(w)).receivedNs - frames.at(writes.at(w - 1)).receivedNs;
        QVERIFY2(gapNs >= 70 * 1000 * 1000, qPrintable(QString::number(gapNs)));
        QSet<int> polled;
        for (int i = writes.at(w - 1) + 1; i < writes.at(w); ++i)
            polled.insert(frames.at(i).registerId);
        QVERIFY2(!polled.isEmpty() && !polled.contains(0x40), qPrintable(QString::number(w)));
        polledInPauses += polled;
    }
    QVERIFY(polledInPauses.contains(0x66) && polledInPauses.contains(0x67));
}

void TestKVControllerService::writeFromOtherThreadIsReadBack_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("pty") << QStringLiteral("pty");
    QTest::newRow("tcp") << QStringLiteral("tcp");
    QTest::newRow("udp") << QStringLiteral("udp");
}

void TestKVControllerService::writeFromOtherThreadIsReadBack()
{
    QFETCH(QString, transport);
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx, transport);
    QVERIFY(device);
    fx.bus()->device(1)->setRegister(0x40, QByteArray::fromHex("00"));
    KVRegister* reg = createRegister(fx.controller(), device, 0x40);
    RegisterResults results(reg);

    // From this (the test's) thread, as a plug-in would.
    QVERIFY(reg->setWriteContent(QByteArray::fromHex("1234")));
    QTRY_COMPARE(results.order, QStringList({ "write", "read" }));
    QCOMPARE(int(results.writes.first().status), int(RegSetSuccessful));
    QCOMPARE(results.writes.first().data, QByteArray::fromHex("1234"));
    QCOMPARE(int(results.reads.first().status), int(RegGetSuccessful));
    QCOMPARE(results.reads.first().data, QByteArray::fromHex("1234"));
    QVERIFY(results.reads.first().requested);
    QVERIFY(!reg->hasWriteContent());
    QCOMPARE(fx.bus()->device(1)->registerValue(0x40), QByteArray::fromHex("1234"));

    const QList<SimFrameRecord> frames = framesTo(fx.bus(), 1, 0x40);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(int(frames.at(0).type), 5);
    QCOMPARE(frames.at(0).data, QByteArray::fromHex("1234"));
    QCOMPARE(int(frames.at(1).type), 4);

    // A read request from this thread reports even an unchanged value.
    reg->setReadRequest();
    QTRY_COMPARE(results.reads.size(), 2);
    QCOMPARE(results.reads.at(1).data, QByteArray::fromHex("1234"));
    QVERIFY(results.reads.at(1).requested);
}

void TestKVControllerService::writeResultsAndReadBacks_data()
{
    QTest::addColumn<SimBehaviour>("behaviour");
    QTest::addColumn<bool>("ignoreReadAfterWrite");
    QTest::addColumn<bool>("nackAsBusy");
    QTest::addColumn<int>("writeStatus");
    QTest::addColumn<QList<int>>("types"); // message types sent to the register, in order

    QTest::newRow("ok") << SimBehaviour::answer() << false << false << int(RegSetSuccessful) << QList<int>{ 5, 4 };
    QTest::newRow("ok, no read-back") << SimBehaviour::answer() << true << false << int(RegSetSuccessful)
                                      << QList<int>{ 5 };
    QTest::newRow("nacked") << SimBehaviour::nack(1) << false << false << int(RegSetNacked) << QList<int>{ 5, 4 };
    // Each nack taken as busy is read back; the write stays queued and goes again.
    QTest::newRow("nack as busy") << SimBehaviour::nack(1) << false << true << int(RegSetSuccessful)
                                  << QList<int>{ 5, 4, 5, 4 };
    QTest::newRow("timeout") << SimBehaviour::silence() << false << false << int(RegSetTimeout)
                             << QList<int>{ 5, 5, 5, 5, 5 };
}

void TestKVControllerService::writeResultsAndReadBacks()
{
    QFETCH(SimBehaviour, behaviour);
    QFETCH(bool, ignoreReadAfterWrite);
    QFETCH(bool, nackAsBusy);
    QFETCH(int, writeStatus);
    QFETCH(QList<int>, types);

    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx);
    QVERIFY(device);
    auto sim = fx.bus()->device(1);
    sim->setRegister(0x40, QByteArray::fromHex("00"));
    sim->setBehaviour(0x40, behaviour);
    KVRegister* reg = createRegister(fx.controller(), device, 0x40);
    reg->setIgnoreReadAfterWrite(ignoreReadAfterWrite);
    reg->setTreatNackAsBusy(nackAsBusy);
    RegisterResults results(reg);

    QVERIFY(reg->setWriteContent(QByteArray::fromHex("55")));
    QTRY_COMPARE(results.writes.size(), 1);
    QCOMPARE(int(results.writes.first().status), writeStatus);
    QTRY_COMPARE(framesTo(fx.bus(), 1, 0x40).size(), types.size());
    QTest::qWait(300);
    QList<int> sent;
    for (const SimFrameRecord& f : framesTo(fx.bus(), 1, 0x40))
        sent.append(f.type);
    QCOMPARE(sent, types);
    QVERIFY(!reg->hasWriteContent());
    if (nackAsBusy)
        QCOMPARE(device->busyMessage(), QStringLiteral("Register 0x40 (nack as busy) write"));
}

void TestKVControllerService::indexRegisterWritesIndexFirst()
{
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx);
    QVERIFY(device);
    fx.bus()->device(1)->setRegister(0x40, QByteArray::fromHex("aa"));
    KVRegister* reg = createRegister(fx.controller(), device, 0x40);
    reg->setIsIndex(true, false, false, 3, 3, 1);
    RegisterResults results(reg);

    reg->setReadRequest();
    QTRY_VERIFY(!results.reads.isEmpty());
    QCOMPARE(results.reads.first().index, quint32(3));
    QVERIFY(reg->setWriteContent(QByteArray::fromHex("77"), RegWritePlain, 7));
    QTRY_VERIFY(!results.writes.isEmpty());
    QTRY_VERIFY(results.reads.size() >= 2);
    QCOMPARE(results.writes.first().index, quint32(7));
    QCOMPARE(results.reads.last().index, quint32(7));

    QList<QPair<int, QByteArray>> sent;
    for (const SimFrameRecord& f : framesTo(fx.bus(), 1)) {
        if (f.registerId == 0x40 || f.registerId == 0x8F)
            sent.append({ f.registerId, f.data });
    }
    const QList<QPair<int, QByteArray>> expected{
        { 0x8F, QByteArray::fromHex("03000000") }, { 0x40, QByteArray() },
        { 0x8F, QByteArray::fromHex("07000000") }, { 0x40, QByteArray::fromHex("77") },
        { 0x8F, QByteArray::fromHex("07000000") }, { 0x40, QByteArray() },
    };
    QCOMPARE(sent.mid(0, expected.size()), expected);
}

void TestKVControllerService::indexWriteNackedEndsQueuedWrite()
{
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx);
    QVERIFY(device);
    auto sim = fx.bus()->device(1);
    sim->setBehaviour(0x8F, SimBehaviour::nack());
    KVRegister* reg = createRegister(fx.controller(), device, 0x40);
    reg->setIsIndex(true, false, false, 0, 0, 1);
    RegisterResults results(reg);

    QVERIFY(reg->setWriteContent(QByteArray::fromHex("77"), RegWritePlain, 9));
    QTRY_COMPARE(results.writes.size(), 1);
    QCOMPARE(int(results.writes.first().status), int(RegSetNacked));
    QCOMPARE(results.writes.first().data, QByteArray::fromHex("09000000"));
    QCOMPARE(results.writes.first().index, quint32(0));
    QVERIFY(!reg->hasWriteContent());
    QTest::qWait(100);
    QCOMPARE(framesTo(fx.bus(), 1, 0x40).size(), 0);
    QCOMPARE(device->nackMessage(), QStringLiteral("Register 0x40.(Wr 0x8F) write"));
}

void TestKVControllerService::urgentListServesForeignRegisters()
{
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx);
    QVERIFY(device);
    KVController* c = fx.controller();
    // A temporary register as the facade's blocking calls make it: no parent, moved into the
    // port thread, put on the urgent list from this thread.
    auto* tmp = new KVRegister(1, 0x65, PriorityLow, RegDataRaw);
    tmp->setReadRequest();
    RegisterResults results(tmp);
    tmp->moveToThread(fx.portThread());
    // A dead entry first: it is consumed and passed over.
    auto* dead = new KVRegister(1, 0x64, PriorityLow, RegDataRaw);
    c->readWriteRegsAppend(dead);
    delete dead;
    c->readWriteRegsAppend(tmp);

    QTRY_COMPARE(results.reads.size(), 1);
    QCOMPARE(int(results.reads.first().status), int(RegGetSuccessful));
    QCOMPARE(results.reads.first().data, fx.bus()->device(1)->registerValue(0x65));
    tmp->deleteLater();
}

void TestKVControllerService::devicesServicedInTurn()
{
    ControllerFixture fx;
    scanOnly(fx, 1, 3);
    for (quint8 a : { 1, 2, 3 })
        fx.bus()->addDevice(a, 0x0062)->addStandardRegisters();
    KVController* c = fx.start(fx.addPtyPort(kPortTimeoutMs));
    QTRY_VERIFY(fx.log().contains("mode 1 2>3") && fx.log().contains("mode 2 2>3")
                && fx.log().contains("mode 3 2>3"));

    int mark = fx.bus()->frameCount();
    QTRY_VERIFY(fx.bus()->frameCount() >= mark + 30);
    QList<int> order;
    for (const SimFrameRecord& f : fx.bus()->frames().mid(mark, 30))
        order.append(f.destination);
    for (int i = 3; i < order.size(); ++i)
        QCOMPARE(order.at(i), order.at(i - 3));
    QCOMPARE(QSet<int>(order.begin(), order.end()), QSet<int>({ 1, 2, 3 }));

    // A disabled device is passed over.
    c->deviceGet(2)->deviceSetEnabled(false);
    QTest::qWait(50);
    mark = fx.bus()->frameCount();
    QTRY_VERIFY(fx.bus()->frameCount() >= mark + 20);
    order.clear();
    for (const SimFrameRecord& f : fx.bus()->frames().mid(mark, 20))
        order.append(f.destination);
    QVERIFY(!order.contains(2));
    for (int i = 1; i < order.size(); ++i)
        QVERIFY(order.at(i) != order.at(i - 1));
}

void TestKVControllerService::failedRegisterKeepsItsResultWhenDeviceAlreadyWaits()
{
    ControllerFixture fx;
    KVDevice* device = startWithDevice(fx);
    QVERIFY(device);
    KVController* c = fx.controller();
    auto sim = fx.bus()->device(1);
    sim->setRegister(0x40, QByteArray::fromHex("01"));
    sim->setRegister(0x41, QByteArray::fromHex("02"));
    sim->setBehaviour(0x40, SimBehaviour::crcError());
    sim->setBehaviour(0x41, SimBehaviour::crcError());
    KVRegister* first = createRegister(c, device, 0x40);
    KVRegister* second = createRegister(c, device, 0x41);
    RegisterResults firstResults(first);
    RegisterResults secondResults(second);

    // Both through the urgent list, so the second is serviced while the first waits for its
    // retry in the CRC list.
    inPortThread(c, [&] {
        first->setReadRequest();
        second->setReadRequest();
        c->readWriteRegsAppend(first);
        c->readWriteRegsAppend(second);
    });
    QTRY_COMPARE(firstResults.reads.size(), 1);
    QTRY_COMPARE(secondResults.reads.size(), 1);
    QCOMPARE(int(firstResults.reads.first().status), int(RegGetCRCError));
    // The second gets its real status rather than nothing.
    QCOMPARE(int(secondResults.reads.first().status), int(RegGetCRCError));
}

QTEST_GUILESS_MAIN(TestKVControllerService)
#include "tst_kvcontrollerservice.moc"
