// The facade's port threads against the simulator: opening and closing ports with their
// aggregate signals, an open asked while a close is pending or under way, the controller
// look-ups, predefined devices, the device and register calls that cross into a port thread,
// also while the port closes and after it is gone, and what becomes of the writes queued on a
// register when its port closes or its device goes, a port thread that outlasts the close, and
// a process whose exit() comes while its ports close.
#include "controllerfixture.h"
#include "creationhold.h"
#include "droppedwrites.h"
#include "exitchild.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"
#include "simframerecord.h"

#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <pthread.h>
#endif

namespace {

// A TCP port whose system address is a loopback port nobody listens on: opening it fails.
QString addClosedTcpPort(ControllerFixture& fx, const QString& name)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return QString();
    const quint16 port = server.serverPort();
    server.close();
    if (fx.handler()->NetworkPipeAdd(name, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), port,
                                     QAbstractSocket::TcpSocket, 30, false)
        != PipeOk)
        return QString();
    return name;
}

// A TCP port "P" on whose bus one module (address 1, type 0x0062) answers; the scan looks at
// address 1 only.
QString addOneModulePort(ControllerFixture& fx, int responseMs)
{
    fx.scanOnly(1, 1);
    fx.bus()->addDevice(1, 0x0062)->addStandardRegisters();
    return fx.addTcpPort(responseMs, QStringLiteral("P"));
}

// Opens the port through the facade, live and without a bus scan, and waits until the facade
// hands out its controller; null when it does not in time.
KVController* openWithoutScan(ControllerFixture& fx, const QString& port)
{
    KVHandler* h = fx.handler();
    fx.openAll({ port }, false, true);
    (void)QTest::qWaitFor([h, &port] { return h->ControllerGet(port) != nullptr; }, HALVIO_TEST_WAIT_MS);
    return h->ControllerGet(port);
}

const char kExitChildArgument[] = "--exit-during-close-child";

// The child of exitDuringCloseEndsTheProcess: one port open on the simulator, its module found,
// then the close of every port. exit(1) comes from within the close's event processing while
// the port thread waits for its closing report to be taken in, as the X platform plug-in calls
// exit() when the display goes during a shutdown.
int runExitDuringCloseChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool serial = argc > 2 && std::strcmp(argv[2], "serial") == 0;
    ControllerFixture fx;
    fx.scanOnly(1, 1);
    fx.bus()->addDevice(1, 0x0062)->addStandardRegisters();
    const QString port = serial ? fx.addPtyPort(50) : fx.addTcpPort(50, QStringLiteral("P"));
    if (port.isEmpty())
        return 2;
    fx.openAll({ port });
    if (!fx.waitForDevice(port, 1, DevModeNormal, 30000))
        return 3;
    QObject::connect(fx.handler(), &KVHandler::sigControllerClosing, [] {
        std::fprintf(stdout, "exiting\n");
        std::fflush(stdout);
        std::exit(1);
    });
    fx.handler()->ControllerCloseAll();
    return 4; // the port closed without reporting it
}

} // namespace

class TestKVHandlerControllers : public QObject
{
    Q_OBJECT

private slots:
    void aggregateSignalsAcrossTwoPortsOneFailing();
    void openFailAloneCompletesNoScan();
    void openAndCloseEdgeCases();
    void predefinedDevicesReachNewRecordsOnly();
    void deviceAndRegisterCallsAcrossThreads();
    void deletedControllerDoesNothing();
    void registerCallDuringCloseDoesNotDeadlock();
    void closeAllWhileOpeningClosesThePort();
    void openAskedDuringCloseOpensAfterIt_data();
    void openAskedDuringCloseOpensAfterIt();
    void queuedWritesEndWithTheirPort_data();
    void queuedWritesEndWithTheirPort();
    void portThreadOutlastingTheCloseEndsOnItsOwn();
    void exitDuringCloseEndsTheProcess_data();
    void exitDuringCloseEndsTheProcess();
};

void TestKVHandlerControllers::aggregateSignalsAcrossTwoPortsOneFailing()
{
    ControllerFixture fx;
    fx.scanOnly(1, 6); // one device and five empty addresses: the scan outlasts the failing port
    fx.bus()->addDevice(1, 0x0062)->addStandardRegisters();
    const QString good = fx.addTcpPort(30, QStringLiteral("Good"));
    const QString bad = addClosedTcpPort(fx, QStringLiteral("Bad"));
    QVERIFY(!good.isEmpty() && !bad.isEmpty());
    HandlerEventLog log(fx.handler());

    fx.openAll({ good });
    QTRY_VERIFY(log.contains("opened Good"));
    fx.openAll({ bad });
    QTRY_VERIFY(log.contains("closed Bad"));
    QTRY_VERIFY(log.contains("busScanningCompleted 0"));
    QVERIFY(fx.handler()->isControllerOpenAny());
    QCOMPARE(fx.handler()->ControllerGet(bad), nullptr);
    QVERIFY(fx.handler()->ControllerGet(good));

    fx.handler()->ControllerCloseAll();
    QCOMPARE(log.aggregate(), QStringList({ "portsOpening", "busScanningStarted", "busScanningCompleted 0",
                                            "portsClosed" }));
    QCOMPARE(log.ofPort("Bad"), QStringList({ "opening", "openFail", "scanEnded 0", "closing", "closed" }));
    const QStringList goodEvents = log.withPrefix({ "opening Good", "opened Good", "scanStarted Good",
                                                    "scanEnded Good", "closing Good", "closed Good" });
    QCOMPARE(goodEvents, QStringList({ "opening Good", "opened Good", "scanStarted Good", "scanEnded Good 0",
                                       "closing Good", "closed Good" }));
    // The failed port counted as ended, but completion waited for the port still scanning.
    const QStringList all = log.events();
    QVERIFY(all.indexOf("closed Bad") < all.indexOf("busScanningCompleted 0"));
    QCOMPARE(all.indexOf("busScanningCompleted 0"), all.indexOf("scanEnded Good 0") + 1);
    QCOMPARE(all.indexOf("portsClosed"), all.indexOf("closed Good") + 1);
    QVERIFY(!fx.handler()->isControllerOpenAny());
    QVERIFY(fx.handler()->ControllerGetAll(false).isEmpty());
}

void TestKVHandlerControllers::openFailAloneCompletesNoScan()
{
    ControllerFixture fx;
    const QString bad = addClosedTcpPort(fx, QStringLiteral("Bad"));
    QVERIFY(!bad.isEmpty());
    HandlerEventLog log(fx.handler());

    fx.openAll({ bad });
    QTRY_VERIFY(log.contains("portsClosed"));
    QCOMPARE(log.events(), QStringList({ "opening Bad", "portsOpening", "openFail Bad", "scanEnded Bad 0",
                                         "closing Bad", "closed Bad", "portsClosed" }));
    // The record stays until it is closed; it counts as neither open nor opened.
    QVERIFY(!fx.handler()->isControllerOpen(bad));
    QVERIFY(fx.handler()->ControllerGetAll(false).isEmpty());
}

void TestKVHandlerControllers::openAndCloseEdgeCases()
{
    ControllerFixture fx;
    const QString port = fx.addTcpPort(30, QStringLiteral("P"));
    QVERIFY(!port.isEmpty());
    HandlerEventLog log(fx.handler());
    KVHandler* h = fx.handler();

    // An empty name is skipped; the port has no opened record until its opening arrives.
    fx.openAll({ QString(), port }, false, false);
    QCOMPARE(h->ControllerGet(port), nullptr);
    QTRY_VERIFY(h->ControllerGet(port));
    KVController* c = h->ControllerGet(port);
    QCOMPARE(h->ControllerGetAll(false), QList<KVController*>({ c }));
    QVERIFY(!c->autoMode);

    // Opening again keeps the record and its controller and updates the modes.
    fx.openAll({ port }, true, true);
    QCOMPARE(h->ControllerGetAll(false), QList<KVController*>({ c }));
    QVERIFY(c->autoMode && c->liveMode);

    // Names without a record are ignored.
    h->ControllerCloseAll({ QStringLiteral("Nope") });
    QCOMPARE(h->ControllerGet(port), c);

    // A shutdown only asks: the record stays, and opening again reuses its controller.
    h->ControllerShutdownAll();
    QCOMPARE(h->ControllerGet(port), nullptr); // close pending
    QTRY_VERIFY(log.contains("closed P"));
    QVERIFY(!h->isControllerOpenAny());
    log.clear();
    fx.openAll({ port }, false, false);
    QTRY_VERIFY(log.contains("opened P"));
    QCOMPARE(h->ControllerGet(port), c);

    // An empty list closes everything, waits for it, and removes the records.
    QPointer<KVController> guard(c);
    h->ControllerCloseAll();
    QVERIFY(log.contains("closed P"));
    QVERIFY(h->ControllerGetAll(false).isEmpty());
    QTRY_VERIFY(guard.isNull());
}

void TestKVHandlerControllers::predefinedDevicesReachNewRecordsOnly()
{
    ControllerFixture fx;
    const QString first = fx.addTcpPort(30, QStringLiteral("A"));
    const QString second = fx.addTcpPort(30, QStringLiteral("B"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    HandlerEventLog log(fx.handler());
    KVHandler* h = fx.handler();

    h->addPreDefinedDevice(first, 5, 0x0062);
    h->addPreDefinedDevice(first, 5, 0x0068); // replaces the first
    h->addPreDefinedDevice(second, 7, 0x0062);
    fx.openAll({ first });
    QTRY_VERIFY(log.contains("scanEnded A 0"));
    QCOMPARE(log.withPrefix({ "created" }), QStringList({ "created A 5 0068" }));

    h->clrPreDefinedDevices();
    fx.scanOnly(7, 7);
    fx.openAll({ second });
    // Nothing predefined and nothing on the bus: the scan ends empty and the port closes.
    QTRY_VERIFY(log.contains("closed B"));
    QCOMPARE(log.withPrefix({ "created" }), QStringList({ "created A 5 0068" }));
}

void TestKVHandlerControllers::deviceAndRegisterCallsAcrossThreads()
{
    ControllerFixture fx;
    const QString port = fx.addTcpPort(30, QStringLiteral("P"));
    fx.bus()->addDevice(1, 0x0062)->addStandardRegisters();
    HandlerEventLog log(fx.handler());
    KVHandler* h = fx.handler();
    KVController* c = openWithoutScan(fx, port);
    QVERIFY(c);

    KVDevice* device = h->deviceCreate(c, 1, 0x0062, true, true, QStringLiteral("Seed"));
    QVERIFY(device);
    QCOMPARE(device->thread(), c->thread());
    QCOMPARE(device->deviceDescription(), QStringLiteral("Seed"));
    QTRY_VERIFY(log.contains("created P 1 0062"));
    QVERIFY(h->deviceExists(c, 1));
    QVERIFY(!h->deviceExists(c, 2));
    QCOMPARE(h->deviceGet(c, 1), device);
    QCOMPARE(h->deviceGetAll(c), QList<KVDevice*>({ device }));
    QCOMPARE(h->deviceGetAllIds(c), QList<quint8>({ 1 })); // whatever its mode
    const QList<quint16> types = h->deviceGetAllTypes(c);
    QCOMPARE(types.size(), 255);
    QCOMPARE(types.at(1), quint16(0x0062));
    QCOMPARE(types.count(0), 254);

    KVRegister* reg = KVHandler::registerCreate(device, 0x40, PriorityHigh, RegDataRaw);
    QVERIFY(reg);
    QCOMPARE(reg->thread(), c->thread());
    QVERIFY(reg->isLive());
    QCOMPARE(reg->priorityLevel(), PriorityHigh);
    QVERIFY(KVHandler::registerExists(device, 0x40));
    QCOMPARE(KVHandler::registerGet(device, 0x40), reg);
    QVERIFY(KVHandler::registerGetAll(device).contains(reg));
    QVERIFY(KVHandler::registerGetAllIds(device).contains(0x40));
    QVERIFY(KVHandler::registerGetAllIds(device, PriorityHigh).contains(0x40));
    KVHandler::registerRemove(device, 0x40);
    QVERIFY(!KVHandler::registerExists(device, 0x40));
    QCOMPARE(KVHandler::registerGet(device, 0x40), nullptr);

    {
        // Read on demand: off from its creation on, in the device's thread, so that the port
        // thread never polls it, not even while its creator is held right after the creation. A
        // register that exists already is the one returned, switched off there as well.
        CreationHold hold(fx.bus(), 1, { 0x41, 0x42 });
        KVRegister* onDemand =
            KVHandler::registerCreate(device, 0x41, PriorityHigh, RegDataRaw, KVHandler::ReadOnDemand);
        QVERIFY(onDemand);
        QCOMPARE(onDemand->thread(), c->thread());
        QVERIFY(!onDemand->isLive());
        QCOMPARE(KVHandler::registerGet(device, 0x41), onDemand);
        QCOMPARE(hold.held(), QList<quint8>({ 0x41 }));
        QCOMPARE(hold.readWhileHeld(), QList<quint8>());
        QCOMPARE(hold.liveWhenHeld(), QList<quint8>());
        // The polled one, for contrast, is read while its creator is held.
        KVRegister* live = KVHandler::registerCreate(device, 0x42, PriorityLow, RegDataRaw);
        QCOMPARE(hold.liveWhenHeld(), QList<quint8>({ 0x42 }));
        QCOMPARE(hold.readWhileHeld(), QList<quint8>({ 0x42 }));
        // Switched off before its creator is held again.
        QCOMPARE(KVHandler::registerCreate(device, 0x42, PriorityHigh, RegDataRaw, KVHandler::ReadOnDemand), live);
        QCOMPARE(hold.held(), QList<quint8>({ 0x41, 0x42, 0x42 }));
        QCOMPARE(hold.liveWhenHeld(), QList<quint8>({ 0x42 }));
        QVERIFY(!live->isLive());
        QCOMPARE(live->priorityLevel(), PriorityHigh);
        // Polled again by whoever asks for that, not by a later plain creation.
        live->setIsLive(true);
        QCOMPARE(KVHandler::registerCreate(device, 0x42, PriorityLow, RegDataRaw), live);
        QVERIFY(live->isLive());
    }

    QCOMPARE(KVHandler::registerCreate(nullptr, 0x40, PriorityLow, RegDataRaw), nullptr);
    QCOMPARE(KVHandler::registerCreate(nullptr, 0x40, PriorityLow, RegDataRaw, KVHandler::ReadOnDemand), nullptr);
    QVERIFY(!KVHandler::registerExists(nullptr, 0x40));
    QVERIFY(KVHandler::registerGetAll(nullptr).isEmpty());

    h->deviceRemove(c, 1);
    QVERIFY(!h->deviceExists(c, 1));
    QCOMPARE(h->deviceGet(c, 1), nullptr);
    QTRY_VERIFY(log.contains("removed P 1"));
}

void TestKVHandlerControllers::deletedControllerDoesNothing()
{
    ControllerFixture fx;
    const QString port = fx.addTcpPort(30, QStringLiteral("P"));
    KVHandler* h = fx.handler();
    KVController* c = openWithoutScan(fx, port);
    QVERIFY(c);
    QPointer<KVController> guard(c);
    h->ControllerCloseAll({ port });
    QTRY_VERIFY(guard.isNull());

    // c is a dangling address now: the facade must not touch it.
    QByteArray data("keep");
    QCOMPARE(h->deviceCreate(c, 1, 0x0062, true, true), nullptr);
    QVERIFY(!h->deviceExists(c, 1));
    QCOMPARE(h->deviceGet(c, 1), nullptr);
    QVERIFY(h->deviceGetAll(c).isEmpty());
    QVERIFY(h->deviceGetAllIds(c).isEmpty());
    QVERIFY(h->deviceGetAllTypes(c).isEmpty());
    h->deviceRemove(c, 1);
    h->deviceRemoveAll(c);
    QCOMPARE(h->registerRead(c, 1, 0x40, &data), RegGetPortNotFound);
    QCOMPARE(h->registerWrite(c, 1, 0x40, data), RegSetPortNotFound);
    QCOMPARE(h->registerWriteRead(c, 1, 0x40, data, &data), RegSetPortNotFound);
    QCOMPARE(data, QByteArray("keep"));

    // A controller the facade never made counts as unknown too.
    KVController stranger(h, port, false, false);
    QCOMPARE(h->deviceGet(&stranger, 1), nullptr);
    QCOMPARE(h->registerRead(&stranger, 1, 0x40, &data), RegGetPortNotFound);
}

void TestKVHandlerControllers::registerCallDuringCloseDoesNotDeadlock()
{
    ControllerFixture fx;
    const QString port = addOneModulePort(fx, 30);
    HandlerEventLog log(fx.handler());
    KVHandler* h = fx.handler();
    fx.openAll({ port });
    KVDevice* device = fx.waitForDevice(port, 1, DevModeNormal);
    QVERIFY(device);
    KVController* c = h->ControllerGet(port);

    // Hold the port thread inside its close sequence (between closing and closed) until this
    // thread is about to block on it; the closed signal then meets a blocked caller.
    std::atomic<bool> inClose { false };
    std::atomic<bool> callerBlocking { false };
    connect(c, &KVController::sigDeviceRemoved, c,
            [&](QString, quint8, quint16, quint8) {
                inClose = true;
                for (int i = 0; i < 400 && !callerBlocking; ++i)
                    QThread::msleep(5);
                QThread::msleep(50);
            },
            Qt::DirectConnection);

    h->ControllerShutdownAll();
    QTRY_VERIFY(inClose);
    callerBlocking = true;
    KVRegister* reg = KVHandler::registerCreate(device, 0x41, PriorityLow, RegDataRaw);
    QVERIFY(reg);
    QTRY_VERIFY(log.contains("closed P"));
    QCOMPARE(log.ofPort("P").mid(log.ofPort("P").indexOf("closing")),
             QStringList({ "closing", "removed 1", "closed" }));
    QVERIFY(!h->isControllerOpenAny());
}

void TestKVHandlerControllers::closeAllWhileOpeningClosesThePort()
{
    ControllerFixture fx;
    const QString port = addOneModulePort(fx, 30);
    HandlerEventLog log(fx.handler());
    KVHandler* h = fx.handler();

    // The close comes while the port thread may still be opening the port. Whenever the port
    // began to open, it must not be left open with its controller gone: its close is reported
    // before the call returns, like any other. The moment varies from round to round.
    int opening = 0;
    for (int round = 0; round < 20; ++round) {
        log.clear();
        fx.openAll({ port });
        h->ControllerCloseAll({ port });
        QVERIFY(h->ControllerGetAll(false).isEmpty());
        if (!log.contains("opening P"))
            continue;
        ++opening;
        QVERIFY2(log.contains("closed P"), qPrintable(log.events().join(", ")));
        QCOMPARE(log.aggregate().last(), QStringLiteral("portsClosed"));
    }
    QVERIFY(opening > 0);
}

void TestKVHandlerControllers::openAskedDuringCloseOpensAfterIt_data()
{
    QTest::addColumn<bool>("underWay");
    // Asked right after the close (the port thread has not taken it yet), or while the port
    // thread reports the close it is carrying out.
    QTest::newRow("close pending") << false;
    QTest::newRow("close under way") << true;
}

void TestKVHandlerControllers::openAskedDuringCloseOpensAfterIt()
{
    QFETCH(bool, underWay);
    ControllerFixture fx;
    // A response time that a busy machine does not outlast: a scan that finds nothing closes
    // the port.
    const QString port = addOneModulePort(fx, 500);
    HandlerEventLog log(fx.handler());
    KVHandler* h = fx.handler();
    fx.openAll({ port });
    // The first scan reports its end after the module it created; the log starts afresh only
    // once that end is in, so that the close below is all it holds.
    QTRY_VERIFY(log.contains("created P 1 0062"));
    QTRY_VERIFY(log.contains("scanEnded P 0"));
    KVController* c = h->ControllerGet(port);
    QVERIFY(c);
    log.clear();

    bool askedOpen = false;
    QMetaObject::Connection reopen;
    if (underWay) {
        reopen = connect(h, &KVHandler::sigControllerClosing, h, [&] {
            QVERIFY(!h->isControllerOpen(port));
            fx.openAll({ port });
            askedOpen = true;
        });
    }
    h->ControllerShutdownAll({ port });
    // The facade reports the port closed at once, and the port agrees: it no longer counts as open.
    QVERIFY(!h->isControllerOpen(port));
    QVERIFY(!h->ControllerGetAll(true).contains(c));
    if (!underWay) {
        fx.openAll({ port });
        askedOpen = true;
    }
    QTRY_VERIFY(log.contains("opened P"));
    disconnect(reopen);
    QVERIFY(askedOpen);
    QTRY_VERIFY(log.contains("created P 1 0062"));
    QCOMPARE(log.ofPort("P").mid(0, 4), QStringList({ "closing", "removed 1", "closed", "opening" }));
    QCOMPARE(h->ControllerGet(port), c);
    QVERIFY(h->isControllerOpen(port) && c->opened);
}

void TestKVHandlerControllers::queuedWritesEndWithTheirPort_data()
{
    QTest::addColumn<QString>("how");
    // The port is closed, its network peer goes away, or the register's device is taken off the
    // port, while the module keeps the first write's answer back (or gives none when the line
    // goes) and the other writes are queued on the register.
    QTest::newRow("port closes") << QStringLiteral("close");
    QTest::newRow("line lost") << QStringLiteral("lost");
    QTest::newRow("device removed") << QStringLiteral("remove");
}

void TestKVHandlerControllers::queuedWritesEndWithTheirPort()
{
    QFETCH(QString, how);
    const bool lost = how == QLatin1String("lost");
    ControllerFixture fx;
    const QString port = addOneModulePort(fx, 2000);
    fx.bus()->device(1)->setRegister(0x40, QByteArray::fromHex("00"));
    fx.bus()->setFrameRecordCapacity(0);
    HandlerEventLog log(fx.handler());
    KVHandler* h = fx.handler();
    fx.openAll({ port });
    KVDevice* device = fx.waitForDevice(port, 1, DevModeNormal);
    QVERIFY(device);
    KVController* c = h->ControllerGet(port);
    KVRegister* reg = KVHandler::registerCreate(device, 0x40, PriorityLow, RegDataRaw);
    QVERIFY(reg);
    reg->setWriteQueueEnabled(true);
    QList<QPair<QByteArray, int>> results;
    QObject resultsHere;
    connect(reg, &KVRegister::sigRegisterWrite, &resultsHere,
            [&](KVRegister*, RegSetStatusTypes status, QByteArray data, quint32, quint8) {
                results.append({ data, int(status) });
            });
    fx.bus()->device(1)->setBehaviour(
        0x40, (lost ? SimBehaviour::silence() : SimBehaviour::delayed(300)).onWrites());
    const auto onWire = [&] {
        QList<QByteArray> data;
        for (const SimFrameRecord& f : fx.bus()->frames()) {
            if (f.destination == 1 && f.registerId == 0x40 && f.type == SimMsg::Write
                && (data.isEmpty() || data.last() != f.data))
                data.append(f.data);
        }
        return data;
    };

    DroppedWrites dropped;
    QList<QByteArray> accepted;
    for (int i = 0; i < 6; ++i) {
        accepted.append(QByteArray(1, char(0x10 + i)));
        QVERIFY(reg->setWriteContent(accepted.last()));
    }
    QTRY_VERIFY(onWire().contains(accepted.first()));
    if (how == QLatin1String("close"))
        h->ControllerShutdownAll({ port });
    else if (lost)
        fx.bus()->closeTransports();
    else
        h->deviceRemove(c, 1);
    QTRY_VERIFY(log.contains(lost || how == QLatin1String("close") ? "closed P" : "removed P 1"));

    // Every write either reached the module, with one result, or is counted as dropped; the
    // one the lost line left unanswered ends with it, not at its time-out.
    const QList<QByteArray> sent = onWire();
    QCOMPARE(sent, accepted.mid(0, sent.size()));
    QVERIFY2(sent.size() + dropped.count() == accepted.size(),
             qPrintable(QStringLiteral("on the wire %1; %2").arg(sent.size()).arg(dropped.lines().join(", "))));
    QTRY_COMPARE(results.size(), sent.size());
    for (int i = 0; i < results.size(); ++i)
        QCOMPARE(results.at(i).first, sent.at(i));
    if (lost)
        QCOMPARE(results.last().second, int(RegSetPortClosed));
    // Nothing stays queued, and the register takes no more writes: it is not served again.
    QVERIFY(!reg->hasWriteContent());
    QVERIFY(!reg->setWriteContent(QByteArray::fromHex("7F")));
    QVERIFY(!reg->hasWriteContent());
}

// A port thread that has not ended when the close gives up on it, not even after it was asked to
// terminate (here it waits in a call with termination put off, then ends by its quit request):
// the facade forgets the port, but neither its scheduled deletions nor its own end take the
// thread while it runs, which would end the program; the thread goes once it has ended.
void TestKVHandlerControllers::portThreadOutlastingTheCloseEndsOnItsOwn()
{
#ifndef Q_OS_UNIX
    QSKIP("holds the port thread with POSIX cancellation put off");
#else
    ControllerFixture fx;
    const QString port = fx.addTcpPort(30, QStringLiteral("P"));
    KVHandler* h = fx.handler();
    KVController* c = openWithoutScan(fx, port);
    QVERIFY(c);
    QPointer<QThread> thread(c->thread());
    auto entered = std::make_shared<QSemaphore>();
    auto released = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        c,
        [entered, released] {
            pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr); // for the rest of the thread
            entered->release();
            released->tryAcquire(1, HALVIO_TEST_WAIT_MS);
        },
        Qt::QueuedConnection);
    // Events go on meanwhile: the port thread may first wait for a relay of its opening.
    QTRY_VERIFY(entered->available() > 0);

    h->ControllerCloseAll({ port }); // every wait of the close runs out
    QVERIFY(h->ControllerGetAll(false).isEmpty());
    QVERIFY(!h->isControllerOpenAny());
    QVERIFY(thread && thread->isRunning());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(thread && thread->isRunning());
    QVERIFY(!h->findChildren<QThread*>().contains(thread.data()));

    released->release();
    QTRY_VERIFY(thread.isNull());
#endif
}

void TestKVHandlerControllers::exitDuringCloseEndsTheProcess_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("serial") << QStringLiteral("serial");
    QTest::newRow("tcp") << QStringLiteral("tcp");
}

void TestKVHandlerControllers::exitDuringCloseEndsTheProcess()
{
    QFETCH(QString, transport);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(kExitChildArgument), transport });
    // Neither the port thread waiting for its report nor anything else holds the process up.
    verifyChildEndsAfterExit(child);
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kExitChildArgument) == 0)
        return runExitDuringCloseChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestKVHandlerControllers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kvhandlercontrollers.moc"
