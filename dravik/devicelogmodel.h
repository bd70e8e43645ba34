#pragma once

#include "devicestatusmodel.h"
#include "dravik_global.h"

// The status chain for device-log views: a device whose bus device exists is listed only when
// it keeps at least one device log; ports and detached devices are always listed.
class DRAVIK_EXPORT DeviceLogModel : public DeviceStatusModel
{
    Q_OBJECT

public:
    DeviceLogModel(DeviceHandlerData* handler, QObject* parent = nullptr);
    ~DeviceLogModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
