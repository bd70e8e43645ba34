// The RI-20 Alpha panel's value slots for the stretcher, delays, status column, settings pages
// and view options, and the relays of their controls.
#include "talvexfs20alphaview.h"

#include "button.h"
#include "comboslider.h"
#include "ethernetrelays.h"
#include "indicatorbutton.h"
#include "laserclockpage.h"
#include "laserethernetpage.h"
#include "laserwatchdogpage.h"
#include "lineedit.h"
#include "lineeditnumber.h"
#include "stretchersettingsbuttonslayout.h"
#include "synchronisationtab.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>

#include <cmath>

// ---- Pulse stretcher --------------------------------------------------------------------------

void TalvexFS20AlphaView::setTPSR_D2_SetPointValue(double value) { stretcherRows[D2].slider->setValue(value); }
// Each setter here addresses the stretcher row picked by its index constant, so the D2, D3, D4 and
// WL rows are independent and share no state.
void TalvexFS20AlphaView::setTPSR_D3_SetPointValue(double value) { stretcherRows[D3].slider->setValue(value); }
void TalvexFS20AlphaView::setTPSR_D4_SetPointValue(double value) { stretcherRows[D4].slider->setValue(value); }
void TalvexFS20AlphaView::setTPSR_WL_SetPointValue(double value) { stretcherRows[WL].slider->setValue(value); }
void TalvexFS20AlphaView::setTPSR_D2_DeltaValue(double step) { stretcherRows[D2].stepEdit->setNumber(step, 1, false); }
void TalvexFS20AlphaView::setTPSR_D3_DeltaValue(double step) { stretcherRows[D3].stepEdit->setNumber(step, 1, false); }
void TalvexFS20AlphaView::setTPSR_D4_DeltaValue(double step) { stretcherRows[D4].stepEdit->setNumber(step, 1, false); }
void TalvexFS20AlphaView::setTPSR_WL_DeltaValue(double step) { stretcherRows[WL].stepEdit->setNumber(step, 1, false); }
// Fixed-point with one decimal: 12.345 is shown as "12.3".
void TalvexFS20AlphaView::setTPSR_D2_CurrentValue(double value) { actualLabel[D2]->setText(QString::number(value, 'f', 1)); }
void TalvexFS20AlphaView::setTPSR_D3_CurrentValue(double value) { actualLabel[D3]->setText(QString::number(value, 'f', 1)); }
void TalvexFS20AlphaView::setTPSR_D4_CurrentValue(double value) { actualLabel[D4]->setText(QString::number(value, 'f', 1)); }
void TalvexFS20AlphaView::setTPSR_WL_CurrentValue(double value) { actualLabel[WL]->setText(QString::number(value, 'f', 1)); }

// An empty text hides both the caption and the label; the text is set either way, so a hidden
// label holds the empty string.
void TalvexFS20AlphaView::setTPSR_FirmwareVersion(QString text)
{
    stretcherFwCaption->setVisible(!text.isEmpty());
    stretcherFwVersionLabel->setVisible(!text.isEmpty());
    stretcherFwVersionLabel->setText(text);
}

// Active and blinking are set independently; the blink colour is always orange.
void TalvexFS20AlphaView::setTPSR_AutoCalibrationIndicator(bool active, bool blink)
{
    autoCalibrationButton->setActive(active);
    autoCalibrationButton->setBlink(blink, 500, Indicator::Orange);
}

// Hides the whole box, not only the button inside it.
void TalvexFS20AlphaView::setTPSR_AutoCalibrationButtonVisible(bool visible)
{
    autoCalibrationBox->setVisible(visible);
}

// The stretcher controls stay locked while either prompt is shown.
void TalvexFS20AlphaView::setStretcherLock()
{
    // The lock is derived from the status column each time rather than stored, so it must be
    // recomputed after every change to the prompt flags; rows, the set-all button and the profile
    // buttons are always locked together.
    const bool locked = status->promptShown();
    for (TPSRDispersionControls& row : stretcherRows)
        row.setEnabled(!locked);
    setAllButton->setDisabled(locked);
    profileButtons->setButtonsDisabled(locked);
}

void TalvexFS20AlphaView::setPulseStretcherInvalidProfileResetButtonVisible(bool visible)
{
    // The flag has to be updated before setStretcherLock reads promptShown, otherwise the lock
    // would follow the previous state.
    status->setInvalidProfileShown(visible);
    setStretcherLock();
}

void TalvexFS20AlphaView::setPulseStretcherSetpointUnreachableResetButtonVisible(bool visible)
{
    // Same order as for the invalid profile prompt: flag first, then the lock.
    status->setSetpointUnreachableShown(visible);
    setStretcherLock();
}

// ---- Delays -----------------------------------------------------------------------------------

void TalvexFS20AlphaView::setNimDelay1(double ps) { synchronisationTab->setNimDelay1(ps); }
// The delay setters add nothing of their own: values in picoseconds, ranges and step lists pass
// unchanged to the synchronisation tab.
void TalvexFS20AlphaView::setNimDelay2(double ps) { synchronisationTab->setNimDelay2(ps); }
void TalvexFS20AlphaView::setSyncDelay(double ps) { synchronisationTab->setSyncDelay(ps); }
void TalvexFS20AlphaView::setNimDelayRange1(double min, double max) { synchronisationTab->setNimDelayRange1(min, max); }
void TalvexFS20AlphaView::setNimDelayRange2(double min, double max) { synchronisationTab->setNimDelayRange2(min, max); }
void TalvexFS20AlphaView::setNimDelaySteps(QList<double> steps) { synchronisationTab->setNimDelaySteps(steps); }
void TalvexFS20AlphaView::setSyncDelayRange(double min, double max) { synchronisationTab->setSyncDelayRange(min, max); }
void TalvexFS20AlphaView::setSyncDelaySteps(QList<double> steps) { synchronisationTab->setSyncDelaySteps(steps); }

// ---- Status column ----------------------------------------------------------------------------

void TalvexFS20AlphaView::setInterlockIndicator(Indicator::Color color, bool blink)
{
    // All lamps of the status column go through the same static helper, so colour and blinking are
    // handled alike for interlock, status, ready and error.
    StretcherLaserStatus::showLamp(status->interlockIndicator, color, blink);
}

// Only visibility changes; what the button does is wired elsewhere.
void TalvexFS20AlphaView::setInterlockResetButtonVisible(bool visible) { status->interlockResetButton->setVisible(visible); }

void TalvexFS20AlphaView::setStatusIndicator(Indicator::Color color, bool blink)
{
    StretcherLaserStatus::showLamp(status->statusIndicator, color, blink);
}

void TalvexFS20AlphaView::setStatusText(QString text) { status->statusText->setText(text); }
void TalvexFS20AlphaView::setSafeModeResetButtonVisible(bool visible) { status->statusResetButton->setVisible(visible); }

void TalvexFS20AlphaView::setPulseStretcherReadyIndicator(Indicator::Color color, bool blink)
{
    StretcherLaserStatus::showLamp(status->stretcherReadyIndicator, color, blink);
}

void TalvexFS20AlphaView::setPulseStretcherLimitIndicator(Indicator::Color, bool) {}

void TalvexFS20AlphaView::setPulseStretcherErrorIndicator(Indicator::Color color, bool blink)
{
    StretcherLaserStatus::showLamp(status->stretcherErrorIndicator, color, blink);
}

// Unlike setStatusText, this goes through the status column's own setter instead of writing to a
// label directly.
void TalvexFS20AlphaView::setPulseStretcherText(QString text) { status->setStretcherText(text); }

void TalvexFS20AlphaView::setPulseStretcherResetButtonVisible(bool visible)
{
    status->stretcherResetButton->setVisible(visible);
}

void TalvexFS20AlphaView::setSerialNumber(QString text) { status->serialNumber->setText(text); }
void TalvexFS20AlphaView::setFirmwareVersion(QString text) { status->firmwareVersion->setText(text); }

using Row = StretcherLaserStatus::MeasurementRow;

// Each setter passes its reading to the status column by its MeasurementRow value; formatting and
// units are left to setMeasurement.
void TalvexFS20AlphaView::setBooster1PumpCurrent(double value) { status->setMeasurement(Row::Booster1PumpCurrent, value); }
void TalvexFS20AlphaView::setBooster2PumpCurrent(double value) { status->setMeasurement(Row::Booster2PumpCurrent, value); }
void TalvexFS20AlphaView::setAmplifierOutputPower(double value) { status->setMeasurement(Row::AmplifierOutputPower, value); }
void TalvexFS20AlphaView::setSystemOutputPower(double value) { status->setMeasurement(Row::SystemOutputPower, value); }
void TalvexFS20AlphaView::setPeakOutputPower(double value) { status->setMeasurement(Row::PeakOutputPower, value); }
void TalvexFS20AlphaView::setPump1Temperature(double value) { status->setMeasurement(Row::Pump1Temperature, value); }
void TalvexFS20AlphaView::setPump2Temperature(double value) { status->setMeasurement(Row::Pump2Temperature, value); }
void TalvexFS20AlphaView::setModulatorTemperature(double value) { status->setMeasurement(Row::ModulatorTemperature, value); }
void TalvexFS20AlphaView::setCageHumidity(double value) { status->setMeasurement(Row::CageHumidity, value); }
void TalvexFS20AlphaView::setHousingHumidity(double value) { status->setMeasurement(Row::HousingHumidity, value); }

// ---- Settings pages ---------------------------------------------------------------------------

void TalvexFS20AlphaView::setUserAreaText(QString text) { userTextEdit->setText(text); }
// The int is passed on unchanged, so any non-zero value reaches the watchdog page as given.
void TalvexFS20AlphaView::setWatchdog(int on) { watchdogPage->setWatchdog(on); }
void TalvexFS20AlphaView::setWatchdogTimeout(int seconds) { watchdogPage->setWatchdogTimeout(seconds); }
void TalvexFS20AlphaView::setDate(uchar day, uchar month, uchar year) { clockPage->setDate(day, month, year); }
void TalvexFS20AlphaView::setTime(uchar hour, uchar minute, uchar second) { clockPage->setTime(hour, minute, second); }

// The DHCP state is forwarded as is to the Ethernet page.
void TalvexFS20AlphaView::setEthernetIPAssignment(TalvexFS20AlphaView::DHCPState state)
{
    ethernetPage->setIPAssignment(state);
}

void TalvexFS20AlphaView::setEthernetHostname(QString name) { ethernetPage->setHostname(name); }
// b must point to at least four bytes, read in order b[0] to b[3]; nothing checks the length. The
// subnet and gateway setters below have the same precondition.
void TalvexFS20AlphaView::setEthernetSystemIp(uchar* b) { ethernetPage->setSystemIp(b[0], b[1], b[2], b[3]); }
void TalvexFS20AlphaView::setEthernetSystemPort(ushort port) { ethernetPage->setSystemPort(port); }
void TalvexFS20AlphaView::setEthernetSubnetIp(uchar* b) { ethernetPage->setSubnetIp(b[0], b[1], b[2], b[3]); }
void TalvexFS20AlphaView::setEthernetGatewayIp(uchar* b) { ethernetPage->setGatewayIp(b[0], b[1], b[2], b[3]); }

void TalvexFS20AlphaView::setEthernetMacAddress(uchar* b)
{
    // Here b must hold six bytes, b[0] to b[5].
    ethernetPage->setMacAddress(b[0], b[1], b[2], b[3], b[4], b[5]);
}

void TalvexFS20AlphaView::setEthernetSettingsReadOnly(bool readOnly) { ethernetPage->setSettingsReadOnly(readOnly); }

// ---- View options -----------------------------------------------------------------------------

void TalvexFS20AlphaView::setSystemInfoView(bool view)
{
    // The widget is shown or hidden first; the checkbox is then updated with its signals blocked
    // until the end of the function, so this programmatic change is not reported back as a user
    // action.
    status->systemInfo->setVisible(view);
    const QSignalBlocker quiet(systemInfoCheckBox);
    systemInfoCheckBox->setChecked(view);
}

void TalvexFS20AlphaView::showMeasurement(int row, bool view)
{
    // row is used directly as an index into measurementCheckBox with no bounds check, so it must
    // be a valid MeasurementRow value; the checkbox is synchronised under a signal blocker as in
    // setSystemInfoView.
    status->setMeasurementShown(row, view);
    const QSignalBlocker quiet(measurementCheckBox[row]);
    measurementCheckBox[row]->setChecked(view);
}

// Each view setter only maps its measurement to the row index for showMeasurement.
void TalvexFS20AlphaView::setBooster1PumpCurrentView(bool view) { showMeasurement(Row::Booster1PumpCurrent, view); }
void TalvexFS20AlphaView::setBooster2PumpCurrentView(bool view) { showMeasurement(Row::Booster2PumpCurrent, view); }
void TalvexFS20AlphaView::setSystemOutputPowerView(bool view) { showMeasurement(Row::SystemOutputPower, view); }
void TalvexFS20AlphaView::setPeakOutputPowerView(bool view) { showMeasurement(Row::PeakOutputPower, view); }
void TalvexFS20AlphaView::setPump1TemperatureView(bool view) { showMeasurement(Row::Pump1Temperature, view); }
void TalvexFS20AlphaView::setPump2TemperatureView(bool view) { showMeasurement(Row::Pump2Temperature, view); }
// These four rows have no reading to show: they stay hidden whatever is asked.
void TalvexFS20AlphaView::setAmplifierOutputPowerView(bool) { showMeasurement(Row::AmplifierOutputPower, false); }
void TalvexFS20AlphaView::setModulatorTemperatureView(bool) { showMeasurement(Row::ModulatorTemperature, false); }
void TalvexFS20AlphaView::setCageHumidityView(bool) { showMeasurement(Row::CageHumidity, false); }
void TalvexFS20AlphaView::setHousingHumidityView(bool) { showMeasurement(Row::HousingHumidity, false); }

// ---- Relays -----------------------------------------------------------------------------------

void TalvexFS20AlphaView::newWatchdogTimeoutValue(double seconds)
{
    // timeout stays 0 and nothing is emitted when timeoutFromNumber rejects the number, so only
    // accepted timeouts reach the signal.
    int timeout = 0;
    if (LaserWatchdogPage::timeoutFromNumber(seconds, &timeout))
        emit watchdogTimeoutChanged(timeout);
}

void TalvexFS20AlphaView::newIPAssignmentType(int index)
{
    // Index 0 means Static and every other index means DHCP, so an index of 2 also reports DHCP.
    emit ethernetSystemIPAssignmentChanged(index != 0 ? DHCP : Static);
}

void TalvexFS20AlphaView::newHostnameValue(QString name) { emit ethernetSystemHostnameChanged(name); }

void TalvexFS20AlphaView::newSystemPortValue(double port)
{
    // Conversion of the double and emission of the signal are left to EthernetRelays, which is
    // given the signal as a member pointer.
    EthernetRelays::port(this, &TalvexFS20AlphaView::ethernetSystemPortChanged, port);
}

void TalvexFS20AlphaView::autoCalibrationButtonClicked(bool)
{
    // The checked state is ignored; every click is reported the same way.
    emit pulseStretcherAutoCalibrationButtonClicked();
}

void TalvexFS20AlphaView::safeModeShowResetPopup()
{
    // A modal box on the stack: exec blocks until the user closes it, and the message goes through
    // tr for translation.
    QMessageBox box;
    box.setText(tr("Power cycle or emission on to complete reset operation."));
    box.exec();
}

void TalvexFS20AlphaView::newSystemIpValue(QString text)
{
    // Parsing of the address text and emission are left to EthernetRelays; the subnet and gateway
    // relays below differ only in the signal they pass.
    EthernetRelays::address(this, &TalvexFS20AlphaView::ethernetSystemIpChanged, text);
}

void TalvexFS20AlphaView::newSubnetIpValue(QString text)
{
    EthernetRelays::address(this, &TalvexFS20AlphaView::ethernetSubnetIpChanged, text);
}

void TalvexFS20AlphaView::newGatewayIpValue(QString text)
{
    EthernetRelays::address(this, &TalvexFS20AlphaView::ethernetGatewayIpChanged, text);
}
