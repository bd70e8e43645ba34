/*
 * Drives HarmonicProgressTicker in real time. startTicker(n) sets the maximum to n and the value
 * to 1 at once. Each tick emits sigTickChecker before the value moves toward the maximum.
 * sigTimeElapsed follows once when the maximum is reached, and ticking then stops. A limit of one
 * or below ticks without ever elapsing, stopTicker freezes the value, and a restart begins again
 * at 1. Each test waits with QTRY or qWait, so each takes seconds.
 */
#include "harmonicprogressticker.h"

#include <QSignalSpy>
#include <QtTest>

class TestHarmonicProgressTicker : public QObject
{
    Q_OBJECT

private slots:
    void newTickerIsIdleAndFlat();
    void countsToItsLimitThenElapsesOnce();
    void limitOfOneNeverElapsesButKeepsTicking();
    void restartBeginsAgainAtOne();
};

void TestHarmonicProgressTicker::newTickerIsIdleAndFlat()
{
    HarmonicProgressTicker ticker;
    QCOMPARE(ticker.property("flat").toBool(), true);
    QCOMPARE(ticker.minimum(), 0);
    QCOMPARE(ticker.maximum(), 1);
    QCOMPARE(ticker.value(), 0);
    QVERIFY(!ticker.isTextVisible());
    QVERIFY(!ticker.isTicking());
}

// Traced for limit 3: the value starts at 1, the first tick reports 1 and moves to 2, and the
// second reports 2 and moves to 3, which is the maximum and fires the single elapsed.
void TestHarmonicProgressTicker::countsToItsLimitThenElapsesOnce()
{
    HarmonicProgressTicker ticker;
    QList<int> valuesAtTick;
    QList<QString> order;
    connect(&ticker, &HarmonicProgressTicker::sigTickChecker, this, [&] {
        valuesAtTick << ticker.value();
        order << QStringLiteral("tick");
    });
    connect(&ticker, &HarmonicProgressTicker::sigTimeElapsed, this, [&] { order << QStringLiteral("elapsed"); });

    QElapsedTimer clock;
    clock.start();
    ticker.startTicker(3);
    QCOMPARE(ticker.value(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(order.count(QStringLiteral("elapsed")), 1, 5000);
    // Two ticks before elapsing take at least 1900 ms, so ticks come about a second apart.
    QVERIFY(clock.elapsed() >= 1900);
    // The tick is announced before its value changes; the limit is reached on the second tick.
    QCOMPARE(valuesAtTick, (QList<int>{1, 2}));
    QCOMPARE(order, (QStringList{"tick", "tick", "elapsed"}));
    QCOMPARE(ticker.value(), 3);
    QVERIFY(!ticker.isTicking());
    // Waiting longer than one more tick period shows that a ticker which has elapsed emits nothing
    // further.
    QTest::qWait(1300);
    QCOMPARE(order.size(), 3);
}

void TestHarmonicProgressTicker::limitOfOneNeverElapsesButKeepsTicking()
{
    HarmonicProgressTicker ticker;
    QSignalSpy ticks(&ticker, &HarmonicProgressTicker::sigTickChecker);
    QSignalSpy elapsed(&ticker, &HarmonicProgressTicker::sigTimeElapsed);
    ticker.startTicker(1);
    // With limit 1 the value already equals the maximum, yet ticks keep coming and the value stays
    // 1.
    QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 2, 4000);
    QCOMPARE(elapsed.count(), 0);
    QCOMPARE(ticker.value(), 1);
    QVERIFY(ticker.isTicking());
    ticker.stopTicker();
    QCOMPARE(ticker.value(), 1);
    // After stopTicker a full tick period passes with no tick.
    QTest::qWait(1200);
    QCOMPARE(ticks.count(), 2);

    // A limit below one starts above it as well.
    ticker.startTicker(0);
    QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 3, 3000);
    QCOMPARE(elapsed.count(), 0);
    ticker.stopTicker();
}

void TestHarmonicProgressTicker::restartBeginsAgainAtOne()
{
    HarmonicProgressTicker ticker;
    QSignalSpy ticks(&ticker, &HarmonicProgressTicker::sigTickChecker);
    ticker.startTicker(10);
    QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 1, 3000);
    // One tick has moved the value from 1 to 2. Stopping keeps 2, and startTicker(5) resets it to
    // 1 before any tick.
    QCOMPARE(ticker.value(), 2);
    ticker.stopTicker();
    QCOMPARE(ticker.value(), 2);
    ticker.startTicker(5);
    QCOMPARE(ticker.value(), 1);
    QCOMPARE(ticker.maximum(), 5);
    QVERIFY(ticker.isTicking());
}

QTEST_MAIN(TestHarmonicProgressTicker)
#include "tst_harmonicprogressticker.moc"
