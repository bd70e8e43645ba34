/*
 * Builds and runs the VU-50 main-board extension. The static id lists one device type under three
 * system types, and a process-wide Timings value is copied by each new extension. The constructor
 * loads stored settings, relays the Ethernet block's reads as setter signals and attaches to the
 * main board. When a device is present it then creates the registers, some only for a status bit
 * or for firmware 200 and up. Each main-loop turn where startupDue holds builds the view and runs
 * a chain of module checks; if all of them pass, cached device state is replayed, reads are
 * requested and the extension marks itself ready.
 */
#include "talvexvu50ext.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "nimsyncword.h"
#include "talvexstatustexts.h"
#include "talvexvu50harmonicsext.h"
#include "triggerremotecontrol.h"

#include "vu50logging.h"

#include <QDebug>
#include <QTime>
#include <QTimer>

// The plug-in's resources live in a static library: registered by hand.
static void initTalvexVU50Resources()
{
    Q_INIT_RESOURCE(talvexvu50plugin);
}

namespace {

constexpr quint32 StatusBitD5Present = 0x40000;

// One Timings object for the whole process, made on first use. Each extension copies it in its
// constructor, so setDefaultTimings only reaches extensions built afterwards.
TalvexVU50Ext::Timings& sharedTimings()
{
    static TalvexVU50Ext::Timings timings;
    return timings;
}

// The extension's nine keys under "Extensions/<identifier>/".
const char* const DeltaKeys[] = {"deltaD2Value", "deltaD3Value", "deltaD4Value", "deltaD5Value", "deltaWLValue"};

} // namespace

// Returns a copy; changing the copy changes nothing until it is passed to setDefaultTimings.
TalvexVU50Ext::Timings TalvexVU50Ext::defaultTimings()
{
    return sharedTimings();
}

void TalvexVU50Ext::setDefaultTimings(const Timings& t)
{
    sharedTimings() = t;
}

// The three entries differ only in sysType (0x00, 0x63, 0x64). Each accepts bus address 0 only and
// any firmware number from 0x0000 to 0xFFFF.
DHExtensionId TalvexVU50Ext::buildExtensionId()
{
    DHExtensionId id;
    id.type = MainboardDevice1Primary;
    id.name = QStringLiteral("Talvex VU-50 Extension");
    id.title = QStringLiteral("Talvex VU-50 Extension");
    for (const quint8 sysType : {quint8(0x00), quint8(0x63), quint8(0x64)}) {
        DevTypeEntry entry;
        entry.deviceType = 0x008B;
        entry.sysType = sysType;
        entry.addressMin = 0;
        entry.addressMax = 0;
        entry.fwVersionMin = 0x0000;
        entry.fwVersionMax = 0xFFFF;
        id.deviceTypes.append(entry);
    }
    id.libraryFile = QStringLiteral("TalvexVU50Plugin.dll");
    id.version = QStringLiteral("1.4.0.1700");
    return id;
}

// Builds a fresh id on every call and derives the identifier string from it.
QString TalvexVU50Ext::extensionIdentifier()
{
    return buildExtensionId().extensionId(1);
}

// Runs in a fixed order: resources, settings, Ethernet relays, device attach, then registers.
// Without a device it returns right after attachDevice. In that case no register is created,
// nimDelayWeights stays empty, and neither the settle delay nor the precise timer type is set.
TalvexVU50Ext::TalvexVU50Ext(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                             KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem,
                             QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem, parent)
    , timings(sharedTimings())
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::TalvexVU50Ext";
    initTalvexVU50Resources();
    Q_ASSERT_X(m_item, "TalvexVU50Ext", "deviceData");
    Q_ASSERT_X(m_device, "TalvexVU50Ext", "kvDevice");
    // Q_ASSERT_X only checks in debug builds; in release a missing item leaves handlerData null
    // instead of being dereferenced.
    handlerData = m_item ? m_item->handler : nullptr;

    setItemIcons(QStringLiteral(":/TalvexVU50/images/TalvexVU50_16.png"),
                 QStringLiteral(":/TalvexVU50/images/TalvexVU50_32.png"));
    Q_ASSERT(!m_item || !m_item->getIconH16().isNull());
    Q_ASSERT(!m_item || !m_item->getIconH32().isNull());

    // Settings are loaded before any register exists, so stretcherDelta and the four indices hold
    // their stored values from the start.
    readSettings();

    // Parented to the extension, so Qt deletes it together with the extension.
    ethernetBlock = new EthernetBlock(this);
    EthernetBlock* eth = ethernetBlock;
    // The block's bool becomes the view's enum: true gives Static, false gives DHCP.
    connect(eth, &EthernetBlock::ipAssignmentRead, this, [this](bool staticAddress) {
        emit setEthernetIPAssignment(staticAddress ? TalvexVU50View::Static : TalvexVU50View::DHCP);
    });
    connect(eth, &EthernetBlock::hostnameRead, this, &TalvexVU50Ext::setEthernetHostname);
    // These relays capture the block and call its getter when the read signal fires, so the value
    // sent is the one the block holds at that moment.
    connect(eth, &EthernetBlock::systemIpRead, this, [this, eth] { emit setEthernetSystemIp(eth->systemIp()); });
    connect(eth, &EthernetBlock::systemPortRead, this, &TalvexVU50Ext::setEthernetSystemPort);
    connect(eth, &EthernetBlock::subnetIpRead, this, [this, eth] { emit setEthernetSubnetIp(eth->subnetIp()); });
    connect(eth, &EthernetBlock::gatewayIpRead, this, [this, eth] { emit setEthernetGatewayIp(eth->gatewayIp()); });
    connect(eth, &EthernetBlock::macAddressRead, this, [this, eth] { emit setEthernetMacAddress(eth->macAddress()); });

    // The six device signals and the cached mode, status bits, error code, firmware text and
    // serial number.
    attachDevice(true);
    if (!m_device)
        return;
    // Firmware number and sysType are read only once, here. The register set below and the
    // start-up's visibility choices depend on them.
    deviceSysType = m_device->deviceSysType();
    firmwareVersion = m_device->deviceFirmwareVersion();

    KVDevice* d = m_device.data();
    // Registers given a read slot have that handler connected as reader; those given nullptr have
    // no reader. Only the service counter (0xEC) is created with a read request.
    regEmission = createRegister(d, 0x30, PriorityHigh, &TalvexVU50Ext::onRegEmissionRead, false);
    regInterlock = createRegister(d, 0x32, PriorityHigh, &TalvexVU50Ext::onRegInterlockRead, false);
    regWatchdog = createRegister(d, 0x36, PriorityLow, &TalvexVU50Ext::onRegWatchdogRead, false);
    regUserText = createRegister(d, 0x8D, PriorityLow, &TalvexVU50Ext::onRegUserTextRead, false);
    regClock = createRegister(d, 0x33, PriorityHigh, &TalvexVU50Ext::onRegClockRead, false);
    regPowerSetPercent = createRegister(d, 0x37, PriorityHigh, &TalvexVU50Ext::onRegPowerSetPercentRead, false);
    regErrorCode = createRegister(d, 0x67, PriorityHigh, nullptr, false);
    regServiceCounter = createRegister(d, 0xEC, PriorityLow, &TalvexVU50Ext::onRegServiceCounterRead, true);
    regSetupBits = createRegister(d, 0x31, PriorityHigh, &TalvexVU50Ext::onRegSetupBitsRead, false);
    regRepRate = createRegister(d, 0x38, PriorityHigh, &TalvexVU50Ext::onRegRepRateCurrentRead, false);
    regNimDelay1 = createRegister(d, 0x3A, PriorityHigh, &TalvexVU50Ext::onRegNimDelay1Read, false);
    regNimDelay2 = createRegister(d, 0x39, PriorityHigh, &TalvexVU50Ext::onRegNimDelay2Read, false);
    regBurstMode = createRegister(d, 0xBB, PriorityHigh, &TalvexVU50Ext::onRegBurstModeRead, false);
    regPulsesPerBurst = createRegister(d, 0x3D, PriorityHigh, &TalvexVU50Ext::onRegPulsesPerBurstRead, false);
    regStretcherReset = createRegister(d, 0x3F, PriorityLow, nullptr, false);
    regApplySetPoints = createRegister(d, 0xB5, PriorityLow, nullptr, false);
    regSaveFactory = createRegister(d, 0xB7, PriorityLow, nullptr, false);
    regRecallFactory = createRegister(d, 0xB8, PriorityLow, nullptr, false);
    regSaveUser = createRegister(d, 0xB9, PriorityLow, nullptr, false);
    regRecallUser = createRegister(d, 0xBA, PriorityLow, nullptr, false);
    regSaveStartup = createRegister(d, 0xB0, PriorityLow, nullptr, false);
    regSetPoint[AxisD2] = createRegister(d, 0xB1, PriorityHigh, &TalvexVU50Ext::onRegTPSR_D2_SetPointRead, false);
    regSetPoint[AxisD3] = createRegister(d, 0xB2, PriorityHigh, &TalvexVU50Ext::onRegTPSR_D3_SetPointRead, false);
    regSetPoint[AxisD4] = createRegister(d, 0xB3, PriorityHigh, &TalvexVU50Ext::onRegTPSR_D4_SetPointRead, false);
    regSetPoint[AxisWL] = createRegister(d, 0xB4, PriorityHigh, &TalvexVU50Ext::onRegTPSR_WL_SetPointRead, false);
    // m_statusBits is the value cached by attachDevice at this moment. Without the bit,
    // regSetPoint[AxisD5] stays null and the start-up's set-point loop skips it.
    if (m_statusBits & StatusBitD5Present)
        regSetPoint[AxisD5] = createRegister(d, 0x21, PriorityHigh, &TalvexVU50Ext::onRegTPSR_D5_SetPointRead, false);
    currentValuesRegister = createRegister(d, 0xB6, PriorityHigh, &TalvexVU50Ext::onRegTPSR_CurrentValuesRead, false);
    regAutoCalibration = createRegister(d, 0xE7, PriorityLow, &TalvexVU50Ext::onRegTPSR_AutoCalibrationRead, false);
    regPeakHold = createRegister(d, 0xED, PriorityLow, &TalvexVU50Ext::onRegTPSR_PeakHoldRead, false);
    // Ten descriptor registers, 0xF0 to 0xF9, all feeding one read slot.
    for (int i = 0; i < 10; ++i)
        regDescriptor[i] = createRegister(d, quint8(0xF0 + i), PriorityLow,
                                          &TalvexVU50Ext::onRegTPSR_CoefficientsDescriptorRead, false);
    regInvalidProfileReset = createRegister(d, 0x76, PriorityLow, nullptr, false);
    regSetPointUnreachableReset = createRegister(d, 0x77, PriorityLow, nullptr, false);
    // Below firmware 200 these four stay null; the start-up asks for their reads through
    // requestRead, which ignores null.
    if (firmwareVersion >= 200) {
        regSystemOutputPower = createRegister(d, 0xE8, PriorityHigh, &TalvexVU50Ext::onBoosterRegSystemOutputPwr, false);
        regPeakOutputPowerMerit = createRegister(d, 0xEA, PriorityHigh, &TalvexVU50Ext::onRegPeakOutputPowerMerit, false);
        regPeakOutputPower = createRegister(d, 0xEB, PriorityHigh, &TalvexVU50Ext::onBoosterRegPeakOutputPwr, false);
        regSafetyShutter = createRegister(d, 0xE6, PriorityHigh, &TalvexVU50Ext::onRegSafetyShutterEnable, false);
    }

    nimDelayWeights = {10, 15, 35, 70, 145, 290, 575, 1150, 2300, 4610};

    // Counted from the start, and again whenever the main board comes back to mode Normal.
    setSettleDelay(timings.settleMs);
    // Turns that never come early: Qt's coarse timer may end a 500 ms wait up to 25 ms early,
    // so the turn due just after the 2000 ms settle delay could come just before it, and the
    // start-up would wait a whole turn more.
    extMainLoopTimer->setTimerType(Qt::PreciseTimer);
}

TalvexVU50Ext::~TalvexVU50Ext()
{
    // Settings are stored before anything is torn down.
    writeSettings();
    // A spot shift still running ends here: no further step, the seed locked again when the
    // procedure had opened it.
    if (seedShiftProcedure) {
        seedShiftProcedure->abort();
        delete seedShiftProcedure;
        seedShiftProcedure = nullptr;
    }
    // The harmonics extension and the control panel are owned here and go with the extension;
    // deleting a null pointer does nothing.
    delete harmonicsExt;
    harmonicsExt = nullptr;
    // The control panel and its view go with the extension (the pane only watches them).
    delete extMainControl;
}

// Keys go through settingsKey, so each extension reads its own entries. A missing key gives 0 for
// each of the four indices and 0.1 for each delta.
void TalvexVU50Ext::readSettings()
{
    DHSettings settings;
    outputPowerIndex = settings.value(settingsKey(QStringLiteral("outputPowerIndex")), 0).toInt();
    powerIndex = settings.value(settingsKey(QStringLiteral("powerIndex")), 0).toInt();
    outputCurrentIndex = settings.value(settingsKey(QStringLiteral("outputCurrentIndex")), 0).toInt();
    currentIndex = settings.value(settingsKey(QStringLiteral("currentIndex")), 0).toInt();
    // DeltaKeys is indexed by axis, so its five entries must stay in Axis order: D2, D3, D4, D5,
    // WL.
    for (int axis = 0; axis < AxisCount; ++axis)
        stretcherDelta[axis] = settings.value(settingsKey(QLatin1String(DeltaKeys[axis])), 0.1).toFloat();
}

// Mirrors readSettings key for key, so values stored here are the ones read back at the next
// construction.
void TalvexVU50Ext::writeSettings()
{
    DHSettings settings;
    settings.setValue(settingsKey(QStringLiteral("outputPowerIndex")), outputPowerIndex);
    settings.setValue(settingsKey(QStringLiteral("powerIndex")), powerIndex);
    settings.setValue(settingsKey(QStringLiteral("outputCurrentIndex")), outputCurrentIndex);
    settings.setValue(settingsKey(QStringLiteral("currentIndex")), currentIndex);
    for (int axis = 0; axis < AxisCount; ++axis)
        settings.setValue(settingsKey(QLatin1String(DeltaKeys[axis])), stretcherDelta[axis]);
}

DHExtensionId TalvexVU50Ext::extGetExtensionId()
{
    return buildExtensionId();
}

QString TalvexVU50Ext::shortFirmwareText(const QString& text)
{
    return TalvexStatusTexts::shortFirmwareVersion(text);
}

// Returns nullptr when the handler cannot create the register. With a slot, the reader is
// connected in RequestRead mode when request is true and in TellLastRead mode otherwise. Without a
// slot, request only sets the read-request flag.
KVRegister* TalvexVU50Ext::createRegister(KVDevice* device, quint8 id, PriorityTypes priority, ReadSlot slot,
                                          bool request)
{
    KVRegister* reg = KVHandler::registerCreate(device, id, priority, RegDataRaw);
    if (!reg)
        return nullptr;
    if (slot)
        reg->connectReader(this, slot, request ? KVRegister::RequestRead : KVRegister::TellLastRead);
    else if (request)
        reg->setReadRequest();
    return reg;
}

// Does nothing for null, which covers registers never created: no device, firmware below 200, or
// the D5 bit clear.
void TalvexVU50Ext::requestRead(KVRegister* reg)
{
    if (reg)
        reg->setReadRequest();
}

// Called on every timer turn. The start-up runs only when startupDue says so, while the view's
// enabled state follows extReady on every turn. The panel therefore stays disabled until a
// start-up succeeds.
void TalvexVU50Ext::extMainLoop()
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::extMainLoop()" << busAddress()
             << KVHandler::GetModuleModeStr(m_mode) << (extReady ? "true" : "false")
             << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));

    if (startupDue()) {
        createView();
        // && evaluates left to right and stops at the first false, so each check runs only if all
        // the earlier ones passed. A failure skips everything below and leaves extReady as it was.
        const bool passed = readModuleMap() && detectEthernetModule() && detectBoosterModule()
            && detectSeedModule() && detectEnvironmentalMonitorModule() && detectPulsePickerModule()
            && detectHarmonicsModule() && readMinimumRepRate() && readMaximumRepRate() && readSeedFrequency();
        if (passed) {
            emit setSerialNumber(m_moduleSerial);
            // Replays the cached firmware, status bits and error code through the handlers used
            // for device signals, so the view just built receives them.
            onDeviceFwVerChanged(m_device, firmwareVersion, m_firmware);
            onDeviceStatusBitsChanged(m_device, m_statusBits);
            onDeviceErrorCodeChanged(m_device, m_errorCode);

            for (KVRegister* reg : {regEmission, regInterlock, regUserText, regWatchdog, regClock,
                                    regPowerSetPercent, regRepRate, regBurstMode, regPulsesPerBurst, regNimDelay1,
                                    regNimDelay2, currentValuesRegister})
                requestRead(reg);
            for (KVRegister* reg : regDescriptor)
                requestRead(reg);
            requestRead(regAutoCalibration);
            // The peak hold too: polled since the construction, a state that does not change
            // would otherwise never reach the view built after its first read.
            requestRead(regPeakHold);

            // Set-point reads wait deferredSetPointReadMs (2000 ms by default). The register is
            // the timer's context, so the lambda does not run if the register is destroyed first;
            // a null entry, such as D5 without its bit, is skipped.
            for (int axis : {AxisD2, AxisD3, AxisD4, AxisD5, AxisWL}) {
                if (KVRegister* reg = regSetPoint[axis])
                    QTimer::singleShot(timings.deferredSetPointReadMs, reg, [reg] { reg->setReadRequest(); });
            }

            // Of the three accepted sysTypes only 0x64 is above 0x63: 0x00 and 0x63 hide burst
            // mode, 0x64 shows it.
            emit setBurstModeVisible(deviceSysType > 0x63);
            // The shutter is shown only with firmware 200 or later, a detected environmental
            // monitor and a monitor PCB version above 2; PCB version 2 hides it.
            emit signalSafetyShutterIsVisible(firmwareVersion >= 200 && environmentalMonitorDevice
                                              && environmentalMonitorDevice->devicePCBVersion() > 2);
            emit signalPeakOutputPowerMeritAvailable(firmwareVersion >= 200);
            for (KVRegister* reg : {regSystemOutputPower, regPeakOutputPower, regPeakOutputPowerMerit, regSafetyShutter})
                requestRead(reg);

            updateStretcherButtons();

            extReady = true;
            emit sigExtReadyChanged(true);
            qCDebug(lcTalvexVU50) << "TalvexVU50Ext::extMainLoop()" << busAddress() << "READY"
                     << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        }
    }
    enableMainControlWidget(extReady);
}

void TalvexVU50Ext::enableMainControlWidget(bool enable)
{
    setViewEnabled(enable);
}

// Each call makes a new panel with no parent, so the caller owns it. Emission, trigger and shutter
// requests go from the panel to the extension, and the matching state comes back through the
// connected signals.
QWidget* TalvexVU50Ext::extRemoteControl()
{
    auto* panel = new TriggerRemoteControl(nullptr);
    connect(panel, &RemoteControl::emissionChangedByRC, this, &TalvexVU50Ext::emissionChanged);
    connect(this, &TalvexVU50Ext::setEmission, panel, &TriggerRemoteControl::setEmissionLS);
    connect(panel, &TriggerRemoteControl::softwareTriggerClicked, this, &TalvexVU50Ext::softwareTriggerClicked);
    connect(this, &TalvexVU50Ext::setSoftwareTriggerEnabled, panel, &TriggerRemoteControl::setSoftwareTriggerEnabled);
    connect(this, &TalvexVU50Ext::setSoftwareTriggerVisible, panel, &TriggerRemoteControl::setSoftwareTriggerVisible);
    connect(this, &TalvexVU50Ext::signalSafetyShutterIsVisible, panel, &TriggerRemoteControl::slotSafetyShutterIsVisible);
    connect(this, &TalvexVU50Ext::signalSafetyShutterIsOpen, panel, &TriggerRemoteControl::slotSafetyShutterIsOpen);
    connect(panel, &TriggerRemoteControl::signalSetShutterOpen, this, &TalvexVU50Ext::slotSetShutterOpen);
    return panel;
}

void TalvexVU50Ext::extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags)
{
    if (chain != SelectorChain)
        qCDebug(lcTalvexVU50) << "extCurrent DeviceStatusModel" << int(chain);
    else
        qCDebug(lcTalvexVU50) << "deviceData:" << m_item.data() << "sourceItem:" << sourceItem;
    DeviceExtensionBase::extItemCurrent(chain, sourceItem, flags);
}

// The code is cut to 16 bits before the lookup: 0x10005 is looked up as 5.
double TalvexVU50Ext::nimDelayFromCode(unsigned code) const
{
    return NimSyncWord::nimDelay(quint16(code));
}

unsigned TalvexVU50Ext::nimDelayCodeFor(double delay) const
{
    return NimSyncWord::nimCode(delay);
}
