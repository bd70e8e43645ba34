/*
 * Drives a laser main board and its sub-modules for one device item. The constructor connects the
 * stretcher set-point helper and the network block, loads the saved settings, and creates the
 * main-board register objects. extMainLoop waits until the board has been in mode Normal long
 * enough, then builds the view and runs the start-up steps in a fixed order: module list,
 * sub-module attachment, then rate limits. Once every step is done, it requests the register reads
 * and marks the extension ready. The view and the synchroniser are connected through signature
 * tables, and the settings are written back in the destructor.
 */
#include "talvexfs20alphaext.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "ethernetblock.h"
#include "guiwidget.h"
#include "nimsyncword.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "mainboardlimits.h"
#include "modulelistdecoder.h"
#include "pluginoffers.h"
#include "stretchersetpoints.h"
#include "submoduleattach.h"
#include "submodulemover.h"
#include "talvexextkit.h"
#include "talvexfs20alphaextsynchronizer.h"
#include "talvexregistercodec.h"
#include "triggerremotecontrol.h"

#include <QDebug>
#include <QLayout>
#include <QTimer>

using namespace TalvexExtKit;

namespace {

// Delay after start-up before the four set-point registers are read, counted from when the other
// registers have their reads requested.
constexpr int DeferredSetPointReadMs = 2000;

// Module-list register read in readModuleList and the decoder layout for it. The list covers bus
// addresses up to 160.
constexpr quint8 ModuleListRegister = 0x79;
constexpr int ModuleListLastAddress = 160;
constexpr int ModuleListByteEntriesUpTo = 40;

// Module type codes looked up in m_moduleMap by SubModuleAttach. PulsePickerModule is a type code
// and is unrelated to ModuleListRegister, which has the same value.
constexpr quint16 EthernetModule = 0x81;
constexpr quint16 BoosterModule = 0x6A;
constexpr quint16 EnvironmentalMonitorModule = 0x8A;
constexpr quint16 PulsePickerModule = 0x79;

// Settings keys below "Extensions/<identifier>/": the four unit indexes are kept as read.
const char* const kStepKeys[] = {"deltaD2Value", "deltaD3Value", "deltaD4Value", "deltaWLValue"};

} // namespace

TalvexFS20AlphaExt::TalvexFS20AlphaExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                       KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                       DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_texts("TalvexFS20AlphaExt")
{
    // The helper's rules are fixed here before it is created, and later changes only touch its
    // steps and registers.
    StretcherSetPoints::Rules rules;
    rules.boundOnlyInStepDirection = true;
    rules.applyDelayMs = 0;
    m_stretcher = new StretcherSetPoints(rules, this);
    // Each step the helper takes is passed on by axis index, so emitSetPoint receives 0 to 3 in
    // the order D2, D3, D4, WL.
    connect(m_stretcher, &StretcherSetPoints::stepped, this,
            [this](int axis, double value) { emitSetPoint(axis, value); });

    m_ethernetBlock = new EthernetBlock(this);
    EthernetBlock* eth = m_ethernetBlock;
    // The block reports a flag, and the lambda turns it into the view's Static or DHCP state.
    connect(eth, &EthernetBlock::ipAssignmentRead, this, [this](bool staticAddress) {
        emit setEthernetIPAssignment(staticAddress ? TalvexFS20AlphaView::Static : TalvexFS20AlphaView::DHCP);
    });
    connect(eth, &EthernetBlock::hostnameRead, this, &TalvexFS20AlphaExt::setEthernetHostname);
    // These read signals carry no value, so each lambda fetches the freshly read address from the
    // block. The block has this extension as its parent, so the captured pointer lives as long as
    // the connection.
    connect(eth, &EthernetBlock::systemIpRead, this, [this, eth] { emit setEthernetSystemIp(eth->systemIp()); });
    connect(eth, &EthernetBlock::systemPortRead, this, &TalvexFS20AlphaExt::setEthernetSystemPort);
    connect(eth, &EthernetBlock::subnetIpRead, this, [this, eth] { emit setEthernetSubnetIp(eth->subnetIp()); });
    connect(eth, &EthernetBlock::gatewayIpRead, this, [this, eth] { emit setEthernetGatewayIp(eth->gatewayIp()); });
    connect(eth, &EthernetBlock::macAddressRead, this, [this, eth] { emit setEthernetMacAddress(eth->macAddress()); });

    // m_tree stays null when there is no item. It is passed to SubModuleMover and
    // obtainSynchronizer later.
    m_tree = item ? item->handler : nullptr;
    setItemIcons(QStringLiteral(":/TalvexFS20Alpha/images/TalvexFS20Alpha_16.png"),
                 QStringLiteral(":/TalvexFS20Alpha/images/TalvexFS20Alpha_32.png"));
    // readSettings must come after m_stretcher is created, because it sets the helper's step per
    // axis.
    readSettings();
    attachDevice();
    if (KVDevice* board = m_device.data())
        m_sysType = board->deviceSysType();

    // Without a device every register pointer keeps its initial value. extMainLoop and the
    // deferred reads skip null registers.
    if (m_device) {
        m_regEmission = mainRegister(0x30, PriorityHigh, "onRegEmissionRead");
        m_regInterlock = mainRegister(0x32, PriorityHigh, "onRegInterlockRead");
        m_regWatchdog = mainRegister(0x36, PriorityLow, "onRegWatchdogRead");
        m_regUserText = mainRegister(0x8D, PriorityLow, "onRegUserTextRead");
        m_regClock = mainRegister(0x33, PriorityHigh, "onRegClockRead");
        m_regPowerSetPercent = mainRegister(0x37, PriorityHigh, "onRegPowerSetPercentRead");
        m_regSetupBits = mainRegister(0x31, PriorityHigh, "onRegSetupBitsRead");
        m_regRepRate = mainRegister(0x38, PriorityHigh, "onRegRepRateCurrentRead");
        m_regNimDelay1 = mainRegister(0x3A, PriorityHigh, "onRegNimDelay1Read");
        m_regNimDelay2 = mainRegister(0x39, PriorityHigh, "onRegNimDelay2Read");
        m_regBurstMode = mainRegister(0xBB, PriorityHigh, "onRegBurstModeRead");
        m_regPulsesPerBurst = mainRegister(0x3D, PriorityHigh, "onRegPulsesPerBurstRead");
        // Registers created without a slot name get no read handler; only their pointers are kept.
        m_regStretcherReset = mainRegister(0x3F, PriorityLow);
        m_regApply = mainRegister(0xB5, PriorityLow);
        m_regRecallFactory = mainRegister(0xB8, PriorityLow);
        m_regSaveUser = mainRegister(0xB9, PriorityLow);
        m_regRecallUser = mainRegister(0xBA, PriorityLow);
        m_regSaveStartup = mainRegister(0xB0, PriorityLow);
        // The array index matches the StretcherSetPoints axis and kStepKeys: 0 is D2, 1 is D3, 2
        // is D4, 3 is WL.
        m_regSetPoint[0] = mainRegister(0xB1, PriorityHigh, "onRegTPSR_D2_SetPointRead");
        m_regSetPoint[1] = mainRegister(0xB2, PriorityHigh, "onRegTPSR_D3_SetPointRead");
        m_regSetPoint[2] = mainRegister(0xB3, PriorityHigh, "onRegTPSR_D4_SetPointRead");
        m_regSetPoint[3] = mainRegister(0xB4, PriorityHigh, "onRegTPSR_WL_SetPointRead");
        m_regCurrentValues = mainRegister(0xB6, PriorityHigh, "onRegTPSR_CurrentValuesRead");
        m_regAutoCalibration = mainRegister(0xE7, PriorityLow, "onRegTPSR_AutoCalibrationRead");
        m_regStretcherFirmware = mainRegister(0x75, PriorityLow, "onRegTPSR_FirmwareVersionRead");
        m_regInvalidProfileReset = mainRegister(0x76, PriorityLow);
        m_regSetpointUnreachableReset = mainRegister(0x77, PriorityLow);

        // Each axis writes and reads back through the same register, and all axes share the one
        // apply register.
        StretcherSetPoints::Registers regs;
        for (int axis = 0; axis < StretcherSetPoints::AxisCount; ++axis)
            regs.write[axis] = regs.readBack[axis] = m_regSetPoint[axis];
        regs.apply = m_regApply;
        m_stretcher->setRegisters(regs);
    }

    // Starts the settle timer as the extension starts. The direct connection starts it within the
    // emit itself rather than later from the event queue.
    connect(this, &DHExtension::sigExtStarted, this, [this] { m_startTimer.start(); }, Qt::DirectConnection);
}

TalvexFS20AlphaExt::~TalvexFS20AlphaExt()
{
    writeSettings();
}

// The identifier built here also serves as the synchroniser key in createView, via extensionId(1).
DHExtensionId TalvexFS20AlphaExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = MainboardDevice1Primary;
    id.name = QStringLiteral("Talvex RI-20 Alpha Extension");
    id.title = id.name;
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x008B, 2));
    id.libraryFile = QStringLiteral("TalvexFS20AlphaPlugin.dll");
    id.version = QStringLiteral("1.3.13.1700");
    return id;
}

DHExtensionId TalvexFS20AlphaExt::extGetExtensionId()
{
    return buildExtensionId();
}

// With a slot name, createRegister ties the register's read to that slot on this object. Without
// one, a raw register with no handler is created.
KVRegister* TalvexFS20AlphaExt::mainRegister(quint8 id, PriorityTypes priority, const char* slot)
{
    if (slot)
        return createRegister(this, m_device, id, priority, slot);
    return KVHandler::registerCreate(m_device, id, priority, RegDataRaw);
}

// ---- Settings ---------------------------------------------------------------------------------

void TalvexFS20AlphaExt::readSettings()
{
    // Missing keys fall back to index 0 and a step of 0.1 per axis.
    DHSettings settings;
    m_outputPowerIndex = settings.value(settingsKey(QStringLiteral("outputPowerIndex")), 0).toInt();
    m_powerIndex = settings.value(settingsKey(QStringLiteral("powerIndex")), 0).toInt();
    m_outputCurrentIndex = settings.value(settingsKey(QStringLiteral("outputCurrentIndex")), 0).toInt();
    m_currentIndex = settings.value(settingsKey(QStringLiteral("currentIndex")), 0).toInt();
    for (int axis = 0; axis < StretcherSetPoints::AxisCount; ++axis)
        m_stretcher->setStep(StretcherSetPoints::Axis(axis),
                             settings.value(settingsKey(QLatin1String(kStepKeys[axis])), 0.1f).toFloat());
}

// Called from the destructor, so the indexes and the helper's current steps survive a restart.
void TalvexFS20AlphaExt::writeSettings()
{
    DHSettings settings;
    settings.setValue(settingsKey(QStringLiteral("outputPowerIndex")), m_outputPowerIndex);
    settings.setValue(settingsKey(QStringLiteral("powerIndex")), m_powerIndex);
    settings.setValue(settingsKey(QStringLiteral("outputCurrentIndex")), m_outputCurrentIndex);
    settings.setValue(settingsKey(QStringLiteral("currentIndex")), m_currentIndex);
    for (int axis = 0; axis < StretcherSetPoints::AxisCount; ++axis)
        settings.setValue(settingsKey(QLatin1String(kStepKeys[axis])),
                          m_stretcher->step(StretcherSetPoints::Axis(axis)));
}

// ---- Main loop and start-up -------------------------------------------------------------------

void TalvexFS20AlphaExt::extMainLoop()
{
    // The board has to be in mode Normal for more than 2000 ms (from the start or its last
    // entry into that mode) before the modules are looked for.
    if (m_mode == DevModeNormal && !extReady && m_startTimer.isValid() && m_startTimer.elapsed() > m_settleMs) {
        createView();
        // The steps run in this order for a reason. The attach steps look up m_moduleMap, which
        // readModuleList fills. readMaxRepRate emits the range with m_minRepRate, which the step
        // before it sets.
        const bool done = runStartupSteps({
            [this] { return readModuleList(); },
            [this] { return attachEthernetModule(); },
            [this] { return attachBooster(); },
            [this] { return attachEnvironmentalMonitor(); },
            [this] { return attachPulsePicker(); },
            [this] { return readMinRepRate(); },
            [this] { return readMaxRepRate(); },
            [this] { return readSeedFrequency(); },
        });
        if (done) {
            // The change handlers are called with the cached serial, firmware, status bits and
            // error code, so the new view shows values that arrived before it existed.
            emit setSerialNumber(m_moduleSerial);
            onDeviceFwVerChanged(m_device, 0, m_firmware);
            onDeviceStatusBitsChanged(m_device, m_statusBits);
            onDeviceErrorCodeChanged(m_device, m_errorCode);
            // Null entries are skipped: with no device, or when a register could not be created,
            // the pointer is null.
            for (KVRegister* reg : {m_regEmission, m_regInterlock, m_regUserText, m_regWatchdog, m_regClock,
                                    m_regPowerSetPercent, m_regRepRate, m_regBurstMode, m_regPulsesPerBurst,
                                    m_regNimDelay1, m_regNimDelay2, m_regCurrentValues.data(),
                                    m_regStretcherFirmware, m_regAutoCalibration}) {
                if (reg)
                    reg->setReadRequest();
            }
            for (KVRegister* reg : m_regSetPoint) {
                // The QPointer makes a register deleted during the 2000 ms wait skip its read.
                // Passing this as the context drops the timer if the extension is gone.
                QPointer<KVRegister> later(reg);
                QTimer::singleShot(DeferredSetPointReadMs, Qt::PreciseTimer, this, [later] {
                    if (later)
                        later->setReadRequest();
                });
            }
            emit setTPSR_AutoCalibrationButtonVisible(m_sysType == 0x63);
            becomeReady();
        }
    }
    // Runs on every pass, so the view is enabled exactly while extReady holds.
    enableMainControlWidget(extReady);
}

void TalvexFS20AlphaExt::enableMainControlWidget(bool enable)
{
    setViewEnabled(enable);
}

namespace {

// Extension signals shown by the view's slots of the same names.
const char* const kToView[] = {
    "setControlMode(int)", "setTriggerMode(int)", "setBurstMode(int)", "setGateState(int)",
    "setPowerPercent(double)", "setOutPwrLevelPercent(double)", "setSeedFrequency(double)", "setRepRate(double)",
    "setRepRateRange(double,double,bool)", "setPulsesPerTrigger(double)", "setPulsesPerBurst(double)",
    "setPulsesPerBurstRange(double,double,bool)", "setPulsePickerAOM1RepRateHz(double)",
    "setBoosterStage2PwrLevel(double)", "setTPSR_D2_SetPointValue(double)", "setTPSR_D3_SetPointValue(double)",
    "setTPSR_D4_SetPointValue(double)", "setTPSR_WL_SetPointValue(double)", "setTPSR_D2_CurrentValue(double)",
    "setTPSR_D3_CurrentValue(double)", "setTPSR_D4_CurrentValue(double)", "setTPSR_WL_CurrentValue(double)",
    "setTPSR_FirmwareVersion(QString)", "setNimDelay1(double)", "setNimDelay2(double)", "setSyncDelay(double)",
    "setInterlockIndicator(Indicator::Color,bool)", "setInterlockResetButtonVisible(bool)",
    "setStatusIndicator(Indicator::Color,bool)", "setStatusText(QString)", "setSafeModeResetButtonVisible(bool)",
    "setPulseStretcherReadyIndicator(Indicator::Color,bool)", "setPulseStretcherLimitIndicator(Indicator::Color,bool)",
    "setPulseStretcherErrorIndicator(Indicator::Color,bool)",
    "setPulseStretcherInvalidProfileResetButtonVisible(bool)",
    "setPulseStretcherSetpointUnreachableResetButtonVisible(bool)", "setTPSR_AutoCalibrationIndicator(bool,bool)",
    "setTPSR_AutoCalibrationButtonVisible(bool)", "setSerialNumber(QString)", "setFirmwareVersion(QString)",
    "setUserAreaText(QString)", "setWatchdog(int)", "setWatchdogTimeout(int)", "setDate(uchar,uchar,uchar)",
    "setTime(uchar,uchar,uchar)", "setBooster1PumpCurrent(double)", "setBooster2PumpCurrent(double)",
    "setAmplifierOutputPower(double)", "setSystemOutputPower(double)", "setPeakOutputPower(double)",
    "setPump1Temperature(double)", "setPump2Temperature(double)", "setModulatorTemperature(double)",
    "setCageHumidity(double)", "setHousingHumidity(double)",
    "setEthernetIPAssignment(TalvexFS20AlphaView::DHCPState)", "setEthernetHostname(QString)",
    "setEthernetSystemIp(uchar*)", "setEthernetSystemPort(ushort)", "setEthernetSubnetIp(uchar*)",
    "setEthernetGatewayIp(uchar*)", "setEthernetMacAddress(uchar*)", "setEthernetSettingsReadOnly(bool)",
};

// View signals handled by the extension's slots of the same names.
const char* const kFromView[] = {
    "controlModeChanged(int)", "triggerModeChanged(int)", "burstModeChanged(int)", "gateStateChanged(int)",
    "powerPercentChanged(double)", "outPwrPercentChanged(double)", "repRateChanged(double)",
    "pulsesPerTriggerChanged(double)", "subPulsesPerBurstChanged(double)", "stretcher_D2_ValueChanged(double)",
    "stretcher_D2_DeltaChanged(double)", "stretcher_D2_AddClicked()", "stretcher_D2_SubClicked()",
    "stretcher_D3_ValueChanged(double)", "stretcher_D3_DeltaChanged(double)", "stretcher_D3_AddClicked()",
    "stretcher_D3_SubClicked()", "stretcher_D4_ValueChanged(double)", "stretcher_D4_DeltaChanged(double)",
    "stretcher_D4_AddClicked()", "stretcher_D4_SubClicked()", "stretcher_WL_ValueChanged(double)",
    "stretcher_WL_DeltaChanged(double)", "stretcher_WL_AddClicked()", "stretcher_WL_SubClicked()",
    "setAllValuesClicked()", "recallFactory1Clicked()", "recallFactory2Clicked()", "recallFactory3Clicked()",
    "recallUser1Clicked()", "recallUser2Clicked()", "recallUser3Clicked()", "saveUser1Clicked()",
    "saveUser2Clicked()", "saveUser3Clicked()", "saveStartupClicked()", "pulseStretcherResetClicked()",
    "pulseStretcherInvalidProfileResetClicked()", "pulseStretcherSetpointUnreachableResetClicked()",
    "pulseStretcherAutoCalibrationButtonClicked()", "nimDelay1Changed(double)", "nimDelay2Changed(double)",
    "syncDelayChanged(double)", "interlockResetClicked()", "userAreaChanged(QString)", "watchdogChanged(int)",
    "watchdogTimeoutChanged(int)", "ethernetSystemIPAssignmentChanged(TalvexFS20AlphaView::DHCPState)",
    "ethernetSystemHostnameChanged(QString)", "ethernetSystemIpChanged(uchar,uchar,uchar,uchar)",
    "ethernetSystemPortChanged(ushort)", "ethernetSubnetIpChanged(uchar,uchar,uchar,uchar)",
    "ethernetGatewayIpChanged(uchar,uchar,uchar,uchar)", "clockButtonClicked()", "safeModeResetClicked()",
};

// The shared view options: each view reports to the synchroniser, which sets every view.
const char* const kViewOptions[] = {
    "systemInfoView", "booster1PumpCurrentView", "booster2PumpCurrentView", "amplifierOutputPowerView",
    "systemOutputPowerView", "peakOutputPowerView", "pump1TemperatureView", "pump2TemperatureView",
    "modulatorTemperatureView", "cageHumidityView", "housingHumidityView",
};

} // namespace

void TalvexFS20AlphaExt::createView()
{
    // Without a container no view is made, and none of the connections below exist.
    GUIWidget* container = newViewContainer();
    if (!container)
        return;
    // The view is created without a parent. addWidget reparents it into the container's layout.
    auto* view = new TalvexFS20AlphaView(nullptr);
    view->setRemoteControlWidget(extRemoteControl());
    container->layout()->addWidget(view);

    view->setAddress(busAddress());
    // The view starts with the steps loaded by readSettings.
    view->setTPSR_D2_DeltaValue(m_stretcher->step(StretcherSetPoints::D2));
    view->setTPSR_D3_DeltaValue(m_stretcher->step(StretcherSetPoints::D3));
    view->setTPSR_D4_DeltaValue(m_stretcher->step(StretcherSetPoints::D4));
    view->setTPSR_WL_DeltaValue(m_stretcher->step(StretcherSetPoints::WL));
    view->setNimDelayRange1(0, TalvexRegisterCodec::NimDelayMax);
    view->setNimDelayRange2(0, TalvexRegisterCodec::NimDelayMax);
    view->setNimDelaySteps(TalvexRegisterCodec::nimDelayList());
    const QList<double> syncSteps = NimSyncWord::syncDelaySteps();
    // The sync delay range ends at the largest step, which relies on syncDelaySteps returning a
    // non-empty list.
    view->setSyncDelayRange(0, syncSteps.last());
    view->setSyncDelaySteps(syncSteps);

    for (const char* signature : kToView)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kFromView)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());
    // The network module's settings are written over a serial port only; over the network its
    // fields only show them.
    emit setEthernetSettingsReadOnly(!EthernetBlock::writesAllowedOver(extKVController));

    // Views of the same extension identifier in the same tree are looked up together. The lambda
    // only builds a synchroniser when one is needed.
    const QString identifier = buildExtensionId().extensionId(1);
    auto* sync = obtainSynchronizer<TalvexFS20AlphaExtSynchronizer>(
        m_tree, identifier, [] { return new TalvexFS20AlphaExtSynchronizer(nullptr); });
    if (sync) {
        connect(view, SIGNAL(controlPageChanged(int)), sync, SLOT(setControlPage(int)));
        for (const char* option : kViewOptions) {
            const QByteArray changed = QByteArray(option) + "Changed(bool)";
            QByteArray setter = QByteArray("set") + option + "(bool)";
            // Upper-cases the first letter of the option: "systemInfoView" becomes
            // "setSystemInfoView(bool)".
            setter[3] = char(QChar::toUpper(uint(setter[3])));
            connect(view, signalText(changed).constData(), sync, slotText(changed).constData());
            connect(sync, signalText(setter).constData(), view, slotText(setter).constData());
        }
        // Applied after the connections so that the new view receives the synchroniser's current
        // option values.
        sync->applySettings();
    }
    connect(this, &DHExtension::sigExtReadyChanged, this, &TalvexFS20AlphaExt::enableMainControlWidget);
}

bool TalvexFS20AlphaExt::readModuleList()
{
    QByteArray list;
    // A failed read returns false and ends this pass of the start-up sequence, so extReady stays
    // false.
    if (!startupRead(this, busAddress(), ModuleListRegister, QStringLiteral("Error reading reg. 0x79 - "), true,
                     &list))
        return false;
    // Every entry counts, the last included; 0x7A of this board is its seed frequency, so a
    // full list has no second page.
    ModuleListDecoder::Layout layout;
    layout.byteEntriesUpTo = ModuleListByteEntriesUpTo;
    layout.lastAddress = ModuleListLastAddress;
    // The decoded map holds only the addresses found. m_moduleMap adds the empty addresses up to
    // 160, while SubModuleMover is given only the found ones.
    const QMap<quint8, quint16> modules = ModuleListDecoder::decode(list, busAddress(), layout);
    m_moduleMap = ModuleListDecoder::withEmptyAddresses(modules, ModuleListLastAddress);
    SubModuleMover::move(this, m_tree, m_item, modules.keys());
    return true;
}

bool TalvexFS20AlphaExt::attachEthernetModule()
{
    // The setup lambda gives the block its controller before attaching the module that was found,
    // and emits no values itself.
    return SubModuleAttach::attach(this, m_moduleMap, EthernetModule, QStringLiteral("EthernetToSerial"), m_ethernet,
                                   [this] {
                                       m_ethernetBlock->setController(extKVController);
                                       m_ethernetBlock->attach(m_ethernet);
                                   });
}

bool TalvexFS20AlphaExt::attachBooster()
{
    return SubModuleAttach::attach(this, m_moduleMap, BoosterModule, QStringLiteral("Marvo Booster"), m_booster,
                                   [this] { setupBooster(); });
}

bool TalvexFS20AlphaExt::attachEnvironmentalMonitor()
{
    return SubModuleAttach::attach(this, m_moduleMap, EnvironmentalMonitorModule,
                                   QStringLiteral("Talvex environmental monitor and shutter"), m_monitor, [this] {
                                       // Both humidity registers on the monitor are created and
                                       // read at once, and their values come back through the
                                       // named slots.
                                       for (KVRegister* reg : {createRegister(this, m_monitor, 0x10, PriorityHigh,
                                                                              "onShutterRegCageHumidity"),
                                                               createRegister(this, m_monitor, 0x11, PriorityHigh,
                                                                              "onShutterRegHousingHumidity")}) {
                                           if (reg)
                                               reg->setReadRequest();
                                       }
                                   });
}

bool TalvexFS20AlphaExt::attachPulsePicker()
{
    return SubModuleAttach::attach(this, m_moduleMap, PulsePickerModule, QStringLiteral("Rivanto Pulse Picker"),
                                   m_pulsePicker, [this] { setupPulsePicker(); });
}

void TalvexFS20AlphaExt::setupBooster()
{
    KVDevice* d = m_booster;
    connect(d, SIGNAL(sigDeviceErrorCodeChanged(KVDevice*,quint16)), this,
            SLOT(onBoosterErrorCodeChanged(KVDevice*,quint16)));
    struct Spec
    {
        quint8 id;
        PriorityTypes priority;
        const char* slot;
    };
    const Spec specs[] = {
        {0x1D, PriorityHigh, "onBoosterRegPump1CurrentRead"},
        {0x1A, PriorityHigh, "onBoosterRegPump2CurrentRead"},
        {0x10, PriorityHigh, "onBoosterRegAmplifierOutputPwr"},
        {0x14, PriorityHigh, "onBoosterRegSystemOutputPwr"},
        {0x13, PriorityHigh, "onBoosterRegPeakOutputPwr"},
        {0x99, PriorityHigh, "onBoosterRegPump1Temperature"},
        {0x97, PriorityHigh, "onBoosterRegPump2Temperature"},
        {0x98, PriorityHigh, "onBoosterRegQEBTemperature"},
        {0x93, PriorityHigh, "onBoosterRegModulatorTemperature"},
        {0xB7, PriorityLow, "onBoosterRegMaxLevelReductionRead"},
        {0x25, PriorityHigh, "onBoosterRegStage2PowerLevelRead"},
    };
    // Only the 0xB7 register pointer is kept. The others report only through their slots once
    // their first read is requested here.
    for (const Spec& spec : specs) {
        KVRegister* reg = createRegister(this, d, spec.id, spec.priority, spec.slot);
        if (spec.id == 0xB7)
            m_regBoosterMaxLevelReduction = reg;
        if (reg)
            reg->setReadRequest();
    }
}

void TalvexFS20AlphaExt::setupPulsePicker()
{
    KVDevice* d = m_pulsePicker;
    connect(d, SIGNAL(sigDeviceErrorCodeChanged(KVDevice*,quint16)), this,
            SLOT(onPulsePickerErrorCodeChanged(KVDevice*,quint16)));
    // The error code is cached now because the connected signal only reports later changes.
    m_pulsePickerErrorCode = d->deviceErrorCode();
    // Creates a high-priority register tied to a slot, requests its first read, and returns it;
    // the result is null when creation fails.
    const auto polled = [this, d](quint8 id, const char* slot) {
        KVRegister* reg = createRegister(this, d, id, PriorityHigh, slot);
        if (reg)
            reg->setReadRequest();
        return reg;
    };
    m_regPpControlMode = polled(0xB2, "onRegPulsePickerControlModeRead");
    m_regPpTriggerMode = polled(0x77, "onRegPulsePickerTriggerModeRead");
    // The burst maximum and AOM rate registers are not stored, so their values only arrive through
    // their slots.
    polled(0x75, "onRegPulsePickerBurstPulsesMaxRead");
    m_regPpTriggerPulses = polled(0x34, "onRegPulsePickerTriggerPulsesRead");
    m_regPpSoftwareTrigger = polled(0x39, "onRegPulsePickerSoftwareTriggerRead");
    polled(0x30, "onRegPulsePickerAOM1RepRateRead");
    // The external trigger register has no slot and no read request.
    m_regPpExternalTrigger = KVHandler::registerCreate(d, 0x78, PriorityLow, RegDataRaw);
    m_regPpGateState = polled(0x79, "onRegPulsePickerGateStateRead");
    m_regPpOutPwrSetPercent = polled(0x8C, "onRegPulsePickerOutPwrSetPercentRead");
}

bool TalvexFS20AlphaExt::readMinRepRate()
{
    quint32 hertz = 0;
    if (!MainBoardLimits::read(this, busAddress(), MainBoardLimits::MinimumRepRate, &hertz))
        return false;
    // The board reports hertz and this keeps kilohertz as a double: 200000 Hz becomes 200.0.
    m_minRepRate = hertz / 1000.0;
    return true;
}

bool TalvexFS20AlphaExt::readMaxRepRate()
{
    quint32 hertz = 0;
    if (!MainBoardLimits::read(this, busAddress(), MainBoardLimits::MaximumRepRate, &hertz))
        return false;
    m_maxRepRate = hertz / 1000.0;
    emit setRepRateRange(m_minRepRate, m_maxRepRate, true);
    return true;
}

bool TalvexFS20AlphaExt::readSeedFrequency()
{
    quint32 hertz = 0;
    if (!MainBoardLimits::read(this, busAddress(), MainBoardLimits::SeedFrequency, &hertz))
        return false;
    // hertz / 1000 is integer division and drops the remainder: 40999 Hz becomes 40.
    m_seedFrequency = hertz / 1000;
    qDebug() << "Seed frequency:" << m_seedFrequency;
    emit setSeedFrequency(m_seedFrequency);
    return true;
}

// ---- Device slots -----------------------------------------------------------------------------

void TalvexFS20AlphaExt::onDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error)
{
    // extReady is saved before the base call, because the base handler may change it.
    const bool wasReady = extReady;
    DeviceExtensionBase::onDeviceModeChanged(device, oldMode, newMode, error);
    // The settle timer restarts on each entry into Normal, except for Normal to Normal while
    // ready. For example, Standby to Normal restarts it.
    if (!(oldMode == DevModeNormal && wasReady) && newMode == DevModeNormal)
        m_startTimer.start();
}

void TalvexFS20AlphaExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // The status text is emitted only when it changed, while the lamp colour is emitted on every
    // error code.
    const TalvexStatusTexts::Update update = m_texts.errorCodeChanged(errorCode, busAddress());
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    emit setStatusIndicator(update.lamp, false);
}

// ---- Trigger panel ----------------------------------------------------------------------------

QWidget* TalvexFS20AlphaExt::extRemoteControl()
{
    // The small trigger button above the emission button; this laser has no shutter.
    auto* panel = new TriggerRemoteControl(nullptr, TriggerRemoteControl::Compact);
    // Emission and software-trigger state flow both ways between the panel and this extension.
    connect(panel, &RemoteControl::emissionChangedByRC, this, &TalvexFS20AlphaExt::emissionChanged);
    connect(this, &TalvexFS20AlphaExt::setEmission, panel, &TriggerRemoteControl::setEmissionLS);
    connect(panel, &TriggerRemoteControl::softwareTriggerClicked, this, &TalvexFS20AlphaExt::softwareTriggerClicked);
    connect(this, &TalvexFS20AlphaExt::setSoftwareTriggerEnabled, panel,
            &TriggerRemoteControl::setSoftwareTriggerEnabled);
    connect(this, &TalvexFS20AlphaExt::setSoftwareTriggerVisible, panel,
            &TriggerRemoteControl::setSoftwareTriggerVisible);
    return panel;
}
