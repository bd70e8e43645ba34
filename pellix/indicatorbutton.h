#pragma once

#include "pellix_global.h"
#include "button.h"
#include "indicator.h"

#include <QWidget>

// A lamp beside a Button. The widget keeps an on/off state that each click flips; the lamp
// follows the state only through setActive (or at once on a click when toggling is enabled),
// so an owner can show the device's confirmed state while clicks send requests.
//
// A press lasts from the button going down until its release or its cancel (released off the
// button, the button disabled, hidden or losing the focus); dragging off and back onto the
// button is the same press. A click asks for the opposite of the state shown at the press, once.
// A state set during the press is held, the newest replacing any older one, and shown when the
// press ends; a state the owner sets from the click's own toggled signal is newer still, and the
// held one is then dropped.
class PELLIX_EXPORT IndicatorButton : public QWidget
{
    Q_OBJECT

public:
    enum Position : int {
        Top = 0,
        Left = 1,   // also the layout of any unknown value
        Right = 2,
        Bottom = 3
    };
    Q_ENUM(Position)

    explicit IndicatorButton(IndicatorButton::Position position, QWidget* parent = nullptr);
    IndicatorButton(const QString& text, IndicatorButton::Position position, QWidget* parent = nullptr);

    void setColors(const Indicator::Color& active, const Indicator::Color& inactive);
    void setOnColor(const Indicator::Color& color);
    void setOffColor(const Indicator::Color& color);
    Indicator::Color onColor() const { return m_activeColor; }
    Indicator::Color offColor() const { return m_inactiveColor; }

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void enableToggle(bool enable);

    void setBlink(bool blink, int interval = 500, Indicator::Color color = 0xFF555555u);

    void setButtonText(const QString& text);
    void setButtonColor(Button::Color color);
    void setButtonSize(Button::Size size);
    void setButtonSize(int w, int h);

    Button* button() const { return m_button; }
    Indicator* indicator() const { return m_indicator; }

    // Enables the lamp and the button; the widget's own enabled state stays as it is.
    void setEnabled(bool enable);

public slots:
    void toggleState();
    void setEmissionButtonStatus(bool on);

signals:
    void toggled(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup(IndicatorButton::Position position);
    void showState();
    // Whether this event, once the button has handled it, may end a press.
    bool mayEndPress(const QEvent* event) const;
    // The press ended without a click: the state held during it is shown now.
    void endPress();

    Button* m_button = nullptr;
    Indicator* m_indicator = nullptr;
    IndicatorButton::Position m_position = Left;
    bool m_active = false;
    bool m_toggleEnabled = false;
    // A press is under way, and the state shown when it began.
    bool m_pressed = false;
    bool m_activeAtPress = false;
    // The newest state set during the press.
    bool m_held = false;
    bool m_heldActive = false;
    // Counts the states set, so a click can tell whether its receivers set one.
    unsigned m_statesSet = 0;
    Indicator::Color m_activeColor = Indicator::Green;
    Indicator::Color m_inactiveColor = Indicator::Grey;
};
