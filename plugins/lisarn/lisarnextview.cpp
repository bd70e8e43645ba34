// The extension's main control: the control view inside a widget that veils it until the
// extension is ready, given what the extension already holds and then wired to the extension in
// both directions. After this the two objects meet only through these connections.

#include "lisarnext.h"

#include "devicedata.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "lisarnview.h"
#include "maincontrolpanel.h"
#include "sequencelistwidget.h"
#include "talvexregistercodec.h"
#include "viewcontainer.h"

#include <QLayout>

namespace {

// Typed connections whose two ends take exactly the same parameters, so that a changed
// signature on either side fails to compile instead of silently not connecting.
template<typename... Args>
void toView(LisarnExt* ext, void (LisarnExt::*signal)(Args...), LisarnView* view, void (LisarnView::*slot)(Args...))
{
    // Uses Qt's default connection type, so when both objects live in one thread the slot runs
    // inside the emit.
    QObject::connect(ext, signal, view, slot);
}

template<typename... Args>
void toExtension(LisarnView* view, void (LisarnView::*signal)(Args...), LisarnExt* ext,
                 void (LisarnExt::*slot)(Args...))
{
    QObject::connect(view, signal, ext, slot);
}


} // namespace

// Used below to seed the NIM delay steps when a laser is attached.
QList<double> LisarnExt::nimDelayStepList() const
{
    return TalvexRegisterCodec::nimDelayList();
}

void LisarnExt::createControlView()
{
    // extMainControl already set means a control exists, so a second call builds nothing.
    if (extMainControl)
        return;

    // qobject_cast gives null both for a missing data item and for one that is not DeviceData, and
    // both cases take the else branch.
    if (qobject_cast<DeviceData*>(extDataItem)) {
        GUIWidget* mainControl = ViewContainer::createPlaced(this);
        QLayout* layout = mainControl->layout();

        auto* view = new LisarnView(m_uniqueId, m_settingsPrefix, m_diagnosticRunner.data(), m_dataHandler.data(),
                                    mainControl);
        // The view receives the extension's remote control widget so it can host it.
        view->setRemoteControlWidget(extRemoteControl());
        // The sequence builder asks its file and overwrite questions like the editor does.
        if (view->sequenceList())
            view->sequenceList()->setPrompts(m_prompts);
        // Adding the view to the layout reparents it to mainControl, which then owns it.
        layout->addWidget(view);

        // The NIM delay range and steps are seeded only when a laser device exists. Example: with
        // a laser, the range runs from 0 to TalvexRegisterCodec::NimDelayMax and the steps come
        // from the codec's list; without one the view only learns that the laser is not visible.
        const bool laserAttached = !m_laserKVDevice.isNull();
        view->slotLaserSetPowerlockView(m_viewPowerlock);
        view->slotLaserSetVisibilityState(laserAttached);
        if (laserAttached) {
            view->slotLaserSetNimDelayRange(0, TalvexRegisterCodec::NimDelayMax);
            view->slotLaserSetNimDelaySteps(nimDelayStepList());
        }
        // From here on the view is seeded from the extension's cached values; later changes to
        // each value reach the view through the matching connection made in connectViewSlots.
        view->setAddress(m_lisarnKVDevice->deviceId());
        view->setSerialNumber(m_moduleSerial);
        view->setFirmwareVersion(m_firmwareText);
        view->setUserAreaText(m_userAreaText);
        view->setSystemInfoView(m_viewSystemInfo);
        view->setScriptInfoView(m_viewScriptInfo);
        view->setFluorophoreOnOffView(m_viewFluorophores);
        // The diagnostics need firmware 105 (0x69) or later.
        view->setDiagnosticPageVisibility(m_firmwareVersion > 104);
        view->setSpectrometerVisibility(m_chartShowSpectrometer);
        view->setFluorophoreVisibilityState(m_chartShowExcitation, m_chartShowEmission, m_chartDynamicEmission);
        view->setFluorophoreList(m_fluorophoreNames);
        view->setFluorophoreImportFolder(m_fluorophoreImportFolder);
        view->setSequenceFoldername(m_sequenceFoldername);
        // Only a count that is set is passed; otherwise the view keeps whatever it had.
        if (m_sequenceCount)
            view->setSequenceCountVariable(*m_sequenceCount);
        view->setChartSaveFilterType(m_chartSaveFilterType);
        view->setChartSaveFoldername(m_chartSaveFoldername);

        // Connected only now, so the values above are not reported back.
        connectViewSlots(view);
        // The read-only flag below is emitted after connectViewSlots, so it reaches the view
        // through the sigLaserSetEthernetSettingsReadOnly connection instead of being set
        // directly.
        connectViewSignals(view);
        // The network module's settings are written over a serial port only; over the network
        // its fields only show them.
        emit sigLaserSetEthernetSettingsReadOnly(!EthernetBlock::writesAllowedOver(extKVController));

        // Runs after both sets of connections, so whatever it emits toward the view arrives.
        updateStatusIndicators();
    } else if (extControlPanel) {
        // Without a view (not a device item) this hides what the pane shows.
        extControlPanel->showMainControl(nullptr, false);
    }
}

// Wires the extension's signals to the view's slots, in groups: status and device info, spectrum
// and ranges; display options and fluorophores; script, sequence and chart saving; then the laser
// settings. Each pair must take identical parameters for toView to compile.
void LisarnExt::connectViewSlots(LisarnView* view)
{
    using E = LisarnExt;
    using V = LisarnView;
    toView(this, &E::setInterlockIndicator, view, &V::setInterlockIndicator);
    toView(this, &E::setStatusIndicator, view, &V::setStatusIndicator);
    toView(this, &E::setStatusText, view, &V::setStatusText);
    toView(this, &E::setFilterMovingIndicator, view, &V::setFilterMovingIndicator);
    toView(this, &E::setSerialNumber, view, &V::setSerialNumber);
    toView(this, &E::setFirmwareVersion, view, &V::setFirmwareVersion);
    toView(this, &E::setUserAreaText, view, &V::setUserAreaText);
    toView(this, &E::setWavelengthBandwidthPower, view, &V::setWavelengthBandwidthPower);
    toView(this, &E::setWavelengthRange, view, &V::setWavelengthRange);
    toView(this, &E::setBandwidthRange, view, &V::setBandwidthRange);
    toView(this, &E::setPowerRange, view, &V::setPowerRange);
    toView(this, &E::setPowerConfig, view, &V::setPowerConfig);
    toView(this, &E::setTotalPower, view, &V::setTotalPower);
    toView(this, &E::setFilterPowerRange, view, &V::setFilterPowerRange);
    toView(this, &E::setSpectrumPowerRange, view, &V::setSpectrumPowerRange);
    toView(this, &E::setSpectrumData, view, &V::setSpectrumData);

    toView(this, &E::setSystemInfoView, view, &V::setSystemInfoView);
    toView(this, &E::setScriptInfoView, view, &V::setScriptInfoView);
    toView(this, &E::setFluorophoreOnOffView, view, &V::setFluorophoreOnOffView);
    toView(this, &E::setDiagnosticPageVisibility, view, &V::setDiagnosticPageVisibility);
    toView(this, &E::setDiagnosticStatus, view, &V::setDiagnosticStatus);
    // The signal and slot names differ here and on the next line, but the parameters still have to
    // match.
    toView(this, &E::setSpectroMeterVisibility, view, &V::setSpectrometerVisibility);
    toView(this, &E::setFluorophoreVisibility, view, &V::setFluorophoreVisibilityState);
    toView(this, &E::setFluorophoreList, view, &V::setFluorophoreList);
    toView(this, &E::setFluorophoreImportFolder, view, &V::setFluorophoreImportFolder);
    // The show, hide and hide-all requests coming from scripts are forwarded to the view's
    // fluorophore display.
    toView(this, &E::sigScriptFluorophoreShow, view, &V::slotScriptFluorophoreShow);
    toView(this, &E::sigScriptFluorophoreHide, view, &V::slotScriptFluorophoreHide);
    toView(this, &E::sigScriptFluorophoreHideAll, view, &V::slotScriptFluorophoreHideAll);

    toView(this, &E::setScriptExecutionStatus, view, &V::setScriptExecutionStatus);
    toView(this, &E::setScriptEditButtonStatus, view, &V::setScriptEditButtonStatus);
    toView(this, &E::setScriptExecButtonStatus, view, &V::setScriptExecButtonStatus);
    toView(this, &E::setSequenceScriptBankId, view, &V::setSequenceScriptBankId);
    toView(this, &E::setSequenceScriptBankStatus, view, &V::setSequenceScriptBankStatus);
    toView(this, &E::setSequenceFoldername, view, &V::setSequenceFoldername);
    toView(this, &E::setSequenceCountVariable, view, &V::setSequenceCountVariable);
    toView(this, &E::setChartSaveFilterType, view, &V::setChartSaveFilterType);
    toView(this, &E::setChartSaveFoldername, view, &V::setChartSaveFoldername);

    // The laser group carries the values that createControlView seeds once, including visibility,
    // NIM delay range and steps, and powerlock view.
    toView(this, &E::sigLaserSetVisibilityState, view, &V::slotLaserSetVisibilityState);
    toView(this, &E::sigLaserSetRepRateSliderVisibility, view, &V::slotLaserSetRepRateSliderVisibility);
    toView(this, &E::sigLaserSetRepetitionRateVisibility, view, &V::slotLaserSetRepetitionRateVisibility);
    toView(this, &E::sigLaserSetOperatingMode, view, &V::slotLaserSetOperatingMode);
    toView(this, &E::sigLaserSetAllowExtFeedback, view, &V::slotLaserSetAllowExtFeedback);
    toView(this, &E::sigLaserSetPower, view, &V::slotLaserSetPower);
    toView(this, &E::sigLaserSetPowerRange, view, &V::slotLaserSetPowerRange);
    toView(this, &E::sigLaserSetRepRate, view, &V::slotLaserSetRepRate);
    toView(this, &E::sigLaserSetRepRateRange, view, &V::slotLaserSetRepRateRange);
    toView(this, &E::sigLaserSetRepRateDivider, view, &V::slotLaserSetRepRateDivider);
    toView(this, &E::sigLaserSetRepRateDividerRange, view, &V::slotLaserSetRepRateDividerRange);
    toView(this, &E::sigLaserSetRepRateDividerSteps, view, &V::slotLaserSetRepRateDividerSteps);
    toView(this, &E::sigLaserSetRepRateSteps, view, &V::slotLaserSetRepRateSteps);
    toView(this, &E::sigLaserSetNimDelay, view, &V::slotLaserSetNimDelay);
    toView(this, &E::sigLaserSetNimDelayRange, view, &V::slotLaserSetNimDelayRange);
    toView(this, &E::sigLaserSetNimDelaySteps, view, &V::slotLaserSetNimDelaySteps);
    toView(this, &E::sigLaserSetInterlockResetButtonVisible, view, &V::slotLaserSetInterlockResetButtonVisible);
    toView(this, &E::sigLaserSetResetButtonVisible, view, &V::slotLaserSetResetButtonVisible);
    toView(this, &E::sigLaserSetPowerlockIndicator, view, &V::slotLaserSetPowerlockIndicator);
    toView(this, &E::sigLaserSetPowerlockFeedback, view, &V::slotLaserSetPowerlockFeedback);
    toView(this, &E::sigLaserSetEthernetIPAssignment, view, &V::slotLaserSetEthernetIPAssignment);
    toView(this, &E::sigLaserSetEthernetHostname, view, &V::slotLaserSetEthernetHostname);
    toView(this, &E::sigLaserSetEthernetSystemIp, view, &V::slotLaserSetEthernetSystemIp);
    toView(this, &E::sigLaserSetEthernetSystemPort, view, &V::slotLaserSetEthernetSystemPort);
    toView(this, &E::sigLaserSetEthernetSubnetIp, view, &V::slotLaserSetEthernetSubnetIp);
    toView(this, &E::sigLaserSetEthernetGatewayIp, view, &V::slotLaserSetEthernetGatewayIp);
    toView(this, &E::sigLaserSetEthernetMacAddress, view, &V::slotLaserSetEthernetMacAddress);
    // Target of the read-only flag emitted at the end of createControlView.
    toView(this, &E::sigLaserSetEthernetSettingsReadOnly, view, &V::slotLaserSetEthernetSettingsReadOnly);
    toView(this, &E::sigLaserSetPowerlockInterval, view, &V::slotLaserSetPowerlockInterval);
    toView(this, &E::sigLaserSetWatchdog, view, &V::slotLaserSetWatchdog);
    toView(this, &E::sigLaserSetWatchdogTimeout, view, &V::slotLaserSetWatchdogTimeout);
    toView(this, &E::sigLaserSetDate, view, &V::slotLaserSetDate);
    toView(this, &E::sigLaserSetTime, view, &V::slotLaserSetTime);
    toView(this, &E::sigLaserSetPowerlockView, view, &V::slotLaserSetPowerlockView);
}

// Wires the view's user actions and edits back to the extension; most of them land in its pri
// slots. These are connected after the view was seeded, so the initial values do not come back
// through them.
void LisarnExt::connectViewSignals(LisarnView* view)
{
    using E = LisarnExt;
    using V = LisarnView;
    // The signal and slot names differ here; the template still requires identical parameters.
    toExtension(view, &V::sigWavelengthBandwidthPowerChanged, this, &E::centerBandwidthPowerChanged);
    toExtension(view, &V::sigPowerConfigChanged, this, &E::powerConfigChanged);
    toExtension(view, &V::sigSystemInfoViewChanged, this, &E::systemInfoViewChanged);
    toExtension(view, &V::sigScriptInfoViewChanged, this, &E::scriptInfoViewChanged);
    toExtension(view, &V::sigFluorophoreOnOffViewChanged, this, &E::fluorophoreOnOffViewChanged);
    toExtension(view, &V::sigUserAreaChanged, this, &E::userAreaChanged);
    toExtension(view, &V::sigSpectrometerVisibilityChanged, this, &E::priSpectrometerVisibilityChanged);
    toExtension(view, &V::sigFluorophoreVisibilityStateChanged, this, &E::fluorophoreVisibilityStateChanged);
    toExtension(view, &V::sigFluorophoreListChanged, this, &E::fluorophoreListChanged);
    toExtension(view, &V::sigFluorophoreImportFolderChanged, this, &E::fluorophoreImportFolderChanged);
    toExtension(view, &V::sigScriptEditButtonClicked, this, &E::priScriptEditButtonClicked);
    toExtension(view, &V::sigScriptExecuteButtonClicked, this, &E::priScriptExecuteButtonClicked);
    toExtension(view, &V::sigScriptInitBank, this, &E::priScriptInitBank);
    // The sequence builder's close-shutter request goes to the extension, which drives the device.
    toExtension(view, &V::sigSequenceCloseShutter, this, &E::priSequenceCloseShutter);
    toExtension(view, &V::sigSequenceScriptBankIdChanged, this, &E::priSequenceScriptBankIdChanged);
    toExtension(view, &V::sigSequenceFoldernameChanged, this, &E::priSequenceFoldernameChanged);
    toExtension(view, &V::sigChartSaveFilterTypeChanged, this, &E::priChartSaveFilterTypeChanged);
    toExtension(view, &V::sigChartSaveFoldernameChanged, this, &E::priChartSaveFoldernameChanged);
    toExtension(view, &V::sigLaserOperatingModeChanged, this, &E::priLaserOperatingModeChanged);
    toExtension(view, &V::sigLaserPowerChanged, this, &E::priLaserPowerChanged);
    toExtension(view, &V::sigLaserRepRateChanged, this, &E::priLaserRepRateChanged);
    toExtension(view, &V::sigLaserRepRateDividerChanged, this, &E::priLaserRepRateDividerChanged);
    toExtension(view, &V::sigLaserNimDelayChanged, this, &E::priLaserNimDelayChanged);
    // Interlock reset, clock and reset are button clicks; the other laser entries report changed
    // values.
    toExtension(view, &V::sigLaserInterlockResetClicked, this, &E::priLaserInterlockResetClicked);
    toExtension(view, &V::sigLaserExternPowerLockIntervalChanged, this, &E::priLaserExternPowerLockIntervalChanged);
    toExtension(view, &V::sigLaserWatchdogChanged, this, &E::priLaserWatchdogChanged);
    toExtension(view, &V::sigLaserWatchdogTimeoutChanged, this, &E::priLaserWatchdogTimeoutChanged);
    toExtension(view, &V::sigLaserClockButtonClicked, this, &E::priLaserClockButtonClicked);
    toExtension(view, &V::sigLaserPowerlockViewChanged, this, &E::priLaserPowerlockViewChanged);
    toExtension(view, &V::sigLaserResetClicked, this, &E::priLaserResetClicked);
    // The Ethernet entries report edits to the network fields; whether they can be edited follows
    // the read-only flag sent to the view.
    toExtension(view, &V::sigLaserEthernetSystemIPAssignmentChanged, this,
                &E::priLaserEthernetSystemIPAssignmentChanged);
    toExtension(view, &V::sigLaserEthernetSystemHostnameChanged, this, &E::priLaserEthernetSystemHostnameChanged);
    toExtension(view, &V::sigLaserEthernetSystemIpChanged, this, &E::priLaserEthernetSystemIpChanged);
    toExtension(view, &V::sigLaserEthernetSystemPortChanged, this, &E::priLaserEthernetSystemPortChanged);
    toExtension(view, &V::sigLaserEthernetSubnetIpChanged, this, &E::priLaserEthernetSubnetIpChanged);
    toExtension(view, &V::sigLaserEthernetGatewayIpChanged, this, &E::priLaserEthernetGatewayIpChanged);
}
