/*
 * Stores the laser values reported into the panel and re-emits each one, and builds and drives the
 * four lamp buttons of a laser run by a state machine. The slots write the fields that the
 * header's accessors return, then emit. The lamp helpers build IndicatorButtons with fixed
 * colours, and StateButtons maps a laser state through the kStates table to each button's enabled
 * flag and lamp. setLampState turns a lamp value into IndicatorButton calls.
 */
#include "laseroperatingpanel.h"

#include "indicatorbutton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The values match setLampState's states, so a row's Lamp passes straight through the int
// parameters.
enum Lamp { Off = 0, Blink = 1, On = 2 };

// One row per laser state: for each of the four buttons, whether it is enabled and what its lamp
// shows.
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

// Only the set-point maximum is set here; every other value keeps its zero default until the first
// report.
LaserOperatingPanel::LaserOperatingPanel(double setpointMax, QWidget* parent)
    : QWidget(parent)
    , m_setpointMax(setpointMax)
{
}

void LaserOperatingPanel::slotDWLSFeatureChanged(bool enabled)
{
    m_dwlsFeature = enabled;
    emit sigDWLSFeatureChanged(m_dwlsFeature);
}

void LaserOperatingPanel::slotMeasuredPowerChanged(double measured, double maximum)
{
    m_measuredPower = measured;
    m_measuredPowerMaximum = maximum;
    emit sigMeasuredLaserPowerChanged(m_measuredPower, m_measuredPowerMaximum);
}

void LaserOperatingPanel::slotSetpointLaserPowerChanged(double setpoint)
{
    m_setpoint = setpoint;
    emit sigSetpointLaserPowerChanged(m_setpoint);
}

void LaserOperatingPanel::slotSetpointLaserPowerRangeChanged(double min, double max, int dec,
                                                             QString unit)
{
    // Stored as given: a minimum above the maximum is neither swapped nor checked here.
    m_setpointMin = min;
    m_setpointMax = max;
    m_setpointDec = dec;
    m_setpointUnit = unit;
    emit sigSetpointLaserPowerRangeChanged(m_setpointMin, m_setpointMax, m_setpointDec,
                                           m_setpointUnit);
}

IndicatorButton* LaserOperatingPanel::createLampButton(const QString& caption,
                                                       Indicator::Color active)
{
    // Parented to the panel, which owns it; it is placed in a layout only by placeInColumn.
    auto* button = new IndicatorButton(caption, IndicatorButton::Left, this);
    button->setColors(active, Indicator::Grey);
    button->setButtonColor(Button::DarkGrey);
    return button;
}

IndicatorButton* LaserOperatingPanel::createEmissionButton(const QString& caption,
                                                           const QString& toolTip)
{
    IndicatorButton* button = createLampButton(caption, Indicator::Red);
    button->setEmissionButtonStatus(true);
    button->button()->setToolTip(toolTip);
    return button;
}

LaserOperatingPanel::StateButtons LaserOperatingPanel::createStateButtons()
{
    StateButtons buttons;
    buttons.outputEnable = createEmissionButton(tr("Output\nenable"),
                                                QStringLiteral("Toggle output on/off"));
    // Laser On is red like output enable; standby's on colour is orange and listen's green.
    buttons.laserOn = createLampButton(tr("Laser On"), Indicator::Red);
    buttons.standby = createLampButton(tr("Standby"), Indicator::Orange);
    buttons.listen = createLampButton(tr("Listen"), Indicator::Green);
    return buttons;
}

void LaserOperatingPanel::setLampState(IndicatorButton* button, int state,
                                       Indicator::Color blinkColor)
{
    // setActive goes through IndicatorButton's press hold, while setBlink reaches the lamp
    // directly. During a press of this button, the blink starts at once but the off state waits
    // for the press to end.
    if (state == 1) {
        button->setActive(false);
        button->setBlink(true, 500, blinkColor);
    } else {
        // The blink is stopped first, so leaving state 1 ends the blink that state 1 started.
        button->setBlink(false);
        button->setActive(state != 0);
    }
}

void LaserOperatingPanel::placeInColumn(const QList<QWidget*>& widgets)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        column->addWidget(widget);

    // The horizontal layout takes the panel as parent and becomes its layout; the stretch ahead of
    // the column pushes the column to the right edge.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addLayout(column);
}

void LaserOperatingPanel::StateButtons::setOutputEnableState(int state) const
{
    setLampState(outputEnable, state, Indicator::Red);
}

void LaserOperatingPanel::StateButtons::setLaserOnState(int state) const
{
    setLampState(laserOn, state, Indicator::Red);
}

void LaserOperatingPanel::StateButtons::setStandbyState(int state) const
{
    setLampState(standby, state, Indicator::Orange);
}

void LaserOperatingPanel::StateButtons::setListenState(int state) const
{
    // Listen's blink colour is orange, while its on colour set in createStateButtons is green.
    setLampState(listen, state, Indicator::Orange);
}

void LaserOperatingPanel::StateButtons::showLaserState(unsigned char state) const
{
    // States 7 and up leave every button as it is.
    if (state >= sizeof(kStates) / sizeof(kStates[0]))
        return;
    const StateRow& row = kStates[state];
    // Each button's enabled flag is set before its lamp. Disabling a pressed button cancels the
    // press through its event filter, so the lamp set next is shown rather than held. Example:
    // state 4 disables output enable and sets laserOn blinking red, with standby and listen off.
    outputEnable->setEnabled(row.outputEnabled);
    setOutputEnableState(row.output);
    laserOn->setEnabled(row.laserOnEnabled);
    setLaserOnState(row.laserOn);
    standby->setEnabled(row.standbyEnabled);
    setStandbyState(row.standby);
    listen->setEnabled(row.listenEnabled);
    setListenState(row.listen);
}

void LaserOperatingPanel::StateButtons::setEnabled(bool enable) const
{
    // IndicatorButton::setEnabled enables lamp and button together.
    for (IndicatorButton* button : {outputEnable, laserOn, standby, listen})
        button->setEnabled(enable);
}

// The order in which placeInColumn stacks them, top to bottom.
QList<QWidget*> LaserOperatingPanel::StateButtons::inColumnOrder() const
{
    return {outputEnable, laserOn, standby, listen};
}
