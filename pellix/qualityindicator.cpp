/*
 * Paints a fixed 98 x 33 bar of six rounded segments, each 10 x 15 and spaced 14 pixels apart.
 * Only the segment whose threshold range holds the quality value is filled, and all six are
 * outlined. The setters store their values and request a repaint.
 */
#include "qualityindicator.h"

#include <QColor>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

QualityIndicator::QualityIndicator(QWidget* parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(98, 33);
    setMaximumSize(98, 33);
}

void QualityIndicator::setQualityValue(double quality)
{
    m_quality = quality;
    update();
}

void QualityIndicator::setQualityRanges(double startOrange, double startYellow,
                                        double startLightGreen, double startGreen,
                                        double startDarkGreen)
{
    m_thresholds[0] = startOrange;
    m_thresholds[1] = startYellow;
    m_thresholds[2] = startLightGreen;
    m_thresholds[3] = startGreen;
    m_thresholds[4] = startDarkGreen;
    update();
}

// Segment 0 takes values below the first threshold, segment 5 values at or above the last, and
// segment i the range [thresholds[i-1], thresholds[i]); with the defaults, 70.0 lights segment 2.
bool QualityIndicator::segmentLit(int segment) const
{
    if (segment == 0)
        return m_quality < m_thresholds[0];
    if (segment == 5)
        return m_quality >= m_thresholds[4];
    return m_thresholds[segment - 1] <= m_quality && m_quality < m_thresholds[segment];
}

void QualityIndicator::paintEvent(QPaintEvent*)
{
    {
        QStyleOption option;
        option.initFrom(this);
        // The block closes this background painter before the second painter opens on the same
        // widget.
        QPainter background(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &background, this);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline;
    outline.setRgba(m_outlineColor);
    const QPen pen(QBrush(outline), 1, Qt::SolidLine);

    for (int i = 0; i < 6; ++i) {
        const QRectF segment(m_marginLeft + 4 + 14 * i, m_marginTop + 4, 10, 15);
        QColor fill;
        fill.setRgba(m_segmentColors[i]);

        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // An unlit segment shows only a 2-pixel strip of its colour along its bottom edge.
        if (segmentLit(i))
            painter.drawRoundedRect(segment, 2, 2);
        else
            painter.drawRoundedRect(QRectF(segment.x(), m_marginTop + 17, 10, 2), 2, 2);

        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(segment, 2, 2);
    }
}
