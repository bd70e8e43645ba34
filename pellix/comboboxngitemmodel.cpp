/*
 * Keeps each item's enabled state outside the items, in a map keyed by item pointer that holds
 * true for disabled items, and exposes it through Qt::UserRole. An item missing from the map reads
 * as enabled, and flags removes selectability from disabled ones. Removing rows or resetting the
 * model drops the matching entries.
 */
#include "comboboxngitemmodel.h"

ComboBoxNGItemModel::ComboBoxNGItemModel(QObject* parent)
    : QStandardItemModel(parent)
{
    // Forget the flags of items that leave the model, so a recycled address starts enabled.
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parentIndex, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    for (int col = 0; col < columnCount(parentIndex); ++col)
                        m_disabled.remove(itemFromIndex(index(row, col, parentIndex)));
                }
            });
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_disabled.clear(); });
}

ComboBoxNGItemModel::~ComboBoxNGItemModel() = default;

QVariant ComboBoxNGItemModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::UserRole) {
        // The stored flag is inverted, so an item never set reads as true (enabled).
        if (const QStandardItem* item = itemFromIndex(index))
            return !m_disabled.value(item, false);
    }
    return QStandardItemModel::data(index, role);
}

bool ComboBoxNGItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::UserRole) {
        if (const QStandardItem* item = itemFromIndex(index)) {
            // A UserRole write on an existing item only updates the map and returns true; the base
            // setData is never called for it.
            m_disabled.insert(item, !value.toBool());
            return true;
        }
    }
    return QStandardItemModel::setData(index, value, role);
}

Qt::ItemFlags ComboBoxNGItemModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QStandardItemModel::flags(index);
    // The itemFromIndex check leaves the flags of invalid indexes as the base model gives them.
    if (!data(index, Qt::UserRole).toBool() && itemFromIndex(index))
        f &= ~Qt::ItemIsSelectable;
    return f;
}
