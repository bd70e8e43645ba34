/*
 * Builds and parses register-bus frames. encode lays out the header and data, appends the CRC and
 * byte-stuffs everything between the start and end byte. fromPayload takes a body a decoder has
 * already unstuffed and splits it back into fields. Both use crc16, so a frame encoded with crcXor
 * 0 parses with crcOk set.
 */
#include "simframe.h"

quint16 SimFrame::crc16(const QByteArray& bytes, quint16 crc)
{
    for (const char c : bytes) {
        // Bitwise and most significant bit first: each byte enters the top of the register, then
        // each of eight shifts XORs in 0x1021 whenever a set top bit falls out.
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

void SimFrame::appendStuffed(QByteArray& out, quint8 byte)
{
    if (byte == quint8(StartByte) || byte == quint8(EndByte) || byte == quint8(EscapeByte)) {
        out.append(EscapeByte);
        // Adding 0x40 moves a reserved value off itself: 0x0D travels as 5E 4D, 0x0A as 5E 4A and
        // 0x5E as 5E 9E.
        out.append(char(byte + 0x40));
    } else {
        out.append(char(byte));
    }
}

QByteArray SimFrame::encode(quint8 destination, quint8 source, quint8 type, quint8 registerId,
                            const QByteArray& data, quint16 crcXor)
{
    QByteArray body;
    body.reserve(4 + data.size());
    body.append(char(destination));
    body.append(char(source));
    body.append(char(type));
    body.append(char(registerId));
    body.append(data);
    // The CRC is taken over the unstuffed header and data, before stuffing, so a receiver checks
    // it after unstuffing.
    const quint16 crc = crc16(body) ^ crcXor;
    body.append(char(crc >> 8));
    body.append(char(crc & 0xFF));

    QByteArray out;
    out.reserve(body.size() * 2 + 2);
    out.append(StartByte);
    for (const char c : qAsConst(body))
        appendStuffed(out, quint8(c));
    out.append(EndByte);
    return out;
}

SimFrame SimFrame::fromPayload(const QByteArray& payload)
{
    SimFrame f;
    f.payload = payload;
    // A body shorter than six bytes stays not well-formed, with zero fields and crcOk false.
    if (payload.size() < MinPayload)
        return f;
    f.wellFormed = true;
    f.destination = quint8(payload.at(0));
    f.source = quint8(payload.at(1));
    f.type = quint8(payload.at(2));
    f.registerId = quint8(payload.at(3));
    // The data lies between the four header bytes and the two CRC bytes; a body of exactly six
    // bytes has empty data.
    f.data = payload.mid(4, payload.size() - MinPayload);
    const quint16 sent = quint16(quint8(payload.at(payload.size() - 2)) << 8)
        | quint8(payload.at(payload.size() - 1));
    f.crcOk = crc16(payload.left(payload.size() - 2)) == sent;
    return f;
}
