#pragma once

#include <QList>
#include <QWidget>

class DeviceHandler;
class DeviceHandlerData;
class DeviceStatusModel;
class DevicesTreeView;

// The device monitor: the tree of ports and devices with the standard registers, error
// counters and log states of every device in columns.
class DeviceStatus : public QWidget
{
    Q_OBJECT

public:
    DeviceStatus(DeviceHandler* handler, QWidget* parent = nullptr);

    // Room for a few devices and the first columns: the dock's first and default height.
    QSize sizeHint() const override;

    DevicesTreeView* treeView() const { return view; }
    DeviceStatusModel* statusModel() const { return model; }

    // The column ids shown for port and device rows, column 0 first.
    static QList<int> controllerColumnIds();
    static QList<int> deviceColumnIds();

private:
    DevicesTreeView* view = nullptr;
    DeviceHandlerData* deviceTree = nullptr;
    DeviceStatusModel* model = nullptr;
};
