/*
 * A QTreeView that talks to its model through string-based connections. Each optional connection
 * is made only when the model's meta-object declares the matching signal or slot, so models
 * without them still work. setModel moves every such link from the old model to the new one, then
 * rebuilds one header-menu action per column from a DeviceSelectorModel's column-id lists. Column
 * widths follow content in two ways: a deferred full pass after expand or collapse, and a
 * throttled pass for columns named in dataChanged, timed by a replaceable millisecond clock. User
 * changes to the header are reported as saved header state, and setSettings restores that state
 * only when it differs.
 */
#include "devicestreeview.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "deviceselectormodel.h"
#include "devicestatusmodel.h"
#include "dhstyleditemdelegate.h"
#include "dhtreemodel.h"
#include "dhtreeproxymodel.h"
#include "columnselectormenu.h"
#include "maindata.h"

#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>

namespace {

// Width of the viewport while every column is measured: as wide as a widget may be, which
// keeps every coordinate computed from it inside int.
constexpr int kWideViewportWidth = QWIDGETSIZE_MAX;

// The header text of column c from the first of the device, port and main lists that has a
// non-empty one.
QString columnTitle(const QList<int>& deviceIds, const QList<int>& controllerIds, const QList<int>& mainIds, int c)
{
    QString text;
    if (c < deviceIds.size() && deviceIds.at(c) != 0)
        text = DeviceData::columnHeader(deviceIds.at(c), Qt::DisplayRole).toString();
    if (text.isEmpty() && c < controllerIds.size() && controllerIds.at(c) != 0)
        text = ControllerData::columnHeader(controllerIds.at(c), Qt::DisplayRole).toString();
    if (text.isEmpty() && c < mainIds.size() && mainIds.at(c) != 0)
        text = MainData::columnHeader(mainIds.at(c), Qt::DisplayRole).toString();
    return text;
}

} // namespace

// autoResize starts as the inverse of autoResizeOption: a view without the menu toggle resizes
// from the start, and one with it waits for the user to check the action, which starts unchecked.
DevicesTreeView::DevicesTreeView(bool sortable, bool columnMenu, bool movableColumns, bool autoResizeOption,
                                 QWidget* parent)
    : QTreeView(parent)
    , sortable(sortable)
    , columnMenu(columnMenu)
    , movableColumns(movableColumns)
    , autoResizeOption(autoResizeOption)
    , autoResize(!autoResizeOption)
{
    // The timer has to be running before restartResizeClock reads it at the end of the
    // constructor.
    clock.start();

    setLineWidth(1);
    setMidLineWidth(0);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setContextMenuPolicy(Qt::CustomContextMenu);

    connect(this, &QWidget::customContextMenuRequested, this, &DevicesTreeView::onCustomContextMenuRequested);
    // Expand and collapse both go through the queue, so several of them in one event cycle cost a
    // single full pass.
    connect(this, &QTreeView::expanded, this, &DevicesTreeView::queueFullResize);
    connect(this, &QTreeView::collapsed, this, &DevicesTreeView::queueFullResize);

    setSortingEnabled(sortable);

    // The header menu is hooked up when either of its two possible parts is wanted.
    if (columnMenu || autoResizeOption) {
        header()->setToolTip(tr("Right-click to show/hide columns"));
        header()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header(), &QWidget::customContextMenuRequested, this,
                &DevicesTreeView::onColumnShowHideContextMenuRequested);
    }

    // The action is created even when the option is off, so autoResizeMenuAction never returns
    // null.
    autoResizeAction = new QAction(tr("Autoresize columns"), this);
    autoResizeAction->setCheckable(true);
    autoResizeAction->setChecked(false);
    connect(autoResizeAction, &QAction::triggered, this, &DevicesTreeView::setAutoResize);

    header()->setSectionsMovable(movableColumns);
    // Moves, resizes and sort changes each report the whole header state, not just the single
    // change.
    connect(header(), &QHeaderView::sectionMoved, this, &DevicesTreeView::onSectionMoved);
    connect(header(), &QHeaderView::sectionResized, this, &DevicesTreeView::onSectionResized);
    connect(header(), &QHeaderView::sortIndicatorChanged, this, &DevicesTreeView::onSortIndicatorChanged);

    restartResizeClock();
}

DevicesTreeView::~DevicesTreeView() = default;

// ---- Model ------------------------------------------------------------------------------------

void DevicesTreeView::setModel(QAbstractItemModel* newModel)
{
    QAbstractItemModel* oldModel = model();
    if (oldModel && oldModel != newModel) {
        // Requests and refreshes go to the model shown, never to an earlier one.
        disconnect(oldModel, SIGNAL(dataChanged(QModelIndex,QModelIndex,QVector<int>)), this,
                   SLOT(onResizeColumnsToContent(QModelIndex,QModelIndex,QVector<int>)));
        disconnect(oldModel, SIGNAL(modelReset()), this, SLOT(refreshShowHideActions()));
        disconnect(oldModel, SIGNAL(rowsInserted(QModelIndex,int,int)), this,
                   SLOT(refreshRowSettings(QModelIndex,int,int)));
        // Disconnecting by slot alone removes the sigExpandNode link, whichever signal name it
        // used.
        disconnect(oldModel, nullptr, this, SLOT(expand(QModelIndex)));
        // This drops every link from this view's signals to the old model, which covers the
        // context-menu and tool-tip requests.
        disconnect(this, nullptr, oldModel, nullptr);
    }

    if (newModel) {
        connect(newModel, SIGNAL(dataChanged(QModelIndex,QModelIndex,QVector<int>)), this,
                SLOT(onResizeColumnsToContent(QModelIndex,QModelIndex,QVector<int>)), Qt::UniqueConnection);
        // Optional links are made only when the exact normalized signature is listed, which avoids
        // the runtime warning that connecting to a missing member produces.
        if (newModel->metaObject()->indexOfSignal("sigExpandNode(QModelIndex)") >= 0)
            connect(newModel, SIGNAL(sigExpandNode(QModelIndex)), this, SLOT(expand(QModelIndex)),
                    Qt::UniqueConnection);
        connect(newModel, SIGNAL(modelReset()), this, SLOT(refreshShowHideActions()), Qt::UniqueConnection);
        connect(newModel, SIGNAL(rowsInserted(QModelIndex,int,int)), this,
                SLOT(refreshRowSettings(QModelIndex,int,int)), Qt::UniqueConnection);
        if (newModel->metaObject()->indexOfSlot("slotItemContextMenu(QModelIndex,QWidget*,int,QPoint)") >= 0)
            connect(this, SIGNAL(sigContextMenuRequest(QModelIndex,QWidget*,int,QPoint)), newModel,
                    SLOT(slotItemContextMenu(QModelIndex,QWidget*,int,QPoint)), Qt::UniqueConnection);
        if (newModel->metaObject()->indexOfSlot("slotItemToolTipRequest(QModelIndex,QWidget*,int,QPoint)") >= 0)
            connect(this, SIGNAL(sigToolTipRequest(QModelIndex,QWidget*,int,QPoint)), newModel,
                    SLOT(slotItemToolTipRequest(QModelIndex,QWidget*,int,QPoint)), Qt::UniqueConnection);
    }

    QTreeView::setModel(newModel);

    // Only the two known proxies take setup from their tree model: the status view gets both
    // column headers and delegates, the selector view only delegates.
    if (auto* status = qobject_cast<DeviceStatusModel*>(newModel)) {
        if (DHTreeModel* tree = status->treeModel()) {
            DHTreeModel::updateColumnHeaders(this);
            tree->updateColumnDelegates(this);
        }
    } else if (auto* selector = qobject_cast<DeviceSelectorModel*>(newModel)) {
        if (DHTreeModel* tree = selector->treeModel())
            tree->updateColumnDelegates(this);
    }

    // The actions are rebuilt directly here, because switching models is not a model reset and
    // would not reach the modelReset link.
    refreshShowHideActions();
}

void DevicesTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTreeView::scrollTo(index, hint);
    // Only EnsureVisible is corrected; the other hints place the row at a fixed spot anyway.
    if (hint != EnsureVisible || !index.isValid())
        return;
    const QRect area = viewport()->rect();
    QScrollBar* bar = verticalScrollBar();
    const auto cutBelow = [this, &area](const QModelIndex& index) {
        const QRect row = visualRect(index);
        // A row taller than the viewport can never be whole, so it counts as not cut and causes no
        // extra scrolling.
        return row.isValid() && row.height() <= area.height() && row.bottom() > area.bottom();
    };
    // Scrolling by pixels, one step is enough. With the viewport's bottom at 299 and the row's
    // bottom at 305, the bar moves 6 pixels and the row then ends on 299.
    if (verticalScrollMode() == ScrollPerPixel) {
        // QTreeView scrolls a row that lies below by the distance of its bottom from the
        // viewport's height, which leaves its last pixel row hidden.
        if (cutBelow(index))
            bar->setValue(bar->value() + visualRect(index).bottom() - area.bottom());
        return;
    }
    // Scrolling by rows, QTreeView counts a row in sight while it is within as many rows from
    // the top as fit at the end of the list: where the rows above are taller than those, it
    // stays cut at the bottom. One row further each time until it is whole, short of moving
    // it above the top.
    while (cutBelow(index) && visualRect(index).top() > area.top() && bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
}

// ---- Column actions and header menu -----------------------------------------------------------

void DevicesTreeView::refreshShowHideActions()
{
    // Old actions are disconnected before their deferred deletion, so a late trigger cannot reach
    // onColumnShowHide, which reads the column from the action's position in the list.
    while (!showHideActions.isEmpty()) {
        QAction* action = showHideActions.takeLast();
        action->disconnect();
        action->deleteLater();
    }

    // Only selector models produce actions. For any other model the list stays empty, and the
    // header menu offers at most autoresizing.
    auto* selector = qobject_cast<DeviceSelectorModel*>(model());
    if (!selector)
        return;
    const QList<int> mainIds = selector->getMainColumnIds();
    const QList<int> controllerIds = selector->getControllerColumnIds();
    const QList<int> deviceIds = selector->getDeviceColumnIds();
    // There is one action per column of the longest list. For example, 2 main, 4 port and 6 device
    // ids give 6 actions.
    const int n = qMax(mainIds.size(), qMax(controllerIds.size(), deviceIds.size()));
    for (int c = 0; c < n; ++c) {
        auto* action = new QAction(QString(), this);
        const QString text = columnTitle(deviceIds, controllerIds, mainIds, c);
        // A column without a title still gets an empty, uncheckable action, so that list positions
        // keep matching column numbers.
        if (!text.isEmpty()) {
            action->setText(text);
            // Column 0 carries the tree and is never hidden.
            if (c != 0) {
                action->setCheckable(true);
                action->setChecked(!isColumnHidden(c));
            }
        }
        connect(action, &QAction::triggered, this, &DevicesTreeView::onColumnShowHide);
        showHideActions.append(action);
    }
}

void DevicesTreeView::onColumnShowHideContextMenuRequested(const QPoint& pos)
{
    // Without column actions, the menu opens only for the autoresize option. With them, it opens
    // when either of the two parts is enabled.
    if (showHideActions.isEmpty()) {
        if (!autoResizeOption)
            return;
    } else if (!columnMenu && !autoResizeOption) {
        return;
    }

    ColumnSelectorMenu menu(header());
    if (columnMenu) {
        // Check states are refreshed from the view first, because restored header state can hide
        // columns without going through the menu.
        for (int c = 0; c < showHideActions.size(); ++c)
            showHideActions.at(c)->setChecked(!isColumnHidden(c));
        for (QAction* action : qAsConst(showHideActions))
            menu.addAction(action);
    }
    if (autoResizeOption) {
        // The separator is added only between column actions and the autoresize entry.
        if (!menu.actions().isEmpty())
            menu.addSeparator();
        menu.addAction(autoResizeAction);
    }
    if (!menu.actions().isEmpty())
        menu.exec(header()->mapToGlobal(pos));
}

void DevicesTreeView::onColumnShowHide(bool shown)
{
    // The column is the sending action's position in the list. An unknown sender gives -1 and the
    // tree column gives 0, and both leave every column unchanged.
    const int column = showHideActions.indexOf(qobject_cast<QAction*>(sender()));
    if (column > 0)
        setColumnHidden(column, !shown);
    // The state is reported even when nothing changed.
    emit sigSettingsChanged(header()->saveState());
}

// ---- Header state -----------------------------------------------------------------------------

void DevicesTreeView::setSettings(const QByteArray& state)
{
    // An identical state is not restored, so handing back the state this view just reported does
    // nothing.
    if (state != header()->saveState())
        header()->restoreState(state);
}

void DevicesTreeView::setAutoResize(bool enable)
{
    // An unchanged value emits nothing, so a listener that calls back with the same value stops
    // here.
    if (enable == autoResize)
        return;
    autoResize = enable;
    autoResizeAction->setChecked(enable);
    emit sigAutoResizeChanged(enable);
}

void DevicesTreeView::onSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    Q_UNUSED(logicalIndex) Q_UNUSED(oldVisualIndex) Q_UNUSED(newVisualIndex)
    emit sigSettingsChanged(header()->saveState());
}

void DevicesTreeView::onSectionResized(int logicalIndex, int oldSize, int newSize)
{
    Q_UNUSED(logicalIndex) Q_UNUSED(oldSize) Q_UNUSED(newSize)
    // Widths set by automatic resizing are not the user's settings.
    if (!autoResize)
        emit sigSettingsChanged(header()->saveState());
}

void DevicesTreeView::onSortIndicatorChanged(int logicalIndex, Qt::SortOrder order)
{
    Q_UNUSED(logicalIndex) Q_UNUSED(order)
    emit sigSettingsChanged(header()->saveState());
}

// ---- Resizing ---------------------------------------------------------------------------------

void DevicesTreeView::setTimeSource(std::function<qint64()> msecs)
{
    // The clock restarts on the new source, so an interval is never measured across two time
    // bases.
    timeSource = std::move(msecs);
    restartResizeClock();
}

qint64 DevicesTreeView::nowMs() const
{
    // A null function falls back to the timer started in the constructor.
    return timeSource ? timeSource() : clock.elapsed();
}

void DevicesTreeView::restartResizeClock()
{
    lastResize = nowMs();
}

qint64 DevicesTreeView::msSinceLastResize() const
{
    return nowMs() - lastResize;
}

void DevicesTreeView::queueFullResize()
{
    // The flag merges requests. The first request queues the call, and later ones in the same
    // cycle find the flag set. It is cleared before the pass runs, so a later expansion can queue
    // a new one.
    if (fullResizeQueued)
        return;
    fullResizeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            fullResizeQueued = false;
            onResizeAllColumnsToContent();
        },
        Qt::QueuedConnection);
}

void DevicesTreeView::onResizeAllColumnsToContent()
{
    if (autoResize && model()) {
        // Hidden during the pass, so that it causes no intermediate repaints.
        const bool wasShown = !isHidden();
        if (wasShown)
            hide();
        const QRect saved = viewport()->geometry();
        QRect wide = saved;
        wide.setWidth(kWideViewportWidth);
        viewport()->setGeometry(wide);
        const int columns = model()->columnCount();
        for (int c = 0; c < columns; ++c)
            resizeColumnToContents(c);
        viewport()->setGeometry(saved);
        if (wasShown)
            show();
    }
    // The clock restarts even when nothing was resized, so after any full pass the throttled path
    // waits a whole interval.
    restartResizeClock();
}

void DevicesTreeView::onResizeColumnsToContent(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                               const QVector<int>& roles)
{
    Q_UNUSED(roles)
    if (!autoResize)
        return;
    // Columns collect across calls without duplicates. For example, changes in columns 2 to 3 and
    // then 3 to 5 queue 2, 3, 4 and 5.
    if (topLeft.isValid() && bottomRight.isValid()) {
        for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
            if (!pendingResizeColumns.contains(c))
                pendingResizeColumns.append(c);
        }
    }
    // Only when more than 2500 ms have passed are the queued columns resized and the list cleared.
    // With the last pass at 0 ms, a change at 1000 ms only queues its columns, and one at 2600 ms
    // resizes all of them. No timer flushes the list: queued columns wait for a later dataChanged.
    if (msSinceLastResize() > ResizeIntervalMs) {
        for (int c : qAsConst(pendingResizeColumns))
            resizeColumnToContents(c);
        pendingResizeColumns.clear();
        restartResizeClock();
    }
}

// ---- Requests and editors ---------------------------------------------------------------------

void DevicesTreeView::onCustomContextMenuRequested(const QPoint& pos)
{
    // A click on empty space below the rows gives an invalid index and emits nothing.
    const QModelIndex index = indexAt(pos);
    const int column = columnAt(pos.x());
    if (index.isValid() && model())
        // pos is a viewport position.
        emit sigContextMenuRequest(index, this, column, viewport()->mapToGlobal(pos));
}

bool DevicesTreeView::toolTipRequest(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !model())
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    // The global position is mapped into the viewport, the space that indexAt and columnAt work
    // in.
    const QPoint pos = viewport()->mapFromGlobal(help->globalPos());
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    emit sigToolTipRequest(index, this, columnAt(pos.x()), help->globalPos());
    // The result is ignored by event(), so QTreeView still handles the tool-tip event after the
    // request is emitted.
    return true;
}

bool DevicesTreeView::event(QEvent* event)
{
    // A tool tip reaches the view when the cell under the mouse has no text of its own.
    toolTipRequest(event);
    return QTreeView::event(event);
}

void DevicesTreeView::updateGeometries()
{
    QTreeView::updateGeometries();
}

void DevicesTreeView::refreshRowSettings(const QModelIndex& parent, int first, int last)
{
    QAbstractItemModel* m = model();
    // Top-level inserts and empty ranges are ignored; only rows under a parent get editors.
    if (!m || !parent.isValid() || first > last)
        return;
    const int columns = m->columnCount();
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex cell = m->index(r, c, parent);
            // An editor opens only where the cell's delegate is a DHStyledItemDelegate that asks
            // for a persistent one. For example, 2 inserted rows with 5 columns check 10 cells.
            auto* delegate = qobject_cast<DHStyledItemDelegate*>(itemDelegate(cell));
            if (delegate && delegate->hasPersistentEditor())
                openPersistentEditor(cell);
        }
    }
}

void DevicesTreeView::setTreeModel(DHTreeProxyModel* model)
{
    // setModel runs first, because QAbstractItemView::setModel installs a fresh selection model,
    // which would replace the shared one if it came afterwards. model must not be null, since its
    // itemSelectionModel is read.
    setModel(model);
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(model->itemSelectionModel);
    // The view's previous selection model is deleted only when it is not the shared one, so
    // setting the same proxy twice keeps it.
    if (own && own != model->itemSelectionModel)
        own->deleteLater();
}
