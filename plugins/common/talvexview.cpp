/*
 * Builds and drives the laser panel's widgets: a status column (interlock and status rows, then
 * the powerlock, system info and measurement panels) and the Control, Watchdog, Clock, Extern and
 * View pages, shaped by the TalvexEdition given to the constructor. The constructor builds the
 * status column first and the pages after it. The View page fills in the check-box pointers that
 * the view setters touch, so those setters can run only after it exists. Widget signals are either
 * forwarded as the view's own signals or sent through slots that keep state: the Setpoint structs
 * hold a value and a range per unit for the power and current sliders, and a bit mask records
 * which measurement rows are shown. The setters that the extension calls write that state and show
 * only what belongs to the current unit or operating mode.
 */
#include "talvexview.h"

#include "talvexedition.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// Builds a chooser with its items in the given order. That order matters, since item indexes are
// what the setters and signals pass around; for example, item 4 of the mode chooser is external
// powerlock. The "type" property carries the style name the caller passes in.
ComboBox* styledChooser(const QString& name, const char* type, const QStringList& items)
{
    auto* chooser = new ComboBox;
    chooser->setObjectName(name);
    chooser->setProperty("type", QLatin1String(type));
    for (const QString& item : items)
        chooser->addItem(item);
    return chooser;
}

// Creates a unit with its range and number of decimals and appends it to the scale. The unit is
// returned so the caller can set its scale type or step list afterwards.
ComboSliderUnit* addUnit(ComboSliderScale* scale, const QString& text, double min, double max, int precision)
{
    auto* unit = new ComboSliderUnit(text, min, max, precision);
    scale->addUnit(unit);
    return unit;
}

} // namespace

// Without an edition, the view uses the Talvex one.
TalvexView::TalvexView(QWidget* parent)
    : TalvexView(TalvexEdition::talvex(), parent)
{
}

TalvexView::TalvexView(const TalvexEdition& edition, QWidget* parent)
    : LaserPanelViewBase(parent)
    , m_edition(edition)
{
    setTinyHeader(edition.tinyHeader);

    // The status column is built first and the View page last. The View page assigns
    // m_powerlockBox, m_systemInfoBox and each measurement's box, and the view setters below call
    // setChecked on those boxes, so the setters must come after all the create calls.
    createStatusPanel();
    addControlPage(QStringLiteral("Control"), createControlPage());
    addControlPage(tr("Watchdog"), createWatchdogPage());
    addControlPage(tr("Clock"), createClockPage());
    addControlPage(QStringLiteral("Extern"), createExternPage());
    addControlPage(QStringLiteral("View"), createTalvexViewPage());

    // The mask starts clear, so each view setter below adds its own bit. The power monitor's view
    // is not set here, so its bit stays clear until setPowerMonitorView is called.
    m_measurementBits = 0;
    // Each of these calls also sets its box's check state. When that state actually changes, the
    // box's toggled signal runs the same setter again and emits the matching ...ViewChanged
    // signal.
    setPowerlockView(true);
    setSystemInfoView(true);
    setPumpCurrentView(true);
    setPumpTemperatureView(true);
    setReflectionView(true);
    setInputMonitorView(true);
    setRuntimeView(true);
    setServiceCounterView(true);

    // Editions without measurement boxes hide the check boxes of these four measurements. Their
    // rows stay as the view setters left them.
    if (!edition.measurementBoxes) {
        // Shown or hidden only as the shared options say.
        for (Measurement m : {PowerMonitor, Reflection, InputMonitor, ServiceCounter})
            m_measurements[m].box->setVisible(false);
    }

    // newOperationMode is called directly, so the Control page starts in the constant-power layout
    // without waiting for a chooser signal.
    setControlPage(0);
    newOperationMode(0);
}

TalvexView::~TalvexView() = default;

// ---- Building ---------------------------------------------------------------------------------

void TalvexView::createStatusPanel()
{
    QWidget* area = statusAreaWidget();

    // Interlock and status rows.
    auto* statusGrid = new QGridLayout;
    statusGrid->setContentsMargins(25, 0, 25, 25);
    statusGrid->setVerticalSpacing(10);
    // Column 0 takes all the extra width, which pushes the reset buttons and lamps in columns 1
    // and 2 to the right edge.
    statusGrid->setColumnStretch(0, 1);
    // The interlock reset only forwards its click as interlockResetClicked. The safe-mode reset
    // also opens the reset popup; see the connections at the end of this method.
    m_interlockReset = new Button(QStringLiteral("RESET"));
    m_interlockReset->setObjectName(QStringLiteral("interlockResetButton"));
    m_interlockReset->setSize(Button::Small);
    m_interlockReset->setColor(Button::DarkGrey);
    m_interlockIndicator = new Indicator;
    m_interlockIndicator->setObjectName(QStringLiteral("interlockIndicator"));
    m_safeModeReset = new Button(QStringLiteral("RESET"));
    m_safeModeReset->setObjectName(QStringLiteral("safeModeResetButton"));
    m_safeModeReset->setSize(Button::Small);
    m_safeModeReset->setColor(Button::DarkGrey);
    m_statusIndicator = new Indicator;
    m_statusIndicator->setObjectName(QStringLiteral("statusIndicator"));
    // The status text has a fixed height of 50 px and wraps words, so a two-line text such as
    // "Error on address a\nError code n" does not resize the column.
    m_statusText = styledLabel(QString(), "panel-text");
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    m_statusText->setFixedHeight(50);
    m_statusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusGrid->addWidget(styledLabel(tr("Interlock"), "panel-label"), 0, 0);
    statusGrid->addWidget(m_interlockReset, 0, 1, Qt::AlignRight);
    statusGrid->addWidget(m_interlockIndicator, 0, 2, Qt::AlignRight);
    statusGrid->addWidget(styledLabel(tr("Status"), "panel-label"), 1, 0);
    statusGrid->addWidget(m_safeModeReset, 1, 1, Qt::AlignRight);
    statusGrid->addWidget(m_statusIndicator, 1, 2, Qt::AlignRight);
    // Row 2 spans all three columns, so the status text gets the full width below both lamp rows.
    statusGrid->addWidget(m_statusText, 2, 0, 1, 3);
    // The interlock row keeps its height while its button is hidden.
    statusGrid->setRowMinimumHeight(0, m_interlockReset->height());

    // Powerlock panel.
    m_powerlockPanel = new QWidget;
    m_powerlockPanel->setObjectName(QStringLiteral("powerlockPanel"));
    auto* powerlockGrid = new QGridLayout(m_powerlockPanel);
    powerlockGrid->setContentsMargins(25, 0, 25, 25);
    powerlockGrid->setVerticalSpacing(10);
    powerlockGrid->setColumnStretch(0, 1);
    m_powerlockIndicator = new Indicator;
    m_powerlockIndicator->setObjectName(QStringLiteral("powerlockIndicator"));
    powerlockGrid->addWidget(styledLabel(tr("Powerlock"), "panel-label"), 0, 0);
    powerlockGrid->addWidget(m_powerlockIndicator, 0, 1, Qt::AlignRight);
    // valueRow stores the row's value label in m_extFeedback, which is why the object name can
    // only be set afterwards. The same holds for the serial number and firmware labels below.
    powerlockGrid->addWidget(valueRow(tr("Extern feedback:"), &m_extFeedback), 1, 0, 1, 2);
    m_extFeedback->setObjectName(QStringLiteral("extFeedbackValue"));

    // System information.
    m_systemInfoPanel = new QWidget;
    m_systemInfoPanel->setObjectName(QStringLiteral("systemInfoPanel"));
    auto* infoLayout = new QVBoxLayout(m_systemInfoPanel);
    infoLayout->setContentsMargins(25, 0, 25, 25);
    infoLayout->setSpacing(5);
    infoLayout->addWidget(styledLabel(tr("System info"), "panel-label"));
    infoLayout->addWidget(valueRow(tr("Serial number:"), &m_serialNumber));
    infoLayout->addWidget(valueRow(tr("Firmware version:"), &m_firmwareVersion));
    m_serialNumber->setObjectName(QStringLiteral("serialNumberValue"));
    m_firmwareVersion->setObjectName(QStringLiteral("firmwareVersionValue"));

    // Measurements.
    m_measurementsPanel = new QWidget;
    m_measurementsPanel->setObjectName(QStringLiteral("measurementsPanel"));
    auto* measureLayout = new QVBoxLayout(m_measurementsPanel);
    measureLayout->setContentsMargins(25, 0, 25, 25);
    measureLayout->addWidget(styledLabel(tr("Measurements"), "panel-label"));
    // Captions and object names are indexed by the Measurement value, the same index that
    // setMeasurementValue and setMeasurementView use. Both arrays must therefore keep the enum's
    // order. For example, entry 5 yields the row "runtimeRow" and the label "runtimeValue".
    const QString captions[MeasurementCount] = {tr("Output power:"), tr("Pump current:"), tr("Pump temperature:"),
                                                tr("Reflection:"),    tr("Input monitor:"), tr("Runtime:"),
                                                tr("Service counter:")};
    const char* const names[MeasurementCount] = {"powerMonitor", "pumpCurrent", "pumpTemperature", "reflection",
                                                 "inputMonitor", "runtime", "serviceCounter"};
    for (int m = 0; m < MeasurementCount; ++m) {
        m_measurements[m].row = valueRow(captions[m], &m_measurements[m].value);
        m_measurements[m].row->setObjectName(QLatin1String(names[m]) + QStringLiteral("Row"));
        m_measurements[m].value->setObjectName(QLatin1String(names[m]) + QStringLiteral("Value"));
        measureLayout->addWidget(m_measurements[m].row);
    }

    // The column becomes the status area's layout: 100 px of space on top, then the status rows
    // and the three panels, then a stretch that keeps them at the top when the area is taller.
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(100);
    column->addLayout(statusGrid);
    column->addWidget(m_powerlockPanel);
    column->addWidget(m_systemInfoPanel);
    column->addWidget(m_measurementsPanel);
    column->addStretch();

    // Qt runs the two safe-mode connections in the order they are made: safeModeResetClicked is
    // emitted first, then the modal popup opens.
    connect(m_interlockReset, SIGNAL(clicked()), this, SIGNAL(interlockResetClicked()));
    connect(m_safeModeReset, SIGNAL(clicked()), this, SIGNAL(safeModeResetClicked()));
    connect(m_safeModeReset, SIGNAL(clicked()), this, SLOT(safeModeShowResetPopup()));
}

QWidget* TalvexView::createControlPage()
{
    auto* page = new QWidget;

    auto* modeGrid = new QGridLayout;
    modeGrid->setContentsMargins(25, 0, 25, 0);
    modeGrid->setSpacing(0);
    // The item order fixes the operating-mode indexes: 0 constant power, 1 constant current, 2
    // power modulation, 3 current modulation, 4 external powerlock. newOperationMode and the
    // set...OperatingModeVisibility methods use the same numbers.
    m_modeChooser = styledChooser(QStringLiteral("operatingModeChooser"), "label",
                                  {tr("Constant power"), tr("Constant current"), tr("Power modulation"),
                                   tr("Current modulation"), tr("External powerlock")});
    modeGrid->addWidget(styledLabel(tr("Power"), "title"), 0, 0, 1, 2);
    modeGrid->addWidget(styledLabel(tr("Operating mode"), "label"), 1, 0);
    modeGrid->addWidget(m_modeChooser, 1, 1, Qt::AlignRight);

    const auto chooserRow = [](const QString& captionText, ComboBox* chooser) {
        auto* row = new QWidget;
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(25, 0, 25, 0);
        grid->addWidget(styledLabel(captionText, "heading"), 0, 0);
        grid->addWidget(chooser, 0, 1, Qt::AlignRight);
        return row;
    };
    // The "?" items are placeholders until setOutputPowerMw and setOutputPowerPercent write real
    // values. Item 0 is the absolute unit and item 1 the percent, matching the slider units below.
    m_outputPowerChooser = styledChooser(QStringLiteral("outputPowerChooser"), "heading",
                                         {QStringLiteral("? W"), QStringLiteral("? %")});
    m_outputPowerRow = chooserRow(tr("Output power setpoint"), m_outputPowerChooser);
    m_outputPowerRow->setObjectName(QStringLiteral("outputPowerRow"));
    m_outputCurrentChooser = styledChooser(QStringLiteral("outputCurrentChooser"), "heading",
                                           {QStringLiteral("? mA"), QStringLiteral("? %")});
    m_outputCurrentRow = chooserRow(tr("Output current"), m_outputCurrentChooser);
    m_outputCurrentRow->setObjectName(QStringLiteral("outputCurrentRow"));

    // On each setpoint slider, unit 0 is the absolute unit and unit 1 is percent, and Setpoint
    // caches a value and a range per unit in that order. The ranges given here apply only until
    // setPowerRangeMw and the other range setters are called.
    m_power.slider = new ComboSlider(25);
    m_power.slider->setObjectName(QStringLiteral("powerSlider"));
    auto* powerScale = new ComboSliderScale(tr("Power control"), m_power.slider);
    addUnit(powerScale, QStringLiteral("mW"), 0, 1000, 0);
    addUnit(powerScale, QStringLiteral("%"), 0, 100, 1);
    m_power.slider->addScale(powerScale);

    m_current.slider = new ComboSlider(25);
    m_current.slider->setObjectName(QStringLiteral("currentSlider"));
    auto* currentScale = new ComboSliderScale(tr("Current control"), m_current.slider);
    addUnit(currentScale, QStringLiteral("mA"), 0, 1000, 0);
    addUnit(currentScale, QStringLiteral("%"), 0, 100, 1);
    m_current.slider->addScale(currentScale);

    m_repRateCaption = styledLabel(tr("Repetition rate"), "title");
    m_repRateCaption->setObjectName(QStringLiteral("repRateCaption"));
    auto* repRateCaptionLayout = new QVBoxLayout;
    repRateCaptionLayout->setContentsMargins(25, 0, 25, 0);
    repRateCaptionLayout->addWidget(m_repRateCaption);

    // One slider carries two scales. The first is the repetition rate in MHz (0.16 to 80, three
    // decimals). The second is the divider, from the edition's lower bound up to 2048 in the steps
    // 1, 2, 4, 8, 16 and 32. scaleIndexChanged lets updateRepRateSlider react when the user
    // switches between the two.
    m_repRateSlider = new ComboSlider(25);
    m_repRateSlider->setObjectName(QStringLiteral("repRateSlider"));
    auto* rateScale = new ComboSliderScale(tr("Rep rate"), m_repRateSlider);
    m_repRateUnit = addUnit(rateScale, QStringLiteral("MHz"), 0.16, 80, 3);
    m_repRateUnit->setScaleType(ScaleSlider::SteppedSignificant);
    m_repRateUnit->setSignificantDigits(true);
    auto* dividerScale = new ComboSliderScale(tr("Rep rate divider"), m_repRateSlider);
    m_dividerUnit = addUnit(dividerScale, QString(), m_edition.dividerMin, 2048, 0);
    m_dividerUnit->setScaleType(ScaleSlider::Stepped);
    QList<double> dividerSteps{1, 2, 4, 8, 16, 32};
    m_dividerUnit->setStepList(dividerSteps);
    m_repRateSlider->addScale(rateScale);
    m_repRateSlider->addScale(dividerScale);

    // The NIM trigger delay ranges from 0 to 6 ps in whole steps and is forwarded unchanged as
    // nimDelayChanged.
    m_nimSlider = new ComboSlider(25);
    m_nimSlider->setObjectName(QStringLiteral("nimDelaySlider"));
    auto* nimScale = new ComboSliderScale(tr("NIM trigger delay"), m_nimSlider);
    m_nimUnit = addUnit(nimScale, QStringLiteral("ps"), 0, 6, 0);
    m_nimSlider->addScale(nimScale);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(modeGrid);
    layout->addWidget(m_outputPowerRow);
    layout->addWidget(m_power.slider);
    layout->addWidget(m_outputCurrentRow);
    layout->addWidget(m_current.slider);
    layout->addLayout(repRateCaptionLayout);
    layout->addWidget(m_repRateSlider);
    layout->addWidget(m_nimSlider);

    // Qt runs these in the order they are connected: operatingModeChanged is emitted first, then
    // newOperationMode lays out the page again.
    connect(m_modeChooser, SIGNAL(currentIndexChanged(int)), this, SIGNAL(operatingModeChanged(int)));
    connect(m_modeChooser, SIGNAL(currentIndexChanged(int)), this, SLOT(newOperationMode(int)));
    // Unit switches are forwarded as index signals. Value changes go through newPowerValue and
    // newCurrentValue, which store the value under the unit shown and pick the signal by unit.
    connect(m_power.slider, SIGNAL(unitIndexChanged(int)), this, SIGNAL(powerIndexChanged(int)));
    connect(m_power.slider, SIGNAL(valueChanged(double)), this, SLOT(newPowerValue(double)));
    connect(m_current.slider, SIGNAL(unitIndexChanged(int)), this, SIGNAL(currentIndexChanged(int)));
    connect(m_current.slider, SIGNAL(valueChanged(double)), this, SLOT(newCurrentValue(double)));
    connect(m_repRateSlider, SIGNAL(scaleIndexChanged(int)), this, SLOT(updateRepRateSlider(int)));
    connect(m_repRateSlider, SIGNAL(valueChanged(double)), this, SLOT(newRepRateSliderValue(double)));
    connect(m_nimSlider, SIGNAL(valueChanged(double)), this, SIGNAL(nimDelayChanged(double)));
    return page;
}

QWidget* TalvexView::createExternPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(25, 0, 25, 0);
    grid->setSpacing(15);

    // These rows place the caption and the chooser side by side with no margins of their own,
    // because the page grid supplies the margins.
    const auto chooserRow = [](const QString& captionText, ComboBox* chooser) {
        auto* row = new QWidget;
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(styledLabel(captionText, "label"));
        layout->addWidget(chooser);
        return row;
    };
    m_externModulationChooser = styledChooser(QStringLiteral("externModulationChooser"), "label",
                                              {QStringLiteral("Off"), QStringLiteral("On")});
    m_externModulationRow = chooserRow(QStringLiteral("Extern modulation"), m_externModulationChooser);
    m_externTriggerChooser = styledChooser(QStringLiteral("externTriggerChooser"), "label",
                                           {QStringLiteral("Off"), QStringLiteral("On")});
    m_externTriggerRow = chooserRow(QStringLiteral("External trigger"), m_externTriggerChooser);

    // The powerlock interval covers 10 to 10000 ms in whole milliseconds.
    m_powerlockIntervalSlider = new ComboSlider(0);
    m_powerlockIntervalSlider->setObjectName(QStringLiteral("powerlockIntervalSlider"));
    m_powerlockIntervalSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_powerlockIntervalSlider->setDarkBackground(false);
    auto* intervalScale = new ComboSliderScale(tr("Extern Powerlock Interval"), m_powerlockIntervalSlider);
    addUnit(intervalScale, QStringLiteral("ms"), 10, 10000, 0);
    m_powerlockIntervalSlider->addScale(intervalScale);

    grid->addWidget(TalvexBaseView::heading(QStringLiteral("Extern")), 0, 0, 1, 2);
    grid->addWidget(m_externModulationRow, 1, 0, 1, 2);
    grid->addWidget(m_externTriggerRow, 2, 0, 1, 2);
    grid->addWidget(m_powerlockIntervalSlider, 3, 0, 1, 2);

    // The three Extern controls only forward their values; the view keeps no copy of them.
    connect(m_externModulationChooser, SIGNAL(currentIndexChanged(int)), this, SIGNAL(externModulationChanged(int)));
    connect(m_externTriggerChooser, SIGNAL(currentIndexChanged(int)), this, SIGNAL(externTriggerChanged(int)));
    connect(m_powerlockIntervalSlider, SIGNAL(valueChanged(double)), this,
            SIGNAL(externPowerLockIntervalChanged(double)));
    return page;
}

QWidget* TalvexView::createTalvexViewPage()
{
    QList<QCheckBox*> boxes;
    // The code below assumes createViewPage returns one box per label, in the order given. Box 0
    // is powerlock, box 1 is system info, and boxes 2 to 8 are the measurements in Measurement
    // order, starting at PowerMonitor.
    QWidget* page = createViewPage({QStringLiteral("Extern powerlock"), QStringLiteral("System info"),
                                    QStringLiteral("Power monitor"), QStringLiteral("Pump current"),
                                    QStringLiteral("Pump temperature"), QStringLiteral("Reflection"),
                                    QStringLiteral("Input monitor"), QStringLiteral("Runtime"),
                                    QStringLiteral("Service counter")},
                                   &boxes);
    // Each box applies the option in this view first, then reports it.
    const char* const slotNames[] = {SLOT(setPowerlockView(bool)),       SLOT(setSystemInfoView(bool)),
                                 SLOT(setPowerMonitorView(bool)),    SLOT(setPumpCurrentView(bool)),
                                 SLOT(setPumpTemperatureView(bool)), SLOT(setReflectionView(bool)),
                                 SLOT(setInputMonitorView(bool)),    SLOT(setRuntimeView(bool)),
                                 SLOT(setServiceCounterView(bool))};
    const char* const signalNames[] = {SIGNAL(powerlockViewChanged(bool)),       SIGNAL(systemInfoViewChanged(bool)),
                                       SIGNAL(powerMonitorViewChanged(bool)),    SIGNAL(pumpCurrentViewChanged(bool)),
                                       SIGNAL(pumpTemperatureViewChanged(bool)), SIGNAL(reflectionViewChanged(bool)),
                                       SIGNAL(inputMonitorViewChanged(bool)),    SIGNAL(runtimeViewChanged(bool)),
                                       SIGNAL(serviceCounterViewChanged(bool))};
    const char* const names[] = {"powerlockViewBox", "systemInfoViewBox", "powerMonitorViewBox",
                                 "pumpCurrentViewBox", "pumpTemperatureViewBox", "reflectionViewBox",
                                 "inputMonitorViewBox", "runtimeViewBox", "serviceCounterViewBox"};
    // The three name arrays have nine entries, one per label, and are indexed by the box's
    // position.
    for (int i = 0; i < boxes.size(); ++i) {
        boxes.at(i)->setObjectName(QLatin1String(names[i]));
        connect(boxes.at(i), SIGNAL(toggled(bool)), this, slotNames[i]);
        connect(boxes.at(i), SIGNAL(toggled(bool)), this, signalNames[i]);
    }
    m_powerlockBox = boxes.at(0);
    m_systemInfoBox = boxes.at(1);
    for (int m = 0; m < MeasurementCount; ++m)
        m_measurements[m].box = boxes.at(2 + m);
    return page;
}

// ---- Header and control page ------------------------------------------------------------------

void TalvexView::setOperatingMode(int index)
{
    // newOperationMode is also called directly, so the Control page matches the index even if the
    // chooser emits no change signal. A second call only repeats the same layout.
    m_modeChooser->setCurrentIndex(index);
    newOperationMode(index);
}

void TalvexView::setPowerOperatingModeVisibility(bool visible)
{
    // The index of each of these visibility setters matches the item order built in
    // createControlPage.
    m_modeChooser->setItemVisibility(0, visible);
}

void TalvexView::setCurrentOperatingModeVisibility(bool visible)
{
    m_modeChooser->setItemVisibility(1, visible);
}

void TalvexView::setPowerModulationOperatingModeVisibility(bool visible)
{
    m_modeChooser->setItemVisibility(2, visible);
}

void TalvexView::setCurrentModulationOperatingModeVisibility(bool visible)
{
    m_modeChooser->setItemVisibility(3, visible);
}

void TalvexView::setPowerLockOperatingModeVisibility(bool visible)
{
    m_modeChooser->setItemVisibility(4, visible);
    // In the plain edition, the powerlock panel and its View-page box depend only on whether the
    // mode is available. In the other editions, updatePowerlockPanel also takes the user's
    // powerlock view option into account.
    if (m_edition.plainPowerlockAndExtern) {
        m_powerlockPanel->setVisible(visible);
        m_powerlockBox->setVisible(visible);
        return;
    }
    updatePowerlockPanel();
}

void TalvexView::setOutputPowerMw(double value)
{
    // The value is kept so that newOperationMode can rewrite the item text after a mode switch.
    // The text shows one decimal and " W"; for example, 12.345 becomes "12.3 W".
    m_outputPowerW = value;
    m_outputPowerChooser->setItemText(0, QString::number(value, 'f', 1) + QStringLiteral(" W"));
}

void TalvexView::setOutputPowerPercent(double value)
{
    m_outputPowerPercent = value;
    // Kept for newOperationMode and shown with two decimals; for example, 7.5 becomes "7.50 %".
    m_outputPowerChooser->setItemText(1, QString::number(value, 'f', 2) + QStringLiteral(" %"));
}

void TalvexView::setOutputPowerIndex(int index)
{
    m_outputPowerChooser->setCurrentIndex(index);
}

void TalvexView::setOutputPowerIndexVisbility(int index, bool visible)
{
    m_outputPowerChooser->setItemVisibility(index, visible);
}

void TalvexView::setOutputCurrentMa(double value)
{
    m_outputCurrentMa = value;
    // Kept for newOperationMode and shown with two decimals; for example, 250 becomes "250.00 mA".
    m_outputCurrentChooser->setItemText(0, QString::number(value, 'f', 2) + QStringLiteral(" mA"));
}

void TalvexView::setOutputCurrentPercent(double value)
{
    m_outputCurrentPercent = value;
    m_outputCurrentChooser->setItemText(1, QString::number(value, 'f', 2) + QStringLiteral(" %"));
}

void TalvexView::setOutputCurrentIndex(int index)
{
    m_outputCurrentChooser->setCurrentIndex(index);
}

void TalvexView::setOutputCurrentIndexVisbility(int index, bool visible)
{
    m_outputCurrentChooser->setItemVisibility(index, visible);
}

void TalvexView::Setpoint::setValue(int unit, double v)
{
    // Each unit keeps its own value, so a percent update never overwrites the mW value. The slider
    // shows the value only while that unit is selected; show() restores the cached value when the
    // mode's slider is shown again.
    value[unit] = v;
    if (slider->unitIndex() == unit)
        slider->setValue(v);
}

void TalvexView::Setpoint::setRange(int unit, double lo, double hi)
{
    // The range is applied to scale 0 of the slider, the only scale the setpoint sliders are
    // given.
    min[unit] = lo;
    max[unit] = hi;
    if (slider->unitIndex() == unit)
        slider->setUnitRange(0, unit, lo, hi);
}

void TalvexView::Setpoint::show()
{
    // Any unit index other than 0 counts as percent (1), the same rule storeUserValue uses. The
    // range is applied before the value, so the value is set on the unit's current scale. For
    // example, with unit 1, a range of 0 to 100 and a cached 42.5, the slider shows 42.5 %.
    const int unit = slider->unitIndex() != 0 ? 1 : 0;
    slider->setUnitRange(0, unit, min[unit], max[unit]);
    slider->setValue(value[unit]);
}

int TalvexView::Setpoint::storeUserValue(double v)
{
    // Returns the unit the value was stored under, so the caller can pick the matching signal.
    const int unit = slider->unitIndex() == 0 ? 0 : 1;
    value[unit] = v;
    return unit;
}

void TalvexView::setPowerMw(double value)
{
    m_power.setValue(0, value);
}

void TalvexView::setPowerPercent(double value)
{
    m_power.setValue(1, value);
}

void TalvexView::setPowerIndex(int index)
{
    m_power.slider->setCurrentUnitIndex(index);
}

void TalvexView::setPowerIndexVisibility(int index, bool visible)
{
    m_power.slider->setUnitVisibility(index, visible);
}

void TalvexView::setPowerRangeMw(double min, double max)
{
    m_power.setRange(0, min, max);
}

void TalvexView::setPowerRangePercent(double min, double max)
{
    m_power.setRange(1, min, max);
}

void TalvexView::setCurrentMa(double value)
{
    m_current.setValue(0, value);
}

void TalvexView::setCurrentPercent(double value)
{
    m_current.setValue(1, value);
}

void TalvexView::setCurrentIndex(int index)
{
    m_current.slider->setCurrentUnitIndex(index);
}

void TalvexView::setCurrentIndexVisibility(int index, bool visible)
{
    m_current.slider->setUnitVisibility(index, visible);
}

void TalvexView::setCurrentRangeMa(double min, double max)
{
    m_current.setRange(0, min, max);
}

void TalvexView::setCurrentRangePercent(double min, double max)
{
    m_current.setRange(1, min, max);
}

void TalvexView::setRepRateSteps(QList<double> list)
{
    // Only the repetition-rate scale gets this list; the divider keeps the fixed steps set in
    // createControlPage.
    m_repRateUnit->setStepList(list);
}

void TalvexView::setRepRateSliderVisibility(bool visible)
{
    m_repRateSlider->setVisible(visible);
}

void TalvexView::newOperationMode(int index)
{
    // Modes 0 and 2 use the power slider and its output row. Modes 1, 3 and 4 use the current
    // slider and hide both output rows. Any other index changes nothing. Modes that share a slider
    // differ only in the title of scale 0.
    switch (index) {
    case 0:
    case 2:
        m_power.slider->setScaleTitle(0, index == 0 ? tr("Power control") : tr("Modulation setpoint"));
        m_outputCurrentRow->hide();
        m_current.slider->hide();
        m_outputPowerRow->show();
        m_power.slider->show();
        // show() reapplies the cached range and value of the selected unit, since either may have
        // changed while the slider was hidden.
        m_power.show();
        // Only the selected item's text is refreshed from the cached value; for example, with
        // index 1 the text "7.50 %" is rewritten from m_outputPowerPercent.
        if (m_outputPowerChooser->currentIndex() != 0)
            setOutputPowerPercent(m_outputPowerPercent);
        else
            setOutputPowerMw(m_outputPowerW);
        break;
    case 1:
    case 3:
    case 4:
        m_current.slider->setScaleTitle(0, index == 1   ? tr("Current control")
                                          : index == 3 ? tr("Modulation setpoint")
                                                       : tr("Powerlock level"));
        m_outputPowerRow->hide();
        m_power.slider->hide();
        m_outputCurrentRow->hide();
        m_current.slider->show();
        m_current.show();
        if (m_outputCurrentChooser->currentIndex() != 0)
            setOutputCurrentPercent(m_outputCurrentPercent);
        else
            setOutputCurrentMa(m_outputCurrentMa);
        break;
    default:
        break;
    }
}

void TalvexView::newPowerValue(double value)
{
    // Example: with the slider on its percent unit, a user value of 42.5 is cached as value[1] and
    // sent as powerPercentChanged(42.5). On the mW unit it would go to value[0] and
    // powerMwChanged.
    if (m_power.storeUserValue(value) == 0)
        emit powerMwChanged(value);
    else
        emit powerPercentChanged(value);
}

void TalvexView::newCurrentValue(double value)
{
    // The current slider follows the same rule: unit 0 reports mA and unit 1 reports percent.
    if (m_current.storeUserValue(value) == 0)
        emit currentMaChanged(value);
    else
        emit currentPercentChanged(value);
}

// ---- Extern page ------------------------------------------------------------------------------

void TalvexView::setExternModulation(int index)
{
    m_externModulationChooser->setCurrentIndex(index);
}

void TalvexView::setExternTrigger(int index)
{
    m_externTriggerChooser->setCurrentIndex(index);
}

void TalvexView::setExternPowerlockInterval(double value)
{
    m_powerlockIntervalSlider->setValue(value);
}

void TalvexView::setExternModulationVisibility(bool visible)
{
    m_externModulationRow->setVisible(visible);
    // Every visibility change recomputes whether the Extern page can be reached at all.
    applyExternPageAccess();
}

void TalvexView::setExternTriggerVisibility(bool visible)
{
    m_externTriggerRow->setVisible(visible);
    applyExternPageAccess();
}

void TalvexView::setExternPowerLockIntervalVisibility(bool visible)
{
    m_powerlockIntervalSlider->setVisible(visible);
    applyExternPageAccess();
}

void TalvexView::applyExternPageAccess()
{
    // The plain edition keeps the access the page was given when it was added.
    if (m_edition.plainPowerlockAndExtern)
        return;
    // A row counts when it is shown in its page, whether or not the view or the page is on
    // screen at the moment: the extension sets the rows while the view is still hidden.
    const auto shownInPage = [](QWidget* row) { return row->isVisibleTo(row->parentWidget()); };
    // For example, if modulation and trigger are hidden but the interval slider is shown, the page
    // stays accessible; if all three are hidden, access is removed.
    const bool any = shownInPage(m_externModulationRow) || shownInPage(m_externTriggerRow)
        || shownInPage(m_powerlockIntervalSlider);
    setSettingsPageAccess(ExternPage, any);
}

// ---- Status column ----------------------------------------------------------------------------

void TalvexView::setSafeModeResetButtonVisible(bool visible)
{
    m_safeModeReset->setVisible(visible);
}

void TalvexView::setExtFeedback(double value)
{
    // Shown with two decimals in volts; for example, 1.234 becomes "1.23 V".
    m_extFeedback->setText(QString::number(value, 'f', 2) + QStringLiteral(" V"));
}

void TalvexView::setMeasurementValue(Measurement m, double value, int decimals, const QString& unit)
{
    // The unit string carries its own leading space; for example, a runtime of 1234.6 with 0
    // decimals shows "1235 hours".
    m_measurements[m].value->setText(QString::number(value, 'f', decimals) + unit);
}

void TalvexView::setPowerMonitor(double value)
{
    setMeasurementValue(PowerMonitor, value, 1, QStringLiteral(" W"));
}

void TalvexView::setPumpCurrent(double value)
{
    setMeasurementValue(PumpCurrent, value, 1, QStringLiteral(" A"));
}

void TalvexView::setPumpTemperature(double value)
{
    // The unit is built from a space, the degree sign and "C".
    setMeasurementValue(PumpTemperature, value, 1, QStringLiteral(" ") + QChar(0x00B0) + QStringLiteral("C"));
}

void TalvexView::setReflection(double value)
{
    setMeasurementValue(Reflection, value, 0, QStringLiteral(" mW"));
}

void TalvexView::setInputMonitor(double value)
{
    setMeasurementValue(InputMonitor, value, 0, QStringLiteral(" mW"));
}

void TalvexView::setRuntime(double value)
{
    setMeasurementValue(Runtime, value, 0, QStringLiteral(" hours"));
}

void TalvexView::setServiceCounter(double value)
{
    setMeasurementValue(ServiceCounter, value, 0, QStringLiteral(" hours"));
}

void TalvexView::updatePowerlockPanel()
{
    // The box is shown whenever mode 4 is visible in the chooser. The panel also needs the user's
    // view option; for example, with the mode available but the option off, the box shows and the
    // panel is hidden.
    const bool modeAvailable = m_modeChooser->hasItemVisibility(4);
    m_powerlockBox->setVisible(modeAvailable);
    m_powerlockPanel->setVisible(modeAvailable && m_powerlockView);
}

void TalvexView::setPowerlockView(bool view)
{
    m_powerlockView = view;
    // setChecked emits toggled only when the state changes. The box's connections then call this
    // setter again with the same value and emit powerlockViewChanged, so the loop ends after one
    // round.
    m_powerlockBox->setChecked(view);
    if (m_edition.plainPowerlockAndExtern) {
        m_powerlockPanel->setVisible(view);
        return;
    }
    updatePowerlockPanel();
}

void TalvexView::setMeasurementView(Measurement m, bool view)
{
    // Each measurement owns bit m of the mask; for example, m = 5 sets 0x20. The panel, heading
    // included, is hidden once every bit is clear, and the quint8 mask has room for the seven
    // measurements.
    m_measurements[m].row->setVisible(view);
    if (view)
        m_measurementBits |= quint8(1u << m);
    else
        m_measurementBits &= quint8(~(1u << m));
    m_measurementsPanel->setVisible(m_measurementBits != 0);
    // As with the powerlock box, this re-enters the method only when the check state changes, and
    // then with the same value.
    m_measurements[m].box->setChecked(view);
}

void TalvexView::setPowerMonitorView(bool view)
{
    setMeasurementView(PowerMonitor, view);
}

void TalvexView::setPumpCurrentView(bool view)
{
    setMeasurementView(PumpCurrent, view);
}

void TalvexView::setPumpTemperatureView(bool view)
{
    setMeasurementView(PumpTemperature, view);
}

void TalvexView::setReflectionView(bool view)
{
    setMeasurementView(Reflection, view);
}

void TalvexView::setInputMonitorView(bool view)
{
    setMeasurementView(InputMonitor, view);
}

void TalvexView::setRuntimeView(bool view)
{
    setMeasurementView(Runtime, view);
}

void TalvexView::setServiceCounterView(bool view)
{
    setMeasurementView(ServiceCounter, view);
}

void TalvexView::safeModeShowResetPopup()
{
    // exec() blocks until Ok is pressed. The popup is parented to the view and opens after
    // safeModeResetClicked has already been emitted.
    QMessageBox box(QMessageBox::Information, tr("Reset"),
                    tr("Power cycle or emission on to complete reset operation."), QMessageBox::Ok, this);
    box.exec();
}
