/*
 * Filters the status chain for device-log views: a row whose device has a bus device passes only
 * if it keeps a fast, slow, main or text log; ports and rows without a bus device always pass.
 */
#include "devicelogmodel.h"

#include "devicedata.h"

#include <kvdevice.h>

DeviceLogModel::DeviceLogModel(DeviceHandlerData* handler, QObject* parent)
    : DeviceStatusModel(handler, parent)
{
}

DeviceLogModel::~DeviceLogModel() = default;

bool DeviceLogModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    auto* device = qobject_cast<DeviceData*>(sourceRowItem(sourceRow, sourceParent));
    KVDevice* kvDevice = device ? device->deviceKVDevice() : nullptr;
    if (!kvDevice)
        return true;
    return kvDevice->deviceHasFastLog() || kvDevice->deviceHasSlowLog() || kvDevice->deviceHasMainLog()
           || kvDevice->deviceHasTextLog();
}
