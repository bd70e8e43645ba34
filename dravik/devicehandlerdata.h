#pragma once

#include "dhdataitem.h"
#include "dravik_global.h"

#include <kvfirmware.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class ControllerData;
class DeviceData;
class DHExtension;
class DHExtSynchronizer;
class ExtensionsCollection;
class KVController;
class KVDevice;
class KVHandler;
class MainControlPanel;
class MainData;
class MarvoMainWindow;
class UploadHandler;

// The device data tree. It owns the two invisible roots (one per chain), every main, port and
// device item and the registry of named extension synchronisers. It is the only place where
// items are created, linked, moved and removed, and it brackets every change of a chain with
// the model signals in the order a Qt item model needs: one row at a time, a begin and an end
// signal per chain, a move being a removal followed by an insertion.
//
// An item is entered in the lists before its first insert signal and leaves them only after its
// last remove signal, so the models can resolve every item a signal names through exists*().
// GUI thread only.
class DRAVIK_EXPORT DeviceHandlerData : public QObject
{
    Q_OBJECT

public:
    DeviceHandlerData(MarvoMainWindow* mainWindow, KVHandler* kvHandler, ExtensionsCollection* extensions,
                      UploadHandler* uploadHandler, QObject* parent = nullptr);
    ~DeviceHandlerData() override;

    // Queries.
    QList<MainData*> dataGetAllMainData() const;
    QList<ControllerData*> dataGetAllControllerData() const;
    QList<ControllerData*> dataGetAllTopControllerData() const;
    QList<ControllerData*> dataGetAllMainControllerData(MainData* main) const;
    ControllerData* dataGetControllerData(const QString& pipeName) const;
    bool existsControllerData(const QString& pipeName) const;
    bool existsControllerData(ControllerData* item) const;
    bool existsMainData(MainData* item) const;
    bool existsDeviceData(DeviceData* item) const;
    QList<DeviceData*> dataGetAllDeviceData(const QString& pipeName) const;
    QList<DeviceData*> dataGetAllDeviceData(DHDataItem* parent) const;
    QList<DeviceData*> dataGetAllDeviceData() const;
    // The main, port or device item at that address while the tree holds it, else null (a
    // model index may outlive its item).
    DHDataItem* liveItemAt(const void* pointer) const;

    // The invisible top of a chain.
    DHDataItem* rootItem(tChains chain) const { return m_rootItem[chain]; }
    DHDataItem* selectorCurrentItem() const { return m_selectorCurrentItem; }
    DHDataItem* statusCurrentItem() const { return m_statusCurrentItem; }

    // Changes.
    MainData* createMainData();
    ControllerData* createControllerData(const QString& pipeName);
    DeviceData* createDeviceData(const QString& pipeName, quint8 address, quint16 moduleType);
    void moveControllerData(const QString& pipeName, MainData* main);
    // Hangs a device under another device of the same port (or back under the port for a null
    // newParent). Does nothing when item is not a device of that port, when newParent is not a
    // device of that port, or when newParent hangs below item (or is item).
    void moveDeviceData(const QString& pipeName, DeviceData* item, DeviceData* newParent);
    void removeMainData(MainData* main);
    void removeDeviceData(const QString& pipeName, DeviceData* item);
    void removeControllerData(const QString& pipeName);
    void dataClearAll();

    // The first row under parent whose device's bus address is at least address.
    static int getDeviceInsertPos(tChains chain, DHDataItem* parent, quint8 address);

    // Synchronisers shared by all extensions of one identifier.
    void extSynchronizerAdd(DHExtSynchronizer* synchronizer);
    DHExtSynchronizer* extSynchronizerGet(const QString& name) const;
    void extSynchronizerRemoveAll();

    // The controller of an open port and the port's device at an address, from the bus facade.
    static KVController* portController(KVHandler* kvHandler, const QString& pipeName);
    static KVDevice* portDevice(KVHandler* kvHandler, KVController* controller, quint8 address,
                                quint16 moduleType);

    QPointer<MarvoMainWindow> mainWindow;
    // Set by the device handler once it has made the control panel; the selector root hides its
    // areas when no extension shows a view.
    QPointer<MainControlPanel> controlPanel;
    KVHandler* const kvHandler;
    QPointer<ExtensionsCollection> extensionsCollection;
    QPointer<UploadHandler> uploadHandler;

signals:
    void sigBeginResetModel();
    void sigEndResetModel();
    void sigSelModelBeginInsertRows(DHDataItem* insParent, int first, int last);
    void sigSelModelEndInsertRows();
    void sigStaModelBeginInsertRows(DHDataItem* insParent, int first, int last);
    void sigStaModelEndInsertRows();
    void sigSelModelBeginRemoveRows(DHDataItem* delParent, int first, int last);
    void sigSelModelEndRemoveRows();
    void sigStaModelBeginRemoveRows(DHDataItem* delParent, int first, int last);
    void sigStaModelEndRemoveRows();
    // Declared for the models; the tree never emits them (a move is a removal and an insertion).
    void sigSelModelBeginMoveRows(DHDataItem* sourceParent, int sourceFirst, int sourceLast,
                                  DHDataItem* destinationParent, int destinationRow);
    void sigSelModelEndMoveRows();
    void sigStaModelBeginMoveRows(DHDataItem* sourceParent, int sourceFirst, int sourceLast,
                                  DHDataItem* destinationParent, int destinationRow);
    void sigStaModelEndMoveRows();
    void sigExpandNode(DHDataItem* deviceDataItem);

    // Relays of the items' signals.
    void sigHeaderChanged(DHDataItem* dataItem, int cdataColumnId);
    void sigDataChanged(DHDataItem* dataItem, int cdataColumnId);
    void sigExtensionPriAdded(DHDataItem* item, DHExtension* extension);
    void sigExtensionSecAdded(DHDataItem* item, DHExtension* extension);
    void sigExtensionRemoved(DHDataItem* item);
    void sigUploadRequested(KVDevice* device, tFirmwareDetails uploadDetails);

    // Every selector (status) view should make this item its current row.
    void sigSetSelectorCurrentRowItem(DHDataItem* dataItem);
    void sigSetStatusCurrentRowItem(DHDataItem* dataItem);

public slots:
    // A row became current in a selector (status) view.
    void slotDeviceSelectorCurrentRowChanged(DHDataItem* item);
    void slotDeviceStatusCurrentRowChanged(DHDataItem* item);

private:
    void connectItem(DHDataItem* item);
    void takeOut(tChains chain, DHDataItem* item);
    void cleanupTree(DHDataItem* parent, tChains chain);
    void expandNodes(tChains chain, DHDataItem* item);
    static bool isBelow(DHDataItem* item, DHDataItem* ancestor);

    DHDataItem* m_selectorCurrentItem = nullptr;
    DHDataItem::ExtCurrentFlags m_selectorCurrentFlags;
    DHDataItem* m_statusCurrentItem = nullptr;
    DHDataItem::ExtCurrentFlags m_statusCurrentFlags;
    DHDataItem* m_rootItem[2] = {nullptr, nullptr};
    QList<MainData*> m_mainDataList;
    QMap<QString, ControllerData*> m_controllerDataMap;
    QMap<QString, QList<DeviceData*>> m_deviceDataMap;
    QSet<DHDataItem*> m_liveItems; // every main, port and device item above
    QList<QPointer<DHExtSynchronizer>> m_synchronizers;
};
