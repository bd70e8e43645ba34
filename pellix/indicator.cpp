/*
 * Paints a lamp whose colour comes from currentColor. One timer drives both blinking and a single
 * flash by flipping a phase flag that currentColor reads.
 */
#include "indicator.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

Indicator::Indicator(QWidget* parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(20, 20);
    connect(m_timer, &QTimer::timeout, this, &Indicator::toggleBlink);
}

Indicator::Color Indicator::currentColor() const
{
    // A disabled lamp is grey whatever its colours. Otherwise the second colour shows while the
    // phase flag is set, either during blinking or during a pending flash.
    if (!isEnabled())
        return Grey;
    if ((m_blinking && m_blinkPhase) || (!m_blinking && m_oneShot && m_blinkPhase))
        return m_secondColor;
    return m_color;
}

void Indicator::setSize(int size)
{
    setFixedSize(size, size);
}

void Indicator::setSize(int w, int h)
{
    setFixedSize(w, h);
}

void Indicator::setColor(Indicator::Color color)
{
    m_color = color;
    update();
}

void Indicator::setBorder(bool on)
{
    m_border = on;
}

void Indicator::setForm(Indicator::Form form)
{
    m_form = form;
}

void Indicator::setBlink(bool blink, int interval, Indicator::Color color)
{
    m_oneShot = false;
    m_blinking = blink;
    m_secondColor = color;
    m_blinkPhase = blink; // blinking starts on the second colour
    m_timer->setInterval(interval);
    if (blink)
        m_timer->start();
    else
        m_timer->stop();
    update();
}

void Indicator::setOneShoot(int pulseWidth, Indicator::Color color)
{
    m_blinking = false;
    m_oneShot = true;
    m_blinkPhase = true;
    m_secondColor = color;
    m_timer->setInterval(pulseWidth);
    // The first timeout clears the phase and stops the timer, so the second colour shows for
    // pulseWidth milliseconds before the main colour returns.
    m_timer->start();
    update();
}

void Indicator::toggleBlink()
{
    m_blinkPhase = !m_blinkPhase;
    if (m_oneShot)
        m_timer->stop();
    update();
}

void Indicator::paintEvent(QPaintEvent*)
{
    QColor color;
    color.setRgba(currentColor());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.setPen(m_border ? QPen(Qt::black) : QPen(color));

    const int w = width();
    const int h = height();
    if (m_form == Round) {
        // Example: a lamp 20 wide gives radius 9 and origin 1, an 18-pixel circle with a one-pixel
        // rim left for the pen. The height is not used for round lamps.
        const int radius = (w - 2) / 2;
        const int origin = w / 2 - radius;
        painter.drawEllipse(origin, origin, 2 * radius, 2 * radius);
        return;
    }

    QPainterPath path;
    if (m_form == TriangleUp) {
        path.moveTo(0, h);
        path.lineTo(w / 2, 0);
        path.lineTo(w, h);
        path.lineTo(0, h);
    } else {
        path.moveTo(0, 0);
        path.lineTo(w, 0);
        path.lineTo(w / 2, h);
        path.lineTo(0, 0);
    }
    // fillPath paints with the brush only, so the border pen shows on round lamps alone.
    painter.fillPath(path, painter.brush());
}
