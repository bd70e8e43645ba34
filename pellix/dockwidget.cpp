/*
 * Keeps a dock's default area and visibility from construction, and takes the size of its first
 * resize as its default size.
 */
#include "dockwidget.h"

#include <QtGui/QResizeEvent>

DockWidget::DockWidget(const QString& title, Qt::DockWidgetArea area, bool visible, QWidget* parent,
                       Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
    , m_defArea(area)
    , m_defVisible(visible)
{
}

DockWidget::DockWidget(Qt::DockWidgetArea area, bool visible, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags)
    , m_defArea(area)
    , m_defVisible(visible)
{
}

void DockWidget::resizeEvent(QResizeEvent* event)
{
    if (!m_sizeRecorded) {
        // Later resizes, whether by the user or the main window, leave the recorded size alone.
        m_sizeRecorded = true;
        m_defSize = event->size();
    }
    QDockWidget::resizeEvent(event);
}
