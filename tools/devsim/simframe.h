#pragma once

#include <QByteArray>
#include <QtGlobal>

// Message types of the register bus as the devices see them.
namespace SimMsg {
enum Type : quint8 {
    Nack = 0,
    CrcError = 1,
    Busy = 2,
    Ack = 3,
    Read = 4,
    Write = 5,
    Write6 = 6,
    Write7 = 7,
    Data = 8,
    Write9 = 9
};
}

// One frame of the register bus, as the simulator received it, and the frame encoder.
//
// On the wire: 0x0D, destination, source, type, register, data..., CRC high, CRC low, 0x0A.
// Everything between the start and end byte is byte-stuffed (0x0D, 0x0A and 0x5E travel as
// 0x5E followed by the value + 0x40). The CRC is CRC-16 polynomial 0x1021, initial value 0,
// unreflected, no final XOR, over destination up to the last data byte.
struct SimFrame
{
    static constexpr char StartByte = 0x0D;
    static constexpr char EndByte = 0x0A;
    static constexpr char EscapeByte = 0x5E;
    static constexpr int MinPayload = 6;   // destination, source, type, register, 2 CRC bytes
    static constexpr int MaxPayload = 255; // longest unstuffed frame body accepted
    // The most data bytes one frame carries: the longest body less addresses, type, register
    // and CRC.
    static constexpr int MaxData = MaxPayload - MinPayload;

    QByteArray raw;     // bytes as received, start and end byte included
    QByteArray payload; // unstuffed bytes between start and end byte
    bool wellFormed = false; // at least MinPayload unstuffed bytes
    bool crcOk = false;
    quint8 destination = 0;
    quint8 source = 0;
    quint8 type = 0;
    quint8 registerId = 0;
    QByteArray data;
    qint64 receivedNs = 0; // monotonic time at which the start byte arrived

    // Splits an unstuffed frame body into its fields and checks its CRC.
    static SimFrame fromPayload(const QByteArray& payload);

    // The complete stuffed frame. crcXor is applied to the correct CRC before it is sent, so a
    // non-zero value produces a frame with a wrong CRC.
    static QByteArray encode(quint8 destination, quint8 source, quint8 type, quint8 registerId,
                             const QByteArray& data, quint16 crcXor = 0);

    // CRC-16 of the bytes, continuing from crc.
    static quint16 crc16(const QByteArray& bytes, quint16 crc = 0);

    // Appends the byte to out, stuffed when it is one of the three reserved values.
    static void appendStuffed(QByteArray& out, quint8 byte);
};
