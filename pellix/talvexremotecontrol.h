#pragma once

#include "pellix_global.h"

#include <QString>
#include <QWidget>

class IndicatorButton;

// Operating panel of the Talvex laser, switched by one emission command. Like the Ulvane
// panel it stores the laser's reported values for the harmonic modules' extension and relays
// that extension's write requests. An emission-on request can be made to wait for the user's
// confirmation while no harmonic wavelength is selected.
class PELLIX_EXPORT TalvexRemoteControl : public QWidget
{
    Q_OBJECT

public:
    explicit TalvexRemoteControl(QWidget* parent = nullptr);

    bool getEmission() const { return m_emission; }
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

    // Asks whether to go on without a harmonic wavelength; true when the user confirmed.
    bool warningNoHarmonicWavelength();

public slots:
    // Device side.
    void slotEmissionChanged(bool on);
    void slotDWLSFeatureChanged(bool enabled);
    void slotDWLSSetpointsChanged(double setpointIR, double setpointSHG, double setpointTHG,
                                  double setpointFHG);
    void slotDynamicWavelengthChanged(unsigned char wavelength);
    void slotMeasuredPowerChanged(double measured, double maximum);
    void slotSetpointLaserPowerChanged(double setpoint);
    void slotSetpointLaserPowerRangeChanged(double min, double max, int dec, QString unit);
    void slotSetNoHarmonicWavelengthWarning(bool enable);

    // Request side.
    void slotWriteEmissionState(bool on);
    void slotWriteDWLSFeature(bool enabled);
    void slotWriteDWLSSetpoints();
    void slotWriteDynamicWavelength(unsigned char wavelength);
    void slotWriteLaserPowerSetpoint(double setpoint);

signals:
    void sigEmissionStateChanged(bool on);
    void sigWriteEmissionState(bool on);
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
    IndicatorButton* m_emissionButton = nullptr;
    bool m_emission = false;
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
    double m_setpointMax = 100.0;
    int m_setpointDec = 0;
    QString m_setpointUnit;
    bool m_warnNoHarmonicWavelength = false;
};
