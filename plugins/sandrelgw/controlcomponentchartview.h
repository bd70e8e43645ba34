#pragma once

#include "chartseriesrecord.h"

#include <QChartView>
#include <QLineSeries>
#include <QList>
#include <QTimer>
#include <QValueAxis>

class ControlComponentChartView;
class ControlComponentCharViewLineSerie;

// A vertical axis of a time chart that can scale itself to the values its series hold in view.
class ControlComponentChartViewYAxis : public QtCharts::QValueAxis
{
    Q_OBJECT

public:
    explicit ControlComponentChartViewYAxis(bool autoscale);

    void addSeries(ControlComponentCharViewLineSerie* series);
    // The range from the smallest to the largest value in view; kept while there is none.
    void rescale();
    void rescaleIfAutoscale();

    bool autoscale() const { return m_autoscale; }

private:
    bool m_autoscale;
    QList<ControlComponentCharViewLineSerie*> m_series;
};

// A line of a time chart: samples the last value it was given once per tick (sample and hold)
// into a window of the last 300 seconds, the newest at x = 0.
class ControlComponentCharViewLineSerie : public QtCharts::QLineSeries
{
    Q_OBJECT

public:
    ControlComponentCharViewLineSerie(ControlComponentChartView* view, ControlComponentChartViewYAxis* axis,
                                      const QString& name);

    void takeSample();
    const ChartSeriesRecord& record() const { return m_record; }
    double heldValue() const { return m_held; }

public slots:
    void slotSetValue(double value);
    void slotResetGraph();

private:
    ChartSeriesRecord m_record;
    double m_held;
};

// A chart of values over the last 300 seconds, sampled once per second: a shared time axis at the
// bottom, vertical axes alternately left and right, and their line series.
class ControlComponentChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit ControlComponentChartView(QWidget* parent);
    ~ControlComponentChartView() override;

    ControlComponentChartView* setMinimalStyle();
    ControlComponentChartView* showLegend();

    ControlComponentChartViewYAxis* addYAxis(double min, double max, const QString& title, bool autoscale);
    ControlComponentChartViewYAxis* addYAxis(const QString& title);
    ControlComponentCharViewLineSerie* addSeries(ControlComponentChartViewYAxis* axis, const QString& name);

    QtCharts::QValueAxis* timeAxis() const { return m_timeAxis; }
    const QList<ControlComponentChartViewYAxis*>& yAxes() const { return m_yAxes; }
    const QList<ControlComponentCharViewLineSerie*>& seriesList() const { return m_series; }

    const double samplesPerSecond = 1.0;
    const int historySeconds = 300;

public slots:
    void sampleTick();

private:
    QtCharts::QChart* m_chart;
    QtCharts::QValueAxis* m_timeAxis;
    QList<ControlComponentChartViewYAxis*> m_yAxes;
    QList<ControlComponentCharViewLineSerie*> m_series;
    QTimer m_sampleTimer;
};
