/*
 * Filters and sorts the selector chain for the device selector. Rows with no item or no device
 * pass. Items flagged hiddenWithoutExtension drop until they carry a primary extension, and
 * devices drop when their deviceId lies outside the inclusive range given at construction. Sorting
 * orders two controllers by pipe name and two devices by id, and falls back to the proxy's default
 * for any other pair. The constructor links the current row with the handler in both directions.
 */
#include "deviceselectormodel.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhdataitem.h"

DeviceSelectorModel::DeviceSelectorModel(DeviceHandlerData* handler, quint8 addressMin, quint8 addressMax,
                                         QObject* parent)
    : DHTreeProxyModel(handler, SelectorChain, parent)
    , addressMin(addressMin)
    , addressMax(addressMax)
{
    // Together these two connections form a loop through the handler: the view's current row goes
    // out, and the item the handler picks comes back to set the row.
    connect(this, &DeviceSelectorModel::sigCurrentRowChanged, handler,
            &DeviceHandlerData::slotDeviceSelectorCurrentRowChanged);
    connect(handler, &DeviceHandlerData::sigSetSelectorCurrentRowItem, this,
            &DeviceSelectorModel::slotSetCurrentRowItem);
}

DeviceSelectorModel::~DeviceSelectorModel() = default;

bool DeviceSelectorModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    DHDataItem* item = sourceRowItem(sourceRow, sourceParent);
    if (!item)
        return true;
    // This is checked before the device test, so an item of any type flagged this way stays hidden
    // until it gets a primary extension.
    if (item->hiddenWithoutExtension && !item->extensionGetPri())
        return false;
    auto* device = qobject_cast<DeviceData*>(item);
    if (!device)
        return true;
    // A zero at either end disables the range. With min 3 and max 10, ids 3 through 10 are listed;
    // with min 0 and max 10, every device is.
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
    // Mixed pairs, such as a controller against a device, use QSortFilterProxyModel's comparison
    // of the sort role's data.
    return QSortFilterProxyModel::lessThan(left, right);
}
