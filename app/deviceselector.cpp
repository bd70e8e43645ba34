#include "deviceselector.h"

#include "devicedata.h"
#include "devicehandler.h"
#include "deviceselectormodel.h"
#include "devicestreeview.h"
#include "dhdataitem.h"
#include "kvhandler.h"
#include "maindata.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QToolTip>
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
    // Rows differ in height (a device's large icon, a port's small one). Scrolling by rows
    // takes the number of rows the viewport holds from the last rows, so a row below the
    // visible part may count as visible; scrolled by pixels, the view brings a row into sight
    // by its real position.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(view);

    model = new DeviceSelectorModel(deviceTree, 0, 0, this);
    view->setTreeModel(model);

    // The current row in sight whenever it changes, by keyboard, by mouse or by program.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, [this](const QModelIndex& current) {
        if (current.isValid())
            view->scrollTo(current);
    });
    // Tool tips of rows that do not fit.
    view->viewport()->installEventFilter(this);

    // Any change of the rows shown may change the width they need.
    connect(model, &QAbstractItemModel::rowsInserted, this, &DeviceSelector::queueRowsSettled);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DeviceSelector::queueRowsSettled);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DeviceSelector::queueRowsSettled);
    connect(model, &QAbstractItemModel::modelReset, this, &DeviceSelector::queueRowsSettled);
    connect(model, &QAbstractItemModel::dataChanged, this, &DeviceSelector::queueRowsSettled);
    connect(view, &QTreeView::expanded, this, &DeviceSelector::queueRowsSettled);
    connect(view, &QTreeView::collapsed, this, &DeviceSelector::queueRowsSettled);
}

void DeviceSelector::followPorts(KVHandler* bus)
{
    if (!bus)
        return;
    connect(bus, &KVHandler::sigControllerOpening, this, [this](const QString& port) { busyPorts.insert(port); });
    const auto done = [this](const QString& port) {
        busyPorts.remove(port);
        queueRowsSettled();
    };
    // A port that fails to open reports its scan ended as well.
    connect(bus, &KVHandler::sigControllerBusScanEnded, this, done);
    connect(bus, &KVHandler::sigControllerClosed, this, done);
}

void DeviceSelector::queueRowsSettled()
{
    if (settledQueued)
        return;
    settledQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settledQueued = false;
            if (!portsBusy())
                emit rowsSettled();
        },
        Qt::QueuedConnection);
}

bool DeviceSelector::rowIsCut(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    // The cell starts after the row's indentation and may reach beyond the viewport, where the
    // tree scrolls sideways.
    const QRect cell = view->visualRect(index);
    if (cell.isEmpty())
        return false;
    const int right = qMin(cell.right(), view->viewport()->rect().right());
    return cell.left() < 0 || cell.left() + view->sizeHintForIndex(index).width() - 1 > right;
}

bool DeviceSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = view->indexAt(help->pos());
        if (rowIsCut(index)) {
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                               view->visualRect(index));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize DeviceSelector::sizeHint() const
{
    return QSize(kNarrowest, 400);
}

int DeviceSelector::fittingWidth() const
{
    // As narrow as the tree's rows allow: the widest row with its indentation, the frame and a
    // vertical scroll bar; not below a width that reads a port's and a device's name, and not
    // wider than a side column should be: a row still wider shows its whole text as its tool
    // tip. (Walks every row: asked for when the docks are placed and when the rows have
    // settled, not at every layout pass.)
    const QMargins margins = layout()->contentsMargins();
    const int rows = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(0) + 2 * view->frameWidth()
                     + view->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    return qBound(int(kNarrowest), rows, int(kWidest));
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
