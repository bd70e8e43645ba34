#include "deviceselector.h"

#include "devicedata.h"
#include "devicehandler.h"
#include "deviceselectormodel.h"
#include "devicestreeview.h"
#include "dhdataitem.h"
#include "maindata.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QVBoxLayout>

DeviceSelector::DeviceSelector(DeviceHandler* handler, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceSelector"));
    resize(185, 588);
    setWindowTitle(tr("Form"));
    QMetaObject::connectSlotsByName(this);

    deviceTree = handler->deviceHandlerData();
    setMinimumWidth(150);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    view = new DevicesTreeView(true, false, false, false, this);
    view->header()->hide();
    view->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(view);

    model = new DeviceSelectorModel(deviceTree, 0, 0, this);
    view->setTreeModel(model);
}

QSize DeviceSelector::sizeHint() const
{
    return QSize(kNarrowest, 400);
}

int DeviceSelector::fittingWidth() const
{
    // As narrow as the tree's rows allow: the widest row with its indentation, the frame and a
    // vertical scroll bar; not below a width that reads a port's and a device's name, and not
    // wider than a side column should be. (Walks every row: asked for when the docks are
    // placed, not at every layout pass.)
    const QMargins margins = layout()->contentsMargins();
    const int rows = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(0) + 2 * view->frameWidth()
                     + view->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    return qBound(kNarrowest, rows, kWidest);
}

bool DeviceSelector::itemHasExtension(const QModelIndex& index) const
{
    auto* item = view->model()->data(index, Qt::UserRole).value<DHDataItem*>();
    if (!item)
        return false;
    if (qobject_cast<DeviceData*>(item) || qobject_cast<MainData*>(item))
        return item->extensionGetPri() != nullptr;
    return false;
}

void DeviceSelector::selectFirstWithExtension()
{
    QAbstractItemModel* shown = view->model();
    if (!shown)
        return;
    QModelIndex index = shown->index(0, 0, QModelIndex());
    // Bounded by the rows the view can show; indexBelow() ends with an invalid index.
    while (index.isValid() && !itemHasExtension(index))
        index = view->indexBelow(index);
    if (index.isValid())
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
}
