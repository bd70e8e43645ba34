/*
 * Builds the laser's control panel and keeps it in step with values pushed in through its slots.
 * The constructor fills the status area first, then adds the "Control", "Watchdog" and "View"
 * pages, and opens the first one. User actions on the chooser and the sliders leave the view as
 * signals. One slider carries two scales, power and repetition rate, and m_power and m_repRate
 * keep each scale's value so a scale switch or a range change can show it again.
 * adjustComboSliders rearranges the "Control" page for the trigger mode and reads the flag that
 * setPowerPercentageVisible sets.
 */
#include "brannicg4view.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "laserwatchdogpage.h"
#include "pagewidgets.h"
#include "statuscolumn.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A heading at the left, a stretch and a right-aligned value label.
QHBoxLayout* headingRow(QLabel* heading, QLabel* value)
{
    // The row has no margins of its own, so it lines up with the enclosing layout; the stretch
    // pushes the value label to the right edge.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(heading);
    row->addStretch();
    row->addWidget(value, 0, Qt::AlignRight);
    return row;
}

} // namespace

BrannicG4View::BrannicG4View(QWidget* parent)
    : TalvexBaseView(parent)
{
    setTinyHeader(QStringLiteral("Vantor\nBRANNIC"));
    createStatusArea();
    addControlPage(QStringLiteral("Control"), createControlPage());

    m_watchdogPage = new LaserWatchdogPage;
    // These are signal-to-signal connections: the page's watchdog changes go out as the base
    // view's own signals, so users of the view need not know the page.
    connect(m_watchdogPage, &LaserWatchdogPage::watchdogChanged, this, &TalvexBaseView::watchdogChanged);
    connect(m_watchdogPage, &LaserWatchdogPage::watchdogTimeoutChanged, this, &TalvexBaseView::watchdogTimeoutChanged);
    addControlPage(tr("Watchdog"), m_watchdogPage);

    QList<QCheckBox*> boxes;
    // createViewPage fills boxes with the check boxes it makes for the listed names; with one
    // name, index 0 is the "System info" box.
    QWidget* viewPage = createViewPage({QStringLiteral("System info")}, &boxes);
    m_systemInfoBox = boxes.value(0);
    m_systemInfoBox->setObjectName(QStringLiteral("systemInfoBox"));
    // A toggle both shows or hides the block and reports the new state. setSystemInfoView's
    // setChecked on a box that already has that state emits no toggled, so this pair does not
    // loop.
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &BrannicG4View::setSystemInfoView);
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &BrannicG4View::systemInfoViewChanged);
    addControlPage(QStringLiteral("View"), viewPage);

    // Index 0 is "Control", the first page added.
    setControlPage(0);
}

BrannicG4View::~BrannicG4View() = default;

ComboSlider* BrannicG4View::newSlider(const QString& scale, const QString& unit, double min, double max,
                                      int precision, const char* name, ComboSliderUnit** unitOut)
{
    // settingSlider builds the slider with one scale and hands its unit back through unitOut,
    // which later range changes adjust; the slider gets its parent when it is placed in a layout.
    ComboSlider* slider = PageWidgets::settingSlider(nullptr, scale, unit, min, max, precision, unitOut);
    slider->setObjectName(QLatin1String(name));
    slider->setProperty("widget-color", QStringLiteral("light-grey"));
    return slider;
}

QWidget* BrannicG4View::createControlPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* trigger = new QGridLayout;
    trigger->setContentsMargins(25, 0, 25, 10);
    trigger->setSpacing(10);
    trigger->addWidget(styledLabel(tr("Trigger"), "title"), 0, 0, 1, 2);
    trigger->addWidget(styledLabel(tr("Trigger mode"), "heading"), 1, 0);
    m_triggerMode = new ComboBox;
    m_triggerMode->setObjectName(QStringLiteral("triggerModeChooser"));
    m_triggerMode->setProperty("type", QStringLiteral("heading"));
    // The order of the items fixes the indices that adjustComboSliders tests: 0 internal, 1
    // external, 2 burst, 3 and 4 the gated modes.
    m_triggerMode->addItems({tr("Internal trigger"), tr("External trigger"), tr("Burst mode"), tr("Gated trigger"),
                             tr("Gated trigger inverted")});
    trigger->addWidget(m_triggerMode, 1, 1, Qt::AlignRight);
    layout->addLayout(trigger);

    // The trigger level is in volts, 0 to 5 with three decimals, until setTriggerLevelRange sets
    // another range.
    m_triggerLevel = newSlider(QStringLiteral("Trigger level"), QStringLiteral("V"), 0, 5, 3, "triggerLevelSlider",
                               &m_triggerLevelUnit);
    layout->addWidget(m_triggerLevel);

    // This hidden spacer takes the trigger-level slider's height in internal-trigger mode, so the
    // rows below keep their place.
    m_placeholder = new QWidget;
    m_placeholder->setObjectName(QStringLiteral("triggerLevelPlaceholder"));
    m_placeholder->hide();
    layout->addWidget(m_placeholder);

    // The burst count has no unit and no decimals and runs from 0 to 100; it is shown only in
    // burst mode.
    m_burstCount = newSlider(QStringLiteral("Burst count"), QString(), 0, 100, 0, "burstCountSlider",
                             &m_burstCountUnit);
    layout->addWidget(m_burstCount);

    // The output panel holds the power percentage; it starts hidden, and adjustComboSliders
    // decides when it appears in the burst-count slider's place.
    m_outputPanel = new QWidget;
    m_outputPanel->setObjectName(QStringLiteral("outputPanel"));
    auto* output = new QVBoxLayout(m_outputPanel);
    output->setContentsMargins(25, 0, 25, 0);
    output->addStretch();
    output->addWidget(styledLabel(tr("Output"), "title"));
    m_powerPercentage = styledLabel(QString(), "heading");
    m_powerPercentage->setObjectName(QStringLiteral("powerPercentage"));
    output->addLayout(headingRow(styledLabel(tr("Power"), "heading"), m_powerPercentage));
    m_outputPanel->hide();
    layout->addWidget(m_outputPanel);

    // The measured repetition rate is shown in every trigger mode.
    m_measuredPanel = new QWidget;
    m_measuredPanel->setObjectName(QStringLiteral("measuredRepRatePanel"));
    auto* measured = new QVBoxLayout(m_measuredPanel);
    measured->setContentsMargins(25, 10, 25, 10);
    m_measuredRepRate = styledLabel(QString(), "heading");
    m_measuredRepRate->setObjectName(QStringLiteral("measuredRepRate"));
    measured->addLayout(headingRow(styledLabel(tr("Measured rep. rate"), "heading"), m_measuredRepRate));
    layout->addWidget(m_measuredPanel);

    // The first scale (index 0, PowerScale) is power in percent without decimals. The scale added
    // below becomes index 1, RepRateScale, in kHz from 0 to 1000 with three decimals.
    // setPowerRange and setRepRateRange replace both ranges.
    m_powerRepRate = newSlider(QStringLiteral("Set power"), QStringLiteral("%"), 0, 100, 0, "powerRepRateSlider",
                               &m_powerUnit);
    auto* repRateScale = new ComboSliderScale(QStringLiteral("Rep. rate"), m_powerRepRate);
    m_repRateUnit = new ComboSliderUnit(QStringLiteral("kHz"), 0, 1000, 3);
    repRateScale->addUnit(m_repRateUnit);
    m_powerRepRate->addScale(repRateScale);
    layout->addWidget(m_powerRepRate);
    layout->addStretch();

    // Slots run in connection order, so the page is rearranged before triggerModeChanged goes out.
    connect(m_triggerMode, &ComboBox::currentIndexChanged, this, &BrannicG4View::adjustComboSliders);
    connect(m_triggerMode, &ComboBox::currentIndexChanged, this, &BrannicG4View::triggerModeChanged);
    connect(m_triggerLevel, &ComboSlider::valueChanged, this, &BrannicG4View::triggerLevelChanged);
    connect(m_burstCount, &ComboSlider::valueChanged, this, &BrannicG4View::burstCountChanged);
    connect(m_powerRepRate, &ComboSlider::valueChanged, this, &BrannicG4View::newPowerRepRateValue);
    // On a scale switch, the stored value of the new scale is put on the slider first, and then
    // the switch is reported.
    connect(m_powerRepRate, &ComboSlider::scaleIndexChanged, this, &BrannicG4View::updatePowerRepRateScale);
    connect(m_powerRepRate, &ComboSlider::scaleIndexChanged, this, &BrannicG4View::powerRepRateScaleChanged);
    return page;
}

void BrannicG4View::createStatusArea()
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(100);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(25, 0, 25, 25);
    grid->setVerticalSpacing(10);
    // Column 0, which holds the labels, takes all spare width, so the lamps and the reset button
    // sit at the right.
    grid->setColumnStretch(0, 1);

    m_triggerUp = new Indicator;
    m_triggerUp->setObjectName(QStringLiteral("triggerUpLamp"));
    m_triggerUp->setSize(20, 15);
    m_triggerUp->setForm(Indicator::TriangleUp);
    m_triggerDown = new Indicator;
    m_triggerDown->setObjectName(QStringLiteral("triggerDownLamp"));
    m_triggerDown->setSize(20, 15);
    m_triggerDown->setForm(Indicator::TriangleDown);
    auto* triggerLamps = new QVBoxLayout;
    triggerLamps->setContentsMargins(0, 0, 0, 0);
    triggerLamps->setSpacing(2);
    triggerLamps->addWidget(m_triggerUp);
    triggerLamps->addWidget(m_triggerDown);
    grid->addWidget(styledLabel(tr("Trigger"), "panel-label"), 0, 0);
    grid->addLayout(triggerLamps, 0, 1, 1, 2, Qt::AlignRight);

    m_pulseOverrun = StatusColumn::addLampRow(grid, 1, tr("Pulse overrun"), "pulseOverrunLamp", 1, 2);

    m_interlock = StatusColumn::addLampRow(grid, 2, tr("Interlock"), "interlockLamp", 2);
    m_resetButton = new Button(tr("RESET"));
    m_resetButton->setObjectName(QStringLiteral("interlockResetButton"));
    m_resetButton->setSize(Button::Small);
    m_resetButton->setColor(Button::DarkGrey);
    grid->addWidget(m_resetButton, 2, 1, Qt::AlignRight);
    // The interlock row keeps at least the reset button's height, also while
    // setInterlockResetButtonVisible hides the button.
    grid->setRowMinimumHeight(2, m_resetButton->height());

    m_status = StatusColumn::addLampRow(grid, 3, tr("Status"), "statusLamp", 1, 2);
    m_statusText = StatusColumn::statusTextLabel();
    // The status text spans all three columns under the status lamp.
    grid->addWidget(m_statusText, 4, 0, 1, 3);
    column->addLayout(grid);

    m_systemInfo = StatusColumn::systemInfoBlock(QMargins(25, 0, 25, 25), 5, tr("Serial number:"),
                                                 tr("Firmware version:"), &m_serialNumber, &m_firmwareVersion);
    column->addWidget(m_systemInfo);
    column->addStretch();
    // The column becomes the layout of the base view's status-area widget.
    statusAreaWidget()->setLayout(column);

    // The button's click is passed on as interlockResetClicked, with no handling in the view.
    connect(m_resetButton, SIGNAL(clicked()), this, SIGNAL(interlockResetClicked()));
}

// ---- Status area ------------------------------------------------------------------------------

void BrannicG4View::setAddress(int address)
{
    // The device address becomes the header text: 5 gives "5".
    setHeader(QString::number(address));
}

void BrannicG4View::setInterlockIndicator(Indicator::Color color, bool blink)
{
    // Each lamp slot hands its lamp, colour and blink flag to StatusColumn::showLamp.
    StatusColumn::showLamp(m_interlock, color, blink);
}

void BrannicG4View::setPulseOverrunIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_pulseOverrun, color, blink);
}

void BrannicG4View::setTriggerUpIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_triggerUp, color, blink);
}

void BrannicG4View::setTriggerDownIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_triggerDown, color, blink);
}

void BrannicG4View::setStatusIndicator(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_status, color, blink);
}

void BrannicG4View::setInterlockResetButtonVisible(bool visible)
{
    m_resetButton->setVisible(visible);
}

void BrannicG4View::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void BrannicG4View::setSerialNumber(QString text)
{
    m_serialNumber->setText(text);
}

void BrannicG4View::setFirmwareVersion(QString text)
{
    m_firmwareVersion->setText(text);
}

void BrannicG4View::setSystemInfoView(bool view)
{
    m_systemInfo->setVisible(view);
    // setChecked keeps the View page's box in step when the state is pushed in from outside.
    m_systemInfoBox->setChecked(view);
}

// ---- Settings pages ---------------------------------------------------------------------------

void BrannicG4View::setWatchdog(int index)
{
    // The value goes straight to the watchdog page, which holds the watchdog controls.
    m_watchdogPage->setWatchdog(index);
}

void BrannicG4View::setWatchdogTimeout(int timeout)
{
    m_watchdogPage->setWatchdogTimeout(timeout);
}

// ---- Control page -----------------------------------------------------------------------------

void BrannicG4View::setTriggerMode(int index)
{
    m_triggerMode->setCurrentIndex(index);
    // adjustComboSliders is called directly, so the layout follows the index even when the chooser
    // reports no change.
    adjustComboSliders(index);
}

void BrannicG4View::adjustComboSliders(int index)
{
    if (index < 0 || index > 4)
        return;
    const bool internal = index == 0;
    const bool burst = index == 2;
    if (internal) {
        // The placeholder takes the slider's current height before the slider is hidden, so the
        // page does not move when the trigger level disappears in internal mode.
        m_placeholder->setMinimumHeight(m_triggerLevel->height());
        m_triggerLevel->hide();
        m_placeholder->show();
    } else {
        m_placeholder->hide();
        m_triggerLevel->show();
    }
    if (burst) {
        m_outputPanel->hide();
        m_burstCount->show();
    } else {
        // The output panel likewise takes the burst-count slider's height. It shows only outside
        // external mode and only while the last setPowerPercentageVisible allowed it.
        m_outputPanel->setMinimumHeight(m_burstCount->height());
        m_burstCount->hide();
        m_outputPanel->setVisible(index != 1 && m_powerPercentageVisible);
    }
    m_measuredPanel->show();
    // In external mode (1), the power and rep-rate slider is hidden.
    m_powerRepRate->setVisible(index != 1);
    // Trace for burst mode (2): the trigger level is shown, the output panel hidden and the burst
    // count shown, and the slider is switched to kHz with the power scale hidden. Any other mode
    // makes the power scale selectable again.
    if (burst) {
        // Switched here, not by the user: no value re-applied, nothing reported.
        m_powerRepRate->setCurrentScaleIndex(RepRateScale);
        m_powerRepRate->setScaleVisible(PowerScale, false);
    } else {
        m_powerRepRate->setScaleVisible(PowerScale, true);
    }
}

void BrannicG4View::newPowerRepRateValue(double value)
{
    // The selected scale gives the value its meaning. On PowerScale, 40 is stored in m_power and
    // sent as powerChanged(40); on RepRateScale it is stored in m_repRate as kHz. Other indices
    // are ignored.
    switch (m_powerRepRate->scaleIndex()) {
    case PowerScale:
        m_power = value;
        emit powerChanged(value);
        break;
    case RepRateScale:
        m_repRate = value;
        emit repRateChanged(value);
        break;
    default:
        break;
    }
}

void BrannicG4View::updatePowerRepRateScale(int index)
{
    // The slider shows the value stored for the newly selected scale: 25 kHz kept in m_repRate
    // appears on a switch to RepRateScale.
    if (index == PowerScale)
        m_powerRepRate->setValue(m_power);
    else if (index == RepRateScale)
        m_powerRepRate->setValue(m_repRate);
}

void BrannicG4View::setPower(double value)
{
    // The value is stored in any case. With the rep-rate scale selected, it stays off the slider
    // until a switch to PowerScale shows it through updatePowerRepRateScale.
    m_power = value;
    if (m_powerRepRate->scaleIndex() == PowerScale)
        m_powerRepRate->setValue(value);
}

void BrannicG4View::setRepRate(double value)
{
    // This mirrors setPower for the rep-rate scale.
    m_repRate = value;
    if (m_powerRepRate->scaleIndex() == RepRateScale)
        m_powerRepRate->setValue(value);
}

void BrannicG4View::setUnitRange(ComboSlider* slider, int scale, ComboSliderUnit* unit, double min, double max,
                                 double value)
{
    // The unit's range changes even when its scale is not selected, and it applies once that scale
    // is selected.
    unit->setRange(min, max);
    if (slider->scaleIndex() == scale) {
        // The slider is redrawn for the new range first, and then the stored value is set on it
        // again.
        slider->updateSlider();
        slider->setValue(value);
    }
}

void BrannicG4View::setPowerRange(double min, double max)
{
    // m_power, the last power value, is shown again within the new range.
    setUnitRange(m_powerRepRate, PowerScale, m_powerUnit, min, max, m_power);
}

void BrannicG4View::setRepRateRange(double min, double max)
{
    setUnitRange(m_powerRepRate, RepRateScale, m_repRateUnit, min, max, m_repRate);
}

void BrannicG4View::setPowerRepRateScale(int index)
{
    m_powerRepRate->setCurrentScaleIndex(index);
}

void BrannicG4View::setCurrentRepRateScale(int index)
{
    // This has the same effect as setPowerRepRateScale.
    setPowerRepRateScale(index);
}

void BrannicG4View::setPowerScaleVisible(bool visible)
{
    m_powerRepRate->setScaleVisible(PowerScale, visible);
}

void BrannicG4View::setTriggerLevel(double value)
{
    // The value is stored so that setTriggerLevelRange can show it again after a range change.
    m_triggerLevelValue = value;
    m_triggerLevel->setValue(value);
}

void BrannicG4View::setTriggerLevelRange(double min, double max)
{
    // Scale 0 is the trigger-level slider's only scale.
    setUnitRange(m_triggerLevel, 0, m_triggerLevelUnit, min, max, m_triggerLevelValue);
}

void BrannicG4View::setBurstCount(double value)
{
    // The value is stored so that setBurstCountRange can show it again.
    m_burstCountValue = value;
    m_burstCount->setValue(value);
}

void BrannicG4View::setBurstCountRange(double min, double max)
{
    setUnitRange(m_burstCount, 0, m_burstCountUnit, min, max, m_burstCountValue);
}

void BrannicG4View::setPowerPercentage(double value)
{
    // No decimals are shown: 42.6 gives "43 %".
    m_powerPercentage->setText(QStringLiteral("%1 %").arg(value, 0, 'f', 0));
}

void BrannicG4View::setPowerPercentageVisible(bool visible)
{
    // adjustComboSliders reads this flag on its next run; the panel itself is shown or hidden at
    // once.
    m_powerPercentageVisible = visible;
    m_outputPanel->setVisible(visible);
}

void BrannicG4View::setMeasuredRepRate(double value)
{
    // Three decimals are shown: 12.5 gives "12.500 kHz".
    m_measuredRepRate->setText(QStringLiteral("%1 kHz").arg(value, 0, 'f', 3));
}
