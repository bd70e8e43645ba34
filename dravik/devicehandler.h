#pragma once

#include "dhextensionid.h"
#include "dravik_global.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DialogExtStart;
class DeviceHandlerData;
class DHDataItem;
class DHExtension;
class ExtensionsCollection;
class KVDevice;
class KVHandler;
class MainControlPanel;
class MarvoMainWindow;
class QAction;
class QMenu;
class QTimer;
class QWidget;
class UploadHandler;

// The connection life cycle of the application. Turns the user's connect and disconnect
// requests into calls of the bus facade, turns the facade's port and bus-scan notices into
// items of the device tree, and runs a 100 ms action loop on the GUI thread that decides when
// the start-up sequence (attach and start the plug-in extensions) and the shut-down sequence
// run, and when single ports that failed or closed are taken out of the tree.
//
// The notice slots only record work (flags, queued port names, new items); the action loop
// does it in later turns, one turn at a time, so nested event loops inside a turn cannot make
// turns overlap.
//
// GUI thread only; takes no lock.
class DRAVIK_EXPORT DeviceHandler : public QObject
{
    Q_OBJECT

public:
    enum eConnectState {
        Disconnected = 0, // no port open; the only state in which slotOpenPorts acts
        Connecting = 1,   // ports are being opened, scanned and started
        Connected = 2,    // start-up finished; the only state in which slotClosePorts acts
        Disconnecting = 3 // the user asked to close all ports
    };
    Q_ENUM(eConnectState)

    // Limits of the start-up sequence's waits.
    static constexpr int DefaultDeviceWaitMs = 5000;
    static constexpr int DefaultExtStartedWaitMs = 10000;
    static constexpr int DefaultExtReadyWaitMs = 15000;
    static constexpr int ActionLoopIntervalMs = 100;

    DeviceHandler(MarvoMainWindow* mainWindow, KVHandler* kvHandler, ExtensionsCollection* extensions,
                  UploadHandler* uploadHandler, bool quiet, QObject* parent);
    ~DeviceHandler() override;

    eConnectState getConnectState() const { return connectState; }
    // The device tree; created in the constructor, owned by this handler.
    DeviceHandlerData* deviceHandlerData() const { return handlerData; }

    // The waits of the start-up sequence: devices to reach Normal mode, extensions to report
    // started and ready. The defaults are the values above; a value below 0 restores them.
    void setWaitLimits(int deviceWaitMs, int extStartedWaitMs, int extReadyWaitMs);
    int deviceWaitMs() const { return waitDevicesMs; }
    int extStartedWaitMs() const { return waitStartedMs; }
    int extReadyWaitMs() const { return waitReadyMs; }

    // Tools menu: the actions of the tool extensions, then of the main, port and device items.
    void updateToolMenuActions(QMenu* menu);
    QList<QAction*> getAllMainDataToolActions();
    QList<QAction*> getAllControllerDataToolActions();
    QList<QAction*> getAllDeviceDataToolActions();

    // Enables every device of the named port; nothing when the port has no controller.
    void startAllDevices(const QString& pipeName);

    void loadGenericToolExtensions();
    void removeGenericToolExtensions();
    void loadSettings();
    void saveSettings();

    // Start-up sequence and its steps.
    void startupSequence();
    bool waitAllDevicesReady(const QStringList& pipenames, DialogExtStart* dialog);
    void setPriDeviceDataExtensions(bool topOnly, const QList<tExtType>& kinds);
    void setSecDeviceDataExtensions(bool topOnly, const QList<tExtType>& kinds);
    void setPriControllerDataExtensions(const QList<tExtType>& kinds);
    void setPriMainDataExtensions(const QList<tExtType>& childKinds);
    void startAllMainDataExtensions(const QList<tExtType>& kinds, bool waitStarted, bool waitReady);
    void startAllControllerDataExtensions(const QList<tExtType>& kinds, bool waitStarted, bool waitReady);
    void startAllDeviceDataExtensions(const QList<tExtType>& kinds, bool waitStarted, bool waitReady);
    void waitAllPrimaryExtensionsReady();
    // Shut-down sequence: clears the tree, closes every port, forgets pending notices and the
    // control panel.
    void shutdownSequence();

    // The device tree, public for the tool extensions, which have no item of their own.
    DeviceHandlerData* handlerData = nullptr;

signals:
    void sigConnectStateChanged(DeviceHandler::eConnectState connectState);
    void sigSelectFirstItem();
    // Declared for the main window's connections; the handler calls the window directly.
    void sigCreateSystemWidget(QWidget* widget, QString systemName, bool persistent, bool selectWidget);
    void sigRemoveAllSystemWidgets();
    void sigCreateAccessoryWidget(QWidget* deviceWidget, quint8 deviceId, quint16 deviceType);
    void sigRemoveAllAccessoryDocks();

public slots:
    // Opens the named ports (every serial port found for an empty list); only while
    // disconnected.
    void slotOpenPorts(QStringList pipenames);
    // Closes all ports; only while connected.
    void slotClosePorts();

    // Upload handler hooks: refresh the firmware cells of the affected device items.
    void slotAvailableFWDetailsChanged(quint16 moduleType);
    void slotAvailableBLDetailsChanged(quint16 moduleType);
    void slotSelectedFWVersionChanged(KVDevice* device, QString version);
    void slotSelectedBLVersionChanged(KVDevice* device, QString version);

private slots:
    void actionMainLoop();
    void onControlPanelSettingsChanged(const QByteArray& settings);

    void onControllerOpened(QString pipename);
    void onControllerOpenFail(QString pipename, QString errMsg);
    void onControllerClosing(QString pipename);
    void onControllerClosed(QString pipename);
    void onPortsOpening();
    void onPortsClosed();
    void onControllerBusScanStarted(QString pipename);
    void onControllerBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType);
    void onControllerBusScanEnded(QString pipename, bool aborted);
    void onBusScanningEnded(bool aborted);

private:
    enum eActionState { ActionIdle = 0, ActionStartup = 1, ActionShutdown = 2, ActionRemovePorts = 3 };

    void setConnectState(eConnectState state);
    void writeAppLog(const QString& line) const;
    void createControlPanel();
    void removePortsInRemoval();
    void startExtensions(const QList<QPointer<DHExtension>>& extensions, bool waitStarted, bool waitReady);
    static void collectExtensions(DHDataItem* item, const QList<tExtType>& kinds,
                                  QList<QPointer<DHExtension>>& collection);
    // Stops the extensions of an item (primary and secondaries) and of everything below it in
    // either chain, so none of them runs another turn on bus objects about to go.
    static void stopItemExtensions(DHDataItem* item);
    void stopPortExtensions(const QString& pipeName);
    void stopAllItemExtensions();
    static QList<QAction*> toolActionsOf(const QList<DHDataItem*>& items);
    void refreshDeviceCells(quint16 moduleType, int columnId);
    void refreshDeviceOf(KVDevice* device, int firstColumnId, int secondColumnId);

    QPointer<MarvoMainWindow> mainWindow;
    KVHandler* kvHandler;
    eConnectState connectState = Disconnected;
    bool quiet;
    QPointer<ExtensionsCollection> extensionsCollection;
    QPointer<MainControlPanel> controlPanel;
    QByteArray splitterState;
    QList<QPointer<DHExtension>> toolExtensions; // owned; guarded in case a plug-in deletes one
    eActionState actionState = ActionIdle;
    bool scanCompletedFlag = false;
    bool portsClosedFlag = false;
    bool scanAbortedFlag = false;
    QStringList portsToRemove;
    QStringList portsInRemoval;

    QTimer* actionTimer;
    int waitDevicesMs = DefaultDeviceWaitMs;
    int waitStartedMs = DefaultExtStartedWaitMs;
    int waitReadyMs = DefaultExtReadyWaitMs;
};
