/*
 * Gives a plain widget its style-sheet background by drawing the style's PE_Widget primitive in
 * paintEvent.
 */
#include "qwidgetng.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

QWidgetNG::QWidgetNG(QWidget* parent)
    : QWidget(parent)
{
}

QWidgetNG::~QWidgetNG() = default;

void QWidgetNG::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
