#pragma once

#include <QStyledItemDelegate>

class QPushButton;

// Draws one image button centred in each cell of a table column and reports a mouse release
// anywhere in such a cell with the cell's index. The button widget is never shown: its tool tip
// and style sheet describe the drawn button.
class PushButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    PushButtonDelegate(const QString& toolTip, const QString& styleSheet, int width, int height, QObject* parent);
    ~PushButtonDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

    // The button's rectangle in a cell.
    QRect buttonRect(const QRect& cell) const;

signals:
    void clicked(QModelIndex index);

private:
    QPushButton* button;
    QSize size;
};
