#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QMainWindow>

class CenterTabWidget;
class DockWidget;
class QDockWidget;

// Base of the application's main window: the central tab area with its Welcome tab and the
// system widgets, the generic and accessory docks, and signals for its own moves and resizes.
class PELLIX_EXPORT MarvoMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MarvoMainWindow(QWidget* parent = nullptr);
    ~MarvoMainWindow() override;

    CenterTabWidget* centerTabWidget() const { return m_centerTabs; }
    QRect lastGeometry() const { return m_lastGeometry; }

    // The application's main window, as the application property "APPLICATIONWINDOWPTR" names
    // it; null when there is none.
    static MarvoMainWindow* applicationWindow();
    // Gives a tool window that has no saved place of its own its first place: the size wanted,
    // at most nine tenths of the screen, centred over the application's main window (over the
    // screen when there is none).
    static void placeOverApplicationWindow(QWidget* window, const QSize& wanted);

signals:
    void sigMainWindowMoved(QPoint oldGlobalPos, QPoint newGlobalPos);
    void sigMainWindowResized(QRect globalRect);

public slots:
    void createSystemWidget(QWidget* widget, QString widgetName, bool persistent, bool selectWidget);
    void removeSystemWidget(QWidget* widget);
    void removeAllSystemWidgets();
    void createAccessoryWidget(QWidget* deviceWidget, unsigned char deviceId, unsigned short deviceType);
    void removeAllAccessoryDocks();
    void createGenericDockWidget(QWidget* widget, QString title, Qt::DockWidgetArea area, bool visible);
    void removeAllGenericDocks();
    void resetAllGenericDocks();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Docks of the three kinds, in creation order; the derived window lists them in its menus.
    // Guarded, because the derived window may delete a dock of its own; a dead entry is skipped.
    QList<QPointer<DockWidget>> m_genericDocks;
    QList<QPointer<QDockWidget>> m_accessoryDocks;
    QList<QPointer<QDockWidget>> m_furtherDocks;

private:
    CenterTabWidget* m_centerTabs = nullptr;
    QRect m_lastGeometry;
};
