// The status column of the VU-50 panel: the stretcher lasers' column (interlock, status and
// pulse-stretcher lamps with their RESET buttons, system information, the measurements) with the
// firmware note and the service lock of this laser.
#include "talvexvu50view.h"

#include "button.h"
#include "lineedit.h"
#include "pagewidgets.h"
#include "stretcherlaserstatus.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using Row = StretcherLaserStatus::MeasurementRow;

} // namespace

void TalvexVU50View::createStatusPanel()
{
    // Rows named by their place; the peak row's value and caption by name too.
    QList<StretcherLaserStatus::Measurement> rows = StretcherLaserStatus::standardRows(
        {tr("Amp 3 diode current:"), tr("Amp 4 diode current:"), tr("Amplifier output power:"),
         tr("System output power:"), tr("Peak output power:"), tr("Amp 3 diode temperature:"),
         tr("Amp 4 diode temperature:"), tr("Modulator temperature:"), tr("Cage humidity:"), tr("Housing humidity:")},
        QString());
    // Each row's object name comes from its place in the list, so the first row is
    // "measurementRow0" and the tenth is "measurementRow9", and reordering the captions renames
    // the rows.
    for (int row = 0; row < rows.size(); ++row)
        rows[row].rowName = QStringLiteral("measurementRow%1").arg(row);
    // The peak row's value label gets a fixed name of its own because setPeakOutputPower and
    // slotSetPeakOutputPowerMerit write to it directly instead of through setMeasurement.
    rows[Row::PeakOutputPower].valueName = QStringLiteral("peakOutputPowerLabel");
    // The row descriptions must be complete before this point, since the status column is built
    // from them here; the caption is only renamed after it has been created.
    m_status = new StretcherLaserStatus(rows, this);
    m_status->measurementCaption(Row::PeakOutputPower)->setObjectName(QStringLiteral("peakOutputPowerCaption"));
    connect(m_status, &StretcherLaserStatus::interlockResetClicked, this, &TalvexVU50View::interlockResetClicked);
    // The status RESET click is wired to two slots, which run in the order they were connected:
    // resetStatusClicked first, then safeModeShowResetPopup.
    connect(m_status, &StretcherLaserStatus::statusResetClicked, this, &TalvexVU50View::resetStatusClicked);
    connect(m_status, &StretcherLaserStatus::statusResetClicked, this, &TalvexVU50View::safeModeShowResetPopup);
    connect(m_status, &StretcherLaserStatus::stretcherResetClicked, this, &TalvexVU50View::pulseStretcherResetClicked);
    // The invalid-profile and setpoint-unreachable OK buttons each reset only their own
    // pulse-stretcher condition.
    connect(m_status, &StretcherLaserStatus::invalidProfileOkClicked, this,
            &TalvexVU50View::pulseStretcherInvalidProfileResetClicked);
    connect(m_status, &StretcherLaserStatus::setpointUnreachableOkClicked, this,
            &TalvexVU50View::pulseStretcherSetpointUnreachableResetClicked);

    // The upgrade note is hidden or shown by slotSetFirmwareVersion; here it is only built, with
    // its two text lines and a margin of 25 on the left, right and bottom.
    m_firmwareUpgradeNote = new QWidget();
    m_firmwareUpgradeNote->setObjectName(QStringLiteral("firmwareUpgradeNote"));
    m_firmwareUpgradeNote->setContentsMargins(0, 0, 0, 0);
    auto* note = new QVBoxLayout(m_firmwareUpgradeNote);
    note->setContentsMargins(25, 0, 25, 25);
    note->addWidget(PageWidgets::typedLabel(tr("Please consider upgrading the mainboard"), "panel-text"));
    note->addWidget(PageWidgets::typedLabel(tr("firmware to version 2 or above"), "panel-text"));

    m_serviceLockButton = new Button(QStringLiteral("In service mode - Lock"));
    m_serviceLockButton->setObjectName(QStringLiteral("serviceLockButton"));
    // The lock button starts hidden and only becomes visible when service mode is reported as
    // unlocked.
    m_serviceLockButton->hide();
    m_serviceLockButton->setSize(Button::Square30);
    m_serviceLockButton->setSize(200, 40);
    m_serviceLockButton->setColor(Button::DarkGrey);
    // A click goes to the serviceLockSignal member's signal slot, not to a signal of the view.
    connect(m_serviceLockButton, &QPushButton::clicked, &serviceLockSignal, &DiagnosticsTableSignal::signal);
    auto* lockBox = new QWidget();
    auto* lock = new QVBoxLayout(lockBox);
    lock->setContentsMargins(25, 0, 25, 25);
    lock->addWidget(m_serviceLockButton);

    // The firmware note and the lock box are handed to the status column in this order, and the
    // column installs itself into statusArea.
    m_status->install(statusArea, {m_firmwareUpgradeNote, lockBox});
}

// The overloads without a blink argument pass false, so a lamp set through them stops blinking.
void TalvexVU50View::setInterlockIndicator(Indicator::Color color, bool blink) { StretcherLaserStatus::showLamp(m_status->interlockIndicator, color, blink); }
void TalvexVU50View::setInterlockIndicator(Indicator::Color color) { setInterlockIndicator(color, false); }
void TalvexVU50View::setInterlockResetButtonVisible(bool visible) { m_status->interlockResetButton->setVisible(visible); }
void TalvexVU50View::setStatusIndicator(Indicator::Color color, bool blink) { StretcherLaserStatus::showLamp(m_status->statusIndicator, color, blink); }
void TalvexVU50View::setStatusIndicator(Indicator::Color color) { setStatusIndicator(color, false); }
void TalvexVU50View::setStatusText(QString text) { m_status->statusText->setText(text); }
void TalvexVU50View::setResetStatusButtonVisible(bool visible) { m_status->statusResetButton->setVisible(visible); }
// The flag is only stored here; nothing on screen changes when it is set.
void TalvexVU50View::setBoosterSafeMode(bool safeMode) { m_boosterSafeMode = safeMode; }

void TalvexVU50View::setPulseStretcherReadyIndicator(Indicator::Color color, bool blink)
{
    StretcherLaserStatus::showLamp(m_status->stretcherReadyIndicator, color, blink);
}

void TalvexVU50View::setPulseStretcherReadyIndicator(Indicator::Color color)
{
    setPulseStretcherReadyIndicator(color, false);
}

void TalvexVU50View::setPulseStretcherErrorIndicator(Indicator::Color color, bool blink)
{
    StretcherLaserStatus::showLamp(m_status->stretcherErrorIndicator, color, blink);
}

void TalvexVU50View::setPulseStretcherErrorIndicator(Indicator::Color color)
{
    setPulseStretcherErrorIndicator(color, false);
}

void TalvexVU50View::setPulseStretcherText(QString text) { m_status->setStretcherText(text); }
void TalvexVU50View::setPulseStretcherResetButtonVisible(bool visible) { m_status->stretcherResetButton->setVisible(visible); }
void TalvexVU50View::setPulseStretcherInvalidProfileResetButtonVisible(bool visible) { m_status->setInvalidProfileShown(visible); }
void TalvexVU50View::setPulseStretcherSetpointUnreachableResetButtonVisible(bool visible) { m_status->setSetpointUnreachableShown(visible); }
void TalvexVU50View::setSerialNumber(QString text) { m_status->serialNumber->setText(text); }
void TalvexVU50View::setUserAreaText(QString text) { m_userTextEdit->setText(text); }

void TalvexVU50View::setBooster1PumpCurrent(double value) { m_status->setMeasurement(Row::Booster1PumpCurrent, value); }
void TalvexVU50View::setBooster2PumpCurrent(double value) { m_status->setMeasurement(Row::Booster2PumpCurrent, value); }
void TalvexVU50View::setAmplifierOutputPower(double value) { m_status->setMeasurement(Row::AmplifierOutputPower, value); }

void TalvexVU50View::setPeakOutputPower(double value)
{
    // The sample is always stored, but it only replaces the label text while merit is unavailable,
    // so the peak row shows one quantity at a time.
    m_peakOutputPowerSample = value;
    if (!m_peakOutputPowerMeritAvailable)
        m_status->measurementValue(Row::PeakOutputPower)->setText(QString::number(value, 'f', 1));
}

void TalvexVU50View::slotPeakOutputPowerMeritAvailable(bool value)
{
    m_peakOutputPowerMeritAvailable = value;
    // The merit record is shown only when merit is available and the graph check box is ticked; if
    // merit becomes unavailable, the record is hidden whatever the box says.
    m_peakMeritRecord.setVisible(value && m_showPeakMeritGraphCheckBox->isChecked());
    // Only the caption changes here; the value label keeps its old text until the next sample of
    // the quantity that is now selected arrives.
    m_status->measurementCaption(Row::PeakOutputPower)
        ->setText(value ? QStringLiteral("Peak output power merit") : QStringLiteral("Peak output power"));
}

void TalvexVU50View::slotSetPeakOutputPowerMerit(double value)
{
    m_peakOutputPowerMeritSample = value;
    // Merit samples are always stored but only written to the label while merit is available,
    // which mirrors setPeakOutputPower.
    if (m_peakOutputPowerMeritAvailable)
        m_status->measurementValue(Row::PeakOutputPower)->setText(QString::number(value, 'f', 1));
}

// The remaining rows go through setMeasurement, which formats the value for the row named by its
// place.
void TalvexVU50View::setPump1Temperature(double value) { m_status->setMeasurement(Row::Pump1Temperature, value); }
void TalvexVU50View::setPump2Temperature(double value) { m_status->setMeasurement(Row::Pump2Temperature, value); }
void TalvexVU50View::setModulatorTemperature(double value) { m_status->setMeasurement(Row::ModulatorTemperature, value); }
void TalvexVU50View::setCageHumidity(double value) { m_status->setMeasurement(Row::CageHumidity, value); }
void TalvexVU50View::setHousingHumidity(double value) { m_status->setMeasurement(Row::HousingHumidity, value); }
