#pragma once

#include <QList>
#include <QPointF>

namespace QtCharts {
class QXYSeries;
}

// One plotted quantity of a control panel's live charts: its last samples (x in seconds relative to
// the newest, at most 301 points), the chart line, the largest and smallest value after the
// last append and whether the line is shown. The axis rules below are plain arithmetic.
class ChartSeriesRecord
{
public:
    // A minimum of this value means that the record holds no data.
    static constexpr double NoData = 1e9;
    static constexpr int MaxPoints = 301;

    void setVisible(bool visible);
    void setVisibleIfChanged(bool visible);
    void reset();
    void append(double value);

    // The lower end of an axis shared with records already looked at (lowerSoFar; NoData when
    // none has given one yet). A record without real data, and with clampAtZero a minimum below
    // 5, contribute nothing below 0.
    double lowerAxisBound(bool clampAtZero, double lowerSoFar) const;
    // Lower end by the power rule: 0 without real data or below 5, else floor(minimum) - 5.
    double powerLowerBound() const;
    // Upper end: floor(maximum) + 5 (NaN while the newest sample is NaN).
    double upperBound() const;
    // Whether the minimum is a real value (neither NaN nor NoData).
    bool hasRealData() const;

    QList<QPointF> points;
    QtCharts::QXYSeries* series = nullptr;
    double maxValue = 10.0;
    double minValue = NoData;
    bool visible = true;
};

// An axis range with a fallback: a range that is not finite (no real data) gives the default.
struct ChartAxisRange
{
    double lower;
    double upper;

    ChartAxisRange orDefault(double defaultLower, double defaultUpper) const;
};

namespace ChartAxisRules {

// Single-record rule of a power axis.
ChartAxisRange power(const ChartSeriesRecord& record);
// Peak power axis while the merit is sampled as well.
ChartAxisRange peakPowerWithMerit(const ChartSeriesRecord& monitor, const ChartSeriesRecord& merit);
// Dispersion axis over the coefficient records, β4 first (its lower end starts the search).
ChartAxisRange dispersion(const ChartSeriesRecord& beta4, const QList<const ChartSeriesRecord*>& others);
// Oven temperature axis over one or two ovens.
ChartAxisRange ovens(const ChartSeriesRecord& oven1, const ChartSeriesRecord* oven2);
// An axis scaled to the values in view, without margin: from the smallest to the largest window
// value of the records that hold real data; a flat window gets one unit above it (and one below
// when above 1). NaN ends when no record holds real data (the axis then keeps its range).
ChartAxisRange valuesInView(const QList<const ChartSeriesRecord*>& records);

} // namespace ChartAxisRules
