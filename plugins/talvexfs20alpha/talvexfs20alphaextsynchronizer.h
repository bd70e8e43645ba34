#pragma once

#include "viewoptionsynchronizer.h"

// The view options every RI-20 Alpha view shares: the chosen control page and which status
// panels and measurement rows are shown (all shown when nothing is stored). One object per
// extension identifier lives in the device tree's registry; each view reports its choices here
// and receives everybody's, and the choices are kept under "Synchronizers/<identifier>".
class TalvexFS20AlphaExtSynchronizer : public ViewOptionSynchronizer
{
    Q_OBJECT

public:
    explicit TalvexFS20AlphaExtSynchronizer(QObject* parent = nullptr);

signals:
    void setSystemInfoView(bool visible);
    void setBooster1PumpCurrentView(bool visible);
    void setBooster2PumpCurrentView(bool visible);
    void setAmplifierOutputPowerView(bool visible);
    void setSystemOutputPowerView(bool visible);
    void setPeakOutputPowerView(bool visible);
    void setPump1TemperatureView(bool visible);
    void setPump2TemperatureView(bool visible);
    void setModulatorTemperatureView(bool visible);
    void setCageHumidityView(bool visible);
    void setHousingHumidityView(bool visible);

public slots:
    void systemInfoViewChanged(bool visible);
    void booster1PumpCurrentViewChanged(bool visible);
    void booster2PumpCurrentViewChanged(bool visible);
    void amplifierOutputPowerViewChanged(bool visible);
    void systemOutputPowerViewChanged(bool visible);
    void peakOutputPowerViewChanged(bool visible);
    void pump1TemperatureViewChanged(bool visible);
    void pump2TemperatureViewChanged(bool visible);
    void modulatorTemperatureViewChanged(bool visible);
    void cageHumidityViewChanged(bool visible);
    void housingHumidityViewChanged(bool visible);
};
