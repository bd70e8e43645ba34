#include "progressrowsdialog.h"

#include "screenplacement.h"

#include <QFontMetrics>
#include <QLayout>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace {

const QString kRowsArea = QStringLiteral("progressRowsArea");

// Wide enough for the row's text at its longest: the value placeholders at the maximum.
void fitRowText(QProgressBar* row)
{
    QString text = row->format();
    const QString maximum = QString::number(row->maximum());
    text.replace(QLatin1String("%v"), maximum).replace(QLatin1String("%m"), maximum);
    text.replace(QLatin1String("%p"), QStringLiteral("100"));
    const int frame = 2 * row->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, row);
    const int width = row->fontMetrics().horizontalAdvance(text) + frame + 2 * row->fontMetrics().averageCharWidth();
    if (row->minimumWidth() < width)
        row->setMinimumWidth(width);
}

QScrollArea* rowsArea(QWidget* dialog)
{
    return dialog->findChild<QScrollArea*>(kRowsArea, Qt::FindDirectChildrenOnly);
}

// The tallest visible row: the least the rows area shows.
int tallestRow(const QWidget* rows)
{
    int tallest = 0;
    for (const QProgressBar* row : rows->findChildren<QProgressBar*>()) {
        if (!row->isHidden())
            tallest = qMax(tallest, row->sizeHint().height());
    }
    return tallest;
}

// The dialog's least size as its layout now has it. A layout keeps the sizes of the layouts
// nested in it until it is activated, and activating it would make the window take that size on
// the way: every item is told to forget what it knew, and the layout is asked anew.
QSize leastSize(QWidget* dialog)
{
    const std::function<void(QLayoutItem*)> forget = [&forget](QLayoutItem* item) {
        item->invalidate();
        if (QLayout* layout = item->layout()) {
            for (int i = 0; QLayoutItem* child = layout->itemAt(i); ++i)
                forget(child);
        }
    };
    forget(dialog->layout());
    return dialog->layout()->totalMinimumSize();
}

// Gives the rows area the height of the visible rows, as far as the dialog then still fits in
// `room` (the client height the screen leaves it; one row at the least), and the width of the
// widest row beside the scroll bar where it scrolls. Returns the dialog's least size then.
// Only the area's own limits change, and only where they differ: the dialog's layout is asked,
// never activated, so the window itself takes no size on the way.
QSize fitRows(QWidget* dialog, QScrollArea* area, int room)
{
    QWidget* rows = area->widget();
    const int rowsHeight = rows->sizeHint().height();
    // The area's height is fixed, so the dialog's least height is the rest plus that height.
    const int rest = leastSize(dialog).height() - area->minimumHeight();
    const int height = rest + rowsHeight <= room ? rowsHeight : qMax(tallestRow(rows), room - rest);
    const int scrollBar = height < rowsHeight ? area->verticalScrollBar()->sizeHint().width() : 0;
    const int width = rows->minimumSizeHint().width() + scrollBar;
    if (area->minimumHeight() != height || area->maximumHeight() != height)
        area->setFixedHeight(height);
    if (area->minimumWidth() != width)
        area->setMinimumWidth(width);
    return leastSize(dialog);
}

// Sizes the dialog to its visible rows and places it, in one step: as high as the rows need
// (or the screen holds; a dialog that does not `shrink` keeps a greater height it has), as wide
// as it was or wider, centred over the parent (`centre`) or where it is, then moved as little
// as needed for its frame to lie within the screen's available area. The window's geometry is
// set once, position and size together, and only where it changes.
void placeDialog(QWidget* dialog, bool centre, bool shrink)
{
    QScrollArea* area = rowsArea(dialog);
    if (!area || !area->widget() || !area->widget()->layout() || !dialog->layout())
        return;
    const QScreen* screen = ScreenPlacement::screenOf(dialog);
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QMargins margins = ScreenPlacement::frameMargins(dialog);
    const int room = available.isValid() ? available.height() - margins.top() - margins.bottom() : QWIDGETSIZE_MAX;

    const QSize least = fitRows(dialog, area, room);
    const int height = shrink ? least.height() : qBound(least.height(), dialog->height(), qMax(least.height(), room));
    const QSize size(qMax(dialog->width(), least.width()), height);
    QRect client(dialog->geometry().topLeft(), size);
    if (centre) {
        // The frame's corner where the parent centres the dialog: the parent's position plus
        // half its width, less half the dialog's (likewise down); the client area inside it.
        const QWidget* parent = dialog->parentWidget();
        const QPoint frame(parent->x() + parent->width() / 2 - size.width() / 2,
                           parent->y() + parent->height() / 2 - size.height() / 2);
        client.moveTopLeft(frame + QPoint(margins.left(), margins.top()));
    }
    client = ScreenPlacement::frameWithin(available, margins, client).marginsRemoved(margins);

    if (dialog->geometry() != client)
        dialog->setGeometry(client);
}

} // namespace

void progressRowsInstall(QWidget* dialog, QVBoxLayout* formLayout, int index, QVBoxLayout* rowsLayout)
{
    auto* rows = new QWidget();
    rows->setObjectName(QStringLiteral("progressRows"));
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rows->setLayout(rowsLayout);

    auto* area = new QScrollArea(dialog);
    area->setObjectName(kRowsArea);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    area->setWidget(rows);
    // The rows keep the dialog's background.
    rows->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setFixedHeight(0);
    formLayout->insertWidget(index, area, 0);
    // The dialog's size is set by placeDialog alone, never by its layout and never as a least
    // size: a least size is a hint to the window system, and a window manager that is sent one
    // while a geometry it was asked for is still on its way takes the position the hint carries,
    // an older one, with the newer size.
    dialog->layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

void progressRowsUpdateVisibility(QWidget* dialog, const QHash<QString, QProgressBar*>& rows)
{
    bool anyVisible = false;
    for (QProgressBar* row : rows) {
        if (!row->isHidden()) {
            fitRowText(row);
            anyVisible = true;
        }
    }
    if (!anyVisible) {
        dialog->hide();
        return;
    }
    // A dialog that appears takes the size of its rows, centred over its parent; one already
    // shown grows where its rows need more room and shrinks only in progressRowsShrink.
    const bool appears = dialog->isHidden();
    placeDialog(dialog, appears && dialog->parentWidget(), appears);
    dialog->show();
}

void progressRowsShrink(QWidget* dialog)
{
    // A hidden dialog is sized when it shows again.
    if (dialog->isVisible())
        placeDialog(dialog, false, true);
}
