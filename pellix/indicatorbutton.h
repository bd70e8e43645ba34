#pragma once

#include "pellix_global.h"
#include "button.h"
#include "indicator.h"

#include <QWidget>

// A lamp beside a Button. The widget keeps an on/off state that each click flips; the lamp
// follows the state only through setActive (or at once on a click when toggling is enabled),
// so an owner can show the device's confirmed state while clicks send requests. A click takes
// what the user saw when they pressed: it reports the opposite of the state shown at the press,
// once; a state set while the button is held down is shown after the release.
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
    // The button was let go: a state set while it was held is shown now.
    void released();

    Button* m_button = nullptr;
    Indicator* m_indicator = nullptr;
    IndicatorButton::Position m_position = Left;
    bool m_active = false;
    bool m_toggleEnabled = false;
    // The state shown when the button went down, while it is held.
    bool m_pressed = false;
    bool m_activeAtPress = false;
    // A state set while the button was held.
    bool m_held = false;
    bool m_heldActive = false;
    Indicator::Color m_activeColor = Indicator::Green;
    Indicator::Color m_inactiveColor = Indicator::Grey;
};
