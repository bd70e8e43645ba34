#include "talvexfs10remotecontrol.h"

#include "indicatorbutton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

IndicatorButton* makeLampButton(const QString& caption, Indicator::Color active, QWidget* parent)
{
    auto* button = new IndicatorButton(caption, IndicatorButton::Left, parent);
    button->setColors(active, Indicator::Grey);
    button->setButtonColor(Button::DarkGrey);
    return button;
}

// 0 off, 1 blinking between grey and blinkColor, anything else on in the active colour.
void applyLampState(IndicatorButton* button, int state, Indicator::Color blinkColor)
{
    if (state == 1) {
        button->setActive(false);
        button->setBlink(true, 500, blinkColor);
    } else {
        button->setBlink(false);
        button->setActive(state != 0);
    }
}

// How one state treats a button: its enabled state and its lamp may also be kept as they are.
enum Enable { Disabled, Enabled, KeepEnabled };
enum Lamp { Off = 0, Blink = 1, On = 2, KeepLamp = -1 };

struct Cell
{
    Enable enable;
    Lamp lamp;
};

struct StateRow
{
    Cell tuning; // Off here means auto-tuning off
    Cell output;
    Cell laserOn;
    Cell standby;
    Cell listen;
};

// Buttons and lamps for the laser states 0 to 8.
const StateRow kStates[] = {
    {{Disabled, Off}, {Disabled, Off}, {Disabled, Off}, {Disabled, Off}, {Disabled, Off}},
    {{Disabled, Off}, {Disabled, Off}, {Disabled, Off}, {Enabled, Off}, {Enabled, On}},
    {{Disabled, Off}, {Disabled, Off}, {Disabled, Off}, {Enabled, Blink}, {Enabled, Off}},
    {{Disabled, Off}, {Disabled, Off}, {Enabled, Off}, {Enabled, On}, {Enabled, Off}},
    {{Disabled, Off}, {Disabled, Off}, {Enabled, Blink}, {Enabled, Off}, {Enabled, Off}},
    {{Disabled, Off}, {Enabled, Off}, {Enabled, On}, {Enabled, Off}, {Enabled, Off}},
    {{Enabled, Off}, {Enabled, On}, {Enabled, On}, {Enabled, Off}, {Enabled, Off}},
    {{KeepEnabled, KeepLamp}, {Disabled, KeepLamp}, {Disabled, KeepLamp}, {Disabled, KeepLamp},
     {Disabled, KeepLamp}},
    {{Enabled, KeepLamp}, {Enabled, On}, {Enabled, On}, {Enabled, Off}, {Enabled, Off}},
};

void applyEnable(IndicatorButton* button, Enable enable)
{
    if (enable != KeepEnabled)
        button->setEnabled(enable == Enabled);
}

} // namespace

TalvexFS10RemoteControl::TalvexFS10RemoteControl(QWidget* parent)
    : QWidget(parent)
{
    m_tuning = makeLampButton(tr("Pulse stretcher\nAuto-Tuning"), Indicator::Red, this);
    m_outputEnable = makeLampButton(tr("Output\nenable"), Indicator::Red, this);
    m_laserOn = makeLampButton(tr("Laser On"), Indicator::Red, this);
    m_standby = makeLampButton(tr("Standby"), Indicator::Orange, this);
    m_listen = makeLampButton(tr("Listen"), Indicator::Green, this);

    m_outputEnable->button()->setToolTip(QStringLiteral("Toggle output on/off"));
    m_outputEnable->setEmissionButtonStatus(true);

    connect(m_tuning, &IndicatorButton::toggled, this,
            &TalvexFS10RemoteControl::tpsrOptimizationChanged);
    connect(m_outputEnable, &IndicatorButton::toggled, this,
            &TalvexFS10RemoteControl::outEnableChanged);
    connect(m_laserOn, &IndicatorButton::toggled, this, &TalvexFS10RemoteControl::laserOnClicked);
    connect(m_standby, &IndicatorButton::toggled, this, &TalvexFS10RemoteControl::standbyChanged);
    connect(m_listen, &IndicatorButton::toggled, this, &TalvexFS10RemoteControl::listenChanged);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tuning);
    column->addWidget(m_outputEnable);
    column->addWidget(m_laserOn);
    column->addWidget(m_standby);
    column->addWidget(m_listen);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addLayout(column);

    slotFSMStateChanged(0);
}

void TalvexFS10RemoteControl::setOutputEnableState(int state)
{
    applyLampState(m_outputEnable, state, Indicator::Red);
}

void TalvexFS10RemoteControl::setLaserOnState(int state)
{
    applyLampState(m_laserOn, state, Indicator::Red);
}

void TalvexFS10RemoteControl::setStandbyState(int state)
{
    applyLampState(m_standby, state, Indicator::Orange);
}

void TalvexFS10RemoteControl::setListenState(int state)
{
    applyLampState(m_listen, state, Indicator::Orange);
}

void TalvexFS10RemoteControl::slotTPSRbuttonState(int state)
{
    if (state == 1) {
        m_tuning->setActive(false);
        m_tuning->setBlink(true, 500, Indicator::Orange);
    } else {
        m_tuning->setBlink(false);
        m_tuning->setActive(state != 0);
    }
}

void TalvexFS10RemoteControl::slotFSMStateChanged(unsigned char state)
{
    m_laserState = state;
    if (state < sizeof(kStates) / sizeof(kStates[0])) {
        const StateRow& row = kStates[state];
        applyEnable(m_tuning, row.tuning.enable);
        if (row.tuning.lamp != KeepLamp)
            slotTPSRbuttonState(0);
        applyEnable(m_outputEnable, row.output.enable);
        if (row.output.lamp != KeepLamp)
            setOutputEnableState(row.output.lamp);
        applyEnable(m_laserOn, row.laserOn.enable);
        if (row.laserOn.lamp != KeepLamp)
            setLaserOnState(row.laserOn.lamp);
        applyEnable(m_standby, row.standby.enable);
        if (row.standby.lamp != KeepLamp)
            setStandbyState(row.standby.lamp);
        applyEnable(m_listen, row.listen.enable);
        if (row.listen.lamp != KeepLamp)
            setListenState(row.listen.lamp);
    }
    emit sigEmissionStateChanged(emissionState(state));
}

void TalvexFS10RemoteControl::laserOnClicked(bool on)
{
    if (!m_outputEnable->isHidden())
        emit laserOnChanged(on);
    else if (m_laserState <= 3)
        emit outEnableChanged(on);
    else
        emit standbyChanged(on);
}

void TalvexFS10RemoteControl::enableOutEnableButton(bool enable)
{
    m_outputEnable->setVisible(enable);
}

void TalvexFS10RemoteControl::slotTPSRbuttonView(bool isVisible)
{
    m_tuning->setVisible(isVisible);
}

void TalvexFS10RemoteControl::slotDWLSFeatureChanged(bool enabled)
{
    m_dwlsFeature = enabled;
    emit sigDWLSFeatureChanged(m_dwlsFeature);
}

void TalvexFS10RemoteControl::slotMeasuredPowerChanged(double measured, double maximum)
{
    m_measuredPower = measured;
    m_measuredPowerMaximum = maximum;
    emit sigMeasuredLaserPowerChanged(m_measuredPower, m_measuredPowerMaximum);
}

void TalvexFS10RemoteControl::slotSetpointLaserPowerChanged(double setpoint)
{
    m_setpoint = setpoint;
    emit sigSetpointLaserPowerChanged(m_setpoint);
}

void TalvexFS10RemoteControl::slotSetpointLaserPowerRangeChanged(double min, double max, int dec,
                                                                 QString unit)
{
    m_setpointMin = min;
    m_setpointMax = max;
    m_setpointDec = dec;
    m_setpointUnit = unit;
    emit sigSetpointLaserPowerRangeChanged(m_setpointMin, m_setpointMax, m_setpointDec,
                                           m_setpointUnit);
}
