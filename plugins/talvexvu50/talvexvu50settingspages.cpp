// The VU-50 panel's "Ethernet", "Watchdog" and "Clock" settings pages and its "Synchronisation"
// tab. Values arrive through the slots without echo; a saved field leaves as a signal. Input
// that does not fit the device's byte or word is refused: the field is marked invalid and
// nothing is sent, so 300 never reaches the device as 44.
#include "talvexvu50view.h"

#include "addressfield.h"
#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "ethernetrelays.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "pagewidgets.h"
#include "synchronisationtab.h"

#include <QVariant>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

using PageWidgets::typedLabel;

QString addressText(const uchar* values)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(values[0], 3, 10, QLatin1Char('0'))
        .arg(values[1], 3, 10, QLatin1Char('0'))
        .arg(values[2], 3, 10, QLatin1Char('0'))
        .arg(values[3], 3, 10, QLatin1Char('0'));
}

} // namespace

// --- Ethernet -------------------------------------------------------------------------------

void TalvexVU50View::createEthernetPage()
{
    m_ipAssignmentCombo = new ComboBox();
    m_ipAssignmentCombo->setObjectName(QStringLiteral("ipAssignmentCombo"));
    m_ipAssignmentCombo->addItem(tr("Static"));
    m_ipAssignmentCombo->addItem(tr("DHCP"));
    // The combo's item order is the mapping to DHCPState: setEthernetIPAssignment selects the item
    // by int(state), and newIPAssignmentType turns index 0 into Static and any other index into
    // DHCP, so items and enum values must stay in the same order.
    connect(m_ipAssignmentCombo, &ComboBox::currentIndexChanged, this, &TalvexVU50View::newIPAssignmentType);

    // Shared setup for the four text fields; each one gets a dark background, a time-out and right
    // alignment before its own address rule is applied below.
    auto textField = [](const char* name) {
        auto* field = new LineEdit();
        field->setObjectName(QString::fromLatin1(name));
        field->setDarkBackground();
        field->enableTimeout(true);
        field->setAlignment(Qt::AlignRight);
        return field;
    };
    m_hostnameEdit = textField("hostnameEdit");
    m_systemIpEdit = textField("systemIpEdit");
    m_subnetEdit = textField("subnetEdit");
    m_gatewayEdit = textField("gatewayEdit");
    // The hostname takes the host-name rule and the three address fields take the IPv4 rule; the
    // port field gets the port rule separately because it is a LineEditNumber rather than a
    // LineEdit.
    AddressField::apply(m_hostnameEdit, AddressField::HostName);
    for (LineEdit* address : {m_systemIpEdit, m_subnetEdit, m_gatewayEdit})
        AddressField::apply(address, AddressField::Ipv4);
    m_systemPortEdit = new LineEditNumber();
    m_systemPortEdit->setObjectName(QStringLiteral("systemPortEdit"));
    m_systemPortEdit->setDarkBackground();
    m_systemPortEdit->enableTimeout(true);
    AddressField::apply(m_systemPortEdit, AddressField::Port);
    m_macAddressLabel = new QLabel();
    m_macAddressLabel->setObjectName(QStringLiteral("macAddressLabel"));
    m_macAddressLabel->setTextFormat(Qt::PlainText);

    // Only saved text leaves the fields: every edit is forwarded through textSaved or numberSaved,
    // so setting a field from the device in the setters below sends nothing back.
    connect(m_hostnameEdit, &LineEdit::textSaved, this, &TalvexVU50View::newHostnameValue);
    connect(m_systemIpEdit, &LineEdit::textSaved, this, &TalvexVU50View::newSystemIpValue);
    connect(m_subnetEdit, &LineEdit::textSaved, this, &TalvexVU50View::newSubnetIpValue);
    connect(m_gatewayEdit, &LineEdit::textSaved, this, &TalvexVU50View::newGatewayIpValue);
    connect(m_systemPortEdit, &LineEditNumber::numberSaved, this, &TalvexVU50View::newSystemPortValue);

    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    // The array's order is the on-screen row order, top to bottom; each entry pairs a caption with
    // the widget shown to its right.
    const std::pair<QString, QWidget*> rows[] = {
        {tr("Static or DHCP assigned IP"), m_ipAssignmentCombo}, {tr("Hostname"), m_hostnameEdit},
        {tr("System IP address"), m_systemIpEdit},                 {tr("System port"), m_systemPortEdit},
        {tr("Subnet"), m_subnetEdit},                               {tr("Gateway"), m_gatewayEdit},
        {tr("MAC address"), m_macAddressLabel}};
    int row = 0;
    for (const auto& entry : rows) {
        // Every row widget, the MAC label included, is given the "label" type property so it is
        // styled like the captions beside it.
        entry.second->setProperty("type", QStringLiteral("label"));
        grid->addWidget(typedLabel(entry.first, "label"), row, 0);
        // Captions go in column 0 and widgets in column 1, aligned right, with one grid row per
        // array entry.
        grid->addWidget(entry.second, row, 1, Qt::AlignRight);
        ++row;
    }

    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(25, 0, 25, 25);
    layout->setSpacing(10);
    layout->addWidget(typedLabel(tr("Ethernet"), "heading"));
    layout->addLayout(grid);
    layout->addStretch();
    addControlPage(tr("Ethernet"), page);
}

void TalvexVU50View::setEthernetIPAssignment(TalvexVU50View::DHCPState state)
{
    m_ipAssignmentCombo->setCurrentIndex(int(state));
    // Only the three address fields depend on the mode: under DHCP they are read-only, and in
    // Static mode they stay read-only while the whole page is locked; the hostname and the port
    // are not touched here.
    const bool dhcp = state == DHCP;
    for (LineEdit* address : {m_systemIpEdit, m_subnetEdit, m_gatewayEdit})
        address->setReadOnly(dhcp || m_ethernetReadOnly);
}

void TalvexVU50View::setEthernetHostname(QString hostname)
{
    m_hostnameEdit->setText(hostname);
}

void TalvexVU50View::setEthernetSystemIp(uchar* values)
{
    m_systemIpEdit->setText(addressText(values));
}

void TalvexVU50View::setEthernetSystemPort(ushort value)
{
    // The port is shown through the number field's own setter instead of as text, so the field
    // keeps a numeric value that it can save back through numberSaved.
    m_systemPortEdit->setNumber(value, 0);
}

void TalvexVU50View::setEthernetSubnetIp(uchar* values)
{
    m_subnetEdit->setText(addressText(values));
}

void TalvexVU50View::setEthernetGatewayIp(uchar* values)
{
    m_gatewayEdit->setText(addressText(values));
}

void TalvexVU50View::setEthernetMacAddress(uchar* values)
{
    QStringList parts;
    // Each of the six bytes becomes two lower-case hex digits, and the joined text is upper-cased
    // afterwards, so 0x0a, 0x1b reads "0A:1B".
    for (int i = 0; i < 6; ++i)
        parts << QStringLiteral("%1").arg(values[i], 2, 16, QLatin1Char('0'));
    m_macAddressLabel->setText(parts.join(QLatin1Char(':')).toUpper());
}

void TalvexVU50View::setEthernetSettingsReadOnly(bool readOnly)
{
    // The flag is stored so that a later setEthernetIPAssignment in Static mode keeps the address
    // fields read-only while the page is locked.
    m_ethernetReadOnly = readOnly;
    LaserEthernetPage::setNetworkFieldsReadOnly(
        m_ipAssignmentCombo, {m_hostnameEdit, m_systemIpEdit, m_systemPortEdit, m_subnetEdit, m_gatewayEdit}, readOnly);
}

void TalvexVU50View::newIPAssignmentType(int index)
{
    emit ethernetSystemIPAssignmentChanged(index == 0 ? Static : DHCP);
}

void TalvexVU50View::newHostnameValue(QString text)
{
    emit ethernetSystemHostnameChanged(text);
}

void TalvexVU50View::newSystemIpValue(QString text)
{
    // The saved text is passed to the relay together with the signal to emit; the relay decides
    // whether the text goes out, so this slot never emits ethernetSystemIpChanged itself.
    EthernetRelays::address(this, &TalvexVU50View::ethernetSystemIpChanged, text);
}

void TalvexVU50View::newSubnetIpValue(QString text)
{
    EthernetRelays::address(this, &TalvexVU50View::ethernetSubnetIpChanged, text);
}

void TalvexVU50View::newGatewayIpValue(QString text)
{
    EthernetRelays::address(this, &TalvexVU50View::ethernetGatewayIpChanged, text);
}

void TalvexVU50View::newSystemPortValue(double value)
{
    // The port arrives as a double from the number field, and the relay decides whether it goes
    // out through ethernetSystemPortChanged.
    EthernetRelays::port(this, &TalvexVU50View::ethernetSystemPortChanged, value);
}

// --- Watchdog -------------------------------------------------------------------------------

void TalvexVU50View::createWatchdogPage()
{
    // The plug-ins' common page in the main-laser look: a time-out the device's byte cannot hold
    // is refused by the field's check, and the field shows the whole seconds sent.
    m_watchdogPage = new LaserWatchdogPage(LaserWatchdogPage::Variant::MainLaser);
    // The object names let the chooser and the time-out field be found by name, for example by
    // style sheets or by searches for a child widget.
    m_watchdogPage->watchdogChooser()->setObjectName(QStringLiteral("watchdogCombo"));
    m_watchdogPage->timeoutEdit()->setObjectName(QStringLiteral("watchdogTimeoutEdit"));
    // Both of the page's signals are forwarded without change, so the view adds no checks of its
    // own on top of the page.
    connect(m_watchdogPage, &LaserWatchdogPage::watchdogChanged, this, &TalvexVU50View::watchdogChanged);
    connect(m_watchdogPage, &LaserWatchdogPage::watchdogTimeoutChanged, this,
            &TalvexVU50View::watchdogTimeoutChanged);
    addControlPage(tr("Watchdog"), m_watchdogPage);
}

void TalvexVU50View::setWatchdog(int index)
{
    m_watchdogPage->setWatchdog(index);
}

void TalvexVU50View::setWatchdogTimeout(int timeout)
{
    // The value goes to the page, which fills its own field; nothing is emitted back to the
    // device.
    m_watchdogPage->setWatchdogTimeout(timeout);
}

void TalvexVU50View::newWatchdogTimeoutValue(double value)
{
    // The page's field reaches the page itself; this slot confirms as the field does.
    m_watchdogPage->confirmTimeout(value);
}

// --- Clock ----------------------------------------------------------------------------------

void TalvexVU50View::createClockPage()
{
    // The clock fields only display values: they are read-only and flat, and the only way to
    // change the device clock is the Set button.
    auto clockField = [](const char* name) {
        auto* field = new LineEdit();
        field->setObjectName(QString::fromLatin1(name));
        field->setProperty("type", QStringLiteral("label"));
        field->setProperty("flat", true);
        field->setDarkBackground();
        field->setReadOnly(true);
        field->setAlignment(Qt::AlignRight);
        return field;
    };
    m_dateEdit = clockField("dateEdit");
    m_timeEdit = clockField("timeEdit");
    auto* setButton = new Button(tr("Set"));
    setButton->setObjectName(QStringLiteral("clockSetButton"));
    setButton->setProperty("type", QStringLiteral("label"));
    setButton->setSize(Button::Small);
    // The click is forwarded as clockButtonClicked; this page reads no computer time itself.
    connect(setButton, &QPushButton::clicked, this, &TalvexVU50View::clockButtonClicked);

    auto* page = new QWidget();
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(25, 0, 25, 0);
    // The heading spans both grid columns; below it the captions are in column 0 and the fields or
    // the button in column 1.
    grid->addWidget(typedLabel(tr("Clock"), "heading"), 0, 0, 1, 2);
    grid->addWidget(typedLabel(tr("Date"), "label"), 1, 0);
    grid->addWidget(m_dateEdit, 1, 1, Qt::AlignRight);
    grid->addWidget(typedLabel(tr("Time"), "label"), 2, 0);
    grid->addWidget(m_timeEdit, 2, 1, Qt::AlignRight);
    grid->addWidget(typedLabel(tr("Set to computer clock"), "label"), 3, 0);
    grid->addWidget(setButton, 3, 1, Qt::AlignRight);
    addControlPage(tr("Clock"), page);
}

void TalvexVU50View::setDate(uchar day, uchar month, uchar year)
{
    // Formatting of the three bytes is left to the shared clock page, so this panel shows dates
    // the same way as the other laser pages.
    m_dateEdit->setText(LaserClockPage::formatDate(day, month, year));
}

void TalvexVU50View::setTime(uchar hour, uchar min, uchar sec)
{
    m_timeEdit->setText(LaserClockPage::formatTime(hour, min, sec));
}

// --- Synchronisation ------------------------------------------------------------------------

void TalvexVU50View::createSynchronisationTab(int index, QTabWidget* tabs)
{
    m_synchronisationTab = new SynchronisationTab();
    // The three delay signals of the tab are forwarded without change; the tab's own fields decide
    // when a value has been saved.
    connect(m_synchronisationTab, &SynchronisationTab::nimDelay1Changed, this, &TalvexVU50View::nimDelay1Changed);
    connect(m_synchronisationTab, &SynchronisationTab::nimDelay2Changed, this, &TalvexVU50View::nimDelay2Changed);
    connect(m_synchronisationTab, &SynchronisationTab::syncDelayChanged, this, &TalvexVU50View::syncDelayChanged);
    // The tab title is not passed through tr(), so it stays "Synchronisation" in every language.
    tabs->insertTab(index, m_synchronisationTab, QStringLiteral("Synchronisation"));
}

// These setters hand device values, ranges and step lists to the tab; none of them emits a change
// back.
void TalvexVU50View::setNimDelay1(double value) { m_synchronisationTab->setNimDelay1(value); }
void TalvexVU50View::setNimDelay2(double value) { m_synchronisationTab->setNimDelay2(value); }
void TalvexVU50View::setSyncDelay(double value) { m_synchronisationTab->setSyncDelay(value); }
void TalvexVU50View::setNimDelayRange1(double min, double max) { m_synchronisationTab->setNimDelayRange1(min, max); }
void TalvexVU50View::setNimDelayRange2(double min, double max) { m_synchronisationTab->setNimDelayRange2(min, max); }
void TalvexVU50View::setNimDelaySteps(QList<double> list) { m_synchronisationTab->setNimDelaySteps(list); }
void TalvexVU50View::setSyncDelayRange(double min, double max) { m_synchronisationTab->setSyncDelayRange(min, max); }
void TalvexVU50View::setSyncDelaySteps(QList<double> list) { m_synchronisationTab->setSyncDelaySteps(list); }
