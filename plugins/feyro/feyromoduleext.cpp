/*
 * Drives one Feyro module. The constructor attaches the device and creates its fixed registers
 * from a table. The main loop runs a chain of start-up steps, and once they report done, readyStep
 * requests the first reads and marks the extension ready. Device slots turn the emission bit, the
 * error code, the firmware and the serial into view signals. During start-up, adoptSubModules
 * moves the other modules on the same port under this module's item and, on suitable firmware,
 * takes over a high-power module with its line card and booster.
 */
#include "feyromoduleext.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "ethernetblock.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "pluginoffers.h"
#include "submodulemover.h"
#include "talvexextkit.h"
#include "talvexstatustexts.h"


using namespace TalvexExtKit;

namespace {

// The module's fixed registers, in creation order (the order of FEYROModuleExt::Reg).
const RegisterRow kRegisters[FEYROModuleExt::RegCount] = {
    {0x30, PriorityHigh, "onRegEmissionBroadcastRead"},
    {0x33, PriorityHigh, "onRegClockRead"},
    {0x31, PriorityHigh, "onRegSetupBitsBroadcastRead"},
    {0x6A, PriorityHigh, "onRegStatusLedRead"},
    {0x32, PriorityHigh, "onRegInterlockRead"},
    {0x10, PriorityLow, "onRegModuleTemperatureRead"},
    {0x8D, PriorityLow, "onRegUserAreaStrRead"},
    {0x34, PriorityLow, "onRegWatchdogRead"},
    {0x3A, PriorityHigh, "onRegIntegratingIntervalRead"},
    {0x3B, PriorityHigh, "onRegModulationSetupRead"},
    {0x38, PriorityHigh, "onregWavelengthModGainSetRead"},
    {0x22, PriorityHigh, "onRegWavelengthModFreqRead"},
    {0x23, PriorityHigh, "onRegWavelengthModPhaseRead"},
    {0x24, PriorityHigh, "onRegWavelengthModAmpRead"},
    {0x25, PriorityHigh, "onRegWavelengthModOfsRead"},
    {0x26, PriorityHigh, "onRegAmplitudeModFreqRead"},
    {0x27, PriorityHigh, "onRegAmplitudeModPhaseRead"},
    {0x28, PriorityHigh, "onRegAmplitudeModMaxPowerRead"},
    {0x29, PriorityHigh, "onRegAmplitudeModDepthRead"},
    {0xB0, PriorityLow, "onRegSystemIpRead"},
    {0xB4, PriorityLow, "onRegSystemPortRead"},
    {0xB7, PriorityLow, "onRegComputerIpRead"},
    {0xB5, PriorityLow, "onRegComputerPortRead"},
    {0xB3, PriorityLow, "onRegMacAddressRead"},
    {0xE0, PriorityLow, "onRegFrontpanelSetupRead"},
    {0xE1, PriorityLow, "onRegFrontpanelSleepRead"},
    {0xE2, PriorityLow, "onRegFrontpanelBrigthnessRead"},
    {0x91, PriorityLow, "onRegWavelengthModPatSize"},
    {0x92, PriorityLow, "onRegWavelengthModPatRate"},
    {0x94, PriorityLow, "onRegAmplitudeModPatSize"},
    {0x95, PriorityLow, "onRegAmplitudeModPatRate"},
    {0x2D, PriorityHigh, "onRegWavelengthOfsRead"},
    {0x3E, PriorityHigh, "onRegWavelengthModBroadcastRead"},
    {0x3F, PriorityHigh, "onRegAmplitudeModBroadcastRead"},
    {0x7B, PriorityLow, "onRegPowerModuleInfoRead"},
};

} // namespace

FEYROModuleExt::FEYROModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                               KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                               QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    // Without an item there is no handler data. adoptSubModules then returns at once, and
    // findSubModuleItem gets a null handler.
    m_handlerData = item ? item->handler : nullptr;
    attachDevice(true);
    // If no device could be attached, m_regs stays unset. readyStep checks each register before
    // requesting it.
    KVDevice* device = m_device.data();
    if (!device)
        return;
    m_deviceType = device->deviceType();
    // True only when the device reports system type 0. adoptSubModules then skips every take-over.
    m_feyroSysType = device->deviceSysType() == 0;
    m_firmwareVersion = device->deviceFirmwareVersion();
    // r indexes both m_regs and kRegisters, so a table row out of enum order would give a Reg name
    // the register of a different address.
    for (int r = 0; r < RegCount; ++r)
        m_regs[r] = createRegister(this, device, kRegisters[r]);
    // A source change may take two writes in a row, both of which must reach the module.
    if (m_regs[RegModulationSetup])
        m_regs[RegModulationSetup]->setWriteQueueEnabled(true);
}

FEYROModuleExt::~FEYROModuleExt() = default;

DHExtensionId FEYROModuleExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = MainboardDevice1Primary;
    id.name = QStringLiteral("FEYRO Extension");
    id.title = QStringLiteral("FEYRO Extension");
    // Two entries for device type 0x34 that differ only in their second argument, 0 and 1.
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0034, 0));
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0034, 1));
    id.libraryFile = QStringLiteral("FeyroPlugin.dll");
    id.version = QStringLiteral("1.3.12.1700");
    return id;
}

// ---- Device slots -----------------------------------------------------------------------------

void FEYROModuleExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    // The base class handles the bits first. Then bit 0 alone drives emission: for example, 0x05
    // gives true and 0x04 gives false.
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    emit setEmission(statusBits & 1);
}

QString FEYROModuleExt::errorText(quint16 errorCode, quint8 ownAddress)
{
    // The high byte is the bus address that raised the error and the low byte is the code.
    // Example: 0x4102 with own address 0x40 gives "Error on address 65, Error code 2". 0x4002
    // gives the interlock text. 0x0005 gives the watchdog text, because address 0 counts as the
    // module's own.
    const int address = errorCode >> 8;
    const int code = errorCode & 0xFF;
    // Code 0 skips this branch from any address and reaches the switch, which clears the text.
    if (address != ownAddress && address != 0 && code != 0)
        return tr("Error on address %1\nError code %2").arg(address).arg(code);
    switch (code) {
    case 0:
        return QString();
    case 2:
        return tr("Interlock opened while emission on.");
    case 5:
        return tr("Watchdog shutdown.");
    case 7:
        return tr("Temperature out off range.");
    default:
        return tr("Error code %1").arg(code);
    }
}

void FEYROModuleExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // busAddress() is this module's own address, so errors it raised itself get their plain text.
    emit setStatusText(errorText(errorCode, busAddress()));
}

void FEYROModuleExt::onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr)
{
    DeviceExtensionBase::onDeviceFwVerChanged(device, firmwareVer, firmwareStr);
    // Kept current because adoptSubModules compares this number with 202.
    m_firmwareVersion = firmwareVer;
    emit setFirmwareRevision(m_firmware);
}

void FEYROModuleExt::onDeviceModuleSerialChanged(KVDevice*, QString serialStr)
{
    m_moduleSerial = serialStr;
    // The first argument is always empty; only the module serial goes to the view.
    emit setSerialNumber(QString(), serialStr);
}

// ---- Main loop --------------------------------------------------------------------------------

void FEYROModuleExt::extMainLoop()
{
    // Start-up runs only in normal mode while the extension is not yet ready. In every other case
    // a pass only enables or disables the view according to extReady.
    if (m_mode != DevModeNormal || extReady) {
        setViewEnabled(extReady);
        return;
    }
    // Each start-up pass first resets the set-points to full 16-bit ranges: the offset and dBm
    // values are signed (-32768 to 32767) and mW is unsigned (0 to 65535). dBm starts at its
    // minimum.
    m_wavelengthOffsetSet.value = 0;
    m_wavelengthOffsetSet.min = -32768;
    m_wavelengthOffsetSet.max = 32767;
    m_powerSetMW.value = 0;
    m_powerSetMW.min = 0;
    m_powerSetMW.max = 65535;
    m_powerSetDBm.value = -32768;
    m_powerSetDBm.min = -32768;
    m_powerSetDBm.max = 32767;
    createView();
    createChildView();
    // Steps are listed in the order they run. readyStep is called only when runStartupSteps
    // reports done. Otherwise extReady stays false, and the next main-loop pass enters start-up
    // again.
    const bool done = runStartupSteps({
        [this] { return readReg71(); },
        [this] { return readSubModuleList(); },
        [this] { return adoptSubModules(); },
        [this] { return readSecondaryDeviceList(); },
        [this] { return readReg79(); },
        [this] { return readModuleOptions(); },
        [this] { return readWavelengthOffsetLimits(); },
        [this] { return setupPowerRegisters(); },
        [this] { return ensureReg6CBits(); },
        [this] { return readSystemSerialNumber(); },
    });
    if (done)
        readyStep();
    // Runs on every start-up pass, so the view's enabled state always follows extReady after the
    // pass.
    setViewEnabled(extReady);
}

void FEYROModuleExt::readyStep()
{
    // Registers read once on becoming ready. The broadcast registers and the power-module info are
    // requested later, after the two power set-point registers.
    static const Reg requested[] = {
        RegEmission, RegSetupBits, RegStatusLed, RegInterlock, RegModuleTemperature, RegUserArea, RegWatchdog,
        RegIntegratingInterval, RegModulationSetup, RegModGain, RegWlModFreq, RegWlModPhase, RegWlModAmp,
        RegWlModOfs, RegAmModFreq, RegAmModPhase, RegAmModMaxPower, RegAmModDepth, RegSystemIp, RegSystemPort,
        RegComputerIp, RegComputerPort, RegMacAddress, RegFrontpanelSetup, RegFrontpanelSleep,
        RegFrontpanelBrightness, RegWlPatSize, RegWlPatRate, RegAmPatSize, RegAmPatRate, RegWavelengthOfs,
    };
    for (Reg r : requested) {
        if (m_regs[r])
            m_regs[r]->setReadRequest();
    }
    // The power set-point registers are held outside m_regs and may be null, hence the checks.
    if (m_regPowerSetDBm)
        m_regPowerSetDBm->setReadRequest();
    if (m_regPowerSetMW)
        m_regPowerSetMW->setReadRequest();
    for (Reg r : {RegWlModBroadcast, RegAmModBroadcast, RegPowerModuleInfo}) {
        if (m_regs[r])
            m_regs[r]->setReadRequest();
    }
    // Network settings are changed only over a serial line: over the network, the module's
    // bridge would drop the connection that carries the change.
    emit setEthernetSettingsReadOnly(!EthernetBlock::writesAllowedOver(extKVController));
    // Setup bits are applied and the extension marked ready only after every read request has been
    // queued.
    applySetupBits();
    becomeReady();
}

// ---- Sub-modules ------------------------------------------------------------------------------

DeviceData* FEYROModuleExt::findSubModuleItem(quint8 address) const
{
    // The const_cast is there only because findDeviceData takes a non-const extension pointer.
    return findDeviceData(const_cast<FEYROModuleExt*>(this), m_handlerData, address);
}

void FEYROModuleExt::attachFrontpanel(KVDevice* device)
{
    // Any earlier front panel is let go first. Its register stops reaching this object's slots and
    // both members are cleared, so attaching again leaves a single connection.
    if (m_frontpanelModule || m_regButtonLedBrightness) {
        disconnectHeld(m_regButtonLedBrightness);
        m_regButtonLedBrightness = nullptr;
        m_frontpanelModule = nullptr;
    }
    // A null device only detaches the front panel.
    if (!device)
        return;
    m_frontpanelModule = device;
    // This 0xB0 belongs to the front-panel device. It is not the module's system-IP register,
    // which has the same number.
    m_regButtonLedBrightness = createHeld(device, 0xB0, PriorityLow, "onRegFrontpanelButtonLEDBrightnessRead");
}

void FEYROModuleExt::disconnectHeld(KVRegister* reg)
{
    // Drops every connection from reg to any slot of this object; other receivers keep theirs.
    if (reg)
        disconnect(reg, nullptr, this, nullptr);
}

KVRegister* FEYROModuleExt::createHeld(KVDevice* device, quint8 id, PriorityTypes priority, const char* slotName)
{
    // A register read anew for its slot: the slot hears that fresh read, and not also the value
    // the register held before (a register attached again at a new start-up has one), which the
    // slot would take for one more read (the front panel's brightness is copied on each).
    return slotName ? createRegister(this, device, id, priority, slotName, KVHandler::PolledContinuously,
                                     KVRegister::RequestRead)
                    : KVHandler::registerCreate(device, id, priority, RegDataRaw);
}

bool FEYROModuleExt::adoptSubModules()
{
    // The list is rebuilt on each call, so repeated start-up passes do not duplicate addresses.
    m_adoptedModuleAddresses.clear();
    // With nothing to look through there is nothing to adopt. Returning true lets start-up
    // continue.
    if (!m_handlerData || !extKVController || !m_item)
        return true;
    const QString port = extKVController->pipeName;
    const QList<DeviceData*> items = m_handlerData->dataGetAllDeviceData(port);
    for (DeviceData* item : items) {
        const quint8 address = item->deviceId();
        // Only addresses 0x40 to 0x7F are adopted, and never this module's own item. For example,
        // 0x3F and 0x80 are skipped.
        if (address < 0x40 || address > 0x7F || item == m_item)
            continue;
        m_adoptedModuleAddresses.append(address);
        // Every adopted item is moved under this module's item before any type check.
        m_handlerData->moveDeviceData(port, item, m_item);
        // System type 0, or firmware 202 and below, stops after the move. Firmware 203 on a
        // non-zero system type goes on to the take-over checks.
        if (m_feyroSysType || m_firmwareVersion <= 202)
            continue;
        // A type 0x3A module at 0x40 becomes the high-power module unless m_larvoxModule is
        // already present, and the item icons switch to match.
        if (!present(m_larvoxModule) && item->deviceType() == 0x3A && address == 0x40) {
            m_larvoxHPModule = item->deviceKVDevice();
            SubModuleMover::takeOver(item);
            setItemIcons(QStringLiteral(":/LARVOX/images/Melqui_LARVOX_16.png"),
                         QStringLiteral(":/LARVOX/images/Melqui_LARVOX_32.png"));
        }
        // The line card at 0x50 and the booster at 0x60 are taken only while a high-power module
        // is present. That module may come from earlier in this loop or from a previous call.
        if (item->deviceType() == 0x35 && address == 0x50 && present(m_larvoxHPModule)) {
            SubModuleMover::takeOver(item);
            if (KVDevice* lineCard = item->deviceKVDevice())
                lineCard->setRelaxedAnalyzeMode(true);
        }
        if (item->deviceType() == 0x6A && address == 0x60 && present(m_larvoxHPModule)) {
            m_boosterModule = item->deviceKVDevice();
            SubModuleMover::takeOver(item);
        }
    }
    // Always true: adoption has no failing case, so start-up never waits on this step.
    return true;
}
