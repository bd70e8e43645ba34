#pragma once

#include <QPushButton>

// A push button whose check state only the program sets: a click emits the click signals
// but never toggles the state.
class LisarnPlayButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LisarnPlayButton(QWidget* parent = nullptr);
    ~LisarnPlayButton() override;

protected:
    void nextCheckState() override;
};
