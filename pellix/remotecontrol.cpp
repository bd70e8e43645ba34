/*
 * A one-button emission panel. The button's toggle goes out as a request, and the lamp and stored
 * state change only through the device-side setters. Power and current levels are only stored,
 * with a signal when they change.
 */
#include "remotecontrol.h"

#include "indicatorbutton.h"

#include <QHBoxLayout>

RemoteControl::RemoteControl(QWidget* parent)
    : QWidget(parent)
    , m_emissionButton(new IndicatorButton(tr("Emission\nON / OFF"), IndicatorButton::Left, this))
{
    m_emissionButton->setColors(Indicator::Red, Indicator::Grey);
    m_emissionButton->setButtonColor(Button::DarkGrey);
    m_emissionButton->setEmissionButtonStatus(true);
    m_emissionButton->button()->setToolTip(QStringLiteral("Toggle Emission"));

    connect(m_emissionButton, &IndicatorButton::toggled, this, &RemoteControl::emissionChanged);
    // The toggle goes through setEmissionRC, which does not touch the lamp.
    connect(m_emissionButton, &IndicatorButton::toggled, this, &RemoteControl::setEmissionRC);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_emissionButton);
}

void RemoteControl::setEmissionRC(bool on)
{
    emit emissionChangedByRC(on);
    emit emissionChanged(on);
    // The state is stored after the signals, so slots they run still read the previous state
    // through getEmission.
    m_emission = on;
}

void RemoteControl::setEmissionLS(bool on)
{
    emit emissionChangedByLS(on);
    emit emissionStateUpdated(on);
    m_emission = on;
    // The colours are set again on every device report, before the lamp follows the state.
    m_emissionButton->setColors(Indicator::Red, Indicator::Grey);
    m_emissionButton->setActive(on);
}

void RemoteControl::setEmission(bool on)
{
    setEmissionLS(on);
}

void RemoteControl::setEmissionPartialLS(bool on, bool partial_on)
{
    // A partial state sets the lamp blinking in orange; otherwise blinking stops and the usual
    // colours return, before the on/off state is applied.
    if (partial_on) {
        m_emissionButton->setBlink(true, 500, Indicator::Orange);
    } else {
        m_emissionButton->setBlink(false);
        m_emissionButton->setColors(Indicator::Red, Indicator::Grey);
    }
    setEmissionLS(on);
}

void RemoteControl::setEmissionPartial(bool on, bool partial_on)
{
    setEmissionPartialLS(on, partial_on);
}

void RemoteControl::setPowerLevelRC(unsigned short power)
{
    // A signal goes out only on a change, but the value is stored either way; e.g. 40 passed twice
    // emits once.
    if (power != m_powerLevel)
        emit powerChangedByRC(power);
    m_powerLevel = power;
}

void RemoteControl::setPowerLevelLS(unsigned short power)
{
    if (power != m_powerLevel)
        emit powerChangedByLS(power);
    m_powerLevel = power;
}

void RemoteControl::setCurrentLevelRC(unsigned short current)
{
    if (current != m_currentLevel)
        emit currentChangedByRC(current);
    m_currentLevel = current;
}

void RemoteControl::setCurrentLevelLS(unsigned short current)
{
    if (current != m_currentLevel)
        emit currentChangedByLS(current);
    m_currentLevel = current;
}
