// Byte codecs of register contents: numbers, texts, date and time, raw bytes, parameter sets,
// scaled conversions and formatting.

#include "kvhandler.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Takes the bytes as hex digit pairs, so each row's test data reads the way it appears on the bus.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Dispatches a width (1, 2, 4, 8) to the integer codec of that width.
quint64 getInt(const QByteArray& data, int width, int pos)
{
    // A width other than 1, 2 or 4 falls through to the 64-bit codec. Every result is widened to
    // quint64, so the rows of all widths share one "expected" column.
    switch (width) {
    case 1: return KVHandler::GetInt8(data, pos);
    case 2: return KVHandler::GetInt16(data, pos);
    case 4: return KVHandler::GetInt32(data, pos);
    default: return KVHandler::GetInt64(data, pos);
    }
}

// The value is cut to the chosen width before it is stored. For example, width 2 with 0x12345678
// stores only 0x5678.
void setInt(QByteArray& data, int width, quint64 value, int pos)
{
    switch (width) {
    case 1: KVHandler::SetInt8(data, quint8(value), pos); break;
    case 2: KVHandler::SetInt16(data, quint16(value), pos); break;
    case 4: KVHandler::SetInt32(data, quint32(value), pos); break;
    default: KVHandler::SetInt64(data, value, pos); break;
    }
}

// Copies the bit pattern, so comparisons tell -0 from +0 and find a NaN equal to itself, which a
// plain float comparison would not.
quint32 floatBits(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

quint64 doubleBits(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

// Each pair of slots follows QtTest's data-driven pattern. The "_data" slot adds one row per case,
// and its partner fetches the columns and runs the same checks on every row.
class tst_KVHandlerCodecs : public QObject
{
    Q_OBJECT

private slots:
    void getIntegers_data();
    void getIntegers();
    void setIntegers_data();
    void setIntegers();
    void numberRoundTrip_data();
    void numberRoundTrip();
    void floatLayout();

    void setTexts_data();
    void setTexts();
    void getTexts_data();
    void getTexts();
    void local8BitRoundTrip_data();
    void local8BitRoundTrip();

    void setDateTime();
    void getDateTime_data();
    void getDateTime();

    void getRawData_data();
    void getRawData();
    void setRawData_data();
    void setRawData();

    void paramsetLayout();
    void paramsetShortArray();
    void unitDetails_data();
    void unitDetails();

    void scaledConversions_data();
    void scaledConversions();
    void intToDouble_data();
    void intToDouble();

    void hexString_data();
    void hexString();
    void firmwareString_data();
    void firmwareString();
    void adjustSize_data();
    void adjustSize();
};

void tst_KVHandlerCodecs::getIntegers_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pos");
    QTest::addColumn<quint64>("expected");

    // All rows show little-endian order and missing bytes read as zero. For instance, one byte AB
    // read as int16 gives 0xAB, and reading past the end gives 0 instead of failing.
    QTest::newRow("int16 of one byte") << hex("AB") << 2 << 0 << quint64(0xAB);
    QTest::newRow("int32 of empty") << QByteArray() << 4 << 0 << quint64(0);
    QTest::newRow("int8 past end") << hex("0102") << 1 << 2 << quint64(0);
    QTest::newRow("int16 little-endian") << hex("3412") << 2 << 0 << quint64(0x1234);
    QTest::newRow("int16 at offset") << hex("FF3412FF") << 2 << 1 << quint64(0x1234);
    QTest::newRow("int32 little-endian") << hex("78563412") << 4 << 0 << quint64(0x12345678);
    // At offset 1 only the bytes 78 56 34 exist. The missing top byte counts as zero, so the
    // result is 0x00345678.
    QTest::newRow("int32 high bytes missing") << hex("00785634") << 4 << 1 << quint64(0x345678);
    QTest::newRow("int32 top bit") << hex("000000FF") << 4 << 0 << quint64(0xFF000000u);
    QTest::newRow("int64 little-endian") << hex("0807060504030201") << 8 << 0 << quint64(0x0102030405060708ull);
    QTest::newRow("int64 all ones") << hex("FFFFFFFFFFFFFFFF") << 8 << 0 << quint64(~0ull);
    QTest::newRow("int64 far past end") << hex("01") << 8 << 100 << quint64(0);
}

void tst_KVHandlerCodecs::getIntegers()
{
    QFETCH(QByteArray, data);
    QFETCH(int, width);
    QFETCH(int, pos);
    QFETCH(quint64, expected);
    QCOMPARE(getInt(data, width, pos), expected);
}

void tst_KVHandlerCodecs::setIntegers_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QByteArray>("expected");

    // Writing past the end grows the array with zero bytes. Here empty data with an int16 at
    // position 3 gives 00 00 00, then 34 12.
    QTest::newRow("int16 grows empty with zeros") << QByteArray() << 2 << quint64(0x1234) << 3 << hex("0000003412");
    QTest::newRow("int8 changes one byte") << hex("1122334455") << 1 << quint64(0xAB) << 2 << hex("1122AB4455");
    QTest::newRow("int16 inside longer array") << hex("1122334455") << 2 << quint64(0xBEEF) << 1 << hex("11EFBE4455");
    // Only the byte 33 is overwritten. The array grows by three bytes to hold the rest of the
    // little-endian value.
    QTest::newRow("int32 overlapping end") << hex("112233") << 4 << quint64(0xA1B2C3D4) << 2 << hex("1122D4C3B2A1");
    QTest::newRow("int32 appended") << hex("11") << 4 << quint64(1) << 1 << hex("1101000000");
    QTest::newRow("int64 into empty") << QByteArray() << 8 << quint64(0x0102030405060708ull) << 0
                                      << hex("0807060504030201");
    QTest::newRow("int64 inside, neighbours kept") << hex("AAAAAAAAAAAAAAAAAAAA") << 8 << quint64(0) << 1
                                                   << hex("AA0000000000000000AA");
}

void tst_KVHandlerCodecs::setIntegers()
{
    QFETCH(QByteArray, data);
    QFETCH(int, width);
    QFETCH(quint64, value);
    QFETCH(int, pos);
    QFETCH(QByteArray, expected);
    setInt(data, width, value, pos);
    // Compares hex forms so that a failure prints readable bytes.
    QCOMPARE(data.toHex(), expected.toHex());
}

// Every setter followed by its getter gives back the value, at any offset, and leaves the
// bytes around the value alone. Width 0 stands for float, -1 for double (compared bitwise, so
// signed zeros, infinities and NaN count too).
void tst_KVHandlerCodecs::numberRoundTrip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<quint64>("bits");
    QTest::addColumn<int>("pos");

    QTest::newRow("int8 0") << 1 << quint64(0) << 0;
    QTest::newRow("int8 max") << 1 << quint64(0xFF) << 5;
    QTest::newRow("int16 max") << 2 << quint64(0xFFFF) << 1;
    QTest::newRow("int16 0x8001") << 2 << quint64(0x8001) << 7;
    QTest::newRow("int32 max") << 4 << quint64(0xFFFFFFFFu) << 3;
    QTest::newRow("int32 0x80000000") << 4 << quint64(0x80000000u) << 0;
    QTest::newRow("int64 max") << 8 << quint64(~0ull) << 2;
    QTest::newRow("int64 pattern") << 8 << quint64(0x8000000000000001ull) << 9;
    QTest::newRow("float 1.5") << 0 << quint64(floatBits(1.5f)) << 0;
    QTest::newRow("float -273.15") << 0 << quint64(floatBits(-273.15f)) << 3;
    QTest::newRow("float -0") << 0 << quint64(floatBits(-0.0f)) << 1;
    QTest::newRow("float inf") << 0 << quint64(floatBits(std::numeric_limits<float>::infinity())) << 2;
    QTest::newRow("float nan") << 0 << quint64(floatBits(std::numeric_limits<float>::quiet_NaN())) << 2;
    QTest::newRow("float denormal") << 0 << quint64(floatBits(std::numeric_limits<float>::denorm_min())) << 4;
    QTest::newRow("double 1e300") << -1 << doubleBits(1e300) << 0;
    QTest::newRow("double -0.1") << -1 << doubleBits(-0.1) << 5;
    QTest::newRow("double min") << -1 << doubleBits(std::numeric_limits<double>::min()) << 1;
}

void tst_KVHandlerCodecs::numberRoundTrip()
{
    QFETCH(int, width);
    QFETCH(quint64, bits);
    QFETCH(int, pos);

    // Width 0 means float and -1 means double, so they take 4 and 8 bytes.
    const int bytes = width > 0 ? width : (width == 0 ? 4 : 8);
    auto write = [&](QByteArray& data) {
        if (width > 0) {
            setInt(data, width, bits, pos);
        } else if (width == 0) {
            float value;
            // A float's bit pattern sits in the low 32 bits of the row's 64-bit column.
            const quint32 b = quint32(bits);
            std::memcpy(&value, &b, sizeof(value));
            KVHandler::SetFloat32(data, value, pos);
        } else {
            double value;
            std::memcpy(&value, &bits, sizeof(value));
            KVHandler::SetDouble64(data, value, pos);
        }
    };
    auto read = [&](const QByteArray& data) -> quint64 {
        if (width > 0)
            return getInt(data, width, pos);
        if (width == 0)
            return floatBits(KVHandler::GetFloat32(data, pos));
        return doubleBits(KVHandler::GetDouble64(data, pos));
    };

    // Fills the array with 0x5A, leaving room for the value at pos plus two spare bytes. For
    // example, int16 at position 7 gives 11 bytes, and bytes 9 and 10 must stay 0x5A after the
    // write.
    const QByteArray original(pos + bytes + 2, char(0x5A));
    QByteArray data = original;
    write(data);
    QCOMPARE(read(data), bits);
    // A value that fits must not resize the array.
    QCOMPARE(data.size(), original.size());
    QCOMPARE(data.left(pos), original.left(pos));
    QCOMPARE(data.mid(pos + bytes), original.mid(pos + bytes));

    // Written into an empty array, the value sits behind zero bytes.
    QByteArray grown;
    write(grown);
    // The array grows exactly to the value's end. Bytes 0 to pos-1 are zeros, which differs from
    // raw data, where a gap is filled with spaces.
    QCOMPARE(grown.size(), pos + bytes);
    QCOMPARE(grown.left(pos), QByteArray(pos, '\0'));
    QCOMPARE(read(grown), bits);
}

void tst_KVHandlerCodecs::floatLayout()
{
    QByteArray data;
    KVHandler::SetFloat32(data, 1.0f, 1);
    // Shows IEEE 754 little-endian: 1.0f is 3F800000, stored as 00 00 80 3F behind one zero gap
    // byte.
    QCOMPARE(data.toHex(), QByteArray("000000803f"));
    // Writes over all five existing bytes and grows the array to eight. -2.0 is C000000000000000,
    // so C0 comes last.
    KVHandler::SetDouble64(data, -2.0, 0);
    QCOMPARE(data.toHex(), QByteArray("00000000000000c0"));
    // A missing value reads as 0.0; a partly missing one keeps its low bytes.
    QCOMPARE(KVHandler::GetFloat32(QByteArray(), 0), 0.0f);
    QCOMPARE(KVHandler::GetDouble64(hex("0102"), 5), 0.0);
    QCOMPARE(floatBits(KVHandler::GetFloat32(hex("0000"), 0)), 0u);
    // With bytes 00 00 80 and a zero top byte, the pattern is 0x00800000, the smallest normal
    // float. Missing high bytes therefore give a real value, not 0.
    QCOMPARE(floatBits(KVHandler::GetFloat32(hex("000080"), 0)), 0x800000u);
}

void tst_KVHandlerCodecs::setTexts_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("terminate");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("expected");

    // The shared rows run through both the ASCII and the local 8-bit setter, so both must lay out
    // fields the same way.
    for (bool local : {false, true}) {
        const char* kind = local ? "local" : "ascii";
        // With len -1 the field is the whole text. A terminating zero is appended only when asked
        // for.
        QTest::addRow("%s whole text terminated", kind) << local << QByteArray() << "AB" << true << 0 << -1
                                                        << hex("414200");
        QTest::addRow("%s whole text plain", kind) << local << QByteArray() << "AB" << false << 0 << -1 << hex("4142");
        // The gap before position 2 is filled with spaces (20 20). The text is then cut to the
        // four-byte field, with no terminator.
        QTest::addRow("%s cut to field after spaces", kind) << local << QByteArray() << "ABCDEF" << false << 2 << 4
                                                            << hex("202041424344");
        // The terminator goes after the field, not into it. A three-byte field with terminator
        // takes four bytes: 41 42 43 00.
        QTest::addRow("%s cut to field terminated", kind) << local << QByteArray() << "ABCDEF" << true << 0 << 3
                                                          << hex("41424300");
        // A short text is followed by a zero and the rest of the field is cleared, so no tail
        // of an older, longer text survives.
        QTest::addRow("%s short text clears field", kind) << local << hex("5858585858585858") << "AB" << false << 1
                                                          << 5 << hex("5841420000005858");
        // A four-byte field holds AB and two zero fill bytes, and the terminator adds a fifth
        // byte.
        QTest::addRow("%s short text terminated", kind) << local << QByteArray() << "AB" << true << 0 << 4
                                                        << hex("4142000000");
        QTest::addRow("%s empty text", kind) << local << hex("5858") << "" << false << 0 << 2 << hex("0000");
        QTest::addRow("%s empty text whole", kind) << local << QByteArray() << "" << true << 0 << -1 << hex("00");
        // A zero-length field still gets its terminator at position 2, after one space for the gap
        // at position 1.
        QTest::addRow("%s zero length terminated", kind) << local << hex("58") << "AB" << true << 2 << 0
                                                         << hex("582000");
        // The terminator overwrites the byte after the field, and the array keeps its size of six.
        QTest::addRow("%s inside longer array", kind) << local << hex("585858585858") << "Z" << true << 1 << 1
                                                      << hex("585A00585858");
    }
    QTest::newRow("ascii latin-1 bytes") << false << QByteArray() << QString::fromUtf8("µ°é") << false << 0 << -1
                                         << hex("B5B0E9");
    // A character outside Latin-1 becomes a question mark (3F) in the ASCII setter.
    QTest::newRow("ascii outside latin-1") << false << QByteArray() << QString::fromUtf8("€") << false << 0 << -1
                                           << hex("3F");
    QTest::newRow("local windows-1252 bytes") << true << QByteArray() << QString::fromUtf8("µ°é") << true << 0 << -1
                                              << hex("B5B0E900");
    // In the local setter the Euro sign and per mille sign get their Windows-1252 codes 80 and 89,
    // where the ASCII setter would give 3F.
    QTest::newRow("local euro and per mille") << true << QByteArray() << QString::fromUtf8("€‰") << false << 0 << -1
                                              << hex("8089");
    // The field limit counts bytes. A two-byte field keeps the first two umlauts, one byte each.
    QTest::newRow("local cut by bytes") << true << QByteArray() << QString::fromUtf8("äöü") << false << 0 << 2
                                        << hex("E4F6");
}

void tst_KVHandlerCodecs::setTexts()
{
    QFETCH(bool, local);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(bool, terminate);
    QFETCH(int, pos);
    QFETCH(int, len);
    QFETCH(QByteArray, expected);
    if (local)
        KVHandler::SetLocal8BitString(data, text, terminate, pos, len);
    else
        KVHandler::SetAsciiString(data, text, terminate, pos, len);
    QCOMPARE(data.toHex(), expected.toHex());
}

void tst_KVHandlerCodecs::getTexts_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("null");

    for (bool local : {false, true}) {
        const char* kind = local ? "local" : "ascii";
        // Reading stops at the first zero byte, so the 43 after it is not part of the text.
        QTest::addRow("%s stops at zero", kind) << local << hex("41420043") << 0 << -1 << "AB" << false;
        QTest::addRow("%s no zero takes all", kind) << local << hex("414243") << 0 << -1 << "ABC" << false;
        QTest::addRow("%s len limits", kind) << local << hex("41424344") << 1 << 2 << "BC" << false;
        // A length past the end is cut at the end of the data, not padded.
        QTest::addRow("%s len beyond end", kind) << local << hex("414243") << 1 << 10 << "BC" << false;
        QTest::addRow("%s starts with zero", kind) << local << hex("004142") << 0 << -1 << "" << false;
        // A start past the end gives a null string. A start exactly at the end gives an empty,
        // non-null one; the "null" column tells these apart.
        QTest::addRow("%s pos beyond end is null", kind) << local << hex("4142") << 3 << -1 << QString() << true;
        QTest::addRow("%s pos at end is empty", kind) << local << hex("4142") << 2 << -1 << "" << false;
        QTest::addRow("%s zero length is empty", kind) << local << hex("4142") << 0 << 0 << "" << false;
    }
    // The ASCII getter maps byte 80 to U+0080. The local getter in the next row maps the same byte
    // to the Euro sign.
    QTest::newRow("ascii latin-1") << false << hex("B5B0E980") << 0 << -1 << QString::fromUtf8("µ°é\u0080") << false;
    QTest::newRow("local windows-1252") << true << hex("B5B0E98089") << 0 << -1 << QString::fromUtf8("µ°é€‰")
                                        << false;
}

void tst_KVHandlerCodecs::getTexts()
{
    QFETCH(bool, local);
    QFETCH(QByteArray, data);
    QFETCH(int, pos);
    QFETCH(int, len);
    QFETCH(QString, expected);
    QFETCH(bool, null);
    const QString text = local ? KVHandler::GetLocal8BitString(data, pos, len)
                               : KVHandler::GetAsciiString(data, pos, len);
    QCOMPARE(text, expected);
    // QCOMPARE treats null and empty strings as equal, so nullness is checked on its own.
    QCOMPARE(text.isNull(), null);
}

void tst_KVHandlerCodecs::local8BitRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("len");

    QTest::newRow("ascii") << "Seed 10W" << -1;
    QTest::newRow("micro degree e-acute") << QString::fromUtf8("µ°é") << -1;
    QTest::newRow("euro in field") << QString::fromUtf8("5 €, 3‰") << 16;
    QTest::newRow("umlauts exact field") << QString::fromUtf8("Größe") << 5;
}

void tst_KVHandlerCodecs::local8BitRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, len);
    // Two leading bytes make the write start at position 2, so offsets are exercised.
    QByteArray data("##");
    KVHandler::SetLocal8BitString(data, text, true, 2, len);
    // One byte per character on the bus, whatever the locale.
    const int field = len < 0 ? text.size() : len;
    QCOMPARE(data.size(), 2 + field + 1);
    QCOMPARE(KVHandler::GetLocal8BitString(data, 2, field), text);
    // Without a length the getter stops at the zero fill or terminator, so it must give back the
    // same text.
    QCOMPARE(KVHandler::GetLocal8BitString(data, 2, -1), text);
}

void tst_KVHandlerCodecs::setDateTime()
{
    QByteArray data = hex("AA");
    KVHandler::SetDateTime(data, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), 1);
    // Stores seconds, minutes, hours, day, month and year minus 2000, one byte each. 14:07:09 on
    // 2024-03-05 gives 09 07 0E 05 03 18 behind the AA.
    QCOMPARE(data.toHex(), QByteArray("aa09070e050318"));

    // The fields are taken as they stand, without a time-zone conversion.
    QByteArray utc;
    KVHandler::SetDateTime(utc, QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58), Qt::OffsetFromUTC, 3600), 0);
    // 23:59:58 at UTC+1 is stored as 3B? No: as 3A 3B 17 (58, 59, 23), not as 22:59. The year 2031
    // is stored as 1F.
    QCOMPARE(utc.toHex(), QByteArray("3a3b171f0c1f"));
}

void tst_KVHandlerCodecs::getDateTime_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime invalid;
    QTest::newRow("stamp") << hex("09070E050318") << 0 << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    // The bytes after FF decode as 59 59 23 1 1 99, which gives 2099-01-01 23:59:59.
    QTest::newRow("stamp at offset") << hex("FF3B3B17010163") << 1
                                     << QDateTime(QDate(2099, 1, 1), QTime(23, 59, 59), Qt::UTC);
    // With only five bytes the year byte reads as zero, which means the year 2000.
    QTest::newRow("missing year is 2000") << hex("0000000101") << 0 << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("empty array") << QByteArray() << 0 << invalid;
    QTest::newRow("month 0") << hex("000000010018") << 0 << invalid;
    QTest::newRow("month 13") << hex("000000010D18") << 0 << invalid;
    QTest::newRow("day 0") << hex("000000000118") << 0 << invalid;
    // 1E is 30, and a date that does not exist makes the whole result invalid.
    QTest::newRow("february 30") << hex("0000001E0218") << 0 << invalid;
    // A valid day with a time out of range is no time stamp either (not midnight).
    QTest::newRow("hour 24") << hex("000018050318") << 0 << invalid;
    QTest::newRow("minute 60") << hex("003C00050318") << 0 << invalid;
    QTest::newRow("second 60") << hex("3C0000050318") << 0 << invalid;
}

void tst_KVHandlerCodecs::getDateTime()
{
    QFETCH(QByteArray, data);
    QFETCH(int, pos);
    QFETCH(QDateTime, expected);
    const QDateTime result = KVHandler::GetDateTime(data, pos);
    // Validity is compared first, because comparing two invalid QDateTime values says nothing
    // about the fields.
    QCOMPARE(result.isValid(), expected.isValid());
    if (!expected.isValid())
        return;
    QCOMPARE(result, expected);
    // An offset of 0 from UTC; Qt reports such a time as UTC.
    QCOMPARE(result.offsetFromUtc(), 0);
    QVERIFY(result.timeSpec() == Qt::OffsetFromUTC || result.timeSpec() == Qt::UTC);
    QCOMPARE(result.date(), expected.date());
    QCOMPARE(result.time(), expected.time());

    // Writing the stamp back gives the same six bytes.
    QByteArray written;
    KVHandler::SetDateTime(written, result, 0);
    // GetRawData pads with zero bytes, so the five-byte "missing year" row compares against 00 00
    // 00 01 01 00. SetDateTime writes the same six bytes for year 2000.
    QCOMPARE(written.toHex(), KVHandler::GetRawData(data, pos, 6).toHex());
}

void tst_KVHandlerCodecs::getRawData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("expected");

    // Length -1 means the whole array's size counted from pos, not the rest of the array. Three
    // bytes from position 1 are 02 03 and one zero pad byte.
    QTest::newRow("len -1 is whole size from pos") << hex("010203") << 1 << -1 << hex("020300");
    QTest::newRow("len -1 at 0") << hex("010203") << 0 << -1 << hex("010203");
    QTest::newRow("inside") << hex("0102030405") << 1 << 3 << hex("020304");
    QTest::newRow("padded past end") << hex("0102") << 1 << 4 << hex("02000000");
    // A start past the end still gives len bytes, all zero.
    QTest::newRow("pos beyond end") << hex("0102") << 5 << 2 << hex("0000");
    QTest::newRow("len 0") << hex("0102") << 0 << 0 << QByteArray();
    // Any negative length other than -1 gives an empty result.
    QTest::newRow("len -2") << hex("0102") << 0 << -2 << QByteArray();
    QTest::newRow("empty whole") << QByteArray() << 0 << -1 << QByteArray();
}

void tst_KVHandlerCodecs::getRawData()
{
    QFETCH(QByteArray, data);
    QFETCH(int, pos);
    QFETCH(int, len);
    QFETCH(QByteArray, expected);
    QCOMPARE(KVHandler::GetRawData(data, pos, len).toHex(), expected.toHex());
}

void tst_KVHandlerCodecs::setRawData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("expected");

    // A gap between the old end and pos is filled with spaces (20), unlike the zero gap of the
    // integer setters.
    QTest::newRow("gap filled with spaces") << QByteArray() << hex("AA") << 2 << -1 << hex("2020AA");
    QTest::newRow("overwrite inside") << hex("0102030405") << hex("AABB") << 1 << -1 << hex("01AABB0405");
    QTest::newRow("overlapping end") << hex("0102") << hex("AABBCC") << 1 << -1 << hex("01AABBCC");
    // A source shorter than the field is padded with zeros up to len. Byte 4 keeps its FF because
    // the field ends before it.
    QTest::newRow("source shorter than len") << hex("FFFFFFFFFF") << hex("AA") << 1 << 3 << hex("FFAA0000FF");
    QTest::newRow("len shorter than source") << QByteArray() << hex("AABBCC") << 0 << 2 << hex("AABB");
    // Length zero writes nothing and does not fill the gap either, so the array stays one byte
    // long.
    QTest::newRow("len 0 does nothing") << hex("01") << hex("AA") << 3 << 0 << hex("01");
    // With len -1 the field is the source's length, so an empty source changes nothing.
    QTest::newRow("empty source does nothing") << hex("01") << QByteArray() << 3 << -1 << hex("01");
    // With an explicit length the field is written even from an empty source. A one-space gap at
    // position 1 is followed by two zero bytes.
    QTest::newRow("gap then zeros") << hex("01") << QByteArray() << 2 << 2 << hex("01200000");
}

void tst_KVHandlerCodecs::setRawData()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, source);
    QFETCH(int, pos);
    QFETCH(int, len);
    QFETCH(QByteArray, expected);
    KVHandler::SetRawData(data, source, pos, len);
    QCOMPARE(data.toHex(), expected.toHex());
}

void tst_KVHandlerCodecs::paramsetLayout()
{
    tParamset set;
    set.unit = 30;
    set.secondByte = 0xC5;
    set.value1 = 0x0102;
    set.value2 = 0x0304;
    set.value3 = 0x0506;
    set.value4 = 0x0708;
    set.value5 = 0x090A;
    set.value6 = 0x0B0C;
    set.value7 = 0xFFFE;

    QByteArray data = hex("EE");
    KVHandler::SetParamset(data, set, 1);
    // One unit byte and the second byte come first, then seven 16-bit little-endian values. That
    // is 16 bytes, placed here behind the EE at offset 1.
    QCOMPARE(data.toHex(), QByteArray("ee1ec502010403060508070a090c0bfeff"));

    const tParamset back = KVHandler::GetParamset(data, 1);
    QCOMPARE(back.unit, set.unit);
    QCOMPARE(back.secondByte, set.secondByte);
    QCOMPARE(back.value1, set.value1);
    QCOMPARE(back.value2, set.value2);
    QCOMPARE(back.value3, set.value3);
    QCOMPARE(back.value4, set.value4);
    QCOMPARE(back.value5, set.value5);
    QCOMPARE(back.value6, set.value6);
    QCOMPARE(back.value7, set.value7);
}

void tst_KVHandlerCodecs::paramsetShortArray()
{
    // Unit code, second byte and the low byte of value 1 present; everything else reads 0.
    const tParamset set = KVHandler::GetParamset(hex("0C07AB"), 0);
    QCOMPARE(set.unit, quint8(12));
    QCOMPARE(set.secondByte, quint8(7));
    QCOMPARE(set.value1, quint16(0xAB));
    QCOMPARE(set.value2, quint16(0));
    QCOMPARE(set.value7, quint16(0));

    const tParamset none = KVHandler::GetParamset(hex("0C"), 0);
    QCOMPARE(none.unit, quint8(12));
    QCOMPARE(none.secondByte, quint8(0));
}

void tst_KVHandlerCodecs::unitDetails_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("decimals");

    QTest::newRow("0 none") << 0 << true << "none" << 1.0 << 0;
    // Codes 3 and 44 both give microampere but with different scales. The unit text alone does not
    // identify a code.
    QTest::newRow("3 micro ampere") << 3 << true << QString(QChar(0x00B5)) + "A" << 1.0 << 0;
    QTest::newRow("7 mW") << 7 << true << "mW" << 0.01 << 2;
    QTest::newRow("11 degree C") << 11 << true << QString(QChar(0x00B0)) + "C" << 0.001 << 3;
    QTest::newRow("18 per mille") << 18 << true << QString(QChar(0x2030)) << 1.0 << 0;
    QTest::newRow("24 dBm") << 24 << true << "dBm" << 0.01 << 2;
    QTest::newRow("28 pm") << 28 << true << "pm" << 0.1 << 1;
    QTest::newRow("30 V") << 30 << true << "V" << 0.1 << 1;
    QTest::newRow("37 MHz") << 37 << true << "MHz" << 0.001 << 3;
    QTest::newRow("40 micro second") << 40 << true << QString(QChar(0x00B5)) + "s" << 1.0 << 0;
    QTest::newRow("44 micro ampere") << 44 << true << QString(QChar(0x00B5)) + "A" << 0.01 << 2;
    QTest::newRow("47 W") << 47 << true << "W" << 0.01 << 2;
    QTest::newRow("48 pA") << 48 << true << "pA" << 1.0 << 0;
    QTest::newRow("49 unknown") << 49 << false << "????" << 1.0 << 0;
    QTest::newRow("255 unknown") << 255 << false << "????" << 1.0 << 0;
}

void tst_KVHandlerCodecs::unitDetails()
{
    QFETCH(int, code);
    QFETCH(bool, known);
    QFETCH(QString, unit);
    QFETCH(double, scale);
    QFETCH(int, decimals);

    QString gotUnit = QStringLiteral("stale");
    double gotScale = -7.0;
    int gotDecimals = -7;
    QCOMPARE(KVHandler::GetParamsetUnitDetails(quint8(code), gotUnit, gotScale, gotDecimals), known);
    QCOMPARE(gotUnit, unit);
    QCOMPARE(gotScale, scale);
    QCOMPARE(gotDecimals, decimals);
}

void tst_KVHandlerCodecs::scaledConversions_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("expected");

    // The value is first rounded to "decimals" places, so 2.45 becomes 24.5 and then 2.5. Only
    // after that is it rounded to whole scale steps, which gives 3, whereas rounding 2.45 once
    // would give 2.
    QTest::newRow("2.45 rounds via 24.5") << 2.45 << 1.0 << 1 << 3;
    QTest::newRow("12.3 by 0.1") << 12.3 << 0.1 << 1 << 123;
    QTest::newRow("half up") << 2.5 << 1.0 << 0 << 3;
    // Halves round towards plus infinity, so -2.5 gives -2, while -2.6 still gives -3.
    QTest::newRow("negative half towards plus") << -2.5 << 1.0 << 0 << -2;
    QTest::newRow("negative below half") << -2.6 << 1.0 << 0 << -3;
    QTest::newRow("negative above half") << -2.4 << 1.0 << 0 << -2;
    QTest::newRow("mW at 0.01") << 1.23 << 0.01 << 2 << 123;
    QTest::newRow("milli degree") << -40.125 << 0.001 << 3 << -40125;
    QTest::newRow("zero") << 0.0 << 0.1 << 1 << 0;
    // Values beyond the int range are clamped to its limits instead of wrapping, and NaN maps to
    // 0.
    QTest::newRow("saturates high") << 1e12 << 1.0 << 0 << std::numeric_limits<int>::max();
    QTest::newRow("saturates low") << -1e12 << 1.0 << 0 << std::numeric_limits<int>::min();
    QTest::newRow("nan gives 0") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 0 << 0;
}

void tst_KVHandlerCodecs::scaledConversions()
{
    QFETCH(double, value);
    QFETCH(double, scale);
    QFETCH(int, decimals);
    QFETCH(int, expected);
    QCOMPARE(KVHandler::DoubleToInt(value, scale, decimals), expected);
}

void tst_KVHandlerCodecs::intToDouble_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    QTest::newRow("1234 by 0.1") << 1234 << 0.1 << 1 << 123.4;
    // -5 times 0.5 is -2.5, and with zero decimals it rounds half towards plus infinity to -2.0,
    // matching DoubleToInt.
    QTest::newRow("-5 by 0.5 half up") << -5 << 0.5 << 0 << -2.0;
    QTest::newRow("5 by 0.5 half up") << 5 << 0.5 << 0 << 3.0;
    QTest::newRow("milli degree") << -40125 << 0.001 << 3 << -40.125;
    // 12345 times 0.001 is 12.345, which is rounded to two decimals, 12.35.
    QTest::newRow("cut to decimals") << 12345 << 0.001 << 2 << 12.35;
    QTest::newRow("int max") << std::numeric_limits<int>::max() << 1.0 << 0 << 2147483647.0;
}

void tst_KVHandlerCodecs::intToDouble()
{
    QFETCH(int, value);
    QFETCH(double, scale);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    const double result = KVHandler::IntToDouble(value, scale, decimals);
    QCOMPARE(result, expected);
    // Where nothing was rounded away, DoubleToInt with the same scale gives the value back.
    if (std::abs(scale * std::pow(10.0, decimals) - 1.0) < 1e-12)
        QCOMPARE(KVHandler::DoubleToInt(result, scale, decimals), value);
}

void tst_KVHandlerCodecs::hexString_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("expected");

    // The prefix and suffix surround every byte, not the whole string. The hex digits are upper
    // case.
    QTest::newRow("prefix and suffix") << hex("0AFF") << "0x" << " " << 0 << -1 << "0x0A 0xFF ";
    QTest::newRow("plain") << hex("00107F80") << "" << "" << 0 << -1 << "00107F80";
    // A negative length means up to the end of the data, so from position 1 the result is 02, 03
    // and 04, each followed by a comma.
    QTest::newRow("negative len to end") << hex("01020304") << "" << "," << 1 << -5 << "02,03,04,";
    QTest::newRow("len limits") << hex("01020304") << "" << "" << 1 << 2 << "0203";
    QTest::newRow("len past end") << hex("01020304") << "" << "" << 2 << 100 << "0304";
    // With no bytes in range the result is empty, and the prefix does not appear.
    QTest::newRow("pos at end") << hex("0102") << "x" << "" << 2 << -1 << "";
    QTest::newRow("pos beyond end") << hex("0102") << "x" << "" << 3 << 1 << "";
    QTest::newRow("len 0") << hex("0102") << "x" << "" << 0 << 0 << "";
    QTest::newRow("empty") << QByteArray() << "x" << "y" << 0 << -1 << "";
}

void tst_KVHandlerCodecs::hexString()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(int, pos);
    QFETCH(int, len);
    QFETCH(QString, expected);
    QCOMPARE(KVHandler::GetHexString(data, prefix, suffix, pos, len), expected);
}

void tst_KVHandlerCodecs::firmwareString_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expected");

    // The version is shown divided by 100 with two decimals, so 305 gives 3.05 and 65535 gives
    // 655.35.
    QTest::newRow("305") << 305 << "3.05";
    QTest::newRow("0") << 0 << "0.00";
    QTest::newRow("100") << 100 << "1.00";
    QTest::newRow("1210") << 1210 << "12.10";
    QTest::newRow("max") << 65535 << "655.35";
}

void tst_KVHandlerCodecs::firmwareString()
{
    QFETCH(int, version);
    QFETCH(QString, expected);
    QCOMPARE(KVHandler::GetFirmwareStr(quint16(version)), expected);
}

void tst_KVHandlerCodecs::adjustSize_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("expected");

    // The array grows to pos + len, four bytes here, with the fill byte. It is never shortened, so
    // an array already long enough stays as it is.
    QTest::newRow("grows with fill") << hex("01") << 2 << 2 << hex("01EEEEEE");
    QTest::newRow("long enough unchanged") << hex("010203") << 1 << 2 << hex("010203");
    QTest::newRow("empty") << QByteArray() << 0 << 3 << hex("EEEEEE");
}

void tst_KVHandlerCodecs::adjustSize()
{
    QFETCH(QByteArray, data);
    QFETCH(int, pos);
    QFETCH(int, len);
    QFETCH(QByteArray, expected);
    KVHandler::adjustSize(data, char(0xEE), pos, len);
    QCOMPARE(data.toHex(), expected.toHex());
}

QTEST_GUILESS_MAIN(tst_KVHandlerCodecs)
#include "tst_kvhandlercodecs.moc"
