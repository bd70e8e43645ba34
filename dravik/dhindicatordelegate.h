#pragma once

#include "dhstyleddevicedelegate.h"
#include "dravik_global.h"

// Draws the DHIndicator that a device cell offers under Qt::UserRole + 5 over the usual cell
// painting. A cell without a live indicator is painted as a plain cell.
class DRAVIK_EXPORT DHIndicatorDelegate : public DHStyledDeviceDelegate
{
    Q_OBJECT

public:
    DHIndicatorDelegate(int columnId, QAbstractItemView* view);
    ~DHIndicatorDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Constant, so that resizing columns does not reach the extension.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
