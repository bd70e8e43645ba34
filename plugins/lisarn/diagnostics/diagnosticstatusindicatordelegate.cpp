/*
 * Paints a cell as a normal styled item, then draws the lamp on top as a filled circle centred in
 * the cell. The circle uses the QColor that the model returns for role Qt::UserRole + 1. The size
 * hint also comes from the model.
 */
#include "diagnosticstatusindicatordelegate.h"

#include <QPainter>

DiagnosticStatusIndicatorDelegate::DiagnosticStatusIndicatorDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QSize DiagnosticStatusIndicatorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option)
    if (!index.model())
        return QSize();
    // A model with no Qt::SizeHintRole data gives an invalid QSize, which the view treats as
    // having no hint.
    return index.model()->data(index, Qt::SizeHintRole).toSize();
}

void DiagnosticStatusIndicatorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    // save() and restore() keep the pen, brush and antialiasing set below from leaking into the
    // next cell's painting.
    painter->save();
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    QStyledItemDelegate::paint(painter, item, index);

    const QVariant value = index.model() ? index.model()->data(index, Qt::UserRole + 1) : QVariant();
    if (value.isValid()) {
        const QColor color = value.value<QColor>();
        painter->setPen(QPen(Qt::darkGray, 1));
        painter->setBrush(QBrush(color, Qt::SolidPattern));
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QRectF cell(option.rect);
        // Example: a cell at (0,0) that is 100 wide and 20 high has its centre at (50,10), so the
        // circle's box is (43,3,14,14).
        const QPointF centre(cell.left() + cell.width() / 2.0, cell.top() + cell.height() / 2.0);
        painter->drawEllipse(QRectF(centre.x() - 7.0, centre.y() - 7.0, 14.0, 14.0));
    }
    painter->restore();
}
