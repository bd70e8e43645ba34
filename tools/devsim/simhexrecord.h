#pragma once

#include <QByteArray>
#include <QString>

// One Intel HEX record as a bootloader receives it over the bus: the bytes of one record line
// after its ':' (byte count, address high, address low, record type, data, checksum).
struct SimHexRecord
{
    enum Type : quint8 {
        Data = 0x00,
        EndOfFile = 0x01,
        ExtendedSegmentAddress = 0x02,
        StartSegmentAddress = 0x03,
        ExtendedLinearAddress = 0x04,
        StartLinearAddress = 0x05
    };

    QByteArray raw;     // the bytes as written
    quint8 byteCount = 0;
    quint16 address = 0;
    quint8 type = 0;
    QByteArray data;
    quint8 checksum = 0;

    // Splits the bytes into the fields and checks them: the byte count must match the length,
    // the record type must be known and all bytes, checksum included, must add up to 0 modulo
    // 256. On failure *error says why; the fields hold whatever could be read.
    static bool decode(const QByteArray& bytes, SimHexRecord* out, QString* error = nullptr);

    // The bytes of a record with a correct checksum; the byte count is the data length.
    static QByteArray encode(quint8 type, quint16 address, const QByteArray& data);
    // The same as a record line (":" and upper-case hexadecimal digits).
    static QString line(quint8 type, quint16 address, const QByteArray& data);
};
