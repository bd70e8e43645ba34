/*
 * Answers UDP discovery probes on a loopback-bound socket. Each datagram that exactly matches the
 * tag request gets one reply per configured device, sent back to the sender's address and port.
 * The reply carries the tag, the device's IPv4 address, port, module type, a fixed-size name and
 * an XOR check byte. Flags on a device can corrupt the check byte or lengthen or shorten the
 * reply. The device list and request counter sit behind a mutex so other threads can change or
 * read them while the socket serves in its own thread.
 */
#include "simdiscoveryresponder.h"

#include "simbus.h"

#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QUdpSocket>

SimDiscoveryResponder::SimDiscoveryResponder(QObject* parent)
    : QObject(parent), m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &SimDiscoveryResponder::readDatagrams);
}

SimDiscoveryResponder::~SimDiscoveryResponder() = default;

bool SimDiscoveryResponder::bind(quint16 port, const QHostAddress& address)
{
    // Non-loopback addresses are refused before the socket is touched; the reason is kept for
    // errorString().
    if (!SimBus::isLoopback(address)) {
        m_error = tr("Refusing to bind %1: only loopback addresses are allowed")
                      .arg(address.toString());
        return false;
    }
    if (!m_socket->bind(address, port)) {
        m_error = m_socket->errorString();
        return false;
    }
    return true;
}

quint16 SimDiscoveryResponder::port() const
{
    return m_socket->localPort();
}

QString SimDiscoveryResponder::errorString() const
{
    return m_error;
}

void SimDiscoveryResponder::setDevice(const Device& device)
{
    // Replaces the whole list with this one device.
    setDevices({device});
}

void SimDiscoveryResponder::setDevices(const QList<Device>& devices)
{
    QMutexLocker lock(&m_mutex);
    m_devices = devices;
}

QList<SimDiscoveryResponder::Device> SimDiscoveryResponder::devices() const
{
    QMutexLocker lock(&m_mutex);
    return m_devices;
}

int SimDiscoveryResponder::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QByteArray SimDiscoveryResponder::request()
{
    QByteArray out;
    // Sends the tag most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((Tag >> shift) & 0xFF));
    return out;
}

bool SimDiscoveryResponder::isRequest(const QByteArray& datagram)
{
    // Requires an exact match, so a datagram with extra or missing bytes is ignored.
    return datagram == request();
}

QByteArray SimDiscoveryResponder::nameField(const QString& name)
{
    QByteArray utf8 = name.toUtf8();
    if (utf8.size() > NameSize) {
        int cut = NameSize;
        // Never leave half a character: back up over continuation bytes to a lead byte.
        while (cut > 0 && (quint8(utf8.at(cut)) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    // Pads with NUL bytes to exactly NameSize; truncation is allowed but already done above.
    return utf8.leftJustified(NameSize, '\0', true);
}

QByteArray SimDiscoveryResponder::reply(const Device& device)
{
    QByteArray out = request();
    // The address is written big-endian; an address that is not IPv4 gives 0.
    const quint32 ip = device.address.toIPv4Address();
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((ip >> shift) & 0xFF));
    // Port and module type are written low byte first, unlike the tag and address.
    out.append(char(device.port & 0xFF));
    out.append(char(device.port >> 8));
    out.append(char(device.moduleType & 0xFF));
    out.append(char(device.moduleType >> 8));
    out.append(nameField(device.name));
    // The check byte is the XOR of every byte before it, tag included; badCheckByte inverts all
    // its bits.
    quint8 check = 0;
    for (const char c : qAsConst(out))
        check ^= quint8(c);
    if (device.badCheckByte)
        check ^= 0xFF;
    out.append(char(check));

    // Applied after the check byte, so the padding is not covered by it; chopping never removes
    // more than the whole reply.
    if (device.lengthDelta > 0)
        out.append(QByteArray(device.lengthDelta, '\0'));
    else if (device.lengthDelta < 0)
        out.chop(qMin(out.size(), -device.lengthDelta));
    return out;
}

void SimDiscoveryResponder::readDatagrams()
{
    for (int round = 0; m_socket->hasPendingDatagrams(); ++round) {
        // After 256 datagrams in one call, a fresh call is queued so a flood does not keep the
        // event loop from other work.
        if (round == 256) {
            QMetaObject::invokeMethod(this, &SimDiscoveryResponder::readDatagrams,
                                      Qt::QueuedConnection);
            return;
        }
        const QNetworkDatagram dg = m_socket->receiveDatagram();
        if (!dg.isValid() || !isRequest(dg.data()))
            continue;
        QList<Device> devices;
        {
            QMutexLocker lock(&m_mutex);
            // Counted only for matching requests, before any reply is sent.
            ++m_requests;
            devices = m_devices;
        }
        // With no devices configured nothing is sent, but the request is still counted and the
        // signal emitted.
        for (const Device& d : qAsConst(devices))
            m_socket->writeDatagram(reply(d), dg.senderAddress(), quint16(dg.senderPort()));
        emit requestAnswered(dg.senderAddress(), quint16(dg.senderPort()));
    }
}
