// The gateway's time chart of one value: sample and hold once per tick, the 300-second window,
// reset, the self-scaling vertical axis and where the vertical axes sit.
#include "controlcomponentchartview.h"

#include <QtTest>

using namespace QtCharts;

class TestSandrelGWChart : public QObject
{
    Q_OBJECT

private slots:
    void sampleAndHoldInTheWindow();
    void resetLeavesOnePointAtTheNextTick();
    void axisFollowsTheValuesInView();
    void verticalAxesAlternateSides();
};

void TestSandrelGWChart::sampleAndHoldInTheWindow()
{
    ControlComponentChartView view(nullptr);
    ControlComponentCharViewLineSerie* series = view.addSeries(view.addYAxis(QStringLiteral("W")), QStringLiteral("P"));
    series->slotSetValue(5.0);
    series->slotSetValue(7.0); // within one second: only the later one is plotted
    // The tick plots only the value held at that moment, at x = 0, so the 5 set before the 7 never
    // appears.
    view.sampleTick();
    QCOMPARE(series->points(), (QList<QPointF>{QPointF(0, 7)}));

    series->slotSetValue(1.0);
    // Ticks 2 to 301 add 300 more points of the held 1, so 301 ticks in all fill the window from
    // -300 to 0 and the first point, the 7, has moved to -300.
    for (int tick = 2; tick <= 301; ++tick)
        view.sampleTick();
    QCOMPARE(series->count(), 301);
    QCOMPARE(series->at(0), QPointF(-300, 7));
    QCOMPARE(series->at(300), QPointF(0, 1)); // held every second
    // The 302nd tick shifts every point left by one, drops the 7 that falls out beyond -300, and
    // keeps the count at 301.
    view.sampleTick();
    QCOMPARE(series->count(), 301);
    QCOMPARE(series->at(0), QPointF(-300, 1));
}

void TestSandrelGWChart::resetLeavesOnePointAtTheNextTick()
{
    ControlComponentChartView view(nullptr);
    ControlComponentCharViewLineSerie* series = view.addSeries(view.addYAxis(QStringLiteral("W")), QStringLiteral("P"));
    series->slotSetValue(3.0);
    for (int tick = 0; tick < 5; ++tick)
        view.sampleTick();
    // The reset empties the series at once but keeps the held value: the next tick plots the 3
    // again without a new slotSetValue.
    series->slotResetGraph();
    QCOMPARE(series->count(), 0);
    view.sampleTick();
    QCOMPARE(series->points(), (QList<QPointF>{QPointF(0, 3)}));
}

void TestSandrelGWChart::axisFollowsTheValuesInView()
{
    ControlComponentChartView view(nullptr);
    ControlComponentChartViewYAxis* axis = view.addYAxis(QStringLiteral("°C"));
    ControlComponentCharViewLineSerie* series = view.addSeries(axis, QStringLiteral("T"));
    for (int tick = 0; tick < 3; ++tick) // no value yet: nothing drawn, the axis stays
        view.sampleTick();
    QCOMPARE(series->count(), 0);
    // An axis made with only a title starts at 0 to 100.
    QCOMPARE(axis->min(), 0.0);
    QCOMPARE(axis->max(), 100.0);

    series->slotSetValue(20.0);
    view.sampleTick();
    // A single value gives a range of one either side, 19 to 21, instead of an empty span.
    QCOMPARE(axis->min(), 19.0);
    QCOMPARE(axis->max(), 21.0);
    series->slotSetValue(18.0);
    view.sampleTick();
    series->slotSetValue(22.0);
    view.sampleTick();
    // Values 18, 20 and 22 make the axis span exactly 18 to 22, with no margin added.
    QCOMPARE(axis->min(), 18.0);
    QCOMPARE(axis->max(), 22.0);

    // This axis is made with a range of 0 to 50 and false as its last argument; the value 80 then
    // leaves its maximum at 50.
    ControlComponentChartViewYAxis* fixedAxis = view.addYAxis(0, 50, QStringLiteral("x"), false);
    view.addSeries(fixedAxis, QStringLiteral("x"))->slotSetValue(80.0);
    view.sampleTick();
    QCOMPARE(fixedAxis->max(), 50.0);
}

void TestSandrelGWChart::verticalAxesAlternateSides()
{
    ControlComponentChartView view(nullptr);
    // The time axis runs along the bottom and starts at -300, matching the 300-second window.
    QCOMPARE(view.timeAxis()->alignment(), Qt::AlignBottom);
    QCOMPARE(view.timeAxis()->min(), -300.0);
    const Qt::Alignment sides[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft};
    for (Qt::Alignment side : sides)
        QCOMPARE(view.addYAxis(QStringLiteral("y"))->alignment(), side);
}

QTEST_MAIN(TestSandrelGWChart)
#include "tst_sandrelgwchart.moc"
