#pragma once

#include "dhdataitem.h"
#include "dravik_global.h"

#include <QAbstractItemModel>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QVariant>
#include <QWidget>

class DeviceHandlerData;
class DevicesTreeView;
class DHExtension;

// An item model over one chain of the device data tree. Its rows are the items of that chain;
// its columns are chosen per item kind by three lists of column ids (id 0 = empty cell), and
// every cell's flags, data, edits and header come from the items and their kinds.
//
// The model follows the tree's begin/end signals, so it always agrees with the items. Every
// access by index checks the internal pointer against the tree's lists first: indexes and
// queued signals can outlive an item whose deletion is deferred.
//
// Each proxy creates its own model as its child; views never use it directly. GUI thread only.
class DRAVIK_EXPORT DHTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    DHTreeModel(DeviceHandlerData* handler, tChains treeType, QObject* parent = nullptr);
    ~DHTreeModel() override;

    tChains chain() const { return treeType; }
    DeviceHandlerData* dataHandler() const { return handler; }

    // Replaces the three column lists (a model reset).
    void setColumnIds(const QList<int>& main, const QList<int>& controller, const QList<int>& device);
    QList<int> getMainColumnIds() const { return mainColumnIds; }
    QList<int> getControllerColumnIds() const { return controllerColumnIds; }
    QList<int> getDeviceColumnIds() const { return deviceColumnIds; }
    void refreshMaxColumns();

    QModelIndex indexForItem(DHDataItem* item, int column) const;
    DHDataItem* itemForIndex(const QModelIndex& index) const;
    // The item when pointer is one of the tree's main, port or device items; null otherwise.
    DHDataItem* validDataItem(const void* pointer) const;
    // The column id an item shows in a model column: -1 outside its kind's list, 0 for an
    // empty cell.
    int columnIdFor(DHDataItem* item, int column) const;

    static void updateColumnHeaders(DevicesTreeView* view);
    void updateColumnDelegates(DevicesTreeView* view);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

signals:
    // A source index whose node the views should expand.
    void sigExpandNode(QModelIndex nodeIndex);
    // Proxies must filter again (an extension came or went).
    void sigInvalidateFilter();

public slots:
    void slotItemCurrent(QModelIndex index, QWidget* sourceWidget);
    void slotItemContextMenu(QModelIndex index, QWidget* widget, int column, QPoint globalPos);
    void slotItemToolTipRequest(QModelIndex index, QWidget* widget, int column, QPoint globalPos);

    void slotModelBeginReset();
    void slotModelEndReset();
    void slotModelBeginInsertRows(DHDataItem* insParent, int first, int last);
    void slotModelEndInsertRows();
    void slotModelBeginMoveRows(DHDataItem* sourceParent, int sourceFirst, int sourceLast,
                                DHDataItem* destinationParent, int destinationRow);
    void slotModelEndMoveRows();
    void slotModelBeginRemoveRows(DHDataItem* delParent, int first, int last);
    void slotModelEndRemoveRows();
    void slotHeaderChanged(DHDataItem* dataItem, int cdataColumnId);
    void slotDataChanged(DHDataItem* dataItem, int cdataColumnId);
    void slotExpandNode(DHDataItem* dataItem);
    void slotExtensionPriAdded(DHDataItem* item, DHExtension* extension);
    void slotExtensionSecAdded(DHDataItem* item, DHExtension* extension);
    void slotExtensionRemoved(DHDataItem* item);

private:
    // The list of the item's kind; null for an item of no known kind.
    const QList<int>* columnIdsOf(DHDataItem* item) const;
    // The id of an item's cell, 0 when the item shows nothing there.
    int cellColumnId(DHDataItem* item, int column) const;
    // Whether the tree still holds the item (any of the three kinds).
    bool itemExists(DHDataItem* item) const;
    // The item of a model parent index, the chain's root for an invalid one; null when the
    // index names an item that is gone.
    DHDataItem* parentItem(const QModelIndex& parent) const;

    DeviceHandlerData* handler;
    tChains treeType;
    DHDataItem::ExtCurrentFlags currentFlags;
    int maxColumns = 0;
    QList<int> mainColumnIds;
    QList<int> controllerColumnIds;
    QList<int> deviceColumnIds;
};
