#include "lisarnview.h"

// Placeholder bodies, replaced as the view is built.

void LisarnView::buildOperatingModePage()
{
}

void LisarnView::buildEthernetPage()
{
}

void LisarnView::buildWatchdogPage()
{
}

void LisarnView::buildClockPage()
{
}

void LisarnView::slotLaserSetVisibilityState(bool visible)
{
    Q_UNUSED(visible)
}

void LisarnView::slotLaserSetRepRateSliderVisibility(bool visible)
{
    Q_UNUSED(visible)
}

void LisarnView::slotLaserSetRepetitionRateVisibility(bool visible)
{
    Q_UNUSED(visible)
}

void LisarnView::slotLaserSetOperatingMode(int index)
{
    Q_UNUSED(index)
}

void LisarnView::slotLaserSetAllowExtFeedback(bool allow)
{
    Q_UNUSED(allow)
}

void LisarnView::slotLaserSetPower(double value)
{
    Q_UNUSED(value)
}

void LisarnView::slotLaserSetPowerRange(double min, double max)
{
    Q_UNUSED(min)
    Q_UNUSED(max)
}

void LisarnView::slotLaserSetRepRate(double value)
{
    Q_UNUSED(value)
}

void LisarnView::slotLaserSetRepRateRange(double min, double max)
{
    Q_UNUSED(min)
    Q_UNUSED(max)
}

void LisarnView::slotLaserSetRepRateDivider(double value)
{
    Q_UNUSED(value)
}

void LisarnView::slotLaserSetRepRateDividerRange(double min, double max)
{
    Q_UNUSED(min)
    Q_UNUSED(max)
}

void LisarnView::slotLaserSetRepRateDividerSteps(QList<double> list)
{
    Q_UNUSED(list)
}

void LisarnView::slotLaserSetRepRateSteps(QList<double> list)
{
    Q_UNUSED(list)
}

void LisarnView::slotLaserSetNimDelay(double value)
{
    Q_UNUSED(value)
}

void LisarnView::slotLaserSetNimDelayRange(double min, double max)
{
    Q_UNUSED(min)
    Q_UNUSED(max)
}

void LisarnView::slotLaserSetNimDelaySteps(QList<double> list)
{
    Q_UNUSED(list)
}

void LisarnView::slotLaserSetPowerlockInterval(double interval)
{
    Q_UNUSED(interval)
}

void LisarnView::slotLaserSetEthernetIPAssignment(LisarnView::LaserDHCPState state)
{
    Q_UNUSED(state)
}

void LisarnView::slotLaserSetEthernetHostname(QString hostname)
{
    Q_UNUSED(hostname)
}

void LisarnView::slotLaserSetEthernetSystemIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    Q_UNUSED(val1)
    Q_UNUSED(val2)
    Q_UNUSED(val3)
    Q_UNUSED(val4)
}

void LisarnView::slotLaserSetEthernetSystemPort(ushort value)
{
    Q_UNUSED(value)
}

void LisarnView::slotLaserSetEthernetSubnetIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    Q_UNUSED(val1)
    Q_UNUSED(val2)
    Q_UNUSED(val3)
    Q_UNUSED(val4)
}

void LisarnView::slotLaserSetEthernetGatewayIp(uchar val1, uchar val2, uchar val3, uchar val4)
{
    Q_UNUSED(val1)
    Q_UNUSED(val2)
    Q_UNUSED(val3)
    Q_UNUSED(val4)
}

void LisarnView::slotLaserSetEthernetMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5, uchar val6)
{
    Q_UNUSED(val1)
    Q_UNUSED(val2)
    Q_UNUSED(val3)
    Q_UNUSED(val4)
    Q_UNUSED(val5)
    Q_UNUSED(val6)
}

void LisarnView::slotLaserSetEthernetSettingsReadOnly(bool readOnly)
{
    Q_UNUSED(readOnly)
}

void LisarnView::slotLaserSetWatchdog(int index)
{
    Q_UNUSED(index)
}

void LisarnView::slotLaserSetWatchdogTimeout(int timeout)
{
    Q_UNUSED(timeout)
}

void LisarnView::slotLaserSetDate(uchar day, uchar month, uchar year)
{
    Q_UNUSED(day)
    Q_UNUSED(month)
    Q_UNUSED(year)
}

void LisarnView::slotLaserSetTime(uchar hour, uchar min, uchar sec)
{
    Q_UNUSED(hour)
    Q_UNUSED(min)
    Q_UNUSED(sec)
}
