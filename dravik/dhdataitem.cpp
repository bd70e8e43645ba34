/*
 * Implements the tree item shared by every chain. For each chain, an item keeps one parent and an
 * ordered list of children, read and written under a single read-write lock that also guards the
 * icons. An item holds at most one primary extension and any number of secondary ones, unique by
 * extensionId(1); a refused extension is reparented to the item and deleted later. The column
 * hooks are defaults that give no data and accept no edits. dhItemCurrent walks up the selector
 * chain, offering the current item to each primary extension until one handles it, and at the root
 * hides any control area that none showed.
 */
#include "dhdataitem.h"

#include "devicehandlerdata.h"
#include "dhextension.h"

#include <maincontrolpanel.h>

#include <QPixmapCache>
#include <QReadLocker>
#include <QWriteLocker>

namespace {

// The types the item and extension signals carry, known by name from the moment the library is
// loaded, so queued connections and signal spies can handle them.
const int kTypesRegistered = [] {
    qRegisterMetaType<DHExtension*>("DHExtension*");
    qRegisterMetaType<DHDataItem*>("DHDataItem*");
    qRegisterMetaType<tChains>("tChains");
    qRegisterMetaType<tExtType>("tExtType");
    qRegisterMetaType<DHExtensionId>("DHExtensionId");
    // The value exists only so that the registrations run during static initialization.
    return 0;
}();

} // namespace

// The item is a QObject child of handlerObject and is destroyed with it unless reparented. Both
// icons start as the cube images from resources.
DHDataItem::DHDataItem(DeviceHandlerData* handler, QObject* handlerObject)
    : QObject(handlerObject)
    , handler(handler)
    , dataIconH16(QStringLiteral(":/DeviceHandlerData/Images/Cube_16.png"))
    , dataIconH32(QStringLiteral(":/DeviceHandlerData/Images/Cube_32.png"))
{
}

// The children belong to the tree, not to the item: only the lists go. Attached extensions
// are QObject children and are destroyed by the QObject destructor.
DHDataItem::~DHDataItem() = default;

DHDataItem* DHDataItem::dhParent(tChains chain) const
{
    QReadLocker locker(&dataLock);
    return dataParent[chain];
}

DHDataItem* DHDataItem::dhChildAt(tChains chain, int row) const
{
    QReadLocker locker(&dataLock);
    // A row out of range gives null rather than asserting, so callers may probe.
    if (row < 0 || row >= dataChildren[chain].size())
        return nullptr;
    return dataChildren[chain].at(row);
}

int DHDataItem::dhRowOfChild(tChains chain, DHDataItem* child) const
{
    QReadLocker locker(&dataLock);
    // The result is -1 when child is not in this chain's list.
    return dataChildren[chain].indexOf(child);
}

int DHDataItem::dhChildCount(tChains chain) const
{
    QReadLocker locker(&dataLock);
    return dataChildren[chain].size();
}

bool DHDataItem::dhHasChildren(tChains chain) const
{
    return dhChildCount(chain) > 0;
}

QList<DHDataItem*> DHDataItem::dhChildren(tChains chain) const
{
    QReadLocker locker(&dataLock);
    return dataChildren[chain];
}

void DHDataItem::dhInsertChild(tChains chain, int row, DHDataItem* child)
{
    QWriteLocker locker(&dataLock);
    child->dataParent[chain] = this;
    QList<DHDataItem*>& children = dataChildren[chain];
    // Rows out of range are clamped rather than refused: -3 prepends, and 10 on a 4-item list
    // appends.
    if (row <= 0)
        children.prepend(child);
    else if (row >= children.size())
        children.append(child);
    else
        children.insert(row, child);
}

void DHDataItem::dhAddChild(tChains chain, DHDataItem* child)
{
    QWriteLocker locker(&dataLock);
    child->dataParent[chain] = this;
    // Nothing checks for duplicates; a child added twice is listed twice.
    dataChildren[chain].append(child);
}

DHDataItem* DHDataItem::dhTakeChild(tChains chain, int row)
{
    QWriteLocker locker(&dataLock);
    // Only debug builds check the row, so the caller must pass one in range.
    Q_ASSERT(row >= 0 && row < dataChildren[chain].size());
    DHDataItem* child = dataChildren[chain].takeAt(row);
    // The child loses its link in this chain only; its parents in the other chains stay.
    child->dataParent[chain] = nullptr;
    return child;
}

void DHDataItem::dhSwapChildren(tChains chain, int row1, int row2)
{
    QWriteLocker locker(&dataLock);
    // Both rows must be valid. Parent links are unaffected, since the child set is unchanged.
    dataChildren[chain].swapItemsAt(row1, row2);
}

void DHDataItem::discardExtension(DHExtension* extension)
{
    if (!extension)
        return;
    // Reparenting first gives the extension an owner until the deferred deletion runs.
    extension->setParent(this);
    extension->deleteLater();
}

void DHDataItem::extensionSetPri(DHExtension* extension)
{
    // A second primary extension, or any extension while blocked, is discarded, so the first one
    // set stays until extensionClrPri.
    if (extensionsBlocked || dataExtPri) {
        discardExtension(extension);
        return;
    }
    dataExtPri = extension;
    // A null extension leaves nothing set, yet the added signal still fires with null.
    if (extension)
        extension->setParent(this);
    emit sigExtensionPriAdded(this, extension);
}

DHExtension* DHDataItem::extensionGetPri() const
{
    // The guarded pointer reads null once the extension has been destroyed elsewhere.
    return dataExtPri.data();
}

void DHDataItem::extensionClrPri()
{
    // Nothing is emitted when no primary is set.
    if (!dataExtPri)
        return;
    dataExtPri->deleteLater();
    dataExtPri.clear();
    emit sigExtensionRemoved(this);
}

bool DHDataItem::extensionAddSec(DHExtension* extension)
{
    // While blocked, extensions are discarded and refused before the null check, which a null
    // extension then passes harmlessly.
    if (secExtensionsBlocked) {
        discardExtension(extension);
        return false;
    }
    if (!extension)
        return false;

    // Uniqueness uses extensionId(1) alone, so a second extension with the same id is discarded
    // even if its other fields differ. Destroyed entries are skipped, so a dead one never blocks
    // its id.
    const QString id = extension->extGetExtensionId().extensionId(1);
    for (const QPointer<DHExtension>& present : qAsConst(dataExtSec)) {
        if (present && present->extGetExtensionId().extensionId(1) == id) {
            discardExtension(extension);
            return false;
        }
    }
    dataExtSec.append(QPointer<DHExtension>(extension));
    extension->setParent(this);
    emit sigExtensionSecAdded(this, extension);
    return true;
}

QList<DHExtension*> DHDataItem::extensionGetSec(const QList<tExtType>& types, const QString& extensionId) const
{
    QList<DHExtension*> result;
    // An empty filter matches everything: with no types and an empty id, every live secondary
    // extension is returned.
    for (const QPointer<DHExtension>& extension : dataExtSec) {
        if (!extension)
            continue;
        const DHExtensionId descriptor = extension->extGetExtensionId();
        if (!types.isEmpty() && !types.contains(tExtType(descriptor.type)))
            continue;
        if (!extensionId.isEmpty() && descriptor.extensionId(1) != extensionId)
            continue;
        result.append(extension.data());
    }
    return result;
}

void DHDataItem::extensionClrSec()
{
    // Each list entry yields one sigExtensionRemoved, dead entries included. For example, three
    // entries with one already destroyed give three signals and two deletions.
    while (!dataExtSec.isEmpty()) {
        const QPointer<DHExtension> extension = dataExtSec.takeLast();
        if (extension)
            extension->deleteLater();
        emit sigExtensionRemoved(this);
    }
}

QPixmap DHDataItem::resourcePixmap(const QString& path)
{
    QPixmap pixmap;
    // The file is loaded only on a cache miss; the global pixmap cache is keyed by the path.
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

void DHDataItem::setIconH16(const QPixmap& icon)
{
    {
        // The lock is released before the signal, so a slot can read the icon without blocking on
        // the lock this thread holds.
        QWriteLocker locker(&dataLock);
        dataIconH16 = icon;
    }
    emit sigIconChanged();
}

void DHDataItem::setIconH32(const QPixmap& icon)
{
    {
        QWriteLocker locker(&dataLock);
        dataIconH32 = icon;
    }
    emit sigIconChanged();
}

QPixmap DHDataItem::getIconH16() const
{
    QReadLocker locker(&dataLock);
    return dataIconH16;
}

QPixmap DHDataItem::getIconH32() const
{
    QReadLocker locker(&dataLock);
    return dataIconH32;
}

void DHDataItem::setIcons(const QPixmap& h16, const QPixmap& h32)
{
    // Each size is set separately, so two sigIconChanged signals are emitted.
    setIconH16(h16);
    setIconH32(h32);
}

Qt::ItemFlags DHDataItem::columnFlags(int columnId)
{
    // The default for every column: selectable and enabled, never editable.
    Q_UNUSED(columnId)
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant DHDataItem::columnData(int columnId, int role)
{
    Q_UNUSED(columnId) Q_UNUSED(role)
    return QVariant();
}

bool DHDataItem::setColumnData(int columnId, const QVariant& value, int role)
{
    // The base item refuses every edit.
    Q_UNUSED(columnId) Q_UNUSED(value) Q_UNUSED(role)
    return false;
}

void DHDataItem::columnContextMenu(tChains chain, DHDataItem* sourceItem, QWidget* widget, int columnId, QMenu* menu)
{
    Q_UNUSED(chain) Q_UNUSED(sourceItem) Q_UNUSED(widget) Q_UNUSED(columnId) Q_UNUSED(menu)
}

void DHDataItem::dhItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& result)
{
    // Held for the whole call: extensions called from here may read items, not change them.
    QReadLocker locker(&dataLock);
    // Only the selector chain takes part; for other chains, result is left untouched.
    if (chain != SelectorChain)
        return;

    // The item's own primary extension sees the current item first, then each ancestor's in turn,
    // until one sets CurrentHandled.
    if (dataExtPri)
        dataExtPri->extItemCurrent(SelectorChain, sourceItem, result);

    DHDataItem* parent = dataParent[SelectorChain];
    if (!result.testFlag(CurrentHandled) && parent)
        parent->dhItemCurrent(SelectorChain, sourceItem, result);

    // At the selector root, reached only when no extension handled the item: hide the control
    // areas that no extension on the way showed a view in.
    if (!parent && handler && handler->controlPanel) {
        if (!result.testFlag(MainControlShown))
            handler->controlPanel->showMainControl(nullptr, false);
        if (!result.testFlag(ChildControlShown))
            handler->controlPanel->showChildControl(nullptr, false);
    }
}
