// The calibration quality chart: fixed axes, hidden legend, curves replaced by its slots.
#include "qualityview.h"

#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

using namespace QtCharts;

class TestQualityView : public QObject
{
    Q_OBJECT

private slots:
    void newViewIsEmptyOnFixedAxes();
    void slotsReplaceTheirCurve();
};

void TestQualityView::newViewIsEmptyOnFixedAxes()
{
    // A new view has a minimum height of 330, a hidden legend and two empty series. The spectral
    // series is attached to two axes, and the spectral axis tops out at 2.0.
    QualityView view;
    QCOMPARE(view.minimumHeight(), 330);
    QVERIFY(!view.chart()->legend()->isVisible());
    QCOMPARE(view.spectralSeries()->count(), 0);
    QCOMPARE(view.spectrometerSeries()->count(), 0);
    QCOMPARE(view.wavelengthAxis()->titleText(), QStringLiteral("Wavelength in nm"));
    QCOMPARE(view.spectralAxis()->titleText(), QStringLiteral("Spectral power correction"));
    QCOMPARE(view.spectrometerAxis()->titleText(), QStringLiteral("Spectrometer power correction"));
    QCOMPARE(view.spectralAxis()->max(), 2.0);
    QVERIFY(!view.spectrometerAxis()->isGridLineVisible());
    QCOMPARE(view.spectralSeries()->pen().color(), QColor(Qt::red));
    QCOMPARE(view.spectrometerSeries()->pen().color(), QColor(Qt::blue));
    QCOMPARE(view.spectralSeries()->attachedAxes().size(), 2);
}

void TestQualityView::slotsReplaceTheirCurve()
{
    QualityView view;
    // The wavelength range is recorded before any data is loaded. The checks at the end then prove
    // that points such as 5.0, which lies above the spectral axis maximum of 2.0, never rescale
    // the axes.
    const double minNm = view.wavelengthAxis()->min();
    const double maxNm = view.wavelengthAxis()->max();
    view.setSpectralData({ { 400, 1.0 }, { 405, 5.0 }, { 1200, 0.5 } });
    view.setSpectrometerData({ { 400, 1.0 } });
    QCOMPARE(view.spectralSeries()->count(), 3);
    QCOMPARE(view.spectrometerSeries()->count(), 1);
    // Each setter replaces the whole curve rather than appending to it: three points become one,
    // and an empty list clears the curve.
    view.setSpectralData({ { 500, 0.9 } });
    QCOMPARE(view.spectralSeries()->count(), 1);
    QCOMPARE(view.spectralSeries()->at(0), QPointF(500, 0.9));
    view.setSpectrometerData({});
    QCOMPARE(view.spectrometerSeries()->count(), 0);
    // The axes do not follow the data.
    QCOMPARE(view.wavelengthAxis()->min(), minNm);
    QCOMPARE(view.wavelengthAxis()->max(), maxNm);
    QCOMPARE(view.spectralAxis()->max(), 2.0);
}

QTEST_MAIN(TestQualityView)
#include "tst_qualityview.moc"
