#pragma once

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvtypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KVRegister;

// The network settings of the Ethernet-to-serial module (module type 0x81) that some lasers
// carry: IP assignment 0xB5 (1 static, 2 DHCP), host name 0xB6 (20 characters), system IP
// 0xB0, port 0xB4, subnet mask 0xB2, gateway 0xB1 and MAC address 0xB3, polled at low
// priority. The last value read or written is kept. Writes go out only while the port is a
// serial port: over the network they would change the connection the module itself carries.
class EthernetBlock : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 ModuleType = 0x81;

    explicit EthernetBlock(QObject* parent = nullptr);

    // The module's device: its seven registers are created, each read once; those of a former
    // module no longer reach this block. Null detaches.
    void attach(KVDevice* module);
    KVDevice* module() const { return m_module.data(); }
    // The port the module is reached through (writes only over a serial port).
    void setController(KVController* controller) { m_controller = controller; }
    bool writesAllowed() const;
    // The rule for any product's network settings: written only over a serial port.
    static bool writesAllowedOver(const KVController* controller);

    bool staticAddress() const { return m_staticAddress; }
    QString hostname() const { return m_hostname; }
    quint16 systemPort() const { return m_systemPort; }
    // Four bytes each; the MAC address six.
    uchar* systemIp() { return m_systemIp; }
    uchar* subnetIp() { return m_subnetIp; }
    uchar* gatewayIp() { return m_gatewayIp; }
    uchar* macAddress() { return m_macAddress; }

public slots:
    void writeIpAssignment(bool staticAddress);
    void writeHostname(const QString& hostname);
    void writeSystemIp(uchar a, uchar b, uchar c, uchar d);
    void writeSystemPort(ushort port);
    void writeSubnetIp(uchar a, uchar b, uchar c, uchar d);
    void writeGatewayIp(uchar a, uchar b, uchar c, uchar d);

signals:
    void ipAssignmentRead(bool staticAddress);
    void hostnameRead(QString hostname);
    void systemIpRead(uchar a, uchar b, uchar c, uchar d);
    void systemPortRead(ushort port);
    void subnetIpRead(uchar a, uchar b, uchar c, uchar d);
    void gatewayIpRead(uchar a, uchar b, uchar c, uchar d);
    void macAddressRead(uchar a, uchar b, uchar c, uchar d, uchar e, uchar f);

private slots:
    void onIpAssignmentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                            uint index, bool requested);
    void onHostnameRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                        uint index, bool requested);
    void onSystemIpRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                        uint index, bool requested);
    void onSystemPortRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                          uint index, bool requested);
    void onSubnetIpRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                        uint index, bool requested);
    void onGatewayIpRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                         uint index, bool requested);
    void onMacAddressRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                          uint index, bool requested);

private:
    enum Slot { IpAssignment, Hostname, SystemIp, SystemPort, SubnetIp, GatewayIp, MacAddress, Count };
    // Queues the bytes when writes are allowed; false (nothing queued) otherwise.
    bool write(Slot slot, const QByteArray& bytes);
    bool writeAddress(Slot slot, uchar* keep, uchar a, uchar b, uchar c, uchar d);
    static bool readAddress(RegGetStatusTypes status, const QByteArray& data, uchar* keep, int size);

    QPointer<KVDevice> m_module;
    QPointer<KVController> m_controller;
    KVRegister* m_registers[Count] = {};
    bool m_staticAddress = false;
    QString m_hostname;
    quint16 m_systemPort = 0;
    uchar m_systemIp[4] = {};
    uchar m_subnetIp[4] = {};
    uchar m_gatewayIp[4] = {};
    uchar m_macAddress[6] = {};
};
