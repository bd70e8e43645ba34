#pragma once

#include "dravik_global.h"

#include <QStyledItemDelegate>

class QModelIndex;

// Base of the device tree's cell delegates. A view asks it whether the cells it serves keep an
// editor open (the view opens those editors for newly inserted device rows) and whether an
// index is one of its cells.
class DRAVIK_EXPORT DHStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DHStyledItemDelegate(QObject* parent = nullptr);
    ~DHStyledItemDelegate() override;

    virtual bool hasPersistentEditor() const;
    virtual bool isDelegateCell(const QModelIndex& index) const = 0;
};
