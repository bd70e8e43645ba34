/*
 * Adapts one chain of the device data tree to Qt's item model: each index carries a tree item
 * pointer, and every lookup passes that pointer through validDataItem first. A column is a
 * position in one of three id lists, chosen by the item's kind, and the id found there drives the
 * item's data, flags and edits and its kind's headers and delegates. The handler's begin/end
 * signals become the matching model calls, with parents built by indexForItem, so each begin must
 * be followed by its end. View requests arrive as source indexes and go to the item and its
 * extensions.
 */
#include "dhtreemodel.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "devicestreeview.h"
#include "dhextension.h"
#include "dhtreeheaderview.h"
#include "maindata.h"

#include <QAbstractItemDelegate>
#include <QDebug>
#include <QMenu>
#include <QToolTip>

#include <memory>

namespace {

// The id at position column of a list; 0 outside it.
int idAt(const QList<int>& ids, int column)
{
    // Example: ids {6} and column 1 give 0, the same value as an id 0 entry, so callers cannot
    // tell the two apart.
    return (column >= 0 && column < ids.size()) ? ids.at(column) : 0;
}

} // namespace

DHTreeModel::DHTreeModel(DeviceHandlerData* handler, tChains treeType, QObject* parent)
    : QAbstractItemModel(parent)
    , handler(handler)
    , treeType(treeType == StatusChain ? StatusChain : SelectorChain)
    , mainColumnIds({6})
    , controllerColumnIds({17})
    , deviceColumnIds({55})
{
    // The member keeps only StatusChain or SelectorChain; any other value becomes SelectorChain in
    // release builds, where these asserts do nothing.
    Q_ASSERT(handler);
    Q_ASSERT(treeType == SelectorChain || treeType == StatusChain);
    // Each default list holds one id, so maxColumns starts at 1.
    refreshMaxColumns();

    // Direct connections run each begin or end call inside the handler's emit, so views hear of a
    // change before the tree makes it and again once it ends.
    connect(handler, &DeviceHandlerData::sigBeginResetModel, this, &DHTreeModel::slotModelBeginReset,
            Qt::DirectConnection);
    connect(handler, &DeviceHandlerData::sigEndResetModel, this, &DHTreeModel::slotModelEndReset,
            Qt::DirectConnection);
    // Only this model's own chain has its row signals connected; the other chain's inserts, moves
    // and removals never reach it, while resets reach both.
    if (this->treeType == SelectorChain) {
        connect(handler, &DeviceHandlerData::sigSelModelBeginInsertRows, this,
                &DHTreeModel::slotModelBeginInsertRows, Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigSelModelEndInsertRows, this, &DHTreeModel::slotModelEndInsertRows,
                Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigSelModelBeginMoveRows, this, &DHTreeModel::slotModelBeginMoveRows,
                Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigSelModelEndMoveRows, this, &DHTreeModel::slotModelEndMoveRows,
                Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigSelModelBeginRemoveRows, this,
                &DHTreeModel::slotModelBeginRemoveRows, Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigSelModelEndRemoveRows, this, &DHTreeModel::slotModelEndRemoveRows,
                Qt::DirectConnection);
    } else {
        connect(handler, &DeviceHandlerData::sigStaModelBeginInsertRows, this,
                &DHTreeModel::slotModelBeginInsertRows, Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigStaModelEndInsertRows, this, &DHTreeModel::slotModelEndInsertRows,
                Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigStaModelBeginMoveRows, this, &DHTreeModel::slotModelBeginMoveRows,
                Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigStaModelEndMoveRows, this, &DHTreeModel::slotModelEndMoveRows,
                Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigStaModelBeginRemoveRows, this,
                &DHTreeModel::slotModelBeginRemoveRows, Qt::DirectConnection);
        connect(handler, &DeviceHandlerData::sigStaModelEndRemoveRows, this, &DHTreeModel::slotModelEndRemoveRows,
                Qt::DirectConnection);
    }
    // These signals are shared by both chains; the slots resolve the items and their rows through
    // this model's chain.
    connect(handler, &DeviceHandlerData::sigHeaderChanged, this, &DHTreeModel::slotHeaderChanged);
    connect(handler, &DeviceHandlerData::sigDataChanged, this, &DHTreeModel::slotDataChanged);
    connect(handler, &DeviceHandlerData::sigExpandNode, this, &DHTreeModel::slotExpandNode);
    connect(handler, &DeviceHandlerData::sigExtensionPriAdded, this, &DHTreeModel::slotExtensionPriAdded);
    connect(handler, &DeviceHandlerData::sigExtensionSecAdded, this, &DHTreeModel::slotExtensionSecAdded);
    connect(handler, &DeviceHandlerData::sigExtensionRemoved, this, &DHTreeModel::slotExtensionRemoved);
}

DHTreeModel::~DHTreeModel() = default;

// ---- Column lists -----------------------------------------------------------------------------

void DHTreeModel::setColumnIds(const QList<int>& main, const QList<int>& controller, const QList<int>& device)
{
    // The reset brackets the swap because columnCount and every cell's id change with the lists.
    beginResetModel();
    mainColumnIds = main;
    controllerColumnIds = controller;
    deviceColumnIds = device;
    refreshMaxColumns();
    endResetModel();
}

void DHTreeModel::refreshMaxColumns()
{
    // Example: main {6}, controller {17} and device {55, 60} give 2 columns, and column 1 of a
    // main row is then an empty cell.
    maxColumns = qMax(mainColumnIds.size(), qMax(controllerColumnIds.size(), deviceColumnIds.size()));
}

const QList<int>* DHTreeModel::columnIdsOf(DHDataItem* item) const
{
    // The first kind the item casts to wins; an item of none of the three kinds has no list.
    if (qobject_cast<DeviceData*>(item))
        return &deviceColumnIds;
    if (qobject_cast<ControllerData*>(item))
        return &controllerColumnIds;
    if (qobject_cast<MainData*>(item))
        return &mainColumnIds;
    return nullptr;
}

int DHTreeModel::cellColumnId(DHDataItem* item, int column) const
{
    const QList<int>* ids = columnIdsOf(item);
    // An item of unknown kind shows nothing, like a column past the end of its list.
    return ids ? idAt(*ids, column) : 0;
}

int DHTreeModel::columnIdFor(DHDataItem* item, int column) const
{
    const QList<int>* ids = columnIdsOf(item);
    // Unlike cellColumnId, -1 here marks a column outside the item's list: device list {55} with
    // column 2 gives -1, while an id 0 entry gives 0.
    if (!ids || column < 0 || column >= ids->size())
        return -1;
    return ids->at(column);
}

// ---- Items and indexes ------------------------------------------------------------------------

DHDataItem* DHTreeModel::validDataItem(const void* pointer) const
{
    // The handler decides whether the pointer is still a live item, so the stale internal pointer
    // of an old index yields null.
    if (!pointer || !handler)
        return nullptr;
    return handler->liveItemAt(pointer);
}

bool DHTreeModel::itemExists(DHDataItem* item) const
{
    return validDataItem(item) != nullptr;
}

DHDataItem* DHTreeModel::itemForIndex(const QModelIndex& index) const
{
    // The invalid index yields null here; parentItem is the call that maps it to the root.
    if (!index.isValid())
        return nullptr;
    return validDataItem(index.internalPointer());
}

DHDataItem* DHTreeModel::parentItem(const QModelIndex& parent) const
{
    // The invalid parent is the chain's root, so top-level rows are the root's children.
    if (!parent.isValid())
        return handler->rootItem(treeType);
    return validDataItem(parent.internalPointer());
}

QModelIndex DHTreeModel::indexForItem(DHDataItem* item, int column) const
{
    // The root has no index of its own; it is the invalid parent.
    if (!item || column < 0 || item == handler->rootItem(treeType))
        return QModelIndex();
    DHDataItem* parentOfItem = item->dhParent(treeType);
    if (!parentOfItem)
        return QModelIndex();
    // A negative row means the parent no longer lists the item in this chain.
    const int row = parentOfItem->dhRowOfChild(treeType, item);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, column, static_cast<void*>(item));
}

QModelIndex DHTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks row against rowCount(parent) and column against maxColumns.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    DHDataItem* parentOfRow = parentItem(parent);
    if (!parentOfRow)
        return QModelIndex();
    // The child pointer becomes the index's internal pointer, checked again by itemForIndex on
    // each later use.
    DHDataItem* child = parentOfRow->dhChildAt(treeType, row);
    if (!child)
        return QModelIndex();
    return createIndex(row, column, static_cast<void*>(child));
}

QModelIndex DHTreeModel::parent(const QModelIndex& index) const
{
    DHDataItem* item = itemForIndex(index);
    if (!item)
        return QModelIndex();
    DHDataItem* parentOfItem = item->dhParent(treeType);
    // Children of the root are top-level, so their parent is the invalid index; other parents are
    // given in column 0.
    if (!parentOfItem || parentOfItem == handler->rootItem(treeType))
        return QModelIndex();
    return indexForItem(parentOfItem, 0);
}

int DHTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as in any tree model.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    DHDataItem* item = parentItem(parent);
    return item ? item->dhChildCount(treeType) : 0;
}

int DHTreeModel::columnCount(const QModelIndex& parent) const
{
    // Every row is as wide as the longest list, so kinds with shorter lists show empty cells at
    // the end.
    Q_UNUSED(parent)
    return maxColumns;
}

bool DHTreeModel::hasChildren(const QModelIndex& parent) const
{
    // Goes through rowCount, so non-zero columns and gone items report no children.
    return rowCount(parent) != 0;
}

// ---- Cells ------------------------------------------------------------------------------------

QVariant DHTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    DHDataItem* item = itemForIndex(index);
    // Qt::UserRole returns the item before the null check, so the variant can hold a null pointer;
    // the proxy reads rows this way.
    if (role == Qt::UserRole)
        return QVariant::fromValue(item);
    if (!item)
        return QVariant();
    const int id = cellColumnId(item, index.column());
    // Id 0 is an empty cell for every role.
    if (id == 0)
        return QVariant();
    return item->columnData(id, role);
}

bool DHTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    DHDataItem* item = itemForIndex(index);
    if (!item)
        return false;
    const int id = cellColumnId(item, index.column());
    if (id == 0)
        return false;
    return item->setColumnData(id, value, role);
}

Qt::ItemFlags DHTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    DHDataItem* item = itemForIndex(index);
    if (!item)
        return Qt::NoItemFlags;
    const int id = cellColumnId(item, index.column());
    // An empty cell stays selectable and enabled but is never editable.
    if (id == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return item->columnFlags(id);
}

QVariant DHTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections are shared by all kinds: a section takes its header from the first of the device,
    // controller and main lists with a non-zero id there. Example: main {6}, controller {17},
    // device {55} give section 0 the header of device id 55.
    if (orientation != Qt::Horizontal || section < 0)
        return QVariant();
    if (const int id = idAt(deviceColumnIds, section))
        return DeviceData::columnHeader(id, role);
    if (const int id = idAt(controllerColumnIds, section))
        return ControllerData::columnHeader(id, role);
    if (const int id = idAt(mainColumnIds, section))
        return MainData::columnHeader(id, role);
    return QVariant();
}

bool DHTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Only the check state can be set; it is stored per kind and id, with the same kind order as
    // headerData.
    if (orientation != Qt::Horizontal || role != Qt::CheckStateRole || section < 0)
        return false;
    if (const int id = idAt(deviceColumnIds, section)) {
        DeviceData::setColumnHeader(id, value, role);
        return true;
    }
    if (const int id = idAt(controllerColumnIds, section)) {
        ControllerData::setColumnHeader(id, value, role);
        return true;
    }
    if (const int id = idAt(mainColumnIds, section)) {
        MainData::setColumnHeader(id, value, role);
        return true;
    }
    return false;
}

// ---- Views ------------------------------------------------------------------------------------

void DHTreeModel::updateColumnHeaders(DevicesTreeView* view)
{
    // Each call hands the view a new header, created as a child of the view.
    if (view)
        view->setHeader(new DHTreeHeaderView(view));
}

void DHTreeModel::updateColumnDelegates(DevicesTreeView* view)
{
    if (!view)
        return;
    // Each column takes the delegate of the first kind with a non-zero id there, in headerData's
    // order; when that kind returns null the column keeps the delegate it had.
    for (int c = 0; c < maxColumns; ++c) {
        QAbstractItemDelegate* delegate = nullptr;
        if (const int id = idAt(deviceColumnIds, c))
            delegate = DeviceData::columnDelegate(view, id);
        else if (const int id = idAt(controllerColumnIds, c))
            delegate = ControllerData::columnDelegate(view, id);
        else if (const int id = idAt(mainColumnIds, c))
            delegate = MainData::columnDelegate(view, id);
        if (delegate)
            view->setItemDelegateForColumn(c, delegate);
    }
}

// ---- Requests for a cell ----------------------------------------------------------------------

void DHTreeModel::slotItemCurrent(QModelIndex index, QWidget* sourceWidget)
{
    Q_UNUSED(sourceWidget)
    DHDataItem* item = itemForIndex(index);
    qDebug() << "slotItemCurrent sourceItem:" << item;
    if (!item)
        return;
    // The flags start from their default value on each call before the item handles the change.
    currentFlags = DHDataItem::ExtCurrentFlags();
    item->dhItemCurrent(treeType, item, currentFlags);
}

void DHTreeModel::slotItemToolTipRequest(QModelIndex index, QWidget* widget, int column, QPoint globalPos)
{
    DHDataItem* item = itemForIndex(index);
    if (!item)
        return;
    // A column outside the item's list gets no tool tip; an empty cell with id 0 still goes to the
    // extension.
    const int columnId = columnIdFor(item, column);
    if (columnId == -1)
        return;
    QString text;
    // Only the primary extension supplies the text; the item itself is not asked.
    if (DHExtension* extension = item->extensionGetPri())
        extension->extColumnToolTip(treeType, item, widget, columnId, text);
    // An empty text hides any tool tip already shown.
    if (text.isEmpty())
        QToolTip::showText(globalPos, QString());
    else
        QToolTip::showText(globalPos, text);
}

void DHTreeModel::slotItemContextMenu(QModelIndex index, QWidget* widget, int column, QPoint globalPos)
{
    DHDataItem* item = itemForIndex(index);
    if (!item)
        return;
    // The menu is owned here and deleted when the slot returns, on every path, even though widget
    // is its parent.
    std::unique_ptr<QMenu> menu(new QMenu(widget));
    const int columnId = columnIdFor(item, column);
    if (columnId == -1)
        return;
    // Entries come from the item, then its primary extension, then each secondary extension, and
    // appear in that order.
    item->columnContextMenu(treeType, item, widget, columnId, menu.get());
    if (DHExtension* extension = item->extensionGetPri())
        extension->extColumnContextMenu(treeType, item, widget, columnId, menu.get());
    for (DHExtension* extension : item->extensionGetSec(QList<tExtType>(), QString())) {
        if (extension)
            extension->extColumnContextMenu(treeType, item, widget, columnId, menu.get());
    }
    // A menu nobody added to is not shown; exec blocks until the menu closes.
    if (!menu->actions().isEmpty())
        menu->exec(globalPos);
}

// ---- Following the tree -----------------------------------------------------------------------

void DHTreeModel::slotModelBeginReset()
{
    beginResetModel();
}

void DHTreeModel::slotModelEndReset()
{
    endResetModel();
}

void DHTreeModel::slotModelBeginInsertRows(DHDataItem* insParent, int first, int last)
{
    // The parent becomes a column-0 index and the root maps to the invalid index, so inserting
    // rows 2 to 3 at top level calls beginInsertRows(QModelIndex(), 2, 3).
    beginInsertRows(indexForItem(insParent, 0), first, last);
}

void DHTreeModel::slotModelEndInsertRows()
{
    endInsertRows();
}

void DHTreeModel::slotModelBeginMoveRows(DHDataItem* sourceParent, int sourceFirst, int sourceLast,
                                         DHDataItem* destinationParent, int destinationRow)
{
    // Both parents map as in slotModelBeginInsertRows, the root to the invalid index.
    beginMoveRows(indexForItem(sourceParent, 0), sourceFirst, sourceLast, indexForItem(destinationParent, 0),
                  destinationRow);
}

void DHTreeModel::slotModelEndMoveRows()
{
    endMoveRows();
}

void DHTreeModel::slotModelBeginRemoveRows(DHDataItem* delParent, int first, int last)
{
    beginRemoveRows(indexForItem(delParent, 0), first, last);
}

void DHTreeModel::slotModelEndRemoveRows()
{
    endRemoveRows();
}

void DHTreeModel::slotDataChanged(DHDataItem* dataItem, int cdataColumnId)
{
    // The item is resolved through the tree's lists before it is looked at.
    DHDataItem* item = validDataItem(dataItem);
    if (!item)
        return;
    const QList<int>* ids = columnIdsOf(item);
    if (!ids)
        return;
    // Example: device list {55, 60} with id 60 gives column 1; an id the item's kind does not list
    // changes no cell, and an id listed twice reports only its first column.
    const int c = ids->indexOf(cdataColumnId);
    if (c < 0)
        return;
    const QModelIndex cell = indexForItem(item, c);
    if (cell.isValid())
        emit dataChanged(cell, cell);
}

void DHTreeModel::slotHeaderChanged(DHDataItem* dataItem, int cdataColumnId)
{
    DHDataItem* item = validDataItem(dataItem);
    if (!item)
        return;
    const QList<int>* ids = columnIdsOf(item);
    if (!ids)
        return;
    const int c = ids->indexOf(cdataColumnId);
    // The section is the position of the id in the item kind's list, although headerData picks the
    // header of that section by its own kind order.
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

void DHTreeModel::slotExpandNode(DHDataItem* dataItem)
{
    // The root, a gone item or one not in this chain give an invalid index, and then nothing is
    // emitted.
    const QModelIndex node = indexForItem(dataItem, 0);
    if (node.isValid())
        emit sigExpandNode(node);
}

void DHTreeModel::slotExtensionPriAdded(DHDataItem* item, DHExtension* extension)
{
    Q_UNUSED(extension)
    emit sigInvalidateFilter();
    slotExpandNode(item);
}

void DHTreeModel::slotExtensionSecAdded(DHDataItem* item, DHExtension* extension)
{
    Q_UNUSED(extension)
    emit sigInvalidateFilter();
    slotExpandNode(item);
}

void DHTreeModel::slotExtensionRemoved(DHDataItem* item)
{
    emit sigInvalidateFilter();
    // With no columns there is no column 0, so no cell can be reported.
    if (maxColumns < 1)
        return;
    const QModelIndex cell = indexForItem(item, 0);
    // Only column 0 of the item's row is reported as changed.
    if (cell.isValid())
        emit dataChanged(cell, cell);
}
