// The VU-50 panel's "Harmonics" tab: shutter position, wavelength selector, humidity, ovens,
// the harmonics chart and the crystal spot group, with the slots through which the extension
// reports the harmonics module, and the crystal spots' run times.
#include "talvexvu50view.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "crystalspots.h"
#include "pagewidgets.h"
#include "stretcherlaserstatus.h"

#include <QChartView>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QScrollArea>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QVariant>

namespace {

using PageWidgets::typedLabel;
using PageWidgets::settingSlider;
using PageWidgets::valueRow;

// Places a heading and a lamp in one horizontal row with a right margin of 26; both lamp rows on
// this tab use it.
QWidget* lampRow(const QString& heading, Indicator* lamp)
{
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 26, 0);
    layout->addWidget(typedLabel(heading, "heading"));
    layout->addWidget(lamp);
    return row;
}

// Blink settings are applied before the colour. Only the colour and whether to blink vary between
// callers; the other blink arguments are fixed here.
void setLamp(Indicator* lamp, Indicator::Color color, bool blink)
{
    lamp->setBlink(blink, 500, 0xFF555555u);
    lamp->setColor(color);
}

} // namespace

// Builds every Harmonics widget into one vertical layout, wraps it in a scroll page and inserts
// it, hidden, at index in tabs. slotHarmonicsModulePresent(true) later makes it visible through
// the stored tab index.
void TalvexVU50View::createHarmonicsTab(int index, QTabWidget* tabs)
{
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(10, 10, 10, 10);

    layout->addWidget(typedLabel(tr("Wavelength"), "heading"));
    m_shutterPositionLabel = typedLabel(tr("Unknown"), "label");
    m_shutterPositionLabel->setObjectName(QStringLiteral("shutterPositionLabel"));
    m_wavelengthCombo = new ComboBox();
    m_wavelengthCombo->setObjectName(QStringLiteral("wavelengthCombo"));
    m_wavelengthCombo->setProperty("type", QStringLiteral("label"));
    // Item ids are stored in m_wavelengthItems in HarmonicsWavelength order, so this list must
    // keep that order with OFF first. wavelengthItem and the wavelength slots index the array by
    // enum value.
    const char* const wavelengths[5] = {"OFF", "IR", "Green", "UV", "DUV"};
    for (int w = 0; w < 5; ++w)
        m_wavelengthItems[w] = m_wavelengthCombo->addItem(tr(wavelengths[w]));
    // Until the extension reports a wavelength, the confirmed item is OFF.
    m_confirmedWavelengthItem = m_wavelengthItems[HarmonicsWavelengthOff];
    // Connected only after the items are added, so nothing emitted while filling the combo can
    // reach slotWavelengthChanged.
    connect(m_wavelengthCombo, &ComboBox::currentIndexChanged, this, &TalvexVU50View::slotWavelengthChanged);
    auto* wavelengthGrid = new QGridLayout();
    wavelengthGrid->setContentsMargins(25, 0, 25, 0);
    wavelengthGrid->setSpacing(25);
    wavelengthGrid->addWidget(typedLabel(tr("Current shutter position"), "label"), 0, 0);
    wavelengthGrid->addWidget(m_shutterPositionLabel, 0, 1, Qt::AlignRight);
    wavelengthGrid->addWidget(typedLabel(tr("Wavelength selector"), "label"), 1, 0);
    wavelengthGrid->addWidget(m_wavelengthCombo, 1, 1, Qt::AlignRight);
    layout->addLayout(wavelengthGrid);

    m_humidityIndicator = new Indicator();
    m_humidityIndicator->setObjectName(QStringLiteral("humidityIndicator"));
    layout->addWidget(lampRow(tr("Humidity"), m_humidityIndicator));
    m_humidityLabel = typedLabel(QStringLiteral("???"), "label");
    m_humidityLabel->setObjectName(QStringLiteral("humidityLabel"));
    layout->addWidget(valueRow(tr("Humidity"), m_humidityLabel));

    m_ovenIndicator = new Indicator();
    m_ovenIndicator->setObjectName(QStringLiteral("ovenIndicator"));
    layout->addWidget(lampRow(tr("Oven"), m_ovenIndicator));
    m_ovenModeCombo = new ComboBox();
    m_ovenModeCombo->setObjectName(QStringLiteral("ovenModeCombo"));
    m_ovenModeCombo->setProperty("type", QStringLiteral("label"));
    m_ovenModeCombo->addItem(tr("Disabled"));
    m_ovenModeCombo->addItem(tr("Enabled"));
    // Connected only after both items exist; ovenModeComboChanged then forwards only index 0 or 1.
    connect(m_ovenModeCombo, &ComboBox::currentIndexChanged, this, &TalvexVU50View::ovenModeComboChanged);
    m_ovenModeRow = valueRow(tr("Oven mode"), m_ovenModeCombo, 0);
    layout->addWidget(m_ovenModeRow);

    m_oven1TemperatureLabel = typedLabel(QStringLiteral("???"), "label");
    m_oven1TemperatureLabel->setObjectName(QStringLiteral("oven1TemperatureLabel"));
    m_oven1TemperatureRow = valueRow(tr("Measured SHG oven temperature"), m_oven1TemperatureLabel);
    m_oven1TemperatureRow->setObjectName(QStringLiteral("oven1TemperatureRow"));
    layout->addWidget(m_oven1TemperatureRow);
    // The SHG slider starts at 1 to 100 until slotSetOvenTempSetpointRange replaces the range for
    // oven 1.
    m_oven1SetpointSlider = settingSlider(this, tr("SHG Oven temperature setpoint"), QString(), 1.0, 100.0, 1,
                                          &m_oven1SetpointUnit);
    m_oven1SetpointSlider->setObjectName(QStringLiteral("oven1SetpointSlider"));
    m_oven1SetpointUnit->setMaxLabelIntervals(10);
    // updateSlider is called after changing the unit so the slider shows the new label setting.
    m_oven1SetpointSlider->updateSlider();
    connect(m_oven1SetpointSlider, &ComboSlider::valueChanged, this, &TalvexVU50View::oven1TempSetpointChanged);
    layout->addWidget(m_oven1SetpointSlider);

    m_oven2TemperatureLabel = typedLabel(QStringLiteral("???"), "label");
    m_oven2TemperatureLabel->setObjectName(QStringLiteral("oven2TemperatureLabel"));
    m_oven2TemperatureRow = valueRow(tr("Measured THG oven temperature"), m_oven2TemperatureLabel);
    m_oven2TemperatureRow->setObjectName(QStringLiteral("oven2TemperatureRow"));
    layout->addWidget(m_oven2TemperatureRow);
    // The THG slider likewise starts at 1 to 100 until the range for oven 2 replaces it.
    m_oven2SetpointSlider = settingSlider(this, tr("THG Oven temperature setpoint"), QString(), 1.0, 100.0, 2,
                                          &m_oven2SetpointUnit);
    m_oven2SetpointSlider->setObjectName(QStringLiteral("oven2SetpointSlider"));
    connect(m_oven2SetpointSlider, &ComboSlider::valueChanged, this, &TalvexVU50View::oven2TempSetpointChanged);
    layout->addWidget(m_oven2SetpointSlider);

    auto* chartBlock = new QGridLayout();
    // The chart spans rows 0 to 3 of column 0, which is the only column that stretches. The reset
    // button sits in row 3 of column 1, aligned to the bottom.
    chartBlock->addWidget(createHarmonicsChart(), 0, 0, 4, 1);
    auto* resetGraph = new Button(tr("Reset graph"));
    resetGraph->setObjectName(QStringLiteral("resetHarmonicsGraphButton"));
    resetGraph->setSize(Button::NormalFat);
    resetGraph->setProperty("style", QStringLiteral("fat"));
    connect(resetGraph, &QAbstractButton::pressed, this, &TalvexVU50View::resetHarmonicsChartClicked);
    chartBlock->addWidget(resetGraph, 3, 1, Qt::AlignBottom);
    chartBlock->setColumnStretch(0, 1);
    layout->addLayout(chartBlock);

    m_crystalSpotHeading = typedLabel(tr("THG crystal spot selection"), "heading");
    m_crystalSpotHeading->setObjectName(QStringLiteral("crystalSpotHeading"));
    layout->addWidget(m_crystalSpotHeading);
    m_showAllSpotsButton = new Button(tr("Show all\nspots"));
    m_showAllSpotsButton->setObjectName(QStringLiteral("showAllSpotsButton"));
    m_showAllSpotsButton->setSize(Button::Small);
    m_showAllSpotsButton->setColor(Button::DarkGrey);
    connect(m_showAllSpotsButton, &Button::clicked, this, &TalvexVU50View::showAllSpotsButtonClicked);
    m_showAllSpotsRow = new QWidget();
    m_showAllSpotsRow->setObjectName(QStringLiteral("showAllSpotsRow"));
    auto* showAllGrid = new QGridLayout(m_showAllSpotsRow);
    showAllGrid->setContentsMargins(25, 0, 25, 0);
    showAllGrid->setSpacing(0);
    showAllGrid->addWidget(m_showAllSpotsButton, 0, 0, Qt::AlignRight);
    layout->addWidget(m_showAllSpotsRow);
    m_crystalRuntimeLabel = typedLabel(QStringLiteral("???"), "label");
    m_crystalRuntimeLabel->setObjectName(QStringLiteral("crystalRuntimeLabel"));
    m_crystalRuntimeRow = valueRow(tr("Current spot run hours"), m_crystalRuntimeLabel);
    m_crystalRuntimeRow->setObjectName(QStringLiteral("crystalRuntimeRow"));
    layout->addWidget(m_crystalRuntimeRow);
    // Its steps are replaced by one step per spot in slotSetCrystalPositionVisibilityAndRange.
    m_crystalSpotSlider = settingSlider(this, tr("Current crystal spot"), QString(), 1.0, 100.0, 0, &m_crystalSpotUnit);
    m_crystalSpotSlider->setObjectName(QStringLiteral("crystalSpotSlider"));
    m_crystalSpotUnit->setScaleType(ScaleSlider::ScaleType(2));
    m_crystalSpotSlider->updateSlider();
    connect(m_crystalSpotSlider, &ComboSlider::valueChanged, this, &TalvexVU50View::crystalSpotChanged);
    layout->addWidget(m_crystalSpotSlider);
    layout->addStretch(2);

    QScrollArea* scroll = PageWidgets::whiteScrollPage(layout);
    scroll->setObjectName(QStringLiteral("harmonicsTab"));
    // insertTab returns the index the tab actually received, which may differ from index. That
    // value is kept for later visibility changes.
    m_harmonicsTabIndex = tabs->insertTab(index, scroll, QStringLiteral("Harmonics"));
    tabs->setTabVisible(m_harmonicsTabIndex, false);
}

int TalvexVU50View::wavelengthItem(HarmonicsWavelength wavelength) const
{
    // Values outside OFF through DUV give -1 instead of reading past the five-entry array.
    if (wavelength < HarmonicsWavelengthOff || wavelength > HarmonicsWavelengthDUV)
        return -1;
    return m_wavelengthItems[wavelength];
}

// Renames the chart series and the status caption together, and resets the status value to "-"
// until slotSetOutputPower next sets it. For example, "Green output power" gives the caption
// "Green output power:".
void TalvexVU50View::setOutputPowerName(const QString& name)
{
    m_outputPowerSeries->setName(name);
    m_status->measurementCaption(StretcherLaserStatus::SystemOutputPower)->setText(name + QLatin1Char(':'));
    m_status->measurementValue(StretcherLaserStatus::SystemOutputPower)->setText(QStringLiteral("-"));
}

void TalvexVU50View::slotHarmonicsModulePresent(bool present, ushort moduleType)
{
    // The tab, the output-power name and the harmonics diagnostics all follow present, and the
    // pulse tuning chart is reset after the rename.
    m_controlTabs->setTabVisible(m_harmonicsTabIndex, present);
    setOutputPowerName(present ? QStringLiteral("Harmonics output power") : QStringLiteral("Output power"));
    resetPulseTuningChartClicked();
    harmonicsDiagnosticsVisibility.setVisible(present);
    // The second-oven diagnostics need both a present module and module type 0x93; any other type
    // hides them.
    secondOvenDiagnosticsVisibility.setVisible(present && moduleType == 0x93);
    m_harmonicsModuleType = moduleType;
}

void TalvexVU50View::slotSetWavelengthsSupported(bool off, bool ir, bool green, bool uv, bool duv)
{
    // The five flags follow the combo's item order with OFF first, so flag i shows or hides
    // m_wavelengthItems[i].
    const bool flags[5] = {off, ir, green, uv, duv};
    for (int w = 0; w < 5; ++w)
        m_wavelengthCombo->setItemVisibility(m_wavelengthItems[w], flags[w]);
}

void TalvexVU50View::slotSetHarmonicsWavelength(HarmonicsWavelength wavelength)
{
    // OFF and any value outside IR to DUV fall back to the OFF item. If the chosen item is hidden,
    // the combo is forced to OFF and the name stays "Output power". For example, UV with its item
    // visible selects the UV item, confirms it, and titles both axes "Ultra-violet output power
    // (W)".
    const bool named = wavelength >= HarmonicsWavelengthIR && wavelength <= HarmonicsWavelengthDUV;
    const int item = named ? m_wavelengthItems[wavelength] : m_wavelengthItems[HarmonicsWavelengthOff];
    QString name = QStringLiteral("Output power");
    if (m_wavelengthCombo->hasItemVisibility(item)) {
        m_wavelengthCombo->setCurrentIndex(item);
        m_confirmedWavelengthItem = item;
        switch (wavelength) {
        case HarmonicsWavelengthIR:
            name = QStringLiteral("Infrared output power");
            break;
        case HarmonicsWavelengthGreen:
            name = QStringLiteral("Green output power");
            break;
        case HarmonicsWavelengthUV:
            name = QStringLiteral("Ultra-violet output power");
            break;
        case HarmonicsWavelengthDUV:
            name = QStringLiteral("Deep Ultra-violet output power");
            break;
        // OFF and out-of-range values, when the OFF item is visible, keep the plain "Output power"
        // name.
        default:
            break;
        }
    } else {
        m_wavelengthCombo->setCurrentIndex(m_wavelengthItems[HarmonicsWavelengthOff]);
        m_confirmedWavelengthItem = m_wavelengthItems[HarmonicsWavelengthOff];
    }
    const QString title = name + QStringLiteral(" (W)");
    m_outputPowerAxis->setTitleText(title);
    m_harmonicsOutputPowerAxis->setTitleText(title);
    setOutputPowerName(name);
    // The chart is reset after the axes and series are renamed, so it restarts under the new name.
    resetPulseTuningChartClicked();
}

void TalvexVU50View::slotSetOutputPower(double value)
{
    // The value is kept in m_outputPowerSample as well as being shown in the status panel.
    m_outputPowerSample = value;
    m_status->setMeasurement(StretcherLaserStatus::SystemOutputPower, value);
}

void TalvexVU50View::slotSetHumidityMonitor(int value)
{
    // The value is already a whole percent; the extension's double is truncated where the two are
    // connected.
    m_humidityLabel->setText(QString::number(value) + QLatin1Char('%'));
}

void TalvexVU50View::slotSetHumidityStatusIndicator(Indicator::Color color, bool blink)
{
    setLamp(m_humidityIndicator, color, blink);
}

void TalvexVU50View::slotSetOvenCount(int count)
{
    // A count of 0 hides both ovens, 1 shows oven 1 only, and 2 or more shows both ovens and the
    // crystal spot controls. slotSetCrystalPositionVisibilityAndRange also sets the crystal spot
    // controls, so whichever slot runs last decides them.
    m_ovenCount = count;
    const bool one = count > 0;
    const bool two = count > 1;
    m_oven1TemperatureRow->setVisible(one);
    m_oven1SetpointSlider->setVisible(one);
    m_oven2TemperatureRow->setVisible(two);
    m_oven2SetpointSlider->setVisible(two);
    m_oven1TemperatureRecord.setVisibleIfChanged(one);
    m_oven2TemperatureRecord.setVisibleIfChanged(two);
    m_crystalSpotHeading->setVisible(two);
    m_showAllSpotsButton->setVisible(two);
    m_crystalRuntimeRow->setVisible(two);
    m_crystalSpotSlider->setVisible(two);
}

void TalvexVU50View::slotSetOvenStatusIndicator(Indicator::Color color, bool blink)
{
    setLamp(m_ovenIndicator, color, blink);
}

void TalvexVU50View::slotSetOvenMode(bool enabled)
{
    m_ovenModeCombo->setCurrentIndex(enabled ? 1 : 0);
}

void TalvexVU50View::slotSetOvenTempActual(int ovenNo, double value)
{
    // Oven numbers other than 1 and 2 are ignored. The text has one decimal, so 42.36 becomes
    // "42.4°C", while the sample keeps the full value.
    const QString text = QString::number(value, 'f', 1) + QStringLiteral("°C");
    if (ovenNo == 1) {
        m_oven1TemperatureLabel->setText(text);
        m_oven1TemperatureSample = value;
    } else if (ovenNo == 2) {
        m_oven2TemperatureLabel->setText(text);
        m_oven2TemperatureSample = value;
    }
}

void TalvexVU50View::slotSetOvenTempSetpoint(int ovenNo, double value)
{
    // Follows the same 1-or-2 rule as the measured temperature; other oven numbers change nothing.
    if (ovenNo == 1)
        m_oven1SetpointSlider->setValue(value);
    else if (ovenNo == 2)
        m_oven2SetpointSlider->setValue(value);
}

void TalvexVU50View::slotSetOvenTempSetpointRange(int ovenNo, double min, double max)
{
    if (ovenNo == 1) {
        // The slider is refreshed after each range change so its scale matches the new bounds.
        m_oven1SetpointUnit->setRange(min, max);
        m_oven1SetpointSlider->updateSlider();
    } else if (ovenNo == 2) {
        m_oven2SetpointUnit->setRange(min, max);
        m_oven2SetpointSlider->updateSlider();
    }
}

void TalvexVU50View::slotSetCrystalPositionVisibilityAndRange(bool visible, int min, int max)
{
    m_crystalSpotHeading->setVisible(visible);
    m_showAllSpotsRow->setVisible(visible);
    m_crystalRuntimeRow->setVisible(visible);
    m_crystalSpotSlider->setVisible(visible);
    // Hiding returns before the step list is touched, so min and max then have no effect.
    if (!visible)
        return;
    QList<double> steps;
    // Steps run from min to max inclusive: min 1 and max 4 give 1, 2, 3, 4, and min above max
    // gives an empty list.
    for (int spot = min; spot <= max; ++spot)
        steps << spot;
    m_crystalSpotUnit->setStepList(steps);
    m_crystalSpotSlider->updateSlider();
}

void TalvexVU50View::slotHarmonicsSetShutterPosition(HarmonicsShutterPosition position)
{
    // The position is stored even when it lies outside OFF to DUV and is shown as "Unknown".
    m_shutterPosition = position;
    const bool named = position >= HarmonicsShutterOff && position <= HarmonicsShutterDUV;
    m_shutterPositionLabel->setText(named ? HarmonicsShutterWaitWindow::positionName(position)
                                          : QStringLiteral("Unknown"));
}

void TalvexVU50View::ovenModeComboChanged(int index)
{
    // Only index 0 (Disabled) and index 1 (Enabled) are forwarded; any other index, such as -1,
    // emits nothing.
    if (index == 0 || index == 1)
        emit signalOvenModeChanged(index == 1);
}

void TalvexVU50View::oven1TempSetpointChanged(double value)
{
    // The oven numbers 1 and 2 match those the extension uses in slotSetOvenTempSetpoint.
    emit signalOvenTempSetpointChanged(1, value);
}

void TalvexVU50View::oven2TempSetpointChanged(double value)
{
    emit signalOvenTempSetpointChanged(2, value);
}

void TalvexVU50View::slotSetCrystalInformation(uchar currentCrystalSpot, qulonglong currentCrystalRuntime,
                                               qulonglong maxCrystalRuntime, CrystalSpotRuntimes crystalSpotRuntimes)
{
    // The runtimes and the maximum are kept for the all-spots dialog that
    // showAllSpotsButtonClicked opens.
    m_crystalSpotSlider->setValue(currentCrystalSpot);
    m_currentCrystalSpot = currentCrystalSpot;
    m_crystalRuntimeLabel->setText(CrystalSpots::runHoursText(currentCrystalRuntime, maxCrystalRuntime));
    m_crystalSpotRuntimes = crystalSpotRuntimes;
    m_maxCrystalRuntime = maxCrystalRuntime;
}

void TalvexVU50View::showAllSpotsButtonClicked()
{
    // With no runtimes received yet there is nothing to show, so no dialog opens.
    if (m_crystalSpotRuntimes.isEmpty())
        return;
    // Each click builds a new dialog parented to the view and shows it with show().
    QDialog* dialog =
        CrystalSpots::createRuntimesTable(this, m_crystalSpotRuntimes, m_maxCrystalRuntime, Qt::AlignHCenter);
    dialog->setObjectName(QStringLiteral("allSpotsDialog"));
    dialog->show();
}
