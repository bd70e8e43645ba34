// FEYROModuleExt: the view container with its FeyroWendalView, the child-device list, their
// connections and the shared view options.
#include "feyromoduleext.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "deviceselectormodel.h"
#include "devicestreeview.h"
#include "feyromoduleextsynchronizer.h"
#include "feyrowendalview.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "maincontrolpanel.h"

#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>

namespace {

// Extension signal and view slot of the same name, connected by their signatures.
const char* const kToView[][2] = {
    {SIGNAL(updateTinyHeader(QString)), SLOT(updateTinyHeader(QString))},
    {SIGNAL(disablePowerFeatures(bool)), SLOT(disablePowerFeatures(bool))},
    {SIGNAL(disableWavelengthModulationFeatures(bool)), SLOT(disableWavelengthModulationFeatures(bool))},
    {SIGNAL(disableWavelengthPhaseCompensation(bool)), SLOT(disableWavelengthPhaseCompensation(bool))},
    {SIGNAL(disableWavelengthModulationGain(bool)), SLOT(disableWavelengthModulationGain(bool))},
    {SIGNAL(disableWavelengthModulationIntegrating(bool)), SLOT(disableWavelengthModulationIntegrating(bool))},
    {SIGNAL(disableAmplitudeModulationFeatures(bool)), SLOT(disableAmplitudeModulationFeatures(bool))},
    {SIGNAL(setPowerSliderVisible(bool)), SLOT(setPowerSliderVisible(bool))},
    {SIGNAL(disablePowerCurrentModePage(bool)), SLOT(disablePowerCurrentModePage(bool))},
    {SIGNAL(setPowerCurrentMode(int)), SLOT(setPowerCurrentMode(int))},
    {SIGNAL(setWavelengthFeaturesVisible(bool)), SLOT(setWavelengthFeaturesVisible(bool))},
    {SIGNAL(setActualWavelength(double)), SLOT(setActualWavelength(double))},
    {SIGNAL(setReferenceWavelength(double)), SLOT(setReferenceWavelength(double))},
    {SIGNAL(setWavelength(double)), SLOT(setWavelength(double))},
    {SIGNAL(setWavelengthRange(double,double)), SLOT(setWavelengthRange(double,double))},
    {SIGNAL(setWavelengthOffset(double)), SLOT(setWavelengthOffset(double))},
    {SIGNAL(setWavelengthOffsetRange(double,double)), SLOT(setWavelengthOffsetRange(double,double))},
    {SIGNAL(setPumpCurrentVisible(bool)), SLOT(setPumpCurrentVisible(bool))},
    {SIGNAL(setPumpCurrentActual(QString)), SLOT(setPumpCurrentActual(QString))},
    {SIGNAL(setPowerControl_dBm(double)), SLOT(setPowerControl_dBm(double))},
    {SIGNAL(setPowerControl_mW(double)), SLOT(setPowerControl_mW(double))},
    {SIGNAL(setOutputPower_dBm(QString)), SLOT(setOutputPower_dBm(QString))},
    {SIGNAL(setOutputPower_mW(QString)), SLOT(setOutputPower_mW(QString))},
    {SIGNAL(setPowerRange_dBm(double,double,int,QString)), SLOT(setPowerRange_dBm(double,double,int,QString))},
    {SIGNAL(setPowerRange_mW(double,double,int,QString)), SLOT(setPowerRange_mW(double,double,int,QString))},
    {SIGNAL(setInterlock(Indicator::Color,bool)), SLOT(setInterlock(Indicator::Color,bool))},
    {SIGNAL(setResetButtonVisibility(bool)), SLOT(setResetButtonVisibility(bool))},
    {SIGNAL(setStatus(Indicator::Color,bool)), SLOT(setStatus(Indicator::Color,bool))},
    {SIGNAL(setStatusText(QString)), SLOT(setStatusText(QString))},
    {SIGNAL(setSerialNumber(QString,QString)), SLOT(setSerialNumber(QString,QString))},
    {SIGNAL(setFirmwareRevision(QString)), SLOT(setFirmwareRevision(QString))},
    {SIGNAL(setSystemTemperature(QString,double)), SLOT(setSystemTemperature(QString,double))},
    {SIGNAL(setSubSystemTemperature(QString,double)), SLOT(setSubSystemTemperature(QString,double))},
    {SIGNAL(setUserAreaText(QString)), SLOT(setUserAreaText(QString))},
    {SIGNAL(setWatchdog(int)), SLOT(setWatchdog(int))},
    {SIGNAL(setWatchdogTimeout(int)), SLOT(setWatchdogTimeout(int))},
    {SIGNAL(setDate(uchar,uchar,uchar)), SLOT(setDate(uchar,uchar,uchar))},
    {SIGNAL(setTime(uchar,uchar,uchar)), SLOT(setTime(uchar,uchar,uchar))},
    {SIGNAL(setWavelengthModulationSource(int)), SLOT(setWavelengthModulationSource(int))},
    {SIGNAL(setWavelengthModulationSignalType(int)), SLOT(setWavelengthModulationSignalType(int))},
    {SIGNAL(setWavelengthModulationCoupling(int)), SLOT(setWavelengthModulationCoupling(int))},
    {SIGNAL(setWavelengthModulationRange(int)), SLOT(setWavelengthModulationRange(int))},
    {SIGNAL(setWavelengthModulationPhase(int)), SLOT(setWavelengthModulationPhase(int))},
    {SIGNAL(setWavelengthModulationIntegrating(double)), SLOT(setWavelengthModulationIntegratingInterval(double))},
    {SIGNAL(setWavelengthModulationFrequency0(double)), SLOT(setWavelengthModulationFrequency0(double))},
    {SIGNAL(setWavelengthModulationFrequency1(double)), SLOT(setWavelengthModulationFrequency1(double))},
    {SIGNAL(setWavelengthModulationFrequencyRangeHz(double,double)),
     SLOT(setWavelengthModulationFrequencyRangeHz(double,double))},
    {SIGNAL(setWavelengthModulationGainName(QString)), SLOT(setWavelengthModulationGainName(QString))},
    {SIGNAL(setWavelengthModulationGain(double)), SLOT(setWavelengthModulationGain(double))},
    {SIGNAL(setWavelengthModulationAmplitude(double)), SLOT(setWavelengthModulationAmplitude(double))},
    {SIGNAL(setWavelengthModulationOffset(double)), SLOT(setWavelengthModulationOffset(double))},
    {SIGNAL(setWavelengthModulationSampleRate(double)), SLOT(setWavelengthModulationSampleRate(double))},
    {SIGNAL(setAmplitudeModulationSource(int)), SLOT(setAmplitudeModulationSource(int))},
    {SIGNAL(setAmplitudeModulationSignalType(int)), SLOT(setAmplitudeModulationSignalType(int))},
    {SIGNAL(setAmplitudeModulationFrequency0(double)), SLOT(setAmplitudeModulationFrequency0(double))},
    {SIGNAL(setAmplitudeModulationFrequency1(double)), SLOT(setAmplitudeModulationFrequency1(double))},
    {SIGNAL(setAmplitudeModulationFrequencyRangeHz(double,double)),
     SLOT(setAmplitudeModulationFrequencyRangeHz(double,double))},
    {SIGNAL(setAmplitudeModulationMaxPower(double)), SLOT(setAmplitudeModulationMaxPower(double))},
    {SIGNAL(setAmplitudeModulationDepth(double)), SLOT(setAmplitudeModulationDepth(double))},
    {SIGNAL(setAmplitudeModulationSampleRate(double)), SLOT(setAmplitudeModulationSampleRate(double))},
    {SIGNAL(setEthernetSystemPort(ushort)), SLOT(setEthernetSystemPort(ushort))},
    {SIGNAL(setEthernetSystemIp(uchar*)), SLOT(setEthernetSystemIp(uchar*))},
    {SIGNAL(setEthernetComputerPort(ushort)), SLOT(setEthernetComputerPort(ushort))},
    {SIGNAL(setEthernetComputerIp(uchar*)), SLOT(setEthernetComputerIp(uchar*))},
    {SIGNAL(setEthernetMacAddress(uchar*)), SLOT(setEthernetMacAddress(uchar*))},
    {SIGNAL(setEthernetSettingsReadOnly(bool)), SLOT(setEthernetSettingsReadOnly(bool))},
};

// View signal and extension slot, connected by their signatures.
const char* const kFromView[][2] = {
    {SIGNAL(wavelengthChanged(double)), SLOT(wavelengthChanged(double))},
    {SIGNAL(wavelengthOffsetChanged(double)), SLOT(wavelengthOffsetChanged(double))},
    {SIGNAL(power_dBm_Changed(double)), SLOT(power_dBm_Changed(double))},
    {SIGNAL(power_mW_Changed(double)), SLOT(power_mW_Changed(double))},
    {SIGNAL(interlockResetPressed()), SLOT(interlockResetPressed())},
    {SIGNAL(userAreaChanged(QString)), SLOT(userAreaChanged(QString))},
    {SIGNAL(watchdogChanged(int)), SLOT(watchdogChanged(int))},
    {SIGNAL(watchdogTimeoutChanged(int)), SLOT(watchdogTimeoutChanged(int))},
    {SIGNAL(clockButtonClicked()), SLOT(clockButtonClicked())},
    {SIGNAL(dataLoggerChanged(bool)), SLOT(dataLoggerChanged(bool))},
    {SIGNAL(sampleIntervalChanged(int)), SLOT(sampleIntervalChanged(int))},
    {SIGNAL(wavelengthModulationSourceChanged(int)), SLOT(wavelengthModulationSourceChanged(int))},
    {SIGNAL(wavelengthModulationSignalTypeChanged(int)), SLOT(wavelengthModulationSignalTypeChanged(int))},
    {SIGNAL(wavelengthModulationCouplingChanged(int)), SLOT(wavelengthModulationCouplingChanged(int))},
    {SIGNAL(wavelengthModulationRangeChanged(int)), SLOT(wavelengthModulationRangeChanged(int))},
    {SIGNAL(wavelengthModulationPhaseCompensationChanged(int)),
     SLOT(wavelengthModulationPhaseCompensationChanged(int))},
    {SIGNAL(wavelengthModulationIntegratingChanged(double)), SLOT(wavelenghtIntegratingIntervalChanged(double))},
    {SIGNAL(wavelengthModulationFrequency0Changed(double)), SLOT(wavelengthModulationFrequency0Changed(double))},
    {SIGNAL(wavelengthModulationFrequency1Changed(double)), SLOT(wavelengthModulationFrequency1Changed(double))},
    {SIGNAL(wavelengthModulationGainChanged(double)), SLOT(wavelengthModulationGainChanged(double))},
    {SIGNAL(wavelengthModulationAmplitudeChanged(double)), SLOT(wavelengthModulationAmplitudeChanged(double))},
    {SIGNAL(wavelengthModulationOffsetChanged(double)), SLOT(wavelengthModulationOffsetChanged(double))},
    {SIGNAL(wavelengthModulationSampleRateChanged(double)), SLOT(wavelengthModulationSampleRateChanged(double))},
    {SIGNAL(wavelengthModulationCustomDataChanged(int,short*)),
     SLOT(wavelengthModulationCustomDataChanged(int,short*))},
    {SIGNAL(amplitudeModulationSourceChanged(int)), SLOT(amplitudeModulationSourceChanged(int))},
    {SIGNAL(amplitudeModulationSignalTypeChanged(int)), SLOT(amplitudeModulationSignalTypeChanged(int))},
    {SIGNAL(amplitudeModulationFrequency0Changed(double)), SLOT(amplitudeModulationFrequency0Changed(double))},
    {SIGNAL(amplitudeModulationMaxPowerChanged(double)), SLOT(amplitudeModulationMaxPowerChanged(double))},
    {SIGNAL(amplitudeModulationDepthChanged(double)), SLOT(amplitudeModulationDepthChanged(double))},
    {SIGNAL(amplitudeModulationSampleRateChanged(double)), SLOT(amplitudeModulationSampleRateChanged(double))},
    {SIGNAL(amplitudeModulationCustomDataChanged(int,short*)),
     SLOT(amplitudeModulationCustomDataChanged(int,short*))},
    {SIGNAL(powerCurrentModeChanged(int)), SLOT(powerCurrentModeChanged(int))},
    {SIGNAL(ethernetSystemPortChanged(ushort)), SLOT(ethernetSystemPortChanged(ushort))},
    {SIGNAL(ethernetSystemIpChanged(uchar,uchar,uchar,uchar)), SLOT(ethernetSystemIpChanged(uchar,uchar,uchar,uchar))},
    {SIGNAL(ethernetRemotePortChanged(ushort)), SLOT(ethernetRemotePortChanged(ushort))},
    {SIGNAL(ethernetRemoteIpChanged(uchar,uchar,uchar,uchar)), SLOT(ethernetRemoteIpChanged(uchar,uchar,uchar,uchar))},
};

// Styles the child list's header sections and sort arrows; it is set on that one tree in
// createChildView.
const char kChildViewStyle[] =
    "QHeaderView::section { background-color: #F6F6F6; padding: 4px 16px 4px 4px; border: right; }"
    "QHeaderView::section::horizontal { border-style: solid; border-width: 1px; border-color: #C7C7C7; }"
    "QHeaderView::down-arrow { image: url(:/Widgets/Images/triangleDn_16.png); width: 16px; padding: 0px 4px 0px "
    "16px; subcontrol-origin: padding; subcontrol-position: right; }"
    "QHeaderView::up-arrow { image: url(:/Widgets/Images/triangleUp_16.png); width: 16 px; padding: 0px 4px 0px "
    "16px; subcontrol-origin: padding; subcontrol-position: right; }";

} // namespace

void FEYROModuleExt::createView()
{
    // Without a container nothing is built, and none of the connections below are made.
    GUIWidget* container = newViewContainer();
    if (!container)
        return;
    // Registering these types lets string-based connections queue arguments of them; direct
    // connections need no registration.
    qRegisterMetaType<Indicator::Color>("Indicator::Color");
    qRegisterMetaType<uchar*>("uchar*");
    qRegisterMetaType<short*>("short*");

    // m_feyroSysType picks the Feyro or the Wendal layout here, and the matching icon pair below.
    auto* view = new FeyroWendalView(m_feyroSysType ? FeyroWendalView::FeyroModule : FeyroWendalView::WendalModule,
                                     container);
    view->setRemoteControlWidget(extRemoteControl());
    container->layout()->addWidget(view);
    if (m_feyroSysType)
        setItemIcons(QStringLiteral(":/FEYRO/images/Melqui_FEYRO_16.png"),
                     QStringLiteral(":/FEYRO/images/Melqui_FEYRO_32.png"));
    else
        setItemIcons(QStringLiteral(":/WENDAL/images/Melqui_WENDAL_16.png"),
                     QStringLiteral(":/WENDAL/images/Melqui_WENDAL_32.png"));

    // Values known before the view existed are set directly, because the extension's signals reach
    // the view only after connectView.
    view->setSerialNumber(QString(), m_moduleSerial);
    view->setFirmwareRevision(m_firmware);
    view->setUserAreaText(m_userAreaText);
    // Stored offsets are in tenths: a stored range of -50 to 50 shows as -5.0 to 5.0.
    view->setWavelengthOffsetRange(m_wavelengthOffsetSet.min * 0.1, m_wavelengthOffsetSet.max * 0.1);
    view->setWavelengthOffset(m_wavelengthOffsetSet.value * 0.1);
    // This is the float 0.008 widened to double, so slightly above 0.008 (about 0.0080000004);
    // both modulations use it as their lower bound.
    const double lowestFrequency = double(0.008f);
    view->setWavelengthModulationFrequencyRangeHz(lowestFrequency, 200);
    // Stored frequencies are multiplied by 0.001: a stored 8 shows as 0.008, the lower bound
    // above.
    view->setWavelengthModulationFrequency0(m_wavelengthModFrequency[0] * 0.001);
    view->setWavelengthModulationFrequency1(m_wavelengthModFrequency[1] * 0.001);
    view->setWavelengthModulationAmplitudeRange(0, 100);
    view->setWavelengthModulationOffsetRange(-100, 100);
    view->setWavelengthModulationGainRange(0, 500);
    view->setAmplitudeModulationFrequencyRangeHz(lowestFrequency, 200);
    view->setAmplitudeModulationFrequency0(m_amplitudeModFrequency[0] * 0.001);
    view->setAmplitudeModulationFrequency1(m_amplitudeModFrequency[1] * 0.001);
    view->setAmplitudeModulationMaxPowerRange(0, 100);
    view->setAmplitudeModulationDepthRange(0, 100);
    view->setWavelengthModulationSampleRateRangeHz(1000, 10000);
    view->setWavelengthModulationSampleRate(m_wavelengthSampleRate);
    view->setAmplitudeModulationSampleRateRangeHz(1000, 10000);
    view->setAmplitudeModulationSampleRate(m_amplitudeSampleRate);
    // Wavelength modulation is off when the offset range is empty (for example min and max both
    // 0), when no device is known, or when the device reports PCB version 0. The m_device test
    // comes before the call that dereferences it.
    const bool noWavelengthModulation = m_wavelengthOffsetSet.min == m_wavelengthOffsetSet.max || !m_device
                                        || m_device->devicePCBVersion() == 0;
    view->disableWavelengthModulationFeatures(noWavelengthModulation);
    view->setWavelengthFeaturesVisible(!noWavelengthModulation);

    connectView(view);

    // attachView must come before applySettings, since replayed values reach only views already
    // connected; the replay also re-sends every value to views attached earlier.
    if (FEYROModuleExtSynchronizer* shared = synchronizer()) {
        shared->attachView(view);
        shared->applySettings();
    }
    // Runs the error-code handler once with the stored code, now that the view's slots are
    // connected.
    if (m_device)
        onDeviceErrorCodeChanged(m_device, m_errorCode);
}

void FEYROModuleExt::connectView(QObject* view)
{
    // Every row is a string connection, and a signature that matches neither side exactly leaves
    // that row unconnected with a run-time warning. Two rows pair members with different names:
    // setWavelengthModulationIntegrating goes to setWavelengthModulationIntegratingInterval, and
    // wavelengthModulationIntegratingChanged to wavelenghtIntegratingIntervalChanged.
    for (const auto& pair : kToView)
        connect(this, pair[0], view, pair[1]);
    // The cast is unchecked, so callers must pass a FeyroWendalView, as createView does.
    auto* v = static_cast<FeyroWendalView*>(view);
    // The front panel members use pointer-to-member connections, which the compiler checks on both
    // sides.
    connect(this, &FEYROModuleExt::setFrontPanelPageVisible, v, &FeyroWendalView::setFrontPanelPageVisible);
    connect(this, &FEYROModuleExt::setFrontpanelPowerUnit, v, &FeyroWendalView::setFrontpanelPowerUnit);
    connect(this, &FEYROModuleExt::setFrontpanelPowerBadge, v, &FeyroWendalView::setFrontpanelPowerBadge);
    connect(this, &FEYROModuleExt::setFrontpanelWavelength, v, &FeyroWendalView::setFrontpanelWavelength);
    connect(this, &FEYROModuleExt::setFrontpanelDisplayFocus, v, &FeyroWendalView::setFrontpanelDisplayFocus);
    connect(this, &FEYROModuleExt::setFrontpanelDisplayBrightness, v,
            &FeyroWendalView::setFrontpanelDisplayBrightness);
    connect(this, &FEYROModuleExt::setFrontpanelDisplaySleepTimer, v,
            &FeyroWendalView::setFrontpanelDisplaySleepTimer);
    connect(this, &FEYROModuleExt::setFrontpanelButtonLEDBrightness, v,
            &FeyroWendalView::setFrontpanelButtonLEDBrightness);
    // These rows carry signals from the view back to the extension;
    // wavelengthModulationCustomDataChanged arriving here starts the waveform upload.
    for (const auto& pair : kFromView)
        connect(view, pair[0], this, pair[1]);
    connect(v, &FeyroWendalView::frontpanelPowerUnitChanged, this, &FEYROModuleExt::frontpanelPowerUnitChanged);
    connect(v, &FeyroWendalView::frontpanelPowerBadgeChanged, this, &FEYROModuleExt::frontpanelPowerBadgeChanged);
    connect(v, &FeyroWendalView::frontpanelWavelengthChanged, this, &FEYROModuleExt::frontpanelWavelengthChanged);
    connect(v, &FeyroWendalView::frontpanelDisplayFocusChanged, this, &FEYROModuleExt::frontpanelDisplayFocusChanged);
    connect(v, &FeyroWendalView::frontpanelDisplayBrightnessChanged, this,
            &FEYROModuleExt::frontpanelDisplayBrightnessChanged);
    connect(v, &FeyroWendalView::frontpanelDisplaySleepTimerChanged, this,
            &FEYROModuleExt::frontpanelDisplaySleepTimerChanged);
    connect(v, &FeyroWendalView::frontpanelButtonLEDBrightnessChanged, this,
            &FEYROModuleExt::frontpanelButtonLEDBrightnessChanged);
    // A failed upload is also put before the user.
    connect(this, &FEYROModuleExt::uploadFailed, v, [v](int block, const QString& cause) {
        // With v as the context object, the connection ends when the view is destroyed. This modal
        // warning comes on top of the message and log line that fail has already sent through
        // reportUpload.
        QMessageBox::warning(v, tr("Waveform upload"),
                             tr("Waveform upload failed at block %1: %2").arg(block).arg(cause));
    });
}

FEYROModuleExtSynchronizer* FEYROModuleExt::synchronizer()
{
    // The instance is fetched once and cached. The id matches the one FEYROModuleExtSynchronizer's
    // constructor gives its base, and the lambda builds an instance with no parent whenever
    // obtainSynchronizer calls it.
    if (!m_synchronizer)
        m_synchronizer = obtainSynchronizer<FEYROModuleExtSynchronizer>(
            m_handlerData, buildExtensionId().extensionId(1), [] { return new FEYROModuleExtSynchronizer(nullptr); });
    // Callers test the result for null before using it.
    return m_synchronizer;
}

void FEYROModuleExt::createChildView()
{
    // The list is built at most once, and only for a Feyro system with an item and handler data; a
    // Wendal system never gets one, and extItemCurrent relies on that.
    if (extChildControl || !m_feyroSysType || !m_item || !m_handlerData)
        return;
    // No parent is set here; extChildControl keeps the pointer for showChildView and later calls
    // to this method.
    auto* child = new GUIWidget(nullptr);
    extChildControl = child;
    child->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QGridLayout(child);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tree = new DevicesTreeView(true, true, true, true, nullptr);
    tree->setObjectName(QStringLiteral("feyroChildView"));
    // The style is set on this tree alone, not on the application.
    tree->setStyleSheet(QLatin1String(kChildViewStyle));
    layout->addWidget(tree, 0, 0, 1, 1);

    // The model is owned by this extension through the parent argument.
    m_childViewModel = new DeviceSelectorModel(m_handlerData, 1, 128, this);
    m_childViewModel->setColumnIds(QList<int>(), QList<int>(),
                                   {51, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 115, 116, 32, 26, 19,
                                    117, 118});
    tree->setTreeModel(m_childViewModel);
    // The root is this extension's own item at column 0, so the tree shows what lies below that
    // item rather than the whole model.
    tree->setRootIndex(m_childViewModel->indexForItem(m_item, 0));

    // The order matches createView: attaching first lets the replayed header bytes and auto-resize
    // flag reach the new tree, and the replay also reaches the module views already attached.
    if (FEYROModuleExtSynchronizer* shared = synchronizer()) {
        shared->attachChildView(tree);
        shared->applySettings();
    }
    // The list is added hidden; extItemCurrent shows it when a matching item becomes current.
    if (extControlPanel)
        extControlPanel->showChildControl(child, false);
}

void FEYROModuleExt::showView(bool show)
{
    // Does nothing until both the main control and the panel exist.
    if (extMainControl && extControlPanel)
        extControlPanel->showMainControl(extMainControl, show);
}

void FEYROModuleExt::showChildView(bool show)
{
    if (extChildControl && extControlPanel)
        extControlPanel->showChildControl(extChildControl, show);
}

void FEYROModuleExt::extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags)
{
    // Only selection in the selector chain shows views; other chains leave the flags untouched.
    if (chain != SelectorChain)
        return;
    // For the extension's own item, the main view is shown first, then the child list if one was
    // built.
    if (sourceItem == extDataItem) {
        if (!extMainControl)
            return;
        showView(true);
        // The flags tell the caller which areas this extension filled.
        flags |= DHDataItem::MainControlShown;
        // A Wendal row has no child list: the child area is left to the selector's root.
        if (extChildControl) {
            showChildView(true);
            flags |= DHDataItem::ChildControlShown;
        }
    } else if (extChildControl) {
        // For any other item, once a child list exists, only that list is shown and the main area
        // is not flagged.
        showChildView(true);
        flags |= DHDataItem::ChildControlShown;
    } else if (!m_feyroSysType && extMainControl && plainItemBelowWithoutView(sourceItem, flags)) {
        // A Wendal system's sub-modules, taken over by the main board, show the system's view.
        showView(true);
        flags |= DHDataItem::MainControlShown;
    }
}
