/*
 * Plots on a fixed timer rather than on every incoming value. slotSetValue only stores a series'
 * value, and each tick appends every series' held value to its ChartSeriesRecord before each
 * autoscaling axis rescales from its own series' records. Series and axes are made through the
 * view's addYAxis and addSeries, which register them in the view's lists.
 */
#include "controlcomponentchartview.h"

#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLegend>

#include <cmath>
#include <limits>

using namespace QtCharts;

// ---- Vertical axis ----------------------------------------------------------------------------

ControlComponentChartViewYAxis::ControlComponentChartViewYAxis(bool autoscale)
    : m_autoscale(autoscale)
{
}

void ControlComponentChartViewYAxis::addSeries(ControlComponentCharViewLineSerie* series)
{
    m_series.append(series);
}

void ControlComponentChartViewYAxis::rescale()
{
    QList<const ChartSeriesRecord*> records;
    for (const ControlComponentCharViewLineSerie* series : qAsConst(m_series))
        records.append(&series->record());
    // A NaN or infinite bound from ChartAxisRules::valuesInView leaves the axis at its current
    // range instead of reaching setRange.
    const ChartAxisRange range = ChartAxisRules::valuesInView(records);
    if (std::isfinite(range.lower) && std::isfinite(range.upper))
        setRange(range.lower, range.upper);
}

void ControlComponentChartViewYAxis::rescaleIfAutoscale()
{
    if (m_autoscale)
        rescale();
}

// ---- Line series ------------------------------------------------------------------------------

ControlComponentCharViewLineSerie::ControlComponentCharViewLineSerie(ControlComponentChartView* view,
                                                                     ControlComponentChartViewYAxis* axis,
                                                                     const QString& name)
    : m_held(std::numeric_limits<double>::quiet_NaN())
{
    setName(name);
    m_record.series = this;
    // Qt attaches an axis only to a series already in the chart, and only an axis already added to
    // it. The series is therefore added first, and the Y axis must come from addYAxis, which adds
    // it.
    view->chart()->addSeries(this);
    attachAxis(view->timeAxis());
    attachAxis(axis);
}

void ControlComponentCharViewLineSerie::slotSetValue(double value)
{
    m_held = value;
}

void ControlComponentCharViewLineSerie::slotResetGraph()
{
    // Clears the stored samples but keeps the held value, so the next tick restarts the line from
    // the last value given.
    m_record.reset();
}

void ControlComponentCharViewLineSerie::takeSample()
{
    // Appends on every tick, even when the value is unchanged; that repetition is the hold.
    m_record.append(m_held);
}

// ---- Chart view -------------------------------------------------------------------------------

ControlComponentChartView::ControlComponentChartView(QWidget* parent)
    : QChartView(parent)
    , m_chart(new QChart)
    , m_timeAxis(new QValueAxis)
{
    setChart(m_chart);
    m_timeAxis->setRange(-historySeconds, 0);
    m_timeAxis->setTitleText(QStringLiteral("Seconds"));
    m_chart->setContentsMargins(0, -20, 0, 0);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    // 1000 / 1.0 gives 1000 ms.
    m_sampleTimer.setInterval(int(1000 / samplesPerSecond));
    connect(&m_sampleTimer, &QTimer::timeout, this, &ControlComponentChartView::sampleTick);
    m_sampleTimer.start();
}

ControlComponentChartView::~ControlComponentChartView()
{
    // The timer stops first so no tick touches the lists while they are cleared. Clearing only
    // drops pointers: the chart, handed to QChartView by setChart, owns its series and axes.
    m_sampleTimer.stop();
    m_series.clear();
    m_yAxes.clear();
}

ControlComponentChartView* ControlComponentChartView::setMinimalStyle()
{
    m_chart->legend()->hide();
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);
    return this;
}

ControlComponentChartView* ControlComponentChartView::showLegend()
{
    m_chart->legend()->show();
    return this;
}

ControlComponentChartViewYAxis* ControlComponentChartView::addYAxis(double min, double max, const QString& title,
                                                                    bool autoscale)
{
    auto* axis = new ControlComponentChartViewYAxis(autoscale);
    axis->setRange(min, max);
    axis->setTitleText(title);
    // The title runs up the plot's side: the chart is made tall enough for it to be read whole,
    // with the time axis's labels and title below the plot.
    const QFontMetrics titleMetrics(axis->titleFont());
    const QFontMetrics labelMetrics(m_timeAxis->labelsFont());
    const int belowAndAbove = 2 * titleMetrics.height() + 2 * labelMetrics.height() + 30;
    // For example, a title font height of 16 and a label height of 14 give 2·16 + 2·14 + 30 = 90,
    // so a 120 px title needs 210 px. qMax keeps the largest need of all axes added so far.
    setMinimumHeight(qMax(minimumHeight(), titleMetrics.horizontalAdvance(title) + belowAndAbove));
    // Axes alternate by count: the first goes left, the second right, the third left again.
    m_chart->addAxis(axis, m_yAxes.size() % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
    m_yAxes.append(axis);
    return axis;
}

ControlComponentChartViewYAxis* ControlComponentChartView::addYAxis(const QString& title)
{
    return addYAxis(0, 100, title, true);
}

ControlComponentCharViewLineSerie* ControlComponentChartView::addSeries(ControlComponentChartViewYAxis* axis,
                                                                        const QString& name)
{
    auto* series = new ControlComponentCharViewLineSerie(this, axis, name);
    m_series.append(series);
    axis->addSeries(series);
    return series;
}

void ControlComponentChartView::sampleTick()
{
    // Samples are taken first, so every autoscaling axis rescales with this tick's values
    // included.
    for (ControlComponentCharViewLineSerie* series : qAsConst(m_series))
        series->takeSample();
    for (ControlComponentChartViewYAxis* axis : qAsConst(m_yAxes))
        axis->rescaleIfAutoscale();
}
