/*
 * Lays out the laser's Ethernet page as a two-column grid of captions and value widgets under a
 * heading, and turns the device's address bytes into the dotted and colon-separated text the
 * fields show. The setters only write text, so device values arrive without any check or signal.
 * The read-only state kept in m_settingsReadOnly is consulted by setControlsEnabled and
 * setIPAssignment, so a lock-out change or a DHCP switch keeps the combo disabled and the address
 * fields read-only while the settings are locked. setNetworkFieldsReadOnly is static, so other
 * views can lock their fields with the same tool tip.
 */
#include "laserethernetpage.h"

#include "pagewidgets.h"

#include "addressfield.h"
#include "comboboxng.h"
#include "lineedit.h"
#include "lineeditnumber.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// The shared look of every text field: right-aligned, dark, with the edit time-out on. The MAC
// label is not a field and skips this.
void styleField(LineEdit* field, const QString& name)
{
    field->setObjectName(name);
    field->QObject::setProperty("type", QStringLiteral("label"));
    field->setDarkBackground();
    field->setAlignment(Qt::AlignRight);
    field->enableTimeout(true);
}

} // namespace

LaserEthernetPage::LaserEthernetPage(QWidget* parent)
    : QWidget(parent)
{
    m_ipAssignment = new ComboBoxNG;
    m_ipAssignment->setObjectName(QStringLiteral("ipAssignmentCombo"));
    m_ipAssignment->setProperty("type", QStringLiteral("label"));
    m_ipAssignment->addItem(tr("Static"));
    m_ipAssignment->addItem(tr("DHCP"));

    m_hostname = new LineEdit;
    styleField(m_hostname, QStringLiteral("hostnameEdit"));
    // The host name is a plain LineEdit given the host-name check; the port further down is a
    // LineEditNumber given the port check.
    AddressField::apply(m_hostname, AddressField::HostName);
    m_systemIp = addressField(QStringLiteral("systemIpEdit"));
    m_systemPort = new LineEditNumber;
    styleField(m_systemPort, QStringLiteral("systemPortEdit"));
    AddressField::apply(m_systemPort, AddressField::Port);
    m_subnetIp = addressField(QStringLiteral("subnetIpEdit"));
    m_gatewayIp = addressField(QStringLiteral("gatewayIpEdit"));

    // The module's own text: never taken for markup.
    m_macAddress = PageWidgets::typedLabel(QString(), "label");
    m_macAddress->setObjectName(QStringLiteral("macAddressLabel"));
    m_macAddress->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(25, 0, 0, 0);
    // One entry per row in display order; the index becomes the grid row, so reordering this list
    // reorders the page.
    const QList<QPair<QString, QWidget*>> rows = {
        {tr("Static or DHCP assigned IP"), m_ipAssignment},
        {tr("Hostname"), m_hostname},
        {tr("System IP address"), m_systemIp},
        {tr("System port"), m_systemPort},
        {tr("Subnet"), m_subnetIp},
        {tr("Gateway"), m_gatewayIp},
        {tr("MAC address"), m_macAddress},
    };
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(PageWidgets::typedLabel(rows.at(row).first, "label"), row, 0);
        // Values sit right-aligned in column 1, so they line up whatever the caption widths.
        grid->addWidget(rows.at(row).second, row, 1, Qt::AlignRight);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 0, 25, 0);
    layout->setSpacing(10);
    layout->addWidget(PageWidgets::typedLabel(tr("Ethernet"), "heading"));
    layout->addLayout(grid);
    layout->addStretch();
}

LaserEthernetPage::~LaserEthernetPage() = default;

LineEdit* LaserEthernetPage::addressField(const QString& name)
{
    auto* field = new LineEdit;
    styleField(field, name);
    AddressField::apply(field, AddressField::Ipv4);
    return field;
}

QString LaserEthernetPage::formatAddress(uchar val1, uchar val2, uchar val3, uchar val4)
{
    QStringList groups;
    for (const uchar value : {val1, val2, val3, val4})
        groups << QStringLiteral("%1").arg(int(value), 3, 10, QLatin1Char('0'));
    return groups.join(QLatin1Char('.'));
}

QString LaserEthernetPage::formatMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5,
                                            uchar val6)
{
    QStringList groups;
    for (const uchar value : {val1, val2, val3, val4, val5, val6})
        groups << QStringLiteral("%1").arg(int(value), 2, 16, QLatin1Char('0'));
    return groups.join(QLatin1Char(':')).toUpper();
}

void LaserEthernetPage::setControlsEnabled(bool enabled)
{
    // The text fields follow enabled alone, because read-only settings are held by setReadOnly,
    // which enabling does not touch.
    m_ipAssignment->setEnabled(enabled && !m_settingsReadOnly);
    // The cast gives the braced list one element type; LineEditNumber derives from LineEdit, as
    // styleField's use of it shows.
    for (LineEdit* field : {m_hostname, m_systemIp, static_cast<LineEdit*>(m_systemPort), m_subnetIp, m_gatewayIp})
        field->setEnabled(enabled);
}

void LaserEthernetPage::setIPAssignment(int state)
{
    // Any state other than StaticAddress counts as DHCP: 0 selects Static, while 1 or 7 select
    // DHCP.
    const int index = state == StaticAddress ? StaticAddress : DHCPAddress;
    m_ipAssignment->setCurrentIndexWithoutEmits(index);
    const bool dhcp = index == DHCPAddress;
    // The host name and port stay editable under DHCP; only the three address fields lock.
    for (LineEdit* field : {m_systemIp, m_subnetIp, m_gatewayIp})
        field->setReadOnly(dhcp || m_settingsReadOnly);
}

void LaserEthernetPage::setHostname(QString hostname)
{
    m_hostname->setText(hostname);
}

void LaserEthernetPage::setSystemIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_systemIp->setText(formatAddress(val1, val2, val3, val4));
}

void LaserEthernetPage::setSystemPort(ushort value)
{
    m_systemPort->setNumber(value, 0, false);
}

void LaserEthernetPage::setSubnetIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_subnetIp->setText(formatAddress(val1, val2, val3, val4));
}

void LaserEthernetPage::setGatewayIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_gatewayIp->setText(formatAddress(val1, val2, val3, val4));
}

void LaserEthernetPage::setMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5, uchar val6)
{
    m_macAddress->setText(formatMacAddress(val1, val2, val3, val4, val5, val6));
}

QString LaserEthernetPage::serialOnlyReason()
{
    return tr("Network settings can be changed over a serial connection only");
}

void LaserEthernetPage::setNetworkFieldsReadOnly(QWidget* assignment, const QList<QLineEdit*>& fields, bool readOnly)
{
    // The lambda holds the reason by reference and is only called before this function returns.
    const QString reason = serialOnlyReason();
    // Only the reason given here is taken back; any other tool tip stays.
    const auto explain = [readOnly, &reason](QWidget* widget) {
        if (readOnly)
            widget->setToolTip(reason);
        else if (widget->toolTip() == reason)
            widget->setToolTip(QString());
    };
    // A null assignment is allowed for views that have no chooser.
    if (assignment) {
        assignment->setEnabled(!readOnly);
        explain(assignment);
    }
    for (QLineEdit* field : fields) {
        field->setReadOnly(readOnly);
        explain(field);
    }
}

void LaserEthernetPage::setSettingsReadOnly(bool readOnly)
{
    // Stored first, so that later setIPAssignment and setControlsEnabled calls keep the lock.
    m_settingsReadOnly = readOnly;
    // The MAC label is not in the list and keeps its state.
    setNetworkFieldsReadOnly(m_ipAssignment, {m_hostname, m_systemIp, m_systemPort, m_subnetIp, m_gatewayIp},
                             readOnly);
}
