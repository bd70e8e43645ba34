/*
 * Shows the tool tip of the menu's active action at the help event's position. Any other event, or
 * no active action, hides the tip; the menu then handles the event as usual.
 */
#include "ttmenu.h"

#include <QAction>
#include <QHelpEvent>
#include <QToolTip>

TTMenu::TTMenu(QWidget* parent)
    : QMenu(parent)
{
}

TTMenu::TTMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
}

bool TTMenu::event(QEvent* e)
{
    QAction* action = activeAction();
    if (e->type() == QEvent::ToolTip && action) {
        // QAction::toolTip() falls back to the action's plain text.
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), action->toolTip());
    } else {
        QToolTip::hideText();
    }
    return QMenu::event(e);
}
