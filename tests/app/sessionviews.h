#pragma once

// The product views of a "--simulator" session's main window as a user reaches them: the rows
// of the Device Selector whose device shows a view, picking a view there as a click does, and
// every page of a view the user may open. Header-only, for the tests that walk the session's
// views.

#include "dhdataitem.h"
#include "dhextension.h"
#include "deviceselector.h"
#include "devicestreeview.h"
#include "mainview.h"
#include "mainwindow.h"
#include "stackwidget.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QList>
#include <QPair>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace SessionViews {

// The rows of the Device Selector whose item has an extension, with that item, in the tree's
// order.
inline QList<QPair<QModelIndex, DHDataItem*>> extensionRows(const MainWindow* window)
{
    QList<QPair<QModelIndex, DHDataItem*>> rows;
    auto* selector = window->findChild<DeviceSelector*>();
    if (!selector)
        return rows;
    QAbstractItemModel* model = selector->treeView()->model();
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            pending.append(index);
            auto* item = model->data(index, Qt::UserRole).value<DHDataItem*>();
            if (item && item->extensionGetPri())
                rows.append({index, item});
        }
    }
    return rows;
}

// The rows of the Device Selector whose device shows a view, with that view, in the tree's
// order.
inline QList<QPair<QModelIndex, MainView*>> viewRows(const MainWindow* window)
{
    QList<QPair<QModelIndex, MainView*>> rows;
    for (const auto& row : extensionRows(window)) {
        DHExtension* ext = row.second->extensionGetPri();
        if (!ext->extMainControl)
            continue;
        auto* view = qobject_cast<MainView*>(ext->extMainControl.data());
        if (!view)
            view = ext->extMainControl->findChild<MainView*>();
        if (view)
            rows.append({row.first, view});
    }
    return rows;
}

// The views of the devices in the Device Selector, one of each kind.
inline QList<MainView*> viewsInTree(const MainWindow* window)
{
    QList<MainView*> views;
    QSet<QByteArray> kinds;
    for (const auto& row : viewRows(window)) {
        if (!kinds.contains(row.second->metaObject()->className())) {
            kinds.insert(row.second->metaObject()->className());
            views.append(row.second);
        }
    }
    return views;
}

// Picks the view's device in the Device Selector, as a click does.
inline bool select(const MainWindow* window, MainView* view)
{
    auto* selector = window->findChild<DeviceSelector*>();
    for (const auto& row : viewRows(window)) {
        if (row.second == view) {
            selector->treeView()->selectionModel()->setCurrentIndex(row.first, QItemSelectionModel::SelectCurrent);
            return true;
        }
    }
    return false;
}

// Shows every tab of the view's control page, then every tab row of the control page's own (the
// VU-50's "Main control", "Pulse tuning", ...) with each of its tabs the user may pick, then
// every settings page the user may open, and calls visit with each page's name while it is
// shown. The view is shown and on its control page before and after.
inline void visitPages(MainView* view, const std::function<void(const QString&)>& visit)
{
    QTabBar* tabs = view->controlPageTabBar();
    const int startTab = tabs->currentIndex();
    for (int tab = 0; tab < qMax(1, tabs->count()); ++tab) {
        if (tabs->count() > 0)
            tabs->setCurrentIndex(tab);
        visit(tabs->count() > 0 ? tabs->tabText(tab) : QStringLiteral("control"));
    }
    if (tabs->count() > 0)
        tabs->setCurrentIndex(startTab);
    QWidget* controlPage = view->pageStack()->widgetAt(0);
    QList<QTabWidget*> innerTabs = controlPage ? controlPage->findChildren<QTabWidget*>() : QList<QTabWidget*>();
    // The page may be such a tab row itself.
    if (auto* pageTabs = qobject_cast<QTabWidget*>(controlPage))
        innerTabs.prepend(pageTabs);
    for (QTabWidget* inner : qAsConst(innerTabs)) {
        if (!inner->isVisible())
            continue;
        const int start = inner->currentIndex();
        for (int tab = 0; tab < inner->count(); ++tab) {
            if (!inner->isTabVisible(tab) || !inner->isTabEnabled(tab))
                continue;
            inner->setCurrentIndex(tab);
            visit(inner->tabText(tab));
        }
        inner->setCurrentIndex(start);
    }
    for (int page = 1; page < view->pageStack()->count(); ++page) {
        if (!view->getSettingsPageAccess(page))
            continue;
        view->setControlPage(page);
        visit(QStringLiteral("settings page %1").arg(page));
    }
    view->setControlPage(0);
}

} // namespace SessionViews
