/*
 * Keeps the device tree in two chains under two root items. In the selector chain a port hangs
 * under the root or under a main item, and devices hang under their port or under another device
 * of that port. In the status chain ports always hang under the root and devices under their port,
 * while main items appear only in the selector chain. Lookup maps give the port and the device
 * list by pipe name, and every item a create call made is kept in a live set until it is removed.
 * Each structural change is bracketed by the begin and end insert or remove signals of the chain
 * it touches, so models driven by those signals stay in step. Removals clear the item's
 * extensions, unlink it, drop it from the maps and schedule it for deletion.
 */
#include "devicehandlerdata.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "dhextension.h"
#include "dhextsynchronizer.h"
#include "extensionscollection.h"
#include "maindata.h"
#include "uploadhandler.h"

#include <kvdevice.h>
#include <kvhandler.h>
#include <marvomainwindow.h>

#include <algorithm>

// The two roots are made here and never enter the maps or the live set; the closing dataClearAll
// only emits the reset pair, as nothing is held yet.
DeviceHandlerData::DeviceHandlerData(MarvoMainWindow* mainWindow, KVHandler* kvHandler,
                                     ExtensionsCollection* extensions, UploadHandler* uploadHandler,
                                     QObject* parent)
    : QObject(parent)
    , mainWindow(mainWindow)
    , kvHandler(kvHandler)
    , extensionsCollection(extensions)
    , uploadHandler(uploadHandler)
{
    // Registering the types lets KVDevice pointers and firmware details travel through queued
    // signal connections and QVariant.
    qRegisterMetaType<KVDevice*>("KVDevice*");
    qRegisterMetaType<tFirmwareDetails>("tFirmwareDetails");
    m_rootItem[SelectorChain] = new DHDataItem(this);
    m_rootItem[StatusChain] = new DHDataItem(this);
    dataClearAll();
}

// dataClearAll runs first, so every child is taken out of the roots and scheduled for deletion
// before the roots themselves are deleted.
DeviceHandlerData::~DeviceHandlerData()
{
    dataClearAll();
    delete m_rootItem[SelectorChain];
    delete m_rootItem[StatusChain];
}

// ---- Queries ----------------------------------------------------------------------------------

QList<MainData*> DeviceHandlerData::dataGetAllMainData() const
{
    // A copy of the list in creation order.
    return m_mainDataList;
}

QList<ControllerData*> DeviceHandlerData::dataGetAllControllerData() const
{
    // Every port, whether it hangs under the root or has been moved under a main item.
    return m_controllerDataMap.values();
}

QList<ControllerData*> DeviceHandlerData::dataGetAllTopControllerData() const
{
    QList<ControllerData*> result;
    for (ControllerData* port : m_controllerDataMap) {
        // A port moved under a main item has that item as its selector parent and is left out.
        if (port->dhParent(SelectorChain) == m_rootItem[SelectorChain])
            result.append(port);
    }
    return result;
}

QList<ControllerData*> DeviceHandlerData::dataGetAllMainControllerData(MainData* main) const
{
    QList<ControllerData*> result;
    // A null main gives an empty list rather than matching the ports whose parent is null.
    if (!main)
        return result;
    for (ControllerData* port : m_controllerDataMap) {
        if (port->dhParent(SelectorChain) == main)
            result.append(port);
    }
    return result;
}

ControllerData* DeviceHandlerData::dataGetControllerData(const QString& pipeName) const
{
    return m_controllerDataMap.value(pipeName, nullptr);
}

bool DeviceHandlerData::existsControllerData(const QString& pipeName) const
{
    return m_controllerDataMap.contains(pipeName);
}

bool DeviceHandlerData::existsControllerData(ControllerData* item) const
{
    // A linear search over the map's values that compares addresses only; null is never found.
    return item && std::find(m_controllerDataMap.cbegin(), m_controllerDataMap.cend(), item)
                       != m_controllerDataMap.cend();
}

bool DeviceHandlerData::existsMainData(MainData* item) const
{
    return item && m_mainDataList.contains(item);
}

bool DeviceHandlerData::existsDeviceData(DeviceData* item) const
{
    // Searches the device list of every port.
    if (!item)
        return false;
    for (const QList<DeviceData*>& devices : m_deviceDataMap) {
        if (devices.contains(item))
            return true;
    }
    return false;
}

QList<DeviceData*> DeviceHandlerData::dataGetAllDeviceData(const QString& pipeName) const
{
    // An unknown pipe name gives an empty list.
    return m_deviceDataMap.value(pipeName);
}

QList<DeviceData*> DeviceHandlerData::dataGetAllDeviceData(DHDataItem* parent) const
{
    QList<DeviceData*> result;
    if (!parent)
        return result;
    // Only the direct selector children are returned; devices hanging deeper, below another
    // device, and children that are not devices are left out.
    for (DHDataItem* child : parent->dhChildren(SelectorChain)) {
        if (DeviceData* device = qobject_cast<DeviceData*>(child))
            result.append(device);
    }
    return result;
}

DHDataItem* DeviceHandlerData::liveItemAt(const void* pointer) const
{
    // The address is only looked up, never followed, until it is known to be a live item.
    const auto it = m_liveItems.constFind(static_cast<DHDataItem*>(const_cast<void*>(pointer)));
    // The root items are never entered in the live set, so they give null here too.
    return it != m_liveItems.constEnd() ? *it : nullptr;
}

QList<DeviceData*> DeviceHandlerData::dataGetAllDeviceData() const
{
    QList<DeviceData*> result;
    // Concatenates the per-port lists, each in its creation order.
    for (const QList<DeviceData*>& devices : m_deviceDataMap)
        result.append(devices);
    return result;
}

// ---- Changes ----------------------------------------------------------------------------------

int DeviceHandlerData::getDeviceInsertPos(tChains chain, DHDataItem* parent, quint8 address)
{
    // Returns the first row whose device id is not below address, which keeps siblings sorted by
    // id; children that are not devices are skipped. For example, with ids 2, 5 and 9 and address
    // 6 the result is row 2, while address 10 gives 3, the end.
    const QList<DHDataItem*> children = parent->dhChildren(chain);
    for (int row = 0; row < children.size(); ++row) {
        DeviceData* device = qobject_cast<DeviceData*>(children.at(row));
        if (device && device->deviceId() >= address)
            return row;
    }
    return children.size();
}

void DeviceHandlerData::connectItem(DHDataItem* item)
{
    // Forwarding each item's signals to the same-named signals here lets views connect once, to
    // this object, rather than to every item.
    connect(item, &DHDataItem::sigHeaderChanged, this, &DeviceHandlerData::sigHeaderChanged);
    connect(item, &DHDataItem::sigDataChanged, this, &DeviceHandlerData::sigDataChanged);
    connect(item, &DHDataItem::sigExtensionPriAdded, this, &DeviceHandlerData::sigExtensionPriAdded);
    connect(item, &DHDataItem::sigExtensionSecAdded, this, &DeviceHandlerData::sigExtensionSecAdded);
    connect(item, &DHDataItem::sigExtensionRemoved, this, &DeviceHandlerData::sigExtensionRemoved);
}

MainData* DeviceHandlerData::createMainData()
{
    // Main items are created only in the selector chain, appended after the root's last child.
    MainData* item = new MainData(this);
    m_mainDataList.append(item);
    m_liveItems.insert(item);

    DHDataItem* root = m_rootItem[SelectorChain];
    const int row = root->dhChildCount(SelectorChain);
    emit sigSelModelBeginInsertRows(root, row, row);
    root->dhAddChild(SelectorChain, item);
    emit sigSelModelEndInsertRows();

    // Expands the whole selector tree, as existing ports may be moved under the new item later.
    expandNodes(SelectorChain, root);
    connectItem(item);
    emit sigExpandNode(item);
    return item;
}

ControllerData* DeviceHandlerData::createControllerData(const QString& pipeName)
{
    // A second call for the same pipe name returns the existing port, so duplicates are never
    // made.
    if (ControllerData* present = m_controllerDataMap.value(pipeName, nullptr))
        return present;

    ControllerData* item = new ControllerData(pipeName, this);
    m_controllerDataMap.insert(pipeName, item);
    m_liveItems.insert(item);

    // The port is appended to both roots, each insertion wrapped in that chain's own pair of
    // signals.
    for (tChains chain : {SelectorChain, StatusChain}) {
        DHDataItem* root = m_rootItem[chain];
        const int row = root->dhChildCount(chain);
        if (chain == SelectorChain)
            emit sigSelModelBeginInsertRows(root, row, row);
        else
            emit sigStaModelBeginInsertRows(root, row, row);
        root->dhAddChild(chain, item);
        if (chain == SelectorChain)
            emit sigSelModelEndInsertRows();
        else
            emit sigStaModelEndInsertRows();
    }

    connectItem(item);
    emit sigExpandNode(item);
    return item;
}

DeviceData* DeviceHandlerData::createDeviceData(const QString& pipeName, quint8 address, quint16 moduleType)
{
    // Creates the port first when it is missing.
    ControllerData* port = createControllerData(pipeName);

    // operator[] adds an empty list for a new pipe name; the reference stays valid up to the
    // append below.
    QList<DeviceData*>& devices = m_deviceDataMap[pipeName];
    for (DeviceData* present : qAsConst(devices)) {
        // A known address returns the existing item, and moduleType is ignored in that case.
        if (present->deviceId() == address)
            return present;
    }

    DeviceData* item = new DeviceData(pipeName, address, moduleType, this);
    devices.append(item);
    m_liveItems.insert(item);

    // The row is computed per chain: the port's selector children can differ from its status
    // children once devices have been moved under other devices.
    int row = getDeviceInsertPos(SelectorChain, port, address);
    emit sigSelModelBeginInsertRows(port, row, row);
    port->dhInsertChild(SelectorChain, row, item);
    emit sigSelModelEndInsertRows();

    row = getDeviceInsertPos(StatusChain, port, address);
    emit sigStaModelBeginInsertRows(port, row, row);
    port->dhInsertChild(StatusChain, row, item);
    emit sigStaModelEndInsertRows();

    connectItem(item);
    // Upload requests are forwarded only from device items.
    connect(item, &DeviceData::sigUploadRequested, this, &DeviceHandlerData::sigUploadRequested);
    emit sigExpandNode(item);
    return item;
}

// Takes item out of its parent of that chain between the chain's remove signals.
void DeviceHandlerData::takeOut(tChains chain, DHDataItem* item)
{
    // Without a parent in that chain, or when the parent does not list the item, nothing is
    // emitted. The item is only unlinked, never deleted here.
    DHDataItem* parent = item->dhParent(chain);
    if (!parent)
        return;
    const int row = parent->dhRowOfChild(chain, item);
    if (row < 0)
        return;
    if (chain == SelectorChain)
        emit sigSelModelBeginRemoveRows(parent, row, row);
    else
        emit sigStaModelBeginRemoveRows(parent, row, row);
    parent->dhTakeChild(chain, row);
    if (chain == SelectorChain)
        emit sigSelModelEndRemoveRows();
    else
        emit sigStaModelEndRemoveRows();
}

void DeviceHandlerData::moveControllerData(const QString& pipeName, MainData* main)
{
    // Moves the port in the selector chain only; it stays under the root in the status chain.
    ControllerData* port = m_controllerDataMap.value(pipeName, nullptr);
    if (!port)
        return;
    // A main item not in the list, for example one already removed, is refused.
    if (main && !m_mainDataList.contains(main))
        return;
    DHDataItem* newParent = main ? static_cast<DHDataItem*>(main) : m_rootItem[SelectorChain];
    if (port->dhParent(SelectorChain) == newParent)
        return;

    // The move is a remove followed by an insert, so the model sees two separate, consistent
    // changes; the port goes to the end of its new parent.
    takeOut(SelectorChain, port);
    const int row = newParent->dhChildCount(SelectorChain);
    emit sigSelModelBeginInsertRows(newParent, row, row);
    newParent->dhAddChild(SelectorChain, port);
    emit sigSelModelEndInsertRows();

    expandNodes(SelectorChain, port);
}

// The walk includes item itself, so isBelow(x, x) is true.
bool DeviceHandlerData::isBelow(DHDataItem* item, DHDataItem* ancestor)
{
    // Bounded by the depth of the tree: every step goes one level up.
    for (DHDataItem* up = item; up; up = up->dhParent(SelectorChain)) {
        if (up == ancestor)
            return true;
    }
    return false;
}

void DeviceHandlerData::moveDeviceData(const QString& pipeName, DeviceData* item, DeviceData* newParent)
{
    ControllerData* port = m_controllerDataMap.value(pipeName, nullptr);
    const QList<DeviceData*> devices = m_deviceDataMap.value(pipeName);
    if (!port || !item || !devices.contains(item))
        return;
    // The new parent must be a device of the same port that does not hang below the item:
    // anything else would tear the item away from its port or link a cycle.
    if (newParent && (!devices.contains(newParent) || isBelow(newParent, item)))
        return;

    DHDataItem* target = newParent ? static_cast<DHDataItem*>(newParent) : port;
    if (item->dhParent(SelectorChain) == target)
        return;

    takeOut(SelectorChain, item);
    // Among the target's children the device takes its sorted place by id. The status chain is not
    // changed.
    const int row = getDeviceInsertPos(SelectorChain, target, item->deviceId());
    emit sigSelModelBeginInsertRows(target, row, row);
    target->dhInsertChild(SelectorChain, row, item);
    emit sigSelModelEndInsertRows();

    expandNodes(SelectorChain, item);
}

void DeviceHandlerData::removeMainData(MainData* main)
{
    if (!main || !m_mainDataList.contains(main))
        return;
    // The extensions are cleared before any unlinking, while the item is still in the tree.
    main->extensionClrPri();
    main->extensionClrSec();

    DHDataItem* root = m_rootItem[SelectorChain];
    // Always taking row 0 and appending to the root keeps the ports in their order under the main
    // item. Each move is its own remove and insert pair, and status-chain links are not touched.
    while (main->dhHasChildren(SelectorChain)) {
        DHDataItem* child = main->dhChildAt(SelectorChain, 0);
        emit sigSelModelBeginRemoveRows(main, 0, 0);
        main->dhTakeChild(SelectorChain, 0);
        emit sigSelModelEndRemoveRows();
        const int row = root->dhChildCount(SelectorChain);
        emit sigSelModelBeginInsertRows(root, row, row);
        root->dhAddChild(SelectorChain, child);
        emit sigSelModelEndInsertRows();
    }

    takeOut(SelectorChain, main);
    m_mainDataList.removeAll(main);
    m_liveItems.remove(main);
    // deleteLater keeps the object valid for callers still holding it during the current
    // event-loop turn.
    main->deleteLater();
}

void DeviceHandlerData::removeDeviceData(const QString& pipeName, DeviceData* item)
{
    auto devices = m_deviceDataMap.find(pipeName);
    if (devices == m_deviceDataMap.end() || !item || !devices->contains(item))
        return;

    item->extensionClrPri();
    item->extensionClrSec();

    // Everything below the device goes first, depth first. A child that the tree does not hold
    // as a device of this port would make no progress here: it is unlinked instead, so the loop
    // always ends.
    for (tChains chain : {SelectorChain, StatusChain}) {
        // Rechecking the map on each pass means a device removed earlier in the recursion is not
        // handled twice.
        while (DHDataItem* child = item->dhChildAt(chain, 0)) {
            DeviceData* device = qobject_cast<DeviceData*>(child);
            if (device && m_deviceDataMap.value(pipeName).contains(device))
                removeDeviceData(pipeName, device);
            else
                takeOut(chain, child);
        }
    }

    takeOut(SelectorChain, item);
    takeOut(StatusChain, item);

    // The iterator is fetched again rather than reused, because the recursive removals above
    // changed the map.
    devices = m_deviceDataMap.find(pipeName);
    if (devices != m_deviceDataMap.end()) {
        devices->removeAll(item);
        // The entry is dropped once its list is empty; later lookups of that pipe name still give
        // an empty list.
        if (devices->isEmpty())
            m_deviceDataMap.erase(devices);
    }
    // Clearing the current pointers keeps a later current-row comparison from matching the address
    // of a deleted item.
    if (m_selectorCurrentItem == item)
        m_selectorCurrentItem = nullptr;
    if (m_statusCurrentItem == item)
        m_statusCurrentItem = nullptr;
    m_liveItems.remove(item);
    item->deleteLater();
}

void DeviceHandlerData::removeControllerData(const QString& pipeName)
{
    ControllerData* port = m_controllerDataMap.value(pipeName, nullptr);
    if (!port)
        return;
    port->extensionClrPri();
    port->extensionClrSec();

    // Each pass rereads the map, as one removal can also take out the device's children and erase
    // the entry. The last device goes first, and the loop stops when the lookup returns an empty
    // list.
    while (!m_deviceDataMap.value(pipeName).isEmpty())
        removeDeviceData(pipeName, m_deviceDataMap.value(pipeName).last());

    takeOut(SelectorChain, port);
    takeOut(StatusChain, port);

    m_controllerDataMap.remove(pipeName);
    if (m_selectorCurrentItem == port)
        m_selectorCurrentItem = nullptr;
    if (m_statusCurrentItem == port)
        m_statusCurrentItem = nullptr;
    m_liveItems.remove(port);
    port->deleteLater();
}

void DeviceHandlerData::dataClearAll()
{
    // Everything happens inside one reset bracket, so no per-row signals are emitted. Extensions
    // are not cleared item by item here.
    emit sigBeginResetModel();
    extSynchronizerRemoveAll();
    cleanupTree(m_rootItem[SelectorChain], SelectorChain);
    cleanupTree(m_rootItem[StatusChain], StatusChain);
    m_deviceDataMap.clear();
    m_controllerDataMap.clear();
    m_mainDataList.clear();
    m_liveItems.clear();
    m_selectorCurrentItem = nullptr;
    m_statusCurrentItem = nullptr;
    emit sigEndResetModel();
}

void DeviceHandlerData::cleanupTree(DHDataItem* parent, tChains chain)
{
    // Post-order: the grandchildren are cleaned first, then the children are taken from the last
    // row, so the row passed to dhTakeChild is always valid.
    const QList<DHDataItem*> children = parent->dhChildren(chain);
    for (DHDataItem* child : children)
        cleanupTree(child, chain);
    while (parent->dhHasChildren(chain)) {
        DHDataItem* child = parent->dhTakeChild(chain, parent->dhChildCount(chain) - 1);
        // An item in both chains is taken out twice but must be deleted once; deleteLater
        // twice on one object is harmless, it is deleted once.
        child->deleteLater();
    }
}

void DeviceHandlerData::expandNodes(tChains chain, DHDataItem* item)
{
    // Parents are expanded before their children, top-down through the chain.
    if (!item)
        return;
    emit sigExpandNode(item);
    for (DHDataItem* child : item->dhChildren(chain))
        expandNodes(chain, child);
}

// ---- Synchronisers ----------------------------------------------------------------------------

void DeviceHandlerData::extSynchronizerAdd(DHExtSynchronizer* synchronizer)
{
    // A null pointer is ignored. Reparenting ties the synchroniser's lifetime to this object, and
    // the QPointer turns into null if it is deleted elsewhere.
    if (!synchronizer)
        return;
    synchronizer->setParent(this);
    m_synchronizers.append(QPointer<DHExtSynchronizer>(synchronizer));
}

DHExtSynchronizer* DeviceHandlerData::extSynchronizerGet(const QString& name) const
{
    for (const QPointer<DHExtSynchronizer>& synchronizer : m_synchronizers) {
        // Deleted entries are skipped. With duplicate names, the first one added is returned.
        if (synchronizer && synchronizer->name == name)
            return synchronizer.data();
    }
    return nullptr;
}

void DeviceHandlerData::extSynchronizerRemoveAll()
{
    // Entries that are already null are simply dropped; the rest are deleted later.
    while (!m_synchronizers.isEmpty()) {
        const QPointer<DHExtSynchronizer> synchronizer = m_synchronizers.takeLast();
        if (synchronizer)
            synchronizer->deleteLater();
    }
}

// ---- Current rows -----------------------------------------------------------------------------

void DeviceHandlerData::slotDeviceSelectorCurrentRowChanged(DHDataItem* item)
{
    // Selecting the same item again does nothing. Null is recorded as current, but emits no signal
    // and leaves the flags as they were.
    if (item == m_selectorCurrentItem)
        return;
    m_selectorCurrentItem = item;
    if (!item)
        return;
    // The flags are reset to their default before each call, so the item starts from a fresh set.
    m_selectorCurrentFlags = DHDataItem::ExtCurrentFlags();
    item->dhItemCurrent(SelectorChain, item, m_selectorCurrentFlags);
    emit sigSetSelectorCurrentRowItem(item);
}

void DeviceHandlerData::slotDeviceStatusCurrentRowChanged(DHDataItem* item)
{
    if (item == m_statusCurrentItem)
        return;
    m_statusCurrentItem = item;
    if (!item)
        return;
    m_statusCurrentFlags = DHDataItem::ExtCurrentFlags();
    item->dhItemCurrent(StatusChain, item, m_statusCurrentFlags);
    emit sigSetStatusCurrentRowItem(item);
}

// ---- Bus look-ups -----------------------------------------------------------------------------

KVController* DeviceHandlerData::portController(KVHandler* kvHandler, const QString& pipeName)
{
    // A null handler gives null.
    return kvHandler ? kvHandler->ControllerGet(pipeName) : nullptr;
}

KVDevice* DeviceHandlerData::portDevice(KVHandler* kvHandler, KVController* controller, quint8 address,
                                        quint16 moduleType)
{
    // Null unless both the handler and the controller are given; otherwise the handler's
    // deviceCreate result for that address and module type.
    if (!kvHandler || !controller)
        return nullptr;
    return kvHandler->deviceCreate(controller, address, moduleType, true, true, QString());
}
