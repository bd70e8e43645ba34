#pragma once

#include "dhdataitem.h"
#include "dravik_global.h"

#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QSortFilterProxyModel>
#include <QWidget>

class DeviceHandlerData;
class DHTreeModel;
class QItemSelectionModel;

// The common part of the proxies over one chain of the device data tree. It owns its tree model
// and the selection model its view must use, passes the view's requests on to the tree model
// with source indexes, and moves the view's current row when asked. Each derived proxy ties the
// current row to its own chain's current item in the data tree. GUI thread only.
class DRAVIK_EXPORT DHTreeProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    ~DHTreeProxyModel() override;

    QModelIndex indexForItem(DHDataItem* item, int column) const;
    void setColumnIds(const QList<int>& main, const QList<int>& controller, const QList<int>& device);
    QList<int> getMainColumnIds() const;
    QList<int> getControllerColumnIds() const;
    QList<int> getDeviceColumnIds() const;

    // The source model when it is a tree model.
    DHTreeModel* treeModel() const;

    // The selection model the view must use; a child of this proxy.
    QItemSelectionModel* itemSelectionModel;

signals:
    void sigExpandNode(QModelIndex nodeIndex);
    void sigCurrentRowChanged(DHDataItem* item);
    // Both carry a source index.
    void sigItemContextMenu(QModelIndex index, QWidget* widget, int column, QPoint globalPos);
    void sigItemToolTipRequest(QModelIndex index, QWidget* widget, int column, QPoint globalPos);

public slots:
    void slotCurrentRowChanged(QModelIndex current, QModelIndex previous);
    void slotSetCurrentRowItem(DHDataItem* dataItem);
    void slotItemContextMenu(QModelIndex index, QWidget* widget, int column, QPoint globalPos);
    void slotItemToolTipRequest(QModelIndex index, QWidget* widget, int column, QPoint globalPos);
    void slotExpandNode(QModelIndex nodeIndex);

protected:
    // Creates the tree model over the chain as the source and the selection model.
    DHTreeProxyModel(DeviceHandlerData* handler, tChains chain, QObject* parent);

    // The item of a source row (column 0, role Qt::UserRole); null when there is none.
    DHDataItem* sourceRowItem(int sourceRow, const QModelIndex& sourceParent) const;

    DeviceHandlerData* handler;
};
