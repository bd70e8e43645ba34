#include "deviceselectormodel.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhdataitem.h"
#include "dhtreemodel.h"

#include <QItemSelectionModel>

DeviceSelectorModel::DeviceSelectorModel(DeviceHandlerData* handler, quint8 addressMin, quint8 addressMax,
                                         QObject* parent)
    : QSortFilterProxyModel(parent)
    , itemSelectionModel(nullptr)
    , handler(handler)
    , addressMin(addressMin)
    , addressMax(addressMax)
{
    auto* source = new DHTreeModel(handler, SelectorChain, this);
    setSourceModel(source);
    itemSelectionModel = new QItemSelectionModel(this, this);

    connect(itemSelectionModel, &QItemSelectionModel::currentRowChanged, this,
            &DeviceSelectorModel::slotCurrentRowChanged);
    connect(this, &DeviceSelectorModel::sigCurrentRowChanged, handler,
            &DeviceHandlerData::slotDeviceSelectorCurrentRowChanged);
    connect(handler, &DeviceHandlerData::sigSetSelectorCurrentRowItem, this,
            &DeviceSelectorModel::slotSetCurrentRowItem);
    connect(source, &DHTreeModel::sigExpandNode, this, &DeviceSelectorModel::slotExpandNode);
    connect(source, &DHTreeModel::sigInvalidateFilter, this, &DeviceSelectorModel::invalidate);
    connect(this, &DeviceSelectorModel::sigItemContextMenu, source, &DHTreeModel::slotItemContextMenu);
    connect(this, &DeviceSelectorModel::sigItemToolTipRequest, source, &DHTreeModel::slotItemToolTipRequest);
}

DeviceSelectorModel::~DeviceSelectorModel() = default;

DHTreeModel* DeviceSelectorModel::treeModel() const
{
    return qobject_cast<DHTreeModel*>(sourceModel());
}

QModelIndex DeviceSelectorModel::indexForItem(DHDataItem* item, int column) const
{
    DHTreeModel* source = treeModel();
    if (!source)
        return QModelIndex();
    return mapFromSource(source->indexForItem(item, column));
}

void DeviceSelectorModel::setColumnIds(const QList<int>& main, const QList<int>& controller, const QList<int>& device)
{
    if (DHTreeModel* source = treeModel())
        source->setColumnIds(main, controller, device);
}

QList<int> DeviceSelectorModel::getMainColumnIds() const
{
    DHTreeModel* source = treeModel();
    return source ? source->getMainColumnIds() : QList<int>();
}

QList<int> DeviceSelectorModel::getControllerColumnIds() const
{
    DHTreeModel* source = treeModel();
    return source ? source->getControllerColumnIds() : QList<int>();
}

QList<int> DeviceSelectorModel::getDeviceColumnIds() const
{
    DHTreeModel* source = treeModel();
    return source ? source->getDeviceColumnIds() : QList<int>();
}

bool DeviceSelectorModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return true;
    DHDataItem* item = source->index(sourceRow, 0, sourceParent).data(Qt::UserRole).value<DHDataItem*>();
    if (!item)
        return true;
    if (item->hiddenWithoutExtension && !item->extensionGetPri())
        return false;
    auto* device = qobject_cast<DeviceData*>(item);
    if (!device)
        return true;
    if (addressMin == 0 || addressMax == 0)
        return true;
    return addressMin <= device->deviceId() && device->deviceId() <= addressMax;
}

bool DeviceSelectorModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    DHDataItem* leftItem = left.data(Qt::UserRole).value<DHDataItem*>();
    DHDataItem* rightItem = right.data(Qt::UserRole).value<DHDataItem*>();
    auto* leftPort = qobject_cast<ControllerData*>(leftItem);
    auto* rightPort = qobject_cast<ControllerData*>(rightItem);
    if (leftPort && rightPort)
        return QString::localeAwareCompare(leftPort->controllerPipeName(), rightPort->controllerPipeName()) < 0;
    auto* leftDevice = qobject_cast<DeviceData*>(leftItem);
    auto* rightDevice = qobject_cast<DeviceData*>(rightItem);
    if (leftDevice && rightDevice)
        return leftDevice->deviceId() < rightDevice->deviceId();
    return QSortFilterProxyModel::lessThan(left, right);
}

void DeviceSelectorModel::slotCurrentRowChanged(QModelIndex current, QModelIndex previous)
{
    Q_UNUSED(previous)
    if (!current.isValid())
        return;
    DHDataItem* item = mapToSource(current).data(Qt::UserRole).value<DHDataItem*>();
    if (item)
        emit sigCurrentRowChanged(item);
}

void DeviceSelectorModel::slotSetCurrentRowItem(DHDataItem* dataItem)
{
    itemSelectionModel->setCurrentIndex(indexForItem(dataItem, 0),
                                        QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
}

void DeviceSelectorModel::slotItemContextMenu(QModelIndex index, QWidget* widget, int column, QPoint globalPos)
{
    if (index.isValid() && index.model() == this)
        emit sigItemContextMenu(mapToSource(index), widget, column, globalPos);
}

void DeviceSelectorModel::slotItemToolTipRequest(QModelIndex index, QWidget* widget, int column, QPoint globalPos)
{
    if (index.isValid() && index.model() == this)
        emit sigItemToolTipRequest(mapToSource(index), widget, column, globalPos);
}

void DeviceSelectorModel::slotExpandNode(QModelIndex nodeIndex)
{
    if (nodeIndex.isValid() && nodeIndex.model() == sourceModel())
        emit sigExpandNode(mapFromSource(nodeIndex));
}
