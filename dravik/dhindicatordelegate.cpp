/*
 * Paints the standard cell first; when the cell's indicator role holds a living lamp, it draws
 * that lamp in a 16x16 box centred in the cell.
 */
#include "dhindicatordelegate.h"

#include "dhindicator.h"

#include <QAbstractItemView>
#include <QPainter>

DHIndicatorDelegate::DHIndicatorDelegate(int columnId, QAbstractItemView* view)
    : DHStyledDeviceDelegate(columnId, view)
{
}

DHIndicatorDelegate::~DHIndicatorDelegate() = default;

void DHIndicatorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    // The base paint lays down background and selection, so the lamp lands on top.
    QStyledItemDelegate::paint(painter, option, index);
    const QVariant value = index.data(DHIndicator::IndicatorRole);
    if (value.isValid() && value.canConvert<QPointer<DHIndicator>>()) {
        const QPointer<DHIndicator> indicator = value.value<QPointer<DHIndicator>>();
        // A lamp its extension has deleted leaves a null guarded pointer, and the cell stays
        // plain.
        if (indicator)
            indicator->delegatePainter(painter, QRectF(option.rect), QSize(16, 16));
    }
    painter->restore();
}

QSize DHIndicatorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option) Q_UNUSED(index)
    return QSize(16, 16);
}
