#include "devicestatusmodel.h"

#include "devicehandlerdata.h"
#include "dhdataitem.h"
#include "dhtreemodel.h"

#include <QItemSelectionModel>

DeviceStatusModel::DeviceStatusModel(DeviceHandlerData* handler, QObject* parent)
    : QSortFilterProxyModel(parent)
    , itemSelectionModel(nullptr)
    , handler(handler)
{
    auto* source = new DHTreeModel(handler, StatusChain, this);
    setSourceModel(source);
    itemSelectionModel = new QItemSelectionModel(this, this);

    connect(itemSelectionModel, &QItemSelectionModel::currentRowChanged, this,
            &DeviceStatusModel::slotCurrentRowChanged);
    connect(this, &DeviceStatusModel::sigCurrentRowChanged, handler,
            &DeviceHandlerData::slotDeviceStatusCurrentRowChanged);
    connect(handler, &DeviceHandlerData::sigSetStatusCurrentRowItem, this, &DeviceStatusModel::slotSetCurrentRowItem);
    connect(source, &DHTreeModel::sigExpandNode, this, &DeviceStatusModel::slotExpandNode);
    connect(source, &DHTreeModel::sigInvalidateFilter, this, &DeviceStatusModel::invalidate);
    connect(this, &DeviceStatusModel::sigItemContextMenu, source, &DHTreeModel::slotItemContextMenu);
    connect(this, &DeviceStatusModel::sigItemToolTipRequest, source, &DHTreeModel::slotItemToolTipRequest);
}

DeviceStatusModel::~DeviceStatusModel() = default;

DHTreeModel* DeviceStatusModel::treeModel() const
{
    return qobject_cast<DHTreeModel*>(sourceModel());
}

DHDataItem* DeviceStatusModel::sourceRowItem(int sourceRow, const QModelIndex& sourceParent) const
{
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return nullptr;
    return source->index(sourceRow, 0, sourceParent).data(Qt::UserRole).value<DHDataItem*>();
}

QModelIndex DeviceStatusModel::indexForItem(DHDataItem* item, int column) const
{
    DHTreeModel* source = treeModel();
    if (!source)
        return QModelIndex();
    return mapFromSource(source->indexForItem(item, column));
}

void DeviceStatusModel::setColumnIds(const QList<int>& main, const QList<int>& controller, const QList<int>& device)
{
    if (DHTreeModel* source = treeModel())
        source->setColumnIds(main, controller, device);
}

QList<int> DeviceStatusModel::getMainColumnIds() const
{
    DHTreeModel* source = treeModel();
    return source ? source->getMainColumnIds() : QList<int>();
}

QList<int> DeviceStatusModel::getControllerColumnIds() const
{
    DHTreeModel* source = treeModel();
    return source ? source->getControllerColumnIds() : QList<int>();
}

QList<int> DeviceStatusModel::getDeviceColumnIds() const
{
    DHTreeModel* source = treeModel();
    return source ? source->getDeviceColumnIds() : QList<int>();
}

void DeviceStatusModel::slotCurrentRowChanged(QModelIndex current, QModelIndex previous)
{
    Q_UNUSED(previous)
    if (!current.isValid())
        return;
    DHDataItem* item = mapToSource(current).data(Qt::UserRole).value<DHDataItem*>();
    if (item)
        emit sigCurrentRowChanged(item);
}

void DeviceStatusModel::slotSetCurrentRowItem(DHDataItem* dataItem)
{
    itemSelectionModel->setCurrentIndex(indexForItem(dataItem, 0),
                                        QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
}

void DeviceStatusModel::slotItemContextMenu(QModelIndex index, QWidget* widget, int column, QPoint globalPos)
{
    if (index.isValid() && index.model() == this)
        emit sigItemContextMenu(mapToSource(index), widget, column, globalPos);
}

void DeviceStatusModel::slotItemToolTipRequest(QModelIndex index, QWidget* widget, int column, QPoint globalPos)
{
    if (index.isValid() && index.model() == this)
        emit sigItemToolTipRequest(mapToSource(index), widget, column, globalPos);
}

void DeviceStatusModel::slotExpandNode(QModelIndex nodeIndex)
{
    if (nodeIndex.isValid() && nodeIndex.model() == sourceModel())
        emit sigExpandNode(mapFromSource(nodeIndex));
}
