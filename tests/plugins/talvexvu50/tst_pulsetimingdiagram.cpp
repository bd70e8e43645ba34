/*
 * Checks the simulation behind PulseTimingDiagram and the widget that sizes itself from it.
 * simulate turns a Settings value into a Simulation of rows (gate, trigger, output, and spacing
 * and sub-pulse sections that may be left out), plus marker columns. Each row lists the columns
 * where it changes level, and layoutFor gives the geometry for a given size. The expected columns
 * are exact values for the default 276-column layout, so the tests pin that geometry as well as
 * the logic.
 */
#include "pulsetimingdiagram.h"

#include <QtTest>

using D = PulseTimingDiagram;

namespace {

// Every step-th column from from to to, inclusive. everyColumn(12, 275, 6) gives 12, 18, … 270,
// which is 44 columns, because 276 passes 275.
QList<int> everyColumn(int from, int to, int step)
{
    QList<int> out;
    for (int x = from; x <= to; x += step)
        out << x;
    return out;
}

// Spans during which a non-periodic row is high, as [first, last) pairs of transition columns.
bool highAt(const D::PulseGenerator& row, int x)
{
    // Each transition at or before x flips the level, starting from low. With transitions {26,
    // 247}, x = 26 is high and x = 247 is low again.
    bool high = false;
    for (int t : row.transitions) {
        if (t > x)
            break;
        high = !high;
    }
    return high;
}

} // namespace

class TestPulseTimingDiagram : public QObject
{
    Q_OBJECT

private slots:
    void freeRunningOutput();
    void triggerPortWithGate();
    void triggerButtonStartsABurstThatOutlivesIt();
    void onePulsePerTriggerHidesTheSpacingSection();
    void subPulses();
    void widgetHeightFollowsTheSections();
};

void TestPulseTimingDiagram::freeRunningOutput()
{
    D::Settings settings;
    const D::Simulation sim = D::simulate(settings);
    QCOMPARE(sim.layout.columns(), 276);
    QVERIFY(sim.markerColumns.isEmpty());
    QVERIFY(sim.gate->transitions.isEmpty());
    QVERIFY(sim.trigger->transitions.isEmpty());
    // With the trigger off, the output pulses every 6 columns from column 12 to the end.
    QCOMPARE(sim.output->pulseColumns(), everyColumn(12, 275, 6));
    QVERIFY(sim.spacingShown);
    QCOMPARE(sim.spacing->transitions, (QList<int>{26, 247}));
    QVERIFY(!sim.subPulsesShown);
    // Rows end at the last column on their level.
    QCOMPARE(sim.gate->points.last(), QPoint(sim.layout.right, sim.gate->rect.bottom()));
}

void TestPulseTimingDiagram::triggerPortWithGate()
{
    D::Settings settings;
    settings.gate = D::InputLevel;
    settings.trigger = D::InputLevel;
    settings.maxPulses = 5;
    const D::Simulation sim = D::simulate(settings);
    // The gate rises at 109, and the trigger is high over 26-68 and 123-247. Output may therefore
    // pulse only from 123 on, and maxPulses caps the count at 5.
    QCOMPARE(sim.gate->transitions, QList<int>{109});
    QCOMPARE(sim.trigger->transitions, (QList<int>{26, 68, 123, 247}));
    const QList<int> pulses = sim.output->pulseColumns();
    QVERIFY(!pulses.isEmpty());
    for (int x : pulses) {
        QVERIFY2(highAt(*sim.gate, x) && highAt(*sim.trigger, x), qPrintable(QString::number(x)));
    }
    QVERIFY(pulses.size() <= 5);
    // Markers where the output became enabled (gate and trigger both high) and disabled.
    QCOMPARE(sim.markerColumns, (QList<int>{123, 247}));
}

void TestPulseTimingDiagram::triggerButtonStartsABurstThatOutlivesIt()
{
    D::Settings settings;
    settings.trigger = D::InputEdge;
    settings.maxPulses = 10;
    const D::Simulation sim = D::simulate(settings);
    // An edge trigger is high only from 109 to 123, yet the burst of 10 pulses runs on past it.
    QCOMPARE(sim.trigger->transitions, (QList<int>{109, 123}));
    const QList<int> pulses = sim.output->pulseColumns();
    QCOMPARE(pulses.size(), 10);
    QVERIFY(pulses.first() > 109);
    QVERIFY(pulses.last() > 123); // continues after the trigger went low
}

void TestPulseTimingDiagram::onePulsePerTriggerHidesTheSpacingSection()
{
    D::Settings settings;
    settings.maxPulses = 1;
    QVERIFY(D::simulate(settings).spacingShown); // trigger off: no limit
    settings.trigger = D::InputLevel;
    // One pulse per trigger leaves nothing to space, so the spacing row is dropped and the layout
    // gets shorter.
    const D::Simulation sim = D::simulate(settings);
    QVERIFY(!sim.spacingShown);
    QVERIFY(!sim.spacing);
    QVERIFY(D::layoutFor(settings, 300, 10).height < D::layoutFor(D::Settings(), 300, 10).height);
}

void TestPulseTimingDiagram::subPulses()
{
    D::Settings settings;
    settings.burstModeOn = true;
    settings.burstPulseCount = 4;
    const D::Simulation sim = D::simulate(settings);
    QVERIFY(sim.subPulsesShown);
    // Four sub-pulses 6 columns apart, labelled "20 ns". A count of 0 hides the section.
    QCOMPARE(sim.subPulses->pulseColumns(), (QList<int>{132, 138, 144, 150}));
    QCOMPARE(sim.subPulses->label, QStringLiteral("20 ns"));
    settings.burstPulseCount = 0;
    QVERIFY(!D::simulate(settings).subPulsesShown);
}

void TestPulseTimingDiagram::widgetHeightFollowsTheSections()
{
    D diagram;
    diagram.show();
    // The widget sizes itself after it is shown, so QTRY_VERIFY polls until the minimum height has
    // moved away from 400. Minimum and maximum height then match, which gives a fixed height.
    QTRY_VERIFY(diagram.minimumHeight() != 400);
    const int withSpacing = diagram.minimumHeight();
    QCOMPARE(diagram.maximumHeight(), withSpacing);
    diagram.slotSetTrigger(D::InputLevel);
    diagram.slotSetMaxPulses(1);
    // Dropping the spacing section shrinks the height, and adding sub-pulses brings it back near
    // the earlier value.
    QVERIFY(diagram.minimumHeight() < withSpacing);
    diagram.slotSetBurstModeOn(true);
    diagram.slotSetBurstPulseCount(4);
    QVERIFY(diagram.minimumHeight() > withSpacing - 10);
    QCOMPARE(diagram.width(), 300);
}

QTEST_MAIN(TestPulseTimingDiagram)
#include "tst_pulsetimingdiagram.moc"
