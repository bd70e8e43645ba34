// The FS-10 view: construction, the status column, the settings pages and the view options.
#include "talvexfs10view.h"

#include "button.h"
#include "containerwidget.h"
#include "ethernetrelays.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "lineedit.h"
#include "pagewidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using PageWidgets::addYieldingGap;
using PageWidgets::typedLabel;

namespace {

// Pairs a row's caption, translated when shown, with the untranslated label of its View-page check
// box.
struct MeasurementText
{
    const char* caption;
    const char* option;
};
// Captions of the status column's measurement rows and of their View page options, in the
// order of the rows.
const MeasurementText kMeasurements[] = {
    {QT_TRANSLATE_NOOP("TalvexFS10View", "Laser output power:"), "Laser output power"},
    {QT_TRANSLATE_NOOP("TalvexFS10View", "Laser output pulse repetition rate:"), "Laser output pulse repetition rate"},
    {QT_TRANSLATE_NOOP("TalvexFS10View", "Amplifier output power:"), "Amplifier output power"},
    {QT_TRANSLATE_NOOP("TalvexFS10View", "Amplifier pulse repetition rate:"), "Amplifier pulse repetition rate"},
    {QT_TRANSLATE_NOOP("TalvexFS10View", "Pulse peak output power:"), "Pulse peak output power"},
    {QT_TRANSLATE_NOOP("TalvexFS10View", "Laser Runtime:"), "Laser runtime"},
    {QT_TRANSLATE_NOOP("TalvexFS10View", "Air Inlet Temperature:"), "Air inlet temperature"},
    {QT_TRANSLATE_NOOP("TalvexFS10View", "Controller input voltage:"), "Controller input voltage"},
    {QT_TRANSLATE_NOOP("TalvexFS10View", "Controller input power:"), "Controller input power"},
};

// Indexed by the sub-module index that slotSubModuleError receives. That slot names only indices
// below 10, the number of entries here.
const char* const kSubModuleNames[] = {
    "Seed module error code",     "Preamp module error code",    "Booster module error code",
    "Timing module error code",   "Stretcher module error code", "TEC module LD3 error code",
    "TEC module LD4 error code",  "Heater module error code",    "Ethernet module error code",
    "Accessory module error code",
};

// Formats with a fixed number of decimals and appends the unit. The unit is read as UTF-8, so the
// degree sign comes through. For example, fixed(23.456, 2, " W") gives "23.46 W".
QString fixed(double value, int decimals, const char* unit)
{
    return QString::number(value, 'f', decimals) + QString::fromUtf8(unit);
}

// Puts the caption at the left and an empty value label at the right, pushed apart by the stretch.
// The value label is handed back through the pointer so the caller can fill it later.
QWidget* captionValueRow(const QString& caption, QLabel** value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(typedLabel(caption, "panel-text"));
    layout->addStretch();
    *value = typedLabel(QString(), "panel-text");
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(*value);
    return row;
}

Button* resetButton()
{
    // The button text is not translated.
    auto* button = new Button(QStringLiteral("RESET"));
    button->setSize(Button::Small);
    button->setColor(Button::DarkGrey);
    return button;
}

// Each lamp is 20 by 20 pixels and carries an object name, so it can be found by that name.
Indicator* lamp(const char* name)
{
    auto* indicator = new Indicator;
    indicator->setObjectName(QLatin1String(name));
    indicator->setFixedSize(20, 20);
    return indicator;
}

void setLamp(Indicator* indicator, Indicator::Color color, bool blink)
{
    indicator->setColor(color);
    indicator->setBlink(blink);
}

} // namespace

// Builds the header, the status column and the pages, then puts the view options into their
// starting state.
TalvexFS10View::TalvexFS10View(QWidget* parent)
    : MainView(parent)
{
    // The registration lets DHCPState travel through queued connections and signals looked up by
    // string.
    qRegisterMetaType<TalvexFS10View::DHCPState>("TalvexFS10View::DHCPState");
    setTinyHeader(tr("Talvex FS-10\n"));
    // The pages are added in this order, which fixes their positions among the control pages.
    createStatusPanel();
    createControlPage();
    createEthernetPage();
    createWatchdogPage();
    createClockPage();
    createViewPage();
    m_ampPowerSetpoint = 0;
    // These four start shown. Each call also ticks a box that starts unticked, and the box's
    // toggled signal sends the matching change signal.
    setSystemInfoView(true);
    setAmplifierOutputPowerView(true);
    setSystemOutputPowerView(true);
    setPeakOutputPowerView(true);
    setControlPage(0);
}

TalvexFS10View::~TalvexFS10View() = default;

// ---- Status column ----------------------------------------------------------------------------

void TalvexFS10View::createStatusPanel()
{
    // Interlock and status each get a caption, a reset button and a lamp on one grid row. Column 0
    // stretches, so the button and the lamp sit at the right.
    auto* stateGrid = new QGridLayout;
    stateGrid->setContentsMargins(25, 0, 25, 25);
    stateGrid->setVerticalSpacing(10);
    stateGrid->setColumnStretch(0, 1);
    m_interlockReset = resetButton();
    m_interlockReset->setObjectName(QStringLiteral("interlockResetButton"));
    m_statusReset = resetButton();
    m_statusReset->setObjectName(QStringLiteral("safeModeResetButton"));
    m_interlockLamp = lamp("interlockLamp");
    m_statusLamp = lamp("statusLamp");
    stateGrid->addWidget(typedLabel(tr("Interlock"), "panel-label"), 0, 0);
    stateGrid->addWidget(m_interlockReset, 0, 1, Qt::AlignRight);
    stateGrid->addWidget(m_interlockLamp, 0, 2, Qt::AlignRight);
    stateGrid->addWidget(typedLabel(tr("Status"), "panel-label"), 1, 0);
    stateGrid->addWidget(m_statusReset, 1, 1, Qt::AlignRight);
    stateGrid->addWidget(m_statusLamp, 1, 2, Qt::AlignRight);
    // The interlock row keeps the button's height while the button is hidden.
    stateGrid->setRowMinimumHeight(0, 35);
    m_statusText = typedLabel(QString(), "panel-text");
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_subModuleErrors = typedLabel(QString(), "panel-text");
    m_subModuleErrors->setObjectName(QStringLiteral("subModuleErrors"));
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    // Both texts wrap and stay at the top left, so long messages grow the column downwards.
    for (QLabel* label : {m_statusText, m_subModuleErrors}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    texts->addWidget(m_statusText);
    // The sub-module errors sit under the status text, indented 5 pixels.
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(5, 0, 0, 0);
    indented->addWidget(m_subModuleErrors);
    texts->addLayout(indented);
    // Row 2 spans all three columns below the two lamp rows.
    stateGrid->addLayout(texts, 2, 0, 1, 3);

    m_systemInfo = new QWidget;
    m_systemInfo->setObjectName(QStringLiteral("systemInfo"));
    auto* info = new QVBoxLayout(m_systemInfo);
    info->setContentsMargins(25, 0, 25, 25);
    info->setSpacing(5);
    info->addWidget(typedLabel(tr("System info"), "panel-label"));
    // captionValueRow fills m_serialNumber and m_firmwareVersion, so they can only be named after
    // these calls.
    info->addWidget(captionValueRow(tr("Serial number:"), &m_serialNumber));
    info->addWidget(captionValueRow(tr("Firmware version:"), &m_firmwareVersion));
    m_serialNumber->setObjectName(QStringLiteral("serialNumber"));
    m_firmwareVersion->setObjectName(QStringLiteral("firmwareVersion"));

    m_measurements = new QWidget;
    m_measurements->setObjectName(QStringLiteral("measurements"));
    auto* measure = new QVBoxLayout(m_measurements);
    measure->setContentsMargins(25, 0, 25, 25);
    measure->addWidget(typedLabel(tr("Measurements"), "panel-label"));
    // Row m shows kMeasurements[m], so that table must follow the Measurement enumeration. The row
    // widget and its value label are kept apart: one for showing and hiding, the other for
    // filling.
    for (int m = 0; m < MeasurementCount; ++m) {
        m_measurementRows[m] = captionValueRow(tr(kMeasurements[m].caption), &m_measurementValues[m]);
        m_measurementRows[m]->setObjectName(QStringLiteral("measurementRow%1").arg(m));
        m_measurementValues[m]->setObjectName(QStringLiteral("measurementValue%1").arg(m));
        measure->addWidget(m_measurementRows[m]);
    }

    m_stretcherInfo = new ContainerWidget;
    m_stretcherInfo->setObjectName(QStringLiteral("pulseStretcherInfo"));
    auto* stretcher = new QGridLayout(m_stretcherInfo);
    stretcher->setContentsMargins(25, 0, 25, 25);
    stretcher->setColumnStretch(0, 1);
    m_stretcherReadyLamp = lamp("pulseStretcherReadyLamp");
    stretcher->addWidget(typedLabel(tr("Pulse stretcher"), "panel-label"), 0, 0);
    stretcher->addWidget(typedLabel(tr("Ready"), "panel-text"), 0, 1);
    stretcher->addWidget(m_stretcherReadyLamp, 0, 2, Qt::AlignRight);
    m_stretcherText = typedLabel(QString(), "panel-text");
    m_stretcherText->setObjectName(QStringLiteral("pulseStretcherText"));
    m_stretcherText->setWordWrap(true);
    m_stretcherText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Stays hidden until setPulseStretcherText receives non-empty text.
    m_stretcherText->hide();
    stretcher->addWidget(m_stretcherText, 1, 0, 1, 2);
    auto* values = new QGridLayout;
    // Indexed by Term, like m_currentValues.
    const QString captions[TermCount] = {tr("Actual dispersion D2:"), tr("Actual dispersion D3:"),
                                         tr("Actual dispersion D4:"), tr("Actual wavelength offset WL:")};
    for (int t = 0; t < TermCount; ++t) {
        // Each value reads "0.0" until the first current value arrives.
        m_currentValues[t] = typedLabel(QStringLiteral("0.0"), "panel-text");
        m_currentValues[t]->setObjectName(QStringLiteral("currentValue%1").arg(t));
        values->addWidget(typedLabel(captions[t], "panel-text"), t, 0, Qt::AlignLeft);
        values->addWidget(m_currentValues[t], t, 1, Qt::AlignRight);
    }
    stretcher->addLayout(values, 2, 0, 1, 3);

    // The column stacks the lamps, the system info, the measurements and the stretcher block from
    // the top, with the spare space left at the bottom.
    auto* column = new QVBoxLayout(statusAreaWidget());
    column->setContentsMargins(0, 0, 0, 0);
    addYieldingGap(column, 100);
    column->addLayout(stateGrid);
    column->addWidget(m_systemInfo);
    column->addWidget(m_measurements);
    column->addWidget(m_stretcherInfo);
    column->addStretch();

    // Each reset button's click is relayed unchanged as the view's own signal.
    connect(m_interlockReset, SIGNAL(clicked()), this, SIGNAL(interlockResetClicked()));
    connect(m_statusReset, SIGNAL(clicked()), this, SIGNAL(safeModeResetClicked()));
}

void TalvexFS10View::setAddress(int address)
{
    // The bus address alone becomes the header text.
    setHeader(QString::number(address));
}

void TalvexFS10View::slotSubModuleError(uchar subModuleIndex, uchar errorValue)
{
    // An index of 10 or more gets an empty name. For example, index 2 with value 7 adds " -
    // Booster module error code: 7".
    const QString name = subModuleIndex < 10 ? QLatin1String(kSubModuleNames[subModuleIndex]) : QString();
    const QString line = tr(" - %1: %2").arg(name).arg(uint(errorValue));
    const QString text = m_subModuleErrors->text();
    // Lines build up, one per call, until slotClearSubModuleErrors or an empty status text clears
    // them.
    m_subModuleErrors->setText(text.isEmpty() ? line : text + QLatin1Char('\n') + line);
}

void TalvexFS10View::slotClearSubModuleErrors()
{
    m_subModuleErrors->clear();
}

void TalvexFS10View::setInterlockIndicator(Indicator::Color color, bool blink)
{
    // The lamp setters pass the colour and the blink flag straight through to the named indicator.
    setLamp(m_interlockLamp, color, blink);
}

void TalvexFS10View::setInterlockResetButtonVisible(bool visible)
{
    m_interlockReset->setVisible(visible);
}

void TalvexFS10View::setStatusIndicator(Indicator::Color color, bool blink)
{
    setLamp(m_statusLamp, color, blink);
}

void TalvexFS10View::setStatusText(QString text)
{
    m_statusText->setText(text);
    // An empty status text also clears the sub-module errors shown under it.
    if (text.isEmpty())
        m_subModuleErrors->clear();
}

void TalvexFS10View::setSafeModeResetButtonVisible(bool visible)
{
    m_statusReset->setVisible(visible);
}

void TalvexFS10View::setPulseStretcherReadyIndicator(Indicator::Color color, bool blink)
{
    setLamp(m_stretcherReadyLamp, color, blink);
}

void TalvexFS10View::setPulseStretcherText(QString text)
{
    m_stretcherText->setText(text);
    // The text takes up space only when there is something to say.
    m_stretcherText->setVisible(!text.isEmpty());
}

void TalvexFS10View::setSerialNumber(QString text)
{
    m_serialNumber->setText(text);
}

void TalvexFS10View::setFirmwareVersion(QString text)
{
    m_firmwareVersion->setText(text);
}

void TalvexFS10View::setUserAreaText(QString text)
{
    // m_userText is a line edit that is never shown, so the text is kept but appears on no page.
    m_userText->setText(text);
}

void TalvexFS10View::showMeasurement(Measurement m, const QString& text)
{
    // Indexed by Measurement, like m_measurementRows.
    m_measurementValues[m]->setText(text);
}

void TalvexFS10View::setAmplifierOutputPower(double value)
{
    // The amplifier's output power gets one decimal; the system's gets two.
    showMeasurement(AmplifierOutputPower, fixed(value, 1, " W"));
}

void TalvexFS10View::setSystemOutputPower(double value)
{
    showMeasurement(SystemOutputPower, fixed(value, 2, " W"));
}

void TalvexFS10View::slotSetPeakOutputPower(double value)
{
    // Shown as a whole number in arbitrary units.
    showMeasurement(PeakOutputPower, fixed(value, 0, " a.u."));
}

void TalvexFS10View::slotSetLaserRuntime_h(double value)
{
    showMeasurement(LaserRuntime, fixed(value, 2, " h"));
}

void TalvexFS10View::slotSetAirInletTemp_degC(double value)
{
    showMeasurement(AirInletTemp, fixed(value, 2, " \u00B0C"));
}

void TalvexFS10View::slotSetControllerInputVoltage_V(double value)
{
    showMeasurement(ControllerInputVoltage, fixed(value, 2, " V"));
}

void TalvexFS10View::slotSetControllerInputPower_W(double value)
{
    showMeasurement(ControllerInputPower, fixed(value, 2, " W"));
}

void TalvexFS10View::setTermCurrent(Term term, double value)
{
    // Shown with one decimal, matching the tenths the device sends.
    m_currentValues[term]->setText(QString::number(value, 'f', 1));
}

void TalvexFS10View::setTPSR_D2_CurrentValue(double value) { setTermCurrent(D2, value); }
void TalvexFS10View::setTPSR_D3_CurrentValue(double value) { setTermCurrent(D3, value); }
void TalvexFS10View::setTPSR_D4_CurrentValue(double value) { setTermCurrent(D4, value); }
void TalvexFS10View::setTPSR_WL_CurrentValue(double value) { setTermCurrent(WL, value); }

// ---- Settings pages ---------------------------------------------------------------------------

void TalvexFS10View::createEthernetPage()
{
    m_ethernet = new LaserEthernetPage;
    m_ethernet->setObjectName(QStringLiteral("ethernetPage"));
    // EthernetRelays::connectPage wires the page's edits to these six handlers.
    EthernetRelays::connectPage(m_ethernet, this, &TalvexFS10View::newIPAssignmentType, &TalvexFS10View::newHostnameValue,
                                &TalvexFS10View::newSystemIpValue, &TalvexFS10View::newSystemPortValue,
                                &TalvexFS10View::newSubnetIpValue, &TalvexFS10View::newGatewayIpValue);
    addControlPage(tr("Ethernet"), m_ethernet);
}

void TalvexFS10View::createWatchdogPage()
{
    m_watchdog = new LaserWatchdogPage;
    m_watchdog->setObjectName(QStringLiteral("watchdogPage"));
    connect(m_watchdog, &LaserWatchdogPage::watchdogChanged, this, &TalvexFS10View::watchdogChanged);
    connect(m_watchdog, &LaserWatchdogPage::watchdogTimeoutChanged, this, &TalvexFS10View::watchdogTimeoutChanged);
    addControlPage(tr("Watchdog"), m_watchdog);
}

void TalvexFS10View::createClockPage()
{
    m_clock = new LaserClockPage;
    m_clock->setObjectName(QStringLiteral("clockPage"));
    connect(m_clock, &LaserClockPage::clockButtonClicked, this, &TalvexFS10View::clockButtonClicked);
    addControlPage(tr("Clock"), m_clock);
}

void TalvexFS10View::newWatchdogTimeoutValue(double value)
{
    // Passes the time-out back to the page through confirmTimeout.
    m_watchdog->confirmTimeout(value);
}

void TalvexFS10View::newIPAssignmentType(int index)
{
    // Combo index 0 means Static; any other index means DHCP.
    emit ethernetSystemIPAssignmentChanged(index == 0 ? Static : DHCP);
}

void TalvexFS10View::newHostnameValue(QString text)
{
    emit ethernetSystemHostnameChanged(text);
}

void TalvexFS10View::newSystemIpValue(QString text)
{
    // The address text and the signal to emit go to EthernetRelays::address.
    EthernetRelays::address(this, &TalvexFS10View::ethernetSystemIpChanged, text);
}

void TalvexFS10View::newSystemPortValue(double value)
{
    // The port value and the signal to emit go to EthernetRelays::port.
    EthernetRelays::port(this, &TalvexFS10View::ethernetSystemPortChanged, value);
}

void TalvexFS10View::newSubnetIpValue(QString text)
{
    EthernetRelays::address(this, &TalvexFS10View::ethernetSubnetIpChanged, text);
}

void TalvexFS10View::newGatewayIpValue(QString text)
{
    EthernetRelays::address(this, &TalvexFS10View::ethernetGatewayIpChanged, text);
}

void TalvexFS10View::setEthernetIPAssignment(TalvexFS10View::DHCPState state)
{
    // Any state other than DHCP shows as a static address.
    m_ethernet->setIPAssignment(state == DHCP ? LaserEthernetPage::DHCPAddress : LaserEthernetPage::StaticAddress);
}

void TalvexFS10View::setEthernetHostname(QString hostname)
{
    m_ethernet->setHostname(hostname);
}

void TalvexFS10View::setEthernetSystemIp(uchar* values)
{
    // A null array is ignored; otherwise the first four bytes are read.
    if (values)
        m_ethernet->setSystemIp(values[0], values[1], values[2], values[3]);
}

void TalvexFS10View::setEthernetSystemPort(ushort value)
{
    m_ethernet->setSystemPort(value);
}

void TalvexFS10View::setEthernetSubnetIp(uchar* values)
{
    if (values)
        m_ethernet->setSubnetIp(values[0], values[1], values[2], values[3]);
}

void TalvexFS10View::setEthernetGatewayIp(uchar* values)
{
    if (values)
        m_ethernet->setGatewayIp(values[0], values[1], values[2], values[3]);
}

void TalvexFS10View::setEthernetMacAddress(uchar* values)
{
    // The MAC address takes six bytes.
    if (values)
        m_ethernet->setMacAddress(values[0], values[1], values[2], values[3], values[4], values[5]);
}

void TalvexFS10View::setEthernetSettingsReadOnly(bool readOnly)
{
    m_ethernet->setSettingsReadOnly(readOnly);
}

void TalvexFS10View::setWatchdog(int index)
{
    m_watchdog->setWatchdog(index);
}

void TalvexFS10View::setWatchdogTimeout(int timeout)
{
    m_watchdog->setWatchdogTimeout(timeout);
}

void TalvexFS10View::setDate(uchar day, uchar month, uchar year)
{
    m_clock->setDate(day, month, year);
}

void TalvexFS10View::setTime(uchar hour, uchar min, uchar sec)
{
    m_clock->setTime(hour, min, sec);
}

// ---- View page --------------------------------------------------------------------------------

void TalvexFS10View::createViewPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("viewPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(typedLabel(tr("View"), "heading"));

    // Each box is connected twice. toggled first drives the view's own slot, which shows or hides
    // a part, and then re-emits as the named change signal. The labels are not translated, and a
    // mistyped slot or signal string only fails at run time, with a warning from connect.
    const auto box = [this](const char* text, const char* slot, const char* signal) {
        auto* check = new QCheckBox(QLatin1String(text));
        check->setProperty("flat", true);
        connect(check, SIGNAL(toggled(bool)), this, slot);
        connect(check, SIGNAL(toggled(bool)), this, signal);
        return check;
    };
    m_systemInfoBox = box("System info", SLOT(setSystemInfoView(bool)), SIGNAL(systemInfoViewChanged(bool)));
    // Each measurement box takes its row's untranslated option label from kMeasurements.
    m_measurementBoxes[SystemOutputPower] = box(kMeasurements[SystemOutputPower].option,
                                                SLOT(setSystemOutputPowerView(bool)),
                                                SIGNAL(systemOutputPowerViewChanged(bool)));
    // The output pulse-rate box drives setOutRepRateMonitorView; the amplifier pulse-rate box
    // below drives setAmpRepRateMonitorView.
    m_measurementBoxes[OutputPrr] = box(kMeasurements[OutputPrr].option, SLOT(setOutRepRateMonitorView(bool)),
                                        SIGNAL(sigOutRepRateMonitorViewChanged(bool)));
    m_measurementBoxes[AmplifierOutputPower] = box(kMeasurements[AmplifierOutputPower].option,
                                                   SLOT(setAmplifierOutputPowerView(bool)),
                                                   SIGNAL(amplifierOutputPowerViewChanged(bool)));
    m_measurementBoxes[AmpPrr] = box(kMeasurements[AmpPrr].option, SLOT(setAmpRepRateMonitorView(bool)),
                                     SIGNAL(sigAmpRepRateMonitorViewChanged(bool)));
    m_measurementBoxes[PeakOutputPower] = box(kMeasurements[PeakOutputPower].option,
                                              SLOT(setPeakOutputPowerView(bool)),
                                              SIGNAL(peakOutputPowerViewChanged(bool)));
    m_measurementBoxes[LaserRuntime] = box(kMeasurements[LaserRuntime].option, SLOT(setLaserRuntimeView(bool)),
                                           SIGNAL(sigLaserRuntimeViewChanged(bool)));
    m_measurementBoxes[AirInletTemp] = box(kMeasurements[AirInletTemp].option, SLOT(setAirInletTempView(bool)),
                                           SIGNAL(sigAirInletTempViewChanged(bool)));
    m_measurementBoxes[ControllerInputVoltage] = box(kMeasurements[ControllerInputVoltage].option,
                                                     SLOT(setControllerInputVoltageView(bool)),
                                                     SIGNAL(sigControllerInputVoltageViewChanged(bool)));
    m_measurementBoxes[ControllerInputPower] = box(kMeasurements[ControllerInputPower].option,
                                                   SLOT(setControllerInputPowerView(bool)),
                                                   SIGNAL(sigControllerInputPowerViewChanged(bool)));
    m_stretcherInfoBox = box("Pulse stretcher info", SLOT(setPulseStrecherInfoView(bool)),
                             SIGNAL(sigPulseStrecherInfoViewChanged(bool)));
    m_ampPowerBox = box("Amplifier power control", SLOT(setAmpPowerEnableView(bool)),
                        SIGNAL(sigAmpPowerEnableViewChanged(bool)));
    // Options 1 to 11 in the page's order.
    layout->addWidget(m_systemInfoBox);
    // The page lists system output power before amplifier output power, which is not the order of
    // the rows in the status column.
    for (const Measurement m : {SystemOutputPower, OutputPrr, AmplifierOutputPower, AmpPrr, PeakOutputPower,
                                LaserRuntime, AirInletTemp, ControllerInputVoltage, ControllerInputPower})
        layout->addWidget(m_measurementBoxes[m]);
    layout->addWidget(m_stretcherInfoBox);
    layout->addSpacing(25);
    layout->addWidget(typedLabel(tr("Advanced controls:"), "heading"));
    layout->addWidget(m_ampPowerBox);
    layout->addSpacing(25);

    // Two inputs the view keeps on no page: the advanced-timing option and the user text.
    m_advancedTimingBox = box("Advanced timing control", SLOT(setAdvTimingControlEnableView(bool)),
                              SIGNAL(sigAdvTimingControlEnableViewChanged(bool)));
    // Parented to the view although it is in no layout, so it lives as long as the view and is
    // never shown.
    m_advancedTimingBox->setParent(this);
    m_advancedTimingBox->hide();
    m_userText = new LineEdit(this);
    m_userText->setObjectName(QStringLiteral("userText"));
    m_userText->QObject::setProperty("flat", true);
    m_userText->QObject::setProperty("type", QStringLiteral("label"));
    m_userText->setDarkBackground();
    m_userText->enableTimeout(true);
    m_userText->hide();
    // A saved text is relayed as userAreaChanged, even though the edit stays hidden.
    connect(m_userText, SIGNAL(textSaved(QString)), this, SIGNAL(userAreaChanged(QString)));

    // Added after the Ethernet, Watchdog and Clock pages; its title is not translated.
    addControlPage(QStringLiteral("View"), page);
}

void TalvexFS10View::setSystemInfoView(bool view)
{
    m_systemInfo->setVisible(view);
    // setChecked emits toggled only when the state changes. That calls this slot again, which
    // changes nothing more, and sends systemInfoViewChanged, so settings pushed in are also
    // reported out.
    m_systemInfoBox->setChecked(view);
}

void TalvexFS10View::setPulseStrecherInfoView(bool view)
{
    // Same pattern as the system info: the block and its box follow the value, and a change of
    // state is reported out.
    m_stretcherInfo->setVisible(view);
    m_stretcherInfoBox->setChecked(view);
}

void TalvexFS10View::setMeasurementView(Measurement m, bool view)
{
    m_measurementRows[m]->setVisible(view);
    m_measurementBoxes[m]->setChecked(view);
    // After the row and its box, the whole Measurements block is checked again.
    updateMeasurementsVisibility();
}

// Hides the whole Measurements block, heading included, when every row is hidden.
void TalvexFS10View::updateMeasurementsVisibility()
{
    bool any = false;
    for (QWidget* row : m_measurementRows)
        any = any || !row->isHidden();
    m_measurements->setVisible(any);
}

// Each wrapper maps one option onto its Measurement row.
void TalvexFS10View::setAmplifierOutputPowerView(bool view) { setMeasurementView(AmplifierOutputPower, view); }
void TalvexFS10View::setSystemOutputPowerView(bool view) { setMeasurementView(SystemOutputPower, view); }
void TalvexFS10View::setPeakOutputPowerView(bool view) { setMeasurementView(PeakOutputPower, view); }
void TalvexFS10View::setAmpRepRateMonitorView(bool view) { setMeasurementView(AmpPrr, view); }
void TalvexFS10View::setOutRepRateMonitorView(bool view) { setMeasurementView(OutputPrr, view); }
void TalvexFS10View::setLaserRuntimeView(bool view) { setMeasurementView(LaserRuntime, view); }
void TalvexFS10View::setAirInletTempView(bool view) { setMeasurementView(AirInletTemp, view); }
void TalvexFS10View::setControllerInputVoltageView(bool view) { setMeasurementView(ControllerInputVoltage, view); }
void TalvexFS10View::setControllerInputPowerView(bool view) { setMeasurementView(ControllerInputPower, view); }
