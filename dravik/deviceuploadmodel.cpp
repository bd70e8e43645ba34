/*
 * Narrows the status chain for upload. Rows that are not devices always pass. A device passes only
 * when it has a KVDevice whose deviceType equals the module type last given to setDeviceFilter.
 */
#include "deviceuploadmodel.h"

#include "devicedata.h"

#include <kvdevice.h>

DeviceUploadModel::DeviceUploadModel(DeviceHandlerData* handler, QObject* parent)
    : DeviceStatusModel(handler, parent)
{
}

DeviceUploadModel::~DeviceUploadModel() = default;

void DeviceUploadModel::setDeviceFilter(quint16 moduleType, quint8 systemType)
{
    moduleTypeFilter = moduleType;
    sysTypeFilter = systemType;
    // invalidateFilter reruns filterAcceptsRow over the rows, so the new type takes effect at
    // once.
    invalidateFilter();
}

bool DeviceUploadModel::devicesAnyChecked() const
{
    return false;
}

QList<DeviceData*> DeviceUploadModel::getDeviceDataAll() const
{
    return QList<DeviceData*>();
}

bool DeviceUploadModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    auto* device = qobject_cast<DeviceData*>(sourceRowItem(sourceRow, sourceParent));
    if (!device)
        return true;
    KVDevice* kvDevice = device->deviceKVDevice();
    return kvDevice && kvDevice->deviceType() == moduleTypeFilter;
}
