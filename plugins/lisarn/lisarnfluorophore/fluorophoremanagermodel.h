#pragma once

#include <QSortFilterProxyModel>

// The filter between the store's fluorophore details model and the manager's table: keeps the
// rows whose name or description contain the search text (without regard to case), gives the
// column texts, headers, alignments and tool tips. Columns 0, 5 and 7 carry no text; the
// manager draws its buttons there. Rows keep the order of the details model.
class FluorophoreManagerModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    FluorophoreManagerModel(QAbstractItemModel* sourceModel, QObject* parent);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void setFilterString(const QString& filterStr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString filterText;
};
