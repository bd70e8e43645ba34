/*
 * A settings-slot button that reports its slot number on click and hides itself while unavailable.
 * Its description is stored as given and shown through literalToolTip.
 */
#include "stretchersettingsbutton.h"

#include <QTextDocument>

StretcherSettingsButton::StretcherSettingsButton(const QString& text, unsigned int buttonNo)
    : Button(text, nullptr)
    , m_buttonNo(buttonNo)
{
    setSize(Button::Square40);
    setColor(Button::DarkGrey);
    connect(this, &Button::clicked, this, &StretcherSettingsButton::slotClicked);
}

void StretcherSettingsButton::setVisible(bool visible)
{
    // Availability overrides every show request: setVisible(true) on an unavailable button leaves
    // it hidden.
    Button::setVisible(visible && m_available);
}

void StretcherSettingsButton::setAvailable(bool available)
{
    m_available = available;
    // Making a button available again does not show it; the next setVisible(true) does.
    if (!available)
        setVisible(false);
}

void StretcherSettingsButton::setDescription(const QString& description)
{
    m_description = description;
    setToolTip(literalToolTip(description));
}

QString StretcherSettingsButton::literalToolTip(const QString& text)
{
    // Text Qt would render as markup is escaped and wrapped in a pre-wrap paragraph, so tags show
    // literally and spacing is kept; other text passes unchanged.
    return Qt::mightBeRichText(text)
        ? QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped())
        : text;
}

void StretcherSettingsButton::slotClicked()
{
    emit signalClicked(m_buttonNo);
}
