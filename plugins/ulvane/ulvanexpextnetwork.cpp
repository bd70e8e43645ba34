// UlvaneXPExt: the network interface (0xB0-0xB6) and the writes that need access on register
// 0x63 (DWLS feature, linear stage, clock).
#include "ulvanexpext.h"

#include "accesswords.h"
#include "ethernetblock.h"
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

} // namespace

// ---- Network interface ------------------------------------------------------------------------

void UlvaneXPExt::connectEthernet()
{
    // The laser carries the interface's registers itself. Writes go out over a serial port
    // only: over the network the interface carries the bus, and changing it would cut it.
    m_ethernet = new EthernetBlock(this);
    m_ethernet->setController(extKVController);
    m_ethernet->attach(m_device);
    EthernetBlock* block = m_ethernet;
    connect(block, &EthernetBlock::ipAssignmentRead, this, [this](bool staticAddress) {
        emit setEthernetIPAssignment(staticAddress ? UlvaneXPView::Static : UlvaneXPView::DHCP);
    });
    connect(block, &EthernetBlock::hostnameRead, this, [this](const QString& hostname) {
        // An erased register (first byte 0xFF) holds no name.
        emit setEthernetHostname(hostname.startsWith(QChar(0xFF)) ? QString() : hostname);
    });
    connect(block, &EthernetBlock::systemIpRead, this, [this, block] { emit setEthernetSystemIp(block->systemIp()); });
    connect(block, &EthernetBlock::subnetIpRead, this, [this, block] { emit setEthernetSubnetIp(block->subnetIp()); });
    connect(block, &EthernetBlock::gatewayIpRead, this,
            [this, block] { emit setEthernetGatewayIp(block->gatewayIp()); });
    connect(block, &EthernetBlock::macAddressRead, this,
            [this, block] { emit setEthernetMacAddress(block->macAddress()); });
    connect(block, &EthernetBlock::systemPortRead, this, &UlvaneXPExt::setEthernetSystemPort);
}

void UlvaneXPExt::ethernetSystemIPAssignmentChanged(UlvaneXPView::DHCPState state)
{
    m_ethernet->writeIpAssignment(state == UlvaneXPView::Static);
}

void UlvaneXPExt::ethernetSystemHostnameChanged(QString hostname)
{
    m_ethernet->writeHostname(hostname);
}

void UlvaneXPExt::ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernet->writeSystemIp(val1, val2, val3, val4);
}

void UlvaneXPExt::ethernetSystemPortChanged(ushort port)
{
    m_ethernet->writeSystemPort(port);
}

void UlvaneXPExt::ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernet->writeSubnetIp(val1, val2, val3, val4);
}

void UlvaneXPExt::ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernet->writeGatewayIp(val1, val2, val3, val4);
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
        const QDateTime now = TalvexRegisterCodec::clockNow();
        qDebug() << "New clock:" << now;
        return blockingWrite(0x83, TalvexRegisterCodec::clockBytes(now));
    });
}
