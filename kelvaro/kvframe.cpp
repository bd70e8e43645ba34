/*
 * Implements the register-bus frame: the table-free CRC, byte stuffing, the frame encoder, the
 * master address cycle and the reply receiver. A request's life in the receiver is startRequest,
 * then feed for each received byte until it returns true, or expire when the response time runs
 * out; after that, replyType and replyData read the result from the buffer. The counters are not
 * touched by startRequest, so they add up over many requests until takeCounters reads and clears
 * them.
 */
#include "kvframe.h"

namespace KVFrame {

quint16 crc16Update(quint8 byte, quint16 crc)
{
    // The byte swap brings the CRC's high byte down to meet the incoming byte; the three
    // shift-and-XOR steps then update the CRC without a lookup table.
    quint16 x = quint16((crc << 8) | (crc >> 8)) ^ byte;
    x ^= quint16((x & 0xFF) >> 4);
    x ^= quint16(x << 12);
    x ^= quint16((x << 5) & 0x1FE0);
    return x;
}

quint16 crc16(const QByteArray& bytes, quint16 crc)
{
    // Passing the previous crc in lets a caller continue one CRC across several arrays.
    for (const char c : bytes)
        crc = crc16Update(quint8(c), crc);
    return crc;
}

bool needsEscape(quint8 byte)
{
    return byte == StartByte || byte == EndByte || byte == EscapeByte;
}

void appendByte(QByteArray& frame, quint8 byte, bool escape)
{
    // For example, 0x0D with escape set goes out as 0x5E 0x4D; with escape clear it goes out
    // unchanged.
    if (escape && needsEscape(byte)) {
        frame.append(char(EscapeByte));
        frame.append(char(quint8(byte + EscapeOffset)));
    } else {
        frame.append(char(byte));
    }
}

QByteArray encodeFrame(quint8 destination, quint8 source, quint8 msgType, quint8 registerId,
                       const QByteArray& data)
{
    QByteArray frame;
    // Worst case, when every stuffed byte doubles, plus start and end byte: 3 data bytes give 2 *
    // (3 + 6) + 2 = 20.
    frame.reserve(2 * (data.size() + MinBodyBytes) + 2);
    frame.append(char(StartByte));
    quint16 crc = 0;
    // The CRC is taken over the unstuffed value; stuffing applies only to what goes on the wire.
    const auto put = [&](quint8 b) {
        crc = crc16Update(b, crc);
        appendByte(frame, b, true);
    };
    put(destination);
    put(source);
    put(msgType);
    put(registerId);
    for (const char c : data)
        put(quint8(c));
    // The CRC bytes are stuffed but not added to crc, and the high byte goes first, so the
    // receiver's CRC over the whole body comes out as 0.
    appendByte(frame, quint8(crc >> 8), true);
    appendByte(frame, quint8(crc & 0xFF), true);
    frame.append(char(EndByte));
    return frame;
}

quint8 nextMasterAddress(quint8 current)
{
    // 0xFA gives 0xFB and 0xFE gives 0xFF; 0xFF and 0x42 both give 0xFA.
    if (current >= FirstMasterAddress && current < LastMasterAddress)
        return quint8(current + 1);
    return FirstMasterAddress;
}

} // namespace KVFrame

using namespace KVFrame;

KVFrameReceiver::KVFrameReceiver()
{
    // Emptied, never released, between frames: a reply is collected without allocating.
    m_buffer.reserve(MaxBodyBytes);
}

void KVFrameReceiver::startRequest(const Request& request)
{
    m_request = request;
    m_state = RxWaitStart;
    m_escape = false;
    m_crc = 0;
    m_buffer.resize(0);
}

bool KVFrameReceiver::feed(quint8 byte)
{
    switch (m_state) {
    case RxWaitStart:
        // Bytes before the start byte are dropped; once receiving, a raw start byte has no special
        // meaning and is stored as data.
        if (byte == StartByte) {
            m_state = RxReceiving;
            m_buffer.resize(0);
            m_escape = false;
            m_crc = 0;
        }
        return false;

    case RxReceiving:
        // The end byte closes the frame even right after an escape byte.
        if (byte == EndByte) {
            m_state = RxComplete;
            completeFrame();
            return true;
        }
        if (byte == EscapeByte) {
            m_escape = true;
        } else {
            // 0x5E followed by 0x4D is stored as 0x0D.
            const quint8 value = m_escape ? quint8(byte - EscapeOffset) : byte;
            m_escape = false;
            m_buffer.append(char(value));
            // The two CRC bytes go into the CRC as well, so a correct frame leaves m_crc at 0 for
            // completeFrame.
            m_crc = crc16Update(value, m_crc);
        }
        // Checked after every byte, escape bytes included; at 256 stored bytes the request fails
        // as an overrun.
        if (m_buffer.size() >= MaxBodyBytes) {
            m_state = RxOverrun;
            ++m_counters.overrunErrors;
            return true;
        }
        return false;

    default:
        // Idle, or the outcome of the request is already known.
        return false;
    }
}

void KVFrameReceiver::completeFrame()
{
    // A body shorter than 6 bytes has no room for addresses, type, register id and CRC, so it is
    // rejected before the CRC test.
    if (m_buffer.size() < MinBodyBytes) {
        m_state = RxGarbage;
        ++m_counters.garbageErrors;
        return;
    }
    if (m_crc != 0) {
        m_state = RxCrcError;
        ++m_counters.crcErrors;
        return;
    }
    const quint8 destination = quint8(m_buffer.at(0));
    const quint8 source = quint8(m_buffer.at(1));
    bool sourceOk = source == m_request.deviceAddress || source == AnyDeviceAddress;
    // A device answers a write to its bus address register from the new address, which is the
    // first data byte.
    if (!sourceOk && m_request.msgType == MsgWrite && m_request.registerId == BusAddressRegister
        && !m_request.data.isEmpty()) {
        sourceOk = source == quint8(m_request.data.at(0));
    }
    // The register id tells a late reply to an earlier request apart where the master address
    // cannot: in legacy mode every request carries the same one, and otherwise the cycle of six
    // addresses comes round again after six requests.
    const quint8 registerId = quint8(m_buffer.at(3));
    if (destination != m_request.masterAddress || !sourceOk || registerId != m_request.registerId) {
        m_state = RxSync;
        ++m_counters.syncErrors;
        return;
    }
    m_state = RxOk;
    ++m_counters.telegrams;
}

bool KVFrameReceiver::expire()
{
    // A time-out that arrives after a final outcome, or while idle, leaves the state and counters
    // unchanged.
    if (m_state != RxWaitStart && m_state != RxReceiving)
        return false;
    m_state = RxTimeout;
    ++m_counters.timeouts;
    return true;
}

quint8 KVFrameReceiver::replyType() const
{
    return m_state == RxOk ? quint8(m_buffer.at(2)) : quint8(MsgLocalError);
}

QByteArray KVFrameReceiver::replyData() const
{
    if (m_state != RxOk)
        return QByteArray();
    // This drops the 4 leading bytes and the 2 CRC bytes; an 8-byte body gives 2 data bytes.
    return m_buffer.mid(4, m_buffer.size() - MinBodyBytes);
}

KVFrameReceiver::Counters KVFrameReceiver::takeCounters()
{
    // The values are copied before the reset, so the caller gets them and counting starts again
    // from zero.
    const Counters c = m_counters;
    m_counters = Counters();
    return c;
}
