// Register encodings shared by the main-laser extensions.
#include "talvexregistercodec.h"

#include <QtTest>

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
};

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
    for (int mask = 0; mask < 1024; ++mask) {
        const int delay = TalvexRegisterCodec::nimDelayFromBits(quint16(mask));
        QVERIFY(delay > previous);
        previous = delay;
        QCOMPARE(int(TalvexRegisterCodec::nimDelayToBits(delay)), mask);
    }
    QCOMPARE(previous, TalvexRegisterCodec::NimDelayMax);
    QCOMPARE(TalvexRegisterCodec::nimDelayFromBits(0x0400), 0);
    QCOMPARE(TalvexRegisterCodec::nimDelayFromBits(0xFC03), 25);
}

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
}

void TestTalvexRegisterCodec::levelRounding()
{
    QFETCH(double, value);
    QFETCH(int, raw);
    QCOMPARE(int(TalvexRegisterCodec::tenths(value)), raw);
}

void TestTalvexRegisterCodec::byteAndWordLimits()
{
    QCOMPARE(int(TalvexRegisterCodec::clampToU8(300)), 255);
    QCOMPARE(int(TalvexRegisterCodec::clampToU8(-1)), 0);
    QCOMPARE(int(TalvexRegisterCodec::clampToU8(12)), 12);
    QCOMPARE(int(TalvexRegisterCodec::truncateToU16(26.9)), 26);
    QCOMPARE(int(TalvexRegisterCodec::truncateToU16(-3.5)), 0);
    QCOMPARE(int(TalvexRegisterCodec::truncateToU16(1e9)), 65535);
    QCOMPARE(int(TalvexRegisterCodec::roundToU16(80.0 / 3.0)), 27);
    QCOMPARE(int(TalvexRegisterCodec::roundToU16(qQNaN())), 0);
}

void TestTalvexRegisterCodec::clockBytes()
{
    const QDateTime time(QDate(2026, 3, 5), QTime(7, 8, 9));
    QCOMPARE(TalvexRegisterCodec::clockBytes(time), QByteArray::fromHex("09080705031a"));
}

QTEST_GUILESS_MAIN(TestTalvexRegisterCodec)
#include "tst_talvexregistercodec.moc"
