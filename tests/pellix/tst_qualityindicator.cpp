/*
 * Checks the six-segment quality bar: its fixed 98 by 33 size and default value of 70, and which
 * segment lights for a given value under the default or custom thresholds. Each row renders a
 * fresh bar and samples every segment. The lit segment shows its full colour at its middle; each
 * other segment shows its colour only in the strip near its bottom.
 */
#include "slidertesthelpers.h"
#include "qualityindicator.h"

#include <QImage>
#include <QTest>

namespace {

// Full colour of each segment, from left to right.
const QRgb kSegmentColours[6] = {0xFFC00000, 0xFFF58B2E, 0xFFFFFF00,
                                 0xFF40FF40, 0xFF00C000, 0xFF008000};

using SliderTest::render;

// Segment i spans x = 9 + 14 i .. +10, y = 9 .. 24; the unlit strip lies at y = 22 .. 23.
QRgb segmentMiddle(const QImage& image, int i) { return image.pixel(9 + 14 * i + 5, 14); }
// For segment 2 both samples are at x 9 + 28 + 5 = 42, at y 14 for the middle and y 22 for the
// strip.
QRgb segmentStrip(const QImage& image, int i) { return image.pixel(9 + 14 * i + 5, 22); }

} // namespace

class tst_QualityIndicator : public QObject
{
    Q_OBJECT

private slots:
    void fixedSize();
    void litSegment_data();
    void litSegment();
};

void tst_QualityIndicator::fixedSize()
{
    QualityIndicator bar;
    QCOMPARE(bar.minimumSize(), QSize(98, 33));
    QCOMPARE(bar.maximumSize(), QSize(98, 33));
    QCOMPARE(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(bar.qualityValue(), 70.0);
}

void tst_QualityIndicator::litSegment_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("customRanges");
    QTest::addColumn<int>("lit");

    QTest::newRow("default 70 is yellow") << 70.0 << false << 2;
    // Rows straddle the default thresholds: a value equal to a threshold lights the higher
    // segment, so 64.9 and 65 differ.
    QTest::newRow("64.9 is red") << 64.9 << false << 0;
    QTest::newRow("65 is orange") << 65.0 << false << 1;
    QTest::newRow("79.99 is light green") << 79.99 << false << 3;
    QTest::newRow("80 is green") << 80.0 << false << 4;
    QTest::newRow("85 is dark green") << 85.0 << false << 5;
    QTest::newRow("custom ranges 15 is yellow") << 15.0 << true << 2;
    QTest::newRow("custom ranges 60 is dark green") << 60.0 << true << 5;
}

void tst_QualityIndicator::litSegment()
{
    QFETCH(double, value);
    QFETCH(bool, customRanges);
    QFETCH(int, lit);

    QualityIndicator bar;
    if (customRanges)
        bar.setQualityRanges(10, 15, 20, 30, 50);
    bar.setQualityValue(value);
    const QImage image = render(bar);
    for (int i = 0; i < 6; ++i) {
        const QByteArray what = QByteArray("segment ") + QByteArray::number(i);
        if (i == lit) {
            QVERIFY2(segmentMiddle(image, i) == kSegmentColours[i], what.constData());
        } else {
            QVERIFY2(segmentMiddle(image, i) != kSegmentColours[i], what.constData());
            // An unlit segment still shows its own colour in the strip, so its position stays
            // visible.
            QVERIFY2(segmentStrip(image, i) == kSegmentColours[i], what.constData());
        }
    }
}

QTEST_MAIN(tst_QualityIndicator)
#include "tst_qualityindicator.moc"
