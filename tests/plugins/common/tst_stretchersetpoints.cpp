// The pulse stretcher's set points: the two step rules at the +-100 bounds, the held value a
// step starts from, and the apply that follows a step.
#include "stretchersetpoints.h"

#include <QSignalSpy>
#include <QtTest>

class TstStretcherSetPoints : public QObject
{
    Q_OBJECT

private slots:
    void stepRules_data();
    void stepRules();
    void stepStartsFromTheHeldValue();
};

// Each row gives the bounding rule, the held set point, the step size, the direction sign and the
// set point the step must produce.
void TstStretcherSetPoints::stepRules_data()
{
    QTest::addColumn<bool>("onlyInStepDirection");
    QTest::addColumn<float>("held");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("direction");
    QTest::addColumn<float>("expected");

    // 99.95 + 0.1 gives 100.05, which is clamped to the +100 bound.
    QTest::newRow("up to the bound") << true << 99.95f << 0.1f << 1 << 100.0f;
    QTest::newRow("down to the bound") << true << -99.95f << 0.1f << -1 << -100.0f;
    QTest::newRow("down from below the range") << true << -150.0f << 0.1f << -1 << -100.0f;
    // When bounding follows the step's direction, a step up checks only the upper bound, so -150 +
    // 0.1 stays at -149.9.
    QTest::newRow("up from below the range") << true << -150.0f << 0.1f << 1 << -149.9f;
    // Direction -1 times step -0.1 moves up to 100.05, yet direction -1 checks only the lower
    // bound, so there is no clamp.
    QTest::newRow("negative step reverses, bound stays") << true << 99.95f << -0.1f << -1 << 100.05f;
    // Both bounds apply: -149.9 is clamped up to -100.
    QTest::newRow("both ends: up from below") << false << -150.0f << 0.1f << 1 << -100.0f;
    QTest::newRow("both ends: inside") << false << 10.0f << 0.5f << -1 << 9.5f;
}

void TstStretcherSetPoints::stepRules()
{
    QFETCH(bool, onlyInStepDirection);
    QFETCH(float, held);
    QFETCH(float, step);
    QFETCH(int, direction);
    QFETCH(float, expected);

    StretcherSetPoints::Rules rules;
    rules.boundOnlyInStepDirection = onlyInStepDirection;
    StretcherSetPoints points(rules);
    points.hold(StretcherSetPoints::WL, held);
    points.setStep(StretcherSetPoints::WL, step);
    // The spy is made after hold and setStep, so it counts only the step's signal, which carries
    // the channel and the new set point.
    QSignalSpy stepped(&points, &StretcherSetPoints::stepped);
    points.stepBy(StretcherSetPoints::WL, direction);
    QCOMPARE(points.setPoint(StretcherSetPoints::WL), expected);
    QCOMPARE(stepped.size(), 1);
    QCOMPARE(stepped.first().at(0).toInt(), int(StretcherSetPoints::WL));
    QCOMPARE(stepped.first().at(1).toFloat(), expected);
}

void TstStretcherSetPoints::stepStartsFromTheHeldValue()
{
    StretcherSetPoints points(StretcherSetPoints::Rules{});
    // The step starts from the value set here: 5 + 1 gives 6.
    points.setValue(StretcherSetPoints::D2, 5.0);
    points.setStep(StretcherSetPoints::D2, 1.0);
    points.stepBy(StretcherSetPoints::D2, 1);
    QCOMPARE(points.setPoint(StretcherSetPoints::D2), 6.0f);
    // A read from the stretcher replaces the held value without a signal.
    QSignalSpy stepped(&points, &StretcherSetPoints::stepped);
    points.hold(StretcherSetPoints::D2, -3.0);
    QCOMPARE(points.setPoint(StretcherSetPoints::D2), -3.0f);
    QVERIFY(stepped.isEmpty());
}

QTEST_MAIN(TstStretcherSetPoints)
#include "tst_stretchersetpoints.moc"
