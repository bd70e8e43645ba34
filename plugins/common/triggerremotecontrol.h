#pragma once

#include "remotecontrol.h"

#include <QString>

class Button;
class IndicatorButton;

// An operating panel with a software trigger: the emission button of the base, a trigger
// button and a safety-shutter button. The two extra buttons stay hidden until an extension
// reports that its device has them. Clicks become signals; device states arrive in slots, and
// the shutter lamp shows only what the device reports.
class TriggerRemoteControl : public RemoteControl
{
    Q_OBJECT

public:
    enum Look {
        // A right-aligned column: trigger, shutter, emission (the VU-50 strip).
        Strip,
        // A small trigger button 15 above the emission button, both at the bottom right.
        Compact,
    };

    explicit TriggerRemoteControl(QWidget* parent = nullptr, Look look = Strip);

    Button* triggerButton() const { return m_triggerButton; }
    IndicatorButton* shutterButton() const { return m_shutterButton; }

public slots:
    void setSoftwareTriggerVisible(bool visible);
    void setSoftwareTriggerEnabled(bool enabled);
    // Shows the emission state and allows the shutter button exactly while emission is on.
    void setEmissionLS(bool on);
    void slotSafetyShutterIsOpen(bool value);
    void slotSafetyShutterIsVisible(bool value);

signals:
    void softwareTriggerClicked();
    void signalSetShutterOpen(bool open);

private slots:
    void clicked(bool checked, QString text);

private:
    Button* m_triggerButton = nullptr;
    IndicatorButton* m_shutterButton = nullptr;
};
