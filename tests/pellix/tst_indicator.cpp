/*
 * Checks the Indicator lamp by rendering it onto a white image and reading pixels. The tests cover
 * its fixed default size and grey colour, the round and triangle forms, the optional border, and
 * the blink and one-shot modes, which swap between the lamp colour and a second colour on a child
 * QTimer. Most tests call toggleBlink by hand to get exact steps; others let the timer run with
 * short intervals and QTRY waits. The last tests call the setters through the meta-object with
 * defaulted arguments and check that a disabled lamp, or one under a disabled parent, paints grey.
 */
#include "slidertesthelpers.h"
#include "indicator.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Renders only what the lamp paints itself, on a white ground.
using SliderTest::render;

// Reads the middle pixel of a fresh render; the tests use it with the default round form to see
// the colour painted at that moment.
QRgb centre(Indicator& lamp)
{
    return render(lamp).pixel(lamp.width() / 2, lamp.height() / 2);
}

// Takes the lamp's QTimer child; the tests treat it as the timer behind both blinking and one-shot
// flashes.
QTimer* blinkTimer(Indicator& lamp)
{
    return lamp.findChild<QTimer*>();
}

} // namespace

class tst_Indicator : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void paintsColour();
    void forms_data();
    void forms();
    void border();
    void blinkToggles();
    void blinkStopsOnLampColour();
    void blinkTimerRuns();
    void oneShot();
    void metaObjectDefaults();
    void disabledPaintsGrey();
};

void tst_Indicator::defaults()
{
    Indicator lamp;
    QCOMPARE(lamp.size(), QSize(20, 20));
    QCOMPARE(lamp.minimumSize(), QSize(20, 20));
    QCOMPARE(lamp.maximumSize(), QSize(20, 20));
    QCOMPARE(lamp.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(lamp.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(lamp.color(), Indicator::Color(0xFF555555));
    QCOMPARE(lamp.form(), Indicator::Round);
    QVERIFY(!lamp.isBlinking());
    QVERIFY(!blinkTimer(lamp)->isActive());
    QCOMPARE(centre(lamp), QRgb(0xFF555555));

    lamp.setSize(30);
    QCOMPARE(lamp.size(), QSize(30, 30));
    // Width and height can differ; the maximum follows both, 12 by 8.
    lamp.setSize(12, 8);
    QCOMPARE(lamp.maximumSize(), QSize(12, 8));
}

void tst_Indicator::paintsColour()
{
    Indicator lamp;
    lamp.setColor(0xFF95D400);
    const QImage image = render(lamp);
    QCOMPARE(image.pixel(10, 10), QRgb(0xFF95D400));
    // An 18-pixel circle at (1, 1): corners stay unpainted.
    QCOMPARE(image.pixel(0, 0), QRgb(0xFFFFFFFF));
    QCOMPARE(image.pixel(19, 19), QRgb(0xFFFFFFFF));
    // x=2 lies just inside the circle's left edge at x=1 on the middle row.
    QCOMPARE(image.pixel(2, 10), QRgb(0xFF95D400));

    // Alpha goes through unchanged.
    lamp.setColor(0x00FF0000);
    QCOMPARE(render(lamp).pixel(10, 10), QRgb(0xFFFFFFFF));
}

void tst_Indicator::forms_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QPoint>("lit");
    QTest::addColumn<QPoint>("unlit");

    QTest::newRow("round") << 0 << QPoint(10, 10) << QPoint(0, 0);
    // Apex up: near the base, (10,17) is lit while the top-left point (2,2) stays white; apex down
    // mirrors both points.
    QTest::newRow("apex up") << 1 << QPoint(10, 17) << QPoint(2, 2);
    QTest::newRow("apex down") << 2 << QPoint(10, 2) << QPoint(2, 17);
    // 7 names no form yet still paints, drawn as the downward triangle.
    QTest::newRow("other value draws apex down") << 7 << QPoint(10, 2) << QPoint(2, 17);
}

void tst_Indicator::forms()
{
    QFETCH(int, form);
    QFETCH(QPoint, lit);
    QFETCH(QPoint, unlit);

    Indicator lamp;
    lamp.setColor(0xFFFF0000);
    lamp.setForm(Indicator::Form(form));
    const QImage image = render(lamp);
    QCOMPARE(image.pixel(lit), QRgb(0xFFFF0000));
    QCOMPARE(image.pixel(unlit), QRgb(0xFFFFFFFF));
}

void tst_Indicator::border()
{
    Indicator lamp;
    lamp.setColor(0xFFFF0000);
    // x=1 is the circle's leftmost column, where a border would be drawn.
    const QRgb plain = render(lamp).pixel(1, 10);
    lamp.setBorder(true);
    const QRgb bordered = render(lamp).pixel(1, 10);
    QVERIFY2(qRed(bordered) + 60 < qRed(plain), "the border darkens the lamp's rim");
    QCOMPARE(render(lamp).pixel(10, 10), QRgb(0xFFFF0000));

    // Triangles are filled only; the border does not touch them.
    lamp.setForm(Indicator::TriangleUp);
    QCOMPARE(render(lamp).pixel(10, 18), QRgb(0xFFFF0000));
}

void tst_Indicator::blinkToggles()
{
    Indicator lamp;
    lamp.setColor(0xFF555555);
    // The arguments are on or off, the tick interval in milliseconds and the second colour.
    lamp.setBlink(true, 500, 0xFFF58B2E);
    QVERIFY(lamp.isBlinking());
    QVERIFY(blinkTimer(lamp)->isActive());
    QCOMPARE(blinkTimer(lamp)->interval(), 500);

    // Blinking starts on the second colour; each tick flips it.
    QCOMPARE(centre(lamp), QRgb(0xFFF58B2E));
    lamp.toggleBlink();
    QCOMPARE(centre(lamp), QRgb(0xFF555555));
    lamp.toggleBlink();
    QCOMPARE(centre(lamp), QRgb(0xFFF58B2E));

    // A new colour keeps blinking.
    lamp.setColor(0xFFFF0000);
    lamp.toggleBlink();
    QCOMPARE(centre(lamp), QRgb(0xFFFF0000));
    lamp.toggleBlink();
    QCOMPARE(centre(lamp), QRgb(0xFFF58B2E));
    // Changing the lamp colour neither restarts nor stops the timer.
    QVERIFY(blinkTimer(lamp)->isActive());
}

void tst_Indicator::blinkStopsOnLampColour()
{
    Indicator lamp;
    lamp.setColor(0xFF95D400);
    lamp.setBlink(true, 500, 0xFFF58B2E);
    QCOMPARE(centre(lamp), QRgb(0xFFF58B2E));
    lamp.setBlink(false, 500, 0xFFF58B2E);
    QVERIFY(!lamp.isBlinking());
    QVERIFY(!blinkTimer(lamp)->isActive());
    QCOMPARE(centre(lamp), QRgb(0xFF95D400));
    // Once blinking has stopped, a stray toggle leaves the lamp colour in place.
    lamp.toggleBlink();
    QCOMPARE(centre(lamp), QRgb(0xFF95D400));
}

void tst_Indicator::blinkTimerRuns()
{
    Indicator lamp;
    lamp.setColor(0xFF555555);
    // A 10 ms tick lets the two QTRY waits, up to 2000 ms each, see the colour flip twice without
    // manual toggles.
    lamp.setBlink(true, 10, 0xFFFF0000);
    QCOMPARE(lamp.currentColor(), Indicator::Color(0xFFFF0000));
    QTRY_COMPARE_WITH_TIMEOUT(lamp.currentColor(), Indicator::Color(0xFF555555), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(lamp.currentColor(), Indicator::Color(0xFFFF0000), 2000);
}

void tst_Indicator::oneShot()
{
    Indicator lamp;
    lamp.setColor(0xFF95D400);
    lamp.setBlink(true, 500, 0xFFF58B2E);
    // A one-shot replaces blinking: the timer is reused with the new 200 ms interval and the flash
    // colour shows at once.
    lamp.setOneShoot(200, 0xFFFF0000);
    QVERIFY(!lamp.isBlinking());
    QVERIFY(blinkTimer(lamp)->isActive());
    QCOMPARE(blinkTimer(lamp)->interval(), 200);
    QCOMPARE(centre(lamp), QRgb(0xFFFF0000));

    // One tick ends the flash, stops the timer and brings back the lamp colour, not the old blink
    // colour.
    lamp.toggleBlink();
    QVERIFY(!blinkTimer(lamp)->isActive());
    QCOMPARE(centre(lamp), QRgb(0xFF95D400));

    // Driven by the timer itself, the flash ends on its own.
    lamp.setOneShoot(10, 0xFFFF0000);
    QCOMPARE(lamp.currentColor(), Indicator::Color(0xFFFF0000));
    QTRY_COMPARE_WITH_TIMEOUT(lamp.currentColor(), Indicator::Color(0xFF95D400), 2000);
    QVERIFY(!blinkTimer(lamp)->isActive());
}

void tst_Indicator::metaObjectDefaults()
{
    Indicator lamp;
    lamp.setColor(0xFFFF0000);
    // Only the bool is passed; the other parameters take their defaults, 500 ms and grey, as the
    // checks show.
    QVERIFY(QMetaObject::invokeMethod(&lamp, "setBlink", Q_ARG(bool, true)));
    QVERIFY(lamp.isBlinking());
    QCOMPARE(blinkTimer(lamp)->interval(), 500);
    QCOMPARE(lamp.secondColor(), Indicator::Color(0xFF555555));

    // With no arguments the one-shot defaults to a 250 ms interval and the same grey.
    QVERIFY(QMetaObject::invokeMethod(&lamp, "setOneShoot"));
    QCOMPARE(blinkTimer(lamp)->interval(), 250);
    QCOMPARE(lamp.secondColor(), Indicator::Color(0xFF555555));

    // Indicator::Color must be known by name to the meta-object system for this typed argument to
    // match setColor.
    QVERIFY(QMetaObject::invokeMethod(&lamp, "setColor", Q_ARG(Indicator::Color, 0xFF95D400u)));
    QCOMPARE(lamp.color(), Indicator::Color(0xFF95D400));
}

void tst_Indicator::disabledPaintsGrey()
{
    QWidget parent;
    // Owned by parent, so it is deleted together with the stack widget.
    auto* lamp = new Indicator(&parent);
    lamp->setColor(0xFFFF0000);
    lamp->setBlink(true, 500, 0xFFF58B2E);
    lamp->setEnabled(false);
    QCOMPARE(centre(*lamp), QRgb(0xFF555555));
    lamp->toggleBlink();
    QCOMPARE(centre(*lamp), QRgb(0xFF555555));

    // A disabled parent disables the lamp too.
    lamp->setEnabled(true);
    // The lamp's own flag is on again, so only the parent's state decides the grey.
    parent.setEnabled(false);
    QCOMPARE(centre(*lamp), QRgb(0xFF555555));
    parent.setEnabled(true);
    QCOMPARE(centre(*lamp), QRgb(0xFFFF0000));
}

// Widgets need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(tst_Indicator)
#include "tst_indicator.moc"
