#pragma once

#include "scriptdata.h"

#include <QStandardItemModel>
#include <QString>

#include <initializer_list>

// A compiled record from its three fields.
inline tScriptData record(quint8 command, quint8 index, quint64 value)
{
    tScriptData r;
    r.command = command;
    r.index = index;
    r.value = value;
    return r;
}

// A stand-in for the store's fluorophore table: columns 0 FluorophoreId, 1 FluorophoreName,
// 2 FluorophoreDesc, 3 DataPointsOrigin, and on every cell the user roles 256-259 giving those
// four values, as the store's details model has them.
struct FluorophoreRow
{
    quint32 id;
    QString name;
    QString description;
};

inline void appendFluorophore(QStandardItemModel* model, const FluorophoreRow& row)
{
    const QVariantList values{row.id, row.name, row.description, QString()};
    QList<QStandardItem*> items;
    for (const QVariant& v : values) {
        auto* item = new QStandardItem;
        item->setData(v, Qt::DisplayRole);
        for (int role = 0; role < values.size(); ++role)
            item->setData(values.at(role), Qt::UserRole + role);
        items.append(item);
    }
    model->appendRow(items);
}

inline QStandardItemModel* fluorophoreStore(std::initializer_list<FluorophoreRow> rows, QObject* parent = nullptr)
{
    auto* model = new QStandardItemModel(0, 4, parent);
    for (const FluorophoreRow& row : rows)
        appendFluorophore(model, row);
    return model;
}
