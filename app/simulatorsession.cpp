#include "simulatorsession.h"

#include "applicationlog.h"
#include "devicestatus.h"
#include "kvpipelisthandler.h"
#include "mainwindow.h"
#include "simbus.h"
#include "simdevice.h"
#include "simrunner.h"

#include <QDir>
#include <QDockWidget>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

namespace {

// The devices the simulated bus holds: bus address and module type.
struct SimulatedDevice
{
    quint8 address;
    quint16 moduleType;
};
const SimulatedDevice kDevices[] = {{1, 0x71}, {2, 0x71}};

// The network ports' default reply time-out, within the range the port editor offers.
const int kPortTimeoutMs = 100;

} // namespace

const char* const SimulatorSession::OptionName = "--simulator";
const char* const SimulatorSession::PortName = "Simulator TCP";
const char* const SimulatorSession::CollectionName = "Simulator";

SimulatorSession::SimulatorSession() = default;

SimulatorSession::~SimulatorSession()
{
    // The simulator stops before its folder goes.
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
    m_runner.reset(new SimRunner);
    SimBus* bus = m_runner->bus();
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
    ports.SaveSettings();
    return true;
}

void SimulatorSession::showIn(MainWindow* window) const
{
    const QList<QDockWidget*> docks = window->findChildren<QDockWidget*>();
    for (QDockWidget* dock : docks) {
        if (qobject_cast<DeviceStatus*>(dock->widget()) || qobject_cast<ApplicationLog*>(dock->widget()))
            dock->show();
    }
    const QString collection = QStringLiteral("c:") + QLatin1String(CollectionName);
    QTimer::singleShot(0, window, [window, collection] { window->connectMenuHandler(collection); });
}

void SimulatorSession::stop()
{
    m_runner.reset();
}

QString SimulatorSession::folder() const
{
    return m_folder ? m_folder->path() : QString();
}
