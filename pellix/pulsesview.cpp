/*
 * Paints a fixed 300 x 160 schematic of two pulses. Static helpers draw the framed title, the time
 * axis, captions, grey value boxes and double arrows, and paintEvent combines them around the
 * interval label. paintFrame and paintTimeAxis leave their font and pen set for later steps, while
 * the other drawing helpers restore the painter.
 */
#include "pulsesview.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

namespace {

QFont diagramFont(bool bold)
{
    QFont font(QStringLiteral("Calibri"), 10);
    // Weight 75 is bold on Qt's integer weight scale.
    if (bold)
        font.setWeight(75);
    return font;
}

} // namespace

PulsesView::PulsesView(QWidget* parent)
    : QWidget(parent)
{
    setContentsMargins(10, 10, 10, 10);
    setFixedSize(300, 160);
}

void PulsesView::setPulseInterval(double interval)
{
    m_pulseInterval = interval;
    update();
}

void PulsesView::setPulseEnergy(double energy)
{
    m_pulseEnergy = energy;
    update();
}

void PulsesView::paintFrame(QWidget* widget, QPainter& p, const QString& title)
{
    QStyleOption option;
    option.initFrom(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &p, widget);

    p.setPen(QPen(QColor(140, 138, 140), 2));
    p.setBrush(Qt::NoBrush);
    // The border runs from (10, 10) to (width - 11, height - 11); at 300 x 160 that ends at (289,
    // 149).
    p.drawRect(QRect(QPoint(10, 10), QPoint(widget->width() - 11, widget->height() - 11)));

    const QFont bold = diagramFont(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    const QRect tight = QFontMetrics(bold).tightBoundingRect(title);
    // The baseline is the title's tight glyph height plus 13, so for a title without descenders
    // the glyph tops land at y 13.
    p.drawText(14, (tight.bottom() - tight.top()) + 13, title);
    p.setFont(diagramFont(false));
}

void PulsesView::paintTimeAxis(QWidget* widget, QPainter& p)
{
    p.setPen(QPen(QColor(132, 32, 41), 2));
    p.drawLine(12, 122, widget->width() - 12, 122);
}

void PulsesView::paintCaption(QPainter& p, int x, int y, const QString& text)
{
    p.save();
    p.setFont(diagramFont(false));
    p.setPen(Qt::black);
    p.drawText(x, y, text);
    p.restore();
}

void PulsesView::drawLabel(QPainter& p, int x, int y, QString text)
{
    p.save();
    const QRect t = p.fontMetrics().tightBoundingRect(text);
    const QColor grey(198, 199, 198);
    const QPolygon box({QPoint(x, y), QPoint(x + t.width() + 10, y),
                        QPoint(x + t.width() + 10, y + t.height() + 6), QPoint(x, y + t.height() + 6)});
    p.setPen(grey);
    p.setBrush(QBrush(grey, Qt::SolidPattern));
    p.drawPolygon(box);
    p.setPen(Qt::black);
    p.drawText(x + 5, y + t.height() + 3, text);
    p.restore();
}

QString PulsesView::intervalText(double interval)
{
    return tr("%1 µs").arg(interval, 0, 'f', 1);
}

void PulsesView::drawArrow(QPainter& p, int x1, int y1, int x2, int y2)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::black);
    p.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    // Each arrowhead is 8 long and 6 wide and sits at its own end point, so the heads point
    // outward only when x1 is left of x2.
    p.drawPolygon(QPolygon({QPoint(x1, y1), QPoint(x1 + 8, y1 - 3), QPoint(x1 + 8, y1 + 3)}));
    p.drawPolygon(QPolygon({QPoint(x2, y2), QPoint(x2 - 8, y2 + 3), QPoint(x2 - 8, y2 - 3)}));
    p.drawLine(x1, y1, x2, y2);
    p.restore();
}

void PulsesView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    paintFrame(this, p, QStringLiteral("Pulses"));
    paintTimeAxis(this, p);
    // These pulse lines use the dark red pen that paintTimeAxis left set.
    p.drawLine(57, 122, 57, 52);
    p.drawLine(w - 57, 122, w - 57, 52);
    drawArrow(p, 57, 42, w - 57, 42);
    paintCaption(p, 14, 140, QStringLiteral("Pulse energy (100%)"));
    const QString interval = intervalText(m_pulseInterval);
    const int tw = p.fontMetrics().tightBoundingRect(interval).width();
    // Centres the label between the pulse lines at 57 and w - 57; for w 300 the midpoint is (300 -
    // 114) / 2 + 57 = 150, so the box starts at 150 - tw / 2.
    drawLabel(p, (w - 114) / 2 + 57 - tw / 2, 52, interval);
}
