#pragma once

#include "pellix_global.h"

#include <QWidget>

class QTimer;

// Painted lamp: a round or triangular light in one colour that can blink between two
// colours or flash the second colour once.
class PELLIX_EXPORT Indicator : public QWidget
{
    Q_OBJECT

public:
    // A 32-bit ARGB value, passed unchanged to QColor::setRgba.
    typedef quint32 Color;
    static constexpr Indicator::Color Grey = 0xFF555555u;   // off, disabled
    static constexpr Indicator::Color Red = 0xFFFF0000u;    // emission, output
    static constexpr Indicator::Color Green = 0xFF95D400u;  // active
    static constexpr Indicator::Color Orange = 0xFFF58B2Eu; // pending, partial, standby

    enum Form : int {
        Round = 0,
        TriangleUp = 1,   // apex at the top centre
        TriangleDown = 2  // apex at the bottom centre; any other non-zero value draws so too
    };
    Q_ENUM(Form)

    explicit Indicator(QWidget* parent = nullptr);

    Indicator::Color color() const { return m_color; }
    Indicator::Color secondColor() const { return m_secondColor; }
    Indicator::Form form() const { return m_form; }
    bool isBlinking() const { return m_blinking; }
    bool hasBorder() const { return m_border; }
    // The colour the lamp paints right now.
    Indicator::Color currentColor() const;

public slots:
    void setSize(int size);
    void setSize(int w, int h);
    void setColor(Indicator::Color color);
    void setBorder(bool on);
    void setForm(Indicator::Form form);
    void setBlink(bool blink, int interval = 500, Indicator::Color color = 0xFF555555u);
    void setOneShoot(int pulseWidth = 250, Indicator::Color color = 0xFF555555u);
    void toggleBlink();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Indicator::Color m_color = Grey;
    Indicator::Color m_secondColor = Grey;
    Indicator::Form m_form = Round;
    bool m_blinking = false;
    bool m_oneShot = false;
    bool m_border = false;
    bool m_blinkPhase = false;
    QTimer* m_timer = nullptr;
};
