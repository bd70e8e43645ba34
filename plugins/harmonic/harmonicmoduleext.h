#pragma once

#include "deviceextensionbase.h"
#include "harmonicviewoptions.h"
#include "harmonichostlink.h"
#include "indicator.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <initializer_list>

class MainView;

class KVRegister;

// What the SHG-Zephra, THGi and THG module extensions share: two ovens with their set-point limits
// (read once per ready phase), output shutter, power monitor, humidity, laser-on state, the
// wavelength selector (SHG-Zephra and THGi: 0 OFF, 1 IR, 2 Green, 3 UV, 4 DUV), the crystal's
// spot range and target, the fault table, the two view options and the link to the operating
// panel of the laser the module sits on. A module adds its registers, its availability refresh
// and its view; RegisterMap names the registers the shared parts use.
class HarmonicModuleExt : public DeviceExtensionBase
{
    Q_OBJECT

public:
    ~HarmonicModuleExt() override;

    DHExtensionId extGetExtensionId() override { return m_descriptor(); }

    // A polled register and the name of its read slot.
    struct RegisterRow
    {
        quint8 id;
        const char* slot;
        PriorityTypes priority = PriorityHigh;
    };

    struct RegisterMap
    {
        quint8 oven1Limits = 0x50;
        quint8 oven2Limits = 0x51;
        quint8 oven1Setpoint = 0x25;
        quint8 oven2Setpoint = 0x27;
        quint8 laserOn = 0x31;
        quint8 wavelength = 0x32;
        quint8 crystalTarget = 0x3A;
        int highestWavelength = 4; // the selector's last index
    };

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
    void setDynamicWavelengthFeatureVisibility(bool visible);
    void setDynamicWLS_IR_Visibility(bool visible);
    void setDynamicWLS_Green_Visibility(bool visible);
    void setDynamicWLS_UV_Visibility(bool visible);
    void setDynamicWLS_DUV_Visibility(bool visible);
    void setCrystalPosition(int index);
    void setCrystalPositionRange(int min, int max);
    void setCrystalCurRuntime(qulonglong seconds);
    void setCrystalMaxRuntime(qulonglong seconds);
    void setCrystalAllRuntimes(QMap<int, quint64> runtimes);

public slots:
    void extMainLoop() override;
    // From the view.
    virtual void wavelengthSelectorComboChanged(int index);
    virtual void ovenModeComboChanged(int index);
    void oven1SetpointChanged(double value);
    void oven2SetpointChanged(double value);
    virtual void crystalSpotSliderChanged(double value);
    void systemInfoViewChanged(bool view);
    void humidityViewChanged(bool view);
    // From the laser's operating panel.
    void onEmissionChanged(bool on);
    virtual void onWavelengthChanged(uchar wavelength);
    void dwlsEnabledChanged(bool on);
    void setpointDWLSChanged(double ir, double shg, double thg, double fhg);
    void setMeasuredLaserPower(double measured, double maximum);
    void setLaserPowerSetpointRange(double min, double max, int dec, QString unit);
    void slotMeasuredLaserPowerChanged(double measured, double maximum);

protected:
    // descriptor: the module's own descriptor (its identifier names the settings group).
    HarmonicModuleExt(DHExtensionId (*descriptor)(), MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                      KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                      QObject* parent);

    // Creates the polled registers in order (the start-up reads follow it); the rows name their
    // read slots.
    void createRegisters(const RegisterRow* rows, int count);
    KVRegister* reg(quint8 id) const;

    // Builds the view once: a module calls wireView with a new view (built inside
    // viewContainer()), sets what it adds, then finishView.
    virtual void buildView() = 0;
    // The container the view goes in, made on the first call; null when the item takes no view.
    QWidget* viewContainer();
    // Places the view in the container and connects the extension's signals to the view's slots
    // of the same names (with the module's own ones), and the view's requests to the extension.
    void wireView(MainView* view, std::initializer_list<const char*> moduleSignals);
    // Links the laser's panel, shows the kept state and hands the container to the control panel.
    void finishView(const QString& userArea);
    virtual HarmonicHostLink::Options linkOptions() const = 0;
    // True when the laser's panel switches the wavelength itself (its DWLS is on).
    bool hostSwitchesWavelength() const;

    virtual void updateFromSetupAndStatus() = 0;
    virtual void showMeasuredPower(double watts) = 0;
    // Shows wavelength index (the selector's counting): the power read-outs restart from 0.
    void showWavelength(quint8 index);
    // The module's fault texts by code.
    virtual const TalvexStatusTexts::ProductTable& faultTable() const;

    // Bit n of a value, and a little-endian 32-bit value at offset (missing bytes read as 0).
    static bool bit(quint32 value, int n) { return (value >> n) & 1u; }
    static quint32 u32(const QByteArray& data, int offset = 0);

    // The crystal's spot selector: spots 1 to the count, hidden without spots.
    void updateSpotRange();
    // Queues the target spot (truncated) and gives it in written; false, with nothing written,
    // for a value that does not fit the register or without the register.
    bool writeCrystalTarget(double value, quint8* written = nullptr);
    // Writes the module's laser-on register only when no laser panel is linked.
    void writeLaserOnWithoutPanel(bool on);

    RegisterMap m_map;
    quint8 m_spotCount = 0;
    quint32 m_operatingSetup = 0;
    quint8 m_wavelength = 0;
    bool m_emission = false;
    bool m_ovensOn = false;
    // A fault code without a text clears the status line (else the line keeps its text).
    bool m_clearsStatusText = true;
    QPointer<MainView> m_view;
    QPointer<QWidget> m_hostRemoteControl;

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
    bool readOvenTemperatureLimits(int oven);
    void linkHostLaser();

    DHExtensionId (*const m_descriptor)();
    double m_dwlsSetpoints[4] = {};
    double m_laserPowerMaximum = 0;
    HarmonicViewOptions m_viewOptions;
    QList<QPointer<KVRegister>> m_registers;
    // Emission and wavelength come from the laser's panel: the module's own laser-on and
    // wavelength reads no longer count, for the extension's life.
    bool m_laserStateFromHost = false;
};
