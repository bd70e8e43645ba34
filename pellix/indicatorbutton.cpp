/*
 * Builds a lamp-and-button widget and follows one press of its button from going down to its click
 * or cancel, so that a click flips the state shown at the press and states the owner sets
 * meanwhile are held back. The pressed signal records the state at the press. The event filter on
 * the button sees releases, focus loss, hiding and disabling after the button has handled them,
 * and ends a press that produced no click. toggleState, reached from clicked, flips the state,
 * ends the press and emits toggled. setActive, endPress and toggleState share m_pressed, m_held,
 * m_heldActive and the counter m_statesSet.
 */
#include "indicatorbutton.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

IndicatorButton::IndicatorButton(IndicatorButton::Position position, QWidget* parent)
    : QWidget(parent)
{
    setup(position);
}

IndicatorButton::IndicatorButton(const QString& text, IndicatorButton::Position position,
                                 QWidget* parent)
    : QWidget(parent)
{
    setup(position);
    m_button->setText(text);
}

void IndicatorButton::setup(IndicatorButton::Position position)
{
    m_position = position;
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum, QSizePolicy::Label));

    m_button = new Button(this);
    m_indicator = new Indicator(this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);

    // The starting values are the Left layout, with the lamp in column 0 and the button in column
    // 1 of row 0; Left and any unknown position fall to default and keep them.
    int lampRow = 0, lampColumn = 0, buttonRow = 0, buttonColumn = 1;
    switch (position) {
    case Top:
        lampRow = 0; lampColumn = 0; buttonRow = 1; buttonColumn = 0;
        break;
    case Right:
        lampRow = 0; lampColumn = 1; buttonRow = 0; buttonColumn = 0;
        break;
    case Bottom:
        lampRow = 1; lampColumn = 0; buttonRow = 0; buttonColumn = 0;
        break;
    case Left:
    default:
        break;
    }
    grid->addWidget(m_indicator, lampRow, lampColumn, Qt::AlignCenter);
    grid->addWidget(m_button, buttonRow, buttonColumn);
    // The lamp's row and column get at least twice the lamp's size; for Left and Right that row is
    // also the button's row.
    grid->setRowMinimumHeight(lampRow, 2 * m_indicator->height());
    grid->setColumnMinimumWidth(lampColumn, 2 * m_indicator->width());

    connect(m_button, qOverload<bool>(&QAbstractButton::clicked), this,
            &IndicatorButton::toggleState);
    // m_activeAtPress is recorded only at the first pressed of a press, since toggleState flips
    // from it.
    connect(m_button, &QAbstractButton::pressed, this, [this] {
        if (m_pressed)
            return; // back onto the button during the same press
        m_pressed = true;
        m_activeAtPress = m_active;
    });
    // Without this filter a press ending without a click would leave m_pressed set, and every
    // later setActive would be held.
    m_button->installEventFilter(this);
    showState();
}

bool IndicatorButton::eventFilter(QObject* watched, QEvent* event)
{
    // Only the wrapped button's events that may end a running press are taken; all others pass on
    // unchanged.
    if (watched != m_button || !m_pressed || !mayEndPress(event))
        return false;
    // The button handles the event first (a release on it clicks, which ends the press).
    static_cast<QObject*>(m_button)->event(event);
    if (event->type() == QEvent::Hide)
        m_button->setDown(false); // a hidden button cannot be released
    // If the release clicked, toggleState has already cleared m_pressed. A release off the button
    // leaves it up without a click, so the press ends here. Example: setActive(true) during a
    // press, released off the button, and endPress shows true.
    if (m_pressed && !m_button->isDown())
        endPress();
    // True stops normal delivery, since the button was already given the event above.
    return true;
}

bool IndicatorButton::mayEndPress(const QEvent* event) const
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // Another button's release changes nothing of a press of the left one.
        return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Auto-repeat releases arrive while the key is still held, so they do not end a keyboard
        // press.
        return !key->isAutoRepeat() && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Select);
    }
    case QEvent::EnabledChange:
        // Only a change to disabled cancels; enabling during a press does not.
        return !m_button->isEnabled();
    case QEvent::FocusOut:
    case QEvent::Hide:
        return true;
    default:
        return false;
    }
}

void IndicatorButton::endPress()
{
    m_pressed = false;
    // Without a held state the lamp already shows m_active.
    if (m_held) {
        m_held = false;
        setActive(m_heldActive);
    }
}

void IndicatorButton::showState()
{
    m_indicator->setColor(m_active ? m_activeColor : m_inactiveColor);
}

void IndicatorButton::setColors(const Indicator::Color& active, const Indicator::Color& inactive)
{
    m_activeColor = active;
    m_inactiveColor = inactive;
    showState();
}

void IndicatorButton::setOnColor(const Indicator::Color& color)
{
    m_activeColor = color;
    showState();
}

void IndicatorButton::setOffColor(const Indicator::Color& color)
{
    m_inactiveColor = color;
    showState();
}

void IndicatorButton::setActive(bool active)
{
    // Counted even when held, so toggleState can tell that a toggled receiver called setActive.
    ++m_statesSet;
    if (m_pressed) {
        // Held until the press ends: the click takes the state the user saw at the press.
        m_held = true;
        m_heldActive = active;
        return;
    }
    m_active = active;
    showState();
}

void IndicatorButton::enableToggle(bool enable)
{
    m_toggleEnabled = enable;
}

void IndicatorButton::setBlink(bool blink, int interval, Indicator::Color color)
{
    m_indicator->setBlink(blink, interval, color);
}

void IndicatorButton::setButtonText(const QString& text)
{
    m_button->setText(text);
}

void IndicatorButton::setButtonColor(Button::Color color)
{
    m_button->setColor(color);
}

void IndicatorButton::setButtonSize(Button::Size size)
{
    m_button->setSize(size);
}

void IndicatorButton::setButtonSize(int w, int h)
{
    m_button->setSize(w, h);
}

void IndicatorButton::setEnabled(bool enable)
{
    m_indicator->setEnabled(enable);
    m_button->setEnabled(enable);
}

void IndicatorButton::toggleState()
{
    // One click a press: the press ends here, its held state shown after the click's receivers
    // unless they set a newer one.
    const bool held = m_held;
    const bool heldActive = m_heldActive;
    // Example: the press began with m_active false, and the owner set true during it (held, so
    // m_active stays false); the click still asks for true. Called outside a press, the current
    // state is flipped.
    m_active = !(m_pressed ? m_activeAtPress : m_active);
    m_pressed = false;
    m_held = false;
    // With toggling off, m_active changes but the lamp keeps its colour until the owner calls
    // setActive.
    if (m_toggleEnabled)
        showState();
    const unsigned statesSet = m_statesSet;
    // A receiver of toggled may delete this widget; the QPointer is then null and nothing more is
    // touched.
    const QPointer<IndicatorButton> alive(this);
    emit toggled(m_active);
    // The held state is restored only if no receiver called setActive during the emission.
    if (alive && held && m_statesSet == statesSet)
        setActive(heldActive);
}

void IndicatorButton::setEmissionButtonStatus(bool on)
{
    m_button->setEmissionButtonStatus(on);
}
