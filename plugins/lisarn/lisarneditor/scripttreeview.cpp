/*
 * A tree view that fits its columns to their contents. It does a full fit on request or when a
 * node expands. Model change notifications add the changed columns to a queue, and the queued
 * columns are fitted only once the interval has passed since the last throttled fit.
 */
#include "scripttreeview.h"

#include <QDebug>

ScriptTreeView::ScriptTreeView(QWidget* parent)
    : QTreeView(parent)
{
    connect(this, SIGNAL(expanded(QModelIndex)), this, SLOT(onExpanded(QModelIndex)));
    connect(this, SIGNAL(collapsed(QModelIndex)), this, SLOT(onCollapsed(QModelIndex)));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The timer starts here, so no throttled fit happens in the first 2500 ms after construction.
    m_resizeTimer.start();
}

void ScriptTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
}

void ScriptTreeView::resizeColumnsToContents()
{
    if (!model())
        return;
    QList<int> columns;
    for (int column = 0; column < model()->columnCount(); ++column) {
        resizeColumnToContents(column);
        columns.append(column);
    }
    emit columnsFitted(columns);
}

void ScriptTreeView::onResizeColumnsToContent(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                              const QVector<int>& roles)
{
    Q_UNUSED(roles)
    qDebug() << "onResizeColumnsToContent";
    // With auto-resize off, changed columns are not even queued.
    if (!m_autoResize)
        return;
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
        if (!m_pendingColumns.contains(column))
            m_pendingColumns.append(column);
    }
    // A call inside the interval only queues its columns, and they are fitted by the next call
    // that comes after the interval. Example: column 2 changes at 1000 ms and column 1 at 3000 ms,
    // so the second call fits columns 2 and 1.
    if (m_resizeTimer.elapsed() > ResizeInterval) {
        const QList<int> fitted = m_pendingColumns;
        for (int column : fitted)
            resizeColumnToContents(column);
        m_pendingColumns.clear();
        m_resizeTimer.restart();
        emit columnsFitted(fitted);
    }
}

void ScriptTreeView::onResizeAllColumnsToContent()
{
    if (m_autoResize && m_resizeTimer.elapsed() > ResizeInterval) {
        resizeColumnsToContents();
        m_resizeTimer.restart();
    }
}

void ScriptTreeView::onExpanded(const QModelIndex& index)
{
    qDebug() << "onExpanded" << index;
    if (!index.isValid() || !model())
        return;
    QList<int> columns;
    // This uses the column count under the expanded index, and it neither checks nor restarts the
    // throttle timer.
    for (int column = 0; column < model()->columnCount(index); ++column) {
        resizeColumnToContents(column);
        columns.append(column);
    }
    emit columnsFitted(columns);
}

void ScriptTreeView::onCollapsed(const QModelIndex& index)
{
    Q_UNUSED(index)
}
