#pragma once

#include "dhtreeproxymodel.h"
#include "dravik_global.h"

class DeviceHandlerData;

// The device monitor's proxy over the status chain: every port with all its devices. It owns
// its tree model and the selection model its view must use, and keeps the view's current row in
// step with the status chain's current item. GUI thread only.
class DRAVIK_EXPORT DeviceStatusModel : public DHTreeProxyModel
{
    Q_OBJECT

public:
    DeviceStatusModel(DeviceHandlerData* handler, QObject* parent = nullptr);
    ~DeviceStatusModel() override;
};
