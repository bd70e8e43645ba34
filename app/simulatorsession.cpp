#include "simulatorsession.h"

#include "applicationlog.h"
#include "devicedata.h"
#include "devicehandler.h"
#include "devicehandlerdata.h"
#include "devicestatus.h"
#include "dhextension.h"
#include "kvhandler.h"
#include "kvpipelisthandler.h"
#include "mainwindow.h"
#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"
#include "simrunner.h"
#include "simtickedrunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// The devices the plain simulated bus holds: bus address and module type. Modules that no
// product plug-in serves on their own (a front panel and a booster), so the bus connects
// without an extension waiting for a whole laser; the products' own sets are separate buses.
struct SimulatedDevice
{
    quint8 address;
    quint16 moduleType;
};
const SimulatedDevice kDevices[] = {{1, 0x61}, {2, 0x6A}};

// The network ports' reply time-out: the longest the port editor offers. The bus scan does not
// wait on it (each bus refuses queries to addresses where it has no module), and a reply then survives its simulator thread waiting 100 ms or so for a
// processor on a busy machine, which a real bus does not do and which a service technician
// would read as a bus fault.
const int kPortTimeoutMs = 255;
// The program never looks at the frames a simulated bus received. The simulator's own record of
// the newest 10000 (a few megabytes per bus, filled over hundreds of port open/close cycles)
// would only make the program grow; the session's buses keep the last frame.
const int kSessionFrameRecord = 1;
// The product buses' threads take their requests and write their replies once a millisecond:
// a network bridge's latency, and one wake-up a millisecond per thread for all its buses. The
// buses are spread over a few threads: when the system leaves a thread without a processor for
// longer than the ports' reply time-out, only that thread's buses miss a reply, not every bus.
const int kProductTickMs = 1;
const int kProductThreads = 4;
// The scan's 50 ms rest at a predefined address, in probes of an address (a request and its
// answer or refusal at the buses' pace, about 5 ms).
const int kPredefinedRestProbes = 10;

// The simulated buses carry their bytes at the pace of the serial line a real bus has behind
// its network bridge, and the bridge refuses queries to addresses where it has no module.
void setUpSessionBus(SimBus* bus)
{
    bus->setBaudRate(115200);
    bus->setPaced(true);
    // Each set is a bus bridge that knows its modules: the scan passes the empty addresses
    // between them (a set may hold modules at 1 and at 0x60) without waiting for time-outs.
    bus->setRefusesAbsent(true);
}

// The simulator threads and the port threads each answer or send about 300 requests a second
// and wake for every one of them. Qt's plain Unix event loop costs about a quarter less CPU per
// wake than its GLib one. Threads pick their event loop when they start, so setting this once
// the application object exists leaves the GUI thread on its usual loop (native dialogs of a
// GTK platform theme need GLib there) and gives the threads started afterwards the plain one.
// A value the user set stands.
void useLeanThreadEventLoops()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

} // namespace

const char* const SimulatorSession::OptionName = "--simulator";
const char* const SimulatorSession::PortName = "Simulator TCP";
const char* const SimulatorSession::CollectionName = "Simulator";

SimulatorSession::SimulatorSession() = default;

SimulatorSession::~SimulatorSession()
{
    // The simulator stops before its folder goes.
    m_productBuses.clear();
    m_productRunners.clear();
    m_runner.reset();
    m_folder.reset();
}

bool SimulatorSession::takeOption(int& argc, char** argv)
{
    bool found = false;
    int out = 1;
    for (int in = 1; in < argc; ++in) {
        if (std::strcmp(argv[in], OptionName) == 0) {
            found = true;
            continue;
        }
        argv[out++] = argv[in];
    }
    if (found) {
        argc = out;
        argv[argc] = nullptr;
    }
    return found;
}

bool SimulatorSession::prepareEnvironment(QString* error)
{
    m_folder.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/halvio-simulator-XXXXXX")));
    if (!m_folder->isValid()) {
        if (error)
            *error = m_folder->errorString();
        m_folder.reset();
        return false;
    }
    const QDir root(m_folder->path());
    const struct
    {
        const char* variable;
        const char* subFolder;
    } folders[] = {{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}};
    for (const auto& f : folders) {
        const QString path = root.absoluteFilePath(QLatin1String(f.subFolder));
        if (!root.mkpath(path)) {
            if (error)
                *error = QStringLiteral("cannot create %1").arg(path);
            return false;
        }
        qputenv(f.variable, QFile::encodeName(path));
    }
    return true;
}

bool SimulatorSession::start(QString* error)
{
    useLeanThreadEventLoops();
    m_runner.reset(new SimRunner);
    SimBus* bus = m_runner->bus();
    bus->setFrameRecordCapacity(kSessionFrameRecord);
    setUpSessionBus(bus);
    for (const SimulatedDevice& device : kDevices)
        bus->addDevice(device.address, device.moduleType)->addStandardRegisters();
    m_tcpPort = bus->listenTcp(0, QHostAddress(QHostAddress::LocalHost));
    if (m_tcpPort == 0) {
        if (error)
            *error = bus->errorString();
        m_runner.reset();
        return false;
    }

    KVPipeListHandler ports;
    ports.LoadSettings();
    const QString portName = QLatin1String(PortName);
    const QString collection = QLatin1String(CollectionName);
    const NetworkPipeResults added =
        ports.NetworkPipeAdd(portName, QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), m_tcpPort,
                             QAbstractSocket::TcpSocket, kPortTimeoutMs, false);
    if (added != PipeOk) {
        if (error)
            *error = KVPipeListHandler::NetworkPipeErrMsg(added);
        return false;
    }
    ports.CollectionAdd(collection);
    ports.CollectionAddPipe(collection, portName);
    limitScanRange(&ports);
    ports.SaveSettings();
    return true;
}

int SimulatorSession::highestAddress() const
{
    int highest = 1;
    const auto include = [&highest](const SimBus* bus) {
        if (!bus)
            return;
        for (const auto& device : bus->devices())
            highest = qMax(highest, int(device->address()));
    };
    include(m_runner ? m_runner->bus() : nullptr);
    for (const SimBus* bus : m_productBuses)
        include(bus);
    return highest;
}

void SimulatorSession::limitScanRange(KVPipeListHandler* ports) const
{
    // The scan visits only the addresses up to the highest simulated module instead of probing
    // address 128 and then 1 to 40.
    ports->SetAdvancedSettingsEnabled(true);
    ports->SetLegacyScanningStatus(false);
    ports->SetSpecificScanRangeStatus(true);
    ports->SetSpecificScanRange(1, quint8(highestAddress()));
}

void SimulatorSession::showIn(MainWindow* window) const
{
    // Where the window has room beside the product view; on a smaller one the view keeps the
    // height and the two stay a click away in the Window menu.
    const QList<QDockWidget*> docks = window->findChildren<QDockWidget*>();
    for (QDockWidget* dock : docks) {
        if (window->hasLogColumn()
            && (qobject_cast<DeviceStatus*>(dock->widget()) || qobject_cast<ApplicationLog*>(dock->widget())))
            dock->show();
    }
    if (KVHandler* bus = window->busHandler()) {
        const int commonHighest = highestAddress();
        for (int i = 0; i < m_productPorts.size() && i < m_productBuses.size(); ++i) {
            QMap<quint8, quint16> modules;
            for (const auto& device : m_productBuses.at(i)->devices())
                modules.insert(device->address(), device->moduleType());
            for (quint8 address : addressesToPredefine(modules.keys(), commonHighest))
                bus->addPreDefinedDevice(m_productPorts.at(i).first, address, modules.value(address));
        }
    }
    const QString collection = QStringLiteral("c:") + QLatin1String(CollectionName);
    QTimer::singleShot(0, window, [window, collection] { window->connectMenuHandler(collection); });
}

QList<quint8> SimulatorSession::addressesToPredefine(QList<quint8> addresses, int commonHighest)
{
    // A predefined device narrows its bus's scan to the range of the predefined addresses (the
    // common range is 1 to commonHighest), but the scan rests 50 ms at each of them, where a
    // probe (answered, or refused by the bus) takes a few milliseconds. So a bus predefines its
    // lowest and highest module when that narrows the range enough to pay for the rests, and
    // nothing when not.
    if (addresses.isEmpty())
        return {};
    std::sort(addresses.begin(), addresses.end());
    const quint8 lowest = addresses.first();
    const quint8 highest = addresses.last();
    const int ends = lowest == highest ? 1 : 2;
    const int probes = int(highest) - int(lowest) + 1 - ends;
    if (ends * kPredefinedRestProbes + probes >= commonHighest)
        return {};
    if (ends == 1)
        return {lowest};
    return {lowest, highest};
}

void SimulatorSession::stop()
{
    m_productBuses.clear();
    m_productRunners.clear();
    m_runner.reset();
}

QString SimulatorSession::defaultProductFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/simulator");
}

bool SimulatorSession::startProducts(const QString& folder, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return true;

    KVPipeListHandler ports;
    ports.LoadSettings();
    const QString collection = QLatin1String(CollectionName);
    ports.CollectionAdd(collection);
    bool replacedPlainPort = false;
    for (const QString& file : files) {
        const QString path = dir.absoluteFilePath(file);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
        const QJsonObject config = QJsonDocument::fromJson(f.readAll()).object();
        QString name = config.value(QLatin1String("name")).toString();
        if (name.isEmpty() || !KVPipeListHandler::validPipeName(name, true))
            name = QFileInfo(file).completeBaseName();
        const QString portName = QStringLiteral("Simulator ") + name;

        if (m_productRunners.size() < size_t(kProductThreads))
            m_productRunners.push_back(std::make_unique<SimTickedRunner>(kProductTickMs));
        // A bus that does not load stays in its runner, without transports, and is not used.
        SimBus* bus = m_productRunners[size_t(m_productBuses.size()) % m_productRunners.size()]->addBus();
        setUpSessionBus(bus);
        QString loadError;
        if (!SimConfig::loadFile(path, bus, &loadError))
            return fail(QDir::toNativeSeparators(path) + QStringLiteral(": ") + loadError);
        bus->setFrameRecordCapacity(kSessionFrameRecord);
        const quint16 tcpPort = bus->listenTcp(0, QHostAddress(QHostAddress::LocalHost));
        if (tcpPort == 0)
            return fail(bus->errorString());
        ports.NetworkPipeDel(portName);
        const NetworkPipeResults added = ports.NetworkPipeAdd(portName, QStringLiteral("127.0.0.1"), 0,
                                                              QStringLiteral("127.0.0.1"), tcpPort,
                                                              QAbstractSocket::TcpSocket, kPortTimeoutMs, false);
        if (added != PipeOk)
            return fail(KVPipeListHandler::NetworkPipeErrMsg(added));
        ports.CollectionAddPipe(collection, portName);
        if (!replacedPlainPort) {
            // The plain simulator bus holds bare main boards that no product extension can start.
            ports.CollectionDelPipe(collection, QLatin1String(PortName));
            replacedPlainPort = true;
        }
        m_productBuses.append(bus);
        m_productPorts.append({portName, tcpPort});
    }
    limitScanRange(&ports);
    ports.SaveSettings();
    return true;
}

QList<SimBus*> SimulatorSession::productBuses() const
{
    return m_productBuses;
}

bool SimulatorSession::productsReady(MainWindow* window) const
{
    if (!window || !window->deviceHandlerObject())
        return false;
    // Once connected, the start-up sequence has attached every extension there is: a bus whose
    // modules no product plug-in serves (the tools' sets) has none and holds nothing back.
    if (window->deviceHandlerObject()->getConnectState() != DeviceHandler::Connected)
        return false;
    const DeviceHandlerData* tree = window->deviceHandlerObject()->deviceHandlerData();
    bool anyExtension = false;
    for (const auto& product : m_productPorts) {
        const QList<DeviceData*> items = tree->dataGetAllDeviceData(product.first);
        for (DeviceData* item : items) {
            DHExtension* extension = item->extensionGetPri();
            if (!extension)
                continue;
            if (!extension->extStarted || !extension->extIsReady())
                return false;
            anyExtension = true;
        }
    }
    return anyExtension;
}

QString SimulatorSession::folder() const
{
    return m_folder ? m_folder->path() : QString();
}
