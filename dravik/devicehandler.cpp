/*
 * Connects the bus library's port and scan notices and the upload handler's firmware notices to
 * the device model held in DeviceHandlerData. The notice slots only log, create data items or
 * record pending work: failed and closing ports, scan results and the all-ports-closed notice. A
 * single-shot timer drives actionMainLoop, which turns that pending work into one startup,
 * shutdown or port-removal step per turn and publishes the connect state. The class also owns the
 * tool extensions, builds the Tools menu from the actions of all data items, and refreshes
 * firmware cells when the upload handler reports changes. The splitter state of the control panel
 * is loaded at construction and saved at destruction.
 */
#include "devicehandler.h"

#include "applog.h"
#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhextension.h"
#include "dhsettings.h"
#include "extensionscollection.h"
#include "maindata.h"
#include "uploadhandler.h"

#include <kvcontroller.h>
#include <kvdevice.h>
#include <kvhandler.h>
#include <maincontrolpanel.h>
#include <marvomainwindow.h>

#include <QAction>
#include <QLoggingCategory>
#include <QMap>
#include <QMenu>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDhHandler, "halvio.dravik.devicehandler")

namespace {

// Settings key for the control panel's splitter state.
const QLatin1String kSplitterKey("ControlPanel/Splitter");

// Firmware cells of the device tree refreshed on behalf of an upload handler.
constexpr int kColumnFwAvailable = 20;
// These are the ids DeviceData::columnData answers for the firmware and bootloader list (20, 24)
// and selected-version (21, 25) cells.
constexpr int kColumnFwSelected = 21;
constexpr int kColumnBlAvailable = 24;
constexpr int kColumnBlSelected = 25;

} // namespace

// Order matters here: settings are loaded before any control panel can restore the splitter, and
// handlerData is created before the upload connections because one of them uses it. The timer is
// started last, once every connection is in place.
DeviceHandler::DeviceHandler(MarvoMainWindow* mainWindow, KVHandler* kvHandler, ExtensionsCollection* extensions,
                             UploadHandler* uploadHandler, bool quiet, QObject* parent)
    : QObject(parent)
    , kvHandler(kvHandler)
    , quiet(quiet)
    , actionTimer(new QTimer(this))
{
    // Registering the enum lets it travel through queued signal connections and QVariant.
    qRegisterMetaType<DeviceHandler::eConnectState>("DeviceHandler::eConnectState");

    loadSettings();

    this->mainWindow = mainWindow;
    extensionsCollection = extensions;

    // Without a bus handler no notices arrive, and slotOpenPorts and slotClosePorts return at
    // once.
    if (kvHandler) {
        connect(kvHandler, SIGNAL(sigControllerOpened(QString)), this, SLOT(onControllerOpened(QString)));
        connect(kvHandler, SIGNAL(sigControllerOpenFail(QString,QString)), this,
                SLOT(onControllerOpenFail(QString,QString)));
        connect(kvHandler, SIGNAL(sigControllerClosing(QString)), this, SLOT(onControllerClosing(QString)));
        connect(kvHandler, SIGNAL(sigControllerClosed(QString)), this, SLOT(onControllerClosed(QString)));
        connect(kvHandler, &KVHandler::sigPortsOpening, this, &DeviceHandler::onPortsOpening);
        connect(kvHandler, SIGNAL(sigPortsClosed()), this, SLOT(onPortsClosed()));
        connect(kvHandler, SIGNAL(sigBusScanningCompleted(bool)), this, SLOT(onBusScanningEnded(bool)));
        connect(kvHandler, SIGNAL(sigControllerBusScanStarted(QString)), this,
                SLOT(onControllerBusScanStarted(QString)));
        connect(kvHandler, SIGNAL(sigControllerBusScanDeviceFound(QString,quint8,quint16)), this,
                SLOT(onControllerBusScanDeviceFound(QString,quint8,quint16)));
        connect(kvHandler, SIGNAL(sigControllerBusScanEnded(QString,bool)), this,
                SLOT(onControllerBusScanEnded(QString,bool)));
    }

    handlerData = new DeviceHandlerData(mainWindow, kvHandler, extensions, uploadHandler, this);

    if (uploadHandler) {
        connect(uploadHandler, SIGNAL(sigAvailableFWDetailsChanged(quint16)), this,
                SLOT(slotAvailableFWDetailsChanged(quint16)));
        connect(uploadHandler, SIGNAL(sigAvailableBLDetailsChanged(quint16)), this,
                SLOT(slotAvailableBLDetailsChanged(quint16)));
        connect(uploadHandler, SIGNAL(sigSelectedFWVersionChanged(KVDevice*,QString)), this,
                SLOT(slotSelectedFWVersionChanged(KVDevice*,QString)));
        connect(uploadHandler, SIGNAL(sigSelectedBLVersionChanged(KVDevice*,QString)), this,
                SLOT(slotSelectedBLVersionChanged(KVDevice*,QString)));
        // Queued, so an upload request made from inside setColumnData runs in a later event-loop
        // turn.
        connect(handlerData, SIGNAL(sigUploadRequested(KVDevice*,tFirmwareDetails)), uploadHandler,
                SLOT(slotUploadRequested(KVDevice*,tFirmwareDetails)), Qt::QueuedConnection);
    }

    if (mainWindow)
        loadGenericToolExtensions();

    // The action loop: one turn arms the next when it has ended, so turns never overlap.
    actionTimer->setSingleShot(true);
    connect(actionTimer, &QTimer::timeout, this, &DeviceHandler::actionMainLoop);
    // The first turn runs after 1 ms; actionMainLoop re-arms later turns with
    // ActionLoopIntervalMs.
    actionTimer->start(1);
}

// The timer is stopped first so that no loop turn runs while the tool extensions are deleted and
// the settings are saved.
DeviceHandler::~DeviceHandler()
{
    actionTimer->stop();
    removeGenericToolExtensions();
    saveSettings();
}

// A negative limit selects the default, while zero is kept. For example, (-1, 0, 500) gives the
// default device wait, 0 and 500.
void DeviceHandler::setWaitLimits(int deviceWaitMs, int extStartedWaitMs, int extReadyWaitMs)
{
    waitDevicesMs = deviceWaitMs < 0 ? DefaultDeviceWaitMs : deviceWaitMs;
    waitStartedMs = extStartedWaitMs < 0 ? DefaultExtStartedWaitMs : extStartedWaitMs;
    waitReadyMs = extReadyWaitMs < 0 ? DefaultExtReadyWaitMs : extReadyWaitMs;
}

// ---- Settings ---------------------------------------------------------------------------------

void DeviceHandler::loadSettings()
{
    DHSettings settings;
    // A missing key gives an empty QByteArray.
    splitterState = settings.value(kSplitterKey, QByteArray()).toByteArray();
}

void DeviceHandler::saveSettings()
{
    DHSettings settings;
    settings.setValue(kSplitterKey, splitterState);
}

// Held in memory only; it is written to the settings by the destructor.
void DeviceHandler::onControlPanelSettingsChanged(const QByteArray& settings)
{
    splitterState = settings;
}

// ---- Helpers ----------------------------------------------------------------------------------

void DeviceHandler::setConnectState(eConnectState state)
{
    // Emits on every call, even when the state is unchanged.
    connectState = state;
    emit sigConnectStateChanged(state);
}

// In quiet mode nothing is written to the application log.
void DeviceHandler::writeAppLog(const QString& line) const
{
    if (!quiet)
        _AppLog::GetInstance()->WriteLogLine(line);
}

// Creates at most one panel, on the first opened port. The panel has no Qt parent and is handed to
// the main window. It restores the saved splitter state, then reports later changes back into
// splitterState.
void DeviceHandler::createControlPanel()
{
    if (controlPanel || !mainWindow)
        return;
    auto* panel = new MainControlPanel(nullptr);
    controlPanel = panel;
    handlerData->controlPanel = panel;
    mainWindow->createSystemWidget(panel, tr("Control Panel"), false, true);
    panel->setSplitterState(splitterState);
    connect(panel, SIGNAL(splitterStateChanged(QByteArray)), this, SLOT(onControlPanelSettingsChanged(QByteArray)));
}

// ---- Opening and closing ----------------------------------------------------------------------

void DeviceHandler::slotOpenPorts(QStringList pipenames)
{
    // Opening starts only from Disconnected. An empty name list means every pipe name the bus
    // handler reports.
    if (connectState != Disconnected || !kvHandler)
        return;
    setConnectState(Connecting);
    const QStringList names = pipenames.isEmpty() ? kvHandler->GetPipeNames(false) : pipenames;
    kvHandler->ControllerOpenAll(names, true, true);
}

void DeviceHandler::slotClosePorts()
{
    if (connectState != Connected || !kvHandler)
        return;
    setConnectState(Disconnecting);
    // The port threads remove their devices as they close; no extension may run another turn
    // on them.
    stopAllItemExtensions();
    kvHandler->ControllerShutdownAll(QStringList());
}

// ---- Bus-library notices ----------------------------------------------------------------------

void DeviceHandler::onPortsOpening()
{
    // Sets the state directly, so sigConnectStateChanged is not emitted for this change.
    connectState = Connecting;
}

void DeviceHandler::onControllerOpened(QString pipename)
{
    writeAppLog(tr("Open communication on %1 was successfull").arg(pipename));
    createControlPanel();
    // A pipe that opens again does not get a second controller item.
    if (!handlerData->existsControllerData(pipename))
        handlerData->createControllerData(pipename);
}

void DeviceHandler::onControllerOpenFail(QString pipename, QString errMsg)
{
    writeAppLog(tr("Open communication on %1 failed: %2").arg(pipename, errMsg));
    // A port that failed to open is queued for removal, just like a closing one; actionMainLoop
    // does the removal later.
    portsToRemove.append(pipename);
}

void DeviceHandler::onControllerBusScanStarted(QString pipename)
{
    writeAppLog(tr("Bus scanning started on %1").arg(pipename));
}

void DeviceHandler::onControllerBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType)
{
    // For example, type 0x1a2 at address 5 logs "type 0x01A2 found at address 5".
    writeAppLog(tr("Bus scan on %1, type 0x%2 found at address %3")
                    .arg(pipename, QString::number(deviceType, 16).toUpper().rightJustified(4, QLatin1Char('0')),
                         QString::number(deviceId)));
    handlerData->createDeviceData(pipename, deviceId, deviceType);
}

void DeviceHandler::onControllerBusScanEnded(QString pipename, bool aborted)
{
    if (aborted)
        writeAppLog(tr("Bus scanning aborted on %1").arg(pipename));
    else
        writeAppLog(tr("Bus scanning completed on %1").arg(pipename));
}

// Only flags are set here; the next idle turn of actionMainLoop acts on them.
void DeviceHandler::onBusScanningEnded(bool aborted)
{
    if (aborted) {
        writeAppLog(tr("Bus scanning aborted on all ports"));
        scanAbortedFlag = true;
    } else {
        writeAppLog(tr("Bus scanning completed on all ports"));
        scanCompletedFlag = true;
    }
}

void DeviceHandler::onControllerClosing(QString pipename)
{
    portsToRemove.append(pipename);
}

void DeviceHandler::onControllerClosed(QString pipename)
{
    writeAppLog(tr("%1 closed").arg(pipename));
}

void DeviceHandler::onPortsClosed()
{
    writeAppLog(tr("All ports closed"));
    portsClosedFlag = true;
}

// ---- Action loop ------------------------------------------------------------------------------

void DeviceHandler::actionMainLoop()
{
    // Runs one step per turn. Idle checks, in priority order, for ports to remove, all ports
    // closed, scan completed and scan aborted, and picks only one per turn, so the rest wait. For
    // example, a completed scan with ports open goes Idle to Startup in one turn, and the next
    // turn runs the startup and publishes Connected.
    switch (actionState) {
    case ActionIdle:
        if (!portsToRemove.isEmpty()) {
            // Taking a snapshot sends removals that arrive during this batch to the next batch.
            portsInRemoval = portsToRemove;
            portsToRemove.clear();
            actionState = ActionRemovePorts;
        } else if (portsClosedFlag) {
            portsClosedFlag = false;
            actionState = ActionShutdown;
        } else if (scanCompletedFlag) {
            scanCompletedFlag = false;
            // A completed scan with no controller left open ends in shutdown instead of startup.
            actionState = (kvHandler && kvHandler->isControllerOpenAny()) ? ActionStartup : ActionShutdown;
        } else if (scanAbortedFlag) {
            scanAbortedFlag = false;
            actionState = ActionShutdown;
        }
        break;

    case ActionStartup:
        // The startup sequence runs only with controllers present and a main window and extensions
        // collection available. Connected is published either way.
        if (kvHandler && !kvHandler->ControllerGetAll(true).isEmpty() && mainWindow && extensionsCollection)
            startupSequence();
        setConnectState(Connected);
        actionState = ActionIdle;
        break;

    case ActionShutdown:
        shutdownSequence();
        setConnectState(Disconnected);
        actionState = ActionIdle;
        break;

    case ActionRemovePorts:
        removePortsInRemoval();
        // Once the last open controller has been removed, the next turn shuts down.
        actionState = (kvHandler && kvHandler->isControllerOpenAny()) ? ActionIdle : ActionShutdown;
        break;
    }
    // Re-armed only after the step has finished, so the next turn starts no earlier than this
    // interval after this one ends.
    actionTimer->start(ActionLoopIntervalMs);
}

// ---- Stopping extensions ----------------------------------------------------------------------

namespace {

// Stops the extension and then its main-loop timer, so it takes no further turn; a null extension
// is ignored.
void stopExtension(DHExtension* extension)
{
    if (!extension)
        return;
    extension->extStop();
    extension->extMainLoopTimer->stop();
}

} // namespace

// Stops the primary extension first, then each secondary one.
void DeviceHandler::stopItemExtensions(DHDataItem* item)
{
    if (!item)
        return;
    stopExtension(item->extensionGetPri());
    const QList<DHExtension*> secondaries = item->extensionGetSec(QList<tExtType>(), QString());
    for (DHExtension* extension : secondaries)
        stopExtension(extension);
}

// Stops the port's own item and then each of its devices.
void DeviceHandler::stopPortExtensions(const QString& pipeName)
{
    stopItemExtensions(handlerData->dataGetControllerData(pipeName));
    const QList<DeviceData*> devices = handlerData->dataGetAllDeviceData(pipeName);
    for (DeviceData* device : devices)
        stopItemExtensions(device);
}

// Stops the extensions on main items, then ports, then devices.
void DeviceHandler::stopAllItemExtensions()
{
    const QList<MainData*> mains = handlerData->dataGetAllMainData();
    for (MainData* main : mains)
        stopItemExtensions(main);
    const QList<ControllerData*> ports = handlerData->dataGetAllControllerData();
    for (ControllerData* port : ports)
        stopItemExtensions(port);
    const QList<DeviceData*> devices = handlerData->dataGetAllDeviceData();
    for (DeviceData* device : devices)
        stopItemExtensions(device);
}

// ---- Tool extensions and the Tools menu -------------------------------------------------------

void DeviceHandler::loadGenericToolExtensions()
{
    // Each Tool extension is started right after it is created; ones that could not be created are
    // skipped.
    if (!mainWindow || !extensionsCollection)
        return;
    const QList<DHExtensionId> descriptors = extensionsCollection->GetExtensionIds({Tool}, nullptr);
    for (const DHExtensionId& descriptor : descriptors) {
        DHExtension* extension =
            extensionsCollection->GetExtension(descriptor.extensionId(1), mainWindow.data(), controlPanel.data(),
                                               kvHandler, nullptr, this, nullptr, nullptr);
        if (!extension)
            continue;
        toolExtensions.append(extension);
        extension->extStart();
    }
}

// takeFirst yields a QPointer whose data() is null if the extension is already gone, and deleting
// null does nothing.
void DeviceHandler::removeGenericToolExtensions()
{
    while (!toolExtensions.isEmpty())
        delete toolExtensions.takeFirst().data();
}

// Collects the tool actions of the primary and secondary extensions of the given items, skipping
// null actions. The stable sort orders them by text and keeps item order among equal texts.
QList<QAction*> DeviceHandler::toolActionsOf(const QList<DHDataItem*>& items)
{
    QList<QAction*> actions;
    auto take = [&actions](DHExtension* extension) {
        if (!extension)
            return;
        if (QAction* action = extension->extToolAction())
            actions.append(action);
    };
    for (DHDataItem* item : items) {
        take(item->extensionGetPri());
        const QList<DHExtension*> secondaries = item->extensionGetSec(QList<tExtType>(), QString());
        for (DHExtension* extension : secondaries)
            take(extension);
    }
    std::stable_sort(actions.begin(), actions.end(),
                     [](QAction* a, QAction* b) { return a->text() < b->text(); });
    return actions;
}

QList<QAction*> DeviceHandler::getAllMainDataToolActions()
{
    QList<DHDataItem*> items;
    const QList<MainData*> mains = handlerData->dataGetAllMainData();
    for (MainData* main : mains)
        items.append(main);
    return toolActionsOf(items);
}

QList<QAction*> DeviceHandler::getAllControllerDataToolActions()
{
    QList<DHDataItem*> items;
    const QList<ControllerData*> ports = handlerData->dataGetAllControllerData();
    for (ControllerData* port : ports)
        items.append(port);
    return toolActionsOf(items);
}

QList<QAction*> DeviceHandler::getAllDeviceDataToolActions()
{
    QList<DHDataItem*> items;
    const QList<DeviceData*> devices = handlerData->dataGetAllDeviceData();
    for (DeviceData* device : devices)
        items.append(device);
    return toolActionsOf(items);
}

// Appends to the menu without clearing it, in four groups: the tool extensions, main items, ports,
// then devices. Each group is ordered by text through the QMap. A separator goes before a
// non-empty group whenever the menu already holds actions.
void DeviceHandler::updateToolMenuActions(QMenu* menu)
{
    if (!menu)
        return;
    auto addGroup = [menu](const QList<QAction*>& actions) {
        // A later action with the same text replaces the earlier one.
        QMap<QString, QAction*> byText;
        for (QAction* action : actions) {
            if (action)
                byText.insert(action->text(), action);
        }
        if (byText.isEmpty())
            return;
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        for (QAction* action : qAsConst(byText))
            menu->addAction(action);
    };

    QList<QAction*> tools;
    // Tool extensions that have been deleted read null here and are skipped.
    for (const QPointer<DHExtension>& extension : qAsConst(toolExtensions)) {
        if (!extension)
            continue;
        if (QAction* action = extension->extToolAction())
            tools.append(action);
    }
    addGroup(tools);
    addGroup(getAllMainDataToolActions());
    addGroup(getAllControllerDataToolActions());
    addGroup(getAllDeviceDataToolActions());
}

// ---- Devices ----------------------------------------------------------------------------------

void DeviceHandler::startAllDevices(const QString& pipeName)
{
    // Enables each device that deviceGetAll(0) returns for the named controller; an unknown pipe
    // does nothing.
    KVController* controller = kvHandler ? kvHandler->ControllerGet(pipeName) : nullptr;
    if (!controller)
        return;
    const QList<KVDevice*> devices = controller->deviceGetAll(0);
    for (KVDevice* device : devices)
        device->deviceSetEnabled(true);
}

// ---- Upload handler hooks ---------------------------------------------------------------------

void DeviceHandler::refreshDeviceCells(quint16 moduleType, int columnId)
{
    const QList<ControllerData*> ports = handlerData->dataGetAllControllerData();
    for (ControllerData* port : ports) {
        const QList<DeviceData*> devices = handlerData->dataGetAllDeviceData(port);
        for (DeviceData* device : devices) {
            if (moduleType == 0 || device->deviceType() == moduleType)
                emit device->sigDataChanged(device, columnId);
        }
    }
}

// Stops at the first row that belongs to the device; an unknown device refreshes nothing.
void DeviceHandler::refreshDeviceOf(KVDevice* device, int firstColumnId, int secondColumnId)
{
    const QList<ControllerData*> ports = handlerData->dataGetAllControllerData();
    for (ControllerData* port : ports) {
        const QList<DeviceData*> items = handlerData->dataGetAllDeviceData(port);
        for (DeviceData* item : items) {
            if (item->deviceKVDevice() == device) {
                emit item->sigDataChanged(item, firstColumnId);
                emit item->sigDataChanged(item, secondColumnId);
                return;
            }
        }
    }
}

void DeviceHandler::slotAvailableFWDetailsChanged(quint16 moduleType)
{
    refreshDeviceCells(moduleType, kColumnFwAvailable);
}

void DeviceHandler::slotAvailableBLDetailsChanged(quint16 moduleType)
{
    refreshDeviceCells(moduleType, kColumnBlAvailable);
}

void DeviceHandler::slotSelectedFWVersionChanged(KVDevice* device, QString version)
{
    // The version text is not used, because the refreshed cells read it back from DeviceData.
    Q_UNUSED(version)
    refreshDeviceOf(device, kColumnFwSelected, kColumnFwAvailable);
}

void DeviceHandler::slotSelectedBLVersionChanged(KVDevice* device, QString version)
{
    Q_UNUSED(version)
    refreshDeviceOf(device, kColumnBlSelected, kColumnBlAvailable);
}
