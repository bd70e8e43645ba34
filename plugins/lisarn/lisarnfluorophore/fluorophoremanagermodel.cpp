/*
 * Proxy that sits between the store's details model and the manager's table. data() maps each
 * proxy index to its source row and reworks the text per column: it blanks the button columns,
 * turns the points origin into "MAN" or "CSV", prints peaks with two decimals and wraps
 * descriptions or origins as escaped tool tips. filterAcceptsRow tests the search text against the
 * name and description columns. setFilterString stores that text and invalidates the proxy so
 * every row is tested again.
 */
#include "fluorophoremanagermodel.h"

#include "fluorophoredetailsmodel.h"

namespace {

// Column numbers are the source model's, and proxy columns equal source columns because no column
// filter is overridden.
enum Column {
    IdColumn = 0,
    NameColumn = 1,
    DescColumn = 2,
    OriginColumn = 3,
    ExPeakColumn = 4,
    ExBandwidthColumn = 5,
    EmPeakColumn = 6,
    EmBandwidthColumn = 7,
};

} // namespace

FluorophoreManagerModel::FluorophoreManagerModel(QAbstractItemModel* sourceModel, QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(sourceModel);
}

QVariant FluorophoreManagerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QSortFilterProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const int column = index.column();
    // Chooses the tool tip's source: the origin text for the origin column and both peak columns,
    // the description for every other column. For example, hovering column 4 shows where the
    // points came from.
    const bool originColumn = column == OriginColumn || column == ExPeakColumn || column == EmPeakColumn;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case IdColumn:
        case ExBandwidthColumn:
        case EmBandwidthColumn:
            return QVariant();
        case OriginColumn:
            // An empty origin means the points were not loaded from a file, so the row shows
            // "MAN". Any origin text shows "CSV".
            return source.data(FluorophoreDetailsModel::DataPointsOriginRole).toString().isEmpty()
                ? QStringLiteral("MAN")
                : QStringLiteral("CSV");
        case ExPeakColumn:
        case EmPeakColumn:
            // QString::number is locale-free: a point, no grouping.
            return QString::number(source.data(Qt::DisplayRole).toDouble(), 'f', 2);
        default:
            break;
        }
        break;
    case Qt::TextAlignmentRole:
        if (column == OriginColumn)
            return int(Qt::AlignCenter);
        if (column == ExPeakColumn || column == EmPeakColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ToolTipRole: {
        // Descriptions and origins come from files and links: the view must not read them as
        // markup, so they go out as escaped rich text.
        const QString text = source.data(originColumn ? FluorophoreDetailsModel::DataPointsOriginRole
                                                      : FluorophoreDetailsModel::FluorophoreDescRole)
                                 .toString();
        // An empty text gives no tool tip at all, rather than an empty box.
        if (text.isEmpty())
            return QVariant();
        return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
    }
    default:
        break;
    }
    // Roles and columns not handled above keep the source model's own data.
    return QSortFilterProxyModel::data(index, role);
}

QVariant FluorophoreManagerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display texts are given. Columns 0, 5 and 7 fall to the default case and
    // have empty headers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return QStringLiteral("Fluorophore Name");
    case DescColumn:
        return QStringLiteral("Fluorophore Desc");
    case OriginColumn:
        return QStringLiteral("Type");
    case ExPeakColumn:
        return QStringLiteral("Ex peak WL");
    case EmPeakColumn:
        return QStringLiteral("Em peak WL");
    default:
        return QVariant();
    }
}

void FluorophoreManagerModel::setFilterString(const QString& filterStr)
{
    filterText = filterStr;
    // invalidate re-runs filterAcceptsRow over every source row; without it the new text would not
    // apply until the source changed.
    invalidate();
}

bool FluorophoreManagerModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    const QString name = source->index(sourceRow, NameColumn, sourceParent).data(Qt::DisplayRole).toString();
    // An empty filter text is contained in every name, so every row is accepted.
    if (name.contains(filterText, Qt::CaseInsensitive))
        return true;
    return source->index(sourceRow, DescColumn, sourceParent)
        .data(Qt::DisplayRole)
        .toString()
        .contains(filterText, Qt::CaseInsensitive);
}
