#include "talvexfs10remotecontrol.h"

#include "indicatorbutton.h"

TalvexFS10RemoteControl::TalvexFS10RemoteControl(QWidget* parent)
    : LaserOperatingPanel(0.0, parent)
    , m_tuning(createLampButton(tr("Pulse stretcher\nAuto-Tuning"), Indicator::Red))
    , m_buttons(createStateButtons())
{
    connect(m_tuning, &IndicatorButton::toggled, this,
            &TalvexFS10RemoteControl::tpsrOptimizationChanged);
    connect(m_buttons.outputEnable, &IndicatorButton::toggled, this,
            &TalvexFS10RemoteControl::outEnableChanged);
    connect(m_buttons.laserOn, &IndicatorButton::toggled, this,
            &TalvexFS10RemoteControl::laserOnClicked);
    connect(m_buttons.standby, &IndicatorButton::toggled, this,
            &TalvexFS10RemoteControl::standbyChanged);
    connect(m_buttons.listen, &IndicatorButton::toggled, this,
            &TalvexFS10RemoteControl::listenChanged);

    placeInColumn(QList<QWidget*>{m_tuning} + m_buttons.inColumnOrder());
    slotFSMStateChanged(0);
}

void TalvexFS10RemoteControl::slotTPSRbuttonState(int state)
{
    setLampState(m_tuning, state, Indicator::Orange);
}

void TalvexFS10RemoteControl::slotFSMStateChanged(unsigned char state)
{
    m_laserState = state;
    if (state <= 6) {
        // The four lower buttons as on the Ulvane laser; auto-tuning only while emitting.
        m_tuning->setEnabled(state == 6);
        slotTPSRbuttonState(0);
        m_buttons.showLaserState(state);
    } else if (state == 7) {
        // Every lamp keeps what it shows; the four lower buttons wait.
        m_buttons.setEnabled(false);
    } else if (state == 8) {
        // Emitting as in state 6, with the auto-tuning lamp left as last reported.
        m_tuning->setEnabled(true);
        m_buttons.showLaserState(6);
    }
    // Any other state changes no button and no lamp.
    emit sigEmissionStateChanged(emissionState(state));
}

void TalvexFS10RemoteControl::laserOnClicked(bool on)
{
    if (!m_buttons.outputEnable->isHidden())
        emit laserOnChanged(on);
    else if (m_laserState <= 3)
        emit outEnableChanged(on);
    else
        emit standbyChanged(on);
}

void TalvexFS10RemoteControl::enableOutEnableButton(bool enable)
{
    m_buttons.outputEnable->setVisible(enable);
}

void TalvexFS10RemoteControl::slotTPSRbuttonView(bool isVisible)
{
    m_tuning->setVisible(isVisible);
}
