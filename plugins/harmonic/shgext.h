#pragma once

#include "deviceextensionbase.h"
#include "harmonicviewoptions.h"
#include "indicator.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class KVRegister;

// Device logic of the SHG module (module type 0x86): polls output power (0x10), oven
// temperature (0x12), oven set point (0x21), oven on/off (0x30), humidity (0x13) and the
// selected wavelength (0x19); reads the oven set-point limits (0x51) once per ready phase and
// switches the oven on at the first start-up. Its view shows the emission panel of the laser it
// sits under.
class SHGExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    SHGExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler, KVController* controller,
           DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~SHGExt() override;

    DHExtensionId extGetExtensionId() override;

signals:
    void setWavelength(int index);
    void setSHGPowerMonitorValue(double value);
    void setOvenTempActual(double value);
    void setOvenTempSetpoint(double value);
    void setOvenTempSetpointRange(double min, double max);
    void setSHGHumidityMonitorValue(double value);
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setOvenStatusIndicator(Indicator::Color color, bool blink = false);
    void setOvenControl(bool on);

public slots:
    void extMainLoop() override;
    void wavelengthChanged(int index);
    void ovenTempSetpointChanged(double value);
    void ovenControlChanged(bool on);
    void systemInfoViewChanged(bool view);
    void humidityViewChanged(bool view);

protected slots:
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onRegSHGPowerMonitorRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegSHGOvenTempActualRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegSHGOvenTempSetpointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                      QByteArray readData, quint32 readIndex, bool requested);
    void onRegSHGOvenControlRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    void onRegSHGHumidityMonitorRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onRegSHGWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray readData, quint32 readIndex, bool requested);

private:
    void createView();
    bool readOvenTemperatureLimits();

    // Off until the first read of 0x30: the start-up write then switches the oven on.
    bool m_ovenOn = false;
    qint16 m_ovenSetpoint = 0;
    bool m_startupOvenWriteDone = false;
    QString m_statusText;
    HarmonicViewOptions m_viewOptions;
    QPointer<KVRegister> m_powerReg;
    QPointer<KVRegister> m_ovenTempReg;
    QPointer<KVRegister> m_ovenSetpointReg;
    QPointer<KVRegister> m_ovenControlReg;
    QPointer<KVRegister> m_humidityReg;
    QPointer<KVRegister> m_wavelengthReg;
};
