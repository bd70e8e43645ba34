/*
 * Gives WaitWindow its fixed text for waiting until emission is off.
 */
#include "emissionwaitwindow.h"

EmissionWaitWindow::EmissionWaitWindow(QWidget* parent)
    : WaitWindow(parent)
{
}

QString EmissionWaitWindow::waitText() const
{
    return QStringLiteral("Waiting for emission to turn off, please wait");
}
