#pragma once

#include "pellix_global.h"
#include "laseroperatingpanel.h"

// Operating panel of the TalvexFS10 laser: the Ulvane panel's four lamp buttons under a
// fifth one for the pulse-stretcher auto-tuning, following a laser state machine of nine
// states. Emission is on in states 6 and 8. The dynamic wavelength and the DWLS set-points
// are never reported here: their accessors keep returning 0.
class PELLIX_EXPORT TalvexFS10RemoteControl : public LaserOperatingPanel
{
    Q_OBJECT

public:
    explicit TalvexFS10RemoteControl(QWidget* parent = nullptr);

    // True in the states that report emission (6 and 8), as sigEmissionStateChanged says.
    bool getEmission() const { return emissionState(m_laserState); }

public slots:
    void slotFSMStateChanged(unsigned char state);
    void laserOnClicked(bool on);
    void enableOutEnableButton(bool enable);
    void slotTPSRbuttonView(bool isVisible);
    void slotTPSRbuttonState(int state);

signals:
    void tpsrOptimizationChanged(bool on);
    void outEnableChanged(bool on);
    void laserOnChanged(bool on);
    void standbyChanged(bool on);
    void listenChanged(bool on);
    // sigWriteLaserPowerSetpoint (common to all panels) has no emitter in this one.

private:
    static bool emissionState(unsigned char state) { return state == 6 || state == 8; }

    IndicatorButton* m_tuning = nullptr;
    StateButtons m_buttons;
    unsigned char m_laserState = 0;
};
