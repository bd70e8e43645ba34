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

// The device selector's proxy over the selector chain: main items, ports and device levels.
// It hides devices without their primary extension and devices outside a bus-address range
// (0 at either end means no limit), sorts ports by name and devices by bus address, owns its
// tree model and the selection model its view must use, and keeps the view's current row in
// step with the selector chain's current item. GUI thread only.
class DRAVIK_EXPORT DeviceSelectorModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    DeviceSelectorModel(DeviceHandlerData* handler, quint8 addressMin, quint8 addressMax, QObject* parent = nullptr);
    ~DeviceSelectorModel() override;

    QModelIndex indexForItem(DHDataItem* item, int column) const;
    void setColumnIds(const QList<int>& main, const QList<int>& controller, const QList<int>& device);
    QList<int> getMainColumnIds() const;
    QList<int> getControllerColumnIds() const;
    QList<int> getDeviceColumnIds() const;

    DHTreeModel* treeModel() const;
    quint8 minAddress() const { return addressMin; }
    quint8 maxAddress() const { return addressMax; }

    QItemSelectionModel* itemSelectionModel;

signals:
    void sigExpandNode(QModelIndex nodeIndex);
    void sigCurrentRowChanged(DHDataItem* item);
    void sigItemContextMenu(QModelIndex index, QWidget* widget, int column, QPoint globalPos);
    void sigItemToolTipRequest(QModelIndex index, QWidget* widget, int column, QPoint globalPos);

public slots:
    void slotCurrentRowChanged(QModelIndex current, QModelIndex previous);
    void slotSetCurrentRowItem(DHDataItem* dataItem);
    void slotItemContextMenu(QModelIndex index, QWidget* widget, int column, QPoint globalPos);
    void slotItemToolTipRequest(QModelIndex index, QWidget* widget, int column, QPoint globalPos);
    void slotExpandNode(QModelIndex nodeIndex);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    DeviceHandlerData* handler;
    quint8 addressMin;
    quint8 addressMax;
};
