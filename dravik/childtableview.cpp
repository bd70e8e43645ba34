/*
 * A table view that selects one whole row at a time and turns right-clicks and tool-tip events
 * over a valid cell into signals. Each signal carries the model index, the column and a global
 * screen position, so the owner builds the menu or tip. When wired to a model and a selection
 * model, it also resizes changed columns and selects the row of a new current index.
 */
#include "childtableview.h"

#include <QHelpEvent>

ChildTableView::ChildTableView(QWidget* parent)
    : QTableView(parent)
{
    setLineWidth(1);
    setMidLineWidth(0);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ChildTableView::onCustomContextMenuRequested);
}

ChildTableView::~ChildTableView() = default;

void ChildTableView::onCustomContextMenuRequested(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    if (index.isValid() && model())
        // pos is a viewport position.
        emit sigContextMenuRequest(index, columnAt(pos.x()), viewport()->mapToGlobal(pos));
}

bool ChildTableView::toolTipRequest(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !model())
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    // The help event gives a global position, so it is mapped into viewport coordinates, which
    // indexAt and columnAt expect.
    const QPoint pos = viewport()->mapFromGlobal(help->globalPos());
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    emit sigToolTipRequest(index, columnAt(pos.x()), help->globalPos());
    return true;
}

bool ChildTableView::event(QEvent* event)
{
    // A tool tip reaches the view when the cell under the mouse has no text of its own.
    toolTipRequest(event);
    // The base handler still runs for every event, tool tips included, whatever toolTipRequest
    // returned.
    return QTableView::event(event);
}

void ChildTableView::onDataChanged(QModelIndex topLeft, QModelIndex bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // Rows are not looked at; a change covering columns 2 to 4 resizes 2, 3 and 4.
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c)
        resizeColumnToContents(c);
}

void ChildTableView::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    Q_UNUSED(previous)
    if (current.isValid())
        selectRow(current.row());
}
