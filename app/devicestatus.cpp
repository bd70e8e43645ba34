/*
 * Builds the device monitor as a tree view over a status model of the device handler's data. The
 * model is told which column ids to show for port rows and for device rows. Both id lists are
 * public static functions, so other code can read the same layout.
 */
#include "devicestatus.h"

#include "devicehandler.h"
#include "devicestatusmodel.h"
#include "devicestreeview.h"

#include <QVBoxLayout>

DeviceStatus::DeviceStatus(DeviceHandler* handler, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceStatus"));
    resize(412, 319);
    setWindowTitle(tr("Form"));
    QMetaObject::connectSlotsByName(this);

    deviceTree = handler->deviceHandlerData();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    view = new DevicesTreeView(false, false, false, false, this);
    layout->addWidget(view);

    model = new DeviceStatusModel(deviceTree, this);
    // Device rows leave the first three columns empty, so their values start to the right of
    // the port columns.
    model->setColumnIds(QList<int>(), controllerColumnIds(), deviceColumnIds());
    view->setTreeModel(model);
}

QList<int> DeviceStatus::controllerColumnIds()
{
    // Three ids: port rows fill columns 0 to 2, which device rows leave empty.
    return {2, 7, 8};
}

QList<int> DeviceStatus::deviceColumnIds()
{
    // Position i in the list is view column i, so the order here is the order of the columns on
    // screen.
    return {0, 0, 0, 3, 5, 6, 7, 10, 31, 32, 34, 19, 26, 27, 28, 30, 58, 61, 40, 41, 42, 43, 36, 37, 38, 39, 35, 0};
}

QSize DeviceStatus::sizeHint() const
{
    return QSize(640, 220);
}
