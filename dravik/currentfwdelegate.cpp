/*
 * Only constructs and destroys; all painting and editing are inherited.
 */
#include "currentfwdelegate.h"

CurrentFWDelegate::CurrentFWDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

CurrentFWDelegate::~CurrentFWDelegate() = default;
