#include "progressrowsdialog.h"

#include <QProgressBar>
#include <QWidget>

void progressRowsUpdateVisibility(QWidget* dialog, const QHash<QString, QProgressBar*>& rows)
{
    bool anyVisible = false;
    for (QProgressBar* row : rows) {
        if (!row->isHidden()) {
            anyVisible = true;
            break;
        }
    }
    if (!anyVisible) {
        dialog->hide();
        return;
    }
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
