/*
 * Declares the Flag enum that indexes the option table in the .cpp, a static lookup from flag to
 * settings key, and one signal and one slot per flag. A view's change signal reaches the matching
 * slot, which stores the value. The matching signal carries a value back to a view's setter, and
 * the extension wires each of these pairs in connectSynchronizer. The control page travels through
 * the base class's setControlPage rather than through a flag.
 */
#pragma once

#include "viewoptionsynchronizer.h"

// The panel options that every open VU-50 view shares: the control page last chosen and
// seventeen visibility flags. A view's change is stored and sent to every attached view; the
// options live in the settings group "Synchronizers/<identifier>/".
class TalvexVU50ExtSynchronizer : public ViewOptionSynchronizer
{
    Q_OBJECT

public:
    // Values run from 0 without gaps, so each one is an index into the option table. FlagCount
    // must stay last, since it is the table's length (17) rather than a flag.
    enum Flag {
        WavelengthOffsetSliderView = 0,
        DispersionGraphView,
        PeakOutputPowerMonitorGraphView,
        PeakOutputPowerMeritGraphView,
        OutputPowerGraphView,
        SystemInfoView,
        Booster1PumpCurrentView,
        Booster2PumpCurrentView,
        AmplifierOutputPowerView,
        SystemOutputPowerView,
        PeakOutputPowerView,
        Pump1TemperatureView,
        Pump2TemperatureView,
        Amp4DriveCurrentSliderView,
        ModulatorTemperatureView,
        CageHumidityView,
        HousingHumidityView,
        FlagCount
    };

    explicit TalvexVU50ExtSynchronizer(QObject* parent = nullptr);

    static const char* flagKey(Flag flag);

signals:
    // The option table spells each of these signal names as a string, so renaming a signal here
    // means changing that string too.
    void signalSetShowWavelengthOffsetView(bool visible);
    void signalSetShowDispersionGraphView(bool visible);
    void signalSetShowPeakOutputPowerMonitorGraphView(bool visible);
    void signalSetShowPeakOutputPowerMeritGraphView(bool visible);
    void signalSetShowOutputPowerGraphView(bool visible);
    void setSystemInfoView(bool visible);
    void setBooster1PumpCurrentView(bool visible);
    void setBooster2PumpCurrentView(bool visible);
    void setAmplifierOutputPowerView(bool visible);
    void setSystemOutputPowerView(bool visible);
    void setPeakOutputPowerView(bool visible);
    void setPump1TemperatureView(bool visible);
    void setPump2TemperatureView(bool visible);
    void signalSetAmp4DriveCurrentSliderView(bool visible);
    void setModulatorTemperatureView(bool visible);
    void setCageHumidityView(bool visible);
    void setHousingHumidityView(bool visible);

public slots:
    // Each slot records one flag through storeOption. connectSynchronizer pairs these slots with
    // the view's signals by hand, so their names need not match the view's.
    void slotShowWavelengthOffsetChanged(bool visible);
    void slotShowDispersionGraphChanged(bool visible);
    void slotShowPeakOutputPowerMonitorGraphChanged(bool visible);
    void slotShowPeakOutputPowerMeritGraphChanged(bool visible);
    void slotShowOutputPowerGraphChanged(bool visible);
    void systemInfoViewChanged(bool visible);
    void booster1PumpCurrentViewChanged(bool visible);
    void booster2PumpCurrentViewChanged(bool visible);
    void amplifierOutputPowerViewChanged(bool visible);
    void systemOutputPowerViewChanged(bool visible);
    void peakOutputPowerViewChanged(bool visible);
    void pump1TemperatureViewChanged(bool visible);
    void pump2TemperatureViewChanged(bool visible);
    void slotAmp4DriveCurrentSliderViewChanged(bool visible);
    void modulatorTemperatureViewChanged(bool visible);
    void cageHumidityViewChanged(bool visible);
    void housingHumidityViewChanged(bool visible);

};
