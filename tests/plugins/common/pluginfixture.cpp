/*
 * Sets up a plug-in test: the plug-ins are copied into a temporary folder shared by fixtures that
 * load the same ones, and a main window, key-value handler, extension collection and device
 * handler are built over that folder. Simulated buses are attached over loopback TCP or a
 * pseudo-terminal, each owned by a Port in m_ports. connectAll widens the scan range, predefines
 * the simulated devices, opens the ports and waits for Connected. Tests then find device items,
 * extensions and views through the handler's tree, and check the frames each simulated bus
 * recorded. A guard created with the fixture collects connection warnings about missing signals
 * and slots through a process-wide message handler.
 */
#include "pluginfixture.h"

#include "applog.h"
#include "combobox.h"
#include "comboslider.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "extensionscollection.h"
#include "kvhandler.h"
#include "lineeditnumber.h"
#include "mainview.h"
#include "marvomainwindow.h"
#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"
#include "simframe.h"
#include "simframerecord.h"
#include "simptytransport.h"
#include "simrunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMutex>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <map>
#include <utility>

// One simulated bus: the runner that owns it, and the port name the key-value handler knows it by
// (a pseudo-terminal's slave path for addSimulatedBusOnPty).
struct PluginFixture::Port
{
    std::unique_ptr<SimRunner> runner;
    QString name;
};

namespace {

// Frame types 5, 6, 7 and 9 count as writes for writes() and allWrites(); every other type, reads
// included, is left out.
bool isWriteType(quint8 type)
{
    return type == 5 || type == 6 || type == 7 || type == 9;
}

// The reply time-out of the ports of the buses added from now on (setReplyTimeoutMs).
int& replyTimeoutMs()
{
    // Static, so it outlives fixtures; it is read only when a bus is added, so a change leaves
    // ports already added as they are.
    static int ms = 60;
    return ms;
}

} // namespace

// Runs once per process: the XDG config, data and cache variables point into subfolders of one
// temporary folder, so settings the tests write go there.
void PluginFixture::isolateSettings()
{
    // Removed with the process's static objects.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/halvio-plugin-test-XXXXXX"));
    static bool done = false;
    // done is set before the validity check, so a folder that could not be made fails only the
    // first call; later calls return at once.
    if (done)
        return;
    done = true;
    QVERIFY2(home.isValid(), qPrintable(home.errorString()));
    const struct
    {
        const char* variable;
        const char* folder;
    } folders[] = {{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}};
    for (const auto& f : folders) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(f.folder);
        QDir().mkpath(path);
        qputenv(f.variable, QFile::encodeName(path));
    }
}

// Empties both the settings read through DHSettings and the user-scope INI settings; sync writes
// the empty state to disk at once.
void PluginFixture::clearSettings()
{
    DHSettings application;
    application.clear();
    application.sync();
    QSettings bus(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"), QStringLiteral("Orvane"));
    bus.clear();
    bus.sync();
}

int PluginFixture::setReplyTimeoutMs(int ms)
{
    // Returns the previous value, so a test can put it back afterwards.
    return std::exchange(replyTimeoutMs(), ms);
}

QString PluginFixture::simulatorConfigFolder()
{
    return QStringLiteral(HALVIO_SIMULATOR_CONFIG_DIR);
}

PluginFixture::PluginFixture(const QString& pluginFile)
    : PluginFixture(QStringList{pluginFile})
{
}

QString PluginFixture::pluginFolder(const QStringList& pluginFiles)
{
    // A loaded plug-in stays mapped for the life of the process, as in the application, so a
    // copy per fixture would keep every earlier copy's disk space taken until the program
    // ends (gigabytes over a long test program). Fixtures with the same plug-ins share one
    // folder and so one loaded copy; the folders go with the process's static objects.
    static std::map<QStringList, std::unique_ptr<QTemporaryDir>> folders;
    // operator[] inserts an empty pointer for a list not seen before, so only the first fixture
    // with that exact list copies the files; the same files in another order give a new folder.
    std::unique_ptr<QTemporaryDir>& root = folders[pluginFiles];
    if (!root) {
        root = std::make_unique<QTemporaryDir>();
        const QString folder = root->path() + QStringLiteral("/Plugins");
        QDir().mkpath(folder);
        for (const QString& pluginFile : pluginFiles) {
            const QString copy = folder + QLatin1Char('/') + QFileInfo(pluginFile).fileName();
            // A failed copy only warns, and the fixture goes on without that plug-in.
            if (!QFile::copy(pluginFile, copy))
                qWarning("PluginFixture: cannot copy %s", qPrintable(pluginFile));
        }
    }
    return root->path() + QStringLiteral("/Plugins");
}

PluginFixture::PluginFixture(const QStringList& pluginFiles)
    : m_guard(std::make_unique<ConnectionWarningGuard>())
{
    const QString folder = pluginFolder(pluginFiles);

    // m_sink is the connection's context, so the lambda stops being called once m_sink is
    // destroyed; until then each log line is appended to m_appLog.
    QObject::connect(_AppLog::GetInstance(), &_AppLog::sigWriteLogLine, &m_sink,
                     [this](const QString& line) { m_appLog.append(line); });

    m_kv = std::make_unique<KVHandler>();
    m_window = std::make_unique<MarvoMainWindow>();
    m_collection = std::make_unique<ExtensionsCollection>(m_window.get(), QStringList{folder}, nullptr);
    // Built last, as it takes the window, the key-value handler and the collection made above.
    m_handler = std::make_unique<DeviceHandler>(m_window.get(), m_kv.get(), m_collection.get(), nullptr, false,
                                                nullptr);
}

PluginFixture::~PluginFixture()
{
    // Timers go first, so none fires into a handler that is being destroyed.
    m_extensionWatches.clear();
    if (state() == DeviceHandler::Connected)
        disconnectAll();
    m_handler.reset();
    m_collection.reset();
    m_window.reset();
    // Controllers are closed while the key-value handler still exists; the simulated ports go
    // after it, once nothing talks to them, and deferred deletes posted during teardown run before
    // the fixture is gone.
    m_kv->ControllerCloseAll();
    m_kv.reset();
    m_ports.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList PluginFixture::connectionWarnings() const
{
    return m_guard->warnings();
}

SimBus* PluginFixture::addSimulatedBus(const QString& portName, const QString& configFile)
{
    // A relative name is taken from the simulator config folder.
    const QString path = QFileInfo(configFile).isAbsolute() ? configFile
                                                            : simulatorConfigFolder() + QLatin1Char('/') + configFile;
    auto port = std::make_unique<Port>();
    port->runner = std::make_unique<SimRunner>();
    port->name = portName;
    SimBus* simBus = port->runner->bus();
    // Every frame stays on record until the test clears it, so no write is missed.
    simBus->setFrameRecordCapacity(0);
    QString error;
    if (!SimConfig::loadFile(path, simBus, &error)) {
        qWarning("PluginFixture: %s", qPrintable(error));
        // On any failure the Port is dropped with its runner and nothing is added to m_ports.
        return nullptr;
    }
    // Port 0 lets the bus choose a free port; 0 in return means it could not listen.
    const quint16 tcpPort = simBus->listenTcp(0);
    if (tcpPort == 0)
        return nullptr;
    // Removes a pipe of the same name left by an earlier bus, so the name can be added again.
    m_kv->NetworkPipeDel(portName);
    // The response time-out: the simulator answers in a thread of this process, which a busy
    // machine may hold up for a while, most of all on its first requests (code not yet paged
    // in). The set's devices are entered as predefined devices (connectAll), so a late reply
    // only has a request asked again, unless another register of the module already waits to be
    // asked again after a time-out (setReplyTimeoutMs); each empty address within a set's range
    // costs the scan twice this much.
    if (m_kv->NetworkPipeAdd(portName, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), tcpPort,
                             QAbstractSocket::TcpSocket, replyTimeoutMs(), false)
        != PipeOk)
        return nullptr;
    m_ports.push_back(std::move(port));
    return simBus;
}

SimBus* PluginFixture::addSimulatedBusOnPty(const QString& configFile, QString* portName)
{
    const QString path = QFileInfo(configFile).isAbsolute() ? configFile
                                                            : simulatorConfigFolder() + QLatin1Char('/') + configFile;
    auto port = std::make_unique<Port>();
    port->runner = std::make_unique<SimRunner>();
    SimBus* simBus = port->runner->bus();
    simBus->setFrameRecordCapacity(0);
    QString error;
    if (!SimConfig::loadFile(path, simBus, &error)) {
        qWarning("PluginFixture: %s", qPrintable(error));
        return nullptr;
    }
    // The transport lives in the bus's thread.
    SimPtyTransport* transport = nullptr;
    // The blocking call returns only after the lambda has run in the bus's thread, so transport is
    // set (or still null) when it is checked.
    QMetaObject::invokeMethod(
        simBus, [&] { transport = new SimPtyTransport(simBus); }, Qt::BlockingQueuedConnection);
    if (!transport || !transport->isOpen())
        return nullptr;
    port->name = transport->slavePath();
    if (!m_kv->SerialPipeAdd(port->name))
        return nullptr;
    if (portName)
        *portName = port->name;
    m_ports.push_back(std::move(port));
    return simBus;
}

// From the buses as they are now; a port takes them when its controller is made.
void PluginFixture::predefineDevices()
{
    // Cleared first, so a second call does not enter the devices twice.
    m_kv->clrPreDefinedDevices();
    for (const auto& port : m_ports) {
        for (const auto& device : port->runner->bus()->devices())
            m_kv->addPreDefinedDevice(port->name, device->address(), device->moduleType());
    }
}

void PluginFixture::whenExtensionExists(const QString& portName, quint8 address,
                                        std::function<void(DHExtension*)> prepare)
{
    // Polls every millisecond until the extension exists, then stops and calls prepare once; the
    // timer belongs to the fixture and is deleted first in its destructor.
    auto timer = std::make_unique<QTimer>();
    QTimer* watch = timer.get();
    watch->setInterval(1);
    QObject::connect(watch, &QTimer::timeout, [this, watch, portName, address, prepare] {
        if (DHExtension* ext = extension(portName, address)) {
            watch->stop();
            prepare(ext);
        }
    });
    watch->start();
    m_extensionWatches.push_back(std::move(timer));
}

void PluginFixture::shortenReadyWait()
{
    m_handler->setWaitLimits(-1, -1, 200);
}

bool PluginFixture::connectAll(int timeoutMs)
{
    // The scan covers every simulated device, also those a test added after loading.
    for (const auto& port : m_ports) {
        // m_highestAddress only grows, also across calls: with devices at 3 and 12 the scan range
        // becomes 1 to 12, and stays at least that after a device is removed.
        for (const auto& device : port->runner->bus()->devices())
            m_highestAddress = qMax(m_highestAddress, int(device->address()));
    }
    m_kv->SetAdvancedSettingsEnabled(true);
    m_kv->SetSpecificScanRangeStatus(true);
    m_kv->SetSpecificScanRange(1, quint8(m_highestAddress));
    predefineDevices();
    QStringList names;
    for (const auto& port : m_ports)
        names.append(port->name);
    // Opening is asynchronous; the result is false when Connected does not come within timeoutMs.
    m_handler->slotOpenPorts(names);
    return QTest::qWaitFor([this] { return state() == DeviceHandler::Connected; }, timeoutMs);
}

bool PluginFixture::disconnectAll(int timeoutMs)
{
    m_handler->slotClosePorts();
    const bool done = QTest::qWaitFor([this] { return state() == DeviceHandler::Disconnected; }, timeoutMs);
    // The synchronisers are deleted (and save their settings) on the next event-loop turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done;
}

DeviceHandlerData* PluginFixture::tree() const
{
    return m_handler->deviceHandlerData();
}

DeviceHandler::eConnectState PluginFixture::state() const
{
    return m_handler->getConnectState();
}

SimBus* PluginFixture::bus(const QString& portName) const
{
    for (const auto& port : m_ports) {
        if (port->name == portName)
            return port->runner->bus();
    }
    return nullptr;
}

SimDevice* PluginFixture::simDevice(const QString& portName, quint8 address) const
{
    SimBus* simBus = bus(portName);
    // A null pointer when no bus has that port name.
    return simBus ? simBus->device(address).data() : nullptr;
}

DeviceData* PluginFixture::deviceItem(const QString& portName, quint8 address) const
{
    // The first item on that port whose device id equals the address, or null.
    const QList<DeviceData*> items = tree()->dataGetAllDeviceData(portName);
    for (DeviceData* item : items) {
        if (item->deviceId() == address)
            return item;
    }
    return nullptr;
}

DHExtension* PluginFixture::extension(const QString& portName, quint8 address) const
{
    DeviceData* item = deviceItem(portName, address);
    return item ? item->extensionGetPri() : nullptr;
}

MainView* PluginFixture::view(const QString& portName, quint8 address) const
{
    DHExtension* ext = extension(portName, address);
    if (!ext || !ext->extMainControl)
        return nullptr;
    // Null when there is no extension or it has no main control; otherwise the first MainView
    // found below that control.
    return ext->extMainControl->findChild<MainView*>();
}

void PluginFixture::selectItem(DeviceData* item) const
{
    tree()->slotDeviceSelectorCurrentRowChanged(item);
}

QList<QByteArray> PluginFixture::writes(const QString& portName, quint8 address, quint8 registerId) const
{
    QList<QByteArray> out;
    SimBus* simBus = bus(portName);
    if (!simBus)
        return out;
    for (const SimFrameRecord& frame : simBus->frames()) {
        // Frames with a bad CRC are skipped; handledBy ties a frame to the simulated device that
        // answered it.
        if (frame.crcOk && isWriteType(frame.type) && frame.handledBy == address && frame.registerId == registerId)
            out.append(frame.data);
    }
    return out;
}

QMap<quint8, int> PluginFixture::reads(const QString& portName, quint8 address) const
{
    QMap<quint8, int> out;
    SimBus* simBus = bus(portName);
    if (!simBus)
        return out;
    for (const SimFrameRecord& frame : simBus->frames()) {
        // A count per register: three reads of register 0x10 give {0x10: 3}.
        if (frame.crcOk && frame.type == SimMsg::Read && frame.handledBy == address)
            ++out[frame.registerId];
    }
    return out;
}

bool PluginFixture::waitForFreshReads(const QString& portName, quint8 address, quint8 registerId, int times) const
{
    // Waits up to 20 seconds for `times` reads more than are on record now; clearFrames in between
    // lowers the count, so the wait needs that many more.
    const int before = reads(portName, address).value(registerId);
    return QTest::qWaitFor([&] { return reads(portName, address).value(registerId) >= before + times; }, 20000);
}

QStringList PluginFixture::allWrites(const QString& portName) const
{
    QStringList out;
    SimBus* simBus = bus(portName);
    if (!simBus)
        return out;
    for (const SimFrameRecord& frame : simBus->frames()) {
        // One line per write, as address:register=data, for example address 5, register 10 and
        // bytes 01 FF give "5:0a=01ff".
        if (frame.crcOk && isWriteType(frame.type))
            out.append(QStringLiteral("%1:%2=%3")
                           .arg(frame.handledBy)
                           .arg(frame.registerId, 2, 16, QLatin1Char('0'))
                           .arg(QString::fromLatin1(frame.data.toHex())));
    }
    return out;
}

void PluginFixture::clearFrames()
{
    for (const auto& port : m_ports)
        port->runner->bus()->clearFrames();
}

void PluginFixture::enterValue(ComboSlider* slider, double value)
{
    LineEditNumber* input = slider->getLineInput();
    input->clear();
    // Ten significant digits, typed as keys after the field is cleared, then Return, as a user
    // enters a value.
    QTest::keyClicks(input, QString::number(value, 'g', 10));
    QTest::keyClick(input, Qt::Key_Return);
}

void PluginFixture::enterText(QLineEdit* field, const QString& text)
{
    // Selecting all and pressing Backspace removes the old text through key events, as a user
    // would, before the new text and Return.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void PluginFixture::pick(ComboBox* chooser, int index)
{
    // What a click on a row of the chooser's list does.
    chooser->checkCurrentIndex(index);
}

// ---- ConnectionWarningGuard -------------------------------------------------------------------

namespace {

QMutex g_guardLock;
QStringList g_guardWarnings;
QtMessageHandler g_previousHandler = nullptr;

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Connection warnings are picked out by their text; every message, kept or not, is still
    // passed on to the previous handler.
    if (message.contains(QLatin1String("No such signal")) || message.contains(QLatin1String("No such slot"))
        || message.contains(QLatin1String("Incompatible sender/receiver arguments"))) {
        // Locked, as messages can come from any thread.
        QMutexLocker lock(&g_guardLock);
        g_guardWarnings.append(message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

ConnectionWarningGuard::ConnectionWarningGuard()
{
    QMutexLocker lock(&g_guardLock);
    g_guardWarnings.clear();
    // The handler that was installed before is kept, to be chained to and put back in the
    // destructor.
    g_previousHandler = qInstallMessageHandler(guardHandler);
}

ConnectionWarningGuard::~ConnectionWarningGuard()
{
    qInstallMessageHandler(g_previousHandler);
    QMutexLocker lock(&g_guardLock);
    g_previousHandler = nullptr;
}

QStringList ConnectionWarningGuard::warnings() const
{
    QMutexLocker lock(&g_guardLock);
    return g_guardWarnings;
}
