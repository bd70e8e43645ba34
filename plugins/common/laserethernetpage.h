#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class ComboBoxNG;
class LineEdit;
class LineEditNumber;
class QLabel;
class QLineEdit;

// The "Ethernet" settings page of a laser's network module: address assignment, host name,
// system address and port, subnet mask, gateway and the read-only MAC address.
//
// The page only shows: values from the device are set without any signal, and what the user picks
// or confirms leaves through the widgets' own signals, which EthernetRelays::connectPage wires to
// the view's slots. The fields are the shared address fields (AddressField): an entry that does
// not fit (an address that is not four numbers from 0 to 255, a port outside 0..65535, an empty
// host name) is refused by the field, marked with its reason, and not saved; once the field is
// left or shown again it shows the device's value again.
class LaserEthernetPage : public QWidget
{
    Q_OBJECT

public:
    // How the module gets its address; the value is the combo index.
    enum IPAssignment { StaticAddress = 0, DHCPAddress = 1 };

    explicit LaserEthernetPage(QWidget* parent = nullptr);
    ~LaserEthernetPage() override;

    ComboBoxNG* ipAssignmentCombo() const { return m_ipAssignment; }
    LineEdit* hostnameEdit() const { return m_hostname; }
    LineEdit* systemIpEdit() const { return m_systemIp; }
    LineEditNumber* systemPortEdit() const { return m_systemPort; }
    LineEdit* subnetIpEdit() const { return m_subnetIp; }
    LineEdit* gatewayIpEdit() const { return m_gatewayIp; }
    QLabel* macAddressLabel() const { return m_macAddress; }

    // Four bytes as "192.168.001.010".
    static QString formatAddress(uchar val1, uchar val2, uchar val3, uchar val4);
    // Six bytes as "00:1A:2B:3C:4D:5E".
    static QString formatMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5, uchar val6);
    // The lock-out of a running procedure: the combo and the five text fields. The combo stays
    // disabled while the settings are read-only.
    void setControlsEnabled(bool enabled);

    // Why a laser's network settings are read-only: they are written over a serial port only.
    static QString serialOnlyReason();
    // Makes the network-settings fields read-only and the assignment chooser (when there is one)
    // disabled, each saying why in its tool tip; or editable and enabled again, without that tool
    // tip. The one place every product view sets its network settings read-only.
    static void setNetworkFieldsReadOnly(QWidget* assignment, const QList<QLineEdit*>& fields, bool readOnly);

public slots:
    // Selects the entry without a signal; DHCP makes the three address fields read-only, as do
    // read-only settings whatever the entry.
    void setIPAssignment(int state);
    void setHostname(QString hostname);
    void setSystemIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void setSystemPort(ushort value);
    void setSubnetIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void setGatewayIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void setMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5, uchar val6);
    // Disables the combo and makes the five text fields read-only, saying why (or the reverse).
    void setSettingsReadOnly(bool readOnly);

private:
    LineEdit* addressField(const QString& name);

    ComboBoxNG* m_ipAssignment = nullptr;
    LineEdit* m_hostname = nullptr;
    LineEdit* m_systemIp = nullptr;
    LineEditNumber* m_systemPort = nullptr;
    LineEdit* m_subnetIp = nullptr;
    LineEdit* m_gatewayIp = nullptr;
    QLabel* m_macAddress = nullptr;
    bool m_settingsReadOnly = false;
};
