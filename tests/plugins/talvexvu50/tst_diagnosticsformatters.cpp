/*
 * Table-driven tests of the diagnostics text formatters and limit decoders: each row pairs one
 * function, stored as a Qt meta-type value, with the input bytes and the expected text or
 * "low/high" limits. formatters() starts the shown text at "-", so a row expecting "-" passes
 * whether the formatter writes it or leaves the text alone. decoders() runs each decoder twice:
 * once on fresh limits to read what it sets, then on preset limits to check that it keeps what it
 * does not set. The helpers build the byte arrays the functions read, multi-byte values low byte
 * first.
 */
#include "diagnosticsformatters.h"

#include <QtTest>

// These declarations let both function types serve as QTest data columns; QTest::addColumn and
// QFETCH need a registered meta-type to compile.
Q_DECLARE_METATYPE(DiagnosticsTextFormatter)
Q_DECLARE_METATYPE(DiagnosticsParametersDecoder)

namespace {

// Each int is cut to its low byte by the char cast, so 0xFF and -1 give the same byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int v : values)
        data.append(char(v));
    return data;
}

// Four bytes, low byte first: 1u << 23 becomes 00 00 80 00.
QByteArray uint32(quint32 value)
{
    return bytes({int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), int(value >> 24)});
}

// Limits as "low/high", each "-" when not set.
QString limits(const OptionalValue& low, const OptionalValue& high)
{
    // A value that is not present prints as "-", so "-/-" means neither limit was set.
    const auto text = [](const OptionalValue& v) { return v.present ? QString::number(v.value) : QStringLiteral("-"); };
    return text(low) + QLatin1Char('/') + text(high);
}

} // namespace

class TestDiagnosticsFormatters : public QObject
{
    Q_OBJECT

private slots:
    void formatters_data();
    void formatters();
    void decoders_data();
    void decoders();
};

void TestDiagnosticsFormatters::formatters_data()
{
    QTest::addColumn<DiagnosticsTextFormatter>("formatter");
    QTest::addColumn<quint32>("statusBits");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");

    // Each function is first held in its declared type, so every row's value matches the column's
    // meta-type and not a plain function pointer.
    const DiagnosticsTextFormatter yesNo = formatYesNo;
    const DiagnosticsTextFormatter flow = formatFlowSwitchState;
    const DiagnosticsTextFormatter emission = formatEmissionState;
    const DiagnosticsTextFormatter shutter = formatShutterState;
    const DiagnosticsTextFormatter stretcher = formatPulseStretcherStatus;

    QTest::newRow("yes/no 1") << yesNo << 0u << bytes({1, 0, 0, 0}) << "Yes";
    QTest::newRow("yes/no 2") << yesNo << 0u << bytes({2}) << "No";
    QTest::newRow("yes/no 0") << yesNo << 0u << bytes({0}) << "No";
    QTest::newRow("yes/no empty") << yesNo << 0u << QByteArray() << "-";
    QTest::newRow("flow off") << flow << 4u << bytes({0}) << "-";
    QTest::newRow("flow present") << flow << 0u << bytes({1}) << "Flow present";
    QTest::newRow("flow bit 2") << flow << 4u << bytes({1}) << "No flow present";
    // 0xFB sets every low bit except bit 2 (value 4), so this row shows that only bit 2 turns the
    // text to "No flow present".
    QTest::newRow("flow other bits") << flow << 0xFBu << bytes({1}) << "Flow present";
    QTest::newRow("flow empty") << flow << 4u << QByteArray() << "-";
    QTest::newRow("emission 0") << emission << 0u << bytes({0}) << "Off";
    QTest::newRow("emission 1") << emission << 0u << bytes({1}) << "Seed";
    QTest::newRow("emission 2") << emission << 0u << bytes({2}) << "Amp 1+2";
    QTest::newRow("emission 3") << emission << 0u << bytes({3}) << "Amp 3";
    QTest::newRow("emission 4") << emission << 0u << bytes({4}) << "Amp 4";
    QTest::newRow("emission 5") << emission << 0u << bytes({5}) << "-";
    QTest::newRow("emission 0xFF") << emission << 0u << bytes({0xFF}) << "-";
    QTest::newRow("shutter 0") << shutter << 0u << bytes({0}) << "Error";
    QTest::newRow("shutter 1") << shutter << 0u << bytes({1}) << "Shutter closed";
    QTest::newRow("shutter 2") << shutter << 0u << bytes({2}) << "Shutter open";
    QTest::newRow("shutter 3") << shutter << 0u << bytes({3}) << "Error";
    QTest::newRow("shutter -1") << shutter << 0u << bytes({0xFF}) << "-";
    QTest::newRow("shutter 5") << shutter << 0u << bytes({5}) << "-";
    // With two bits set, the expected text is that of the first bit named, 23 here, and of 20 in
    // the row with 20 and 19.
    QTest::newRow("stretcher 23 and 18") << stretcher << 0u << uint32((1u << 23) | (1u << 18)) << "Busy error";
    QTest::newRow("stretcher 21") << stretcher << 0u << uint32(1u << 21) << "Command error";
    QTest::newRow("stretcher 20 and 19") << stretcher << 0u << uint32((1u << 20) | (1u << 19)) << "Device active";
    QTest::newRow("stretcher 19") << stretcher << 0u << uint32(1u << 19) << "Device ready";
    QTest::newRow("stretcher 18") << stretcher << 0u << uint32(1u << 18) << "Invalid EEPROM";
    // Bit 22 alone yields an empty text, unlike a short input, which leaves the "-" in place.
    QTest::newRow("stretcher only 22") << stretcher << 0u << uint32(1u << 22) << "";
    QTest::newRow("stretcher 3 bytes") << stretcher << 0u << bytes({0, 0, 0x80}) << "-";
}

void TestDiagnosticsFormatters::formatters()
{
    QFETCH(DiagnosticsTextFormatter, formatter);
    QFETCH(quint32, statusBits);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    // The starting text is what a row sees when the formatter writes nothing.
    QString shown = QStringLiteral("-");
    formatter(statusBits, data, shown);
    QCOMPARE(shown, text);
}

void TestDiagnosticsFormatters::decoders_data()
{
    QTest::addColumn<DiagnosticsParametersDecoder>("decoder");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("limits");

    const DiagnosticsParametersDecoder standard = decodeStandardLimits;
    const DiagnosticsParametersDecoder low42 = decodeLowLimitAtByte42;
    const DiagnosticsParametersDecoder high12 = decodeHighLimitAtByte12;
    const DiagnosticsParametersDecoder high0 = decodeHighLimitAtByte0;
    const DiagnosticsParametersDecoder high2 = decodeHighLimitAtByte2;
    const DiagnosticsParametersDecoder around500 = decodeLimitsAround500;
    const DiagnosticsParametersDecoder around2000 = decodeLimitsAround2000;

    // Bytes 6 and 7 hold the high limit, 0x03E8 = 1000; bytes 8 and 9 hold the low limit, 100, so
    // nine bytes are still too short for it.
    QByteArray params(10, '\0');
    params[6] = char(0xE8);
    params[7] = char(0x03); // 1000
    params[8] = char(0x64); // 100
    QTest::newRow("standard 7 bytes") << standard << params.left(7) << "-/-";
    QTest::newRow("standard 8 bytes") << standard << params.left(8) << "-/1000";
    QTest::newRow("standard 9 bytes") << standard << params.left(9) << "-/1000";
    QTest::newRow("standard 10 bytes") << standard << params << "100/1000";

    // 0x1234 at byte 42 is 4660; 0xFFFF at byte 12 must read as 65535, not as -1.
    QByteArray reg(44, '\0');
    reg[42] = char(0x34);
    reg[43] = char(0x12);
    reg[12] = char(0xFF);
    reg[13] = char(0xFF);
    QTest::newRow("low at 42, 43 bytes") << low42 << reg.left(43) << "-/-";
    QTest::newRow("low at 42, 44 bytes") << low42 << reg << "4660/-";
    QTest::newRow("high at 12, 13 bytes") << high12 << reg.left(13) << "-/-";
    QTest::newRow("high at 12, unsigned") << high12 << reg.left(14) << "-/65535";
    QTest::newRow("high at 0, 1 byte") << high0 << bytes({5}) << "-/-";
    QTest::newRow("high at 0") << high0 << bytes({0x10, 0x27}) << "-/10000";
    QTest::newRow("high at 2, 3 bytes") << high2 << bytes({1, 2, 3}) << "-/-";
    QTest::newRow("high at 2") << high2 << bytes({1, 2, 0xB8, 0x0B}) << "-/3000";
    // The limits are the value minus and plus 500: 100 gives -400 and 600. Around 2000, 1500 gives
    // -500 and 3500, and 65535 gives 63535 and 67535, so the value is read unsigned and the sum is
    // not cut to 16 bits.
    QTest::newRow("around 500 of 100") << around500 << bytes({100, 0}) << "-400/600";
    QTest::newRow("around 500, 1 byte") << around500 << bytes({100}) << "-/-";
    QTest::newRow("around 2000 of 1500") << around2000 << bytes({0xDC, 0x05}) << "-500/3500";
    QTest::newRow("around 2000 of 65535") << around2000 << bytes({0xFF, 0xFF}) << "63535/67535";
}

void TestDiagnosticsFormatters::decoders()
{
    QFETCH(DiagnosticsParametersDecoder, decoder);
    QFETCH(QByteArray, data);
    QFETCH(QString, limits);
    // Fresh values start not present, so whatever shows as set afterwards was set by the decoder.
    OptionalValue low;
    OptionalValue high;
    decoder(data, &low, &high);
    // The global qualifier reaches the helper, which the fetched QString named limits hides.
    QCOMPARE(::limits(low, high), limits);

    // A decoder leaves what it does not set as it was.
    OptionalValue keptLow;
    keptLow.set(-7);
    OptionalValue keptHigh;
    keptHigh.set(7);
    decoder(data, &keptLow, &keptHigh);
    // A side is checked only where the first run left it unset, since the same input sets the same
    // sides each time.
    if (!low.present)
        QCOMPARE(keptLow.value, -7);
    if (!high.present)
        QCOMPARE(keptHigh.value, 7);
}

// No application object is made: the tested functions need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestDiagnosticsFormatters)
#include "tst_diagnosticsformatters.moc"
