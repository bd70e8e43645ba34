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

// The dialog's layout with the rows area held at `height`: the dialog's minimum height then.
int minimumHeightWith(QWidget* dialog, QScrollArea* area, int height)
{
    area->setFixedHeight(height);
    dialog->layout()->activate();
    return dialog->layout()->totalMinimumSize().height();
}

// Gives the rows area the height of the visible rows, as far as the dialog's frame then still
// fits the screen's available height (one row at the least), and the width of the widest row
// beside the scroll bar where it scrolls. The dialog grows to what its layout needs and shrinks
// to what the screen holds; it does not shrink otherwise.
void fitRows(QWidget* dialog)
{
    QScrollArea* area = rowsArea(dialog);
    if (!area || !area->widget() || !area->widget()->layout() || !dialog->layout())
        return;
    QWidget* rows = area->widget();
    const int rowsHeight = rows->sizeHint().height();

    const QScreen* screen = ScreenPlacement::screenOf(dialog);
    const QMargins margins = ScreenPlacement::frameMargins(dialog);
    const int room = screen ? screen->availableGeometry().height() - margins.top() - margins.bottom() : INT_MAX / 2;

    int height = rowsHeight;
    const int whole = minimumHeightWith(dialog, area, height);
    if (whole > room) {
        int oneRow = 0;
        for (const QProgressBar* row : rows->findChildren<QProgressBar*>()) {
            if (!row->isHidden())
                oneRow = qMax(oneRow, row->sizeHint().height());
        }
        height = qMax(oneRow, rowsHeight - (whole - room));
        minimumHeightWith(dialog, area, height);
    }
    const int scrollBar = height < rowsHeight ? area->verticalScrollBar()->sizeHint().width() : 0;
    area->setMinimumWidth(rows->minimumSizeHint().width() + scrollBar);
    dialog->layout()->activate();

    const QSize minimum = dialog->layout()->totalMinimumSize();
    const QSize wanted(qMax(dialog->width(), minimum.width()), qBound(minimum.height(), dialog->height(), qMax(minimum.height(), room)));
    if (wanted != dialog->size())
        dialog->resize(wanted);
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
    // Rows that grew wider or more widen or heighten the dialog before it is centred.
    fitRows(dialog);
    QWidget* parent = dialog->parentWidget();
    if (parent && dialog->isHidden())
        dialog->move(parent->x() + parent->width() / 2 - dialog->width() / 2,
                     parent->y() + parent->height() / 2 - dialog->height() / 2);
    ScreenPlacement::keepOnScreen(dialog);
    dialog->show();
}

void progressRowsShrink(QWidget* dialog)
{
    dialog->resize(dialog->width(), 0);
    fitRows(dialog);
    ScreenPlacement::keepOnScreen(dialog);
}
