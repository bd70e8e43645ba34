#pragma once

#include "dhextensionid.h"
#include "dravik_global.h"

#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QReadWriteLock>
#include <QVariant>

class DeviceHandlerData;
class DHExtension;
class QMenu;
class QWidget;

// Which of the two trees an operation concerns; also the index into the per-chain members.
enum tChains : int {
    SelectorChain = 0, // device selector: main items, ports, devices, devices below devices
    StatusChain = 1    // device monitor: ports with their devices
};

// Base of every node of the device data tree. One item sits in both chains at once, with its
// own parent and child list in each. The chain links do not own: every item's QObject parent
// is its tree, and every attached extension is re-parented to its item.
class DRAVIK_EXPORT DHDataItem : public QObject
{
    Q_OBJECT

public:
    enum tDHExtCurrentFlag {
        CurrentHandled = 1,    // an extension dealt with the new current item; parents are not asked
        MainControlShown = 2,  // an extension showed its view in the main-control area
        ChildControlShown = 4  // an extension showed a view in the child-control area
    };
    Q_DECLARE_FLAGS(ExtCurrentFlags, tDHExtCurrentFlag)

    // The tree owns the item: it becomes the item's QObject parent. Instantiated where the
    // tree's class is complete, so this header does not need it.
    template <typename Tree>
    explicit DHDataItem(Tree* handler)
        : DHDataItem(static_cast<DeviceHandlerData*>(handler), static_cast<QObject*>(handler))
    {
    }
    ~DHDataItem() override;

    // Chain queries (read lock) and changes (write lock).
    DHDataItem* dhParent(tChains chain) const;
    DHDataItem* dhChildAt(tChains chain, int row) const;
    int dhRowOfChild(tChains chain, DHDataItem* child) const;
    int dhChildCount(tChains chain) const;
    bool dhHasChildren(tChains chain) const;
    QList<DHDataItem*> dhChildren(tChains chain) const;
    void dhInsertChild(tChains chain, int row, DHDataItem* child);
    void dhAddChild(tChains chain, DHDataItem* child);
    DHDataItem* dhTakeChild(tChains chain, int row);
    void dhSwapChildren(tChains chain, int row1, int row2);

    // Extensions (GUI thread only, not locked).
    void extensionSetPri(DHExtension* extension);
    DHExtension* extensionGetPri() const;
    void extensionClrPri();
    bool extensionAddSec(DHExtension* extension);
    QList<DHExtension*> extensionGetSec(const QList<tExtType>& types, const QString& extensionId) const;
    void extensionClrSec();

    // Icons.
    // A picture of the program's resources, decoded once and then taken from Qt's pixmap
    // cache: the models ask for the cells' pictures on every paint and size hint. GUI thread.
    static QPixmap resourcePixmap(const QString& path);
    void setIconH16(const QPixmap& icon);
    void setIconH32(const QPixmap& icon);
    QPixmap getIconH16() const;
    QPixmap getIconH32() const;
    void setIcons(const QPixmap& h16, const QPixmap& h32);

    // Cell operations the tree models call; the item kinds override them.
    virtual Qt::ItemFlags columnFlags(int columnId);
    virtual QVariant columnData(int columnId, int role);
    virtual bool setColumnData(int columnId, const QVariant& value, int role);
    virtual void columnContextMenu(tChains chain, DHDataItem* sourceItem, QWidget* widget, int columnId, QMenu* menu);

    // The owning tree; plug-in extensions read it to reach the tree's lists.
    DeviceHandlerData* const handler;

    bool hiddenWithoutExtension = false;
    bool extensionsBlocked = false;    // when set, extensionSetPri refuses every extension
    bool secExtensionsBlocked = false; // when set, extensionAddSec refuses every extension

public slots:
    // Called on the item that became current in a chain. For the selector chain the question
    // climbs from this item towards the root, each item's primary extension in turn, until one
    // reports CurrentHandled.
    virtual void dhItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& result);

signals:
    void sigDataChanged(DHDataItem* item, int columnId);
    void sigHeaderChanged(DHDataItem* item, int columnId);
    void sigExtensionPriAdded(DHDataItem* item, DHExtension* extension);
    void sigExtensionSecAdded(DHDataItem* item, DHExtension* extension);
    void sigExtensionRemoved(DHDataItem* item);
    void sigIconChanged();

protected:
    // handlerObject is the same tree seen as a QObject.
    DHDataItem(DeviceHandlerData* handler, QObject* handlerObject);

    mutable QReadWriteLock dataLock;
    DHDataItem* dataParent[2] = {nullptr, nullptr};
    QList<DHDataItem*> dataChildren[2];
    QPointer<DHExtension> dataExtPri;
    QList<QPointer<DHExtension>> dataExtSec;
    QPixmap dataIconH16;
    QPixmap dataIconH32;

private:
    // Takes an extension the item refuses: it becomes the item's child and goes later.
    void discardExtension(DHExtension* extension);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DHDataItem::ExtCurrentFlags)
Q_DECLARE_METATYPE(tChains)
