#include "devicelogstatus.h"

#include "devicehandler.h"
#include "devicelogmodel.h"
#include "devicestreeview.h"

#include <QVBoxLayout>

DeviceLogStatus::DeviceLogStatus(DeviceHandler* deviceHandler, QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DeviceLogStatus"));
    resize(412, 319);
    setWindowTitle(tr("Form"));
    QMetaObject::connectSlotsByName(this);

    deviceTree = deviceHandler->deviceHandlerData();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // No sorting, no column menu, no dragged columns, no resize option.
    view = new DevicesTreeView(false, false, false, false, this);
    layout->addWidget(view);

    model = new DeviceLogModel(deviceTree, this);
    model->setColumnIds(QList<int>(), controllerColumnIds(), deviceColumnIds());
    view->setTreeModel(model);
    view->expandAll();
}

DeviceLogStatus::~DeviceLogStatus() = default;

QList<int> DeviceLogStatus::controllerColumnIds()
{
    return {2};
}

QList<int> DeviceLogStatus::deviceColumnIds()
{
    // The port name above the empty first cell of the device rows; the last column stays empty.
    return {0, 3, 5, 7, 26, 27, 40, 41, 42, 43, 0};
}
