#pragma once

#include "pellix_global.h"

#include <QString>
#include <QWidget>

class IndicatorButton;

// Operating panel of the Ulvane pulsed laser. Its four lamp buttons follow the laser's state
// machine as reported by the laser's extension; clicks become requests to that extension.
// The panel also stores the laser's values for the harmonic modules' extension and relays
// that extension's write requests (slotWrite… in, sigWrite… out).
class PELLIX_EXPORT UlvaneRemoteControl : public QWidget
{
    Q_OBJECT

public:
    explicit UlvaneRemoteControl(QWidget* parent = nullptr);

    bool getEmission() const { return m_laserState == 6; }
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
    // Device side.
    void slotFSMStateChanged(unsigned char state);
    void slotDWLSFeatureChanged(bool enabled);
    void slotDWLSSetpointsChanged(double setpointIR, double setpointSHG, double setpointTHG,
                                  double setpointFHG);
    void slotDynamicWavelengthChanged(unsigned char wavelength);
    void slotMeasuredPowerChanged(double measured, double maximum);
    void slotSetpointLaserPowerChanged(double setpoint);
    void slotSetpointLaserPowerRangeChanged(double min, double max, int dec, QString unit);

    // Request side.
    void slotWriteDWLSFeature(bool enabled);
    void slotWriteDWLSSetpoints();
    void slotWriteDynamicWavelength(unsigned char wavelength);
    void slotWriteLaserPowerSetpoint(double setpoint);
    void laserOnClicked(bool on);

    void enableOutEnableButton(bool enable);

signals:
    void outEnableChanged(bool on);
    void laserOnChanged(bool on);
    void standbyChanged(bool on);
    void listenChanged(bool on);

    void sigEmissionStateChanged(bool on);
    void sigDWLSFeatureChanged(bool enabled);
    void sigDWLSSetpointsChanged(double setpointIR, double setpointSHG, double setpointTHG,
                                 double setpointFHG);
    void sigDynamicWavelengthChanged(unsigned char wavelength);
    void sigMeasuredLaserPowerChanged(double measuredPower, double maximumPower);
    void sigSetpointLaserPowerChanged(double setpoint);
    void sigSetpointLaserPowerRangeChanged(double min, double max, int dec, QString unit);

    void sigWriteDWLSFeature(bool enabled);
    void sigWriteDWLSSetpoints();
    void sigWriteDynamicWavelength(unsigned char wavelength);
    void sigWriteLaserPowerSetpoint(double setpoint);

private:
    // Lamp states: 0 off, 1 blinking, anything else on.
    void setOutputEnableState(int state);
    void setLaserOnState(int state);
    void setStandbyState(int state);
    void setListenState(int state);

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
