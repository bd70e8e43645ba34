// The FS-10 extension's skeleton: descriptor, registers, settings, the main loop with its module
// search, the operating panel and the state machine's requests.
#include "talvexfs10ext.h"

#include "devicedata.h"
#include "ethernetblock.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "modulelistdecoder.h"
#include "pluginoffers.h"
#include "submodulemover.h"
#include "talvexextkit.h"
#include "talvexfs10remotecontrol.h"
#include "talvexfs10extsynchronizer.h"
#include "talvexfs10view.h"

#include <QDataStream>
#include <QLayout>
#include <QDebug>
#include <QSet>
#include <QTimer>

using namespace TalvexExtKit;

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this free function; the constructor
// calls it on every construction.
static void initTalvexFS10Resources()
{
    Q_INIT_RESOURCE(talvexfs10plugin);
}

namespace {

// The module types are compared with the types decoded from the module list. MainBoardType is also
// the device type the descriptor matches.
constexpr quint16 MainBoardType = 0x0085;
constexpr quint16 TimingBoardType = 0x007F;
constexpr quint16 EthernetModuleType = 0x0081;
constexpr quint8 ModuleListRegister = 0x73;
constexpr quint8 ModuleTypeRegister = 0x61;
// The list is decoded up to address 160, and withEmptyAddresses fills the map up to the same
// address.
constexpr int ModuleListLastAddress = 160;
// Delay before the set-point registers are read again after the start-up reads.
constexpr int SetPointRereadMs = 2000;

// Indexed by term, in the same order as the m_delta indices D2, D3, D4 and WL and as the set-point
// registers 0x22 to 0x25.
const char* const kDeltaKeys[] = {"deltaD2Value", "deltaD3Value", "deltaD4Value", "deltaWLValue"};
const char kConfigsKey[] = "tpsrConfigs";

// Main-board registers after the error code (0x67, which only the safe-mode reset writes), in
// the order they are made and asked at start-up.
const RegisterRow kMainRegisters[] = {
    {0x71, PriorityLow, "onModuleErrorCodesRead"},
    {0x30, PriorityHigh, "onTargetFSMStateRead"},
    {0x9D, PriorityHigh, "onCurrentFSMStateRead"},
    {0x32, PriorityHigh, "onRegInterlockRead"},
    {0x38, PriorityLow, "onRegWatchdogRead"},
    {0x6C, PriorityLow, "onRegUserTextRead"},
    {0x83, PriorityHigh, "onRegClockRead"},
    {0x3D, PriorityLow, "onRegOutPowerSetPercentRead"},
    {0x15, PriorityHigh, "onRegOutPowerReadWRead"},
    {0x2A, PriorityLow, "onRegAmpPowerSetRead"},
    {0x95, PriorityHigh, "onRegAmpPowerMeasRead"},
    {0x5A, PriorityLow, "onRegAmpPowerParamsetRead"},
    {0x21, PriorityLow, "onRegAom1PrrSet"},
    {0x9A, PriorityHigh, "onRegAom1PrrRead"},
    {0x51, PriorityLow, "onRegAom1PrrParamsetRead"},
    {0x35, PriorityLow, "onRegExtAnalogModulation"},
    {0x1E, PriorityHigh, "onRegPeakOutputPowerRead"},
    {0x80, PriorityLow, "onRegLaserRuntimeRead"},
    {0x90, PriorityHigh, "onRegAirInletTempRead"},
    {0x10, PriorityHigh, "onRegControllerInputVoltageRead"},
    {0x96, PriorityHigh, "onRegControllerInputPowerRead"},
    {0x31, PriorityLow, "onRegSetupBitsRead"},
    {0x97, PriorityHigh, "onRegTPSR_CurrentValuesRead"},
    {0x22, PriorityLow, "onRegTPSR_D2_SetPointRead"},
    {0x23, PriorityLow, "onRegTPSR_D3_SetPointRead"},
    {0x24, PriorityLow, "onRegTPSR_D4_SetPointRead"},
    {0x25, PriorityLow, "onRegTPSR_WL_SetPointRead"},
};
// Eight registers, 0x52 to 0x59 inclusive, created after the table and all read by one shared
// slot.
constexpr quint8 FirstFactoryRegister = 0x52;
constexpr quint8 LastFactoryRegister = 0x59;

// Connections between the extension and its view, by signature: extension signal to view slot,
// then view signal to extension slot.
struct ViewLink
{
    const char* from;
    const char* to;
};
// sigNewOutPowerMeas_W and sigNewAmpPowerMeas_W each appear twice and drive two view slots apiece.
const ViewLink kExtensionToView[] = {
    {"sigSubModuleError(uchar,uchar)", "slotSubModuleError(uchar,uchar)"},
    {"sigClearSubModuleErrors()", "slotClearSubModuleErrors()"},
    {"setAddress(int)", "setAddress(int)"},
    {"sigNewOutPowerMeas_W(double)", "setLaserOutputPower_W(double)"},
    {"sigNewOutPowerSet_Percent(double)", "setLaserOutputSetpoint_Percent(double)"},
    {"sigNewExternalModulation(bool)", "slotNewExternalModulation(bool)"},
    {"sigNewAmpPowerMeas_W(double)", "setAmplifierPower_W(double)"},
    {"sigNewAmpPowerSet_W(double)", "setAmplifierPowerSetpoint_W(double)"},
    {"sigNewAmpPowerRange_W(double,double)", "setAmplifierPowerRange(double,double)"},
    {"sigNewAom1PrrRead_MHz(double)", "setAmpPrr_MHz(double)"},
    {"sigNewAom1PrrSet_MHz(double)", "setAmpPrrSetpoint_MHz(double)"},
    {"sigNewAom1PrrSteps_MHz(QList<double>)", "setAmpPrrSteps(QList<double>)"},
    {"sigTimBoardAom2PrrRead_kHz(double)", "setOutputPrr_kHz(double)"},
    {"sigTimBoardAom2PrrSet_kHz(double)", "setOutputPrrSetpoint_kHz(double)"},
    {"sigTimBoardAom2PrrRangeUpdate_kHz(double,double)", "setOutputPrrRangeUpdate_kHz(double,double)"},
    {"sigTimBoardPrr2Threshold_kHz(double)", "setOutputPrrThreshold_kHz(double)"},
    {"sigNewAom2BurstPulseEnable(bool)", "setOutputPulsePickerEnable(bool)"},
    {"sigSeedClockStable(bool)", "setPrrReadingsValid(bool)"},
    {"sigTPSR_addConfig(TalvexTPSRConfig*)", "slotTPSR_addConfig(TalvexTPSRConfig*)"},
    {"setTPSR_D2_SetPointValue(double)", "setTPSR_D2_SetPointValue(double)"},
    {"setTPSR_D3_SetPointValue(double)", "setTPSR_D3_SetPointValue(double)"},
    {"setTPSR_D4_SetPointValue(double)", "setTPSR_D4_SetPointValue(double)"},
    {"setTPSR_WL_SetPointValue(double)", "setTPSR_WL_SetPointValue(double)"},
    {"setTPSR_D2_DeltaValue(double)", "setTPSR_D2_DeltaValue(double)"},
    {"setTPSR_D3_DeltaValue(double)", "setTPSR_D3_DeltaValue(double)"},
    {"setTPSR_D4_DeltaValue(double)", "setTPSR_D4_DeltaValue(double)"},
    {"setTPSR_WL_DeltaValue(double)", "setTPSR_WL_DeltaValue(double)"},
    {"setTPSR_D2_CurrentValue(double)", "setTPSR_D2_CurrentValue(double)"},
    {"setTPSR_D3_CurrentValue(double)", "setTPSR_D3_CurrentValue(double)"},
    {"setTPSR_D4_CurrentValue(double)", "setTPSR_D4_CurrentValue(double)"},
    {"setTPSR_WL_CurrentValue(double)", "setTPSR_WL_CurrentValue(double)"},
    {"setInterlockIndicator(Indicator::Color,bool)", "setInterlockIndicator(Indicator::Color,bool)"},
    {"setInterlockResetButtonVisible(bool)", "setInterlockResetButtonVisible(bool)"},
    {"setStatusIndicator(Indicator::Color,bool)", "setStatusIndicator(Indicator::Color,bool)"},
    {"setStatusText(QString)", "setStatusText(QString)"},
    {"setSafeModeResetButtonVisible(bool)", "setSafeModeResetButtonVisible(bool)"},
    {"setPulseStretcherReadyIndicator(Indicator::Color,bool)", "setPulseStretcherReadyIndicator(Indicator::Color,bool)"},
    {"setPulseStretcherText(QString)", "setPulseStretcherText(QString)"},
    {"sigShowAutoCalibrationWarning()", "slotShowAutoCalibrationPrompt()"},
    {"setSerialNumber(QString)", "setSerialNumber(QString)"},
    {"setFirmwareVersion(QString)", "setFirmwareVersion(QString)"},
    {"setUserAreaText(QString)", "setUserAreaText(QString)"},
    {"setWatchdog(int)", "setWatchdog(int)"},
    {"setWatchdogTimeout(int)", "setWatchdogTimeout(int)"},
    {"setDate(uchar,uchar,uchar)", "setDate(uchar,uchar,uchar)"},
    {"setTime(uchar,uchar,uchar)", "setTime(uchar,uchar,uchar)"},
    {"sigNewAmpPowerMeas_W(double)", "setAmplifierOutputPower(double)"},
    {"sigNewOutPowerMeas_W(double)", "setSystemOutputPower(double)"},
    {"sigNewPeakOutputPower(double)", "slotSetPeakOutputPower(double)"},
    {"sigNewLaserRuntime_h(double)", "slotSetLaserRuntime_h(double)"},
    {"sigNewAirInletTemp_degC(double)", "slotSetAirInletTemp_degC(double)"},
    {"sigNewControllerInputVoltage_V(double)", "slotSetControllerInputVoltage_V(double)"},
    {"sigNewControllerInputPower_W(double)", "slotSetControllerInputPower_W(double)"},
    {"setEthernetIPAssignment(TalvexFS10View::DHCPState)", "setEthernetIPAssignment(TalvexFS10View::DHCPState)"},
    {"setEthernetHostname(QString)", "setEthernetHostname(QString)"},
    {"setEthernetSystemIp(uchar*)", "setEthernetSystemIp(uchar*)"},
    {"setEthernetSystemPort(ushort)", "setEthernetSystemPort(ushort)"},
    {"setEthernetSubnetIp(uchar*)", "setEthernetSubnetIp(uchar*)"},
    {"setEthernetGatewayIp(uchar*)", "setEthernetGatewayIp(uchar*)"},
    {"setEthernetMacAddress(uchar*)", "setEthernetMacAddress(uchar*)"},
    {"setEthernetSettingsReadOnly(bool)", "setEthernetSettingsReadOnly(bool)"},
};
// View requests come back to extension slots; most slots carry the same signature as the view's
// signal.
const ViewLink kViewToExtension[] = {
    {"sigOutPowerSetChanged_Percent(double)", "slotOutPowerSetChanged_Percent(double)"},
    {"sigExtModulationChanged(bool)", "slotSetExtModulation(bool)"},
    {"sigAmpPowerSetChanged_W(double)", "slotAmpPowerSetChanged_W(double)"},
    {"sigAmpPrrSetChanged_MHz(double)", "slotAmpPrrSetChanged_MHz(double)"},
    {"sigOutPrrSetChanged_kHz(double)", "slotOutPrrSetChanged_kHz(double)"},
    {"sigOutputPulsePickerEnable(bool)", "slotOutputPulsePickerEnable(bool)"},
    {"sigTPSR_newConfig(TalvexTPSRConfig*)", "slotTPSR_newConfig(TalvexTPSRConfig*)"},
    {"sigTPSR_loadConfig(TalvexTPSRConfig*)", "slotTPSR_loadConfig(TalvexTPSRConfig*)"},
    {"sigTPSR_delConfig(TalvexTPSRConfig*)", "slotTPSR_delConfig(TalvexTPSRConfig*)"},
    {"sigTPSR_restoreFactoryConfig()", "slotTPSR_restoreFactoryConfig()"},
    {"stretcher_D2_ValueChanged(double)", "stretcher_D2_ValueChanged(double)"},
    {"stretcher_D2_DeltaChanged(double)", "stretcher_D2_DeltaChanged(double)"},
    {"stretcher_D2_AddClicked()", "stretcher_D2_AddClicked()"},
    {"stretcher_D2_SubClicked()", "stretcher_D2_SubClicked()"},
    {"stretcher_D3_ValueChanged(double)", "stretcher_D3_ValueChanged(double)"},
    {"stretcher_D3_DeltaChanged(double)", "stretcher_D3_DeltaChanged(double)"},
    {"stretcher_D3_AddClicked()", "stretcher_D3_AddClicked()"},
    {"stretcher_D3_SubClicked()", "stretcher_D3_SubClicked()"},
    {"stretcher_D4_ValueChanged(double)", "stretcher_D4_ValueChanged(double)"},
    {"stretcher_D4_DeltaChanged(double)", "stretcher_D4_DeltaChanged(double)"},
    {"stretcher_D4_AddClicked()", "stretcher_D4_AddClicked()"},
    {"stretcher_D4_SubClicked()", "stretcher_D4_SubClicked()"},
    {"stretcher_WL_ValueChanged(double)", "stretcher_WL_ValueChanged(double)"},
    {"stretcher_WL_DeltaChanged(double)", "stretcher_WL_DeltaChanged(double)"},
    {"stretcher_WL_AddClicked()", "stretcher_WL_AddClicked()"},
    {"stretcher_WL_SubClicked()", "stretcher_WL_SubClicked()"},
    {"sigAutoCalibrationConfirmed()", "slotAutoCalibrationConfirmed()"},
    {"interlockResetClicked()", "interlockResetClicked()"},
    {"userAreaChanged(QString)", "userAreaChanged(QString)"},
    {"watchdogChanged(int)", "watchdogChanged(int)"},
    {"watchdogTimeoutChanged(int)", "watchdogTimeoutChanged(int)"},
    {"ethernetSystemIPAssignmentChanged(TalvexFS10View::DHCPState)",
     "ethernetSystemIPAssignmentChanged(TalvexFS10View::DHCPState)"},
    {"ethernetSystemHostnameChanged(QString)", "ethernetSystemHostnameChanged(QString)"},
    {"ethernetSystemIpChanged(uchar,uchar,uchar,uchar)", "ethernetSystemIpChanged(uchar,uchar,uchar,uchar)"},
    {"ethernetSystemPortChanged(ushort)", "ethernetSystemPortChanged(ushort)"},
    {"ethernetSubnetIpChanged(uchar,uchar,uchar,uchar)", "ethernetSubnetIpChanged(uchar,uchar,uchar,uchar)"},
    {"ethernetGatewayIpChanged(uchar,uchar,uchar,uchar)", "ethernetGatewayIpChanged(uchar,uchar,uchar,uchar)"},
    {"clockButtonClicked()", "clockButtonClicked()"},
    {"safeModeResetClicked()", "safeModeResetClicked()"},
};

// A view option: the view's report to the synchroniser and the synchroniser's word to every view.
struct SyncLink
{
    const char* viewSignal;
    const char* synchronizerSlot;
    const char* synchronizerSignal;
    const char* viewSlot;
};
const SyncLink kViewOptions[] = {
    {"systemInfoViewChanged(bool)", "systemInfoViewChanged(bool)", "setSystemInfoView(bool)",
     "setSystemInfoView(bool)"},
    {"amplifierOutputPowerViewChanged(bool)", "amplifierOutputPowerViewChanged(bool)",
     "setAmplifierOutputPowerView(bool)", "setAmplifierOutputPowerView(bool)"},
    {"systemOutputPowerViewChanged(bool)", "systemOutputPowerViewChanged(bool)", "setSystemOutputPowerView(bool)",
     "setSystemOutputPowerView(bool)"},
    {"peakOutputPowerViewChanged(bool)", "peakOutputPowerViewChanged(bool)", "setPeakOutputPowerView(bool)",
     "setPeakOutputPowerView(bool)"},
    {"sigAmpRepRateMonitorViewChanged(bool)", "slotAmpRepRateMonitorViewChanged(bool)",
     "sigAmpRepRateMonitorView(bool)", "setAmpRepRateMonitorView(bool)"},
    {"sigOutRepRateMonitorViewChanged(bool)", "slotOutRepRateMonitorViewChanged(bool)",
     "sigOutRepRateMonitorView(bool)", "setOutRepRateMonitorView(bool)"},
    {"sigLaserRuntimeViewChanged(bool)", "slotLaserRuntimeViewChanged(bool)", "sigLaserRuntimeView(bool)",
     "setLaserRuntimeView(bool)"},
    {"sigAirInletTempViewChanged(bool)", "slotAirInletTempViewChanged(bool)", "sigAirInletTempView(bool)",
     "setAirInletTempView(bool)"},
    {"sigControllerInputVoltageViewChanged(bool)", "slotControllerInputVoltageViewChanged(bool)",
     "sigControllerInputVoltageView(bool)", "setControllerInputVoltageView(bool)"},
    {"sigControllerInputPowerViewChanged(bool)", "slotControllerInputPowerViewChanged(bool)",
     "sigControllerInputPowerView(bool)", "setControllerInputPowerView(bool)"},
    {"sigPulseStrecherInfoViewChanged(bool)", "slotPulseStrecherInfoViewChanged(bool)",
     "sigPulseStrecherInfoView(bool)", "setPulseStrecherInfoView(bool)"},
    {"sigAmpPowerEnableViewChanged(bool)", "slotAmpPowerEnableViewChanged(bool)", "sigAmpPowerEnableView(bool)",
     "setAmpPowerEnableView(bool)"},
    {"sigAdvTimingControlEnableViewChanged(bool)", "slotAdvTimingControlEnableViewChanged(bool)",
     "sigAdvTimingEnableView(bool)", "setAdvTimingControlEnableView(bool)"},
};

// attachTimingBoard picks registers by position 0, 1 and 4. Reordering these rows changes which
// register becomes the PRR read, the PRR set and the burst count.
const RegisterRow kTimingBoardRegisters[] = {
    {0xBA, PriorityHigh, "onRegTimBoardAom2PrrRead"},
    {0x33, PriorityLow, "onRegTimBoardAom2PrrSet"},
    {0xBC, PriorityLow, "onRegTimBoardAom2PrrHighLimitRead"},
    {0xBD, PriorityLow, "onRegTimBoardAom2PrrLowLimitRead"},
    {0x34, PriorityLow, "onRegTimBoardAom2BurstPulseCountRead"},
};

} // namespace

// Built afresh on every call. createView also uses it to derive the synchroniser's key.
DHExtensionId TalvexFS10Ext::buildExtensionId()
{
    DHExtensionId id;
    id.type = MainboardDevice1Primary;
    id.name = QStringLiteral("Talvex FS-10 Extension");
    id.title = id.name;
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(MainBoardType, 0));
    id.libraryFile = QStringLiteral("TalvexFS10Plugin.dll");
    id.version = QStringLiteral("1.0.0.1700");
    return id;
}

// Settings are read before the device is attached so that the deltas are ready for the view.
// Registers are made only when a device is present; without one every register member stays null.
// The Ethernet block and its wiring are set up in either case.
TalvexFS10Ext::TalvexFS10Ext(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                             KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                             QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_statusTexts("TalvexFS10Ext", statusTables())
{
    initTalvexFS10Resources();
    m_tree = m_item ? m_item->handler : nullptr;
    setItemIcons(QStringLiteral(":/TalvexFS10/images/TalvexFS10_16.png"),
                 QStringLiteral(":/TalvexFS10/images/TalvexFS10_32.png"));
    readSettings();
    attachDevice();

    if (KVDevice* d = m_device.data()) {
        // The error-code register is kept apart from m_mainRegisters; requestStartupReads asks it
        // first.
        m_regErrorCode = KVHandler::registerCreate(d, 0x67, PriorityHigh, RegDataRaw);
        for (const RegisterRow& r : kMainRegisters)
            m_mainRegisters.append(createRegister(this, d, r));
        QList<KVRegister*> factory;
        // The loop variable is quint8 and stops at 0x59, so it never wraps.
        for (quint8 id = FirstFactoryRegister; id <= LastFactoryRegister; ++id)
            factory.append(KVHandler::registerCreate(d, id, PriorityLow, RegDataRaw));
        for (KVRegister* reg : factory) {
            reg->connectReader(this, slotText(QByteArray("onRegTPSR_ParamSet_Read") + kReadArgs).constData());
            m_mainRegisters.append(reg);
        }
        // A linear search that returns the first register with the id, or null if there is none.
        const auto reg = [this](quint8 id) -> KVRegister* {
            for (KVRegister* r : qAsConst(m_mainRegisters)) {
                if (r && r->registerId() == id)
                    return r;
            }
            return nullptr;
        };
        m_regModuleErrors = reg(0x71);
        m_regTargetState = reg(0x30);
        m_regInterlock = reg(0x32);
        m_regWatchdog = reg(0x38);
        m_regUserText = reg(0x6C);
        m_regClock = reg(0x83);
        m_regOutPowerSet = reg(0x3D);
        m_regAmpPowerSet = reg(0x2A);
        m_regAom1PrrSet = reg(0x21);
        m_regAom1PrrRead = reg(0x9A);
        m_regExtModulation = reg(0x35);
        // t = 0 gives 0x22 (D2) and t = 3 gives 0x25 (WL), following the term order.
        for (int t = 0; t < TermCount; ++t)
            m_regSetPoint[t] = reg(quint8(0x22 + t));
    }

    // Always created, even without a network module. Its read signals are re-emitted as the view's
    // setEthernet signals; the address lambdas fetch the current value from the block at emit
    // time.
    m_ethernetBlock = new EthernetBlock(this);
    m_ethernetBlock->setController(extKVController);
    EthernetBlock* e = m_ethernetBlock;
    // true maps to Static, false to DHCP.
    connect(e, &EthernetBlock::ipAssignmentRead, this,
            [this](bool staticAddress) { emit setEthernetIPAssignment(staticAddress ? TalvexFS10View::Static
                                                                                     : TalvexFS10View::DHCP); });
    connect(e, &EthernetBlock::hostnameRead, this, &TalvexFS10Ext::setEthernetHostname);
    connect(e, &EthernetBlock::systemIpRead, this, [this, e] { emit setEthernetSystemIp(e->systemIp()); });
    connect(e, &EthernetBlock::systemPortRead, this, &TalvexFS10Ext::setEthernetSystemPort);
    connect(e, &EthernetBlock::subnetIpRead, this, [this, e] { emit setEthernetSubnetIp(e->subnetIp()); });
    connect(e, &EthernetBlock::gatewayIpRead, this, [this, e] { emit setEthernetGatewayIp(e->gatewayIp()); });
    connect(e, &EthernetBlock::macAddressRead, this, [this, e] { emit setEthernetMacAddress(e->macAddress()); });

    // The settle time counts from the start; the base queues the first turn on the same signal.
    connect(this, &DHExtension::sigExtStarted, this, [this] { m_startTime.start(); }, Qt::DirectConnection);
}

// Settings are written before anything is deleted. A config listed both as released and as
// parentless goes into the set once, so it is deleted only once.
TalvexFS10Ext::~TalvexFS10Ext()
{
    writeSettings();
    // Records read from the settings belong to nobody else; the view's records go with it.
    QSet<TalvexTPSRConfig*> own(m_releasedConfigs.cbegin(), m_releasedConfigs.cend());
    for (TalvexTPSRConfig* config : qAsConst(m_tpsrConfigs.configs)) {
        if (!config->parent())
            own.insert(config);
    }
    delete extMainControl;
    qDeleteAll(own);
}

// ---- Settings ---------------------------------------------------------------------------------

void TalvexFS10Ext::readSettings()
{
    // A delta defaults to 0.1 when its key is absent and is held as float. The configs are read
    // from one serialised byte array.
    DHSettings settings;
    for (int t = 0; t < TermCount; ++t)
        m_delta[t] = settings.value(settingsKey(QLatin1String(kDeltaKeys[t])), 0.1).toFloat();
    QByteArray stored = settings.value(settingsKey(QLatin1String(kConfigsKey))).toByteArray();
    QDataStream stream(&stored, QIODevice::ReadOnly);
    stream >> m_tpsrConfigs;
}

void TalvexFS10Ext::writeSettings()
{
    // Writes only the four deltas.
    DHSettings settings;
    for (int t = 0; t < TermCount; ++t)
        settings.setValue(settingsKey(QLatin1String(kDeltaKeys[t])), m_delta[t]);
}

// ---- Main loop --------------------------------------------------------------------------------

void TalvexFS10Ext::extMainLoop()
{
    // The start-up block runs only in normal mode, while not ready, after the settle timer has
    // started and m_settleMs has passed. If a step fails, the extension stays not ready and the
    // whole block, createView included, runs again on a later turn.
    if (m_mode == DevModeNormal && !extReady && m_startTime.isValid() && m_startTime.elapsed() > m_settleMs) {
        createView();
        // readModuleList must come first because the other two steps look up m_moduleTypes. The
        // Ethernet step counts as passed when the list held no network module.
        const bool found = runStartupSteps({[this] { return readModuleList(); },
                                            [this] { return findTimingBoard(); },
                                            [this] { return !m_ethernetModulePresent || findEthernetModule(); }});
        if (found) {
            // Replays the stored serial, firmware, status bits and error code through the usual
            // handlers so the new view receives them, then asks the registers and only then
            // becomes ready.
            emit setSerialNumber(m_moduleSerial);
            onDeviceFwVerChanged(m_device, m_device ? m_device->deviceFirmwareVersion() : 0, m_firmware);
            onDeviceStatusBitsChanged(m_device, m_statusBits);
            onDeviceErrorCodeChanged(m_device, m_errorCode);
            requestStartupReads();
            becomeReady();
        }
    }
    // Runs on every turn, so the view's enabled state follows extReady.
    enableMainControlWidget(extReady);
}

void TalvexFS10Ext::onDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error)
{
    // Captured before the base call because the base may change extReady.
    const bool wasReady = extReady;
    DeviceExtensionBase::onDeviceModeChanged(device, oldMode, newMode, error);
    // Leaving normal mode after being ready does not restart the settle timer. Any other change
    // into normal mode does. Example: Normal to another mode while ready returns here; another
    // mode to Normal restarts the timer.
    if (oldMode == DevModeNormal && wasReady)
        return;
    if (newMode == DevModeNormal)
        m_startTime.start();
}

// Order: error code, then the table with 0x31 moved to right after 0x35, then the Ethernet
// registers if present, then the timing board. Example: …0x51, 0x35, 0x31, 0x1E… The set-point
// registers are asked again after 2 s. The register is the timer's context, so a timer is dropped
// if its register is deleted.
void TalvexFS10Ext::requestStartupReads()
{
    readIfPresent(m_regErrorCode);
    for (KVRegister* reg : qAsConst(m_mainRegisters)) {
        // The setup bits are asked right after the external modulation.
        if (reg && reg->registerId() == 0x31)
            continue;
        readIfPresent(reg);
        if (reg && reg->registerId() == 0x35) {
            for (KVRegister* setup : qAsConst(m_mainRegisters)) {
                if (setup && setup->registerId() == 0x31)
                    readIfPresent(setup);
            }
        }
    }
    if (m_ethernetModulePresent) {
        for (KVRegister* reg : qAsConst(m_ethernet.registers))
            readIfPresent(reg);
    }
    // The timing-board registers were already asked once in attachTimingBoard; this asks them
    // again.
    for (KVRegister* reg : qAsConst(m_timingBoard.registers))
        readIfPresent(reg);
    for (KVRegister* reg : m_regSetPoint) {
        if (reg)
            QTimer::singleShot(SetPointRereadMs, reg, &KVRegister::setReadRequest);
    }
}

void TalvexFS10Ext::readIfPresent(KVRegister* reg)
{
    // A null register is skipped, so callers need no checks.
    if (reg)
        reg->setReadRequest();
}

// ---- Module search ----------------------------------------------------------------------------

bool TalvexFS10Ext::readModuleList()
{
    QByteArray list;
    // A timeout makes this start-up step fail, with a message.
    if (!startupReadRegister(ModuleListRegister, &list, "readModuleList - Timeout"))
        return false;
    ModuleListDecoder::Layout layout;
    layout.lastAddress = ModuleListLastAddress;
    QList<quint8> unread;
    const QMap<quint8, quint16> modules = ModuleListDecoder::decodeAddressList(
        list, busAddress(), layout,
        [this](quint8 address, quint16* type) {
            QByteArray data;
            const RegGetStatusTypes status =
                extKVHandler->registerRead(extKVController, address, ModuleTypeRegister, &data);
            if (status != RegGetSuccessful || data.isEmpty())
                return false;
            *type = quint8(data.at(0));
            return true;
        },
        &unread);
    // Each unread address is reported, but the step still succeeds.
    for (quint8 address : unread)
        extAddMessage(QStringLiteral("Unable to read module type on address %1").arg(address));
    m_moduleTypes = ModuleListDecoder::withEmptyAddresses(modules, ModuleListLastAddress);
    // QMap::key with default 0 means 0 stands for "no such module".
    m_ethernetModulePresent = m_moduleTypes.key(EthernetModuleType, 0) != 0;
    // Only addresses that were actually found are passed on, not the filled-in empty ones.
    SubModuleMover::move(this, m_tree, m_item, modules.keys());
    return true;
}

bool TalvexFS10Ext::findSubModule(quint16 moduleType, const char* name, SubModule* module,
                                  void (TalvexFS10Ext::*attach)())
{
    // QMap::key returns the lowest address holding that type, so with duplicate types the lowest
    // address wins.
    const quint8 address = m_moduleTypes.key(moduleType, 0);
    if (address == 0) {
        // The type is printed as four upper-case hex digits. Example: 0x7F gives "0x007F".
        extAddMessage(tr("Unable to detect the \"%1\" module 0x%2")
                          .arg(QLatin1String(name), QStringLiteral("%1").arg(moduleType, 4, 16, QLatin1Char('0')).toUpper()));
        return false;
    }
    KVDevice* device = extKVHandler->deviceGet(extKVController, address);
    // The same device is already attached, so nothing is reconnected or recreated.
    if (module->device && module->device == device)
        return true;
    // Cuts every connection from the old device and its registers to this extension before the
    // list is emptied.
    if (module->device) {
        disconnect(module->device, nullptr, this, nullptr);
        for (KVRegister* reg : qAsConst(module->registers)) {
            if (reg)
                disconnect(reg, nullptr, this, nullptr);
        }
    }
    module->registers.clear();
    module->device = device;
    // A found address with no device still counts as success, but nothing is attached.
    if (device)
        (this->*attach)();
    return true;
}

bool TalvexFS10Ext::findTimingBoard()
{
    return findSubModule(TimingBoardType, "Ultra-Fast Timing Board", &m_timingBoard,
                         &TalvexFS10Ext::attachTimingBoard);
}

bool TalvexFS10Ext::findEthernetModule()
{
    return findSubModule(EthernetModuleType, "EthernetToSerial", &m_ethernet, &TalvexFS10Ext::attachEthernetModule);
}

void TalvexFS10Ext::attachTimingBoard()
{
    KVDevice* d = m_timingBoard.device;
    // String-based connect: a signature mismatch fails only at run time.
    connect(d, SIGNAL(sigDeviceErrorCodeChanged(KVDevice*,quint16)), this,
            SLOT(onRegTimBoardErrorCodeChanged(KVDevice*,quint16)));
    for (const RegisterRow& r : kTimingBoardRegisters) {
        // Each register is created and asked at once.
        KVRegister* reg = createRegister(this, d, r);
        m_timingBoard.registers.append(reg);
        readIfPresent(reg);
    }
    // value() returns null when a position is missing, so a short list leaves that member null.
    m_regAom2PrrRead = m_timingBoard.registers.value(0);
    m_regAom2PrrSet = m_timingBoard.registers.value(1);
    m_regAom2BurstPulseCount = m_timingBoard.registers.value(4);
}

void TalvexFS10Ext::attachEthernetModule()
{
    // The network module's registers and signals are handled by the block, not by this class.
    m_ethernetBlock->attach(m_ethernet.device);
}

// ---- View and operating panel -----------------------------------------------------------------

void TalvexFS10Ext::createView()
{
    GUIWidget* container = newViewContainer();
    // Without a container nothing is built.
    if (!container)
        return;
    // Made without a parent; adding it to the container's layout reparents it.
    auto* view = new TalvexFS10View(nullptr);
    view->setRemoteControlWidget(extRemoteControl());
    container->layout()->addWidget(view);

    // First values, before any connection: what the view emits while taking them stays here.
    view->setAddress(busAddress());
    view->setTPSR_D2_DeltaValue(m_delta[D2]);
    view->setTPSR_D3_DeltaValue(m_delta[D3]);
    view->setTPSR_D4_DeltaValue(m_delta[D4]);
    view->setTPSR_WL_DeltaValue(m_delta[WL]);

    // Connected only after the first values have been set.
    for (const ViewLink& link : kExtensionToView)
        connect(this, signalText(link.from).constData(), view, slotText(link.to).constData());
    for (const ViewLink& link : kViewToExtension)
        connect(view, signalText(link.from).constData(), this, slotText(link.to).constData());
    // The network module's settings are written over a serial port only; over the network its
    // fields only show them.
    emit setEthernetSettingsReadOnly(!EthernetBlock::writesAllowedOver(extKVController));
    // The view's request to show the panel's tuning button goes on to the panel.
    connect(view, SIGNAL(sigTPSRbuttonView(bool)), this, SIGNAL(sigTPSRbuttonView(bool)));

    // Gives the synchroniser for this tree and key, with the lambda as the way to make one.
    auto* synchronizer = obtainSynchronizer<TalvexFS10ExtSynchronizer>(
        m_tree, buildExtensionId().extensionId(1), [] { return new TalvexFS10ExtSynchronizer(nullptr); });
    if (synchronizer) {
        // Page changes go only to the synchroniser; no link back is made here.
        connect(view, SIGNAL(controlPageChanged(int)), synchronizer, SLOT(setControlPage(int)));
        for (const SyncLink& link : kViewOptions) {
            connect(view, signalText(link.viewSignal).constData(), synchronizer,
                    slotText(link.synchronizerSlot).constData());
            connect(synchronizer, signalText(link.synchronizerSignal).constData(), view,
                    slotText(link.viewSlot).constData());
        }
        // Comes after every connection so that the synchroniser's resulting signals reach this
        // view.
        synchronizer->applySettings();
    }

    connect(this, &DHExtension::sigExtReadyChanged, this, &TalvexFS10Ext::enableMainControlWidget);
    // Runs after the connections so that the published configs reach the view through
    // sigTPSR_addConfig.
    slotPublishTPSRConfigs();
}

void TalvexFS10Ext::enableMainControlWidget(bool enable)
{
    setViewEnabled(enable);
}

// Builds a new panel without a parent and returns it. Panel requests become state writes; the
// extension's state and power signals update the panel; then the panel is seeded from the stored
// values.
QWidget* TalvexFS10Ext::extRemoteControl()
{
    auto* panel = new TalvexFS10RemoteControl(nullptr);
    connect(panel, SIGNAL(tpsrOptimizationChanged(bool)), this, SLOT(slotTPSR_handleAutoOptimze(bool)));
    connect(panel, &TalvexFS10RemoteControl::outEnableChanged, this, &TalvexFS10Ext::outEnableChanged);
    connect(panel, &TalvexFS10RemoteControl::laserOnChanged, this, &TalvexFS10Ext::laserOnChanged);
    connect(panel, &TalvexFS10RemoteControl::standbyChanged, this, &TalvexFS10Ext::standbyChanged);
    connect(panel, &TalvexFS10RemoteControl::listenChanged, this, &TalvexFS10Ext::listenChanged);
    connect(this, &TalvexFS10Ext::enableOutEnableButton, panel, &TalvexFS10RemoteControl::enableOutEnableButton);
    connect(this, &TalvexFS10Ext::setCurrentFSMState, panel, &TalvexFS10RemoteControl::slotFSMStateChanged);
    connect(this, &TalvexFS10Ext::sigHarmonicMeasuredLaserPower, panel,
            &TalvexFS10RemoteControl::slotMeasuredPowerChanged);
    connect(this, &TalvexFS10Ext::sigHarmonicSetpointLaserPowerRead, panel,
            &TalvexFS10RemoteControl::slotSetpointLaserPowerChanged);
    connect(this, &TalvexFS10Ext::sigHarmonicSetpointLaserPowerRange, panel,
            &TalvexFS10RemoteControl::slotSetpointLaserPowerRangeChanged);
    connect(this, SIGNAL(sigTPSRbuttonView(bool)), panel, SLOT(slotTPSRbuttonView(bool)));
    connect(this, SIGNAL(sigTPSRbuttonState(int)), panel, SLOT(slotTPSRbuttonState(int)));

    panel->enableOutEnableButton(true);
    panel->slotFSMStateChanged(m_currentFSMState);
    panel->slotDWLSFeatureChanged(false);
    // Stored powers are divided by 1000. Example: m_outPowerMeas 5000 and m_ampPowerMax 20000 give
    // 5 and 20.
    panel->slotMeasuredPowerChanged(m_outPowerMeas / 1000.0, m_ampPowerMax / 1000.0);
    // Example: m_outPowerSetPercent 50 and m_ampPowerSet 20000 give 50 × 20000 / 1000000 = 1.0.
    panel->slotSetpointLaserPowerChanged(m_outPowerSetPercent * double(m_ampPowerSet) / 1000000.0);
    // The range uses the same /1000 scaling, shown with 2 decimals in W.
    panel->slotSetpointLaserPowerRangeChanged(m_ampPowerMin / 1000.0, m_ampPowerMax / 1000.0, 2, QStringLiteral("W"));
    return panel;
}

// ---- State machine requests -------------------------------------------------------------------

void TalvexFS10Ext::writeState(quint8 state)
{
    // Queues a one-byte write of the requested state to register 0x30.
    queueWrite(m_regTargetState, u8Bytes(state));
}

void TalvexFS10Ext::outEnableChanged(bool on)
{
    // The request decides: on asks for emission (6); off leaves it (5) only while the device
    // reports emission (6 or 8), and otherwise changes nothing.
    if (on)
        writeState(6);
    else if (m_currentFSMState == 6 || m_currentFSMState == 8)
        writeState(5);
}

void TalvexFS10Ext::laserOnChanged(bool)
{
    // The argument is ignored: checking or unchecking both ask for state 5.
    writeState(5);
}

void TalvexFS10Ext::standbyChanged(bool)
{
    // Any change, either way, asks for state 3.
    writeState(3);
}

void TalvexFS10Ext::listenChanged(bool)
{
    // Any change, either way, asks for state 1.
    writeState(1);
}

void TalvexFS10Ext::slotTPSR_handleAutoOptimze(bool)
{
    // In state 8 a second request returns to 6. Otherwise only a warning goes out, and state 8 is
    // written only once slotAutoCalibrationConfirmed is called.
    if (m_currentFSMState == 8)
        writeState(6);
    else
        emit sigShowAutoCalibrationWarning();
}

void TalvexFS10Ext::slotAutoCalibrationConfirmed()
{
    writeState(8);
}

void TalvexFS10Ext::slotTPSR_updateButtonState()
{
    // 0 outside state 8. In state 8 the value is 2 when m_tpsrStatusBit20 is set, otherwise 1.
    int state = 0;
    if (m_currentFSMState == 8)
        state = m_tpsrStatusBit20 ? 2 : 1;
    emit sigTPSRbuttonState(state);
}
