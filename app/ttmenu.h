#pragma once

#include <QMenu>

class QEvent;

// A menu that shows the tool tip of the action under the mouse (a plain QMenu shows none).
class TTMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TTMenu(QWidget* parent = nullptr);
    TTMenu(const QString& title, QWidget* parent = nullptr);

protected:
    bool event(QEvent* e) override;
};
