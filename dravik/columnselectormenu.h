#pragma once

#include "dravik_global.h"

#include <QMenu>

// The device views' header menu: choosing a checkable action (by mouse or with Return/Enter)
// toggles it and keeps the menu open, so several columns can be switched in one go. Other
// actions behave as in any menu.
class DRAVIK_EXPORT ColumnSelectorMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ColumnSelectorMenu(QWidget* parent = nullptr);
    ~ColumnSelectorMenu() override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Triggers the active action when it is checkable; false when the base must handle it.
    bool triggerCheckable();
};
