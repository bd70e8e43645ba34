// UlvaneXPView: the settings pages "View", "Temperature Details", "System settings",
// "Ethernet" and "Clock".
#include "ulvanexpview.h"

#include "button.h"
#include "ethernetrelays.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "pagewidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QVariant>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

using PageWidgets::typedLabel;

namespace {

// Settings-page index whose access setDigitalGateVisible switches with the same flag as the
// digital-gate widgets.
constexpr int kEthernetPage = 4;

} // namespace

QWidget* UlvaneXPView::createViewPage()
{
    m_systemInfoBox = new QCheckBox(tr("System info"));
    m_systemInfoBox->setObjectName(QStringLiteral("systemInfoBox"));
    // The "type" and "flat" dynamic properties are style hints that selectors in a style sheet can
    // match.
    m_systemInfoBox->setProperty("type", QStringLiteral("label"));
    m_systemInfoBox->setProperty("flat", true);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(15);
    layout->addWidget(typedLabel(tr("View"), "heading"));
    layout->addWidget(m_systemInfoBox);
    layout->addSpacing(25);

    // This connection is made before the signal relay, so the panel changes first and the
    // extension is told afterwards.
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &UlvaneXPView::setSystemInfoView);
    connect(m_systemInfoBox, &QCheckBox::toggled, this, &UlvaneXPView::systemInfoViewChanged);
    return page;
}

// Needs m_systemInfo and m_systemInfoBox to exist before it is called. The blocker stops
// setChecked from emitting toggled. Without it, the call would re-enter this slot through the
// connection above and send systemInfoViewChanged back to whoever just reported the state.
void UlvaneXPView::setSystemInfoView(bool view)
{
    m_systemInfo->setVisible(view);
    const QSignalBlocker quiet(m_systemInfoBox);
    m_systemInfoBox->setChecked(view);
}

QWidget* UlvaneXPView::createTemperaturePage()
{
    // The captions and object names are parallel arrays; entry i labels and names readout
    // m_temperatures[i].
    const QString captions[6] = {tr("Pump temperature"),          tr("Cage temperature"),
                                 tr("Gain crystal temperature"),  tr("Bottom Heater temperature"),
                                 tr("Heat sink temperature"),     tr("Seed laser diode temperature")};
    const char* const names[6] = {"pumpTemperature",     "cageTemperature",     "crystalTemperature",
                                  "bottomHeaterTemperature", "heatsinkTemperature", "seedTemperature"};
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        m_temperatures[i] = typedLabel(QStringLiteral("???"), "label");
        m_temperatures[i]->setObjectName(QLatin1String(names[i]));
        grid->addWidget(typedLabel(captions[i], "label"), i, 0);
        grid->addWidget(m_temperatures[i], i, 1, Qt::AlignRight);
    }
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 25);
    layout->setSpacing(10);
    layout->addWidget(typedLabel(tr("Temperatures"), "heading"));
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

namespace {

// Formats with one fixed decimal and a degree sign, so 23.456 becomes "23.5°C" and -3.04 becomes
// "-3.0°C".
QString celsius(double temperature)
{
    return QString::number(temperature, 'f', 1) + QStringLiteral("°C");
}

} // namespace

void UlvaneXPView::setTemperaturePump(double temperature)
{
    // Index 0 is the pump row, matching the first caption in createTemperaturePage.
    m_temperatures[0]->setText(celsius(temperature));
}

void UlvaneXPView::setTemperatureCage(double temperature)
{
    m_temperatures[1]->setText(celsius(temperature));
}

void UlvaneXPView::setTemperatureCrystal(double temperature)
{
    m_temperatures[2]->setText(celsius(temperature));
}

void UlvaneXPView::setTemperatureBottomHeater(double temperature)
{
    m_temperatures[3]->setText(celsius(temperature));
}

void UlvaneXPView::setTemperatureHeatsink(double temperature)
{
    m_temperatures[4]->setText(celsius(temperature));
}

void UlvaneXPView::setTemperatureSeed(double temperature)
{
    m_temperatures[5]->setText(celsius(temperature));
}

// ---- System settings --------------------------------------------------------------------------

QWidget* UlvaneXPView::createSystemSettingsPage()
{
    m_gateSettings = new QWidget;
    m_gateSettings->setObjectName(QStringLiteral("digitalGateSettings"));
    auto* gate = new QGridLayout(m_gateSettings);
    gate->setContentsMargins(25, 0, 25, 0);
    gate->setVerticalSpacing(0);
    gate->setHorizontalSpacing(10);
    // Column 7 takes all extra width, which keeps columns 0 to 6 packed to the left. The heading
    // spans all eight columns.
    gate->setColumnStretch(7, 1);
    m_gateOpenAt0V = new QRadioButton;
    m_gateOpenAt0V->setObjectName(QStringLiteral("gateOpenAt0V"));
    m_gateClosedAt0V = new QRadioButton;
    m_gateClosedAt0V->setObjectName(QStringLiteral("gateClosedAt0V"));
    for (QRadioButton* button : {m_gateOpenAt0V, m_gateClosedAt0V})
        button->setProperty("flat", true);
    gate->addWidget(typedLabel(tr("Digital Gate Logic"), "heading"), 0, 0, 1, 8);
    gate->addItem(new QSpacerItem(25, 10), 1, 0);
    // Each radio button spans rows 1 and 2. Its two rows of text show the AOM state at 0V and at
    // 3.3V, and the second group is the first one inverted.
    gate->addWidget(m_gateOpenAt0V, 1, 1, 2, 1);
    gate->addWidget(typedLabel(QStringLiteral("0V:"), "label"), 1, 2, Qt::AlignRight);
    gate->addWidget(typedLabel(QStringLiteral("3.3V:"), "label"), 2, 2, Qt::AlignRight);
    gate->addWidget(typedLabel(tr("AOM open"), "label"), 1, 3, Qt::AlignLeft);
    gate->addWidget(typedLabel(tr("AOM closed"), "label"), 2, 3, Qt::AlignLeft);
    gate->addItem(new QSpacerItem(25, 10), 1, 4);
    gate->addWidget(m_gateClosedAt0V, 1, 5, 2, 1);
    gate->addWidget(typedLabel(QStringLiteral("0V:"), "label"), 1, 6, Qt::AlignRight);
    gate->addWidget(typedLabel(QStringLiteral("3.3V:"), "label"), 2, 6, Qt::AlignRight);
    gate->addWidget(typedLabel(tr("AOM closed"), "label"), 1, 7, Qt::AlignLeft);
    gate->addWidget(typedLabel(tr("AOM open"), "label"), 2, 7, Qt::AlignLeft);
    // The group is parented to the view, so it is destroyed with the view. Neither button is
    // checked at first, so updateDigitalGateLabels does nothing until a mode is set or clicked.
    m_gateGroup = new QButtonGroup(this);
    m_gateGroup->setExclusive(true);
    m_gateGroup->addButton(m_gateOpenAt0V);
    m_gateGroup->addButton(m_gateClosedAt0V);

    m_cliButton = new Button(tr("Switch to CLI mode"));
    m_cliButton->setObjectName(QStringLiteral("cliButton"));
    m_cliButton->setSize(Button::Small);
    m_cliButton->setColor(Button::DarkGrey);
    m_cliButton->setFixedWidth(120);
    auto* cli = new QGridLayout;
    cli->setContentsMargins(25, 0, 25, 0);
    cli->setVerticalSpacing(0);
    cli->setHorizontalSpacing(10);
    cli->addWidget(typedLabel(tr("Command Line Interface"), "heading"), 0, 0, Qt::AlignLeft);
    cli->addWidget(m_cliButton, 1, 0, Qt::AlignLeft);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 25);
    layout->setSpacing(10);
    layout->addWidget(m_gateSettings);
    layout->addLayout(cli);
    layout->addStretch();

    // QOverload chooses the QAbstractButton* overload of buttonClicked. The signal fires only on
    // user clicks, not on setChecked calls from setDigitalGate, so a state reported by the device
    // is not sent back.
    connect(m_gateGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &UlvaneXPView::newDigitalGateSelected);
    connect(m_cliButton, &QPushButton::clicked, this, &UlvaneXPView::switchToCLIRequest);
    return page;
}

void UlvaneXPView::setDigitalGate(int index)
{
    // For an index other than 0 or 1 nothing is checked here, and the labels keep whatever the
    // last valid mode produced.
    if (index == 0)
        m_gateOpenAt0V->setChecked(true);
    else if (index == 1)
        m_gateClosedAt0V->setChecked(true);
    updateDigitalGateLabels();
}

void UlvaneXPView::newDigitalGateSelected(QAbstractButton* button)
{
    if (button == m_gateOpenAt0V)
        emit digitalGateModeChanged(0);
    else if (button == m_gateClosedAt0V)
        emit digitalGateModeChanged(1);
    updateDigitalGateLabels();
}

// Returns early while neither radio is checked, so the status column keeps its initial text. When
// open-at-0V is checked, it shows "0V: AOM open" over "3.3V: AOM closed"; otherwise the two states
// are swapped.
void UlvaneXPView::updateDigitalGateLabels()
{
    const bool openAt0V = m_gateOpenAt0V->isChecked();
    if (!openAt0V && !m_gateClosedAt0V->isChecked())
        return;
    m_gateLead->setText(QStringLiteral("    "));
    m_gateCaption1->setText(QStringLiteral("0V:"));
    m_gateCaption2->setText(QStringLiteral("3.3V:"));
    m_gateAom1->setText(openAt0V ? tr("AOM open") : tr("AOM Closed"));
    m_gateAom2->setText(openAt0V ? tr("AOM closed") : tr("AOM Open"));
}

// The settings widget, the status-column display and access to settings page kEthernetPage all
// follow one flag.
void UlvaneXPView::setDigitalGateVisible(bool visible)
{
    m_gateSettings->setVisible(visible);
    m_gateDisplay->setVisible(visible);
    setSettingsPageAccess(kEthernetPage, visible);
}

// Shows a modal warning and blocks until it is answered. Only Ok emits cliEnableRequest; Cancel or
// closing the dialog emits nothing.
void UlvaneXPView::switchToCLIRequest(bool)
{
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, tr("Attention"),
        tr("Switching to Command Line Interface (CLI) will result\nin this program loosing connection to the "
           "Laser.\nPress \u2018OK\u2019 to switch to CLI mode."),
        QMessageBox::Cancel | QMessageBox::Ok);
    if (answer == QMessageBox::Ok)
        emit cliEnableRequest();
}

// ---- Ethernet and clock -----------------------------------------------------------------------

void UlvaneXPView::createEthernetAndClockPages()
{
    m_ethernetPage = new LaserEthernetPage;
    // The page's edits are routed to the six new* slots passed here, which in turn emit the public
    // ethernet signals.
    EthernetRelays::connectPage(m_ethernetPage, this, &UlvaneXPView::newIPAssignmentType, &UlvaneXPView::newHostnameValue,
                                &UlvaneXPView::newSystemIpValue, &UlvaneXPView::newSystemPortValue,
                                &UlvaneXPView::newSubnetIpValue, &UlvaneXPView::newGatewayIpValue);
    addControlPage(tr("Ethernet"), m_ethernetPage);

    m_clockPage = new LaserClockPage;
    // Relays the page's signal unchanged as the view's own clockButtonClicked.
    connect(m_clockPage, &LaserClockPage::clockButtonClicked, this, &UlvaneXPView::clockButtonClicked);
    addControlPage(tr("Clock"), m_clockPage);
}

void UlvaneXPView::newIPAssignmentType(int index)
{
    // Index 0 means Static and any other index means DHCP; for example, index 1 gives DHCP.
    emit ethernetSystemIPAssignmentChanged(index == 0 ? Static : DHCP);
}

void UlvaneXPView::newHostnameValue(QString text)
{
    emit ethernetSystemHostnameChanged(text);
}

void UlvaneXPView::newSystemIpValue(QString text)
{
    // Hands the text and the signal to emit to EthernetRelays::address. The subnet and gateway
    // slots below do the same with their own signals.
    EthernetRelays::address(this, &UlvaneXPView::ethernetSystemIpChanged, text);
}

void UlvaneXPView::newSubnetIpValue(QString text)
{
    EthernetRelays::address(this, &UlvaneXPView::ethernetSubnetIpChanged, text);
}

void UlvaneXPView::newGatewayIpValue(QString text)
{
    EthernetRelays::address(this, &UlvaneXPView::ethernetGatewayIpChanged, text);
}

void UlvaneXPView::newSystemPortValue(double value)
{
    // The page supplies the port as a double, while the signal carries a ushort; the value and the
    // signal go to EthernetRelays::port.
    EthernetRelays::port(this, &UlvaneXPView::ethernetSystemPortChanged, value);
}

void UlvaneXPView::setEthernetIPAssignment(UlvaneXPView::DHCPState state)
{
    // Translates between the view's enum and the page's own; any state other than DHCP selects a
    // static address.
    m_ethernetPage->setIPAssignment(state == DHCP ? LaserEthernetPage::DHCPAddress : LaserEthernetPage::StaticAddress);
}

void UlvaneXPView::setEthernetHostname(QString hostname)
{
    m_ethernetPage->setHostname(hostname);
}

void UlvaneXPView::setEthernetSystemIp(uchar* values)
{
    // Reads values[0] to values[3] and passes them in array order, so the pointer must address at
    // least four bytes.
    m_ethernetPage->setSystemIp(values[0], values[1], values[2], values[3]);
}

void UlvaneXPView::setEthernetSubnetIp(uchar* values)
{
    m_ethernetPage->setSubnetIp(values[0], values[1], values[2], values[3]);
}

void UlvaneXPView::setEthernetGatewayIp(uchar* values)
{
    m_ethernetPage->setGatewayIp(values[0], values[1], values[2], values[3]);
}

void UlvaneXPView::setEthernetSystemPort(ushort value)
{
    m_ethernetPage->setSystemPort(value);
}

void UlvaneXPView::setEthernetMacAddress(uchar* values)
{
    // Reads six bytes, values[0] to values[5], in array order.
    m_ethernetPage->setMacAddress(values[0], values[1], values[2], values[3], values[4], values[5]);
}

void UlvaneXPView::setEthernetSettingsReadOnly(bool readOnly)
{
    m_ethernetPage->setSettingsReadOnly(readOnly);
}

void UlvaneXPView::setDate(uchar day, uchar month, uchar year)
{
    // Forwarded unchanged; the year arrives as a single byte, as the device reports it.
    m_clockPage->setDate(day, month, year);
}

void UlvaneXPView::setTime(uchar hour, uchar min, uchar sec)
{
    m_clockPage->setTime(hour, min, sec);
}

void UlvaneXPView::setWatchdog(int)
{
}

void UlvaneXPView::setWatchdogTimeout(int)
{
}
