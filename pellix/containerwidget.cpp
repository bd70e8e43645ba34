/*
 * Lets a plain widget show a style-sheet background chosen by its widget-color property.
 */
#include "containerwidget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

ContainerWidget::ContainerWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void ContainerWidget::setDarkBackground(bool dark)
{
    setProperty("widget-color", dark ? QStringLiteral("light-grey") : QStringLiteral("white"));
}

void ContainerWidget::paintEvent(QPaintEvent* /*event*/)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A bare QWidget subclass draws no style-sheet background by itself; drawing PE_Widget here is
    // what paints it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
