/*
 * Connects the four state buttons to the request signals and lays them out in one column, with the
 * laser-on button routed through laserOnClicked. slotFSMStateChanged records the reported state,
 * lets the buttons show it and reports emission only for state 6.
 */
#include "ulvaneremotecontrol.h"

#include "indicatorbutton.h"

UlvaneRemoteControl::UlvaneRemoteControl(QWidget* parent)
    : HarmonicsRelayPanel(0.0, parent)
    , m_buttons(createStateButtons())
{
    connect(m_buttons.outputEnable, &IndicatorButton::toggled, this,
            &UlvaneRemoteControl::outEnableChanged);
    connect(m_buttons.laserOn, &IndicatorButton::toggled, this,
            &UlvaneRemoteControl::laserOnClicked);
    connect(m_buttons.standby, &IndicatorButton::toggled, this,
            &UlvaneRemoteControl::standbyChanged);
    connect(m_buttons.listen, &IndicatorButton::toggled, this,
            &UlvaneRemoteControl::listenChanged);

    placeInColumn(m_buttons.inColumnOrder());
    // Starts in state 0, so the buttons and sigEmissionStateChanged(false) agree before the first
    // report.
    slotFSMStateChanged(0);
}

void UlvaneRemoteControl::slotFSMStateChanged(unsigned char state)
{
    m_laserState = state;
    m_buttons.showLaserState(state);
    emit sigEmissionStateChanged(state == 6);
}

// States above 3 take the standby route only while output enable is hidden; in every other case,
// including states 0 to 3, a click requests output enable.
void UlvaneRemoteControl::laserOnClicked(bool on)
{
    // With the output-enable button hidden, the laser-on button alone switches between
    // standby and output.
    if (m_buttons.outputEnable->isHidden() && m_laserState > 3)
        emit standbyChanged(on);
    else
        emit outEnableChanged(on);
}

void UlvaneRemoteControl::enableOutEnableButton(bool enable)
{
    m_buttons.outputEnable->setVisible(enable);
}
