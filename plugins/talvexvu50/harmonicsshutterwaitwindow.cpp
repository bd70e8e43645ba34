/*
 * Gives WaitWindow a text that names the shutter position to wait for; the two-argument
 * showAndWait sets that position.
 */
#include "harmonicsshutterwaitwindow.h"

HarmonicsShutterWaitWindow::HarmonicsShutterWaitWindow(QWidget* parent)
    : WaitWindow(parent)
{
}

int HarmonicsShutterWaitWindow::showAndWait(HarmonicsShutterPosition position, int seconds)
{
    // The position is stored before the base call, so waitText can name it while the window shows.
    m_position = position;
    return WaitWindow::showAndWait(seconds);
}

QString HarmonicsShutterWaitWindow::waitText() const
{
    return QStringLiteral("Please move the shutter to %1 to continue.").arg(positionName(m_position));
}

// Takes a plain int, so any value outside the known positions yields "Unknown".
QString HarmonicsShutterWaitWindow::positionName(int position)
{
    switch (position) {
    case HarmonicsShutterOff:
        return QStringLiteral("OFF");
    case HarmonicsShutterIR:
        return QStringLiteral("IR");
    case HarmonicsShutterGreen:
        return QStringLiteral("Green");
    case HarmonicsShutterUV:
        return QStringLiteral("UV");
    case HarmonicsShutterDUV:
        return QStringLiteral("DUV");
    case HarmonicsShutterOn:
        return QStringLiteral("ON");
    default:
        return QStringLiteral("Unknown");
    }
}
