#include "lisarnview.h"

// Placeholder bodies, replaced as the view is built.

void LisarnView::buildMainPanel(QBoxLayout* upperLeft, QBoxLayout* upperRight, QBoxLayout* lowerLeft, QBoxLayout* lowerRight)
{
    Q_UNUSED(upperLeft)
    Q_UNUSED(upperRight)
    Q_UNUSED(lowerLeft)
    Q_UNUSED(lowerRight)
}

void LisarnView::setWavelengthBandwidthPower(double center, double bandwidth, double power)
{
    Q_UNUSED(center)
    Q_UNUSED(bandwidth)
    Q_UNUSED(power)
}

void LisarnView::setWavelengthRange(double min, double max)
{
    Q_UNUSED(min)
    Q_UNUSED(max)
}

void LisarnView::setBandwidthRange(double min, double max)
{
    Q_UNUSED(min)
    Q_UNUSED(max)
}

void LisarnView::setPowerRange(double min, double max, Converter::pwrType powerType, double wavelength, double bandwidth)
{
    Q_UNUSED(min)
    Q_UNUSED(max)
    Q_UNUSED(powerType)
    Q_UNUSED(wavelength)
    Q_UNUSED(bandwidth)
}

void LisarnView::setSetpointPowerValue(double value)
{
    Q_UNUSED(value)
}

void LisarnView::setPowerConfig(int index)
{
    Q_UNUSED(index)
}

void LisarnView::setTotalPower(double power, Converter::pwrType powerType)
{
    Q_UNUSED(power)
    Q_UNUSED(powerType)
}

void LisarnView::setFilterPowerRange(double min, double max, Converter::pwrType powerType, double scale)
{
    Q_UNUSED(min)
    Q_UNUSED(max)
    Q_UNUSED(powerType)
    Q_UNUSED(scale)
}

void LisarnView::setSpectrumPowerRange(double min, double max, Converter::pwrType powerType)
{
    Q_UNUSED(min)
    Q_UNUSED(max)
    Q_UNUSED(powerType)
}

void LisarnView::setDiagnosticStatus(bool testRunning, bool calibrationRunning, bool starting)
{
    Q_UNUSED(testRunning)
    Q_UNUSED(calibrationRunning)
    Q_UNUSED(starting)
}

void LisarnView::setScriptExecutionStatus(int bankId, int lineNmb, eRunnerState state, QString stateStr, QString errorStr)
{
    Q_UNUSED(bankId)
    Q_UNUSED(lineNmb)
    Q_UNUSED(state)
    Q_UNUSED(stateStr)
    Q_UNUSED(errorStr)
}

void LisarnView::setScriptEditButtonStatus(int bankId, bool enabled, QString tooltip)
{
    Q_UNUSED(bankId)
    Q_UNUSED(enabled)
    Q_UNUSED(tooltip)
}

void LisarnView::setScriptExecButtonStatus(int bankId, bool enabled, bool checked, bool running, QString tooltip)
{
    Q_UNUSED(bankId)
    Q_UNUSED(enabled)
    Q_UNUSED(checked)
    Q_UNUSED(running)
    Q_UNUSED(tooltip)
}

void LisarnView::setSpectrometerVisibility(bool visible)
{
    Q_UNUSED(visible)
}

void LisarnView::setFluorophoreVisibilityState(bool showExcitation, bool showEmission, bool dynamicEmission)
{
    Q_UNUSED(showExcitation)
    Q_UNUSED(showEmission)
    Q_UNUSED(dynamicEmission)
}

void LisarnView::setChartSaveFilterType(QString filter)
{
    Q_UNUSED(filter)
}

void LisarnView::setChartSaveFoldername(QString folder)
{
    Q_UNUSED(folder)
}
