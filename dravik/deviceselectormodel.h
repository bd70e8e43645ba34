#pragma once

#include "dhtreeproxymodel.h"
#include "dravik_global.h"

class DeviceHandlerData;

// The device selector's proxy over the selector chain: main items, ports and device levels.
// It hides devices without their primary extension and devices outside a bus-address range
// (0 at either end means no limit), sorts ports by name and devices by bus address, owns its
// tree model and the selection model its view must use, and keeps the view's current row in
// step with the selector chain's current item. GUI thread only.
class DRAVIK_EXPORT DeviceSelectorModel : public DHTreeProxyModel
{
    Q_OBJECT

public:
    DeviceSelectorModel(DeviceHandlerData* handler, quint8 addressMin, quint8 addressMax, QObject* parent = nullptr);
    ~DeviceSelectorModel() override;

    quint8 minAddress() const { return addressMin; }
    quint8 maxAddress() const { return addressMax; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    quint8 addressMin;
    quint8 addressMax;
};
