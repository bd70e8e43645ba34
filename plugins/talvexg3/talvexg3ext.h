/*
 * Extends the shared Gorvik device logic for the Talvex G3 laser. Register reads come in through
 * the protected slots, and each slot is given the register, the read status, the data type, the
 * raw bytes, the read index and whether the read was requested. Their results leave as signals,
 * and many of these match the view's slots of the same names. The view's option toggles and the
 * operating panel come back through the public slots. The registers and the harmonic module are
 * held by QPointer. The last power, repetition rate and dynamic-wavelength values are kept in
 * members, and those members are the inputs of estimatedPower and the set-point signals.
 */
#pragma once

#include "gorvikextbase.h"

#include <QPointer>

// Device logic of the Talvex G3 laser (main board 0x9D): the shared Gorvik extension with the
// booster's measurements, an estimated output power, the wavelength of a harmonic module on the
// same bus and the dynamic-wavelength feature (0xB1-0xB3) driven through the operating panel.
class TalvexG3Ext : public GorvikExtBase
{
    Q_OBJECT

public:
    TalvexG3Ext(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~TalvexG3Ext() override;

    // Descriptor builder that the plug-in's offer table pairs with the factory that creates this
    // class.
    static DHExtensionId buildExtensionId();
    QWidget* extRemoteControl() override;

    // The estimate from a set point in percent, the booster's maximum in W and its actual and
    // standard repetition rates: a lower actual rate lowers the power in proportion; while the
    // standard rate is 0 the ratio counts as 1.
    static double estimatedPower(double setpoint, double maxPower, quint32 actRepRate, quint32 stdRepRate);

    // Null while no harmonic device is stored, and null again once that device object is
    // destroyed, since the QPointer clears itself.
    KVDevice* harmonicDevice() const { return m_harmonicDevice; }

signals:
    // The six text read-outs; their names and parameters match the view's six value slots.
    void setMeasuredPowerInfoValue(QString text);
    void setPumpCurrentInfoValue(QString text);
    void setPumpTempInfoValue(QString text);
    void setReflectionInfoValue(QString text);
    void setInputMonitorInfoValue(QString text);
    void setRuntimeInfoValue(QString text);
    // The two power values and the wavelength text match the view's slots of the same names; an
    // empty wavelength text hides the view's wavelength row.
    void setPowerMeasured(double value);
    void setPowerEstimated(double value);
    void setHarmonicWavelength(QString wavelength);
    void setEmissionState(bool on);
    void setDWLSEnabled(bool enabled);
    // Four set points, ordered IR, SHG, THG, FHG.
    void setDWLSetpoints(double setpointIR, double setpointSHG, double setpointTHG, double setpointFHG);
    void setDynamicWavelength(uchar wavelength);
    void setMeasuredLaserPower(double measuredPower, double maximumPower);
    void setSetpointLaserPowerRead(double setpoint);
    void setNoHarmonicWavelengthWarning(bool enable);

public slots:
    // Targets for the view's six option signals of the same names, one per measurement read-out.
    void measuredPowerInfoViewChanged(bool view);
    void pumpCurrentInfoViewChanged(bool view);
    void pumpTempInfoViewChanged(bool view);
    void reflectionInfoViewChanged(bool view);
    void inputMonitorInfoViewChanged(bool view);
    void runtimeInfoViewChanged(bool view);

    // Operating panel.
    void dynamicWavelengthFeatureChanged(bool enabled);
    void dynamicWavelengthStoreSetpoints();
    void dynamicWavelengthChanged(uchar mode);
    void laserPowerSetpointChanged(double setpoint);

protected slots:
    // Each read handler below shares this signature: the register, its read status and data type,
    // the raw bytes, the read index and whether the read was requested.
    void onRegDynamicWLFeatureRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegDynamicWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onRegDynamicWLSetpointsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onRegMainboardRunTimeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegBoosterMaximumPowerLevelRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                           QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterMeasuredPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterReflectionPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                      QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterInputPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterPumpCurrentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterPumpTemperatureRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                      QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegActRepRateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onBoosterRegStdRepRateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                    QByteArray readData, quint32 readIndex, bool requested);
    void onTHGiWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                              quint32 readIndex, bool requested);
    void onTHGWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void onSHGWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void onSHGzWavelengthRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                              quint32 readIndex, bool requested);

protected:
    // Hooks that GorvikExtBase calls; newView makes the product view, and connectProductView and
    // pushViewOptions are then given it as a GorvikViewBase.
    void emissionReported(bool on) override;
    void powerLevelReported(quint16 tenths) override;
    void createProductBoosterRegisters(KVDevice* booster) override;
    bool productStartupSteps() override;
    void requestProductReads() override;
    GorvikViewBase* newView(QWidget* parent) override;
    void connectProductView(GorvikViewBase* view) override;
    void pushViewOptions(GorvikViewBase* view) override;

private:
    // Finds the harmonic module (THGi, THG, SHG, SHG-Zephra, in that order) and watches its
    // wavelength register; never fails.
    bool attachHarmonicModule();
    // The texts array is declared with five entries.
    void showWavelength(const QByteArray& readData, RegGetStatusTypes status, const char* const texts[5],
                        bool noneWarning);
    void updateEstimatedPower(double setpoint);
    void emitSetpoints();

    // Each QPointer member reads as null once its object is destroyed, so every use has to check
    // it first.
    QPointer<KVRegister> m_regDwlsFeature;
    QPointer<KVRegister> m_regDynamicWavelength;
    QPointer<KVRegister> m_regDwlsSetpoints;
    QPointer<KVRegister> m_regRunTime;
    QPointer<KVDevice> m_harmonicDevice;
    QPointer<KVRegister> m_harmonicWavelengthRegister;
    // Dynamic-wavelength state starts disabled, with mode 0 and all four set points at 0.
    bool m_dwlsEnabled = false;
    quint8 m_dynamicWavelength = 0;
    double m_dwlsSetpoints[4] = {0, 0, 0, 0};
    // Inputs of estimatedPower; the set point range defaults to 0 to 100, the percent scale the
    // estimate takes.
    double m_maxPower = 0;
    double m_measuredPower = 0;
    double m_powerSetpoint = 0;
    double m_powerSetpointMin = 0;
    double m_powerSetpointMax = 100;
    // Both rates start equal, so until either rate register is read the ratio is 1 and the
    // estimate is not scaled down.
    quint32 m_actRepRate = 78000000;
    quint32 m_stdRepRate = 78000000;
};
