/*
 * Decides whether a cell belongs to this delegate. The delegate's parent must be a view, and that
 * view's model must be one of the two device models. The row must be a device item, and the
 * model's device column list must map the cell's column to this delegate's id.
 */
#include "dhstyleddevicedelegate.h"

#include "devicedata.h"
#include "deviceselectormodel.h"
#include "devicestatusmodel.h"

#include <QAbstractItemView>

namespace {

// Whether the cell's row is a device item and the proxy shows columnId in the cell's column.
bool isDeviceCellOf(const QModelIndex& index, const QList<int>& deviceIds, int columnId)
{
    // Qt::UserRole carries the row's item; a null or non-device item fails the cast.
    DHDataItem* item = index.data(Qt::UserRole).value<DHDataItem*>();
    if (!qobject_cast<DeviceData*>(item))
        return false;
    const int column = index.column();
    // Example: ids {0, 5, 100} with columnId 100 accept column 2 only; any column past the list is
    // refused.
    return column >= 0 && column < deviceIds.size() && deviceIds.at(column) == columnId;
}

} // namespace

DHStyledDeviceDelegate::DHStyledDeviceDelegate(int columnId, QAbstractItemView* view)
    : DHStyledItemDelegate(view)
    , columnId(columnId)
{
}

DHStyledDeviceDelegate::~DHStyledDeviceDelegate() = default;

bool DHStyledDeviceDelegate::isDelegateCell(const QModelIndex& index) const
{
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    if (!view || !index.isValid())
        return false;
    QAbstractItemModel* model = view->model();
    if (auto* status = qobject_cast<DeviceStatusModel*>(model))
        return isDeviceCellOf(index, status->getDeviceColumnIds(), columnId);
    if (auto* selector = qobject_cast<DeviceSelectorModel*>(model))
        return isDeviceCellOf(index, selector->getDeviceColumnIds(), columnId);
    return false;
}
