/*
 * Builds the module view on ModulationViewBase as a set of control pages plus a status column, and
 * afterwards shows module read-backs through setters while reporting user input as signals. The
 * kind chosen at construction sets the header, and the group kind hides the per-module read-outs
 * and the absolute wavelength scale and locks the auto-start and view pages. The power slider
 * keeps one set point per unit in m_powerControlDbm and m_powerControlMw, so switching units,
 * changing a range or receiving a read-back always shows the set point of the unit in use. The
 * constructor must build all pages before it sets the view options, because those setters touch
 * widgets the pages create.
 */
#include "nuvroview.h"

#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "indicatorbutton.h"
#include "larvoxviewparts.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "pagewidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using PageWidgets::typedLabel;
using namespace LarvoxViewParts;

namespace {

// The object name lets the label be styled or found on its own, apart from its type.
QLabel* namedLabel(const QString& text, const char* type, const char* name)
{
    QLabel* label = typedLabel(text, type);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

NuvroView::NuvroView(int kind, QWidget* parent)
    : ModulationViewBase(parent)
    , m_kind(kind)
{
    // Any kind other than the two named ones gets the default header.
    switch (kind) {
    case Tivmo:
        setTinyHeader(tr("Melqui\nTIVMO"));
        break;
    case Group:
        setTinyHeader(tr("NUVRO\nmulti"));
        break;
    default:
        setTinyHeader(tr("Melqui\nNUVRO"));
        break;
    }
    // createStatusPanel runs between the pages and fills the base's status area, not a control
    // page.
    addControlPage(QStringLiteral("Control"), createControlPage());
    createStatusPanel();
    addControlPage(QStringLiteral("Wavelength modulation"), createWavelengthModulationPage());
    addControlPage(QStringLiteral("Amplitude modulation"), createAmplitudeModulationPage());
    addControlPage(tr("Trigger"), createTriggerPage());
    addControlPage(QStringLiteral("Power/current mode"), createPowerCurrentModePage());
    addControlPage(QStringLiteral("Auto-start"), createAutoStartPage());
    addControlPage(QStringLiteral("View"), createViewPage());
    // This must follow createViewPage and createStatusPanel: setModuleInfoView uses both
    // m_moduleInfoWidget and m_moduleInfoCheckBox, which stay unset until those calls.
    setModuleInfoView(true);
    setMeasurementsView(true);
    // A group still builds the auto-start and view pages but denies access to them.
    if (kind == Group) {
        setSettingsPageAccess(AutoStartPage, false);
        setSettingsPageAccess(ViewPage, false);
    }
    // Page 0 is the Control page, the first one added.
    setControlPage(0);
}

NuvroView::~NuvroView() = default;

// ---- Building ---------------------------------------------------------------------------------

QWidget* NuvroView::createControlPage()
{
    // Wavelength: the offset scale first (index 0), then the wavelength itself (index 1), which
    // a group does not offer.
    auto* titleBox = new QVBoxLayout;
    titleBox->setContentsMargins(25, 0, 25, 0);
    titleBox->addWidget(typedLabel(tr("Wavelength"), "title"));

    // The read-out grid is a widget of its own so the group kind can hide its contents without
    // touching the slider.
    m_wavelengthInfoWidget = new QWidget(this);
    auto* info = new QGridLayout(m_wavelengthInfoWidget);
    info->setContentsMargins(25, 0, 25, 0);
    QLabel* actualCaption = typedLabel(tr("Actual"), "heading");
    m_actualWavelengthLabel = namedLabel(QString(), "heading", "actualWavelength");
    QLabel* referenceCaption = typedLabel(tr("Reference wavelength"), "label");
    m_referenceWavelengthLabel = namedLabel(QString(), "label", "referenceWavelength");
    info->addWidget(actualCaption, 0, 0);
    info->addWidget(m_actualWavelengthLabel, 0, 1, Qt::AlignRight);
    info->addWidget(referenceCaption, 1, 0);
    info->addWidget(m_referenceWavelengthLabel, 1, 1, Qt::AlignRight);

    m_wavelengthSlider = new ComboSlider(25);
    m_wavelengthSlider->setObjectName(QStringLiteral("wavelengthSlider"));
    m_wavelengthSlider->setProperty("widget-color", QStringLiteral("light-grey"));
    m_wavelengthOffsetUnitPm = new ComboSliderUnit(QStringLiteral("pm"), 0, 0, 1);
    m_wavelengthOffsetScale = new ComboSliderScale(tr("Wavelength offset"));
    m_wavelengthOffsetScale->addUnit(m_wavelengthOffsetUnitPm);
    m_wavelengthSlider->addScale(m_wavelengthOffsetScale);
    m_wavelengthUnitNm = new ComboSliderUnit(QStringLiteral("nm"), 0, 0, 4);
    m_wavelengthScale = new ComboSliderScale(tr("Wavelength"));
    m_wavelengthScale->addUnit(m_wavelengthUnitNm);
    // A group gets only the offset scale, so its slider never leaves scale index 0.
    if (m_kind != Group)
        m_wavelengthSlider->addScale(m_wavelengthScale);
    // Selection, value and scale changes all go through the view's own slots, which convert
    // between offset and absolute wavelength.
    connect(m_wavelengthSlider, &ComboSlider::selectionChanged, this, &NuvroView::updateWavelengthSliderValue);
    connect(m_wavelengthSlider, &ComboSlider::valueChanged, this, &NuvroView::newWavelengthValue);
    connect(m_wavelengthSlider, &ComboSlider::scaleIndexChanged, this, &NuvroView::wavelengthScaleChanged);

    m_wavelengthWidget = new QWidget(this);
    m_wavelengthWidget->setObjectName(QStringLiteral("wavelengthWidget"));
    auto* wavelengthBox = new QVBoxLayout(m_wavelengthWidget);
    wavelengthBox->setContentsMargins(0, 0, 0, 0);
    wavelengthBox->addLayout(titleBox);
    wavelengthBox->addWidget(m_wavelengthInfoWidget);
    wavelengthBox->addWidget(m_wavelengthSlider);

    // Power: the read-out chooses the output unit; the slider has dBm (0) and mW (1).
    auto* grid = new QGridLayout;
    grid->setContentsMargins(25, 1, 25, 0);
    grid->addWidget(typedLabel(tr("Power"), "title"), 0, 0, 1, 2);
    QLabel* outputCaption = typedLabel(tr("Output"), "heading");
    grid->addWidget(outputCaption, 1, 0);
    // The two placeholder items sit at the Dbm and Mw indexes, and setOutputPowerDbm and
    // setOutputPowerMw replace their text in place.
    m_outputPowerComboBox = chooser("outputPower", "heading", {QStringLiteral("? dBm"), QStringLiteral("? mW")});
    // setParent gives the view ownership of the chooser.
    m_outputPowerComboBox->setParent(this);
    grid->addWidget(m_outputPowerComboBox, 1, 1, Qt::AlignRight);
    connect(m_outputPowerComboBox, &ComboBox::currentIndexChanged, this, &NuvroView::outputPowerUnitChanged);

    m_powerUnitDbm = new ComboSliderUnit(QStringLiteral("dBm"), 0, 0, 2);
    m_powerUnitMw = new ComboSliderUnit(QStringLiteral("mW"), 0, 0, 2);
    // The unit order dBm then mW must match the Dbm and Mw values that unitIndex() is compared
    // against in the power methods.
    m_powerSlider = lightSlider("powerSlider", tr("Power control"), {m_powerUnitDbm, m_powerUnitMw});
    connect(m_powerSlider, &ComboSlider::selectionChanged, this, &NuvroView::updatePowerSliderValue);
    connect(m_powerSlider, &ComboSlider::valueChanged, this, &NuvroView::newPowerValue);
    // A unit switch on the slider is reported outward as powerUnitChanged. The value to show for
    // the new unit arrives through selectionChanged.
    connect(m_powerSlider, &ComboSlider::unitIndexChanged, this, &NuvroView::powerUnitChanged);

    m_powerWidget = new QWidget(this);
    m_powerWidget->setObjectName(QStringLiteral("powerWidget"));
    auto* powerBox = new QVBoxLayout(m_powerWidget);
    powerBox->setContentsMargins(0, 0, 0, 0);
    powerBox->addLayout(grid);
    powerBox->addWidget(m_powerSlider);

    // In a group the read-outs are hidden, not deleted, so setters that reach them still work.
    if (m_kind == Group) {
        for (QWidget* widget : {static_cast<QWidget*>(actualCaption), static_cast<QWidget*>(referenceCaption),
                                static_cast<QWidget*>(m_actualWavelengthLabel),
                                static_cast<QWidget*>(m_referenceWavelengthLabel),
                                static_cast<QWidget*>(outputCaption),
                                static_cast<QWidget*>(m_outputPowerComboBox)})
            widget->hide();
    }

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wavelengthWidget);
    layout->addWidget(m_powerWidget);
    layout->addStretch();
    return page;
}

void NuvroView::createStatusPanel()
{
    m_statusWidget = new QWidget(this);
    // Row 0 holds the interlock lamp, row 1 the status lamp and row 2 the status text across both
    // columns.
    auto* grid = new QGridLayout(m_statusWidget);
    grid->setContentsMargins(25, 0, 25, 25);
    grid->setVerticalSpacing(10);
    m_interlockIndicator = new DHIndicator;
    m_interlockIndicator->setObjectName(QStringLiteral("interlockIndicator"));
    m_statusIndicator = new DHIndicator;
    m_statusIndicator->setObjectName(QStringLiteral("statusIndicator"));
    m_statusTextLabel = namedLabel(QString(), "panel-text", "statusText");
    m_statusTextLabel->setWordWrap(true);
    // A fixed height keeps the panel from resizing as the wrapped status text changes length.
    m_statusTextLabel->setFixedHeight(50);
    m_statusTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(typedLabel(tr("Interlock"), "panel-label"), 0, 0);
    grid->addWidget(m_interlockIndicator, 0, 1, Qt::AlignRight);
    grid->addWidget(typedLabel(tr("Status"), "panel-label"), 1, 0);
    grid->addWidget(m_statusIndicator, 1, 1, Qt::AlignRight);
    grid->addWidget(m_statusTextLabel, 2, 0, 1, 2);

    // panelBlock fills infoLayout through the pointer. It stays null until then and is only used
    // after the call.
    QVBoxLayout* infoLayout = nullptr;
    m_moduleInfoWidget = panelBlock("moduleInfoPanel", tr("Module info"), &infoLayout);
    m_moduleInfoWidget->setParent(this);
    // panelRow stores the created value label in the given member, which the set functions use
    // later.
    infoLayout->addWidget(panelRow(tr("Serial number:"), &m_serialNumberLabel, "serialNumber"));
    infoLayout->addWidget(panelRow(tr("Firmware version:"), &m_firmwareRevisionLabel, "firmwareVersion"));

    QVBoxLayout* measureLayout = nullptr;
    m_measurementsWidget = panelBlock("measurementsPanel", tr("Measurements"), &measureLayout);
    m_measurementsWidget->setParent(this);
    measureLayout->addWidget(panelRow(tr("System temperature:"), &m_moduleTemperatureLabel, "temperature"));

    // The data logger row keeps and relays its state but is never shown.
    auto* logger = new QGridLayout;
    logger->setContentsMargins(25, 0, 25, 0);
    logger->setSpacing(5);
    QLabel* loggerCaption = typedLabel(tr("Data logger"), "panel-label");
    logger->addWidget(loggerCaption, 0, 0, 1, 2);
    m_dataLoggerButton = new IndicatorButton(QStringLiteral("ON/OFF"), IndicatorButton::Right);
    m_dataLoggerButton->setObjectName(QStringLiteral("dataLoggerButton"));
    m_dataLoggerButton->setButtonColor(Button::DarkGrey);
    m_dataLoggerButton->setButtonSize(Button::Small);
    logger->addWidget(m_dataLoggerButton, 1, 0, 2, 1);
    QLabel* intervalCaption = typedLabel(tr("Sample interval:"), "panel-text");
    logger->addWidget(intervalCaption, 1, 1, Qt::AlignRight | Qt::AlignTop);
    auto* intervalBox = new QHBoxLayout;
    intervalBox->setContentsMargins(0, 0, 0, 0);
    intervalBox->setSpacing(5);
    intervalBox->addStretch();
    m_sampleIntervalLineEdit = new LineEditNumber;
    m_sampleIntervalLineEdit->setObjectName(QStringLiteral("sampleInterval"));
    m_sampleIntervalLineEdit->setProperty("flat", true);
    m_sampleIntervalLineEdit->setProperty("type", QStringLiteral("text"));
    m_sampleIntervalLineEdit->setMaximumWidth(50);
    m_sampleIntervalLineEdit->enableTimeout(true);
    intervalBox->addWidget(m_sampleIntervalLineEdit);
    QLabel* secondsLabel = typedLabel(QStringLiteral("s"), "panel-text");
    intervalBox->addWidget(secondsLabel);
    logger->addLayout(intervalBox, 2, 1, Qt::AlignRight | Qt::AlignTop);
    // The hidden controls stay connected, so a set sample interval still reaches the logger slot
    // and a toggle still emits dataLoggerChanged.
    connect(m_dataLoggerButton, &IndicatorButton::toggled, this, &NuvroView::dataLoggerChanged);
    connect(m_sampleIntervalLineEdit, &LineEditNumber::numberSaved, this, &NuvroView::newLogSampleIntervalValue);
    for (QWidget* widget : {static_cast<QWidget*>(loggerCaption), static_cast<QWidget*>(m_dataLoggerButton),
                            static_cast<QWidget*>(intervalCaption), static_cast<QWidget*>(m_sampleIntervalLineEdit),
                            static_cast<QWidget*>(secondsLabel)})
        widget->hide();

    // The column lays out the lamps, the module info block, the measurements block and the hidden
    // logger rows in that order, with stretch below.
    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(100);
    column->addWidget(m_statusWidget);
    column->addWidget(m_moduleInfoWidget);
    column->addWidget(m_measurementsWidget);
    column->addLayout(logger);
    column->addStretch();
}

QWidget* NuvroView::createTriggerPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->setSpacing(10);
    layout->addWidget(typedLabel(tr("Trigger"), "heading"));
    auto* grid = new QGridLayout;
    grid->addWidget(typedLabel(tr("Trigger type"), "label"), 0, 0);
    // Index 0 is Input and 1 is Output. The module side sets trigger bit 0 only for index 1.
    m_triggerTypeComboBox = chooser("triggerType", "label", {tr("Input"), tr("Output")});
    m_triggerTypeComboBox->setParent(this);
    grid->addWidget(m_triggerTypeComboBox, 0, 1, Qt::AlignRight);
    // Both choosers share this list, so index 0 is none, 1 Emission and 2 sawtooth wavelength
    // modulation, matching withTriggerAction.
    const QStringList actions = {tr("None"), tr("Emission"), tr("Sawtooth Wavelength modulation")};
    m_triggerInputActionLabel = namedLabel(tr("Input trigger action"), "label", "triggerInputActionLabel");
    m_triggerInputActionComboBox = chooser("triggerInputAction", "label", actions);
    m_triggerInputActionComboBox->setParent(this);
    grid->addWidget(m_triggerInputActionLabel, 1, 0);
    grid->addWidget(m_triggerInputActionComboBox, 1, 1, Qt::AlignRight);
    m_triggerOutputSourceLabel = namedLabel(tr("Output source"), "label", "triggerOutputSourceLabel");
    m_triggerOutputSourceComboBox = chooser("triggerOutputSource", "label", actions);
    m_triggerOutputSourceComboBox->setParent(this);
    grid->addWidget(m_triggerOutputSourceLabel, 2, 0);
    grid->addWidget(m_triggerOutputSourceComboBox, 2, 1, Qt::AlignRight);
    layout->addLayout(grid);
    layout->addStretch();
    // The first connection reports the change outward, and the second shows only the action row
    // that belongs to the chosen type.
    connect(m_triggerTypeComboBox, &ComboBox::currentIndexChanged, this, &NuvroView::triggerTypeChanged);
    connect(m_triggerTypeComboBox, &ComboBox::currentIndexChanged, this, &NuvroView::newTriggerMode);
    connect(m_triggerInputActionComboBox, &ComboBox::currentIndexChanged, this,
            &NuvroView::triggerInputActionChanged);
    connect(m_triggerOutputSourceComboBox, &ComboBox::currentIndexChanged, this,
            &NuvroView::triggerOutputSourceChanged);
    return page;
}

QWidget* NuvroView::createPowerCurrentModePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(25, 0, 25, 0);
    grid->setSpacing(15);
    grid->addWidget(typedLabel(tr("Power/current mode"), "heading"), 0, 0, 1, 2);
    grid->addWidget(typedLabel(tr("Mode"), "label"), 1, 0);
    // Index 1 (Current) is the one the module side turns into its power/current setup bit.
    m_powerCurrentModeComboBox = chooser("powerCurrentMode", "label", {tr("Power"), tr("Current")});
    m_powerCurrentModeComboBox->setParent(this);
    grid->addWidget(m_powerCurrentModeComboBox, 1, 1, Qt::AlignRight);
    grid->setRowStretch(2, 1);
    connect(m_powerCurrentModeComboBox, &ComboBox::currentIndexChanged, this, &NuvroView::powerCurrentModeChanged);
    return page;
}

QWidget* NuvroView::createAutoStartPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(typedLabel(tr("Auto-start"), "heading"));
    m_autoStartCheckBox = flatCheckBox(QStringLiteral("Auto-start"), "autoStart");
    layout->addWidget(m_autoStartCheckBox);
    layout->addStretch();
    // setAutoStart shows the module's setting in the box: only the user's click is a request.
    connect(m_autoStartCheckBox, &QCheckBox::clicked, this, &NuvroView::autoStartChanged);
    return page;
}

QWidget* NuvroView::createViewPage()
{
    // The view-options helper returns the page and its three controls together, and the members
    // keep those controls for the setters.
    const ViewOptionsPage parts = viewOptionsPage(this, tr("View"), QStringLiteral("Module info"),
                                                  QStringLiteral("Measurements"), tr("User text:"));
    m_moduleInfoCheckBox = parts.moduleInfo;
    m_measurementsCheckBox = parts.measurements;
    m_userAreaLineEdit = parts.userText;
    return parts.page;
}

// ---- Features and pages -----------------------------------------------------------------------

void NuvroView::disableTriggerFeatures(bool disable)
{
    // Disabling a feature denies access to its page, and enabling restores it.
    setSettingsPageAccess(TriggerPage, !disable);
}

void NuvroView::disableSettingsFeature()
{
    showSettings(false);
}

void NuvroView::setWavelengthSliderVisible(bool visible)
{
    // Only the slider is hidden. The wavelength title and read-outs stay.
    m_wavelengthSlider->setVisible(visible);
}

void NuvroView::disablePowerCurrentModePage(bool disable)
{
    setSettingsPageAccess(PowerCurrentModePage, !disable);
}

void NuvroView::disableAutoStartPage(bool disable)
{
    setSettingsPageAccess(AutoStartPage, !disable);
}

// ---- Read-outs --------------------------------------------------------------------------------

void NuvroView::setAddress(int address)
{
    // The header shows the module address as a plain number.
    setHeader(QString::number(address));
}

void NuvroView::setActualWavelength(double wavelength)
{
    // The wavelength is shown with four decimals in nm.
    m_actualWavelengthLabel->setText(fixed(wavelength, 4) + QStringLiteral(" nm"));
}

void NuvroView::setReferenceWavelength(double referenceWavelength)
{
    m_referenceWavelengthLabel->setText(fixed(referenceWavelength, 4) + QStringLiteral(" nm"));
}

void NuvroView::setOutputPowerDbm(double power)
{
    // Only the item text changes, so the unit the user selected in the chooser stays selected.
    m_outputPowerComboBox->setItemText(Dbm, fixed(power, 2) + QStringLiteral(" dBm"));
}

void NuvroView::setOutputPowerMw(double power)
{
    m_outputPowerComboBox->setItemText(Mw, fixed(power, 2) + QStringLiteral(" mW"));
}

void NuvroView::setInterlock(DHIndicator::Color color, bool blink)
{
    showLamp(m_interlockIndicator, color, blink);
}

// The one-argument overloads show the lamp without blinking.
void NuvroView::setInterlock(DHIndicator::Color color)
{
    setInterlock(color, false);
}

void NuvroView::setStatus(DHIndicator::Color color, bool blink)
{
    showLamp(m_statusIndicator, color, blink);
}

void NuvroView::setStatus(DHIndicator::Color color)
{
    setStatus(color, false);
}

void NuvroView::setSerialNumber(QString text)
{
    m_serialNumberLabel->setText(text);
}

void NuvroView::setModuleTemperature(double value)
{
    m_moduleTemperatureLabel->setText(fixed(value, 1) + QStringLiteral(" \u00B0C"));
}

void NuvroView::setSampleInterval(int interval)
{
    m_sampleIntervalLineEdit->setNumber(interval, 0);
}

// ---- Wavelength slider ------------------------------------------------------------------------

// ---- Power slider -----------------------------------------------------------------------------

void NuvroView::showPowerSetPoint(int unitIndex)
{
    // An index other than Dbm or Mw leaves the slider as it is.
    if (unitIndex == Dbm)
        m_powerSlider->setValue(m_powerControlDbm);
    else if (unitIndex == Mw)
        m_powerSlider->setValue(m_powerControlMw);
}

void NuvroView::setOutputPowerUnitIndex(int index)
{
    m_outputPowerComboBox->setCurrentIndex(index);
}

void NuvroView::setPowerControlDbm(double power)
{
    // The set point is always kept but shown only when dBm is the slider's unit. Otherwise it
    // appears when the user switches to dBm.
    m_powerControlDbm = power;
    if (m_powerSlider->unitIndex() == Dbm)
        m_powerSlider->setValue(power);
}

void NuvroView::setPowerControlMw(double power)
{
    m_powerControlMw = power;
    if (m_powerSlider->unitIndex() == Mw)
        m_powerSlider->setValue(power);
}

void NuvroView::setPowerRangeDbm(double min, double max)
{
    // The kept set point is applied again after the new range, but only when dBm is the unit in
    // use.
    m_powerUnitDbm->setRange(min, max);
    if (m_powerSlider->unitIndex() == Dbm) {
        m_powerSlider->updateSlider();
        m_powerSlider->setValue(m_powerControlDbm);
    }
}

void NuvroView::setPowerRangeMw(double min, double max)
{
    // The mW twin of setPowerRangeDbm: the range is always stored, and the slider is refreshed
    // only when mW is in use.
    m_powerUnitMw->setRange(min, max);
    if (m_powerSlider->unitIndex() == Mw) {
        m_powerSlider->updateSlider();
        m_powerSlider->setValue(m_powerControlMw);
    }
}

void NuvroView::setPowerUnitIndex(int index)
{
    // The value shown follows the unit index the slider reports after the change, not the index
    // requested.
    m_powerSlider->setCurrentUnitIndex(index);
    showPowerSetPoint(m_powerSlider->unitIndex());
}

void NuvroView::updatePowerSliderValue(int, int unitIndex)
{
    // The first argument is ignored, and only the unit decides which kept set point is shown.
    showPowerSetPoint(unitIndex);
}

void NuvroView::newPowerValue(double value)
{
    // The value is stored before the signal, so a later unit switch or range change shows it
    // again. Under an unknown unit nothing is stored or emitted.
    const int unit = m_powerSlider->unitIndex();
    if (unit == Dbm) {
        m_powerControlDbm = value;
        emit powerDbmChanged(value);
    } else if (unit == Mw) {
        m_powerControlMw = value;
        emit powerMwChanged(value);
    }
}

void NuvroView::newLogSampleIntervalValue(double value)
{
    // The interval is truncated toward zero, so 2.7 s is sent as 2.
    emit sampleIntervalChanged(int(value));
}

// ---- Trigger, mode and view settings ----------------------------------------------------------

void NuvroView::setTriggerType(int index)
{
    m_triggerTypeComboBox->setCurrentIndex(index);
    // The action rows are set here directly as well, so they follow the module's trigger type
    // whether or not the chooser reports the change.
    newTriggerMode(index);
}

void NuvroView::setTriggerInputAction(int index)
{
    m_triggerInputActionComboBox->setCurrentIndex(index);
}

void NuvroView::setTriggerOutputSource(int index)
{
    m_triggerOutputSourceComboBox->setCurrentIndex(index);
}

void NuvroView::setAutoStart(bool autoStart)
{
    m_autoStartCheckBox->setChecked(autoStart);
}

void NuvroView::setModuleInfoView(bool view)
{
    // The panel and its check box are set together so the view page matches what is shown.
    m_moduleInfoWidget->setVisible(view);
    m_moduleInfoCheckBox->setChecked(view);
}

// The row of the trigger type: the input action for Input (0), the output source for Output (1).
void NuvroView::newTriggerMode(int index)
{
    // Any index other than 0 or 1 leaves the rows as they are.
    if (index != 0 && index != 1)
        return;
    m_triggerInputActionLabel->setVisible(index == 0);
    m_triggerInputActionComboBox->setVisible(index == 0);
    m_triggerOutputSourceLabel->setVisible(index == 1);
    m_triggerOutputSourceComboBox->setVisible(index == 1);
}
