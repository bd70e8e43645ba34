/*
 * Drives a RangedScaleSlider, and the RangedInputSlider panel that wraps it, through synthetic
 * mouse, wheel and key events. It checks handle positions, scale labels, values and emitted
 * signals. Most cases show the slider 335 px wide, where a handle's centre lies 17 px right of its
 * position and the full range spans 300 px of travel. So a value v in 0 to 1000 stands at
 * v*300/1000 px. Helpers set ranges before values, since values are clamped into the ranges in
 * force; firstArgs turns a spy into the exact sequence of reported values.
 */
#include "fieldmark.h"
#include "lineeditnumber.h"
#include "rangedinputslider.h"
#include "rangedscaleslider.h"
#include "slidertesthelpers.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace SliderTest;

namespace {

// Sends one wheel event at the horizontal middle, 17 px down, the row the mouse tests press on;
// angle is the vertical angle delta, so 120 is one notch up and -240 two notches down.
void sendWheel(QWidget* w, int angle)
{
    const QPoint pos(w->width() / 2, 17);
    // No pixel delta, buttons or modifiers are given, so the slider can only act on the angle
    // delta.
    QWheelEvent event(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// Resizes and shows: a hidden widget gets its resize event only when shown.
void place(QWidget& w, int width)
{
    // Height 60 matches the fixed minimum and maximum height checked in construction.
    w.resize(width, 60);
    w.show();
}

// Start minimum, start maximum, stop minimum, stop maximum.
const QList<double> kWideRanges{0.0, 1000.0, 0.0, 1000.0};

// Shows the slider 335 px wide (travel 300) with the ranges and values; the stop is set first so
// that the start is not held below it.
// The panel shown 335 px wide, both rows 0 to 1000, the start at 100 and the stop at 900.
bool showRangeForDrag(RangedInputSlider& panel)
{
    panel.resize(335, 140);
    panel.show();
    // Returns false when the window is never exposed, so the caller can fail with QVERIFY instead
    // of dragging an unshown slider.
    if (!QTest::qWaitForWindowExposed(&panel))
        return false;
    // Ranges go before values, so the values fall inside the ranges in force rather than being
    // clamped into earlier ones.
    panel.setStartRange(0.0, 1000.0);
    panel.setStopRange(0.0, 1000.0);
    panel.setStopValue(900.0);
    panel.setStartValue(100.0);
    return true;
}

// Shows the bare slider 335 px wide (travel 300), with ranges in kWideRanges order, and sets both
// values without letting either push the other; the stop goes first, as in showRangeForDrag.
void setUp(RangedScaleSlider& slider, const QList<double>& ranges, double start, double stop)
{
    place(slider, 335);
    slider.setStartRange(ranges[0], ranges[1]);
    slider.setStopRange(ranges[2], ranges[3]);
    slider.setCurrentStopValue(stop, false);
    slider.setCurrentStartValue(start, false);
}

// Keeps the first argument of each recorded emission in emission order, so a whole sequence of
// reported values is compared at once.
QList<double> firstArgs(const QSignalSpy& spy)
{
    QList<double> values;
    for (const auto& args : spy)
        values << args.at(0).toDouble();
    return values;
}

} // namespace

// Each private slot is one test; a slot ending in _data feeds rows to the slot of the same name
// through QFETCH.
class tst_RangedScaleSlider : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void labels_data();
    void labels();
    void degenerateScalesRender_data();
    void degenerateScalesRender();
    void handlesFollowValues();
    void dragStopsAtTheOtherValue();
    void fixedHandleCannotBeMoved();
    void wheel_data();
    void wheel();
    void setterPushesOtherValue();

    void inputPanelPushesStop();
    void inputPanelRefusesEntriesOutsideTheRange_data();
    void inputPanelRefusesEntriesOutsideTheRange();
    void inputPanelFixedStart();
    void inputPanelRelaysDrag();
    void inputPanelKeepsStartBelowStop_data();
    void inputPanelKeepsStartBelowStop();
    void inputPanelSendsWhatItShows_data();
    void inputPanelSendsWhatItShows();
};

// A fresh slider has a fixed 60 px height, a 150 px minimum width, mouse tracking on and both
// values at 0.
void tst_RangedScaleSlider::construction()
{
    RangedScaleSlider slider;
    QCOMPARE(slider.minimumWidth(), 150);
    QCOMPARE(slider.minimumHeight(), 60);
    QCOMPARE(slider.maximumHeight(), 60);
    QVERIFY(slider.hasMouseTracking());
    QCOMPARE(slider.currentValueMin(), 0.0);
    QCOMPARE(slider.currentValueMax(), 0.0);
}

void tst_RangedScaleSlider::labels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("startMin");
    QTest::addColumn<double>("stopMax");
    QTest::addColumn<QStringList>("labels");

    // At 335 px (300 travel), 0 to 1000 steps by 250; at 535 px it steps by 100; 3 to 97 is
    // widened outward to whole steps of 25, giving 0 to 100; at 130 px only the two ends fit.
    QTest::newRow("step 250") << 335 << 0.0 << 1000.0 << QStringList{"0", "250", "500", "750", "1000"};
    QTest::newRow("step 100") << 535 << 0.0 << 1000.0
                              << QStringList{"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"};
    QTest::newRow("widened to whole steps") << 335 << 3.0 << 97.0 << QStringList{"0", "25", "50", "75", "100"};
    QTest::newRow("no room: ends only") << 130 << 0.0 << 1000.0 << QStringList{"0", "1000"};
}

void tst_RangedScaleSlider::labels()
{
    QFETCH(int, width);
    QFETCH(double, startMin);
    QFETCH(double, stopMax);
    QFETCH(QStringList, labels);

    RangedScaleSlider slider;
    // The 150 px minimum width is lifted so that the 130 px row really is that narrow.
    slider.setMinimumWidth(0);
    place(slider, width);
    // Both rows get the same range, so the scale runs from startMin to stopMax.
    slider.setStartRange(startMin, stopMax);
    slider.setStopRange(startMin, stopMax);
    QCOMPARE(slider.scaleLabels(), labels);
    render(slider);
}

void tst_RangedScaleSlider::degenerateScalesRender_data()
{
    QTest::addColumn<double>("startMin");
    QTest::addColumn<double>("stopMax");
    QTest::addColumn<bool>("setRanges");

    // The rows are the constructed 0 to 0 scale, a scale collapsed to the single value 5, and one
    // whose stop maximum 2 lies below its start minimum 10.
    QTest::newRow("as constructed") << 0.0 << 0.0 << false;
    QTest::newRow("empty range") << 5.0 << 5.0 << true;
    QTest::newRow("stop maximum below start minimum") << 10.0 << 2.0 << true;
}

void tst_RangedScaleSlider::degenerateScalesRender()
{
    QFETCH(double, startMin);
    QFETCH(double, stopMax);
    QFETCH(bool, setRanges);

    RangedScaleSlider slider;
    // Every width is tried on the same slider, so the degenerate scale must also survive repeated
    // resizes.
    for (int width : {150, 335, 1200}) {
        place(slider, width);
        if (setRanges) {
            slider.setStartRange(startMin, startMin);
            slider.setStopRange(stopMax, stopMax);
        }
        // Values are set with adjusting on, so each may push the other; the labels must still show
        // only the plain range ends.
        slider.setCurrentStartValue(7.0, true);
        slider.setCurrentStopValue(8.0, true);
        // No inner labels, only the two ends of the plain range.
        QCOMPARE(slider.scaleLabels(),
                 (QStringList{QString::number(startMin, 'g', 6), QString::number(stopMax, 'g', 6)}));
        if (startMin <= stopMax) // both handles rest at the left end of an empty scale
            QCOMPARE(slider.startHandlePosition(), 0);
        render(slider);

        // The mouse and the wheel work on an empty scale without harm.
        slider.setNudge(1.0);
        // With a nudge of 1, one notch up would move both values if the scale had room.
        sendWheel(&slider, 120);
        // x 17 is the centre of a handle resting at position 0, so the press grabs it before the
        // 73 px drag.
        sendMouse(&slider, QEvent::MouseButtonPress, QPoint(17, 17), Qt::LeftButton);
        sendMouse(&slider, QEvent::MouseMove, QPoint(90, 17), Qt::LeftButton);
        sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(90, 17), Qt::NoButton);
        render(slider);
    }
}

void tst_RangedScaleSlider::handlesFollowValues()
{
    RangedScaleSlider slider;
    setUp(slider, kWideRanges, 450.0, 600.0);
    // 450 and 600 of 1000 over 300 px of travel give 135 and 180.
    QCOMPARE(slider.startHandlePosition(), 135);
    QCOMPARE(slider.stopHandlePosition(), 180);

    slider.setSideMargins(10); // takes effect at the next resize
    // 20 px wider with 10 px margins on each side keeps the travel at 300, so the start shifts
    // only by the left margin: 10 + 135 = 145.
    slider.resize(355, 60);
    // QTRY_COMPARE keeps running the event loop until the resize has been handled.
    QTRY_COMPARE(slider.startHandlePosition(), 145);
}

void tst_RangedScaleSlider::dragStopsAtTheOtherValue()
{
    RangedScaleSlider slider;
    // Start 200 sits at 60 px, so its centre is 77; stop 600 sits at 180 px.
    setUp(slider, kWideRanges, 200.0, 600.0);
    QSignalSpy grabbed(&slider, &RangedScaleSlider::startHandleGrapped);
    QSignalSpy moved(&slider, &RangedScaleSlider::startHandleMoved);
    QSignalSpy finished(&slider, &RangedScaleSlider::startHandleFinishedMoving);

    sendMouse(&slider, QEvent::MouseButtonPress, QPoint(77, 17), Qt::LeftButton);
    QCOMPARE(grabbed.count(), 1);
    // +60 px is +200, giving 400; the next move asks for 200 + 260*1000/300, about 1067, and is
    // held at the stop's 600.
    sendMouse(&slider, QEvent::MouseMove, QPoint(137, 17), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseMove, QPoint(337, 17), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseMove, QPoint(400, 17), Qt::LeftButton); // already at the stop
    // The last move reports nothing because the value is already 600.
    QCOMPARE(firstArgs(moved), (QList<double>{400.0, 600.0}));
    QVERIFY(slider.startHandlePosition() <= slider.stopHandlePosition());
    sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(400, 17), Qt::NoButton);
    // The finished signal reports the settled value once, on release, and both values now meet at
    // 600.
    QCOMPARE(firstArgs(finished), QList<double>{600.0});
    QCOMPARE(slider.currentValueMin(), 600.0);
    QCOMPARE(slider.currentValueMax(), 600.0);

    // The stop handle cannot go below the start either.
    QSignalSpy stopMoved(&slider, &RangedScaleSlider::stopHandleMoved);
    // The start is moved down without adjusting; dragging the stop 200 px (about 667) left from
    // 600 is held at the start's 300.
    slider.setCurrentStartValue(300.0, false);
    const int stopCentre = slider.stopHandlePosition() + 17;
    sendMouse(&slider, QEvent::MouseButtonPress, QPoint(stopCentre, 17), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseMove, QPoint(stopCentre - 200, 17), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(stopCentre - 200, 17), Qt::NoButton);
    QCOMPARE(firstArgs(stopMoved), QList<double>{300.0});
}

void tst_RangedScaleSlider::fixedHandleCannotBeMoved()
{
    RangedScaleSlider slider;
    setUp(slider, kWideRanges, 0.0, 900.0);
    // Fixing moves the start to 500 at once; afterwards setters and the mouse leave it there until
    // setFixedStart(false, ...) sets the value passed.
    slider.setFixedStart(true, 500.0);
    QCOMPARE(slider.currentValueMin(), 500.0);
    QVERIFY(slider.isStartFixed());

    slider.setCurrentStartValue(100.0, false);
    QCOMPARE(slider.currentValueMin(), 500.0);

    QSignalSpy grabbed(&slider, &RangedScaleSlider::startHandleGrapped);
    // 500 of 1000 puts the handle at 150 px, centre 167.
    const int centre = slider.startHandlePosition() + 17;
    sendMouse(&slider, QEvent::MouseButtonPress, QPoint(centre, 17), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseMove, QPoint(centre - 50, 17), Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(centre - 50, 17), Qt::NoButton);
    QCOMPARE(grabbed.count(), 0);
    QCOMPARE(slider.currentValueMin(), 500.0);

    // The fixed handle is painted grey.
    const QImage image = render(slider);
    // The pixel 8 px left of the handle centre and 10 px down lies in the handle's fill.
    QCOMPARE(QColor(image.pixel(centre - 8, 10)), QColor(0xA6, 0xA6, 0xA6));

    slider.setFixedStart(false, 200.0);
    QCOMPARE(slider.currentValueMin(), 200.0);
}

void tst_RangedScaleSlider::wheel_data()
{
    QTest::addColumn<QList<double>>("ranges"); // start min, start max, stop min, stop max
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<double>("nudge");
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("newStart");
    QTest::addColumn<double>("newStop");
    QTest::addColumn<QList<double>>("startMoved");
    QTest::addColumn<QList<double>>("stopMoved");
    QTest::addColumn<int>("finished"); // finishing pairs

    // The start runs 400 to 900 and the stop 500 to 1000, so each row clamps on its own.
    const QList<double> filter{400.0, 900.0, 500.0, 1000.0};
    // A notch with nudge 1 moves both values by 1, and -240 moves them by 2. A value already at
    // its end, or caught by the other value, stays put and reports no move. A zero nudge ignores
    // the wheel. Each wheel event that moves anything gives one finished signal per handle.
    QTest::newRow("both up") << filter << 450.0 << 600.0 << 1.0 << 120 << 451.0 << 601.0
                             << QList<double>{451.0} << QList<double>{601.0} << 1;
    QTest::newRow("stop at maximum") << filter << 450.0 << 1000.0 << 1.0 << 120 << 451.0 << 1000.0
                                     << QList<double>{451.0} << QList<double>{} << 1;
    // 999.5 + 1 = 1000.5 lies past the stop's 1000, so the start is held at 1000 and still reports
    // that move.
    QTest::newRow("start catches stop") << kWideRanges << 999.5 << 1000.0 << 1.0 << 120 << 1000.0 << 1000.0
                                        << QList<double>{1000.0} << QList<double>{} << 1;
    QTest::newRow("two notches down") << filter << 450.0 << 600.0 << 1.0 << -240 << 448.0 << 598.0
                                      << QList<double>{448.0} << QList<double>{598.0} << 1;
    QTest::newRow("start at its minimum") << filter << 400.0 << 600.0 << 5.0 << -120 << 400.0 << 595.0
                                          << QList<double>{} << QList<double>{595.0} << 1;
    QTest::newRow("no nudge, no wheel") << filter << 450.0 << 600.0 << 0.0 << 120 << 450.0 << 600.0
                                        << QList<double>{} << QList<double>{} << 0;
}

void tst_RangedScaleSlider::wheel()
{
    QFETCH(QList<double>, ranges);
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(double, nudge);
    QFETCH(int, angle);
    QFETCH(double, newStart);
    QFETCH(double, newStop);
    QFETCH(QList<double>, startMoved);
    QFETCH(QList<double>, stopMoved);
    QFETCH(int, finished);

    RangedScaleSlider slider;
    setUp(slider, ranges, start, stop);
    slider.setNudge(nudge);

    QSignalSpy startSpy(&slider, &RangedScaleSlider::startHandleMoved);
    QSignalSpy stopSpy(&slider, &RangedScaleSlider::stopHandleMoved);
    QSignalSpy startFinished(&slider, &RangedScaleSlider::startHandleFinishedMoving);
    // Both finished spies are compared with the same count, as one wheel event settles both
    // handles together.
    QSignalSpy stopFinished(&slider, &RangedScaleSlider::stopHandleFinishedMoving);
    sendWheel(&slider, angle);

    QCOMPARE(slider.currentValueMin(), newStart);
    QCOMPARE(slider.currentValueMax(), newStop);
    QCOMPARE(firstArgs(startSpy), startMoved);
    QCOMPARE(firstArgs(stopSpy), stopMoved);
    QCOMPARE(startFinished.count(), finished);
    QCOMPARE(stopFinished.count(), finished);
}

void tst_RangedScaleSlider::setterPushesOtherValue()
{
    RangedScaleSlider slider;
    // The slider is never shown: values and ranges work without a resize.
    slider.setStartRange(400.0, 900.0);
    slider.setStopRange(500.0, 1000.0);
    slider.setCurrentStopValue(600.0, false);
    slider.setCurrentStartValue(450.0, false);
    QSignalSpy stopFinished(&slider, &RangedScaleSlider::stopHandleFinishedMoving);

    slider.setCurrentStartValue(700.0, false); // not adjusted: the values may cross
    QCOMPARE(slider.currentValueMax(), 600.0);
    QCOMPARE(stopFinished.count(), 0);
    // With adjusting on, a start above the stop pushes the stop up to it, and the stop reports a
    // finished move.
    slider.setCurrentStartValue(750.0, true);
    QCOMPARE(slider.currentValueMax(), 750.0);
    QCOMPARE(firstArgs(stopFinished), QList<double>{750.0});
    // 2000 is clamped to the start's maximum of 900.
    slider.setCurrentStartValue(2000.0, false);
    QCOMPARE(slider.currentValueMin(), 900.0);
}

void tst_RangedScaleSlider::inputPanelPushesStop()
{
    // The constructor argument becomes the inner slider's side margins, checked just below.
    RangedInputSlider panel(10);
    panel.setStartRange(400.0, 900.0);
    panel.setStopRange(500.0, 1000.0);
    panel.setStopValue(600.0);
    panel.setStartValue(450.0);
    // The tests take inputs[0] as the start row and inputs[1] as the stop row.
    const auto inputs = panel.findChildren<LineEditNumber*>();
    QCOMPARE(inputs.size(), 2);
    auto* slider = panel.findChild<RangedScaleSlider*>();
    QCOMPARE(slider->sideMargins(), 10);
    QCOMPARE(inputs[0]->text(), QStringLiteral("450"));
    QCOMPARE(inputs[1]->text(), QStringLiteral("600"));

    QStringList order;
    connect(&panel, &RangedInputSlider::startValueChanged, this,
            [&](double v) { order << QStringLiteral("start %1").arg(v); });
    connect(&panel, &RangedInputSlider::stopValueChanged, this,
            [&](double v) { order << QStringLiteral("stop %1").arg(v); });

    // A start typed above the stop pushes the stop first, so stop 700 is reported before start
    // 700.
    typeAndAccept(inputs[0], QStringLiteral("700"));
    QCOMPARE(order, (QStringList{"stop 700", "start 700"}));
    QCOMPARE(inputs[1]->text(), QStringLiteral("700"));
    QCOMPARE(slider->currentValueMin(), 700.0);
    QCOMPARE(slider->currentValueMax(), 700.0);

    // A stop typed below the start pulls the start down to it.
    order.clear();
    typeAndAccept(inputs[1], QStringLiteral("550"));
    QCOMPARE(order, (QStringList{"start 550", "stop 550"}));
    QCOMPARE(inputs[0]->text(), QStringLiteral("550"));
}

void tst_RangedScaleSlider::inputPanelRefusesEntriesOutsideTheRange_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("reason");

    // The rows cover each side of the start range, a stop above its range and an emptied stop
    // input; the reason carries the unit set by setUnitText.
    QTest::newRow("start above") << 0 << "950" << "Allowed range: 400 to 900 nm";
    QTest::newRow("start below") << 0 << "300" << "Allowed range: 400 to 900 nm";
    QTest::newRow("stop above") << 1 << "5000" << "Allowed range: 500 to 1000 nm";
    QTest::newRow("stop emptied") << 1 << "" << "Allowed range: 500 to 1000 nm";
}

// A typed value outside its row's range is refused, not brought to the end of the range: the
// input says why, the values stay, nothing is reported.
void tst_RangedScaleSlider::inputPanelRefusesEntriesOutsideTheRange()
{
    QFETCH(int, input);
    QFETCH(QString, entry);
    QFETCH(QString, reason);

    RangedInputSlider panel(0);
    panel.setUnitText(QStringLiteral("nm"));
    panel.setStartRange(400.0, 900.0);
    panel.setStopRange(500.0, 1000.0);
    panel.setStopValue(600.0);
    panel.setStartValue(450.0);
    const auto inputs = panel.findChildren<LineEditNumber*>();
    auto* slider = panel.findChild<RangedScaleSlider*>();
    QSignalSpy started(&panel, &RangedInputSlider::startValueChanged);
    QSignalSpy stopped(&panel, &RangedInputSlider::stopValueChanged);

    // An empty entry cannot be typed, so the text is selected, deleted and then accepted with
    // Return.
    if (entry.isEmpty()) {
        inputs[input]->selectAll();
        QTest::keyClick(inputs[input], Qt::Key_Backspace);
        QTest::keyClick(inputs[input], Qt::Key_Return);
    } else {
        typeAndAccept(inputs[input], entry);
    }
    QCOMPARE(started.count() + stopped.count(), 0);
    QCOMPARE(slider->currentValueMin(), 450.0);
    QCOMPARE(slider->currentValueMax(), 600.0);
    QCOMPARE(inputs[0]->text(), QStringLiteral("450"));
    QCOMPARE(inputs[1]->text(), QStringLiteral("600"));
    QVERIFY(FieldMark::isMarked(inputs[input]));
    QCOMPARE(inputs[input]->toolTip(), reason);
}

void tst_RangedScaleSlider::inputPanelFixedStart()
{
    RangedInputSlider panel(0);
    panel.setStartRange(400.0, 900.0);
    panel.setStopRange(500.0, 1000.0);
    panel.setStopValue(800.0);
    // Fixing the start disables its input.
    panel.setFixedStart(true, 500.0);
    const auto inputs = panel.findChildren<LineEditNumber*>();
    auto* slider = panel.findChild<RangedScaleSlider*>();
    QVERIFY(!inputs[0]->isEnabled());
    QVERIFY(slider->isStartFixed());

    panel.setStartValue(600.0);
    // The input shows the setter's 600, while the slider keeps the fixed 500.
    QCOMPARE(inputs[0]->text(), QStringLiteral("600"));
    QCOMPARE(slider->currentValueMin(), 500.0);

    // Releasing the fixed start moves the slider to the given 450 and enables the input again.
    panel.setFixedStart(false, 450.0);
    QVERIFY(inputs[0]->isEnabled());
    QCOMPARE(slider->currentValueMin(), 450.0);
}

void tst_RangedScaleSlider::inputPanelRelaysDrag()
{
    RangedInputSlider panel(0);
    QVERIFY(showRangeForDrag(panel));
    const auto inputs = panel.findChildren<LineEditNumber*>();
    auto* slider = panel.findChild<RangedScaleSlider*>();
    QCOMPARE(slider->width(), 335);
    QSignalSpy started(&panel, &RangedInputSlider::startValueChanged);

    // Start 100 sits at 30 px, centre 47; 30 px of 300 over 0 to 1000 adds 100, so the drag asks
    // for 200.
    const int centre = slider->startHandlePosition() + 17;
    sendMouse(slider, QEvent::MouseButtonPress, QPoint(centre, 17), Qt::LeftButton);
    sendMouse(slider, QEvent::MouseMove, QPoint(centre + 30, 17), Qt::LeftButton);
    // The input follows the drag at once, but startValueChanged waits for the release.
    QCOMPARE(inputs[0]->text(), QStringLiteral("200"));
    QCOMPARE(started.count(), 0);
    sendMouse(slider, QEvent::MouseButtonRelease, QPoint(centre + 30, 17), Qt::NoButton);
    QCOMPARE(firstArgs(started), QList<double>{200.0});
}

void tst_RangedScaleSlider::inputPanelKeepsStartBelowStop_data()
{
    QTest::addColumn<bool>("readWhileHeld");
    QTest::addColumn<QList<double>>("sent");
    QTest::addColumn<double>("start");
    // The released start is the panel's own: a later stop below it pulls it down.
    QTest::newRow("stop read after the release") << false << QList<double>{200.0} << 150.0;
    // A stop read below the held start: the release is not taken, the start in force stays.
    QTest::newRow("stop read while the start is held") << true << QList<double>{} << 100.0;
}

void tst_RangedScaleSlider::inputPanelKeepsStartBelowStop()
{
    QFETCH(bool, readWhileHeld);
    QFETCH(QList<double>, sent);
    QFETCH(double, start);
    RangedInputSlider panel(0);
    QVERIFY(showRangeForDrag(panel));
    const auto inputs = panel.findChildren<LineEditNumber*>();
    auto* slider = panel.findChild<RangedScaleSlider*>();
    QSignalSpy started(&panel, &RangedInputSlider::startValueChanged);

    // This is the same 30 px drag from 100 to 200 as in inputPanelRelaysDrag; the stop of 150
    // arrives either during the hold or after the release.
    const int centre = slider->startHandlePosition() + 17;
    sendMouse(slider, QEvent::MouseButtonPress, QPoint(centre, 17), Qt::LeftButton);
    sendMouse(slider, QEvent::MouseMove, QPoint(centre + 30, 17), Qt::LeftButton);
    if (readWhileHeld)
        panel.setStopValue(150.0);
    sendMouse(slider, QEvent::MouseButtonRelease, QPoint(centre + 30, 17), Qt::NoButton);
    if (!readWhileHeld)
        panel.setStopValue(150.0);

    QCOMPARE(firstArgs(started), sent);
    QCOMPARE(slider->currentValueMin(), start);
    QCOMPARE(inputs[0]->text(), QString::number(start));
    // The stop read holds in both rows, and the start never ends above it.
    QCOMPARE(slider->currentValueMax(), 150.0);
    QVERIFY(slider->currentValueMin() <= slider->currentValueMax());
}

void tst_RangedScaleSlider::inputPanelSendsWhatItShows_data()
{
    QTest::addColumn<bool>("wheel");       // three notches of the wheel rather than a drag
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("precisionHeld"); // a precision read during the hold, -1: none
    QTest::addColumn<double>("maxHeld");    // the start's maximum read during the hold, 0: none
    QTest::addColumn<double>("sent");
    QTest::addColumn<QString>("shown");
    // The start dragged from 0 by 62 px of 300 on a scale of 0 to 100: 20.666666666666668.
    QTest::newRow("precision 1") << false << 1 << -1 << 0.0 << 20.7 << QStringLiteral("20.7");
    // 20.666... at precision 0 is 21. In the held row, the precision read during the hold decides,
    // not the one in force at the press.
    QTest::newRow("precision 0") << false << 0 << -1 << 0.0 << 21.0 << QStringLiteral("21");
    QTest::newRow("precision 0 during the hold") << false << 1 << 0 << 0.0 << 21.0 << QStringLiteral("21");
    // A start maximum lowered to 15 during the hold clamps the release to 15, shown at the
    // precision of 1.
    QTest::newRow("start range shrunk to 15 during the hold") << false << 1 << -1 << 15.0 << 15.0
                                                              << QStringLiteral("15.0");
    // The wheel's nudges add up to 0.30000000000000004.
    QTest::newRow("wheel, precision 1") << true << 1 << -1 << 0.0 << 0.3 << QStringLiteral("0.3");
}

// The panel reports a handle's value as its input shows it, within the row's range and at the
// precision in force when the handle settles, and the handle stands at it.
void tst_RangedScaleSlider::inputPanelSendsWhatItShows()
{
    QFETCH(bool, wheel);
    QFETCH(int, precision);
    QFETCH(int, precisionHeld);
    QFETCH(double, maxHeld);
    QFETCH(double, sent);
    QFETCH(QString, shown);
    RangedInputSlider panel(0);
    panel.resize(335, 140);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Precision is set before ranges and values, so the starting texts are already formatted at
    // it.
    panel.setPrecision(precision);
    panel.setStartRange(0.0, 100.0);
    panel.setStopRange(0.0, 100.0);
    panel.setStopValue(100.0);
    panel.setStartValue(0.0);
    const auto inputs = panel.findChildren<LineEditNumber*>();
    auto* slider = panel.findChild<RangedScaleSlider*>();
    QCOMPARE(slider->width(), 335);
    // A scale end of 100 shows the scale was not widened, so 62 px of 300 is exactly 62*100/300.
    QCOMPARE(slider->scaleEnd(), 100.0);
    QSignalSpy started(&panel, &RangedInputSlider::startValueChanged);

    if (wheel) {
        for (int i = 0; i < 3; ++i)
            sendWheel(slider, 120);
    } else {
        const int centre = slider->startHandlePosition() + 17;
        sendMouse(slider, QEvent::MouseButtonPress, QPoint(centre, 17), Qt::LeftButton);
        // The press at the centre grabs the start resting at position 0; the move drags it 62 px
        // right.
        sendMouse(slider, QEvent::MouseMove, QPoint(centre + 62, 17), Qt::LeftButton);
        if (precisionHeld >= 0)
            panel.setPrecision(precisionHeld);
        if (maxHeld > 0.0)
            panel.setStartRange(0.0, maxHeld);
        sendMouse(slider, QEvent::MouseButtonRelease, QPoint(centre + 62, 17), Qt::NoButton);
    }

    const QList<double> values = firstArgs(started);
    QVERIFY(!values.isEmpty());
    // An exact == is used rather than QCOMPARE's fuzzy compare for doubles, with 17 digits printed
    // on failure, so 20.666666666666668 or 0.30000000000000004 cannot pass as the rounded value.
    QVERIFY2(values.last() == sent, qPrintable(QString::number(values.last(), 'g', 17)));
    QCOMPARE(inputs[0]->text(), shown);
    QVERIFY2(slider->currentValueMin() == sent, qPrintable(QString::number(slider->currentValueMin(), 'g', 17)));
    // A value settled inside the range leaves the input unmarked.
    QVERIFY(!FieldMark::isMarked(inputs[0]));
}

QTEST_MAIN(tst_RangedScaleSlider)
#include "tst_rangedscaleslider.moc"
