/*
 * Builds the control view used by the Feyro and Wendal module kinds and group kinds, chosen by the
 * kind passed to the constructor. The constructor first builds the status column: interlock and
 * status lamps, a system info block and a measurements block. It then adds the control pages in a
 * fixed order. The kind sets the header, whether an absolute wavelength scale is added, and
 * whether the wavelength readouts and output power readout are shown. Group kinds hide the
 * settings. Widget edits are passed on as signals. The set… methods update widgets, and several of
 * them block signals so device values are not echoed back. The power slider keeps a separate set
 * point for dBm and for mW and shows the one that matches its current unit.
 */
#include "feyrowendalview.h"

#include "addressfield.h"
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "ethernetrelays.h"
#include "indicatorbutton.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "larvoxviewparts.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "lineeditnumberng.h"
#include "modulationpage.h"
#include "pagewidgets.h"
#include "statuscolumn.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using LarvoxViewParts::chooser;
using LarvoxViewParts::fixed;
using LarvoxViewParts::flatCheckBox;
using LarvoxViewParts::panelBlock;
using LarvoxViewParts::panelRow;
using PageWidgets::typedLabel;

namespace {

QString temperatureText(double value)
{
    // The value is formatted by fixed with precision 1, followed by a space and the degree Celsius
    // sign.
    return fixed(value, 1) + QStringLiteral(" \u00B0C");
}

QString wavelengthText(double value)
{
    // The value is formatted by fixed with precision 4, followed by " nm".
    return fixed(value, 4) + QStringLiteral(" nm");
}

// The four modulation waveforms of the type lists, in index order.
void addSignalTypes(ModulationPage* page)
{
    // These four types take indices 0 to 3. applySignalTypeRule treats only index 4 as user
    // defined, so all four count as generator waveforms.
    page->addSignalType(FeyroWendalView::tr("Sinusoidal"), QStringLiteral(":/images/sine.png"));
    page->addSignalType(FeyroWendalView::tr("Triangle"), QStringLiteral(":/images/triangle.png"));
    page->addSignalType(FeyroWendalView::tr("Sawtooth"), QStringLiteral(":/images/sawPosRamp.png"));
    page->addSignalType(FeyroWendalView::tr("Inverse sawtooth"), QStringLiteral(":/images/sawNegRamp.png"));
}

ComboBox* labelChooser(const char* name, const QStringList& items)
{
    // chooser is given the style "label" here, while the output power chooser uses "heading".
    return chooser(name, "label", items);
}

} // namespace

FeyroWendalView::FeyroWendalView(int kind, QWidget* parent)
    : ModulationViewBase(parent)
    , m_kind(kind)
{
    // Each known kind sets a two-line header. Any other kind keeps the header that
    // ModulationViewBase provides.
    switch (kind) {
    case FeyroModule:
        setTinyHeader(tr("Melqui\nFEYRO"));
        break;
    case FeyroGroup:
        setTinyHeader(tr("FEYRO\nmulti"));
        break;
    case WendalModule:
        setTinyHeader(tr("Melqui\nWENDAL"));
        break;
    case WendalGroup:
        setTinyHeader(tr("WENDAL\nmulti"));
        break;
    default:
        break;
    }
    // The status panel is built before the pages, so the lamp and label members exist before any
    // page connects to them.
    createStatusPanel();
    // The order of these calls fixes each page's position. setControlPage(0) then opens the
    // Control page.
    addControlPage(QStringLiteral("Control"), createControlPage(kind));
    addControlPage(QStringLiteral("Wavelength modulation"), createWavelengthModulationPage());
    addControlPage(QStringLiteral("Amplitude modulation"), createAmplitudeModulationPage());
    addControlPage(QStringLiteral("Power/current mode"), createPowerCurrentModePage());
    addControlPage(tr("Ethernet"), createEthernetPage());
    addControlPage(tr("Watchdog"), createWatchdogPage());
    addControlPage(tr("Clock"), createClockPage());
    addControlPage(tr("Frontpanel"), createFrontPanelPage());
    addControlPage(QStringLiteral("View"), createViewPage());
    setControlPage(0);
    // Group kinds hide the settings pages with showSettings(false).
    if (kind == FeyroGroup || kind == WendalGroup)
        showSettings(false);
}

FeyroWendalView::~FeyroWendalView() = default;

// ---- Building ---------------------------------------------------------------------------------

void FeyroWendalView::createStatusPanel()
{
    auto* lamps = new QWidget;
    auto* grid = new QGridLayout(lamps);
    // The bottom margin of 25 separates the lamps from the System info block below them.
    grid->setContentsMargins(25, 0, 25, 25);
    grid->setVerticalSpacing(10);
    // Column 0 takes all the extra width, which pushes the reset button and lamps to the right
    // edge.
    grid->setColumnStretch(0, 1);
    grid->addWidget(typedLabel(tr("Interlock"), "panel-label"), 0, 0);
    m_resetButton = new Button(tr("RESET"));
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    m_resetButton->setColor(Button::DarkGrey);
    m_resetButton->setSize(Button::Small);
    grid->addWidget(m_resetButton, 0, 1, Qt::AlignRight);
    m_interlockIndicator = new Indicator;
    m_interlockIndicator->setObjectName(QStringLiteral("interlockLamp"));
    grid->addWidget(m_interlockIndicator, 0, 2, Qt::AlignRight);
    grid->addWidget(typedLabel(tr("Status"), "panel-label"), 1, 0);
    m_statusIndicator = new Indicator;
    m_statusIndicator->setObjectName(QStringLiteral("statusLamp"));
    grid->addWidget(m_statusIndicator, 1, 2, Qt::AlignRight);
    m_statusTextLabel = StatusColumn::statusTextLabel();
    grid->addWidget(m_statusTextLabel, 2, 0, 1, 3);
    // Row 0 always keeps the reset button's height, so hiding the button through
    // setResetButtonVisibility does not make the interlock row shrink.
    grid->setRowMinimumHeight(0, m_resetButton->sizeHint().height());
    // Column 2 is made 1.5 times the lamp's width. For example, a lamp 20 px wide gets a 30 px
    // column.
    grid->setColumnMinimumWidth(2, m_interlockIndicator->sizeHint().width() * 3 / 2);
    // The click is re-emitted as the view's own signal, so the owner never has to reach the button
    // itself.
    connect(m_resetButton, SIGNAL(clicked()), this, SIGNAL(interlockResetPressed()));

    QVBoxLayout* info = nullptr;
    // panelBlock returns the block widget and writes its inner layout through the pointer, and the
    // rows are added to that layout.
    m_systemInfoWidget = panelBlock("systemInfo", tr("System info"), &info);
    QWidget* serialRow = panelRow(tr("Serial number:"), &m_serialNumberLabel, "serialNumber");
    // The first QLabel child is taken as the caption, so setSerialNumber can replace the caption
    // text later. This depends on the child order that panelRow produces.
    m_serialNumberTitleLabel = serialRow->findChildren<QLabel*>().first();
    info->addWidget(serialRow);
    info->addWidget(panelRow(tr("Firmware version:"), &m_firmwareRevisionLabel, "firmwareVersion"));

    QVBoxLayout* measure = nullptr;
    m_measurementsWidget = panelBlock("measurements", tr("Measurements"), &measure);
    QWidget* rows[3] = {
        panelRow(tr("System temperature:"), &m_systemTemperatureLabel, "systemTemperature"),
        panelRow(tr("Sub System temperature:"), &m_subSystemTemperatureLabel, "subSystemTemperature"),
        panelRow(tr("Pump current:"), &m_pumpCurrentLabel, "pumpCurrent"),
    };
    // Each pointer in this array refers to a caption member, so the loop below can fill all three
    // captions.
    QLabel** titles[3] = {&m_systemTemperatureTitleLabel, &m_subSystemTemperatureTitleLabel, &m_pumpCurrentTitleLabel};
    for (int i = 0; i < 3; ++i) {
        *titles[i] = rows[i]->findChildren<QLabel*>().first();
        measure->addWidget(rows[i]);
    }
    // The sub system temperature and pump current rows start hidden. They appear through
    // setSubSystemTemperature with a non-empty title, or through setPumpCurrentVisible(true).
    m_subSystemTemperatureTitleLabel->hide();
    m_subSystemTemperatureLabel->hide();
    m_pumpCurrentTitleLabel->hide();
    m_pumpCurrentLabel->hide();

    // The data logger is wired but never placed: this view does not offer it.
    m_dataLoggerButton = new IndicatorButton(tr("ON/OFF"), IndicatorButton::Right, this);
    m_dataLoggerButton->setButtonColor(Button::DarkGrey);
    m_dataLoggerButton->setButtonSize(Button::Small);
    m_dataLoggerButton->hide();
    m_sampleIntervalLineEdit = new LineEditNumber(this);
    m_sampleIntervalLineEdit->setProperty("flat", true);
    m_sampleIntervalLineEdit->setProperty("type", "text");
    m_sampleIntervalLineEdit->setMaximumWidth(50);
    m_sampleIntervalLineEdit->enableTimeout(true);
    m_sampleIntervalLineEdit->hide();
    connect(m_dataLoggerButton, SIGNAL(toggled(bool)), this, SIGNAL(dataLoggerChanged(bool)));
    // A saved interval goes to newSampleIntervalValue, which converts it to int before emitting.
    connect(m_sampleIntervalLineEdit, SIGNAL(numberSaved(double)), this, SLOT(newSampleIntervalValue(double)));

    // The column goes into the status area that ModulationViewBase provides.
    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // 100 px of space is reserved at the top before the lamps.
    column->addSpacing(100);
    column->addWidget(lamps);
    column->addWidget(m_systemInfoWidget);
    column->addWidget(m_measurementsWidget);
    // The final stretch keeps the blocks pinned to the top when the column is taller than its
    // content.
    column->addStretch();
}

QWidget* FeyroWendalView::createControlPage(int kind)
{
    auto* page = new QWidget;
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    // All wavelength controls live in this one widget, so setWavelengthFeaturesVisible can hide
    // them with a single call.
    m_wavelengthWidget = new QWidget;
    m_wavelengthWidget->setObjectName(QStringLiteral("wavelengthGroup"));
    auto* wavelength = new QVBoxLayout(m_wavelengthWidget);
    wavelength->setContentsMargins(0, 0, 0, 0);
    auto* titleBox = new QVBoxLayout;
    titleBox->setContentsMargins(25, 0, 25, 0);
    titleBox->addWidget(typedLabel(tr("Wavelength"), "title"));
    wavelength->addLayout(titleBox);
    m_wavelengthInfoWidget = new QWidget;
    auto* info = new QGridLayout(m_wavelengthInfoWidget);
    info->setContentsMargins(25, 0, 25, 0);
    info->addWidget(typedLabel(tr("Actual"), "heading"), 0, 0);
    m_actualWavelengthLabel = typedLabel(QString(), "heading");
    m_actualWavelengthLabel->setObjectName(QStringLiteral("actualWavelength"));
    info->addWidget(m_actualWavelengthLabel, 0, 1, Qt::AlignRight);
    info->addWidget(typedLabel(tr("Reference wavelength"), "label"), 1, 0);
    m_referenceWavelengthLabel = typedLabel(QString(), "label");
    m_referenceWavelengthLabel->setObjectName(QStringLiteral("referenceWavelength"));
    info->addWidget(m_referenceWavelengthLabel, 1, 1, Qt::AlignRight);
    wavelength->addWidget(m_wavelengthInfoWidget);

    m_wavelengthSlider = new ComboSlider(25);
    m_wavelengthSlider->setObjectName(QStringLiteral("wavelengthSlider"));
    m_wavelengthSlider->setProperty("widget-color", QStringLiteral("light-grey"));
    m_wavelengthOffsetScale = new ComboSliderScale(tr("Wavelength offset"));
    m_wavelengthOffsetUnitPm = new ComboSliderUnit(tr("pm"), 0, 0, 1);
    m_wavelengthOffsetScale->addUnit(m_wavelengthOffsetUnitPm);
    m_wavelengthSlider->addScale(m_wavelengthOffsetScale);
    // The nm unit belongs to this view through its parent, whatever the kind. It is attached to a
    // second slider scale only for WendalModule, so every other kind has just the offset scale.
    m_wavelengthUnitNm = new ComboSliderUnit(tr("nm"), 0, 0, 4, this);
    if (kind == WendalModule) {
        m_wavelengthScale = new ComboSliderScale(tr("Wavelength"));
        m_wavelengthScale->addUnit(m_wavelengthUnitNm);
        m_wavelengthSlider->addScale(m_wavelengthScale);
    }
    wavelength->addWidget(m_wavelengthSlider);
    // A change of scale or unit selection goes to updateWavelengthSliderValue. An edited value
    // goes to newWavelengthValue, and a scale index change is passed straight on.
    connect(m_wavelengthSlider, SIGNAL(selectionChanged(int,int)), this, SLOT(updateWavelengthSliderValue(int,int)));
    connect(m_wavelengthSlider, SIGNAL(valueChanged(double)), this, SLOT(newWavelengthValue(double)));
    connect(m_wavelengthSlider, SIGNAL(scaleIndexChanged(int)), this, SIGNAL(wavelengthScaleChanged(int)));

    m_powerWidget = new QWidget;
    m_powerWidget->setObjectName(QStringLiteral("powerGroup"));
    auto* power = new QVBoxLayout(m_powerWidget);
    power->setContentsMargins(0, 0, 0, 0);
    auto* powerGrid = new QGridLayout;
    powerGrid->setContentsMargins(25, 1, 25, 0);
    powerGrid->addWidget(typedLabel(tr("Power"), "title"), 0, 0, 1, 2);
    m_outputCaption = typedLabel(tr("Output"), "heading");
    powerGrid->addWidget(m_outputCaption, 1, 0);
    // The placeholder texts of entries 0 and 1 are replaced by setOutputPower_dBm and
    // setOutputPower_mW.
    m_outputPowerComboBox =
        chooser("outputPower", "heading", {QStringLiteral("? dBm"), QStringLiteral("? mW"), QStringLiteral("? W")});
    // The third entry (W) exists but is hidden.
    m_outputPowerComboBox->setItemVisibility(2, false);
    powerGrid->addWidget(m_outputPowerComboBox, 1, 1, Qt::AlignRight);
    power->addLayout(powerGrid);
    m_powerUnitDbm = new ComboSliderUnit(tr("dBm"), 0, 0, 2);
    m_powerUnitMw = new ComboSliderUnit(tr("mW"), 0, 0, 2);
    // The units are passed in this order, so unit index 0 is dBm and 1 is mW. The set point
    // methods below depend on this mapping.
    m_powerSlider = LarvoxViewParts::lightSlider("powerSlider", tr("Power control"), {m_powerUnitDbm, m_powerUnitMw});
    power->addWidget(m_powerSlider);
    connect(m_powerSlider, SIGNAL(selectionChanged(int,int)), this, SLOT(updatePowerSliderValue(int,int)));
    connect(m_powerSlider, SIGNAL(valueChanged(double)), this, SLOT(newPowerValue(double)));
    // A change of slider unit and a change of the output readout's unit are reported as two
    // separate signals.
    connect(m_powerSlider, SIGNAL(unitIndexChanged(int)), this, SIGNAL(powerUnitChanged(int)));
    connect(m_outputPowerComboBox, SIGNAL(currentIndexChanged(int)), this, SIGNAL(outputPowerUnitChanged(int)));

    // Only WendalModule shows the actual and reference wavelengths and the output power readout.
    if (kind != WendalModule) {
        m_wavelengthInfoWidget->hide();
        m_outputCaption->hide();
        m_outputPowerComboBox->hide();
    }

    layout->addWidget(m_wavelengthWidget);
    layout->addWidget(m_powerWidget);
    layout->addStretch();
    return page;
}

QWidget* FeyroWendalView::createWavelengthModulationPage()
{
    // m_wavelengthModulationPage is set before any connection, because
    // newWavelengthModulationSource and the other handlers use this member.
    auto* page = new ModulationPage(25);
    m_wavelengthModulationPage = page;
    page->setObjectName(QStringLiteral("wavelengthModulationPage"));
    page->setHeading(QStringLiteral("Wavelength modulation"));
    // Source index 0 is Internal and 1 is External, matching what applySourceRule expects.
    page->enableModulationSource();
    page->addSource(tr("Internal"));
    page->addSource(tr("External"));
    // A source change is sent outward first and then enables or disables controls through the
    // rule. Both connections use the same signal, so they run in the order they were made.
    connect(page, SIGNAL(sourceChanged(int)), this, SIGNAL(wavelengthModulationSourceChanged(int)));
    connect(page, SIGNAL(sourceChanged(int)), this, SLOT(newWavelengthModulationSource(int)));
    page->enableModulationType();
    addSignalTypes(page);
    connect(page, SIGNAL(signalTypeChanged(int)), this, SIGNAL(wavelengthModulationSignalTypeChanged(int)));
    connect(page, SIGNAL(signalTypeChanged(int)), this, SLOT(newWavelengthSignalType(int)));
    page->enableModulationCoupling();
    page->addCoupling(tr("AC"));
    page->addCoupling(tr("DC"));
    connect(page, SIGNAL(modulationCouplingChanged(int)), this, SIGNAL(wavelengthModulationCouplingChanged(int)));
    page->enableModulationRange();
    page->addModulationRange(tr("Wide"));
    page->addModulationRange(tr("Narrow"));
    connect(page, SIGNAL(modulationRangeChanged(int)), this, SIGNAL(wavelengthModulationRangeChanged(int)));
    page->enablePhaseCompensation();
    page->addPhaseCompensation(tr("Off"));
    page->addPhaseCompensation(tr("On"));
    connect(page, SIGNAL(phaseCompensationChanged(int)), this,
            SIGNAL(wavelengthModulationPhaseCompensationChanged(int)));
    // The wavelength page also gets coupling, range, phase compensation, integrating interval and
    // gain controls, which the amplitude page does not have.
    page->enableIntegratingIntervalSlider(true);
    connect(page, SIGNAL(integratingIntervalChanged(double)), this,
            SIGNAL(wavelengthModulationIntegratingChanged(double)));
    page->enableModulationGainSlider();
    connect(page, SIGNAL(modulationGainChanged(double)), this, SIGNAL(wavelengthModulationGainChanged(double)));
    page->enableFrequencySliders();
    connect(page, SIGNAL(frequency0Changed(double)), this, SIGNAL(wavelengthModulationFrequency0Changed(double)));
    connect(page, SIGNAL(frequency1Changed(double)), this, SIGNAL(wavelengthModulationFrequency1Changed(double)));
    page->enableAmplitudeSlider();
    page->setAmplitudeTitle(tr("Level"));
    connect(page, SIGNAL(amplitudeChanged(double)), this, SIGNAL(wavelengthModulationAmplitudeChanged(double)));
    page->enableOffsetSlider();
    page->setOffsetTitle(tr("Offset"));
    connect(page, SIGNAL(offsetChanged(double)), this, SIGNAL(wavelengthModulationOffsetChanged(double)));
    // The sample rate and custom data signals are forwarded as well, even though no enable call
    // appears for them here.
    connect(page, SIGNAL(sampleRateChanged(double)), this, SIGNAL(wavelengthModulationSampleRateChanged(double)));
    connect(page, SIGNAL(customDataChanged(int,short*)), this, SIGNAL(wavelengthModulationCustomDataChanged(int,short*)));
    return page;
}

QWidget* FeyroWendalView::createAmplitudeModulationPage()
{
    // This page has a single frequency signal. The amplitude slider is titled "Max power" and the
    // offset slider "Modulation depth", and their signals are renamed to match.
    auto* page = new ModulationPage(25);
    m_amplitudeModulationPage = page;
    page->setObjectName(QStringLiteral("amplitudeModulationPage"));
    page->setHeading(QStringLiteral("Amplitude modulation"));
    page->enableModulationSource();
    page->addSource(tr("Internal"));
    page->addSource(tr("External"));
    connect(page, SIGNAL(sourceChanged(int)), this, SIGNAL(amplitudeModulationSourceChanged(int)));
    connect(page, SIGNAL(sourceChanged(int)), this, SLOT(newAmplitudeModulationSource(int)));
    page->enableModulationType();
    addSignalTypes(page);
    connect(page, SIGNAL(signalTypeChanged(int)), this, SIGNAL(amplitudeModulationSignalTypeChanged(int)));
    connect(page, SIGNAL(signalTypeChanged(int)), this, SLOT(newAmplitudeSignalType(int)));
    page->enableFrequencySliders();
    connect(page, SIGNAL(frequency0Changed(double)), this, SIGNAL(amplitudeModulationFrequency0Changed(double)));
    page->enableAmplitudeSlider();
    page->setAmplitudeTitle(tr("Max power"));
    connect(page, SIGNAL(amplitudeChanged(double)), this, SIGNAL(amplitudeModulationMaxPowerChanged(double)));
    page->enableOffsetSlider();
    page->setOffsetTitle(tr("Modulation depth"));
    connect(page, SIGNAL(offsetChanged(double)), this, SIGNAL(amplitudeModulationDepthChanged(double)));
    connect(page, SIGNAL(sampleRateChanged(double)), this, SIGNAL(amplitudeModulationSampleRateChanged(double)));
    connect(page, SIGNAL(customDataChanged(int,short*)), this, SIGNAL(amplitudeModulationCustomDataChanged(int,short*)));
    return page;
}

QWidget* FeyroWendalView::createPowerCurrentModePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(25, 0, 25, 0);
    grid->setSpacing(15);
    grid->addWidget(typedLabel(tr("Power/current mode"), "heading"), 0, 0, 1, 2);
    grid->addWidget(typedLabel(tr("Mode"), "label"), 1, 0);
    // Index 0 is Power and 1 is Current. The index is emitted unchanged through
    // powerCurrentModeChanged.
    m_powerCurrentModeComboBox = labelChooser("powerCurrentMode", {tr("Power"), tr("Current")});
    grid->addWidget(m_powerCurrentModeComboBox, 1, 1, Qt::AlignRight);
    // The stretch in row 2 keeps the mode row at the top.
    grid->setRowStretch(2, 1);
    connect(m_powerCurrentModeComboBox, SIGNAL(currentIndexChanged(int)), this, SIGNAL(powerCurrentModeChanged(int)));
    return page;
}

QWidget* FeyroWendalView::createEthernetPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 25);
    layout->setSpacing(10);
    layout->addWidget(typedLabel(tr("Ethernet"), "heading"));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // IP fields are LineEdit widgets formatted by AddressField as IPv4. Their saved text goes to
    // the newSystemIpValue and newComputerIpValue slots.
    const auto addressField = [](const char* name) {
        auto* field = new LineEdit;
        field->setObjectName(QLatin1String(name));
        field->setProperty("type", "label");
        field->setDarkBackground();
        field->setAlignment(Qt::AlignRight);
        AddressField::apply(field, AddressField::Ipv4);
        return field;
    };
    // Port fields are LineEditNumber widgets formatted by AddressField as ports. Their saved
    // number arrives as a double.
    const auto portField = [](const char* name) {
        auto* field = new LineEditNumber;
        field->setObjectName(QLatin1String(name));
        field->setProperty("type", "label");
        field->setDarkBackground();
        AddressField::apply(field, AddressField::Port);
        return field;
    };
    m_systemIpLineEdit = addressField("systemIp");
    m_systemPortLineEdit = portField("systemPort");
    m_computerIpLineEdit = addressField("computerIp");
    m_computerPortLineEdit = portField("computerPort");
    m_macAddressLabel = typedLabel(QString(), "label");
    m_macAddressLabel->setObjectName(QStringLiteral("macAddress"));
    // Captions and fields are paired by index: caption i sits beside field i, five rows in all.
    // The MAC address is a plain label.
    const QString captions[] = {tr("System IP address"), tr("System port"), tr("Host IP address"), tr("Host port"),
                                tr("MAC address")};
    QWidget* fields[] = {m_systemIpLineEdit, m_systemPortLineEdit, m_computerIpLineEdit, m_computerPortLineEdit,
                         m_macAddressLabel};
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(typedLabel(captions[row], "label"), row, 0);
        grid->addWidget(fields[row], row, 1, Qt::AlignRight);
    }
    layout->addLayout(grid);
    layout->addStretch();
    // The edits pass through the new…Value slots, which hand them to EthernetRelays instead of
    // emitting them directly.
    connect(m_systemIpLineEdit, SIGNAL(textSaved(QString)), this, SLOT(newSystemIpValue(QString)));
    connect(m_systemPortLineEdit, SIGNAL(numberSaved(double)), this, SLOT(newSystemPortValue(double)));
    connect(m_computerIpLineEdit, SIGNAL(textSaved(QString)), this, SLOT(newComputerIpValue(QString)));
    connect(m_computerPortLineEdit, SIGNAL(numberSaved(double)), this, SLOT(newComputerPortValue(double)));
    return page;
}

QWidget* FeyroWendalView::createWatchdogPage()
{
    m_watchdogPage = new LaserWatchdogPage;
    // Watchdog and timeout changes are passed through from the page unchanged.
    connect(m_watchdogPage, &LaserWatchdogPage::watchdogChanged, this, &FeyroWendalView::watchdogChanged);
    connect(m_watchdogPage, &LaserWatchdogPage::watchdogTimeoutChanged, this, &FeyroWendalView::watchdogTimeoutChanged);
    return m_watchdogPage;
}

QWidget* FeyroWendalView::createClockPage()
{
    m_clockPage = new LaserClockPage;
    connect(m_clockPage, &LaserClockPage::clockButtonClicked, this, &FeyroWendalView::clockButtonClicked);
    return m_clockPage;
}

QWidget* FeyroWendalView::createFrontPanelPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(25, 0, 25, 0);
    grid->setVerticalSpacing(10);
    grid->addWidget(typedLabel(tr("Front panel display and buttons"), "heading"), 0, 0, 1, 2);
    // Each chooser emits its item index: W is 0 and dBm is 1 here, Percentage 0 and Absolute 1,
    // and so on.
    m_frontpanelPowerUnitComboBox = labelChooser("frontpanelPowerUnit", {tr("W"), tr("dBm")});
    m_frontpanelPowerBadgeComboBox = labelChooser("frontpanelPowerBadge", {tr("Percentage"), tr("Absolute")});
    m_frontpanelWavelengthComboBox = labelChooser("frontpanelWavelength", {tr("Absolute"), tr("Offset")});
    m_frontpanelWavelengthComboBox->setToolTip(QStringLiteral(
        "\u201COffset\u201D will result in a positive or negative offset relative to the nominal wavelength."));
    m_frontpanelDisplayFocusComboBox = labelChooser("frontpanelDisplayFocus", {tr("Power"), tr("Wavelength")});
    m_frontpanelDisplayFocusComboBox->setToolTip(
        QStringLiteral("This setting controls which page is displayed after power-on."));
    // Number fields accept 0 to max with no decimals. For example, brightness is 0 to 100 and the
    // sleep timer 0 to 255.
    const auto numberField = [](const char* name, double max, const QString& tip) {
        auto* field = new LineEditNumberNG;
        field->setObjectName(QLatin1String(name));
        field->setProperty("type", "label");
        field->setProperty("background", "dark");
        field->setRange(0, max, false);
        field->setValuePrecision(0);
        field->setToolTip(tip);
        return field;
    };
    m_frontpanelDisplayBrightnessLineEdit =
        numberField("frontpanelDisplayBrightness", 100, QStringLiteral("Range 0-100"));
    m_frontpanelDisplaySleepTimerLineEdit =
        numberField("frontpanelDisplaySleepTimer", 255, QStringLiteral("Range 0-255 minutes. - 0 Always On."));
    m_frontpanelButtonLEDBrightnessLineEdit =
        numberField("frontpanelButtonLEDBrightness", 100, QStringLiteral("Range 0-100"));
    // There are seven captions paired by index with seven fields. They fill rows 1 to 7 because
    // row 0 holds the heading.
    const QString captions[] = {tr("Power unit displayed"),
                                tr("Power adjust displayed"),
                                tr("Wavelength type displayed"),
                                tr("Parameter displayed on startup"),
                                tr("Display brightness: 0-100%"),
                                tr("Display sleep timer: 1-255 minutes, 0 always on"),
                                tr("Button brightness: 0-100%")};
    QWidget* fields[] = {m_frontpanelPowerUnitComboBox,         m_frontpanelPowerBadgeComboBox,
                         m_frontpanelWavelengthComboBox,        m_frontpanelDisplayFocusComboBox,
                         m_frontpanelDisplayBrightnessLineEdit, m_frontpanelDisplaySleepTimerLineEdit,
                         m_frontpanelButtonLEDBrightnessLineEdit};
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(typedLabel(captions[i], "label"), i + 1, 0, Qt::AlignLeft);
        grid->addWidget(fields[i], i + 1, 1, Qt::AlignRight);
    }
    // Row 8 is the first row after the last field. Its stretch takes the extra height.
    grid->setRowStretch(8, 1);
    connect(m_frontpanelPowerUnitComboBox, &ComboBox::currentIndexChanged, this,
            &FeyroWendalView::frontpanelPowerUnitChanged);
    connect(m_frontpanelPowerBadgeComboBox, &ComboBox::currentIndexChanged, this,
            &FeyroWendalView::frontpanelPowerBadgeChanged);
    connect(m_frontpanelWavelengthComboBox, &ComboBox::currentIndexChanged, this,
            &FeyroWendalView::frontpanelWavelengthChanged);
    connect(m_frontpanelDisplayFocusComboBox, &ComboBox::currentIndexChanged, this,
            &FeyroWendalView::frontpanelDisplayFocusChanged);
    connect(m_frontpanelDisplayBrightnessLineEdit, &LineEditNumberNG::valueChanged, this,
            &FeyroWendalView::frontpanelDisplayBrightnessChanged);
    connect(m_frontpanelDisplaySleepTimerLineEdit, &LineEditNumberNG::valueChanged, this,
            &FeyroWendalView::frontpanelDisplaySleepTimerChanged);
    connect(m_frontpanelButtonLEDBrightnessLineEdit, &LineEditNumberNG::valueChanged, this,
            &FeyroWendalView::frontpanelButtonLEDBrightnessChanged);
    return page;
}

QWidget* FeyroWendalView::createViewPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(typedLabel(QStringLiteral("View"), "heading"));
    m_systemInfoCheckBox = flatCheckBox(QStringLiteral("System info"), "systemInfoBox");
    m_measurementsCheckBox = flatCheckBox(QStringLiteral("Measurements"), "measurementsBox");
    layout->addWidget(m_systemInfoCheckBox);
    layout->addWidget(m_measurementsCheckBox);
    // Each checkbox both applies the visibility and emits the change outward, in that order.
    connect(m_systemInfoCheckBox, SIGNAL(toggled(bool)), this, SLOT(setSystemInfoView(bool)));
    connect(m_systemInfoCheckBox, SIGNAL(toggled(bool)), this, SIGNAL(systemInfoViewChanged(bool)));
    connect(m_measurementsCheckBox, SIGNAL(toggled(bool)), this, SLOT(setMeasurementsView(bool)));
    connect(m_measurementsCheckBox, SIGNAL(toggled(bool)), this, SIGNAL(measurementsViewChanged(bool)));
    layout->addSpacing(25);
    layout->addWidget(typedLabel(tr("User text:"), "label"));
    m_userAreaLineEdit = LarvoxViewParts::userTextField();
    layout->addWidget(m_userAreaLineEdit);
    layout->addStretch();
    connect(m_userAreaLineEdit, SIGNAL(textSaved(QString)), this, SIGNAL(userAreaChanged(QString)));
    // Calling setChecked inside setSystemInfoView can emit toggled, which calls setSystemInfoView
    // again. The second setChecked finds no change and emits nothing, so the loop stops after one
    // round and both blocks end up shown.
    setSystemInfoView(true);
    setMeasurementsView(true);
    return page;
}

// ---- Status column ----------------------------------------------------------------------------

void FeyroWendalView::setInterlock(Indicator::Color color, bool blink)
{
    // StatusColumn::showLamp draws the color and the blinking state on the interlock lamp.
    StatusColumn::showLamp(m_interlockIndicator, color, blink);
}

void FeyroWendalView::setInterlock(Indicator::Color color)
{
    // This overload without blink always shows a steady lamp.
    setInterlock(color, false);
}

void FeyroWendalView::setResetButtonVisibility(bool visible)
{
    m_resetButton->setVisible(visible);
}

void FeyroWendalView::setStatus(Indicator::Color color, bool blink)
{
    StatusColumn::showLamp(m_statusIndicator, color, blink);
}

void FeyroWendalView::setStatus(Indicator::Color color)
{
    setStatus(color, false);
}

void FeyroWendalView::setSerialNumber(QString title, QString text)
{
    // An empty title restores the default caption "Serial number:".
    m_serialNumberTitleLabel->setText(title.isEmpty() ? tr("Serial number:") : title);
    m_serialNumberLabel->setText(text);
}

void FeyroWendalView::setSystemTemperature(QString title, double value)
{
    // Unlike the sub system row, this row stays visible even when the title is empty.
    m_systemTemperatureTitleLabel->setText(title);
    m_systemTemperatureLabel->setText(temperatureText(value));
}

void FeyroWendalView::setSubSystemTemperature(QString title, double value)
{
    m_subSystemTemperatureTitleLabel->setText(title);
    m_subSystemTemperatureLabel->setText(temperatureText(value));
    // The sub system row is shown only while its title is not empty.
    m_subSystemTemperatureTitleLabel->setVisible(!title.isEmpty());
    m_subSystemTemperatureLabel->setVisible(!title.isEmpty());
}

void FeyroWendalView::setPumpCurrentVisible(bool visible)
{
    m_pumpCurrentTitleLabel->setVisible(visible);
    m_pumpCurrentLabel->setVisible(visible);
}

void FeyroWendalView::setPumpCurrentActual(QString currentText)
{
    m_pumpCurrentLabel->setText(currentText);
}

void FeyroWendalView::setSystemInfoView(bool view)
{
    m_systemInfoWidget->setVisible(view);
    // Syncing the checkbox through setChecked can call back into this method once (see
    // createViewPage).
    m_systemInfoCheckBox->setChecked(view);
}

void FeyroWendalView::setSampleInterval(int interval)
{
    m_sampleIntervalLineEdit->setNumber(interval, 0, false);
}

void FeyroWendalView::newSampleIntervalValue(double value)
{
    // The double is truncated toward zero, so 2.9 becomes 2.
    emit sampleIntervalChanged(int(value));
}

void FeyroWendalView::updateTinyHeader(QString header)
{
    setTinyHeader(header);
}

// ---- Control page -----------------------------------------------------------------------------

void FeyroWendalView::setActualWavelength(double wavelength)
{
    m_actualWavelengthLabel->setText(wavelengthText(wavelength));
}

void FeyroWendalView::setReferenceWavelength(double referenceWavelength)
{
    m_referenceWavelengthLabel->setText(wavelengthText(referenceWavelength));
}

void FeyroWendalView::setWavelengthFeaturesVisible(bool visible)
{
    m_wavelengthWidget->setVisible(visible);
}

void FeyroWendalView::setOutputPowerUnitIndex(int index)
{
    // The signal blocker stops this device-driven change from being sent out again as
    // outputPowerUnitChanged.
    const QSignalBlocker quiet(m_outputPowerComboBox);
    m_outputPowerComboBox->setCurrentIndex(index);
}

void FeyroWendalView::setOutputPower_dBm(QString powerText)
{
    // Entry 0 is the dBm entry. setOutputPower_mW writes entry 1.
    m_outputPowerComboBox->setItemText(0, powerText);
}

void FeyroWendalView::setOutputPower_mW(QString powerText)
{
    m_outputPowerComboBox->setItemText(1, powerText);
}

void FeyroWendalView::setPowerControl_dBm(double power)
{
    // The dBm set point is always stored, but it reaches the slider only while the slider shows
    // dBm (index 0). The stored value is restored when the user switches back to dBm.
    m_powerControlDbm = power;
    if (m_powerSlider->unitIndex() == 0)
        m_powerSlider->setValue(power);
}

void FeyroWendalView::setPowerControl_mW(double power)
{
    m_powerControlMw = power;
    if (m_powerSlider->unitIndex() == 1)
        m_powerSlider->setValue(power);
}

void FeyroWendalView::setPowerRange_dBm(double min, double max, int precision, QString powerText)
{
    m_powerUnitDbm->setPrecision(precision);
    // The precision, range and text of the unit are updated even when the unit is not shown. The
    // slider is redrawn only when this is its current unit.
    m_powerUnitDbm->setRange(min, max);
    m_powerUnitDbm->setText(powerText);
    if (m_powerSlider->unitIndex() == 0) {
        m_powerSlider->updateUnitCombo();
        m_powerSlider->updateSlider();
        // The stored set point is applied again after the range change, so the slider shows the
        // device value rather than a value the new range left behind.
        m_powerSlider->setValue(m_powerControlDbm);
    }
}

void FeyroWendalView::setPowerRange_mW(double min, double max, int precision, QString powerText)
{
    m_powerUnitMw->setPrecision(precision);
    m_powerUnitMw->setRange(min, max);
    m_powerUnitMw->setText(powerText);
    if (m_powerSlider->unitIndex() == 1) {
        m_powerSlider->updateUnitCombo();
        m_powerSlider->updateSlider();
        m_powerSlider->setValue(m_powerControlMw);
    }
}

void FeyroWendalView::setPowerUnitIndex(int index)
{
    // After the unit switch, the slider gets the stored set point of the new unit and is then
    // redrawn.
    m_powerSlider->setCurrentUnitIndex(index);
    if (m_powerSlider->unitIndex() == 0)
        m_powerSlider->setValue(m_powerControlDbm);
    else if (m_powerSlider->unitIndex() == 1)
        m_powerSlider->setValue(m_powerControlMw);
    m_powerSlider->updateSlider();
}

// The first argument of selectionChanged is not used. Only the unit index picks which stored set
// point to show.
void FeyroWendalView::updatePowerSliderValue(int, int unitIndex)
{
    if (unitIndex == 0)
        m_powerSlider->setValue(m_powerControlDbm);
    else if (unitIndex == 1)
        m_powerSlider->setValue(m_powerControlMw);
}

void FeyroWendalView::newPowerValue(double value)
{
    // An edited value is stored for the unit the slider shows and sent as that unit's signal. Any
    // unit index other than 0 or 1 is ignored.
    const int unit = m_powerSlider->unitIndex();
    if (unit == 0) {
        m_powerControlDbm = value;
        emit power_dBm_Changed(value);
    } else if (unit == 1) {
        m_powerControlMw = value;
        emit power_mW_Changed(value);
    }
}

// ---- Modulation pages -------------------------------------------------------------------------

void FeyroWendalView::setWavelengthModulationAmplitude(double value) { m_wavelengthModulationPage->setAmplitude(value); }
void FeyroWendalView::setWavelengthModulationAmplitudeRange(double min, double max)
{
    m_wavelengthModulationPage->setAmplitudeRange(min, max);
}
void FeyroWendalView::setWavelengthModulationSampleRate(double value) { m_wavelengthModulationPage->setSampleRate(value); }
void FeyroWendalView::setWavelengthModulationSampleRateRangeHz(double min, double max)
{
    m_wavelengthModulationPage->setSampleRateRangeHz(min, max);
}
// The data and its index and length are passed to the wavelength page unchanged.
void FeyroWendalView::addWavelengthModulationCustomSignalData(QVector<signed short> data, uint index, int length)
{
    m_wavelengthModulationPage->addCustomSignalData(data, index, length);
}
void FeyroWendalView::clearWavelengthModulationCustomSignalData() { m_wavelengthModulationPage->clearCustomSignalData(); }
void FeyroWendalView::setAmplitudeModulationMaxPower(double value) { m_amplitudeModulationPage->setAmplitude(value); }
void FeyroWendalView::setAmplitudeModulationMaxPowerRange(double min, double max)
{
    m_amplitudeModulationPage->setAmplitudeRange(min, max);
}
void FeyroWendalView::setAmplitudeModulationSampleRate(double value) { m_amplitudeModulationPage->setSampleRate(value); }
void FeyroWendalView::setAmplitudeModulationSampleRateRangeHz(double min, double max)
{
    m_amplitudeModulationPage->setSampleRateRangeHz(min, max);
}

// The enable rule is applied here directly, so the enabled controls follow a source set by the
// program and not only one picked by the user.
void FeyroWendalView::setWavelengthModulationSource(int index)
{
    m_wavelengthModulationPage->setSource(index);
    newWavelengthModulationSource(index);
}

void FeyroWendalView::setWavelengthModulationSignalType(int index)
{
    m_wavelengthModulationPage->setSignalType(index);
    newWavelengthSignalType(index);
}

void FeyroWendalView::setAmplitudeModulationSource(int index)
{
    m_amplitudeModulationPage->setSource(index);
    newAmplitudeModulationSource(index);
}

void FeyroWendalView::setAmplitudeModulationSignalType(int index)
{
    m_amplitudeModulationPage->setSignalType(index);
    newAmplitudeSignalType(index);
}

void FeyroWendalView::newWavelengthModulationSource(int index) { applySourceRule(m_wavelengthModulationPage, index); }
void FeyroWendalView::newWavelengthSignalType(int index) { applySignalTypeRule(m_wavelengthModulationPage, index); }
void FeyroWendalView::newAmplitudeModulationSource(int index) { applySourceRule(m_amplitudeModulationPage, index); }
void FeyroWendalView::newAmplitudeSignalType(int index) { applySignalTypeRule(m_amplitudeModulationPage, index); }

// Internal (index 0) turns the type chooser back on and applies the type rule for the type already
// selected. External (index 1) turns off every generator control. Any other index changes nothing.
void FeyroWendalView::applySourceRule(ModulationPage* page, int index)
{
    if (index == 0) {
        page->enableModulationType(true);
        applySignalTypeRule(page, page->signalTypeIndex());
    } else if (index == 1) {
        page->enableModulationType(false);
        page->enableFrequencySliders(false);
        page->enableAmplitudeSlider(false);
        page->enableOffsetSlider(false);
        page->enableSampleRateSlider(false);
        page->enableImportFileButton(false);
    }
}

// Index 4 turns off frequency, amplitude and offset and turns on sample rate and file import.
// Every other index does the opposite.
void FeyroWendalView::applySignalTypeRule(ModulationPage* page, int index)
{
    const bool userDefined = index == 4;
    // With an external source, any index other than 4 returns here, so the controls that
    // applySourceRule turned off stay off. For example, source 1 with type 2 returns at once.
    if (!userDefined && page->sourceIndex() == 1)
        return;
    page->enableFrequencySliders(!userDefined);
    page->enableAmplitudeSlider(!userDefined);
    page->enableOffsetSlider(!userDefined);
    page->enableSampleRateSlider(userDefined);
    page->enableImportFileButton(userDefined);
}

// ---- Settings pages ---------------------------------------------------------------------------

void FeyroWendalView::disablePowerCurrentModePage(bool disable)
{
    // disable=true removes access to the power/current mode page. setSettingsPageAccess takes the
    // opposite flag.
    setSettingsPageAccess(PowerCurrentModePage, !disable);
}

void FeyroWendalView::setEthernetSystemIp(uchar* values)
{
    // values must hold at least four bytes, one for each octet. setEthernetMacAddress reads six.
    m_systemIpLineEdit->setText(LaserEthernetPage::formatAddress(values[0], values[1], values[2], values[3]));
}

void FeyroWendalView::setEthernetSystemPort(ushort value)
{
    m_systemPortLineEdit->setNumber(value, 0, false);
}

void FeyroWendalView::setEthernetComputerIp(uchar* values)
{
    m_computerIpLineEdit->setText(LaserEthernetPage::formatAddress(values[0], values[1], values[2], values[3]));
}

void FeyroWendalView::setEthernetComputerPort(ushort value)
{
    m_computerPortLineEdit->setNumber(value, 0, false);
}

void FeyroWendalView::setEthernetMacAddress(uchar* values)
{
    m_macAddressLabel->setText(
        LaserEthernetPage::formatMacAddress(values[0], values[1], values[2], values[3], values[4], values[5]));
}

void FeyroWendalView::setEthernetSettingsReadOnly(bool readOnly)
{
    // The four editable fields share one read-only state. The MAC label is not included.
    LaserEthernetPage::setNetworkFieldsReadOnly(
        nullptr, {m_systemIpLineEdit, m_systemPortLineEdit, m_computerIpLineEdit, m_computerPortLineEdit}, readOnly);
}

void FeyroWendalView::newSystemIpValue(QString text)
{
    // EthernetRelays::address emits the given signal of this view with the saved text. The port
    // relays work the same way, starting from a double.
    EthernetRelays::address(this, &FeyroWendalView::ethernetSystemIpChanged, text);
}

void FeyroWendalView::newSystemPortValue(double value)
{
    EthernetRelays::port(this, &FeyroWendalView::ethernetSystemPortChanged, value);
}

void FeyroWendalView::newComputerIpValue(QString text)
{
    EthernetRelays::address(this, &FeyroWendalView::ethernetRemoteIpChanged, text);
}

void FeyroWendalView::newComputerPortValue(double value)
{
    EthernetRelays::port(this, &FeyroWendalView::ethernetRemotePortChanged, value);
}

void FeyroWendalView::setWatchdog(int value)
{
    m_watchdogPage->setWatchdog(value);
}

void FeyroWendalView::setWatchdogTimeout(int timeout)
{
    m_watchdogPage->setWatchdogTimeout(timeout);
}

void FeyroWendalView::setDate(uchar day, uchar month, uchar year)
{
    // The day, month and year bytes are passed to the clock page unchanged.
    m_clockPage->setDate(day, month, year);
}

void FeyroWendalView::setTime(uchar hour, uchar min, uchar sec)
{
    m_clockPage->setTime(hour, min, sec);
}

namespace {

void quietIndex(ComboBox* box, int index)
{
    // Signals are blocked during the update so device values do not come back out as
    // frontpanel…Changed signals. quietValue does the same for the number fields.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

void quietValue(LineEditNumberNG* field, int value)
{
    const QSignalBlocker quiet(field);
    field->setValue(value);
}

} // namespace

void FeyroWendalView::setFrontpanelPowerUnit(int index) { quietIndex(m_frontpanelPowerUnitComboBox, index); }
void FeyroWendalView::setFrontpanelPowerBadge(int index) { quietIndex(m_frontpanelPowerBadgeComboBox, index); }
void FeyroWendalView::setFrontpanelWavelength(int index) { quietIndex(m_frontpanelWavelengthComboBox, index); }
void FeyroWendalView::setFrontpanelDisplayFocus(int index) { quietIndex(m_frontpanelDisplayFocusComboBox, index); }
void FeyroWendalView::setFrontpanelDisplayBrightness(int value)
{
    quietValue(m_frontpanelDisplayBrightnessLineEdit, value);
}
void FeyroWendalView::setFrontpanelDisplaySleepTimer(int value)
{
    quietValue(m_frontpanelDisplaySleepTimerLineEdit, value);
}
void FeyroWendalView::setFrontpanelButtonLEDBrightness(int value)
{
    quietValue(m_frontpanelButtonLEDBrightnessLineEdit, value);
}

void FeyroWendalView::setFrontPanelPageVisible(bool visible)
{
    // Unlike disablePowerCurrentModePage, the flag here is passed without inverting: true grants
    // access to the front panel page.
    setSettingsPageAccess(FrontPanelPage, visible);
}
