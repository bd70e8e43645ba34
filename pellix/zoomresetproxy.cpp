/*
 * Wraps a widget in a graphics scene and, after each show, sends it a made-up hover-leave so no
 * hover highlight lingers.
 */
#include "zoomresetproxy.h"

#include <QtWidgets/QGraphicsSceneHoverEvent>

ZoomResetProxy::ZoomResetProxy(QGraphicsItem* parent, Qt::WindowFlags flags)
    : QGraphicsProxyWidget(parent, flags)
{
}

void ZoomResetProxy::showEvent(QShowEvent* event)
{
    QGraphicsProxyWidget::showEvent(event);
    QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
    hoverLeaveEvent(&leave);
}
