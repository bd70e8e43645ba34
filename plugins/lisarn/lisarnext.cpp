/*
 * Runs a device extension through its life. The constructor binds to the device data, takes a
 * snapshot of the device state, reads per-device settings, creates the filter module's registers
 * and obtains the shared data store. It then starts a script runner in its own thread, next to a
 * diagnostic runner. extMainLoop finishes startup once the device is in normal mode: it reads a
 * fixed sequence of startup registers and, if all succeed, arms register reads and sets the ready
 * flag. Disabling the device or leaving normal mode clears that flag, so the next loop call
 * repeats startup. View slots only record values, which are persisted when the extension is
 * destroyed.
 */
#include "lisarnext.h"

#include "applog.h"
#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "hostpanellink.h"
#include "indicatorbutton.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "lisarndatahandler.h"
#include "maincontrolpanel.h"
#include "marvomainwindow.h"
#include "orderedwrites.h"
#include "remotecontrol.h"
#include "lisarneditor.h"
#include "scriptmodel.h"
#include "scriptrunner.h"
#include "viewoptionsynchronizer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

void LisarnExt::initResources()
{
    // Registers the plugin's embedded resources, which the icon paths used by the constructor
    // need.
    Q_INIT_RESOURCE(lisarn);
}

namespace {

// The filter module's registers, in creation order.
const quint8 FilterLiveRegisters = 4; // the first four stay live after creation

} // namespace

LisarnExt::LisarnExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                     KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem,
                     QObject* parent)
    : DHExtension(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem, parent)
{
    initResources();
    // Registering the type lets it be carried by queued signal connections.
    qRegisterMetaType<LisarnView::LaserDHCPState>("LisarnView::LaserDHCPState");

    // dataItem must be a DeviceData: the cast result is dereferenced right after, with only the
    // debug assertion in between.
    m_lisarnDeviceData = qobject_cast<DeviceData*>(dataItem);
    Q_ASSERT_X(m_lisarnDeviceData, "lisarnext", "m_lisarnDeviceData");
    m_handlerData = m_lisarnDeviceData->handler;
    m_lisarnKVDevice = m_lisarnDeviceData->deviceKVDevice();
    Q_ASSERT_X(m_lisarnKVDevice, "lisarnext", "m_lisarnKVDevice");

    // The assertions check, in debug builds, that each resource path resolved to an image.
    m_lisarnDeviceData->setIconH16(QPixmap(QStringLiteral(":/Lisarn/images/LISARN_16.png")));
    Q_ASSERT_X(!m_lisarnDeviceData->getIconH16().isNull(), "lisarnext", "LISARN_16.png");
    m_lisarnDeviceData->setIconH32(QPixmap(QStringLiteral(":/Lisarn/images/LISARN_32.png")));
    Q_ASSERT_X(!m_lisarnDeviceData->getIconH32().isNull(), "lisarnext", "LISARN_32.png");

    // m_shutterWrites carries every shutter configuration write made by writeShutterConfig.
    m_ethernet = new EthernetBlock(this);
    m_shutterWrites = new OrderedWrites(this);
    // The boolean from the ethernet block becomes the view's static or DHCP assignment value.
    connect(m_ethernet, &EthernetBlock::ipAssignmentRead, this, [this](bool staticAddress) {
        emit sigLaserSetEthernetIPAssignment(staticAddress ? LisarnView::LaserStaticAddress
                                                           : LisarnView::LaserDHCPAddress);
    });
    connect(m_ethernet, &EthernetBlock::hostnameRead, this, &LisarnExt::sigLaserSetEthernetHostname);
    connect(m_ethernet, &EthernetBlock::systemIpRead, this, &LisarnExt::sigLaserSetEthernetSystemIp);
    connect(m_ethernet, &EthernetBlock::systemPortRead, this, &LisarnExt::sigLaserSetEthernetSystemPort);
    connect(m_ethernet, &EthernetBlock::subnetIpRead, this, &LisarnExt::sigLaserSetEthernetSubnetIp);
    connect(m_ethernet, &EthernetBlock::gatewayIpRead, this, &LisarnExt::sigLaserSetEthernetGatewayIp);
    connect(m_ethernet, &EthernetBlock::macAddressRead, this, &LisarnExt::sigLaserSetEthernetMacAddress);

    connect(m_lisarnKVDevice, &KVDevice::sigDeviceEnableChanged, this, &LisarnExt::onDeviceEnableChanged);
    connect(m_lisarnKVDevice, &KVDevice::sigDeviceModeChanged, this, &LisarnExt::onDeviceModeChanged);
    connect(m_lisarnKVDevice, &KVDevice::sigDeviceErrorCodeChanged, this, &LisarnExt::onDeviceErrorCodeChanged);
    connect(m_lisarnKVDevice, &KVDevice::sigDeviceFwVerChanged, this, &LisarnExt::onDeviceFwVerChanged);
    connect(m_lisarnKVDevice, &KVDevice::sigDeviceModuleSerialChanged, this,
            &LisarnExt::onDeviceModuleSerialChanged);
    connect(m_lisarnKVDevice, &KVDevice::sigDeviceUserAreaChanged, this, &LisarnExt::onDeviceUserAreaChanged);

    // The device's current values are read after the change signals are connected, so the starting
    // state is known and later changes reach the slots.
    m_deviceMode = m_lisarnKVDevice->deviceMode();
    m_deviceStatusBits = m_lisarnKVDevice->deviceStatusBits();
    m_deviceErrorCode = m_lisarnKVDevice->deviceErrorCode();
    m_firmwareVersion = m_lisarnKVDevice->deviceFirmwareVersion();
    m_firmwareText = shortenFirmwareText(m_lisarnKVDevice->deviceFirmwareVersionStr());
    m_moduleSerial = m_lisarnKVDevice->deviceModuleSerialNumber();
    m_uniqueId = m_lisarnKVDevice->uniqueId();
    takeUserAreaText(m_lisarnKVDevice->deviceUserArea());

    // The prefix is joined with m_uniqueId, set just above, to form every settings key, so
    // readSettings must come after both.
    m_settingsPrefix = extSettingsGroup(extGetExtensionId().extensionId(1)) + QLatin1Char('/');
    readSettings();

    // Each entry gives the register id, its priority, the member that receives the register
    // pointer and its read handler. The loop below walks all eight entries: entries 0 to 3 are
    // polled continuously, and entries 4 to 7 start as read-on-demand until extMainLoop arms them
    // or makes them live.
    static const tRegDef filterRegisters[] = {
        {0x66, PriorityHigh, &LisarnExt::m_regStatusBits, &LisarnExt::onRegStatusBitsRead},
        {0xF0, PriorityHigh, &LisarnExt::m_regScriptStartStop, &LisarnExt::onRegScriptStartStopRead},
        {0x30, PriorityHigh, &LisarnExt::m_regShutterConfig, &LisarnExt::onRegShutterConfigRead},
        {0x31, PriorityLow, &LisarnExt::m_regPowerConfig, &LisarnExt::onRegPowerConfigRead},
        {0xE5, PriorityHigh, &LisarnExt::m_regWavelengthArray, &LisarnExt::onRegWavelengthArrayRead},
        {0x77, PriorityHigh, &LisarnExt::m_regEstimatedMaxPower, &LisarnExt::onRegEstimatedMaxPowerRead},
        {0x32, PriorityHigh, &LisarnExt::m_regFilters, &LisarnExt::onRegFiltersRead},
        {0xE0, PriorityHigh, &LisarnExt::m_regCompactImageArray, &LisarnExt::onRegCompactImageArrayRead},
    };
    // A register that another owner created live before is switched off as well.
    for (int i = 0; i < 8; ++i)
        createRegister(m_lisarnKVDevice, filterRegisters[i], i < FilterLiveRegisters);

    // One store per program run, owned by the device tree.
    m_dataHandler = obtainSynchronizer<LisarnDataHandler>(m_handlerData, LisarnDataHandler::synchronizerName(), [&] {
        // Without a controller, the store gets an empty pipe name.
        auto* store = new LisarnDataHandler(controller ? controller->pipeName : QString());
        QString errorText;
        // A failed database initialisation is only logged; the store is still returned and used.
        if (!store->initDatabase(&errorText))
            _AppLog::GetInstance()->WriteLogLine(QStringLiteral("Lisarn datahandler: %1").arg(errorText));
        return store;
    });
    // m_dataHandler may be null. In that case no rename signal is connected and the script model
    // gets no fluorophore model.
    if (m_dataHandler)
        connect(m_dataHandler.data(), &LisarnDataHandler::sigFluorophoreRenamed, this,
                &LisarnExt::priFluorophoreRenamed);

    m_scriptModel = new ScriptModel(m_dataHandler ? m_dataHandler->fluorophoreDetailsModel() : nullptr, this);

    m_runnerThread = new QThread(this);
    // The runner is created without a parent because a QObject with a parent cannot be moved to
    // another thread. The finished connections below delete the runner and then the thread.
    m_scriptRunner = new ScriptRunner(handler, controller, m_lisarnKVDevice, nullptr);
    m_scriptRunner->moveToThread(m_runnerThread);
    // startScriptRunner runs in the runner thread once that thread has started.
    connect(m_runnerThread.data(), &QThread::started, m_scriptRunner.data(), &ScriptRunner::startScriptRunner);
    connect(m_runnerThread.data(), &QThread::finished, m_scriptRunner.data(), &QObject::deleteLater);
    connect(m_runnerThread.data(), &QThread::finished, m_runnerThread.data(), &QObject::deleteLater);
    // The runner lives in another thread, so these default connections are queued in both
    // directions; two of them are made queued explicitly.
    ScriptRunner* runner = m_scriptRunner.data();
    connect(runner, &ScriptRunner::sigScriptRunnerReady, this, &LisarnExt::priScriptRunnerReady,
            Qt::QueuedConnection);
    connect(runner, &ScriptRunner::sigScriptArrayFromModule, this, &LisarnExt::priScriptArrayFromModule);
    connect(runner, &ScriptRunner::sigRunningStateChanged, this, &LisarnExt::priRunningStateChanged);
    connect(runner, &ScriptRunner::sigApplicationCommand, this, &LisarnExt::priApplicationCommand);
    connect(runner, &ScriptRunner::sigUserVar16Changed, this, &LisarnExt::priUserVar16Changed);
    connect(this, &LisarnExt::enableDataMonitor, runner, &ScriptRunner::enableDataMonitor);
    connect(this, &LisarnExt::scriptStart, runner, &ScriptRunner::scriptStart);
    connect(this, &LisarnExt::scriptStartSingle, runner, &ScriptRunner::scriptStartSingle);
    connect(this, &LisarnExt::scriptPause, runner, &ScriptRunner::scriptPause);
    connect(this, &LisarnExt::scriptContinue, runner, &ScriptRunner::scriptContinue);
    connect(this, &LisarnExt::scriptStop, runner, &ScriptRunner::scriptStop);
    connect(this, &LisarnExt::scriptForward, runner, &ScriptRunner::scriptForward);
    connect(this, &LisarnExt::scriptCommandPause, runner, &ScriptRunner::scriptCommandPause);
    connect(this, &LisarnExt::scriptCommandContinue, runner, &ScriptRunner::scriptCommandContinue);
    connect(this, &LisarnExt::setModuleScriptData, runner, &ScriptRunner::setModuleScriptData,
            Qt::QueuedConnection);
    connect(this, &LisarnExt::setModuleBreakPoints, runner, &ScriptRunner::setModuleBreakPoints);
    m_runnerState = StateStopped;
    // The thread is started only after every connection is made, so the started signal reaches
    // startScriptRunner.
    m_runnerThread->start();

    // Unlike the script runner, the diagnostic runner has this extension as its parent and stays
    // in its thread.
    m_diagnosticRunner = new DiagnosticRunner(mainWindow, handler, controller,
                                              m_lisarnKVDevice, this);
    DiagnosticRunner* diagnostics = m_diagnosticRunner.data();
    connect(diagnostics, &DiagnosticRunner::sigDiagnosticStatus, this, &LisarnExt::priDiagnosticStatus);
    connect(diagnostics, &DiagnosticRunner::sigDiagnosticReqShutter, this, &LisarnExt::priDiagnosticReqShutterState);
    connect(diagnostics, &DiagnosticRunner::sigDiagnosticReqEmission, this,
            &LisarnExt::priDiagnosticReqEmissionState);
    connect(this, &LisarnExt::setDiagnosticEnable, diagnostics, &DiagnosticRunner::slotDiagnosticEnable);
    connect(this, &LisarnExt::setDiagnosticShutterStatus, diagnostics, &DiagnosticRunner::slotDiagnosticShutterStatus);
    connect(this, &LisarnExt::setDiagnosticEmissionStatus, diagnostics,
            &DiagnosticRunner::slotDiagnosticEmissionStatus);
    connect(this, &LisarnExt::setDiagnosticInterlockStatus, diagnostics,
            &DiagnosticRunner::slotDiagnosticInterlockStatus);

    m_spectrumMaxPower = 0.0;
    m_spectrumRangeMax = 0.0;
}

LisarnExt::~LisarnExt()
{
    qDebug() << "LisarnExt::~LisarnExt()";
    // Banks and settings are stored while every member is still intact, before the runner thread
    // is stopped.
    storeChangedBanks();
    writeSettings();
    if (m_runnerThread) {
        // quit followed by wait blocks until the runner thread's event loop has ended, so none of
        // its slots is still running while the extension's members are destroyed.
        m_runnerThread->quit();
        m_runnerThread->wait();
    }
    // The main control and its view go with the extension: the pane only watches them, and a
    // view left behind would show a module that is no longer served. What the view reports
    // while it is taken down no longer reaches the settings already written.
    if (extMainControl) {
        for (LisarnView* view : extMainControl->findChildren<LisarnView*>())
            disconnect(view, nullptr, this, nullptr);
        delete extMainControl;
    }
}

DHExtensionId LisarnExt::extGetExtensionId()
{
    return descriptor();
}

// Builds the extension's identity from constants only, and extGetExtensionId returns this same
// value.
DHExtensionId LisarnExt::descriptor()
{
    DHExtensionId id;
    id.type = MainboardDevice2Primary;
    id.name = QStringLiteral("Vantor LISARN Extension");
    id.title = QStringLiteral("Vantor LISARN Extension");
    DevTypeEntry entry; // system type 0, any address, firmware 0x0000 to 0xFFFF
    entry.deviceType = 0x0099;
    id.deviceTypes.append(entry);
    // The identifier and every settings key rest on this name, whatever the platform calls
    // the file it loaded.
    id.libraryFile = QStringLiteral("LisarnPlugin.dll");
    id.version = QStringLiteral("1.0.15.1700");
    return id;
}


QWidget* LisarnExt::extRemoteControl()
{
    // Each call builds a new widget and replaces the shutter button pointer held by the extension.
    return buildRemoteControl();
}

void LisarnExt::extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags)
{
    Q_UNUSED(sourceItem)
    if (chain != SelectorChain)
        return;
    // Only the selector chain gets this far. The control is shown only when both the main control
    // and the control panel exist, and the flag tells the caller it was shown.
    if (extMainControl && extControlPanel) {
        extControlPanel->showMainControl(extMainControl, true);
        flags |= DHDataItem::MainControlShown;
    }
}

KVRegister* LisarnExt::createRegister(KVDevice* device, const tRegDef& def, bool live)
{
    // When live is true the register is polled continuously; otherwise it is read only on request.
    KVRegister* reg = KVHandler::registerCreate(device, def.id, def.priority, RegDataRaw,
                                                live ? KVHandler::PolledContinuously : KVHandler::ReadOnDemand);
    // The member is assigned even when creation fails, which leaves it null. A reader is connected
    // only to a register that was created and has a handler.
    this->*(def.member) = reg;
    if (reg && def.handler)
        reg->connectReader(this, def.handler);
    return reg;
}

void LisarnExt::writeRegister(KVRegister* reg, const QByteArray& data)
{
    // A null register is ignored without any message.
    if (reg)
        reg->setWriteContent(data, RegWritePlain, 0);
}

bool LisarnExt::startupRead(KVDevice* device, quint8 regId, const QString& errorText, QByteArray* data)
{
    // Without a handler or a device the read is not attempted, and the message reports the
    // port-not-found status.
    RegGetStatusTypes status = RegGetPortNotFound;
    if (extKVHandler && device)
        status = extKVHandler->registerRead(extKVController, device->deviceId(), regId, data);
    // data must be non-null. A successful read that returns no bytes also fails, and its message
    // then carries the text for the successful status.
    if (status != RegGetSuccessful || data->isEmpty()) {
        extAddMessage(errorText + KVHandler::GetStatusMessage(status));
        return false;
    }
    return true;
}

// ---- settings ----

void LisarnExt::readSettings()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                       QCoreApplication::applicationName());
    // Folder defaults use the first documents location, or an empty string when the platform
    // reports none.
    const QStringList docs = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    const QString documents = docs.isEmpty() ? QString() : docs.first();
    const QString base = m_settingsPrefix + m_uniqueId;
    m_viewPowerlock = settings.value(base + "/viewPowerlock", false).toBool();
    m_viewSystemInfo = settings.value(base + "/viewSystemInfo", true).toBool();
    m_viewScriptInfo = settings.value(base + "/viewScriptInfo", true).toBool();
    m_viewFluorophores = settings.value(base + "/viewFluorophores", true).toBool();
    m_chartShowSpectrometer = settings.value(base + "/chartShowSpectrometer", true).toBool();
    m_chartShowExcitation = settings.value(base + "/chartShowExcitation", true).toBool();
    m_chartShowEmission = settings.value(base + "/chartShowEmission", true).toBool();
    m_chartDynamicEmission = settings.value(base + "/chartDynamicEmission", true).toBool();
    m_fluorophoreNames = settings.value(base + "/fluorophoreNames", QStringList()).toStringList();
    m_fluorophoreImportFolder = settings.value(base + "/fluorophoreImportFolder", documents).toString();
    m_sequenceScriptBankId = settings.value(base + "/sequenceScriptBankId", 0).toInt();
    // A stored id of -1, or any id at or past ScriptBanks, falls back to bank 0.
    if (m_sequenceScriptBankId < 0 || m_sequenceScriptBankId >= ScriptBanks)
        m_sequenceScriptBankId = 0; // a bank number indexes the eight records directly
    m_scriptFoldername = settings.value(base + "/scriptFoldername", documents).toString();
    m_sequenceFoldername = settings.value(base + "/sequenceFoldername", documents).toString();
    m_chartSaveFilterType = settings.value(base + "/chartSaveFilterType", QString()).toString();
    m_chartSaveFoldername = settings.value(base + "/chartSaveFoldername", documents).toString();
}

void LisarnExt::writeSettings()
{
    // Writes the same fifteen key names, under the same base, that readSettings reads.
    DHSettings settings;
    const QString base = m_settingsPrefix + m_uniqueId;
    settings.setValue(base + "/viewPowerlock", m_viewPowerlock);
    settings.setValue(base + "/viewSystemInfo", m_viewSystemInfo);
    settings.setValue(base + "/viewScriptInfo", m_viewScriptInfo);
    settings.setValue(base + "/viewFluorophores", m_viewFluorophores);
    settings.setValue(base + "/chartShowSpectrometer", m_chartShowSpectrometer);
    settings.setValue(base + "/chartShowExcitation", m_chartShowExcitation);
    settings.setValue(base + "/chartShowEmission", m_chartShowEmission);
    settings.setValue(base + "/chartDynamicEmission", m_chartDynamicEmission);
    settings.setValue(base + "/fluorophoreNames", m_fluorophoreNames);
    settings.setValue(base + "/fluorophoreImportFolder", m_fluorophoreImportFolder);
    settings.setValue(base + "/sequenceScriptBankId", m_sequenceScriptBankId);
    settings.setValue(base + "/scriptFoldername", m_scriptFoldername);
    settings.setValue(base + "/sequenceFoldername", m_sequenceFoldername);
    settings.setValue(base + "/chartSaveFilterType", m_chartSaveFilterType);
    settings.setValue(base + "/chartSaveFoldername", m_chartSaveFoldername);
}

// These slots only record the new value, which reaches the settings when writeSettings runs in the
// destructor.
void LisarnExt::systemInfoViewChanged(bool view) { m_viewSystemInfo = view; }
void LisarnExt::scriptInfoViewChanged(bool view) { m_viewScriptInfo = view; }
void LisarnExt::fluorophoreOnOffViewChanged(bool view) { m_viewFluorophores = view; }
void LisarnExt::fluorophoreVisibilityStateChanged(bool showExcitation, bool showEmission, bool dynamicEmission)
{
    m_chartShowExcitation = showExcitation;
    m_chartShowEmission = showEmission;
    m_chartDynamicEmission = dynamicEmission;
}
void LisarnExt::priSpectrometerVisibilityChanged(bool visible) { m_chartShowSpectrometer = visible; }
void LisarnExt::priLaserPowerlockViewChanged(bool view) { m_viewPowerlock = view; }
void LisarnExt::fluorophoreListChanged(QStringList fluorophoreNames) { m_fluorophoreNames = fluorophoreNames; }
void LisarnExt::fluorophoreImportFolderChanged(QString folder) { m_fluorophoreImportFolder = folder; }
void LisarnExt::priScriptFoldernameChanged(QString foldername) { m_scriptFoldername = foldername; }
void LisarnExt::priSequenceFoldernameChanged(QString folder) { m_sequenceFoldername = folder; }
void LisarnExt::priChartSaveFilterTypeChanged(QString filter) { m_chartSaveFilterType = filter; }
void LisarnExt::priChartSaveFoldernameChanged(QString folder) { m_chartSaveFoldername = folder; }

void LisarnExt::priSequenceScriptBankIdChanged(int bankId)
{
    // An out-of-range id changes nothing and reports no status.
    if (bankId < 0 || bankId >= ScriptBanks)
        return;
    m_sequenceScriptBankId = bankId;
    const tScriptBankRecord& bank = m_scriptBanks[bankId];
    // Reports the three flags of the chosen bank back to the view.
    emit setSequenceScriptBankStatus(bank.storedHasScript, bank.moduleHasScript, bank.storedMatchModule);
}

// ---- main loop, ready flag, tear-down ----

void LisarnExt::extMainLoop()
{
    // Startup is attempted on every call while the device is in normal mode and not ready. A
    // failed read is therefore retried on the next call, and the register and view creation calls
    // run again each time.
    if (m_deviceMode == DevModeNormal && !extReady) {
        createLaserRegisters();
        createControlView();
        // The reads run in this order and stop at the first failure, and attachLaserModules runs
        // only when every read has succeeded.
        const bool ok = readStartupRegBF() && readStartupRegD1() && readStartupRegD4() && readStartupReg35()
            && readStartupRegE3() && readStartupReg78() && readStartupReg32() && readStartupReg77()
            && attachLaserModules();
        if (ok) {
            publishFilterRanges();
            updateStatusIndicators();
            // Each of the four continuously polled filter registers gets one immediate read
            // request.
            for (KVRegister* reg : {m_regStatusBits, m_regScriptStartStop, m_regShutterConfig, m_regPowerConfig})
                if (reg)
                    reg->setReadRequest();
            if (m_regWavelengthArray) {
                // Negative first or last wavelength indices are clamped to 0 before they become
                // unsigned.
                m_regWavelengthArray->setIsIndex(true, true, true, quint32(qMax(0, m_wavelengthIndexFirst)),
                                                 quint32(qMax(0, m_wavelengthIndexLast)), 120);
                m_regWavelengthArray->setReadRequest();
            }
            for (KVRegister* reg : {m_regFilters, m_regCompactImageArray}) {
                if (reg) {
                    // These two registers were created read-on-demand and become live only once
                    // startup has succeeded.
                    reg->setIsLive(true);
                    reg->setReadRequest();
                }
            }
            emit enableDataMonitor(m_editorEnabled, true);
            emit setSequenceScriptBankId(m_sequenceScriptBankId);
            if (m_diagnosticRunner)
                m_diagnosticRunner->slotDiagnosticInit();
            extReady = true;
            emit sigExtReadyChanged(true);
        }
    }
    // This runs on every call, so the main control stays disabled whenever the extension is not
    // ready.
    setViewEnabled(extReady);
}

void LisarnExt::clearReady()
{
    // After the flag is cleared, extMainLoop repeats the whole startup once the device is back in
    // normal mode.
    extReady = false;
    emit sigExtReadyChanged(false);
}

void LisarnExt::setViewEnabled(bool enabled)
{
    if (extMainControl)
        extMainControl->setEnabled(enabled);
}

void LisarnExt::onDeviceEnableChanged(KVDevice* device, bool deviceEnabled)
{
    Q_UNUSED(device)
    if (!deviceEnabled && extReady)
        clearReady();
}

void LisarnExt::onDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error)
{
    // The mode is recorded on every change, but readiness is dropped only when the old mode was
    // normal.
    Q_UNUSED(device) Q_UNUSED(error)
    m_deviceMode = newMode;
    if (oldMode == DevModeNormal && extReady)
        clearReady();
}

// The laser device's enable state is recorded in the same way, and disabling the laser device also
// drops readiness.
void LisarnExt::onLaserDeviceEnableChanged(KVDevice* device, bool deviceEnabled)
{
    Q_UNUSED(device)
    m_laserDeviceEnabled = deviceEnabled;
    if (!deviceEnabled && extReady)
        clearReady();
}

void LisarnExt::onLaserDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error)
{
    Q_UNUSED(device) Q_UNUSED(error)
    m_laserDeviceMode = newMode;
    if (oldMode == DevModeNormal && extReady)
        clearReady();
}

void LisarnExt::priDiagnosticStatus(bool testRunning, bool calibrationRunning, bool starting)
{
    emit setDiagnosticStatus(testRunning, calibrationRunning, starting);
}

void LisarnExt::priFluorophoreRenamed(quint32 fluorophoreId, const QString& oldName, const QString& newName)
{
    // Only the first entry equal to the old name is replaced. The stored texts and the editor are
    // updated whether or not the name was in the list.
    const int index = m_fluorophoreNames.indexOf(oldName);
    if (index >= 0)
        m_fluorophoreNames[index] = newName;
    renameInStoredTexts(oldName, newName);
    if (m_editor)
        m_editor->slotFluorophoreRenamed(fluorophoreId, oldName, newName);
}

// ---- shutter and remote control ----

void LisarnExt::priShutterButtonClicked()
{
    // Toggles without regard to the button's own checked state: any non-zero configuration becomes
    // 0, and 0 becomes 2.
    m_shutterConfig = m_shutterConfig != 0 ? 0 : 2;
    writeShutterConfig();
}

void LisarnExt::priSequenceCloseShutter()
{
    m_shutterConfig = 0;
    writeShutterConfig();
}

void LisarnExt::priDiagnosticReqShutterState(bool shutterOpen)
{
    m_shutterConfig = shutterOpen ? 2 : 0;
    writeShutterConfig();
}

void LisarnExt::writeShutterConfig()
{
    QByteArray data;
    // The configuration is sent as a single byte at offset 0.
    KVHandler::SetInt8(data, m_shutterConfig, 0);
    m_shutterWrites->write(m_regShutterConfig, data);
}

QWidget* LisarnExt::buildRemoteControl()
{
    // The button and the layouts have no parent until the layout is set on the widget at the end,
    // which reparents them.
    m_shutterButton = new IndicatorButton(tr("Open\nShutter"), IndicatorButton::Left, nullptr);
    m_shutterButton->setColors(Indicator::Color(0xFF555555), Indicator::Color(0xFFFF0000));
    m_shutterButton->setButtonColor(Button::DarkGrey);
    connect(m_shutterButton.data(), &IndicatorButton::toggled, this, &LisarnExt::priShutterButtonClicked);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(3);
    row->addWidget(m_shutterButton, 0, Qt::AlignRight);
    auto* column = new QVBoxLayout;
    column->addLayout(row);

    // If the extension has its own laser device, a new remote control is created and given the
    // current emission and power level.
    if (m_laserKVDevice) {
        auto* rc = new RemoteControl(nullptr);
        connect(rc, &RemoteControl::emissionChangedByRC, this, &LisarnExt::priLaserEmissionChangedByRC);
        connect(this, &LisarnExt::sigLaserSetEmissionLS, rc, &RemoteControl::setEmissionLS);
        rc->setEmissionLS(m_laserEmission);
        connect(this, &LisarnExt::sigSetEmissionRC, rc, &RemoteControl::setEmissionRC);
        connect(rc, &RemoteControl::powerChangedByRC, this, &LisarnExt::priLaserPowerChangedByRC);
        connect(this, &LisarnExt::sigLaserSetPowerLevelLS, rc, &RemoteControl::setPowerLevelLS);
        rc->setPowerLevelLS(m_laserPowerLevel);
        column->addWidget(rc);
    } else {
        // Otherwise emission reads as off, unless a host panel remote control exists, in which
        // case its emission and power level are adopted.
        m_laserEmission = false;
        if (RemoteControl* rc = HostPanelLink::parentRemoteControl(extDataItem)) {
            m_laserEmission = rc->getEmission();
            const int level = int(rc->getPowerLevel());
            // The converted power level is truncated to quint16.
            m_laserPowerLevel = quint16(KVHandler::IntToDouble(level, 0.1, 1));
            connect(rc, &RemoteControl::emissionChangedByLS, this, &LisarnExt::priEmissionChangedByLS);
            connect(rc, &RemoteControl::powerChangedByLS, this, &LisarnExt::priPowerChangedByLS);
            connect(this, &LisarnExt::sigSetEmissionRC, rc, &RemoteControl::setEmissionRC);
            // Adding the host panel's control to this layout reparents it to the widget built
            // here.
            column->addWidget(rc);
        }
    }

    auto* widget = new QWidget(nullptr);
    widget->setLayout(column);
    return widget;
}
