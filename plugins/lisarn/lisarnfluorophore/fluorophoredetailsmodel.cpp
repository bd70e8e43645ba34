/*
 * Presents the fluorophore table read-only and turns the model's own change notifications into
 * record signals. The constructor connects dataChanged and rowsAboutToBeRemoved to handlers that
 * build a tFluorophoreDetails for each affected row with rowDetails. A new row is announced by
 * slotRowAdded after a full reload. The overridden select() loads every row, and slotRowAdded
 * relies on this to find the new row at the old row count. Detail and data lookups pass through to
 * the LisarnDataHandler, which is held in a QPointer.
 */
#include "fluorophoredetailsmodel.h"

#include "lisarndatahandler.h"

FluorophoreDetailsModel::FluorophoreDetailsModel(LisarnDataHandler* parent, const QSqlDatabase& database)
    : QSqlTableModel(parent, database)
    , store(parent)
{
    // Runs before the connections below, so the metatypes are registered before any signal that
    // carries a record is emitted.
    tFluorophoreDetails::registerMetaTypes();
    setTable(QStringLiteral("fluorophoredetails"));
    connect(this, &QAbstractItemModel::dataChanged, this, &FluorophoreDetailsModel::priDataChanged);
    // The about-to-be-removed notification is used because the rows can still be read at that
    // point, so rowDetails can build their records.
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FluorophoreDetailsModel::priRowsAboutToBeRemoved);
}

QVariant FluorophoreDetailsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    // Reads the row's cell in another column in display role, whatever column the index points at.
    const auto otherColumn = [this, &index](int column) {
        return QSqlTableModel::data(this->index(index.row(), column), Qt::DisplayRole);
    };
    switch (role) {
    case FluorophoreIdRole:
        return otherColumn(0);
    case FluorophoreNameRole:
        return otherColumn(1);
    case FluorophoreDescRole:
        return otherColumn(2);
    case DataPointsOriginRole:
        return otherColumn(3);
    case Qt::ToolTipRole:
        // Only the name column (1) gets a tooltip, and it shows the description from column 2.
        if (index.column() == 1)
            return otherColumn(2);
        break;
    default:
        break;
    }
    return QSqlTableModel::data(index, role);
}

Qt::ItemFlags FluorophoreDetailsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    // Editable is left out, so views cannot edit cells; every change comes through the store.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

tFluorophoreDetails FluorophoreDetailsModel::rowDetails(int row) const
{
    // A row outside the table gives invalid values, so the record holds 0 and empty strings.
    const auto cell = [this, row](int column) { return QSqlTableModel::data(index(row, column), Qt::DisplayRole); };
    tFluorophoreDetails details;
    details.FluorophoreId = cell(0).toUInt();
    details.FluorophoreName = cell(1).toString();
    details.FluorophoreDesc = cell(2).toString();
    details.DataPointsOrigin = cell(3).toString();
    details.ExcitationPeakWL = cell(4).toDouble();
    details.ExcitationBW = cell(5).toDouble();
    details.EmissionPeakWL = cell(6).toDouble();
    details.EmissionBW = cell(7).toDouble();
    return details;
}

bool FluorophoreDetailsModel::fluorophoreDetails(tFluorophoreDetails& details)
{
    return store && store->fluorophoreDetails(details);
}

bool FluorophoreDetailsModel::fluorophoreData(tFluorophoreData& data)
{
    return store && store->fluorophoreData(data);
}

void FluorophoreDetailsModel::announceRemoval(const tFluorophoreDetails& details)
{
    emit fluorophoreDetailsRemoved(details);
}

bool FluorophoreDetailsModel::select()
{
    const bool selected = QSqlTableModel::select();
    // QSqlTableModel loads rows lazily in batches; fetching until nothing is left makes every row
    // present after each select.
    while (canFetchMore())
        fetchMore();
    return selected;
}

void FluorophoreDetailsModel::slotRefreshIndex(const QModelIndex& refreshIndex)
{
    if (refreshIndex.isValid())
        selectRow(refreshIndex.row());
}

void FluorophoreDetailsModel::slotRefreshTable()
{
    select();
}

void FluorophoreDetailsModel::slotRowAdded()
{
    // Example: 5 rows before the reload and 6 after, so row 5 is announced. When the count has not
    // grown, nothing is announced. The reload is a reset, so no rowsInserted arrives on its own
    // and the handler is called directly.
    const int row = rowCount();
    select();
    if (row < rowCount())
        priRowsInserted(QModelIndex(), row, row);
}

void FluorophoreDetailsModel::priDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                             const QVector<int>& roles)
{
    Q_UNUSED(roles)
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        emit fluorophoreDetailsChanged(rowDetails(row));
}

void FluorophoreDetailsModel::priRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    Q_UNUSED(parent)
    for (int row = first; row <= last; ++row)
        emit fluorophoreDetailsRemoved(rowDetails(row));
}

void FluorophoreDetailsModel::priRowsInserted(const QModelIndex& parent, int first, int last)
{
    Q_UNUSED(parent)
    for (int row = first; row <= last; ++row)
        emit fluorophoreDetailsInserted(rowDetails(row));
}
