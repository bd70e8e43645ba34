/*
 * Builds the amplifier panel's widgets once in the constructor and afterwards only updates them
 * through slots. The status column and three control pages are created in order, and
 * setControlPage(0) opens the first page, Control. The power slider's dBm and W values and ranges
 * are kept apart in a UnitValues object. A slider move is passed on to the signal of whichever
 * unit UnitValues reports as accepting it. Setters that copy device state into the mode and output
 * combo boxes block those boxes' signals, so the change is not sent straight back out as a user
 * edit.
 */
#include "larvoxampview.h"

#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "larvoxviewparts.h"
#include "lineedit.h"
#include "pagewidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace LarvoxViewParts;
using PageWidgets::typedLabel;

LarvoxAMPView::LarvoxAMPView(QWidget* parent)
    : MainView(parent)
{
    // The embedded line break makes the header show on two lines.
    setTinyHeader(tr("Melqui\nLARVOX HP"));
    createStatusColumn();
    addControlPage(QStringLiteral("Control"), createControlPage());
    addControlPage(QStringLiteral("Power/current mode"), createModePage());
    addControlPage(QStringLiteral("View"), createViewPage());
    setControlPage(0);
}

LarvoxAMPView::~LarvoxAMPView() = default;

// ---- Building ---------------------------------------------------------------------------------

void LarvoxAMPView::createStatusColumn()
{
    auto* statusBlock = new QWidget;
    auto* grid = new QGridLayout(statusBlock);
    grid->setContentsMargins(25, 0, 25, 25);
    grid->setVerticalSpacing(10);
    // Both arrays are indexed by the Lamp enum, so their order must stay Interlock, InputPower,
    // InputWavelength, Status.
    const QString captions[LampCount] = {tr("Interlock"), tr("Input power"), tr("Input wavelength"), tr("Status")};
    const char* const names[LampCount] = {"interlockLamp", "inputPowerLamp", "inputWavelengthLamp", "statusLamp"};
    for (int i = 0; i < LampCount; ++i) {
        m_lamps[i] = new DHIndicator;
        m_lamps[i]->setObjectName(QLatin1String(names[i]));
        // Rows start at 2, so the four lamps take rows 2 to 5 and the status text below them lands
        // in row 6, which is 2 + LampCount, spanning both columns.
        grid->addWidget(typedLabel(captions[i], "panel-label"), 2 + i, 0);
        grid->addWidget(m_lamps[i], 2 + i, 1, Qt::AlignRight);
    }
    m_statusText = typedLabel(QString(), "panel-text");
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    // The fixed height gives wrapped status text a constant area, so changing messages do not
    // shift the blocks below.
    m_statusText->setFixedHeight(50);
    m_statusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_statusText, 6, 0, 1, 2);

    QVBoxLayout* info = nullptr;
    // panelBlock hands back the block's inner layout through info, and the rows below are added to
    // that layout.
    m_systemInfo = panelBlock("systemInfoPanel", tr("System info"), &info);
    // panelRow stores the value label in the given member, which the setters later write to.
    info->addWidget(panelRow(tr("Serial number:"), &m_serialNumber, "serialNumber"));
    info->addWidget(panelRow(tr("Firmware version:"), &m_firmware, "firmwareVersion"));
    info->addWidget(panelRow(tr("Wavelength range:"), &m_wavelengthRange, "wavelengthRange"));

    QVBoxLayout* measure = nullptr;
    m_measurements = panelBlock("measurementsPanel", tr("Measurements"), &measure);
    for (int i = 0; i < Temperatures; ++i) {
        // Object names run from systemTemperature1 to systemTemperature4; for example, i = 0 gives
        // "systemTemperature1".
        const QByteArray name = "systemTemperature" + QByteArray::number(i + 1);
        measure->addWidget(
            panelRow(tr("System temperature #%1:").arg(i + 1), &m_temperatures[i], name.constData()));
    }
    measure->addWidget(panelRow(tr("Pump current:"), &m_pumpCurrent, "pumpCurrent"));

    // The column is installed on the status area widget; the 100-pixel spacing leaves room above
    // the lamp block.
    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(100);
    column->addWidget(statusBlock);
    column->addWidget(m_systemInfo);
    column->addWidget(m_measurements);
    column->addStretch();
}

QWidget* LarvoxAMPView::createControlPage()
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(25, 1, 25, 0);
    grid->addWidget(typedLabel(tr("Power"), "title"), 0, 0, 1, 2);
    grid->addWidget(typedLabel(tr("Input"), "label"), 1, 0);
    m_inputPower = typedLabel(QString(), "label");
    m_inputPower->setObjectName(QStringLiteral("inputPower"));
    grid->addWidget(m_inputPower, 1, 1, Qt::AlignRight);
    grid->addWidget(typedLabel(tr("Output"), "heading"), 2, 0);
    // The items follow the PowerUnit order, dBm at index 0 and W at index 1. The "?" texts stay
    // until the first reading replaces them.
    m_output = chooser("outputReadout", "heading", {QStringLiteral("? dBm"), QStringLiteral("? W")});
    grid->addWidget(m_output, 2, 1, Qt::AlignRight);
    // Signal-to-signal connection: a change of the displayed unit goes straight out of the view.
    connect(m_output, SIGNAL(currentIndexChanged(int)), this, SIGNAL(outputPowerUnitChanged(int)));

    m_dbmUnit = new ComboSliderUnit(tr("dBm"), 0, 0, 2);
    m_wUnit = new ComboSliderUnit(tr("W"), 0, 0, 2);
    // The unit list order, dBm then W, must match the PowerUnit values used with m_power.
    m_powerSlider = lightSlider("powerSlider", tr("Power control"), {m_dbmUnit, m_wUnit});
    m_power = std::make_unique<UnitValues>(m_powerSlider, QList<ComboSliderUnit*>{m_dbmUnit, m_wUnit});
    // When the user switches unit, the value stored for the newly selected unit is shown again.
    connect(m_powerSlider, SIGNAL(selectionChanged(int,int)), this, SLOT(updatePowerSliderValue(int,int)));
    connect(m_powerSlider, SIGNAL(valueChanged(double)), this, SLOT(newPowerValue(double)));
    connect(m_powerSlider, SIGNAL(unitIndexChanged(int)), this, SIGNAL(powerUnitChanged(int)));

    m_mAUnit = new ComboSliderUnit(tr("mA"), 0, 0, 0);
    m_currentSlider = lightSlider("currentSlider", tr("Current control"), {m_mAUnit});
    m_currentValues = std::make_unique<UnitValues>(m_currentSlider, QList<ComboSliderUnit*>{m_mAUnit});
    // The current slider has a single unit, so its accepted index is always 0.
    connect(m_currentSlider, SIGNAL(valueChanged(double)), this, SLOT(newCurrentValue(double)));

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addWidget(m_powerSlider);
    layout->addWidget(m_currentSlider);
    layout->addStretch();
    return page;
}

QWidget* LarvoxAMPView::createModePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(25, 0, 25, 0);
    grid->setSpacing(15);
    grid->addWidget(typedLabel(tr("Power/current mode"), "heading"), 0, 0, 1, 2);
    grid->addWidget(typedLabel(tr("Mode"), "label"), 1, 0);
    // Index 0 is power mode and index 1 is current mode, matching the values passed to
    // setPowerCurrentMode.
    m_modeBox = chooser("modeBox", "label", {tr("Power"), tr("Current")});
    grid->addWidget(m_modeBox, 1, 1, Qt::AlignRight);
    grid->setRowStretch(2, 1);
    connect(m_modeBox, SIGNAL(currentIndexChanged(int)), this, SIGNAL(powerCurrentModeChanged(int)));
    return page;
}

QWidget* LarvoxAMPView::createViewPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(typedLabel(tr("View"), "heading"));
    m_systemInfoBox = flatCheckBox(QStringLiteral("System info"), "systemInfoBox");
    m_measurementsBox = flatCheckBox(QStringLiteral("Measurements"), "measurementsBox");
    layout->addWidget(m_systemInfoBox);
    layout->addWidget(m_measurementsBox);
    // Each check box both changes visibility here and forwards the choice out of the view.
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SLOT(setModuleInfoView(bool)));
    connect(m_systemInfoBox, SIGNAL(toggled(bool)), this, SIGNAL(moduleInfoViewChanged(bool)));
    connect(m_measurementsBox, SIGNAL(toggled(bool)), this, SLOT(setMeasurementsView(bool)));
    connect(m_measurementsBox, SIGNAL(toggled(bool)), this, SIGNAL(measurementsViewChanged(bool)));

    layout->addWidget(typedLabel(tr("System details"), "heading"));
    auto* details = new QGridLayout;
    details->setVerticalSpacing(5);
    const char* const headers[DetailColumns] = {"Module", "Address", "Serial", "Firmware"};
    for (int c = 0; c < DetailColumns; ++c)
        details->addWidget(typedLabel(QLatin1String(headers[c]), "label-header"), 0, c);
    for (int r = 0; r < DetailRows; ++r) {
        for (int c = 0; c < DetailColumns; ++c) {
            m_details[r][c] = typedLabel(QString(), "label");
            // Names use one-based row and column; for example, r = 1 and c = 2 gives "detail23".
            m_details[r][c]->setObjectName(QStringLiteral("detail%1%2").arg(r + 1).arg(c + 1));
            details->addWidget(m_details[r][c], r + 1, c);
        }
    }
    layout->addLayout(details);
    layout->addSpacing(25);
    layout->addWidget(typedLabel(tr("User text:"), "label"));
    m_userText = userTextField();
    layout->addWidget(m_userText);
    layout->addStretch();
    // Fires only when the line edit reports a saved text, not on every keystroke.
    connect(m_userText, SIGNAL(textSaved(QString)), this, SIGNAL(userAreaChanged(QString)));
    // The check boxes are already connected here, so checking them emits toggled once. The nested
    // call stops because its setChecked finds the box already checked.
    setModuleInfoView(true);
    setMeasurementsView(true);
    return page;
}

// ---- Header, access and visibility ------------------------------------------------------------

void LarvoxAMPView::setAddress(int address)
{
    // The header shows the bus address as decimal text.
    setHeader(QString::number(address));
}

void LarvoxAMPView::setEmission(bool)
{
}

void LarvoxAMPView::setPowerSliderVisible(bool visible)
{
    m_powerSlider->setVisible(visible);
}

void LarvoxAMPView::setCurrentSliderVisible(bool visible)
{
    m_currentSlider->setVisible(visible);
}

void LarvoxAMPView::disablePowerCurrentModePage(bool disable)
{
    // Page 1 is the mode page, the second page added in the constructor.
    setSettingsPageAccess(1, !disable);
}

void LarvoxAMPView::setPowerCurrentMode(int index)
{
    // The blocker keeps a change that comes from the device from being emitted again as the user's
    // powerCurrentModeChanged.
    const QSignalBlocker quiet(m_modeBox);
    m_modeBox->setCurrentIndex(index);
}

// ---- Read-outs --------------------------------------------------------------------------------

void LarvoxAMPView::setInputPowermW(double power)
{
    // Formatted with one decimal place and a " mW" suffix.
    m_inputPower->setText(fixed(power, 1) + QStringLiteral(" mW"));
}

void LarvoxAMPView::setOutputPowerdBm(double power)
{
    // The readout lives in the combo box items, so both units' readings stay current and the user
    // chooses which one shows.
    m_output->setItemText(Dbm, fixed(power, 2) + QStringLiteral(" dBm"));
}

void LarvoxAMPView::setOutputPowerW(double power)
{
    m_output->setItemText(W, fixed(power, 2) + QStringLiteral(" W"));
}

void LarvoxAMPView::setOutputPowerUnitIndex(int index)
{
    // Blocked for the same reason as the mode box: an update from outside must not come back out
    // as outputPowerUnitChanged.
    const QSignalBlocker quiet(m_output);
    m_output->setCurrentIndex(index);
}

// ---- Sliders ----------------------------------------------------------------------------------

void LarvoxAMPView::setPowerControldBm(double power)
{
    // Stored under the dBm unit only; the W value is set separately, with no conversion.
    m_power->setValue(Dbm, power);
}

void LarvoxAMPView::setPowerRangedBm(double min, double max)
{
    m_power->setRange(Dbm, min, max);
}

void LarvoxAMPView::setPowerControlW(double power)
{
    m_power->setValue(W, power);
}

void LarvoxAMPView::setPowerRangeW(double min, double max)
{
    m_power->setRange(W, min, max);
}

void LarvoxAMPView::setPowerUnitIndex(int index)
{
    // Switches the slider to the unit at this index, 0 for dBm and 1 for W.
    m_power->selectUnit(index);
}

void LarvoxAMPView::setCurrentControlmA(double current)
{
    m_currentValues->setValue(0, current);
}

void LarvoxAMPView::setCurrentRangemA(double min, double max)
{
    m_currentValues->setRange(0, min, max);
}

void LarvoxAMPView::updatePowerSliderValue(int, int unitIndex)
{
    // Shows the value stored for the unit the user just selected; the scale index is not used.
    m_power->showStored(unitIndex);
}

void LarvoxAMPView::updateCurrentSliderValue(int, int)
{
}

void LarvoxAMPView::newPowerValue(double value)
{
    // accept reports which unit took the value. For example, a return of 1 emits powerWChanged,
    // and any index other than Dbm or W emits nothing.
    const int unit = m_power->accept(value);
    if (unit == Dbm)
        emit powerdBmChanged(value);
    else if (unit == W)
        emit powerWChanged(value);
}

void LarvoxAMPView::newCurrentValue(double value)
{
    // Anything other than index 0 is ignored, because the mA unit is the only one.
    if (m_currentValues->accept(value) == 0)
        emit currentmAChanged(value);
}

// ---- Status column ----------------------------------------------------------------------------

void LarvoxAMPView::setInterlockLed(DHIndicator::Color color, bool blink)
{
    // Lamps are indexed by the Lamp enum in the order createStatusColumn created them.
    LarvoxViewParts::showLamp(m_lamps[Interlock], color, blink);
}

void LarvoxAMPView::setInputPowerLed(DHIndicator::Color color, bool blink)
{
    LarvoxViewParts::showLamp(m_lamps[InputPower], color, blink);
}

void LarvoxAMPView::setInputWavelengthLed(DHIndicator::Color color, bool blink)
{
    LarvoxViewParts::showLamp(m_lamps[InputWavelength], color, blink);
}

void LarvoxAMPView::setStatusLed(DHIndicator::Color color, bool blink)
{
    LarvoxViewParts::showLamp(m_lamps[Status], color, blink);
}

void LarvoxAMPView::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void LarvoxAMPView::setSerialNumber(QString text)
{
    m_serialNumber->setText(text);
}

void LarvoxAMPView::setFirmwareRevision(QString text)
{
    m_firmware->setText(text);
}

void LarvoxAMPView::setWavelengthRange(QString text)
{
    m_wavelengthRange->setText(text);
}

void LarvoxAMPView::setTemperature(int index, double value)
{
    // index must be 0 to 3; the four public temperature slots pass fixed indexes.
    m_temperatures[index]->setText(fixed(value, 1) + QStringLiteral(" \u00B0C"));
}

void LarvoxAMPView::setSystemTemperature1(double value)
{
    setTemperature(0, value);
}

void LarvoxAMPView::setSystemTemperature2(double value)
{
    setTemperature(1, value);
}

void LarvoxAMPView::setSystemTemperature3(double value)
{
    setTemperature(2, value);
}

void LarvoxAMPView::setSystemTemperature4(double value)
{
    setTemperature(3, value);
}

void LarvoxAMPView::setPumpCurrent_mA(double current)
{
    // Shown as whole milliamps.
    m_pumpCurrent->setText(fixed(current, 0) + QStringLiteral(" mA"));
}

// ---- System details ---------------------------------------------------------------------------

void LarvoxAMPView::setDetails(int row, const QString& name, const QString& address, const QString& serial,
                               const QString& firmware)
{
    // Row 0 holds the amplifier, row 1 the line card, row 2 the booster and row 3 the reserved
    // entry, as the four public slots pass them.
    const QString texts[DetailColumns] = {name, address, serial, firmware};
    for (int c = 0; c < DetailColumns; ++c)
        m_details[row][c]->setText(texts[c]);
}

void LarvoxAMPView::setLarvoxAMPDetails(QString name, QString address, QString serial, QString firmware)
{
    setDetails(0, name, address, serial, firmware);
}

void LarvoxAMPView::setLarvoxLCDetails(QString name, QString address, QString serial, QString firmware)
{
    setDetails(1, name, address, serial, firmware);
}

void LarvoxAMPView::setLarvoxBoosterDetails(QString name, QString address, QString serial, QString firmware)
{
    setDetails(2, name, address, serial, firmware);
}

void LarvoxAMPView::setLarvoxReservedDetails(QString name, QString address, QString serial, QString firmware)
{
    setDetails(3, name, address, serial, firmware);
}

// ---- View options -----------------------------------------------------------------------------

void LarvoxAMPView::setUserAreaText(QString text)
{
    m_userText->setText(text);
}

void LarvoxAMPView::setModuleInfoView(bool view)
{
    m_systemInfo->setVisible(view);
    // Keeps the check box in step when visibility is set from outside. When the box itself
    // triggered the call, it is already in that state and emits nothing.
    m_systemInfoBox->setChecked(view);
}

void LarvoxAMPView::setMeasurementsView(bool view)
{
    m_measurements->setVisible(view);
    m_measurementsBox->setChecked(view);
}
