// Cost of one sample of the VU-50 panel's live charts as their lines fill up: a chart like the
// pulse-tuning chart (seven lines on a time axis and three value axes) in a chart view, each
// sample appending one value to every line's record, as the panel's 1000 ms tick does, without
// and with the view painted afterwards. It prints the time per sample with the lines holding 10
// points and with them full (301 points), for the records as they are (one replacement of each
// line's points per sample) and, as the reference from the same run, for rebuilding each line
// the plain way (clear, then append the point list).
//
// Usage: halvio-bench-vu50charts [samples per case, default 200]

#include "chartseriesrecord.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace QtCharts;

namespace {

constexpr int kLines = 7;

struct tChart {
    std::unique_ptr<QChartView> view;
    std::vector<ChartSeriesRecord> records = std::vector<ChartSeriesRecord>(kLines);
    std::vector<QLineSeries*> lines;
};

// plain: the records keep no line; each line is rebuilt from its record's points by clear and
// append.
tChart makeChart(bool plain)
{
    tChart c;
    auto* chart = new QChart();
    auto* time = new QValueAxis();
    time->setRange(-300, 0);
    chart->addAxis(time, Qt::AlignBottom);
    QValueAxis* value[3];
    for (int i = 0; i < 3; ++i) {
        value[i] = new QValueAxis();
        value[i]->setRange(i == 2 ? -100 : 0, i == 2 ? 100 : 10);
        chart->addAxis(value[i], i == 2 ? Qt::AlignRight : Qt::AlignLeft);
    }
    for (int i = 0; i < kLines; ++i) {
        auto* line = new QLineSeries();
        chart->addSeries(line);
        line->attachAxis(time);
        line->attachAxis(value[i < 2 ? 0 : i == 2 ? 1 : 2]);
        c.lines.push_back(line);
        if (!plain)
            c.records[size_t(i)].series = line;
    }
    c.view.reset(new QChartView(chart));
    c.view->resize(1000, 420);
    return c;
}

double sampleValue(int line, int n)
{
    return 20.0 + 10.0 * std::sin(0.05 * n + line) + line;
}

void sample(tChart& c, bool plain, int n, QImage* canvas)
{
    for (int i = 0; i < kLines; ++i) {
        ChartSeriesRecord& record = c.records[size_t(i)];
        record.append(sampleValue(i, n));
        if (plain) {
            c.lines[size_t(i)]->clear();
            c.lines[size_t(i)]->append(record.points);
        }
    }
    if (canvas) {
        QPainter painter(canvas);
        c.view->render(&painter);
    } else {
        // The lines are laid out as their points change; what they posted is handled here.
        QCoreApplication::sendPostedEvents();
    }
}

// Mean ms per sample with the lines holding `points` points after each sample, with the view
// painted after each sample or not.
double msPerSample(bool plain, bool paint, int points, int samples)
{
    tChart c = makeChart(plain);
    QImage canvas(c.view->size(), QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    while (c.records[0].points.size() < points - 1)
        sample(c, plain, n++, &canvas);
    QElapsedTimer t;
    double ns = 0;
    for (int i = 0; i < samples; ++i) {
        // Short lines stay short: the oldest points go before the sample (not timed).
        for (ChartSeriesRecord& record : c.records)
            while (record.points.size() > points - 1)
                record.points.removeFirst();
        t.start();
        sample(c, plain, n++, paint ? &canvas : nullptr);
        ns += double(t.nsecsElapsed());
    }
    return ns / 1e6 / samples;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int samples = argc > 1 ? qMax(20, QString::fromLocal8Bit(argv[1]).toInt()) : 200;

    std::printf("VU-50 chart sample: %d lines, one value appended to each, ms per sample (%d samples each)\n",
                kLines, samples);
    std::printf("%-46s %-22s %10s %10s %9s\n", "", "", "10 points", "301 points", "301 / 10");
    for (const bool plain : { false, true }) {
        for (const bool paint : { false, true }) {
            const double few = msPerSample(plain, paint, 10, samples);
            const double full = msPerSample(plain, paint, ChartSeriesRecord::MaxPoints, samples);
            std::printf("%-46s %-22s %10.3f %10.3f %9.2f\n",
                        plain ? "reference: clear and append" : "one replacement of the points",
                        paint ? "with the view painted" : "without painting", few, full, full / few);
            std::fflush(stdout);
        }
    }
    return 0;
}
