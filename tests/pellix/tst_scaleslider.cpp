/*
 * Drives ScaleSlider, whose handle's left edge moves over a travel of the widget width minus 35 px
 * (335 px gives 300), with the handle's centre 17 px right of that edge. Values map onto that
 * travel linearly, by decades or by index in a step list. The tests check the mapping both ways:
 * they set a value and read handlePosition, then drag back to the same pixel and read the reported
 * value. Label tests read scaleLabels as pairs of pixel and text to check spacing, rounding and
 * thinning. Setters stay silent, while a drag emits handleGrapped, handleMoved and
 * handleFinishedMoving.
 */
#include "scaleslider.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

// Lets QList<double> serve as a data column type and be read with QFETCH.
Q_DECLARE_METATYPE(QList<double>)

namespace {

// Builds the move event by hand so the held-buttons state can be chosen: Qt::LeftButton continues
// a drag, and Qt::NoButton makes a hover move. sendEvent delivers the event at once.
void sendMove(QWidget* w, const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Shows the slider 335 px wide (travel 300) over 0 to 100 with the handle in the middle;
// returns whether it got exposed.
bool showCentred(ScaleSlider& slider)
{
    slider.resize(335, slider.minimumHeight());
    slider.show();
    const bool exposed = QTest::qWaitForWindowExposed(&slider);
    // The values are set after the window is exposed at its final width. 50 out of 0 to 100 then
    // puts the handle's left edge at 150, which is 300 / 2.
    slider.setAll(0, 100, 50);
    return exposed;
}

QStringList labelTexts(const ScaleSlider& slider)
{
    QStringList texts;
    // The first member of each Label is the tick's x pixel and the second is its text; only the
    // texts are kept.
    for (const ScaleSlider::Label& l : slider.scaleLabels())
        texts.append(l.second);
    return texts;
}

} // namespace

class tst_ScaleSlider : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void valueToPosition_data();
    void valueToPosition();
    void nearestStep_data();
    void nearestStep();
    void linearLabels();
    void linearLabelsAreRoundValues_data();
    void linearLabelsAreRoundValues();
    void steppedLabelThinning();
    void significantStepLabels();
    void traditionalLogarithmicIntervals();
    void labelsNeverOverlap_data();
    void labelsNeverOverlap();
    void boundsOfLimitSetters();
    void settersDoNotEmit();
    void dragReportsAndClamps();
    void pressOffHandleDoesNothing();
    void wheelIsSwallowed();
};

void tst_ScaleSlider::construction()
{
    ScaleSlider slider;
    // The minimum width is 150 px, and the height is fixed because the minimum equals the maximum.
    QCOMPARE(slider.minimumWidth(), 150);
    QCOMPARE(slider.minimumHeight(), slider.maximumHeight());
    // Mouse tracking is on, so moves arrive even without a pressed button; dragReportsAndClamps
    // checks that those moves do not report.
    QVERIFY(slider.hasMouseTracking());
    QCOMPARE(slider.stepList(), (QList<double>{0.0, 100.0}));
    QCOMPARE(slider.lowerLimit(), 0.0);
    QCOMPARE(slider.upperLimit(), 100.0);
    QCOMPARE(slider.scaleType(), ScaleSlider::Linear);
    // Default limits: maxStepTicks starts at -10 and maxLabelIntervals at the largest unsigned
    // 32-bit value.
    QCOMPARE(slider.maxStepTicks(), -10);
    QCOMPARE(slider.maxLabelIntervals(), 4294967295u);

    // The handle's left edge sits at 150 for the middle of a 335 px slider.
    QVERIFY(showCentred(slider));
    QCOMPARE(slider.handlePosition(), 150);
}

void tst_ScaleSlider::valueToPosition_data()
{
    // type is the ScaleType as an int: 0 linear, 1 logarithmic, 2 stepped and 3 stepped
    // significant, as the row names show. current is the value after clamping or snapping, and x
    // is the handle's left edge.
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QList<double>>("steps");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("current");
    QTest::addColumn<int>("x");

    // 335 px wide: travel 300 px.
    const QList<double> none;
    // Four steps give three intervals of 100 px each. min and max stay 0 in the stepped rows,
    // because there the step list sets the range.
    const QList<double> steps{1, 2, 5, 10};
    // Linear: x = (value - min) / (max - min) * 300, so 50 out of 0 to 100 gives 150. Values
    // outside the range clamp to the nearer limit.
    QTest::newRow("linear middle") << 0 << 0.0 << 100.0 << none << 50.0 << 50.0 << 150;
    QTest::newRow("linear above") << 0 << 0.0 << 100.0 << none << 150.0 << 100.0 << 300;
    QTest::newRow("linear below") << 0 << -50.0 << 50.0 << none << -60.0 << -50.0 << 0;
    // 10/3 out of 0 to 10 is exactly a third of 300, so x is 100 with no rounding.
    QTest::newRow("linear rounding") << 0 << 0.0 << 10.0 << none << 10.0 / 3 << 10.0 / 3 << 100;
    // 0.1 to 1000 spans four decades. 10 lies two decades up, so x = 2/4 * 300 = 150.
    QTest::newRow("log decade") << 1 << 0.1 << 1000.0 << none << 10.0 << 10.0 << 150;
    QTest::newRow("log below") << 1 << 0.1 << 1000.0 << none << 0.01 << 0.1 << 0;
    QTest::newRow("log top") << 1 << 0.1 << 1000.0 << none << 1000.0 << 1000.0 << 300;
    // 3.5 is the midpoint of 2 and 5 and goes up to 5, the third step, at 2 * 100 = 200. 1.4 lies
    // below the midpoint 1.5 and snaps down to 1, at 0.
    QTest::newRow("stepped middle goes up") << 2 << 0.0 << 0.0 << steps << 3.5 << 5.0 << 200;
    QTest::newRow("stepped a third") << 2 << 0.0 << 0.0 << steps << 2.0 << 2.0 << 100;
    QTest::newRow("stepped above") << 2 << 0.0 << 0.0 << steps << 20.0 << 10.0 << 300;
    QTest::newRow("stepped below mid") << 2 << 0.0 << 0.0 << steps << 1.4 << 1.0 << 0;
    // Steps 0, 10 and 100 give two intervals of 150 px. 50 lies below the midpoint 55, so it snaps
    // to 10, the middle step.
    QTest::newRow("significant") << 3 << 0.0 << 0.0 << QList<double>{0, 10, 100} << 50.0 << 10.0
                                 << 150;
}

void tst_ScaleSlider::valueToPosition()
{
    QFETCH(int, type);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QList<double>, steps);
    QFETCH(double, value);
    QFETCH(double, current);
    QFETCH(int, x);

    ScaleSlider slider;
    slider.resize(335, slider.minimumHeight());
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // Every row sets the type, the range and the steps. setRange leaves a stepped type's limits
    // alone, as boundsOfLimitSetters shows.
    slider.setScaleType(static_cast<ScaleSlider::ScaleType>(type));
    slider.setRange(min, max);
    slider.setStepList(steps);
    slider.setCurrentValue(value);
    QVERIFY2(qAbs(slider.currentValue() - current) < 1e-9,
             qPrintable(QString::number(slider.currentValue())));
    QCOMPARE(slider.handlePosition(), x);

    // Moving the handle back there by mouse gives the same value.
    const int centre = slider.handlePosition() + 17;
    QSignalSpy moved(&slider, &ScaleSlider::handleMoved);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(centre, 17));
    sendMove(&slider, QPoint(centre, 17));
    // A move to the press point still emits handleMoved once, with the value of that pixel, which
    // must equal the value that was set.
    QCOMPARE(moved.count(), 1);
    QVERIFY(qAbs(moved.at(0).at(0).toDouble() - current) < 1e-9);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(centre, 17));
}

void tst_ScaleSlider::nearestStep_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    // Linear and logarithmic scales leave the value as it is. Stepped types pick the nearest step
    // from 1, 2, 5 and 10: the upper one at a midpoint, and the end step for values outside the
    // list.
    QTest::addColumn<double>("nearest");
    QTest::newRow("linear unchanged") << 0 << 3.3 << 3.3;
    QTest::newRow("log unchanged") << 1 << 3.3 << 3.3;
    QTest::newRow("stepped down") << 2 << 3.3 << 2.0;
    QTest::newRow("stepped middle up") << 2 << 7.5 << 10.0;
    QTest::newRow("stepped below first") << 2 << -4.0 << 1.0;
    QTest::newRow("stepped above last") << 3 << 99.0 << 10.0;
}

void tst_ScaleSlider::nearestStep()
{
    QFETCH(int, type);
    QFETCH(double, value);
    QFETCH(double, nearest);
    ScaleSlider slider;
    slider.setScaleType(static_cast<ScaleSlider::ScaleType>(type));
    slider.setStepList({1, 2, 5, 10});
    QCOMPARE(slider.nearestStepValue(value), nearest);
}

void tst_ScaleSlider::linearLabels()
{
    ScaleSlider slider;
    slider.resize(400, slider.minimumHeight());
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    slider.setPrecision(0);
    slider.setRange(0, 100);
    // 400 px gives a travel of 365. At precision 0 over 0 to 100 the slider chooses four
    // intervals, so there is a label every 25.
    QCOMPARE(slider.labelIntervals(), 4.0);
    QCOMPARE(labelTexts(slider), (QStringList{"0", "25", "50", "75", "100"}));
    const QList<ScaleSlider::Label> labels = slider.scaleLabels();
    // The first tick stands where the handle's centre is at position 0.
    QCOMPARE(labels.first().first, 17);
    QCOMPARE(labels.last().first, 17 + 364); // travel 365, last tick one short of the end

    // The bound on label intervals applies.
    slider.setMaxLabelIntervals(5);
    // The bound set just before must also hold after the range changes.
    slider.setRange(0, 1000);
    QVERIFY(slider.labelIntervals() <= 5.0);
}

void tst_ScaleSlider::linearLabelsAreRoundValues_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QStringList>("labels");

    // Ranges whose ends are no multiple of the label step: the labels between the ends are.
    QTest::newRow("power 10 to 37") << 335 << 10.0 << 37.0 << 2 << QStringList{"10", "20", "30", "37"};
    QTest::newRow("rate 310 to 600") << 335 << 310.0 << 600.0 << 1 << QStringList{"310", "400", "500", "600"};
    // At 600 px the labels between the ends fall on multiples of 0.2. Trailing zeros are dropped,
    // so 1.0 shows as 1.
    QTest::newRow("fractions") << 600 << 0.15 << 1.3 << 2
                               << QStringList{"0.15", "0.4", "0.6", "0.8", "1", "1.2", "1.3"};
}

void tst_ScaleSlider::linearLabelsAreRoundValues()
{
    QFETCH(int, width);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(int, precision);
    QFETCH(QStringList, labels);

    ScaleSlider slider;
    slider.resize(width, slider.minimumHeight());
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    slider.setPrecision(precision);
    slider.setRange(lower, upper);
    // The lists are joined with spaces, so a failure prints each of them on one readable line.
    QCOMPARE(labelTexts(slider).join(QLatin1Char(' ')), labels.join(QLatin1Char(' ')));
    // Each label sits where the handle stands for its value.
    for (const ScaleSlider::Label& label : slider.scaleLabels()) {
        // The label text is parsed back into a value. The handle's centre, handlePosition + 17,
        // must then land within 2 px of the tick, so labels and handle share one mapping.
        slider.setCurrentValue(label.second.toDouble());
        QVERIFY2(std::abs(slider.handlePosition() + 17 - label.first) <= 2, qPrintable(label.second));
    }
}

void tst_ScaleSlider::steppedLabelThinning()
{
    ScaleSlider slider;
    slider.resize(600, slider.minimumHeight());
    slider.setScaleType(ScaleSlider::Stepped);
    QList<double> steps;
    for (int i = 0; i < 25; ++i)
        steps.append(i * 2 + 0.4);
    slider.setStepList(steps);
    QCOMPARE(slider.labelIntervals(), 24.0);
    QCOMPARE(labelTexts(slider), (QStringList{"0", "48"})); // rounded half up

    // With 5, the labels fall on every fifth step from 0.4 to 40.4, plus the last step, 48.4.
    slider.setMaxStepTicks(5);
    QCOMPARE(labelTexts(slider), (QStringList{"0", "10", "20", "30", "40", "48"}));

    // Back at -10, a four-step list labels every step, while the 25-step list above showed only
    // its ends.
    slider.setStepList({1, 2, 5, 10});
    slider.setMaxStepTicks(-10);
    QCOMPARE(labelTexts(slider), (QStringList{"1", "2", "5", "10"}));
}

void tst_ScaleSlider::significantStepLabels()
{
    ScaleSlider slider;
    slider.resize(600, slider.minimumHeight());
    slider.setScaleType(ScaleSlider::SteppedSignificant);
    // The jump from 4 to 1234 checks that uneven steps still get one tick each.
    slider.setStepList({0, 1, 2, 3, 4, 1234});
    // The step the handle takes at each tick, two significant digits (steps need not be
    // evenly spaced: a label between the ends names a value the slider really sets).
    QCOMPARE(labelTexts(slider),
             (QStringList{"0.0", "1.0", "2.0", "3.0", "4.0", "1200"}));
    // With 3, only the ends of this six-step list keep their labels.
    slider.setMaxStepTicks(3);
    QCOMPARE(labelTexts(slider), (QStringList{"0.0", "1200"}));
}

void tst_ScaleSlider::traditionalLogarithmicIntervals()
{
    ScaleSlider slider;
    slider.resize(500, slider.minimumHeight());
    slider.setScaleType(ScaleSlider::Logarithmic);
    slider.setTraditionalLogarithmicScale(true);
    // Traditional intervals are decades: 0.1 to 1000 holds four whole ones.
    slider.setRange(0.1, 1000);
    QCOMPARE(slider.labelIntervals(), 4.0);
    // 0.05 adds a partial decade below 0.1, which gives five intervals.
    slider.setRange(0.05, 1000);
    QCOMPARE(slider.labelIntervals(), 5.0);
    slider.setRange(0.05, 500); // two partial decades and three whole ones
    QCOMPARE(slider.labelIntervals(), 5.0);
    // The ends are the limits at the label precision, so 0.05 prints as 0.
    QCOMPARE(labelTexts(slider).first(), QStringLiteral("0"));
    QCOMPARE(labelTexts(slider).last(), QStringLiteral("500"));

    // Without it: two significant digits of evenly spaced logarithms.
    slider.setTraditionalLogarithmicScale(false);
    slider.setRange(1, 100);
    QCOMPARE(labelTexts(slider).first(), QStringLiteral("1.0"));
    QCOMPARE(labelTexts(slider).last(), QStringLiteral("100"));
}

void tst_ScaleSlider::labelsNeverOverlap_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("traditional");
    QTest::addColumn<QList<double>>("range"); // min and max, or the step list
    QTest::addColumn<QString>("last");
    // Pulses per trigger: decades up to 10000 and the end at 16383, close to it.
    QTest::newRow("decades and a near end") << int(ScaleSlider::Logarithmic) << true << QList<double>{1, 16383}
                                            << "16383";
    QTest::newRow("many steps") << int(ScaleSlider::SteppedSignificant) << false
                                << QList<double>{0.16, 0.2, 0.25, 0.32, 0.4, 0.5, 0.8, 1.0, 1.6, 80.0} << "80";
}

void tst_ScaleSlider::labelsNeverOverlap()
{
    QFETCH(int, type);
    QFETCH(bool, traditional);
    QFETCH(QList<double>, range);
    QFETCH(QString, last);
    ScaleSlider slider;
    // A travel of 265 px, where the labels of both rows are crowded.
    slider.resize(300, slider.minimumHeight());
    slider.setScaleType(ScaleSlider::ScaleType(type));
    slider.setTraditionalLogarithmicScale(traditional);
    // A SteppedSignificant row reads the column as the step list. Any other row uses its first and
    // last entries as the range.
    if (type == ScaleSlider::SteppedSignificant)
        slider.setStepList(range);
    else
        slider.setRange(range.first(), range.last());
    const auto labels = slider.scaleLabels();
    QVERIFY(labels.size() >= 2);
    QCOMPARE(labels.last().second, last); // the end always stays
    // Drawn centred on the tick, one digit width per character, never touching.
    const int digit = QFontMetrics(QFont(QStringLiteral("Calibri"), 10)).horizontalAdvance(QLatin1Char('0'));
    for (int i = 1; i < labels.size(); ++i) {
        // The half width rounds up for the left label and down for the right one, so the check
        // leans towards finding overlap. At least one pixel of gap is still required.
        const int rightOfPrevious = labels.at(i - 1).first + (labels.at(i - 1).second.size() * digit + 1) / 2;
        const int leftOfThis = labels.at(i).first - labels.at(i).second.size() * digit / 2;
        QVERIFY2(leftOfThis > rightOfPrevious,
                 qPrintable(labels.at(i - 1).second + QStringLiteral(" touches ") + labels.at(i).second));
    }
}

void tst_ScaleSlider::boundsOfLimitSetters()
{
    ScaleSlider slider;
    // 3 is rejected and the default stays; 6 is accepted.
    slider.setMaxLabelIntervals(3);
    QCOMPARE(slider.maxLabelIntervals(), 4294967295u);
    slider.setMaxLabelIntervals(6);
    QCOMPARE(slider.maxLabelIntervals(), 6u);
    // 1 and -1 are both rejected, leaving -10; -2 is accepted.
    slider.setMaxStepTicks(1);
    slider.setMaxStepTicks(-1);
    QCOMPARE(slider.maxStepTicks(), -10);
    slider.setMaxStepTicks(-2);
    QCOMPARE(slider.maxStepTicks(), -2);

    // A short step list leaves range and intervals of a stepped slider as they were.
    slider.setScaleType(ScaleSlider::Stepped);
    slider.setStepList({1, 2, 5});
    // A one-step list is ignored: the limits stay 1 and 5, and the interval count stays 2.
    slider.setStepList({7});
    QCOMPARE(slider.lowerLimit(), 1.0);
    QCOMPARE(slider.upperLimit(), 5.0);
    QCOMPARE(slider.labelIntervals(), 2.0);
    // setRange does not touch a stepped slider's limits.
    slider.setRange(-100, 100);
    QCOMPARE(slider.upperLimit(), 5.0);
}

void tst_ScaleSlider::settersDoNotEmit()
{
    ScaleSlider slider;
    QSignalSpy moved(&slider, &ScaleSlider::handleMoved);
    QSignalSpy finished(&slider, &ScaleSlider::handleFinishedMoving);
    QSignalSpy grabbed(&slider, &ScaleSlider::handleGrapped);
    slider.setAll(0, 10, 5);
    // Parses the string as the value without emitting anything.
    slider.setCurrentValueString(QStringLiteral("7.5"));
    QCOMPARE(slider.currentValue(), 7.5);
    slider.setScaleType(ScaleSlider::Stepped);
    slider.setStepList({0, 5, 10});
    // 6 lies below 7.5, the midpoint of 5 and 10, so it snaps to 5.
    slider.setCurrentValue(6);
    QCOMPARE(slider.currentValue(), 5.0);
    // None of the setters above emits any of the three interaction signals.
    QCOMPARE(moved.count() + finished.count() + grabbed.count(), 0);
}

void tst_ScaleSlider::dragReportsAndClamps()
{
    ScaleSlider slider;
    QVERIFY(showCentred(slider));
    QSignalSpy grabbed(&slider, &ScaleSlider::handleGrapped);
    QSignalSpy moved(&slider, &ScaleSlider::handleMoved);
    QSignalSpy finished(&slider, &ScaleSlider::handleFinishedMoving);

    // 167 = 150 + 17 is the handle's centre, so the press grabs the handle and emits handleGrapped
    // at once.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(167, 17));
    QCOMPARE(grabbed.count(), 1);
    QVERIFY(slider.isDragging());

    sendMove(&slider, QPoint(197, 17)); // 30 px = 10 %
    // The handle moves 30 px to 180, and the value rises by 10 to 60.
    QCOMPARE(slider.handlePosition(), 180);
    QCOMPARE(moved.last().at(0).toDouble(), 60.0);

    // Past the right end: the handle stays, the value goes to the limit once and is reported
    // on every further move.
    sendMove(&slider, QPoint(400, 17));
    QCOMPARE(slider.handlePosition(), 180);
    QCOMPARE(slider.currentValue(), 100.0);
    sendMove(&slider, QPoint(600, 17));
    // Three moves so far, at 197, 400 and 600, and each was reported.
    QCOMPARE(moved.count(), 3);
    QCOMPARE(moved.last().at(0).toDouble(), 100.0);
    QCOMPARE(slider.handlePosition(), 180);

    // The release emits handleFinishedMoving once with the final value and ends the drag.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(600, 17));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toDouble(), 100.0);
    QVERIFY(!slider.isDragging());

    // Moves without a held handle do not report.
    sendMove(&slider, QPoint(100, 17), Qt::NoButton);
    QCOMPARE(moved.count(), 3);
}

void tst_ScaleSlider::pressOffHandleDoesNothing()
{
    ScaleSlider slider;
    QVERIFY(showCentred(slider));
    QSignalSpy grabbed(&slider, &ScaleSlider::handleGrapped);
    QSignalSpy moved(&slider, &ScaleSlider::handleMoved);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(20, 17));   // on the track
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(150, 17));  // on the handle's edge
    // A move after the failed presses must not drag either.
    sendMove(&slider, QPoint(60, 17));
    QCOMPARE(grabbed.count(), 0);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(slider.currentValue(), 50.0);
}

void tst_ScaleSlider::wheelIsSwallowed()
{
    QScrollArea area;
    // These widgets are parented through the layout and setWidget, so the scroll area owns them
    // and deletes them.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* slider = new ScaleSlider;
    auto* label = new QLabel(QStringLiteral("text"));
    layout->addWidget(slider);
    layout->addWidget(label);
    // 2000 px of spacing makes the content taller than the 200 px area, so the area could scroll.
    layout->addSpacing(2000);
    area.setWidget(content);
    area.resize(400, 200);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    slider->setAll(0, 100, 50);
    QSignalSpy wheel(slider, &ScaleSlider::wheelMoved);

    // Returns whether the widget kept the event; an ignored wheel event travels on to the
    // scroll area, which then scrolls.
    auto turn = [](QWidget* w) {
        const QPoint pos(w->width() / 2, w->height() / 2);
        // An angleDelta of (0, -120) is one wheel notch down.
        QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Starting unaccepted makes the result depend only on what the receivers do.
        event.setAccepted(false);
        QApplication::sendEvent(w, &event);
        return event.isAccepted();
    };
    // The slider keeps the event, yet the area does not scroll, the value does not change and
    // wheelMoved is not emitted.
    QVERIFY(turn(slider));
    QCOMPARE(area.verticalScrollBar()->value(), 0);
    QCOMPARE(slider->currentValue(), 50.0);
    QCOMPARE(wheel.count(), 0);

    // A plain label lets the same turn pass on.
    QVERIFY(!turn(label));
}

// Runs the slots under a QApplication, which the widget tests need.
QTEST_MAIN(tst_ScaleSlider)
#include "tst_scaleslider.moc"
