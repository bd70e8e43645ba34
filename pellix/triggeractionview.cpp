#include "triggeractionview.h"

#include "pulsesview.h"
#include "subpulsesview.h"

#include <QtGui/QPainter>

TriggerActionView::TriggerActionView(QWidget* parent)
    : QWidget(parent)
{
    setContentsMargins(10, 10, 10, 10);
    setFixedSize(300, 160);
}

void TriggerActionView::setPulseCount(int pulses)
{
    m_pulseCount = pulses;
    update();
}

void TriggerActionView::setPulseInterval(double interval)
{
    m_pulseInterval = interval;
    update();
}

void TriggerActionView::setView(TriggerActionView::tView view)
{
    m_view = view;
    update();
}

int TriggerActionView::drawnPulseCount() const
{
    if (m_view == FixedTrain)
        return 21;
    // Clamped to 0 to 42 so the lines, 6 pixels apart from x 40, end at x 286 inside the 300-pixel
    // width; a negative count draws no pulses.
    return qBound(0, m_pulseCount, 42);
}

void TriggerActionView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    PulsesView::paintFrame(this, p, QStringLiteral("Trigger action"));

    p.setPen(QPen(QColor(0, 178, 82), 2));
    p.drawPolyline(QPolygon({QPoint(12, 67), QPoint(40, 67), QPoint(40, 42), QPoint(160, 42),
                             QPoint(160, 67), QPoint(w - 12, 67)}));
    PulsesView::paintCaption(p, 180, 55, QStringLiteral("Trigger input"));
    PulsesView::drawLabel(p, 45, 57, PulsesView::intervalText(m_pulseInterval));
    SubPulsesView::drawArrow(p, true, 40, 82);
    SubPulsesView::drawArrow(p, false, 46, 82);

    PulsesView::paintTimeAxis(this, p);
    QPen pen = p.pen();
    pen.setWidth(1);
    p.setPen(pen);
    const int n = drawnPulseCount();
    for (int i = 0; i < n; ++i)
        p.drawLine(40 + 6 * i, 122, 40 + 6 * i, 92);
    PulsesView::paintCaption(p, 160, 140, QStringLiteral("Output pulses"));
}
