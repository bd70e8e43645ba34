#pragma once

#include "remotecontrol.h"

#include <QString>

class Button;
class IndicatorButton;

// The operating strip of the pulsed lasers with a pulse picker (VU-50, RI-20 Alpha): the
// emission button of the base, a software-trigger button and a safety-shutter button. The two
// extra buttons stay hidden until the extension reports that the device has them. Clicks become signals; device states arrive in slots, and
// the shutter lamp shows only what the device reports.
class TriggerRemoteControl : public RemoteControl
{
    Q_OBJECT

public:
    explicit TriggerRemoteControl(QWidget* parent = nullptr);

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
