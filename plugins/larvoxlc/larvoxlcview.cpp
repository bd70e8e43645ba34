/*
 * Builds the card's panel once in the constructor and after that only passes values along: slots
 * from the device side fill labels, lamps and sliders, and slider or combo changes become signals.
 * The power slider carries a dBm unit and an mW unit held by one UnitValues, and each stage slider
 * has its own single-unit UnitValues. These helpers keep the value and range per unit, and
 * accept() decides which signal, if any, is sent. Slots that set a combo index block that combo's
 * signals, so a value coming from the card does not come back out as a user change.
 */
#include "larvoxlcview.h"

#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "larvoxviewparts.h"
#include "lineedit.h"
#include "pagewidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using PageWidgets::typedLabel;
using namespace LarvoxViewParts;

LarvoxLCView::LarvoxLCView(bool systemType1, QWidget* parent)
    : MainView(parent)
{
    // The header text depends only on the flag given at construction and is not changed later.
    setTinyHeader(systemType1 ? tr("Melqui\nPulsed LARVOX") : tr("Melqui\nLARVOX"));
    createStatusColumn();
    // Pages are added in this order, so Control is index 0, Power/current mode is index 1 and View
    // is index 2; disablePowerCurrentModePage depends on index 1.
    addControlPage(QStringLiteral("Control"), createControlPage());
    addControlPage(tr("Power/current mode"), createModePage());
    addControlPage(tr("View"), createViewPage());
    // These calls need the panels from createStatusColumn and the check boxes from createViewPage,
    // so they must stay after both.
    setModuleInfoView(true);
    setMeasurementsView(true);
    setControlPage(0);
}

LarvoxLCView::~LarvoxLCView() = default;

// ---- Building ---------------------------------------------------------------------------------

void LarvoxLCView::createStatusColumn()
{
    auto* statusBlock = new QWidget;
    auto* grid = new QGridLayout(statusBlock);
    grid->setContentsMargins(25, 0, 25, 25);
    grid->setVerticalSpacing(10);
    m_interlock = new DHIndicator;
    m_interlock->setObjectName(QStringLiteral("interlockIndicator"));
    m_status = new DHIndicator;
    m_status->setObjectName(QStringLiteral("statusIndicator"));
    m_statusText = typedLabel(QString(), "panel-text");
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    // The fixed height keeps the panels below in place whether the status text takes one line or
    // several.
    m_statusText->setFixedHeight(50);
    m_statusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Rows start at 2, which leaves rows 0 and 1 of the grid empty above the lamps.
    grid->addWidget(typedLabel(tr("Interlock"), "panel-label"), 2, 0);
    grid->addWidget(m_interlock, 2, 1, Qt::AlignRight);
    grid->addWidget(typedLabel(tr("Status"), "panel-label"), 3, 0);
    grid->addWidget(m_status, 3, 1, Qt::AlignRight);
    grid->addWidget(m_statusText, 4, 0, 1, 2);

    QVBoxLayout* infoLayout = nullptr;
    // panelBlock returns the block and hands back its layout through the pointer, and the rows
    // below are added to that layout.
    m_moduleInfoPanel = panelBlock("moduleInfoPanel", tr("Module info"), &infoLayout);
    infoLayout->addWidget(panelRow(tr("Serial number:"), &m_serialNumber, "serialNumber"));
    infoLayout->addWidget(panelRow(tr("Firmware version:"), &m_firmwareVersion, "firmwareVersion"));

    QVBoxLayout* measureLayout = nullptr;
    m_measurementsPanel = panelBlock("measurementsPanel", tr("Measurements"), &measureLayout);
    measureLayout->addWidget(panelRow(tr("System temperature:"), &m_temperature, "temperature"));

    // Lays out directly into the status area that MainView supplies, with 100 pixels above the
    // lamps and a stretch below so the blocks stay at the top.
    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(100);
    column->addWidget(statusBlock);
    column->addWidget(m_moduleInfoPanel);
    column->addWidget(m_measurementsPanel);
    column->addStretch();
}

QWidget* LarvoxLCView::createControlPage()
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(25, 1, 25, 0);
    grid->addWidget(typedLabel(tr("Power"), "title"), 0, 0, 1, 2);
    grid->addWidget(typedLabel(tr("Input"), "label"), 1, 0);
    m_inputReadout = typedLabel(QString(), "label");
    m_inputReadout->setObjectName(QStringLiteral("inputReadout"));
    grid->addWidget(m_inputReadout, 1, 1, Qt::AlignRight);
    grid->addWidget(typedLabel(tr("Output"), "heading"), 2, 0);
    // The item order must match PowerUnit (Dbm 0, Mw 1), because setOutputPowerDbm and
    // setOutputPowerMw overwrite items by those indices; the "?" texts stay until the first
    // reading arrives.
    m_outputReadout = chooser("outputReadout", "heading", {QStringLiteral("? dBm"), QStringLiteral("? mW")});
    grid->addWidget(m_outputReadout, 2, 1, Qt::AlignRight);
    // Picking an item only reports the index outward; the readout texts are not converted.
    connect(m_outputReadout, &ComboBox::currentIndexChanged, this, &LarvoxLCView::outputPowerUnitChanged);

    m_dbmUnit = new ComboSliderUnit(QStringLiteral("dBm"), 0, 0, 2);
    m_mwUnit = new ComboSliderUnit(QStringLiteral("mW"), 0, 0, 1);
    m_powerSlider = lightSlider("powerSlider", tr("Power control"), {m_dbmUnit, m_mwUnit});
    // The unit list order gives dBm index 0 and mW index 1, which matches PowerUnit as used by
    // setValue, setRange and newPowerValue.
    m_power = std::make_unique<UnitValues>(m_powerSlider, QList<ComboSliderUnit*>{m_dbmUnit, m_mwUnit});
    // When the unit selection changes, updatePowerSliderValue shows the value stored for the new
    // unit instead of converting the current position.
    connect(m_powerSlider, &ComboSlider::selectionChanged, this, &LarvoxLCView::updatePowerSliderValue);
    connect(m_powerSlider, &ComboSlider::valueChanged, this, &LarvoxLCView::newPowerValue);
    connect(m_powerSlider, &ComboSlider::unitIndexChanged, this, &LarvoxLCView::powerUnitChanged);

    m_st1Unit = new ComboSliderUnit(QStringLiteral("mA"), 0, 0, 0);
    m_st1Slider = lightSlider("currentSliderSt1", tr("Current control Stage1"), {m_st1Unit});
    m_stage1 = std::make_unique<UnitValues>(m_st1Slider, QList<ComboSliderUnit*>{m_st1Unit});
    connect(m_st1Slider, &ComboSlider::valueChanged, this, &LarvoxLCView::newCurrentValueSt1);
    m_st2Unit = new ComboSliderUnit(QStringLiteral("mA"), 0, 0, 0);
    m_st2Slider = lightSlider("currentSlider", tr("Current control Stage2"), {m_st2Unit});
    m_stage2 = std::make_unique<UnitValues>(m_st2Slider, QList<ComboSliderUnit*>{m_st2Unit});
    connect(m_st2Slider, &ComboSlider::valueChanged, this, &LarvoxLCView::newCurrentValue);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(grid);
    contentLayout->addWidget(m_powerSlider);
    contentLayout->addWidget(m_st1Slider);
    contentLayout->addWidget(m_st2Slider);
    // Stage 1 starts hidden and appears only after setCurrentSliderVisibleSt1(true).
    m_st1Slider->hide();

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(content);
    // The stretch keeps the sliders at the top of the page.
    pageLayout->addStretch();
    return page;
}

QWidget* LarvoxLCView::createModePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(25, 0, 25, 0);
    grid->setSpacing(15);
    grid->addWidget(typedLabel(tr("Power/current mode"), "heading"), 0, 0, 1, 2);
    grid->addWidget(typedLabel(tr("Mode"), "label"), 1, 0);
    m_modeBox = chooser("modeBox", "label", {tr("Power"), tr("Current")});
    grid->addWidget(m_modeBox, 1, 1, Qt::AlignRight);
    // Row 2 takes the spare height, so the mode row stays at the top.
    grid->setRowStretch(2, 1);
    connect(m_modeBox, &ComboBox::currentIndexChanged, this, &LarvoxLCView::powerCurrentModeChanged);
    return page;
}

QWidget* LarvoxLCView::createViewPage()
{
    // viewOptionsPage builds the page and returns its check boxes and user text edit; they are
    // kept here for setModuleInfoView, setMeasurementsView and setUserAreaText.
    const ViewOptionsPage parts =
        viewOptionsPage(this, tr("View"), tr("Module info"), tr("Measurements"), tr("User text:"));
    m_moduleInfoBox = parts.moduleInfo;
    m_measurementsBox = parts.measurements;
    m_userText = parts.userText;
    return parts.page;
}

// ---- Visibility and access --------------------------------------------------------------------

void LarvoxLCView::setPowerSliderVisible(bool visible)
{
    m_powerSlider->setVisible(visible);
}

void LarvoxLCView::setCurrentSliderVisibleSt1(bool visible)
{
    m_st1Slider->setVisible(visible);
}

void LarvoxLCView::setCurrentSliderVisible(bool visible)
{
    m_st2Slider->setVisible(visible);
}

void LarvoxLCView::disablePowerCurrentModePage(bool disable)
{
    // Index 1 is the Power/current mode page in the constructor's order; the flag is inverted
    // because the argument means disable while the call takes access.
    setSettingsPageAccess(1, !disable);
}

void LarvoxLCView::setAddress(int address)
{
    setHeader(QString::number(address));
}

// ---- Read-outs --------------------------------------------------------------------------------

void LarvoxLCView::setInputPowerMw(double power)
{
    m_inputReadout->setText(fixed(power, 1) + QStringLiteral(" mW"));
}

void LarvoxLCView::setOutputPowerDbm(double power)
{
    // Rewrites only the dBm item's text, so this reading updates in place whichever item is
    // currently shown.
    m_outputReadout->setItemText(Dbm, fixed(power, 2) + QStringLiteral(" dBm"));
}

void LarvoxLCView::setOutputPowerMw(double power)
{
    m_outputReadout->setItemText(Mw, fixed(power, 1) + QStringLiteral(" mW"));
}

void LarvoxLCView::setOutputPowerUnitIndex(int index)
{
    // Blocks signals so that setting the unit from outside does not emit outputPowerUnitChanged
    // back.
    const QSignalBlocker quiet(m_outputReadout);
    m_outputReadout->setCurrentIndex(index);
}

// ---- Power slider -----------------------------------------------------------------------------

void LarvoxLCView::setPowerControlDbm(double power)
{
    // Values are stored per unit: setting dBm leaves the mW value untouched, and nothing is
    // converted here.
    m_power->setValue(Dbm, power);
}

void LarvoxLCView::setPowerRangeDbm(double min, double max)
{
    m_power->setRange(Dbm, min, max);
}

void LarvoxLCView::setPowerControlMw(double power)
{
    m_power->setValue(Mw, power);
}

void LarvoxLCView::setPowerRangeMw(double min, double max)
{
    m_power->setRange(Mw, min, max);
}

void LarvoxLCView::setPowerUnitIndex(int index)
{
    m_power->selectUnit(index);
}

void LarvoxLCView::updatePowerSliderValue(int, int unitIndex)
{
    // The scale index is ignored; only the newly selected unit matters.
    m_power->showStored(unitIndex);
}

void LarvoxLCView::newPowerValue(double value)
{
    // accept returns the index of the unit the value belongs to, and only 0 or 1 leads to a
    // signal. For example, with the slider on mW at 25, a result of 1 emits powerMwChanged(25);
    // any other result emits nothing.
    const int unit = m_power->accept(value);
    if (unit == Dbm)
        emit powerDbmChanged(value);
    else if (unit == Mw)
        emit powerMwChanged(value);
}

// ---- Stage sliders ----------------------------------------------------------------------------

void LarvoxLCView::setCurrentControlmASt1(double current)
{
    m_stage1->setValue(0, current);
}

void LarvoxLCView::setCurrentRangemASt1(double min, double max)
{
    m_stage1->setRange(0, min, max);
}

void LarvoxLCView::setCurrentControlmA(double current)
{
    m_stage2->setValue(0, current);
}

void LarvoxLCView::setCurrentRangemA(double min, double max)
{
    m_stage2->setRange(0, min, max);
}

void LarvoxLCView::newCurrentValueSt1(double value)
{
    // Each stage slider has a single unit, so only an accept result of 0 emits.
    if (m_stage1->accept(value) == 0)
        emit currentmAChangedSt1(value);
}

void LarvoxLCView::newCurrentValue(double value)
{
    if (m_stage2->accept(value) == 0)
        emit currentmAChanged(value);
}

// ---- Status column ----------------------------------------------------------------------------

void LarvoxLCView::setInterlock(DHIndicator::Color color, bool blink)
{
    showLamp(m_interlock, color, blink);
}

void LarvoxLCView::setStatus(DHIndicator::Color color, bool blink)
{
    showLamp(m_status, color, blink);
}

void LarvoxLCView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void LarvoxLCView::setSerialNumber(QString text)
{
    m_serialNumber->setText(text);
}

void LarvoxLCView::setFirmwareRevision(QString text)
{
    m_firmwareVersion->setText(text);
}

void LarvoxLCView::setModuleTemperature(double value)
{
    // Appends the degree sign to the one-decimal value.
    m_temperature->setText(fixed(value, 1) + QStringLiteral(" \u00B0C"));
}

void LarvoxLCView::setUserAreaText(QString text)
{
    m_userText->setText(text);
}

void LarvoxLCView::setPowerCurrentMode(int index)
{
    // A mode set from the card must not emit powerCurrentModeChanged, or it would be written
    // straight back.
    const QSignalBlocker quiet(m_modeBox);
    m_modeBox->setCurrentIndex(index);
}

void LarvoxLCView::setModuleInfoView(bool view)
{
    // Panel visibility and check box are set together so the two stay in agreement.
    m_moduleInfoPanel->setVisible(view);
    m_moduleInfoBox->setChecked(view);
}

void LarvoxLCView::setMeasurementsView(bool view)
{
    m_measurementsPanel->setVisible(view);
    m_measurementsBox->setChecked(view);
}
