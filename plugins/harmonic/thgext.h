#pragma once

#include "harmonicmoduleext.h"

// Device logic of the THG module (module type 0x8D), which also serves FHG modules: its system
// type names the outputs (bit 0 IR, 1 Green, 2 UV, 3 DUV; bit 3 makes it an FHG module). Two
// ovens (set points 0x31/0x32, limits 0x42/0x43), two power monitors (0x10 IR or Green, 0x11 UV
// or DUV), humidity 0x15 against its limit 0x37, a crystal with several spots (current 0x33,
// target 0x34, count 0x35, run times 0x82 and 0x36 in seconds), laser-on 0x3F and the
// wavelength 0x30, which counts as the laser does (0 IR to 3 DUV).
class THGExt : public HarmonicModuleExt
{
    Q_OBJECT

public:
    THGExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
           KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~THGExt() override;

    bool isFhg() const { return m_systemType & 0x08; }

signals:
    void setCrystalMovingStatus(bool moving);
    void setCrystalShowAllVisibility(bool visible);
    void setOvenModeVisibility(bool visible);

public slots:
    void wavelengthSelectorComboChanged(int index) override;
    void ovenModeComboChanged(int index) override;
    void crystalSpotSliderChanged(double value) override;
    void onWavelengthChanged(uchar wavelength) override;
    // Writes the laser-on register when no laser panel is linked. Nothing connects it: a
    // module's emission request goes to the laser's panel.
    void setEmissionState(bool on);
    void dynamicWavelengthFeature(int state);

protected slots:
    void onRegTHGPowerMonitorRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegChamberTempActualRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegHumidityActualRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    void onRegHumidityLimitRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray readData, quint32 readIndex, bool requested);
    void onRegSetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegSpotCurrentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                              QByteArray readData, quint32 readIndex, bool requested);
    void onRegSpotTargetRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                             QByteArray readData, quint32 readIndex, bool requested);
    void onRegSpotCountRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                            QByteArray readData, quint32 readIndex, bool requested);
    void onRegRuntimeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                          quint32 readIndex, bool requested);

protected:
    void buildView() override;
    HarmonicHostLink::Options linkOptions() const override;
    void updateFromSetupAndStatus() override;
    void showMeasuredPower(double watts) override;
    const TalvexStatusTexts::ProductTable& faultTable() const override;

private:
    void showHumidityLamp();
    void reportSpotMoving();

    quint8 m_systemType = 0;
    quint8 m_currentSpot = 0;
    quint8 m_targetSpot = 0;
    // The moving state is the current spot against the target: nothing is reported before
    // both were read, and target reads that left the module before a written target are stale.
    bool m_currentSpotKnown = false;
    bool m_targetSpotKnown = false;
    bool m_targetWritePending = false;
    quint16 m_humidity = 0;
    quint16 m_humidityLimit = 0;
};
