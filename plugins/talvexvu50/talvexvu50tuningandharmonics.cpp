// The slots of the VU-50 panel that feed the pulse tuning and harmonics pages and their
// dialogs. Until those pages hold their widgets, the slots keep only what the rest of the panel
// needs: the harmonics tab follows the module, the diagnostics relays follow what the laser has.
#include "talvexvu50view.h"

#include "indicatorbutton.h"

#include <QVariant>
#include <QTabWidget>

void TalvexVU50View::setTPSR_D5_Supported(bool supported)
{
    d5DiagnosticsVisibility.setVisible(supported);
}

void TalvexVU50View::setTPSR_D2_SetPointValue(double) {}
void TalvexVU50View::setTPSR_D3_SetPointValue(double) {}
void TalvexVU50View::setTPSR_D4_SetPointValue(double) {}
void TalvexVU50View::setTPSR_D5_SetPointValue(double) {}
void TalvexVU50View::setTPSR_WL_SetPointValue(double) {}
void TalvexVU50View::setTPSR_D2_DeltaValue(double) {}
void TalvexVU50View::setTPSR_D3_DeltaValue(double) {}
void TalvexVU50View::setTPSR_D4_DeltaValue(double) {}
void TalvexVU50View::setTPSR_D5_DeltaValue(double) {}
void TalvexVU50View::setTPSR_WL_DeltaValue(double) {}
void TalvexVU50View::setTPSR_D2_CurrentValue(double) {}
void TalvexVU50View::setTPSR_D3_CurrentValue(double) {}
void TalvexVU50View::setTPSR_D4_CurrentValue(double) {}
void TalvexVU50View::setTPSR_D5_CurrentValue(double) {}
void TalvexVU50View::slotSetTPSRControlsEnabled(bool) {}

void TalvexVU50View::slotSetTPSRCoefficientsDescriptor(TPSRCoefficientsDescriptorType, int, QString)
{
    m_coefficientsDescriptorsKnown = true;
}

void TalvexVU50View::setTPSR_AutoCalibrationIndicator(TPSR_AutoCalibrationState) {}
void TalvexVU50View::setTPSR_AutoCalibrationButtonVisible(bool) {}
void TalvexVU50View::setTPSR_PeakHoldIndicator(TPSR_PeakHoldState) {}
void TalvexVU50View::setTPSR_PeakHoldButtonVisible(bool) {}
void TalvexVU50View::slotSetShowWavelengthOffsetView(bool) {}
void TalvexVU50View::slotSetShowDispersionGraphView(bool) {}
void TalvexVU50View::slotSetShowPeakOutputPowerMonitorGraphView(bool) {}
void TalvexVU50View::slotSetShowPeakOutputPowerMeritGraphView(bool) {}
void TalvexVU50View::slotSetShowOutputPowerGraphView(bool) {}

void TalvexVU50View::slotHarmonicsModulePresent(bool present, ushort moduleType)
{
    m_controlTabs->setTabVisible(m_harmonicsTabIndex, present);
    harmonicsDiagnosticsVisibility.setVisible(present);
    secondOvenDiagnosticsVisibility.setVisible(present && moduleType == 0x93);
}

void TalvexVU50View::slotSetWavelengthsSupported(bool, bool, bool, bool, bool) {}
void TalvexVU50View::slotSetHarmonicsWavelength(HarmonicsWavelength) {}
void TalvexVU50View::slotSetOutputPower(double) {}
void TalvexVU50View::slotSetHumidityMonitor(int) {}
void TalvexVU50View::slotSetHumidityStatusIndicator(Indicator::Color, bool) {}
void TalvexVU50View::slotSetOvenCount(int) {}
void TalvexVU50View::slotSetOvenStatusIndicator(Indicator::Color, bool) {}
void TalvexVU50View::slotSetOvenMode(bool) {}
void TalvexVU50View::slotSetOvenTempActual(int, double) {}
void TalvexVU50View::slotSetOvenTempSetpoint(int, double) {}
void TalvexVU50View::slotSetOvenTempSetpointRange(int, double, double) {}
void TalvexVU50View::slotSetCrystalPositionVisibilityAndRange(bool, int, int) {}
void TalvexVU50View::slotSetCrystalInformation(uchar, qulonglong, qulonglong, CrystalSpotRuntimes) {}
void TalvexVU50View::slotSetCrystalMovingStatus(bool) {}
void TalvexVU50View::slotHarmonicsSetShutterType(HarmonicsShutterType) {}
void TalvexVU50View::slotHarmonicsSetShutterPosition(HarmonicsShutterPosition) {}

void TalvexVU50View::slotButtonAlignmentClicked(bool)
{
    // Alignment mode needs its confirmation; without it the panel stays as it is.
    m_alignmentButton->setActive(false);
    updateControlsEnabled();
}

void TalvexVU50View::slotButtonFactoryDefaultClicked() {}
void TalvexVU50View::safeModeShowResetPopup() {}
void TalvexVU50View::autoCalibrationButtonClicked(bool) {}
void TalvexVU50View::peakHoldButtonClicked(bool) {}
void TalvexVU50View::resetPulseTuningChartClicked() {}
void TalvexVU50View::resetHarmonicsChartClicked() {}
void TalvexVU50View::slotAutotuneRecall() {}
void TalvexVU50View::slotSaveFactorySettings(uint) {}
void TalvexVU50View::slotSaveUserSettings(uint) {}
void TalvexVU50View::ovenModeComboChanged(int) {}
void TalvexVU50View::oven1TempSetpointChanged(double) {}
void TalvexVU50View::oven2TempSetpointChanged(double) {}
void TalvexVU50View::crystalSpotChanged(double) {}
void TalvexVU50View::showAllSpotsButtonClicked() {}
void TalvexVU50View::slotEmissionChecker() {}
void TalvexVU50View::slotWavelengthChanged(int) {}
void TalvexVU50View::slotHarmonicsShutterPositionChecker() {}

void TalvexVU50View::slotStoreCurrentPulseStretcherSettingsAsStartupDefault()
{
    emit saveStartupClicked();
}
