/*
 * Builds the Qt view for the harmonic module extensions in three layouts chosen by Variant
 * (SHG-Zephra, THGi and THG, the THG one optionally labelled FHG): three control pages, a status
 * column and modal wait dialogs. The extension drives the view through the set* slots, which only
 * fill labels, lamps, sliders and visibility. User actions leave as signals, and several setters
 * block those signals so that values set from outside are not sent back. Wavelength and
 * crystal-spot changes block in modal dialogs whose nested event loops let setEmission,
 * setShutterPosition and crystalMovingReported update the stored state while the user waits. Those
 * calls must keep arriving during a wait for a dialog to end other than by timeout or Cancel.
 */
#include "harmonicmoduleview.h"

#include "crystalspots.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "harmonicprogressticker.h"
#include "pagewidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

// changeCrystalSpot logs its numbered steps under this category, which can be enabled on its own
// by name.
Q_LOGGING_CATEGORY(lcHarmonicView, "halvio.harmonic.view")

namespace {

using PageWidgets::addYieldingGap;
using PageWidgets::typedLabel;
using PageWidgets::settingSlider;
using PageWidgets::valueRow;

// Indexed in the selector's counting: 0 OFF to 4 DUV serve as combo texts and 1 to 4 as shutter
// names; 5 "ON" is reached only through confirmShutterMove, whose index check admits 0 to 5.
const char* const WavelengthNames[] = {"OFF", "IR", "Green", "UV", "DUV", "ON"};

// Returns an unparented row with 25-pixel side margins; it gets its parent once the caller adds it
// to a layout.
QWidget* titleRow(const QString& title)
{
    auto* row = new QWidget();
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(25, 0, 25, 0);
    grid->setSpacing(0);
    grid->addWidget(typedLabel(title, "title"), 0, 0);
    return row;
}

QLabel* valueLabel()
{
    return typedLabel(QStringLiteral("???"), "label");
}

// A lamp row of the status column: caption left, lamp right.
QWidget* lampRow(const QString& caption, Indicator* lamp, QGridLayout** gridOut = nullptr)
{
    auto* row = new QWidget();
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(25, 0, 25, 0);
    grid->setVerticalSpacing(0);
    // Column 0 stretches, which pushes the lamp to the right edge whatever the caption's width.
    grid->setColumnStretch(0, 1);
    grid->addWidget(typedLabel(caption, "panel-label"), 0, 0, Qt::AlignLeft);
    grid->addWidget(lamp, 0, 1, Qt::AlignRight);
    // gridOut hands back the row's grid so a caller can put more cells under caption and lamp, as
    // createStatusPanel does with the status text.
    if (gridOut)
        *gridOut = grid;
    return row;
}

} // namespace

// The static is initialised by the lambda on the first call only, so the two types are registered
// once per process and later views skip the work; the names are those used in the string-based
// signal and slot signatures, which queued connections need to carry these arguments.
void HarmonicModuleView::registerMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<Indicator::Color>("Indicator::Color");
        qRegisterMetaType<QMap<int, quint64>>("QMap<int,quint64>");
        return true;
    }();
    Q_UNUSED(registered)
}

HarmonicModuleView::HarmonicModuleView(Variant variant, QWidget* parent, bool fhg)
    : MainView(parent)
    , m_variant(variant)
    , m_fhg(fhg)
{
    registerMetaTypes();
    // The THG variant shows FHG or THG depending on fhg; the other variants name THGi or
    // SHG-Zephra.
    if (variant == Variant::THG)
        setTinyHeader(fhg ? tr("FHG\nmodule") : tr("THG\nmodule"));
    else
        setTinyHeader(variant == Variant::THGi ? tr("THGi\nmodule") : tr("SHG-Zephra\nmodule"));
    // The pages reach addControlPage in this order; the status panel fills statusArea instead of a
    // page.
    createControlPage();
    createStatusPanel();
    createHarmonicGeneratorPage();
    createViewPage();
    // Start state is wavelength index 0, shutter 0 and emission off until the extension reports
    // otherwise; the dialogs below read these values.
    m_currentWavelength = 0;
    m_shutterPosition = 0;
    m_emission = false;
    // The emission dialog is made once here and reused by confirmEmissionOff and
    // changeCrystalSpot.
    createEmissionWaitingWindow();
}

void HarmonicModuleView::createControlPage()
{
    const bool thgi = m_variant == Variant::THGi;
    const bool zephra = m_variant == Variant::Zephra;
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(titleRow(tr("Wavelength")));
    m_wavelengthCombo = new ComboBox();
    m_wavelengthCombo->setObjectName(QStringLiteral("wavelengthCombo"));
    m_wavelengthCombo->setProperty("type", QStringLiteral("label"));
    // The THG selector has no OFF: it counts from IR.
    for (int i = m_variant == Variant::THG ? 1 : 0; i < 5; ++i)
        m_wavelengthCombo->addItem(tr(WavelengthNames[i]));
    // User picks go to newWavelengthSelected; setWavelengthSelectorCombo blocks this signal, so
    // values coming from the module are not treated as picks.
    connect(m_wavelengthCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(newWavelengthSelected(int)));
    m_wavelengthRow = valueRow(tr("Wavelength selector"), m_wavelengthCombo, 0);
    layout->addWidget(m_wavelengthRow);

    layout->addWidget(titleRow(tr("Power")));
    // Index order IR, Green, UV, DUV matches the IR to DUV constants that index these arrays in
    // the setters below.
    const QString powerCaptions[4] = {tr("Measured IR power"), tr("Measured Green power"),
                                      tr("Measured UV power"), tr("Measured DUV power")};
    for (int i = 0; i < 4; ++i) {
        m_controlPowerLabel[i] = valueLabel();
        // Names carry the index, so controlPowerLabel2 is the UV label and each widget can be
        // looked up by name.
        m_controlPowerLabel[i]->setObjectName(QStringLiteral("controlPowerLabel%1").arg(i));
        m_controlPowerRow[i] = valueRow(powerCaptions[i], m_controlPowerLabel[i]);
        m_controlPowerRow[i]->setObjectName(QStringLiteral("controlPowerRow%1").arg(i));
        layout->addWidget(m_controlPowerRow[i]);
    }

    // Only the caption depends on the variant: SHG-Zephra speaks of AOM energy, the others of a
    // power level.
    m_dwlsSaveButton = new Button(zephra ? tr("set AOM\nenergy level") : tr("Store\nPower level"));
    m_dwlsSaveButton->setObjectName(QStringLiteral("dwlsSaveButton"));
    m_dwlsSaveButton->setSize(Button::Size(10));
    m_dwlsSaveButton->setColor(Button::Color(2));
    // The THGi view routes the button through its own check once it is constructed.
    if (!thgi)
        connect(m_dwlsSaveButton, SIGNAL(clicked()), this, SIGNAL(dynamicWLS_SaveSetpoint()));
    m_dwlsControlRow = valueRow(tr("Dynamic wavelength switching"), m_dwlsSaveButton);
    m_dwlsControlRow->setObjectName(QStringLiteral("dwlsControlRow"));
    // Dynamic wavelength switching shows only once a laser offers it.
    m_dwlsControlRow->hide();
    layout->addWidget(m_dwlsControlRow);

    // Measured laser power and its setpoint slider sit in one group, so setLaserPowerVisibility
    // shows or hides them together; the group starts hidden.
    m_laserPowerGroup = new QWidget();
    m_laserPowerGroup->setObjectName(QStringLiteral("laserPowerGroup"));
    auto* group = new QVBoxLayout(m_laserPowerGroup);
    group->setContentsMargins(0, 0, 0, 0);
    m_laserPowerTitleRow = titleRow(tr("Laser Power"));
    // Shown or hidden once the group holds it: shown without a parent it would be a window.
    group->addWidget(m_laserPowerTitleRow);
    m_laserPowerTitleRow->setVisible(!thgi);
    m_measuredLaserPowerLabel = valueLabel();
    m_measuredLaserPowerLabel->setObjectName(QStringLiteral("measuredLaserPowerLabel"));
    group->addWidget(valueRow(tr("Measured Laser power"), m_measuredLaserPowerLabel));
    // settingSlider hands back the slider's unit through m_laserPowerUnit; the 0 to 100 range with
    // 2 decimals holds only until setLaserPowerSetpointRange replaces range, precision and unit
    // text.
    m_laserPowerSlider = settingSlider(this, thgi ? tr("Laser Power control (DWLS setpoint)")
                                                  : tr("Laser Power control"),
                                       QStringLiteral("W"), 0.0, 100.0, 2, &m_laserPowerUnit);
    m_laserPowerSlider->setObjectName(QStringLiteral("laserPowerSlider"));
    m_laserPowerSlider->setCurrentUnitIndex(0);
    // Slider moves go straight out as laserPowerSliderChanged; setLaserPowerSetpoint and
    // setLaserPowerSetpointRange block the slider, so only user moves are sent.
    connect(m_laserPowerSlider, SIGNAL(valueChanged(double)), this, SIGNAL(laserPowerSliderChanged(double)));
    group->addWidget(m_laserPowerSlider);
    m_laserPowerGroup->hide();
    layout->addWidget(m_laserPowerGroup);

    addControlPage(QStringLiteral("Control"), page);
}

void HarmonicModuleView::createStatusPanel()
{
    const bool zephra = m_variant == Variant::Zephra;
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);
    addYieldingGap(column, 106);

    m_interlockLamp = new Indicator();
    m_interlockLamp->setObjectName(QStringLiteral("interlockLamp"));
    m_interlockRow = lampRow(tr("Interlock"), m_interlockLamp);
    m_interlockRow->setObjectName(QStringLiteral("interlockRow"));
    column->addWidget(m_interlockRow);

    m_statusLamp = new Indicator();
    m_statusLamp->setObjectName(QStringLiteral("statusLamp"));
    QGridLayout* statusGrid = nullptr;
    m_statusRow = lampRow(tr("Status"), m_statusLamp, &statusGrid);
    m_statusRow->setObjectName(QStringLiteral("statusRow"));
    m_statusText = typedLabel(QString(), "panel-text");
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    m_statusText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_statusText->hide();
    // The status text takes row 1 of the status row's grid, spanning caption and lamp, and stays
    // hidden until setStatusText receives a non-empty text.
    statusGrid->addWidget(m_statusText, 1, 0, 1, 2, Qt::AlignLeft);
    column->addWidget(m_statusRow);

    m_ovenStatusLamp = new Indicator();
    m_ovenStatusLamp->setObjectName(QStringLiteral("ovenStatusLamp"));
    m_ovenStatusRow = lampRow(tr("Oven status"), m_ovenStatusLamp);
    m_ovenStatusRow->setObjectName(QStringLiteral("ovenStatusRow"));
    column->addWidget(m_ovenStatusRow);

    m_humidityStatusLamp = new Indicator();
    m_humidityStatusLamp->setObjectName(QStringLiteral("humidityStatusLamp"));
    m_humidityStatusRow = lampRow(tr("Humidity high"), m_humidityStatusLamp);
    m_humidityStatusRow->setObjectName(QStringLiteral("humidityStatusRow"));
    column->addWidget(m_humidityStatusRow);

    // Only the SHG-Zephra view gets a shutter read-out; in the other views m_shutterLabel stays
    // null, which setShutterPosition checks before writing.
    if (zephra) {
        auto* row = new QWidget();
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(25, 0, 25, 0);
        grid->setVerticalSpacing(0);
        grid->setColumnStretch(0, 1);
        grid->addWidget(typedLabel(tr("Shutter position:"), "panel-label"), 0, 0, Qt::AlignLeft);
        m_shutterLabel = typedLabel(QStringLiteral("Off"), "panel-label");
        m_shutterLabel->setObjectName(QStringLiteral("shutterLabel"));
        grid->addWidget(m_shutterLabel, 0, 1, Qt::AlignRight);
        column->addWidget(row);
    }

    m_dwlsTable = new QWidget();
    m_dwlsTable->setObjectName(QStringLiteral("dwlsTable"));
    // Row 0 holds the heading over columns 0 and 1 and the lamp in column 2; rows 1 to 4 hold
    // caption, energy and percent for IR to DUV.
    auto* table = new QGridLayout(m_dwlsTable);
    table->setContentsMargins(25, 0, 25, 0);
    if (zephra)
        table->setVerticalSpacing(0);
    table->setColumnStretch(0, 1);
    table->addWidget(typedLabel(m_variant == Variant::THG ? tr("Dynamic Wl. Switching")
                                                          : tr("Dynamic wavelength switching"),
                                "panel-label"),
                     0, 0, 1, 2);
    m_dwlsLamp = new Indicator();
    m_dwlsLamp->setObjectName(QStringLiteral("dwlsLamp"));
    table->addWidget(m_dwlsLamp, 0, 2, Qt::AlignRight);
    const char* const zephraCaptions[4] = {"IR AOM", "Green AOM", "UV AOM", "DUV AOM"};
    const char* const thgiCaptions[4] = {"IR", "Green", "UV", "DUV"};
    // SHG-Zephra cells keep the default alignment, while the other views right-align energy and
    // percent.
    const Qt::Alignment cellAlignment = zephra ? Qt::Alignment() : Qt::AlignRight;
    for (int i = 0; i < 4; ++i) {
        m_dwlsCaption[i] = typedLabel(QString::fromLatin1(zephra ? zephraCaptions[i] : thgiCaptions[i]), "panel-text");
        // The placeholders differ by variant (µJ for SHG-Zephra, W otherwise) only until the first
        // value arrives; the setters then append W in every variant.
        m_dwlsWatt[i] = typedLabel(zephra ? QStringLiteral("??µJ") : QStringLiteral("??W"), "panel-text");
        m_dwlsPercent[i] = typedLabel(QStringLiteral("??%"), "panel-text");
        m_dwlsWatt[i]->setObjectName(QStringLiteral("dwlsWatt%1").arg(i));
        m_dwlsPercent[i]->setObjectName(QStringLiteral("dwlsPercent%1").arg(i));
        table->addWidget(m_dwlsCaption[i], i + 1, 0);
        table->addWidget(m_dwlsWatt[i], i + 1, 1, cellAlignment);
        table->addWidget(m_dwlsPercent[i], i + 1, 2, cellAlignment);
    }
    // Hidden until setDynamicWavelengthFeatureVisibility shows it together with the radios and the
    // save row.
    m_dwlsTable->hide();
    column->addWidget(m_dwlsTable);

    // Shown or hidden by setSystemInfoView, which the View page's check box or the extension can
    // trigger.
    m_systemInfoBlock = new QWidget();
    m_systemInfoBlock->setObjectName(QStringLiteral("systemInfoBlock"));
    auto* info = new QGridLayout(m_systemInfoBlock);
    info->setContentsMargins(25, 0, 25, 0);
    info->addWidget(typedLabel(tr("System info"), "panel-label"), 0, 0, 1, 2);
    m_serialLabel = typedLabel(QString(), "panel-text");
    m_serialLabel->setObjectName(QStringLiteral("serialLabel"));
    m_firmwareLabel = typedLabel(QString(), "panel-text");
    m_firmwareLabel->setObjectName(QStringLiteral("firmwareLabel"));
    info->addWidget(typedLabel(tr("Serial number:"), "panel-text"), 1, 0);
    info->addWidget(m_serialLabel, 1, 1, Qt::AlignRight);
    info->addWidget(typedLabel(tr("Firmware version:"), "panel-text"), 2, 0);
    info->addWidget(m_firmwareLabel, 2, 1, Qt::AlignRight);
    column->addWidget(m_systemInfoBlock);

    // setHumidityView toggles the measurements block and its humidity row together.
    m_measurementsBlock = new QWidget();
    m_measurementsBlock->setObjectName(QStringLiteral("measurementsBlock"));
    auto* measurements = new QVBoxLayout(m_measurementsBlock);
    measurements->setContentsMargins(25, 0, 25, 0);
    measurements->addWidget(typedLabel(tr("Measurements"), "panel-label"));
    m_statusHumidityRow = new QWidget();
    m_statusHumidityRow->setObjectName(QStringLiteral("statusHumidityRow"));
    auto* humidity = new QHBoxLayout(m_statusHumidityRow);
    humidity->setContentsMargins(0, 0, 0, 0);
    humidity->addWidget(typedLabel(tr("Humidity:"), "panel-text"));
    humidity->addStretch();
    m_statusHumidityLabel = typedLabel(QString(), "panel-text");
    m_statusHumidityLabel->setObjectName(QStringLiteral("statusHumidityLabel"));
    humidity->addWidget(m_statusHumidityLabel);
    measurements->addWidget(m_statusHumidityRow);
    column->addWidget(m_measurementsBlock);

    column->addStretch();
    statusArea->setLayout(column);
}

void HarmonicModuleView::createHarmonicGeneratorPage()
{
    const bool thgi = m_variant == Variant::THGi;
    const bool zephra = m_variant == Variant::Zephra;
    // The second oven and the crystal belong to the third harmonic, or the fourth in an FHG module.
    const QString stage = m_fhg ? QStringLiteral("FHG") : QStringLiteral("THG");
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 25);
    layout->setSpacing(10);

    m_dwlsHeading = typedLabel(tr("Dynamic wavelength switching"), "heading");
    m_dwlsHeading->setObjectName(QStringLiteral("dwlsHeading"));
    layout->addWidget(m_dwlsHeading);
    m_dwlsRadioRow = new QWidget();
    m_dwlsRadioRow->setObjectName(QStringLiteral("dwlsRadioRow"));
    auto* radios = new QGridLayout(m_dwlsRadioRow);
    radios->setContentsMargins(25, 0, 25, 0);
    m_enableRadio = new QRadioButton();
    m_enableRadio->setObjectName(QStringLiteral("enableRadio"));
    m_disableRadio = new QRadioButton();
    m_disableRadio->setObjectName(QStringLiteral("disableRadio"));
    for (QRadioButton* radio : {m_enableRadio, m_disableRadio})
        radio->setProperty("flat", true);
    radios->addWidget(m_enableRadio, 0, 1);
    radios->addWidget(typedLabel(tr("Enable Dynamic\nWavelength switching"), "label"), 0, 2);
    radios->addItem(new QSpacerItem(25, 25, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 3);
    radios->addWidget(m_disableRadio, 0, 4);
    radios->addWidget(typedLabel(tr("Disable Dynamic\nWavelength switching"), "label"), 0, 5);
    radios->setColumnStretch(6, 1);
    // Disable starts checked, matching m_dwlsEnabled being false below, until
    // setDynamicWavelengthFeature reports the laser's state.
    m_disableRadio->setChecked(true);
    // The group makes the two radios exclusive; buttonClicked fires on user clicks but not on
    // setChecked, so setDynamicWavelengthFeature does not come back as dynamicWavelengthFeature.
    m_dwlsGroup = new QButtonGroup(this);
    m_dwlsGroup->addButton(m_enableRadio);
    m_dwlsGroup->addButton(m_disableRadio);
    connect(m_dwlsGroup, SIGNAL(buttonClicked(QAbstractButton*)), this,
            SLOT(newDynamicWavelengthFeatureChanged(QAbstractButton*)));
    layout->addWidget(m_dwlsRadioRow);
    // Heading and radios stay hidden until the extension calls
    // setDynamicWavelengthFeatureVisibility.
    m_dwlsHeading->hide();
    m_dwlsRadioRow->hide();
    m_dwlsEnabled = false;

    layout->addWidget(typedLabel(tr("Output power"), "heading"));
    const QString powerCaptions[4] = {tr("Measured IR power"), tr("Measured Green power"),
                                      tr("Measured UV power"), tr("Measured DUV power")};
    for (int i = 0; i < 4; ++i) {
        m_outputPowerLabel[i] = valueLabel();
        m_outputPowerLabel[i]->setObjectName(QStringLiteral("outputPowerLabel%1").arg(i));
        m_outputPowerRow[i] = valueRow(powerCaptions[i], m_outputPowerLabel[i]);
        m_outputPowerRow[i]->setObjectName(QStringLiteral("outputPowerRow%1").arg(i));
        layout->addWidget(m_outputPowerRow[i]);
    }

    m_humidityHeading = typedLabel(tr("Humidity"), "heading");
    m_humidityHeading->setObjectName(QStringLiteral("humidityHeading"));
    layout->addWidget(m_humidityHeading);
    m_humidityLabel = valueLabel();
    m_humidityLabel->setObjectName(QStringLiteral("humidityLabel"));
    m_humidityRow = valueRow(tr("Humidity"), m_humidityLabel);
    m_humidityRow->setObjectName(QStringLiteral("humidityRow"));
    layout->addWidget(m_humidityRow);

    layout->addWidget(typedLabel(tr("Oven"), "heading"));
    m_ovenModeCombo = new ComboBox();
    m_ovenModeCombo->setObjectName(QStringLiteral("ovenModeCombo"));
    m_ovenModeCombo->setProperty("type", QStringLiteral("label"));
    m_ovenModeCombo->addItem(tr("Disabled"));
    m_ovenModeCombo->addItem(tr("Enabled"));
    // Index 0 is Disabled and 1 is Enabled, and changes go straight out as ovenModeComboChanged;
    // setOvenMode uses no signal blocker, so an index it changes is emitted as well.
    connect(m_ovenModeCombo, SIGNAL(currentIndexChanged(int)), this, SIGNAL(ovenModeComboChanged(int)));
    m_ovenModeRow = valueRow(tr("Oven mode"), m_ovenModeCombo, 0);
    m_ovenModeRow->setObjectName(QStringLiteral("ovenModeRow"));
    // As the laser power title: on the page first, then shown or hidden.
    layout->addWidget(m_ovenModeRow);
    m_ovenModeRow->setVisible(!thgi);

    m_oven1Label = valueLabel();
    m_oven1Label->setObjectName(QStringLiteral("oven1Label"));
    m_oven1Row = valueRow(tr("Measured SHG oven temperature"), m_oven1Label);
    layout->addWidget(m_oven1Row);
    // Oven setpoints start at 1 to 100 with 2 decimals; setOven1TempSetpointRange and
    // setOven2TempSetpointRange later replace the range through the unit returned here.
    m_oven1Slider = settingSlider(this, tr("SHG Oven temperature setpoint"), QString(), 1.0, 100.0, 2, &m_oven1Unit);
    m_oven1Slider->setObjectName(QStringLiteral("oven1Slider"));
    connect(m_oven1Slider, SIGNAL(valueChanged(double)), this, SIGNAL(oven1SetpointChanged(double)));
    layout->addWidget(m_oven1Slider);

    m_oven2Label = valueLabel();
    m_oven2Label->setObjectName(QStringLiteral("oven2Label"));
    // stage fills in the harmonic, giving for example "Measured FHG oven temperature" in an FHG
    // module.
    m_oven2Row = valueRow(tr("Measured %1 oven temperature").arg(stage), m_oven2Label);
    layout->addWidget(m_oven2Row);
    m_oven2Slider = settingSlider(this, tr("%1 Oven temperature setpoint").arg(stage), QString(), 1.0, 100.0, 2,
                                  &m_oven2Unit);
    m_oven2Slider->setObjectName(QStringLiteral("oven2Slider"));
    connect(m_oven2Slider, SIGNAL(valueChanged(double)), this, SIGNAL(oven2SetpointChanged(double)));
    layout->addWidget(m_oven2Slider);

    m_crystalHeading = typedLabel(tr("%1 crystal spot selection").arg(stage), "heading");
    layout->addWidget(m_crystalHeading);
    // Opens a table of every spot's runtime; the click does nothing until setCrystalAllRuntimes
    // has supplied a non-empty map.
    auto* showAll = new Button(tr("Show all\nspots"));
    showAll->setObjectName(QStringLiteral("showAllSpotsButton"));
    showAll->setSize(Button::Size(2));
    showAll->setColor(Button::Color(2));
    connect(showAll, SIGNAL(clicked()), this, SLOT(showAllSpotsButtonClicked()));
    m_showAllRow = new QWidget();
    m_showAllRow->setObjectName(QStringLiteral("showAllRow"));
    auto* showAllGrid = new QGridLayout(m_showAllRow);
    showAllGrid->setContentsMargins(25, 0, 25, 0);
    showAllGrid->setSpacing(0);
    showAllGrid->addWidget(showAll, 0, 0, Qt::AlignRight);
    layout->addWidget(m_showAllRow);
    m_crystalRunLabel = valueLabel();
    m_crystalRunLabel->setObjectName(QStringLiteral("crystalRunLabel"));
    m_crystalRunRow = valueRow(tr("Current spot run hours"), m_crystalRunLabel);
    layout->addWidget(m_crystalRunRow);
    // Whole spots only (0 decimals); the 1 to 100 range serves until setCrystalPositionRange
    // supplies the step list of real spots.
    m_crystalSlider = settingSlider(this, tr("Current crystal spot"), QString(), 1.0, 100.0, 0, &m_crystalUnit);
    m_crystalSlider->setObjectName(QStringLiteral("crystalSlider"));
    m_crystalUnit->setScaleType(ScaleSlider::ScaleType(2));
    m_crystalSlider->updateSlider();
    // In the SHG-Zephra view each slider value also goes out at once as crystalSpotSliderChanged,
    // besides reaching newCrystalSpotSelected.
    if (zephra)
        connect(m_crystalSlider, SIGNAL(valueChanged(double)), this, SIGNAL(crystalSpotSliderChanged(double)));
    connect(m_crystalSlider, SIGNAL(valueChanged(double)), this, SLOT(newCrystalSpotSelected(double)));
    layout->addWidget(m_crystalSlider);

    layout->addStretch();
    addControlPage(QStringLiteral("Harmonic Generator"), page);
}

void HarmonicModuleView::createViewPage()
{
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(typedLabel(tr("View"), "heading"));
    m_systemInfoCheck = new QCheckBox(QStringLiteral("System info"));
    m_systemInfoCheck->setObjectName(QStringLiteral("systemInfoCheck"));
    m_humidityCheck = new QCheckBox(QStringLiteral("Humidity"));
    m_humidityCheck->setObjectName(QStringLiteral("humidityCheck"));
    for (QCheckBox* box : {m_systemInfoCheck, m_humidityCheck}) {
        box->setProperty("flat", true);
        layout->addWidget(box);
    }
    // Each box drives both a local show/hide slot and a signal to the extension; the slots mirror
    // the box with its signal blocked, so a view option set from outside is not reported back as a
    // change.
    connect(m_systemInfoCheck, SIGNAL(toggled(bool)), this, SLOT(setSystemInfoView(bool)));
    connect(m_systemInfoCheck, SIGNAL(toggled(bool)), this, SIGNAL(systemInfoViewChanged(bool)));
    connect(m_humidityCheck, SIGNAL(toggled(bool)), this, SLOT(setHumidityView(bool)));
    connect(m_humidityCheck, SIGNAL(toggled(bool)), this, SIGNAL(humidityViewChanged(bool)));
    addControlPage(QStringLiteral("View"), page);
}

// Builds a modal dialog parented to this view, but does not show it: header, text, an optional
// ticker and a row of buttons in the given order. A button whose caption equals the translated OK
// accepts and every other button rejects. Stretch factors of 4 for each text block and the ticker,
// 1 for the gap and 2 for the buttons share the height. The caller runs or deletes the dialog.
QDialog* HarmonicModuleView::makeDialog(const QString& header, const QString& text, QWidget* ticker,
                                        const QStringList& buttons)
{
    auto* dialog = new QDialog(this);
    dialog->setModal(true);
    // Removes the context-help button from the dialog's title bar.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* headerLabel = typedLabel(header, "label-header");
    headerLabel->setAlignment(Qt::AlignCenter);
    auto* textLabel = typedLabel(text, "label");
    textLabel->setAlignment(Qt::AlignCenter);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    for (const QString& caption : buttons) {
        auto* button = new Button(caption, dialog);
        button->setSize(Button::Size(2));
        button->setColor(Button::Color(2));
        if (caption == tr("OK"))
            connect(button, SIGNAL(clicked()), dialog, SLOT(accept()));
        else
            connect(button, SIGNAL(clicked()), dialog, SLOT(reject()));
        buttonRow->addWidget(button);
    }
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(headerLabel, 4);
    layout->addWidget(textLabel, 4);
    if (ticker)
        layout->addWidget(ticker, 4);
    layout->addStretch(1);
    layout->addLayout(buttonRow, 2);
    return dialog;
}

void HarmonicModuleView::createEmissionWaitingWindow()
{
    // The dialog is made once, and later calls return at once. A wait ends in one of three ways:
    // the ticker's time runs out (reject), closeEmissionWaitingWindow is emitted (reject), or
    // slotEmissionChecker sees emission off on a tick (accept).
    if (m_emissionWindow)
        return;
    m_emissionTicker = new HarmonicProgressTicker();
    m_emissionTicker->setObjectName(QStringLiteral("emissionTicker"));
    m_emissionWindow = makeDialog(QStringLiteral("** Attention **"),
                                  QStringLiteral("Waiting for emission to turn off, please wait"),
                                  m_emissionTicker, {tr("Cancel")});
    m_emissionWindow->setObjectName(QStringLiteral("emissionWaitingWindow"));
    connect(m_emissionTicker, SIGNAL(sigTimeElapsed()), m_emissionWindow, SLOT(reject()));
    connect(this, SIGNAL(closeEmissionWaitingWindow()), m_emissionWindow, SLOT(reject()));
    connect(m_emissionTicker, SIGNAL(sigTickChecker()), this, SLOT(slotEmissionChecker()));
}

// Cancel returns false at once. On OK the view asks for emission off and, if emission is still
// reported on, runs the waiting dialog with the ticker started at 20; exec runs a nested event
// loop, so setEmission can clear m_emission meanwhile. The result is true only when emission is
// reported off afterwards, whether the wait ended by accept, Cancel or timeout.
bool HarmonicModuleView::confirmEmissionOff()
{
    QDialog* dialog = makeDialog(
        QStringLiteral("** Warning **"),
        QStringLiteral("Attention changing wavelength requires emission to be off.\n"
                       "Click OK to turn off emission and continue."),
        nullptr, {tr("Cancel"), tr("OK")});
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The question dialog is deleted right after exec, unlike the reused waiting windows.
    delete dialog;
    if (!accepted)
        return false;
    emit setEmissionState(false);
    // When emission is already reported off, no wait is shown and the call returns true.
    if (m_emissionWindow && m_emission) {
        m_emissionTicker->startTicker(20);
        m_emissionWindow->exec();
        m_emissionTicker->stopTicker();
    }
    return !m_emission;
}

// Runs on each ticker tick while the emission dialog is open: it ends the wait with accept as soon
// as setEmission has reported emission off, and otherwise leaves the dialog running.
void HarmonicModuleView::slotEmissionChecker()
{
    if (m_emission)
        return;
    m_emissionTicker->stopTicker();
    if (m_emissionWindow)
        m_emissionWindow->accept();
}

bool HarmonicModuleView::confirmShutterMove(int nameIndex, int requiredPosition)
{
    // nameIndex 0 to 5 picks a name from WavelengthNames and other values give an empty name; for
    // example nameIndex 3 asks for UV, and with requiredPosition 3 the call returns true only on
    // OK and when setShutterPosition last reported 3.
    const QString name = (nameIndex >= 0 && nameIndex < 6) ? QString::fromLatin1(WavelengthNames[nameIndex])
                                                           : QString();
    QDialog* dialog = makeDialog(
        QStringLiteral("** Warning **"),
        QStringLiteral("Please move the shutter to %1 and click OK to continue.").arg(name),
        nullptr, {tr("OK"), tr("Cancel")});
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog;
    // The module must have reported the new position before the user confirmed.
    return accepted && m_shutterPosition == requiredPosition;
}

void HarmonicModuleView::restoreWavelengthSelector()
{
    // Puts the combo back on the last index the extension confirmed through
    // setWavelengthSelectorCombo; no blocker is used here, so a differing index is emitted as
    // currentIndexChanged.
    m_wavelengthCombo->setCurrentIndex(m_currentWavelength);
}

int HarmonicModuleView::sliderSpot() const
{
    // The slider holds doubles; rounding gives the spot number, so 3.6 becomes 4.
    return qRound(m_crystalSlider->value());
}

void HarmonicModuleView::newDynamicWavelengthFeatureChanged(QAbstractButton* button)
{
    // Maps the clicked radio to the feature index sent out, 0 for disable and 1 for enable, and
    // stores the same state in m_dwlsEnabled.
    if (button == m_disableRadio) {
        m_dwlsEnabled = false;
        emit dynamicWavelengthFeature(0);
    } else if (button == m_enableRadio) {
        m_dwlsEnabled = true;
        emit dynamicWavelengthFeature(1);
    }
}

void HarmonicModuleView::showAllSpotsButtonClicked()
{
    // Without any runtimes there is nothing to show, so the click is ignored.
    if (m_allRuntimes.isEmpty())
        return;
    QDialog* dialog = CrystalSpots::createRuntimesTable(this, m_allRuntimes, m_crystalMaxRuntime, Qt::AlignCenter);
    dialog->setObjectName(QStringLiteral("allSpotsDialog"));
    // Shown non-modally and deleted when closed, so each click builds a new table dialog from the
    // current map.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void HarmonicModuleView::setPowerText(QLabel* label, double value)
{
    // Three decimals and a W suffix, so 1.23456 gives "1.235W".
    label->setText(QString::number(value, 'f', 3) + QLatin1Char('W'));
}

void HarmonicModuleView::setLamp(Indicator* lamp, Indicator::Color color, bool blink)
{
    // Every lamp setter goes through here: the colour is set first, then blinking is switched on
    // or off against grey, so a call with blink false stops any earlier blinking.
    lamp->setColor(color);
    lamp->setBlink(blink, 500, Indicator::Grey);
}

// Each pair sets one read-out or shows its row; the Control page rows (m_controlPower*) and the
// Harmonic Generator rows (m_outputPower*) are separate widgets fed by separate signals.
void HarmonicModuleView::setPowerMeasuredIR_W(double value) { setPowerText(m_controlPowerLabel[IR], value); }
void HarmonicModuleView::setPowerMeasuredIR_WVisibility(bool visible) { m_controlPowerRow[IR]->setVisible(visible); }
void HarmonicModuleView::setPowerMeasuredGreen_W(double value) { setPowerText(m_controlPowerLabel[Green], value); }
void HarmonicModuleView::setPowerMeasuredGreen_WVisibility(bool visible) { m_controlPowerRow[Green]->setVisible(visible); }
void HarmonicModuleView::setPowerMeasuredUV_W(double value) { setPowerText(m_controlPowerLabel[UV], value); }
void HarmonicModuleView::setPowerMeasuredUV_WVisibility(bool visible) { m_controlPowerRow[UV]->setVisible(visible); }
void HarmonicModuleView::setPowerMeasuredDUV_W(double value) { setPowerText(m_controlPowerLabel[DUV], value); }
void HarmonicModuleView::setPowerMeasuredDUV_WVisibility(bool visible) { m_controlPowerRow[DUV]->setVisible(visible); }
void HarmonicModuleView::setOutputPowerIRMeasuredW(double value) { setPowerText(m_outputPowerLabel[IR], value); }
void HarmonicModuleView::setOutputPowerIRMeasuredWVisibility(bool visible) { m_outputPowerRow[IR]->setVisible(visible); }
void HarmonicModuleView::setOutputPowerGreenMeasuredW(double value) { setPowerText(m_outputPowerLabel[Green], value); }
void HarmonicModuleView::setOutputPowerGreenMeasuredWVisibility(bool visible) { m_outputPowerRow[Green]->setVisible(visible); }
void HarmonicModuleView::setOutputPowerUVMeasuredW(double value) { setPowerText(m_outputPowerLabel[UV], value); }
void HarmonicModuleView::setOutputPowerUVMeasuredWVisibility(bool visible) { m_outputPowerRow[UV]->setVisible(visible); }
void HarmonicModuleView::setOutputPowerDUVMeasuredW(double value) { setPowerText(m_outputPowerLabel[DUV], value); }
void HarmonicModuleView::setOutputPowerDUVMeasuredWVisibility(bool visible) { m_outputPowerRow[DUV]->setVisible(visible); }

void HarmonicModuleView::setOven1TempActual(double temperature)
{
    // One decimal and °C, so 180.26 gives "180.3°C".
    m_oven1Label->setText(QString::number(temperature, 'f', 1) + QStringLiteral("°C"));
}

void HarmonicModuleView::setOven1TempActualVisibility(bool visible) { m_oven1Row->setVisible(visible); }

void HarmonicModuleView::setOven2TempActual(double temperature)
{
    m_oven2Label->setText(QString::number(temperature, 'f', 1) + QStringLiteral("°C"));
}

void HarmonicModuleView::setOven2TempActualVisibility(bool visible) { m_oven2Row->setVisible(visible); }

// The switching table: the SHG-Zephra view shows energies with 3 decimals and whole percents,
// the THGi and THG views both with 2 decimals.
#define HARMONIC_DWLS_SLOTS(Name, Index)                                                        \
    void HarmonicModuleView::setDynamicWLS_##Name##_W(double value)                            \
    {                                                                                           \
        m_dwlsWatt[Index]->setText(QString::number(value, 'f', m_variant == Variant::Zephra ? 3 : 2) \
                                   + QLatin1Char('W'));                                         \
    }                                                                                           \
    void HarmonicModuleView::setDynamicWLS_##Name##_Percent(double percent)                    \
    {                                                                                           \
        m_dwlsPercent[Index]->setText(QString::number(percent, 'f', m_variant == Variant::Zephra ? 0 : 2) \
                                      + QLatin1Char('%'));                                      \
    }                                                                                           \
    void HarmonicModuleView::setDynamicWLS_##Name##_Visibility(bool visible)                   \
    {                                                                                           \
        m_dwlsCaption[Index]->setVisible(visible);                                              \
        m_dwlsWatt[Index]->setVisible(visible);                                                 \
        m_dwlsPercent[Index]->setVisible(visible);                                              \
    }

// Each expansion defines the energy, percent and visibility slots of one table row, with Name
// forming the slot names and Index picking the array entry; setDynamicWLS_UV_Percent(42.6) shows
// "43%" in SHG-Zephra and "42.60%" in the other views.
HARMONIC_DWLS_SLOTS(IR, IR)
HARMONIC_DWLS_SLOTS(Green, Green)
HARMONIC_DWLS_SLOTS(UV, UV)
HARMONIC_DWLS_SLOTS(DUV, DUV)
#undef HARMONIC_DWLS_SLOTS

void HarmonicModuleView::setHumidityMonitor(int humidity)
{
    // Both humidity read-outs get the same text, so 45 gives "45%" on the page and in the status
    // column.
    const QString text = QString::number(humidity) + QLatin1Char('%');
    m_humidityLabel->setText(text);
    m_statusHumidityLabel->setText(text);
}

void HarmonicModuleView::setHumidityMonitorVisibility(bool visible)
{
    // Affects only the Harmonic Generator page's heading and row; the status column's humidity row
    // follows setHumidityView instead.
    m_humidityHeading->setVisible(visible);
    m_humidityRow->setVisible(visible);
}

void HarmonicModuleView::setInterlockIndicator(Indicator::Color color, bool blink) { setLamp(m_interlockLamp, color, blink); }
// The overloads without blink pass false, so a colour-only call also ends any blinking.
void HarmonicModuleView::setInterlockIndicator(Indicator::Color color) { setLamp(m_interlockLamp, color, false); }
void HarmonicModuleView::setInterlockIndicatorVisibility(bool visible) { m_interlockRow->setVisible(visible); }
void HarmonicModuleView::setStatusIndicator(Indicator::Color color, bool blink) { setLamp(m_statusLamp, color, blink); }
void HarmonicModuleView::setStatusIndicator(Indicator::Color color) { setLamp(m_statusLamp, color, false); }
void HarmonicModuleView::setStatusIndicatorVisibility(bool visible) { m_statusRow->setVisible(visible); }
void HarmonicModuleView::setOvenStatusIndicator(Indicator::Color color, bool blink) { setLamp(m_ovenStatusLamp, color, blink); }
void HarmonicModuleView::setOvenStatusIndicator(Indicator::Color color) { setLamp(m_ovenStatusLamp, color, false); }
void HarmonicModuleView::setOvenStatusIndicatorVisibility(bool visible) { m_ovenStatusRow->setVisible(visible); }
void HarmonicModuleView::setHumidityStatusIndicator(Indicator::Color color, bool blink) { setLamp(m_humidityStatusLamp, color, blink); }
void HarmonicModuleView::setHumidityStatusIndicator(Indicator::Color color) { setLamp(m_humidityStatusLamp, color, false); }
void HarmonicModuleView::setHumidityStatusIndicatorVisibility(bool visible) { m_humidityStatusRow->setVisible(visible); }

void HarmonicModuleView::setAddress(int address)
{
    // The module's address becomes the view's header text.
    setHeader(QString::number(address));
}

void HarmonicModuleView::setWavelengthSelectorCombo(int index)
{
    // Stores the confirmed index for restoreWavelengthSelector and sets the combo with its signals
    // blocked, so newWavelengthSelected sees only user picks; in the THG view, which has no OFF
    // item, combo index 0 is IR.
    m_currentWavelength = index;
    const QSignalBlocker noEcho(m_wavelengthCombo);
    m_wavelengthCombo->setCurrentIndex(index);
}

void HarmonicModuleView::setWavelengthSelectorComboItemVisibility(int index, bool visible)
{
    m_wavelengthCombo->setItemVisibility(index, visible);
}

void HarmonicModuleView::setWavelengthSelectorComboVisibility(bool visible)
{
    m_wavelengthRow->setVisible(visible);
}

void HarmonicModuleView::setShutterPosition(int index)
{
    // The position is stored in every variant because confirmShutterMove compares it, though only
    // SHG-Zephra shows it; 1 to 4 show a name (2 gives Green), while 0, 5 and any other value show
    // Off.
    m_shutterPosition = index;
    if (!m_shutterLabel)
        return;
    m_shutterLabel->setText((index >= 1 && index <= 4) ? QString::fromLatin1(WavelengthNames[index])
                                                       : QStringLiteral("Off"));
}

void HarmonicModuleView::setEmission(bool state)
{
    // Only stored here; confirmEmissionOff, slotEmissionChecker and changeCrystalSpot read it,
    // including while their dialogs run.
    m_emission = state;
}

void HarmonicModuleView::setStatusText(QString text)
{
    m_statusText->setText(text);
    // An empty text hides the line so it takes no room under the status lamp.
    m_statusText->setVisible(!text.isEmpty());
}

void HarmonicModuleView::setSerialNumber(QString text) { m_serialLabel->setText(text); }
void HarmonicModuleView::setFirmwareVersion(QString text) { m_firmwareLabel->setText(text); }

void HarmonicModuleView::setSystemInfoView(bool view)
{
    m_systemInfoBlock->setVisible(view);
    // Mirrors the box with its signal blocked, so a value from the extension is not sent back as
    // systemInfoViewChanged.
    const QSignalBlocker noEcho(m_systemInfoCheck);
    m_systemInfoCheck->setChecked(view);
}

void HarmonicModuleView::setHumidityView(bool view)
{
    m_statusHumidityRow->setVisible(view);
    m_measurementsBlock->setVisible(view);
    // Blocked for the same reason as in setSystemInfoView, so no humidityViewChanged goes back to
    // the extension.
    const QSignalBlocker noEcho(m_humidityCheck);
    m_humidityCheck->setChecked(view);
}

void HarmonicModuleView::setOvenMode(int index) { m_ovenModeCombo->setCurrentIndex(index); }
void HarmonicModuleView::setOvenModeVisibility(bool visible) { m_ovenModeRow->setVisible(visible); }
// Read-only disables the combo rather than hiding it.
void HarmonicModuleView::setOvenModeReadOnly(bool readonly) { m_ovenModeCombo->setEnabled(!readonly); }
void HarmonicModuleView::setOven1TempSetpoint(double setpoint) { m_oven1Slider->setValue(setpoint); }
void HarmonicModuleView::setOven2TempSetpoint(double setpoint) { m_oven2Slider->setValue(setpoint); }

void HarmonicModuleView::setOven1TempSetpointRange(double min, double max)
{
    // The unit's range changes first, and the slider is then rebuilt so it reflects the new
    // limits.
    m_oven1Unit->setRange(min, max);
    m_oven1Slider->updateSlider();
}

void HarmonicModuleView::setOven2TempSetpointRange(double min, double max)
{
    m_oven2Unit->setRange(min, max);
    m_oven2Slider->updateSlider();
}

void HarmonicModuleView::setOven1TempSetpointVisibility(bool visible) { m_oven1Slider->setVisible(visible); }
void HarmonicModuleView::setOven2TempSetpointVisibility(bool visible) { m_oven2Slider->setVisible(visible); }

void HarmonicModuleView::setCrystalPosition(int index)
{
    m_crystalSlider->setValue(index);
    // The spot is read back from the slider after setValue rather than taken from index, so it is
    // whatever the slider accepted; m_hasCurrentSpot then lets changeCrystalSpot measure move
    // distances.
    m_currentSpot = sliderSpot();
    m_hasCurrentSpot = true;
}

void HarmonicModuleView::setCrystalPositionRange(int min, int max)
{
    // Each whole spot from min to max inclusive becomes a slider step, so 1 and 4 give 1, 2, 3, 4,
    // and min above max gives an empty list.
    QList<double> steps;
    for (int spot = min; spot <= max; ++spot)
        steps.append(spot);
    m_crystalUnit->setStepList(steps);
    m_crystalSlider->updateSlider();
}

void HarmonicModuleView::setCrystalPositionReadOnly(bool readOnly) { m_crystalSlider->setEnabled(!readOnly); }

void HarmonicModuleView::setCrystalPositionVisibility(bool visible)
{
    // Heading, show-all row, run-hours row and slider appear or vanish together.
    m_crystalHeading->setVisible(visible);
    m_showAllRow->setVisible(visible);
    m_crystalRunRow->setVisible(visible);
    m_crystalSlider->setVisible(visible);
}

void HarmonicModuleView::showCrystalRuntime()
{
    // Both runtime setters refresh the text from the two stored values, so either value may arrive
    // first.
    m_crystalRunLabel->setText(CrystalSpots::runHoursText(m_crystalCurRuntime, m_crystalMaxRuntime));
}

void HarmonicModuleView::setCrystalCurRuntime(qulonglong seconds)
{
    m_crystalCurRuntime = seconds;
    showCrystalRuntime();
}

void HarmonicModuleView::setCrystalMaxRuntime(qulonglong seconds)
{
    m_crystalMaxRuntime = seconds;
    showCrystalRuntime();
}

void HarmonicModuleView::setCrystalAllRuntimes(QMap<int, quint64> runtimes)
{
    // Only stored; showAllSpotsButtonClicked reads the map on the next click.
    m_allRuntimes = runtimes;
}

void HarmonicModuleView::setDynamicWavelengthFeature(int index)
{
    // Index 0 checks disable and shows a grey lamp, index 1 checks enable and shows a green lamp,
    // and other values change nothing; setChecked does not fire the group's buttonClicked, so
    // nothing is sent back.
    if (index == 0) {
        m_disableRadio->setChecked(true);
        m_dwlsLamp->setColor(Indicator::Grey);
        m_dwlsEnabled = false;
    } else if (index == 1) {
        m_enableRadio->setChecked(true);
        m_dwlsLamp->setColor(Indicator::Green);
        m_dwlsEnabled = true;
    }
}

void HarmonicModuleView::setDynamicWavelengthFeatureVisibility(bool visible)
{
    // The switching heading, radios, status table and Control page save row all show together.
    m_dwlsHeading->setVisible(visible);
    m_dwlsRadioRow->setVisible(visible);
    m_dwlsTable->setVisible(visible);
    m_dwlsControlRow->setVisible(visible);
}

void HarmonicModuleView::setMeasuredLaserPower(double measuredPower, double)
{
    // The maximum is ignored; 12.3 gives "12.30 W".
    m_measuredLaserPowerLabel->setText(QString::number(measuredPower, 'f', 2) + QStringLiteral(" W"));
}

void HarmonicModuleView::setLaserPowerSetpoint(double power)
{
    const QSignalBlocker noEcho(m_laserPowerSlider);
    m_laserPowerSlider->setValue(power);
}

void HarmonicModuleView::setLaserPowerSetpointRange(double min, double max, int dec, QString unit)
{
    // Signals stay blocked throughout, so reconfiguring sends no setpoint; precision, unit text
    // and range go to the unit first, then unit and scale selection reset to index 0 and the combo
    // and slider are rebuilt from them.
    const QSignalBlocker noEcho(m_laserPowerSlider);
    m_laserPowerUnit->setPrecision(dec);
    m_laserPowerUnit->setText(unit);
    m_laserPowerUnit->setRange(min, max);
    m_laserPowerSlider->setCurrentUnitIndex(0);
    m_laserPowerSlider->setCurrentScaleIndex(0);
    m_laserPowerSlider->updateUnitCombo();
    m_laserPowerSlider->updateSlider();
}

void HarmonicModuleView::setLaserPowerVisibility(bool visible)
{
    m_laserPowerGroup->setVisible(visible);
}

// ---- Crystal-spot move ------------------------------------------------------------------------

void HarmonicModuleView::createCrystalSpotWarningWindow()
{
    // The dialog is made once, and a second call keeps the existing one. A wait always ends by
    // rejection, either from the ticker's timeout or from closeCrystalSpotWarningWindow, so a real
    // stop is told apart only by m_crystalStopReported.
    if (m_crystalWindow)
        return;
    m_crystalTicker = new HarmonicProgressTicker();
    m_crystalTicker->setObjectName(QStringLiteral("crystalTicker"));
    m_crystalWindow = makeDialog(QStringLiteral("** Attention **"),
                                 QStringLiteral("The current spot is changing, please wait"),
                                 m_crystalTicker, {tr("Cancel")});
    m_crystalWindow->setObjectName(QStringLiteral("crystalSpotWaitWindow"));
    connect(m_crystalTicker, SIGNAL(sigTimeElapsed()), m_crystalWindow, SLOT(reject()));
    connect(this, SIGNAL(closeCrystalSpotWarningWindow()), m_crystalWindow, SLOT(reject()));
}

void HarmonicModuleView::crystalMovingReported(bool moving)
{
    // Only a change from moving to stopped counts as a stop, and the flag is set before the close
    // signal so changeCrystalSpot sees it once exec returns; a stop report while the crystal was
    // not moving leaves the window open. The state is stored in every case.
    if (m_crystalMoving && !moving) {
        m_crystalStopReported = true;
        emit closeCrystalSpotWarningWindow();
    }
    m_crystalMoving = moving;
}

void HarmonicModuleView::changeCrystalSpot(double value)
{
    // If emission is on, it is first turned off with the same wait as confirmEmissionOff. Then the
    // new spot is sent, the view waits while the crystal moves, and emission goes back on only if
    // it was on before the move.
    const bool emissionWasOn = m_emission;
    qCDebug(lcHarmonicView) << "1: Emission is" << emissionWasOn;
    if (m_emission) {
        qCDebug(lcHarmonicView) << "2: Turning emission off";
        emit setEmissionState(false);
        if (m_emissionWindow && m_emission) {
            m_emissionTicker->startTicker(20);
            m_emissionWindow->exec();
            m_emissionTicker->stopTicker();
        }
        qCDebug(lcHarmonicView) << "3: Emission is" << m_emission;
        // Emission did not go off (Cancel or timeout), so the move is abandoned and nothing is
        // sent; without a known spot the slider keeps the new value.
        if (m_emission) {
            if (m_hasCurrentSpot)
                m_crystalSlider->setValue(m_currentSpot);
            return;
        }
    }

    const int rounded = qRound(value);
    // Before the first spot report the current spot is unknown: wait as for a one-spot move.
    const bool moves = !m_hasCurrentSpot || rounded != m_currentSpot;
    // The wait grows with the distance: moving from spot 3 to a value of 5.4 gives rounded 5,
    // difference 2 and a ticker start of 40; before any spot report the ticker starts at 20.
    const int difference = m_hasCurrentSpot ? qAbs(rounded - m_currentSpot) : 1;
    emit crystalSpotSliderChanged(value);

    // Stays true when there is no dialog or the spot does not change, so emission then comes back
    // without a wait.
    bool stopped = true;
    if (m_crystalWindow && moves) {
        qCDebug(lcHarmonicView) << "Going to wait for crystal change" << m_crystalWindow.data() << difference;
        // Cleared before exec so that only a stop reported during this wait counts.
        m_crystalStopReported = false;
        m_crystalTicker->startTicker(difference * 20);
        qCDebug(lcHarmonicView) << "Waiting for crystal change" << difference;
        m_crystalWindow->exec();
        m_crystalTicker->stopTicker();
        // False after a timeout or Cancel, true once crystalMovingReported has seen the crystal
        // stop.
        stopped = m_crystalStopReported;
    }
    qCDebug(lcHarmonicView) << "4: Emission is" << m_emission;
    qCDebug(lcHarmonicView) << "5: CurrentEmissionState is" << emissionWasOn;
    // Emission that was off before the move stays off whatever happened during the wait.
    if (!emissionWasOn)
        return;
    // The laser goes back on only once the crystal is known to stand still.
    if (stopped)
        emit setEmissionState(true);
    else
        CrystalSpots::showEmissionStaysOffNotice(this);
}
