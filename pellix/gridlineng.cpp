/*
 * Paints one cell of line work. linesFor turns a line type into segments placed by the cell's
 * centre and edges, and paintEvent draws them with a 4-pixel pen over the styled background.
 */
#include "gridlineng.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

namespace {
const int kPenWidth = 4;
}

GridLineNG::GridLineNG(GridLineNG::tLineType type, QWidget* parent)
    : QLabel(parent)
    , m_type(type)
{
    // These are dynamic properties that style sheets can match on.
    QObject::setProperty("flat", true);
    QObject::setProperty("type", QStringLiteral("label"));
    setMinimumWidth(5);
    setMinimumHeight(20);
}

GridLineNG::~GridLineNG() = default;

void GridLineNG::changeLineType(GridLineNG::tLineType type)
{
    // Skips the repaint when the type does not change.
    if (type == m_type)
        return;
    m_type = type;
    update();
}

QVector<QLine> GridLineNG::linesFor(int type, const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    const int cx = w / 2;
    const int cy = h / 2;
    // Edge lines sit half a pen width inside the cell so the 4-pixel pen is not half cut off. In a
    // cell 20 wide, the centre line is at x 10 and the right edge line at x 18.
    const int e = kPenWidth / 2;
    const QLine horizontal(0, cy, w, cy);
    switch (type) {
    case 0: return {QLine(cx, cy, w, cy), QLine(cx, 0, cx, cy)};
    case 1: return {QLine(cx, cy, w, cy), QLine(cx, cy, cx, h)};
    case 2: return {horizontal, QLine(cx, 0, cx, cy)};
    case 3: return {horizontal, QLine(cx, cy, cx, h)};
    case 4: return {QLine(0, cy, cx, cy), QLine(cx, 0, cx, cy)};
    case 5: return {QLine(0, cy, cx, cy), QLine(cx, cy, cx, h)};
    case 6: return {horizontal};
    case 7: return {QLine(cx, 0, cx, cy)};
    case 8: return {QLine(cx, cy, cx, h)};
    case 9: return {horizontal, QLine(e, 0, e, cy)};
    // The counterpart of 9: the lower half at the left edge, as 12 is of 11.
    case 10: return {horizontal, QLine(e, cy, e, h)};
    case 11: return {horizontal, QLine(w - e, 0, w - e, cy)};
    case 12: return {horizontal, QLine(w - e, cy, w - e, h)};
    case 13: return {QLine(e, 0, e, h)};
    case 14: return {QLine(w - e, 0, w - e, h)};
    case 15: return {QLine(cx, 0, cx, h)};
    case 16: return {QLine(0, cy, cx, cy), QLine(cx, 0, cx, h)};
    case 17: return {QLine(cx, cy, w, cy), QLine(cx, 0, cx, h)};
    case 18: return {horizontal, QLine(cx, 0, cx, h)};
    // Any number outside 0 to 18 yields no lines, so the cell shows only its background.
    default: return {};
    }
}

void GridLineNG::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Paints the background that the style or style sheet gives the widget, before the lines go on
    // top.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QPen pen(QColor(0x87, 0x21, 0x2E));
    pen.setWidth(kPenWidth);
    painter.setPen(pen);
    painter.drawLines(linesFor(m_type, size()));
}
