#pragma once

#include "devicestatusmodel.h"
#include "dravik_global.h"

#include <QList>

class DeviceData;

// The status chain restricted to devices of one module type, for firmware upload: a device row
// is listed only when its bus device exists and has that module type; other rows always are.
// Both filter values start at 0 until setDeviceFilter sets them.
class DRAVIK_EXPORT DeviceUploadModel : public DeviceStatusModel
{
    Q_OBJECT

public:
    DeviceUploadModel(DeviceHandlerData* handler, QObject* parent = nullptr);
    ~DeviceUploadModel() override;

    // The second value is kept but no rule reads it.
    void setDeviceFilter(quint16 moduleType, quint8 systemType);
    quint16 deviceFilterModuleType() const { return moduleTypeFilter; }
    bool devicesAnyChecked() const;
    QList<DeviceData*> getDeviceDataAll() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    quint16 moduleTypeFilter = 0;
    quint8 sysTypeFilter = 0;
};
