// KVHandler: byte codecs for register contents, parameter sets, scaled conversions and
// formatting helpers. All functions are static, keep no state and may run in any thread.

#include "kvhandler.h"

#include <QDate>
#include <QTextCodec>
#include <QTime>
#include <QtDebug>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Byte k of an integer read at pos; zero where the array ends (or before its start).
inline quint8 byteAt(const QByteArray& data, int pos, int k)
{
    const qint64 index = qint64(pos) + k;
    if (index < 0 || index >= data.size())
        return 0;
    return static_cast<quint8>(data.at(static_cast<int>(index)));
}

template<typename T>
T readLittleEndian(const QByteArray& data, int pos)
{
    quint64 value = 0;
    for (int k = 0; k < int(sizeof(T)); ++k)
        value |= quint64(byteAt(data, pos, k)) << (8 * k);
    return static_cast<T>(value);
}

// Grows data with `fill` to at least `end` bytes.
inline void growTo(QByteArray& data, qint64 end, char fill)
{
    if (end > data.size())
        data.append(static_cast<int>(end - data.size()), fill);
}

template<typename T>
void writeLittleEndian(QByteArray& data, T value, int pos)
{
    if (pos < 0)
        return;
    const int width = int(sizeof(T));
    growTo(data, qint64(pos) + width, '\0');
    quint64 bits = static_cast<quint64>(value);
    char* out = data.data() + pos;
    for (int k = 0; k < width; ++k) {
        out[k] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
}

// The code page of the texts the devices hold. A fixed single-byte code page keeps the bytes on
// the bus independent of the locale of the machine running the program.
QTextCodec* deviceCodec()
{
    static QTextCodec* const codec = [] {
        QTextCodec* c = QTextCodec::codecForName("Windows-1252");
        if (!c) {
            qWarning() << "KVHandler: no Windows-1252 codec available, device texts use Latin-1";
            c = QTextCodec::codecForName("ISO-8859-1");
        }
        return c;
    }();
    return codec;
}

QByteArray encodeDeviceText(const QString& text)
{
    QTextCodec* codec = deviceCodec();
    return codec ? codec->fromUnicode(text) : text.toLatin1();
}

QString decodeDeviceText(const QByteArray& bytes)
{
    QTextCodec* codec = deviceCodec();
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

// The bytes of a text field: from pos, len bytes (or the rest with len -1), up to the first zero.
// A field that starts beyond the end of the array is null.
QByteArray textFieldBytes(const QByteArray& data, int pos, int len)
{
    if (pos < 0)
        return QByteArray();
    QByteArray field = data.mid(pos, len);
    if (field.isNull())
        return field;
    const int zero = field.indexOf('\0');
    if (zero >= 0)
        field.truncate(zero);
    return field;
}

// A field that exists but holds no text reads as an empty, non-null string.
QString nonNull(QString text)
{
    if (text.isNull())
        return QString(QLatin1String(""));
    return text;
}

// Writes an encoded text into a field of len bytes at pos (len -1: the text's byte length),
// optionally followed by a terminating zero at pos + len.
//
// A text shorter than its field is followed by a zero byte, and the rest of the field is
// cleared with zero bytes as well: readers stop at the first zero anyway, and zeros never leave
// stale characters of an earlier, longer text behind in the field. Bytes the array gains in
// front of the field are spaces.
void writeTextField(QByteArray& data, const QByteArray& encoded, bool terminate, int pos, int len)
{
    if (pos < 0)
        return;
    const int fieldLength = len < 0 ? encoded.size() : len;
    growTo(data, qint64(pos) + fieldLength + (terminate ? 1 : 0), ' ');
    const int copied = qMin(fieldLength, encoded.size());
    char* out = data.data() + pos;
    if (copied > 0)
        std::memcpy(out, encoded.constData(), size_t(copied));
    if (copied < fieldLength)
        std::memset(out + copied, 0, size_t(fieldLength - copied));
    if (terminate)
        out[fieldLength] = '\0';
}

// Rounds half up (towards plus infinity) to a 64-bit integer. Non-finite and out-of-range
// values saturate (NaN gives 0) instead of running into an undefined conversion.
qint64 roundHalfUp(double x)
{
    if (std::isnan(x))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    const double limit = 9223372036854775808.0;
    if (x >= limit)
        return std::numeric_limits<qint64>::max();
    if (x <= -limit)
        return std::numeric_limits<qint64>::min();
    if (x >= 0)
        return static_cast<qint64>(x + 0.5);
    const qint64 k = static_cast<qint64>(x - 1.0);
    return k + static_cast<qint64>(x - double(k) + 0.5);
}

struct UnitRow {
    const char* unit;
    double scale;
    int decimals;
};

// Unit table of the parameter sets, indexed by unit code. The texts are UTF-8.
const UnitRow kUnits[] = {
    {"none", 1, 0},    // 0
    {"mV", 1, 0},      // 1
    {"V", 1, 0},       // 2
    {u8"\u00B5A", 1, 0}, // 3
    {"mA", 1, 0},      // 4
    {"A", 1, 0},       // 5
    {u8"\u00B5W", 1, 0}, // 6
    {"mW", 0.01, 2},   // 7
    {"mW", 0.1, 1},    // 8
    {"mW", 1, 0},      // 9
    {"W", 1, 0},       // 10
    {u8"\u00B0C", 0.001, 3}, // 11
    {u8"\u00B0C", 0.01, 2},  // 12
    {u8"\u00B0C", 0.1, 1},   // 13
    {"pm", 1, 0},      // 14
    {"nm", 0.1, 1},    // 15
    {"nm", 1, 0},      // 16
    {"%", 1, 0},       // 17
    {u8"\u2030", 1, 0},  // 18
    {"mA", 0.01, 2},   // 19
    {"mA", 0.1, 1},    // 20
    {"RPM", 1, 0},     // 21
    {"dBm", 1, 0},     // 22
    {"dBm", 0.1, 1},   // 23
    {"dBm", 0.01, 2},  // 24
    {"dB", 1, 0},      // 25
    {"dB", 0.1, 1},    // 26
    {"dB", 0.01, 2},   // 27
    {"pm", 0.1, 1},    // 28
    {"V", 0.01, 2},    // 29
    {"V", 0.1, 1},     // 30
    {"lm", 1, 0},      // 31
    {"lm", 0.1, 1},    // 32
    {"lm", 0.01, 2},   // 33
    {"lm", 0.001, 3},  // 34
    {"Hz", 1, 0},      // 35
    {"kHz", 0.001, 3}, // 36
    {"MHz", 0.001, 3}, // 37
    {"s", 1, 0},       // 38
    {"ms", 1, 0},      // 39
    {u8"\u00B5s", 1, 0}, // 40
    {"A", 0.1, 1},     // 41
    {"A", 0.01, 2},    // 42
    {u8"\u00B5A", 0.1, 1},  // 43
    {u8"\u00B5A", 0.01, 2}, // 44
    {"nA", 1, 0},      // 45
    {"W", 0.1, 1},     // 46
    {"W", 0.01, 2},    // 47
    {"pA", 1, 0},      // 48
};

} // namespace

// ---- numbers ---------------------------------------------------------------------------------

quint8 KVHandler::GetInt8(const QByteArray& data, int pos)
{
    return readLittleEndian<quint8>(data, pos);
}

void KVHandler::SetInt8(QByteArray& data, quint8 value, int pos)
{
    writeLittleEndian<quint8>(data, value, pos);
}

quint16 KVHandler::GetInt16(const QByteArray& data, int pos)
{
    return readLittleEndian<quint16>(data, pos);
}

void KVHandler::SetInt16(QByteArray& data, quint16 value, int pos)
{
    writeLittleEndian<quint16>(data, value, pos);
}

quint32 KVHandler::GetInt32(const QByteArray& data, int pos)
{
    return readLittleEndian<quint32>(data, pos);
}

void KVHandler::SetInt32(QByteArray& data, quint32 value, int pos)
{
    writeLittleEndian<quint32>(data, value, pos);
}

quint64 KVHandler::GetInt64(const QByteArray& data, int pos)
{
    return readLittleEndian<quint64>(data, pos);
}

void KVHandler::SetInt64(QByteArray& data, quint64 value, int pos)
{
    writeLittleEndian<quint64>(data, value, pos);
}

float KVHandler::GetFloat32(const QByteArray& data, int pos)
{
    const quint32 bits = readLittleEndian<quint32>(data, pos);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void KVHandler::SetFloat32(QByteArray& data, float value, int pos)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    writeLittleEndian<quint32>(data, bits, pos);
}

double KVHandler::GetDouble64(const QByteArray& data, int pos)
{
    const quint64 bits = readLittleEndian<quint64>(data, pos);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void KVHandler::SetDouble64(QByteArray& data, double value, int pos)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    writeLittleEndian<quint64>(data, bits, pos);
}

// ---- texts -----------------------------------------------------------------------------------

QString KVHandler::GetLocal8BitString(const QByteArray& data, int pos, int len)
{
    const QByteArray field = textFieldBytes(data, pos, len);
    if (field.isNull())
        return QString();
    return nonNull(decodeDeviceText(field));
}

void KVHandler::SetLocal8BitString(QByteArray& data, const QString& text, bool terminate, int pos, int len)
{
    // The field is sized in encoded bytes, so a text is never cut inside a character.
    writeTextField(data, encodeDeviceText(text), terminate, pos, len);
}

QString KVHandler::GetAsciiString(const QByteArray& data, int pos, int len)
{
    const QByteArray field = textFieldBytes(data, pos, len);
    if (field.isNull())
        return QString();
    return nonNull(QString::fromLatin1(field));
}

void KVHandler::SetAsciiString(QByteArray& data, const QString& text, bool terminate, int pos, int len)
{
    writeTextField(data, text.toLatin1(), terminate, pos, len);
}

// ---- date and time ---------------------------------------------------------------------------

QDateTime KVHandler::GetDateTime(const QByteArray& data, int pos)
{
    const int second = GetInt8(data, pos + 0);
    const int minute = GetInt8(data, pos + 1);
    const int hour = GetInt8(data, pos + 2);
    const int day = GetInt8(data, pos + 3);
    const int month = GetInt8(data, pos + 4);
    const int year = 2000 + GetInt8(data, pos + 5);

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // QDateTime would turn an invalid time on a valid date into midnight; a stamp with a field
    // out of range is no stamp at all.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::OffsetFromUTC, 0);
}

void KVHandler::SetDateTime(QByteArray& data, const QDateTime& dateTime, int pos)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    SetInt8(data, static_cast<quint8>(time.second()), pos + 0);
    SetInt8(data, static_cast<quint8>(time.minute()), pos + 1);
    SetInt8(data, static_cast<quint8>(time.hour()), pos + 2);
    SetInt8(data, static_cast<quint8>(date.day()), pos + 3);
    SetInt8(data, static_cast<quint8>(date.month()), pos + 4);
    // Low byte of year + 48, i.e. year - 2000 for the years 2000 to 2255.
    SetInt8(data, static_cast<quint8>((date.year() + 48) & 0xFF), pos + 5);
}

// ---- raw bytes -------------------------------------------------------------------------------

QByteArray KVHandler::GetRawData(const QByteArray& data, int pos, int len)
{
    const int length = len == -1 ? data.size() : len;
    if (length < 1)
        return QByteArray();
    QByteArray result(length, '\0');
    if (pos >= 0 && pos < data.size()) {
        const int available = qMin(length, data.size() - pos);
        std::memcpy(result.data(), data.constData() + pos, size_t(available));
    }
    return result;
}

void KVHandler::SetRawData(QByteArray& data, const QByteArray& source, int pos, int len)
{
    const int length = len == -1 ? source.size() : len;
    if (length < 1 || pos < 0)
        return;
    // A gap between the old end and pos is filled with spaces.
    growTo(data, pos, ' ');
    growTo(data, qint64(pos) + length, '\0');
    char* out = data.data() + pos;
    const int copied = qMin(length, source.size());
    if (copied > 0)
        std::memcpy(out, source.constData(), size_t(copied));
    if (copied < length)
        std::memset(out + copied, 0, size_t(length - copied));
}

// ---- parameter sets --------------------------------------------------------------------------

tParamset KVHandler::GetParamset(const QByteArray& data, int pos)
{
    tParamset set;
    set.unit = GetInt8(data, pos);
    set.secondByte = GetInt8(data, pos + 1);
    set.value1 = GetInt16(data, pos + 2);
    set.value2 = GetInt16(data, pos + 4);
    set.value3 = GetInt16(data, pos + 6);
    set.value4 = GetInt16(data, pos + 8);
    set.value5 = GetInt16(data, pos + 10);
    set.value6 = GetInt16(data, pos + 12);
    set.value7 = GetInt16(data, pos + 14);
    return set;
}

void KVHandler::SetParamset(QByteArray& data, const tParamset& set, int pos)
{
    SetInt8(data, set.unit, pos);
    SetInt8(data, set.secondByte, pos + 1);
    SetInt16(data, set.value1, pos + 2);
    SetInt16(data, set.value2, pos + 4);
    SetInt16(data, set.value3, pos + 6);
    SetInt16(data, set.value4, pos + 8);
    SetInt16(data, set.value5, pos + 10);
    SetInt16(data, set.value6, pos + 12);
    SetInt16(data, set.value7, pos + 14);
}

bool KVHandler::GetParamsetUnitDetails(quint8 unitCode, QString& unit, double& scale, int& decimals)
{
    if (unitCode >= sizeof(kUnits) / sizeof(kUnits[0])) {
        unit = QStringLiteral("????");
        scale = 1.0;
        decimals = 0;
        return false;
    }
    const UnitRow& row = kUnits[unitCode];
    unit = QString::fromUtf8(row.unit);
    scale = row.scale;
    decimals = row.decimals;
    return true;
}

// ---- scaled conversions ----------------------------------------------------------------------

int KVHandler::DoubleToInt(double value, double scale, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    // The quotient is first taken to `decimals` places, then to an integer, so that a value
    // like 2.45 (24.5 tenths) rounds up as the decimal text suggests.
    const qint64 scaled = roundHalfUp(value / scale * factor);
    const qint64 result = roundHalfUp(double(scaled) / factor);
    // Saturate instead of wrapping when the result does not fit an int.
    if (result > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (result < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(result);
}

double KVHandler::IntToDouble(int value, double scale, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    return double(roundHalfUp(double(value) * scale * factor)) / factor;
}

// ---- formatting ------------------------------------------------------------------------------

QString KVHandler::GetHexString(const QByteArray& data, const QString& prefix, const QString& suffix,
                                int pos, int len)
{
    const qint64 size = data.size();
    const qint64 end = len < 0 ? size : qMin(qint64(pos) + len, size);
    if (pos < 0 || pos > size || end <= pos)
        return QString();
    QString result;
    result.reserve(int((end - pos) * (2 + prefix.size() + suffix.size())));
    static const char digits[] = "0123456789ABCDEF";
    for (qint64 i = pos; i < end; ++i) {
        const quint8 byte = static_cast<quint8>(data.at(int(i)));
        result += prefix;
        result += QLatin1Char(digits[byte >> 4]);
        result += QLatin1Char(digits[byte & 0x0F]);
        result += suffix;
    }
    return result;
}

QString KVHandler::GetFirmwareStr(quint16 version)
{
    return QString::number(version / 100.0, 'f', 2);
}

void KVHandler::adjustSize(QByteArray& data, char fill, int pos, int len)
{
    growTo(data, qint64(pos) + len, fill);
}
