/*
 * Hosts a CenterTabWidget as the central area and passes system-widget calls straight to it. Docks
 * are tracked in guarded lists. Generic docks are created with an area and a visibility, and
 * resetAllGenericDocks puts them back in their default places. Move and resize events record the
 * latest geometry and emit signals. Two static helpers find the main window through an application
 * property and centre tool windows over it within the screen.
 */
#include "marvomainwindow.h"

#include "centertabwidget.h"
#include "dockwidget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtCore/QtDebug>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QMoveEvent>
#include <QtGui/QResizeEvent>

MarvoMainWindow::MarvoMainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags())
{
    // setCentralWidget makes the window the tab widget's owner.
    m_centerTabs = new CenterTabWidget();
    setCentralWidget(m_centerTabs);
}

MarvoMainWindow::~MarvoMainWindow() = default;

void MarvoMainWindow::createSystemWidget(QWidget* widget, QString widgetName, bool persistent, bool selectWidget)
{
    m_centerTabs->appendCenterWidget(widget, widgetName, persistent, selectWidget);
}

void MarvoMainWindow::removeSystemWidget(QWidget* widget)
{
    m_centerTabs->removeCenterWidget(widget);
}

void MarvoMainWindow::removeAllSystemWidgets()
{
    m_centerTabs->removeAllCenterWidgets();
}

void MarvoMainWindow::createAccessoryWidget(QWidget* /*deviceWidget*/, unsigned char /*deviceId*/,
                                            unsigned short /*deviceType*/)
{
    // A hook for the derived window; the base window makes no accessory docks.
}

void MarvoMainWindow::removeAllAccessoryDocks()
{
    // takeLast empties the list from the newest dock to the oldest. Deletion waits for the event
    // loop, so a dock is not destroyed while one of its own handlers is still running.
    while (!m_accessoryDocks.isEmpty()) {
        QDockWidget* dock = m_accessoryDocks.takeLast();
        if (!dock)
            continue;
        removeDockWidget(dock);
        dock->deleteLater();
    }
}

void MarvoMainWindow::createGenericDockWidget(QWidget* widget, QString title, Qt::DockWidgetArea area, bool visible)
{
    auto* dock = new DockWidget(title, area, visible, this);
    // QMainWindow::saveState and restoreState tell docks apart by object name, so docks that share
    // a title also share a name.
    dock->setObjectName(title);
    dock->setWidget(widget);
    dock->setVisible(visible);
    addDockWidget(area, dock);
    m_genericDocks.append(dock);
}

void MarvoMainWindow::removeAllGenericDocks()
{
    while (!m_genericDocks.isEmpty()) {
        DockWidget* dock = m_genericDocks.takeLast();
        if (!dock)
            continue;
        removeDockWidget(dock);
        dock->deleteLater();
    }
}

void MarvoMainWindow::resetAllGenericDocks()
{
    // All docks are taken out before any is added again, so the second pass places each dock in
    // creation order into its default area.
    for (DockWidget* dock : qAsConst(m_genericDocks)) {
        if (!dock)
            continue;
        dock->setFloating(false);
        removeDockWidget(dock);
    }
    for (DockWidget* dock : qAsConst(m_genericDocks)) {
        if (!dock)
            continue;
        addDockWidget(dock->getDefArea(), dock);
        dock->setVisible(dock->getDefVisible());
        const QSize size = dock->getDefSize();
        qDebug() << "DockWidget::getDefSize" << dock << size;
        // A negative width or height means there is no default size, and then both resizes are
        // skipped. For example, (300, -1) leaves the dock at whatever size addDockWidget gave it.
        if (size.width() >= 0 && size.height() >= 0) {
            resizeDocks({dock}, {size.width()}, Qt::Horizontal);
            resizeDocks({dock}, {size.height()}, Qt::Vertical);
        }
    }
}

void MarvoMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Both move and resize events refresh m_lastGeometry; geometry() excludes the window frame.
    m_lastGeometry = geometry();
    emit sigMainWindowMoved(mapToGlobal(event->oldPos()), geometry().topLeft());
}

void MarvoMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_lastGeometry = geometry();
    emit sigMainWindowResized(geometry());
}

MarvoMainWindow* MarvoMainWindow::applicationWindow()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // An unset property yields an invalid QVariant, which means no main window is registered.
    const QVariant property = app->property("APPLICATIONWINDOWPTR");
    if (!property.isValid())
        return nullptr;
    QObject* object = nullptr;
    // The property may hold a plain QObject* or a MarvoMainWindow*. The type flags pick the
    // matching conversion, and qobject_cast returns null for any other object.
    if (QMetaType::typeFlags(property.userType()) & QMetaType::PointerToQObject)
        object = property.value<QObject*>();
    else
        object = property.value<MarvoMainWindow*>();
    return qobject_cast<MarvoMainWindow*>(object);
}

void MarvoMainWindow::placeOverApplicationWindow(QWidget* window, const QSize& wanted)
{
    if (!window)
        return;
    const MarvoMainWindow* main = applicationWindow();
    const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    // frameGeometry includes the title bar, so the tool window is centred on the whole visible
    // main window.
    QRect area = main ? main->frameGeometry() : QRect();
    // Never smaller than the window's minimum size hint, then capped at nine tenths of the
    // available screen. For example, wanted 800x600 with hint 900x400 gives 900x600; on a
    // 1920x1040 area the cap is 1728x936, so 900x600 stays.
    QSize size = wanted.expandedTo(window->minimumSizeHint());
    if (screen) {
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
        // Without a main window, the window is centred on the screen's available area.
        if (!area.isValid())
            area = screen->availableGeometry();
    }
    QRect frame(QPoint(), size);
    if (area.isValid())
        frame.moveCenter(area.center());
    if (screen) {
        // Wholly on the screen, even when the main window is partly off it.
        const QRect available = screen->availableGeometry();
        // qMax keeps the upper bound from falling below the lower one, so a frame wider than the
        // screen is pinned to its left edge. For example, left 0, right 1919, width 900 and left
        // -100 give bound 1019 and move the frame to 0.
        frame.moveLeft(qBound(available.left(), frame.left(), qMax(available.left(), available.right() - frame.width())));
        frame.moveTop(qBound(available.top(), frame.top(), qMax(available.top(), available.bottom() - frame.height())));
    }
    window->setGeometry(frame);
}
