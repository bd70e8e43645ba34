/*
 * Drives one main-laser device through the KV register layer and feeds a TalvexView. The main loop
 * runs a chain of start-up reads (module list, booster, front panel, booster ranges and
 * capabilities) and is ready only once every step succeeds; after that the view is enabled and
 * register reads follow. Register slots decode raw bytes into view signals, and view actions
 * encode values back into queued register writes. Booster registers are rebuilt whenever the
 * booster's address changes. Product differences come only from the TalvexEdition passed to the
 * constructor.
 */
#include "talvexext.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "levelwrites.h"
#include "maincontrolpanel.h"
#include "remotecontrol.h"
#include "submodulemover.h"
#include "talvexedition.h"
#include "talvexextkit.h"
#include "talvexextsynchronizer.h"
#include "talvexregistercodec.h"
#include "talvexview.h"
#include "viewcontainer.h"

#include <QDateTime>
#include <QDebug>
#include <QLayout>
#include <QPixmap>

using namespace TalvexExtKit;

namespace {

// Module-type bytes as they appear in the module list read from register 0x71.
constexpr quint8 kBoosterModuleType = 0x6A;
constexpr quint8 kFrontPanelModuleType = 0x61;
constexpr quint8 kPulsePickerModuleType = 0x64;

// Values written to the setup-bits register per operating-mode index, and the reverse.
const quint16 kModeValues[] = {1, 0, 3, 2, 4};

// Only the low three bits select the mode; for example setup bits 0x0B give mode 3, which is index
// 2. Modes 5, 6 and 7 give -1.
int modeIndexOf(quint16 setupBits)
{
    const quint16 mode = setupBits & 7;
    for (int index = 0; index < 5; ++index) {
        if (kModeValues[index] == mode)
            return index;
    }
    return -1;
}

// The signals the view receives under the same name, in declaration order (setEmissionLS goes
// to the remote control instead). Date and time travel as three bytes each.
const char* const kViewSignals[] = {
    "setAddress(int)",
    "setRepRateSliderVisibility(bool)",
    "setRepetitionRateVisibility(bool)",
    "setOutputPowerMw(double)",
    "setOutputPowerPercent(double)",
    "setOutputPowerIndex(int)",
    "setOutputPowerIndexVisbility(int,bool)",
    "setPowerMw(double)",
    "setPowerPercent(double)",
    "setPowerIndex(int)",
    "setPowerIndexVisibility(int,bool)",
    "setOutputCurrentMa(double)",
    "setOutputCurrentPercent(double)",
    "setOutputCurrentIndex(int)",
    "setOutputCurrentIndexVisbility(int,bool)",
    "setCurrentMa(double)",
    "setCurrentPercent(double)",
    "setCurrentIndex(int)",
    "setCurrentIndexVisibility(int,bool)",
    "setPowerRangeMw(double,double)",
    "setPowerRangePercent(double,double)",
    "setCurrentRangeMa(double,double)",
    "setCurrentRangePercent(double,double)",
    "setRepRate(double)",
    "setRepRateDivider(double)",
    "setRepRateRange(double,double)",
    "setRepRateDividerSteps(QList<double>)",
    "setRepRateSteps(QList<double>)",
    "setNimDelay(double)",
    "setNimDelayRange(double,double)",
    "setNimDelaySteps(QList<double>)",
    "setInterlockIndicator(Indicator::Color,bool)",
    "setInterlockResetButtonVisible(bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setStatusText(QString)",
    "setSafeModeResetButtonVisible(bool)",
    "setPowerlockIndicator(Indicator::Color,bool)",
    "setExtFeedback(double)",
    "setSerialNumber(QString)",
    "setFirmwareVersion(QString)",
    "setUserAreaText(QString)",
    "setWatchdog(int)",
    "setWatchdogTimeout(int)",
    "setDate(quint8,quint8,quint8)",
    "setTime(quint8,quint8,quint8)",
    "setPowerMonitor(double)",
    "setPumpCurrent(double)",
    "setPumpTemperature(double)",
    "setReflection(double)",
    "setInputMonitor(double)",
    "setRuntime(double)",
    "setServiceCounter(double)",
    "setExternPowerlockInterval(double)",
    "setExternModulation(int)",
    "setExternTrigger(int)",
    "setExternModulationVisibility(bool)",
    "setExternTriggerVisibility(bool)",
    "setExternPowerLockIntervalVisibility(bool)",
    "setOperatingMode(int)",
    "setPowerOperatingModeVisibility(bool)",
    "setCurrentOperatingModeVisibility(bool)",
    "setPowerModulationOperatingModeVisibility(bool)",
    "setCurrentModulationOperatingModeVisibility(bool)",
    "setPowerLockOperatingModeVisibility(bool)",
};

// The view's actions, each received by the extension slot of the same name.
const char* const kViewActions[] = {
    "operatingModeChanged(int)",      "outputPowerIndexChanged(int)",   "powerMwChanged(double)",
    "powerPercentChanged(double)",    "powerIndexChanged(int)",         "outputCurrentIndexChanged(int)",
    "currentMaChanged(double)",       "currentPercentChanged(double)",  "currentIndexChanged(int)",
    "repRateChanged(double)",         "repRateDividerChanged(double)",  "nimDelayChanged(double)",
    "interlockResetClicked()",        "userAreaChanged(QString)",       "watchdogChanged(int)",
    "watchdogTimeoutChanged(int)",    "clockButtonClicked()",           "externPowerLockIntervalChanged(double)",
    "externModulationChanged(int)",   "externTriggerChanged(int)",      "safeModeResetClicked()",
};

// The view options the synchroniser shares: view signal <x>ViewChanged, synchroniser signal
// set<X>View.
const char* const kViewOptions[] = {"powerlock", "systemInfo", "powerMonitor", "pumpCurrent", "pumpTemperature",
                                    "reflection", "inputMonitor", "runtime", "serviceCounter"};

} // namespace

// Without an edition, the Talvex edition is used.
TalvexExt::TalvexExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                     KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : TalvexExt(TalvexEdition::talvex(), mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
}

// The status texts are built from the edition's translation context and product table before any
// member of this class exists.
TalvexExt::TalvexExt(const TalvexEdition& edition, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                     KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                     QObject* parent)
    : LaserStatusExtBase(TalvexStatusTexts(edition.context, *edition.statusTable),
                         mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_edition(edition)
{
    // Handler data is null when no item is given; the synchroniser lookup in createView depends on
    // it.
    m_handlerData = item ? item->handler : nullptr;
    setItemIcons(m_edition.icon16, m_edition.icon32);
    // Indices restored here are overwritten when the view is created.
    readSettings();
    attachDevice(true);

    // Without an attached device no main-board register is created, and every later write and read
    // request for those roles finds a null register.
    if (KVDevice* device = m_device.data()) {
        // The last error code is stored now and only turned into the status line in extMainLoop,
        // once the start-up reads are done.
        m_moduleType = device->deviceType();
        // Kept as the last reported code; the status line is computed when the extension is
        // ready.
        m_status.errorCodeChanged(device->deviceErrorCode(), device->deviceId());

        // Each main-board register is filed under its role, and reads arrive in the named slot;
        // the priority passes to the register.
        m_mainRegs[RegEmission] = createRegister(device, 0x30, PriorityHigh, "onRegEmissionRead");
        m_mainRegs[RegInterlock] = createRegister(device, 0x32, PriorityHigh, "onRegInterlockRead");
        m_mainRegs[RegWatchdog] = createRegister(device, 0x36, PriorityLow, "onRegWatchdogRead");
        m_mainRegs[RegUserText] = createRegister(device, 0x6C, PriorityLow, "onRegUserTextRead");
        m_mainRegs[RegClock] = createRegister(device, 0x33, PriorityHigh, "onRegClockRead");
        m_mainRegs[RegPowerSet] = createRegister(device, 0x37, PriorityHigh, "onRegPowerSetPercentRead");
        m_mainRegs[RegCurrentSet] = createRegister(device, 0x38, PriorityHigh, "onRegCurrentSetPercentRead");
        m_mainRegs[RegSetupBits] = createRegister(device, 0x31, PriorityHigh, "onRegSetupBitsRead");
        m_mainRegs[RegRepRateDivider] = createRegister(device, 0x34, PriorityHigh, "onRegRepRateDividerRead");
        m_mainRegs[RegNimDelay] = createRegister(device, 0x39, PriorityHigh, "onRegNimDelayRead");
        // Register 0x80 is created here only for editions whose run time sits on the main board;
        // createBoosterRegisters skips it in that case, so it is never created twice.
        if (m_edition.mainBoardRunTime)
            m_mainRegs[RegRunTime] = createRegister(device, 0x80, PriorityHigh, "onRegRunTimeRead");
    }
}

// Saved on destruction, so the indices stored are the last ones the view reported.
TalvexExt::~TalvexExt()
{
    writeSettings();
}

// The Talvex descriptor: main-board device class, display name and type 0x0071.
DHExtensionId TalvexExt::buildExtensionId()
{
    return descriptor(MainboardDevice1Primary, QStringLiteral("Talvex Extension"), 0x0071, 0);
}

QString TalvexExt::extensionIdentifier()
{
    return buildExtensionId().extensionId(1);
}

// Unlike extensionIdentifier, this follows the edition rather than the Talvex descriptor.
DHExtensionId TalvexExt::extGetExtensionId()
{
    return m_edition.descriptor();
}

// Decoding is left to the register codec; the result goes to the view as a delay.
int TalvexExt::nimDelayFromBits(quint16 mask)
{
    return TalvexRegisterCodec::nimDelayFromBits(mask);
}

// ---- Registers and writes ---------------------------------------------------------------------

KVRegister* TalvexExt::createRegister(KVDevice* device, quint8 id, PriorityTypes priority, const char* slotName)
{
    // Both thin wrappers pass this extension to the kit, which owns the register creation and
    // write queueing.
    return TalvexExtKit::createRegister(this, device, id, priority, slotName);
}

void TalvexExt::queueWrite(KVRegister* reg, const QByteArray& bytes)
{
    TalvexExtKit::queueWrite(reg, bytes);
}

// ---- Settings ---------------------------------------------------------------------------------

void TalvexExt::readSettings()
{
    DHSettings settings;
    // The settings group is named from the edition's identifier, so each product keeps its own
    // indices.
    settings.beginGroup(extSettingsGroup(m_edition.identifier()));
    m_outputPowerIndex = settings.value(QStringLiteral("outputPowerIndex"), 0).toInt();
    m_powerIndex = settings.value(QStringLiteral("powerIndex"), 0).toInt();
    m_outputCurrentIndex = settings.value(QStringLiteral("outputCurrentIndex"), 0).toInt();
    m_currentIndex = settings.value(QStringLiteral("currentIndex"), 0).toInt();
    settings.endGroup();
}

void TalvexExt::writeSettings()
{
    DHSettings settings;
    settings.beginGroup(extSettingsGroup(m_edition.identifier()));
    settings.setValue(QStringLiteral("outputPowerIndex"), m_outputPowerIndex);
    settings.setValue(QStringLiteral("powerIndex"), m_powerIndex);
    settings.setValue(QStringLiteral("outputCurrentIndex"), m_outputCurrentIndex);
    settings.setValue(QStringLiteral("currentIndex"), m_currentIndex);
    settings.endGroup();
}

// ---- Remote control, view -----------------------------------------------------------------

QWidget* TalvexExt::extRemoteControl()
{
    // The remote control gets the emission slot, the emission signal and the current emission
    // state.
    return newRemoteControl(this, SLOT(emissionChangedByRC(bool)), SIGNAL(setEmissionLS(bool)), m_emission);
}

void TalvexExt::enableMainControlWidget(bool enable)
{
    // Before the view exists there is no main control and nothing is enabled or disabled.
    if (extMainControl)
        extMainControl->setEnabled(enable);
}

void TalvexExt::showView(bool show)
{
    if (extMainControl && extControlPanel)
        extControlPanel->showMainControl(extMainControl, show);
}

void TalvexExt::createView()
{
    // The view is built at most once; extMainLoop calls this on every pass until the extension is
    // ready.
    if (extMainControl)
        return;
    if (m_item) {
        GUIWidget* container = ViewContainer::createPlaced(this);
        QLayout* layout = container->layout();

        // The remote control is embedded in the view, which must therefore be created after it.
        auto* remote = qobject_cast<RemoteControl*>(extRemoteControl());
        TalvexView* view = m_edition.newView(container);
        view->setRemoteControlWidget(remote);
        layout->addWidget(view);

        // Address comes from the attached device if there is one, else from the item.
        view->setAddress(m_device ? m_device->deviceId() : m_item->deviceId());
        // NIM delay range and steps are fixed by the codec and are set once here rather than read
        // from the device.
        view->setNimDelayRange(0, TalvexRegisterCodec::NimDelayMax);
        view->setNimDelaySteps(TalvexRegisterCodec::nimDelayList());
        if (!m_edition.frontPanel) {
            // Nothing ever gives a rate range: the rate and NIM sliders stay hidden.
            view->setRepRateSliderVisibility(false);
            view->setRepetitionRateVisibility(false);
        }

        // Each signature names both the extension's signal and the view's slot, so the lists must
        // match both classes' declarations exactly.
        for (const char* signature : kViewSignals)
            connect(this, signalText(signature).constData(), view, slotText(signature).constData());
        // Actions run the other way: view signals to extension slots of the same signature.
        for (const char* signature : kViewActions)
            connect(view, signalText(signature).constData(), this, slotText(signature).constData());

        const QString id = m_edition.identifier();
        // One synchroniser per identifier lives in the handler data and is shared between views of
        // the same product; it is created, given its saved settings and registered only when none
        // exists yet.
        auto* synchronizer = m_handlerData ? qobject_cast<TalvexExtSynchronizer*>(m_handlerData->extSynchronizerGet(id))
                                           : nullptr;
        if (!synchronizer && m_handlerData) {
            synchronizer = m_edition.newSynchronizer(id);
            synchronizer->readSettings();
            m_handlerData->extSynchronizerAdd(synchronizer);
        }
        if (synchronizer) {
            // The chosen control page is reported to the synchroniser.
            connect(view, SIGNAL(controlPageChanged(int)), synchronizer, SLOT(setControlPage(int)));
            for (const char* option : kViewOptions) {
                // Editions with the plain powerlock panel keep that choice per view.
                if (m_edition.plainPowerlockAndExtern && qstrcmp(option, "powerlock") == 0)
                    continue;
                // For example "powerMonitor" yields the view signal
                // "powerMonitorViewChanged(bool)", connected to the synchroniser slot of the same
                // signature, and the synchroniser signal "setPowerMonitorView(bool)", connected
                // back to the view.
                QByteArray capital(option);
                capital[0] = char(QChar::toUpper(uint(capital.at(0))));
                const QByteArray viewChanged = QByteArray(option) + "ViewChanged(bool)";
                const QByteArray setView = "set" + capital + "View(bool)";
                connect(view, signalText(viewChanged).constData(), synchronizer, slotText(viewChanged).constData());
                connect(synchronizer, signalText(setView).constData(), view, slotText(setView).constData());
            }
            // Applied only after all connections exist, so the saved choices reach this view.
            synchronizer->applySettings();
        }

        // Fixed choices: the current and power sliders hide index 0 and show index 1, the output
        // current and power ones hide index 1 and show index 0; the members follow so
        // writeSettings saves these values.
        emit setCurrentIndexVisibility(0, false);
        m_currentIndex = 1;
        emit setCurrentIndex(1);
        emit setPowerIndexVisibility(0, false);
        m_powerIndex = 1;
        emit setPowerIndex(1);
        emit setOutputCurrentIndexVisbility(1, false);
        m_outputCurrentIndex = 0;
        emit setOutputCurrentIndex(0);
        emit setOutputPowerIndexVisbility(1, false);
        m_outputPowerIndex = 0;
        emit setOutputPowerIndex(0);

        // The view is enabled and disabled with the ready state from here on.
        connect(this, SIGNAL(sigExtReadyChanged(bool)), this, SLOT(enableMainControlWidget(bool)));
    }
}

// ---- Main loop and start-up -------------------------------------------------------------------

void TalvexExt::extMainLoop()
{
    // Start-up runs only in normal mode and stops once ready; a failed step leaves extReady false,
    // and the whole chain is tried again on the next pass.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        // Editions without a front panel skip its three reads; otherwise all three must succeed in
        // order.
        const auto frontPanelRead = [this] {
            return !m_edition.frontPanel || (readFrontpanelReg3A() && readFrontpanelRegB1() && readFrontpanelReg38());
        };
        // The && chain stops at the first failing step, so later reads never run without a booster
        // or its ranges.
        const bool done = findBooster() && frontPanelRead() && readBoosterRegs() && readBoosterRegB0();
        if (done) {
            emit setSerialNumber(m_moduleSerial);
            emit setFirmwareVersion(m_firmware);
            // The error code stored by the constructor or a later change is only now turned into
            // status text and lamp.
            onDeviceErrorCodeChanged(m_device, m_status.errorCode());
            // Read requests go out only after the start-up reads, for every main-board register
            // that exists.
            for (const QPointer<KVRegister>& reg : m_mainRegs) {
                if (reg)
                    reg->setReadRequest();
            }
            extReady = true;
            emit sigExtReadyChanged(true);
        }
    }
    // Called on every pass, so the view is disabled while not ready and enabled once ready.
    enableMainControlWidget(extReady);
}

bool TalvexExt::startupRead(quint8 address, quint8 id, const QString& prefix, bool needBytes, QByteArray* data)
{
    return TalvexExtKit::startupRead(this, address, id, prefix, needBytes, data);
}

KVDevice* TalvexExt::boosterDevice() const
{
    return m_booster.data();
}

int TalvexExt::frontPanelAddress() const
{
    // Index 0 is the padding byte placed before the list, so a match there is rejected; for
    // example a list "\0\x6A\x61" gives front panel address 2.
    const int index = m_moduleList.indexOf(char(kFrontPanelModuleType));
    return index >= 1 ? index : -1;
}

int TalvexExt::boosterAddress() const
{
    // The booster is the last listed booster module, not the first.
    const int index = m_moduleList.lastIndexOf(char(kBoosterModuleType));
    return index >= 1 ? index : -1;
}

bool TalvexExt::pulsePickerPresent() const
{
    // The search starts at index 1, past the padding byte.
    return m_moduleList.indexOf(char(kPulsePickerModuleType), 1) >= 1;
}

bool TalvexExt::findBooster()
{
    // Without the main device nothing can be read and start-up cannot proceed.
    if (!m_device)
        return false;
    const quint8 ownAddress = m_device->deviceId();
    QByteArray data;
    // Register 0x71 holds one module-type byte per address, starting at address 1.
    if (!startupRead(ownAddress, 0x71, QStringLiteral("Error reading reg. 0x71 - "), true, &data))
        return false;

    // Prepending one zero byte makes each index equal its address: data byte 0 describes address
    // 1.
    m_moduleList = QByteArray(1, '\0') + data;
    // The laser's own address is cleared so it never counts as one of its own modules.
    if (ownAddress < m_moduleList.size())
        m_moduleList[ownAddress] = '\0';

    // Every device at an address the list covers hangs under this laser, listed type or not.
    SubModuleMover::moveListed(this, m_handlerData, m_item, m_moduleList.size());

    const int address = boosterAddress();
    if (address < 0) {
        extAddMessage(tr("Unable to detect Booster module"));
        return false;
    }
    // The device at that address may be null; the booster pointer is then cleared and no booster
    // registers are made.
    KVDevice* booster = extKVHandler->deviceGet(extKVController, quint8(address));
    // An unchanged booster keeps its registers and connections; only a new one is rebuilt.
    if (booster == m_booster.data())
        return true;
    dropBooster();
    m_booster = booster;
    if (booster)
        createBoosterRegisters();
    return true;
}

void TalvexExt::dropBooster()
{
    // Only this extension's connections to the old booster and its registers are cut; the
    // registers themselves are just forgotten.
    if (m_booster)
        disconnect(m_booster, nullptr, this, nullptr);
    for (QPointer<KVRegister>& reg : m_boosterRegs) {
        if (reg)
            disconnect(reg, nullptr, this, nullptr);
        reg = nullptr;
    }
    m_booster = nullptr;
}

void TalvexExt::createBoosterRegisters()
{
    // The caller guarantees a non-null booster.
    KVDevice* booster = m_booster.data();
    connect(booster, SIGNAL(sigDeviceErrorCodeChanged(KVDevice*,quint16)), this,
            SLOT(onBoosterErrorCodeChanged(KVDevice*,quint16)));
    // Rep rates go back to 0 so the output power stays unscaled until the new booster's rates are
    // read.
    m_actRepRate = 0;
    m_stdRepRate = 0;
    struct Entry
    {
        BoosterReg role;
        bool onMainBoard;
        quint8 id;
        PriorityTypes priority;
        const char* slot;
    };
    // Each entry gives a booster register's role, whether it lives on the main board instead of
    // the booster, its id, priority and read slot.
    const Entry entries[] = {
        {BRegConfig, false, 0xB2, PriorityHigh, "onBoosterRegConfigRead"},
        {BRegSetup, false, 0x31, PriorityHigh, "onBoosterRegSetupRead"},
        {BRegActRepRate, false, 0x33, PriorityHigh, "onBoosterRegActRepRateRead"},
        {BRegStdRepRate, false, 0x34, PriorityHigh, "onBoosterRegStdRepRateRead"},
        {BRegRunTime, true, 0x80, PriorityHigh, "onBoosterRegRunTimeRead"},
        {BRegMaxLevelReduction, false, 0xB7, PriorityLow, "onBoosterRegMaxLevelReductionRead"},
        {BRegPowerlockSetup, false, 0x39, PriorityHigh, "onBoosterRegPowerlockSetupRead"},
        {BRegPowerlockStatus, false, 0x3A, PriorityHigh, "onBoosterRegPowerlockStatusRead"},
        {BRegPowerlockInterval, false, 0xBF, PriorityLow, "onBoosterRegPowerlockIntervalRead"},
        {BRegVisMonitor, false, 0x10, PriorityHigh, "onBoosterRegVisMonitorRead"},
        {BRegExtFeedback, false, 0x17, PriorityHigh, "onBoosterRegExtFeedbackRead"},
        {BRegPumpTemp, false, 0x97, PriorityHigh, "onBoosterRegPumpTempRead"},
        {BRegPumpCurrent, false, 0x1A, PriorityHigh, "onBoosterRegPumpCurrentRead"},
        {BRegReflection, false, 0x11, PriorityHigh, "onBoosterRegReflectionRead"},
        {BRegInputMonitor, false, 0x12, PriorityHigh, "onBoosterRegInputMonitorRead"},
    };
    // Run time is skipped when the main board already has it; both rep-rate registers are skipped
    // for editions that scale power by the main board's divider instead.
    for (const Entry& entry : entries) {
        if ((entry.role == BRegRunTime && m_edition.mainBoardRunTime)
            || ((entry.role == BRegActRepRate || entry.role == BRegStdRepRate) && !m_edition.boosterRepRates))
            continue;
        // Every created register is read at once.
        KVRegister* reg = createRegister(entry.onMainBoard ? m_device.data() : booster, entry.id, entry.priority,
                                         entry.slot);
        m_boosterRegs[entry.role] = reg;
        if (reg)
            reg->setReadRequest();
    }
}

bool TalvexExt::readFrontpanelReg3A()
{
    // Only this first front-panel read reports a missing front panel; the next two just fail.
    const int address = frontPanelAddress();
    if (address < 0) {
        extAddMessage(tr("Unable to detect Frontpanel module"));
        return false;
    }
    QByteArray data;
    if (!startupRead(quint8(address), 0x3A, QStringLiteral("Error reading Fronpanel reg. 0x3A - "), true, &data))
        return false;
    // The raw 32-bit value is divided by 1,000,000; for example 40,000,000 gives a base rate of
    // 40.0.
    m_baseRepRate = KVHandler::GetInt32(data, 0) / 1000000.0;
    return true;
}

bool TalvexExt::readFrontpanelRegB1()
{
    const int address = frontPanelAddress();
    if (address < 0)
        return false;
    QByteArray data;
    if (!startupRead(quint8(address), 0xB1, QStringLiteral("Error reading Frontpanel reg. 0xB1 - "), true, &data))
        return false;
    // Dividers larger than this are dropped from the step list read next.
    m_maxDivider = KVHandler::GetInt16(data, 0);
    return true;
}

bool TalvexExt::readFrontpanelReg38()
{
    const int address = frontPanelAddress();
    if (address < 0)
        return false;
    QByteArray data;
    if (!startupRead(quint8(address), 0x38, QStringLiteral("Error reading Frontpanel reg. 0x38 - "), false, &data))
        return false;

    // Pulse-picker presence decides whether the rate controls are shown at all.
    const bool picker = pulsePickerPresent();
    bool sliderPossible = true;
    // Fewer than three bytes hold at most one 16-bit divider.
    if (data.size() < 3) {
        emit setRepRateSliderVisibility(false);
    } else {
        QList<double> dividers;
        QList<double> rates;
        // The register is a list of 16-bit dividers, one every two bytes.
        for (int pos = 0; pos < data.size(); pos += 2) {
            const double divider = KVHandler::GetInt16(data, pos);
            if (divider <= m_maxDivider) {
                dividers.append(divider);
                // Rates are prepended, so they come out in reverse order of the dividers; a
                // divider of 0 gives rate 0.
                rates.prepend(divider != 0 ? m_baseRepRate / divider : 0.0);
            }
        }
        if (dividers.isEmpty()) {
            // Nothing the front panel allows: there is no rate to offer.
            sliderPossible = false;
        } else {
            // With base 40 and dividers 2, 4, 8 the steps are dividers [2, 4, 8], rates [5, 10,
            // 20] and range 5 to 20.
            emit setRepRateDividerSteps(dividers);
            emit setRepRateSteps(rates);
            const double last = dividers.last();
            const double first = dividers.first();
            emit setRepRateRange(last != 0 ? m_baseRepRate / last : 0.0, first != 0 ? m_baseRepRate / first : 0.0);
        }
    }
    // Slider and rate display follow pulse-picker presence; a front panel allowing no divider then
    // hides the slider again.
    emit setRepRateSliderVisibility(picker);
    emit setRepetitionRateVisibility(picker);
    if (!sliderPossible)
        emit setRepRateSliderVisibility(false);
    return true;
}

bool TalvexExt::boosterRangeRead(quint8 id, QByteArray* data)
{
    // The register id is printed as two upper-case hex digits, e.g. 0xE2 gives "0xE2".
    const QString prefix = QStringLiteral("Error reading Booster reg. 0x%1 - ")
                               .arg(QString::number(id, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    return startupRead(m_booster->deviceId(), id, prefix, false, data);
}

bool TalvexExt::readBoosterRegs()
{
    // No booster yields success here; readBoosterRegB0 then fails, so start-up still waits for
    // one.
    if (!m_booster)
        return true;
    QByteArray data;
    // The high limit is read at byte 6 and the low at byte 8 of each range register, both scaled
    // by the given factor.
    const auto lowHigh = [&data](double scale, double* low, double* high) {
        *high = KVHandler::GetInt16(data, 6) * scale;
        *low = KVHandler::GetInt16(data, 8) * scale;
    };
    double low = 0, high = 0;
    if (!boosterRangeRead(0x55, &data))
        return false;
    // Ranges 0x55 and 0x52 are used as read; 0xE2 and 0xE0 are in tenths, so a raw 1000 gives
    // 100.0.
    lowHigh(1.0, &low, &high);
    emit setPowerRangeMw(low, high);
    if (!boosterRangeRead(0xE2, &data))
        return false;
    lowHigh(0.1, &low, &high);
    emit setPowerRangePercent(low, high);
    if (!boosterRangeRead(0x52, &data))
        return false;
    lowHigh(1.0, &low, &high);
    emit setCurrentRangeMa(low, high);
    if (!boosterRangeRead(0xE0, &data))
        return false;
    lowHigh(0.1, &low, &high);
    emit setCurrentRangePercent(low, high);
    if (!boosterRangeRead(0xB1, &data))
        return false;
    // Register 0xB1's first 16-bit value is the maximum power used by updateOutputPowerMw.
    m_maxPower = KVHandler::GetInt16(data, 0);
    return true;
}

bool TalvexExt::readBoosterRegB0()
{
    if (!m_booster)
        return false;
    QByteArray data;
    if (!startupRead(m_booster->deviceId(), 0xB0, QStringLiteral("Error reading Booster reg. 0xB0 - "), true, &data))
        return false;
    // Only the low five bits are capability flags: constant current, constant power, modulation,
    // external trigger and powerlock.
    const quint16 bits = KVHandler::GetInt16(data, 0) & 0x1F;
    const bool constantCurrent = bits & 0x01;
    const bool constantPower = bits & 0x02;
    const bool modulation = bits & 0x04;
    const bool externTrigger = bits & 0x08;
    const bool powerlock = bits & 0x10;
    emit setPowerOperatingModeVisibility(constantPower);
    emit setCurrentOperatingModeVisibility(constantCurrent);
    // A modulated mode is offered only when its base mode is too.
    emit setPowerModulationOperatingModeVisibility(constantPower && modulation);
    emit setCurrentModulationOperatingModeVisibility(constantCurrent && modulation);
    emit setPowerLockOperatingModeVisibility(powerlock);
    emit setExternModulationVisibility(modulation);
    emit setExternTriggerVisibility(externTrigger);
    emit setExternPowerLockIntervalVisibility(powerlock);
    return true;
}

void TalvexExt::updateOutputPowerMw(quint16 powerSetRaw)
{
    // The set point is in tenths of a percent of the maximum power; for example maximum 2000 and
    // raw 500 give 20 × 50 / 100 = 10.
    const double c = (m_maxPower / 100.0) * (powerSetRaw / 10.0) / 100.0;
    // Editions without booster rep rates use the main board's divider instead of the rate ratio.
    if (!m_edition.boosterRepRates) {
        // Divided by the main board's divider: nothing before set point and divider are known,
        // and a divider of 0 gives no power.
        if (m_powerSetRead && m_dividerRead)
            emit setOutputPowerMw(m_divider != 0 ? c / m_divider : 0.0);
        return;
    }
    // A standard rate of 0 (not read yet, or reported so) leaves the power unscaled.
    const double ratio = m_stdRepRate != 0 ? double(m_actRepRate) / double(m_stdRepRate) : 1.0;
    // The ratio only ever lowers the power: a ratio above 1 leaves c as it is; for example actual
    // 5 and standard 10 halve it.
    emit setOutputPowerMw(ratio > 1 ? c : c * ratio);
}

void TalvexExt::updatePowerlockIndicator()
{
    // With a powerlock setup of 0 the indicator is never changed.
    if (m_powerlockSetup == 0)
        return;
    Indicator::Color colour = Indicator::Grey;
    // The lowest set status bit wins: bit 0 orange, then bit 1 green, then bit 2 red; none gives
    // grey.
    if (m_powerlockStatus & 0x01)
        colour = Indicator::Orange;
    else if (m_powerlockStatus & 0x02)
        colour = Indicator::Green;
    else if (m_powerlockStatus & 0x04)
        colour = Indicator::Red;
    emit setPowerlockIndicator(colour, false);
}

// ---- Device slots -----------------------------------------------------------------------------

void TalvexExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    // The base class handles the change first; then the status texts compute the new line and
    // lamp.
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // A missing device gives address 0 to the status texts.
    const TalvexStatusTexts::Update update = m_status.errorCodeChanged(errorCode, m_device ? m_device->deviceId() : 0);
    emitStatus(update);
    emit setStatusIndicator(update.lamp, false);
}

// ---- Main-board register slots ----------------------------------------------------------------

void TalvexExt::onRegEmissionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool)
{
    // Every read slot below returns on a failed read or data usable rejects, leaving the view
    // unchanged.
    if (!usable(status, readData))
        return;
    // Any non-zero first byte counts as emission on.
    m_emission = quint8(readData.at(0)) != 0;
    emit setEmissionLS(m_emission);
}

void TalvexExt::onRegUserTextRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool)
{
    // Only the read status is checked here, so an empty text reaches the fallback below.
    if (status != RegGetSuccessful)
        return;
    // The whole value is decoded as a local 8-bit string.
    QString text = KVHandler::GetLocal8BitString(readData, 0, -1);
    if (text.isEmpty())
        text = m_edition.emptyUserText;
    m_userText = text;
    emit setUserAreaText(text);
    nameModule(text);
}

void TalvexExt::onRegClockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                               bool)
{
    // All six bytes are needed; a shorter value would show bytes the device never sent.
    if (!usable(status, readData))
        return;
    // The clock is shown only when the codec can decode the bytes.
    if (const auto clock = TalvexRegisterCodec::clockFromBytes(readData)) {
        emit setDate(clock->day, clock->month, clock->year);
        emit setTime(clock->hour, clock->minute, clock->second);
    }
}

void TalvexExt::onRegPowerSetPercentRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                         quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The raw set point is kept, and its read flagged, for the output-power calculation.
    m_powerSetRaw = KVHandler::GetInt16(readData, 0);
    m_powerSetRead = true;
    emit setPowerPercent(m_powerSetRaw / 10.0);
    updateOutputPowerMw(m_powerSetRaw);
}

void TalvexExt::onRegCurrentSetPercentRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                           quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Current set point in tenths: raw 455 is shown as 45.5.
    emit setCurrentPercent(KVHandler::GetInt16(readData, 0) / 10.0);
}

void TalvexExt::onRegSetupBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                   bool)
{
    if (!usable(status, readData))
        return;
    // An unknown mode leaves the view's operating mode unchanged.
    const int index = modeIndexOf(KVHandler::GetInt16(readData, 0));
    if (index >= 0)
        emit setOperatingMode(index);
}

void TalvexExt::onRegRepRateDividerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                        quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The divider register may arrive as one or two bytes.
    m_divider = readData.size() == 1 ? KVHandler::GetInt8(readData, 0) : KVHandler::GetInt16(readData, 0);
    emit setRepRateDivider(m_divider);
    // A divider of 0 divides nothing: no rate is derived from it.
    emit setRepRate(m_divider != 0 ? m_baseRepRate / m_divider : 0.0);
    // Flagged only after the rate is shown; together with m_powerSetRead it gates the
    // divider-based output power.
    m_dividerRead = true;
    if (!m_edition.boosterRepRates)
        updateOutputPowerMw(m_powerSetRaw);
}

void TalvexExt::onRegRunTimeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested)
{
    // A main-board run time is decoded exactly like the booster's.
    onBoosterRegRunTimeRead(reg, status, dataType, readData, readIndex, requested);
}

void TalvexExt::onRegNimDelayRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool)
{
    if (!usable(status, readData))
        return;
    emit setNimDelay(nimDelayFromBits(KVHandler::GetInt16(readData, 0)));
}

// ---- Booster slots ----------------------------------------------------------------------------

void TalvexExt::onBoosterErrorCodeChanged(KVDevice*, quint16)
{
}

// Booster error code and config reads are accepted and ignored.
void TalvexExt::onBoosterRegConfigRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool)
{
}

void TalvexExt::onBoosterRegSetupRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The whole setup byte is kept so the extern actions can change single bits of it.
    m_boosterSetup = KVHandler::GetInt8(readData, 0);
    // Bit 1 is extern modulation and bit 2 extern trigger, each sent as 0 or 1.
    emit setExternModulation((m_boosterSetup >> 1) & 1);
    emit setExternTrigger((m_boosterSetup >> 2) & 1);
}

void TalvexExt::onBoosterRegActRepRateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                           quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Both rep-rate reads recompute the output power with the last set point.
    m_actRepRate = KVHandler::GetInt32(readData, 0);
    updateOutputPowerMw(m_powerSetRaw);
}

void TalvexExt::onBoosterRegStdRepRateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                           quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_stdRepRate = KVHandler::GetInt32(readData, 0);
    updateOutputPowerMw(m_powerSetRaw);
}

void TalvexExt::onBoosterRegRunTimeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                        quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The raw count is divided by 3600; 7200 is shown as 2.0.
    emit setRuntime(KVHandler::GetInt32(readData, 0) / 3600.0);
}

void TalvexExt::onBoosterRegMaxLevelReductionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                  QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // A non-zero max level reduction shows the safe-mode reset button.
    emit setSafeModeResetButtonVisible(KVHandler::GetInt8(readData, 0) != 0);
}

void TalvexExt::onBoosterRegPowerlockSetupRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                               QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Setup and status both feed the powerlock indicator; either read refreshes it.
    m_powerlockSetup = KVHandler::GetInt8(readData, 0);
    updatePowerlockIndicator();
}

void TalvexExt::onBoosterRegPowerlockStatusRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_powerlockStatus = KVHandler::GetInt8(readData, 0);
    updatePowerlockIndicator();
}

void TalvexExt::onBoosterRegPowerlockIntervalRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                  QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The interval is kept as read and sent unscaled.
    m_powerlockInterval = KVHandler::GetInt16(readData, 0);
    emit setExternPowerlockInterval(m_powerlockInterval);
}

void TalvexExt::onBoosterRegVisMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                           quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Divided by 1,000,000 as the base rep rate is.
    emit setPowerMonitor(KVHandler::GetInt32(readData, 0) / 1000000.0);
}

void TalvexExt::onBoosterRegExtFeedbackRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                            quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Divided by 1000: raw 2500 gives 2.5.
    emit setExtFeedback(KVHandler::GetInt16(readData, 0) / 1000.0);
}

void TalvexExt::onBoosterRegPumpTempRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                         quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Signed tenths: raw 253 gives 25.3.
    emit setPumpTemperature(s16(readData) / 10.0);
}

void TalvexExt::onBoosterRegPumpCurrentRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                            quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The same pump current feeds both the pump-current display and the output-current display.
    const double value = s16(readData) / 1000.0;
    emit setPumpCurrent(value);
    emit setOutputCurrentMa(value);
}

void TalvexExt::onBoosterRegReflectionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                           quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Reflection and input monitor are sent as the raw signed values.
    emit setReflection(s16(readData));
}

void TalvexExt::onBoosterRegInputMonitorRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    emit setInputMonitor(s16(readData));
}

// ---- Actions ----------------------------------------------------------------------------------

quint8 TalvexExt::emissionValue(bool on) const
{
    // Off is always 0; on adds the listed boosters to the edition's base.
    if (!on)
        return 0;
    // The padding byte is skipped; with base 3 and two boosters listed the value written is 5.
    const int boosters = m_moduleList.mid(1).count(char(kBoosterModuleType));
    return quint8((m_edition.emissionBase + boosters) & 0xFF);
}

void TalvexExt::emissionChangedByRC(bool on)
{
    // The state asked for, whatever the last read said: a request from a panel that has not
    // seen the latest read must not turn into its opposite.
    queueWrite(m_mainRegs[RegEmission], u8Bytes(emissionValue(on)));
}

void TalvexExt::operatingModeChanged(int index)
{
    // An index outside 0 to 4 writes 0, the same value as index 1.
    const quint16 value = index >= 0 && index < 5 ? kModeValues[index] : 0;
    queueWrite(m_mainRegs[RegSetupBits], u16Bytes(value));
}

void TalvexExt::outputPowerIndexChanged(int index)
{
    // The slider index actions only store the index for writeSettings; nothing is written to the
    // device.
    m_outputPowerIndex = index;
}

void TalvexExt::powerMwChanged(double)
{
}

void TalvexExt::powerPercentChanged(double value)
{
    // The percentage is written in tenths, and the shown output power follows the new value before
    // any read confirms it.
    const quint16 raw = TalvexRegisterCodec::tenths(value);
    queueWrite(m_mainRegs[RegPowerSet], u16Bytes(raw));
    updateOutputPowerMw(raw);
}

void TalvexExt::powerIndexChanged(int index)
{
    m_powerIndex = index;
}

void TalvexExt::outputCurrentIndexChanged(int index)
{
    m_outputCurrentIndex = index;
}

void TalvexExt::currentMaChanged(double)
{
}

void TalvexExt::currentPercentChanged(double value)
{
    queueWrite(m_mainRegs[RegCurrentSet], u16Bytes(TalvexRegisterCodec::tenths(value)));
}

void TalvexExt::currentIndexChanged(int index)
{
    m_currentIndex = index;
}

void TalvexExt::repRateChanged(double value)
{
    // A rate of 0 or below has no divider.
    if (!(value > 0))
        return;
    // The divider is the base rate over the asked rate, rounded; base 40 and rate 10 write 4.
    queueWrite(m_mainRegs[RegRepRateDivider], u16Bytes(TalvexRegisterCodec::roundToU16(m_baseRepRate / value)));
}

void TalvexExt::repRateDividerChanged(double value)
{
    // Dividers from the divider slider are truncated, not rounded.
    queueWrite(m_mainRegs[RegRepRateDivider], u16Bytes(TalvexRegisterCodec::truncateToU16(value)));
}

void TalvexExt::nimDelayChanged(double value)
{
    // The codec turns the delay into the register's bit pattern.
    queueWrite(m_mainRegs[RegNimDelay], u16Bytes(TalvexRegisterCodec::nimDelayToBits(value)));
}

void TalvexExt::interlockResetClicked()
{
    // Writing 1 to the interlock register asks for the reset.
    queueWrite(m_mainRegs[RegInterlock], u8Bytes(1));
}

void TalvexExt::userAreaChanged(QString text)
{
    QByteArray bytes;
    // The text is encoded as local 8-bit bytes, and the module takes the new name at once without
    // waiting for a read.
    KVHandler::SetLocal8BitString(bytes, text, false, 0, -1);
    queueWrite(m_mainRegs[RegUserText], bytes);
    nameModule(text);
}

void TalvexExt::watchdogChanged(int index)
{
    // Index 1 writes 5; every other index writes 0 to the same register the time-out writes to.
    queueWrite(m_mainRegs[RegWatchdog], u8Bytes(index == 1 ? 5 : 0));
}

void TalvexExt::watchdogTimeoutChanged(int value)
{
    // A time-out the register cannot hold is not written (never cut to 255 or 0, which
    // would switch the watchdog off).
    if (TalvexRegisterCodec::fitsU8(value))
        queueWrite(m_mainRegs[RegWatchdog], u8Bytes(quint8(value)));
}

void TalvexExt::clockButtonClicked()
{
    // The level-writes helper writes the current time to the clock register.
    LevelWrites::writeClockNow(m_mainRegs[RegClock]);
}

void TalvexExt::externPowerLockIntervalChanged(double value)
{
    // The interval is truncated and kept so the member matches what was written.
    m_powerlockInterval = TalvexRegisterCodec::truncateToU16(value);
    queueWrite(m_boosterRegs[BRegPowerlockInterval], u16Bytes(m_powerlockInterval));
}

void TalvexExt::externModulationChanged(int v)
{
    if (!m_booster)
        return;
    // Only bit 1 changes; the other bits are those of the last setup read.
    m_boosterSetup = v != 0 ? quint8(m_boosterSetup | 0x02) : quint8(m_boosterSetup & ~0x02);
    queueWrite(m_boosterRegs[BRegSetup], u8Bytes(m_boosterSetup));
}

void TalvexExt::externTriggerChanged(int v)
{
    if (!m_booster)
        return;
    m_boosterSetup = v != 0 ? quint8(m_boosterSetup | 0x04) : quint8(m_boosterSetup & ~0x04);
    queueWrite(m_boosterRegs[BRegSetup], u8Bytes(m_boosterSetup));
}

void TalvexExt::safeModeResetClicked()
{
    // Writing 0 to the max level reduction register is the safe-mode reset; without a booster
    // nothing is written.
    if (m_booster)
        queueWrite(m_boosterRegs[BRegMaxLevelReduction], u8Bytes(0));
}
