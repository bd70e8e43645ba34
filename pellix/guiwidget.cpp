/*
 * Wraps a widget around a GUIOverlay child and forwards the message setters to that overlay. It
 * emits visibilityStateChanged after each show and hide event has been handled.
 */
#include "guiwidget.h"

#include "guioverlay.h"

GUIWidget::GUIWidget(QWidget* parent)
    : QWidget(parent)
    , m_overlay(new GUIOverlay(this))
{
}

void GUIWidget::setDisabledMessage(QString message)
{
    m_overlay->setDisabledMessage(message);
}

void GUIWidget::setOverlayMessage(QString message)
{
    m_overlay->setOverlayMessage(message);
}

void GUIWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit visibilityStateChanged(true);
}

void GUIWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit visibilityStateChanged(false);
}
