#include "chartseriesrecord.h"

#include <QVector>
#include <QXYSeries>

#include <algorithm>
#include <cmath>
#include <limits>

void ChartSeriesRecord::setVisible(bool value)
{
    visible = value;
    if (series)
        series->setVisible(value);
}

void ChartSeriesRecord::setVisibleIfChanged(bool value)
{
    if (value != visible)
        setVisible(value);
}

void ChartSeriesRecord::reset()
{
    points.clear();
    if (series)
        series->clear();
    maxValue = 10.0;
    minValue = NoData;
}

void ChartSeriesRecord::append(double value)
{
    if (series)
        series->setVisible(visible);
    maxValue = value;
    minValue = value;
    while (points.size() > MaxPoints - 1)
        points.removeFirst();
    // NaN points never win a comparison, so the first real sample gives finite values again.
    for (QPointF& point : points) {
        point.setX(point.x() - 1.0);
        if (point.y() > maxValue)
            maxValue = point.y();
        if (point.y() < minValue)
            minValue = point.y();
    }
    points.append(QPointF(0.0, value));
    if (series) {
        // One replacement of the line's points: the chart lays the line out once per sample. (A
        // clear followed by an append of the list lays it out once per point, which grows with
        // the square of the points as the line fills up.) The chart library drops non-finite
        // points with a warning each; they are left out here.
        QVector<QPointF> plotted;
        plotted.reserve(MaxPoints);
        for (const QPointF& point : qAsConst(points))
            if (std::isfinite(point.y()))
                plotted.append(point);
        series->replace(plotted);
    }
}

bool ChartSeriesRecord::hasRealData() const
{
    return std::isfinite(minValue) && minValue != NoData;
}

double ChartSeriesRecord::lowerAxisBound(bool clampAtZero, double lowerSoFar) const
{
    if (!hasRealData())
        return lowerSoFar == NoData ? 0.0 : lowerSoFar;
    if (clampAtZero && minValue < 5.0)
        return lowerSoFar == NoData ? 0.0 : std::min(0.0, lowerSoFar);
    const double low = std::floor(minValue) - 5.0;
    return lowerSoFar == NoData ? low : std::min(low, lowerSoFar);
}

double ChartSeriesRecord::powerLowerBound() const
{
    if (!hasRealData() || minValue < 5.0)
        return 0.0;
    return std::floor(minValue) - 5.0;
}

double ChartSeriesRecord::upperBound() const
{
    return std::floor(maxValue) + 5.0;
}

ChartAxisRange ChartAxisRange::orDefault(double defaultLower, double defaultUpper) const
{
    if (std::isfinite(lower) && std::isfinite(upper) && lower < upper)
        return *this;
    return {defaultLower, defaultUpper};
}

namespace ChartAxisRules {

namespace {

// The larger of two upper ends; a NaN end (no real data) gives way to the other.
double largerUpper(double a, double b)
{
    if (!std::isfinite(a))
        return b;
    if (!std::isfinite(b))
        return a;
    return std::max(a, b);
}

} // namespace

ChartAxisRange power(const ChartSeriesRecord& record)
{
    return {record.powerLowerBound(), record.upperBound()};
}

ChartAxisRange peakPowerWithMerit(const ChartSeriesRecord& monitor, const ChartSeriesRecord& merit)
{
    const double upper = largerUpper(monitor.upperBound(), merit.upperBound());
    const double meritLower = merit.powerLowerBound();
    return {monitor.lowerAxisBound(true, meritLower), upper};
}

ChartAxisRange dispersion(const ChartSeriesRecord& beta4, const QList<const ChartSeriesRecord*>& others)
{
    double lower = beta4.hasRealData() ? std::floor(beta4.minValue) - 5.0 : 0.0;
    double upper = beta4.upperBound();
    for (const ChartSeriesRecord* record : others) {
        lower = record->lowerAxisBound(false, lower);
        upper = largerUpper(upper, record->upperBound());
    }
    return {lower, upper};
}

ChartAxisRange ovens(const ChartSeriesRecord& oven1, const ChartSeriesRecord* oven2)
{
    if (!oven2)
        return power(oven1);
    // Both ovens' points stay on the axis: the second oven's lower end is compared with the
    // first's (NoData while the first has none).
    const double firstLower = oven1.hasRealData() ? oven1.powerLowerBound() : ChartSeriesRecord::NoData;
    return {oven2->lowerAxisBound(true, firstLower), largerUpper(oven1.upperBound(), oven2->upperBound())};
}

ChartAxisRange valuesInView(const QList<const ChartSeriesRecord*>& records)
{
    double lower = std::numeric_limits<double>::quiet_NaN();
    double upper = lower;
    for (const ChartSeriesRecord* record : records) {
        if (!record->hasRealData() || !std::isfinite(record->maxValue))
            continue;
        lower = std::isnan(lower) ? record->minValue : std::min(lower, record->minValue);
        upper = std::isnan(upper) ? record->maxValue : std::max(upper, record->maxValue);
    }
    if (lower == upper) {
        upper += 1.0;
        if (lower > 1.0)
            lower -= 1.0;
    }
    return {lower, upper};
}

} // namespace ChartAxisRules
