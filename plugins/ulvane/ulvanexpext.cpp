// UlvaneXPExt: registers, start-up, the reading side and the view wiring. The write side is in
// ulvanexpextcommands.cpp.
#include "ulvanexpext.h"

#include "devicedata.h"
#include "dhsettings.h"
#include "ethernetblock.h"
#include "guiwidget.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "modulelistdecoder.h"
#include "paramsetreader.h"
#include "pluginoffers.h"
#include "submodulemover.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"
#include "ulvaneremotecontrol.h"

#include <QDebug>
#include <QLayout>
#include <QTimer>

#include <iterator>

using namespace TalvexExtKit;

namespace {

// The polled registers in creation order, with the slot each reading goes to.
const RegisterRow kRegisters[] = {
    {0x8D, PriorityLow, "onRegUserAreaRead"},
    {0x32, PriorityHigh, "onRegInterlockRead"},
    {0x30, PriorityLow, "onRegFSMTargetStateRead"},
    {0x01, PriorityHigh, "onRegFSMCurrentStateRead"},
    {0x04, PriorityLow, "onRegPulseRepRatesRead"},
    {0x37, PriorityLow, "onRegAOMOperatingModeRead"},
    {0x10, PriorityLow, "onRegActualPowerRead"},
    {0x0F, PriorityLow, "onRegDynamicWLSetpointsRead"},
    {0x20, PriorityLow, "onRegSetpointPowerRead"},
    {0x05, PriorityHigh, "onRegRelativePowerRead"},
    {0x03, PriorityLow, "onRegActualRepRateRead"},
    {0x35, PriorityLow, "onRegSetpointRepRateRead"},
    {0x36, PriorityLow, "onRegFrequencyDividerRead"},
    {0x92, PriorityHigh, "onRegLinearStageActualRead"},
    {0xA3, PriorityLow, "onRegLinearStageSetpointRead"},
    {0x31, PriorityLow, "onRegSetupBitsRead"},
    {0x0E, PriorityLow, "onRegDynamicWavelengthRead"},
    {0x38, PriorityLow, "onRegDigitalGateLogicRead"},
    {0x39, PriorityLow, nullptr},
    // The network interface's registers go to the Ethernet block (connectEthernet).
    {0xB0, PriorityLow, nullptr},
    {0xB1, PriorityLow, nullptr},
    {0xB2, PriorityLow, nullptr},
    {0xB3, PriorityLow, nullptr},
    {0xB4, PriorityLow, nullptr},
    {0xB5, PriorityLow, nullptr},
    {0xB6, PriorityLow, nullptr},
    {0x83, PriorityLow, "onRegClockRead"},
    {0x13, PriorityLow, "onRegTemperatureRead"},
    {0x14, PriorityLow, "onRegTemperatureRead"},
    {0x15, PriorityLow, "onRegTemperatureRead"},
    {0x16, PriorityLow, "onRegTemperatureRead"},
    {0x17, PriorityLow, "onRegTemperatureRead"},
    {0x18, PriorityLow, "onRegTemperatureRead"},
};

// What the start-up asks once it has succeeded, in this order.
const quint8 kStartupRequests[] = {0x8D, 0x32, 0x30, 0x01, 0x37, 0x10, 0x20, 0x03, 0x35, 0x36, 0x92,
                                   0xA3, 0x31, 0x05, 0x0E, 0x0F, 0x38, 0x39, 0xB0, 0xB1, 0xB2, 0xB3,
                                   0xB4, 0xB5, 0xB6, 0x83, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};

// Bit 16 of the setup-bits register 0x31. It is tested in onRegSetupBitsRead and again when
// extRemoteControl seeds a new panel, to say whether the dynamic-wavelength feature is on.
constexpr quint32 kDwlsFeatureBit = 0x10000;
// Bit 5 of the same setup-bits word. It decides whether the view shows the linear-stage controls.
constexpr quint32 kLinearStageBit = 0x20;
// Highest sub-module address. It serves twice: to prefill the module map with empty entries, and
// as the decoder's last address in readReg79.
constexpr int kLastSubModuleAddress = 160;
// Scale from raw thousandths to whole units. For power, a raw 2500 becomes about 2.5 W.
const double kMilli = double(0.001f);
// Scale from raw hundredths. Temperatures and DWLS setpoints use it, so a raw 2534 becomes about
// 25.34.
const double kCenti = double(0.01f);

// Extension signals wired to the view's slots of the same names.
const char* const kViewSignals[] = {
    "setOperatingMode(int)",
    "setPowerMeasuredIR_W(double)",
    "setPowerSetpoint_W(double)",
    "setPowerRange_W(double,double)",
    "setOutputRepRate(double)",
    "setRepRate(double)",
    "setRepRateDivider(double)",
    "setRepRateSteps(QList<double>)",
    "setRepRateDividerSteps(QList<double>)",
    "setRepRateScaleIndex(int)",
    "setDivision(double)",
    "setDivisionRange(double,double)",
    "setLinearStageActual_um(double)",
    "setLinearStageSetpoint_um(double)",
    "setLinearStageRange_um(double,double)",
    "setLinearStageVisibility(bool)",
    "setInterlockIndicator(Indicator::Color,bool)",
    "setInterlockResetButtonVisible(bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setStatusText(QString)",
    "setDigitalGate(int)",
    "setEthernetIPAssignment(UlvaneXPView::DHCPState)",
    "setEthernetHostname(QString)",
    "setEthernetSystemIp(uchar*)",
    "setEthernetSystemPort(ushort)",
    "setEthernetSubnetIp(uchar*)",
    "setEthernetGatewayIp(uchar*)",
    "setEthernetMacAddress(uchar*)",
    "setDate(uchar,uchar,uchar)",
    "setTime(uchar,uchar,uchar)",
    "setTemperaturePump(double)",
    "setTemperatureCage(double)",
    "setTemperatureCrystal(double)",
    "setTemperatureBottomHeater(double)",
    "setTemperatureHeatsink(double)",
    "setTemperatureSeed(double)",
    "setSerialNumber(QString)",
    "setFirmwareVersion(QString)",
};

// View signals wired to the extension's slots of the same names.
const char* const kViewActions[] = {
    "operatingModeChanged(int)",
    "power_W_Changed(double)",
    "repRateChanged(double)",
    "repRateDividerChanged(double)",
    "repRateScaleIndexChanged(int)",
    "divisionChanged(double)",
    "linearStage_um_Changed(double)",
    "digitalGateModeChanged(int)",
    "cliEnableRequest()",
    "ethernetSystemIPAssignmentChanged(UlvaneXPView::DHCPState)",
    "ethernetSystemHostnameChanged(QString)",
    "ethernetSystemIpChanged(uchar,uchar,uchar,uchar)",
    "ethernetSystemPortChanged(ushort)",
    "ethernetSubnetIpChanged(uchar,uchar,uchar,uchar)",
    "ethernetGatewayIpChanged(uchar,uchar,uchar,uchar)",
    "clockButtonClicked()",
    "interlockResetClicked()",
    "statusResetClicked()",
};

// Setting names, each passed through settingsKey. readSettings reads them at construction and
// writeSettings stores them at destruction, so changes made in between are kept only if the object
// is destroyed normally.
const char kRepRateScaleKey[] = "reprateSetpointUnitIndex";
const char kViewModuleInfoKey[] = "viewModuleInfo";
const char kViewMeasurementsKey[] = "viewMeasurements";

// The module's error texts by code; "%1" stands for "Error code <code>:".
const char* const kErrorTexts[] = {
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Interlock opened while emission on."),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Low voltage"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Memory problem"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Communication Watchdog"),
    nullptr,
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Timing board Module Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Timing board Init Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Timing board Setup Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Timing board AOMLIN error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Timing board Communication Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Seed Temperature Error"),
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Seed Thermal Fault"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Seed Setup Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 DualTEC Temp out of range CH1"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 DualTEC Temp out of range CH2"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 DualTEC Driver Fault CH1"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 DualTEC Driver Fault CH2"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power TEC Init Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power TEC Module Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power TEC COM error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power TEC Temp out of range CH1"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power TEC Temp out of range CH2"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power TEC Temp out of range Monitor"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power LDD Init Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power LDD Module Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power LDD COM error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 High Power LDD Current Limit Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 ORVANEHG Module Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 ORVANEHG Init error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 ORVANEHG DWLS failure"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Positioner Module Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Positioner Init error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Positioner COM error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Fast Repetition Rate Switching Failed"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Internal KVBUS Interlock"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Temperature Timeout"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 RS485 COM error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Seed power out of range error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Seed Guard triggered"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Output power out of range error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Regen PD power out of range error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Regen PD Sanity check error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Regen PD Guard triggered"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 PRR Control Setup Error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 PRR Control Invalid parameter"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 PRR Control COM error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Timing board Ref clock error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Timing board Ref PLL error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Timing board DDS PLL error"),
    QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Timing board Ref clock monitor error"),
};

// The main lasers' interlock texts with relay and "Off" joined and no interlock reset; the
// module's own error texts, "%1" in them standing for "Error code <n>:".
TalvexStatusTexts::ProductTable statusTable()
{
    // Starts from the shared main-laser table and changes only what differs for this laser.
    TalvexStatusTexts::ProductTable table = TalvexStatusTexts::mainLaserTable();
    // Hides the reset button for every interlock entry. This agrees with onRegInterlockRead, which
    // hides the view's reset button on each reading.
    for (TalvexStatusTexts::InterlockEntry& entry : table.interlock)
        entry.resetVisible = false;
    table.joinRelayAndOff = true;
    // Copies the whole error array, null rows included, so the error code is the position in the
    // list. A null row is a code with no text of its own.
    table.errors = {std::begin(kErrorTexts), std::end(kErrorTexts)};
    // Text for codes that have no entry; its "%1" takes the code label below.
    table.unknownError = QT_TRANSLATE_NOOP("UlvaneXPExt", "%1 Unknown error");
    table.codeLabel = QT_TRANSLATE_NOOP("UlvaneXPExt", "Error code %1:");
    return table;
}

} // namespace

// The construction steps are ordered. Settings are read first so the view gets the stored
// rate-scale index. The module map is prefilled before any start-up read. Registers are created
// before connectEthernet, which hands the raw registers 0xB0–0xB6 to the Ethernet block.
UlvaneXPExt::UlvaneXPExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                         KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_handlerData(item ? item->handler : nullptr)
    , m_texts("UlvaneXPExt", statusTable())
{
    // Q_ASSERT_X is compiled out when QT_NO_DEBUG is defined. In release builds a null item
    // therefore only leaves m_handlerData null here.
    Q_ASSERT_X(m_item && m_device, "ulvanexpext", "a device item with its bus device");
    setItemIcons(QStringLiteral(":/Ulvane/images/Ulvane_16.png"), QStringLiteral(":/Ulvane/images/Ulvane_32.png"));
    readSettings();
    attachDevice();
    // Marks every address up to 160 as empty until readReg79 fills in the modules actually found.
    m_subModules = ModuleListDecoder::withEmptyAddresses({}, kLastSubModuleAddress);
    createRegisters();
    connectEthernet();
}

UlvaneXPExt::~UlvaneXPExt()
{
    // Stores the rate-scale index and the two view choices that the slots below have updated.
    writeSettings();
}

// Static descriptor used by the plug-in's offer table. It lists one device-type entry and names
// the library and version the descriptor reports.
DHExtensionId UlvaneXPExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = MainboardDevice1Primary;
    id.name = QStringLiteral("UlvaneXP Extension");
    id.title = id.name;
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0095, 0));
    id.libraryFile = QStringLiteral("UlvanePlugin.dll");
    id.version = QStringLiteral("1.0.16.1700");
    return id;
}

void UlvaneXPExt::createRegisters()
{
    // Without a bus device, no register is created and m_registers stays empty.
    if (!m_device)
        return;
    // Creates the registers in table order. Rows that name a slot get a register wired to that
    // slot. Rows with a null slot (0x39 and 0xB0–0xB6) are created as raw registers and are not
    // connected here. Every register is stored under its id.
    for (const RegisterRow& row : kRegisters) {
        // The rate list is read only when the laser leaves state 0.
        const auto polling = row.id == 0x04 ? KVHandler::ReadOnDemand : KVHandler::PolledContinuously;
        KVRegister* r = row.slot ? createRegister(this, m_device, row.id, row.priority, row.slot, polling)
                                 : KVHandler::registerCreate(m_device, row.id, row.priority, RegDataRaw, polling);
        m_registers.insert(row.id, r);
    }
}

// Looks up the register by id and queues the bytes for writing to it.
void UlvaneXPExt::queue(quint8 id, const QByteArray& bytes)
{
    queueWrite(reg(id), bytes);
}

// ---- Settings ---------------------------------------------------------------------------------

void UlvaneXPExt::readSettings()
{
    // Missing keys give a scale index of 0 and both view panels hidden.
    DHSettings settings;
    m_repRateScaleIndex = settings.value(settingsKey(QLatin1String(kRepRateScaleKey)), 0).toInt();
    m_viewModuleInfo = settings.value(settingsKey(QLatin1String(kViewModuleInfoKey)), false).toBool();
    m_viewMeasurements = settings.value(settingsKey(QLatin1String(kViewMeasurementsKey)), false).toBool();
}

void UlvaneXPExt::writeSettings()
{
    DHSettings settings;
    settings.setValue(settingsKey(QLatin1String(kRepRateScaleKey)), m_repRateScaleIndex);
    settings.setValue(settingsKey(QLatin1String(kViewModuleInfoKey)), m_viewModuleInfo);
    settings.setValue(settingsKey(QLatin1String(kViewMeasurementsKey)), m_viewMeasurements);
}

void UlvaneXPExt::moduleInfoViewChanged(bool view)
{
    // The slots below only record the value. It reaches storage when writeSettings runs in the
    // destructor.
    m_viewModuleInfo = view;
}

void UlvaneXPExt::measurementsViewChanged(bool view)
{
    m_viewMeasurements = view;
}

void UlvaneXPExt::repRateScaleIndexChanged(int index)
{
    m_repRateScaleIndex = index;
}

// ---- Main loop and start-up -------------------------------------------------------------------

void UlvaneXPExt::extMainLoop()
{
    // While the device is in normal mode and not ready, each pass builds the view and runs the
    // three start-up reads in order: module list, power range, stage range. If they do not all
    // succeed, extReady stays false and the next pass tries again.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        if (runStartupSteps({[this] { return readReg79(); }, [this] { return readReg50(); },
                             [this] { return readRegD3(); }})) {
            // Cleared so that the rate list 0x04 is requested again once the laser next reports a
            // non-zero state.
            m_repRatesDecoded = false;
            // Queues one read of each register in start-up order. The polled registers then
            // continue on their own schedule.
            for (quint8 id : kStartupRequests) {
                // An id with no register, such as when no device was present, is skipped.
                if (KVRegister* r = reg(id))
                    r->setReadRequest();
            }
            becomeReady();
        }
    }
    // Runs on every pass, so the view stays disabled for as long as start-up keeps failing.
    setViewEnabled(extReady);
}

bool UlvaneXPExt::readReg79()
{
    // Resets the map on each attempt, so modules found by an earlier or failed try do not remain.
    m_subModules = ModuleListDecoder::withEmptyAddresses({}, kLastSubModuleAddress);
    QByteArray data;
    // On timeout the step fails and the whole start-up is retried on a later loop pass.
    if (!startupReadRegister(0x79, &data, "readReg79 - Timeout"))
        return false;
    ModuleListDecoder::Layout layout;
    // The layout has no byte-sized entries, longer lists continue through the continuation
    // register, and addresses go no higher than 160.
    layout.byteEntriesUpTo = 0;
    layout.pagesToContinuation = true;
    layout.lastAddress = kLastSubModuleAddress;
    const quint8 own = busAddress();
    // The callback fetches each further page from the continuation register at this module's own
    // address. It reports failure when there is no handler or the read does not return
    // RegGetSuccessful.
    const QMap<quint8, quint16> found = ModuleListDecoder::decode(data, own, layout, [this, own](QByteArray* more) {
        return extKVHandler
            && extKVHandler->registerRead(extKVController, own, ModuleListDecoder::ContinuationRegister, more)
            == RegGetSuccessful;
    });
    // Found modules overwrite their empty placeholders. Addresses not found stay empty.
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        m_subModules.insert(it.key(), it.value());
    // Passes the found addresses to SubModuleMover along with the handler data and the item.
    SubModuleMover::move(this, m_handlerData, m_item, found.keys());
    return true;
}

bool UlvaneXPExt::readReg50()
{
    tParamset set;
    if (!ParamsetReader::read(this, busAddress(), 0x50, &set))
        return false;
    // The minimum is in value4 and the maximum in value3, in that reversed order. The raw values
    // are kept so extRemoteControl can rebuild the range later.
    m_powerRawMin = set.value4;
    m_powerRawMax = set.value3;
    // Both limits are in thousandths. For example, raw 500 and 8000 give a range of about 0.5 to 8
    // W.
    const double min = m_powerRawMin * kMilli;
    const double max = m_powerRawMax * kMilli;
    // Cached so every later actual-power reading can send this maximum along with it.
    m_measuredPowerMax = max;
    emit setPowerRange_W(min, max);
    // The same range goes to the remote-control panel, with 2 decimals and the unit "W".
    emit setSetpointLaserPowerRange(min, max, 2, QStringLiteral("W"));
    return true;
}

bool UlvaneXPExt::readRegD3()
{
    tParamset set;
    if (!ParamsetReader::read(this, busAddress(), 0xD3, &set))
        return false;
    // Like the power range, the minimum is value4 and the maximum value3. The qint16 cast makes
    // values above 0x7FFF negative, so a raw 0xFF38 becomes −200.
    m_stageMin = qint16(set.value4);
    m_stageMax = qint16(set.value3);
    emit setLinearStageRange_um(m_stageMin, m_stageMax);
    return true;
}

// ---- View -------------------------------------------------------------------------------------

void UlvaneXPExt::createView()
{
    GUIWidget* container = newViewContainer();
    // Without a container no view is made. The start-up reads still run.
    if (!container)
        return;
    auto* view = new UlvaneXPView(container);
    // extRemoteControl builds a new panel each time and seeds it from the cached readings.
    view->setRemoteControlWidget(extRemoteControl());
    container->layout()->addWidget(view);
    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareVersion(m_firmware);
    // The connections are made from signature strings, so a signature that does not match on both
    // sides fails only at run time, with a Qt warning. Both lists must stay in step with the
    // view's slots and signals.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());
    // The interface's settings are written over a serial port only; over the network its fields
    // only show them.
    view->setEthernetSettingsReadOnly(!EthernetBlock::writesAllowedOver(extKVController));
    // Replays the last status bits and error code through the handlers, so the newly connected
    // view gets its lamps and status text at once instead of waiting for the next change.
    onDeviceStatusBitsChanged(m_device, m_statusBits);
    onDeviceErrorCodeChanged(m_device, m_errorCode);
    emit setRepRateScaleIndex(m_repRateScaleIndex);
    // The divider range is fixed and is not read from the device.
    emit setDivisionRange(1.0, 1000000.0);
}

QWidget* UlvaneXPExt::extRemoteControl()
{
    // The panel is created without a parent and returned to the caller.
    auto* panel = new UlvaneRemoteControl(nullptr);
    connect(panel, &UlvaneRemoteControl::outEnableChanged, this, &UlvaneXPExt::outEnableChanged);
    connect(panel, &UlvaneRemoteControl::laserOnChanged, this, &UlvaneXPExt::laserOnChanged);
    connect(panel, &UlvaneRemoteControl::standbyChanged, this, &UlvaneXPExt::standbyChanged);
    connect(panel, &UlvaneRemoteControl::listenChanged, this, &UlvaneXPExt::listenChanged);
    connect(panel, &UlvaneRemoteControl::sigWriteDWLSFeature, this, &UlvaneXPExt::dynamicWavelengthFeatureChanged);
    connect(panel, &UlvaneRemoteControl::sigWriteDWLSSetpoints, this, &UlvaneXPExt::dynamicWavelengthStoreSetpoints);
    connect(panel, &UlvaneRemoteControl::sigWriteDynamicWavelength, this, &UlvaneXPExt::dynamicWavelengthChanged);
    connect(panel, &UlvaneRemoteControl::sigWriteLaserPowerSetpoint, this, &UlvaneXPExt::laserPowerSetpointChanged);
    // Readings reach the panel through these signals from now on. The direct calls below cover
    // values read before it existed.
    connect(this, &UlvaneXPExt::setCurrentFSMState, panel, &UlvaneRemoteControl::slotFSMStateChanged);
    connect(this, &UlvaneXPExt::setDWLSEnabled, panel, &UlvaneRemoteControl::slotDWLSFeatureChanged);
    connect(this, &UlvaneXPExt::setDWLSetpoints, panel, &UlvaneRemoteControl::slotDWLSSetpointsChanged);
    connect(this, &UlvaneXPExt::setDynamicWavelength, panel, &UlvaneRemoteControl::slotDynamicWavelengthChanged);
    connect(this, &UlvaneXPExt::setMeasuredLaserPower, panel, &UlvaneRemoteControl::slotMeasuredPowerChanged);
    connect(this, &UlvaneXPExt::setSetpointLaserPowerRead, panel, &UlvaneRemoteControl::slotSetpointLaserPowerChanged);
    connect(this, &UlvaneXPExt::setSetpointLaserPowerRange, panel,
            &UlvaneRemoteControl::slotSetpointLaserPowerRangeChanged);

    panel->slotFSMStateChanged(m_currentState);
    // These fields keep their initial values until the matching register has been read at least
    // once.
    panel->slotDWLSFeatureChanged((m_setupBits & kDwlsFeatureBit) != 0);
    panel->slotDWLSSetpointsChanged(m_dwlsSetpoints[0], m_dwlsSetpoints[1], m_dwlsSetpoints[2], m_dwlsSetpoints[3]);
    panel->slotDynamicWavelengthChanged(m_dynamicWavelength);
    panel->slotMeasuredPowerChanged(m_measuredPower, m_measuredPowerMax);
    // Recomputes the range from the raw limits the same way readReg50 does.
    panel->slotSetpointLaserPowerRangeChanged(m_powerRawMin * kMilli, m_powerRawMax * kMilli, 2, QStringLiteral("W"));
    panel->slotSetpointLaserPowerChanged(m_powerSetpoint);
    return panel;
}

// ---- Device slots -----------------------------------------------------------------------------

void UlvaneXPExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    // The base class handles the bits first. Bit 0x2 then sets the interlock lamp: red when set,
    // green when clear.
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    emit setInterlockIndicator((statusBits & 0x2) ? Indicator::Red : Indicator::Green, false);
}

void UlvaneXPExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // The texts object turns the code into an update for showStatus.
    showStatus(m_texts.errorCodeChanged(errorCode, busAddress()));
}

void UlvaneXPExt::showStatus(const TalvexStatusTexts::Update& update)
{
    // The text is sent only when it changed, but the lamp is sent on every update.
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    emit setStatusIndicator(update.lamp, false);
}

// ---- Register reads ---------------------------------------------------------------------------

void UlvaneXPExt::onRegUserAreaRead(KVRegister* r, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool)
{
    // The module's own text is not shown: the row names the system instead.
    if (r)
        r->setIsLive(false);
    // The context object ties the timer to this extension, so the renaming is dropped if the
    // extension is destroyed within the 200 ms. Every reading of 0x8D schedules another rename.
    QTimer::singleShot(200, this, &UlvaneXPExt::userAreaStopHack);
}

void UlvaneXPExt::userAreaStopHack()
{
    // From now on the name also follows each later read of 0x8D at once, without the wait.
    nameModule(QStringLiteral("UXP/UXPS System"));
}

void UlvaneXPExt::onRegInterlockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, quint32,
                                     bool)
{
    // The interlock word is two bytes; the third argument gives usable that size.
    if (!usable(status, data, 2))
        return;
    const TalvexStatusTexts::Update update = m_texts.interlockRead(quint16(KVHandler::GetInt16(data, 0)));
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    emit setInterlockIndicator(update.lamp, false);
    // Hidden on every reading, to match the status table, whose interlock entries all have
    // resetVisible false.
    emit setInterlockResetButtonVisible(false);
}

void UlvaneXPExt::onRegFSMTargetStateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                          quint32, bool)
{
    // The target state is stored only; nothing is sent to the view.
    if (usable(status, data))
        m_targetState = uchar(KVHandler::GetInt8(data, 0));
}

void UlvaneXPExt::onRegFSMCurrentStateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                           quint32, bool)
{
    if (!usable(status, data))
        return;
    m_currentState = uchar(KVHandler::GetInt8(data, 0));
    // Feeds the remote-control panel, which also receives the cached value when it is built.
    emit setCurrentFSMState(m_currentState);
    // The rate list is read once the laser has left state 0.
    if (!m_repRatesDecoded && m_currentState != 0) {
        if (KVRegister* rates = reg(0x04))
            rates->setReadRequest();
    }
}

void UlvaneXPExt::onRegAOMOperatingModeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                            quint32, bool)
{
    if (!usable(status, data))
        return;
    m_operatingMode = uchar(KVHandler::GetInt8(data, 0));
    emit setOperatingMode(m_operatingMode);
}

void UlvaneXPExt::onRegActualPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, quint32,
                                       bool)
{
    if (!usable(status, data))
        return;
    // For example, a raw 3250 gives about 3.25 W. The view gets the value, and the panel gets it
    // with the maximum cached by readReg50.
    m_measuredPower = quint16(KVHandler::GetInt16(data, 0)) * kMilli;
    emit setPowerMeasuredIR_W(m_measuredPower);
    emit setMeasuredLaserPower(m_measuredPower, m_measuredPowerMax);
}

void UlvaneXPExt::onRegDynamicWLSetpointsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                              quint32, bool)
{
    if (!usable(status, data))
        return;
    // Four unsigned 16-bit setpoints are read from byte offsets 0, 2, 4 and 6. Each is scaled by
    // hundredths, with 2 passed as IntToDouble's precision argument, so a raw 52050 becomes 520.5.
    for (int i = 0; i < 4; ++i)
        m_dwlsSetpoints[i] = KVHandler::IntToDouble(quint16(KVHandler::GetInt16(data, 2 * i)), kCenti, 2);
    emit setDWLSetpoints(m_dwlsSetpoints[0], m_dwlsSetpoints[1], m_dwlsSetpoints[2], m_dwlsSetpoints[3]);
}

void UlvaneXPExt::onRegSetpointPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                         quint32, bool)
{
    if (!usable(status, data))
        return;
    m_powerSetpoint = quint16(KVHandler::GetInt16(data, 0)) * kMilli;
    emit setPowerSetpoint_W(m_powerSetpoint);
    emit setSetpointLaserPowerRead(m_powerSetpoint);
}

void UlvaneXPExt::onRegRelativePowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                         quint32, bool)
{
    // The relative power is stored only; nothing is shown.
    if (usable(status, data))
        m_relativePower = quint16(KVHandler::GetInt16(data, 0));
}

void UlvaneXPExt::onRegActualRepRateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                         quint32, bool)
{
    if (!usable(status, data))
        return;
    // The unsigned 32-bit count is divided by 1000, so a raw 1000000 gives 1000.0.
    m_actualRepRate = quint32(KVHandler::GetInt32(data, 0)) / 1000.0;
    emit setOutputRepRate(m_actualRepRate);
}

void UlvaneXPExt::onRegFrequencyDividerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                            quint32, bool)
{
    if (!usable(status, data))
        return;
    // Kept as an unsigned count and sent to the view as a double.
    m_division = quint32(KVHandler::GetInt32(data, 0));
    emit setDivision(double(m_division));
}

void UlvaneXPExt::onRegLinearStageActualRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                             quint32, bool)
{
    // The actual and setpoint stage readings both decode a 16-bit value at offset 0.
    if (usable(status, data))
        emit setLinearStageActual_um(s16(data, 0));
}

void UlvaneXPExt::onRegLinearStageSetpointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                               quint32, bool)
{
    if (usable(status, data))
        emit setLinearStageSetpoint_um(s16(data, 0));
}

void UlvaneXPExt::onRegSetupBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, quint32,
                                     bool)
{
    if (!usable(status, data))
        return;
    // Both flags are worked out again on every reading. For example, 0x10020 turns DWLS on and
    // shows the stage, while 0x00020 only shows the stage.
    m_setupBits = quint32(KVHandler::GetInt32(data, 0));
    emit setDWLSEnabled((m_setupBits & kDwlsFeatureBit) != 0);
    emit setLinearStageVisibility((m_setupBits & kLinearStageBit) != 0);
}

void UlvaneXPExt::onRegDynamicWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                             quint32, bool)
{
    if (!usable(status, data))
        return;
    // One unsigned byte.
    m_dynamicWavelength = uchar(KVHandler::GetInt8(data, 0));
    emit setDynamicWavelength(m_dynamicWavelength);
}

void UlvaneXPExt::onRegDigitalGateLogicRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                            quint32, bool)
{
    if (!usable(status, data))
        return;
    // Read as a signed byte and sent as an int.
    m_digitalGate = KVHandler::GetInt8(data, 0);
    emit setDigitalGate(m_digitalGate);
}

void UlvaneXPExt::onRegClockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, quint32, bool)
{
    // A reading without all six bytes is no time.
    if (!usable(status, data))
        return;
    // Nothing is sent when the codec cannot form a time. The date is sent in day, month, year
    // order.
    if (const auto clock = TalvexRegisterCodec::clockFromBytes(data)) {
        emit setDate(clock->day, clock->month, clock->year);
        emit setTime(clock->hour, clock->minute, clock->second);
    }
}

void UlvaneXPExt::onRegTemperatureRead(KVRegister* r, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                       quint32, bool)
{
    // The register is needed because its id picks the signal: 0x13 through 0x18 all share this
    // slot.
    if (!r || !usable(status, data))
        return;
    // Unsigned hundredths, so a raw 2534 gives 25.34 °C.
    const double celsius = quint16(KVHandler::GetInt16(data, 0)) * kCenti;
    switch (r->registerId()) {
    case 0x13: emit setTemperaturePump(celsius); break;
    case 0x14: emit setTemperatureCage(celsius); break;
    case 0x15: emit setTemperatureCrystal(celsius); break;
    case 0x16: emit setTemperatureBottomHeater(celsius); break;
    case 0x17: emit setTemperatureHeatsink(celsius); break;
    case 0x18: emit setTemperatureSeed(celsius); break;
    // Any other id reaching this slot is ignored.
    default: break;
    }
}
