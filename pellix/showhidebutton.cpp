/*
 * A square push button that paints the style's widget background and then a filled triangle.
 * setShowState flips the triangle and repaints only when the state actually changes.
 */
#include "showhidebutton.h"

#include <QtGui/QPainter>
#include <QtGui/QPolygonF>
#include <QtWidgets/QStyleOption>

ShowHideButton::ShowHideButton(QWidget* parent)
    : QPushButton(parent)
{
    setMinimumSize(16, 16);
}

ShowHideButton::~ShowHideButton() = default;

QSize ShowHideButton::sizeHint() const
{
    return QSize(32, 32);
}

int ShowHideButton::heightForWidth(int width) const
{
    // Height equals width, which is what lets triangle use one centre value for both axes.
    return width;
}

void ShowHideButton::setShowState(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    update();
}

QVector<QPointF> ShowHideButton::triangle() const
{
    const double s = width() - 8;
    const double c = width() / 2;
    const double half = s * 0.5;
    // 0.866 is √3/2, so h is half the height of an equilateral triangle of side s. For width 32: s
    // = 24, c = 16, half = 12 and h ≈ 10.4. The shown triangle then runs from (16, 5.6) down to
    // (4, 26.4) and (28, 26.4).
    const double h = 0.5 * s * 0.8660254037844386;
    if (m_shown)
        return {QPointF(c, c - h), QPointF(c + half, c + h), QPointF(c - half, c + h)};
    return {QPointF(c - half, c - h), QPointF(c + half, c - h), QPointF(c, c + h)};
}

void ShowHideButton::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor colour(0xC5, 0xC6, 0xC6);
    painter.setPen(colour);
    painter.setBrush(QBrush(colour, Qt::SolidPattern));
    painter.drawPolygon(QPolygonF(triangle()));
}
