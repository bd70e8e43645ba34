#include "lisarnview.h"

// Placeholder bodies, replaced as the view is built.

void LisarnView::buildStatusPanel()
{
}

void LisarnView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    Q_UNUSED(color)
    Q_UNUSED(blink)
}

void LisarnView::setStatusIndicator(Indicator::Color color, bool blink)
{
    Q_UNUSED(color)
    Q_UNUSED(blink)
}

void LisarnView::setStatusText(QString text)
{
    Q_UNUSED(text)
}

void LisarnView::setFilterMovingIndicator(Indicator::Color color, bool blink)
{
    Q_UNUSED(color)
    Q_UNUSED(blink)
}

void LisarnView::setSerialNumber(QString text)
{
    Q_UNUSED(text)
}

void LisarnView::setFirmwareVersion(QString text)
{
    Q_UNUSED(text)
}

void LisarnView::slotLaserSetInterlockResetButtonVisible(bool visible)
{
    Q_UNUSED(visible)
}

void LisarnView::slotLaserSetResetButtonVisible(bool visible)
{
    Q_UNUSED(visible)
}

void LisarnView::slotLaserSetPowerlockIndicator(Indicator::Color color, bool blink)
{
    Q_UNUSED(color)
    Q_UNUSED(blink)
}

void LisarnView::slotLaserSetPowerlockFeedback(double value)
{
    Q_UNUSED(value)
}
