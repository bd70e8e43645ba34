#pragma once

#include <QPushButton>

// A push button whose check state only the program sets: a click emits the click signals
// but never toggles the state.
class LisarnPlayButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LisarnPlayButton(QWidget* parent = nullptr);
    // A script bank's run button, or its stop button with stopButton set: fixed size, checkable,
    // and its look taken from the view's style sheet by the "type" property.
    LisarnPlayButton(bool stopButton, QWidget* parent);
    ~LisarnPlayButton() override;

protected:
    void nextCheckState() override;
};
