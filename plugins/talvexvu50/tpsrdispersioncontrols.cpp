/*
 * Keeps one control row's container visible only while both flags, available and shown, are true,
 * and passes enabling straight to it. Each setter stores its flag and reapplies the visibility,
 * and the IfChanged forms skip a repeated value. While container is null, the flags are only
 * stored, and they take effect on the next setter call after it is set.
 */
#include "tpsrdispersioncontrols.h"

#include <QWidget>

TPSRDispersionControls::TPSRDispersionControls()
    : QObject(nullptr)
{
}

void TPSRDispersionControls::setAvailable(bool value)
{
    available = value;
    applyVisibility();
}

void TPSRDispersionControls::setAvailableIfChanged(bool value)
{
    if (value != available)
        setAvailable(value);
}

void TPSRDispersionControls::setShown(bool value)
{
    shown = value;
    applyVisibility();
}

void TPSRDispersionControls::setShownIfChanged(bool value)
{
    if (value != shown)
        setShown(value);
}

void TPSRDispersionControls::slotShowHideClicked(bool checked)
{
    setShownIfChanged(checked);
}

void TPSRDispersionControls::setEnabled(bool enabled)
{
    if (container)
        container->setEnabled(enabled);
}

void TPSRDispersionControls::applyVisibility()
{
    if (container)
        container->setVisible(available && shown);
}
