/*
 * A wait window whose only customization is its fixed wait message.
 */
#include "crystalwarningwindow.h"

CrystalWarningWindow::CrystalWarningWindow(QWidget* parent)
    : WaitWindow(parent)
{
}

QString CrystalWarningWindow::waitText() const
{
    return QStringLiteral("The current spot is changing, please wait");
}
