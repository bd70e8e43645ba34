#pragma once

#include "dhdataitem.h"
#include "dravik_global.h"

#include <kvtypes.h>

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>

class KVController;
class KVHandler;
class QAbstractItemDelegate;
class QAbstractItemView;
class QWidget;

// One opened port in the device tree: its name, kind and display name, and the traffic figures
// the port's message service reports once a second. The device handler attaches the port's
// controller extensions to it.
class DRAVIK_EXPORT ControllerData : public DHDataItem
{
    Q_OBJECT

public:
    // Only the tree makes port items, for a port whose controller exists.
    ControllerData(const QString& pipeName, DeviceHandlerData* handler);
    ~ControllerData() override;

    // The port's controller and the tree's bus facade; null once they are gone.
    KVController* controllerKVController() const;
    KVHandler* controllerKVHandler() const;

    QString controllerPipeName() const { return pipeName; }
    QString controllerPipeDescription() const { return pipeDescription; }
    bool controllerPipeSerial() const { return pipeSerial; }

    // The 16 px picture of the port's kind; the mode is not looked at.
    QPixmap kvControllerTypeIcon(DevModes mode) const;

    Qt::ItemFlags columnFlags(int columnId) override;
    QVariant columnData(int columnId, int role) override;
    bool setColumnData(int columnId, const QVariant& value, int role) override;

    static QVariant columnHeader(int columnId, int role);
    static bool setColumnHeader(int columnId, const QVariant& value, int role);
    static QAbstractItemDelegate* columnDelegate(QAbstractItemView* view, int columnId);
    static QWidget* columnHeaderWidget(int unused, int columnId);

public slots:
    // The per-second traffic report; each counter that changed reports its cell.
    void onServiceReport(QString pipename, int txTlgsSec, int rxTlgsSec, int txBytesSec, int rxBytesSec,
                         int timeoutErrSec, int crcErrSec, int garbageErrSec, int overrunErrSec,
                         int syncErrSec);
    // Reports the cells that show the item's icons.
    void onDHDataItemIconChanged();

private:
    QPointer<KVHandler> kvHandler;
    QPointer<KVController> kvController;
    QString pipeName;
    QString pipeDescription;
    bool pipeSerial = false;

    int txTlgsSec = 0;
    int rxTlgsSec = 0;
    int txBytesSec = 0;
    int rxBytesSec = 0;
    int timeoutErrSec = 0;
    int crcErrSec = 0;
    int garbageErrSec = 0;
    int overrunErrSec = 0;
    int syncErrSec = 0;
};
