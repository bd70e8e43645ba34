#pragma once

#include "harmonicmoduleext.h"

#include <QMap>

// Device logic of the THGi module (module type 0x93): two ovens, a third-harmonic crystal with
// several spots (current spot 0x3A, run time per spot 0x72, maximum run time 0x2C), output
// shutter of the type its setup names, one power monitor for the selected output, humidity,
// laser-on state and the wavelength selector.
class THGiExt : public HarmonicModuleExt
{
    Q_OBJECT

public:
    THGiExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
            KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~THGiExt() override;

signals:
    void setShutterType(int shutterType);
    void setCrystalMovingStatus(bool moving);

public slots:
    void wavelengthSelectorComboChanged(int index) override;
    void crystalSpotSliderChanged(double value) override;
    // Writes the laser-on register when no laser panel is linked. Nothing connects it: a
    // module's emission request goes to the laser's panel.
    void setEmissionState(bool on);

protected slots:
    void onRegCrystalSetupRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                               quint32 readIndex, bool requested);
    void onRegCrystalMaxRuntimeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegCrystalRuntimesRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegCrystalCurSpotRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);

protected:
    void buildView() override;
    HarmonicHostLink::Options linkOptions() const override;
    void updateFromSetupAndStatus() override;
    void showMeasuredPower(double watts) override;

private:
    quint8 m_currentSpot = 0;
    QMap<int, quint64> m_spotRuntimes;
};
