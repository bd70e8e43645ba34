// UlvaneXPExt: the network interface (0xB0-0xB6), the clock (0x83) and the writes that need
// access on register 0x63.
#include "ulvanexpext.h"

#include "accesswords.h"
#include "kvcontroller.h"
#include "kvhandler.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"

#include <QDateTime>
#include <QDebug>

#include <cmath>

using namespace TalvexExtKit;

namespace {

// The words of the access-code register: one unlock word, and a relock word for the DWLS
// feature and another for the linear stage and the clock.
const AccessWord kUnlock{"Ulvane/AccessUnlockWord", "ULV1"};
const AccessWord kDwlsRelock{"Ulvane/AccessDwlsRelockWord", "ULD0"};
const AccessWord kStageRelock{"Ulvane/AccessStageRelockWord", "ULS0"};

constexpr quint32 kDwlsFeatureBit = 0x10000;

void copyBytes(const QByteArray& data, uchar* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = uchar(KVHandler::GetInt8(data, i));
}

QByteArray addressBytes(uchar val1, uchar val2, uchar val3, uchar val4)
{
    QByteArray data;
    for (uchar b : {val1, val2, val3, val4})
        data.append(char(b));
    return data;
}

} // namespace

// ---- Reads ------------------------------------------------------------------------------------

void UlvaneXPExt::onRegEthernetSystemIpRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                            quint32, bool)
{
    if (!usable(status, data))
        return;
    copyBytes(data, m_systemIp, 4);
    emit setEthernetSystemIp(m_systemIp);
}

void UlvaneXPExt::onRegEthernetGatewayIpRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                             quint32, bool)
{
    if (!usable(status, data))
        return;
    copyBytes(data, m_gatewayIp, 4);
    emit setEthernetGatewayIp(m_gatewayIp);
}

void UlvaneXPExt::onRegEthernetSubnetIpRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                            quint32, bool)
{
    if (!usable(status, data))
        return;
    copyBytes(data, m_subnetIp, 4);
    emit setEthernetSubnetIp(m_subnetIp);
}

void UlvaneXPExt::onRegEthernetMacAddressRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                              quint32, bool)
{
    if (!usable(status, data))
        return;
    copyBytes(data, m_macAddress, 6);
    emit setEthernetMacAddress(m_macAddress);
}

void UlvaneXPExt::onRegEthernetSystemPortRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                              quint32, bool)
{
    if (!usable(status, data))
        return;
    m_port = ushort(KVHandler::GetInt16(data, 0));
    emit setEthernetSystemPort(m_port);
}

void UlvaneXPExt::onRegEthernetIPAssignmentRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray data, quint32, bool)
{
    if (!usable(status, data))
        return;
    m_ipAssignment = KVHandler::GetInt8(data, 0) == 1 ? UlvaneXPView::Static : UlvaneXPView::DHCP;
    emit setEthernetIPAssignment(m_ipAssignment);
}

void UlvaneXPExt::onRegEthernetHostnameRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data,
                                            quint32, bool)
{
    if (!usable(status, data))
        return;
    m_hostname = uchar(data.at(0)) == 0xFF ? QString() : KVHandler::GetAsciiString(data, 0, -1);
    emit setEthernetHostname(m_hostname);
}

// ---- Writes (over a serial port only) ---------------------------------------------------------

bool UlvaneXPExt::networkWritable() const
{
    // Over the network the module's own interface carries the bus: changing it would cut the
    // connection, so new values are kept but not written.
    return extKVController && extKVController->isSerialPort();
}

void UlvaneXPExt::ethernetSystemIPAssignmentChanged(UlvaneXPView::DHCPState state)
{
    m_ipAssignment = state;
    if (networkWritable())
        queue(0xB5, u8Bytes(state == UlvaneXPView::DHCP ? 2 : 1));
}

void UlvaneXPExt::ethernetSystemHostnameChanged(QString hostname)
{
    m_hostname = hostname;
    QByteArray data;
    KVHandler::SetAsciiString(data, hostname, true, 0, 20);
    if (networkWritable())
        queue(0xB6, data);
}

void UlvaneXPExt::ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    copyBytes(addressBytes(val1, val2, val3, val4), m_systemIp, 4);
    if (networkWritable())
        queue(0xB0, addressBytes(val1, val2, val3, val4));
}

void UlvaneXPExt::ethernetSystemPortChanged(ushort port)
{
    m_port = port;
    if (networkWritable())
        queue(0xB4, u16Bytes(port));
}

void UlvaneXPExt::ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    copyBytes(addressBytes(val1, val2, val3, val4), m_subnetIp, 4);
    if (networkWritable())
        queue(0xB2, addressBytes(val1, val2, val3, val4));
}

void UlvaneXPExt::ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    copyBytes(addressBytes(val1, val2, val3, val4), m_gatewayIp, 4);
    if (networkWritable())
        queue(0xB1, addressBytes(val1, val2, val3, val4));
}

// ---- Writes that need access ------------------------------------------------------------------

int UlvaneXPExt::blockingWrite(quint8 id, QByteArray data)
{
    return extKVHandler ? extKVHandler->registerWrite(extKVController, busAddress(), id, data) : RegSetPortNotFound;
}

void UlvaneXPExt::dynamicWavelengthFeatureChanged(bool enabled)
{
    qDebug() << "UlvaneXPExt::dynamicWavelengthFeatureChanged" << (enabled ? "true" : "false");
    // The new state reaches the panels with the next reading of the setup bits.
    AccessWords::guardedWrite(extKVHandler, extKVController, busAddress(), kUnlock, kDwlsRelock, [this, enabled] {
        const quint32 bits = enabled ? (m_setupBits | kDwlsFeatureBit) : (m_setupBits & ~kDwlsFeatureBit);
        m_setupBits = bits;
        QByteArray data;
        KVHandler::SetInt32(data, bits, 0);
        return blockingWrite(0x31, data);
    });
}

void UlvaneXPExt::linearStage_um_Changed(double um)
{
    qDebug() << "UlvaneXPExt::linearStage_um_Changed" << um;
    // Only positions within the limits the module reported (0xD3) are written.
    const double position = um < 0 ? std::ceil(um) : std::floor(um);
    if (!(position >= m_stageMin && position <= m_stageMax)) {
        qDebug() << "UlvaneXPExt: linear stage" << um << "outside" << m_stageMin << "-" << m_stageMax << "not written";
        return;
    }
    AccessWords::guardedWrite(extKVHandler, extKVController, busAddress(), kUnlock, kStageRelock, [this, position] {
        QByteArray data;
        KVHandler::SetInt16(data, quint16(qint16(position)), 0);
        return blockingWrite(0xA3, data);
    });
}

void UlvaneXPExt::clockButtonClicked()
{
    AccessWords::guardedWrite(extKVHandler, extKVController, busAddress(), kUnlock, kStageRelock, [this] {
        const QDateTime now = QDateTime::currentDateTime();
        qDebug() << "New clock:" << now;
        return blockingWrite(0x83, TalvexRegisterCodec::clockBytes(now));
    });
}
