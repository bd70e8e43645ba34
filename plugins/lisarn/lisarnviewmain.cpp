/*
 * Builds the main panel of the view and keeps its wavelength, power and script controls in step
 * with each other and with the device. Centre with bandwidth and the lower/upper edges of
 * rangeSlider are two forms of one setting. Dragging any of them recomputes the others and redraws
 * the filter in the chart. A committed change emits sigWavelengthBandwidthPowerChanged with all
 * three values. Device reads come in through the set… methods with the sliders' signals blocked,
 * so they are not sent back. A wavelength read that arrives while the user holds a handle is
 * parked in heldCenter/heldBandwidth until the hold ends. buildMainPanel must run before any
 * setter, because the setters use the widgets it creates.
 */
#include "lisarnview.h"

#include "fluorophorelist.h"
#include "fluorophoremanager.h"
#include "lisarndatahandler.h"
#include "lisarnplaybutton.h"
#include "sequencelistwidget.h"

#include <comboboxng.h>
#include <containerwidget.h>
#include <horizontalslider.h>
#include <rangedinputsliderng.h>
#include <scalesliderng.h>
#include <sliderhold.h>
#include <verticalslider.h>
#include <wavelengthchart.h>

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// A default, empty alignment leaves the label's own alignment as it is; the "type" property is set
// as Latin-1 text.
QLabel* styledLabel(const QString& text, const char* type, Qt::Alignment alignment = Qt::Alignment())
{
    auto* label = new QLabel(text);
    label->setProperty("type", QString::fromLatin1(type));
    if (alignment)
        label->setAlignment(alignment);
    return label;
}

// A title label centred in a margin-free column.
QBoxLayout* centredTitle(const QString& text)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(styledLabel(text, "title"), 0, Qt::AlignHCenter);
    return layout;
}

// Wraps a layout in a new parentless widget; setLayout makes the widget own the layout.
QWidget* panelOf(QBoxLayout* layout)
{
    auto* panel = new QWidget;
    panel->setLayout(layout);
    return panel;
}

// One entry of the power mode combo: its item text and the tooltip shown for that item.
struct PowerMode
{
    const char* text;
    const char* toolTip;
};

// Order is meaningful: an entry's position is its combo index, which sigPowerConfigChanged emits
// and setPowerConfig selects, and each tooltip starts with that number. Index 0 is hidden and
// disabled in buildPowerPanel.
const PowerMode kPowerModes[] = {
    {"Manual", "0: Power output is controlled by the ND filter alone."},
    {"Maximum", "1: ND filter turns to maximum open position\nPower setpoint is ignored."},
    {"Passive", "2: Module makes a \"best guess\" for the ND filter position."},
    {"Active", "3: Module makes active feedback adjustments, until power is correct."},
    {"Continuous", "4: Modules makes continuous ND filter adjustments, whenever necessary."},
};

} // namespace

// The panels are built first because every connection below needs the sliders, buttons and combo
// they create. The "changing" signals give live recalculation while dragging; the "changed"
// signals all meet in one commit handler.
void LisarnView::buildMainPanel(QBoxLayout* upperLeft, QBoxLayout* upperRight, QBoxLayout* lowerLeft,
                                QBoxLayout* lowerRight)
{
    wavelengthPanel = buildWavelengthPanel();
    scriptPanel = buildScriptPanel();
    chartPanel = buildChartPanel();
    powerPanel = buildPowerPanel();

    upperLeft->addWidget(wavelengthPanel);
    upperRight->addWidget(scriptPanel);
    lowerLeft->addWidget(chartPanel);
    lowerRight->addWidget(powerPanel);

    connect(centerSlider, &HorizontalSlider::valueChanging, this, &LisarnView::priCenterChanging);
    connect(centerSlider, &HorizontalSlider::valueChanged, this, &LisarnView::priCenterBandwidthPowerChanged);
    connect(bandwidthSlider, &HorizontalSlider::valueChanging, this, &LisarnView::priBandwidthChanging);
    connect(bandwidthSlider, &HorizontalSlider::valueChanged, this, &LisarnView::priCenterBandwidthPowerChanged);
    connect(rangeSlider, &RangedInputSliderNG::startValueChanging, this, &LisarnView::priStartChanging);
    connect(rangeSlider, &RangedInputSliderNG::stopValueChanging, this, &LisarnView::priStopChanging);
    connect(rangeSlider, &RangedInputSliderNG::startValueChanged, this, &LisarnView::priCenterBandwidthPowerChanged);
    connect(rangeSlider, &RangedInputSliderNG::stopValueChanged, this, &LisarnView::priCenterBandwidthPowerChanged);
    connect(powerSlider, &VerticalSlider::valueChanging, this, &LisarnView::priPowerChanging);
    connect(powerSlider, &VerticalSlider::valueChanged, this, &LisarnView::priCenterBandwidthPowerChanged);
    // After the sliders' own reports of the hold's end: a read held meanwhile is shown last.
    for (ScaleSliderNG* handles : {centerSlider->slider, bandwidthSlider->slider, rangeHandles()}) {
        // rangeHandles can return null, and that entry is then skipped. Only the last callback of
        // the set is given; it passes its flag on to wavelengthHoldEnded.
        if (handles)
            handles->hold()->follow(this, -1, {{}, {}, {}, [this](bool taken) { wavelengthHoldEnded(taken); }});
    }
    if (ScaleSliderNG* edges = rangeHandles()) {
        // A release that moved both edges (one pushed the other along) reports each of them at once:
        // the setting goes out in one write.
        edges->hold()->follow(this, -1, {{}, {}, {}, [this](bool taken) {
            // Only a taken hold opens the window that lets through just one edge commit.
            if (!taken)
                return;
            edgeReleaseOpen = true;
            edgeReleaseSent = false;
            // The zero-delay timer fires after the current event is fully handled. Both edge
            // reports delivered during this release therefore see the window open, and
            // priCenterBandwidthPowerChanged lets only the first one through.
            QTimer::singleShot(0, this, [this] { edgeReleaseOpen = false; });
        }});
    }
    // The lambdas capture bank by value, so each button reports its own bank index. The three maps
    // are filled for every bank by buildScriptPanel.
    for (int bank = 0; bank < MAXBANKS; ++bank) {
        connect(editButtons.value(bank), &QPushButton::pressed, this, [this, bank] { priEditButtonClicked(bank); });
        connect(runButtons.value(bank), &QPushButton::pressed, this, [this, bank] { priExecButtonClicked(bank); });
        connect(stopButtons.value(bank), &QPushButton::pressed, this, [this, bank] { priStopButtonClicked(bank); });
    }
    // QOverload picks the int form of currentIndexChanged. The index is forwarded unchanged as the
    // mode number. The combo was already set to index 0 during building, before this connection
    // existed, so no mode is emitted at start.
    connect(powerModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LisarnView::sigPowerConfigChanged, Qt::DirectConnection);
}

QWidget* LisarnView::buildWavelengthPanel()
{
    auto* titleLayout = new QVBoxLayout;
    titleLayout->setContentsMargins(25, 0, 25, 0);
    titleLayout->addWidget(styledLabel(tr("Wavelength"), "title"));

    // A 25-pixel indented linear slider in nm with one decimal; labelDigits for its scale.
    auto wavelengthSlider = [](const QString& toolTip, const QString& title, int labelDigits) {
        auto* slider = new HorizontalSlider(25, ScaleSliderNG::Linear);
        slider->setToolTip(toolTip);
        slider->setValuePrecision(1);
        slider->setLabelDecimalDigits(labelDigits);
        slider->setLabelRoundingDigits(labelDigits);
        slider->title->setText(title);
        slider->unitLabel->setText(tr("nm"));
        return slider;
    };
    // The centre scale shows whole nanometres and the bandwidth scale one decimal; both hold
    // values to 0.1 nm.
    centerSlider = wavelengthSlider(QStringLiteral("Use this slider to set the center wavelength"), tr("Center"), 0);
    bandwidthSlider = wavelengthSlider(QStringLiteral("Use this slider to set the bandwidth"), tr("Bandwidth"), 1);

    // Lower and upper edges of the band, indented and rounded like the two sliders above so the
    // three line up.
    rangeSlider = new RangedInputSliderNG(25);
    rangeSlider->setDarkBackground(true);
    rangeSlider->setStartText(tr("Lower"));
    rangeSlider->setStopText(tr("Upper"));
    rangeSlider->setUnitText(QStringLiteral("nm"));
    rangeSlider->setPrecision(1);
    rangeSlider->setLabelDecimalDigits(0);
    rangeSlider->setLabelRoundingDigits(0);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(titleLayout);
    layout->addWidget(centerSlider);
    layout->addWidget(bandwidthSlider);
    layout->addWidget(rangeSlider);
    return panelOf(layout);
}

// Each bank gets one row. Column 0 holds the edit button, column 1 the 1-based bank number, and
// column 2 the run and stop buttons in the same cell. The stop button is hidden;
// setScriptExecButtonStatus swaps which of the two shows. Every button starts disabled until a
// status call enables it.
QWidget* LisarnView::buildScriptPanel()
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    for (int bank = 0; bank < MAXBANKS; ++bank) {
        auto* edit = new QPushButton;
        edit->setToolTip(QStringLiteral("Edit script"));
        edit->setEnabled(false);
        edit->setProperty("type", QStringLiteral("script-editbutton"));

        auto* run = new LisarnPlayButton(false, nullptr);
        run->setToolTip(QStringLiteral("Run script"));
        run->setEnabled(false);
        auto* stop = new LisarnPlayButton(true, nullptr);
        stop->setToolTip(QStringLiteral("Stop script"));
        stop->setEnabled(false);
        stop->hide();

        grid->addWidget(edit, bank, 0);
        grid->addWidget(styledLabel(QString::number(bank + 1), "label", Qt::AlignHCenter), bank, 1, Qt::AlignVCenter);
        grid->addWidget(run, bank, 2);
        grid->addWidget(stop, bank, 2);
        editButtons.insert(bank, edit);
        runButtons.insert(bank, run);
        stopButtons.insert(bank, stop);
    }
    // The spacer row takes the spare height through its stretch, so the bank rows stay packed at
    // the top. Row 9 lies below the bank rows only while MAXBANKS is at most 9.
    grid->addItem(new QSpacerItem(10, 10), 9, 0, 1, 3);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(9, 3);

    auto* banks = new QWidget;
    banks->setProperty("widget-color", QStringLiteral("light-grey"));
    banks->setLayout(grid);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(centredTitle(tr("Script")));
    layout->addWidget(banks);
    return panelOf(layout);
}

QWidget* LisarnView::buildChartPanel()
{
    // The list works on dataHandler's data and the settings group. Its add, update and delete
    // signals are handled here, while a change of import folder is passed straight out.
    fluorophoreList = new FluorophoreList(settingsGroup, dataHandler.data(), QString(), nullptr);
    connect(fluorophoreList, &FluorophoreList::sigImportFolderChanged, this,
            &LisarnView::sigFluorophoreImportFolderChanged);
    connect(fluorophoreList, &FluorophoreList::sigFluorophoreAdded, this, &LisarnView::priFluorophoreAdded);
    connect(fluorophoreList, &FluorophoreList::sigFluorophoreUpdated, this, &LisarnView::priFluorophoreUpdated);
    connect(fluorophoreList, &FluorophoreList::sigFluorophoreDeleted, this, &LisarnView::priFluorophoreDeleted);

    wavelengthChart = new WavelengthChart(0, nullptr);
    // Narrower than the chart's own minimum, so that the power column beside it stays in sight
    // on a page about 760 px wide (a 1366 px screen beside a Device Selector fitted to its rows);
    // wider pages give it all the room it wants.
    wavelengthChart->setMinimumWidth(560);
    connect(wavelengthChart, &WavelengthChart::sigSpectrometerVisibilityChanged, this,
            &LisarnView::sigSpectrometerVisibilityChanged);
    connect(wavelengthChart, &WavelengthChart::sigFluorophoreVisibilityStateChanged, this,
            &LisarnView::sigFluorophoreVisibilityStateChanged);
    connect(wavelengthChart, &WavelengthChart::sigChartSaveFilterTypeChanged, this,
            &LisarnView::sigChartSaveFilterTypeChanged);
    connect(wavelengthChart, &WavelengthChart::sigChartSaveFoldernameChanged, this,
            &LisarnView::sigChartSaveFoldernameChanged);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fluorophoreList);
    layout->addWidget(wavelengthChart);
    return panelOf(layout);
}

// The slider starts at 0–100 until setPowerRange supplies the device's limits.
QWidget* LisarnView::buildPowerPanel()
{
    powerSlider = new VerticalSlider(ScaleSliderNG::Linear, true);
    powerSlider->setMaxLabels(2);
    // Microwatts are the finest step a setpoint in mW needs (as the chart's setpoint text).
    powerSlider->setValuePrecision(3);
    powerSlider->setLabelDecimalDigits(3);
    powerSlider->setLabelRoundingDigits(3);
    // The digit count on the inner scale slider is set apart from the outer label settings.
    powerSlider->slider->setLabelDigits(7);
    powerSlider->title->setText(tr("Power setpoint"));
    powerSlider->title->setAlignment(Qt::AlignCenter);
    powerSlider->unitLabel->setText(tr("mW"));
    powerSlider->setRange(0, 100);

    powerModeCombo = new ComboBoxNG;
    powerModeCombo->setProperty("type", QStringLiteral("text"));
    powerModeCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    powerModeCombo->setFocusPolicy(Qt::StrongFocus);
    // count() - 1 is the item just added, so each tooltip lands on its own mode.
    for (const PowerMode& mode : kPowerModes) {
        powerModeCombo->addItem(QString::fromLatin1(mode.text));
        powerModeCombo->setItemToolTip(powerModeCombo->count() - 1, QString::fromLatin1(mode.toolTip));
    }
    powerModeCombo->setRelayItemToolTip(true);
    // Manual can't be picked by the user but starts as the current item. setPowerConfig shows it
    // only when the device reports it.
    powerModeCombo->setItemVisible(0, false);
    powerModeCombo->setItemEnabled(0, false);
    powerModeCombo->setCurrentIndex(0);
    powerModeCombo->refreshToolTip();

    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(10, 0, 10, 10);
    modeRow->addWidget(styledLabel(QStringLiteral("Mode:"), "text"));
    modeRow->addWidget(powerModeCombo, 1, Qt::AlignLeft);

    auto* containerLayout = new QVBoxLayout;
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(powerSlider);
    // The stretch factor gives the mode row most of the spare height under the slider.
    containerLayout->addLayout(modeRow, 4);
    auto* container = new ContainerWidget;
    container->setDarkBackground(true);
    container->setLayout(containerLayout);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(centredTitle(tr("Power")));
    layout->addWidget(container);
    return panelOf(layout);
}

// Draws the filter from the values the sliders hold. Power is multiplied by powerScale from
// setFilterPowerRange: with a scale of 0.5, a setpoint of 10 is drawn at 5.
void LisarnView::showFilterInChart()
{
    wavelengthChart->setWavelengthBandwidthPower(centerSlider->slider->value0(), bandwidthSlider->slider->value0(),
                                                 powerSlider->slider->value0() * powerScale);
}

// The centre is read back from the slider rather than taken from the argument. With c = 550 and b
// = 20, the edges become 540 and 560.
void LisarnView::priCenterChanging(double value)
{
    Q_UNUSED(value)
    const double c = centerSlider->slider->value0();
    const double b = bandwidthSlider->slider->value0();
    rangeSlider->setStartValue(c - b / 2);
    rangeSlider->setStopValue(c + b / 2);
    showFilterInChart();
}

// Here the dragged bandwidth is used directly, while the centre comes from its slider. For c = 550
// and a bandwidth of 30, the edges are 535 and 565.
void LisarnView::priBandwidthChanging(double value)
{
    const double c = centerSlider->slider->value0();
    rangeSlider->setStartValue(c - value / 2);
    rangeSlider->setStopValue(c + value / 2);
    showFilterInChart();
}

// The upper edge stays fixed. With upper 560 and lower dragged to 530, the bandwidth is 30 and the
// centre 545. The centre uses the bandwidth the slider actually kept, so it stays consistent with
// that value.
void LisarnView::priStartChanging(double value)
{
    const double upper = rangeSlider->stopValue();
    bandwidthSlider->setValue(upper - value);
    centerSlider->setValue(upper - bandwidthSlider->slider->value0() / 2);
    showFilterInChart();
}

// Mirror of priStartChanging with the lower edge fixed. With lower 540 and upper dragged to 570,
// the bandwidth is 30 and the centre 555.
void LisarnView::priStopChanging(double value)
{
    const double lower = rangeSlider->startValue();
    bandwidthSlider->setValue(value - lower);
    centerSlider->setValue(lower + bandwidthSlider->slider->value0() / 2);
    showFilterInChart();
}

// Dragging power only redraws the chart; nothing is sent until the commit.
void LisarnView::priPowerChanging(double value)
{
    wavelengthChart->setWavelengthBandwidthPower(centerSlider->slider->value0(), bandwidthSlider->slider->value0(),
                                                 value * powerScale);
}

// Each commit, whichever control made it, sends all three current values. Power is sent unscaled.
// Inside an edge-release window only the first rangeSlider commit is sent; centre and bandwidth
// commits always pass.
void LisarnView::priCenterBandwidthPowerChanged(double value)
{
    Q_UNUSED(value)
    if (edgeReleaseOpen && sender() == rangeSlider) {
        if (edgeReleaseSent)
            return;
        edgeReleaseSent = true;
    }
    emit sigWavelengthBandwidthPowerChanged(centerSlider->slider->value0(), bandwidthSlider->slider->value0(),
                                            powerSlider->slider->value0());
}

void LisarnView::priEditButtonClicked(int bankId)
{
    // The script panel goes along with the bank index in the signal.
    emit sigScriptEditButtonClicked(bankId, scriptPanel);
}

// Run and stop share one signal; the flag is false to run and true to stop.
void LisarnView::priExecButtonClicked(int bankId)
{
    emit sigScriptExecuteButtonClicked(bankId, false);
}

void LisarnView::priStopButtonClicked(int bankId)
{
    emit sigScriptExecuteButtonClicked(bankId, true);
}

ScaleSliderNG* LisarnView::rangeHandles() const
{
    // The panel's own slider; the pop-up sliders of its inputs lie deeper.
    return rangeSlider->findChild<ScaleSliderNG*>(QString(), Qt::FindDirectChildrenOnly);
}

// The range entry may be null, and then only the centre and bandwidth holds count.
bool LisarnView::wavelengthHeld() const
{
    const ScaleSliderNG* range = rangeHandles();
    return centerSlider->slider->isHeld() || bandwidthSlider->slider->isHeld() || (range && range->isHeld());
}

// Each set is done under its own blocker, so showing a read never emits a change that would go
// back to the device. The edges are then derived from the values the sliders kept, which keeps a
// clamped read self-consistent.
void LisarnView::showWavelengthRead(double center, double bandwidth)
{
    {
        const QSignalBlocker blockCenter(centerSlider);
        centerSlider->setValue(center);
    }
    {
        const QSignalBlocker blockBandwidth(bandwidthSlider);
        bandwidthSlider->setValue(bandwidth);
    }
    const double c = centerSlider->slider->value0();
    const double b = bandwidthSlider->slider->value0();
    {
        const QSignalBlocker blockRange(rangeSlider);
        rangeSlider->setStartValue(c - b / 2);
        rangeSlider->setStopValue(c + b / 2);
    }
    showFilterInChart();
    // The sequence list gets the same values, with power taken from the slider.
    sequenceListWidget->setWavelengthBandwidthPower(c, b, powerSlider->slider->value0());
}

void LisarnView::wavelengthHoldEnded(bool taken)
{
    // Does nothing unless a read was parked during the hold. The flag is cleared first, so the
    // parked values are used at most once.
    if (!wavelengthReadHeld)
        return;
    wavelengthReadHeld = false;
    // Taken, the user's setting goes to the device, whose answer follows; otherwise the device's
    // setting read during the hold is the one in force.
    if (!taken)
        showWavelengthRead(heldCenter, heldBandwidth);
}

void LisarnView::setWavelengthBandwidthPower(double center, double bandwidth, double power)
{
    {
        // Power is not part of the held wavelength setting, so a power read is applied at once
        // even during a hold.
        const QSignalBlocker blockPower(powerSlider);
        powerSlider->setValue(power);
    }
    if (wavelengthHeld()) {
        // Centre, bandwidth and edges are one setting: while the user holds a handle of it, the
        // handle and what follows it stay as dragged, and the release sends what they show. The
        // read is shown when the hold ends without a change.
        wavelengthReadHeld = true;
        // A later read during the same hold overwrites these values, so only the newest read is
        // shown at the end.
        heldCenter = center;
        heldBandwidth = bandwidth;
        // The chart keeps showing the dragged values, while the sequence list gets the device's
        // read.
        showFilterInChart();
        sequenceListWidget->setWavelengthBandwidthPower(center, bandwidth, powerSlider->slider->value0());
        return;
    }
    showWavelengthRead(center, bandwidth);
}

// The centre slider and both range edges share the wavelength limits, and the chart and sequence
// list get them too. The bandwidth slider keeps its own limits.
void LisarnView::setWavelengthRange(double min, double max)
{
    {
        const QSignalBlocker blockCenter(centerSlider);
        centerSlider->setRange(min, max, true);
    }
    {
        const QSignalBlocker blockRange(rangeSlider);
        rangeSlider->setRange(min, max, true);
    }
    wavelengthChart->setWavelengthRange(min, max);
    sequenceListWidget->setWavelengthRange(min, max);
}

// The bandwidth limits also go to rangeSlider through setDoubleRange.
void LisarnView::setBandwidthRange(double min, double max)
{
    {
        const QSignalBlocker blockBandwidth(bandwidthSlider);
        bandwidthSlider->setRange(min, max, true);
    }
    {
        const QSignalBlocker blockRange(rangeSlider);
        rangeSlider->setDoubleRange(min, max, true);
    }
    sequenceListWidget->setBandwidthRange(min, max);
}

// The unit type is ignored here; wavelength and bandwidth are only passed on to the sequence list.
void LisarnView::setPowerRange(double min, double max, Converter::pwrType powerType, double wavelength,
                               double bandwidth)
{
    Q_UNUSED(powerType)
    {
        const QSignalBlocker blockPower(powerSlider);
        powerSlider->setRange(min, max, true);
    }
    sequenceListWidget->setPowerRange(min, max, wavelength, bandwidth);
}

// Only moves the slider; the chart is not redrawn here.
void LisarnView::setSetpointPowerValue(double value)
{
    const QSignalBlocker blockPower(powerSlider);
    powerSlider->setValue(value);
}

// Blocked so that showing the device's mode does not emit sigPowerConfigChanged. Manual becomes
// visible only while it is the reported mode, and it stays disabled.
void LisarnView::setPowerConfig(int index)
{
    const QSignalBlocker blockMode(powerModeCombo);
    powerModeCombo->setItemVisible(0, index == 0);
    powerModeCombo->setCurrentIndex(index);
    powerModeCombo->refreshToolTip();
}

void LisarnView::setTotalPower(double power, Converter::pwrType powerType)
{
    wavelengthChart->setTotalPower(power, powerType);
}

// The scale is stored for later filter drawings; nothing is redrawn now.
void LisarnView::setFilterPowerRange(double min, double max, Converter::pwrType powerType, double scale)
{
    powerScale = scale;
    wavelengthChart->setFilterPowerRange(min, max, powerType);
}

void LisarnView::setSpectrumPowerRange(double min, double max, Converter::pwrType powerType)
{
    wavelengthChart->setSpectrumPowerRange(min, max, powerType);
}

void LisarnView::setSpectrometerVisibility(bool visible)
{
    wavelengthChart->setSpectrometerVisibility(visible);
}

void LisarnView::setFluorophoreVisibilityState(bool showExcitation, bool showEmission, bool dynamicEmission)
{
    wavelengthChart->setFluorophoreVisibilityState(showExcitation, showEmission, dynamicEmission);
}

void LisarnView::setChartSaveFilterType(QString filter)
{
    wavelengthChart->setChartSaveFilterType(filter);
}

void LisarnView::setChartSaveFoldername(QString folder)
{
    wavelengthChart->setChartSaveFoldername(folder);
}

void LisarnView::setScriptEditButtonStatus(int bankId, bool enabled, QString tooltip)
{
    // An unknown bank gives a null button and the call is ignored.
    QPushButton* edit = editButtons.value(bankId);
    if (!edit)
        return;
    edit->setEnabled(enabled);
    edit->setToolTip(tooltip);
}

// Run and stop share one cell. While running the stop button shows, otherwise the run button
// shows, and both get the same checked, enabled and tooltip state.
void LisarnView::setScriptExecButtonStatus(int bankId, bool enabled, bool checked, bool running, QString tooltip)
{
    auto apply = [&](LisarnPlayButton* button, bool shown) {
        if (!button)
            return;
        button->setChecked(checked);
        button->setEnabled(enabled);
        button->setToolTip(tooltip);
        button->setVisible(shown);
    };
    apply(runButtons.value(bankId), !running);
    apply(stopButtons.value(bankId), running);
}

void LisarnView::setScriptExecutionStatus(int bankId, int lineNmb, eRunnerState state, QString stateStr,
                                          QString errorStr)
{
    // Any state other than the two stopped ones counts as running. The flag must be set before
    // refreshControlLock reads it.
    scriptRunning = state != StateStopped && state != StateStoppedError;
    showScriptRunState(bankId, lineNmb, state, stateStr, errorStr);
    refreshControlLock();
    sequenceListWidget->setScriptExecutionStatus(bankId, lineNmb, state, stateStr, errorStr);
}

void LisarnView::setDiagnosticStatus(bool testRunning, bool calibrationRunning, bool starting)
{
    selfTestRunning = testRunning;
    this->calibrationRunning = calibrationRunning;
    refreshControlLock();
    // The view switches to the diagnostics page only when a test or calibration is starting and
    // the operating mode page is accessible.
    if ((testRunning || calibrationRunning) && starting && getSettingsPageAccess(OperatingModePage))
        setControlPage(DiagnosticsPage);
}
