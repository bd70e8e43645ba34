#pragma once

#include "button.h"

// A numbered button of a pulse-stretcher settings slot ("F1", "U4", ...). An unavailable button
// stays hidden whatever its group does.
class StretcherSettingsButton : public Button
{
    Q_OBJECT

public:
    StretcherSettingsButton(const QString& text, unsigned int buttonNo);

    void setVisible(bool visible) override;
    void setAvailable(bool available);

    bool isAvailable() const { return m_available; }
    unsigned int buttonNo() const { return m_buttonNo; }

signals:
    void signalClicked(uint buttonNo);

private slots:
    void slotClicked();

private:
    unsigned int m_buttonNo;
    bool m_available = true;
};
