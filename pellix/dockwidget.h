#pragma once

#include "pellix_global.h"

#include <QtCore/QSize>
#include <QtWidgets/QDockWidget>

// A dock that remembers where it belongs by default (area, visibility and the size of its first
// layout), so that the main window can put it back there.
class PELLIX_EXPORT DockWidget : public QDockWidget
{
    Q_OBJECT

public:
    DockWidget(const QString& title, Qt::DockWidgetArea area, bool visible, QWidget* parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
    DockWidget(Qt::DockWidgetArea area, bool visible, QWidget* parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());

    Qt::DockWidgetArea getDefArea() const { return m_defArea; }
    bool getDefVisible() const { return m_defVisible; }
    QSize getDefSize() const { return m_defSize; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Qt::DockWidgetArea m_defArea;
    bool m_defVisible;
    QSize m_defSize;
    bool m_sizeRecorded = false;
};
