/*
 * Reads and writes the network settings of one Ethernet module through seven registers. attach
 * creates one register for each row of kRegisters, wires its reads to the slot named in that row
 * and requests one read. Each read slot checks the reply with TalvexExtKit::usable, keeps the
 * value and emits it. Every write goes through write(), which queues the bytes only over a serial
 * port and only when the slot has a register. The kept value changes only once a write was queued,
 * so the getters hold the last value read or accepted for writing.
 */
#include "ethernetblock.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "talvexextkit.h"

namespace {

// One register id and the name of the slot its reads reach; createRegister takes the slot by that
// name, so a misspelt name only fails when the connection is made.
struct RegisterRow
{
    quint8 id;
    const char* slot;
};

// By EthernetBlock's slot order.
const RegisterRow kRegisters[] = {
    {0xB5, "onIpAssignmentRead"}, {0xB6, "onHostnameRead"}, {0xB0, "onSystemIpRead"}, {0xB4, "onSystemPortRead"},
    {0xB2, "onSubnetIpRead"},     {0xB1, "onGatewayIpRead"}, {0xB3, "onMacAddressRead"},
};

// Longest host name sent and kept: a 25-character name is written and stored as its first 20
// characters.
constexpr int HostnameLength = 20;

} // namespace

EthernetBlock::EthernetBlock(QObject* parent)
    : QObject(parent)
{
}

void EthernetBlock::attach(KVDevice* module)
{
    // Attaching the same module again returns here, so the registers are not created anew and no
    // read is requested again.
    if (module == m_module.data())
        return;
    // Former registers stop reaching this block, so a late reply from the old module cannot
    // overwrite values of the new one; the registers themselves are not deleted here.
    for (KVRegister*& reg : m_registers) {
        if (reg)
            disconnect(reg, nullptr, this, nullptr);
        reg = nullptr;
    }
    m_module = module;
    // Only the host name is cleared; the kept addresses and port show the former module's values
    // until the new reads arrive.
    m_hostname.clear();
    if (!module)
        return;
    // Row i of kRegisters fills m_registers[i], so the rows must follow the Slot enum: row 0 is
    // IpAssignment, row 6 MacAddress. A register that comes back null leaves its slot null, and
    // write() refuses that slot.
    for (int i = 0; i < Count; ++i) {
        m_registers[i] = TalvexExtKit::createRegister(this, module, kRegisters[i].id, PriorityLow, kRegisters[i].slot);
        if (m_registers[i])
            m_registers[i]->setReadRequest();
    }
}

bool EthernetBlock::writesAllowed() const
{
    return writesAllowedOver(m_controller);
}

bool EthernetBlock::writesAllowedOver(const KVController* controller)
{
    // A null controller blocks writes; m_controller is a QPointer, so a deleted controller also
    // reads as null here.
    return controller && controller->isSerialPort();
}

bool EthernetBlock::write(Slot slot, const QByteArray& bytes)
{
    // Returns false with nothing queued and no kept value changed.
    if (!writesAllowed() || !m_registers[slot])
        return false;
    TalvexExtKit::queueWrite(m_registers[slot], bytes);
    return true;
}

void EthernetBlock::writeIpAssignment(bool staticAddress)
{
    QByteArray bytes;
    // One byte at offset 0: 1 for a static address, 2 for DHCP.
    KVHandler::SetInt8(bytes, staticAddress ? 1 : 2, 0);
    if (write(IpAssignment, bytes))
        m_staticAddress = staticAddress;
}

void EthernetBlock::writeHostname(const QString& hostname)
{
    QByteArray bytes;
    KVHandler::SetAsciiString(bytes, hostname.left(HostnameLength), true, 0, HostnameLength);
    if (write(Hostname, bytes))
        m_hostname = hostname.left(HostnameLength);
}

// keep must hold four bytes; it is only overwritten once the write was queued.
bool EthernetBlock::writeAddress(Slot slot, uchar* keep, uchar a, uchar b, uchar c, uchar d)
{
    const uchar bytes[4] = {a, b, c, d};
    if (!write(slot, QByteArray(reinterpret_cast<const char*>(bytes), 4)))
        return false;
    std::copy(bytes, bytes + 4, keep);
    return true;
}

void EthernetBlock::writeSystemIp(uchar a, uchar b, uchar c, uchar d)
{
    writeAddress(SystemIp, m_systemIp, a, b, c, d);
}

void EthernetBlock::writeSubnetIp(uchar a, uchar b, uchar c, uchar d)
{
    writeAddress(SubnetIp, m_subnetIp, a, b, c, d);
}

void EthernetBlock::writeGatewayIp(uchar a, uchar b, uchar c, uchar d)
{
    writeAddress(GatewayIp, m_gatewayIp, a, b, c, d);
}

void EthernetBlock::writeSystemPort(ushort port)
{
    QByteArray bytes;
    KVHandler::SetInt16(bytes, port, 0);
    if (write(SystemPort, bytes))
        m_systemPort = port;
}

void EthernetBlock::onIpAssignmentRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint,
                                       bool)
{
    if (!TalvexExtKit::usable(status, data))
        return;
    // Any value other than 1, including 2, reads as DHCP (false).
    m_staticAddress = KVHandler::GetInt8(data, 0) == 1;
    emit ipAssignmentRead(m_staticAddress);
}

void EthernetBlock::onHostnameRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!TalvexExtKit::usable(status, data))
        return;
    m_hostname = KVHandler::GetAsciiString(data, 0, -1);
    emit hostnameRead(m_hostname);
}

// Once the reply passes usable, copies its first size bytes into keep, byte i into keep[i];
// otherwise keep stays as it was and the caller emits nothing.
bool EthernetBlock::readAddress(RegGetStatusTypes status, const QByteArray& data, uchar* keep, int size)
{
    if (!TalvexExtKit::usable(status, data))
        return false;
    for (int i = 0; i < size; ++i)
        keep[i] = KVHandler::GetInt8(data, i);
    return true;
}

void EthernetBlock::onSystemIpRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (readAddress(status, data, m_systemIp, 4))
        emit systemIpRead(m_systemIp[0], m_systemIp[1], m_systemIp[2], m_systemIp[3]);
}

void EthernetBlock::onSubnetIpRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (readAddress(status, data, m_subnetIp, 4))
        emit subnetIpRead(m_subnetIp[0], m_subnetIp[1], m_subnetIp[2], m_subnetIp[3]);
}

void EthernetBlock::onGatewayIpRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (readAddress(status, data, m_gatewayIp, 4))
        emit gatewayIpRead(m_gatewayIp[0], m_gatewayIp[1], m_gatewayIp[2], m_gatewayIp[3]);
}

void EthernetBlock::onSystemPortRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!TalvexExtKit::usable(status, data))
        return;
    m_systemPort = KVHandler::GetInt16(data, 0);
    emit systemPortRead(m_systemPort);
}

void EthernetBlock::onMacAddressRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    // m points at the kept array, so the six bytes emitted are those readAddress has just copied.
    const uchar* m = m_macAddress;
    if (readAddress(status, data, m_macAddress, 6))
        emit macAddressRead(m[0], m[1], m[2], m[3], m[4], m[5]);
}
