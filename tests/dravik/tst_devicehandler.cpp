// The device handler end to end: the bus library with real port threads, the simulator on
// loopback TCP, the plug-in catalogue with the recording plug-in, and a main window. The
// extensions write what happens to them into a list on the application object, so the tests
// see the order in which they are created, started, run, become ready and go.
#include "applog.h"
#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandler.h"
#include "dialogextstart.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "dhextension.h"
#include "extensionscollection.h"
#include "kvcontroller.h"
#include "kvhandler.h"
#include "maincontrolpanel.h"
#include "maindata.h"
#include "marvomainwindow.h"
#include "simbus.h"
#include "simdevice.h"
#include "simrunner.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSplitter>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using State = DeviceHandler::eConnectState;

// Generous bounds: a connection scans a few addresses with 30 ms time-outs and waits for
// extensions that become ready on their second turn (500 ms later).
constexpr int kConnectTimeoutMs = 20000;

// Reads the list the extensions write into the "recEvents" property of the application object.
// When the property has never been set, the invalid QVariant converts to an empty list, so a fresh
// process starts with no events.
QStringList recorded()
{
    return qApp->property("recEvents").toStringList();
}

// Called from init() before every test function and every data row, so indices into recorded() and
// the counts in recordedOf() always start from this case alone.
void clearRecorded()
{
    qApp->setProperty("recEvents", QStringList());
}

// Reads the "recLive" property; an unset property converts to 0.
int liveExtensions()
{
    return qApp->property("recLive").toInt();
}

// Recorded lines of one event ("start", "turn", ...), the tool's left out, from index on.
QStringList recordedOf(const QString& event, int from = 0)
{
    // An event matches only as a whole first word followed by a space, so "start" never matches a
    // longer word. Lines ending in " tool" are skipped, so the tool extension never appears. With
    // from set to a size taken earlier (as with stoppedAt or removedAt), only the events added
    // since then are inspected.
    QStringList out;
    const QStringList all = recorded();
    for (int i = from; i < all.size(); ++i) {
        if (all.at(i).startsWith(event + QLatin1Char(' ')) && !all.at(i).endsWith(QLatin1String(" tool")))
            out.append(all.at(i));
    }
    return out;
}

// One simulated bus behind its own TCP server, reached through one network port.
struct SimPort
{
    // Owns the simulator. bus() dereferences it, so runner must be set before bus() is used, as
    // addPort does.
    std::unique_ptr<SimRunner> runner;
    QString name;
    SimBus* bus() const { return runner->bus(); }
};

// The objects of the main program that the device handler works with.
class Rig
{
public:
    // The steps run in this order because ExtensionsCollection scans the plug-in folder it is
    // given, so the plug-in must already have been copied there. The window must exist before the
    // collection and the handler receive its pointer. pluginRoot is the first declared member, so
    // it is already constructed when this body runs.
    explicit Rig(quint8 scanLast = 4, bool quiet = false)
    {
        const QString folder = pluginRoot.path() + QStringLiteral("/Plugins");
        QDir().mkpath(folder);
        // The target folder is a new temporary directory for each Rig, so the copy never meets an
        // existing file of the same name.
        QFile::copy(QStringLiteral(DRAVIK_REC_PLUGIN), folder + QStringLiteral("/librecplugin.so"));

        kv = std::make_unique<KVHandler>();
        kv->SetAdvancedSettingsEnabled(true);
        kv->SetSpecificScanRangeStatus(true);
        // Only addresses 1 to scanLast are scanned. For example, Rig(2) probes addresses 1 and 2,
        // while Rig(120) makes abortedScanShutsDown scan long enough to be interrupted.
        kv->SetSpecificScanRange(1, scanLast);

        window = std::make_unique<MarvoMainWindow>();
        collection = std::make_unique<ExtensionsCollection>(window.get(), QStringList{folder}, nullptr);
        // The sixth argument is the quiet flag; quietHandlerWritesNoLogLines passes true through
        // it.
        handler = std::make_unique<DeviceHandler>(window.get(), kv.get(), collection.get(), nullptr, quiet, nullptr);
        // Keep the sequences short where a test lets an extension or device stay behind.
        handler->setWaitLimits(DeviceHandler::DefaultDeviceWaitMs, 3000, 3000);

        // logSink is the context object of all three connections. They end when logSink is
        // destroyed, and the log singleton, which outlives every Rig, then has no lambda left that
        // captures a dead this.
        QObject::connect(_AppLog::GetInstance(), &_AppLog::sigWriteLogLine, &logSink,
                         [this](const QString& line) { logLines.append(line); });
        QObject::connect(handler.get(), &DeviceHandler::sigConnectStateChanged, &logSink,
                         [this](State state) { states.append(state); });
        // A request to select the first item is marked in two places: as -1 in states and as an
        // event in the recorded list. Tests can then place it both among state changes and among
        // extension events.
        QObject::connect(handler.get(), &DeviceHandler::sigSelectFirstItem, &logSink, [this] {
            states.append(-1);
            qApp->setProperty("recEvents", recorded() << QStringLiteral("selectFirstItem"));
        });
    }

    // The handler is destroyed first, while the collection, window and bus library it was given
    // still exist. The bus controllers are closed before kv is destroyed. The simulated servers go
    // only after that. Member destruction then runs in reverse declaration order, so pluginRoot is
    // removed last.
    ~Rig()
    {
        handler.reset();
        collection.reset();
        window.reset();
        kv->ControllerCloseAll();
        kv.reset();
        ports.clear();
        // Runs the deleteLater requests still queued, so objects from this case are gone before
        // the next case starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A simulated bus with devices (address -> module type) that all answer normally.
    SimPort& addPort(const QString& name, const QMap<quint8, quint16>& devices)
    {
        // Each device gets the standard register set before the server listens. listenTcp(0) lets
        // the system choose a free port, and the chosen port number is what gets registered as the
        // network port.
        auto port = std::make_unique<SimPort>();
        port->runner = std::make_unique<SimRunner>();
        port->name = name;
        for (auto it = devices.cbegin(); it != devices.cend(); ++it)
            port->bus()->addDevice(it.key(), it.value())->addStandardRegisters();
        const quint16 tcpPort = port->bus()->listenTcp(0);
        addNetworkPort(name, tcpPort);
        ports.push_back(std::move(port));
        // The SimPort lives on the heap behind a unique_ptr, so the returned reference stays valid
        // even when the vector reallocates as more ports are added.
        return *ports.back();
    }

    // A port whose address is a loopback port nobody listens on: opening it fails.
    void addDeadPort(const QString& name)
    {
        // Binds to a free loopback port and closes it at once. Connecting to that port is then
        // refused, so opening this network port fails.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 tcpPort = server.serverPort();
        server.close();
        addNetworkPort(name, tcpPort);
    }

    DeviceHandlerData* tree() const { return handler->deviceHandlerData(); }
    State state() const { return handler->getConnectState(); }
    // findChildren searches recursively, so a panel counts wherever it sits below the window.
    int panels() const { return window->findChildren<MainControlPanel*>().size(); }

    // Names are returned in the order the tree lists its controllers, which the tests compare
    // against exact lists.
    QStringList portNames() const
    {
        QStringList names;
        const QList<ControllerData*> items = tree()->dataGetAllControllerData();
        for (ControllerData* item : items)
            names.append(item->controllerPipeName());
        return names;
    }

    // A null item, for example from device() when no device is at that address, yields an empty
    // name. A comparison then fails instead of crashing.
    QString primaryName(DHDataItem* item) const
    {
        DHExtension* extension = item ? item->extensionGetPri() : nullptr;
        return extension ? extension->extGetExtensionId().name : QString();
    }

    // Every extension attached to an item of the tree.
    QList<QPointer<DHExtension>> itemExtensions() const
    {
        // Collects items from the main, controller and device levels. Each item adds its primary
        // first, then its secondaries. The tool extension belongs to no item and is not included.
        QList<DHDataItem*> items;
        for (MainData* item : tree()->dataGetAllMainData())
            items.append(item);
        for (ControllerData* item : tree()->dataGetAllControllerData())
            items.append(item);
        for (DeviceData* item : tree()->dataGetAllDeviceData())
            items.append(item);
        // QPointer turns null once an extension is deleted, so stillRunning() can still be called
        // after the handler has removed the extensions.
        QList<QPointer<DHExtension>> extensions;
        for (DHDataItem* item : items) {
            if (item->extensionGetPri())
                extensions.append(item->extensionGetPri());
            for (DHExtension* extension : item->extensionGetSec({}, QString()))
                extensions.append(extension);
        }
        return extensions;
    }

    // How many of the extensions are still started or have their next turn armed.
    static int stillRunning(const QList<QPointer<DHExtension>>& extensions)
    {
        // A deleted extension counts as not running. For example, seven live extensions whose
        // flags are cleared and timers stopped give 0.
        int running = 0;
        for (const QPointer<DHExtension>& extension : extensions) {
            if (extension && (extension->extStarted || extension->extMainLoopTimer->isActive()))
                ++running;
        }
        return running;
    }

    // Linear search among the devices of one port; returns nullptr when no device has that
    // address.
    DeviceData* device(const QString& port, quint8 address) const
    {
        const QList<DeviceData*> devices = tree()->dataGetAllDeviceData(port);
        for (DeviceData* item : devices) {
            if (item->deviceId() == address)
                return item;
        }
        return nullptr;
    }

    // Declared first so that it is constructed before everything else and destroyed after
    // everything else; the plug-in file must exist for as long as the collection does.
    QTemporaryDir pluginRoot;
    std::unique_ptr<KVHandler> kv;
    std::unique_ptr<MarvoMainWindow> window;
    std::unique_ptr<ExtensionsCollection> collection;
    std::unique_ptr<DeviceHandler> handler;
    std::vector<std::unique_ptr<SimPort>> ports;
    QObject logSink;
    QStringList logLines;
    // Filled by the lambda connected in the constructor; tests clear it before the part whose
    // sequence they compare.
    QList<int> states; // connect states, and -1 for each request to select the first item

private:
    // Any pipe of the same name is deleted first because kv keeps pipes across cases in the
    // process. Both ends point at loopback, and the remote end is the simulator's TCP port.
    // QCOMPARE ends the case when the pipe is not accepted.
    void addNetworkPort(const QString& name, quint16 tcpPort)
    {
        kv->NetworkPipeDel(name); // left over from an earlier case of this process
        QCOMPARE(kv->NetworkPipeAdd(name, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), tcpPort,
                                    QAbstractSocket::TcpSocket, 30, false),
                 PipeOk);
    }
};

} // namespace

// Qt Test runs the private slots in their declared order and calls init() before each one and
// before each data row.
class TestDeviceHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void connectStartsExtensionsInOrderAndDisconnects();
    void multiModuleSystems_data();
    void multiModuleSystems();
    void deviceWaitTimesOut();
    void portWithoutDevicesGivesUp();
    void portsFailingToOpen_data();
    void portsFailingToOpen();
    void portClosingUnderneathIsRemoved();
    void abortedScanShutsDown();
    void repeatedCyclesLeaveNothingBehind();
    void requestsOutsideTheirStateAreIgnored();
    void splitterStateOutlivesPanelsAndIsSavedAtTheEnd();
    void quietHandlerWritesNoLogLines();
};

void TestDeviceHandler::init()
{
    // Without this, events from an earlier case would shift indices such as selectedAt and
    // stoppedAt.
    clearRecorded();
}

void TestDeviceHandler::connectStartsExtensionsInOrderAndDisconnects()
{
    // Set before the Rig is built, so every extension created in this case reads it. It is reset
    // at the end of the function so later cases see the default.
    qApp->setProperty("recReadyAfterTurns", 2); // ready on the second turn, half a second on
    Rig rig;
    // Going by the log expected below, addresses 1 and 2 take main-board extensions, 3 a device
    // extension and 4 the accessory extension.
    rig.addPort(QStringLiteral("PortA"), {{1, 0x71}, {2, 0x72}, {3, 0x62}, {4, 0x90}});
    // The tool extension is made and started with the handler.
    QCOMPARE(recorded(), QStringList({QStringLiteral("create Rec Tool tool"), QStringLiteral("start Rec Tool tool")}));
    QCOMPARE(liveExtensions(), 1);
    rig.logLines.clear();

    // The start-up shows its progress window over the main window while it runs.
    QStringList progressSeen;
    // Polls every millisecond while QTRY runs the event loop. The progress window only exists
    // during the start-up, so polling during the wait is how the test sees it. The same status and
    // maximum are recorded only once.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (DialogExtStart* d : rig.window->findChildren<DialogExtStart*>()) {
            const QString seen = QStringLiteral("%1 %2").arg(d->statusText()).arg(d->progressMaximum());
            if (d->isVisible() && !progressSeen.contains(seen))
                progressSeen.append(seen);
        }
    });
    watch.start(1);

    rig.handler->slotOpenPorts({QStringLiteral("PortA")});
    // Checked before any event loop has run, so the state must change synchronously inside
    // slotOpenPorts.
    QCOMPARE(rig.state(), DeviceHandler::Connecting);
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Connected, kConnectTimeoutMs);
    // The -1 sits between Connecting and Connected: the first item is selected before Connected is
    // announced.
    QCOMPARE(rig.states, QList<int>({DeviceHandler::Connecting, -1, DeviceHandler::Connected}));
    QCOMPARE(rig.panels(), 1);
    watch.stop();
    QVERIFY2(progressSeen.contains(QStringLiteral("Starting extensions 8")), qPrintable(progressSeen.join('|')));
    QTRY_VERIFY(rig.window->findChildren<DialogExtStart*>().isEmpty()); // deleted after the start-up

    // Both device descriptors accept module 0x62: the one with the smaller identifier wins.
    const QList<DHExtensionId> step3 = rig.collection->GetExtensionIds({DevicePrimary, AccessoryPrimary}, nullptr);
    QString winner;
    QStringList step3Lines;
    for (const DHExtensionId& descriptor : step3) {
        if (descriptor.name == QLatin1String("Rec Accessory"))
            step3Lines.append(QStringLiteral("Setting DeviceExtension on PortA address 4 name:Rec Accessory"));
        else if (winner.isEmpty() && descriptor.name.startsWith(QLatin1String("Rec Device ")))
            winner = descriptor.name;
        if (descriptor.name == winner)
            step3Lines.append(QStringLiteral("Setting DeviceExtension on PortA address 3 name:%1").arg(winner));
    }
    QCOMPARE(step3Lines.size(), 2);

    QStringList expectedLog{QStringLiteral("Open communication on PortA was successfull"),
                            QStringLiteral("Bus scanning started on PortA"),
                            QStringLiteral("Bus scan on PortA, type 0x0071 found at address 1"),
                            QStringLiteral("Bus scan on PortA, type 0x0072 found at address 2"),
                            QStringLiteral("Bus scan on PortA, type 0x0062 found at address 3"),
                            QStringLiteral("Bus scan on PortA, type 0x0090 found at address 4"),
                            QStringLiteral("Bus scanning completed on PortA"),
                            QStringLiteral("Bus scanning completed on all ports"),
                            QStringLiteral("Successfully started all devices"),
                            QStringLiteral("Setting DeviceExtension on PortA address 1 name:Rec Board1"),
                            QStringLiteral("Setting DeviceExtension on PortA address 2 name:Rec Board2")};
    expectedLog += step3Lines;
    expectedLog << QStringLiteral("Setting ControllerExtension on PortA name:Rec Port")
                << QStringLiteral("Setting DeviceExtension on PortA address 1 name:Rec Board Sec")
                << QStringLiteral("Setting DeviceExtension on PortA address 3 name:Rec Device Sec")
                << QStringLiteral("Extensions started");
    // An exact comparison, so the order counts too: scan results by ascending address, the device
    // start, then the extension lines.
    QCOMPARE(rig.logLines, expectedLog);

    // Main boards are started and awaited level by level; everything after them starts
    // without waiting, the secondaries last.
    QStringList order;
    for (const QString& line : recorded()) {
        if ((line.startsWith(QLatin1String("start ")) || line.startsWith(QLatin1String("ready ")))
            && !line.endsWith(QLatin1String(" tool")))
            order.append(line);
    }
    // Everything before the winner's start must be exactly Board1 start and ready, then Board2
    // start and ready. This shows each main board was ready before the next one started.
    const int firstOfStep3 = order.indexOf(QStringLiteral("start %1 PortA@3").arg(winner));
    QCOMPARE(order.mid(0, firstOfStep3),
             QStringList({QStringLiteral("start Rec Board1 PortA@1"), QStringLiteral("ready Rec Board1 PortA@1"),
                          QStringLiteral("start Rec Board2 PortA@2"), QStringLiteral("ready Rec Board2 PortA@2")}));
    QCOMPARE(recordedOf(QStringLiteral("start")),
             QStringList({QStringLiteral("start Rec Board1 PortA@1"), QStringLiteral("start Rec Board2 PortA@2"),
                          QStringLiteral("start %1 PortA@3").arg(winner), QStringLiteral("start Rec Accessory PortA@4"),
                          QStringLiteral("start Rec Port PortA"), QStringLiteral("start Rec Board Sec PortA@1"),
                          QStringLiteral("start Rec Device Sec PortA@3")}));
    // Every primary was ready before the first item was selected.
    const int selectedAt = recorded().indexOf(QStringLiteral("selectFirstItem"));
    QVERIFY(selectedAt > 0);
    const QStringList beforeSelection = recorded().mid(0, selectedAt);
    int readyPrimaries = 0;
    for (const QString& line : beforeSelection) {
        if (line.startsWith(QLatin1String("ready ")) && !line.contains(QLatin1String(" Sec "))
            && !line.endsWith(QLatin1String(" tool")))
            ++readyPrimaries;
    }
    // The five are Board1, Board2, the winner, Accessory and Port. Lines containing " Sec " are
    // the secondaries and are left out.
    QCOMPARE(readyPrimaries, 5);
    // The board keeps its main-board extension though a device descriptor also accepts it.
    QCOMPARE(rig.primaryName(rig.device(QStringLiteral("PortA"), 1)), QStringLiteral("Rec Board1"));
    QCOMPARE(rig.primaryName(rig.device(QStringLiteral("PortA"), 3)), winner);
    QCOMPARE(liveExtensions(), 8);

    // Disconnect: the extensions stop at once and never run again; one Disconnected.
    rig.states.clear();
    rig.logLines.clear();
    // Taken before closing, while the extensions are still attached: five primaries and two
    // secondaries.
    const QList<QPointer<DHExtension>> attached = rig.itemExtensions();
    QCOMPARE(attached.size(), 7);
    QCOMPARE(Rig::stillRunning(attached), 7);
    rig.handler->slotClosePorts();
    // Checked synchronously, with no event loop in between, so slotClosePorts itself must have
    // stopped every extension.
    QCOMPARE(Rig::stillRunning(attached), 0); // before any port thread removes a device
    const int stoppedAt = recorded().size();
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Disconnected, kConnectTimeoutMs);
    QTRY_COMPARE(liveExtensions(), 1);
    // qWait runs the event loop, so any extension timer still armed would fire and record a "turn"
    // after stoppedAt.
    QTest::qWait(3 * DeviceHandler::ActionLoopIntervalMs); // a few idle turns: nothing more follows
    QCOMPARE(rig.states, QList<int>({DeviceHandler::Disconnecting, DeviceHandler::Disconnected}));
    QCOMPARE(rig.logLines, QStringList({QStringLiteral("PortA closed"), QStringLiteral("All ports closed")}));
    QCOMPARE(recordedOf(QStringLiteral("turn"), stoppedAt), QStringList());
    // Seven destroy events match the seven attached extensions. The tool is left, which is why
    // liveExtensions() stays at 1.
    QCOMPARE(recordedOf(QStringLiteral("destroy"), stoppedAt).size(), 7);
    QVERIFY(rig.tree()->dataGetAllControllerData().isEmpty());
    QVERIFY(rig.tree()->dataGetAllDeviceData().isEmpty());
    QVERIFY(rig.kv->ControllerGetAll(false).isEmpty());
    QTRY_COMPARE(rig.panels(), 0);
    qApp->setProperty("recReadyAfterTurns", QVariant());
}

void TestDeviceHandler::multiModuleSystems_data()
{
    // modulesPerPort[i] is the number of 0x74 modules on port i; ports are named PortA, PortB and
    // so on. portsBelowMain lists the ports expected under the single main item.
    QTest::addColumn<QList<int>>("modulesPerPort");
    QTest::addColumn<QStringList>("portsBelowMain");

    QTest::newRow("one module: no system") << QList<int>{1} << QStringList();
    QTest::newRow("two modules on one port") << QList<int>{2} << QStringList{QStringLiteral("PortA")};
    QTest::newRow("one module on each of two ports")
        << QList<int>{1, 1} << QStringList{QStringLiteral("PortA"), QStringLiteral("PortB")};
}

void TestDeviceHandler::multiModuleSystems()
{
    QFETCH(QList<int>, modulesPerPort);
    QFETCH(QStringList, portsBelowMain);

    // Scans addresses 1 and 2, which is enough for the two modules of the second row.
    Rig rig(2);
    QStringList names;
    for (int i = 0; i < modulesPerPort.size(); ++i) {
        QMap<quint8, quint16> devices;
        for (int m = 0; m < modulesPerPort.at(i); ++m)
            devices.insert(quint8(m + 1), 0x74);
        names.append(QStringLiteral("Port%1").arg(QChar('A' + i)));
        rig.addPort(names.last(), devices);
    }
    rig.handler->slotOpenPorts(names);
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Connected, kConnectTimeoutMs);

    const QList<MainData*> mains = rig.tree()->dataGetAllMainData();
    // There is at most one main item, and none when no port is expected below one.
    QCOMPARE(mains.size(), portsBelowMain.isEmpty() ? 0 : 1);
    QStringList below;
    const QList<ControllerData*> ports = rig.tree()->dataGetAllControllerData();
    for (ControllerData* port : ports) {
        // A port counts as being below the main item when its parent on the SelectorChain is that
        // item; matches are collected in tree order.
        if (!mains.isEmpty() && port->dhParent(SelectorChain) == mains.first())
            below.append(port->controllerPipeName());
    }
    QCOMPARE(below, portsBelowMain);
    QCOMPARE(rig.logLines.contains(QStringLiteral("Setting MainExtension name:Rec Multi")), !mains.isEmpty());

    if (!mains.isEmpty()) {
        QCOMPARE(rig.primaryName(mains.first()), QStringLiteral("Rec Multi"));
        // The system starts after the modules and the ports, before the first item is chosen.
        const QStringList starts = recordedOf(QStringLiteral("start"));
        QCOMPARE(starts.last(), QStringLiteral("start Rec Multi main"));
        int modules = 0;
        for (int count : modulesPerPort)
            modules += count;
        // Each 0x74 module takes a Rec Board1 primary, so the count of their starts equals the
        // total number of modules, for example 2 in both multi-module rows.
        QCOMPARE(starts.filter(QStringLiteral("Rec Board1")).size(), modules);
    } else {
        QVERIFY(recordedOf(QStringLiteral("start")).filter(QStringLiteral("Rec Multi")).isEmpty());
    }
}

void TestDeviceHandler::deviceWaitTimesOut()
{
    Rig rig(3);
    // A 400 ms device wait lets the silent device time out quickly; the other two limits are those
    // the constructor sets.
    rig.handler->setWaitLimits(400, 3000, 3000);
    SimPort& port = rig.addPort(QStringLiteral("PortA"), {{3, 0x62}});
    // Found by the scan, but its system type never answers: it never reaches Normal.
    port.bus()->device(3)->setBehaviour(0x6B, SimBehaviour::silence());

    rig.handler->slotOpenPorts({QStringLiteral("PortA")});
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Connected, kConnectTimeoutMs);
    QCOMPARE(rig.logLines.filter(QStringLiteral("all devices")),
             QStringList{QStringLiteral("Failed to start all devices")});
    // Same state sequence as a successful connection, so a device that never reaches Normal does
    // not change the outcome of the connect.
    QCOMPARE(rig.states, QList<int>({DeviceHandler::Connecting, -1, DeviceHandler::Connected}));

    // The sequence goes on: the device's extensions are attached and started all the same.
    DeviceData* item = rig.device(QStringLiteral("PortA"), 3);
    QVERIFY(item);
    QVERIFY(item->deviceMode() != DevModeNormal);
    QVERIFY(rig.primaryName(item).startsWith(QLatin1String("Rec Device ")));
    QVERIFY(rig.logLines.indexOf(QStringLiteral("Failed to start all devices"))
            < rig.logLines.indexOf(QStringLiteral("Extensions started")));
    // Two starts at address 3: its primary and the device secondary.
    QCOMPARE(recordedOf(QStringLiteral("start")).filter(QStringLiteral("PortA@3")).size(), 2);
}

void TestDeviceHandler::portWithoutDevicesGivesUp()
{
    Rig rig(2);
    // An empty map gives a bus with no devices.
    rig.addPort(QStringLiteral("PortA"), {});
    rig.handler->slotOpenPorts({QStringLiteral("PortA")});
    // An automatic scan that finds nothing gives the port up: no start-up sequence follows.
    QTRY_COMPARE(rig.states, QList<int>({DeviceHandler::Connecting, DeviceHandler::Disconnected}));
    QVERIFY(rig.logLines.contains(QStringLiteral("Bus scanning completed on all ports")));
    QVERIFY(rig.logLines.filter(QStringLiteral("all devices")).isEmpty());
    QVERIFY(recordedOf(QStringLiteral("create")).isEmpty());
    QVERIFY(rig.tree()->dataGetAllControllerData().isEmpty());
    QTRY_COMPARE(rig.panels(), 0);
    // Without devices to wait for, the device wait is over at once.
    QVERIFY(rig.handler->waitAllDevicesReady({QStringLiteral("PortA")}, nullptr));
}

void TestDeviceHandler::portsFailingToOpen_data()
{
    QTest::addColumn<bool>("withGoodPort");
    QTest::newRow("one of two fails") << true;
    QTest::newRow("the only port fails") << false;
}

void TestDeviceHandler::portsFailingToOpen()
{
    QFETCH(bool, withGoodPort);

    Rig rig(2);
    QStringList names;
    // The good port is added first, so the handler receives Good, Dead in that order.
    if (withGoodPort) {
        rig.addPort(QStringLiteral("Good"), {{1, 0x62}});
        names.append(QStringLiteral("Good"));
    }
    rig.addDeadPort(QStringLiteral("Dead"));
    names.append(QStringLiteral("Dead"));

    rig.handler->slotOpenPorts(names);
    const State expected = withGoodPort ? DeviceHandler::Connected : DeviceHandler::Disconnected;
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), expected, kConnectTimeoutMs);
    // Polled rather than checked once, and the expected count follows the data row.
    QTRY_VERIFY(rig.kv->ControllerGetAll(false).size() == (withGoodPort ? 1 : 0));

    // filter matches substrings, so the failure reason after the colon may be anything; exactly
    // one such line must appear.
    QCOMPARE(rig.logLines.filter(QStringLiteral("Open communication on Dead failed: ")).size(), 1);
    QCOMPARE(rig.portNames(), withGoodPort ? QStringList{QStringLiteral("Good")} : QStringList());
    QCOMPARE(rig.kv->ControllerGet(QStringLiteral("Dead")), nullptr);
    if (withGoodPort) {
        QCOMPARE(rig.states, QList<int>({DeviceHandler::Connecting, -1, DeviceHandler::Connected}));
        QVERIFY(rig.kv->ControllerGet(QStringLiteral("Good")));
        QCOMPARE(rig.panels(), 1);
        // Eleven characters is the length of "Rec Device ", which makes the check independent of
        // which device descriptor won.
        QCOMPARE(rig.primaryName(rig.device(QStringLiteral("Good"), 1)).left(11), QStringLiteral("Rec Device "));
    } else {
        // No start-up sequence and never a control panel.
        QCOMPARE(rig.states, QList<int>({DeviceHandler::Connecting, DeviceHandler::Disconnected}));
        QVERIFY(rig.logLines.filter(QStringLiteral("successfull")).isEmpty());
        QVERIFY(rig.logLines.filter(QStringLiteral("all devices")).isEmpty());
        QCOMPARE(rig.panels(), 0);
    }
}

void TestDeviceHandler::portClosingUnderneathIsRemoved()
{
    Rig rig(2);
    // PortA holds one device; PortB holds a device at address 1 and an accessory at address 2.
    SimPort& a = rig.addPort(QStringLiteral("PortA"), {{1, 0x62}});
    SimPort& b = rig.addPort(QStringLiteral("PortB"), {{1, 0x62}, {2, 0x90}});
    rig.handler->slotOpenPorts({QStringLiteral("PortA"), QStringLiteral("PortB")});
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Connected, kConnectTimeoutMs);
    QCOMPARE(rig.portNames(), QStringList({QStringLiteral("PortA"), QStringLiteral("PortB")}));
    // The tool; PortA: device primary and secondary, port; PortB: two primaries, a secondary, port.
    QCOMPARE(liveExtensions(), 1 + 3 + 4);
    rig.states.clear();

    // PortB's server goes away: the port leaves the tree with its extensions; the rest stays.
    b.bus()->closeTransports();
    QTRY_COMPARE_WITH_TIMEOUT(rig.portNames(), QStringList{QStringLiteral("PortA")}, kConnectTimeoutMs);
    QTRY_COMPARE(liveExtensions(), 1 + 3);
    QTRY_COMPARE(rig.kv->ControllerGetAll(false).size(), 1);
    QVERIFY(rig.logLines.contains(QStringLiteral("PortB closed")));
    QCOMPARE(rig.state(), DeviceHandler::Connected);
    // PortB's four extensions are its two primaries, the secondary and the port extension.
    QCOMPARE(recordedOf(QStringLiteral("destroy")).filter(QStringLiteral("PortB")).size(), 4);
    QVERIFY(recordedOf(QStringLiteral("destroy")).filter(QStringLiteral("PortA")).isEmpty());
    const int removedAt = recorded().size();
    // After PortB is gone, PortA's device keeps receiving turns, so the remaining extensions were
    // not stopped.
    QTRY_VERIFY(!recordedOf(QStringLiteral("turn"), removedAt).filter(QStringLiteral("PortA@1")).isEmpty());
    QCOMPARE(rig.panels(), 1);

    // The last port goes the same way: then the shut-down follows, without Disconnecting.
    a.bus()->closeTransports();
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Disconnected, kConnectTimeoutMs);
    // states was cleared after connecting, so a list holding only Disconnected proves no
    // Disconnecting was announced.
    QCOMPARE(rig.states, QList<int>{DeviceHandler::Disconnected});
    QVERIFY(rig.tree()->dataGetAllControllerData().isEmpty());
    QVERIFY(rig.kv->ControllerGetAll(false).isEmpty());
    QTRY_COMPARE(liveExtensions(), 1);
    QTRY_COMPARE(rig.panels(), 0);
}

void TestDeviceHandler::abortedScanShutsDown()
{
    // With 120 addresses and only one device, the scan is still running when the server is closed.
    Rig rig(120); // a long scan of empty addresses, ended by the server closing
    SimPort& port = rig.addPort(QStringLiteral("PortA"), {{1, 0x62}});
    QSignalSpy scanning(rig.kv.get(), &KVHandler::sigControllerBusScanDeviceFound);
    rig.handler->slotOpenPorts({QStringLiteral("PortA")});
    // The first find (address 1) proves the scan is under way before the connection is cut.
    QTRY_COMPARE(scanning.count(), 1);
    port.bus()->closeTransports();

    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Disconnected, kConnectTimeoutMs);
    QCOMPARE(rig.states, QList<int>({DeviceHandler::Connecting, DeviceHandler::Disconnected}));
    // Both the port and the overall scan report aborted instead of completed.
    const QStringList ends = rig.logLines.filter(QStringLiteral("Bus scanning "));
    QCOMPARE(ends, QStringList({QStringLiteral("Bus scanning started on PortA"),
                                QStringLiteral("Bus scanning aborted on PortA"),
                                QStringLiteral("Bus scanning aborted on all ports")}));
    QVERIFY(rig.logLines.filter(QStringLiteral("all devices")).isEmpty());
    QVERIFY(recordedOf(QStringLiteral("create")).isEmpty());
    QVERIFY(rig.tree()->dataGetAllControllerData().isEmpty());
    QVERIFY(rig.kv->ControllerGetAll(false).isEmpty());
}

void TestDeviceHandler::repeatedCyclesLeaveNothingBehind()
{
    Rig rig(3);
    rig.addPort(QStringLiteral("PortA"), {{1, 0x71}, {2, 0x62}, {3, 0x74}});
    rig.addPort(QStringLiteral("PortB"), {{1, 0x74}, {2, 0x90}});
    // Baselines taken before the first cycle; every cycle must bring the handler's and the tree's
    // child counts back to them.
    const int handlerChildren = rig.handler->children().size();
    const int treeChildren = rig.tree()->children().size();

    // Counts only active timers among the handler's children at any depth.
    auto activeTimers = [&rig] {
        int active = 0;
        const QList<QTimer*> timers = rig.handler->findChildren<QTimer*>();
        for (QTimer* timer : timers)
            active += timer->isActive() ? 1 : 0;
        return active;
    };

    for (int cycle = 0; cycle < 5; ++cycle) {
        rig.handler->slotOpenPorts({QStringLiteral("PortA"), QStringLiteral("PortB")});
        QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Connected, kConnectTimeoutMs);
        // Two threads under kv while connected, one per open port; after closing, the count must
        // return to zero.
        QCOMPARE(rig.kv->findChildren<QThread*>().size(), 2);
        // The tool; five device primaries, two secondaries, two ports and the system of the
        // two 0x74 modules.
        QCOMPARE(liveExtensions(), 1 + 5 + 2 + 2 + 1);
        QCOMPARE(rig.tree()->dataGetAllMainData().size(), 1);
        QCOMPARE(rig.panels(), 1);

        const QList<QPointer<DHExtension>> attached = rig.itemExtensions();
        // 10 is five primaries, two secondaries, two ports and the system, that is the live count
        // without the tool.
        QCOMPARE(attached.size(), 10);
        rig.handler->slotClosePorts();
        QCOMPARE(Rig::stillRunning(attached), 0);
        QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Disconnected, kConnectTimeoutMs);
        QTRY_COMPARE(rig.kv->findChildren<QThread*>().size(), 0);
        QTRY_COMPARE(liveExtensions(), 1);
        QTRY_COMPARE(rig.tree()->children().size(), treeChildren);
        QTRY_COMPARE(rig.panels(), 0);
        QCOMPARE(rig.handler->children().size(), handlerChildren);
        QCOMPARE(activeTimers(), 1); // the action loop
        QVERIFY(rig.kv->ControllerGetAll(false).isEmpty());
    }
    // The tool's lines are excluded, so over all five cycles every extension created on a
    // connection was also destroyed.
    QCOMPARE(recordedOf(QStringLiteral("create")).size(), recordedOf(QStringLiteral("destroy")).size());
}

void TestDeviceHandler::requestsOutsideTheirStateAreIgnored()
{
    Rig rig(1);
    rig.addPort(QStringLiteral("PortA"), {{1, 0x62}});

    // Each call made outside its state is ignored. The state list below shows exactly one connect
    // and one disconnect sequence, and the log shows a single open.
    rig.handler->slotClosePorts(); // not connected
    rig.handler->slotOpenPorts({QStringLiteral("PortA")});
    rig.handler->slotOpenPorts({QStringLiteral("PortA")}); // connecting
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Connected, kConnectTimeoutMs);
    rig.handler->slotOpenPorts({QStringLiteral("PortA")}); // connected
    rig.handler->slotClosePorts();
    rig.handler->slotClosePorts(); // disconnecting
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Disconnected, kConnectTimeoutMs);
    QCOMPARE(rig.states, QList<int>({DeviceHandler::Connecting, -1, DeviceHandler::Connected,
                                     DeviceHandler::Disconnecting, DeviceHandler::Disconnected}));
    QCOMPARE(rig.logLines.filter(QStringLiteral("Open communication")).size(), 1);
}

void TestDeviceHandler::splitterStateOutlivesPanelsAndIsSavedAtTheEnd()
{
    // A state as a moved splitter of the panel's shape reports it.
    MainControlPanel shape;
    shape.splitter()->setSizes({30, 70});
    const QByteArray moved = shape.splitter()->saveState();
    {
        // The stored value is removed in its own scope, before any Rig exists, so the later checks
        // start from an empty setting.
        DHSettings settings;
        settings.remove(QStringLiteral("ControlPanel/Splitter"));
    }
    {
        Rig rig(1);
        rig.addPort(QStringLiteral("PortA"), {{1, 0x62}});
        rig.handler->slotOpenPorts({QStringLiteral("PortA")});
        QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Connected, kConnectTimeoutMs);
        QPointer<MainControlPanel> first = rig.window->findChild<MainControlPanel*>();
        QVERIFY(first);
        // The tree refers to the same panel that the window holds.
        QCOMPARE(rig.tree()->controlPanel.data(), first.data());
        // Emitted directly, as the panel would after a user drags the splitter.
        emit first->splitterStateChanged(moved);

        rig.handler->slotClosePorts();
        QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Disconnected, kConnectTimeoutMs);
        QVERIFY(rig.tree()->controlPanel.isNull());
        // At this point the state is only held in memory and has not been written yet.
        QCOMPARE(DHSettings().value(QStringLiteral("ControlPanel/Splitter")), QVariant()); // not yet

        // The next connection makes a new panel, which starts from the stored state.
        QTRY_VERIFY(first.isNull());
        rig.handler->slotOpenPorts({QStringLiteral("PortA")});
        QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Connected, kConnectTimeoutMs);
        MainControlPanel* second = rig.window->findChild<MainControlPanel*>();
        QVERIFY(second);
        // The new panel restores the bytes from the first panel, though the setting is still
        // empty.
        QCOMPARE(second->splitter()->saveState(), moved);
    }
    // The state is written only once the Rig and its handler are destroyed at the end of the scope
    // above.
    QCOMPARE(DHSettings().value(QStringLiteral("ControlPanel/Splitter")).toByteArray(), moved);
}

void TestDeviceHandler::quietHandlerWritesNoLogLines()
{
    // The second argument reaches the handler as its quiet flag.
    Rig rig(2, true);
    rig.addPort(QStringLiteral("PortA"), {{1, 0x71}, {2, 0x62}});
    // Cleared after the set-up, so only lines from the connect and disconnect cycle could appear.
    rig.logLines.clear();
    rig.handler->slotOpenPorts({QStringLiteral("PortA")});
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Connected, kConnectTimeoutMs);
    // Extensions are still attached as usual; quiet only affects the log.
    QCOMPARE(rig.primaryName(rig.device(QStringLiteral("PortA"), 1)), QStringLiteral("Rec Board1"));
    rig.handler->slotClosePorts();
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), DeviceHandler::Disconnected, kConnectTimeoutMs);
    QCOMPARE(rig.logLines, QStringList());
}

// Generates main() for this test class. The class is declared in this .cpp file with Q_OBJECT, so
// the moc output is included below.
QTEST_MAIN(TestDeviceHandler)
#include "tst_devicehandler.moc"
