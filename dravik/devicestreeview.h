#pragma once

#include "dravik_global.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QTreeView>
#include <QVector>

#include <functional>

class QAction;
class DHTreeProxyModel;

// The tree view of every device list. Besides QTreeView it offers a header menu with one check
// action per column (show/hide) and optionally "Autoresize columns", automatic resizing of
// columns to their contents (throttled while values stream in), the header state handed out
// whenever the user changes it and taken back from the caller, context-menu and tool-tip
// requests passed to the model with the cell's column, and persistent cell editors opened for
// device rows inserted under a parent. GUI thread only.
class DRAVIK_EXPORT DevicesTreeView : public QTreeView
{
    Q_OBJECT

public:
    // Changed columns are resized at most once per this interval while values stream in.
    static constexpr qint64 ResizeIntervalMs = 2500;

    DevicesTreeView(bool sortable, bool columnMenu, bool movableColumns, bool autoResizeOption,
                    QWidget* parent = nullptr);
    ~DevicesTreeView() override;

    void setModel(QAbstractItemModel* model) override;
    // As QTreeView's, but a row brought into sight from below is whole: scrolling by pixels it
    // ends on the viewport's last pixel row, not one beyond it; scrolling by rows, rows of
    // mixed heights do not leave it cut at the bottom.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Shows a tree proxy and takes the selection model the proxy shares with its other views;
    // the view's own selection model is deleted.
    void setTreeModel(DHTreeProxyModel* model);

    bool isAutoResize() const { return autoResize; }
    QAction* autoResizeMenuAction() const { return autoResizeAction; }
    QList<QAction*> columnActions() const { return showHideActions; }
    QList<int> pendingResizes() const { return pendingResizeColumns; }

    // The clock of the resize throttle, in milliseconds; tests replace it. Null restores the
    // monotonic clock.
    void setTimeSource(std::function<qint64()> msecs);

signals:
    void sigContextMenuRequest(const QModelIndex& index, QWidget* widget, int column, QPoint globalPos);
    void sigToolTipRequest(const QModelIndex& index, QWidget* widget, int column, QPoint globalPos);
    void sigSettingsChanged(const QByteArray& state);
    void sigAutoResizeChanged(bool enable);

public slots:
    void setSettings(const QByteArray& state);
    void setAutoResize(bool enable);

    void refreshShowHideActions();
    void refreshRowSettings(const QModelIndex& parent, int first, int last);
    void onResizeColumnsToContent(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QVector<int>& roles = QVector<int>());
    void onResizeAllColumnsToContent();
    void onCustomContextMenuRequested(const QPoint& pos);
    void onColumnShowHideContextMenuRequested(const QPoint& pos);
    void onColumnShowHide(bool shown);
    void onSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void onSectionResized(int logicalIndex, int oldSize, int newSize);
    void onSortIndicatorChanged(int logicalIndex, Qt::SortOrder order);

protected:
    bool event(QEvent* event) override;
    void updateGeometries() override;

private:
    // Emits sigToolTipRequest for a tool-tip event over a cell.
    bool toolTipRequest(QEvent* event);
    qint64 nowMs() const;
    void restartResizeClock();
    qint64 msSinceLastResize() const;

    const bool sortable;
    const bool columnMenu;
    const bool movableColumns;
    const bool autoResizeOption;
    bool autoResize;
    qint64 lastResize = 0;
    QElapsedTimer clock;
    std::function<qint64()> timeSource;
    QList<QAction*> showHideActions;
    QAction* autoResizeAction = nullptr;
    QList<int> pendingResizeColumns;
    // Expanding emits its signals from inside the view's own layout pass, which a
    // synchronous resize would re-enter; the full pass runs once, afterwards.
    bool fullResizeQueued = false;
    void queueFullResize();
};
