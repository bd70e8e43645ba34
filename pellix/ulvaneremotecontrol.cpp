#include "ulvaneremotecontrol.h"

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

enum Lamp { Off = 0, Blink = 1, On = 2 };

struct StateRow
{
    bool outputEnabled;
    Lamp output;
    bool laserOnEnabled;
    Lamp laserOn;
    bool standbyEnabled;
    Lamp standby;
    bool listenEnabled;
    Lamp listen;
};

// Buttons and lamps for the laser states 0 to 6.
const StateRow kStates[] = {
    {false, Off, false, Off, false, Off, false, Off},
    {false, Off, false, Off, true, Off, true, On},
    {false, Off, false, Off, true, Blink, true, Off},
    {false, Off, true, Off, true, On, true, Off},
    {false, Off, true, Blink, true, Off, true, Off},
    {true, Off, true, On, true, Off, true, Off},
    {true, On, true, On, true, Off, true, Off},
};

} // namespace

UlvaneRemoteControl::UlvaneRemoteControl(QWidget* parent)
    : QWidget(parent)
{
    m_outputEnable = makeLampButton(tr("Output\nenable"), Indicator::Red, this);
    m_laserOn = makeLampButton(tr("Laser On"), Indicator::Red, this);
    m_standby = makeLampButton(tr("Standby"), Indicator::Orange, this);
    m_listen = makeLampButton(tr("Listen"), Indicator::Green, this);

    m_outputEnable->button()->setToolTip(QStringLiteral("Toggle output on/off"));
    m_outputEnable->setEmissionButtonStatus(true);

    connect(m_outputEnable, &IndicatorButton::toggled, this, &UlvaneRemoteControl::outEnableChanged);
    connect(m_laserOn, &IndicatorButton::toggled, this, &UlvaneRemoteControl::laserOnClicked);
    connect(m_standby, &IndicatorButton::toggled, this, &UlvaneRemoteControl::standbyChanged);
    connect(m_listen, &IndicatorButton::toggled, this, &UlvaneRemoteControl::listenChanged);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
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

void UlvaneRemoteControl::setOutputEnableState(int state)
{
    applyLampState(m_outputEnable, state, Indicator::Red);
}

void UlvaneRemoteControl::setLaserOnState(int state)
{
    applyLampState(m_laserOn, state, Indicator::Red);
}

void UlvaneRemoteControl::setStandbyState(int state)
{
    applyLampState(m_standby, state, Indicator::Orange);
}

void UlvaneRemoteControl::setListenState(int state)
{
    applyLampState(m_listen, state, Indicator::Orange);
}

void UlvaneRemoteControl::slotFSMStateChanged(unsigned char state)
{
    m_laserState = state;
    if (state < sizeof(kStates) / sizeof(kStates[0])) {
        const StateRow& row = kStates[state];
        m_outputEnable->setEnabled(row.outputEnabled);
        setOutputEnableState(row.output);
        m_laserOn->setEnabled(row.laserOnEnabled);
        setLaserOnState(row.laserOn);
        m_standby->setEnabled(row.standbyEnabled);
        setStandbyState(row.standby);
        m_listen->setEnabled(row.listenEnabled);
        setListenState(row.listen);
    }
    emit sigEmissionStateChanged(state == 6);
}

void UlvaneRemoteControl::slotDWLSFeatureChanged(bool enabled)
{
    m_dwlsFeature = enabled;
    emit sigDWLSFeatureChanged(m_dwlsFeature);
}

void UlvaneRemoteControl::slotDWLSSetpointsChanged(double setpointIR, double setpointSHG,
                                                   double setpointTHG, double setpointFHG)
{
    m_setpointIR = setpointIR;
    m_setpointSHG = setpointSHG;
    m_setpointTHG = setpointTHG;
    m_setpointFHG = setpointFHG;
    emit sigDWLSSetpointsChanged(m_setpointIR, m_setpointSHG, m_setpointTHG, m_setpointFHG);
}

void UlvaneRemoteControl::slotDynamicWavelengthChanged(unsigned char wavelength)
{
    m_dynamicWavelength = wavelength;
    emit sigDynamicWavelengthChanged(m_dynamicWavelength);
}

void UlvaneRemoteControl::slotMeasuredPowerChanged(double measured, double maximum)
{
    m_measuredPower = measured;
    m_measuredPowerMaximum = maximum;
    emit sigMeasuredLaserPowerChanged(m_measuredPower, m_measuredPowerMaximum);
}

void UlvaneRemoteControl::slotSetpointLaserPowerChanged(double setpoint)
{
    m_setpoint = setpoint;
    emit sigSetpointLaserPowerChanged(m_setpoint);
}

void UlvaneRemoteControl::slotSetpointLaserPowerRangeChanged(double min, double max, int dec,
                                                             QString unit)
{
    m_setpointMin = min;
    m_setpointMax = max;
    m_setpointDec = dec;
    m_setpointUnit = unit;
    emit sigSetpointLaserPowerRangeChanged(m_setpointMin, m_setpointMax, m_setpointDec,
                                           m_setpointUnit);
}

void UlvaneRemoteControl::slotWriteDWLSFeature(bool enabled)
{
    m_dwlsFeature = enabled;
    emit sigWriteDWLSFeature(enabled);
}

void UlvaneRemoteControl::slotWriteDWLSSetpoints()
{
    emit sigWriteDWLSSetpoints();
}

void UlvaneRemoteControl::slotWriteDynamicWavelength(unsigned char wavelength)
{
    m_dynamicWavelength = wavelength;
    emit sigWriteDynamicWavelength(wavelength);
}

void UlvaneRemoteControl::slotWriteLaserPowerSetpoint(double setpoint)
{
    m_setpoint = setpoint;
    emit sigWriteLaserPowerSetpoint(setpoint);
}

void UlvaneRemoteControl::laserOnClicked(bool on)
{
    // With the output-enable button hidden, the laser-on button alone switches between
    // standby and output.
    if (m_outputEnable->isHidden() && m_laserState > 3)
        emit standbyChanged(on);
    else
        emit outEnableChanged(on);
}

void UlvaneRemoteControl::enableOutEnableButton(bool enable)
{
    m_outputEnable->setVisible(enable);
}
