#pragma once

#include "dravik_global.h"

#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QSortFilterProxyModel>
#include <QWidget>

class DeviceHandlerData;
class DHDataItem;
class DHTreeModel;
class QItemSelectionModel;

// The device monitor's proxy over the status chain: every port with all its devices. It owns
// its tree model and the selection model its view must use, and keeps the view's current row in
// step with the status chain's current item. GUI thread only.
class DRAVIK_EXPORT DeviceStatusModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    DeviceStatusModel(DeviceHandlerData* handler, QObject* parent = nullptr);
    ~DeviceStatusModel() override;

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
    // The item of a source row (column 0, role Qt::UserRole); null when there is none.
    DHDataItem* sourceRowItem(int sourceRow, const QModelIndex& sourceParent) const;

    DeviceHandlerData* handler;
};
