#include "progressrowsdialog.h"

#include <QFontMetrics>
#include <QProgressBar>
#include <QStyle>
#include <QWidget>

namespace {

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

} // namespace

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
    // Rows that grew wider widen the dialog before it is centred.
    const int wanted = dialog->minimumSizeHint().width();
    if (dialog->width() < wanted)
        dialog->resize(wanted, dialog->height());
    QWidget* parent = dialog->parentWidget();
    if (parent && dialog->isHidden())
        dialog->move(parent->x() + parent->width() / 2 - dialog->width() / 2,
                     parent->y() + parent->height() / 2 - dialog->height() / 2);
    dialog->show();
}

void progressRowsShrink(QWidget* dialog)
{
    dialog->resize(dialog->width(), 0);
}
