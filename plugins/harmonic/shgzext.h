#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>

class KVRegister;
class SHGZView;

// Device logic of the SHG-Zephra module (module type 0x90): one or two crystal ovens, output
// shutter, power monitor, humidity, laser-on state and the wavelength selector (0 OFF, 1 IR,
// 2 Green, 3 UV, 4 DUV). Reads the oven set-point limits (0x50, 0x51) once per ready phase and
// links its view to the operating panel of the laser it sits on.
class SHGZExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    SHGZExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
            KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~SHGZExt() override;

    DHExtensionId extGetExtensionId() override;

signals:
    void setAddress(int address);
    void setWavelengthSelectorCombo(int index);
    void setWavelengthSelectorComboItemVisibility(int item, bool visible);
    void setWavelengthSelectorComboVisibility(bool visible);
    void setShutterPosition(int position);
    void setEmission(bool on);
    void setPowerMeasuredIR_W(double value);
    void setPowerMeasuredGreen_W(double value);
    void setPowerMeasuredUV_W(double value);
    void setPowerMeasuredDUV_W(double value);
    void setOutputPowerIRMeasuredW(double value);
    void setOutputPowerGreenMeasuredW(double value);
    void setOutputPowerUVMeasuredW(double value);
    void setOutputPowerDUVMeasuredW(double value);
    void setPowerMeasuredIR_WVisibility(bool visible);
    void setPowerMeasuredGreen_WVisibility(bool visible);
    void setPowerMeasuredUV_WVisibility(bool visible);
    void setPowerMeasuredDUV_WVisibility(bool visible);
    void setOutputPowerIRMeasuredWVisibility(bool visible);
    void setOutputPowerGreenMeasuredWVisibility(bool visible);
    void setOutputPowerUVMeasuredWVisibility(bool visible);
    void setOutputPowerDUVMeasuredWVisibility(bool visible);
    void setOven1TempActualVisibility(bool visible);
    void setOven1TempSetpointVisibility(bool visible);
    void setOven2TempActualVisibility(bool visible);
    void setOven2TempSetpointVisibility(bool visible);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setOvenStatusIndicator(Indicator::Color color, bool blink = false);
    void setHumidityStatusIndicator(Indicator::Color color, bool blink = false);
    void setInterlockIndicatorVisibility(bool visible);
    void setCrystalPositionVisibility(bool visible);
    void setStatusText(QString text);
    void setOvenMode(int index);
    void setOven1TempActual(double value);
    void setOven2TempActual(double value);
    void setOven1TempSetpoint(double value);
    void setOven2TempSetpoint(double value);
    void setOven1TempSetpointRange(double min, double max);
    void setOven2TempSetpointRange(double min, double max);
    void setDynamicWavelengthFeature(int index);
    void setDynamicWLS_IR_W(double value);
    void setDynamicWLS_IR_Percent(double percent);
    void setDynamicWLS_Green_W(double value);
    void setDynamicWLS_Green_Percent(double percent);
    void setDynamicWLS_UV_W(double value);
    void setDynamicWLS_UV_Percent(double percent);
    void setDynamicWLS_DUV_W(double value);
    void setDynamicWLS_DUV_Percent(double percent);
    void setHumidityMonitor(int humidity);

public slots:
    void extMainLoop() override;
    // From the view.
    void wavelengthSelectorComboChanged(int index);
    void ovenModeComboChanged(int index);
    void oven1SetpointChanged(double value);
    void oven2SetpointChanged(double value);
    void crystalSpotSliderChanged(double value);
    void systemInfoViewChanged(bool view);
    void humidityViewChanged(bool view);
    // From the laser's operating panel.
    void onEmissionChanged(bool on);
    void onWavelengthChanged(uchar wavelength);
    void dwlsEnabledChanged(bool on);
    void setpointDWLSChanged(double ir, double shg, double thg, double fhg);
    void setMeasuredLaserPower(double measured, double maximum);
    void setLaserPowerSetpointRange(double min, double max, int dec, QString unit);
    void slotMeasuredLaserPowerChanged(double measured, double maximum);

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onRegOperatingSetupRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    void onRegShutterPositionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerMonitorRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                               QByteArray readData, quint32 readIndex, bool requested);
    void onRegOven1TempActualRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegOven1TempSetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegOven2TempActualRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegOven2TempSetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegOvensControlRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                               QByteArray readData, quint32 readIndex, bool requested);
    void onRegHumidityMonitorRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegLaserOnStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray readData, quint32 readIndex, bool requested);
    void onRegWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                             QByteArray readData, quint32 readIndex, bool requested);

private:
    void readSettings();
    void writeSettings();
    void createView();
    void linkHostLaser();
    bool readOvenTemperatureLimits(int oven);
    void updateFromSetupAndStatus();
    void clearMeasuredPowers();

    quint32 m_operatingSetup = 0;
    quint8 m_wavelength = 0;
    bool m_emission = false;
    double m_dwlsSetpoints[4] = {};
    double m_laserPowerMaximum = 0;
    bool m_ovensOn = false;
    bool m_viewSystemInfo = true;
    bool m_viewHumidity = true;
    QPointer<SHGZView> m_view;
    QPointer<QWidget> m_hostRemoteControl;
    QPointer<KVRegister> m_registers[11];
    QPointer<KVRegister> m_laserOnReg;
    QPointer<KVRegister> m_wavelengthReg;
    QPointer<KVRegister> m_powerReg;
    QPointer<KVRegister> m_ovensReg;
    QPointer<KVRegister> m_oven1SetpointReg;
    QPointer<KVRegister> m_oven2SetpointReg;
};
