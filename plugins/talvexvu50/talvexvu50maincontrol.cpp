// The "Main control" tab of the VU-50 panel: control mode, trigger, burst, gate, output power
// level, repetition rate, pulses per trigger, sub-pulses per burst and Amp 4 drive current,
// beside the pulse timing diagram.
#include "talvexvu50view.h"

#include "button.h"
#include "combosliderunit.h"
#include "comboslider.h"
#include "combobox.h"
#include "controlcomponentcaptionandcombobox.h"
#include "controlcomponentcaptionandslider.h"
#include "controlcomponentcaptionsandvalues.h"
#include "indicatorbutton.h"
#include "pulsetimingdiagram.h"
#include "scaleslider.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

// Builds the main-control tab: each row's user signal goes to a new* slot that re-emits it, while
// the set* methods below push device values back into the same rows and the timing diagram. Every
// widget gets an object name, so findChild can locate it by name.
void TalvexVU50View::createMainControlTab(int index, QTabWidget* tabs)
{
    auto* grid = new ControlComponentCaptionsAndValues(this, 25);
    grid->setContentsMargins(10, 10, 10, 10);

    // Index 0 is Internal; updateOutPwrLevelEnabled allows the output power row only when
    // m_controlMode is 0.
    m_controlModeRow = grid->addCaptionAndComboBox("Power Control");
    m_controlModeRow->combo()->setObjectName(QStringLiteral("controlModeCombo"));
    m_controlModeRow->addItem("Internal", 0);
    m_controlModeRow->addItem("External", 1);
    connect(m_controlModeRow, &ControlComponentCaptionAndComboBox::signalIndexChanged, this,
            &TalvexVU50View::newControlMode);

    // Indices 0 to 2 map to the diagram's off, edge and level inputs in setTriggerMode; 0 also
    // hides the pulses-per-trigger row.
    m_triggerModeRow = grid->addCaptionAndComboBox("Trigger");
    m_triggerModeRow->combo()->setObjectName(QStringLiteral("triggerModeCombo"));
    m_triggerModeRow->addItem("Off", 0);
    m_triggerModeRow->addItem("Trigger button", 1);
    m_triggerModeRow->addItem("Trigger Input port", 2);
    connect(m_triggerModeRow, &ControlComponentCaptionAndComboBox::signalIndexChanged, this,
            &TalvexVU50View::newTriggerMode);

    m_burstModeRow = grid->addCaptionAndComboBox("Intra-pulse Burst");
    m_burstModeRow->combo()->setObjectName(QStringLiteral("burstModeCombo"));
    m_burstModeRow->addItem("Off", 0);
    m_burstModeRow->addItem("On", 1);
    connect(m_burstModeRow, &ControlComponentCaptionAndComboBox::signalIndexChanged, this,
            &TalvexVU50View::newBurstMode);

    m_gateStateRow = grid->addCaptionAndComboBox("Gate");
    m_gateStateRow->combo()->setObjectName(QStringLiteral("gateStateCombo"));
    m_gateStateRow->addItem("Off", 0);
    m_gateStateRow->addItem("On", 1);
    connect(m_gateStateRow, &ControlComponentCaptionAndComboBox::signalIndexChanged, this,
            &TalvexVU50View::newGateState);

    m_outPwrLevelRow = grid->addCaptionAndSlider("Output power level %", ScaleSlider::Linear, "%", 0, 100, 1);
    m_outPwrLevelRow->slider->setObjectName(QStringLiteral("outPwrLevelRow"));
    // Only valueChanged is connected here, so the power level has no drag preview in the diagram
    // or the enabling; the rate and count sliders below also follow valueChanging.
    connect(m_outPwrLevelRow->slider, &ComboSlider::valueChanged, this, &TalvexVU50View::newOutPwrSliderValue);

    // The logarithmic rate slider spans 0.005 to 50 kHz; while it moves, repRateSliderChanging
    // keeps the spacing label and the power enabling current without sending anything.
    m_repRateRow = grid->addCaptionAndSlider("Repetition Rate kHz", ScaleSlider::Logarithmic, "kHz", 0.005, 50, 3);
    m_repRateRow->slider->setObjectName(QStringLiteral("repRateRow"));
    connect(m_repRateRow->slider, &ComboSlider::valueChanging, this, &TalvexVU50View::repRateSliderChanging);
    connect(m_repRateRow->slider, &ComboSlider::valueChanged, this, &TalvexVU50View::newRepRateSliderValue);

    m_pulsesPerTriggerRow = grid->addCaptionAndSlider("Pulses per trigger", ScaleSlider::Logarithmic, "", 1, 16383, 0);
    m_pulsesPerTriggerRow->slider->setObjectName(QStringLiteral("pulsesPerTriggerRow"));
    // The slider is refreshed after the unit's scale mode changes, the same order the burst row
    // keeps after changing its step list.
    m_pulsesPerTriggerRow->unit->setTraditionalLogarithmicScale(true);
    m_pulsesPerTriggerRow->slider->updateSlider();
    connect(m_pulsesPerTriggerRow->slider, &ComboSlider::valueChanging, this, &TalvexVU50View::triggerSliderChanging);
    connect(m_pulsesPerTriggerRow->slider, &ComboSlider::valueChanged, this, &TalvexVU50View::newTriggerSliderValue);

    // The row's range starts at 0 but its step list holds only 1 to 15; setPulsesPerBurstRange
    // later replaces both range and list with the device's.
    m_subPulsesPerBurstRow = grid->addCaptionAndSlider("Sub-pulses per burst", ScaleSlider::Stepped, "", 0, 15, 0);
    m_subPulsesPerBurstRow->slider->setObjectName(QStringLiteral("subPulsesPerBurstRow"));
    QList<double> burstSteps;
    for (int n = 1; n <= 15; ++n)
        burstSteps << n;
    m_subPulsesPerBurstRow->unit->setStepList(burstSteps);
    m_subPulsesPerBurstRow->slider->updateSlider();
    // Hidden until updateSubPulsesRow finds burst mode On and the burst-mode row itself shown.
    m_subPulsesPerBurstRow->setVisible(false);
    connect(m_subPulsesPerBurstRow->slider, &ComboSlider::valueChanging, this, &TalvexVU50View::burstSliderChanging);
    connect(m_subPulsesPerBurstRow->slider, &ComboSlider::valueChanged, this, &TalvexVU50View::newBurstSliderValue);

    grid->addSpacer();

    m_amp4DriveCurrentRow = grid->addCaptionAndSlider("Amp 4 drive current %", ScaleSlider::Linear, "%", 0, 100, 1);
    m_amp4DriveCurrentRow->slider->setObjectName(QStringLiteral("amp4DriveCurrentRow"));
    m_amp4DriveCurrentRow->setVisible(false);
    connect(m_amp4DriveCurrentRow->slider, &ComboSlider::valueChanged, this, &TalvexVU50View::newPowerSliderValue);

    m_pulseTimingDiagram = new PulseTimingDiagram();
    m_pulseTimingDiagram->setObjectName(QStringLiteral("pulseTimingDiagram"));

    // controlsFree reads this button's active state, so while it is active every row that
    // updateControlsEnabled handles is disabled.
    m_alignmentButton = new IndicatorButton(tr("Alignment"), IndicatorButton::Left, this);
    m_alignmentButton->setObjectName(QStringLiteral("alignmentButton"));
    m_alignmentButton->setButtonSize(Button::NormalFat);
    m_alignmentButton->enableToggle(true);
    connect(m_alignmentButton, &IndicatorButton::toggled, this, &TalvexVU50View::slotButtonAlignmentClicked);
    m_factoryDefaultButton = new Button(tr("Factory default"));
    m_factoryDefaultButton->setObjectName(QStringLiteral("factoryDefaultButton"));
    m_factoryDefaultButton->setSize(Button::NormalFat);
    m_factoryDefaultButton->setMaximumWidth(200);
    m_factoryDefaultButton->setProperty("style", QStringLiteral("fat"));
    connect(m_factoryDefaultButton, &QPushButton::clicked, this, &TalvexVU50View::slotButtonFactoryDefaultClicked);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 12, 0);
    buttons->addWidget(m_alignmentButton);
    buttons->addWidget(m_factoryDefaultButton);
    auto* diagramColumn = new QVBoxLayout();
    diagramColumn->setContentsMargins(0, 10, 0, 10);
    diagramColumn->addWidget(m_pulseTimingDiagram);
    diagramColumn->addStretch(1);
    diagramColumn->addLayout(buttons);
    auto* outer = new QVBoxLayout();
    outer->addLayout(diagramColumn);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 against 0 gives any extra width to the control grid, not to the diagram column.
    top->addLayout(grid, 1);
    top->addLayout(outer, 0);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("mainControlTab"));
    page->setLayout(top);
    tabs->insertTab(index, page, QStringLiteral("Main control"));
    // Both frequencies start at 0: the enabling rules hold from the start.
    updateControlsEnabled();
}

namespace {

// Whether the user holds the handle of the slider: the diagram and the enabling follow the
// handle then, and the slider keeps a read back until the hold ends (reporting it when nothing
// was taken).
bool handleHeld(const ComboSlider* slider)
{
    // The first ScaleSlider child is taken as the handle; a slider without one counts as not held.
    const ScaleSlider* handle = slider->findChild<ScaleSlider*>();
    return handle && handle->isDragging();
}

} // namespace

bool TalvexVU50View::controlsFree() const
{
    return !m_alignmentButton->isActive();
}

// The output power, pulses-per-trigger and sub-pulses rows go through their helpers, which fold
// the free flag into their own conditions instead of taking it alone.
void TalvexVU50View::updateControlsEnabled()
{
    const bool free = controlsFree();
    m_controlModeRow->setEnabled(free);
    m_triggerModeRow->setEnabled(free);
    m_burstModeRow->setEnabled(free);
    m_gateStateRow->setEnabled(free);
    updateOutPwrLevelEnabled();
    m_repRateRow->setEnabled(free);
    m_amp4DriveCurrentRow->setEnabled(free);
    updatePulsesPerTriggerRow();
    updateSubPulsesRow();
}

void TalvexVU50View::updateOutPwrLevelEnabled()
{
    // The row needs internal mode, a seed frequency strictly above the rate and no alignment: seed
    // 40 with rate 50 disables it, and so does seed 50 with rate 50; with both at their start
    // value 0 it is disabled.
    m_outPwrLevelRow->setEnabled(m_controlMode == 0 && m_seedFrequency > m_repRate && controlsFree());
}

void TalvexVU50View::updatePulsesPerTriggerRow()
{
    m_pulsesPerTriggerRow->setVisible(m_triggerMode != 0);
    // Trigger mode 0 hides the row; during alignment it stays visible but disabled.
    m_pulsesPerTriggerRow->setEnabled(m_triggerMode != 0 && controlsFree());
}

void TalvexVU50View::updateSubPulsesRow()
{
    const bool shown = m_burstMode == 1 && m_burstModeVisible;
    m_subPulsesPerBurstRow->setVisible(shown);
    m_subPulsesPerBurstRow->setEnabled(shown && controlsFree());
}

// The spacing between two pulses in whole microseconds, written with one decimal. A rate of 0
// or less has no spacing: the label is empty.
void TalvexVU50View::updatePulseSpacingLabel(double repRate)
{
    QString text;
    if (repRate > 0.0) {
        // A rate in kHz gives the period in µs as 1000 / rate, rounded half up: a rate of 3 gives
        // 333.33, floor(333.83) is 333, shown as "333.0 µs"; 0.005 gives "200000.0 µs".
        const double spacing = std::floor(1000.0 / repRate + 0.5);
        text = QString::number(spacing, 'f', 1) + QStringLiteral(" \u00B5s");
    }
    m_pulseTimingDiagram->slotSystemPulseSpacingLabel(text);
}

void TalvexVU50View::setControlMode(int modes)
{
    // The mode is stored before updateControlsEnabled so the enabling reads the new value; the
    // trigger and burst setters keep the same order.
    m_controlMode = modes;
    m_controlModeRow->slotSetIndex(modes);
    updateControlsEnabled();
}

void TalvexVU50View::setTriggerMode(int modes)
{
    m_triggerMode = modes;
    m_triggerModeRow->slotSetIndex(modes);
    // The trigger button starts a burst (edge); the input port gates it (level).
    PulseTimingDiagram::Input input = PulseTimingDiagram::InputOff;
    if (modes == 1)
        input = PulseTimingDiagram::InputEdge;
    else if (modes == 2)
        input = PulseTimingDiagram::InputLevel;
    m_pulseTimingDiagram->slotSetTrigger(input);
    updateControlsEnabled();
}

void TalvexVU50View::setBurstMode(int modes)
{
    m_burstMode = modes;
    m_burstModeRow->slotSetIndex(modes);
    // Any index other than 0 shows the burst in the diagram.
    m_pulseTimingDiagram->slotSetBurstModeOn(modes != 0);
    updateControlsEnabled();
}

void TalvexVU50View::setGateState(int state)
{
    // The gate state is not stored: only the combo and the diagram take it, and no enabling rule
    // reads it.
    m_gateStateRow->slotSetIndex(state);
    m_pulseTimingDiagram->slotSetGate(state != 0 ? PulseTimingDiagram::InputLevel : PulseTimingDiagram::InputOff);
    updateControlsEnabled();
}

void TalvexVU50View::setPowerPercent(double value)
{
    m_amp4DriveCurrentRow->slider->setValue(value);
}

void TalvexVU50View::setPowerRangePercent(double min, double max, bool)
{
    // The trailing bool of each range setter here is ignored.
    m_amp4DriveCurrentRow->setRange(min, max);
}

void TalvexVU50View::setRepRate(double value)
{
    // The slider always takes the read back, but while its handle is held the stored rate, the
    // spacing label and the power enabling keep following the drag.
    m_repRateRow->slider->setValue(value);
    if (handleHeld(m_repRateRow->slider))
        return;
    m_repRate = value;
    updatePulseSpacingLabel(value);
    updateOutPwrLevelEnabled();
}

void TalvexVU50View::setRepRateRange(double min, double max, bool)
{
    m_repRateRow->setRange(min, max);
}

void TalvexVU50View::setOutPwrLevelPercent(double value)
{
    m_outPwrLevelRow->slider->setValue(value);
}

void TalvexVU50View::setOutPwrLevelRangePercent(double min, double max, bool)
{
    m_outPwrLevelRow->setRange(min, max);
}

void TalvexVU50View::setSeedFrequency(double seedFrequency)
{
    m_seedFrequency = seedFrequency;
    updateOutPwrLevelEnabled();
}

void TalvexVU50View::setPulsesPerTrigger(double value)
{
    m_pulsesPerTriggerRow->slider->setValue(value);
    // While the handle is held the diagram keeps the count being dragged; int() drops any
    // fraction, so 12.9 draws 12 pulses.
    if (!handleHeld(m_pulsesPerTriggerRow->slider))
        m_pulseTimingDiagram->slotSetMaxPulses(int(value));
}

void TalvexVU50View::setPulsesPerTriggerRange(double min, double max, bool)
{
    m_pulsesPerTriggerRow->setRange(min, max);
}

void TalvexVU50View::setPulsesPerBurst(double value)
{
    m_subPulsesPerBurstRow->slider->setValue(value);
    if (!handleHeld(m_subPulsesPerBurstRow->slider))
        m_pulseTimingDiagram->slotSetBurstPulseCount(int(value));
}

void TalvexVU50View::setPulsesPerBurstRange(double min, double max, bool)
{
    // Unlike the other range setters this goes to the unit, since the stepped slider also needs a
    // new step list.
    m_subPulsesPerBurstRow->unit->setRange(min, max);
    QList<double> steps;
    // Whole steps from min up to max: min 1, max 15 gives 1, 2, …, 15; min 0.5, max 3 gives 0.5,
    // 1.5, 2.5; min above max leaves the list empty.
    for (double step = min; step <= max; step += 1.0)
        steps << step;
    m_subPulsesPerBurstRow->unit->setStepList(steps);
    m_subPulsesPerBurstRow->slider->updateSlider();
}

void TalvexVU50View::setBurstModeVisible(bool visible)
{
    m_burstModeVisible = visible;
    // Hiding the burst-mode row also hides the sub-pulses row through updateSubPulsesRow, whatever
    // the burst mode.
    m_burstModeRow->setVisible(visible);
    updateSubPulsesRow();
}

void TalvexVU50View::setPulsePickerAOM1RepRateHz(double)
{
}

void TalvexVU50View::setBoosterStage2PwrLevel(double)
{
}

void TalvexVU50View::newControlMode(int index)
{
    emit controlModeChanged(index);
}

void TalvexVU50View::newTriggerMode(int index)
{
    emit triggerModeChanged(index);
}

void TalvexVU50View::newBurstMode(int index)
{
    // Unlike the other mode slots it records the choice at once, so the sub-pulses row shows or
    // hides without waiting for setBurstMode; the diagram still changes only there.
    emit burstModeChanged(index);
    m_burstMode = index;
    updateSubPulsesRow();
}

void TalvexVU50View::newGateState(int index)
{
    emit gateStateChanged(index);
}

void TalvexVU50View::newOutPwrSliderValue(double value)
{
    emit outPwrPercentChanged(value);
}

void TalvexVU50View::repRateSliderChanging(double value)
{
    // Drag preview: the stored rate, label and power enabling follow the handle, but nothing is
    // emitted until newRepRateSliderValue.
    m_repRate = value;
    updatePulseSpacingLabel(value);
    updateOutPwrLevelEnabled();
}

void TalvexVU50View::newRepRateSliderValue(double value)
{
    // The settled value takes the same local update first, then goes out through repRateChanged.
    repRateSliderChanging(value);
    emit repRateChanged(value);
}

void TalvexVU50View::triggerSliderChanging(double value)
{
    // Diagram-only preview while dragging; pulsesPerTriggerChanged is sent only by
    // newTriggerSliderValue.
    m_pulseTimingDiagram->slotSetMaxPulses(int(value));
}

void TalvexVU50View::newTriggerSliderValue(double value)
{
    m_pulseTimingDiagram->slotSetMaxPulses(int(value)); // the count sent, as the slider took it
    emit pulsesPerTriggerChanged(value);
}

void TalvexVU50View::burstSliderChanging(double value)
{
    // Same as the trigger preview: the diagram follows, and subPulsesPerBurstChanged waits for
    // newBurstSliderValue.
    m_pulseTimingDiagram->slotSetBurstPulseCount(int(value));
}

void TalvexVU50View::newBurstSliderValue(double value)
{
    m_pulseTimingDiagram->slotSetBurstPulseCount(int(value));
    emit subPulsesPerBurstChanged(value);
}

void TalvexVU50View::newPowerSliderValue(double value)
{
    emit powerPercentChanged(value);
}
