/*
 * Item delegate that paints the look of a hidden QPushButton in each cell and turns mouse releases
 * into clicked(index). buttonRect centres the fixed button size in a cell, and both paint and
 * helpEvent use it. paint draws the normal cell first, then the button on top. displayText is
 * empty, so no cell text shows. When the parent is a view, each click also makes the clicked cell
 * current.
 */
#include "pushbuttondelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

PushButtonDelegate::PushButtonDelegate(const QString& toolTip, const QString& styleSheet, int width, int height,
                                       QObject* parent)
    : QStyledItemDelegate(parent)
    , button(new QPushButton)
    , size(width, height)
{
    button->setToolTip(toolTip);
    button->setStyleSheet(styleSheet);
    button->setMinimumSize(size);
    button->setMaximumSize(size);
    // Only a view parent gets this connection; with any other parent, clicked is only reported.
    if (auto* view = qobject_cast<QAbstractItemView*>(parent))
        connect(this, &PushButtonDelegate::clicked, view, &QAbstractItemView::setCurrentIndex);
}

PushButtonDelegate::~PushButtonDelegate()
{
    delete button;
}

QRect PushButtonDelegate::buttonRect(const QRect& cell) const
{
    // The width and height here equal QRect::width and QRect::height. Example: for a cell spanning
    // x 0..99 and a 24-wide button, left = 0 + 50 - 12 = 38.
    const int cellWidth = cell.right() - cell.left() + 1;
    const int cellHeight = cell.bottom() - cell.top() + 1;
    const int left = cell.left() + cellWidth / 2 - size.width() / 2;
    const int top = cell.top() + cellHeight / 2 - size.height() / 2;
    return QRect(QPoint(left, top), size);
}

void PushButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    QStyledItemDelegate::paint(painter, cell, index);

    QStyleOptionButton buttonOption;
    buttonOption.rect = buttonRect(option.rect);
    // Copying the cell's state passes hover and selection to the button style, so style-sheet
    // hover images can apply.
    buttonOption.state = option.state;
    // The button's own style (the style sheet over the application style) supplies the image.
    button->style()->drawControl(QStyle::CE_PushButton, &buttonOption, painter, button);
}

QSize PushButtonDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return size;
}

bool PushButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // Any release anywhere in the cell counts, with any mouse button, not only a release over the
    // drawn button.
    if (event->type() == QEvent::MouseButtonRelease)
        emit clicked(index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool PushButtonDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event && index.isValid() && buttonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), button->toolTip(), view);
        return true;
    }
    // Outside the button's rectangle, the base delegate handles the tool tip from the model's
    // data.
    return QAbstractItemDelegate::helpEvent(event, view, option, index);
}

QString PushButtonDelegate::displayText(const QVariant&, const QLocale&) const
{
    // An empty text keeps the base paint from drawing the cell's value under the button.
    return QString();
}
