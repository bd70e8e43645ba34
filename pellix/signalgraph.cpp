/*
 * Keeps samples with a running minimum and maximum and paints them scaled between those extremes.
 * insertData checks its range and widens the extremes. paintEvent writes the extremes as labels,
 * draws an axis at x = 45, finds the row where zero falls and maps every sample relative to that
 * row.
 */
#include "signalgraph.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {

int roundHalfUp(double value)
{
    // Halves round upward, also for negatives: -2.5 gives -2.
    return static_cast<int>(std::floor(value + 0.5));
}

} // namespace

SignalGraph::SignalGraph(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // This gives 314 samples of amplitude 10000. One period takes about 63 samples, so the wave
    // runs for about five periods.
    QVector<short> wave(314);
    for (int i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<short>(roundHalfUp(10000.0 * std::sin(i / 10.0)));
    insertData(wave, 0, wave.size());
}

bool SignalGraph::hasData() const
{
    return !m_samples.isEmpty();
}

void SignalGraph::clearData()
{
    m_samples.clear();
}

void SignalGraph::insertData(QVector<short> values, unsigned int position, int count)
{
    // The extremes restart from the first new value only when the graph is empty; otherwise they
    // only widen.
    if (m_samples.isEmpty() && !values.isEmpty()) {
        m_minimum = values.at(0);
        m_maximum = values.at(0);
    }
    if (position > static_cast<unsigned int>(m_samples.size()))
        return;
    if (count < 1 || count > values.size())
        return;
    for (int i = 0; i < count; ++i) {
        const short v = values.at(i);
        m_samples.insert(static_cast<int>(position) + i, v);
        if (v < m_minimum)
            m_minimum = v;
        else if (v > m_maximum)
            m_maximum = v;
    }
}

void SignalGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int hgt = height();
    const double h = hgt - 3;
    const double max = m_maximum;
    const double min = m_minimum;
    const int n = m_samples.size();

    painter.setFont(QFont(QStringLiteral("Calibri"), 10));
    const QPen grey(QColor(0xFF444444u), 1);
    painter.setPen(grey);
    painter.drawText(QRect(QPoint(0, 0), QPoint(41, 14)), Qt::AlignRight | Qt::AlignVCenter, QString::number(m_maximum));
    painter.drawText(QRect(QPoint(0, hgt - 17), QPoint(41, hgt - 3)), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(m_minimum));
    painter.drawLine(45, 0, 45, hgt - 2);

    // Equal extremes have no vertical scale: the samples lie on a flat line at mid height.
    const bool flat = !(max > min);
    // z is the row of the value zero. Example: height 200 gives h = 197; with max 100 and min
    // -100, z = roundHalfUp(98.5) + 1 = 100. When all samples are negative, or all positive, z
    // falls outside the widget and no zero line is drawn.
    int z = 0;
    if (flat) {
        z = hgt / 2;
    } else if (max < 0) {
        z = roundHalfUp(max * h / (max - min)) + 1;
    } else if (min <= 0) {
        z = roundHalfUp(max * h / (max - min)) + 1;
        painter.drawLine(45, z, w - 2, z);
    } else {
        z = hgt - 1 + roundHalfUp(min * h / (max - min));
    }
    // With one sample or none, no line is drawn, but the labels and the axis are already painted.
    if (n <= 1)
        return;

    QPolygon points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        // x spreads the n samples over the w - 47 pixels right of the axis; with w = 361 and n =
        // 314, each sample gets one pixel.
        const int x = 46 + static_cast<int>(i / (double(n) / (w - 47)));
        // With the example above, sample 100 lands at 101 - 98.5 = 2.5, which is row 2, and sample
        // -100 lands at row 199.
        const int y = flat ? z : static_cast<int>((z + 1) - m_samples.at(i) / ((max - min) / h));
        points << QPoint(x, y);
    }
    painter.setPen(QPen(QBrush(QColor(0xFF87212Eu)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPolyline(points);
}
