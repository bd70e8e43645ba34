/*
 * Tests the three slider panels, VerticalSlider, VerticalScaleSlider and HorizontalSlider, through
 * their shared SliderInputPanel base, plus the rotated VerticalLabel. The data-driven tests reuse
 * newPanel_data's kind column, and makePanel turns each kind into a panel owned by a unique_ptr
 * together with its title text. Values travel between the typed input, the slider and the panel's
 * valueChanging and valueChanged signals; the tests pin down which paths report a change (typing,
 * changeValue, dragging) and which stay silent (setValue). Application fonts are loaded once
 * before any test measures text.
 */
#include "horizontalslider.h"
#include "pellixstyle.h"
#include "sliderinputpanel.h"
#include "slidertesthelpers.h"
#include "testenvironment.h"
#include "verticallabel.h"
#include "verticalscaleslider.h"
#include "verticalslider.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace SliderTest;

namespace {

// The three panels share their parts and value flow through their common base; only the titles
// differ in type.
struct Panel {
    // Owns the panel through its base type; the panel is deleted when the Panel goes out of scope.
    std::unique_ptr<SliderInputPanel> widget;
    // Copied out at construction, because the title member is reached through the concrete type T
    // only.
    QString title;
};

template <typename T>
Panel wrap(T* panel)
{
    // The title is read through T while the pointer still has its concrete type, before ownership
    // moves into the base-type unique_ptr.
    const QString title = panel->title->text();
    return Panel{std::unique_ptr<SliderInputPanel>(panel), title};
}

// Kind 0 builds a VerticalSlider with false, kind 1 a VerticalScaleSlider with true, and any other
// value a HorizontalSlider with 12, which newPanel reads back as sideMargins().
Panel makePanel(int kind, ScaleSliderNG::ScaleType type)
{
    switch (kind) {
    case 0:
        return wrap(new VerticalSlider(type, false));
    case 1:
        return wrap(new VerticalScaleSlider(type, true));
    default:
        return wrap(new HorizontalSlider(12, type));
    }
}

} // namespace

class tst_SliderPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newPanel_data();
    void newPanel();
    void typedEntryDrivesSlider_data();
    void typedEntryDrivesSlider();
    void steppedEntrySnaps_data();
    void steppedEntrySnaps();
    void draggingReportsThroughPanel_data();
    void draggingReportsThroughPanel();
    void verticalScaleSliderWritesDiagnostics();
    void verticalLabelSize();
    void verticalLabelPaintsTurned();
};

void tst_SliderPanels::initTestCase()
{
    // Loads the application fonts before any test measures text, so metrics such as those in
    // verticalLabelSize use the same fonts as the widgets.
    Pellix::loadApplicationFonts();
}

void tst_SliderPanels::newPanel_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Qt::Orientation>("orientation");
    // The kind column is shared: typedEntryDrivesSlider_data, steppedEntrySnaps_data and
    // draggingReportsThroughPanel_data call this function for their rows.
    QTest::newRow("vertical") << 0 << Qt::Vertical;
    QTest::newRow("vertical scale") << 1 << Qt::Vertical;
    QTest::newRow("horizontal") << 2 << Qt::Horizontal;
}

void tst_SliderPanels::newPanel()
{
    QFETCH(int, kind);
    QFETCH(Qt::Orientation, orientation);
    Panel p = makePanel(kind, ScaleSliderNG::Linear);
    // A new panel shows the title "Title", a unit label "?", labels with five digits and no
    // decimals, and a slider range of 0 to 100.
    QCOMPARE(p.title, QStringLiteral("Title"));
    QCOMPARE(p.widget->unitLabel->text(), QStringLiteral("?"));
    QCOMPARE(p.widget->unitLabel->property("type").toString(), QStringLiteral("label"));
    QCOMPARE(p.widget->slider->orientation(), orientation);
    // Views connect by signature text: the panel's meta-object must know these.
    const QMetaObject* meta = p.widget->metaObject();
    // Connections by signature string only work if the meta-object knows the normalised
    // signatures; QVERIFY2 prints the one that is missing.
    for (const char* signal : {"valueChanging(double)", "valueChanged(double)"})
        QVERIFY2(meta->indexOfSignal(signal) >= 0, signal);
    for (const char* slot : {"setValue(double)", "changeValue(double)", "setRange(double,double,bool)",
                             "setRange(double,double)"})
        QVERIFY2(meta->indexOfSlot(slot) >= 0, slot);
    // setMaxLabels(int) must exist exactly when the panel is vertical.
    QCOMPARE(meta->indexOfSlot("setMaxLabels(int)") >= 0, orientation == Qt::Vertical);
    QCOMPARE(p.widget->slider->labelDigits(), 5);
    QCOMPARE(p.widget->slider->labelDecimalDigits(), 0);
    QCOMPARE(p.widget->slider->minimum(), 0.0);
    QCOMPARE(p.widget->slider->maximum(), 100.0);
    // Every part lives in the panel.
    QVERIFY(p.widget->isAncestorOf(p.widget->input));
    QVERIFY(p.widget->isAncestorOf(p.widget->slider));
    QVERIFY(p.widget->isAncestorOf(p.widget->unitLabel));
    // The horizontal panel alone also gives its input a 0..100 range and keeps the 12 passed to
    // its constructor as side margins.
    if (kind == 2) {
        QCOMPARE(p.widget->input->minimum(), 0.0);
        QCOMPARE(p.widget->input->maximum(), 100.0);
        QCOMPARE(p.widget->slider->sideMargins(), 12);
    }
    // The size hint is capped at 800 by 600 before showing.
    p.widget->resize(p.widget->sizeHint().boundedTo(QSize(800, 600)));
    p.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.widget.get()));
    // Painting the shown panel to an image must succeed for every kind.
    render(*p.widget);
}

void tst_SliderPanels::typedEntryDrivesSlider_data()
{
    newPanel_data();
}

void tst_SliderPanels::typedEntryDrivesSlider()
{
    QFETCH(int, kind);
    Panel p = makePanel(kind, ScaleSliderNG::Linear);
    p.widget->setRange(0.0, 100.0);
    QSignalSpy changing(p.widget.get(), SIGNAL(valueChanging(double)));
    QSignalSpy changed(p.widget.get(), SIGNAL(valueChanged(double)));

    // Typing and accepting 42 emits one valueChanging and one valueChanged, both with 42, and
    // moves the slider to 42.
    typeAndAccept(p.widget->input, QStringLiteral("42"));
    QCOMPARE(changing.count(), 1);
    QCOMPARE(changing.first().at(0).toDouble(), 42.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toDouble(), 42.0);
    QCOMPARE(p.widget->slider->value0(), 42.0);

    // Set from outside: both parts move, nothing is reported.
    changing.clear();
    changed.clear();
    // setValue moves both slider and input, which shows two decimals ("30.00"), yet emits neither
    // signal.
    p.widget->setValue(30.0);
    QCOMPARE(p.widget->slider->value0(), 30.0);
    QCOMPARE(p.widget->input->text(), QStringLiteral("30.00"));
    QCOMPARE(changing.count() + changed.count(), 0);

    // Changed from outside: reported like typing.
    p.widget->changeValue(55.0);
    // changeValue, unlike setValue, reports once on each signal, just like typing.
    QCOMPARE(p.widget->input->text(), QStringLiteral("55.00"));
    QCOMPARE(changing.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toDouble(), 55.0);

    // A range that clamps the input's value travels back into the slider.
    p.widget->setRange(0.0, 50.0);
    // The input clamps 55 to the new maximum 50, and that clamped value is pushed back into the
    // slider.
    QCOMPARE(p.widget->slider->value0(), 50.0);
    QCOMPARE(p.widget->input->value(), 50.0);
}

void tst_SliderPanels::steppedEntrySnaps_data()
{
    newPanel_data();
}

void tst_SliderPanels::steppedEntrySnaps()
{
    QFETCH(int, kind);
    Panel p = makePanel(kind, ScaleSliderNG::LinearSteps);
    p.widget->setRange(0.0, 100.0);
    // With steps 0, 12 and 25, typing 20, which lies 8 from 12 and 5 from 25, ends at 25 in both
    // the slider and the input, and that value is reported once.
    p.widget->slider->setSteps({0.0, 12.0, 25.0});
    QSignalSpy changed(p.widget.get(), SIGNAL(valueChanged(double)));

    typeAndAccept(p.widget->input, QStringLiteral("20"));
    QCOMPARE(p.widget->slider->value0(), 25.0);
    QCOMPARE(p.widget->input->text(), QStringLiteral("25.00"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toDouble(), 25.0);
}

void tst_SliderPanels::draggingReportsThroughPanel_data()
{
    newPanel_data();
}

void tst_SliderPanels::draggingReportsThroughPanel()
{
    QFETCH(int, kind);
    Panel p = makePanel(kind, ScaleSliderNG::Linear);
    p.widget->setRange(0.0, 100.0);
    p.widget->setValue(50.0);
    // A large window gives the slider enough travel for a 20-pixel drag to change the value.
    p.widget->resize(600, 500);
    p.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.widget.get()));

    QSignalSpy changing(p.widget.get(), SIGNAL(valueChanging(double)));
    QSignalSpy changed(p.widget.get(), SIGNAL(valueChanged(double)));
    // The handle's centre: position 50000 lies in the middle of the travel.
    const QRect area = p.widget->slider->rect();
    const bool vertical = p.widget->slider->orientation() == Qt::Vertical;
    // The handle centre is taken 17 pixels in from the right edge at half height for a vertical
    // slider, or 17 pixels down at half width for a horizontal one.
    QPoint centre = vertical ? QPoint(area.right() - 17, area.height() / 2)
                             : QPoint(area.width() / 2, 17);
    // The drag goes 20 pixels toward larger values, up for vertical and right for horizontal,
    // which is why the value must rise above 50.
    const QPoint away = centre + (vertical ? QPoint(0, -20) : QPoint(20, 0));
    sendMouse(p.widget->slider, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(p.widget->slider, QEvent::MouseMove, away, Qt::LeftButton);
    QCOMPARE(changing.count(), 1);
    const double moving = changing.first().at(0).toDouble();
    QVERIFY(moving > 50.0);
    // While dragging, the input shows the dragged value formatted with its own precision.
    QCOMPARE(p.widget->input->text(), QString::number(moving, 'f', p.widget->input->valuePrecision()));
    // valueChanged waits for the release; during the drag only valueChanging fires.
    QCOMPARE(changed.count(), 0);

    // While dragging, outside values reach the input only.
    p.widget->setValue(10.0);
    // The outside value 10 reaches the input only, so the slider keeps the dragged value.
    QCOMPARE(p.widget->slider->value0(), moving);

    // On release, valueChanged carries the last dragged value, not the 10 set from outside.
    sendMouse(p.widget->slider, QEvent::MouseButtonRelease, away, Qt::NoButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toDouble(), moving);
}

void tst_SliderPanels::verticalScaleSliderWritesDiagnostics()
{
    VerticalScaleSlider panel(ScaleSliderNG::Linear, false);
    panel.setRange(0.0, 100.0);
    // Views also connect by member pointer, named through the panel's own class.
    QSignalSpy changed(&panel, &VerticalScaleSlider::valueChanged);
    // The debug message must reach QTest even where debug output is switched off, or ignoreMessage
    // would fail.
    TestEnvironment::keepDebugOutput(); // the message is checked even where debug output is off
    // ignoreMessage also fails the test if this exact debug line is not emitted by the next call.
    QTest::ignoreMessage(QtDebugMsg, "VerticalScaleSlider::priValueChanging 12");
    panel.changeValue(12.0);
    QCOMPARE(changed.count(), 1);
}

void tst_SliderPanels::verticalLabelSize()
{
    VerticalLabel label(QStringLiteral("Power"));
    // The label's default font is expected to be Calibri at 18 points.
    const QFontMetrics metrics(QFont(QStringLiteral("Calibri"), 18));
    QCOMPARE(label.fontSize(), 18);
    QCOMPARE(label.fontColor(), QColor(0xC5, 0xC6, 0xC6));
    // Because the text is turned, the width is fixed to the line height and the minimum height to
    // the text's advance; 16777215 in the size hint is Qt's maximum widget size.
    QCOMPARE(label.minimumWidth(), metrics.height());
    QCOMPARE(label.maximumWidth(), metrics.height());
    QCOMPARE(label.minimumHeight(), metrics.horizontalAdvance(QStringLiteral("Power")));
    QCOMPARE(label.sizeHint(), QSize(metrics.height(), 16777215));

    label.setText(QStringLiteral("Power setpoint"));
    QCOMPARE(label.minimumHeight(), metrics.horizontalAdvance(QStringLiteral("Power setpoint")));

    // Through the base class the text changes without the resize.
    static_cast<QLabel&>(label).setText(QStringLiteral("P"));
    // Calling QLabel::setText through the base class changes the text without the resize, so the
    // minimum height still fits "Power setpoint".
    QCOMPARE(label.minimumHeight(), metrics.horizontalAdvance(QStringLiteral("Power setpoint")));

    label.setFontSize(10);
    // Changing the font size recomputes the fixed width from the new line height.
    QCOMPARE(label.minimumWidth(), QFontMetrics(QFont(QStringLiteral("Calibri"), 10)).height());
}

void tst_SliderPanels::verticalLabelPaintsTurned()
{
    // A run of wide letters gives a long word whose orientation is easy to tell from the ink it
    // leaves.
    VerticalLabel label(QStringLiteral("WWWWWWWW"));
    label.setFontColor(Qt::black);
    // Twenty pixels of spare height keep the whole word inside the image.
    label.resize(label.minimumWidth(), label.minimumHeight() + 20);
    const QImage image = render(label);

    // The ink of a long word spreads along the height, not the width.
    QRect ink;
    // Builds the bounding rectangle of every dark pixel, grey below 128.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    // Ink more than three times as tall as wide shows that the word runs along the height.
    QVERIFY2(ink.height() > 3 * ink.width(), qPrintable(QStringLiteral("%1x%2").arg(ink.width()).arg(ink.height())));
}

// QTEST_MAIN runs every private slot of tst_SliderPanels.
QTEST_MAIN(tst_SliderPanels)
#include "tst_verticalslider.moc"
