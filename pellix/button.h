#pragma once

#include "pellix_global.h"

#include <QPixmap>
#include <QPushButton>
#include <QString>

class QEvent;
class QKeyEvent;

// Push button whose size and colours are presets; the application style sheet does the look
// through the properties "button-size", "button-color" and "button-checked-color".
// A button marked as the emission button answers to Ctrl+Shift+E and ignores the Space key.
class PELLIX_EXPORT Button : public QPushButton
{
    Q_OBJECT

public:
    enum Size : int {
        Normal = 0,      // 95 x 55, "normal"
        NormalFat = 1,   // 95 x 55, "fat"
        Small = 2,       // 55 x 35, "small"
        SmallFlat = 3,   // 65 x 30, "small"
        Square30 = 4,    // 30 x 30, "fat"
        Square40 = 5,    // 40 x 40, "fat"
        Square32 = 6,    // 32 x 32, "fat"
        Fat65x40 = 7,    // 65 x 40, "fat"
        Fat46x38 = 8,    // 46 x 38, "fat"
        Fat29x24 = 9,    // 29 x 24, "fat"
        LongSmall = 10   // 85 x 35, "longsmall"
    };
    Q_ENUM(Size)

    enum Color : int {
        Red = 0,
        Grey = 1,
        DarkGrey = 2,
        Green = 3,
        Orange = 4
    };
    Q_ENUM(Color)

    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QString& text, QWidget* parent = nullptr);

    void setup();

    void setSize(Button::Size size);
    void setSize(int w, int h);
    void setWidth(int w);

    void setColor(Button::Color color);
    void setCheckedColor(Button::Color color);
    void setBackgroundImage(const QPixmap& pixmap);

    bool isEmissionButton() const { return m_emissionButton; }

    // The text of the emission button's shortcut, also shown in its tool tip.
    static QString emissionShortcut();

public slots:
    void setEmissionButtonStatus(bool on);
    void emitClicked(bool checked);

signals:
    void clicked(bool checked, QString text);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    Button::Color m_color = Red;
    Button::Color m_checkedColor = Orange;
    bool m_emissionButton = false;
};
