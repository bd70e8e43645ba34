// Port controller against the simulator: opening and closing, the device registry and the bus
// scan, over a pseudo-terminal and loop-back TCP and UDP.
#include "controllerfixture.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "simbus.h"
#include "simdevice.h"

#include <QtTest>

#include <algorithm>

namespace {

QList<int> destinations(const QList<SimFrameRecord>& frames)
{
    QList<int> out;
    for (const SimFrameRecord& f : frames)
        out.append(f.destination);
    return out;
}

// Every address asked twice, in order.
QList<int> twice(const QList<int>& addresses)
{
    QList<int> out;
    for (int a : addresses)
        out << a << a;
    return out;
}

QList<int> range(int first, int last)
{
    QList<int> out;
    for (int a = first; a <= last; ++a)
        out.append(a);
    return out;
}

// The response time-out of ports whose devices are expected to answer: the simulator answers
// from a thread of this process, which a busy machine may hold up for a good while, and a scan
// query that times out twice loses its device. Tests of what silence leads to keep 20 ms.
constexpr int kAnswerTimeoutMs = 250;

QString addPort(ControllerFixture& fx, const QString& transport, int timeoutMs = 20)
{
    if (transport == QLatin1String("pty"))
        return fx.addPtyPort(timeoutMs);
    if (transport == QLatin1String("tcp"))
        return fx.addTcpPort(timeoutMs);
    return fx.addUdpPort(timeoutMs);
}

// The destinations of the frames the controller sent, from its "TX:" trace lines, in order.
// What reached the simulator can be less: a repeat drops the rest of the previous frame that the
// device side has not read yet (on a pseudo-terminal, a frame the simulator's thread had no time
// to take).
class SentFrames : public QObject
{
public:
    explicit SentFrames(KVController* controller)
    {
        connect(controller, &KVController::sigKelvaroMessageData, this, [this](QString, QString text, QString data) {
            if (text != QLatin1String("TX:"))
                return;
            // "0Dh 80h FAh ...": the start byte, then the destination, stuffed when reserved.
            const QStringList bytes = data.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const auto byteAt = [&bytes](int i) { return bytes.value(i).chopped(1).toInt(nullptr, 16); };
            int destination = byteAt(1);
            if (destination == 0x5E)
                destination = byteAt(2) - 0x40;
            m_destinations.append(destination);
            m_frames.append(data);
        });
    }
    QList<int> destinations() const { return m_destinations; }
    // The frames as traced, "0Dh 01h FAh ...".
    QStringList frames() const { return m_frames; }

private:
    QList<int> m_destinations;
    QStringList m_frames;
};

// The addresses in order, each once however often it was asked in a row.
QList<int> visited(const QList<int>& asked)
{
    QList<int> out;
    for (int a : asked) {
        if (out.isEmpty() || out.last() != a)
            out.append(a);
    }
    return out;
}

void addTransports()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("pty") << QStringLiteral("pty");
    QTest::newRow("tcp") << QStringLiteral("tcp");
    QTest::newRow("udp") << QStringLiteral("udp");
}

} // namespace

class TestKVController : public QObject
{
    Q_OBJECT

private slots:
    void emptyBusScanThenAutoClose_data();
    void emptyBusScanThenAutoClose();
    void unknownPortFailsAndCloses();
    void scanFindsAndCreatesDevices_data();
    void scanFindsAndCreatesDevices();
    void scanProbeRepeatsAreSettable_data();
    void scanProbeRepeatsAreSettable();
    void scanProbeAt128WidensRange();
    void lateAnswerIsAskedForAgain();
    void nackedAddressIsAskedOnce();
    void picAnswerCarriesAddress_data();
    void picAnswerCarriesAddress();
    void predefinedDevicesNeedNoTraffic();
    void predefinedPicSwitchesToMasterAddress66();
    void stopBusScanAborts();
    void closeDuringScanReportsAbort();
    void registryKeepsRemovedDevices();
    void openOnOpenPortRescansInAutoModeOnly();
};

void TestKVController::emptyBusScanThenAutoClose_data()
{
    addTransports();
}

void TestKVController::emptyBusScanThenAutoClose()
{
    QFETCH(QString, transport);
    ControllerFixture fx;
    const QString port = addPort(fx, transport);
    QVERIFY(!port.isEmpty());
    KVController* c = fx.create(port);
    SentFrames sent(c);
    c->open();

    QTRY_VERIFY_WITH_TIMEOUT(fx.log().contains("closed"), 20000);
    const QStringList events = fx.log().events();
    QCOMPARE(events.first(), QStringLiteral("opening"));
    QCOMPARE(events.at(1), QStringLiteral("opened"));
    QCOMPARE(events.at(2), QStringLiteral("scanStarted"));
    QCOMPARE(events.mid(events.size() - 3), QStringList({ "scanEnded 0", "closing", "closed" }));
    QCOMPARE(fx.log().withPrefix("progress").first(), QStringLiteral("progress 128/160"));
    QCOMPARE(fx.log().withPrefix("progress").last(), QStringLiteral("progress 40/40"));
    QVERIFY(fx.log().withPrefix("found").isEmpty());

    // The probe, then 1 to 40, each asked twice for its module type. (What the controller sent:
    // on a pseudo-terminal a repeat drops the rest of a frame the simulator has not read yet.)
    QTRY_COMPARE(sent.destinations(), twice(QList<int>{ 128 } + range(1, 40)));
    const QList<SimFrameRecord> frames = fx.bus()->frames();
    QVERIFY(!frames.isEmpty());
    for (const SimFrameRecord& f : frames) {
        QCOMPARE(int(f.type), 4);
        QCOMPARE(int(f.registerId), 0x61);
        QVERIFY(f.crcOk);
        QVERIFY(f.data.isEmpty());
        QVERIFY(f.source >= 0xFA); // rotating master addresses
    }
    // The reserved byte values travel stuffed.
    QVERIFY(sent.frames().at(2 * 10).startsWith(QStringLiteral("0Dh 5Eh 4Ah ")));
    QVERIFY(sent.frames().at(2 * 13).startsWith(QStringLiteral("0Dh 5Eh 4Dh ")));
    for (const SimFrameRecord& f : frames) {
        if (f.destination == 10)
            QVERIFY(f.raw.startsWith(QByteArray::fromHex("0d5e4a")));
    }

    // The port stays closed.
    QTRY_VERIFY(!fx.controller()->opened);
    QTest::qWait(100);
    QCOMPARE(fx.bus()->frameCount(), frames.size());
}

void TestKVController::unknownPortFailsAndCloses()
{
    ControllerFixture fx;
    fx.start(QStringLiteral("NoSuchPort"));
    QTRY_VERIFY(fx.log().contains("closed"));
    QCOMPARE(fx.log().events(),
             QStringList({ "opening", "openFail NoSuchPort not found", "closing", "closed" }));
    QVERIFY(!fx.controller()->opened);
}

void TestKVController::scanFindsAndCreatesDevices_data()
{
    addTransports();
}

void TestKVController::scanFindsAndCreatesDevices()
{
    QFETCH(QString, transport);
    ControllerFixture fx;
    fx.handler()->SetAdvancedSettingsEnabled(true);
    fx.handler()->SetSpecificScanRangeStatus(true);
    fx.handler()->SetSpecificScanRange(1, 4);
    fx.bus()->addDevice(2, 0x0071)->addStandardRegisters();
    fx.bus()->addDevice(4, 0x0062)->addStandardRegisters();
    const QString port = addPort(fx, transport, kAnswerTimeoutMs);
    QVERIFY(!port.isEmpty());
    KVController* c = fx.start(port);

    QTRY_VERIFY(fx.log().contains("scanEnded 0"));
    QCOMPARE(fx.log().withPrefix("found"), QStringList({ "found 2 0071", "found 4 0062" }));
    QCOMPARE(fx.log().withPrefix("created"), QStringList({ "created 2 0071", "created 4 0062" }));
    QCOMPARE(fx.log().withPrefix("progress"),
             QStringList({ "progress 1/4", "progress 2/4", "progress 3/4", "progress 4/4" }));
    // Empty addresses twice, answering ones once; no probe with a specific range.
    QCOMPARE(destinations(fx.bus()->frames()).mid(0, 6), QList<int>({ 1, 1, 2, 3, 3, 4 }));

    QCOMPARE(c->deviceGetAllIds(), QList<quint8>({ 2, 4 }));
    QCOMPARE(c->deviceGet(2)->logStatusRepeatMs(), KVDevice::DefaultLogStatusRepeatMs);
    QVERIFY(c->deviceExists(2));
    QVERIFY(!c->deviceExists(3));
    QCOMPARE(c->deviceGetAll(0x0062).size(), 1);
    QCOMPARE(c->deviceGetAll(0x0062).first()->deviceId(), quint8(4));
    const QList<quint16> types = c->deviceGetAllTypes();
    QCOMPARE(types.size(), 255);
    QCOMPARE(types.at(2), quint16(0x0071));
    QCOMPARE(types.at(4), quint16(0x0062));
    QCOMPARE(types.count(0), 253);
    // The port stays open and services its devices.
    QTest::qWait(100);
    QVERIFY(c->opened);
}

void TestKVController::scanProbeRepeatsAreSettable_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QList<int>>("asked");
    QTest::newRow("none") << 0 << QList<int>({ 1, 2, 3, 4 });
    QTest::newRow("two") << 2 << QList<int>({ 1, 1, 1, 2, 3, 3, 3, 4 });
    QTest::newRow("below 0 is none") << -1 << QList<int>({ 1, 2, 3, 4 });
}

void TestKVController::scanProbeRepeatsAreSettable()
{
    QFETCH(int, repeats);
    QFETCH(QList<int>, asked);
    ControllerFixture fx;
    QCOMPARE(fx.handler()->scanProbeRepeats(), KVHandler::DefaultScanProbeRepeats);
    fx.handler()->setScanProbeRepeats(repeats);
    fx.handler()->setLogStatusRepeatMs(300);
    fx.handler()->SetAdvancedSettingsEnabled(true);
    fx.handler()->SetSpecificScanRangeStatus(true);
    fx.handler()->SetSpecificScanRange(1, 4);
    fx.bus()->addDevice(2, 0x0071)->addStandardRegisters();
    fx.bus()->addDevice(4, 0x0062)->addStandardRegisters();
    const QString port = addPort(fx, QStringLiteral("tcp"), kAnswerTimeoutMs);
    QVERIFY(!port.isEmpty());
    KVController* c = fx.start(port);

    QTRY_VERIFY(fx.log().contains("scanEnded 0"));
    // Only the empty addresses are asked again; the answering ones are found either way.
    QCOMPARE(destinations(fx.bus()->frames()).mid(0, asked.size()), asked);
    QCOMPARE(c->deviceGetAllIds(), QList<quint8>({ 2, 4 }));
    // The devices take the port's log status period.
    QCOMPARE(c->deviceGet(2)->logStatusRepeatMs(), 300);
}

void TestKVController::scanProbeAt128WidensRange()
{
    ControllerFixture fx;
    fx.bus()->addDevice(128, 0x0071);
    // Silent addresses at the edges of the ranges; every other one answers with a nack, which
    // is never asked again, so that the port can wait long for the replies it expects.
    const QList<int> silent{ 1, 40, 41, 127, 129, 160 };
    for (int a = 1; a <= 160; ++a) {
        if (a != 128 && !silent.contains(a))
            fx.bus()->addDevice(quint8(a), 0x0071)->setBehaviour(0x61, SimBehaviour::nack());
    }
    const QString port = fx.addPtyPort(kAnswerTimeoutMs);
    QVERIFY(!port.isEmpty());
    KVController* c = fx.create(port);
    SentFrames sent(c);
    c->open();

    QTRY_VERIFY(fx.log().contains("scanEnded 0"));
    // Reported once: the second answer finds the device already there.
    QCOMPARE(fx.log().withPrefix("found"), QStringList({ "found 128 0071" }));
    QCOMPARE(fx.log().withPrefix("progress").at(1), QStringLiteral("progress 1/160"));
    QCOMPARE(fx.log().withPrefix("progress").last(), QStringLiteral("progress 160/160"));
    // A full scan is announced as 1 to 160 although it probes 128 first.
    QCOMPARE(int(fx.controller()->firstScanAddress), 1);
    QCOMPARE(int(fx.controller()->lastScanAddress), 160);
    // The probe, then 1 to 160 in order: every silent address asked twice, every nacking one
    // once. (What the controller sent, from its trace: on a pseudo-terminal a repeat drops the
    // rest of a frame the simulator has not read yet.)
    QTRY_COMPARE(sent.destinations().count(160), 2);
    QList<int> asked = sent.destinations();
    asked = asked.mid(0, asked.lastIndexOf(160) + 1); // then the device's own service
    QCOMPARE(visited(asked), QList<int>{ 128 } + range(1, 160));
    for (int a = 1; a <= 160; ++a) {
        if (a == 128)
            continue;
        const int times = silent.contains(a) ? 2 : 1;
        QVERIFY2(asked.count(a) == times, qPrintable(QStringLiteral("%1 asked %2 times").arg(a).arg(asked.count(a))));
    }
    QCOMPARE(asked.count(128), 2); // the probe and the scan
}

// A device whose replies to the first two queries come only after the port's time-out: the
// first one arrives while the repeat waits and ends it (it names the first query's master
// address). The address is asked a third time instead of counting as empty.
//
// The late reply is due half a time-out into the repeat's wait, so that it still lands there
// when the simulator reads the query or sends its reply late, or the controller sends the
// repeat late: on a busy machine each of them has been seen held up for 250 ms. Hence a
// network port, whose time-out may be longer than a serial port's 255 ms.
void TestKVController::lateAnswerIsAskedForAgain()
{
    constexpr int timeoutMs = 1000;
    ControllerFixture fx;
    fx.handler()->SetAdvancedSettingsEnabled(true);
    fx.handler()->SetSpecificScanRangeStatus(true);
    fx.handler()->SetSpecificScanRange(5, 5);
    fx.bus()->addDevice(5, 0x0071)->setBehaviour(0x61, SimBehaviour::late(timeoutMs * 3 / 2, 1, 2));
    const QString port = fx.addTcpPort(timeoutMs);
    QVERIFY(!port.isEmpty());
    fx.start(port);

    QTRY_VERIFY_WITH_TIMEOUT(fx.log().contains("scanEnded 0"), HALVIO_TEST_WAIT_MS);
    QCOMPARE(fx.log().withPrefix("found"), QStringList({ "found 5 0071" }));
    QCOMPARE(fx.log().withPrefix("created"), QStringList({ "created 5 0071" }));
}

void TestKVController::nackedAddressIsAskedOnce()
{
    ControllerFixture fx;
    fx.handler()->SetAdvancedSettingsEnabled(true);
    fx.handler()->SetSpecificScanRangeStatus(true);
    fx.handler()->SetSpecificScanRange(5, 6);
    auto nacking = fx.bus()->addDevice(5, 0x0071);
    nacking->setBehaviour(0x61, SimBehaviour::nack());
    const QString port = fx.addPtyPort(kAnswerTimeoutMs);
    KVController* c = fx.create(port);
    SentFrames sent(c);
    c->open();

    QTRY_VERIFY(fx.log().contains("closed"));
    // What the controller sent: on a pseudo-terminal the repeat to the silent address drops the
    // first query when the simulator has not read it yet.
    QCOMPARE(sent.destinations(), QList<int>({ 5, 6, 6 }));
    QVERIFY(fx.log().withPrefix("created").isEmpty());
    QCOMPARE(int(fx.controller()->firstScanAddress), 5);
    QCOMPARE(int(fx.controller()->lastScanAddress), 6);
}

void TestKVController::picAnswerCarriesAddress_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("found");
    QTest::newRow("type and address") << QByteArray::fromHex("2405") << QStringLiteral("found 5 0024");
    QTest::newRow("other second byte") << QByteArray::fromHex("2406") << QStringLiteral("found 5 0624");
    QTest::newRow("one byte") << QByteArray::fromHex("62") << QStringLiteral("found 5 0062");
}

void TestKVController::picAnswerCarriesAddress()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, found);
    ControllerFixture fx;
    fx.handler()->SetAdvancedSettingsEnabled(true);
    fx.handler()->SetSpecificScanRangeStatus(true);
    fx.handler()->SetSpecificScanRange(5, 5);
    fx.bus()->addDevice(5, 0)->setRegister(0x61, answer);
    // Manual mode: no scan of its own; found devices are reported, not created.
    KVController* c = fx.start(fx.addPtyPort(kAnswerTimeoutMs), false);
    QTRY_VERIFY(fx.log().contains("opened"));
    QVERIFY(!fx.log().contains("scanStarted"));
    c->startBusScan();

    QTRY_VERIFY(fx.log().contains("scanEnded 0"));
    QCOMPARE(fx.log().withPrefix("found"), QStringList({ found }));
    QVERIFY(fx.log().withPrefix("created").isEmpty());
    QVERIFY(fx.controller()->deviceGetAllIds().isEmpty());
    QVERIFY(fx.controller()->opened);
}

void TestKVController::predefinedDevicesNeedNoTraffic()
{
    ControllerFixture fx;
    const QString port = fx.addPtyPort(20);
    // Manual mode and live off: predefined devices are created all the same.
    KVController* c = fx.create(port, true, false, { { 5, 0x0062 }, { 7, 0x0068 } });
    SentFrames sent(c);
    c->open();

    QTRY_VERIFY(fx.log().contains("scanEnded 0"));
    QCOMPARE(fx.log().withPrefix("found"), QStringList({ "found 5 0062", "found 7 0068" }));
    QCOMPARE(fx.log().withPrefix("progress"), QStringList({ "progress 5/7", "progress 6/7", "progress 7/7" }));
    QCOMPARE(int(c->firstScanAddress), 5);
    QCOMPARE(int(c->lastScanAddress), 7);
    // Only address 6 was asked during the scan (nothing answers there). (What the controller
    // sent: on a pseudo-terminal a repeat drops the rest of a frame the simulator has not read
    // yet.)
    QTRY_VERIFY(sent.destinations().size() >= 2);
    QCOMPARE(sent.destinations().mid(0, 2), QList<int>({ 6, 6 }));
    QVERIFY(c->deviceGet(5)->deviceLive());
    QCOMPARE(c->deviceGetAllIds(), QList<quint8>({ 5, 7 }));
}

void TestKVController::predefinedPicSwitchesToMasterAddress66()
{
    ControllerFixture fx;
    const QString port = fx.addPtyPort(20);
    fx.bus()->addDevice(3, 0x0024)->addStandardRegisters();
    KVController* c = fx.create(port, true, true, { { 3, 0x0024 }, { 10, 0x0062 } });
    c->open();

    QTRY_VERIFY(fx.log().contains("scanEnded 0"));
    QCOMPARE(fx.log().withPrefix("created"), QStringList({ "created 3 0024" }));
    QVERIFY(!c->deviceExists(10));
    // The device is serviced with the fixed master address.
    QTRY_VERIFY(fx.bus()->frameCount() >= 3);
    for (const SimFrameRecord& f : fx.bus()->frames()) {
        QCOMPARE(int(f.destination), 3);
        QCOMPARE(int(f.source), 0x42);
    }
}

void TestKVController::stopBusScanAborts()
{
    ControllerFixture fx;
    KVController* c = fx.start(fx.addPtyPort(20));
    QTRY_VERIFY(fx.log().withPrefix("progress").size() >= 3);
    c->stopBusScan();
    QTRY_VERIFY(fx.log().contains("scanEnded 1"));
    // In auto mode an aborted scan that found nothing gives the port up as well.
    QTRY_VERIFY(fx.log().contains("closed"));
    QVERIFY(fx.bus()->frameCount() < 82);
}

void TestKVController::closeDuringScanReportsAbort()
{
    ControllerFixture fx;
    KVController* c = fx.start(fx.addTcpPort(20));
    QTRY_VERIFY(fx.log().withPrefix("progress").size() >= 2);
    c->close();
    QTRY_VERIFY(fx.log().contains("closed"));
    const QStringList events = fx.log().events();
    QCOMPARE(events.mid(events.size() - 3), QStringList({ "scanEnded 1", "closing", "closed" }));
}

void TestKVController::registryKeepsRemovedDevices()
{
    ControllerFixture fx;
    fx.handler()->SetAdvancedSettingsEnabled(true);
    fx.handler()->SetSpecificScanRangeStatus(true);
    fx.handler()->SetSpecificScanRange(1, 1);
    fx.bus()->addDevice(1, 0x0071)->addStandardRegisters();
    KVController* c = fx.start(fx.addPtyPort(kAnswerTimeoutMs), true, true);
    QTRY_VERIFY(c->deviceExists(1));
    QPointer<KVDevice> first = c->deviceGet(1);

    auto call = [c](auto&& f) { QMetaObject::invokeMethod(c, f, Qt::BlockingQueuedConnection); };
    call([c] { c->deviceRemove(1); });
    QVERIFY(first); // still alive
    QVERIFY(!first->exists);
    QVERIFY(!c->deviceExists(1));
    QCOMPARE(c->deviceGet(1), nullptr);
    call([c] { c->deviceRemove(1); });
    QTRY_COMPARE(fx.log().withPrefix("removed"), QStringList({ "removed 1", "removed 1" }));

    // Created again: a new object, reported again.
    KVDevice* second = nullptr;
    call([&] { second = c->deviceCreate(1, 0x0071, true, true, QStringLiteral("again")); });
    QVERIFY(second && second != first.data());
    QTRY_COMPARE(fx.log().withPrefix("created").size(), 2);

    // Creating at a present address only updates it, silently.
    KVDevice* same = nullptr;
    call([&] { same = c->deviceCreate(1, 0x0062, false, true, QStringLiteral("updated")); });
    QCOMPARE(same, second);
    QCOMPARE(same->deviceType(), quint16(0x0071));
    QCOMPARE(same->deviceDescription(), QStringLiteral("updated"));
    QVERIFY(!same->deviceLive());
    // Whatever the call emitted was posted to this thread before the blocking call returned.
    QCoreApplication::sendPostedEvents(&fx.log());
    QCOMPARE(fx.log().withPrefix("created").size(), 2);

    // Closing removes every device object of the registry. The device created again is live, so
    // its mode changes may still come in meanwhile: only the controller's own events are compared.
    fx.log().clear();
    c->close();
    QTRY_VERIFY(fx.log().contains("closed"));
    QStringList events = fx.log().events();
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const QString& e) { return e.startsWith(QLatin1String("mode ")); }),
                 events.end());
    QCOMPARE(events, QStringList({ "closing", "removed 1", "closed" }));
    QVERIFY(first);
}

void TestKVController::openOnOpenPortRescansInAutoModeOnly()
{
    for (bool autoMode : { true, false }) {
        ControllerFixture fx;
        fx.handler()->SetAdvancedSettingsEnabled(true);
        fx.handler()->SetSpecificScanRangeStatus(true);
        fx.handler()->SetSpecificScanRange(1, 1);
        fx.bus()->addDevice(1, 0x0071)->addStandardRegisters();
        KVController* c = fx.start(fx.addPtyPort(kAnswerTimeoutMs), autoMode);
        if (!autoMode) {
            QTRY_VERIFY(c->opened);
            c->startBusScan();
        }
        QTRY_COMPARE(fx.log().withPrefix("scanEnded").size(), 1);
        c->open();
        QTest::qWait(200);
        QCOMPARE(fx.log().withPrefix("scanStarted").size(), autoMode ? 2 : 1);
    }
}

QTEST_GUILESS_MAIN(TestKVController)
#include "tst_kvcontroller.moc"
