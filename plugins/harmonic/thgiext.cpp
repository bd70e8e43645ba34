/*
 * Drives the THGi module on the shared harmonic base. The constructor creates the polled registers
 * from the table, and each read goes to a handler that updates crystal, power or setup state. The
 * base class keeps the operating-setup word and the status bits. updateFromSetupAndStatus turns
 * them into selector entries, rows, the shutter type, the oven lamps and the crystal's moving
 * state. The crystal setup gives the spot count, which limits the per-spot run times read later;
 * the current spot decides which run time is shown.
 */
#include "thgiext.h"

#include "harmonicdescriptors.h"
#include "kvregister.h"
#include "talvexextkit.h"
#include "thgiview.h"

#include <QDebug>

using namespace TalvexExtKit;

namespace {

// Only the three setup and crystal configuration rows name a priority; the other rows give none.
const HarmonicModuleExt::RegisterRow kRegisters[] = {
    {0x33, "onRegOperatingSetupRead", PriorityLow},
    {0x3C, "onRegCrystalSetupRead", PriorityLow},
    {0x2C, "onRegCrystalMaxRuntimeRead", PriorityLow},
    {0x1A, "onRegShutterPositionRead"},
    {0x10, "onRegPowerMonitorRead"},
    {0x17, "onRegOven1TempActualRead"},
    {0x25, "onRegOven1TempSetpointRead"},
    {0x18, "onRegOven2TempActualRead"},
    {0x27, "onRegOven2TempSetpointRead"},
    {0x30, "onRegOvensControlRead"},
    {0x16, "onRegHumidityMonitorRead"},
    {0x31, "onRegLaserOnStatusRead"},
    {0x32, "onRegWavelengthRead"},
    {0x72, "onRegCrystalRuntimesRead"},
    {0x3A, "onRegCrystalCurSpotRead"},
};

} // namespace

THGiExt::THGiExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                 KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : HarmonicModuleExt(&HarmonicDescriptors::thgi, mainWindow, controlPanel, handler, controller, deviceHandler,
                        item, parent)
{
    m_clearsStatusText = false;
    createRegisters(kRegisters, int(sizeof(kRegisters) / sizeof(kRegisters[0])));
}

THGiExt::~THGiExt() = default;

void THGiExt::buildView()
{
    // The view's emission request goes to the laser's panel only; the shown state follows the
    // laser's reports.
    wireView(new THGiView(viewContainer()), {"setShutterType(int)", "setCrystalMovingStatus(bool)"});
    finishView(QStringLiteral("THGi"));
}

HarmonicHostLink::Options THGiExt::linkOptions() const
{
    HarmonicHostLink::Options options;
    // The selector follows the view's zero-based slot, and the link shows no dynamic-wavelength
    // visibility.
    options.selector = HarmonicHostLink::Selector::ZeroBasedView;
    options.dwlsVisibility = false;
    return options;
}

void THGiExt::updateFromSetupAndStatus()
{
    const quint32 setup = m_operatingSetup;
    const quint32 bits = m_statusBits;
    // Entry 0 always shows; entries 1 to 4 follow setup bits 19 to 22, the same bits as the IR to
    // DUV rows.
    emit setWavelengthSelectorComboItemVisibility(0, true);
    for (int item = 1; item <= 4; ++item)
        emit setWavelengthSelectorComboItemVisibility(item, bit(setup, 18 + item));
    emit setOutputPowerIRMeasuredWVisibility(bit(setup, 19));
    emit setOutputPowerGreenMeasuredWVisibility(bit(setup, 20));
    emit setOutputPowerUVMeasuredWVisibility(bit(setup, 21));
    emit setOutputPowerDUVMeasuredWVisibility(bit(setup, 22));
    emit setDynamicWLS_IR_Visibility(bit(setup, 19));
    emit setDynamicWLS_Green_Visibility(bit(setup, 20));
    emit setDynamicWLS_UV_Visibility(bit(setup, 21));
    emit setDynamicWLS_DUV_Visibility(bit(setup, 22));
    emit setDynamicWavelengthFeatureVisibility(bit(setup, 8));
    // The first set bit among 4, 5 and 6 wins: bits 4 and 6 both set give type 1. With none set
    // the type is 0, which shutterReadyFor does not check.
    emit setShutterType(bit(setup, 4) ? 1 : bit(setup, 5) ? 2 : bit(setup, 6) ? 3 : 0);

    // Bit 9 is one oven, bit 10 two, and bit 11 only greys the lamp. Orange needs status bit 1,
    // and with two ovens bit 2 as well.
    if (bit(setup, 9)) {
        emit setOven1TempActualVisibility(true);
        emit setOven1TempSetpointVisibility(true);
        emit setOven2TempActualVisibility(false);
        emit setOven2TempSetpointVisibility(false);
        emit setOvenStatusIndicator(bit(bits, 1) ? Indicator::Orange : Indicator::Grey, false);
    } else if (bit(setup, 10)) {
        emit setOven1TempActualVisibility(true);
        emit setOven1TempSetpointVisibility(true);
        emit setOven2TempActualVisibility(true);
        emit setOven2TempSetpointVisibility(true);
        emit setOvenStatusIndicator(bit(bits, 1) && bit(bits, 2) ? Indicator::Orange : Indicator::Grey, false);
    } else if (bit(setup, 11)) {
        emit setOvenStatusIndicator(Indicator::Grey, false);
    }
    emit setStatusIndicator(bit(bits, 0) ? Indicator::Green : Indicator::Grey, false);
    emit setHumidityStatusIndicator(bit(bits, 8) ? Indicator::Red : Indicator::Grey, false);
    // Status bit 13 is the crystal's moving state, and the view gets it on every update.
    const bool moving = bit(bits, 13);
    qDebug() << "Spot moving" << (moving ? "true" : "false");
    emit setCrystalMovingStatus(moving);
}

void THGiExt::showMeasuredPower(double watts)
{
    // Wavelengths 1 to 4 are IR to DUV. 0 or any other value drops the reading, and the other
    // channels keep their last value.
    switch (m_wavelength) {
    case 1:
        emit setPowerMeasuredIR_W(watts);
        emit setOutputPowerIRMeasuredW(watts);
        break;
    case 2:
        emit setPowerMeasuredGreen_W(watts);
        emit setOutputPowerGreenMeasuredW(watts);
        break;
    case 3:
        emit setPowerMeasuredUV_W(watts);
        emit setOutputPowerUVMeasuredW(watts);
        break;
    case 4:
        emit setPowerMeasuredDUV_W(watts);
        emit setOutputPowerDUVMeasuredW(watts);
        break;
    default:
        break;
    }
}

// ---- Crystal ----------------------------------------------------------------------------------

void THGiExt::onRegCrystalSetupRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The spot count is bits 1 to 4 of the word, so at most 15 spots: 0x000A gives (0x000A >> 1) &
    // 0xF = 5.
    m_spotCount = quint8((quint16(s16(readData)) >> 1) & 0xF);
    updateSpotRange();
}

void THGiExt::onRegCrystalMaxRuntimeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                         quint32, bool)
{
    if (usable(status, readData))
        emit setCrystalMaxRuntime(quint64(u32(readData, 0)) * 3600);
}

void THGiExt::onRegCrystalRuntimesRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    // The map is cleared first, so a failed read leaves no stale run times, though nothing is
    // emitted in that case.
    m_spotRuntimes.clear();
    if (!usable(status, readData))
        return;
    const int words = readData.size() / 4;
    // Spots are numbered from 1, one 4-byte word each in order, and only as many as both the data
    // and the spot count allow. 12 bytes with 5 spots give spots 1 to 3.
    for (int i = 1; i <= words && i <= m_spotCount; ++i)
        m_spotRuntimes.insert(i, u32(readData, 4 * (i - 1)));
    emit setCrystalAllRuntimes(m_spotRuntimes);
    // Spot 0, or a spot beyond the data, has no entry, so its run time is not sent.
    if (m_spotRuntimes.contains(m_currentSpot))
        emit setCrystalCurRuntime(m_spotRuntimes.value(m_currentSpot));
}

void THGiExt::onRegCrystalCurSpotRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_currentSpot = quint8(readData.at(0));
    // The current run time on display changes only at the next run-times read.
    emit setCrystalPosition(m_currentSpot);
}

// ---- Requests ---------------------------------------------------------------------------------

void THGiExt::wavelengthSelectorComboChanged(int index)
{
    // With the laser's wavelength switching on, the laser's panel changes the output.
    if (hostSwitchesWavelength())
        return;
    HarmonicModuleExt::wavelengthSelectorComboChanged(index);
}

void THGiExt::crystalSpotSliderChanged(double value)
{
    // Unlike THGExt, the result is not used and no moving state is set here; the moving state
    // comes from status bit 13.
    writeCrystalTarget(value);
}

void THGiExt::setEmissionState(bool on)
{
    writeLaserOnWithoutPanel(on);
}
