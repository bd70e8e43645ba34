#pragma once

#include <fluorophorerecords.h>

#include <QPointer>
#include <QSqlDatabase>
#include <QSqlTableModel>

class LisarnDataHandler;

// The live table model of the fluorophore library: the store's table fluorophoredetails, one
// row per fluorophore in the order of their ids. It never writes: the store changes the table
// and then tells the model which row to re-read, announce as new or announce as removed; the
// model reports each as a signal carrying the fluorophore's record.
//
// Every select() reads the whole table, so that the rows are all there for lookups and a new
// fluorophore is the row at the former row count.
class FluorophoreDetailsModel : public QSqlTableModel
{
    Q_OBJECT

public:
    // Roles that give another column of the row.
    enum Roles {
        FluorophoreIdRole = Qt::UserRole,
        FluorophoreNameRole,
        FluorophoreDescRole,
        DataPointsOriginRole,
    };

    FluorophoreDetailsModel(LisarnDataHandler* parent, const QSqlDatabase& database);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The record of a row, from the table's display values.
    tFluorophoreDetails rowDetails(int row) const;

    // Forwarded to the store while it exists; false when it is gone.
    bool fluorophoreDetails(tFluorophoreDetails& details);
    bool fluorophoreData(tFluorophoreData& data);

    // Emits fluorophoreDetailsRemoved for a fluorophore that is about to be deleted.
    void announceRemoval(const tFluorophoreDetails& details);

public slots:
    bool select() override;
    // Re-reads one row; its dataChanged gives fluorophoreDetailsChanged. An invalid index does
    // nothing.
    void slotRefreshIndex(const QModelIndex& refreshIndex);
    // Re-reads the whole table (a reset, no per-row signal).
    void slotRefreshTable();
    // Re-reads the whole table and announces the row added at its end.
    void slotRowAdded();

signals:
    void fluorophoreDetailsChanged(tFluorophoreDetails fluorophoreDetails);
    void fluorophoreDetailsRemoved(tFluorophoreDetails fluorophoreDetails);
    void fluorophoreDetailsInserted(tFluorophoreDetails fluorophoreDetails);

private slots:
    void priDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles = {});
    void priRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void priRowsInserted(const QModelIndex& parent, int first, int last);

private:
    QPointer<LisarnDataHandler> store;
};
