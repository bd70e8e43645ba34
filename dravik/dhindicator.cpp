/*
 * Implements the lamp. The setters store a new look only when it differs and then call changed,
 * which repaints the widget and, while bound, names the bound cell so the tree views redraw it.
 * The blink timer flips the phase each period. shownColor picks grey when the widget is disabled,
 * the blink colour in the on phase, and the steady colour otherwise. delegatePainter draws for
 * both the widget's own paintEvent and the views' delegate.
 */
#include "dhindicator.h"

#include "dhdataitem.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

namespace {

// Registers the guarded-pointer type under its written name during static initialisation, before
// any cell value of that type is built.
const int kIndicatorMetaTypes = [] {
    qRegisterMetaType<QPointer<DHIndicator>>("QPointer<DHIndicator>");
    return 0;
}();

} // namespace

DHIndicator::DHIndicator(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    color = Grey;
    blinkOn = false;
    // Fixes both width and height; with the Fixed policy above, the lamp neither grows nor shrinks
    // in a layout.
    setSize(20);
    form = Circle;
    boundItem = nullptr;
    boundColumnId = 0;
    connect(&blinkTimer, &QTimer::timeout, this, &DHIndicator::toggleBlink);
}

DHIndicator::~DHIndicator() = default;

void DHIndicator::setSize(int size)
{
    setSize(size, size);
}

void DHIndicator::setSize(int width, int height)
{
    setFixedSize(width, height);
}

bool DHIndicator::isBound() const
{
    // QPointer turns null once the bound item is destroyed, so a binding to a deleted item reads
    // as unbound.
    return !boundItem.isNull();
}

void DHIndicator::changed()
{
    update();
    // An unbound lamp only repaints itself; nothing reaches the tree views.
    if (boundItem)
        emit sigExtColumnDataChanged(boundItem.data(), boundColumnId);
}

void DHIndicator::setColor(DHIndicator::Color newColor)
{
    if (color == newColor)
        return;
    color = newColor;
    changed();
}

void DHIndicator::setForm(DHIndicator::Form newForm)
{
    if (form == newForm)
        return;
    form = newForm;
    changed();
}

void DHIndicator::setBlink(bool on, int intervalMs, DHIndicator::Color newBlinkColor)
{
    // With the blink state unchanged the test is against the lamp's colour, so a steady lamp
    // of another colour counts as changed.
    const bool isChange = (blinkOn != on) || (color != newBlinkColor);
    blinkColor = newBlinkColor;
    blinkOn = on;
    // Example with on and 500 ms: the blink colour shows at once, the steady colour after 500 ms,
    // and the blink colour again after 1000 ms.
    blinkPhase = on;
    blinkTimer.setInterval(intervalMs);
    if (on)
        blinkTimer.start();
    else
        blinkTimer.stop();
    if (isChange)
        changed();
}

void DHIndicator::toggleBlink()
{
    blinkPhase = !blinkPhase;
    changed();
}

void DHIndicator::delegateSetup(DHDataItem* item, int columnId)
{
    boundItem = item;
    boundColumnId = columnId;
}

QColor DHIndicator::shownColor() const
{
    QColor shown;
    if (!isEnabled())
        shown.setRgba(Grey);
    else if (blinkOn && blinkPhase)
        shown.setRgba(blinkColor);
    else
        shown.setRgba(color);
    return shown;
}

void DHIndicator::delegatePainter(QPainter* painter, QRectF rect, QSize size) const
{
    if (!painter)
        return;
    const QColor shown = shownColor();
    painter->save();
    painter->setPen(QPen(shown, 1, Qt::SolidLine));
    painter->setBrush(QBrush(shown, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, true);

    QRectF box = rect;
    // Example: a 100x20 rect with size 16x16 gives a 16x16 box centred at (50,10), its top-left at
    // (42,2).
    if (size.isValid()) {
        box = QRectF(QPointF(0, 0), QSizeF(size));
        box.moveCenter(rect.center());
    }

    if (form == Circle) {
        // The diameter is the shorter side less 2, leaving a pixel on each side for the 1-pixel
        // pen; a 16x16 box gives 14, and a box 2 pixels or smaller draws nothing.
        const int d = qMin(int(box.height()), int(box.width())) - 2;
        if (d > 0) {
            QRectF circle(0, 0, d, d);
            circle.moveCenter(box.center());
            painter->drawEllipse(circle);
        }
    } else {
        const int w = int(box.width());
        // Truncation: a 15-wide box gives 7, so the apex sits half a pixel left of centre.
        const int halfW = int(box.width() / 2);
        const int h = int(box.height());
        const QPointF origin = box.topLeft();
        // The points are built relative to (0,0) and moved to the box's top-left afterwards.
        QPolygonF triangle;
        if (form == TriangleUp)
            triangle << QPointF(0, h) << QPointF(halfW, 0) << QPointF(w, h);
        else
            triangle << QPointF(0, 0) << QPointF(w, 0) << QPointF(halfW, h);
        triangle.translate(origin);
        // Triangles drop the outline pen and fill the box exactly; circles keep it.
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(triangle);
    }
    painter->restore();
}

QSize DHIndicator::delegateSizeHint() const
{
    // Matches the 16x16 box the indicator delegate passes.
    return QSize(16, 16);
}

void DHIndicator::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // QSize(-1,-1) is invalid, so the lamp uses the handed-in rect itself as its box.
    delegatePainter(&painter, QRectF(event->rect()), QSize(-1, -1));
}
