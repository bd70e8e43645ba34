#pragma once

#include "pellix_global.h"

#include <QtCore/QMap>
#include <QtGui/QStandardItemModel>

// Item model of ComboBoxNG. Qt::UserRole stands for an item's enabled state and nothing else:
// a disabled item loses Qt::ItemIsSelectable but keeps Qt::ItemIsEnabled.
class PELLIX_EXPORT ComboBoxNGItemModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit ComboBoxNGItemModel(QObject* parent = nullptr);
    ~ComboBoxNGItemModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QMap<const QStandardItem*, bool> m_disabled;
};
