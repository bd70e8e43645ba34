/*
 * Tests the ranged input panel, which joins two number inputs to a double-handled linear slider,
 * keeps start no greater than stop and holds their distance within a set range. A Fixture builds
 * the panel with side margin 8, finds its inputs and slider, and logs each of the four start/stop
 * changing/changed signals as "name value" in emission order. The tests drive the panel through
 * setters, typed entries, mouse events sent to the slider and, in one case, real window events.
 * They then compare values, input texts and the log. Tests that need geometry call showStandard,
 * which waits for the slider to reach 543 px before handle positions are worked out.
 */
#include "lineeditnumberng.h"
#include "rangedinputsliderng.h"
#include "scalesliderng.h"
#include "slidertesthelpers.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace SliderTest;

namespace {

// The panel with its parts and a log of its four signals in emission order.
struct Fixture {
    // The constructor argument 8 becomes the slider's side margins.
    RangedInputSliderNG panel{8};
    LineEditNumberNG* start = nullptr;
    LineEditNumberNG* stop = nullptr;
    ScaleSliderNG* slider = nullptr;
    QStringList log;

    Fixture()
    {
        // The first input found is taken as start and the second as stop; value() yields nullptr
        // when one is missing, which construction checks.
        const auto inputs = panel.findChildren<LineEditNumberNG*>();
        start = inputs.value(0);
        stop = inputs.value(1);
        slider = panel.findChild<ScaleSliderNG*>();
        auto record = [this](const char* name) {
            // The value goes through QString::arg(double), so 45.0 is logged as "45".
            return [this, name](double v) { log << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(v); };
        };
        QObject::connect(&panel, &RangedInputSliderNG::startValueChanging, record("startChanging"));
        QObject::connect(&panel, &RangedInputSliderNG::startValueChanged, record("startChanged"));
        QObject::connect(&panel, &RangedInputSliderNG::stopValueChanging, record("stopChanging"));
        QObject::connect(&panel, &RangedInputSliderNG::stopValueChanged, record("stopChanged"));
    }

    // Range 0..100, handle distance 0..50, start 10, stop 20, quietly.
    void standard()
    {
        // The true flags keep these range setters quiet; the log is cleared anyway, so it holds
        // only what the test itself causes.
        panel.setRange(0.0, 100.0, true);
        panel.setDoubleRange(0.0, 50.0, true);
        panel.setStopValue(20.0);
        panel.setStartValue(10.0);
        log.clear();
    }

    // Shown 543 px wide (a travel of 492 px), standard.
    bool showStandard()
    {
        panel.resize(543, 150);
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel))
            return false;
        standard();
        // Handle positions are computed from the 543 px width, so this waits for the layout to
        // give the slider that width; it returns false if exposure or this wait fails.
        return QTest::qWaitFor([this] { return slider->width() == 543; });
    }
};

} // namespace

class tst_RangedInputSliderNG : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void settersAreSilent();
    void typedValues_data();
    void typedValues();
    void inputsShowSliderValuesAfterEntry();
    void draggingRelays();
    void stopTypedThenStartPressed();
    void precision();
    void degenerateRangesRender();
};

void tst_RangedInputSliderNG::construction()
{
    Fixture f;
    QVERIFY(f.start && f.stop && f.slider);
    QVERIFY(f.slider->isDoubleSlider());
    QCOMPARE(f.slider->orientation(), Qt::Horizontal);
    QCOMPARE(f.slider->scaleType(), ScaleSliderNG::Linear);
    QCOMPARE(f.slider->sideMargins(), 8);
    QCOMPARE(f.start->maximumWidth(), 120);
    QCOMPARE(f.panel.property("widget-color").toString(), QStringLiteral("light-grey"));
    QCOMPARE(f.start->property("background").toString(), QStringLiteral("white"));

    QStringList texts;
    for (auto* label : f.panel.findChildren<QLabel*>())
        texts << label->text();
    // Labels come in child order: start caption, its unit, stop caption, its unit; both units
    // default to "?".
    QCOMPARE(texts, (QStringList{"Start", "?", "Stop", "?"}));

    f.panel.setStartText(QStringLiteral("From"));
    f.panel.setUnitText(QStringLiteral("nm"));
    f.panel.setDarkBackground(false);
    texts.clear();
    for (auto* label : f.panel.findChildren<QLabel*>())
        texts << label->text();
    // setUnitText changes both unit labels, and setDarkBackground(false) turns the panel white and
    // the inputs' background dark.
    QCOMPARE(texts, (QStringList{"From", "nm", "Stop", "nm"}));
    QCOMPARE(f.panel.property("widget-color").toString(), QStringLiteral("white"));
    QCOMPARE(f.stop->property("background").toString(), QStringLiteral("dark"));
}

void tst_RangedInputSliderNG::settersAreSilent()
{
    Fixture f;
    f.standard();
    f.panel.setStartValue(40.0); // pushes the stop along
    QCOMPARE(f.panel.startValue(), 40.0);
    QCOMPARE(f.panel.stopValue(), 40.0);
    // Values set by setters appear in the inputs with two decimals.
    QCOMPARE(f.start->text(), QStringLiteral("40.00"));
    QCOMPARE(f.stop->text(), QStringLiteral("40.00"));
    f.panel.setStopValue(95.0); // drags the start within the distance
    // Stop 95 against start 40 is a distance of 55, over the maximum of 50, so start moves to 95 -
    // 50 = 45.
    QCOMPARE(f.panel.startValue(), 45.0);
    QCOMPARE(f.start->text(), QStringLiteral("45.00"));
    // None of the setters above emitted any of the four signals.
    QVERIFY(f.log.isEmpty());

    // A range change reports moved values unless told otherwise.
    f.panel.setRange(0.0, 60.0);
    // Shrinking the range to 0..60 clamps stop 95 down to 60 and, without the quiet flag, emits
    // stopChanged.
    QCOMPARE(f.panel.stopValue(), 60.0);
    QCOMPARE(f.stop->text(), QStringLiteral("60.00"));
    QVERIFY(f.log.contains(QStringLiteral("stopChanged 60")));
}

void tst_RangedInputSliderNG::typedValues_data()
{
    QTest::addColumn<bool>("intoStart");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<double>("startValue");
    QTest::addColumn<double>("stopValue");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("start alone") << true << "15" << 15.0 << 20.0
                                 << QStringList{"startChanging 15", "startChanged 15"};
    QTest::newRow("start pushes stop") << true << "60" << 60.0 << 60.0
                                       << QStringList{"startChanging 60", "startChanged 60", "stopChanging 60",
                                                      "stopChanged 60"};
    // Stop 100 with a maximum distance of 50 drags start to 50; in every row that moves both,
    // start's signals come before stop's.
    QTest::newRow("stop drags start") << false << "100" << 50.0 << 100.0
                                      << QStringList{"startChanging 50", "startChanged 50", "stopChanging 100",
                                                     "stopChanged 100"};
    // Stop 5 below start 10 pulls start down to 5 as well.
    QTest::newRow("stop below start") << false << "5" << 5.0 << 5.0
                                      << QStringList{"startChanging 5", "startChanged 5", "stopChanging 5",
                                                     "stopChanged 5"};
    // Typing the value already held emits nothing.
    QTest::newRow("unchanged value is silent") << true << "10" << 10.0 << 20.0 << QStringList{};
    // Outside the range: refused, nothing moves and nothing is reported.
    QTest::newRow("start above the range") << true << "150" << 10.0 << 20.0 << QStringList{};
    QTest::newRow("stop above the range") << false << "5000" << 10.0 << 20.0 << QStringList{};
    QTest::newRow("start below the range") << true << "-1" << 10.0 << 20.0 << QStringList{};
}

void tst_RangedInputSliderNG::typedValues()
{
    QFETCH(bool, intoStart);
    QFETCH(QString, entry);
    QFETCH(double, startValue);
    QFETCH(double, stopValue);
    QFETCH(QStringList, log);

    Fixture f;
    f.standard();
    typeAndAccept(intoStart ? f.start : f.stop, entry);
    QCOMPARE(f.panel.startValue(), startValue);
    QCOMPARE(f.panel.stopValue(), stopValue);
    // Each input's own value must agree with the panel after the entry, whether it was taken or
    // refused.
    QCOMPARE(f.start->value(), startValue);
    QCOMPARE(f.stop->value(), stopValue);
    QCOMPARE(f.log, log);
}

void tst_RangedInputSliderNG::inputsShowSliderValuesAfterEntry()
{
    Fixture f;
    f.panel.setRange(0.0, 100.0, true);
    f.panel.setDoubleRange(20.0, 50.0, true);
    f.panel.setStopValue(100.0);
    f.panel.setStartValue(90.0);
    // With a minimum distance of 20, start can be at most 100 - 20 = 80 while stop is 100, so 90
    // becomes 80.
    QCOMPARE(f.panel.startValue(), 80.0); // at most the maximum less the least distance
    f.log.clear();

    // The slider keeps its start; the input must not keep showing the refused 95.
    typeAndAccept(f.start, QStringLiteral("95"));
    QCOMPARE(f.panel.startValue(), 80.0);
    // The refused entry is replaced by the held start, formatted to two decimals.
    QCOMPARE(f.start->text(), QStringLiteral("80.00"));
    QCOMPARE(f.start->value(), 80.0);
    QVERIFY(f.log.isEmpty());
}

void tst_RangedInputSliderNG::draggingRelays()
{
    Fixture f;
    QVERIFY(f.showStandard());

    // Travel 543 - 2 x 8 - 35 = 492 px; the stop handle sits at 20 %.
    const int x = 8 + qRound(492 * 0.2) + 17;
    sendMouse(f.slider, QEvent::MouseButtonPress, QPoint(x, 17), Qt::LeftButton);
    sendMouse(f.slider, QEvent::MouseMove, QPoint(x + 123, 17), Qt::LeftButton);
    // A 123 px move is 123 / 492 = 25 % of the travel, taking stop from 20 to 45; while dragging,
    // only the changing signal fires, and the input follows it.
    QCOMPARE(f.log, QStringList{"stopChanging 45"});
    QCOMPARE(f.stop->text(), QStringLiteral("45.00"));
    sendMouse(f.slider, QEvent::MouseButtonRelease, QPoint(x + 123, 17), Qt::NoButton);
    // The release adds the changed signal with the final value.
    QCOMPARE(f.log, (QStringList{"stopChanging 45", "stopChanged 45"}));
    QCOMPARE(f.panel.stopValue(), 45.0);
}

void tst_RangedInputSliderNG::stopTypedThenStartPressed()
{
    // The stop typed and left for the start handle, the mouse taking the focus: the stop is
    // committed as the focus leaves it, and the start's hold never undoes it.
    Fixture f;
    QVERIFY(f.showStandard());
    QApplication::setActiveWindow(&f.panel);
    QVERIFY(QTest::qWaitForWindowActive(&f.panel));
    // The stop input gets the focus and its text is replaced by typing, without being accepted, so
    // 25 is only pending.
    f.stop->setFocus(Qt::MouseFocusReason);
    f.stop->selectAll();
    QTest::keyClicks(f.stop, QStringLiteral("25"));

    QWindow* window = f.panel.windowHandle();
    // The start handle at 10 % is at 8 + round(49.2) + 17 = 74 in slider coordinates, mapped to
    // the panel because the events go through the window.
    const QPoint handle = f.slider->mapTo(&f.panel, QPoint(8 + qRound(492 * 0.1) + 17, 17));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, handle);
    // 49 px is about 10 % of the travel, moving start from 10 to 20.
    QTest::mouseMove(window, handle + QPoint(49, 0));
    // The press takes the focus from the stop input, which must commit 25; QTRY_VERIFY keeps
    // processing events until that is logged.
    QTRY_VERIFY(f.log.contains(QStringLiteral("stopChanged 25")));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, handle + QPoint(49, 0));

    QCOMPARE(f.log.filter(QStringLiteral("stopChanged")), QStringList{"stopChanged 25"});
    // There is exactly one changed signal each: stop 25 from the focus change, and start 20 from
    // the drag.
    QCOMPARE(f.log.filter(QStringLiteral("startChanged")), QStringList{"startChanged 20"});
    QCOMPARE(f.panel.stopValue(), 25.0);
    QCOMPARE(f.stop->text(), QStringLiteral("25.00"));
    QCOMPARE(f.panel.startValue(), 20.0);
}

void tst_RangedInputSliderNG::precision()
{
    Fixture f;
    f.panel.setPrecision(1);
    QCOMPARE(f.start->valuePrecision(), 1);
    QCOMPARE(f.stop->valuePrecision(), 1);
    QCOMPARE(f.panel.valuePrecision(), 1);
    // setValuePrecision reaches only the slider; the inputs keep precision 1.
    f.panel.setValuePrecision(3); // the slider's alone
    QCOMPARE(f.slider->valuePrecision(), 3);
    QCOMPARE(f.start->valuePrecision(), 1);
    f.panel.setLabelDecimalDigits(2);
    f.panel.setLabelRoundingDigits(0);
    QCOMPARE(f.panel.labelDecimalDigits(), 2);
    QCOMPARE(f.panel.labelRoundingDigits(), 0);
}

void tst_RangedInputSliderNG::degenerateRangesRender()
{
    Fixture f;
    f.panel.resize(400, 150);
    f.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
    // These renders carry no check of their own beyond completing.
    render(f.panel); // as constructed: handle distance 400..900 on a 0..100 range

    f.panel.setDoubleRange(0.0, 50.0);
    // An empty range of 5..5 forces both values to 5.
    f.panel.setRange(5.0, 5.0);
    QCOMPARE(f.panel.startValue(), 5.0);
    QCOMPARE(f.panel.stopValue(), 5.0);
    render(f.panel);

    f.panel.setRange(100.0, 0.0);
    f.panel.setDoubleRange(0.0, 30.0);
    // A reversed range followed by a distance of 0..30 leaves start and stop equal.
    QCOMPARE(f.panel.stopValue() - f.panel.startValue(), 0.0);
    f.panel.setStopValue(70.0);
    // Setting stop to 70 afterwards must keep the distance within 30.
    QVERIFY(f.panel.stopValue() - f.panel.startValue() <= 30.0);
    render(f.panel);
}

QTEST_MAIN(tst_RangedInputSliderNG)
#include "tst_rangedinputsliderng.moc"
