#pragma once

#include "dhstyleditemdelegate.h"
#include "dravik_global.h"

class QAbstractItemView;

// A delegate for one device column id. An index is its cell when the row is a device item and
// the view's proxy shows that id in the index's column. The delegate is a child of its view.
class DRAVIK_EXPORT DHStyledDeviceDelegate : public DHStyledItemDelegate
{
    Q_OBJECT

public:
    DHStyledDeviceDelegate(int columnId, QAbstractItemView* view);
    ~DHStyledDeviceDelegate() override;

    bool isDelegateCell(const QModelIndex& index) const override;

    int delegateColumnId() const { return columnId; }

protected:
    const int columnId;
};
