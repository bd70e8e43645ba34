#pragma once

#include <QModelIndex>
#include <QWidget>

class DeviceHandler;
class DeviceHandlerData;
class DeviceSelectorModel;
class DevicesTreeView;

// The tree of ports and devices in which the user picks the device whose view the control
// panel shows. The current row is the selector model's own, which the device tree follows.
class DeviceSelector : public QWidget
{
    Q_OBJECT

public:
    DeviceSelector(DeviceHandler* handler, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // As wide as the rows shown need, within kNarrowest and kWidest: the dock's default width.
    int fittingWidth() const;
    static const int kNarrowest = 200;
    static const int kWidest = 260;

    DevicesTreeView* treeView() const { return view; }
    DeviceSelectorModel* selectorModel() const { return model; }

public slots:
    // Makes the first row, in the order the view shows them, whose item carries a primary
    // extension current; nothing changes when no row has one.
    void selectFirstWithExtension();

private:
    bool itemHasExtension(const QModelIndex& index) const;

    DevicesTreeView* view = nullptr;
    DeviceHandlerData* deviceTree = nullptr;
    DeviceSelectorModel* model = nullptr;
};
