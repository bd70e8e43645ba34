// Sub-module detection through the main board's module map, and the limit reads of start-up.
#include "talvexvu50ext.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "mainboardlimits.h"
#include "modulelistdecoder.h"
#include "submoduleattach.h"
#include "submodulemover.h"
#include "talvexextkit.h"
#include "talvexvu50harmonicsext.h"

#include "vu50logging.h"

#include <QDebug>

namespace {

// Register on the main board's own address that holds the module list; the error text below names
// it as well.
constexpr quint8 ModuleMapRegister = 0x79;
// The highest bus address covered; withEmptyAddresses fills the map up to this address.
constexpr int ModuleMapLastAddress = 160;
constexpr int ModuleMapByteLayoutMax = 40;

// Type codes matched against moduleMap values; each detect call looks up the address that holds
// its type.
constexpr quint16 EthernetModule = 0x81;
constexpr quint16 BoosterModule = 0x6A;
constexpr quint16 SeedModule = 0x62;
constexpr quint16 EnvironmentalMonitorModule = 0x8A;
constexpr quint16 PulsePickerModule = 0x79;
constexpr quint16 SHGModule = 0x90;
constexpr quint16 THGModule = 0x93;

} // namespace

bool TalvexVU50Ext::readModuleMap()
{
    QByteArray data;
    const quint8 own = busAddress();
    // On a failed or empty read the message is logged, false is returned, and moduleMap keeps its
    // former content.
    const RegGetStatusTypes status = extKVHandler->registerRead(extKVController, own, ModuleMapRegister, &data);
    if (status != RegGetSuccessful || data.isEmpty()) {
        extAddMessage(QStringLiteral("Error reading reg. 0x79 - ") + KVHandler::GetStatusMessage(status));
        return false;
    }
    // Register 0x7A of this board holds the seed frequency, not a module list: a continuation
    // counts only when it is longer than 243 bytes, address a at offset 2 (a - 121).
    ModuleListDecoder::Layout layout;
    layout.byteEntriesUpTo = ModuleMapByteLayoutMax;
    layout.pagesToContinuation = true;
    // This is the "longer than 243 bytes" rule from the comment above.
    layout.continuationMinBytes = 244;
    layout.continuationEndsAtHalfLength = true;
    layout.lastAddress = ModuleMapLastAddress;
    const QMap<quint8, quint16> modules =
        ModuleListDecoder::decode(data, own, layout, [this, own](QByteArray* more) {
            return extKVHandler->registerRead(extKVController, own, ModuleListDecoder::ContinuationRegister, more)
                   == RegGetSuccessful;
        });
    // moduleMap also lists empty addresses up to 160, while modules keeps only the found ones; the
    // mover and the log use these respective sets.
    moduleMap = ModuleListDecoder::withEmptyAddresses(modules, ModuleMapLastAddress);
    qCDebug(lcTalvexVU50) << "Module map addresses:" << moduleMap.keys();
    SubModuleMover::move(this, handlerData, m_item, modules.keys());
    return true;
}

bool TalvexVU50Ext::detectModule(quint16 moduleType, const QString& name, QPointer<KVDevice>& kept,
                                 void (TalvexVU50Ext::*work)())
{
    // The member pointer is wrapped in a lambda so the attach helper can run the setup; kept
    // receives the device found for moduleType.
    return SubModuleAttach::attach(this, moduleMap, moduleType, name, kept, [this, work] { (this->*work)(); });
}

bool TalvexVU50Ext::detectEthernetModule()
{
    return detectModule(EthernetModule, QStringLiteral("EthernetToSerial"), ethernetDevice,
                        &TalvexVU50Ext::setupEthernetModule);
}

bool TalvexVU50Ext::detectBoosterModule()
{
    return detectModule(BoosterModule, QStringLiteral("Marvo Booster"), boosterDevice,
                        &TalvexVU50Ext::setupBoosterModule);
}

bool TalvexVU50Ext::detectSeedModule()
{
    return detectModule(SeedModule, QStringLiteral("Vantor Nembril Seed"), seedDevice,
                        &TalvexVU50Ext::setupSeedModule);
}

bool TalvexVU50Ext::detectEnvironmentalMonitorModule()
{
    return detectModule(EnvironmentalMonitorModule, QStringLiteral("Talvex environmental monitor and shutter"),
                        environmentalMonitorDevice, &TalvexVU50Ext::setupEnvironmentalMonitorModule);
}

bool TalvexVU50Ext::detectPulsePickerModule()
{
    return detectModule(PulsePickerModule, QStringLiteral("Rivanto Pulse Picker"), pulsePickerDevice,
                        &TalvexVU50Ext::setupPulsePickerModule);
}

void TalvexVU50Ext::setupEthernetModule()
{
    // The controller is set before attach, so the block has it when it takes over the device.
    ethernetBlock->setController(extKVController);
    ethernetBlock->attach(ethernetDevice);
}

void TalvexVU50Ext::setupBoosterModule()
{
    KVDevice* d = boosterDevice;
    // The connection is made before the first snapshot of the bits is taken, so no change between
    // the two is lost.
    connect(d, &KVDevice::sigDeviceStatusBitsChanged, this, &TalvexVU50Ext::onBoosterStatusBitsChanged);
    boosterStatusBits = d->deviceStatusBits();
    updateStatusIndicator();
    updateStatusText();
    createRegister(d, 0x1D, PriorityHigh, &TalvexVU50Ext::onBoosterRegPump1CurrentRead, true);
    createRegister(d, 0x1A, PriorityHigh, &TalvexVU50Ext::onBoosterRegPump2CurrentRead, true);
    createRegister(d, 0x10, PriorityHigh, &TalvexVU50Ext::onBoosterRegAmplifierOutputPwr, true);
    // The two output power registers are created only below firmware 200; on newer firmware both
    // members keep their former value.
    if (firmwareVersion < 200) {
        boosterSystemOutputPower = createRegister(d, 0x14, PriorityHigh, &TalvexVU50Ext::onBoosterRegSystemOutputPwr, true);
        boosterPeakOutputPower = createRegister(d, 0x13, PriorityHigh, &TalvexVU50Ext::onBoosterRegPeakOutputPwr, true);
    }
    createRegister(d, 0x99, PriorityHigh, &TalvexVU50Ext::onBoosterRegPump1Temperature, true);
    createRegister(d, 0x97, PriorityHigh, &TalvexVU50Ext::onBoosterRegPump2Temperature, true);
    createRegister(d, 0x98, PriorityHigh, &TalvexVU50Ext::onBoosterRegQEBTemperature, true);
    createRegister(d, 0x93, PriorityHigh, &TalvexVU50Ext::onBoosterRegModulatorTemperature, true);
    // The pointer is kept because resetStatusClicked writes 0 to this register in safe mode.
    boosterMaxLevelReduction = createRegister(d, 0xB7, PriorityLow, &TalvexVU50Ext::onBoosterRegMaxLevelReductionRead, true);
    createRegister(d, 0x25, PriorityHigh, &TalvexVU50Ext::onBoosterRegStage2PowerLevelRead, true);
}

// Nothing is set up; attaching only keeps seedDevice, which the seed shift start requires.
void TalvexVU50Ext::setupSeedModule()
{
}

void TalvexVU50Ext::setupEnvironmentalMonitorModule()
{
    KVDevice* d = environmentalMonitorDevice;
    createRegister(d, 0x10, PriorityHigh, &TalvexVU50Ext::onShutterRegCageHumidity, true);
    createRegister(d, 0x11, PriorityHigh, &TalvexVU50Ext::onShutterRegHousingHumidity, true);
}

void TalvexVU50Ext::setupPulsePickerModule()
{
    KVDevice* d = pulsePickerDevice;
    connect(d, &KVDevice::sigDeviceErrorCodeChanged, this, &TalvexVU50Ext::onPulsePickerErrorCodeChanged);
    pulsePickerErrorCode = d->deviceErrorCode();
    // Pointers are kept for registers that the command slots write; the rest are only read.
    ppControlMode = createRegister(d, 0xB2, PriorityHigh, &TalvexVU50Ext::onRegPulsePickerControlModeRead, true);
    ppTriggerMode = createRegister(d, 0x77, PriorityHigh, &TalvexVU50Ext::onRegPulsePickerTriggerModeRead, true);
    createRegister(d, 0x75, PriorityHigh, &TalvexVU50Ext::onRegPulsePickerBurstPulsesMaxRead, true);
    ppTriggerPulses = createRegister(d, 0x34, PriorityHigh, &TalvexVU50Ext::onRegPulsePickerTriggerPulsesRead, true);
    ppSoftwareTrigger = createRegister(d, 0x39, PriorityHigh, &TalvexVU50Ext::onRegPulsePickerSoftwareTriggerRead, true);
    createRegister(d, 0x30, PriorityHigh, &TalvexVU50Ext::onRegPulsePickerAOM1RepRateRead, true);
    // Write-only: it has no read handler, and the final flag is false, unlike every other register
    // here.
    ppExternalTrigger = createRegister(d, 0x78, PriorityHigh, nullptr, false);
    ppGateState = createRegister(d, 0x79, PriorityHigh, &TalvexVU50Ext::onRegPulsePickerGateStateRead, true);
    ppOutPwrSetPercent = createRegister(d, 0x8C, PriorityHigh, &TalvexVU50Ext::onRegPulsePickerOutPwrSetPercentRead, true);
}

bool TalvexVU50Ext::detectHarmonicsModule()
{
    // Snapshot taken so that presence changes can be signalled at the end.
    const bool presentBefore = harmonicsExt && harmonicsExt->device();
    TalvexVU50HarmonicsExt* created = nullptr;
    // key() returns the first address holding the type, or 0 when the type is absent; SHG is
    // checked first, so it wins when both are present.
    quint8 address = moduleMap.key(SHGModule, 0);
    if (address != 0) {
        // An existing extension of the same type is kept, and a new one is built only when the
        // type differs or there is none.
        if (!harmonicsExt || harmonicsExt->moduleType() != SHGModule)
            created = new TalvexVU50HarmonicsSHGExt(extKVController, extKVHandler, address);
    } else if ((address = moduleMap.key(THGModule, 0)) != 0) {
        if (!harmonicsExt || harmonicsExt->moduleType() != THGModule)
            created = new TalvexVU50HarmonicsTHGExt(extKVController, extKVHandler, address);
    } else {
        removeHarmonicsExtension();
    }
    // This board serves its harmonics module itself: the module's item keeps no extension of
    // its own, so no register of it has two owners.
    if (address != 0)
        SubModuleMover::takeOver(TalvexExtKit::findDeviceData(this, handlerData, address));

    bool result = true;
    if (created) {
        // The old extension goes only after the new one is constructed; if attachDevice then
        // fails, neither remains and the result is false.
        removeHarmonicsExtension();
        if (!created->attachDevice(address)) {
            delete created;
            result = false;
        } else {
            harmonicsExt = created;
            connectHarmonicsExtension();
            harmonicsExt->updateStatus();
            // The limits are read once per module: when they cannot be read (or the module has
            // no device yet), this turn fails with the reason, and the next one keeps the
            // module and goes on without them.
            result = harmonicsExt->readOvenTemperatureLimits();
            if (!result)
                extAddMessage(harmonicsExt->ovenLimitsError());
        }
    }

    const bool presentNow = harmonicsExt && harmonicsExt->device();
    // Signals fire only on a change of presence; replacing SHG by THG keeps presence true and
    // emits nothing.
    if (presentNow && !presentBefore)
        emit signalHarmonicsModulePresent(true, harmonicsExt->moduleType());
    else if (presentBefore && !presentNow)
        emit signalHarmonicsModulePresent(false, 0);
    return result;
}

void TalvexVU50Ext::connectHarmonicsExtension()
{
    TalvexVU50HarmonicsExt* h = harmonicsExt;
    using H = TalvexVU50HarmonicsExt;
    // Most connections forward the extension's signals unchanged; humidity goes through a lambda
    // that re-emits the value.
    connect(h, &H::signalSetWavelength, this, &TalvexVU50Ext::slotHarmonicsWavelengthChanged);
    connect(h, &H::signalSetWavelengthsSupported, this, &TalvexVU50Ext::signalSetWavelengthsSupported);
    connect(h, &H::signalSetOutputPower, this, &TalvexVU50Ext::signalSetOutputPower);
    connect(h, &H::signalSetHumidityMonitor, this, [this](int humidity) { emit signalSetHumidityMonitor(humidity); });
    connect(h, &H::signalSetHumidityStatusIndicator, this, &TalvexVU50Ext::signalSetHumidityStatusIndicator);
    connect(h, &H::signalSetOvenCount, this, &TalvexVU50Ext::signalSetOvenCount);
    connect(h, &H::signalSetOvenStatusIndicator, this, &TalvexVU50Ext::signalSetOvenStatusIndicator);
    // The oven status reaches both the view's signal and this object's own slot.
    connect(h, &H::signalSetOvenStatusIndicator, this, &TalvexVU50Ext::slotSetOvenStatusIndicator);
    connect(h, &H::signalSetOvenMode, this, &TalvexVU50Ext::signalSetOvenMode);
    connect(h, &H::signalSetOvenTempActual, this, &TalvexVU50Ext::signalSetOvenTempActual);
    connect(h, &H::signalSetOvenTempSetpoint, this, &TalvexVU50Ext::signalSetOvenTempSetpoint);
    connect(h, &H::signalSetOvenTempSetpointRange, this, &TalvexVU50Ext::signalSetOvenTempSetpointRange);
    connect(h, &H::signalSetCrystalPositionVisibilityAndRange, this,
            &TalvexVU50Ext::signalSetCrystalPositionVisibilityAndRange);
    connect(h, &H::signalSetCrystalInformation, this, &TalvexVU50Ext::signalSetCrystalInformation);
    connect(h, &H::signalSetCrystalMovingStatus, this, &TalvexVU50Ext::signalSetCrystalMovingStatus);
    connect(h, &H::signalSetShutterPosition, this, &TalvexVU50Ext::signalSetShutterPosition);
    connect(h, &H::signalSetShutterType, this, &TalvexVU50Ext::signalHarmonicsSetShutterType);
    // These run the other way: view requests from this object go into the extension's slots.
    connect(this, &TalvexVU50Ext::signalNewHarmonicsWavelength, h, &H::slotWavelengthChanged);
    connect(this, &TalvexVU50Ext::signalOvenModeChanged, h, &H::slotOvenModeChanged);
    connect(this, &TalvexVU50Ext::signalOvenTempSetpointChanged, h, &H::slotOvenTempSetpointChanged);
    connect(this, &TalvexVU50Ext::signalNewCrystalSpotSelected, h, &H::slotNewCrystalSpotSelected);
}

void TalvexVU50Ext::removeHarmonicsExtension()
{
    if (!harmonicsExt)
        return;
    // Connections in both directions are cut before the extension is deleted directly.
    disconnect(harmonicsExt, nullptr, this, nullptr);
    disconnect(this, nullptr, harmonicsExt, nullptr);
    delete harmonicsExt;
    harmonicsExt = nullptr;
}

bool TalvexVU50Ext::readMinimumRepRate()
{
    quint32 v = 0;
    if (!MainBoardLimits::read(this, busAddress(), MainBoardLimits::MinimumRepRate, &v))
        return false;
    // The limit is divided by 1000: 40000 becomes 40.0.
    minRepRate = v / 1000.0;
    qCDebug(lcTalvexVU50) << "Min rep rate:" << minRepRate;
    return true;
}

bool TalvexVU50Ext::readMaximumRepRate()
{
    quint32 v = 0;
    if (!MainBoardLimits::read(this, busAddress(), MainBoardLimits::MaximumRepRate, &v))
        return false;
    maxRepRate = v / 1000.0;
    qCDebug(lcTalvexVU50) << "Max rep rate:" << maxRepRate;
    // The range is emitted only here, with whatever minRepRate holds, so the minimum must be read
    // before the maximum.
    emit setRepRateRange(minRepRate, maxRepRate, true);
    return true;
}

bool TalvexVU50Ext::readSeedFrequency()
{
    quint32 v = 0;
    if (!MainBoardLimits::read(this, busAddress(), MainBoardLimits::SeedFrequency, &v))
        return false;
    // Integer division truncates: 40999 becomes 40.
    seedFrequency = v / 1000;
    qCDebug(lcTalvexVU50) << "Seed frequency:" << seedFrequency;
    emit setSeedFrequency(double(seedFrequency));
    return true;
}
