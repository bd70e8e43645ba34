/*
 * Draws a widget's style-sheet background with the widget's own style, state and palette; it is
 * meant to be called from paintEvent.
 */
#include "rowpainting.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

void paintStyledBackground(QWidget* widget)
{
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}
