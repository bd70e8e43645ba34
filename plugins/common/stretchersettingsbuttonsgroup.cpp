/*
 * A QLabel that shows a group title and creates and owns the list of its buttons. It does not
 * place them: StretcherSettingsButtonsLayout puts the label and buttons into its grid. Showing or
 * hiding the label does the same to each button. Button clicks pass through as the group's
 * signalClicked.
 */
#include "stretchersettingsbuttonsgroup.h"

#include "stretchersettingsbutton.h"

#include <QVariant>

StretcherSettingsButtonsGroup::StretcherSettingsButtonsGroup(const QString& title, const QString& prefix)
    : QLabel(title)
    , m_prefix(prefix)
{
    // The "type" property is read by the style to pick the label look.
    setProperty("type", QStringLiteral("label"));
    QMargins margins = contentsMargins();
    // 8 px are added on top of the existing top margin, whatever it is.
    margins.setTop(margins.top() + 8);
    setContentsMargins(margins);
}

StretcherSettingsButton* StretcherSettingsButtonsGroup::addButton()
{
    // Numbers start at 1: with prefix "F" the third button added reads "F3" and reports 3.
    const unsigned int number = static_cast<unsigned int>(m_buttons.size()) + 1;
    auto* button = new StretcherSettingsButton(m_prefix + QString::number(number), number);
    m_buttons.append(button);
    connect(button, &StretcherSettingsButton::signalClicked, this, &StretcherSettingsButtonsGroup::signalClicked);
    return button;
}

// Returns the group itself so calls can be chained.
StretcherSettingsButtonsGroup* StretcherSettingsButtonsGroup::addButtons(int count, bool available)
{
    for (int i = 0; i < count; ++i) {
        StretcherSettingsButton* button = addButton();
        button->setAvailable(available);
    }
    return this;
}

StretcherSettingsButton* StretcherSettingsButtonsGroup::button(int index) const
{
    // index counts from 0 while button numbers count from 1, so button(0) is number 1;
    // out-of-range gives nullptr.
    if (index < 0 || index >= m_buttons.size())
        return nullptr;
    return m_buttons.at(index);
}

void StretcherSettingsButtonsGroup::setVisible(bool visible)
{
    QLabel::setVisible(visible);
    // Each button applies its own availability, so unavailable ones stay hidden.
    for (StretcherSettingsButton* button : qAsConst(m_buttons))
        button->setVisible(visible);
}

void StretcherSettingsButtonsGroup::setButtonsEnabled(bool enabled)
{
    for (StretcherSettingsButton* button : qAsConst(m_buttons))
        button->setEnabled(enabled);
}

void StretcherSettingsButtonsGroup::setButtonsDisabled(bool disabled)
{
    for (StretcherSettingsButton* button : qAsConst(m_buttons))
        button->setDisabled(disabled);
}
