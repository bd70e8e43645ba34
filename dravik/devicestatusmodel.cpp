/*
 * Binds a tree proxy to the status chain and links its current row with the handler both ways: row
 * changes go out, and the handler's item choices come back.
 */
#include "devicestatusmodel.h"

#include "devicehandlerdata.h"

DeviceStatusModel::DeviceStatusModel(DeviceHandlerData* handler, QObject* parent)
    : DHTreeProxyModel(handler, StatusChain, parent)
{
    connect(this, &DeviceStatusModel::sigCurrentRowChanged, handler,
            &DeviceHandlerData::slotDeviceStatusCurrentRowChanged);
    connect(handler, &DeviceHandlerData::sigSetStatusCurrentRowItem, this, &DeviceStatusModel::slotSetCurrentRowItem);
}

DeviceStatusModel::~DeviceStatusModel() = default;
