#include "columnselectormenu.h"

#include <QKeyEvent>
#include <QMouseEvent>

ColumnSelectorMenu::ColumnSelectorMenu(QWidget* parent)
    : QMenu(parent)
{
}

ColumnSelectorMenu::~ColumnSelectorMenu() = default;

bool ColumnSelectorMenu::triggerCheckable()
{
    QAction* action = activeAction();
    if (!action || !action->isCheckable())
        return false;
    action->activate(QAction::Trigger);
    return true;
}

void ColumnSelectorMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release on the active action chooses it (not the release of the click that
    // opened the menu elsewhere).
    QAction* action = activeAction();
    if (action && actionGeometry(action).contains(event->pos()) && triggerCheckable())
        return;
    QMenu::mouseReleaseEvent(event);
}

void ColumnSelectorMenu::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && triggerCheckable())
        return;
    QMenu::keyPressEvent(event);
}
