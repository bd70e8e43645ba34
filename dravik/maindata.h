#pragma once

#include "dhdataitem.h"
#include "dravik_global.h"

#include <QVariant>

class QAbstractItemDelegate;
class QAbstractItemView;
class QWidget;

// A multi-module system at the top of the selector chain. It groups the port items of that
// system and carries the multi-module extension that answers for the whole system; its own
// cells are a few fixed texts, its icons and the name its extension gives it.
class DRAVIK_EXPORT MainData : public DHDataItem
{
    Q_OBJECT

public:
    // Only the tree makes main items.
    explicit MainData(DeviceHandlerData* handler);
    ~MainData() override;

    Qt::ItemFlags columnFlags(int columnId) override;
    QVariant columnData(int columnId, int role) override;
    bool setColumnData(int columnId, const QVariant& value, int role) override;

    static QVariant columnHeader(int columnId, int role);
    static bool setColumnHeader(int columnId, const QVariant& value, int role);
    static QAbstractItemDelegate* columnDelegate(QAbstractItemView* view, int columnId);
    static QWidget* columnHeaderWidget(int unused, int columnId);

    // The system's name, shown beside the item's icons (ids 5 and 6) by the selector; given by
    // the multi-module extension that owns the item. Empty: the icons alone.
    void setItemText(const QString& text);
    QString itemText() const { return m_itemText; }

public slots:
    // Reports the two icon cells as changed.
    void onDHDataItemIconChanged();

private:
    QString m_itemText;
};
