#pragma once

#include "pellix_global.h"
#include "indicator.h"

#include <QList>
#include <QString>
#include <QWidget>

class IndicatorButton;

// Common part of the laser operating panels. The laser's extension reports the laser's values
// into the panel (device side: each slot stores its arguments and then emits the matching
// change signal, every time, changed or not); the harmonic modules' extension reads them back
// through the accessors and follows the change signals.
// For the derived panels it also builds the lamp buttons and sets their lamps: off, blinking
// or on.
class PELLIX_EXPORT LaserOperatingPanel : public QWidget
{
    Q_OBJECT

public:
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
    void slotDWLSFeatureChanged(bool enabled);
    void slotMeasuredPowerChanged(double measured, double maximum);
    void slotSetpointLaserPowerChanged(double setpoint);
    void slotSetpointLaserPowerRangeChanged(double min, double max, int dec, QString unit);

signals:
    void sigEmissionStateChanged(bool on);
    void sigDWLSFeatureChanged(bool enabled);
    void sigMeasuredLaserPowerChanged(double measuredPower, double maximumPower);
    void sigSetpointLaserPowerChanged(double setpoint);
    void sigSetpointLaserPowerRangeChanged(double min, double max, int dec, QString unit);
    void sigWriteLaserPowerSetpoint(double setpoint);

protected:
    // setpointMax is the set-point maximum reported before the laser's first report.
    LaserOperatingPanel(double setpointMax, QWidget* parent);

    // The four lamp buttons of a laser run by a state machine, as built by
    // createStateButtons(). Lamp states: 0 off, 1 blinking, anything else on.
    struct StateButtons
    {
        IndicatorButton* outputEnable = nullptr;
        IndicatorButton* laserOn = nullptr;
        IndicatorButton* standby = nullptr;
        IndicatorButton* listen = nullptr;

        void setOutputEnableState(int state) const;
        void setLaserOnState(int state) const;
        void setStandbyState(int state) const;
        void setListenState(int state) const;

        // Enabled states and lamps for the laser states 0 to 6; other states are ignored.
        void showLaserState(unsigned char state) const;
        void setEnabled(bool enable) const;
        QList<QWidget*> inColumnOrder() const;
    };

    // A lamp button with the lamp to its left, a grey lamp when inactive and a dark-grey button.
    IndicatorButton* createLampButton(const QString& caption, Indicator::Color active);
    // A red lamp button marked as the panel's emission button (Ctrl+Shift+E, no Space).
    IndicatorButton* createEmissionButton(const QString& caption, const QString& toolTip);
    // Output enable, laser on, standby and listen; the clicks are the caller's to connect.
    StateButtons createStateButtons();
    // 0 off (inactive, grey), 1 inactive and blinking between grey and blinkColor,
    // anything else on (active, in the button's active colour).
    static void setLampState(IndicatorButton* button, int state, Indicator::Color blinkColor);
    // Lays the widgets out in one column at the right edge of the panel.
    void placeInColumn(const QList<QWidget*>& widgets);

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
