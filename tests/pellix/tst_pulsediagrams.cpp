// The pulse, sub-pulse and trigger diagrams, sampled by pixel.
#include "pellixstyle.h"
#include "pulsesview.h"
#include "subpulsesview.h"
#include "triggeractionview.h"

#include <QtGui/QImage>
#include <QtWidgets/QHBoxLayout>
#include "widgettestmain.h"

#include <QtTest/QtTest>

namespace {

// Colours sampled against: the axis and pulse colour, and the fill behind labels.
const QRgb kAxisRed = qRgb(132, 32, 41);
const QRgb kLabelGrey = qRgb(198, 199, 198);

bool isBlackish(QRgb c)
{
    // A tolerant test for dark, antialiased strokes: every channel under 90.
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}

} // namespace

class tst_PulseDiagrams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fixedSizeInAnyLayout();
    void subPulseCount_data();
    void subPulseCount();
    void triggerOutputPulses_data();
    void triggerOutputPulses();
    void pulsesIntervalLabelIsCentred();
};

void tst_PulseDiagrams::initTestCase()
{
    // Fonts are loaded once so that label text renders in the expected faces at the pixel
    // positions checked below.
    Pellix::loadApplicationFonts();
}

void tst_PulseDiagrams::fixedSizeInAnyLayout()
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* pulses = new PulsesView;
    auto* sub = new SubPulsesView;
    auto* trigger = new TriggerActionView;
    layout->addWidget(pulses);
    layout->addWidget(sub);
    layout->addWidget(trigger);
    window.resize(1400, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (QWidget* w : {static_cast<QWidget*>(pulses), static_cast<QWidget*>(sub), static_cast<QWidget*>(trigger)}) {
        // Each diagram must keep 300 by 160 with 10 px margins, even though the 1400 px window
        // gives the layout room to stretch them.
        QCOMPARE(w->size(), QSize(300, 160));
        QCOMPARE(w->contentsMargins(), QMargins(10, 10, 10, 10));
    }
    QCOMPARE(trigger->view(), TriggerActionView::PulseCount);
    QCOMPARE(trigger->pulseCount(), 14);
    QCOMPARE(pulses->pulseInterval(), 12.5);
}

void tst_PulseDiagrams::subPulseCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("drawn");
    QTest::newRow("one, no spacing mark") << 1 << 1;
    QTest::newRow("five") << 5 << 5;
    QTest::newRow("twenty shows fifteen") << 20 << 15;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -3 << 0;
}

void tst_PulseDiagrams::subPulseCount()
{
    QFETCH(int, count);
    QFETCH(int, drawn);
    SubPulsesView view;
    view.setSubPulseCount(count);
    // The getter returns the count exactly as set, even a negative one; only the drawing is
    // clamped.
    QCOMPARE(view.subPulseCount(), count);
    const QImage image = view.grab().toImage();
    // Sub-pulse i is a thin triangle with its tip at (92 + 8i, 52) over the axis at y 122.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(image.pixel(92 + 8 * i, 100) == kAxisRed, i < drawn);
    // The spacing mark: arrows along y 42 toward the gap between the first two pulses.
    QCOMPARE(isBlackish(image.pixel(84, 42)), count > 1);
    // The spacing mark is drawn only when there are at least two pulses, and is checked on both
    // sides of the gap.
    QCOMPARE(isBlackish(image.pixel(108, 42)), count > 1);
}

void tst_PulseDiagrams::triggerOutputPulses_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("drawn");
    QTest::newRow("count 14") << 1 << 14 << 14;
    // In the count view the drawing stops at 42 pulses.
    QTest::newRow("count 50 shows 42") << 1 << 50 << 42;
    QTest::newRow("count 0") << 1 << 0 << 0;
    QTest::newRow("negative count") << 1 << -1 << 0;
    // In view 0 the train has 21 pulses whatever count is set.
    QTest::newRow("fixed train") << 0 << 5 << 21;
}

void tst_PulseDiagrams::triggerOutputPulses()
{
    QFETCH(int, view);
    QFETCH(int, count);
    QFETCH(int, drawn);
    TriggerActionView diagram;
    diagram.setView(static_cast<TriggerActionView::tView>(view));
    diagram.setPulseCount(count);
    QCOMPARE(diagram.drawnPulseCount(), drawn);
    const QImage image = diagram.grab().toImage();
    for (int i = 0; i < 43; ++i)
        QCOMPARE(image.pixel(40 + 6 * i, 105) == kAxisRed, i < drawn);
    // The trigger input runs high between x 40 and 160.
    QCOMPARE(image.pixel(100, 42), qRgb(0, 178, 82));
    // The input trace is checked at the same two points in every row, whatever the view or count.
    QCOMPARE(image.pixel(200, 67), qRgb(0, 178, 82));
}

void tst_PulseDiagrams::pulsesIntervalLabelIsCentred()
{
    PulsesView view;
    view.setPulseInterval(8);
    view.setPulseEnergy(99);
    QCOMPARE(view.pulseEnergy(), 99.0);
    const QImage image = view.grab().toImage();
    const QString text = QStringLiteral("8.0 µs");
    const QRect tight = QFontMetrics(QFont(QStringLiteral("Calibri"), 10), &view).tightBoundingRect(text);
    // The label box is centred between the two pulses: (300 - 114) / 2 + 57 = 150, less half the
    // tight text width; the box is 10 px wider than the text.
    const int left = (300 - 114) / 2 + 57 - tight.width() / 2;
    const int right = left + tight.width() + 10;
    QCOMPARE(image.pixel(left + 1, 53), kLabelGrey);
    QCOMPARE(image.pixel(right - 1, 53), kLabelGrey);
    QVERIFY(image.pixel(left - 2, 53) != kLabelGrey);
    // Two pixels outside each edge must not be the label grey.
    QVERIFY(image.pixel(right + 2, 53) != kLabelGrey);
    // The two pulses and the arrow between them.
    QCOMPARE(image.pixel(57, 90), kAxisRed);
    QCOMPARE(image.pixel(300 - 57, 90), kAxisRed);
    // The arrow is antialiased, so only its darkness is checked, not an exact colour.
    QVERIFY(qGray(image.pixel(150, 42)) < 160);   // antialiased: spread over two rows
}

HALVIO_WIDGET_TEST_MAIN(tst_PulseDiagrams)
#include "tst_pulsediagrams.moc"
