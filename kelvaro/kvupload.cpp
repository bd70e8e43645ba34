/*
 * Holds one device's firmware package and reads its Intel HEX lines. A package is accepted only
 * for a matching module type, and its records are checked and turned into bytes through the
 * hex-digit helpers. hexPair gives -1 for a missing or non-hex digit, which the validator treats
 * as a broken record and the ascii2 helpers turn into 0.
 */
#include "kvupload.h"

namespace {

// Extended segment address record for segment 0; put in front of a plain image.
const char kSegmentZeroRecord[] = ":020000020000FC";

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The byte of the two digits at position; -1 when either is missing or not a digit.
int hexPair(const QString& text, int position)
{
    // position + 1 must be a valid index, so a pair that starts at the last character fails.
    if (position < 0 || position + 1 >= text.size())
        return -1;
    const int high = hexDigit(text.at(position));
    const int low = hexDigit(text.at(position + 1));
    if (high < 0 || low < 0)
        return -1;
    return high * 16 + low;
}

} // namespace

KVUpload::KVUpload(quint16 deviceType, QObject* parent)
    : QObject(parent)
    , m_deviceType(deviceType)
{
}

void KVUpload::setDeviceType(quint16 deviceType)
{
    if (deviceType != m_deviceType)
        clrUploadPackage();
    m_deviceType = deviceType;
}

bool KVUpload::setUploadPackage(const tFirmwareData& package)
{
    if (package.moduleType != m_deviceType)
        return false;
    m_package = package;
    // Only the stored copy gets the extra record; the caller's package is left as it was.
    if (package.encoding == 0)
        m_package.hexLines.prepend(QString::fromLatin1(kSegmentZeroRecord));
    return true;
}

void KVUpload::clrUploadPackage()
{
    m_package = tFirmwareData();
}

tFirmwareDetails KVUpload::uploadDetails() const
{
    return m_package; // the details part only
}

int KVUpload::getUploadRecordCount() const
{
    return m_package.hexLines.size();
}

bool KVUpload::getUploadDataRecord(QByteArray& out, int index) const
{
    if (index < 0 || index >= m_package.hexLines.size())
        return false;
    const QString& line = m_package.hexLines.at(index);
    if (!line.startsWith(QLatin1Char(':')))
        return false;
    // Halves the digits after ':', so an odd digit count drops the last one; e.g. ":0A1" gives the
    // single byte 0x0A.
    out = ascii2ByteArray(line, 1, (line.size() - 1) / 2);
    return true;
}

int KVUpload::firstInvalidRecord() const
{
    if (m_package.hexLines.isEmpty())
        return 0;
    for (int i = 0; i < m_package.hexLines.size(); ++i) {
        if (!isValidHexRecord(m_package.hexLines.at(i)))
            return i;
    }
    return -1;
}

bool KVUpload::isValidHexRecord(const QString& line)
{
    // ':' + byte count + address (2) + record type + data + checksum.
    constexpr int kFrameBytes = 5;
    if (!line.startsWith(QLatin1Char(':')))
        return false;
    const int digits = line.size() - 1;
    // Needs at least five bytes (ten digits); e.g. ":00000001FF" has ten digits and byte count 0,
    // and its bytes sum to 0x100, which passes.
    if (digits < 2 * kFrameBytes || digits % 2 != 0)
        return false;
    int sum = 0;
    for (int pos = 1; pos < line.size(); pos += 2) {
        const int byte = hexPair(line, pos);
        if (byte < 0)
            return false;
        sum += byte;
    }
    // Cannot fail here, because the loop has already checked every pair.
    const int byteCount = hexPair(line, 1);
    if (digits / 2 != byteCount + kFrameBytes)
        return false;
    return (sum & 0xFF) == 0;
}

quint8 KVUpload::ascii2Byte(const QString& text, int position)
{
    const int byte = hexPair(text, position);
    return byte < 0 ? 0 : quint8(byte);
}

quint16 KVUpload::ascii2Word(const QString& text, int position)
{
    const int high = hexPair(text, position);
    const int low = hexPair(text, position + 2);
    if (high < 0 || low < 0)
        return 0;
    // The first pair is the high byte; e.g. "1234" gives 0x1234.
    return quint16(high << 8 | low);
}

QByteArray KVUpload::ascii2ByteArray(const QString& text, int start, int count)
{
    QByteArray bytes;
    // The limit is half the whole text, not of the part after start, so pairs that run past the
    // end read as 0 through ascii2Byte.
    if (count < 1 || count > text.size() / 2)
        return bytes;
    bytes.reserve(count);
    for (int i = 0; i < count; ++i)
        bytes.append(char(ascii2Byte(text, start + 2 * i)));
    return bytes;
}
