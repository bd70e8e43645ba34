/*
 * Checks and builds the bytes of an Intel HEX record. decode reads the head, data and checksum and
 * rejects a record when the length, type or sum is wrong. encode adds the checksum that makes the
 * byte sum zero, and line renders those bytes as a text line.
 */
#include "simhexrecord.h"

namespace {
constexpr int HeadSize = 4; // byte count, address high, address low, type
}

bool SimHexRecord::decode(const QByteArray& bytes, SimHexRecord* out, QString* error)
{
    SimHexRecord r;
    r.raw = bytes;
    // Every failure also copies the record as far as it was read, raw bytes included, into *out.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        if (out)
            *out = r;
        return false;
    };
    // The minimum is the four head bytes plus the checksum byte.
    if (bytes.size() < HeadSize + 1)
        return fail(QStringLiteral("record of %1 bytes is too short").arg(bytes.size()));
    r.byteCount = quint8(bytes.at(0));
    r.address = quint16(quint8(bytes.at(1)) << 8) | quint8(bytes.at(2));
    r.type = quint8(bytes.at(3));
    // The data is whatever lies between the head and the final checksum byte.
    r.data = bytes.mid(HeadSize, bytes.size() - HeadSize - 1);
    r.checksum = quint8(bytes.at(bytes.size() - 1));
    if (r.byteCount != r.data.size())
        return fail(QStringLiteral("byte count %1 but %2 data bytes").arg(r.byteCount).arg(r.data.size()));
    if (r.type > StartLinearAddress)
        return fail(QStringLiteral("unknown record type %1").arg(r.type));
    // The checksum byte is part of the sum, so a correct record sums to 0 modulo 256.
    quint8 sum = 0;
    for (const char c : bytes)
        sum = quint8(sum + quint8(c));
    if (sum != 0)
        return fail(QStringLiteral("checksum mismatch"));
    if (error)
        error->clear();
    if (out)
        *out = r;
    return true;
}

QByteArray SimHexRecord::encode(quint8 type, quint16 address, const QByteArray& data)
{
    QByteArray out;
    out.append(char(quint8(data.size())));
    out.append(char(address >> 8));
    out.append(char(address & 0xFF));
    out.append(char(type));
    out.append(data);
    quint8 sum = 0;
    for (const char c : qAsConst(out))
        sum = quint8(sum + quint8(c));
    // Example: an end-of-file record at address 0 has the bytes 00 00 00 01, which sum to 1, so
    // the checksum is 0xFF and line gives ":00000001FF".
    out.append(char(quint8(0x100 - sum)));
    return out;
}

QString SimHexRecord::line(quint8 type, quint16 address, const QByteArray& data)
{
    return QLatin1Char(':') + QString::fromLatin1(encode(type, address, data).toHex().toUpper());
}
