#pragma once

#include <QList>
#include <QObject>
#include <QReadWriteLock>

class ScriptItem;

// One place of a script line in the language's syntax tree: the tokens that may stand there
// (tried in order), whether the place needs white space before it, whether it may be left
// out, and the places that may follow it.
//
// The node does not own its tokens or its children (the script model owns both). The child
// list and the parent link are guarded by a non-recursive read-write lock; readers copy the
// child list and walk the copy unlocked. The token list and the flags are set while the tree is
// built and are not guarded.
class TreeDataItem : public QObject
{
    Q_OBJECT

public:
    TreeDataItem(bool needsSeparator, bool mandatory, ScriptItem* item, QObject* parent = nullptr);
    TreeDataItem(bool needsSeparator, bool mandatory, const QList<ScriptItem*>& items,
                 QObject* parent = nullptr);
    ~TreeDataItem() override;

    QList<ScriptItem*> data() const { return m_treeItemData; }
    void appendData(ScriptItem* item);
    void appendData(const QList<ScriptItem*>& items);
    void clearData();
    bool needsSeparator() const { return m_needsSeparator; }
    bool isMandatory() const { return m_mandatory; }

    TreeDataItem* parentItem() const;
    TreeDataItem* child(int row) const;
    int childCount() const;
    bool hasChildren() const;
    QList<TreeDataItem*> children() const;
    int indexOf(TreeDataItem* child) const;
    TreeDataItem* appendChild(TreeDataItem* child);
    int appendChildRow(TreeDataItem* child);
    int insertChild(int row, TreeDataItem* child);
    TreeDataItem* takeChild(int row);
    void swapChildren(int oldRow, int newRow);
    // Takes every child out, last first, each after its own children, and schedules it for
    // deferred deletion.
    void removeChildren();

signals:
    void sigDataChanged(TreeDataItem* item, int columnId);
    void sigHeaderChanged(TreeDataItem* item, int columnId);

private:
    void setParentItem(TreeDataItem* parent);

    mutable QReadWriteLock m_lock; // non-recursive
    QList<ScriptItem*> m_treeItemData;
    bool m_needsSeparator = false;
    bool m_mandatory = false;
    TreeDataItem* m_treeItemParent = nullptr;
    QList<TreeDataItem*> m_treeItemChildren;
};
