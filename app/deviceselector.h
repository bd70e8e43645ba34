#pragma once

#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QWidget>

class DeviceHandler;
class DeviceHandlerData;
class DeviceSelectorModel;
class DevicesTreeView;
class KVHandler;

// The tree of ports and devices in which the user picks the device whose view the control
// panel shows. The current row is the selector model's own, which the device tree follows; it
// is scrolled into sight whenever it changes. A row wider than the tree's visible part shows its
// whole text as its tool tip.
class DeviceSelector : public QWidget
{
    Q_OBJECT

public:
    DeviceSelector(DeviceHandler* handler, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // As wide as the rows shown need, within kNarrowest and kWidest: the dock's default width.
    int fittingWidth() const;
    static const int kNarrowest = 200;
    static const int kWidest = 314;

    DevicesTreeView* treeView() const { return view; }
    DeviceSelectorModel* selectorModel() const { return model; }

    // Follows the ports of the bus: from a port's opening until its scan has ended (or it has
    // closed) its rows are still to come.
    void followPorts(KVHandler* bus);
    // True while a port is opening or scanning its bus.
    bool portsBusy() const { return !busyPorts.isEmpty(); }
    // True when the row's icon and text do not fit the visible part of the tree.
    bool rowIsCut(const QModelIndex& index) const;

signals:
    // The rows may need another width: rows came, went, were shown, hidden or renamed, or a
    // port's scan ended, and no port is opening or scanning. At most once per event-loop pass.
    void rowsSettled();

public slots:
    // Makes the first row, in the order the view shows them, whose item carries a primary
    // extension current; nothing changes when no row has one.
    void selectFirstWithExtension();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool itemHasExtension(const QModelIndex& index) const;
    // Emits rowsSettled once the event loop runs, when no port is busy then.
    void queueRowsSettled();

    DevicesTreeView* view = nullptr;
    DeviceHandlerData* deviceTree = nullptr;
    DeviceSelectorModel* model = nullptr;
    QSet<QString> busyPorts;
    bool settledQueued = false;
};
