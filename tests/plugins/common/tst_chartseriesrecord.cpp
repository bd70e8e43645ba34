/*
 * Checks the live charts' sample record and the axis ranges worked out from it, using only records
 * and arithmetic with no chart widget. A record keeps its newest 301 samples as points: the newest
 * sample is at x 0 and older samples run into negative x. The record tracks its own minimum and
 * maximum, which stay NaN until a real value arrives. ChartAxisRules turns one or more records
 * into a ChartAxisRange for the power, dispersion, peak-power, oven and values-in-view axes. A
 * range with no data can be replaced with orDefault.
 */
#include "chartseriesrecord.h"

#include <QtTest>

#include <cmath>

// The live charts' record and axis rules, as plain arithmetic without a chart.
class TestChartSeriesRecord : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheLast301Points();
    void nanSamplesBeforeTheFirstValue();
    void resetStartsAgainFromOnePoint();
    void powerAxis_data();
    void powerAxis();
    void dispersionAxis();
    void peakPowerWithMerit();
    void ovenAxis();
    void noNanReachesARange();
    void valuesInView_data();
    void valuesInView();
};

namespace {

// Appends the values in the order given, so the last value lands at x 0 and each earlier one sits
// one step further into negative x.
ChartSeriesRecord recordOf(const QList<double>& values)
{
    ChartSeriesRecord record;
    for (double value : values)
        record.append(value);
    return record;
}

} // namespace

void TestChartSeriesRecord::keepsTheLast301Points()
{
    ChartSeriesRecord record;
    // A fresh record starts with a maximum of 10 and a minimum of NoData, not the extremes of any
    // sample.
    QCOMPARE(record.maxValue, 10.0);
    QCOMPARE(record.minValue, ChartSeriesRecord::NoData);
    QVERIFY(record.visible);
    for (int i = 0; i < 310; ++i)
        record.append(i);
    // Of the 310 appended values (0 to 309), the oldest nine are dropped. The first kept point is
    // value 9 at x -300, and the minimum follows the kept points rather than every value appended.
    QCOMPARE(record.points.size(), 301);
    QCOMPARE(record.points.first(), QPointF(-300, 9));
    QCOMPARE(record.points.last(), QPointF(0, 309));
    QCOMPARE(record.minValue, 9.0);
    QCOMPARE(record.maxValue, 309.0);
}

void TestChartSeriesRecord::nanSamplesBeforeTheFirstValue()
{
    ChartSeriesRecord record;
    record.append(std::nan(""));
    record.append(std::nan(""));
    // Leading NaN samples leave both ends NaN, while the points still keep their places.
    QVERIFY(std::isnan(record.maxValue));
    QVERIFY(std::isnan(record.minValue));
    QVERIFY(!record.hasRealData());
    record.append(5.5);
    QCOMPARE(record.maxValue, 5.5);
    QCOMPARE(record.minValue, 5.5);
    // The two NaN samples stay as points at x -2 and -1, with NaN y values, in front of the real
    // value at x 0.
    QCOMPARE(record.points.size(), 3);
    QVERIFY(std::isnan(record.points.at(0).y()));
    QCOMPARE(record.points.at(0).x(), -2.0);
}

void TestChartSeriesRecord::resetStartsAgainFromOnePoint()
{
    ChartSeriesRecord record = recordOf({20, 30, 40});
    record.reset();
    QVERIFY(record.points.isEmpty());
    QCOMPARE(record.maxValue, 10.0);
    QCOMPARE(record.minValue, ChartSeriesRecord::NoData);
    record.append(3.0);
    QCOMPARE(record.points, (QList<QPointF>{QPointF(0, 3)}));
    // After reset, one sample of 3 gives a power axis of 0 to 8, so the ends come from the new
    // data rather than the old 20 to 40.
    const ChartAxisRange range = ChartAxisRules::power(record);
    QCOMPARE(range.lower, 0.0);
    QCOMPARE(range.upper, 8.0);
}

void TestChartSeriesRecord::powerAxis_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("lower");
    QTest::newRow("exactly 5") << 5.0 << 0.0;
    QTest::newRow("below 5") << 4.99 << 0.0;
    // A minimum of 12.7 gives a lower end of 7. The rows at and just below 5 expect the lower end
    // to stay at 0.
    QTest::newRow("12.7") << 12.7 << 7.0;
}

void TestChartSeriesRecord::powerAxis()
{
    QFETCH(double, minimum);
    QFETCH(double, lower);
    const ChartAxisRange range = ChartAxisRules::power(recordOf({minimum, 20.3}));
    QCOMPARE(range.lower, lower);
    // Every row shares a maximum of 20.3, which gives an upper end of 25.
    QCOMPARE(range.upper, 25.0);
}

void TestChartSeriesRecord::dispersionAxis()
{
    const ChartSeriesRecord beta2 = recordOf({-3.2, 1.0});
    const ChartSeriesRecord beta3 = recordOf({0.5, 4.6});
    const ChartSeriesRecord beta4 = recordOf({-1.0, 2.0});
    const ChartAxisRange range = ChartAxisRules::dispersion(beta4, {&beta3, &beta2});
    // The three records span -3.2 to 4.6 together, and the axis comes out symmetric about zero at
    // -9 to 9.
    QCOMPARE(range.lower, -9.0);
    QCOMPARE(range.upper, 9.0);

    // A record without data (β5 before support) gives nothing to either end.
    const ChartSeriesRecord empty;
    // The default-constructed record has NoData as its minimum, so it must not pull the lower end
    // away from -9.
    const ChartAxisRange withEmpty = ChartAxisRules::dispersion(beta4, {&beta3, &beta2, &empty});
    QCOMPARE(withEmpty.lower, -9.0);
}

void TestChartSeriesRecord::peakPowerWithMerit()
{
    // The merit's lower end and the monitor's are compared; the larger upper end wins.
    const ChartSeriesRecord monitor = recordOf({30.2, 40.0});
    const ChartSeriesRecord merit = recordOf({12.7, 50.9});
    // Monitor 30.2 to 40 and merit 12.7 to 50.9 give 7 to 55.
    ChartAxisRange range = ChartAxisRules::peakPowerWithMerit(monitor, merit);
    QCOMPARE(range.lower, 7.0);
    QCOMPARE(range.upper, 55.0);
    // A monitor below 5 keeps the axis at 0, so none of its points fall below it.
    range = ChartAxisRules::peakPowerWithMerit(recordOf({1.0}), merit);
    QCOMPARE(range.lower, 0.0);
}

void TestChartSeriesRecord::ovenAxis()
{
    const ChartSeriesRecord oven1 = recordOf({180.4});
    const ChartSeriesRecord oven2 = recordOf({120.6});
    // A single oven of 180.4 gives 175 to 185. A null second oven counts as absent.
    ChartAxisRange range = ChartAxisRules::ovens(oven1, nullptr);
    QCOMPARE(range.lower, 175.0);
    QCOMPARE(range.upper, 185.0);
    // With both ovens the axis spans from the lower one's lower end (115) to the higher one's
    // upper end (185), whichever order they are passed in.
    range = ChartAxisRules::ovens(oven1, &oven2);
    QCOMPARE(range.lower, 115.0);
    QCOMPARE(range.upper, 185.0);
    range = ChartAxisRules::ovens(oven2, &oven1);
    QCOMPARE(range.lower, 115.0);
}

void TestChartSeriesRecord::noNanReachesARange()
{
    const ChartSeriesRecord nanOnly = recordOf({std::nan(""), std::nan("")});
    // A record of only NaN samples yields a range that orDefault replaces, so the default 0 to 10
    // comes back unchanged.
    ChartAxisRange range = ChartAxisRules::power(nanOnly).orDefault(0, 10);
    QCOMPARE(range.lower, 0.0);
    QCOMPARE(range.upper, 10.0);
    range = ChartAxisRules::dispersion(nanOnly, {&nanOnly, &nanOnly}).orDefault(-100, 100);
    QCOMPARE(range.lower, -100.0);
    QCOMPARE(range.upper, 100.0);
    range = ChartAxisRules::peakPowerWithMerit(nanOnly, nanOnly).orDefault(0, 10);
    QCOMPARE(range.upper, 10.0);
    // A NaN record beside a real one leaves the real one's range.
    const ChartSeriesRecord real = recordOf({-3.2, 4.6});
    // The NaN-only record adds nothing, so the real record alone sets -9 to 9.
    range = ChartAxisRules::dispersion(real, {&nanOnly}).orDefault(-100, 100);
    QCOMPARE(range.lower, -9.0);
    QCOMPARE(range.upper, 9.0);
}

void TestChartSeriesRecord::valuesInView_data()
{
    QTest::addColumn<QList<double>>("first");
    QTest::addColumn<QList<double>>("second"); // empty: no second record
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    const double nan = std::nan("");
    // Flat data is widened to a span of one: 20 gives 19 to 21, while 0.5, 1 and -3 each get the
    // span above the value only.
    QTest::newRow("flat 20") << QList<double>{20, 20, 20} << QList<double>{} << 19.0 << 21.0;
    QTest::newRow("flat 0.5") << QList<double>{0.5} << QList<double>{} << 0.5 << 1.5;
    QTest::newRow("flat 1") << QList<double>{1, 1} << QList<double>{} << 1.0 << 2.0;
    QTest::newRow("flat -3") << QList<double>{-3} << QList<double>{} << -3.0 << -2.0;
    // Data that already has a spread is shown edge to edge, with no margin added.
    QTest::newRow("18 and 22, no margin") << QList<double>{18, 22, 20} << QList<double>{} << 18.0 << 22.0;
    QTest::newRow("NaN before the first value") << QList<double>{nan, nan, 4} << QList<double>{} << 3.0 << 5.0;
    QTest::newRow("two records") << QList<double>{5, 6} << QList<double>{2, 3} << 2.0 << 6.0;
    // A record with no real data is skipped, and the second record alone sets the range.
    QTest::newRow("first without data") << QList<double>{nan} << QList<double>{7, 9} << 7.0 << 9.0;
}

void TestChartSeriesRecord::valuesInView()
{
    QFETCH(QList<double>, first);
    QFETCH(QList<double>, second);
    QFETCH(double, lower);
    QFETCH(double, upper);
    const ChartSeriesRecord a = recordOf(first);
    const ChartSeriesRecord b = recordOf(second);
    QList<const ChartSeriesRecord*> records{&a};
    if (!second.isEmpty())
        records << &b;
    const ChartAxisRange range = ChartAxisRules::valuesInView(records);
    QCOMPARE(range.lower, lower);
    QCOMPARE(range.upper, upper);
    // Without real data the ends are not numbers: the axis keeps its range.
    const ChartSeriesRecord empty = recordOf({std::nan("")});
    const ChartAxisRange none = ChartAxisRules::valuesInView({&empty});
    QVERIFY(std::isnan(none.lower) && std::isnan(none.upper));
}

QTEST_MAIN(TestChartSeriesRecord)
#include "tst_chartseriesrecord.moc"
