#pragma once

#include "devicehandler.h"

#include "dhextensionid.h"

#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ConnectionWarningGuard;
class ComboBox;
class ComboSlider;
class DeviceData;
class DeviceHandlerData;
class DHExtension;
class ExtensionsCollection;
class KVHandler;
class MainView;
class MarvoMainWindow;
class SimBus;
class SimDevice;
class SimRunner;
class QLineEdit;
class QTimer;

// Runs a product plug-in the way the program does, against its simulated device set: the
// built plug-in file is copied into a plug-in folder of its own and found there by the
// extension catalogue; each simulator configuration is one simulated bus on its own loopback
// TCP port, entered as a network port; the device handler opens the ports, scans them and
// starts the extensions through its start-up sequence, with a main window and its control
// panel. Tests then act on the views and read back what reached the wire from the simulator's
// frame record.
//
// One fixture at a time: it watches Qt's warnings about connections for the whole of its life.
//
// Call PluginFixture::isolateSettings() once before anything reads settings (initTestCase):
// it points the per-user settings and data folders at a temporary folder, so a test never
// touches the user's files and starts clean even when run outside ctest.
class PluginFixture
{
public:
    explicit PluginFixture(const QString& pluginFile);
    // Several plug-in files in the one plug-in folder (a product beside the tools plug-in).
    explicit PluginFixture(const QStringList& pluginFiles);
    ~PluginFixture();
    PluginFixture(const PluginFixture&) = delete;
    PluginFixture& operator=(const PluginFixture&) = delete;

    static void isolateSettings();
    // Removes every settings file of the application (between test cases).
    static void clearSettings();
    // The folder of the products' simulator configurations in the build tree.
    static QString simulatorConfigFolder();
    // The reply time-out of the network ports that buses added from now on are reached through
    // (60 ms unless set). A test whose verdict rests on no request failing sets
    // LongestReplyTimeoutMs, the port editor's longest, as the program's simulator session does:
    // each empty address within a set's range then costs the scan two such waits.
    static constexpr int LongestReplyTimeoutMs = 255;
    static int setReplyTimeoutMs(int ms); // returns the time-out it replaces

    // A simulated bus loaded from a configuration file (a name, or a path), reached through the
    // network port portName. Returns the bus, null on failure (the error goes to the test log).
    SimBus* addSimulatedBus(const QString& portName, const QString& configFile);
    // The same bus reached through a serial port on a pseudo-terminal; the port's name (the
    // terminal's path) goes to *portName. Null on failure.
    SimBus* addSimulatedBusOnPty(const QString& configFile, QString* portName);

    // Enters every device of every added bus as a predefined device of its port, as the
    // program's simulator session does: each port then scans only its own range, from its lowest
    // to its highest device, and the devices themselves are never probed. connectAll calls it
    // with the buses as they are then; a call of its own is needed only for a port connected
    // some other way.
    void predefineDevices();

    // Calls prepare with the extension of the device as soon as it exists, before its first
    // main-loop turn: for a test that changes an extension's timing before it starts up (the
    // start-up sequence, and so connectAll, waits until the extension is ready). Looked for
    // every millisecond until found.
    void whenExtensionExists(const QString& portName, quint8 address, std::function<void(DHExtension*)> prepare);

    // For a start whose extensions are not meant to become ready: the connection's start-up
    // then waits only 200 ms for each of them instead of the full ready wait. Call it before
    // connectAll.
    void shortenReadyWait();

    // Opens every added port and waits until the connection is up (start-up sequence done).
    // Every device then on an added bus is entered as a predefined device of its port, as the
    // program's simulator session enters them: the devices are known, never probed, so a
    // present device is never lost to a reply that a busy machine held up; each port scans
    // only its own range, from its lowest to its highest device. A device a test removed
    // before connecting is not entered. (The port keeps what it was given at its first
    // connect for later connects of the same fixture.)
    bool connectAll(int timeoutMs = 30000);
    bool disconnectAll(int timeoutMs = 30000);

    KVHandler* kvHandler() const { return m_kv.get(); }
    MarvoMainWindow* mainWindow() const { return m_window.get(); }
    ExtensionsCollection* collection() const { return m_collection.get(); }
    DeviceHandler* deviceHandler() const { return m_handler.get(); }
    DeviceHandlerData* tree() const;
    DeviceHandler::eConnectState state() const;

    SimBus* bus(const QString& portName) const;
    SimDevice* simDevice(const QString& portName, quint8 address) const;

    DeviceData* deviceItem(const QString& portName, quint8 address) const;
    DHExtension* extension(const QString& portName, quint8 address) const;
    // The view inside the extension's view container; null until built.
    MainView* view(const QString& portName, quint8 address) const;
    // Makes the item current in the device selector, as a click in the selector does.
    void selectItem(DeviceData* item) const;

    // Data of every write frame (any write message type) that reached the device's register,
    // in order of arrival.
    QList<QByteArray> writes(const QString& portName, quint8 address, quint8 registerId) const;
    // Same, over all devices and registers, as "address:register=hexdata" lines.
    QStringList allWrites(const QString& portName) const;
    // How many read frames reached each register of the device, by register.
    QMap<quint8, int> reads(const QString& portName, quint8 address) const;
    // Waits until the register has been read `times` more times: replies to reads sent before a
    // write are then through, and the panel shows what the module holds. False after 20 s.
    bool waitForFreshReads(const QString& portName, quint8 address, quint8 registerId, int times = 2) const;
    void clearFrames();

    // Warnings about connections by signature text that named no signal or slot, since the
    // fixture was made (the views are wired while the ports connect).
    QStringList connectionWarnings() const;

    // Lines the application log received while the fixture lived.
    QStringList appLogLines() const { return m_appLog; }

    // User input on widgets: a confirmed entry in a slider's number field; a pick in a chooser.
    static void enterValue(ComboSlider* slider, double value);
    // Text typed over the whole of a field (an empty text empties it) and confirmed with Return.
    static void enterText(QLineEdit* field, const QString& text);
    static void pick(ComboBox* chooser, int index);

private:
    struct Port;

    // The folder holding copies of exactly these plug-ins, made once per process and set.
    static QString pluginFolder(const QStringList& pluginFiles);

    std::unique_ptr<ConnectionWarningGuard> m_guard;
    std::unique_ptr<KVHandler> m_kv;
    std::unique_ptr<MarvoMainWindow> m_window;
    std::unique_ptr<ExtensionsCollection> m_collection;
    std::unique_ptr<DeviceHandler> m_handler;
    std::vector<std::unique_ptr<Port>> m_ports;
    std::vector<std::unique_ptr<QTimer>> m_extensionWatches;
    QObject m_sink;
    QStringList m_appLog;
    int m_highestAddress = 1;
};

// Bytes from hex text ("7b00").
inline QByteArray hexBytes(const char* text)
{
    return QByteArray::fromHex(text);
}

// A view's child widget of that object name and type; null when there is none.
template <typename T>
T* widgetNamed(QWidget* parent, const char* name)
{
    return parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
}

// The text of a view's label of that object name, or a note naming the missing label.
inline QString labelNamedText(QWidget* parent, const char* name)
{
    QLabel* label = widgetNamed<QLabel>(parent, name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// The identifier a plug-in factory expects for a descriptor of that type, name (also the
// title) and library file.
inline QString descriptorIdentifier(int type, const QString& name, const QString& library)
{
    DHExtensionId id;
    id.type = type;
    id.name = name;
    id.title = name;
    id.libraryFile = library;
    return id.extensionId(1);
}

// Turns Qt's warnings about connections by signature text that name no existing signal or
// slot ("No such signal", "No such slot") and about incompatible arguments into a list the test
// checks; other messages go on to the previous handler. One guard at a time (each plug-in
// fixture holds one).
class ConnectionWarningGuard
{
public:
    ConnectionWarningGuard();
    ~ConnectionWarningGuard();
    ConnectionWarningGuard(const ConnectionWarningGuard&) = delete;
    ConnectionWarningGuard& operator=(const ConnectionWarningGuard&) = delete;

    QStringList warnings() const;
};
