/*
 * Builds the RI-20 Alpha view-option synchronizer from a fixed table of eleven options. Each
 * option is a settings key, a default of true and the name of the signal that carries it. The base
 * class gets an empty identifier and the table's length. Each slot below stores its option by its
 * position in that table.
 */
#include "talvexfs20alphaextsynchronizer.h"

namespace {

using Option = ViewOptionSynchronizer::Option;

// Settings keys, defaults and the signals that carry them, in the order they are read, written
// and applied.
const Option kOptions[] = {
    {"systemInfoView", true, "setSystemInfoView"},
    {"booster1PumpCurrentView", true, "setBooster1PumpCurrentView"},
    {"booster2PumpCurrentView", true, "setBooster2PumpCurrentView"},
    {"amplifierOutputPowerView", true, "setAmplifierOutputPowerView"},
    {"systemOutputPowerView", true, "setSystemOutputPowerView"},
    {"peakOutputPowerView", true, "setPeakOutputPowerView"},
    {"pump1TemperatureView", true, "setPump1TemperatureView"},
    {"pump2TemperatureView", true, "setPump2TemperatureView"},
    {"modulatorTemperatureView", true, "setModulatorTemperatureView"},
    {"cageHumidityView", true, "setCageHumidityView"},
    {"housingHumidityView", true, "setHousingHumidityView"},
};

} // namespace

// The entry count is computed from the array, so the table can grow without a second number to
// keep in step.
TalvexFS20AlphaExtSynchronizer::TalvexFS20AlphaExtSynchronizer(QObject* parent)
    : ViewOptionSynchronizer(QString(), kOptions, int(sizeof(kOptions) / sizeof(kOptions[0])), parent)
{
}

// Indices are positions in kOptions, so inserting or reordering a table row shifts the option that
// every later slot stores: index 3 is amplifierOutputPowerView and 10 is housingHumidityView.
void TalvexFS20AlphaExtSynchronizer::systemInfoViewChanged(bool visible) { storeOption(0, visible); }
void TalvexFS20AlphaExtSynchronizer::booster1PumpCurrentViewChanged(bool visible) { storeOption(1, visible); }
void TalvexFS20AlphaExtSynchronizer::booster2PumpCurrentViewChanged(bool visible) { storeOption(2, visible); }
void TalvexFS20AlphaExtSynchronizer::amplifierOutputPowerViewChanged(bool visible) { storeOption(3, visible); }
void TalvexFS20AlphaExtSynchronizer::systemOutputPowerViewChanged(bool visible) { storeOption(4, visible); }
void TalvexFS20AlphaExtSynchronizer::peakOutputPowerViewChanged(bool visible) { storeOption(5, visible); }
void TalvexFS20AlphaExtSynchronizer::pump1TemperatureViewChanged(bool visible) { storeOption(6, visible); }
void TalvexFS20AlphaExtSynchronizer::pump2TemperatureViewChanged(bool visible) { storeOption(7, visible); }
void TalvexFS20AlphaExtSynchronizer::modulatorTemperatureViewChanged(bool visible) { storeOption(8, visible); }
void TalvexFS20AlphaExtSynchronizer::cageHumidityViewChanged(bool visible) { storeOption(9, visible); }
void TalvexFS20AlphaExtSynchronizer::housingHumidityViewChanged(bool visible) { storeOption(10, visible); }
