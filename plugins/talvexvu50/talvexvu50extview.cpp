// The extension's control panel: built once the device has settled, then the extension and
// the view meet only through the typed connections made here.
#include "talvexvu50ext.h"

#include "devicehandlerdata.h"
#include "ethernetblock.h"
#include "guiwidget.h"
#include "maincontrolpanel.h"
#include "nimsyncword.h"
#include "remotecontrol.h"
#include "talvexvu50extsynchronizer.h"
#include "talvexvu50view.h"

#include <QLayout>

namespace {

// A typed connection whose slot takes exactly the signal's parameters; picks the matching one
// of an overloaded slot.
template<typename... Args>
void connectExact(TalvexVU50Ext* ext, void (TalvexVU50Ext::*signal)(Args...), TalvexVU50View* view,
                  void (TalvexVU50View::*slot)(Args...))
{
    // Args is deduced from the signal pointer and must equal the slot's parameter list. The
    // compiler therefore picks the slot overload taking exactly those types, and a slot whose
    // parameters differ in any way fails to compile instead of connecting loosely.
    QObject::connect(ext, signal, view, slot);
}

} // namespace

// Evaluates nimDelayFromCode for every code from 0 to 1023, so position i in the list holds the
// delay for code i.
QList<double> TalvexVU50Ext::nimDelaySteps() const
{
    QList<double> steps;
    steps.reserve(1024);
    for (unsigned code = 0; code < 1024; ++code)
        steps.append(nimDelayFromCode(code));
    return steps;
}

QList<double> TalvexVU50Ext::syncDelaySteps()
{
    // The sync steps come from NimSyncWord alone; this extension adds nothing to them.
    return NimSyncWord::syncDelaySteps();
}

void TalvexVU50Ext::createView()
{
    // Returns at once when a main control already exists, leaving everything below unbuilt.
    if (extMainControl)
        return;
    GUIWidget* container = newViewContainer();
    // Without a container no view is made, and the control panel, if there is one, is told to show
    // nothing.
    if (!container) {
        if (extControlPanel)
            extControlPanel->showMainControl(nullptr, false);
        return;
    }

    // qobject_cast yields null when extRemoteControl() is not a RemoteControl.
    auto* remote = qobject_cast<RemoteControl*>(extRemoteControl());
    // The remote control must be a RemoteControl; Q_ASSERT_X checks this only in debug builds.
    Q_ASSERT_X(remote, "TalvexVU50Ext::createView", "remoteControl");
    // The view is created without a parent; adding it to the container's layout reparents it to
    // the container.
    auto* view = new TalvexVU50View(nullptr);
    view->setRemoteControlWidget(remote);
    container->layout()->addWidget(view);
    m_view = view;

    // Initial deltas and fixed ranges go to the view by direct calls, before any connection
    // exists, so they do not depend on the extension emitting them.
    view->setTPSR_D2_DeltaValue(stretcherDelta[AxisD2]);
    view->setTPSR_D3_DeltaValue(stretcherDelta[AxisD3]);
    view->setTPSR_D4_DeltaValue(stretcherDelta[AxisD4]);
    view->setTPSR_D5_DeltaValue(stretcherDelta[AxisD5]);
    view->setTPSR_WL_DeltaValue(stretcherDelta[AxisWL]);
    view->setNimDelayRange1(0, 9200);
    view->setNimDelayRange2(0, 9200);
    // The step list has 1024 entries, one per code, and is built afresh on each call to
    // nimDelaySteps.
    view->setNimDelaySteps(nimDelaySteps());
    view->setSyncDelayRange(0, 63750);
    view->setSyncDelaySteps(syncDelaySteps());

    // This call must run before the emit below, because setEthernetSettingsReadOnly reaches the
    // view only through the connection made in connectViewSlots.
    connectViewSlots(view);
    connectViewSignals(view);
    // The network module's settings are written over a serial port only; over the network its
    // fields only show them.
    emit setEthernetSettingsReadOnly(!EthernetBlock::writesAllowedOver(extKVController));

    const QString identifier = extensionIdentifier();
    auto* synchronizer = obtainSynchronizer<TalvexVU50ExtSynchronizer>(
        handlerData, identifier, [] { return new TalvexVU50ExtSynchronizer(nullptr); });
    if (synchronizer) {
        connectSynchronizer(view, synchronizer);
        // Called only after connectSynchronizer, so whatever applySettings emits reaches this
        // view's setters.
        synchronizer->applySettings();
    }

    // Made last, so enableMainControlWidget runs on readiness changes only after the view and all
    // its connections are in place.
    connect(this, &DHExtension::sigExtReadyChanged, this, &TalvexVU50Ext::enableMainControlWidget);
}

void TalvexVU50Ext::connectViewSlots(TalvexVU50View* view)
{
// Both macros connect an extension signal through connectExact, so each name is checked at compile
// time. The first macro uses the same name on both sides; the second names a view slot that is
// called something else.
#define VU50_TO_VIEW(name) connectExact(this, &TalvexVU50Ext::name, view, &TalvexVU50View::name)
#define VU50_TO_VIEW_SLOT(name, slot) connectExact(this, &TalvexVU50Ext::name, view, &TalvexVU50View::slot)
    VU50_TO_VIEW(setEmission);
    VU50_TO_VIEW(setControlMode);
    VU50_TO_VIEW(setTriggerMode);
    VU50_TO_VIEW(setBurstMode);
    VU50_TO_VIEW(setGateState);
    VU50_TO_VIEW(setPowerPercent);
    VU50_TO_VIEW(setPowerRangePercent);
    VU50_TO_VIEW(setOutPwrLevelPercent);
    VU50_TO_VIEW(setOutPwrLevelRangePercent);
    VU50_TO_VIEW(setSeedFrequency);
    VU50_TO_VIEW(setRepRate);
    VU50_TO_VIEW(setRepRateRange);
    VU50_TO_VIEW(setPulsesPerTrigger);
    VU50_TO_VIEW(setPulsesPerTriggerRange);
    VU50_TO_VIEW(setPulsesPerBurst);
    VU50_TO_VIEW(setPulsesPerBurstRange);
    VU50_TO_VIEW(setPulsePickerAOM1RepRateHz);
    VU50_TO_VIEW(setBoosterStage2PwrLevel);
    VU50_TO_VIEW(setTPSR_D2_SetPointValue);
    VU50_TO_VIEW(setTPSR_D3_SetPointValue);
    VU50_TO_VIEW(setTPSR_D4_SetPointValue);
    VU50_TO_VIEW(setTPSR_D5_SetPointValue);
    VU50_TO_VIEW(setTPSR_WL_SetPointValue);
    VU50_TO_VIEW(setTPSR_D2_DeltaValue);
    VU50_TO_VIEW(setTPSR_D3_DeltaValue);
    VU50_TO_VIEW(setTPSR_D4_DeltaValue);
    VU50_TO_VIEW(setTPSR_D5_DeltaValue);
    VU50_TO_VIEW(setTPSR_WL_DeltaValue);
    VU50_TO_VIEW(setTPSR_D2_CurrentValue);
    VU50_TO_VIEW(setTPSR_D3_CurrentValue);
    VU50_TO_VIEW(setTPSR_D4_CurrentValue);
    VU50_TO_VIEW(setTPSR_D5_CurrentValue);
    VU50_TO_VIEW(setNimDelay1);
    VU50_TO_VIEW(setNimDelayRange1);
    VU50_TO_VIEW(setNimDelay2);
    VU50_TO_VIEW(setNimDelayRange2);
    VU50_TO_VIEW(setNimDelaySteps);
    VU50_TO_VIEW(setSyncDelay);
    VU50_TO_VIEW(setSyncDelayRange);
    VU50_TO_VIEW(setSyncDelaySteps);
    VU50_TO_VIEW(setInterlockIndicator);
    VU50_TO_VIEW(setInterlockResetButtonVisible);
    VU50_TO_VIEW(setStatusIndicator);
    VU50_TO_VIEW(setStatusText);
    VU50_TO_VIEW(setResetStatusButtonVisible);
    VU50_TO_VIEW(setBoosterSafeMode);
    VU50_TO_VIEW(setTPSR_D5_Supported);
    VU50_TO_VIEW(setPulseStretcherReadyIndicator);
    VU50_TO_VIEW(setPulseStretcherErrorIndicator);
    VU50_TO_VIEW(setPulseStretcherText);
    VU50_TO_VIEW(setPulseStretcherResetButtonVisible);
    VU50_TO_VIEW(setPulseStretcherInvalidProfileResetButtonVisible);
    VU50_TO_VIEW(setPulseStretcherSetpointUnreachableResetButtonVisible);
    VU50_TO_VIEW(setBurstModeVisible);
    VU50_TO_VIEW(setTPSR_AutoCalibrationIndicator);
    VU50_TO_VIEW(setTPSR_AutoCalibrationButtonVisible);
    VU50_TO_VIEW(setTPSR_PeakHoldIndicator);
    VU50_TO_VIEW(setTPSR_PeakHoldButtonVisible);
    // setSerialNumber is declared on DeviceExtensionBase, so its member pointer has the base class
    // type. connectExact takes only TalvexVU50Ext members and cannot deduce it, so a plain connect
    // is used instead.
    connect(this, &DeviceExtensionBase::setSerialNumber, view, &TalvexVU50View::setSerialNumber);
    VU50_TO_VIEW(setUserAreaText);
    VU50_TO_VIEW(setWatchdog);
    VU50_TO_VIEW(setWatchdogTimeout);
    VU50_TO_VIEW(setDate);
    VU50_TO_VIEW(setTime);
    VU50_TO_VIEW(setBooster1PumpCurrent);
    VU50_TO_VIEW(setBooster2PumpCurrent);
    VU50_TO_VIEW(setAmplifierOutputPower);
    VU50_TO_VIEW(setPeakOutputPower);
    VU50_TO_VIEW(setPump1Temperature);
    VU50_TO_VIEW(setPump2Temperature);
    VU50_TO_VIEW(setModulatorTemperature);
    VU50_TO_VIEW(setCageHumidity);
    VU50_TO_VIEW(setHousingHumidity);
    VU50_TO_VIEW(setEthernetIPAssignment);
    VU50_TO_VIEW(setEthernetHostname);
    VU50_TO_VIEW(setEthernetSystemIp);
    VU50_TO_VIEW(setEthernetSystemPort);
    VU50_TO_VIEW(setEthernetSubnetIp);
    VU50_TO_VIEW(setEthernetGatewayIp);
    VU50_TO_VIEW(setEthernetMacAddress);
    VU50_TO_VIEW(setEthernetSettingsReadOnly);

    // These extension signals feed view slots of another name, mostly signalX to slotX.
    VU50_TO_VIEW_SLOT(signalSetServiceUnlocked, slotSetServiceUnlocked);
    VU50_TO_VIEW_SLOT(signalSetTPSRControlsEnabled, slotSetTPSRControlsEnabled);
    VU50_TO_VIEW_SLOT(signalSetTPSRCoefficientsDescriptor, slotSetTPSRCoefficientsDescriptor);
    VU50_TO_VIEW_SLOT(signalSetPeakOutputPowerMerit, slotSetPeakOutputPowerMerit);
    VU50_TO_VIEW_SLOT(signalPeakOutputPowerMeritAvailable, slotPeakOutputPowerMeritAvailable);
    VU50_TO_VIEW_SLOT(signalHarmonicsModulePresent, slotHarmonicsModulePresent);
    VU50_TO_VIEW_SLOT(signalSetHarmonicsWavelength, slotSetHarmonicsWavelength);
    VU50_TO_VIEW_SLOT(signalSetWavelengthsSupported, slotSetWavelengthsSupported);
    VU50_TO_VIEW_SLOT(signalSetOutputPower, slotSetOutputPower);
    VU50_TO_VIEW_SLOT(signalSetHumidityStatusIndicator, slotSetHumidityStatusIndicator);
    // signalSetOvenCount drives slotSetOvenCount, which shows or hides the oven rows and the
    // crystal spot controls by count.
    VU50_TO_VIEW_SLOT(signalSetOvenCount, slotSetOvenCount);
    VU50_TO_VIEW_SLOT(signalSetOvenStatusIndicator, slotSetOvenStatusIndicator);
    VU50_TO_VIEW_SLOT(signalSetOvenMode, slotSetOvenMode);
    VU50_TO_VIEW_SLOT(signalSetOvenTempActual, slotSetOvenTempActual);
    VU50_TO_VIEW_SLOT(signalSetOvenTempSetpoint, slotSetOvenTempSetpoint);
    VU50_TO_VIEW_SLOT(signalSetOvenTempSetpointRange, slotSetOvenTempSetpointRange);
    VU50_TO_VIEW_SLOT(signalSetCrystalPositionVisibilityAndRange, slotSetCrystalPositionVisibilityAndRange);
    VU50_TO_VIEW_SLOT(signalSetCrystalInformation, slotSetCrystalInformation);
    VU50_TO_VIEW_SLOT(signalSetCrystalMovingStatus, slotSetCrystalMovingStatus);
    VU50_TO_VIEW_SLOT(signalHarmonicsSetShutterType, slotHarmonicsSetShutterType);
    VU50_TO_VIEW_SLOT(signalSeedShiiftSESAMSpotStateChange, slotSeedShiiftSESAMSpotStateChange);

    VU50_TO_VIEW_SLOT(setFirmwareVersion, slotSetFirmwareVersion);
    // The shutter position from the extension lands in slotHarmonicsSetShutterPosition, which
    // stores it and updates the shutter label.
    VU50_TO_VIEW_SLOT(signalSetShutterPosition, slotHarmonicsSetShutterPosition);
    // The extension sends a double but the view slot takes an int. int() truncates toward zero, so
    // 45.8 shows as 45%. Using view as the context object drops the connection when the view is
    // destroyed.
    connect(this, &TalvexVU50Ext::signalSetHumidityMonitor, view,
            [view](double value) { view->slotSetHumidityMonitor(int(value)); });
#undef VU50_TO_VIEW
#undef VU50_TO_VIEW_SLOT
}

void TalvexVU50Ext::connectViewSignals(TalvexVU50View* view)
{
// Connects each view signal to the extension member of the same name, which may be a slot or a
// signal that is re-emitted.
#define VU50_FROM_VIEW(name) connect(view, &TalvexVU50View::name, this, &TalvexVU50Ext::name)
    VU50_FROM_VIEW(signalOvenModeChanged);
    VU50_FROM_VIEW(signalOvenTempSetpointChanged);
    VU50_FROM_VIEW(controlModeChanged);
    VU50_FROM_VIEW(triggerModeChanged);
    VU50_FROM_VIEW(burstModeChanged);
    VU50_FROM_VIEW(gateStateChanged);
    VU50_FROM_VIEW(powerPercentChanged);
    VU50_FROM_VIEW(outPwrPercentChanged);
    VU50_FROM_VIEW(repRateChanged);
    VU50_FROM_VIEW(pulsesPerTriggerChanged);
    VU50_FROM_VIEW(subPulsesPerBurstChanged);
    VU50_FROM_VIEW(stretcher_D2_ValueChanged);
    VU50_FROM_VIEW(stretcher_D2_DeltaChanged);
    VU50_FROM_VIEW(stretcher_D2_AddClicked);
    VU50_FROM_VIEW(stretcher_D2_SubClicked);
    VU50_FROM_VIEW(stretcher_D3_ValueChanged);
    VU50_FROM_VIEW(stretcher_D3_DeltaChanged);
    VU50_FROM_VIEW(stretcher_D3_AddClicked);
    VU50_FROM_VIEW(stretcher_D3_SubClicked);
    VU50_FROM_VIEW(stretcher_D4_ValueChanged);
    VU50_FROM_VIEW(stretcher_D4_DeltaChanged);
    VU50_FROM_VIEW(stretcher_D4_AddClicked);
    VU50_FROM_VIEW(stretcher_D4_SubClicked);
    VU50_FROM_VIEW(stretcher_D5_ValueChanged);
    VU50_FROM_VIEW(stretcher_D5_DeltaChanged);
    VU50_FROM_VIEW(stretcher_D5_AddClicked);
    VU50_FROM_VIEW(stretcher_D5_SubClicked);
    VU50_FROM_VIEW(stretcher_WL_ValueChanged);
    VU50_FROM_VIEW(stretcher_WL_DeltaChanged);
    VU50_FROM_VIEW(stretcher_WL_AddClicked);
    VU50_FROM_VIEW(stretcher_WL_SubClicked);
    VU50_FROM_VIEW(setAllValuesClicked);
    VU50_FROM_VIEW(recallFactorySettings);
    VU50_FROM_VIEW(saveFactorySettings);
    VU50_FROM_VIEW(recallUserSettings);
    VU50_FROM_VIEW(saveUserSettings);
    VU50_FROM_VIEW(saveStartupClicked);
    VU50_FROM_VIEW(pulseStretcherResetClicked);
    VU50_FROM_VIEW(pulseStretcherInvalidProfileResetClicked);
    VU50_FROM_VIEW(pulseStretcherSetpointUnreachableResetClicked);
    VU50_FROM_VIEW(pulseStretcherAutoCalibrationButtonClicked);
    VU50_FROM_VIEW(pulseStretcherPeakHoldButtonClicked);
    VU50_FROM_VIEW(nimDelay1Changed);
    VU50_FROM_VIEW(nimDelay2Changed);
    VU50_FROM_VIEW(syncDelayChanged);
    VU50_FROM_VIEW(interlockResetClicked);
    VU50_FROM_VIEW(userAreaChanged);
    VU50_FROM_VIEW(watchdogChanged);
    VU50_FROM_VIEW(watchdogTimeoutChanged);
    VU50_FROM_VIEW(ethernetSystemIPAssignmentChanged);
    VU50_FROM_VIEW(ethernetSystemHostnameChanged);
    VU50_FROM_VIEW(ethernetSystemIpChanged);
    VU50_FROM_VIEW(ethernetSystemPortChanged);
    VU50_FROM_VIEW(ethernetSubnetIpChanged);
    VU50_FROM_VIEW(ethernetGatewayIpChanged);
    VU50_FROM_VIEW(clockButtonClicked);
    VU50_FROM_VIEW(resetStatusClicked);
#undef VU50_FROM_VIEW

    // The remaining connections join members whose names differ between the view and the
    // extension.
    connect(view, &TalvexVU50View::setEmissionState, this, &TalvexVU50Ext::changeEmission);
    connect(view, &TalvexVU50View::signalClearErrorCode, this, &TalvexVU50Ext::slotClearErrorCode);
    // serviceLockSignal and serviceUnlockSignal are DiagnosticsTableSignal members of the view, so
    // their own signal is connected rather than one on the view itself.
    connect(&view->serviceLockSignal, &DiagnosticsTableSignal::signal, this, &TalvexVU50Ext::slotServiceLock);
    connect(&view->serviceUnlockSignal, &DiagnosticsTableSignal::signal, this, &TalvexVU50Ext::slotServiceUnlock);
    connect(view, &TalvexVU50View::signalSeedStarShiftSESAMSpot, this, &TalvexVU50Ext::slotStartSeedShiftSESAMSpot);
    // This is a signal-to-signal connection: the extension re-emits the view's wavelength choice
    // unchanged.
    connect(view, &TalvexVU50View::signalWavelengthChanged, this, &TalvexVU50Ext::signalNewHarmonicsWavelength);
    // The spot arrives as a uchar and leaves as a double, so spot 3 is re-emitted as 3.0. Passing
    // this as the context ends the connection along with the extension.
    connect(view, &TalvexVU50View::signalNewCrystalSpotSelected, this,
            [this](uchar spot) { emit signalNewCrystalSpotSelected(double(spot)); });
    connect(view, &TalvexVU50View::signalSetupDiagnostics, this, &TalvexVU50Ext::slotSetupDiagnostics);
}

void TalvexVU50Ext::connectSynchronizer(TalvexVU50View* view, TalvexVU50ExtSynchronizer* synchronizer)
{
    using View = TalvexVU50View;
    using Sync = TalvexVU50ExtSynchronizer;
    // The control page is connected through the MainView base signal and the base synchronizer
    // slot, outside the flag pairs below.
    connect(view, &MainView::controlPageChanged, synchronizer, &Sync::setControlPage);
// Each use makes a two-way pair. The view's change signal stores the value in the synchronizer,
// and the synchronizer's signal drives the view's setter. A toggle in one view is therefore stored
// and sent back out to every view wired this way.
#define VU50_SYNC(viewChanged, syncSlot, syncSignal, viewSetter)                                                     \
    connect(view, &View::viewChanged, synchronizer, &Sync::syncSlot);                                               \
    connect(synchronizer, &Sync::syncSignal, view, &View::viewSetter)
    // The first five pairs and the Amp4 slider pair use differently named members on each side.
    // The rest share one name across all four positions.
    VU50_SYNC(signalShowWavelengthOffsetChanged, slotShowWavelengthOffsetChanged, signalSetShowWavelengthOffsetView,
              slotSetShowWavelengthOffsetView);
    VU50_SYNC(signalShowDispersionGraphChanged, slotShowDispersionGraphChanged, signalSetShowDispersionGraphView,
              slotSetShowDispersionGraphView);
    VU50_SYNC(signalShowPeakOutputPowerMonitorGraphChanged, slotShowPeakOutputPowerMonitorGraphChanged,
              signalSetShowPeakOutputPowerMonitorGraphView, slotSetShowPeakOutputPowerMonitorGraphView);
    VU50_SYNC(signalShowPeakOutputPowerMeritGraphChanged, slotShowPeakOutputPowerMeritGraphChanged,
              signalSetShowPeakOutputPowerMeritGraphView, slotSetShowPeakOutputPowerMeritGraphView);
    VU50_SYNC(signalShowOutputPowerGraphChanged, slotShowOutputPowerGraphChanged, signalSetShowOutputPowerGraphView,
              slotSetShowOutputPowerGraphView);
    VU50_SYNC(systemInfoViewChanged, systemInfoViewChanged, setSystemInfoView, setSystemInfoView);
    VU50_SYNC(booster1PumpCurrentViewChanged, booster1PumpCurrentViewChanged, setBooster1PumpCurrentView,
              setBooster1PumpCurrentView);
    VU50_SYNC(booster2PumpCurrentViewChanged, booster2PumpCurrentViewChanged, setBooster2PumpCurrentView,
              setBooster2PumpCurrentView);
    VU50_SYNC(amplifierOutputPowerViewChanged, amplifierOutputPowerViewChanged, setAmplifierOutputPowerView,
              setAmplifierOutputPowerView);
    VU50_SYNC(systemOutputPowerViewChanged, systemOutputPowerViewChanged, setSystemOutputPowerView,
              setSystemOutputPowerView);
    VU50_SYNC(peakOutputPowerViewChanged, peakOutputPowerViewChanged, setPeakOutputPowerView, setPeakOutputPowerView);
    VU50_SYNC(pump1TemperatureViewChanged, pump1TemperatureViewChanged, setPump1TemperatureView,
              setPump1TemperatureView);
    VU50_SYNC(pump2TemperatureViewChanged, pump2TemperatureViewChanged, setPump2TemperatureView,
              setPump2TemperatureView);
    VU50_SYNC(signalAmp4DriveCurrentSliderViewChanged, slotAmp4DriveCurrentSliderViewChanged,
              signalSetAmp4DriveCurrentSliderView, slotSetAmp4DriveCurrentSliderView);
    VU50_SYNC(modulatorTemperatureViewChanged, modulatorTemperatureViewChanged, setModulatorTemperatureView,
              setModulatorTemperatureView);
    VU50_SYNC(cageHumidityViewChanged, cageHumidityViewChanged, setCageHumidityView, setCageHumidityView);
    // Tracing one toggle: hiding the cage humidity view emits cageHumidityViewChanged(false), and
    // the synchronizer stores it through storeOption(CageHumidityView, false). setCageHumidityView
    // is the synchronizer signal connected back to each view's setter.
    VU50_SYNC(housingHumidityViewChanged, housingHumidityViewChanged, setHousingHumidityView, setHousingHumidityView);
#undef VU50_SYNC
}
