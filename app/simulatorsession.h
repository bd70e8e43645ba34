#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class KVPipeListHandler;
class MainWindow;
class QTemporaryDir;
class SimBus;
class SimRunner;
class SimTickedRunner;

// The program's "--simulator" option: a session in a throwaway settings and data folder, with
// the device simulator running in this process on a loopback TCP port, entered as the network
// port "Simulator TCP" of the collection "Simulator". The user's own settings are never read
// or written while it runs; the folder goes when the session ends. Every simulated bus carries
// its bytes at a 115200 baud serial line's pace, and the session's bus-scan settings cover the
// simulated modules' addresses only, so that the scan soon passes the empty ones.
class SimulatorSession
{
public:
    static const char* const OptionName;   // "--simulator"
    static const char* const PortName;      // the network port's name
    static const char* const CollectionName;

    SimulatorSession();
    ~SimulatorSession();
    SimulatorSession(const SimulatorSession&) = delete;
    SimulatorSession& operator=(const SimulatorSession&) = delete;

    // True when the command line holds the option; removes it, so that the rest of the command
    // line goes to the application object unchanged.
    static bool takeOption(int& argc, char** argv);

    // Before the application object exists: points the per-user settings, data and cache
    // folders at a new temporary folder. False when no such folder can be made.
    bool prepareEnvironment(QString* error);

    // After the application's identity is set: starts the simulator with its devices and writes
    // its port and collection into the bus library's settings. Threads started from here on
    // (simulator and port threads) run Qt's plain Unix event loop. False on failure.
    bool start(QString* error);

    // Once the window exists: shows the Device Monitor and the Application Log where the
    // window's layout has room for them beside the product view (a window as wide as a 1920 px
    // screen), so that a newcomer sees the devices and what happened; enters the product buses' outermost modules
    // as the window's predefined devices where that shortens the bus scan
    // (addressesToPredefine), and opens the collection as soon as the event loop runs.
    void showIn(MainWindow* window) const;

    // Of the module addresses of one bus, those to enter as predefined devices when every bus
    // otherwise scans 1 to commonHighest: none, or the lowest and the highest (one when they
    // are the same).
    static QList<quint8> addressesToPredefine(QList<quint8> addresses, int commonHighest);

    // Stops the simulator; call while the application object still exists. The folder stays
    // until the session object goes, after the application object (which still writes its log
    // there when it ends).
    void stop();

    QString folder() const;
    quint16 tcpPort() const { return m_tcpPort; }

    // The products' simulated device sets: every "*.json" simulator configuration of the
    // folder (by default the program's "simulator" folder) becomes a simulated bus of its own
    // on a loopback TCP port, entered as the network port "Simulator <name>" (the file's
    // "name", else its base name). When at least one loads, the collection holds these ports
    // in place of the plain simulator port. Call after start(). False when a file does not
    // load or a port cannot be made; the buses made so far stay.
    static QString defaultProductFolder();
    bool startProducts(const QString& folder, QString* error);
    // Port name and TCP port of each product bus, in file-name order.
    QList<QPair<QString, quint16>> productPorts() const { return m_productPorts; }
    // The simulated bus of each product, in the same order (for inspection by tests and tools).
    QList<SimBus*> productBuses() const;
    // True when the window's device handler has connected (its start-up sequence attached the
    // extensions) and every primary extension on the product buses has started and reports
    // itself ready; a bus whose modules no plug-in serves has none.
    bool productsReady(MainWindow* window) const;

private:
    // Bus-scan settings that cover the simulated modules' addresses and no more.
    void limitScanRange(KVPipeListHandler* ports) const;
    // The highest address of any simulated module.
    int highestAddress() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<SimRunner> m_runner;
    quint16 m_tcpPort = 0;
    // The product buses share a few threads, each serving its buses' connections on a fixed
    // tick.
    std::vector<std::unique_ptr<SimTickedRunner>> m_productRunners;
    QList<SimBus*> m_productBuses;
    QList<QPair<QString, quint16>> m_productPorts;
};
