// The signal graph: the sample store's insertion rules and what the paint draws.
#include "pellixstyle.h"
#include "signalgraph.h"

#include <QtGui/QImage>
#include "widgettestmain.h"

#include <QtTest/QtTest>

namespace {

const QRgb kWave = qRgb(0x87, 0x21, 0x2E);
const QRgb kGrey = qRgb(0x44, 0x44, 0x44);

int countPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    }
    return n;
}

} // namespace

class tst_SignalGraph : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newGraphHoldsDemonstrationWave();
    void insertData_data();
    void insertData();
    void zeroLineAtMidHeight();
    void equalSamplesDrawFlatLine();
    void oneSampleDrawsNoPolyline();
    void clearedGraphKeepsLabelsOnly();
};

void tst_SignalGraph::initTestCase()
{
    Pellix::loadApplicationFonts();
}

void tst_SignalGraph::newGraphHoldsDemonstrationWave()
{
    SignalGraph graph;
    QVERIFY(graph.hasData());
    QCOMPARE(graph.samples().size(), 314);
    QCOMPARE(graph.maximum(), short(10000));
    QCOMPARE(graph.minimum(), short(-10000));
    QCOMPARE(graph.samples().at(0), short(0));
    QCOMPARE(graph.samples().at(5), short(4794));   // round(10000 sin 0.5)
    QCOMPARE(graph.minimumHeight(), 200);
    QCOMPARE(graph.maximumHeight(), 200);
    QCOMPARE(graph.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

void tst_SignalGraph::insertData_data()
{
    using Samples = QVector<short>;
    QTest::addColumn<Samples>("initial");
    QTest::addColumn<Samples>("values");
    QTest::addColumn<uint>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<Samples>("expected");
    QTest::addColumn<short>("minimum");
    QTest::addColumn<short>("maximum");

    QTest::newRow("empty graph takes extremes from the values")
        << Samples{} << Samples{5, -3, 9} << 0u << 3 << Samples{5, -3, 9} << short(-3) << short(9);
    QTest::newRow("count above the values inserts nothing, extremes reset")
        << Samples{} << Samples{7, 8} << 0u << 3 << Samples{} << short(7) << short(7);
    QTest::newRow("count 0") << Samples{1, 2} << Samples{9} << 0u << 0 << Samples{1, 2} << short(1) << short(2);
    QTest::newRow("position past the end")
        << Samples{1, 2} << Samples{9} << 3u << 1 << Samples{1, 2} << short(1) << short(2);
    QTest::newRow("position far past the end (unsigned)")
        << Samples{1, 2} << Samples{9} << 0xFFFFFFFFu << 1 << Samples{1, 2} << short(1) << short(2);
    QTest::newRow("position at the end appends")
        << Samples{1, 2} << Samples{9} << 2u << 1 << Samples{1, 2, 9} << short(1) << short(9);
    QTest::newRow("inserted in order before the old sample")
        << Samples{1, 2} << Samples{7, -8, 9} << 1u << 2 << Samples{1, 7, -8, 2} << short(-8) << short(7);
    QTest::newRow("extremes only widen")
        << Samples{-5, 5} << Samples{0} << 1u << 1 << Samples{-5, 0, 5} << short(-5) << short(5);
}

void tst_SignalGraph::insertData()
{
    using Samples = QVector<short>;
    QFETCH(Samples, initial);
    QFETCH(Samples, values);
    QFETCH(uint, position);
    QFETCH(int, count);
    QFETCH(Samples, expected);
    QFETCH(short, minimum);
    QFETCH(short, maximum);

    SignalGraph graph;
    graph.clearData();
    QVERIFY(!graph.hasData());
    QCOMPARE(graph.maximum(), short(10000));   // clearing keeps the extremes
    graph.insertData(initial, 0, initial.size());
    graph.insertData(values, position, count);
    QCOMPARE(graph.samples(), expected);
    QCOMPARE(graph.minimum(), minimum);
    QCOMPARE(graph.maximum(), maximum);
}

void tst_SignalGraph::zeroLineAtMidHeight()
{
    SignalGraph graph;
    graph.resize(361, 200);   // one pixel column per sample right of the axis
    const QImage image = graph.grab().toImage();
    // z = round(10000 x 197 / 20000) + 1 = 100; sample 16 (sin 1.6) is near the top there.
    QCOMPARE(image.pixel(46 + 16, 100), kGrey);
    QCOMPARE(image.pixel(45, 50), kGrey);   // the axis
    QVERIFY(image.pixel(46 + 16, 2) == kWave || image.pixel(46 + 16, 3) == kWave);
}

void tst_SignalGraph::equalSamplesDrawFlatLine()
{
    SignalGraph graph;
    graph.clearData();
    graph.insertData({500, 500, 500, 500}, 0, 4);
    QCOMPARE(graph.minimum(), graph.maximum());
    graph.resize(300, 200);
    const QImage image = graph.grab().toImage();
    bool onLine = false;
    for (int y = 98; y <= 102; ++y)
        onLine = onLine || image.pixel(150, y) == kWave;
    QVERIFY(onLine);
    QVERIFY(countPixels(image, kWave) > 300);
}

void tst_SignalGraph::oneSampleDrawsNoPolyline()
{
    SignalGraph graph;
    graph.clearData();
    graph.insertData({-7}, 0, 1);
    graph.resize(300, 200);
    QCOMPARE(countPixels(graph.grab().toImage(), kWave), 0);
}

void tst_SignalGraph::clearedGraphKeepsLabelsOnly()
{
    SignalGraph graph;
    graph.resize(361, 200);
    QVERIFY(countPixels(graph.grab().toImage(), kWave) > 0);
    graph.clearData();
    const QImage image = graph.grab().toImage();
    QCOMPARE(countPixels(image, kWave), 0);
    QCOMPARE(image.pixel(200, 100), kGrey);   // the zero line of the old extremes
}

HALVIO_WIDGET_TEST_MAIN(tst_SignalGraph)
#include "tst_signalgraph.moc"
