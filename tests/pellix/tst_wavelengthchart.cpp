// The wavelength chart: colours, filter band, power axes, fluorophore curves with dynamic
// emission, hover read-out and zoom.
#include "pellixstyle.h"
#include "wavelengthchartfixture.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsSceneHoverEvent>
#include "zoomresetproxy.h"

#include "widgettestmain.h"

#include <QtTest/QtTest>

using namespace ChartFixture;
using QtCharts::QAreaSeries;

// Each private slot is a test of WavelengthChart or its helpers; a slot ending in _data supplies
// the rows for the slot of the same name.
class tst_WavelengthChart : public QObject
{
    Q_OBJECT

private slots:
    // Fonts are loaded first because several tests compare positions and sizes against font
    // metrics.
    void initTestCase();
    void constructionState();
    void numberHelpers();
    void chartColour_data();
    void chartColour();
    void filterBand_data();
    void filterBand();
    void filterBandIsDrawnAndReadBack();
    void excitationScale_data();
    void excitationScale();
    void spectrumPowerRange();
    void wavelengthRangeAppliesNiceNumbers();
    void totalPowerText();
    void addingKnownIdUpdates();
    void fluorophoreCurvesAndColours();
    void dynamicEmissionScalesEmission();
    void checkBoxesEmitButSettersDoNot();
    void lastFluorophoreRemovedHidesCheckBoxes();
    void zeroPeakTagAtLeftEdge();
    void nameTagSizeAndToolTip();
    void overlaysFollowPlotArea();
    void toolBarKeepsCheckBoxesWhole_data();
    void toolBarKeepsCheckBoxesWhole();
    void tagAboveThePlotShowsDescription();
    void hoverReadOutFlipsNearRightEdge();
    void hoverDescriptionSplitsAndEscapes();
    void rubberBandZoomsHorizontallyRightReleaseResets();
    void zoomResetProxyClearsHoverWhenShown();
};

void tst_WavelengthChart::initTestCase()
{
    Pellix::loadApplicationFonts();
}

void tst_WavelengthChart::constructionState()
{
    WavelengthChart chart(12345);
    QCOMPARE(chart.property("type").toString(), QStringLiteral("wavelengthchart-backwidget"));
    // The chart's minimum size and size hint are both 650 by 330, with a top chart margin of 55
    // and no legend.
    QCOMPARE(chart.minimumSize(), QSize(650, 330));
    QCOMPARE(chart.sizeHint(), QSize(650, 330));
    QCOMPARE(chart.rubberBand(), QtCharts::QChartView::HorizontalRubberBand);
    QCOMPARE(chart.chart()->margins(), QMargins(0, 55, 0, 0));
    QVERIFY(!chart.chart()->legend()->isVisible());
    // Default axes: 350 to 800 nm, a minimum power of -10 and a filter power maximum of 100, with
    // the filter and fluorophore axes hidden.
    QCOMPARE(chart.minWavelength(), 350.0);
    QCOMPARE(chart.maxWavelength(), 800.0);
    QCOMPARE(chart.minPower(), -10.0);
    QCOMPARE(chart.maxFilterPower(), 100.0);
    QCOMPARE(axisNamed(chart, QStringLiteral("wavelengthAxis"))->titleText(), QStringLiteral("Wavelength in nm"));
    QCOMPARE(axisNamed(chart, QStringLiteral("wavelengthAxis"))->titleFont().pointSize(), 12);
    QVERIFY(axisNamed(chart, QStringLiteral("wavelengthAxis"))->titleFont().bold());
    QVERIFY(!axisNamed(chart, QStringLiteral("filterPowerAxis"))->isVisible());
    QVERIFY(!axisNamed(chart, QStringLiteral("fluorophoreAxis"))->isVisible());

    // Demonstration data until the owner sets real data: at most one point per wavelength,
    // ascending, and a filter line with a raised band at 450..454 nm.
    const QVector<QPointF> spectrum = points(chart, QStringLiteral("spectrometer"));
    // The demo spectrum is strictly ascending in x from 380 to 749 with y from 25 to 49; the
    // strict rise is what limits it to one point per wavelength.
    QVERIFY(spectrum.size() > 300 && spectrum.size() <= 370);
    for (int i = 0; i < spectrum.size(); ++i) {
        QVERIFY(spectrum.at(i).x() >= 380 && spectrum.at(i).x() <= 749);
        QVERIFY(spectrum.at(i).y() >= 25 && spectrum.at(i).y() <= 49);
        if (i > 0)
            QVERIFY(spectrum.at(i).x() > spectrum.at(i - 1).x());
    }
    const QVector<QPointF> filter = points(chart, QStringLiteral("filterLine"));
    // The filter line holds one point per nanometre from 380, so the index is nm - 380: 450 sits
    // at index 70 with power 50, and 455 at index 75 is back at 10.
    QCOMPARE(filter.size(), 370);
    QCOMPARE(filter.at(450 - 380), QPointF(450, 50));
    QCOMPARE(filter.at(455 - 380), QPointF(455, 10));

    chart.appendRandomData();
    const QVector<QPointF> after = points(chart, QStringLiteral("spectrometer"));
    int changed = 0;
    for (int i = 0; i < after.size(); ++i)
        changed += after.at(i) != spectrum.at(i);
    // appendRandomData changes at most one point of the spectrum.
    QVERIFY(changed <= 1);
    chart.setSpectrometerData({{500, 1}});
    // With a single point in the series, appendRandomData leaves the data as it is.
    chart.appendRandomData();   // needs two points: nothing happens
    QCOMPARE(points(chart, QStringLiteral("spectrometer")), (QVector<QPointF>{{500, 1}}));

    chart.addFluorophore(fluorophore(1, QStringLiteral("Dye")));
    QSignalSpy replaced(seriesNamed<QAreaSeries>(chart, QStringLiteral("Dye-Emission"))->upperSeries(),
                        &QtCharts::QXYSeries::pointsReplaced);
    // updateSeries replaces the emission curve in one pointsReplaced call.
    chart.updateSeries();
    QCOMPARE(replaced.count(), 1);
}

void tst_WavelengthChart::numberHelpers()
{
    // 500 nm converts to a wavenumber of 2000.0.
    QCOMPARE(WavelengthChart::wavelengthToWavenumber(500), 2000.0);
    // 0.1 + 0.2 counts as equal to 0.3 with a third argument of 1, 1.0 and 1.0001 differ with 4,
    // and two zeros are equal even with 0.
    QVERIFY(WavelengthChart::almostEqual(0.1 + 0.2, 0.3, 1));
    QVERIFY(!WavelengthChart::almostEqual(1.0, 1.0001, 4));
    QVERIFY(WavelengthChart::almostEqual(0.0, 0.0, 0));
}

void tst_WavelengthChart::chartColour_data()
{
    QTest::addColumn<double>("nm");
    QTest::addColumn<double>("axisMin");
    QTest::addColumn<double>("axisMax");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QColor>("colour");
    // Below the axis minimum and above the axis maximum the colour is white; between 350 and 380
    // it fades from white to violet (97,0,97), so 365, halfway, gives (176,127,176); between 750
    // and 800 it fades from deep red (97,0,0), so 775 gives (176,127,127).
    QTest::newRow("300 below axis: white") << 300.0 << 350.0 << 800.0 << 1.0 << QColor(255, 255, 255);
    QTest::newRow("350 at axis minimum: white") << 350.0 << 350.0 << 800.0 << 1.0 << QColor(255, 255, 255);
    QTest::newRow("365 fades to violet") << 365.0 << 350.0 << 800.0 << 1.0 << QColor(176, 127, 176);
    QTest::newRow("380 violet") << 380.0 << 350.0 << 800.0 << 1.0 << QColor(97, 0, 97);
    QTest::newRow("380 at axis minimum 380") << 380.0 << 380.0 << 800.0 << 1.0 << QColor(97, 0, 97);
    // Inside the visible band the colour does not depend on the axis: 500 nm gives (0,255,146)
    // even with the axis at 600 to 650.
    QTest::newRow("500 any axis") << 500.0 << 600.0 << 650.0 << 1.0 << QColor(0, 255, 146);
    QTest::newRow("750 deep red") << 750.0 << 350.0 << 750.0 << 1.0 << QColor(97, 0, 0);
    QTest::newRow("775 fades to white") << 775.0 << 350.0 << 800.0 << 1.0 << QColor(176, 127, 127);
    QTest::newRow("850 above axis: white") << 850.0 << 350.0 << 800.0 << 1.0 << QColor(255, 255, 255);
    QTest::newRow("0 nm: white") << 0.0 << 350.0 << 800.0 << 1.0 << QColor(255, 255, 255);
    // Alpha scales to 0..255: 0.5 gives 127, values above 1 are capped at 255, and a negative
    // alpha yields an invalid colour.
    QTest::newRow("half alpha") << 500.0 << 350.0 << 800.0 << 0.5 << QColor(0, 255, 146, 127);
    QTest::newRow("alpha above 1 lowered") << 500.0 << 350.0 << 800.0 << 3.0 << QColor(0, 255, 146, 255);
    QTest::newRow("negative alpha invalid") << 500.0 << 350.0 << 800.0 << -1.0 << QColor();
    QTest::newRow("NaN matches no band: white") << qQNaN() << 350.0 << 800.0 << 1.0 << QColor(255, 255, 255);
}

void tst_WavelengthChart::chartColour()
{
    QFETCH(double, nm);
    QFETCH(double, axisMin);
    QFETCH(double, axisMax);
    QFETCH(double, alpha);
    QFETCH(QColor, colour);
    WavelengthChart chart(0);
    const QColor result = chart.generateRgbColor(nm, axisMin, axisMax, alpha);
    // The rgba values are compared only for valid colours, so the negative-alpha row checks
    // validity alone.
    QCOMPARE(result.isValid(), colour.isValid());
    if (colour.isValid())
        QCOMPARE(result.rgba(), colour.rgba());
}

void tst_WavelengthChart::filterBand_data()
{
    QTest::addColumn<double>("wavelength");
    QTest::addColumn<double>("bandwidth");
    QTest::addColumn<double>("power");
    QTest::addColumn<QVector<QPointF>>("expected");
    // Each row gives centre, bandwidth, power and the six points expected: zero at each edge, a
    // spike to the axis maximum 100 a tenth in, and the power level two tenths in; for the first
    // row, 500 ± 5 gives edges at 495 and 505 and a level of 20 between 495.2 and 504.8.
    QTest::newRow("inside") << 500.0 << 10.0 << 20.0
                            << QVector<QPointF>{{495, 0}, {495.1, 100}, {495.2, 20}, {504.8, 20}, {504.9, 100}, {505, 0}};
    // 798 ± 5 would end at 803, so the band is cut at 800, and the power 250 is capped at the axis
    // maximum 100.
    QTest::newRow("cut at the range end, power capped")
        << 798.0 << 10.0 << 250.0
        << QVector<QPointF>{{793, 0}, {793.1, 100}, {793.2, 100}, {799.8, 100}, {799.9, 100}, {800, 0}};
    // A centre of 100 is clamped to 350, so only the upper half band 350..355 remains, and the
    // negative power becomes 0.
    QTest::newRow("centre below the range is clamped")
        << 100.0 << 10.0 << -5.0
        << QVector<QPointF>{{350, 0}, {350.1, 100}, {350.2, 0}, {354.8, 0}, {354.9, 100}, {355, 0}};
}

void tst_WavelengthChart::filterBand()
{
    QFETCH(double, wavelength);
    QFETCH(double, bandwidth);
    QFETCH(double, power);
    QFETCH(QVector<QPointF>, expected);
    WavelengthChart chart(0);
    QSignalSpy range(&chart, &WavelengthChart::sigFilterPowerRangeChanged);
    // The filter axis range 0..100 in mW is set first; it emits one range signal and provides the
    // cap used in the rows.
    chart.setFilterPowerRange(0, 100, Converter::mW_3);
    QCOMPARE(range.count(), 1);
    chart.setWavelengthBandwidthPower(wavelength, bandwidth, power);
    const QVector<QPointF> band = points(chart, QStringLiteral("filterLine"));
    QCOMPARE(band.size(), expected.size());
    for (int i = 0; i < band.size(); ++i) {
        // Points are compared with a 1e-9 tolerance because the edge offsets such as 495.1 are not
        // exact in binary.
        QVERIFY2(qAbs(band.at(i).x() - expected.at(i).x()) < 1e-9 && qAbs(band.at(i).y() - expected.at(i).y()) < 1e-9,
                 qPrintable(QStringLiteral("point %1: %2,%3").arg(i).arg(band.at(i).x()).arg(band.at(i).y())));
    }
    // Whatever the centre passed, the stored filter wavelength stays within the 350..800 axis.
    QVERIFY(chart.filterWavelength() >= 350 && chart.filterWavelength() <= 800);
}

void tst_WavelengthChart::filterBandIsDrawnAndReadBack()
{
    WavelengthChart chart(0);
    QVERIFY(show(chart));
    // Clearing the spectrometer data leaves only the filter band to be drawn at the sampled
    // points.
    chart.setSpectrometerData({});
    chart.setFilterPowerRange(0, 100, Converter::mW_3);
    chart.setWavelengthBandwidthPower(500, 60, 50);
    // Processing events lets the chart lay out before it is grabbed.
    QCoreApplication::processEvents();
    auto* area = seriesNamed<QAreaSeries>(chart, QStringLiteral("filterArea"));
    QVERIFY(area);
    const QImage image = chart.grab().toImage();
    const QPoint inside = chart.chart()->mapToPosition(QPointF(500, 25), area).toPoint();
    const QPoint outside = chart.chart()->mapToPosition(QPointF(600, 25), area).toPoint();
    const QPoint above = chart.chart()->mapToPosition(QPointF(500, 75), area).toPoint();
    // Outside the band and above its power level the pixels show the background (33,32,33); inside
    // the band they are more than 40 grey levels brighter.
    QCOMPARE(image.pixel(outside), qRgb(33, 32, 33));
    QCOMPARE(image.pixel(above), qRgb(33, 32, 33));
    QVERIFY(qGray(image.pixel(inside)) > qGray(qRgb(33, 32, 33)) + 40);

    // The setpoint read-out is the filter power axis value under the cursor.
    hover(chart, inside);
    // Hovering at the band's power level 25 shows the filter axis value there, with three
    // decimals; the pattern allows 24 or 25 because the mapped pixel is rounded.
    const QString setpoint = text(chart, QStringLiteral("setpointText"))->toPlainText();
    QVERIFY2(setpoint.contains(QRegularExpression(QStringLiteral("Power setpoint 2[45]\\.\\d{3}mW"))), qPrintable(setpoint));
}

void tst_WavelengthChart::excitationScale_data()
{
    QTest::addColumn<double>("wavelength");
    QTest::addColumn<double>("bandwidth");
    QTest::addColumn<double>("scale");
    // With excitation points 480:10, 490:50, 500:100 and 510:40, each scale is a point's value
    // over the maximum 100: the band 495..505 holds 500 and gives 1.0, and 491..493 holds no point
    // and also gives 1.0, from the point at 500.
    QTest::newRow("band around the maximum") << 500.0 << 10.0 << 1.0;
    QTest::newRow("band between points takes the next point") << 492.0 << 2.0 << 1.0;
    // With zero width, 490 gives 50/100 = 0.5, 485 also gives 0.5, and 510 gives 40/100 = 0.4.
    QTest::newRow("zero width on a point interpolates") << 490.0 << 0.0 << 0.5;
    QTest::newRow("zero width between points") << 485.0 << 0.0 << 0.5;
    QTest::newRow("zero width on the last point") << 510.0 << 0.0 << 0.4;
    // A band above the last point gives 0, while 395..405, below all points, gives 10/100 = 0.1
    // from the first point.
    QTest::newRow("band above the last point") << 600.0 << 10.0 << 0.0;
    QTest::newRow("band below all points") << 400.0 << 10.0 << 0.1;
}

void tst_WavelengthChart::excitationScale()
{
    QFETCH(double, wavelength);
    QFETCH(double, bandwidth);
    QFETCH(double, scale);
    const QVector<QPointF> excitation{{480, 10}, {490, 50}, {500, 100}, {510, 40}};
    QCOMPARE(WavelengthChart::getExcitationScale(wavelength, bandwidth, excitation) + 1.0, scale + 1.0);
    // An empty excitation list always gives a scale of 0.
    QCOMPARE(WavelengthChart::getExcitationScale(wavelength, bandwidth, {}), 0.0);
}

void tst_WavelengthChart::spectrumPowerRange()
{
    WavelengthChart chart(0);
    QtCharts::QValueAxis* power = axisNamed(chart, QStringLiteral("powerAxis"));
    QVERIFY(power);
    QCOMPARE(power->min(), 0.0);
    // The spectrum power axis starts at 0..2.
    QCOMPARE(power->max(), 2.0);
    QSignalSpy changed(&chart, &WavelengthChart::sigSpectrumPowerRangeChanged);
    // An empty 0..0 range in uW is widened to 0..0.001; that widened range is what is emitted and
    // stored as maxPower, and the title and two-decimal label format follow the unit.
    chart.setSpectrumPowerRange(0, 0, Converter::uW_2);
    QCOMPARE(power->min(), 0.0);
    QCOMPARE(power->max(), 0.001);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0), (QVariantList{0.0, 0.001}));
    QCOMPARE(chart.maxPower(), 0.001);
    QCOMPARE(power->titleText(), QStringLiteral("Power output in [uW/nm]"));
    QCOMPARE(power->labelFormat(), QStringLiteral("%.2f"));

    QtCharts::QValueAxis* filter = axisNamed(chart, QStringLiteral("filterPowerAxis"));
    // For the filter axis an empty 0..0 range in W stays 0..0, and the title follows the unit.
    chart.setFilterPowerRange(0, 0, Converter::W_1);
    QCOMPARE(filter->min(), 0.0);
    QCOMPARE(filter->max(), 0.0);
    QCOMPARE(filter->titleText(), QStringLiteral("Power setpoint in W"));
    QCOMPARE(chart.maxFilterPower(), 0.0);
}

void tst_WavelengthChart::wavelengthRangeAppliesNiceNumbers()
{
    WavelengthChart chart(0);
    QSignalSpy changed(&chart, &WavelengthChart::sigWavelengthRangeChanged);
    chart.setWavelengthRange(401, 699);
    QCOMPARE(changed.count(), 1);
    // The signal carries the range as given, 401 to 699, while the axis itself may extend to
    // rounder numbers as long as it covers that range.
    QCOMPARE(changed.at(0), (QVariantList{401.0, 699.0}));
    QCOMPARE(chart.minWavelength(), 401.0);
    QtCharts::QValueAxis* axis = axisNamed(chart, QStringLiteral("wavelengthAxis"));
    QVERIFY(axis->min() <= 401 && axis->max() >= 699);
    // An empty range is kept as given and does not fail.
    chart.setWavelengthRange(500, 500);
    // An empty 500..500 range still emits and pulls the filter wavelength to 500.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(chart.filterWavelength(), 500.0);
}

void tst_WavelengthChart::totalPowerText()
{
    WavelengthChart chart(0);
    QLabel* value = nullptr;
    // The total power value label sits inside a widget embedded through a proxy; it is found by
    // its "type" property.
    for (QGraphicsItem* item : chart.scene()->items()) {
        auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item);
        if (!proxy || !proxy->widget())
            continue;
        for (QLabel* label : proxy->widget()->findChildren<QLabel*>()) {
            if (label->property("type").toString() == QLatin1String("wavelengthchart-totalpower-value"))
                value = label;
        }
    }
    QVERIFY(value);
    // Before any value is set the label reads "0.000 mW"; 12.3456 in uW with two decimals reads
    // "12.35 uW".
    QCOMPARE(value->text(), QStringLiteral("0.000 mW"));
    chart.setTotalPower(12.3456, Converter::uW_2);
    QCOMPARE(value->text(), QStringLiteral("12.35 uW"));
}

void tst_WavelengthChart::addingKnownIdUpdates()
{
    WavelengthChart chart(0);
    const int before = chart.chart()->series().size();
    chart.addFluorophore(fluorophore(7, QStringLiteral("Alpha")));
    chart.addFluorophore(fluorophore(3, QStringLiteral("Beta")));
    tFluorophoreData renamed = fluorophore(7, QStringLiteral("Gamma"));
    renamed.EmissionPoints = {{600, 50}};
    chart.addFluorophore(renamed);
    // Re-adding id 7 replaces its data instead of adding another entry, so two fluorophores add
    // four series, an excitation and an emission area each, and two tags.
    QCOMPARE(chart.chart()->series().size(), before + 4);
    QCOMPARE(tags(chart).size(), 2);
    QVERIFY(seriesNamed<QAreaSeries>(chart, QStringLiteral("Gamma-Emission")));
    QVERIFY(!seriesNamed<QAreaSeries>(chart, QStringLiteral("Alpha-Emission")));

    QList<tFluorophoreData> shown{fluorophore(99, QStringLiteral("stale"))};
    // getFluorophores overwrites the stale entry and lists id 3 before id 7, although 7 was added
    // first.
    chart.getFluorophores(shown);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).FluorophoreId, 3u);
    QCOMPARE(shown.at(1).FluorophoreName, QStringLiteral("Gamma"));
    QCOMPARE(shown.at(1).EmissionPoints, (QVector<QPointF>{{600, 50}}));

    // Details replace only name and description; unknown ids are ignored.
    tFluorophoreDetails details;
    details.FluorophoreId = 3;
    details.FluorophoreName = QStringLiteral("Delta");
    details.FluorophoreDesc = QStringLiteral("dye");
    details.EmissionPeakWL = 1234;
    // updFluorophore copies only name and description: the 1234 peak is not taken and reads back
    // 0.0, the four excitation points stay, and the unknown id 42 changes nothing, as does
    // deleting it.
    chart.updFluorophore(details);
    details.FluorophoreId = 42;
    chart.updFluorophore(details);
    chart.delFluorophore(42u);
    chart.getFluorophores(shown);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).FluorophoreName, QStringLiteral("Delta"));
    QCOMPARE(shown.at(0).FluorophoreDesc, QStringLiteral("dye"));
    QCOMPARE(shown.at(0).EmissionPeakWL, 0.0);
    QCOMPARE(shown.at(0).ExcitationPoints.size(), 4);

    // A new list: known ids update, missing ids go, new ids come.
    chart.setFluorophores({fluorophore(3, QStringLiteral("Delta2")), fluorophore(11, QStringLiteral("Eps"))});
    // setFluorophores updated id 3, removed id 7, which was missing from the list, and added id
    // 11.
    chart.getFluorophores(shown);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).FluorophoreName, QStringLiteral("Delta2"));
    QCOMPARE(shown.at(1).FluorophoreId, 11u);
    QCOMPARE(tags(chart).size(), 2);
    chart.removeAllFluorophores();
    chart.getFluorophores(shown);
    QVERIFY(shown.isEmpty());
    QVERIFY(tags(chart).isEmpty());
    // Removing all fluorophores returns the series count to its value before any were added.
    QCOMPARE(chart.chart()->series().size(), before);
}

void tst_WavelengthChart::fluorophoreCurvesAndColours()
{
    WavelengthChart chart(0);
    // The band is set to 500 before the dye is added, so the emission is drawn at scale 1.
    chart.setWavelengthBandwidthPower(500, 10, 10);
    chart.addFluorophore(fluorophore(1, QStringLiteral("Dye"), QStringLiteral("desc")));
    auto* excitation = seriesNamed<QAreaSeries>(chart, QStringLiteral("Dye-Excitation"));
    auto* emission = seriesNamed<QAreaSeries>(chart, QStringLiteral("Dye-Emission"));
    QVERIFY(excitation && emission);
    // Hidden until the owner shows fluorophores.
    QVERIFY(!excitation->isVisible());
    QVERIFY(!emission->isVisible());
    QVERIFY(!tags(chart).first()->isVisible());

    // The emission colour is that of its 530 nm peak over 350..800, filled with the same colour at
    // alpha 50; the excitation is a 2-pixel dashed line without fill.
    const QColor peakColour = chart.generateRgbColor(530, 350, 800, 1.0);
    QCOMPARE(emission->color().rgb(), peakColour.rgb());
    QCOMPARE(emission->brush().color(), QColor(peakColour.red(), peakColour.green(), peakColour.blue(), 50));
    QCOMPARE(excitation->pen().style(), Qt::DashLine);
    QCOMPARE(excitation->pen().widthF(), 2.0);
    QCOMPARE(excitation->brush().style(), Qt::NoBrush);
    QCOMPARE(excitation->upperSeries()->pointsVector().size(), 4);
    QCOMPARE(tags(chart).first()->toolTip(), QStringLiteral("desc"));

    chart.setFluorophoresVisible(true);
    QVERIFY(excitation->isVisible());
    QVERIFY(emission->isVisible());
    QVERIFY(tags(chart).first()->isVisible());
    // The arguments are excitation, emission and dynamic, the order in which
    // checkBoxesEmitButSettersDoNot sees them emitted.
    chart.setFluorophoreVisibilityState(true, false, true);
    QVERIFY(excitation->isVisible());
    QVERIFY(!emission->isVisible());
    QVERIFY(tags(chart).first()->isVisible());
    chart.setFluorophoreVisibilityState(false, false, true);
    // With excitation and emission both off, the tag is hidden as well.
    QVERIFY(!tags(chart).first()->isVisible());
}

void tst_WavelengthChart::dynamicEmissionScalesEmission()
{
    WavelengthChart chart(0);
    // 490 nm with zero width gives scale 0.5, so the stored emission 20, 80, 10 is drawn as 10,
    // 40, 5.
    chart.setWavelengthBandwidthPower(490, 0, 10);   // scale 0.5
    chart.addFluorophore(fluorophore(1, QStringLiteral("Dye")));
    const QString name = QStringLiteral("Dye-Emission");
    QCOMPARE(points(chart, name), (QVector<QPointF>{{520, 10}, {530, 40}, {540, 5}}));

    chart.setWavelengthBandwidthPower(500, 10, 10);  // scale 1
    QCOMPARE(points(chart, name), (QVector<QPointF>{{520, 20}, {530, 80}, {540, 10}}));
    chart.setWavelengthBandwidthPower(600, 10, 10);  // scale 0
    QCOMPARE(points(chart, name), (QVector<QPointF>{{520, 0}, {530, 0}, {540, 0}}));

    // A centre outside the range is clamped for the band but excites as passed.
    chart.setWavelengthRange(350, 495);
    chart.setWavelengthBandwidthPower(500, 10, 10);
    // The range now ends at 495, so the band centre 500 is clamped to 495, yet the scale is still
    // taken at 500 and stays 1.
    QCOMPARE(chart.filterWavelength(), 495.0);
    QCOMPARE(points(chart, name), (QVector<QPointF>{{520, 20}, {530, 80}, {540, 10}}));

    // Without dynamic emission the stored curve is drawn.
    chart.setWavelengthRange(350, 800);
    chart.setWavelengthBandwidthPower(600, 10, 10);
    // With dynamic off, the stored curve is drawn even though the band at 600 would give scale 0.
    chart.setFluorophoreVisibilityState(true, true, false);
    QCOMPARE(points(chart, name), (QVector<QPointF>{{520, 20}, {530, 80}, {540, 10}}));
}

void tst_WavelengthChart::checkBoxesEmitButSettersDoNot()
{
    WavelengthChart chart(0);
    QSignalSpy state(&chart, &WavelengthChart::sigFluorophoreVisibilityStateChanged);
    QSignalSpy spectrometer(&chart, &WavelengthChart::sigSpectrometerVisibilityChanged);
    QCheckBox* excitation = checkBox(chart, QStringLiteral("Excitation"));
    QCheckBox* emission = checkBox(chart, QStringLiteral("Emission"));
    QCheckBox* dynamic = checkBox(chart, QStringLiteral("Dynamic"));
    QCheckBox* spectro = checkBox(chart, QStringLiteral("Spectrometer"));
    QVERIFY(excitation && emission && dynamic && spectro);

    // The setter updates the check boxes without emitting.
    chart.setFluorophoreVisibilityState(false, true, false);
    QCOMPARE(state.count(), 0);
    QVERIFY(!excitation->isChecked());
    QVERIFY(!dynamic->isChecked());

    // Each click emits the whole triple (excitation, emission, dynamic) after the change.
    excitation->click();
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0), (QVariantList{true, true, false}));
    dynamic->click();
    QCOMPARE(state.at(1), (QVariantList{true, true, true}));
    emission->click();
    QCOMPARE(state.at(2), (QVariantList{true, false, true}));

    chart.setSpectrometerVisibility(false);
    // Unlike the fluorophore setter, setSpectrometerVisibility does emit, and it also hides the
    // spectrometer series.
    QCOMPARE(spectrometer.count(), 1);
    QVERIFY(!spectro->isChecked());
    QVERIFY(!seriesNamed<QtCharts::QLineSeries>(chart, QStringLiteral("spectrometer"))->isVisible());
    spectro->click();
    QCOMPARE(spectrometer.count(), 2);
    QCOMPARE(spectrometer.at(1).at(0).toBool(), true);
    QVERIFY(seriesNamed<QtCharts::QLineSeries>(chart, QStringLiteral("spectrometer"))->isVisible());
}

void tst_WavelengthChart::lastFluorophoreRemovedHidesCheckBoxes()
{
    WavelengthChart chart(0);
    QWidget* container = checkBox(chart, QStringLiteral("Excitation"))->parentWidget();
    // The check box container stays hidden until fluorophores are made visible; removing the last
    // fluorophore hides it again, and adding one shows it.
    QVERIFY(container->isHidden());
    chart.setFluorophoresVisible(true);
    QVERIFY(!container->isHidden());
    chart.addFluorophore(fluorophore(5, QStringLiteral("A")));
    chart.delFluorophore(5u);
    QVERIFY(container->isHidden());
    chart.addFluorophore(fluorophore(5, QStringLiteral("A")));
    QVERIFY(!container->isHidden());
}

void tst_WavelengthChart::zeroPeakTagAtLeftEdge()
{
    WavelengthChart chart(0);
    QVERIFY(show(chart));
    chart.setFluorophoresVisible(true);
    tFluorophoreData flat = fluorophore(2, QStringLiteral("Flat"));
    flat.EmissionPoints = {{520, 0}, {530, -3}};
    chart.addFluorophore(flat);
    auto* emission = seriesNamed<QAreaSeries>(chart, QStringLiteral("Flat-Emission"));
    // Emission values of zero or below give a white curve, and the tag moves to the plot's left
    // edge.
    QCOMPARE(emission->color().rgb(), qRgb(255, 255, 255));
    QCOMPARE(tags(chart).first()->pos().x(), chart.chart()->plotArea().x());
}

void tst_WavelengthChart::nameTagSizeAndToolTip()
{
    FluorophoreTagName tag(QStringLiteral("Name"), QStringLiteral("line 1\nline 2"));
    const QFontMetrics metrics(tag.font());
    // The tag's box is the name's advance plus 8 pixels wide and the line height plus 4 tall.
    QCOMPARE(tag.boundingRect(), QRectF(0, 0, metrics.horizontalAdvance(QStringLiteral("Name")) + 8, metrics.height() + 4));
    QCOMPARE(tag.toolTip(), QStringLiteral("line 1\nline 2"));
    // A description that looks like markup is shown as the text it is.
    const QString markup = QStringLiteral("<img src='x.png'><b>bold</b>");
    tag.setNameDesc(QStringLiteral("Longer name"), markup);
    QCOMPARE(tag.boundingRect().width(), metrics.horizontalAdvance(QStringLiteral("Longer name")) + 8.0);
    QTextDocument shown;
    // The tooltip holds escaped HTML, so rendering it gives back the markup as plain text.
    shown.setHtml(tag.toolTip());
    QCOMPARE(shown.toPlainText(), markup);
}

void tst_WavelengthChart::overlaysFollowPlotArea()
{
    WavelengthChart chart(0);
    QVERIFY(show(chart));
    const QRectF plot = chart.chart()->plotArea();
    QGraphicsPixmapItem* strip = nullptr;
    for (QGraphicsItem* item : chart.scene()->items()) {
        if (auto* p = dynamic_cast<QGraphicsPixmapItem*>(item))
            strip = p;
    }
    QVERIFY(strip);
    // The colour strip is the plot width plus 2 pixels wide and 30 tall, placed one pixel left of
    // the plot and directly above it.
    QCOMPARE(strip->pixmap().size(), QSize(int(plot.width() + 2), 30));
    QCOMPARE(strip->pos(), QPointF(plot.x() - 1, plot.top() - 30));
    // Column x shows the colour of a + x (b - a) / width; the two outermost columns are frame.
    const QImage image = strip->pixmap().toImage();
    const int a = int(axisNamed(chart, QStringLiteral("wavelengthAxis"))->min());
    const int b = int(axisNamed(chart, QStringLiteral("wavelengthAxis"))->max());
    const int x = image.width() / 2;
    // The expected wavelength for column x is built by adding (b - a) / width once per column, for
    // an exact pixel match.
    double w = a;
    for (int i = 0; i < x; ++i)
        w += double(b - a) / image.width();
    QCOMPARE(image.pixel(x, 15), chart.generateRgbColor(w, a, b, 1.0).rgb());
    // Column 1 matches the corner pixel, the frame colour.
    QCOMPARE(image.pixel(1, 15), image.pixel(0, 0));

    QGraphicsProxyWidget* bar = checkBox(chart, QStringLiteral("Spectrometer"))->parentWidget()->graphicsProxyWidget();
    QVERIFY(bar);
    // The tool bar starts at the plot's left edge within a pixel and is exactly as wide as the
    // plot.
    QVERIFY(qAbs(bar->pos().x() - plot.x()) < 1.0);   // an embedded widget sits on whole pixels
    QCOMPARE(bar->widget()->width(), int(plot.width()));
}

void tst_WavelengthChart::toolBarKeepsCheckBoxesWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("secondLine");
    // The narrowest chart the Lisarn page gives it, and a wide one.
    QTest::newRow("560 px: a second line") << 560 << true;
    QTest::newRow("1000 px: one line") << 1000 << false;
}

void tst_WavelengthChart::toolBarKeepsCheckBoxesWhole()
{
    QFETCH(int, width);
    QFETCH(bool, secondLine);
    WavelengthChart chart(0);
    // 560 is set as the minimum width so the chart does not shrink below the narrowest case.
    chart.setMinimumWidth(560);
    chart.setFluorophoresVisible(true);
    chart.addFluorophore(fluorophore(1, QStringLiteral("Dye")));
    chart.resize(width, 400);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));

    QCheckBox* spectrometer = checkBox(chart, QStringLiteral("Spectrometer"));
    const QList<QCheckBox*> boxes{spectrometer, checkBox(chart, QStringLiteral("Excitation")),
                                  checkBox(chart, QStringLiteral("Emission")),
                                  checkBox(chart, QStringLiteral("Dynamic"))};
    QGraphicsProxyWidget* bar = spectrometer->parentWidget()->graphicsProxyWidget();
    QGraphicsPixmapItem* strip = nullptr;
    for (QGraphicsItem* item : chart.scene()->items()) {
        if (auto* p = dynamic_cast<QGraphicsPixmapItem*>(item))
            strip = p;
    }
    QVERIFY(bar && strip);
    // Every check box as wide as its indicator and text need, the tool bar as wide as the plot
    // and above the colour strip, which lies on the plot.
    const auto whole = [&] {
        const QRectF plot = chart.chart()->plotArea();
        for (QCheckBox* box : boxes) {
            if (box->width() < box->sizeHint().width())
                return false;
        }
        return bar->widget()->width() == int(plot.width()) && bar->sceneBoundingRect().bottom() <= strip->pos().y()
               && qAbs(strip->pos().y() + 30 - plot.top()) < 1.0;
    };
    // QTRY_VERIFY retries until the layout has settled after showing.
    QTRY_VERIFY(whole());
    // The excitation box's top lying below the spectrometer box's middle means the row wrapped to
    // a second line.
    const int top = boxes.at(1)->mapTo(bar->widget(), QPoint()).y();
    QCOMPARE(top > spectrometer->y() + spectrometer->height() / 2, secondLine);

    // Without fluorophores one line holds the rest.
    chart.setFluorophoresVisible(false);
    // A bar under two box heights tall holds a single line.
    QTRY_VERIFY(bar->widget()->height() < 2 * spectrometer->height());
    QTRY_VERIFY(whole());
}

void tst_WavelengthChart::tagAboveThePlotShowsDescription()
{
    WavelengthChart chart(0);
    QVERIFY(show(chart));
    chart.setFluorophoresVisible(true);
    chart.setFluorophoreVisibilityState(true, false, true);
    chart.addFluorophore(fluorophore(1, QStringLiteral("Up"), QStringLiteral("above")));
    FluorophoreTagName* tag = tags(chart).first();
    const QRectF plot = chart.chart()->plotArea();
    // With emission hidden, the tag sits above the strip: 30 pixels for the strip plus 2.
    QCOMPARE(tag->pos().y(), plot.top() - 30 - 2);
    // Horizontally on the excitation peak (500 nm).
    const QPointF peak = chart.chart()->mapToPosition(QPointF(500, 100), seriesNamed<QAreaSeries>(chart, QStringLiteral("Up-Excitation")));
    // Horizontally the tag is centred on the excitation peak.
    QCOMPARE(tag->pos().x(), peak.x() - tag->boundingRect().width() / 2);
    const QPoint onTag = chart.mapFromScene(tag->pos() + tag->boundingRect().center());
    // The tag lies outside the plot, and hovering over it shows its description in the wavelength
    // read-out.
    QVERIFY(!plot.contains(onTag));
    hover(chart, onTag);
    QGraphicsTextItem* first = text(chart, QStringLiteral("wavelengthText"));
    QVERIFY(first->isVisible());
    QVERIFY(first->toPlainText().contains(QStringLiteral("above")));

    // With emission shown the tag sits on the scaled emission peak, or at the strip line
    // when the band hardly excites the dye.
    chart.setFluorophoreVisibilityState(true, true, true);
    chart.setWavelengthBandwidthPower(500, 10, 10);
    const QPointF emissionPeak = chart.chart()->mapToPosition(QPointF(530, 80), seriesNamed<QAreaSeries>(chart, QStringLiteral("Up-Emission")));
    // At scale 1 the emission peak is 530 nm at 80, and the tag is centred on it with its bottom
    // at the peak.
    QCOMPARE(tag->pos(), QPointF(emissionPeak.x() - tag->boundingRect().width() / 2, emissionPeak.y() - tag->boundingRect().height()));
    chart.setWavelengthBandwidthPower(600, 10, 10);
    // At 600 nm the scale is 0, so the tag returns to its place above the strip.
    QCOMPARE(tag->pos().y(), plot.top() - 30 - 2);
}

void tst_WavelengthChart::hoverReadOutFlipsNearRightEdge()
{
    WavelengthChart chart(0);
    QVERIFY(show(chart));
    const QRectF plot = chart.chart()->plotArea();
    QGraphicsTextItem* wavelength = text(chart, QStringLiteral("wavelengthText"));
    QGraphicsTextItem* power = text(chart, QStringLiteral("powerText"));
    QGraphicsTextItem* setpoint = text(chart, QStringLiteral("setpointText"));
    QVERIFY(wavelength && power && setpoint);
    QVERIFY(!wavelength->isVisible());

    const QPoint left(int(plot.left()) + 20, int(plot.center().y()));
    hover(chart, left);
    QVERIFY(wavelength->isVisible() && power->isVisible() && setpoint->isVisible());
    // z 100 keeps the read-out above the series.
    QCOMPARE(wavelength->zValue(), 100.0);
    QVERIFY(wavelength->toPlainText().contains(QStringLiteral("nm")));
    QVERIFY(power->toPlainText().contains(QStringLiteral("Power output [")));
    QVERIFY(setpoint->toPlainText().contains(QStringLiteral("Power setpoint")));
    const int h0 = QFontMetrics(wavelength->font()).height();
    // Near the left edge the wavelength text sits 2 pixels right of the cursor and one line height
    // plus 4 above it; the power text sits 10 right and 4 above.
    QCOMPARE(wavelength->pos(), QPointF(left.x() + 2, left.y() - (h0 + 4)));
    QCOMPARE(power->pos(), QPointF(left.x() + 10, left.y() - 4));

    const QPoint right(int(plot.right()) - 5, int(plot.center().y()));
    hover(chart, right);
    const int w0 = QFontMetrics(wavelength->font()).horizontalAdvance(wavelength->toPlainText());
    const int w1 = QFontMetrics(power->font()).horizontalAdvance(power->toPlainText());
    // Near the right edge both texts flip to the cursor's left, moved by their own text widths.
    QCOMPARE(wavelength->pos(), QPointF(right.x() - (w0 + 2), right.y() - (h0 + 4)));
    QCOMPARE(power->pos(), QPointF(right.x() - (w1 + 10), right.y() - 4));

    // Leaving the plot hides the read-out.
    hover(chart, QPoint(2, 2));
    // Hovering outside the plot hides all three texts.
    QVERIFY(!wavelength->isVisible() && !power->isVisible() && !setpoint->isVisible());
}

void tst_WavelengthChart::hoverDescriptionSplitsAndEscapes()
{
    WavelengthChart chart(0);
    QVERIFY(show(chart));
    chart.setFluorophoresVisible(true);
    // A 120-character description is split into lines of 50: the first goes to the wavelength
    // text, and the other 50 and 20 to the power text as two lines, each padded with a
    // non-breaking space on both sides.
    const QString a(50, QLatin1Char('a'));
    const QString b(50, QLatin1Char('b'));
    const QString c(20, QLatin1Char('c'));
    chart.addFluorophore(fluorophore(1, QStringLiteral("Long"), a + b + c));
    FluorophoreTagName* tag = tags(chart).first();
    const QPoint onTag = chart.mapFromScene(tag->pos() + tag->boundingRect().center());
    hover(chart, onTag);
    QGraphicsTextItem* first = text(chart, QStringLiteral("wavelengthText"));
    QGraphicsTextItem* rest = text(chart, QStringLiteral("powerText"));
    QVERIFY(first->isVisible() && rest->isVisible());
    QVERIFY(!text(chart, QStringLiteral("setpointText"))->isVisible());
    const QChar nbsp(QLatin1Char(' '));   // "&nbsp;" reads back as a plain blank
    QCOMPARE(first->toPlainText(), nbsp + a + nbsp);
    // The text is split on both newline and U+2028, since either can separate lines in the plain
    // text read back.
    const QStringList lines = rest->toPlainText().split(QRegularExpression(QStringLiteral("[\\n\\x{2028}]")));
    QCOMPARE(lines, (QStringList{nbsp + b + nbsp, nbsp + c + nbsp}));

    // Markup in a description is shown as text.
    chart.removeAllFluorophores();
    const QString markup = QStringLiteral("<img src='x.png'><b>bold</b>");
    chart.addFluorophore(fluorophore(2, QStringLiteral("Tag"), markup));
    tag = tags(chart).first();
    hover(chart, chart.mapFromScene(tag->pos() + tag->boundingRect().center()));
    QCOMPARE(first->toPlainText(), nbsp + markup + nbsp);
    // A description short enough for one line leaves the second text hidden.
    QVERIFY(!rest->isVisible());

    // A tag without description shows no hover text.
    chart.removeAllFluorophores();
    chart.addFluorophore(fluorophore(3, QStringLiteral("Quiet")));
    tag = tags(chart).first();
    hover(chart, chart.mapFromScene(tag->pos() + tag->boundingRect().center()));
    // Without a description, hovering the tag does not show the name.
    QVERIFY(!first->toPlainText().contains(QStringLiteral("Quiet")));
}

void tst_WavelengthChart::rubberBandZoomsHorizontallyRightReleaseResets()
{
    WavelengthChart chart(0);
    QVERIFY(show(chart));
    QtCharts::QValueAxis* wavelength = axisNamed(chart, QStringLiteral("wavelengthAxis"));
    QtCharts::QValueAxis* power = axisNamed(chart, QStringLiteral("powerAxis"));
    const double min0 = wavelength->min();
    const double max0 = wavelength->max();
    const double powerMax0 = power->max();
    QGraphicsProxyWidget* zoomReset = checkBox(chart, QStringLiteral("wavelengthchart-zoomreset-button"))->graphicsProxyWidget();
    QVERIFY(zoomReset);
    // The zoom reset button is hidden until the chart is zoomed.
    QVERIFY(!zoomReset->isVisible());

    // A right release while not zoomed changes nothing (it never reaches the rubber band).
    mouse(chart, QEvent::MouseButtonPress, chart.chart()->plotArea().center().toPoint(), Qt::RightButton, Qt::RightButton);
    mouse(chart, QEvent::MouseButtonRelease, chart.chart()->plotArea().center().toPoint(), Qt::RightButton, Qt::NoButton);
    // Right press and release while not zoomed leave the wavelength axis exactly as it was.
    QCOMPARE(wavelength->min(), min0);
    QCOMPARE(wavelength->max(), max0);

    const QRectF plot = chart.chart()->plotArea();
    // Dragging from a quarter to half of the plot width selects a quarter of the range; the
    // 20-pixel vertical offset is ignored by the horizontal rubber band.
    const QPoint from(int(plot.left() + plot.width() * 0.25), int(plot.center().y()));
    const QPoint to(int(plot.left() + plot.width() * 0.5), int(plot.center().y() + 20));
    mouse(chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(chart.chart()->isZoomed());
    QVERIFY(wavelength->min() > min0 && wavelength->max() < max0);
    // The zoomed span must be within a tenth of that quarter.
    QVERIFY(qAbs(wavelength->max() - wavelength->min() - (max0 - min0) / 4) < (max0 - min0) / 40);
    // The power axis keeps its maximum while zooming.
    QVERIFY(qAbs(power->max() - powerMax0) < 1e-6);
    QVERIFY(zoomReset->isVisible());

    mouse(chart, QEvent::MouseButtonPress, to, Qt::RightButton, Qt::RightButton);
    mouse(chart, QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
    // A right release while zoomed restores the original wavelength range and hides the reset
    // button again.
    QVERIFY(!chart.chart()->isZoomed());
    QCOMPARE(wavelength->min(), min0);
    QCOMPARE(wavelength->max(), max0);
    QVERIFY(!zoomReset->isVisible());
}

void tst_WavelengthChart::zoomResetProxyClearsHoverWhenShown()
{
    QGraphicsScene scene;
    // The proxy is tested alone in a plain scene, outside any chart.
    auto* proxy = new ZoomResetProxy();
    auto* button = new QCheckBox();
    proxy->setWidget(button);
    scene.addItem(proxy);
    QGraphicsSceneHoverEvent move(QEvent::GraphicsSceneHoverMove);
    move.setPos(QPointF(3, 3));
    move.setScenePos(QPointF(3, 3));
    scene.sendEvent(proxy, &move);
    // A hover move over the proxy marks the button as under the mouse; hiding alone keeps that
    // state, and showing the proxy again clears it.
    QVERIFY(button->underMouse());
    proxy->hide();
    QVERIFY(button->underMouse());
    proxy->show();
    QVERIFY(!button->underMouse());
}

// The project's widget-test main macro runs every private slot of tst_WavelengthChart.
HALVIO_WIDGET_TEST_MAIN(tst_WavelengthChart)
#include "tst_wavelengthchart.moc"
