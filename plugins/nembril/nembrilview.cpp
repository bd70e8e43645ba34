/*
 * Builds a laser control panel on the base view and keeps one stored value per slider scale or
 * mode. The constructor fills the status area and four pages, then selects page 0, shows the
 * system info and sets the level slider up for mode 0. The level slider shows power in modes 0 and
 * 2 and current otherwise, and the rep-rate slider shows the rate on scale 0 and the divider on
 * scale 1. Setters from the host always store their value but touch the slider only when its mode
 * or scale matches, so a later switch restores the stored value. Slider moves update the store of
 * the active mode or scale and emit the matching signal.
 */
#include "nembrilview.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// Hands the unit to the scale and returns it, so a caller can keep the pointer for later range or
// step changes.
ComboSliderUnit* addUnit(ComboSliderScale* scale, const QString& text, double min, double max, int precision)
{
    auto* unit = new ComboSliderUnit(text, min, max, precision);
    scale->addUnit(unit);
    return unit;
}

// Each slider gets an object name so it can be found by name later.
ComboSlider* newSlider(const QString& name)
{
    auto* slider = new ComboSlider(25);
    slider->setObjectName(name);
    return slider;
}

} // namespace

NembrilView::NembrilView(int model, QWidget* parent)
    : TalvexBaseView(parent)
{
    // Model 1 and model 2 get their own header text; any other value, including 0 or negatives,
    // falls back to the third.
    if (model == 1)
        setTinyHeader(QStringLiteral("Vantor\nGORVIK"));
    else if (model == 2)
        setTinyHeader(QStringLiteral("Vantor\nGORVIK 20W"));
    else
        setTinyHeader(QStringLiteral("Vantor\nNEMBRIL"));

    // The status area comes first because createStatusArea fills m_status, which every status
    // setter below dereferences.
    createStatusArea();
    addControlPage(QStringLiteral("Control"), createControlPage());
    addControlPage(tr("Watchdog"), createWatchdogPage());
    addControlPage(tr("Clock"), createClockPage());
    // createViewPage adds one check box per title to boxes; with a single title, boxes.first() is
    // the system info box.
    QList<QCheckBox*> boxes;
    addControlPage(tr("View"), createViewPage({tr("System info")}, &boxes));
    m_systemInfoBox = boxes.first();
    m_systemInfoBox->setObjectName(QStringLiteral("systemInfoViewBox"));
    // The first connection shows or hides the panel, the second forwards the new state to the
    // host.
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SLOT(setSystemInfoView(bool)));
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SIGNAL(systemInfoViewChanged(bool)));

    // Start state: first page, info panel visible, and the level slider titled and ranged for mode
    // 0 with the default 0 to 100 range and a stored value of 0.
    setControlPage(0);
    setSystemInfoView(true);
    newOperationMode(0);
}

NembrilView::~NembrilView() = default;

void NembrilView::createStatusArea()
{
    // createLampGrid and createSystemInfoPanel fill the widget pointers in m_status; the
    // connections at the end of this method need them set.
    QGridLayout* grid = createLampGrid(&m_status);
    createSystemInfoPanel(&m_status);

    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(100);
    column->addLayout(grid);
    column->addWidget(m_status.systemInfoPanel);
    column->addStretch();

    connect(m_status.interlockReset, SIGNAL(clicked()), this, SIGNAL(interlockResetClicked()));
    connect(m_status.reset, SIGNAL(clicked()), this, SIGNAL(resetClicked()));
    // Connected after resetClicked, so receivers of resetClicked run before the modal popup blocks
    // in exec.
    connect(m_status.reset, SIGNAL(clicked()), this, SLOT(showResetPopup()));
}

QWidget* NembrilView::createControlPage()
{
    auto* modeGrid = new QGridLayout;
    modeGrid->setContentsMargins(25, 0, 25, 0);
    modeGrid->setSpacing(0);
    m_modeChooser = new ComboBox;
    m_modeChooser->setObjectName(QStringLiteral("operatingModeChooser"));
    m_modeChooser->setProperty("type", QStringLiteral("label"));
    // The item order fixes the indices used everywhere else: 0 constant power, 1 constant current,
    // 2 power modulation, 3 current modulation, 4 power lock.
    for (const QString& item : {tr("Constant power"), tr("Constant current"), tr("Power modulation"),
                                tr("Current modulation"), tr("Power lock")})
        m_modeChooser->addItem(item);
    modeGrid->addWidget(styledLabel(tr("Power"), "title"), 0, 0, 1, 2);
    modeGrid->addWidget(styledLabel(tr("Operating mode"), "label"), 1, 0);
    modeGrid->addWidget(m_modeChooser, 1, 1, Qt::AlignRight);

    m_levelSlider = newSlider(QStringLiteral("levelSlider"));
    auto* levelScale = new ComboSliderScale(tr("Power control"), m_levelSlider);
    // Placeholder unit: newOperationMode later retitles scale 0 and overwrites this unit's range
    // with the power or current limits.
    addUnit(levelScale, QStringLiteral("%"), 0, 100, 1);
    m_levelSlider->addScale(levelScale);

    m_repRateCaption = styledLabel(tr("Repetition rate"), "title");
    m_repRateCaption->setObjectName(QStringLiteral("repRateCaption"));
    auto* captionBox = new QVBoxLayout;
    captionBox->setContentsMargins(25, 0, 25, 0);
    captionBox->addWidget(m_repRateCaption);

    m_repRateSlider = newSlider(QStringLiteral("repRateSlider"));
    auto* rateScale = new ComboSliderScale(tr("Rep rate"), m_repRateSlider);
    // Scale 0 of the rep-rate slider: 0.16 to 80 MHz, three decimals, stepped by significant
    // digits until setRepRateRange changes the range.
    m_repRateUnit = addUnit(rateScale, tr("MHz"), 0.16, 80, 3);
    m_repRateUnit->setScaleType(ScaleSlider::SteppedSignificant);
    m_repRateUnit->setSignificantDigits(true);
    // Scale 1 of the same slider: divider from 1 to 2048 without decimals, limited to the step
    // list; the initial steps 1 to 32 hold until setRepRateDividerSteps replaces them.
    auto* dividerScale = new ComboSliderScale(tr("Rep rate divider"), m_repRateSlider);
    m_dividerUnit = addUnit(dividerScale, QString(), 1, 2048, 0);
    m_dividerUnit->setScaleType(ScaleSlider::Stepped);
    QList<double> dividerSteps{1, 2, 4, 8, 16, 32};
    m_dividerUnit->setStepList(dividerSteps);
    m_repRateSlider->addScale(rateScale);
    m_repRateSlider->addScale(dividerScale);

    m_nimSlider = newSlider(QStringLiteral("nimDelaySlider"));
    auto* nimScale = new ComboSliderScale(tr("NIM trigger delay"), m_nimSlider);
    // Integer picoseconds from 0 to 6 until setNimDelayRange sets the real range.
    m_nimUnit = addUnit(nimScale, tr("ps"), 0, 6, 0);
    m_nimSlider->addScale(nimScale);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(modeGrid);
    layout->addWidget(m_levelSlider);
    layout->addLayout(captionBox);
    layout->addWidget(m_repRateSlider);
    layout->addWidget(m_nimSlider);

    // operatingModeChanged is connected first, so the host hears of the new mode before the level
    // slider is retitled and reloaded.
    connect(m_modeChooser, SIGNAL(currentIndexChanged(int)), this, SIGNAL(operatingModeChanged(int)));
    connect(m_modeChooser, SIGNAL(currentIndexChanged(int)), this, SLOT(newOperationMode(int)));
    connect(m_levelSlider, SIGNAL(valueChanged(double)), this, SLOT(newPowerSliderValue(double)));
    connect(m_repRateSlider, SIGNAL(valueChanged(double)), this, SLOT(newRepRateSliderValue(double)));
    // A scale switch loads the stored rate or divider into the slider instead of carrying over the
    // other scale's number.
    connect(m_repRateSlider, SIGNAL(scaleIndexChanged(int)), this, SLOT(updateRepRateSlider(int)));
    // The NIM delay is forwarded directly and keeps no stored copy, unlike power, current, rate
    // and divider.
    connect(m_nimSlider, SIGNAL(valueChanged(double)), this, SIGNAL(nimDelayChanged(double)));
    return page;
}

void NembrilView::setAddress(int address)
{
    // The header shows the bus address as a plain decimal number, for example 12 as "12".
    setHeader(QString::number(address));
}

// ---- Operating mode and the level slider --------------------------------------------------------

void NembrilView::setOperatingMode(int index)
{
    // Moves the chooser, then calls newOperationMode directly so the slider's title, range and
    // value follow the new index.
    m_modeChooser->setCurrentIndex(index);
    newOperationMode(index);
}

void NembrilView::setPowerOperatingModeVisibility(bool visible)
{
    // Index 0 is constant power in the chooser's item order.
    m_modeChooser->setItemVisibility(0, visible);
}

void NembrilView::setCurrentOperatingModeVisibility(bool visible)
{
    m_modeChooser->setItemVisibility(1, visible);
}

void NembrilView::setModulationOperatingModeVisibility(bool visible)
{
    // Indices 2 and 3, power and current modulation, are shown or hidden together.
    m_modeChooser->setItemVisibility(3, visible);
    m_modeChooser->setItemVisibility(2, visible);
}

void NembrilView::setPowerLockOperatingModeVisibility(bool visible)
{
    // Index 4 is power lock.
    m_modeChooser->setItemVisibility(4, visible);
}

void NembrilView::newOperationMode(int index)
{
    // An index outside 0 to 4, such as -1 from a chooser with no current item, leaves the slider
    // untouched and keeps the titles array in bounds.
    if (index < 0 || index > 4)
        return;
    // Modes 2 and 3 share one title; powerMode still tells them apart for range and value.
    const QString titles[] = {tr("Power control"), tr("Current control"), tr("Modulation setpoint"),
                              tr("Modulation setpoint"), tr("Power lock level")};
    m_levelSlider->setScaleTitle(0, titles[index]);
    const bool power = powerMode(index);
    // Example: index 3 is not a power mode, so the slider gets m_currentMin to m_currentMax and
    // shows m_current; index 2 gets the power limits and m_power.
    m_levelSlider->setUnitRange(0, 0, power ? m_powerMin : m_currentMin, power ? m_powerMax : m_currentMax);
    m_levelSlider->setValue(power ? m_power : m_current);
}

void NembrilView::setPower(double value)
{
    m_power = value;
    // The value is stored in every mode but shown only in a power mode, so a current-mode slider
    // keeps showing the current.
    if (powerMode(m_modeChooser->currentIndex()))
        m_levelSlider->setValue(value);
}

void NembrilView::setCurrent(double value)
{
    m_current = value;
    if (!powerMode(m_modeChooser->currentIndex()))
        m_levelSlider->setValue(value);
}

void NembrilView::setPowerRange(double min, double max)
{
    m_powerMin = min;
    m_powerMax = max;
    // The range is stored in every mode and applied only when the slider shows power; a later
    // switch to a power mode applies it from the stored fields.
    if (powerMode(m_modeChooser->currentIndex()))
        m_levelSlider->setUnitRange(0, 0, min, max);
}

void NembrilView::setCurrentRange(double min, double max)
{
    m_currentMin = min;
    m_currentMax = max;
    // Mirrors setPowerRange for the current-controlled modes 1, 3 and 4.
    if (!powerMode(m_modeChooser->currentIndex()))
        m_levelSlider->setUnitRange(0, 0, min, max);
}

void NembrilView::newPowerSliderValue(double value)
{
    // Example: in mode 1 a slider move to 40 sets m_current to 40 and emits currentChanged(40);
    // m_power is untouched, and switching to mode 0 shows it again.
    if (powerMode(m_modeChooser->currentIndex())) {
        m_power = value;
        emit powerChanged(value);
    } else {
        m_current = value;
        emit currentChanged(value);
    }
}

// ---- Repetition rate and NIM delay --------------------------------------------------------------

void NembrilView::setRepRateSliderVisibility(bool visible)
{
    // Hides only the slider; setRepetitionRateVisibility below also hides the caption and the NIM
    // slider.
    m_repRateSlider->setVisible(visible);
}

void NembrilView::setRepetitionRateVisibility(bool visible)
{
    m_repRateCaption->setVisible(visible);
    m_repRateSlider->setVisible(visible);
    m_nimSlider->setVisible(visible);
}

void NembrilView::setRepRate(double value)
{
    m_repRate = value;
    // The rate is stored on either scale and shown only on scale 0.
    if (m_repRateSlider->scaleIndex() == 0)
        m_repRateSlider->setValue(value);
}

void NembrilView::setRepRateDivider(double value)
{
    m_divider = value;
    // Any scale other than 0 shows the divider; with the two scales built here, that is scale 1.
    if (m_repRateSlider->scaleIndex() != 0)
        m_repRateSlider->setValue(value);
}

void NembrilView::setRepRateRange(double min, double max)
{
    // The new range goes to the unit at once; the slider is redrawn and the stored rate re-applied
    // only while the rate scale is the one shown.
    m_repRateUnit->setRange(min, max);
    if (m_repRateSlider->scaleIndex() == 0) {
        m_repRateSlider->updateSlider();
        m_repRateSlider->setValue(m_repRate);
    }
}

void NembrilView::setRepRateDividerSteps(QList<double> list)
{
    m_dividerUnit->setStepList(list);
    // Same pattern as setRepRateRange for the divider's step list, re-applying m_divider while
    // scale 1 is shown.
    if (m_repRateSlider->scaleIndex() == 1) {
        m_repRateSlider->updateSlider();
        m_repRateSlider->setValue(m_divider);
    }
}

void NembrilView::setRepRateSteps(QList<double> list)
{
    // Unlike the divider steps, this sets the list without redrawing the slider or re-applying the
    // rate.
    m_repRateUnit->setStepList(list);
}

void NembrilView::newRepRateSliderValue(double value)
{
    // Scale 1 is the divider; any other scale index is treated as the rate.
    if (m_repRateSlider->scaleIndex() == 1) {
        m_divider = value;
        emit repRateDividerChanged(value);
    } else {
        m_repRate = value;
        emit repRateChanged(value);
    }
}

void NembrilView::updateRepRateSlider(int scaleIndex)
{
    // Example: switching to scale 1 with m_divider 4 shows 4, switching back to scale 0 shows the
    // stored m_repRate.
    m_repRateSlider->setValue(scaleIndex != 0 ? m_divider : m_repRate);
}

void NembrilView::setNimDelay(double value)
{
    // Writes the slider only; no copy is kept for a later scale or mode switch.
    m_nimSlider->setValue(value);
}

void NembrilView::setNimDelayRange(double min, double max)
{
    m_nimUnit->setRange(min, max);
    // The slider is redrawn after the range change so its position matches the new limits.
    m_nimSlider->updateSlider();
}

void NembrilView::setNimDelaySteps(QList<double> list)
{
    m_nimUnit->setStepList(list);
}

// ---- Status area ------------------------------------------------------------------------------

void NembrilView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    m_status.interlockIndicator->setColor(color);
    // Grey and 500 are fixed blink arguments; only whether the lamp blinks comes from the caller.
    m_status.interlockIndicator->setBlink(blink, 500, Indicator::Grey);
}

void NembrilView::setInterlockResetButtonVisible(bool visible)
{
    m_status.interlockReset->setVisible(visible);
}

void NembrilView::setStatusIndicator(Indicator::Color color, bool blink)
{
    m_status.statusIndicator->setColor(color);
    // Same blink arguments as the interlock lamp.
    m_status.statusIndicator->setBlink(blink, 500, Indicator::Grey);
}

void NembrilView::setResetButtonVisible(bool visible)
{
    m_status.reset->setVisible(visible);
}

void NembrilView::setStatusText(QString text)
{
    m_status.statusText->setText(text);
}

void NembrilView::setSerialNumber(QString text)
{
    m_status.serialNumber->setText(text);
}

void NembrilView::setFirmwareVersion(QString text)
{
    m_status.firmwareVersion->setText(text);
}

void NembrilView::setSystemInfoView(bool view)
{
    m_status.systemInfoPanel->setVisible(view);
    // Keeps the View page check box in step when the host calls this; when the box itself
    // triggered the call, it already holds this state.
    m_systemInfoBox->setChecked(view);
}

void NembrilView::showResetPopup()
{
    // A modal information box with no title; exec blocks until the user presses OK.
    QMessageBox box(QMessageBox::Information, QString(), tr("Power cycle or emission on to complete reset operation."),
                    QMessageBox::Ok);
    box.exec();
}
