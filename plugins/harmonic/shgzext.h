#pragma once

#include "harmonicmoduleext.h"

// Device logic of the SHG-Zephra module (module type 0x90): one or two ovens, output shutter,
// power monitor (the Green output), humidity, laser-on state and the wavelength selector.
class SHGZExt : public HarmonicModuleExt
{
    Q_OBJECT

public:
    SHGZExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
            KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~SHGZExt() override;

protected:
    void buildView() override;
    HarmonicHostLink::Options linkOptions() const override;
    void updateFromSetupAndStatus() override;
    void showMeasuredPower(double watts) override;
};
