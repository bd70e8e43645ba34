/*
 * Presents one opened port as a device-tree row. The constructor resolves the port's controller
 * and pipe-list entry, then takes the pipe name, description and serial-or-network kind, which
 * also picks the icons. columnData maps column ids to text, traffic figures and pictures, and
 * hands ids above 99 to the primary extension. The controller's per-second service report updates
 * the stored counters and emits sigDataChanged only for the column of each counter that changed.
 * The row is read-only: the setters return false, and no delegate or header widget is supplied.
 */
#include "controllerdata.h"

#include "devicehandlerdata.h"
#include "dhextension.h"

#include <kvcontroller.h>
#include <kvhandler.h>
#include <kvpipelistentry.h>

#include <QDebug>

namespace {

const QString kImages = QStringLiteral(":/DeviceHandlerData/Images/");

} // namespace

ControllerData::ControllerData(const QString& pipeName, DeviceHandlerData* handler)
    : DHDataItem(handler)
    , kvHandler(handler->kvHandler)
    , pipeName(pipeName)
{
    // portController may return null; the item then keeps the name it was given, gets no report
    // connection, and its counters stay zero.
    kvController = DeviceHandlerData::portController(kvHandler, pipeName);
    if (kvController) {
        // The controller's own pipe name replaces the passed one before the pipe list is searched
        // with it.
        this->pipeName = kvController->pipeName;
        connect(kvController.data(), &KVController::sigServiceReport, this, &ControllerData::onServiceReport);
    }
    // The port list entry tells the port's display name and kind.
    if (kvHandler) {
        const KVPipeListEntry entry = kvHandler->GetPipe(this->pipeName);
        // For an invalid entry the description stays empty and pipeSerial stays false, so the port
        // is shown as a network port.
        if (entry.isValid()) {
            pipeDescription = entry.pipeExtendedName();
            pipeSerial = entry.pipeSerial();
        }
    }

    // The icon pair follows the port kind; in debug builds the asserts check that the resource
    // images loaded.
    if (pipeSerial) {
        setIconH16(QPixmap(kImages + QStringLiteral("usbCtrl16.png")));
        Q_ASSERT(!getIconH16().isNull());
        setIconH32(QPixmap(kImages + QStringLiteral("usbCtrl32.png")));
        Q_ASSERT(!getIconH32().isNull());
    } else {
        setIconH16(QPixmap(kImages + QStringLiteral("netCtrl16.png")));
        Q_ASSERT(!getIconH16().isNull());
        setIconH32(QPixmap(kImages + QStringLiteral("netCtrl32.png")));
        Q_ASSERT(!getIconH32().isNull());
    }
}

ControllerData::~ControllerData() = default;

KVController* ControllerData::controllerKVController() const
{
    return kvController.data();
}

KVHandler* ControllerData::controllerKVHandler() const
{
    return kvHandler.data();
}

QPixmap ControllerData::kvControllerTypeIcon(DevModes mode) const
{
    Q_UNUSED(mode)
    return resourcePixmap(kImages + (pipeSerial ? QStringLiteral("usbCtrl16.png") : QStringLiteral("netCtrl16.png")));
}

Qt::ItemFlags ControllerData::columnFlags(int columnId)
{
    Q_UNUSED(columnId)
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant ControllerData::columnData(int columnId, int role)
{
    // Ids 100 and above belong to the primary extension; with none attached the cell is empty.
    if (columnId > 99) {
        DHExtension* extension = extensionGetPri();
        return extension ? extension->extColumnData(columnId, role) : QVariant();
    }

    if (role == Qt::DisplayRole) {
        switch (columnId) {
        case 2:
        case 3:
        // Columns 2, 3 and 17 all show the pipe name; 3 and 17 also carry the 16 px icon as
        // decoration.
        case 17: return pipeName;
        case 4: return pipeSerial ? tr("Serial") : tr("Network");
        case 5: return pipeDescription;
        // Sent minus received telegrams per second: 12 sent and 9 received give 3, and more
        // received than sent gives a negative number.
        case 6: return txTlgsSec - rxTlgsSec;
        case 7: return txTlgsSec;
        case 8: return rxTlgsSec;
        case 9: return txBytesSec;
        case 10: return rxBytesSec;
        case 11: return timeoutErrSec;
        case 12: return crcErrSec;
        case 13: return garbageErrSec;
        case 14: return overrunErrSec;
        case 15: return syncErrSec;
        case 16: return QString();
        default: return QVariant();
        }
    }
    if (role == Qt::DecorationRole) {
        switch (columnId) {
        case 0:
        case 1: return resourcePixmap(kImages + QStringLiteral("RowHeightSpacer.png"));
        case 3:
        case 17: return getIconH16();
        case 7: return resourcePixmap(kImages + QStringLiteral("Transmit_16.png"));
        case 8: return resourcePixmap(kImages + QStringLiteral("Receive_16.png"));
        // Column 18 has no text in the display role, only the 32 px icon.
        case 18: return getIconH32();
        default: return QVariant();
        }
    }
    return QVariant();
}

bool ControllerData::setColumnData(int columnId, const QVariant& value, int role)
{
    Q_UNUSED(columnId) Q_UNUSED(value) Q_UNUSED(role)
    return false;
}

QVariant ControllerData::columnHeader(int columnId, int role)
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (columnId) {
    case 2: return tr("Interface");
    case 3: return tr("IF");
    case 4: return tr("Type");
    case 5: return tr("Description");
    case 6: return tr("Status");
    case 7: return tr("TxTlgsSec");
    case 8: return tr("RxTlgsSec");
    case 9: return tr("TxBytesSec");
    case 10: return tr("RxBytesSec");
    case 11: return tr("TOErrSec");
    case 12: return tr("CRCErrSec");
    case 13: return tr("GarbageSec");
    case 14: return tr("OverrunSec");
    case 15: return tr("SynchSec");
    case 16: return QString();
    case 17:
    case 18: return tr("Type");
    default: return QVariant();
    }
}

bool ControllerData::setColumnHeader(int columnId, const QVariant& value, int role)
{
    Q_UNUSED(columnId) Q_UNUSED(value) Q_UNUSED(role)
    return false;
}

QAbstractItemDelegate* ControllerData::columnDelegate(QAbstractItemView* view, int columnId)
{
    Q_UNUSED(view) Q_UNUSED(columnId)
    return nullptr;
}

QWidget* ControllerData::columnHeaderWidget(int unused, int columnId)
{
    // Only writes the request to the debug output; the caller gets no widget.
    qDebug() << "ControllerData::columnHeaderWidget" << unused << columnId;
    return nullptr;
}

void ControllerData::onServiceReport(QString pipename, int txTlgsSec, int rxTlgsSec, int txBytesSec,
                                     int rxBytesSec, int timeoutErrSec, int crcErrSec, int garbageErrSec,
                                     int overrunErrSec, int syncErrSec)
{
    Q_UNUSED(pipename)
    const struct {
        int value;
        int* stored;
        int columnId;
    } counters[] = {
        {txTlgsSec, &this->txTlgsSec, 7},        {rxTlgsSec, &this->rxTlgsSec, 8},
        {txBytesSec, &this->txBytesSec, 9},      {rxBytesSec, &this->rxBytesSec, 10},
        {timeoutErrSec, &this->timeoutErrSec, 11}, {crcErrSec, &this->crcErrSec, 12},
        {garbageErrSec, &this->garbageErrSec, 13}, {overrunErrSec, &this->overrunErrSec, 14},
        {syncErrSec, &this->syncErrSec, 15},
    };
    for (const auto& counter : counters) {
        // Unchanged counters emit nothing; a report in which only rxBytesSec differs emits a
        // single signal, for column 10.
        if (*counter.stored == counter.value)
            continue;
        *counter.stored = counter.value;
        emit sigDataChanged(this, counter.columnId);
    }
}

void ControllerData::onDHDataItemIconChanged()
{
    // Each of these columns uses a picture in its decoration role, so each is reported.
    for (int columnId : {7, 8, 3, 17, 18})
        emit sigDataChanged(this, columnId);
}
