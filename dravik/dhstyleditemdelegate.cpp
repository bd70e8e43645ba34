/*
 * Base delegate whose cells keep no persistent editor unless a subclass overrides
 * hasPersistentEditor.
 */
#include "dhstyleditemdelegate.h"

DHStyledItemDelegate::DHStyledItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

DHStyledItemDelegate::~DHStyledItemDelegate() = default;

bool DHStyledItemDelegate::hasPersistentEditor() const
{
    return false;
}
