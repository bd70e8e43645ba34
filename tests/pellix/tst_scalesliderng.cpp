/*
 * Exercises ScaleSliderNG, a slider with one or two handles whose positions are integers from 0 to
 * 100000. Values map onto those positions by scale type: Linear, Square, LinearSteps or
 * SquareSteps. Probe opens the protected geometry and label model, so the tests compare positions,
 * rects, selection and the label map directly. setValue and setHandlePosition never emit
 * valueChanged, while the change forms always do. Keys and drags emit valueChanging while moving
 * and valueChanged once settled. Tests that depend on layout call place first, and key tests call
 * focusByTab so that handle 0 is selected.
 */
#include "slidertesthelpers.h"
#include "pellixstyle.h"
#include "scalesliderng.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Opens the protected geometry and label model of the slider to the tests.
class Probe : public ScaleSliderNG
{
public:
    using ScaleSliderNG::ScaleSliderNG;
    using ScaleSliderNG::getHandleRect;
    using ScaleSliderNG::handlePosition;
    using ScaleSliderNG::isHandleSelected;
    using ScaleSliderNG::labelArea;
    using ScaleSliderNG::labelMap;
    using ScaleSliderNG::travel;

    // One label slot is the advance of Q in the widget's font times labelDigits(). The labels test
    // sizes the slider in these slots.
    int labelWidth() const { return QFontMetrics(font()).horizontalAdvance(QLatin1Char('Q')) * labelDigits(); }
};

using SliderTest::render;
using SliderTest::sendMouse;

// Collects the first argument of each recorded emission, in order, so a whole sequence of reported
// values can be compared at once.
QList<double> firstArgs(const QSignalSpy& spy)
{
    QList<double> values;
    for (const auto& args : spy)
        values << args.at(0).toDouble();
    return values;
}

// Resizes and shows the slider: a hidden widget gets its resize event only when it is shown.
void place(QWidget& w, QSize size)
{
    w.resize(size);
    w.show();
}

// Shows the slider in its own active window and gives it the focus by Tab, which selects
// handle 0; offscreen windows need the explicit activation for key events to reach the focus.
bool focusByTab(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    if (!QTest::qWaitForWindowActive(&w))
        return false;
    w.clearFocus(); // activation may already have given the focus, for another reason
    w.setFocus(Qt::TabFocusReason);
    // Returns false when the window could not take the focus, so a key test fails instead of
    // passing on events that reached nothing.
    return w.hasFocus();
}

} // namespace

// Makes the enum and Qt::Orientation usable as data column types.
Q_DECLARE_METATYPE(ScaleSliderNG::ScaleType)
Q_DECLARE_METATYPE(Qt::Orientation)

class tst_ScaleSliderNG : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void construction();
    void valueModel_data();
    void valueModel();
    void settersIgnoredForOtherTypes();
    void unknownScaleTypeStoresNothing();
    void changeValueAlwaysReports();
    void doubleSliderClamping_data();
    void doubleSliderClamping();
    void rangeChangeReportsMovedValuesOnly();

    void keys_data();
    void keys();
    void keyStepsByShownStep_data();
    void keyStepsByShownStep();
    void tabMovesSelectionWithinDoubleSlider();

    void dragLinearHandle();
    void dragSteppedSnapsAtRelease();
    void pressOnOverlappingHandlesLetsDirectionDecide();
    void outsideUpdatesIgnoredWhileDragging();

    void labels_data();
    void labels();
    void endLabelsAreRound();
    void steppedLabelsThinOut();
    void degenerateRangesRender_data();
    void degenerateRangesRender();
    void hiddenHandleOnDisable();
};

void tst_ScaleSliderNG::initTestCase()
{
    // Runs once before the first slot, so label widths and rendered pixels use the application
    // fonts.
    Pellix::loadApplicationFonts();
}

void tst_ScaleSliderNG::construction()
{
    // Defaults: range 0 to 100, value 0, strong focus and a fixed height.
    Probe h(Qt::Horizontal, ScaleSliderNG::Linear);
    QCOMPARE(h.minimum(), 0.0);
    QCOMPARE(h.maximum(), 100.0);
    QCOMPARE(h.value0(), 0.0);
    QCOMPARE(h.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(h.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(h.minimumHeight(), h.maximumHeight());
    // The preferred length is 1024 px along the orientation, as the vertical check below also
    // shows.
    QCOMPARE(h.sizeHint().width(), 1024);
    QVERIFY(h.getHandleRect(1).isNull()); // a single slider has no second handle

    Probe v(Qt::Vertical, ScaleSliderNG::Square);
    QCOMPARE(v.minimumWidth(), v.maximumWidth());
    QCOMPARE(v.sizeHint().height(), 1024);
    // The vertical slider gets its fixed width and 300 px of height, and is shown so its geometry
    // is laid out.
    place(v, QSize(v.minimumWidth(), 300));
    // Position 0 lies at the bottom of a vertical slider.
    QCOMPARE(v.getHandleRect(0).bottom(), 299);
}

void tst_ScaleSliderNG::valueModel_data()
{
    QTest::addColumn<ScaleSliderNG::ScaleType>("type");
    QTest::addColumn<bool>("byPosition");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("position");
    // changingSignals counts valueChanging0. Setting by value never emits it, while setting by
    // position emits it once when the value changes.
    QTest::addColumn<int>("changingSignals");

    // Linear: position = value * 1000. Position 12345 gives 12.345, which rounds to the default
    // precision of one decimal, 12.3, and the position is rewritten to 12300.
    QTest::newRow("linear position rounds to precision") << ScaleSliderNG::Linear << true << 12345.0 << 12.3 << 12300 << 1;
    // -500 clamps to position 0 and value 0, which equals the old value, so nothing is emitted.
    // 250000 clamps to 100000 and is emitted as 100.
    QTest::newRow("linear position clamped low") << ScaleSliderNG::Linear << true << -500.0 << 0.0 << 0 << 0;
    QTest::newRow("linear position clamped high") << ScaleSliderNG::Linear << true << 250000.0 << 100.0 << 100000 << 1;
    QTest::newRow("linear value") << ScaleSliderNG::Linear << false << 42.0 << 42.0 << 42000 << 0;
    QTest::newRow("linear value clamped") << ScaleSliderNG::Linear << false << -3.0 << 0.0 << 0 << 0;
    // Square: position fraction = sqrt(value / 100), so 25 gives 0.5, which is 50000. Going back
    // from 70000, 0.7 squared gives 49.
    QTest::newRow("square value 25") << ScaleSliderNG::Square << false << 25.0 << 25.0 << 50000 << 0;
    QTest::newRow("square position 70000") << ScaleSliderNG::Square << true << 70000.0 << 49.0 << 70000 << 1;
    // The default steps hold 12 and 25 next to each other: 18.5 is their midpoint and goes up,
    // while 18.4 goes down. 150 lands on the last step, 100.
    QTest::newRow("steps midpoint goes up") << ScaleSliderNG::LinearSteps << false << 18.5 << 25.0 << 25000 << 0;
    QTest::newRow("steps below midpoint") << ScaleSliderNG::LinearSteps << false << 18.4 << 12.0 << 12000 << 0;
    QTest::newRow("steps above last") << ScaleSliderNG::LinearSteps << false << 150.0 << 100.0 << 100000 << 0;
    // Position 70000 means 70, which snaps to the step 81 and rewrites the position to 81000.
    QTest::newRow("steps position snaps") << ScaleSliderNG::LinearSteps << true << 70000.0 << 81.0 << 81000 << 1;
    // 30 lies nearest the square step 25, which sits at sqrt(0.25), position 50000.
    QTest::newRow("square steps") << ScaleSliderNG::SquareSteps << false << 30.0 << 25.0 << 50000 << 0;
}

void tst_ScaleSliderNG::valueModel()
{
    QFETCH(ScaleSliderNG::ScaleType, type);
    QFETCH(bool, byPosition);
    QFETCH(double, input);
    QFETCH(double, value);
    QFETCH(int, position);
    QFETCH(int, changingSignals);

    Probe slider(Qt::Horizontal, type);
    QSignalSpy changing(&slider, &ScaleSliderNG::valueChanging0);
    QSignalSpy changed(&slider, &ScaleSliderNG::valueChanged0);
    if (byPosition)
        slider.setHandlePosition0(int(input));
    else
        slider.setValue0(input);

    QCOMPARE(slider.value0(), value);
    QCOMPARE(slider.handlePosition(0), position);
    QCOMPARE(changing.count(), changingSignals);
    // The changing report carries the final value, after rounding or snapping.
    if (changingSignals)
        QCOMPARE(changing.first().at(0).toDouble(), value);
    // Neither setter form emits valueChanged0.
    QCOMPARE(changed.count(), 0);
}

void tst_ScaleSliderNG::settersIgnoredForOtherTypes()
{
    ScaleSliderNG stepped(Qt::Horizontal, ScaleSliderNG::LinearSteps);
    // setRange has no effect on a stepped type, and setSteps none on a linear one; both keep 0 to
    // 100.
    stepped.setRange(5.0, 50.0);
    QCOMPARE(stepped.minimum(), 0.0);
    QCOMPARE(stepped.maximum(), 100.0);

    ScaleSliderNG linear(Qt::Horizontal, ScaleSliderNG::Linear);
    linear.setSteps({1.0, 2.0, 3.0});
    QCOMPARE(linear.minimum(), 0.0);
    QCOMPARE(linear.maximum(), 100.0);

    // Steps define the range of a stepped slider; a single step leaves the maximum at 0.
    stepped.setSteps({2.0, 4.0, 8.0});
    QCOMPARE(stepped.minimum(), 2.0);
    QCOMPARE(stepped.maximum(), 8.0);
    // The value is clamped into the new steps, so 0 becomes the first step, 2.
    QCOMPARE(stepped.value0(), 2.0);
    stepped.setSteps({7.0});
    QCOMPARE(stepped.minimum(), 7.0);
    QCOMPARE(stepped.maximum(), 0.0);
}

void tst_ScaleSliderNG::unknownScaleTypeStoresNothing()
{
    // 7 names no enumerator. Values are not stored, yet the raw handle position is kept, and
    // painting still has to run.
    Probe slider(Qt::Horizontal, static_cast<ScaleSliderNG::ScaleType>(7));
    place(slider, QSize(400, slider.minimumHeight()));
    slider.setValue0(40.0);
    QCOMPARE(slider.value0(), 0.0);
    slider.setHandlePosition0(50000);
    QCOMPARE(slider.value0(), 0.0);
    QCOMPARE(slider.handlePosition(0), 50000);
    render(slider);
}

void tst_ScaleSliderNG::changeValueAlwaysReports()
{
    ScaleSliderNG slider(Qt::Horizontal, ScaleSliderNG::Linear);
    slider.setValue0(30.0);
    QSignalSpy changing(&slider, &ScaleSliderNG::valueChanging0);
    QSignalSpy changed(&slider, &ScaleSliderNG::valueChanged0);
    // changeValue0 emits both signals even for the current 30, and 130 is reported as the clamped
    // 100.
    slider.changeValue0(30.0);
    slider.changeValue0(130.0);
    QCOMPARE(firstArgs(changing), (QList<double>{30.0, 100.0}));
    QCOMPARE(firstArgs(changed), (QList<double>{30.0, 100.0}));

    // The change form of a position reports the settled value even when it stayed.
    changed.clear();
    // The handle is already at 100000, yet the position form still reports 100.
    slider.changeHandlePosition0(100000);
    QCOMPARE(firstArgs(changed), QList<double>{100.0});
}

void tst_ScaleSliderNG::doubleSliderClamping_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("value0");
    QTest::addColumn<double>("value1");

    // Each row starts from value0 10 and value1 20 with a double range of 0 to 50, which the rows
    // show to be the least and greatest distance from start to stop. Start at 60 pushes the stop
    // to 60, and stop at 100 drags the start to 50.
    QTest::newRow("start pushes stop") << 0 << 60.0 << 60.0 << 60.0;
    QTest::newRow("stop drags start within distance") << 1 << 100.0 << 50.0 << 100.0;
    // The start clamped to 0 leaves the stop at 20, which is within 50. A start of 200 clamps to
    // 100 and pulls the stop to 100.
    QTest::newRow("start below minimum") << 0 << -10.0 << 0.0 << 20.0;
    QTest::newRow("stop below start") << 1 << 5.0 << 5.0 << 5.0;
    QTest::newRow("start far above pulls stop to maximum") << 0 << 200.0 << 100.0 << 100.0;
}

void tst_ScaleSliderNG::doubleSliderClamping()
{
    QFETCH(int, handle);
    QFETCH(double, input);
    QFETCH(double, value0);
    QFETCH(double, value1);

    Probe slider(Qt::Horizontal, ScaleSliderNG::Linear);
    slider.setDoubleSlider(true);
    slider.setDoubleRange(0.0, 50.0);
    slider.setValue1(20.0);
    slider.setValue0(10.0);
    QCOMPARE(slider.value0(), 10.0);
    QCOMPARE(slider.value1(), 20.0);

    if (handle == 0)
        slider.setValue0(input);
    else
        slider.setValue1(input);
    QCOMPARE(slider.value0(), value0);
    QCOMPARE(slider.value1(), value1);
    // Over the default 0 to 100, a value v sits at position v * 1000.
    QCOMPARE(slider.handlePosition(0), int(value0 * 1000));
    QCOMPARE(slider.handlePosition(1), int(value1 * 1000));
}

void tst_ScaleSliderNG::rangeChangeReportsMovedValuesOnly()
{
    Probe slider(Qt::Horizontal, ScaleSliderNG::Linear);
    slider.setDoubleSlider(true);
    slider.setValue1(80.0);
    slider.setValue0(40.0);
    QSignalSpy changing0(&slider, &ScaleSliderNG::valueChanging0);
    QSignalSpy changed0(&slider, &ScaleSliderNG::valueChanged0);
    QSignalSpy changed1(&slider, &ScaleSliderNG::valueChanged1);

    // Ignored changes: nothing is reported, the stop value is clamped all the same.
    slider.setRange(0.0, 70.0, true);
    // The true argument silences reports, yet value1 80 still clamps to the new maximum, 70.
    QCOMPARE(slider.value1(), 70.0);
    QCOMPARE(changing0.count() + changed0.count() + changed1.count(), 0);

    // Values inside the new range keep their value; the handles follow the new scale.
    slider.setRange(0.0, 200.0);
    QCOMPARE(slider.value0(), 40.0);
    QCOMPARE(slider.value1(), 70.0);
    // The positions follow the new scale: 40 out of 200 is 20000, and 70 out of 200 is 35000.
    QCOMPARE(slider.handlePosition(0), 20000);
    QCOMPARE(slider.handlePosition(1), 35000);
    QCOMPARE(changing0.count() + changed0.count() + changed1.count(), 0);

    // A value outside the new range moves to its end and is reported; the other one is not.
    slider.setRange(0.0, 60.0);
    // 40 stays in range and is not reported, although its position moves to 40/60 of the travel.
    // Only value1, clamped from 70 to 60, is reported.
    QCOMPARE(slider.value0(), 40.0);
    QCOMPARE(slider.value1(), 60.0);
    QCOMPARE(changed0.count(), 0);
    QCOMPARE(firstArgs(changed1), QList<double>{60.0});
    QCOMPARE(slider.handlePosition(1), 100000);
}

void tst_ScaleSliderNG::keys_data()
{
    QTest::addColumn<ScaleSliderNG::ScaleType>("type");
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("changed"); // valueChanged0 emissions

    // A free scale steps by one shown step of the value (0.1 at the default precision; ten with
    // Shift); a key that changes nothing reports nothing.
    QTest::newRow("linear right") << ScaleSliderNG::Linear << Qt::Horizontal << int(Qt::Key_Right) << false << 50.0 << 50.1 << 50100 << 1;
    QTest::newRow("linear shift left") << ScaleSliderNG::Linear << Qt::Horizontal << int(Qt::Key_Left) << true << 50.0 << 49.0 << 49000 << 1;
    QTest::newRow("horizontal ignores up") << ScaleSliderNG::Linear << Qt::Horizontal << int(Qt::Key_Up) << false << 50.0 << 50.0 << 50000 << 0;
    QTest::newRow("vertical up raises") << ScaleSliderNG::Linear << Qt::Vertical << int(Qt::Key_Up) << false << 50.0 << 50.1 << 50100 << 1;
    QTest::newRow("vertical ignores right") << ScaleSliderNG::Linear << Qt::Vertical << int(Qt::Key_Right) << false << 50.0 << 50.0 << 50000 << 0;
    QTest::newRow("linear at top stays") << ScaleSliderNG::Linear << Qt::Horizontal << int(Qt::Key_Right) << false << 100.0 << 100.0 << 100000 << 0;
    // Stepped keys go to the next or previous step, so 12 goes to 25 or 0. At the first step, Left
    // changes nothing.
    QTest::newRow("steps next") << ScaleSliderNG::LinearSteps << Qt::Horizontal << int(Qt::Key_Right) << false << 12.0 << 25.0 << 25000 << 1;
    QTest::newRow("steps previous") << ScaleSliderNG::LinearSteps << Qt::Horizontal << int(Qt::Key_Left) << false << 12.0 << 0.0 << 0 << 1;
    QTest::newRow("steps below first stays") << ScaleSliderNG::LinearSteps << Qt::Horizontal << int(Qt::Key_Left) << false << 0.0 << 0.0 << 0 << 0;
    // Down on a vertical SquareSteps slider goes from 81 to 25, which sits at sqrt(0.25), position
    // 50000.
    QTest::newRow("square steps vertical down") << ScaleSliderNG::SquareSteps << Qt::Vertical << int(Qt::Key_Down) << false << 81.0 << 25.0 << 50000 << 1;
}

void tst_ScaleSliderNG::keys()
{
    QFETCH(ScaleSliderNG::ScaleType, type);
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(double, start);
    QFETCH(double, value);
    QFETCH(int, position);
    QFETCH(int, changed);

    Probe slider(orientation, type);
    slider.setValue0(start);
    // Tab focus selects handle 0, the handle the keys act on.
    QVERIFY(focusByTab(slider));
    QVERIFY(slider.isHandleSelected(0));

    QSignalSpy changingSpy(&slider, &ScaleSliderNG::valueChanging0);
    QSignalSpy changedSpy(&slider, &ScaleSliderNG::valueChanged0);
    // Shift is sent as a modifier of the same key click, not as a separate key.
    QTest::keyClick(&slider, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);

    QCOMPARE(slider.value0(), value);
    QCOMPARE(slider.handlePosition(0), position);
    QCOMPARE(changedSpy.count(), changed);
    if (changed)
        QCOMPARE(changedSpy.first().at(0).toDouble(), value);
    // A moved value is reported as moving, then as changed.
    QCOMPARE(changingSpy.count(), changed);
}

void tst_ScaleSliderNG::keyStepsByShownStep_data()
{
    QTest::addColumn<int>("precision");
    for (int precision = 0; precision <= 3; ++precision)
        QTest::addRow("precision %d", precision) << precision;
}

void tst_ScaleSliderNG::keyStepsByShownStep()
{
    // Every arrow key moves the value by one step of the precision shown, and reports it once; at
    // the end of the range a key changes nothing and reports nothing.
    QFETCH(int, precision);
    // One shown step: precision 2 gives 0.01, so Right gives 10.01 and two presses of Left give
    // 9.99.
    const double step = std::pow(10.0, -precision);
    Probe slider(Qt::Horizontal, ScaleSliderNG::Linear);
    slider.setValuePrecision(precision);
    slider.setValue0(10.0);
    QVERIFY(focusByTab(slider));
    QSignalSpy changed(&slider, &ScaleSliderNG::valueChanged0);

    QTest::keyClick(&slider, Qt::Key_Right);
    QCOMPARE(slider.value0(), 10.0 + step);
    QCOMPARE(firstArgs(changed), QList<double>{10.0 + step});
    QTest::keyClick(&slider, Qt::Key_Left);
    QTest::keyClick(&slider, Qt::Key_Left);
    QCOMPARE(slider.value0(), 10.0 - step);
    // Three key presses gave three reports.
    QCOMPARE(changed.count(), 3);

    // At the maximum of 100, Right cannot move the value.
    slider.setValue0(100.0);
    changed.clear();
    QTest::keyClick(&slider, Qt::Key_Right);
    QCOMPARE(slider.value0(), 100.0);
    QCOMPARE(changed.count(), 0);
}

void tst_ScaleSliderNG::tabMovesSelectionWithinDoubleSlider()
{
    Probe slider(Qt::Horizontal, ScaleSliderNG::LinearSteps);
    slider.setDoubleSlider(true);
    slider.setDoubleRange(0.0, 100.0);
    slider.setValue1(81.0);
    slider.setValue0(12.0);
    QVERIFY(focusByTab(slider));
    QVERIFY(slider.isHandleSelected(0));

    // Inside a double slider, Tab moves the selection to handle 1 instead of moving the focus out.
    QTest::keyClick(&slider, Qt::Key_Tab);
    QVERIFY(slider.hasFocus());
    QVERIFY(!slider.isHandleSelected(0));
    QVERIFY(slider.isHandleSelected(1));

    QSignalSpy changed1(&slider, &ScaleSliderNG::valueChanged1);
    // The stepped Right key takes handle 1 from 81 to 100, the next step, and leaves handle 0
    // alone.
    QTest::keyClick(&slider, Qt::Key_Right);
    QCOMPARE(slider.value0(), 12.0);
    QCOMPARE(slider.value1(), 100.0);
    QCOMPARE(firstArgs(changed1), QList<double>{100.0});

    // Backtab returns the selection to handle 0.
    QTest::keyClick(&slider, Qt::Key_Backtab);
    QVERIFY(slider.isHandleSelected(0));
    QVERIFY(!slider.isHandleSelected(1));
}

void tst_ScaleSliderNG::dragLinearHandle()
{
    Probe slider(Qt::Horizontal, ScaleSliderNG::Linear);
    place(slider, QSize(535, slider.minimumHeight())); // travel 500 px
    // 535 px leaves 500 px of travel, so 5 px equal one unit of value.
    QCOMPARE(slider.travel(), 500);
    QSignalSpy grabbed(&slider, &ScaleSliderNG::handleGrapped);
    QSignalSpy changing(&slider, &ScaleSliderNG::valueChanging0);
    QSignalSpy changed(&slider, &ScaleSliderNG::valueChanged0);

    // A press beside the handle grabs nothing.
    sendMouse(&slider, QEvent::MouseButtonPress, QPoint(300, 17), Qt::LeftButton);
    QCOMPARE(grabbed.count(), 0);
    sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(300, 17), Qt::NoButton);

    const QPoint centre = slider.getHandleRect(0).center();
    sendMouse(&slider, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    QCOMPARE(grabbed.count(), 1);
    // 100 px give 20 and 250 px give 50; the 3 px off the axis are ignored.
    sendMouse(&slider, QEvent::MouseMove, centre + QPoint(100, 0), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseMove, centre + QPoint(250, 3), Qt::LeftButton);
    QCOMPARE(firstArgs(changing), (QList<double>{20.0, 50.0}));
    // While dragging, only valueChanging0 is emitted; valueChanged0 waits for the release.
    QCOMPARE(changed.count(), 0);
    sendMouse(&slider, QEvent::MouseButtonRelease, centre + QPoint(250, 3), Qt::NoButton);
    QCOMPARE(firstArgs(changed), QList<double>{50.0});

    // Dragging beyond the end stops at the maximum.
    const QPoint again = slider.getHandleRect(0).center();
    sendMouse(&slider, QEvent::MouseButtonPress, again, Qt::LeftButton);
    // 900 px beyond the handle clamps the value to 100, at position 100000.
    sendMouse(&slider, QEvent::MouseMove, again + QPoint(900, 0), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseButtonRelease, again + QPoint(900, 0), Qt::NoButton);
    QCOMPARE(slider.value0(), 100.0);
    QCOMPARE(slider.handlePosition(0), 100000);
}

void tst_ScaleSliderNG::dragSteppedSnapsAtRelease()
{
    Probe slider(Qt::Horizontal, ScaleSliderNG::LinearSteps);
    place(slider, QSize(535, slider.minimumHeight()));
    QSignalSpy changing(&slider, &ScaleSliderNG::valueChanging0);
    QSignalSpy changed(&slider, &ScaleSliderNG::valueChanged0);

    const QPoint centre = slider.getHandleRect(0).center();
    sendMouse(&slider, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    // 104 px of 500 is 20.8, which is reported raw while dragging.
    sendMouse(&slider, QEvent::MouseMove, centre + QPoint(104, 0), Qt::LeftButton);
    QCOMPARE(firstArgs(changing), QList<double>{20.8}); // not snapped while dragging
    // At release, 20.8 snaps to 25 because it lies above the midpoint 18.5, and only that value is
    // reported as changed.
    sendMouse(&slider, QEvent::MouseButtonRelease, centre + QPoint(104, 0), Qt::NoButton);
    QCOMPARE(slider.value0(), 25.0);
    QCOMPARE(slider.handlePosition(0), 25000);
    QCOMPARE(firstArgs(changed), QList<double>{25.0});

    // A drag that snaps back to the step it started from settles without a report.
    changed.clear();
    const QPoint from = slider.getHandleRect(0).center();
    sendMouse(&slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // 10 px add 2 to 25, and 27 snaps back to 25.
    sendMouse(&slider, QEvent::MouseMove, from + QPoint(10, 0), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseButtonRelease, from + QPoint(10, 0), Qt::NoButton);
    QCOMPARE(slider.value0(), 25.0);
    QCOMPARE(slider.handlePosition(0), 25000);
    QCOMPARE(changed.count(), 0);
}

void tst_ScaleSliderNG::pressOnOverlappingHandlesLetsDirectionDecide()
{
    for (int direction : {-1, 1}) {
        Probe slider(Qt::Horizontal, ScaleSliderNG::Linear);
        place(slider, QSize(535, slider.minimumHeight()));
        slider.setDoubleSlider(true);
        slider.setValue1(40.0);
        slider.setValue0(40.0);
        // Both handles at 40 share one rect, so the press alone cannot tell which handle was
        // meant.
        QCOMPARE(slider.getHandleRect(0), slider.getHandleRect(1));

        const QPoint centre = slider.getHandleRect(0).center();
        sendMouse(&slider, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        // The press selects neither handle; the direction of the first move picks one.
        QVERIFY(!slider.isHandleSelected(0));
        QVERIFY(!slider.isHandleSelected(1));
        // 50 px are 10 units: a leftward move takes the start to 30, a rightward move takes the
        // stop to 50.
        sendMouse(&slider, QEvent::MouseMove, centre + QPoint(50 * direction, 0), Qt::LeftButton);
        sendMouse(&slider, QEvent::MouseButtonRelease, centre + QPoint(50 * direction, 0), Qt::NoButton);
        if (direction < 0) {
            QCOMPARE(slider.value0(), 30.0);
            QCOMPARE(slider.value1(), 40.0);
        } else {
            QCOMPARE(slider.value0(), 40.0);
            QCOMPARE(slider.value1(), 50.0);
        }
    }
}

void tst_ScaleSliderNG::outsideUpdatesIgnoredWhileDragging()
{
    Probe slider(Qt::Horizontal, ScaleSliderNG::Linear);
    place(slider, QSize(535, slider.minimumHeight()));
    const QPoint centre = slider.getHandleRect(0).center();
    sendMouse(&slider, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    // The drag has moved the value to 10, since 50 px of a 500 px travel is 10 units.
    sendMouse(&slider, QEvent::MouseMove, centre + QPoint(50, 0), Qt::LeftButton);

    QSignalSpy changed(&slider, &ScaleSliderNG::valueChanged0);
    // setValue0, changeValue0 and setHandlePosition0 are all dropped while the handle is held.
    slider.setValue0(80.0);
    slider.changeValue0(80.0);
    slider.setHandlePosition0(90000);
    QCOMPARE(slider.value0(), 10.0);
    QCOMPARE(slider.handlePosition(0), 10000);
    QCOMPARE(changed.count(), 0);
    sendMouse(&slider, QEvent::MouseButtonRelease, centre + QPoint(50, 0), Qt::NoButton);
    // The release reports the dragged value, 10, and afterwards the setters work again.
    QCOMPARE(firstArgs(changed), QList<double>{10.0});
    slider.setValue0(80.0);
    QCOMPARE(slider.value0(), 80.0);
}

void tst_ScaleSliderNG::labels_data()
{
    QTest::addColumn<ScaleSliderNG::ScaleType>("type");
    QTest::addColumn<int>("room"); // label widths the label area holds
    QTest::addColumn<int>("maxLabels");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("texts");

    // The keys are handle positions, one per label, in the ascending order the map keeps.
    QTest::newRow("room 12, ten intervals")
        << ScaleSliderNG::Linear << 12 << 10
        << QList<int>{0, 10000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000}
        << QStringList{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"};
    // maxLabels 4 limits the same room to four intervals of 25.
    QTest::newRow("max labels 4") << ScaleSliderNG::Linear << 12 << 4
                                  << QList<int>{0, 25000, 50000, 75000, 100000}
                                  << QStringList{"0", "25", "50", "75", "100"};
    // With room for only 3 label widths, only the two ends remain.
    QTest::newRow("room 3, ends only") << ScaleSliderNG::Linear << 3 << 10 << QList<int>{0, 100000}
                                       << QStringList{"0", "100"};
    // Round values at their places on the square scale (20 sits at sqrt(0.2) of the travel).
    QTest::newRow("square, five intervals") << ScaleSliderNG::Square << 7 << 10
                                            << QList<int>{0, 44721, 63246, 77460, 89443, 100000}
                                            << QStringList{"0", "20", "40", "60", "80", "100"};
}

void tst_ScaleSliderNG::labels()
{
    QFETCH(ScaleSliderNG::ScaleType, type);
    QFETCH(int, room);
    QFETCH(int, maxLabels);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, texts);

    Probe slider(Qt::Horizontal, type);
    slider.setMaxLabels(maxLabels);
    // The width is room slots plus half a slot, never below 150 px. The next check confirms that
    // the label area then holds exactly room slots.
    const int width = std::max(150, room * slider.labelWidth() + slider.labelWidth() / 2);
    place(slider, QSize(width, slider.minimumHeight()));
    QCOMPARE(slider.labelArea().width() / slider.labelWidth(), room);

    QCOMPARE(slider.labelMap().keys(), keys);
    QStringList shown;
    for (const auto& item : slider.labelMap())
        shown << item.text;
    QCOMPARE(shown, texts);

    // Every label lies inside the label area.
    for (const auto& item : slider.labelMap()) {
        QVERIFY2(slider.labelArea().contains(item.rect), qPrintable(item.text));
    }
    render(slider);
}

void tst_ScaleSliderNG::endLabelsAreRound()
{
    // A limit converted from another unit (25 kHz in Hz, with the float's error) is named
    // round at the scale's end; a limit with few digits keeps its decimals.
    Probe slider(Qt::Horizontal, ScaleSliderNG::Linear);
    // Three decimal digits for labels, enough to show 0.125 unrounded.
    slider.setLabelDecimalDigits(3);
    place(slider, QSize(400, slider.minimumHeight()));
    // At the scale's end, 25000.00625 prints as 25000.
    slider.setRange(0.125, 25000.00625);
    QCOMPARE(slider.labelMap().first().text, QStringLiteral("0.125"));
    QCOMPARE(slider.labelMap().last().text, QStringLiteral("25000"));
}

void tst_ScaleSliderNG::steppedLabelsThinOut()
{
    Probe slider(Qt::Horizontal, ScaleSliderNG::LinearSteps);
    place(slider, QSize(150, slider.minimumHeight()));
    // On 150 px the steps 0, 1, 2 and 3 crowd together at positions 0 to 3000, while 100 sits at
    // 100000.
    slider.setSteps({0.0, 1.0, 2.0, 3.0, 100.0});
    const auto& map = slider.labelMap();
    // QMap::value returns a default item for a missing key, so the contains check below is what
    // proves that the tick for step 1 exists.
    QCOMPARE(map.value(0).text, QStringLiteral("0"));
    QCOMPARE(map.value(100000).text, QStringLiteral("100"));
    // Step 1 sits a pixel from the minimum: it keeps its tick and loses its number.
    QVERIFY(map.contains(1000));
    QVERIFY(map.value(1000).text.isEmpty());

    // With room to spare every step keeps its number.
    place(slider, QSize(2000, slider.minimumHeight()));
    slider.setSteps({0.0, 25.0, 50.0, 100.0});
    QCOMPARE(slider.labelMap().keys(), (QList<int>{0, 25000, 50000, 100000}));
    QCOMPARE(slider.labelMap().value(25000).text, QStringLiteral("25"));
    render(slider);
}

void tst_ScaleSliderNG::degenerateRangesRender_data()
{
    QTest::addColumn<ScaleSliderNG::ScaleType>("type");
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("doubleSlider");

    // Empty and reversed ranges, for single and double sliders in both orientations.
    QTest::newRow("linear empty range") << ScaleSliderNG::Linear << Qt::Horizontal << 5.0 << 5.0 << false;
    QTest::newRow("square empty range vertical") << ScaleSliderNG::Square << Qt::Vertical << 5.0 << 5.0 << false;
    QTest::newRow("square reversed") << ScaleSliderNG::Square << Qt::Horizontal << 10.0 << 0.0 << false;
    QTest::newRow("double reversed") << ScaleSliderNG::Linear << Qt::Horizontal << 100.0 << 0.0 << true;
    QTest::newRow("double empty range") << ScaleSliderNG::Linear << Qt::Vertical << 3.0 << 3.0 << true;
}

void tst_ScaleSliderNG::degenerateRangesRender()
{
    QFETCH(ScaleSliderNG::ScaleType, type);
    QFETCH(Qt::Orientation, orientation);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, doubleSlider);

    Probe slider(orientation, type);
    slider.setDoubleSlider(doubleSlider);
    slider.setRange(min, max);
    // From 1 px, where no travel remains, up to 700 px.
    for (const QSize size : {QSize(1, 1), QSize(150, 150), QSize(700, 700)}) {
        place(slider, size);
        slider.setValue0(7.0);
        slider.setValue1(8.0);
        slider.setHandlePosition0(60000);
        // min and max may be reversed, so the bounds are put in order before the check.
        const double lo = std::min(min, max);
        const double hi = std::max(min, max);
        QVERIFY(slider.value0() >= lo && slider.value0() <= hi);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(slider.handlePosition(i) >= 0 && slider.handlePosition(i) <= 100000);
        }
        for (auto it = slider.labelMap().cbegin(); it != slider.labelMap().cend(); ++it) {
            QVERIFY(it.key() >= 0 && it.key() <= 100000);
            // Labels computed over an empty or reversed range must not print nan.
            QVERIFY(!it.value().text.contains(QLatin1String("nan"), Qt::CaseInsensitive));
        }
        render(slider);
    }
}

void tst_ScaleSliderNG::hiddenHandleOnDisable()
{
    Probe slider(Qt::Horizontal, ScaleSliderNG::Linear);
    place(slider, QSize(400, slider.minimumHeight()));
    slider.setValue0(50.0);
    // A point 8 px above the handle's centre, where the handle is drawn over the groove, as the
    // last check shows.
    const QPoint centre = slider.getHandleRect(0).center() + QPoint(0, -8);

    // The same pixel takes three different colours: the enabled handle, the disabled handle, and
    // with the handle hidden only the groove. The value is kept throughout.
    QCOMPARE(QColor(render(slider).pixel(centre)), QColor(0x87, 0x21, 0x2E));
    slider.setEnabled(false);
    QCOMPARE(QColor(render(slider).pixel(centre)), QColor(0xA6, 0xA6, 0xA6));
    slider.setHideHandleOnDisable(true);
    QCOMPARE(QColor(render(slider).pixel(centre)), QColor(0xC5, 0xC6, 0xC6)); // groove only
    QCOMPARE(slider.value0(), 50.0);
}

// Runs the slots under a QApplication, which the widget tests need.
QTEST_MAIN(tst_ScaleSliderNG)
#include "tst_scalesliderng.moc"
