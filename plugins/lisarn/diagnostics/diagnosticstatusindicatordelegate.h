#pragma once

#include <QStyledItemDelegate>

// Draws a self-test row's status lamp: the normal item, then a circle of diameter 14 in the
// colour the model gives for the cell (role Qt::UserRole + 1). A cell without a colour is
// painted as a normal item only.
class DiagnosticStatusIndicatorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DiagnosticStatusIndicatorDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
