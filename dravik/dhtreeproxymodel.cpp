/*
 * Wraps a tree model it creates over one chain and passes indexes between the views and that
 * model: requests from views go down as source indexes, and expand requests come back up as proxy
 * indexes. The selection model, created once the source is set, turns current-row changes into
 * tree items, and slotSetCurrentRowItem moves the current row onto a given item.
 */
#include "dhtreeproxymodel.h"

#include "devicehandlerdata.h"
#include "dhtreemodel.h"

#include <QItemSelectionModel>

DHTreeProxyModel::DHTreeProxyModel(DeviceHandlerData* handler, tChains chain, QObject* parent)
    : QSortFilterProxyModel(parent)
    , itemSelectionModel(nullptr)
    , handler(handler)
{
    auto* source = new DHTreeModel(handler, chain, this);
    setSourceModel(source);
    itemSelectionModel = new QItemSelectionModel(this, this);

    connect(itemSelectionModel, &QItemSelectionModel::currentRowChanged, this,
            &DHTreeProxyModel::slotCurrentRowChanged);
    connect(source, &DHTreeModel::sigExpandNode, this, &DHTreeProxyModel::slotExpandNode);
    connect(source, &DHTreeModel::sigInvalidateFilter, this, &DHTreeProxyModel::invalidate);
    connect(this, &DHTreeProxyModel::sigItemContextMenu, source, &DHTreeModel::slotItemContextMenu);
    connect(this, &DHTreeProxyModel::sigItemToolTipRequest, source, &DHTreeModel::slotItemToolTipRequest);
}

DHTreeProxyModel::~DHTreeProxyModel() = default;

DHTreeModel* DHTreeProxyModel::treeModel() const
{
    return qobject_cast<DHTreeModel*>(sourceModel());
}

DHDataItem* DHTreeProxyModel::sourceRowItem(int sourceRow, const QModelIndex& sourceParent) const
{
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return nullptr;
    // The Qt::UserRole data holds the item pointer, which is null when the row's item is gone.
    return source->index(sourceRow, 0, sourceParent).data(Qt::UserRole).value<DHDataItem*>();
}

QModelIndex DHTreeProxyModel::indexForItem(DHDataItem* item, int column) const
{
    DHTreeModel* source = treeModel();
    if (!source)
        return QModelIndex();
    // An item that is filtered out or gone gives an invalid index.
    return mapFromSource(source->indexForItem(item, column));
}

void DHTreeProxyModel::setColumnIds(const QList<int>& main, const QList<int>& controller, const QList<int>& device)
{
    if (DHTreeModel* source = treeModel())
        source->setColumnIds(main, controller, device);
}

QList<int> DHTreeProxyModel::getMainColumnIds() const
{
    DHTreeModel* source = treeModel();
    return source ? source->getMainColumnIds() : QList<int>();
}

QList<int> DHTreeProxyModel::getControllerColumnIds() const
{
    DHTreeModel* source = treeModel();
    return source ? source->getControllerColumnIds() : QList<int>();
}

QList<int> DHTreeProxyModel::getDeviceColumnIds() const
{
    DHTreeModel* source = treeModel();
    return source ? source->getDeviceColumnIds() : QList<int>();
}

void DHTreeProxyModel::slotCurrentRowChanged(QModelIndex current, QModelIndex previous)
{
    Q_UNUSED(previous)
    if (!current.isValid())
        return;
    // Rows whose item is gone report nothing.
    DHDataItem* item = mapToSource(current).data(Qt::UserRole).value<DHDataItem*>();
    if (item)
        emit sigCurrentRowChanged(item);
}

void DHTreeProxyModel::slotSetCurrentRowItem(DHDataItem* dataItem)
{
    // An item that is filtered out or gone maps to the invalid index here.
    itemSelectionModel->setCurrentIndex(indexForItem(dataItem, 0),
                                        QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
}

void DHTreeProxyModel::slotItemContextMenu(QModelIndex index, QWidget* widget, int column, QPoint globalPos)
{
    // Only this proxy's own indexes can be mapped to the source; any other index is dropped.
    if (index.isValid() && index.model() == this)
        emit sigItemContextMenu(mapToSource(index), widget, column, globalPos);
}

void DHTreeProxyModel::slotItemToolTipRequest(QModelIndex index, QWidget* widget, int column, QPoint globalPos)
{
    if (index.isValid() && index.model() == this)
        emit sigItemToolTipRequest(mapToSource(index), widget, column, globalPos);
}

void DHTreeProxyModel::slotExpandNode(QModelIndex nodeIndex)
{
    // An index of another model is ignored; a node that is filtered out maps to an invalid index,
    // which is still emitted.
    if (nodeIndex.isValid() && nodeIndex.model() == sourceModel())
        emit sigExpandNode(mapFromSource(nodeIndex));
}
