/*
 * Builds the RI-20 Alpha laser view: a status column, a Control page of three tabs, the kit's
 * Ethernet, watchdog and clock pages, and a view-options page. User changes in the widgets reach
 * small relay slots that re-emit them as the view's signals, and device reads come back through
 * the set slots, which cache values and re-run a few rules. applyEnableRule enables controls from
 * the control and trigger modes, and applyOutputPowerRule compares seed frequency against
 * repetition rate. updatePulseInterval and updatePulseEnergy feed the emission diagrams. While a
 * rate or trigger slider handle is held, its live value drives the diagrams instead of the device
 * read.
 */
#include "talvexfs20alphaview.h"

#include "dropdownng.h"
#include "ethernetrelays.h"
#include "gridlineng.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "lineeditnumberng.h"
#include "pagewidgets.h"
#include "pulsesview.h"
#include "scalesliderng.h"
#include "subpulsesview.h"
#include "triggeractionview.h"
#include "verticallabel.h"
#include "verticalslider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A positive width fixes the label width and aligns it left; the default of -1 centres it. Every
// label gets the property type=label.
QLabel* typedLabel(const QString& text, int width = -1)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QStringLiteral("label"));
    if (width > 0) {
        label->setFixedWidth(width);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        label->setAlignment(Qt::AlignCenter);
    }
    return label;
}

// Setup for newSlider; the decimals fields set value precision, label decimals and label rounding
// separately.
struct SliderSetup
{
    const char* objectName;
    const char* title;
    ScaleSliderNG::ScaleType scale;
    double min;
    double max;
    int sliderDecimals;
    int inputDecimals; // -1: the input's own default
    int labelDecimals;
    int labelRounding;
};

// Builds a vertical slider from a setup. The range is set with its third argument true, and the
// label width is fixed at 5 digits. When disabled, the handle is hidden and the input shows --;
// the unit label is always hidden.
VerticalSlider* newSlider(const SliderSetup& setup)
{
    auto* slider = new VerticalSlider(setup.scale, false);
    slider->setObjectName(QLatin1String(setup.objectName));
    slider->title->setText(QLatin1String(setup.title));
    slider->setRange(setup.min, setup.max, true);
    slider->slider->setValuePrecision(setup.sliderDecimals);
    if (setup.inputDecimals >= 0)
        slider->input->setValuePrecision(setup.inputDecimals);
    slider->slider->setLabelDecimalDigits(setup.labelDecimals);
    slider->slider->setLabelDigits(5);
    slider->slider->setLabelRoundingDigits(setup.labelRounding);
    slider->slider->setHideHandleOnDisable(true);
    slider->input->setDisabledContent(QStringLiteral("--"));
    slider->unitLabel->hide();
    return slider;
}

} // namespace

TalvexFS20AlphaView::TalvexFS20AlphaView(QWidget* parent)
    : MainView(parent)
{
    setTinyHeader(tr("Talvex RI-20AOM\n"));
    createStatusColumn();

    controlTabs = new QTabWidget();
    controlTabs->setObjectName(QStringLiteral("controlTabs"));
    controlTabs->setProperty("flat", true);
    controlTabs->tabBar()->setProperty("flat", true);
    // The Control page is added before all other pages, so setControlPage(0) at the end of the
    // constructor shows it.
    controlTabs->insertTab(0, createMainControlTab(), QStringLiteral("Main control"));
    controlTabs->insertTab(1, createStretcherTab(), QStringLiteral("Pulse stretcher"));
    controlTabs->insertTab(2, createSynchronisationTab(), QStringLiteral("Synchronisation"));
    addControlPage(QStringLiteral("Control"), controlTabs);

    // The kit's settings pages; their checks refuse what does not fit a register.
    ethernetPage = new LaserEthernetPage();
    ethernetPage->setObjectName(QStringLiteral("ethernetPage"));
    EthernetRelays::connectPage(ethernetPage, this, &TalvexFS20AlphaView::newIPAssignmentType,
                                &TalvexFS20AlphaView::newHostnameValue, &TalvexFS20AlphaView::newSystemIpValue,
                                &TalvexFS20AlphaView::newSystemPortValue, &TalvexFS20AlphaView::newSubnetIpValue,
                                &TalvexFS20AlphaView::newGatewayIpValue);
    addControlPage(tr("Ethernet"), ethernetPage);
    watchdogPage = new LaserWatchdogPage();
    watchdogPage->setObjectName(QStringLiteral("watchdogPage"));
    // SIGNAL-to-SIGNAL connections forward the page's changes unchanged as this view's own
    // signals.
    connect(watchdogPage, SIGNAL(watchdogChanged(int)), this, SIGNAL(watchdogChanged(int)));
    connect(watchdogPage, SIGNAL(watchdogTimeoutChanged(int)), this, SIGNAL(watchdogTimeoutChanged(int)));
    addControlPage(tr("Watchdog"), watchdogPage);
    clockPage = new LaserClockPage();
    clockPage->setObjectName(QStringLiteral("clockPage"));
    connect(clockPage, SIGNAL(clockButtonClicked()), this, SIGNAL(clockButtonClicked()));
    addControlPage(tr("Clock"), clockPage);
    addControlPage(QStringLiteral("View"), createViewPage());

    // Rates and percentages start at 0, so applyOutputPowerRule leaves the output-power slider
    // disabled (0 > 0 is false) until a seed frequency above the repetition rate is set.
    outPwrLevelPercent = 0;
    seedFrequency = 0;
    powerPercent = 0;
    repRate = 0;
    // At start, the amplifier output, modulator temperature and both humidity rows are hidden, and
    // the rest are shown.
    setSystemInfoView(true);
    setBooster1PumpCurrentView(true);
    setBooster2PumpCurrentView(true);
    setAmplifierOutputPowerView(false);
    setSystemOutputPowerView(true);
    setPeakOutputPowerView(true);
    setPump1TemperatureView(true);
    setPump2TemperatureView(true);
    setModulatorTemperatureView(false);
    setCageHumidityView(false);
    setHousingHumidityView(false);
    setControlPage(0);
}

TalvexFS20AlphaView::~TalvexFS20AlphaView() = default;

QWidget* TalvexFS20AlphaView::createMainControlTab()
{
    controlModeDropDown = new DropDownNG();
    controlModeDropDown->setObjectName(QStringLiteral("controlModeDropDown"));
    // Drop-down indices are the mode values: control 0 Internal and 1 External; trigger 0 Gated, 1
    // Trigger button and 2 Trigger Input port. applyEnableRule and the extension's
    // external-trigger flag, which is 1 only for index 2, rely on this order.
    controlModeDropDown->addItems({QStringLiteral("Internal"), QStringLiteral("External")});
    triggerModeDropDown = new DropDownNG();
    triggerModeDropDown->setObjectName(QStringLiteral("triggerModeDropDown"));
    triggerModeDropDown->addItems(
        {QStringLiteral("Gated"), QStringLiteral("Trigger button"), QStringLiteral("Trigger Input port")});
    triggerModeDropDown->setDisabledIndex(0);
    gateDropDown = new DropDownNG();
    gateDropDown->setObjectName(QStringLiteral("gateDropDown"));
    gateDropDown->addItems({QStringLiteral("Off"), QStringLiteral("On")});
    gateDropDown->setDisabledIndex(1);
    // Index changes go through relay slots that emit the extension-facing signals with the index
    // unchanged.
    connect(controlModeDropDown, SIGNAL(sigCurrentIndexChanged(int)), this, SLOT(newControlMode(int)));
    connect(triggerModeDropDown, SIGNAL(sigCurrentIndexChanged(int)), this, SLOT(newTriggerMode(int)));
    connect(gateDropDown, SIGNAL(sigCurrentIndexChanged(int)), this, SLOT(newGateState(int)));

    // Booster power runs from 0 to 100 percent with one decimal; the extension writes it in
    // tenths.
    powerSlider = newSlider({"powerSlider", "Booster power %", ScaleSliderNG::Linear, 0, 100, 1, -1, 1, 1});
    // Square scale from 0.005 to 50 kHz with three decimals; the 0.005 kHz minimum reaches the
    // extension as 5 Hz.
    repRateSlider = newSlider({"repRateSlider", "Repetition Rate kHz", ScaleSliderNG::Square, 0.005, 50, 3, 3, 1, 1});
    outPwrSlider =
        newSlider({"outPwrSlider", "Output AOM power level %", ScaleSliderNG::Linear, 0, 100, 1, 1, 1, 1});
    // Whole counts from 1 to 16383, within the extension's 16-bit bound of 65535.
    triggerSlider = newSlider({"triggerSlider", "Pulses per trigger", ScaleSliderNG::Square, 1, 16383, 0, 0, 0, 0});
    burstSlider = new VerticalSlider(ScaleSliderNG::LinearSteps, false);
    burstSlider->setObjectName(QStringLiteral("burstSlider"));
    burstSlider->title->setText(QStringLiteral("Sub-pulses per burst"));
    burstSlider->unitLabel->hide();
    QList<double> burstSteps;
    for (int n = 1; n <= 15; ++n)
        burstSteps.append(n);
    // The burst slider snaps to the fifteen whole steps 1 to 15, and its input accepts the same
    // range.
    burstSlider->slider->setSteps(burstSteps);
    burstSlider->input->setValuePrecision(0);
    burstSlider->input->setRange(1, 15, false);

    connect(powerSlider, SIGNAL(valueChanged(double)), this, SLOT(newPowerSliderValue(double)));
    connect(repRateSlider, SIGNAL(valueChanged(double)), this, SLOT(newRepRateSliderValue(double)));
    // Each slider's valueChanged on the widget sends to the device. The rate, trigger and burst
    // sliders also connect valueChanging0 on the inner slider, which only refreshes the diagrams
    // while dragging; power and output power have no live hook.
    connect(repRateSlider->slider, SIGNAL(valueChanging0(double)), this, SLOT(repRateSliderChanging(double)));
    connect(outPwrSlider, SIGNAL(valueChanged(double)), this, SLOT(newOutPwrSliderValue(double)));
    connect(triggerSlider, SIGNAL(valueChanged(double)), this, SLOT(newTriggerSliderValue(double)));
    connect(triggerSlider->slider, SIGNAL(valueChanging0(double)), this, SLOT(triggerSliderChanging(double)));
    connect(burstSlider, SIGNAL(valueChanged(double)), this, SLOT(newBurstSliderValue(double)));
    connect(burstSlider->slider, SIGNAL(valueChanging0(double)), this, SLOT(burstSliderChanging(double)));
    // The burst slider and the sub-pulse diagram stay hidden for the life of the view.
    burstSlider->hide();

    triggerActionView = new TriggerActionView();
    triggerActionView->setObjectName(QStringLiteral("triggerActionView"));
    pulsesView = new PulsesView();
    pulsesView->setObjectName(QStringLiteral("pulsesView"));
    subPulsesView = new SubPulsesView();
    subPulsesView->setObjectName(QStringLiteral("subPulsesView"));
    subPulsesView->hide();

    // Mode grid: captions, a bracket of lines, the three drop-downs.
    auto* modes = new QGridLayout();
    // Modes grid: row 0 holds the captions, row 1 the line bracket and row 2 the drop-downs at
    // columns 0, 2 and 6. Empty typed labels fill the other cells of rows 0 and 2.
    modes->setSpacing(0);
    modes->setContentsMargins(20, 10, 0, 0);
    for (int column : {0, 2, 4, 5})
        modes->setColumnStretch(column, 1);
    modes->addWidget(typedLabel(QStringLiteral("Power Control")), 0, 0);
    modes->addWidget(typedLabel(QStringLiteral("Trigger")), 0, 2);
    modes->addWidget(typedLabel(QStringLiteral("Gate")), 0, 6);
    for (int column : {1, 3, 4, 5, 7, 8})
        modes->addWidget(typedLabel(QString()), 0, column);
    modes->addWidget(new GridLineNG(GridLineNG::CornerRightBottom), 1, 0);
    for (int column : {1, 3, 4, 5, 7})
        modes->addWidget(new GridLineNG(GridLineNG::Horizontal), 1, column);
    for (int column : {2, 6})
        modes->addWidget(new GridLineNG(GridLineNG::HorizontalBranchDown), 1, column);
    // The fixed-width caption in column 8 closes the bracket drawn across row 1.
    modes->addWidget(typedLabel(QStringLiteral(" Modes"), 65), 1, 8);
    modes->addWidget(controlModeDropDown, 2, 0, Qt::AlignCenter);
    modes->addWidget(triggerModeDropDown, 2, 2, Qt::AlignCenter);
    modes->addWidget(gateDropDown, 2, 6, Qt::AlignCenter);
    for (int column : {1, 3, 4, 5, 7, 8})
        modes->addWidget(typedLabel(QString()), 2, column);

    // Slider grid: a bracket of lines over the sliders, the "Power" caption and a bracket under them.
    auto* sliders = new QGridLayout();
    sliders->setSpacing(0);
    sliders->setContentsMargins(0, 0, 0, 0);
    // Sliders grid: row 1 branches down over columns 1 and 2 with a corner at 0, and row 2 holds
    // the sliders. Row 3 puts Power under column 0 and a bracket across columns 1 to 3.
    for (int column = 0; column <= 3; ++column)
        sliders->setColumnStretch(column, 1);
    sliders->addWidget(typedLabel(QString()), 0, 0, 1, 4);
    sliders->addWidget(new GridLineNG(GridLineNG::CornerRightBottom), 1, 0);
    for (int column : {1, 2})
        sliders->addWidget(new GridLineNG(GridLineNG::HorizontalBranchDown), 1, column);
    for (int column : {3, 4, 5})
        sliders->addWidget(new GridLineNG(GridLineNG::Horizontal), 1, column);
    sliders->addWidget(typedLabel(QStringLiteral(" Input"), 65), 1, 6);
    int column = 0;
    // The sliders take columns 0 to 4 in this order; the hidden burst slider still occupies column
    // 4.
    for (VerticalSlider* slider : {powerSlider, repRateSlider, outPwrSlider, triggerSlider, burstSlider})
        sliders->addWidget(slider, 2, column++, Qt::AlignCenter);
    sliders->addWidget(typedLabel(QString()), 2, 5);
    sliders->addWidget(typedLabel(QString()), 2, 6);
    auto* powerCaption = new QGridLayout();
    powerCaption->setContentsMargins(0, 0, 0, 0);
    powerCaption->setSpacing(0);
    powerCaption->addWidget(typedLabel(QStringLiteral("Power")), 1, 0);
    sliders->addLayout(powerCaption, 3, 0);
    auto* bracket = new QGridLayout();
    bracket->setContentsMargins(0, 0, 0, 0);
    bracket->setSpacing(0);
    bracket->addWidget(new GridLineNG(GridLineNG::HorizontalBranchUpLeftEdge), 0, 0);
    bracket->addWidget(new GridLineNG(GridLineNG::Horizontal), 0, 1);
    bracket->addWidget(new GridLineNG(GridLineNG::HorizontalBranchUpRightEdge), 0, 2);
    sliders->addLayout(bracket, 3, 1, 1, 3);

    auto* left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addLayout(modes);
    left->addLayout(sliders);

    auto* diagrams = new QVBoxLayout();
    diagrams->setContentsMargins(0, 10, 0, 10);
    diagrams->addWidget(typedLabel(QStringLiteral("Emission")));
    diagrams->addWidget(triggerActionView);
    diagrams->addWidget(pulsesView);
    diagrams->addWidget(subPulsesView);
    diagrams->addStretch(1);
    auto* right = new QVBoxLayout();
    right->addLayout(diagrams);

    auto* tab = new QWidget();
    tab->setObjectName(QStringLiteral("mainControlTab"));
    auto* layout = new QHBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left);
    layout->addLayout(right);
    // The diagrams below the modes and sliders where the page is too narrow for both side by side.
    PageWidgets::besideOrBelow(tab, layout);
    return tab;
}

// ---- Rules ------------------------------------------------------------------------------------

void TalvexFS20AlphaView::applyEnableRule()
{
    // Three cases: control 1 disables the power and trigger controls, control 0 with trigger 0
    // enables power only, and control 0 with trigger 1 or 2 enables both. Any other pair returns
    // without touching a widget.
    bool power = false;
    bool trigger = false;
    if (controlMode == 1) {
        power = false;
        trigger = false;
    } else if (controlMode == 0 && triggerMode == 0) {
        power = true;
        trigger = false;
    } else if (controlMode == 0 && (triggerMode == 1 || triggerMode == 2)) {
        power = true;
        trigger = true;
    } else {
        return;
    }
    // Repetition rate and trigger mode stay enabled in every handled case. applyOutputPowerRule
    // also sets the output-power slider, so whichever rule ran last decides its state.
    powerSlider->setEnabled(power);
    repRateSlider->setEnabled(true);
    triggerSlider->setEnabled(trigger);
    burstSlider->setEnabled(trigger);
    triggerModeDropDown->setEnabled(true);
    outPwrSlider->setEnabled(power);
}

void TalvexFS20AlphaView::applyOutputPowerRule()
{
    // Example: a seed of 80 kHz against 50 kHz enables it; equal values or a zero seed disable it.
    outPwrSlider->setEnabled(seedFrequency > repRate);
}

void TalvexFS20AlphaView::updatePulseInterval()
{
    // A rate of 0 has no period: the diagrams get 0.
    const double interval = repRate > 0 ? std::floor(1000.0 / repRate + 0.5) : 0.0;
    // The period in microseconds from kHz, rounded half up: 12.5 kHz gives 80, and 3 kHz gives
    // 333.33 and so 333.
    triggerActionView->setPulseInterval(interval);
    pulsesView->setPulseInterval(interval);
}

void TalvexFS20AlphaView::updatePulseEnergy()
{
    // Either input at 0 shows zero energy and avoids dividing by zero.
    if (stage2PowerLevel == 0 || pulsePickerRepRate == 0) {
        pulsesView->setPulseEnergy(0);
        subPulsesView->setSubPulseEnergy(0);
        return;
    }
    // stage2PowerLevel is the raw level over 100, and pulsePickerRepRate is in kHz: level 500 at
    // 50000 Hz gives 5 × 1000 / 50 = 100. In burst mode 1 with 4 sub-pulses, each gets 25;
    // otherwise sub-pulse energy equals pulse energy.
    const double energy = stage2PowerLevel * 1000.0 / pulsePickerRepRate;
    pulsesView->setPulseEnergy(energy);
    subPulsesView->setSubPulseEnergy(burstMode == 1 && pulsesPerBurst != 0 ? energy / pulsesPerBurst : energy);
}

// ---- Value slots ------------------------------------------------------------------------------

void TalvexFS20AlphaView::setAddress(int address)
{
    // The header shows only the address as a number.
    setHeader(QString::number(address));
}

void TalvexFS20AlphaView::setControlMode(int mode)
{
    controlMode = mode;
    controlModeDropDown->setCurrentIndex(mode);
    applyEnableRule();
}

void TalvexFS20AlphaView::setTriggerMode(int mode)
{
    triggerMode = mode;
    triggerModeDropDown->setCurrentIndex(mode);
    applyEnableRule();
}

void TalvexFS20AlphaView::setBurstMode(int mode)
{
    burstMode = mode;
    // applyEnableRule does not read burstMode; the new mode only affects sub-pulse energy at the
    // next updatePulseEnergy call.
    applyEnableRule();
}

void TalvexFS20AlphaView::setGateState(int state)
{
    gateState = state;
    gateDropDown->setCurrentIndex(state);
    // Gate state is cached and shown but does not enter applyEnableRule.
    applyEnableRule();
}

void TalvexFS20AlphaView::setPowerPercent(double percent)
{
    powerPercent = percent;
    powerSlider->setValue(percent);
}

void TalvexFS20AlphaView::setPowerRangePercent(double min, double max, bool ignoreValueChanges)
{
    powerSlider->setRange(min, max, ignoreValueChanges);
}

void TalvexFS20AlphaView::setRepRate(double kHz)
{
    repRateSlider->setValue(kHz);
    // While the user holds the handle, the diagrams and the output slider's enabling follow it;
    // the slider keeps the read and reports it should the hold end without a change.
    if (repRateSlider->slider->isHeld())
        return;
    // Only an unheld read reaches here. It caches the rate, then refreshes interval, energy and
    // output-power enabling, each of which needs the new repRate.
    repRate = kHz;
    updatePulseInterval();
    updatePulseEnergy();
    applyOutputPowerRule();
}

void TalvexFS20AlphaView::setRepRateRange(double min, double max, bool ignoreValueChanges)
{
    repRateSlider->setRange(min, max, ignoreValueChanges);
}

void TalvexFS20AlphaView::setOutPwrLevelPercent(double percent)
{
    outPwrLevelPercent = percent;
    outPwrSlider->setValue(percent);
}

void TalvexFS20AlphaView::setOutPwrLevelRangePercent(double min, double max, bool ignoreValueChanges)
{
    outPwrSlider->setRange(min, max, ignoreValueChanges);
}

void TalvexFS20AlphaView::setSeedFrequency(double kHz)
{
    seedFrequency = kHz;
    applyOutputPowerRule();
}

void TalvexFS20AlphaView::setPulsesPerTrigger(double count)
{
    pulsesPerTrigger = count;
    triggerSlider->setValue(count);
    if (!triggerSlider->slider->isHeld()) // the diagram follows the held handle
        triggerActionView->setPulseCount(int(count));
}

void TalvexFS20AlphaView::setPulsesPerTriggerRange(double min, double max, bool ignoreValueChanges)
{
    triggerSlider->setRange(min, max, ignoreValueChanges);
}

void TalvexFS20AlphaView::setPulsesPerBurst(double count)
{
    pulsesPerBurst = count;
    burstSlider->setValue(count);
    // int() truncates, so 2.6 gives 2, whereas burstSliderChanging rounds it to 3.
    subPulsesView->setSubPulseCount(int(count));
    updatePulseEnergy();
}

void TalvexFS20AlphaView::setPulsesPerBurstRange(double min, double max, bool ignoreValueChanges)
{
    burstSlider->setRange(min, max, ignoreValueChanges);
}

void TalvexFS20AlphaView::setPulsePickerAOM1RepRateHz(double hertz)
{
    // Converts hertz to kHz; zero or negative becomes 0, which makes updatePulseEnergy show zero.
    pulsePickerRepRate = hertz > 0 ? hertz / 1000.0 : 0.0;
    updatePulseEnergy();
}

void TalvexFS20AlphaView::setBoosterStage2PwrLevel(double level)
{
    // Raw level over 100; zero or negative becomes 0, which again gives zero energy.
    stage2PowerLevel = level > 0 ? level / 100.0 : 0.0;
    updatePulseEnergy();
}

// ---- Relays -----------------------------------------------------------------------------------

void TalvexFS20AlphaView::newControlMode(int index) { emit controlModeChanged(index); }
// Relays pass widget values on unchanged; range checks and unit conversion happen in the
// extension's handlers.
void TalvexFS20AlphaView::newTriggerMode(int index) { emit triggerModeChanged(index); }
void TalvexFS20AlphaView::newBurstMode(int index) { emit burstModeChanged(index); }
void TalvexFS20AlphaView::newGateState(int index) { emit gateStateChanged(index); }
void TalvexFS20AlphaView::newPowerSliderValue(double value) { emit powerPercentChanged(value); }
void TalvexFS20AlphaView::newOutPwrSliderValue(double value) { emit outPwrPercentChanged(value); }
void TalvexFS20AlphaView::newTriggerSliderValue(double count) { emit pulsesPerTriggerChanged(count); }

void TalvexFS20AlphaView::repRateSliderChanging(double kHz)
{
    // Live drag: refreshes the diagrams and output-power enabling without sending anything to the
    // device.
    repRate = kHz;
    updatePulseInterval();
    updatePulseEnergy();
    applyOutputPowerRule();
}

void TalvexFS20AlphaView::newRepRateSliderValue(double kHz)
{
    // Released value: the same refresh, then the kHz value goes to the extension, which writes
    // whole hertz.
    repRateSliderChanging(kHz);
    emit repRateChanged(kHz);
}

void TalvexFS20AlphaView::triggerSliderChanging(double count)
{
    // int() truncates the live count, so 7.9 shows 7.
    triggerActionView->setPulseCount(int(count));
}

void TalvexFS20AlphaView::burstSliderChanging(double count)
{
    // Rounds half up: 3.5 shows 4, and 2.4 shows 2.
    subPulsesView->setSubPulseCount(int(std::floor(count + 0.5)));
}

void TalvexFS20AlphaView::newBurstSliderValue(double count)
{
    burstSliderChanging(count);
    // The raw double is emitted; the extension truncates it before writing.
    emit subPulsesPerBurstChanged(count);
}
