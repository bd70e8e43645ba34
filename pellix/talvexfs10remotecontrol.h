#pragma once

#include "pellix_global.h"

#include <QString>
#include <QWidget>

class IndicatorButton;

// Operating panel of the TalvexFS10 laser: the Ulvane panel's four lamp buttons under a
// fifth one for the pulse-stretcher auto-tuning, following a laser state machine of nine
// states. Emission is on in states 6 and 8.
class PELLIX_EXPORT TalvexFS10RemoteControl : public QWidget
{
    Q_OBJECT

public:
    explicit TalvexFS10RemoteControl(QWidget* parent = nullptr);

    // True in the states that report emission (6 and 8), as sigEmissionStateChanged says.
    bool getEmission() const { return emissionState(m_laserState); }
    bool getDWLSFeature() const { return m_dwlsFeature; }
    unsigned char getDynamicWavelength() const { return m_dynamicWavelength; }
    double getSetpointDWLS_IR() const { return m_setpointIR; }
    double getSetpointDWLS_SHG() const { return m_setpointSHG; }
    double getSetpointDWLS_THG() const { return m_setpointTHG; }
    double getSetpointDWLS_FHG() const { return m_setpointFHG; }
    double getMeasuredLaserPower() const { return m_measuredPower; }
    double getMeasuredLaserPowerMaximum() const { return m_measuredPowerMaximum; }
    double getSetpointLaserPower() const { return m_setpoint; }
    double getSetpointLaserPowerMin() const { return m_setpointMin; }
    double getSetpointLaserPowerMax() const { return m_setpointMax; }
    int getSetpointLaserPowerDec() const { return m_setpointDec; }
    QString getSetpointLaserPowerUnit() const { return m_setpointUnit; }

public slots:
    void slotFSMStateChanged(unsigned char state);
    void laserOnClicked(bool on);
    void enableOutEnableButton(bool enable);
    void slotTPSRbuttonView(bool isVisible);
    void slotTPSRbuttonState(int state);

    // Device side.
    void slotDWLSFeatureChanged(bool enabled);
    void slotMeasuredPowerChanged(double measured, double maximum);
    void slotSetpointLaserPowerChanged(double setpoint);
    void slotSetpointLaserPowerRangeChanged(double min, double max, int dec, QString unit);

signals:
    void tpsrOptimizationChanged(bool on);
    void outEnableChanged(bool on);
    void laserOnChanged(bool on);
    void standbyChanged(bool on);
    void listenChanged(bool on);

    void sigEmissionStateChanged(bool on);
    void sigDWLSFeatureChanged(bool enabled);
    void sigMeasuredLaserPowerChanged(double measuredPower, double maximumPower);
    void sigSetpointLaserPowerChanged(double setpoint);
    void sigSetpointLaserPowerRangeChanged(double min, double max, int dec, QString unit);
    // Declared for receivers; this panel has no emitter for it.
    void sigWriteLaserPowerSetpoint(double setpoint);

private:
    static bool emissionState(unsigned char state) { return state == 6 || state == 8; }

    // Lamp states: 0 off, 1 blinking, anything else on.
    void setOutputEnableState(int state);
    void setLaserOnState(int state);
    void setStandbyState(int state);
    void setListenState(int state);

    IndicatorButton* m_tuning = nullptr;
    IndicatorButton* m_outputEnable = nullptr;
    IndicatorButton* m_laserOn = nullptr;
    IndicatorButton* m_standby = nullptr;
    IndicatorButton* m_listen = nullptr;

    unsigned char m_laserState = 0;
    bool m_dwlsFeature = false;
    unsigned char m_dynamicWavelength = 0;
    double m_setpointIR = 0.0;
    double m_setpointSHG = 0.0;
    double m_setpointTHG = 0.0;
    double m_setpointFHG = 0.0;
    double m_measuredPower = 0.0;
    double m_measuredPowerMaximum = 0.0;
    double m_setpoint = 0.0;
    double m_setpointMin = 0.0;
    double m_setpointMax = 0.0;
    int m_setpointDec = 0;
    QString m_setpointUnit;
};
