// The shared delay word of the pulsed-laser main boards: NIM-2 code in bits 0-9, sync steps of
// 250 ps in the low byte.
#include "nimsyncword.h"

#include <QtTest>

// NimSyncWord decodes and rebuilds one 16-bit delay word. The NIM code uses bits 0-9 and the sync
// steps of 250 ps use the low byte, so the two settings share bits 0-7.
class TstNimSyncWord : public QObject
{
    Q_OBJECT

private slots:
    void syncDelayKeepsBitsEightAndNine_data();
    void syncDelayKeepsBitsEightAndNine();
    void decodesBothSettings();
    void syncSteps();
};

void TstNimSyncWord::syncDelayKeepsBitsEightAndNine_data()
{
    QTest::addColumn<quint16>("word");
    QTest::addColumn<double>("delay");
    QTest::addColumn<quint16>("expected");

    // The sync setting replaces only the low byte: 1000 ps / 250 = 4 steps, so 0x03FF becomes
    // 0x0300 | 0x04 = 0x0304. Bits 8 and 9 survive.
    QTest::newRow("1000 ps over all NIM bits") << quint16(0x03FF) << 1000.0 << quint16(0x0304);
    // 999 / 250 = 3.996; the step is truncated to 3, not rounded to 4.
    QTest::newRow("truncated to its step") << quint16(0) << 999.0 << quint16(0x0003);
    // 63999 / 250 = 255.996, which truncates to 255 (0xFF), the top of the byte.
    QTest::newRow("63999 ps is step 255") << quint16(0) << 63999.0 << quint16(0x00FF);
    // 0xFC00 sets only bits 10-15; none survive, leaving just the step 250 / 250 = 1.
    QTest::newRow("bits above 9 dropped") << quint16(0xFC00) << 250.0 << quint16(0x0001);
}

void TstNimSyncWord::syncDelayKeepsBitsEightAndNine()
{
    QFETCH(quint16, word);
    QFETCH(double, delay);
    QFETCH(quint16, expected);
    QCOMPARE(NimSyncWord::withSyncDelay(word, delay), expected);
}

void TstNimSyncWord::decodesBothSettings()
{
    QCOMPARE(NimSyncWord::nimDelay(0x03FF), 9200.0);
    // The low byte 0xFF is 255 steps: 255 * 250 = 63750 ps.
    QCOMPARE(NimSyncWord::syncDelay(0x03FF), 63750.0);
    QCOMPARE(NimSyncWord::nimCode(1000.0), quint16(0x006F));
    QCOMPARE(NimSyncWord::nimCode(5000.0), quint16(0x022C));
    QCOMPARE(NimSyncWord::nimCode(5.0), quint16(0x0001));
}

void TstNimSyncWord::syncSteps()
{
    const QList<double> steps = NimSyncWord::syncDelaySteps();
    // There is one entry per value of the low byte, 0 to 255, each 250 ps apart, so the last is
    // 255 * 250.
    QCOMPARE(steps.size(), 256);
    QCOMPARE(steps.first(), 0.0);
    QCOMPARE(steps.at(1), 250.0);
    QCOMPARE(steps.last(), 63750.0);
}

QTEST_MAIN(TstNimSyncWord)
#include "tst_nimsyncword.moc"
