/*
 * Drives THG and FHG modules on the shared harmonic base. The constructor fills the register map
 * and creates the polled registers, and each read goes to a handler here that turns raw bytes into
 * power, temperature, humidity or crystal-spot signals. The system type is read once from the
 * device, when there is one, and picks the outputs, the FHG title and the visible rows. Wavelength
 * requests go to the base class unless the laser switches the wavelength itself. A spot request
 * marks the crystal as moving until reads show the target reached.
 */
#include "thgext.h"

#include "harmonicdescriptors.h"
#include "kvdevice.h"
#include "kvregister.h"
#include "talvexextkit.h"
#include "thgview.h"

#include <QDebug>

#include <iterator>

using namespace TalvexExtKit;

namespace {

// Two addresses share onRegSetpointRead (0x31, 0x32) and two share onRegRuntimeRead (0x36, 0x82).
// Those handlers tell the registers apart by id, so each pair must stay tied to its handler.
const HarmonicModuleExt::RegisterRow kRegisters[] = {
    {0x10, "onRegPowerMonitorRead", PriorityHigh},
    {0x11, "onRegTHGPowerMonitorRead", PriorityHigh},
    {0x12, "onRegOven1TempActualRead", PriorityLow},
    {0x13, "onRegOven2TempActualRead", PriorityLow},
    {0x14, "onRegChamberTempActualRead", PriorityLow},
    {0x15, "onRegHumidityActualRead", PriorityLow},
    {0x30, "onRegWavelengthRead", PriorityHigh},
    {0x31, "onRegSetpointRead", PriorityLow},
    {0x32, "onRegSetpointRead", PriorityLow},
    {0x33, "onRegSpotCurrentRead", PriorityHigh},
    {0x34, "onRegSpotTargetRead", PriorityHigh},
    {0x35, "onRegSpotCountRead", PriorityLow},
    {0x36, "onRegRuntimeRead", PriorityLow},
    {0x37, "onRegHumidityLimitRead", PriorityLow},
    {0x3F, "onRegLaserOnStatusRead", PriorityHigh},
    {0x82, "onRegRuntimeRead", PriorityLow},
};

// "%1" is the code in decimal.
const char* const kFaultTexts[] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Memory Problem"),
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Temperature T0 out of range"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Temperature T1 out of range"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Temperature T2 out of range"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Temperature T4 out of range"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Crystal shifter timeout"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Crystal shifter fault"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Harmonic motor fault"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Harmonic motor SHG THG fault"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Photodiode CH0 out of range"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Photodiode CH1 out of range"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Shutter IR fault"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Shutter SHG fault"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Shutter THG fault"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Pump error"),
    QT_TRANSLATE_NOOP("HarmonicModuleExt", "%1: Humidity error"),
};

} // namespace

THGExt::THGExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
               KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : HarmonicModuleExt(&HarmonicDescriptors::thg, mainWindow, controlPanel, handler, controller, deviceHandler,
                        item, parent)
{
    // reg() below finds the crystal target through this map, so these assignments must come first.
    m_map.oven1Limits = 0x42;
    m_map.oven2Limits = 0x43;
    m_map.oven1Setpoint = 0x31;
    m_map.oven2Setpoint = 0x32;
    m_map.laserOn = 0x3F;
    m_map.wavelength = 0x30;
    m_map.crystalTarget = 0x34;
    m_map.highestWavelength = 3;
    // Without a device the system type stays 0: no output is shown and the module counts as THG.
    if (m_device)
        m_systemType = m_device->deviceSysType();
    createRegisters(kRegisters, int(sizeof(kRegisters) / sizeof(kRegisters[0])));
    // Each confirmed write of the target clears the pending flag set by crystalSpotSliderChanged,
    // so later target reads are taken again.
    if (KVRegister* target = reg(m_map.crystalTarget))
        connect(target, &KVRegister::sigRegisterWrite, this, [this] { m_targetWritePending = false; });
}

THGExt::~THGExt() = default;

void THGExt::buildView()
{
    // Besides the view, wireView gets the three signals this class declares; the two hides below
    // are emitted only after the wiring.
    wireView(new THGView(isFhg(), viewContainer()),
             {"setCrystalMovingStatus(bool)", "setCrystalShowAllVisibility(bool)", "setOvenModeVisibility(bool)"});
    emit setOvenModeVisibility(false);
    emit setCrystalShowAllVisibility(false);
    // The title, like isFhg, depends on system type bit 3.
    finishView(isFhg() ? QStringLiteral("FHG") : QStringLiteral("THG"));
}

HarmonicHostLink::Options THGExt::linkOptions() const
{
    HarmonicHostLink::Options options;
    // Unlike the other modules in this plugin, the selector is left unchanged and fs10 is not set
    // here.
    options.selector = HarmonicHostLink::Selector::Unchanged;
    options.dwlsVisibility = true;
    return options;
}

const TalvexStatusTexts::ProductTable& THGExt::faultTable() const
{
    // The table is built on the first call and shared by every later call; the error list is
    // copied in array order, null entries included.
    static const TalvexStatusTexts::ProductTable table = [] {
        TalvexStatusTexts::ProductTable t;
        t.errors = {std::begin(kFaultTexts), std::end(kFaultTexts)};
        // Generic text with %1 as the code, beside the list of named errors.
        t.unknownError = QT_TRANSLATE_NOOP("HarmonicModuleExt", "Error code %1.");
        return t;
    }();
    return table;
}

// The system type's output bits choose the selector's entries and the rows; status bit 4 greys
// the status lamp, bit 8 the oven lamp.
void THGExt::updateFromSetupAndStatus()
{
    // Entry n follows system-type bit n. For system type 0x0B (IR, Green, DUV), entries 0, 1 and 3
    // show, and bit 3 also makes the module FHG.
    for (int output = 0; output < 4; ++output)
        emit setWavelengthSelectorComboItemVisibility(output, bit(m_systemType, output));
    emit setOutputPowerIRMeasuredWVisibility(bit(m_systemType, 0));
    emit setOutputPowerGreenMeasuredWVisibility(bit(m_systemType, 1));
    emit setOutputPowerUVMeasuredWVisibility(bit(m_systemType, 2));
    emit setOutputPowerDUVMeasuredWVisibility(bit(m_systemType, 3));
    emit setDynamicWLS_IR_Visibility(bit(m_systemType, 0));
    emit setDynamicWLS_Green_Visibility(bit(m_systemType, 1));
    emit setDynamicWLS_UV_Visibility(bit(m_systemType, 2));
    emit setDynamicWLS_DUV_Visibility(bit(m_systemType, 3));
    emit setStatusIndicator(m_statusBits & 0x10 ? Indicator::Grey : Indicator::Green, false);
    emit setOvenStatusIndicator(m_statusBits & 0x100 ? Indicator::Grey : Indicator::Green, false);
}

// ---- Registers --------------------------------------------------------------------------------

// 0x10: the second-harmonic monitor, IR while IR is selected, else Green.
void THGExt::showMeasuredPower(double watts)
{
    // The channel that is not in use gets 0.0 instead of keeping its last value. For m_wavelength
    // 1 and 2.5 W, Green shows 2.5 and IR shows 0.
    const double ir = m_wavelength == 0 ? watts : 0.0;
    const double green = m_wavelength == 0 ? 0.0 : watts;
    emit setPowerMeasuredIR_W(ir);
    emit setOutputPowerIRMeasuredW(ir);
    emit setPowerMeasuredGreen_W(green);
    emit setOutputPowerGreenMeasuredW(green);
}

// 0x11: the third-harmonic monitor, UV while UV is selected, else DUV.
void THGExt::onRegTHGPowerMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The 16-bit word is taken as unsigned thousandths of a watt: raw 0xFFFF gives 65.535 W, not a
    // negative value.
    const double watts = quint16(s16(readData)) / 1000.0;
    const double uv = m_wavelength == 2 ? watts : 0.0;
    // Any wavelength other than 2, including 0 and 1, puts the reading on the DUV rows.
    const double duv = m_wavelength == 2 ? 0.0 : watts;
    emit setPowerMeasuredUV_W(uv);
    emit setOutputPowerUVMeasuredW(uv);
    emit setPowerMeasuredDUV_W(duv);
    emit setOutputPowerDUVMeasuredW(duv);
}

void THGExt::onRegChamberTempActualRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool)
{
    // Polled; the value is not shown.
}

void THGExt::onRegHumidityActualRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                     quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_humidity = quint16(s16(readData));
    // The display gets the raw hundredths cut to whole units by integer division, so 4567 shows
    // 45; the lamp compares the raw values.
    emit setHumidityMonitor(m_humidity / 100);
    showHumidityLamp();
}

void THGExt::onRegHumidityLimitRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_humidityLimit = quint16(s16(readData));
    showHumidityLamp();
}

void THGExt::showHumidityLamp()
{
    // The lamp is red only while humidity is strictly above the limit; with both values still 0 it
    // stays grey.
    emit setHumidityStatusIndicator(m_humidityLimit < m_humidity ? Indicator::Red : Indicator::Grey, false);
}

void THGExt::onRegSetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                               quint32, bool)
{
    if (!reg || !usable(status, readData))
        return;
    // The value is in signed hundredths: raw 4550 gives 45.5 and raw -250 gives -2.5. Any register
    // other than the oven-1 set point is taken as oven 2.
    const double setpoint = s16(readData) / 100.0;
    if (reg->registerId() == m_map.oven1Setpoint)
        emit setOven1TempSetpoint(setpoint);
    else
        emit setOven2TempSetpoint(setpoint);
}

void THGExt::onRegSpotCurrentRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                  quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The first byte is the spot number; the known flag lets reportSpotMoving compare once a
    // target is known as well.
    m_currentSpot = quint8(readData.at(0));
    m_currentSpotKnown = true;
    emit setCrystalPosition(m_currentSpot);
    reportSpotMoving();
}

void THGExt::onRegSpotTargetRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                 quint32, bool)
{
    // While a written target is pending, reads are dropped, so a value sent before the write
    // cannot overwrite m_targetSpot.
    if (!usable(status, readData) || m_targetWritePending)
        return;
    m_targetSpot = quint8(readData.at(0));
    m_targetSpotKnown = true;
    reportSpotMoving();
}

void THGExt::reportSpotMoving()
{
    if (m_currentSpotKnown && m_targetSpotKnown)
        emit setCrystalMovingStatus(m_currentSpot != m_targetSpot);
}

void THGExt::onRegSpotCountRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_spotCount = quint8(readData.at(0));
    updateSpotRange();
}

// 0x36: the allowed run time of a spot, 0x82: the current spot's run time, both in seconds.
void THGExt::onRegRuntimeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                              quint32, bool)
{
    if (!reg || !usable(status, readData))
        return;
    // Four bytes are read as unsigned seconds. Register 0x36 sets the maximum, and any other
    // register, here 0x82, sets the current run time.
    const quint64 seconds = u32(readData);
    if (reg->registerId() == 0x36)
        emit setCrystalMaxRuntime(seconds);
    else
        emit setCrystalCurRuntime(seconds);
}

// ---- Requests ---------------------------------------------------------------------------------

void THGExt::onWavelengthChanged(uchar wavelength)
{
    // The selector counts as the laser does.
    showWavelength(wavelength);
}

void THGExt::wavelengthSelectorComboChanged(int index)
{
    // With the laser's wavelength switching on, the laser's panel changes the output.
    if (hostSwitchesWavelength())
        return;
    HarmonicModuleExt::wavelengthSelectorComboChanged(index);
}

void THGExt::ovenModeComboChanged(int)
{
    // The module's ovens have no mode to switch.
}

void THGExt::crystalSpotSliderChanged(double value)
{
    // The crystal counts as moving from the request on, so the wait window closes only once
    // the module reports the new spot reached.
    if (!writeCrystalTarget(value, &m_targetSpot))
        return;
    // The target counts as known and the write as pending only when the write is accepted. A
    // refused write leaves both flags and the moving state as they were.
    m_targetSpotKnown = true;
    m_targetWritePending = true;
    reportSpotMoving();
}

void THGExt::setEmissionState(bool on)
{
    writeLaserOnWithoutPanel(on);
}

void THGExt::dynamicWavelengthFeature(int)
{
    // The laser's panel switches the feature; the module keeps nothing of it.
}
