/*
 * Parses the MQTT packets that one TCP client sends, answers them as the test has scripted, and
 * records what they carried. onNewConnection makes the newest socket the client and clears the
 * byte buffer and the held acknowledgements. onReadyRead appends incoming bytes, cuts whole
 * packets out by their fixed header and remaining-length field, and hands each one to handle.
 * handle updates the public records, replies through send and emits packetReceived. Outgoing
 * packets are framed by packetOf, and send and sendPublishBurst write nothing while no client is
 * attached.
 */
#include "scriptedmqttpeer.h"

namespace {
// Big-endian 16-bit read with no bounds check, so the caller must have two bytes at pos.
quint16 readU16(const QByteArray& data, int pos)
{
    return quint16((quint8(data.at(pos)) << 8) | quint8(data.at(pos + 1)));
}

// Reads a string prefixed by its 16-bit length and moves pos past it; with fewer than two bytes
// left it returns an empty string and leaves pos where it was.
QString readString(const QByteArray& data, int& pos)
{
    if (pos + 2 > data.size())
        return QString();
    const int length = readU16(data, pos);
    // mid clamps when the announced length exceeds what remains, yet pos still advances by the
    // full announced length; e.g. bytes 00 04 then four characters give a four-character string
    // and pos += 6.
    const QString text = QString::fromUtf8(data.mid(pos + 2, length));
    pos += 2 + length;
    return text;
}

// Most significant byte first: 0x1234 becomes 12 34.
QByteArray u16(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
    return bytes;
}
} // namespace

ScriptedMqttPeer::ScriptedMqttPeer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedMqttPeer::onNewConnection);
}

bool ScriptedMqttPeer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void ScriptedMqttPeer::onNewConnection()
{
    // Drains every pending connection; each newer socket replaces the client, the old socket is
    // deleted later, and the buffer and held acks are cleared so leftovers of the old connection
    // never mix into the new one.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_client)
            m_client->deleteLater();
        m_client = socket;
        m_buffer.clear();
        m_heldAcks.clear();
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedMqttPeer::onReadyRead);
        // Once the socket is deleted the QPointer m_client reads null, which is what hasClient and
        // send rely on.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ScriptedMqttPeer::onReadyRead()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    // Bytes from a socket that has since been replaced are left unread.
    if (socket != m_client)
        return;
    m_buffer.append(socket->readAll());
    for (;;) {
        if (m_buffer.size() < 2)
            return;
        // The remaining length starts after the header byte, 7 bits per byte with the lowest group
        // first and 0x80 as the continuation bit, at most four bytes; e.g. C1 02 gives 0x41 + (2
        // << 7) = 321.
        int pos = 1;
        int length = 0;
        int shift = 0;
        quint8 byte = 0;
        do {
            if (pos >= m_buffer.size())
                return;
            byte = quint8(m_buffer.at(pos++));
            length |= (byte & 0x7F) << shift;
            shift += 7;
        } while ((byte & 0x80) && shift < 28);
        // A packet whose body has not fully arrived stays in the buffer until more bytes come.
        if (m_buffer.size() < pos + length)
            return;
        const quint8 header = quint8(m_buffer.at(0));
        const QByteArray body = m_buffer.mid(pos, length);
        // The packet is removed before handle runs, so anything handle triggers sees a buffer that
        // starts at the next packet.
        m_buffer.remove(0, pos + length);
        handle(header, body);
        // Parsing stops when no client remains after a packet was handled.
        if (!m_client)
            return;
    }
}

void ScriptedMqttPeer::handle(quint8 header, const QByteArray& body)
{
    // The packet type is the high nibble; of the low-nibble flags only PUBLISH's QoS bits are
    // used.
    const int type = header >> 4;
    switch (type) {
    case 1: { // CONNECT
        int pos = 0;
        // After the protocol name come the level byte, the flags byte and the 16-bit keep-alive,
        // which is why the keep-alive is read at pos + 2 and the client id after pos + 4.
        readString(body, pos); // protocol name
        m_lastProtocolLevel = quint8(body.at(pos));
        m_lastKeepAlive = readU16(body, pos + 2);
        pos += 4;
        m_lastClientId = readString(body, pos);
        ++m_connects;
        // With a negative code no CONNACK is sent; otherwise it carries flags 0 and the scripted
        // return code.
        if (connackCode >= 0)
            send(0x20, QByteArray(1, '\0') + char(connackCode));
        break;
    }
    case 3: { // PUBLISH
        Publish publish;
        // QoS sits in header bits 1–2, and only QoS above 0 carries a packet id.
        publish.qos = (header >> 1) & 0x03;
        int pos = 0;
        publish.topic = readString(body, pos);
        if (publish.qos > 0) {
            publish.id = readU16(body, pos);
            pos += 2;
        }
        publish.payload = body.mid(pos);
        publishes.append(publish);
        // QoS 1 is acknowledged at once or queued in arrival order for releaseAcks; other QoS
        // levels get no reply.
        if (publish.qos == 1) {
            if (withholdAcks)
                m_heldAcks.append(publish.id);
            else
                sendPubAck(publish.id);
        }
        break;
    }
    case 8: { // SUBSCRIBE
        // After the packet id come pairs of topic filter and requested QoS byte; the SUBACK grants
        // each requested QoS back unchanged.
        const quint16 id = readU16(body, 0);
        int pos = 2;
        QByteArray codes;
        while (pos < body.size()) {
            subscribes << readString(body, pos);
            codes.append(body.at(pos++));
        }
        send(0x90, u16(id) + codes);
        break;
    }
    case 10: { // UNSUBSCRIBE
        const quint16 id = readU16(body, 0);
        int pos = 2;
        while (pos < body.size())
            unsubscribes << readString(body, pos);
        // UNSUBACK carries only the packet id.
        send(0xB0, u16(id));
        break;
    }
    case 12: // PINGREQ
        send(0xD0, QByteArray());
        break;
    case 14: // DISCONNECT
        // Only counted; the peer does not close the connection itself.
        ++disconnects;
        break;
    default:
        break;
    }
    // Emitted for every type, unknown ones included, after its records are stored and its reply is
    // sent.
    emit packetReceived(type);
}

namespace {
// Encodes the remaining length as 7-bit groups, lowest first; e.g. a 200-byte body gives C8 01.
QByteArray packetOf(quint8 header, const QByteArray& body)
{
    QByteArray packet(1, char(header));
    int length = body.size();
    do {
        quint8 byte = length & 0x7F;
        length >>= 7;
        if (length)
            byte |= 0x80;
        packet.append(char(byte));
    } while (length);
    packet.append(body);
    return packet;
}

// QoS 0 PUBLISH body: topic length, topic and payload, with no packet id.
QByteArray publishBody(const QString& topic, const QByteArray& payload)
{
    const QByteArray name = topic.toUtf8();
    return u16(quint16(name.size())) + name + payload;
}
} // namespace

void ScriptedMqttPeer::send(quint8 header, const QByteArray& body)
{
    if (!m_client)
        return;
    m_client->write(packetOf(header, body));
    m_client->flush();
}

void ScriptedMqttPeer::releaseAcks(int count)
{
    // With count -1 the post-decrement never reaches zero, so every held ack goes out; count 0
    // sends none.
    while (!m_heldAcks.isEmpty() && count-- != 0)
        sendPubAck(m_heldAcks.takeFirst());
}

void ScriptedMqttPeer::sendPubAck(quint16 id)
{
    send(0x40, u16(id));
}

void ScriptedMqttPeer::sendPublish(const QString& topic, const QByteArray& payload)
{
    send(0x30, publishBody(topic, payload));
}

void ScriptedMqttPeer::sendPublishBurst(const QString& topic, const QByteArray& payload, int count)
{
    if (!m_client)
        return;
    // One packet is framed once and its bytes are repeated count times, then written in a single
    // call.
    const QByteArray packet = packetOf(0x30, publishBody(topic, payload));
    QByteArray burst;
    burst.reserve(packet.size() * count);
    for (int i = 0; i < count; ++i)
        burst += packet;
    m_client->write(burst);
    m_client->flush();
}

void ScriptedMqttPeer::dropClient()
{
    // abort closes at once without flushing; the disconnected signal then deletes the socket.
    if (m_client)
        m_client->abort();
}
