#pragma once

#include <QWidget>

class DeviceHandler;
class DeviceHandlerData;
class DeviceLogModel;
class DevicesTreeView;

// The form of the device-log window: the open ports and, under each, the devices that hold a
// log, with address, type, name, serial numbers and the state of their four logs. Collecting
// and saving a log is served by the device tree through the log cells' context menu.
class DeviceLogStatus : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceLogStatus(DeviceHandler* deviceHandler, QWidget* parent = nullptr);
    ~DeviceLogStatus() override;

    static QList<int> controllerColumnIds();
    static QList<int> deviceColumnIds();

    DevicesTreeView* treeView() const { return view; }

private:
    DevicesTreeView* view = nullptr;
    DeviceHandlerData* deviceTree = nullptr;
    DeviceLogModel* model = nullptr;
};
