#pragma once

#include "button.h"

// A numbered button of a pulse-stretcher settings slot ("F1", "U4", ...). An unavailable button
// stays hidden whatever its group does. The slot's description is kept as the device reported it;
// the tool tip only shows it.
class StretcherSettingsButton : public Button
{
    Q_OBJECT

public:
    StretcherSettingsButton(const QString& text, unsigned int buttonNo);

    void setVisible(bool visible) override;
    void setAvailable(bool available);
    void setDescription(const QString& description);

    bool isAvailable() const { return m_available; }
    unsigned int buttonNo() const { return m_buttonNo; }
    QString description() const { return m_description; }

    // The tool tip that shows a text as it stands, also when Qt would take it for markup.
    static QString literalToolTip(const QString& text);

signals:
    void signalClicked(uint buttonNo);

private slots:
    void slotClicked();

private:
    unsigned int m_buttonNo;
    bool m_available = true;
    QString m_description;
};
