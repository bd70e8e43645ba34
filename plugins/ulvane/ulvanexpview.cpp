// UlvaneXPView: frame, status column and the "Control" page. The settings pages are in
// ulvanexpviewpages.cpp.
#include "ulvanexpview.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "pagewidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using PageWidgets::addYieldingGap;
using PageWidgets::typedLabel;

namespace {

// Shown in the value labels until the first reading replaces it.
const QString kUnknown = QStringLiteral("???");

// A row of the "Control" page: caption in column 0, value (if any) right-aligned in column 1.
QWidget* controlRow(QWidget* caption, QWidget* value, bool tight)
{
    auto* row = new QWidget;
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(25, 0, 25, 0);
    if (tight)
        grid->setSpacing(0);
    grid->addWidget(caption, 0, 0);
    if (value)
        grid->addWidget(value, 0, 1, Qt::AlignRight);
    return row;
}

// Small dark-grey RESET button whose object name comes from the C string.
Button* resetButton(const char* name)
{
    auto* button = new Button(QStringLiteral("RESET"));
    button->setObjectName(QLatin1String(name));
    button->setSize(Button::Small);
    button->setColor(Button::DarkGrey);
    return button;
}

// A typedLabel with an object name added, so each value label can be found by name.
QLabel* namedLabel(const QString& text, const char* type, const char* name)
{
    QLabel* label = typedLabel(text, type);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// The pages are added in order, so "Control" is page 0, which setControlPage(0) selects at the
// end.
UlvaneXPView::UlvaneXPView(QWidget* parent)
    : MainView(parent)
{
    setTinyHeader(QStringLiteral("Ulvane XP\n"));
    createStatusPanel();
    addControlPage(tr("Control"), createControlPage());
    addControlPage(tr("View"), createViewPage());
    addControlPage(tr("Temperature Details"), createTemperaturePage());
    addControlPage(tr("System settings"), createSystemSettingsPage());
    createEthernetAndClockPages();
    // Assigned after the pages exist; updatePowerSlider below then pushes the 0..100 range and the
    // 0 set point into the power slider and shows it.
    m_powerSetpoint = 0;
    m_powerMin = 0;
    m_powerMax = 100;
    m_repRate = 0;
    m_divider = 0;
    setSystemInfoView(true);
    setControlPage(0);
    updatePowerSlider();
}

UlvaneXPView::~UlvaneXPView() = default;

// ---- Status column ----------------------------------------------------------------------------

void UlvaneXPView::createStatusPanel()
{
    auto* statusGrid = new QGridLayout;
    statusGrid->setContentsMargins(25, 0, 25, 25);
    statusGrid->setVerticalSpacing(10);
    // Column 0 stretches, which pushes the reset buttons and lamps to the right edge.
    statusGrid->setColumnStretch(0, 1);
    m_interlockReset = resetButton("interlockResetButton");
    m_interlockLamp = new Indicator;
    m_interlockLamp->setObjectName(QStringLiteral("interlockIndicator"));
    m_statusReset = resetButton("statusResetButton");
    m_statusLamp = new Indicator;
    m_statusLamp->setObjectName(QStringLiteral("statusIndicator"));
    m_statusText = namedLabel(QString(), "panel-text", "statusText");
    m_statusText->setWordWrap(true);
    m_statusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fixed at 50 pixels so that wrapping text does not shift the panels below it.
    m_statusText->setFixedHeight(50);
    statusGrid->addWidget(typedLabel(tr("Interlock"), "panel-label"), 0, 0);
    statusGrid->addWidget(m_interlockReset, 0, 1, Qt::AlignRight);
    statusGrid->addWidget(m_interlockLamp, 0, 2, Qt::AlignRight);
    statusGrid->addWidget(typedLabel(tr("Status"), "panel-label"), 1, 0);
    statusGrid->addWidget(m_statusReset, 1, 1, Qt::AlignRight);
    statusGrid->addWidget(m_statusLamp, 1, 2, Qt::AlignRight);
    statusGrid->addWidget(m_statusText, 2, 0, 1, 3);
    // The rows keep their height while a button is hidden.
    statusGrid->setRowMinimumHeight(0, m_interlockReset->height());
    statusGrid->setRowMinimumHeight(1, m_statusReset->height());
    // Only the status reset starts hidden; the interlock reset stays visible until
    // setInterlockResetButtonVisible hides it.
    m_statusReset->hide();

    m_gateDisplay = new QWidget;
    m_gateDisplay->setObjectName(QStringLiteral("digitalGateDisplay"));
    auto* gateGrid = new QGridLayout(m_gateDisplay);
    gateGrid->setContentsMargins(25, 0, 25, 25);
    // Column 4 takes the spare width, so columns 0 to 3 keep to their content.
    gateGrid->setColumnStretch(4, 1);
    m_gateLead = namedLabel(QString(), "panel-text", "gateLead");
    m_gateCaption1 = namedLabel(QStringLiteral("0V:"), "panel-text", "gateCaption1");
    m_gateAom1 = namedLabel(tr("AOM Open"), "panel-text", "gateAom1");
    m_gateAom2 = namedLabel(tr("AOM Closed"), "panel-text", "gateAom2");
    m_gateCaption2 = namedLabel(QStringLiteral("3.3V:"), "panel-text", "gateCaption2");
    gateGrid->addWidget(typedLabel(tr("Digital Gate Logic"), "panel-label"), 0, 0, 1, 5, Qt::AlignLeft);
    gateGrid->addWidget(m_gateLead, 1, 0);
    // The blank labels in columns 1 and 4 hold those columns open on both rows.
    gateGrid->addWidget(typedLabel(QStringLiteral(" "), "panel-text"), 1, 1);
    gateGrid->addWidget(m_gateCaption1, 1, 2, Qt::AlignRight);
    gateGrid->addWidget(m_gateAom1, 1, 3, Qt::AlignLeft);
    gateGrid->addWidget(typedLabel(QString(), "panel-text"), 1, 4);
    gateGrid->addWidget(typedLabel(QString(), "panel-text"), 2, 0);
    gateGrid->addWidget(typedLabel(QStringLiteral(" "), "panel-text"), 2, 1);
    gateGrid->addWidget(m_gateCaption2, 2, 2, Qt::AlignRight);
    gateGrid->addWidget(m_gateAom2, 2, 3, Qt::AlignLeft);
    gateGrid->addWidget(typedLabel(QString(), "panel-text"), 2, 4);

    m_systemInfo = new QWidget;
    m_systemInfo->setObjectName(QStringLiteral("systemInfoPanel"));
    auto* infoLayout = new QVBoxLayout(m_systemInfo);
    infoLayout->setContentsMargins(25, 0, 25, 25);
    infoLayout->setSpacing(5);
    infoLayout->addWidget(typedLabel(tr("System info"), "panel-label"));
    m_serialNumber = namedLabel(QString(), "panel-text", "serialNumberValue");
    m_firmwareVersion = namedLabel(QString(), "panel-text", "firmwareVersionValue");
    // Each pair becomes one line: the caption, a stretch, then the value label on the right.
    for (const auto& row : {qMakePair(tr("Serial number:"), m_serialNumber),
                            qMakePair(tr("Firmware version:"), m_firmwareVersion)}) {
        auto* line = new QHBoxLayout;
        line->addWidget(typedLabel(row.first, "panel-text"));
        line->addStretch();
        line->addWidget(row.second, 0, Qt::AlignRight);
        infoLayout->addLayout(line);
    }

    // The column is installed on MainView's status area and runs top to bottom: gap, interlock and
    // status grid, gate display, system info.
    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    addYieldingGap(column, 25);
    column->addLayout(statusGrid);
    column->addWidget(m_gateDisplay);
    column->addWidget(m_systemInfo);
    column->addStretch();

    connect(m_interlockReset, &QPushButton::clicked, this, &UlvaneXPView::interlockResetClicked);
    connect(m_statusReset, &QPushButton::clicked, this, &UlvaneXPView::statusResetClicked);
}

// ---- Control page -----------------------------------------------------------------------------

QWidget* UlvaneXPView::createControlPage()
{
    // Index 0 is Internal and 1 is External, the two cases newOperationMode handles.
    m_operatingMode = new ComboBox;
    m_operatingMode->setObjectName(QStringLiteral("operatingModeBox"));
    m_operatingMode->setProperty("type", QStringLiteral("label"));
    m_operatingMode->addItem(tr("Internal"));
    m_operatingMode->addItem(tr("External"));

    m_measuredPower = namedLabel(kUnknown, "label", "measuredPowerValue");
    m_powerSlider = new ComboSlider(25, this);
    m_powerSlider->setObjectName(QStringLiteral("powerSlider"));
    auto* powerScale = new ComboSliderScale(tr("IR Power control"), m_powerSlider);
    // The 0..100 W range is only a start value; setPowerRange_W and updatePowerSlider replace it.
    m_powerUnit = new ComboSliderUnit(QStringLiteral("W"), 0, 100, 2);
    powerScale->addUnit(m_powerUnit);
    m_powerSlider->addScale(powerScale);
    m_powerSlider->setCurrentUnitIndex(0);

    m_outputRate = namedLabel(kUnknown, "label", "outputRepRateValue");
    m_rateSlider = new ComboSlider(25, this);
    m_rateSlider->setObjectName(QStringLiteral("repRateSlider"));
    auto* rateScale = new ComboSliderScale(tr("Rep rate control"), m_rateSlider);
    m_rateUnit = new ComboSliderUnit(QStringLiteral("kHz"), 0, 100, 3);
    // Stepped, so the slider keeps to the step list that setRepRateSteps supplies.
    m_rateUnit->setScaleType(ScaleSlider::Stepped);
    rateScale->addUnit(m_rateUnit);
    // The rate slider carries two scales, 0 for kHz and 1 for the divider. A single value drives
    // both, and newRepRateSliderValue decides by scale which signal goes out.
    auto* dividerScale = new ComboSliderScale(tr("Rep rate divider control"), m_rateSlider);
    m_dividerUnit = new ComboSliderUnit(QString(), 0, 100, 0);
    m_dividerUnit->setScaleType(ScaleSlider::Stepped);
    dividerScale->addUnit(m_dividerUnit);
    m_rateSlider->addScale(rateScale);
    m_rateSlider->addScale(dividerScale);

    m_divisionSlider = new ComboSlider(25, this);
    m_divisionSlider->setObjectName(QStringLiteral("divisionSlider"));
    auto* divisionScale = new ComboSliderScale(tr("Division factor control"), m_divisionSlider);
    // Logarithmic from 1 to 100000 until setDivisionRange replaces the range.
    m_divisionUnit = new ComboSliderUnit(QString(), 1, 100000, 0);
    m_divisionUnit->setScaleType(ScaleSlider::Logarithmic);
    divisionScale->addUnit(m_divisionUnit);
    m_divisionSlider->addScale(divisionScale);

    m_stageReading = namedLabel(kUnknown, "label", "linearStageValue");
    m_stageSlider = new ComboSlider(25, this);
    m_stageSlider->setObjectName(QStringLiteral("linearStageSlider"));
    auto* stageScale = new ComboSliderScale(tr("Linear stage position control"), m_stageSlider);
    m_stageUnit = new ComboSliderUnit(QStringLiteral("um"), 0, 100, 0);
    stageScale->addUnit(m_stageUnit);
    m_stageSlider->addScale(stageScale);

    // Kept as members so the visibility setters can hide a whole heading or row.
    m_rateHeading = controlRow(typedLabel(tr("Repetition rate"), "title"), nullptr, true);
    m_outputRateRow = controlRow(typedLabel(tr("Output repetition rate"), "label"), m_outputRate, false);
    m_stageHeading = controlRow(typedLabel(tr("Linear stage position"), "title"), nullptr, true);
    m_stageReadingRow = controlRow(typedLabel(tr("Linear stage position reading"), "label"), m_stageReading, false);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controlRow(typedLabel(tr("Operating mode"), "label"), m_operatingMode, true));
    layout->addWidget(controlRow(typedLabel(tr("Power"), "title"), nullptr, true));
    layout->addWidget(controlRow(typedLabel(tr("Measured IR power"), "label"), m_measuredPower, false));
    layout->addWidget(m_powerSlider);
    layout->addWidget(m_rateHeading);
    layout->addWidget(m_outputRateRow);
    layout->addWidget(m_rateSlider);
    layout->addWidget(m_divisionSlider);
    layout->addWidget(m_stageHeading);
    layout->addWidget(m_stageReadingRow);
    layout->addWidget(m_stageSlider);

    // Connected twice: the first connection passes the choice to the extension, the second adjusts
    // the power slider, and Qt calls them in connection order.
    connect(m_operatingMode, &ComboBox::currentIndexChanged, this, &UlvaneXPView::operatingModeChanged);
    connect(m_operatingMode, &ComboBox::currentIndexChanged, this, &UlvaneXPView::newOperationMode);
    connect(m_powerSlider, &ComboSlider::valueChanged, this, &UlvaneXPView::newPowerValue);
    // On a scale switch the slider is redrawn with that scale's cached value before the change is
    // announced.
    connect(m_rateSlider, &ComboSlider::scaleIndexChanged, this, &UlvaneXPView::setRepRateScaleIndex);
    connect(m_rateSlider, &ComboSlider::scaleIndexChanged, this, &UlvaneXPView::repRateScaleIndexChanged);
    connect(m_rateSlider, &ComboSlider::valueChanged, this, &UlvaneXPView::newRepRateSliderValue);
    connect(m_divisionSlider, &ComboSlider::valueChanged, this, &UlvaneXPView::divisionChanged);
    connect(m_stageSlider, &ComboSlider::valueChanged, this, &UlvaneXPView::newLinearStageValue);
    return page;
}

// ---- Header and status slots ------------------------------------------------------------------

void UlvaneXPView::setAddress(int address)
{
    // The bus address number becomes the header text.
    setHeader(QString::number(address));
}

void UlvaneXPView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    m_interlockLamp->setColor(color);
    m_interlockLamp->setBlink(blink);
}

void UlvaneXPView::setInterlockResetButtonVisible(bool visible)
{
    m_interlockReset->setVisible(visible);
}

void UlvaneXPView::setStatusIndicator(Indicator::Color color, bool blink)
{
    m_statusLamp->setColor(color);
    m_statusLamp->setBlink(blink);
}

void UlvaneXPView::setResetButtonVisible(bool visible)
{
    m_statusReset->setVisible(visible);
}

void UlvaneXPView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void UlvaneXPView::setSerialNumber(QString strSerial)
{
    m_serialNumber->setText(strSerial);
}

void UlvaneXPView::setFirmwareVersion(QString strVersion)
{
    m_firmwareVersion->setText(strVersion);
}

// ---- Operating mode and power -----------------------------------------------------------------

void UlvaneXPView::setOperatingMode(int mode)
{
    {
        // Blocks the box's signals so a value read from the device is not sent back as a change;
        // newOperationMode, which the block also skips, is then called directly.
        const QSignalBlocker quiet(m_operatingMode);
        m_operatingMode->setCurrentIndex(mode);
    }
    newOperationMode(mode);
}

void UlvaneXPView::newOperationMode(int index)
{
    // Internal shows the slider. External hides it but still keeps its range and value current, so
    // switching back shows the right position. Any other index changes nothing.
    if (index == 0) {
        updatePowerSlider();
    } else if (index == 1) {
        m_powerSlider->hide();
        m_powerSlider->setUnitRange(0, 0, m_powerMin, m_powerMax);
        m_powerSlider->setValue(m_powerSetpoint);
    }
}

void UlvaneXPView::updatePowerSlider()
{
    m_powerSlider->show();
    m_powerSlider->setUnitRange(0, 0, m_powerMin, m_powerMax);
    m_powerSlider->setValue(m_powerSetpoint);
}

void UlvaneXPView::setPowerMeasuredIR_W(double value)
{
    // Two decimals followed by " W"; setOutputRepRate uses three decimals and kHz.
    m_measuredPower->setText(QString::number(value, 'f', 2) + QStringLiteral(" W"));
}

void UlvaneXPView::setPowerSetpoint_W(double setpoint)
{
    m_powerSetpoint = setpoint;
    // The cached set point is always updated, but the slider only while unit 0 is active.
    if (m_powerSlider->unitIndex() == 0) {
        m_powerSlider->setValue(setpoint);
        m_powerSlider->update();
    }
}

void UlvaneXPView::setPowerRange_W(double min, double max)
{
    m_powerMin = min;
    m_powerMax = max;
    // The range goes to unit 0 whichever unit is active; only the repaint waits for unit 0.
    m_powerSlider->setUnitRange(0, 0, min, max);
    if (m_powerSlider->unitIndex() == 0)
        m_powerSlider->update();
}

void UlvaneXPView::setPowerSliderVisibility(bool visible)
{
    m_powerSlider->setVisible(visible);
}

void UlvaneXPView::newPowerValue(double value)
{
    // Cached first, so a later mode switch or updatePowerSlider restores the user's value.
    m_powerSetpoint = value;
    emit power_W_Changed(value);
}

// ---- Repetition rate and division -------------------------------------------------------------

void UlvaneXPView::setOutputRepRate(double value)
{
    m_outputRate->setText(QString::number(value, 'f', 3) + QStringLiteral(" kHz"));
}

void UlvaneXPView::setOutputRepRateVisibility(bool visible)
{
    m_outputRateRow->setVisible(visible);
}

void UlvaneXPView::setRepRateSliderVisibility(bool visible)
{
    m_rateSlider->setVisible(visible);
}

void UlvaneXPView::setDivisionSliderVisibility(bool visible)
{
    m_divisionSlider->setVisible(visible);
}

void UlvaneXPView::setRepRateSliderDisabled(bool disabled)
{
    m_rateSlider->setEnabled(!disabled);
}

void UlvaneXPView::setDivisionSliderDisabled(bool disabled)
{
    m_divisionSlider->setEnabled(!disabled);
}

void UlvaneXPView::showRateOfScale(int scaleIndex)
{
    // A single slider shows either the rate or the divider, using the values cached by setRepRate
    // and setRepRateDivider.
    m_rateSlider->setValue(scaleIndex == 0 ? m_repRate : m_divider);
    m_rateSlider->updateSlider();
}

void UlvaneXPView::setRepRate(double value)
{
    m_repRate = value;
    // Always cached, but drawn only when the rate scale is active; setRepRateDivider mirrors this
    // for scale 1.
    if (m_rateSlider->scaleIndex() == 0)
        showRateOfScale(0);
}

void UlvaneXPView::setRepRateDivider(double value)
{
    m_divider = value;
    if (m_rateSlider->scaleIndex() == 1)
        showRateOfScale(1);
}

void UlvaneXPView::setRepRateSteps(QList<double> list)
{
    // An empty list is ignored, so the previous steps stay.
    if (list.isEmpty())
        return;
    m_rateUnit->setStepList(list);
    if (m_rateSlider->scaleIndex() == 0)
        showRateOfScale(0);
    // The first and last entries become the range, which assumes an ascending list such as
    // onRegPulseRepRatesRead produces.
    m_rateUnit->setRange(list.first(), list.last());
}

void UlvaneXPView::setRepRateDividerSteps(QList<double> list)
{
    if (list.isEmpty())
        return;
    m_dividerUnit->setStepList(list);
    if (m_rateSlider->scaleIndex() == 1)
        showRateOfScale(1);
    m_dividerUnit->setRange(list.first(), list.last());
}

void UlvaneXPView::setRepRateScaleIndex(int scaleIndex)
{
    m_rateSlider->setCurrentScaleIndex(scaleIndex);
    // Any index other than 0 shows the divider.
    showRateOfScale(scaleIndex == 0 ? 0 : 1);
}

void UlvaneXPView::newRepRateSliderValue(double value)
{
    // The active scale picks the signal, so a divider value is never sent as a rate.
    if (m_rateSlider->scaleIndex() == 0) {
        emit repRateChanged(value);
        m_repRate = value;
    } else {
        emit repRateDividerChanged(value);
        m_divider = value;
    }
}

void UlvaneXPView::setDivision(double value)
{
    // Not cached here; the slider holds the only copy of the division.
    m_divisionSlider->setValue(value);
}

void UlvaneXPView::setDivisionRange(double min, double max)
{
    m_divisionUnit->setRange(min, max);
    m_divisionSlider->updateSlider();
}

// ---- Linear stage -----------------------------------------------------------------------------

void UlvaneXPView::setLinearStageActual_um(double value)
{
    // Rounded to whole µm for display.
    m_stageReading->setText(QString::number(value, 'f', 0) + QStringLiteral(" um"));
}

void UlvaneXPView::setLinearStageSetpoint_um(double setpoint)
{
    m_stageSlider->setValue(setpoint);
}

void UlvaneXPView::setLinearStageRange_um(double min, double max)
{
    m_stageUnit->setRange(min, max);
    m_stageSlider->updateSlider();
}

void UlvaneXPView::setLinearStageVisibility(bool visible)
{
    // The heading, the reading row and the slider hide or show together.
    m_stageHeading->setVisible(visible);
    m_stageReadingRow->setVisible(visible);
    m_stageSlider->setVisible(visible);
}

void UlvaneXPView::newLinearStageValue(double value)
{
    // Passed on unchecked; the extension compares it with the stage limits before writing.
    emit linearStage_um_Changed(value);
}
