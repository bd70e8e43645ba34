/*
 * Binds the seventeen VU-50 panel visibility flags to the generic ViewOptionSynchronizer through a
 * static option table. The table has one entry per Flag value, and each entry holds the settings
 * key, a boolean and the name of the signal declared for that flag in the header. The constructor
 * hands the whole table and its length to the base, and each slot only forwards its own flag index
 * and the new value to storeOption. The table, flagKey and every slot all index by the Flag enum,
 * so an entry added, removed or reordered here must match the enum exactly.
 */
#include "talvexvu50extsynchronizer.h"

namespace {

using Option = ViewOptionSynchronizer::Option;

// In flag order; the keys are the settings keys.
const Option Flags[TalvexVU50ExtSynchronizer::FlagCount] = {
    {"wavelengthOffsetSliderView", false, "signalSetShowWavelengthOffsetView"},
    {"dispersionGraphView", false, "signalSetShowDispersionGraphView"},
    {"peakOutputPowerMonitorGraphView", true, "signalSetShowPeakOutputPowerMonitorGraphView"},
    {"peakOutputPowerMeritGraphView", true, "signalSetShowPeakOutputPowerMeritGraphView"},
    {"outputPowerGraphView", true, "signalSetShowOutputPowerGraphView"},
    {"systemInfoView", true, "setSystemInfoView"},
    {"booster1PumpCurrentView", false, "setBooster1PumpCurrentView"},
    {"booster2PumpCurrentView", false, "setBooster2PumpCurrentView"},
    {"amplifierOutputPowerView", true, "setAmplifierOutputPowerView"},
    {"systemOutputPowerView", true, "setSystemOutputPowerView"},
    {"peakOutputPowerView", false, "setPeakOutputPowerView"},
    {"pump1TemperatureView", false, "setPump1TemperatureView"},
    {"pump2TemperatureView", false, "setPump2TemperatureView"},
    {"amp4DriveCurrentSliderView", false, "signalSetAmp4DriveCurrentSliderView"},
    {"modulatorTemperatureView", true, "setModulatorTemperatureView"},
    {"cageHumidityView", true, "setCageHumidityView"},
    {"housingHumidityView", true, "setHousingHumidityView"},
};

} // namespace

// The table is passed with FlagCount (17) as its length, so the array and the enum must agree in
// size; the first base argument is an empty QString.
TalvexVU50ExtSynchronizer::TalvexVU50ExtSynchronizer(QObject* parent)
    : ViewOptionSynchronizer(QString(), Flags, FlagCount, parent)
{
}

const char* TalvexVU50ExtSynchronizer::flagKey(Flag flag)
{
    // There is no range check, so flag must be below FlagCount. For example,
    // flagKey(DispersionGraphView) reads entry 1 and returns "dispersionGraphView".
    return Flags[flag].key;
}

// Each of these slots must pass the Flag whose table entry describes the same view; a mismatch
// would store the change under another view's key.
void TalvexVU50ExtSynchronizer::slotShowWavelengthOffsetChanged(bool v) { storeOption(WavelengthOffsetSliderView, v); }
void TalvexVU50ExtSynchronizer::slotShowDispersionGraphChanged(bool v) { storeOption(DispersionGraphView, v); }
void TalvexVU50ExtSynchronizer::slotShowPeakOutputPowerMonitorGraphChanged(bool v) { storeOption(PeakOutputPowerMonitorGraphView, v); }
void TalvexVU50ExtSynchronizer::slotShowPeakOutputPowerMeritGraphChanged(bool v) { storeOption(PeakOutputPowerMeritGraphView, v); }
void TalvexVU50ExtSynchronizer::slotShowOutputPowerGraphChanged(bool v) { storeOption(OutputPowerGraphView, v); }
void TalvexVU50ExtSynchronizer::systemInfoViewChanged(bool v) { storeOption(SystemInfoView, v); }
void TalvexVU50ExtSynchronizer::booster1PumpCurrentViewChanged(bool v) { storeOption(Booster1PumpCurrentView, v); }
void TalvexVU50ExtSynchronizer::booster2PumpCurrentViewChanged(bool v) { storeOption(Booster2PumpCurrentView, v); }
void TalvexVU50ExtSynchronizer::amplifierOutputPowerViewChanged(bool v) { storeOption(AmplifierOutputPowerView, v); }
void TalvexVU50ExtSynchronizer::systemOutputPowerViewChanged(bool v) { storeOption(SystemOutputPowerView, v); }
void TalvexVU50ExtSynchronizer::peakOutputPowerViewChanged(bool v) { storeOption(PeakOutputPowerView, v); }
void TalvexVU50ExtSynchronizer::pump1TemperatureViewChanged(bool v) { storeOption(Pump1TemperatureView, v); }
void TalvexVU50ExtSynchronizer::pump2TemperatureViewChanged(bool v) { storeOption(Pump2TemperatureView, v); }
void TalvexVU50ExtSynchronizer::slotAmp4DriveCurrentSliderViewChanged(bool v) { storeOption(Amp4DriveCurrentSliderView, v); }
void TalvexVU50ExtSynchronizer::modulatorTemperatureViewChanged(bool v) { storeOption(ModulatorTemperatureView, v); }
void TalvexVU50ExtSynchronizer::cageHumidityViewChanged(bool v) { storeOption(CageHumidityView, v); }
void TalvexVU50ExtSynchronizer::housingHumidityViewChanged(bool v) { storeOption(HousingHumidityView, v); }
