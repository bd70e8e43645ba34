/*
 * Builds the Tressan operating panel and mirrors the extension's state into it. The constructor
 * assembles these parts: the Control page (band sliders and the center-sweep group), the status
 * area, and the Reset, View and Bandwidth restrictions pages. User edits leave as signals such as
 * centerChanged or sweepButtonClicked, while the set and enable slots write values, ranges and
 * visibility back into the widgets. The band sliders start hidden, so which band controls appear
 * depends on which enable slots are later called.
 */
#include "tressanview.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "indicatorbutton.h"
#include "pagewidgets.h"
#include "rangedinputslider.h"
#include "statuscolumn.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// A widget holding one label in a vertical layout with side margins of 25.
QWidget* titleRow(const QString& text)
{
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->addWidget(PageWidgets::typedLabel(text, "title"));
    return row;
}

// The label starts with empty text; a setter slot fills it in later, for example monitorGain
// through setMonitorInputGain.
QLabel* namedLabel(const char* type, const char* name)
{
    QLabel* label = PageWidgets::typedLabel(QString(), type);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Each ranged slider shows one decimal, the unit nm and the given start and stop captions on a
// light background.
RangedInputSlider* newRangedSlider(QWidget* parent, const QString& start, const QString& stop, const char* name)
{
    auto* slider = new RangedInputSlider(25, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setPrecision(1);
    slider->setDarkBackground(false);
    slider->setStartText(start);
    slider->setStopText(stop);
    slider->setUnitText(QStringLiteral("nm"));
    return slider;
}

} // namespace

TressanView::TressanView(QWidget* parent)
    : MainView(parent)
{
    // The two-line tiny header stays; setAddress later replaces the main header text with the
    // device address.
    setTinyHeader(tr("Vantor\nTRESSAN"));
    // Control is the first page added, so setControlPage(0) at the end of the constructor opens on
    // it.
    addControlPage(QStringLiteral("Control"), createControlPage());
    createStatusArea();
    addControlPage(QStringLiteral("Reset"), createResetPage());

    // createCheckBoxPage appends the boxes in text order, so index 0 is System info and index 1 is
    // Output power monitor.
    QList<QCheckBox*> boxes;
    addControlPage(QStringLiteral("View"),
                   createCheckBoxPage(tr("View"), {tr("System info"), tr("Output power monitor")}, &boxes));
    m_systemInfoBox = boxes.value(0);
    m_monitorBox = boxes.value(1);
    m_systemInfoBox->setObjectName(QStringLiteral("systemInfoBox"));
    m_monitorBox->setObjectName(QStringLiteral("outputPowerMonitorBox"));
    // Each box drives both the local show or hide and the outgoing signal. The setter sets the box
    // again, but toggled fires only on a real state change, so this does not loop.
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &TressanView::setSystemInfoView);
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &TressanView::systemInfoViewChanged);
    connect(m_monitorBox, &QCheckBox::toggled, this, &TressanView::setOutputPowerMonitorView);
    connect(m_monitorBox, &QCheckBox::toggled, this, &TressanView::outputPowerMonitorViewChanged);

    // Cleared so the restriction page's boxes are again read from index 0.
    boxes.clear();
    addControlPage(QStringLiteral("Bandwidth restrictions"),
                   createCheckBoxPage(tr("Bandwidth restrictions"),
                                      {tr("Allow bandwidth higher than 100 nm."), tr("Allow bandwidth lower than 10 nm.")},
                                      &boxes));
    m_largeBox = boxes.value(0);
    m_smallBox = boxes.value(1);
    m_largeBox->setObjectName(QStringLiteral("largeBandwidthBox"));
    m_smallBox->setObjectName(QStringLiteral("smallBandwidthBox"));
    // These boxes only forward their state; checkEnteredBandwidth reads them directly whenever a
    // bandwidth value is typed in.
    connect(m_largeBox, &QCheckBox::toggled, this, &TressanView::largeBandwidthAllowed);
    connect(m_smallBox, &QCheckBox::toggled, this, &TressanView::smallBandwidthAllowed);

    // All band controls start hidden; enableBandwidth, enableStartStop and enableAmplitude show
    // the ones that are asked for.
    m_center.slider->hide();
    m_bandwidth.slider->hide();
    m_startStop->hide();
    m_amplitude.slider->hide();
    setControlPage(0);
    // The boxes start unchecked, so checking them here emits toggled. That calls the setter once
    // more, which changes nothing, and emits systemInfoViewChanged(true) and
    // outputPowerMonitorViewChanged(true) during construction.
    setSystemInfoView(true);
    setOutputPowerMonitorView(true);
}

TressanView::~TressanView() = default;

// The unit part is handed back through made.unit and kept, because setRange needs it to change the
// limits later.
TressanView::Slider TressanView::newSlider(const QString& scale, const QString& unit, double min, double max,
                                          const char* name)
{
    Slider made;
    made.slider = PageWidgets::settingSlider(this, scale, unit, min, max, 1, &made.unit);
    made.slider->setObjectName(QLatin1String(name));
    made.slider->setDarkBackground(false);
    return made;
}

// Limits are set on the unit object first, then updateSlider is called so the slider picks up the
// new range.
void TressanView::setRange(const Slider& slider, double min, double max)
{
    slider.unit->setRange(min, max);
    slider.slider->updateSlider();
}

QWidget* TressanView::createControlPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(titleRow(tr("Wavelength")));

    // These limits are only initial (400 to 900 nm for center, 0 to 100 for the others); the
    // set...Range slots replace them.
    m_center = newSlider(QStringLiteral("Center"), QStringLiteral("nm"), 400, 900, "centerSlider");
    m_bandwidth = newSlider(QStringLiteral("Bandwidth"), QStringLiteral("nm"), 0, 100, "bandwidthSlider");
    m_startStop = newRangedSlider(this, QStringLiteral("Start"), QStringLiteral("Stop"), "startStopSlider");
    m_amplitude = newSlider(QStringLiteral("Amplitude"), QStringLiteral("%"), 0, 100, "amplitudeSlider");
    layout->addWidget(m_center.slider);
    layout->addWidget(m_bandwidth.slider);
    layout->addWidget(m_startStop);
    layout->addWidget(m_amplitude.slider);
    layout->addWidget(createSweepGroup());
    layout->addStretch();

    connect(m_center.slider, &ComboSlider::valueChanged, this, &TressanView::centerChanged);
    connect(m_bandwidth.slider, &ComboSlider::valueChanged, this, &TressanView::bandwidthChanged);
    // A typed-in bandwidth also goes to checkEnteredBandwidth, which may show a note about the
    // restriction boxes.
    connect(m_bandwidth.slider, &ComboSlider::valueEntered, this, &TressanView::checkEnteredBandwidth);
    // The start and stop handles report separately, so one drag sends only the edge that moved.
    connect(m_startStop, &RangedInputSlider::startValueChanged, this, &TressanView::startChanged);
    connect(m_startStop, &RangedInputSlider::stopValueChanged, this, &TressanView::stopChanged);
    connect(m_amplitude.slider, &ComboSlider::valueChanged, this, &TressanView::amplitudeChanged);
    return page;
}

QWidget* TressanView::createSweepGroup()
{
    // Kept as a member so enableCenterSweep can show or hide the whole sweep block in one call.
    m_sweepGroup = new QWidget;
    m_sweepGroup->setObjectName(QStringLiteral("sweepGroup"));
    auto* layout = new QVBoxLayout(m_sweepGroup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleRow(tr("Center Sweep")));

    auto* typeGrid = new QGridLayout;
    typeGrid->setContentsMargins(25, 0, 25, 0);
    typeGrid->addWidget(PageWidgets::typedLabel(tr("Sweep type"), "label"), 0, 0);
    m_sweepType = new ComboBox;
    m_sweepType->setObjectName(QStringLiteral("sweepTypeChooser"));
    m_sweepType->setProperty("type", QStringLiteral("label"));
    // Index 0 is Single and index 1 is Repeat; sweepTypeChanged carries this index and
    // setSweepType takes it.
    m_sweepType->addItems({tr("Single"), tr("Repeat")});
    typeGrid->addWidget(m_sweepType, 0, 1, Qt::AlignRight);
    layout->addLayout(typeGrid);

    m_sweepRange = newRangedSlider(this, tr("Start wavelength"), tr("Stop wavelength"), "sweepRangeSlider");
    // Placeholder limits; setSweepStartStopWavelengthRange later gives both handles the same
    // range.
    m_sweepRange->setStartRange(0, 100);
    m_sweepRange->setStopRange(0, 100);
    layout->addWidget(m_sweepRange);
    m_sweepStep = newSlider(tr("Step size"), QStringLiteral("nm"), 0, 100, "sweepStepSlider");
    layout->addWidget(m_sweepStep.slider);
    // The interval is in seconds, the same unit that setSweepSpeed and sweepSpeedChanged use.
    m_sweepSpeed = newSlider(tr("Step interval"), QStringLiteral("s"), 0, 100, "sweepIntervalSlider");
    layout->addWidget(m_sweepSpeed.slider);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(25, 0, 25, 0);
    buttonRow->addStretch();
    // Shows the current sweep wavelength and is filled by setSweepWavelengthValue.
    m_sweepWavelength = namedLabel("heading", "sweepWavelength");
    buttonRow->addWidget(m_sweepWavelength);
    // Toggling the button emits sweepButtonClicked; setSweepStatus shows the sweep state on the
    // button.
    m_sweepButton = new IndicatorButton(tr("Sweep\nON / OFF"), IndicatorButton::Left);
    m_sweepButton->setObjectName(QStringLiteral("sweepButton"));
    buttonRow->addWidget(m_sweepButton);
    layout->addLayout(buttonRow);

    connect(m_sweepType, &ComboBox::currentIndexChanged, this, &TressanView::sweepTypeChanged);
    connect(m_sweepRange, &RangedInputSlider::startValueChanged, this, &TressanView::sweepStartWavelengthChanged);
    connect(m_sweepRange, &RangedInputSlider::stopValueChanged, this, &TressanView::sweepStopWavelengthChanged);
    connect(m_sweepStep.slider, &ComboSlider::valueChanged, this, &TressanView::sweepStepChanged);
    connect(m_sweepSpeed.slider, &ComboSlider::valueChanged, this, &TressanView::sweepSpeedChanged);
    connect(m_sweepButton, &IndicatorButton::toggled, this, &TressanView::sweepButtonClicked);
    return m_sweepGroup;
}

void TressanView::createStatusArea()
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    // Leaves a fixed gap above the lamps at the top of the status column.
    column->addSpacing(100);

    auto* lamps = new QGridLayout;
    lamps->setContentsMargins(25, 0, 25, 0);
    // Lamps take rows 0 to 3; the status text goes in row 4 across both columns.
    m_outputShutter = StatusColumn::addLampRow(lamps, 0, tr("Main output shutter"), "outputShutterLamp");
    m_irShutter = StatusColumn::addLampRow(lamps, 1, tr("AUX output shutter"), "irShutterLamp");
    m_interlock = StatusColumn::addLampRow(lamps, 2, tr("Interlock"), "interlockLamp");
    m_status = StatusColumn::addLampRow(lamps, 3, tr("Status"), "statusLamp");
    m_statusText = StatusColumn::statusTextLabel();
    lamps->addWidget(m_statusText, 4, 0, 1, 2);
    column->addLayout(lamps);

    // The block hands back the serial-number and firmware labels, which setSerialNumber and
    // setFirmwareVersion then write into.
    m_systemInfo = StatusColumn::systemInfoBlock(QMargins(25, 25, 25, 0), -1, tr("Serial number"),
                                                 tr("Firmware version"), &m_serialNumber, &m_firmwareVersion);
    column->addWidget(m_systemInfo);

    // Gain and signal are wrapped in one widget so setOutputPowerMonitorView can hide both
    // together.
    m_monitor = new QWidget;
    m_monitor->setObjectName(QStringLiteral("outputPowerMonitor"));
    auto* monitor = new QGridLayout(m_monitor);
    monitor->setContentsMargins(25, 25, 25, 0);
    monitor->addWidget(PageWidgets::typedLabel(tr("Output power monitor"), "panel-label"), 0, 0, 1, 2);
    monitor->addWidget(PageWidgets::typedLabel(tr("Monitor gain"), "panel-text"), 1, 0);
    m_monitorGain = namedLabel("panel-text", "monitorGain");
    monitor->addWidget(m_monitorGain, 1, 1, Qt::AlignRight);
    monitor->addWidget(PageWidgets::typedLabel(tr("Monitor signal"), "panel-text"), 2, 0);
    m_monitorSignal = namedLabel("panel-text", "monitorSignal");
    monitor->addWidget(m_monitorSignal, 2, 1, Qt::AlignRight);
    column->addWidget(m_monitor);
    column->addStretch();
    // The column is installed on the status area that MainView provides, not on any control page.
    statusAreaWidget()->setLayout(column);
}

QWidget* TressanView::createResetPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(25, 0, 25, 0);
    grid->addWidget(PageWidgets::typedLabel(tr("Reset"), "heading"), 0, 0, 1, 2);
    grid->addWidget(PageWidgets::typedLabel(tr("Move filters to home switch"), "label"), 1, 0);
    auto* home = new Button(tr("Home\nfilter"));
    home->setObjectName(QStringLiteral("homeFilterButton"));
    home->setSize(Button::Small);
    grid->addWidget(home, 1, 1, Qt::AlignRight);
    grid->setRowStretch(2, 1);
    // The button's clicked() is relayed straight out as the view's homeFilterClicked() signal,
    // with no slot in between.
    connect(home, SIGNAL(clicked()), this, SIGNAL(homeFilterClicked()));
    return page;
}

// Creates one checkbox per text, in order, and appends each to boxes. boxes must not be null, and
// callers read the boxes back by index.
QWidget* TressanView::createCheckBoxPage(const QString& heading, const QStringList& texts, QList<QCheckBox*>* boxes)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(PageWidgets::typedLabel(heading, "heading"));
    for (const QString& text : texts) {
        auto* box = new QCheckBox(text);
        box->setProperty("flat", true);
        layout->addWidget(box);
        boxes->append(box);
    }
    layout->addStretch();
    return page;
}

// ---- Status area ------------------------------------------------------------------------------

void TressanView::setAddress(int address)
{
    // The address replaces the header text; for example, address 5 shows as "5".
    setHeader(QString::number(address));
}

void TressanView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_interlock, color, blink);
}

void TressanView::setOutputShutterIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_outputShutter, color, blink);
}

void TressanView::setIrShutterIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_irShutter, color, blink);
}

void TressanView::setStatusIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_status, color, blink);
}

void TressanView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void TressanView::setSerialNumber(QString text)
{
    m_serialNumber->setText(text);
}

void TressanView::setFirmwareVersion(QString text)
{
    m_firmwareVersion->setText(text);
}

void TressanView::setMonitorInputGain(double value)
{
    // The gain is shown as a whole number, rounded: 3.6 shows as "4".
    m_monitorGain->setText(QString::number(value, 'f', 0));
}

void TressanView::setMonitorInput(double value)
{
    // The input arrives in tenths of a percent: 537 shows as "53.7 %".
    m_monitorSignal->setText(QString::number(value / 10.0, 'f', 1) + QStringLiteral(" %"));
}

// Also sets the box so calls from outside keep the checkbox in step. When the state differs, this
// emits toggled and so systemInfoViewChanged goes back out.
void TressanView::setSystemInfoView(bool view)
{
    m_systemInfo->setVisible(view);
    m_systemInfoBox->setChecked(view);
}

// Like setSystemInfoView, a changed state re-emits outputPowerMonitorViewChanged through the box.
void TressanView::setOutputPowerMonitorView(bool view)
{
    m_monitor->setVisible(view);
    m_monitorBox->setChecked(view);
}

// If the state changes, checking the box emits largeBandwidthAllowed, so the value is echoed back
// out.
void TressanView::setAllowLargeBandwidth(bool allow)
{
    m_largeBox->setChecked(allow);
}

// If the state changes, checking the box emits smallBandwidthAllowed.
void TressanView::setAllowSmallBandwidth(bool allow)
{
    m_smallBox->setChecked(allow);
}

// ---- Band -------------------------------------------------------------------------------------

void TressanView::setCenter(double value)
{
    m_center.slider->setValue(value);
}

void TressanView::setCenterRange(double min, double max)
{
    setRange(m_center, min, max);
}

void TressanView::setBandwidth(double value)
{
    m_bandwidth.slider->setValue(value);
}

void TressanView::setBandwidthRange(double min, double max)
{
    setRange(m_bandwidth, min, max);
}

void TressanView::setStart(double value)
{
    m_startStop->setStartValue(value, false);
}

void TressanView::setStartRange(double min, double max)
{
    m_startStop->setStartRange(min, max);
}

void TressanView::setStop(double value)
{
    m_startStop->setStopValue(value, false);
}

void TressanView::setStopRange(double min, double max)
{
    m_startStop->setStopRange(min, max);
}

void TressanView::setFixedStart(bool fixed, double value)
{
    m_startStop->setFixedStart(fixed, value);
}

void TressanView::setFixedStop(bool fixed, double value)
{
    m_startStop->setFixedStop(fixed, value);
}

void TressanView::setAmplitude(double value)
{
    m_amplitude.slider->setValue(value);
}

void TressanView::setAmplitudeRange(double min, double max)
{
    setRange(m_amplitude, min, max);
}

// Center and bandwidth are shown or hidden together; start and stop are a separate control with
// their own enable slot.
void TressanView::enableBandwidth(bool enable)
{
    m_center.slider->setVisible(enable);
    m_bandwidth.slider->setVisible(enable);
}

void TressanView::enableStartStop(bool enable)
{
    m_startStop->setVisible(enable);
}

void TressanView::enableAmplitude(bool enable)
{
    m_amplitude.slider->setVisible(enable);
}

void TressanView::enableCenterSweep(bool enable)
{
    m_sweepGroup->setVisible(enable);
}

// Only advises: the entered value is neither changed nor refused here. For example, 120 with the
// large box unchecked shows the first note; 5 with the small box unchecked shows the second. A
// value cannot trigger both.
void TressanView::checkEnteredBandwidth(double value)
{
    const auto tell = [](const QString& text) {
        // A modal box with no title; exec blocks until the user closes it.
        QMessageBox box(QMessageBox::Information, QString(), text);
        box.exec();
    };
    if (value > 100 && !m_largeBox->isChecked())
        tell(tr("Values larger than 100 nm can be allowed in the settings."));
    if (value < 10 && !m_smallBox->isChecked())
        tell(tr("Values smaller than 10 nm can be allowed in the settings."));
}

// ---- Sweep ------------------------------------------------------------------------------------

void TressanView::setSweepType(int index)
{
    m_sweepType->setCurrentIndex(index);
}

void TressanView::setSweepStartWavelength(double value)
{
    m_sweepRange->setStartValue(value, false);
}

void TressanView::setSweepStopWavelength(double value)
{
    m_sweepRange->setStopValue(value, false);
}

// Both handles get the same limits, so start and stop can each take any wavelength in the range.
void TressanView::setSweepStartStopWavelengthRange(double min, double max)
{
    m_sweepRange->setStartRange(min, max);
    m_sweepRange->setStopRange(min, max);
}

void TressanView::setSweepStep(double value)
{
    m_sweepStep.slider->setValue(value);
}

void TressanView::setSweepStepRange(double min, double max)
{
    setRange(m_sweepStep, min, max);
}

void TressanView::setSweepSpeed(double seconds)
{
    m_sweepSpeed.slider->setValue(seconds);
}

void TressanView::setSweepSpeedRange(double min, double max)
{
    setRange(m_sweepSpeed, min, max);
}

void TressanView::setSweepWavelengthValue(double value)
{
    // Shown with three decimals: 532.5 shows as "532.500 nm".
    m_sweepWavelength->setText(QString::number(value, 'f', 3) + QStringLiteral(" nm"));
}

void TressanView::setSweepStatus(bool on)
{
    m_sweepButton->setActive(on);
}
