/*
 * Binds the SHG-Zephra descriptor to its register table, its view and its link options. It turns
 * the operating-setup word and status bits kept by the base class into visibility and lamp
 * signals. The constructor gives the base class the table of addresses and handlers, so each
 * register read arrives in the handler named beside its address. buildView creates the view, wires
 * it, and then finishes it with its title. Measured power from the base class always goes to the
 * Green rows, whatever wavelength is selected.
 */
#include "shgzext.h"

#include "harmonicdescriptors.h"
#include "shgzview.h"

namespace {

const HarmonicModuleExt::RegisterRow kRegisters[] = {
    {0x33, "onRegOperatingSetupRead"},    {0x1A, "onRegShutterPositionRead"},
    {0x10, "onRegPowerMonitorRead"},      {0x17, "onRegOven1TempActualRead"},
    {0x25, "onRegOven1TempSetpointRead"}, {0x18, "onRegOven2TempActualRead"},
    {0x27, "onRegOven2TempSetpointRead"}, {0x30, "onRegOvensControlRead"},
    {0x16, "onRegHumidityMonitorRead"},   {0x31, "onRegLaserOnStatusRead"},
    {0x32, "onRegWavelengthRead"},
};

} // namespace

SHGZExt::SHGZExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                 KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : HarmonicModuleExt(&HarmonicDescriptors::shgz, mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    // The count comes from the array size, so adding a row to the table needs no other change.
    createRegisters(kRegisters, int(sizeof(kRegisters) / sizeof(kRegisters[0])));
}

SHGZExt::~SHGZExt() = default;

void SHGZExt::buildView()
{
    wireView(new SHGZView(viewContainer()), {});
    finishView(QStringLiteral("SHG-Zephra"));
}

HarmonicHostLink::Options SHGZExt::linkOptions() const
{
    HarmonicHostLink::Options options;
    options.selector = HarmonicHostLink::Selector::OffFirst;
    options.dwlsVisibility = true;
    options.fs10 = true;
    return options;
}

void SHGZExt::showMeasuredPower(double watts)
{
    emit setPowerMeasuredGreen_W(watts);
    emit setOutputPowerGreenMeasuredW(watts);
}

void SHGZExt::updateFromSetupAndStatus()
{
    const quint32 setup = m_operatingSetup;
    const quint32 bits = m_statusBits;
    // Entries 1 to 4 follow setup bits 19 to 22, the same bits as the IR to DUV power rows; entry
    // 0 is left as it is.
    for (int item = 1; item <= 4; ++item)
        emit setWavelengthSelectorComboItemVisibility(item, bit(setup, 18 + item));
    emit setPowerMeasuredIR_WVisibility(bit(setup, 19));
    emit setPowerMeasuredGreen_WVisibility(bit(setup, 20));
    emit setPowerMeasuredUV_WVisibility(bit(setup, 21));
    emit setPowerMeasuredDUV_WVisibility(bit(setup, 22));
    emit setOutputPowerIRMeasuredWVisibility(bit(setup, 19));
    emit setOutputPowerGreenMeasuredWVisibility(bit(setup, 20));
    emit setOutputPowerUVMeasuredWVisibility(bit(setup, 21));
    emit setOutputPowerDUVMeasuredWVisibility(bit(setup, 22));

    const Indicator::Color ovenColour = m_ovensOn ? Indicator::Orange : Indicator::Grey;
    // Bit 9 means one oven and bit 10 two; if both are set, bit 9 wins. With bit 11 alone, only
    // the lamp turns grey and the oven rows keep their visibility. With none of the three bits
    // set, the oven lamp is not touched. The lamp's second argument is true while status bit 1 is
    // clear, or, with two ovens, while bit 1 or bit 2 is clear.
    if (bit(setup, 9)) {
        emit setOven1TempActualVisibility(true);
        emit setOven1TempSetpointVisibility(true);
        emit setOven2TempActualVisibility(false);
        emit setOven2TempSetpointVisibility(false);
        emit setOvenStatusIndicator(ovenColour, !bit(bits, 1));
    } else if (bit(setup, 10)) {
        emit setOven1TempActualVisibility(true);
        emit setOven1TempSetpointVisibility(true);
        emit setOven2TempActualVisibility(true);
        emit setOven2TempSetpointVisibility(true);
        emit setOvenStatusIndicator(ovenColour, !(bit(bits, 1) && bit(bits, 2)));
    } else if (bit(setup, 11)) {
        emit setOvenStatusIndicator(Indicator::Grey, false);
    }
    emit setStatusIndicator(bit(bits, 0) ? Indicator::Green : Indicator::Grey, false);
    emit setHumidityStatusIndicator(bit(bits, 8) ? Indicator::Red : Indicator::Grey, false);
}

