// Register encodings shared by the main-laser extensions.
#include "modulelistdecoder.h"
#include "settingskeypart.h"
#include "talvexregistercodec.h"

#include <QtTest>

// Each *_data slot fills a table of rows that QtTest runs one by one through the slot of the same
// name without the suffix, which reads the columns with QFETCH.
class TestTalvexRegisterCodec : public QObject
{
    Q_OBJECT

private slots:
    void nimDelayEncoding_data();
    void nimDelayEncoding();
    void nimDelayStepsAscend();
    void levelRounding_data();
    void levelRounding();
    void byteAndWordLimits();
    void clockBytes();
    void clockReply_data();
    void clockReply();
    void settingsKeyParts_data();
    void settingsKeyParts();
    void moduleList_data();
    void moduleList();
};

// The sums pin the step weights: 0x0003 is 25 = 10 + 15 and 0x000C is 100 = 35 + 70. A delay
// between sums takes the nearer one, so 12 goes to 10 rather than 15. A tie such as 5, halfway
// between 0 and 10, takes the larger. Below zero gives 0, and above the 9200 total gives every
// bit.
void TestTalvexRegisterCodec::nimDelayEncoding_data()
{
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("mask");

    QTest::newRow("all steps") << 9200.0 << 0x03FF;
    QTest::newRow("zero") << 0.0 << 0x0000;
    QTest::newRow("10 + 15") << 25.0 << 0x0003;
    QTest::newRow("tie takes the step") << 5.0 << 0x0001;
    QTest::newRow("100 is 70 + 35") << 100.0 << 0x000C;
    QTest::newRow("beyond the sum") << 9300.0 << 0x03FF;
    QTest::newRow("largest step") << 4610.0 << 0x0200;
    QTest::newRow("negative") << -50.0 << 0x0000;
    QTest::newRow("12 takes the first step") << 12.0 << 0x0001;
    QTest::newRow("1000") << 1000.0 << 0x006F;
}

void TestTalvexRegisterCodec::nimDelayEncoding()
{
    QFETCH(double, delay);
    QFETCH(int, mask);
    QCOMPARE(int(TalvexRegisterCodec::nimDelayToBits(delay)), mask);
}

void TestTalvexRegisterCodec::nimDelayStepsAscend()
{
    // Every mask decodes to a distinct delay, ascending with the mask; bits 10-15 count nothing;
    // each decoded delay encodes back to its mask.
    int previous = -1;
    // The delay rises strictly with the mask, so each bit outweighs all lower bits together: bit 2
    // at 35 against 10 + 15 = 25, for instance. Every sum therefore has exactly one mask, and the
    // round trip below is exact.
    for (int mask = 0; mask < 1024; ++mask) {
        const int delay = TalvexRegisterCodec::nimDelayFromBits(quint16(mask));
        QVERIFY(delay > previous);
        previous = delay;
        QCOMPARE(int(TalvexRegisterCodec::nimDelayToBits(delay)), mask);
    }
    // previous ends at the delay of 0x03FF, the sum of all ten steps.
    QCOMPARE(previous, TalvexRegisterCodec::NimDelayMax);
    const QList<double> list = TalvexRegisterCodec::nimDelayList();
    QCOMPARE(list.size(), 1024);
    QCOMPARE(list.at(0x0003), 25.0);
    QCOMPARE(list.at(0x03FF), 9200.0);
    QCOMPARE(TalvexRegisterCodec::nimDelayFromBits(0x0400), 0);
    QCOMPARE(TalvexRegisterCodec::nimDelayFromBits(0xFC03), 25);
}

// tenths multiplies by ten, rounds halves up and clamps to 0..65535: 7.25 gives 72.5 and then 73,
// and 7000 gives 70000 and then 65535. Neither 12.35 nor 0.05 has an exact double, so their rows
// check that the half still rounds up, to 124 and 1.
void TestTalvexRegisterCodec::levelRounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("raw");

    QTest::newRow("12.34 %") << 12.34 << 123;
    QTest::newRow("half goes up") << 7.25 << 73;
    QTest::newRow("whole") << 100.0 << 1000;
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("negative stays 0") << -1.0 << 0;
    QTest::newRow("beyond 16 bits stays at the top") << 7000.0 << 65535;
    QTest::newRow("12.35 % is 7C 00") << 12.35 << 0x007C;
    QTest::newRow("0.05 % is 01 00") << 0.05 << 0x0001;
}

void TestTalvexRegisterCodec::levelRounding()
{
    QFETCH(double, value);
    QFETCH(int, raw);
    QCOMPARE(int(TalvexRegisterCodec::tenths(value)), raw);
}

void TestTalvexRegisterCodec::byteAndWordLimits()
{
    QVERIFY(!TalvexRegisterCodec::fitsU8(256));
    QVERIFY(!TalvexRegisterCodec::fitsU8(-2));
    QVERIFY(TalvexRegisterCodec::fitsU8(255));
    QVERIFY(TalvexRegisterCodec::fitsU8(0));
    // truncateToU16 drops the fraction (26.9 to 26) and clamps to 0..65535. roundToU16 rounds 80 /
    // 3 = 26.67 to 27 and turns NaN into 0.
    QCOMPARE(int(TalvexRegisterCodec::truncateToU16(26.9)), 26);
    QCOMPARE(int(TalvexRegisterCodec::truncateToU16(-3.5)), 0);
    QCOMPARE(int(TalvexRegisterCodec::truncateToU16(1e9)), 65535);
    QCOMPARE(int(TalvexRegisterCodec::roundToU16(80.0 / 3.0)), 27);
    QCOMPARE(int(TalvexRegisterCodec::roundToU16(qQNaN())), 0);
}

void TestTalvexRegisterCodec::clockBytes()
{
    // The bytes run second, minute, hour, day, month, then the two-digit year, all in plain
    // binary: the hour 14 of the second row is 0x0e, not 0x14, and 0x1a is 26.
    QCOMPARE(TalvexRegisterCodec::clockBytes(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9))),
             QByteArray::fromHex("09080705031a"));
    QCOMPARE(TalvexRegisterCodec::clockBytes(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))),
             QByteArray::fromHex("09050e07031a"));
    // The clock writes take their time from the injectable source; null is the computer clock.
    TalvexRegisterCodec::setClockSource([] { return QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58)); });
    QCOMPARE(TalvexRegisterCodec::clockBytes(TalvexRegisterCodec::clockNow()), QByteArray::fromHex("3a3b171f0c1f"));
    // The clock source is shared state that outlives this slot, so it goes back to nullptr before
    // the slot ends. The computer clock must then read within five seconds of currentDateTime.
    TalvexRegisterCodec::setClockSource(nullptr);
    QVERIFY(qAbs(TalvexRegisterCodec::clockNow().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestTalvexRegisterCodec::clockReply_data()
{
    // The reply as read; "-" when it is no time, else day, month, year, hour, minute, second.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("reading");
    QTest::newRow("written bytes read back") << QByteArray::fromHex("09080705031a") << "5 3 26 7 8 9";
    // The bytes are read unsigned and unchecked: ff 80 fe in the second, minute and hour places
    // come back as 255, 128 and 254, and the year byte ff stays 255 with no century added.
    QTest::newRow("bytes above 127") << QByteArray::fromHex("ff80fe1f0cff") << "31 12 255 254 128 255";
    QTest::newRow("bytes after the sixth ignored") << QByteArray::fromHex("3a3b171f0c1f99") << "31 12 31 23 59 58";
    QTest::newRow("five bytes") << QByteArray::fromHex("0908070503") << "-";
    QTest::newRow("empty") << QByteArray() << "-";
}

void TestTalvexRegisterCodec::clockReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, reading);
    const auto clock = TalvexRegisterCodec::clockFromBytes(reply);
    const QString got = clock ? QStringLiteral("%1 %2 %3 %4 %5 %6")
                                    .arg(clock->day)
                                    .arg(clock->month)
                                    .arg(clock->year)
                                    .arg(clock->hour)
                                    .arg(clock->minute)
                                    .arg(clock->second)
                              : QStringLiteral("-");
    QCOMPARE(got, reading);
}

// settingsKeyPart escapes '/' as %2F and the backslash as %5C; the rows show other characters, a
// lone '%' included, passing through unchanged.
void TestTalvexRegisterCodec::settingsKeyParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "PS00431-7" << "PS00431-7";
    QTest::newRow("percent alone stays") << "50%" << "50%";
    QTest::newRow("slash") << "A/B" << "A%2FB";
    QTest::newRow("backslash") << "..\\x" << "..%5Cx";
    QTest::newRow("device path") << "/dev/ttyUSB0" << "%2Fdev%2FttyUSB0";
}

void TestTalvexRegisterCodec::settingsKeyParts()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QCOMPARE(settingsKeyPart(text), part);
    QVERIFY(!settingsKeyPart(text).contains(QLatin1Char('/')) && !settingsKeyPart(text).contains(QLatin1Char('\\')));
}

// Addresses count from 1 in list order, and zero entries and the own address (5) are dropped. A
// list of up to byteEntriesUpTo bytes holds one byte per address. A longer list holds 16-bit
// words, low byte first, and an odd trailing byte makes a word of its own: 33 bytes give 17 words.
void TestTalvexRegisterCodec::moduleList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("byteEntriesUpTo");
    QTest::addColumn<int>("continuationMinBytes");
    QTest::addColumn<bool>("endsAtHalfLength");
    QTest::addColumn<QByteArray>("continuation"); // "-" = the read fails
    QTest::addColumn<QString>("expected");       // "address:type" by address

    auto words = [](int count, quint16 last) {
        QByteArray list(2 * count, '\0');
        list[2 * count - 2] = char(last & 0xFF);
        list[2 * count - 1] = char(last >> 8);
        return list;
    };
    // 01 lands at address 1, the zeros at 2 and 3 drop out, 0x6a is address 4, and 0x6b at address
    // 5 is dropped as the own address.
    QTest::newRow("bytes, own address 5 left out, last entry counts")
        << QByteArray::fromHex("0100006a6b") << 32 << 1 << false << QByteArray() << "1:1 4:106";
    QTest::newRow("40 bytes are 40 byte entries") << (QByteArray(39, '\0') + char(0x6A)) << 40 << 1 << false
                                                 << QByteArray() << "40:106";
    QTest::newRow("42 bytes are 21 words") << words(21, 0x0081) << 40 << 1 << false << QByteArray() << "21:129";
    QTest::newRow("odd word list: the last byte is a word") << (QByteArray(32, '\0') + char(0x6A)) << 32 << 1
                                                           << false << QByteArray() << "17:106";
    // Continuation words number on from 121: 0x0079 is 121, 0x0000 at 122 drops out, 0x0090 is 123
    // and the odd final byte 0x93 is 124. The main list's last word stays at 120.
    QTest::newRow("240 bytes page to 0x7A, both last entries count")
        << words(120, 0x0081) << 32 << 1 << false << QByteArray::fromHex("79000000900093") << "120:129 121:121 123:144 124:147";
    QTest::newRow("failed continuation counts nothing")
        << words(120, 0x0081) << 32 << 1 << false << QByteArray("-") << "120:129";
    // The continuation is read, but its four bytes add no module when continuationMinBytes is 244.
    QTest::newRow("VU-50: a 4-byte 0x7A is the seed frequency")
        << words(120, 0x0081) << 40 << 244 << true << QByteArray::fromHex("87d61200") << "120:129";
    QTest::newRow("239 bytes do not page") << words(120, 0x0081).left(239) << 32 << 1 << false
                                          << QByteArray::fromHex("7900") << "120:129";
}

void TestTalvexRegisterCodec::moduleList()
{
    QFETCH(QByteArray, list);
    QFETCH(int, byteEntriesUpTo);
    QFETCH(int, continuationMinBytes);
    QFETCH(bool, endsAtHalfLength);
    QFETCH(QByteArray, continuation);
    QFETCH(QString, expected);

    ModuleListDecoder::Layout layout;
    layout.byteEntriesUpTo = byteEntriesUpTo;
    layout.pagesToContinuation = true;
    layout.continuationMinBytes = continuationMinBytes;
    layout.continuationEndsAtHalfLength = endsAtHalfLength;
    layout.lastAddress = 160;
    int continuationReads = 0;
    // The callback counts its calls. It fails on the "-" marker and otherwise hands the row's
    // bytes back through its out-parameter.
    const QMap<quint8, quint16> modules = ModuleListDecoder::decode(list, 5, layout, [&](QByteArray* more) {
        ++continuationReads;
        if (continuation == "-")
            return false;
        *more = continuation;
        return true;
    });
    QStringList got;
    for (auto it = modules.cbegin(); it != modules.cend(); ++it)
        got << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
    // Only a list exactly FullWordList bytes long calls the continuation, and then once: the
    // 240-byte rows expect one call and the 239-byte row none.
    QCOMPARE(continuationReads, list.size() == ModuleListDecoder::FullWordList ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestTalvexRegisterCodec)
#include "tst_talvexregistercodec.moc"
