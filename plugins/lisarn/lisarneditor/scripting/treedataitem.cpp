/*
 * A node of a tree of script tokens: each node holds a list of token pointers, two flags, a parent
 * link and an ordered child list. appendChild, appendChildRow and insertChild attach a child and
 * point its parent link here. takeChild detaches a child and clears that link, and removeChildren
 * tears a whole subtree down through takeChild. The child list and the parent link are read and
 * changed only under the node's own read-write lock, and one lock is taken at a time.
 */
#include "treedataitem.h"

#include <QReadLocker>
#include <QWriteLocker>

TreeDataItem::TreeDataItem(bool needsSeparator, bool mandatory, ScriptItem* item, QObject* parent)
    : QObject(parent)
    , m_needsSeparator(needsSeparator)
    , m_mandatory(mandatory)
{
    // A null item leaves the token list empty, unlike appendData, which appends whatever pointer
    // it is given.
    if (item)
        m_treeItemData.append(item);
}

TreeDataItem::TreeDataItem(bool needsSeparator, bool mandatory, const QList<ScriptItem*>& items,
                           QObject* parent)
    : QObject(parent)
    , m_treeItemData(items)
    , m_needsSeparator(needsSeparator)
    , m_mandatory(mandatory)
{
}

TreeDataItem::~TreeDataItem() = default;

void TreeDataItem::appendData(ScriptItem* item)
{
    m_treeItemData.append(item);
}

void TreeDataItem::appendData(const QList<ScriptItem*>& items)
{
    m_treeItemData.append(items);
}

void TreeDataItem::clearData()
{
    m_treeItemData.clear();
}

TreeDataItem* TreeDataItem::parentItem() const
{
    QReadLocker locker(&m_lock);
    return m_treeItemParent;
}

void TreeDataItem::setParentItem(TreeDataItem* parent)
{
    QWriteLocker locker(&m_lock);
    m_treeItemParent = parent;
}

TreeDataItem* TreeDataItem::child(int row) const
{
    QReadLocker locker(&m_lock);
    // Any out-of-range row, negative included, gives nullptr instead of asserting.
    return row >= 0 && row < m_treeItemChildren.size() ? m_treeItemChildren.at(row) : nullptr;
}

int TreeDataItem::childCount() const
{
    QReadLocker locker(&m_lock);
    return m_treeItemChildren.size();
}

bool TreeDataItem::hasChildren() const
{
    QReadLocker locker(&m_lock);
    return !m_treeItemChildren.isEmpty();
}

QList<TreeDataItem*> TreeDataItem::children() const
{
    QReadLocker locker(&m_lock);
    return m_treeItemChildren;
}

int TreeDataItem::indexOf(TreeDataItem* child) const
{
    QReadLocker locker(&m_lock);
    return m_treeItemChildren.indexOf(child);
}

TreeDataItem* TreeDataItem::appendChild(TreeDataItem* child)
{
    appendChildRow(child);
    return child;
}

int TreeDataItem::appendChildRow(TreeDataItem* child)
{
    // The child's own lock is taken before this node's, never both at once.
    child->setParentItem(this);
    QWriteLocker locker(&m_lock);
    // There is no duplicate check: a child already in this list, or still listed under another
    // node, stays listed there as well, and only its parent link moves.
    m_treeItemChildren.append(child);
    return m_treeItemChildren.size() - 1;
}

int TreeDataItem::insertChild(int row, TreeDataItem* child)
{
    child->setParentItem(this);
    QWriteLocker locker(&m_lock);
    // Any row outside 0..size-1 appends. With three children, row 3 and row -1 both add the child
    // at row 3 and return 3.
    if (row < 0 || row >= m_treeItemChildren.size()) {
        m_treeItemChildren.append(child);
        return m_treeItemChildren.size() - 1;
    }
    m_treeItemChildren.insert(row, child);
    return row;
}

TreeDataItem* TreeDataItem::takeChild(int row)
{
    TreeDataItem* child = nullptr;
    {
        QWriteLocker locker(&m_lock);
        Q_ASSERT_X(row >= 0 && row < m_treeItemChildren.size(), "lisarneditor\\scripting\\treedataitem",
                   "row >= 0 && row < m_treeItemChildren.size()");
        // Release builds skip the assertion and report a bad row as nullptr.
        if (row < 0 || row >= m_treeItemChildren.size())
            return nullptr;
        child = m_treeItemChildren.takeAt(row);
    }
    // The parent link is cleared only after this node's lock is released, so the two locks are
    // never held together.
    child->setParentItem(nullptr);
    return child;
}

void TreeDataItem::swapChildren(int oldRow, int newRow)
{
    QWriteLocker locker(&m_lock);
    Q_ASSERT_X(oldRow >= 0 && oldRow < m_treeItemChildren.size(), "lisarneditor\\scripting\\treedataitem",
               "oldRow >= 0 && oldRow < m_treeItemChildren.size()");
    Q_ASSERT_X(newRow >= 0 && newRow < m_treeItemChildren.size(), "lisarneditor\\scripting\\treedataitem",
               "newRow >= 0 && newRow < m_treeItemChildren.size()");
    if (oldRow < 0 || oldRow >= m_treeItemChildren.size() || newRow < 0 || newRow >= m_treeItemChildren.size())
        return;
    m_treeItemChildren.swapItemsAt(oldRow, newRow);
}

void TreeDataItem::removeChildren()
{
    // The count is read once, and going from the last row down keeps the remaining rows' indices
    // valid as each one is taken.
    for (int row = childCount() - 1; row >= 0; --row) {
        TreeDataItem* child = takeChild(row);
        if (!child)
            continue;
        child->removeChildren();
        // Deletion waits for the event loop, so the taken pointers stay valid until control
        // returns to it.
        child->deleteLater();
    }
}
