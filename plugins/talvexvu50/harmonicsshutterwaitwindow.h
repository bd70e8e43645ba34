#pragma once

#include "talvexvu50types.h"
#include "waitwindow.h"

// Asks the user to move the harmonics shutter and waits until it stands where it must.
class HarmonicsShutterWaitWindow : public WaitWindow
{
    Q_OBJECT

public:
    explicit HarmonicsShutterWaitWindow(QWidget* parent = nullptr);

    using WaitWindow::showAndWait;
    int showAndWait(HarmonicsShutterPosition position, int seconds);

    HarmonicsShutterPosition position() const { return m_position; }
    QString waitText() const override;

    // "OFF", "IR", "Green", "UV", "DUV", "ON" (99); "Unknown" for anything else.
    static QString positionName(int position);

private:
    HarmonicsShutterPosition m_position = HarmonicsShutterOff;
};
