// The RI-20 Alpha panel's value slots for the stretcher, delays, status column, settings pages
// and view options, and the relays of their controls.
#include "talvexfs20alphaview.h"

#include "button.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "containerwidget.h"
#include "indicatorbutton.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>

#include <cmath>

// ---- Pulse stretcher --------------------------------------------------------------------------

void TalvexFS20AlphaView::setTPSR_D2_SetPointValue(double value) { stretcherSlider[D2]->setValue(value); }
void TalvexFS20AlphaView::setTPSR_D3_SetPointValue(double value) { stretcherSlider[D3]->setValue(value); }
void TalvexFS20AlphaView::setTPSR_D4_SetPointValue(double value) { stretcherSlider[D4]->setValue(value); }
void TalvexFS20AlphaView::setTPSR_WL_SetPointValue(double value) { stretcherSlider[WL]->setValue(value); }
void TalvexFS20AlphaView::setTPSR_D2_DeltaValue(double step) { stretcherStep[D2]->setNumber(step, 1, false); }
void TalvexFS20AlphaView::setTPSR_D3_DeltaValue(double step) { stretcherStep[D3]->setNumber(step, 1, false); }
void TalvexFS20AlphaView::setTPSR_D4_DeltaValue(double step) { stretcherStep[D4]->setNumber(step, 1, false); }
void TalvexFS20AlphaView::setTPSR_WL_DeltaValue(double step) { stretcherStep[WL]->setNumber(step, 1, false); }
void TalvexFS20AlphaView::setTPSR_D2_CurrentValue(double value) { actualLabel[D2]->setText(QString::number(value, 'f', 1)); }
void TalvexFS20AlphaView::setTPSR_D3_CurrentValue(double value) { actualLabel[D3]->setText(QString::number(value, 'f', 1)); }
void TalvexFS20AlphaView::setTPSR_D4_CurrentValue(double value) { actualLabel[D4]->setText(QString::number(value, 'f', 1)); }
void TalvexFS20AlphaView::setTPSR_WL_CurrentValue(double value) { actualLabel[WL]->setText(QString::number(value, 'f', 1)); }

void TalvexFS20AlphaView::setTPSR_FirmwareVersion(QString text)
{
    stretcherFwCaption->setVisible(!text.isEmpty());
    stretcherFwVersionLabel->setVisible(!text.isEmpty());
    stretcherFwVersionLabel->setText(text);
}

void TalvexFS20AlphaView::setTPSR_AutoCalibrationIndicator(bool active, bool blink)
{
    autoCalibrationButton->setActive(active);
    autoCalibrationButton->setBlink(blink, 500, Indicator::Orange);
}

void TalvexFS20AlphaView::setTPSR_AutoCalibrationButtonVisible(bool visible)
{
    autoCalibrationBox->setVisible(visible);
}

// The stretcher controls stay locked while either prompt is shown.
void TalvexFS20AlphaView::setStretcherLock(bool)
{
    const bool locked = !invalidProfileBox->isHidden() || !setpointUnreachableBox->isHidden();
    for (QWidget* widget : qAsConst(stretcherLocked))
        widget->setDisabled(locked);
}

void TalvexFS20AlphaView::setPulseStretcherInvalidProfileResetButtonVisible(bool visible)
{
    invalidProfileBox->setVisible(visible);
    setStretcherLock(visible);
}

void TalvexFS20AlphaView::setPulseStretcherSetpointUnreachableResetButtonVisible(bool visible)
{
    setpointUnreachableBox->setVisible(visible);
    setStretcherLock(visible);
}

// ---- Delays -----------------------------------------------------------------------------------

void TalvexFS20AlphaView::setNimDelay1(double ps) { nimDelay1Slider->setValue(ps); }
void TalvexFS20AlphaView::setNimDelay2(double ps) { nimDelay2Slider->setValue(ps); }
void TalvexFS20AlphaView::setSyncDelay(double ps) { syncDelaySlider->setValue(ps); }

void TalvexFS20AlphaView::setNimDelayRange1(double min, double max)
{
    nimDelay1Unit->setRange(min, max);
    nimDelay1Slider->updateSlider();
}

void TalvexFS20AlphaView::setNimDelayRange2(double min, double max)
{
    nimDelay2Unit->setRange(min, max);
    nimDelay2Slider->updateSlider();
}

void TalvexFS20AlphaView::setNimDelaySteps(QList<double> steps)
{
    nimDelay1Unit->setStepList(steps);
    nimDelay1Slider->updateSlider();
    nimDelay2Unit->setStepList(steps);
    nimDelay2Slider->updateSlider();
}

void TalvexFS20AlphaView::setSyncDelayRange(double min, double max)
{
    syncDelayUnit->setRange(min, max);
    syncDelaySlider->updateSlider();
}

void TalvexFS20AlphaView::setSyncDelaySteps(QList<double> steps)
{
    syncDelayUnit->setStepList(steps);
    syncDelaySlider->updateSlider();
}

// ---- Status column ----------------------------------------------------------------------------

void TalvexFS20AlphaView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    interlockIndicator->setColor(color);
    interlockIndicator->setBlink(blink, 500, Indicator::Grey);
}

void TalvexFS20AlphaView::setInterlockResetButtonVisible(bool visible) { interlockResetButton->setVisible(visible); }

void TalvexFS20AlphaView::setStatusIndicator(Indicator::Color color, bool blink)
{
    statusIndicator->setColor(color);
    statusIndicator->setBlink(blink, 500, Indicator::Grey);
}

void TalvexFS20AlphaView::setStatusText(QString text) { statusText->setText(text); }
void TalvexFS20AlphaView::setSafeModeResetButtonVisible(bool visible) { safeModeResetButton->setVisible(visible); }

void TalvexFS20AlphaView::setPulseStretcherReadyIndicator(Indicator::Color color, bool blink)
{
    pulseStretcherReadyIndicator->setColor(color);
    pulseStretcherReadyIndicator->setBlink(blink, 500, Indicator::Grey);
}

void TalvexFS20AlphaView::setPulseStretcherLimitIndicator(Indicator::Color, bool) {}

void TalvexFS20AlphaView::setPulseStretcherErrorIndicator(Indicator::Color color, bool blink)
{
    pulseStretcherErrorIndicator->setColor(color);
    pulseStretcherErrorIndicator->setBlink(blink, 500, Indicator::Grey);
}

void TalvexFS20AlphaView::setPulseStretcherText(QString text)
{
    pulseStretcherText->setHidden(text.isEmpty());
    pulseStretcherText->setText(text);
}

void TalvexFS20AlphaView::setPulseStretcherResetButtonVisible(bool visible)
{
    pulseStretcherResetButton->setVisible(visible);
}

void TalvexFS20AlphaView::setSerialNumber(QString text) { serialNumberLabel->setText(text); }
void TalvexFS20AlphaView::setFirmwareVersion(QString text) { firmwareVersionLabel->setText(text); }

void TalvexFS20AlphaView::setMeasurement(Measurement m, double value, const char* unit)
{
    measurementLabel[m]->setText(QString::number(value, 'f', 1) + QLatin1Char(' ') + QString::fromUtf8(unit));
}

void TalvexFS20AlphaView::setBooster1PumpCurrent(double value) { setMeasurement(Booster1PumpCurrent, value, "A"); }
void TalvexFS20AlphaView::setBooster2PumpCurrent(double value) { setMeasurement(Booster2PumpCurrent, value, "A"); }
void TalvexFS20AlphaView::setAmplifierOutputPower(double value) { setMeasurement(AmplifierOutputPower, value, "W"); }
void TalvexFS20AlphaView::setSystemOutputPower(double value) { setMeasurement(SystemOutputPower, value, "W"); }
void TalvexFS20AlphaView::setPeakOutputPower(double value) { setMeasurement(PeakOutputPower, value, "MW"); }
void TalvexFS20AlphaView::setPump1Temperature(double value) { setMeasurement(Pump1Temperature, value, "°C"); }
void TalvexFS20AlphaView::setPump2Temperature(double value) { setMeasurement(Pump2Temperature, value, "°C"); }
void TalvexFS20AlphaView::setModulatorTemperature(double value) { setMeasurement(ModulatorTemperature, value, "°C"); }
void TalvexFS20AlphaView::setCageHumidity(double value) { setMeasurement(CageHumidity, value, "%"); }
void TalvexFS20AlphaView::setHousingHumidity(double value) { setMeasurement(HousingHumidity, value, "%"); }

// ---- Settings pages ---------------------------------------------------------------------------

void TalvexFS20AlphaView::setUserAreaText(QString text) { userTextEdit->setText(text); }
void TalvexFS20AlphaView::setWatchdog(int on) { watchdogPage->setWatchdog(on); }
void TalvexFS20AlphaView::setWatchdogTimeout(int seconds) { watchdogPage->setWatchdogTimeout(seconds); }
void TalvexFS20AlphaView::setDate(uchar day, uchar month, uchar year) { clockPage->setDate(day, month, year); }
void TalvexFS20AlphaView::setTime(uchar hour, uchar minute, uchar second) { clockPage->setTime(hour, minute, second); }

void TalvexFS20AlphaView::setEthernetIPAssignment(TalvexFS20AlphaView::DHCPState state)
{
    ethernetPage->setIPAssignment(state);
}

void TalvexFS20AlphaView::setEthernetHostname(QString name) { ethernetPage->setHostname(name); }
void TalvexFS20AlphaView::setEthernetSystemIp(uchar* b) { ethernetPage->setSystemIp(b[0], b[1], b[2], b[3]); }
void TalvexFS20AlphaView::setEthernetSystemPort(ushort port) { ethernetPage->setSystemPort(port); }
void TalvexFS20AlphaView::setEthernetSubnetIp(uchar* b) { ethernetPage->setSubnetIp(b[0], b[1], b[2], b[3]); }
void TalvexFS20AlphaView::setEthernetGatewayIp(uchar* b) { ethernetPage->setGatewayIp(b[0], b[1], b[2], b[3]); }

void TalvexFS20AlphaView::setEthernetMacAddress(uchar* b)
{
    ethernetPage->setMacAddress(b[0], b[1], b[2], b[3], b[4], b[5]);
}

void TalvexFS20AlphaView::setEthernetSettingsReadOnly(bool readOnly) { ethernetPage->setSettingsReadOnly(readOnly); }

// ---- View options -----------------------------------------------------------------------------

void TalvexFS20AlphaView::setSystemInfoView(bool view)
{
    systemInfoBox->setVisible(view);
    const QSignalBlocker quiet(systemInfoCheckBox);
    systemInfoCheckBox->setChecked(view);
}

void TalvexFS20AlphaView::showMeasurement(Measurement m, bool view)
{
    measurementRow[m]->setVisible(view);
    {
        const QSignalBlocker quiet(measurementCheckBox[m]);
        measurementCheckBox[m]->setChecked(view);
    }
    bool any = false;
    for (QWidget* row : measurementRow)
        any = any || row->isVisibleTo(measurementsBox);
    measurementsBox->setVisible(any);
}

void TalvexFS20AlphaView::setBooster1PumpCurrentView(bool view) { showMeasurement(Booster1PumpCurrent, view); }
void TalvexFS20AlphaView::setBooster2PumpCurrentView(bool view) { showMeasurement(Booster2PumpCurrent, view); }
void TalvexFS20AlphaView::setSystemOutputPowerView(bool view) { showMeasurement(SystemOutputPower, view); }
void TalvexFS20AlphaView::setPeakOutputPowerView(bool view) { showMeasurement(PeakOutputPower, view); }
void TalvexFS20AlphaView::setPump1TemperatureView(bool view) { showMeasurement(Pump1Temperature, view); }
void TalvexFS20AlphaView::setPump2TemperatureView(bool view) { showMeasurement(Pump2Temperature, view); }
// These four rows have no reading to show: they stay hidden whatever is asked.
void TalvexFS20AlphaView::setAmplifierOutputPowerView(bool) { showMeasurement(AmplifierOutputPower, false); }
void TalvexFS20AlphaView::setModulatorTemperatureView(bool) { showMeasurement(ModulatorTemperature, false); }
void TalvexFS20AlphaView::setCageHumidityView(bool) { showMeasurement(CageHumidity, false); }
void TalvexFS20AlphaView::setHousingHumidityView(bool) { showMeasurement(HousingHumidity, false); }

// ---- Relays -----------------------------------------------------------------------------------

void TalvexFS20AlphaView::newWatchdogTimeoutValue(double seconds)
{
    int timeout = 0;
    if (LaserWatchdogPage::timeoutFromNumber(seconds, &timeout))
        emit watchdogTimeoutChanged(timeout);
}

void TalvexFS20AlphaView::newIPAssignmentType(int index)
{
    emit ethernetSystemIPAssignmentChanged(index != 0 ? DHCP : Static);
}

void TalvexFS20AlphaView::newHostnameValue(QString name) { emit ethernetSystemHostnameChanged(name); }

void TalvexFS20AlphaView::newSystemPortValue(double port)
{
    ushort value = 0;
    if (LaserEthernetPage::portFromNumber(port, &value))
        emit ethernetSystemPortChanged(value);
}

void TalvexFS20AlphaView::newSystemIpValue(QString text)
{
    uchar b[4] = {};
    if (LaserEthernetPage::parseAddress(text, b))
        emit ethernetSystemIpChanged(b[0], b[1], b[2], b[3]);
}

void TalvexFS20AlphaView::newSubnetIpValue(QString text)
{
    uchar b[4] = {};
    if (LaserEthernetPage::parseAddress(text, b))
        emit ethernetSubnetIpChanged(b[0], b[1], b[2], b[3]);
}

void TalvexFS20AlphaView::newGatewayIpValue(QString text)
{
    uchar b[4] = {};
    if (LaserEthernetPage::parseAddress(text, b))
        emit ethernetGatewayIpChanged(b[0], b[1], b[2], b[3]);
}

void TalvexFS20AlphaView::autoCalibrationButtonClicked(bool)
{
    emit pulseStretcherAutoCalibrationButtonClicked();
}

void TalvexFS20AlphaView::safeModeShowResetPopup()
{
    QMessageBox box;
    box.setText(tr("Power cycle or emission on to complete reset operation."));
    box.exec();
}
