/*
 * Paints a fixed-size schematic of a burst. The frame, time axis and captions come from
 * PulsesView's static helpers, and the pulses and spacing arrows from this class's own static
 * helpers. Each setter stores its value and schedules a repaint.
 */
#include "subpulsesview.h"

#include "pulsesview.h"

#include <QtGui/QPainter>

SubPulsesView::SubPulsesView(QWidget* parent)
    : QWidget(parent)
{
    setContentsMargins(10, 10, 10, 10);
    setFixedSize(300, 160);
}

void SubPulsesView::setSubPulseCount(int subPulses)
{
    m_subPulseCount = subPulses;
    update();
}

void SubPulsesView::setSubPulseEnergy(double energy)
{
    m_subPulseEnergy = energy;
    update();
}

void SubPulsesView::drawArrow(QPainter& p, bool right, int x, int y)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::black);
    p.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    if (right) {
        p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x - 8, y + 3), QPoint(x - 8, y - 3)}));
        p.drawLine(x - 16, y, x, y);
    } else {
        p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 8, y - 3), QPoint(x + 8, y + 3)}));
        p.drawLine(x, y, x + 16, y);
    }
    p.restore();
}

void SubPulsesView::drawPulses(QPainter& p, QColor color, int x, int y, int count)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(color, 1));
    p.setBrush(QBrush(color, Qt::SolidPattern));
    // Each pulse is a triangle 6 px wide and 70 px tall, spaced 8 px apart; with x at 92, the
    // fifteenth apex lands at 204.
    for (int i = 0; i < qMin(count, 15); ++i)
        p.drawPolygon(QPolygon({QPoint(x - 3 + 8 * i, y), QPoint(x + 8 * i, y - 70), QPoint(x + 3 + 8 * i, y)}));
    p.restore();
}

void SubPulsesView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PulsesView::paintFrame(this, p, QStringLiteral("Sub-pulses"));
    PulsesView::paintTimeAxis(this, p);
    drawPulses(p, p.pen().color(), 92, 122, m_subPulseCount);
    if (m_subPulseCount > 1) {
        PulsesView::paintCaption(p, 87, 32, QStringLiteral("20 ns"));
        // The arrows point inward at the first two apexes, 92 and 100, marking one spacing; a
        // single pulse gets none.
        drawArrow(p, true, 92, 42);
        drawArrow(p, false, 100, 42);
    }
    PulsesView::paintCaption(p, 14, 140, QStringLiteral("Sub-pulse energy (100%)"));
}
