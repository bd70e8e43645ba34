#pragma once

#include <QLabel>
#include <QList>

class StretcherSettingsButton;

// A titled group of numbered settings-slot buttons; the label shows the title. Clicking button
// n (from 1) emits signalClicked(n).
class StretcherSettingsButtonsGroup : public QLabel
{
    Q_OBJECT

public:
    StretcherSettingsButtonsGroup(const QString& title, const QString& prefix);

    StretcherSettingsButton* addButton();
    StretcherSettingsButtonsGroup* addButtons(int count, bool available);
    StretcherSettingsButton* button(int index) const;
    int count() const { return m_buttons.size(); }
    const QList<StretcherSettingsButton*>& buttons() const { return m_buttons; }

    void setVisible(bool visible) override;
    void setButtonsEnabled(bool enabled);
    void setButtonsDisabled(bool disabled);

signals:
    void signalClicked(uint buttonNo);

private:
    QString m_prefix;
    QList<StretcherSettingsButton*> m_buttons;
};
