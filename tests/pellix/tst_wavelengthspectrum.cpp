// The painted spectrum band, its colour mappings and the real-valued variants.
#include "marvochart.h"
#include "pellixstyle.h"
#include "wavelengthspectrum.h"
#include "wavelengthspectrumng.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include "widgettestmain.h"

#include <QtTest/QtTest>

// Unlike the selector tests, each test builds and sizes its own widget on the stack, and most
// paint it with grab.
class tst_WavelengthSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void integerColour_data();
    void integerColour();
    void realRamp_data();
    void realRamp();
    void bandEndsAtSpectrumEdges();
    void wavelengthLabelsEvery50();
    void widerPowerLabelsForLargerMaximum();
    void invertedRectangleDrawsNothing();
    void emptyRangesDrawNoBandAndNoLabels();
    void spectrumNGPaintsAreas();
    void marvoChartKeepsRangeAndHidesTooltips();

private:
    // The paint font's metrics on the widget (text sizes differ between paint devices).
    static QFontMetrics paintMetrics(QWidget* widget) { return QFontMetrics(QFont(QStringLiteral("Calibri"), 10), widget); }
};

void tst_WavelengthSpectrum::initTestCase()
{
    // Loads the application fonts once so that paintMetrics matches the font the widgets paint
    // with.
    Pellix::loadApplicationFonts();
}

void tst_WavelengthSpectrum::integerColour_data()
{
    QTest::addColumn<int>("nm");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("lightness");
    // From 300 to 380 nm lightness rises from 0 to 128. The rows fit 128 * (nm - 300) / 80
    // truncated: 79 nm gives 126.4, so 126.
    QTest::newRow("300 black") << 300 << 280 << 200 << 0;
    QTest::newRow("301") << 301 << 280 << 200 << 1;
    QTest::newRow("379") << 379 << 280 << 200 << 126;
    QTest::newRow("380 violet") << 380 << 280 << 200 << 128;
    QTest::newRow("550") << 550 << 105 << 200 << 128;
    // From 380 to 674 nm lightness is held at 128 while hue falls from 280 to 0; above 674 nm
    // lightness, then saturation, fall until black.
    QTest::newRow("624") << 624 << 25 << 200 << 128;
    QTest::newRow("625") << 625 << 25 << 200 << 128;
    QTest::newRow("674 red") << 674 << 0 << 200 << 128;
    QTest::newRow("675 darker") << 675 << 0 << 200 << 126;
    QTest::newRow("727") << 727 << 0 << 199 << 76;
    QTest::newRow("1125") << 1125 << 0 << 0 << 76;
    QTest::newRow("1126") << 1126 << 0 << 0 << 76;
    QTest::newRow("1127") << 1127 << 0 << 0 << 75;
    QTest::newRow("1277 black") << 1277 << 0 << 0 << 0;
    QTest::newRow("2000 stays black") << 2000 << 0 << 0 << 0;
}

void tst_WavelengthSpectrum::integerColour()
{
    QFETCH(int, nm);
    QFETCH(int, hue);
    QFETCH(int, saturation);
    QFETCH(int, lightness);
    // The comparison is against rgba, so the colour must match Qt's HSL conversion exactly, with
    // full alpha.
    QCOMPARE(WavelengthSpectrum::generateRgbColor(nm), QColor::fromHsl(hue, saturation, lightness).rgba());
}

void tst_WavelengthSpectrum::realRamp_data()
{
    QTest::addColumn<double>("nm");
    QTest::addColumn<QRgb>("rgb");
    QTest::newRow("380") << 380.0 << qRgb(97, 0, 97);
    QTest::newRow("440 first band") << 440.0 << qRgb(0, 0, 255);
    QTest::newRow("490") << 490.0 << qRgb(0, 255, 255);
    QTest::newRow("500") << 500.0 << qRgb(0, 255, 146);
    QTest::newRow("750") << 750.0 << qRgb(97, 0, 0);
    // Even 0.1 nm outside 380..750 gives the flat grey, so the bounds are inclusive and exact.
    QTest::newRow("379.9 grey") << 379.9 << qRgb(63, 63, 63);
    QTest::newRow("750.1 grey") << 750.1 << qRgb(63, 63, 63);
}

void tst_WavelengthSpectrum::realRamp()
{
    QFETCH(double, nm);
    QFETCH(QRgb, rgb);
    // The NG widget's static function and MarvoChart's member must give identical colours for
    // every row.
    QCOMPARE(WavelengthSpectrumNG::generateRgbColor(nm), rgb);
    MarvoChart chart;
    QCOMPARE(chart.generateRgbColor(nm), rgb);
}

void tst_WavelengthSpectrum::bandEndsAtSpectrumEdges()
{
    // The constructor's 10 shows up below as the margin between the frame and the spectrum.
    WavelengthSpectrum spectrum(10);
    spectrum.resize(500, 300);
    spectrum.setWavelengthRange(400, 800);
    const QImage image = spectrum.grab().toImage();
    const QRect s = spectrum.spectrumRect();
    QVERIFY(s.isValid());
    const int y = s.center().y();
    QCOMPARE(image.pixel(s.left(), y), WavelengthSpectrum::generateRgbColor(400));
    QCOMPARE(image.pixel(s.right(), y), WavelengthSpectrum::generateRgbColor(800));
    // The margin columns continue the scale beyond both ends.
    const double step = 400.0 / (s.right() - s.left());
    // (Above the power axis line, which stands on the outermost left column.)
    QCOMPARE(image.pixel(s.left() - 10, s.top() - 5), WavelengthSpectrum::generateRgbColor(int(400 - 10 * step)));
    QCOMPARE(image.pixel(s.right() + 10, s.top() - 10),
             WavelengthSpectrum::generateRgbColor(int(800 + 10 * step)));
    // Column 11 past the right end lies beyond the 10 pixel margin, so the continued scale has
    // stopped there.
    QVERIFY(image.pixel(s.right() + 11, y) != WavelengthSpectrum::generateRgbColor(int(800 + 11 * step)));
    // The layout follows the font: frame inset 1, margin, label column and label row.
    const QFontMetrics metrics = paintMetrics(&spectrum);
    // Room for three digits, the width of the default maximum power label, plus 7 pixels.
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("000")) + 7;
    QCOMPARE(s.left(), 1 + 10 + labelWidth);
    // Frame inset 1 plus margin 10; there is no label row at the top.
    QCOMPARE(s.top(), 11);
    // The last column is width - 1; one more for the frame inset and 10 for the margin gives 500 -
    // 2 - 10.
    QCOMPARE(s.right(), 500 - 2 - 10);
    QCOMPARE(s.bottom(), 300 - 2 - 10 - (paintMetrics(&spectrum).height() + 7));
}

void tst_WavelengthSpectrum::wavelengthLabelsEvery50()
{
    WavelengthSpectrum spectrum(10);
    spectrum.resize(500, 300);
    spectrum.setWavelengthRange(400, 800);
    spectrum.grab();
    // Make the spectrum exactly 400 pixels wide: a label every 40 pixels is 40 nm, so 50 nm.
    spectrum.resize(500 + 400 - spectrum.spectrumRect().width(), 300);
    const QImage image = spectrum.grab().toImage();
    const QRect s = spectrum.spectrumRect();
    QCOMPARE(s.width(), 400);
    QCOMPARE(spectrum.calculateHorizontalGridLineDistance(), 50);

    const int frameBottom = spectrum.height() - 2;
    const int frameRight = spectrum.width() - 2;
    const int labelHeight = paintMetrics(&spectrum).height() + 7;
    // The tick row sits a fixed distance above the label row, measured from the frame's bottom
    // line.
    const int tickRow = frameBottom + 3 - labelHeight;
    const QRgb grey = qRgb(102, 102, 102);
    const QRgb background = image.pixel(0, 0);
    const QFontMetrics metrics = paintMetrics(&spectrum);
    for (int nm = 400; nm <= 800; nm += 50) {
        // One pixel per nanometre, so 450 nm is 50 columns right of the left edge.
        const int x = s.left() + (nm - 400);
        QVERIFY2(image.pixel(x, tickRow) == grey, qPrintable(QString::number(nm)));
        // Halfway between two ticks the row is not grey, so ticks are separate marks, not a
        // continuous line.
        if (nm < 800)
            QVERIFY2(image.pixel(x + 25, tickRow) != grey, qPrintable(QString::number(nm)));
        // Some ink of the label in its cell below the tick.
        const int w = metrics.horizontalAdvance(QString::number(nm));
        // Labels are centred on their tick unless they would pass the frame's right edge; then
        // they end at the frame, 2 * (w / 2) from it.
        const int left = (x + w > frameRight) ? frameRight - 2 * (w / 2) : x - w / 2;
        bool ink = false;
        // Any non-background pixel inside the label's cell counts as ink; exact glyph pixels vary
        // with the font renderer.
        for (int px = left; px < left + w && !ink; ++px) {
            for (int py = frameBottom + 8 - labelHeight; py < frameBottom + 8 - labelHeight + paintMetrics(&spectrum).height() && !ink; ++py)
                ink = image.pixel(px, py) != background;
        }
        QVERIFY2(ink, qPrintable(QString::number(nm)));
    }
    // The last label, at the right end, is pulled inside the frame.
    QVERIFY(s.left() + 400 + metrics.horizontalAdvance(QStringLiteral("800")) > frameRight);
}

void tst_WavelengthSpectrum::widerPowerLabelsForLargerMaximum()
{
    WavelengthSpectrum spectrum(10);
    spectrum.resize(500, 300);
    spectrum.grab();
    const int left100 = spectrum.spectrumRect().left();
    spectrum.setPowerRange(0, 1000);
    spectrum.grab();
    // A maximum of 1000 needs one more digit, so the spectrum moves right by the width of one '0'.
    QCOMPARE(spectrum.spectrumRect().left() - left100,
             paintMetrics(&spectrum).horizontalAdvance(QLatin1Char('0')));
}

void tst_WavelengthSpectrum::invertedRectangleDrawsNothing()
{
    // A 200 pixel margin on a 250 pixel widget leaves the spectrum rectangle inverted.
    WavelengthSpectrum spectrum(200);
    spectrum.resize(250, 250);
    const QImage image = spectrum.grab().toImage();
    const QRect s = spectrum.spectrumRect();
    QVERIFY(s.left() > s.right());
    const QRgb background = image.pixel(0, 0);
    // Every pixel must equal the corner pixel: no band, frame or labels are painted at all.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                QFAIL(qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
    }
}

void tst_WavelengthSpectrum::emptyRangesDrawNoBandAndNoLabels()
{
    WavelengthSpectrum spectrum(10);
    spectrum.resize(500, 300);
    // An empty wavelength range and a reversed power range (50 down to 10).
    spectrum.setWavelengthRange(600, 600);
    spectrum.setPowerRange(50, 10);
    const QImage image = spectrum.grab().toImage();
    const QRect s = spectrum.spectrumRect();
    const QRgb background = image.pixel(0, 0);
    QCOMPARE(image.pixel(s.center()), background);
    // No ticks, no label text: the label row and the label column are empty.
    const int labelTop = spectrum.height() - 2 + 1 - (paintMetrics(&spectrum).height() + 7);
    for (int x = s.left(); x <= s.right(); ++x) {
        for (int y = labelTop; y < spectrum.height(); ++y)
            QCOMPARE(image.pixel(x, y), background);
    }
    // Column 5 lies left of the spectrum and stays background over the spectrum's full height.
    for (int y = s.top(); y <= s.bottom(); ++y)
        QCOMPARE(image.pixel(5, y), background);
}

void tst_WavelengthSpectrum::spectrumNGPaintsAreas()
{
    WavelengthSpectrumNG spectrum(10);
    QCOMPARE(spectrum.sizeHint(), QSize(450, 250));
    spectrum.resize(450, 250);
    // Real-valued ends are kept exactly, with no rounding to whole nanometres.
    spectrum.setWavelengthRange(400.5, 700.5);
    QCOMPARE(spectrum.minWavelength(), 400.5);
    const QImage image = spectrum.grab().toImage();
    const QRect s = spectrum.spectrumRect();
    // Each area is a solid fill: red spectrum, green plot area around it, and a blue frame at the
    // edge.
    QCOMPARE(image.pixel(s.center()), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(s.left() - 3, s.top() + 3), qRgb(0, 128, 0));   // plot area
    QCOMPARE(image.pixel(s.center().x(), 1), qRgb(0, 128, 0));
    QCOMPARE(image.pixel(1, 1), qRgb(0, 0, 255));                       // frame
}

void tst_WavelengthSpectrum::marvoChartKeepsRangeAndHidesTooltips()
{
    MarvoChart chart;
    QCOMPARE(chart.minWavelength(), 380);
    QCOMPARE(chart.maxWavelength(), 750);
    // A reversed range is stored as given, not swapped.
    chart.setWavelengthRange(900, 100);
    QCOMPARE(chart.minWavelength(), 900);
    QCOMPARE(chart.maxWavelength(), 100);
    QVERIFY(!chart.isBackgroundVisible());
    QVERIFY(chart.isPlotAreaBackgroundVisible());
    chart.setToolTip(QStringLiteral("hidden"));
    // setToolTip is ignored, so the tooltip stays empty.
    QVERIFY(chart.toolTip().isEmpty());
    QSignalSpy zoom(&chart, &MarvoChart::zoomChanged);
    // prepGeometryChange emits zoomChanged once, with false.
    chart.prepGeometryChange();
    QCOMPARE(zoom.count(), 1);
    QCOMPARE(zoom.at(0).at(0).toBool(), false);
}

HALVIO_WIDGET_TEST_MAIN(tst_WavelengthSpectrum)
#include "tst_wavelengthspectrum.moc"
