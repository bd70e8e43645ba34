/*
 * Shared base of the laser extensions whose booster, seed, Ethernet and optional pulse-picker
 * modules are found through the main board's module list. The constructor wires the Ethernet block
 * into the view signals, reads the view options and creates the main board's polled registers.
 * Each main-loop turn, while the device is in mode Normal and not ready, it creates the view and
 * runs the start-up steps in order; only when all succeed are the main registers read and the
 * extension set ready, so a failed step is tried again on the next turn. Read slots turn replies
 * into view signals. View actions become register writes, each value range-checked and refused
 * rather than cut.
 */
#include "gorvikextbase.h"

#include "devicedata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "submodulemover.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QLayout>

#include <cmath>
#include <memory>

using namespace TalvexExtKit;

namespace {

// Colours of the powerlock indicator, picked in updatePowerlockIndicator.
constexpr Indicator::Color Grey = 0xFF555555u;
constexpr Indicator::Color Green = 0xFF95D400u;
constexpr Indicator::Color Orange = 0xFFF58B2Eu;
constexpr Indicator::Color Red = 0xFFFF0000u;

// A divider reply of one byte is the divider itself; longer replies hold a 16-bit word.
quint16 dividerOf(const QByteArray& data)
{
    // A reply {0x05} gives 5; a two-byte reply is read as a 16-bit word from offset 0.
    return data.size() == 1 ? quint8(data.at(0)) : quint16(KVHandler::GetInt16(data, 0));
}

// Extension signals wired to the view's slots of the same names.
const char* const kViewSignals[] = {
    "setRepRateSliderVisibility(bool)",
    "setInterlockIndicator(Indicator::Color,bool)",
    "setInterlockResetButtonVisible(bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setStatusText(QString)",
    "setSerialNumber(QString)",
    "setFirmwareVersion(QString)",
    "setUserAreaText(QString)",
    "setWatchdog(int)",
    "setWatchdogTimeout(int)",
    "setDate(quint8,quint8,quint8)",
    "setTime(quint8,quint8,quint8)",
    "setPower(double)",
    "setOperatingMode(int)",
    "setAllowExtFeedback(bool)",
    "setPowerRange(double,double)",
    "setRepRate(double)",
    "setRepRateRange(double,double)",
    "setRepRateDivider(double)",
    "setRepRateDividerRange(double,double)",
    "setRepRateDividerSteps(QList<double>)",
    "setRepRateSteps(QList<double>)",
    "setNimDelay(double)",
    "setResetButtonVisible(bool)",
    "setPowerlockInterval(double)",
    "setPowerlockIndicator(Indicator::Color,bool)",
    "setPowerlockFeedback(double)",
    "setEthernetIPAssignment(GorvikViewBase::DHCPState)",
    "setEthernetHostname(QString)",
    "setEthernetSystemIp(uchar,uchar,uchar,uchar)",
    "setEthernetSystemPort(ushort)",
    "setEthernetSubnetIp(uchar,uchar,uchar,uchar)",
    "setEthernetGatewayIp(uchar,uchar,uchar,uchar)",
    "setEthernetMacAddress(uchar,uchar,uchar,uchar,uchar,uchar)",
    "setEthernetSettingsReadOnly(bool)",
};

// View signals wired to the extension's slots of the same names.
const char* const kViewActions[] = {
    "interlockResetClicked()",
    "userAreaChanged(QString)",
    "externPowerLockIntervalChanged(double)",
    "watchdogChanged(int)",
    "watchdogTimeoutChanged(int)",
    "clockButtonClicked()",
    "powerlockViewChanged(bool)",
    "systemInfoViewChanged(bool)",
    "powerChanged(double)",
    "operatingModeChanged(int)",
    "repRateChanged(double)",
    "repRateDividerChanged(double)",
    "nimDelayChanged(double)",
    "resetClicked()",
    "ethernetSystemIPAssignmentChanged(GorvikViewBase::DHCPState)",
    "ethernetSystemHostnameChanged(QString)",
    "ethernetSystemIpChanged(uchar,uchar,uchar,uchar)",
    "ethernetSystemPortChanged(ushort)",
    "ethernetSubnetIpChanged(uchar,uchar,uchar,uchar)",
    "ethernetGatewayIpChanged(uchar,uchar,uchar,uchar)",
};

// Keys of the two view options; they are read and saved only when listed in the product's
// viewOptionKeys, and a missing one reads as false in pushViewOptions.
const char kViewPowerlockKey[] = "viewPowerlock";
const char kViewSystemInfoKey[] = "viewSystemInfo";

} // namespace

GorvikExtBase::GorvikExtBase(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                             KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                             QObject* parent, const Product& product)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_product(product)
    , m_handlerData(item ? item->handler : nullptr)
    , m_status(product.translationContext)
    , m_ethernet(new EthernetBlock(this))
{
    // The block decides by this controller whether its writes go out, so it must be set before any
    // network setting is written.
    m_ethernet->setController(controller);
    // The block's bool becomes the view's state: true is Static, false is DHCP.
    connect(m_ethernet, &EthernetBlock::ipAssignmentRead, this, [this](bool staticAddress) {
        emit setEthernetIPAssignment(staticAddress ? GorvikViewBase::Static : GorvikViewBase::DHCP);
    });
    connect(m_ethernet, &EthernetBlock::hostnameRead, this, &GorvikExtBase::setEthernetHostname);
    connect(m_ethernet, &EthernetBlock::systemIpRead, this, &GorvikExtBase::setEthernetSystemIp);
    connect(m_ethernet, &EthernetBlock::systemPortRead, this, &GorvikExtBase::setEthernetSystemPort);
    connect(m_ethernet, &EthernetBlock::subnetIpRead, this, &GorvikExtBase::setEthernetSubnetIp);
    connect(m_ethernet, &EthernetBlock::gatewayIpRead, this, &GorvikExtBase::setEthernetGatewayIp);
    connect(m_ethernet, &EthernetBlock::macAddressRead, this, &GorvikExtBase::setEthernetMacAddress);
    readSettings();
    attachDevice();
    setItemIcons(product.icon16, product.icon32);
    // Without a device no main-board register is created; the start-up steps that need m_device
    // then fail.
    if (!m_device)
        return;
    m_regs[RegEmission] = pollRegister(m_device, 0x30, PriorityHigh, "onRegEmissionRead");
    // The error-code register is created only for a product whose reset clears it; it has no read
    // slot, and interlockResetClicked writes 0 to it.
    if (product.resetClearsErrorCode)
        m_regs[RegErrorCode] = pollRegister(m_device, 0x67, PriorityLow, nullptr);
    m_regs[RegInterlock] = pollRegister(m_device, 0x32, PriorityHigh, "onRegInterlockRead");
    m_regs[RegWatchdog] = pollRegister(m_device, 0x36, PriorityLow, "onRegWatchdogRead");
    m_regs[RegUserText] = pollRegister(m_device, 0x8D, PriorityLow, "onRegUserTextRead");
    m_regs[RegClock] = pollRegister(m_device, 0x33, PriorityHigh, "onRegClockRead");
    m_regs[RegPowerLevel] = pollRegister(m_device, 0x37, PriorityHigh, "onRegPowerLevelRead");
    m_regs[RegSetupBits] = pollRegister(m_device, 0x31, PriorityHigh, "onRegSetupBitsRead");
    m_regs[RegRepRateDivider] = pollRegister(m_device, 0x34, PriorityHigh, "onRegRepRateDividerRead");
}

GorvikExtBase::~GorvikExtBase()
{
    writeSettings();
}

// The decoding layout that attachModules passes to ModuleListDecoder::decode.
ModuleListDecoder::Layout GorvikExtBase::moduleListLayout()
{
    ModuleListDecoder::Layout layout;
    layout.byteEntriesUpTo = 32;
    layout.pagesToContinuation = true;
    layout.lastAddress = LastModuleAddress;
    return layout;
}

KVRegister* GorvikExtBase::pollRegister(KVDevice* device, quint8 id, PriorityTypes priority, const char* slotName)
{
    // With a slot name the register is wired to that slot; without one it is created bare through
    // registerCreate with data type 0, and only written to.
    if (slotName)
        return createRegister(this, device, id, priority, slotName);
    return KVHandler::registerCreate(device, id, priority, RegDataTypes(0));
}

void GorvikExtBase::write(KVRegister* reg, const QByteArray& bytes)
{
    queueWrite(reg, bytes);
}

// Reverse lookup in m_moduleMap, scanned in ascending address order, so the lowest address holding
// that type wins; callers take 0 as "not present".
quint8 GorvikExtBase::moduleAddress(quint16 type) const
{
    for (auto it = m_moduleMap.cbegin(); it != m_moduleMap.cend(); ++it) {
        if (it.value() == type)
            return it.key();
    }
    return 0;
}

// ---- Settings ---------------------------------------------------------------------------------

void GorvikExtBase::readSettings()
{
    DHSettings settings;
    // A key never saved reads as false.
    for (const QString& key : m_product.viewOptionKeys)
        m_viewOptions.insert(key, settings.value(settingsKey(key), false).toBool());
}

void GorvikExtBase::writeSettings()
{
    DHSettings settings;
    for (const QString& key : m_product.viewOptionKeys)
        settings.setValue(settingsKey(key), m_viewOptions.value(key));
}

void GorvikExtBase::systemInfoViewChanged(bool view)
{
    setViewOption(QLatin1String(kViewSystemInfoKey), view);
}

void GorvikExtBase::powerlockViewChanged(bool view)
{
    setViewOption(QLatin1String(kViewPowerlockKey), view);
}

// ---- Main loop --------------------------------------------------------------------------------

void GorvikExtBase::extMainLoop()
{
    // Runs on every turn until ready. Once the view container exists, newViewContainer returns
    // null and createView returns early, so the view is built once.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        // The steps stop at the first failure, so the next turn starts again from attachModules;
        // repeated attaches are cheap because attachBooster and EthernetBlock::attach keep an
        // unchanged device's registers.
        const bool done = runStartupSteps({
            [this] { return attachModules(); },
            [this] { return attachEthernetModule(); },
            [this] { return readBoosterRegB0(); },
            [this] { return readBoosterRegE2(); },
            [this] { return readSeedReg3C(); },
            [this] { return readBoosterReg35(); },
            [this] { return readMainboardReg3D(); },
            [this] { return productStartupSteps(); },
        });
        if (done) {
            // RegErrorCode is left out (it has no read slot); RegNimDelay exists by now because
            // attachModules created it.
            for (MainReg reg : {RegEmission, RegInterlock, RegUserText, RegWatchdog, RegClock, RegPowerLevel,
                                RegSetupBits, RegRepRateDivider, RegNimDelay}) {
                if (m_regs[reg])
                    m_regs[reg]->setReadRequest();
            }
            requestProductReads();
            becomeReady();
        }
    }
    // Runs every turn, so the view is disabled as soon as the ready state drops.
    setViewEnabled(extReady);
}

// ---- Module search ----------------------------------------------------------------------------

bool GorvikExtBase::attachModules()
{
    if (!m_device)
        return false;
    const quint8 own = busAddress();
    QByteArray list;
    // Blocking read of the module list from the main board's own address; a failure reports the
    // status text and fails the step.
    if (!startupRead(this, own, 0x79, QStringLiteral("Error reading reg. 0x79 - "), true, &list))
        return false;
    const QMap<quint8, quint16> modules =
        ModuleListDecoder::decode(list, own, moduleListLayout(), [this, own](QByteArray* more) {
            // The decoder can fetch further pages through blocking reads of the continuation
            // register; a read that is not RegGetSuccessful tells it no more data came.
            return extKVHandler->registerRead(extKVController, own, ModuleListDecoder::ContinuationRegister, more)
                   == RegGetSuccessful;
        });
    // The map gets the decoded modules plus the empty addresses up to LastModuleAddress; the mover
    // only gets the addresses that were found.
    m_moduleMap = ModuleListDecoder::withEmptyAddresses(modules, LastModuleAddress);
    SubModuleMover::move(this, m_handlerData, m_item, modules.keys());

    // The booster is checked before the seed; either one missing fails the step with its message.
    if (!attachBooster() || !attachSeed())
        return false;
    // Runs only after m_moduleMap is filled, because the NIM delay register's id depends on
    // whether a pulse picker is listed.
    createNimDelayRegister();
    return true;
}

bool GorvikExtBase::attachBooster()
{
    const quint8 address = moduleAddress(BoosterType);
    if (address == 0) {
        extAddMessage(QCoreApplication::translate(m_product.translationContext,
                                                  "Unable to detect the \"Marvo Booster\" module 0x006A"));
        return false;
    }
    KVDevice* booster = extKVHandler->deviceGet(extKVController, address);
    // An unchanged booster keeps its registers, so a retried step neither creates them again nor
    // requests new reads.
    if (booster && booster == m_boosterDevice)
        return true;
    // Registers of a former booster stop reaching this extension before the new ones are made.
    for (const QPointer<KVRegister>& reg : qAsConst(m_boosterRegs)) {
        if (reg)
            disconnect(reg, nullptr, this, nullptr);
    }
    m_boosterRegs.clear();
    m_boosterDevice = booster;
    // A listed address with no device still passes; the booster reads that follow then fail,
    // because moduleRead refuses a null device.
    if (!booster)
        return true;

    // Creates a booster register, hands it to registerBoosterRegister and requests one read.
    const auto boosterRegister = [this, booster](quint8 id, PriorityTypes priority, const char* slot) {
        KVRegister* reg = pollRegister(booster, id, priority, slot);
        registerBoosterRegister(reg);
        if (reg)
            reg->setReadRequest();
        return reg;
    };
    m_boosterMaxLevelReduction = boosterRegister(0xB7, PriorityLow, "onRegBoosterMaxLevelReductionRead");
    boosterRegister(0x39, PriorityHigh, "onBoosterPowerlockSetupRead");
    boosterRegister(0x3A, PriorityHigh, "onBoosterPowerlockStatusRead");
    boosterRegister(0x17, PriorityHigh, "onBoosterExtFeedbackRead");
    m_boosterPowerlockInterval = boosterRegister(0xBF, PriorityLow, "onBoosterPowerlockIntervalRead");
    createProductBoosterRegisters(booster);
    return true;
}

bool GorvikExtBase::attachSeed()
{
    const quint8 address = moduleAddress(SeedType);
    if (address == 0) {
        extAddMessage(
            QCoreApplication::translate(m_product.translationContext, "Unable to detect the \"Seed\" module 0x0062"));
        return false;
    }
    KVDevice* seed = extKVHandler->deviceGet(extKVController, address);
    // The seed gets no polled registers; its pointer serves only the start-up read of 0x3C.
    if (seed != m_seedDevice)
        m_seedDevice = seed;
    return true;
}

void GorvikExtBase::createNimDelayRegister()
{
    // Both candidate registers on the main board are cut off from this extension first, so a
    // former choice no longer reaches onRegNimDelayRead. With a pulse picker listed, 0x39 is used
    // and the rep-rate slider is shown; otherwise 0x3A is used and the slider is hidden.
    for (quint8 id : {quint8(0x39), quint8(0x3A)}) {
        if (KVRegister* reg = KVHandler::registerGet(m_device, id))
            disconnect(reg, nullptr, this, nullptr);
    }
    const bool pulsePicker = moduleAddress(PulsePickerType) != 0;
    m_regs[RegNimDelay] = pollRegister(m_device, pulsePicker ? 0x39 : 0x3A, PriorityHigh, "onRegNimDelayRead");
    emit setRepRateSliderVisibility(pulsePicker);
}

bool GorvikExtBase::attachEthernetModule()
{
    const quint8 address = moduleAddress(EthernetType);
    if (address == 0) {
        extAddMessage(QCoreApplication::translate(m_product.translationContext,
                                                  "Unable to detect the \"EthernetToSerial\" module 0x0081"));
        return false;
    }
    // The block keeps the registers of the module it holds and drops those of a former one.
    m_ethernet->attach(extKVHandler->deviceGet(extKVController, address));
    return true;
}

// ---- Start-up reads ---------------------------------------------------------------------------

bool GorvikExtBase::moduleRead(KVDevice* device, quint8 id, const char* prefix, QByteArray* data, bool needBytes)
{
    if (!device)
        return false;
    // Reads from the module's own bus address; a failure adds the prefix and the status text to
    // the message list.
    return startupRead(this, device->deviceId(), id, QLatin1String(prefix), needBytes, data);
}

bool GorvikExtBase::readBoosterRegB0()
{
    QByteArray data;
    if (!moduleRead(m_boosterDevice, 0xB0, "Error reading Booster reg. 0xB0 - ", &data))
        return false;
    // Bit 0x04 of the 16-bit word at offset 0 allows external feedback.
    emit setAllowExtFeedback((KVHandler::GetInt16(data, 0) & 0x04) != 0);
    return true;
}

bool GorvikExtBase::readBoosterRegE2()
{
    QByteArray data;
    if (!moduleRead(m_boosterDevice, 0xE2, "Error reading Booster reg. 0xE2 - ", &data))
        return false;
    // The maximum is at offset 6 and the minimum at offset 8, in tenths: max 1000 and min 50 give
    // the range 5.0 to 100.0, while max 999 means safe mode.
    const quint16 max = quint16(KVHandler::GetInt16(data, 6));
    const quint16 min = quint16(KVHandler::GetInt16(data, 8));
    emit setPowerRange(min * 0.1, max * 0.1);
    // A reduced maximum level means the booster runs in safe mode.
    const bool safeMode = max <= 999;
    emit setResetButtonVisible(safeMode);
    if (safeMode)
        emit setStatusText(QStringLiteral("Safe mode..."));
    return true;
}

bool GorvikExtBase::readSeedReg3C()
{
    QByteArray data;
    if (!moduleRead(m_seedDevice, 0x3C, "Error reading Seed reg. 0x3C - ", &data))
        return false;
    // The register holds the base rate times 1000000: 40000000 gives 40.0, and every rate step is
    // derived from it.
    m_baseRepRate = KVHandler::GetInt32(data, 0) / 1000000.0;
    return true;
}

bool GorvikExtBase::readBoosterReg35()
{
    QByteArray data;
    if (!moduleRead(m_boosterDevice, 0x35, "Error reading Booster reg. 0x35 - ", &data))
        return false;
    m_boosterReg35 = KVHandler::GetInt32(data, 0) / 1000000.0;
    return true;
}

bool GorvikExtBase::readMainboardReg3D()
{
    QByteArray data;
    // Only a failed read is reported; an empty reply reads as ratio 0 below.
    if (!moduleRead(m_device, 0x3D, "Error reading Mainboard reg. 0x3D - ", &data, false))
        return false;
    // With base 40 and ratio 4, the dividers are 1 to 4 and the rates 10, 13.33, 20 and 40, in
    // ascending order because each is prepended. The rate range is then 10 to 40. A ratio of 0
    // fails the step, so it is read again on the next turn.
    m_repRateMaxRatio = quint16(KVHandler::GetInt16(data, 0));
    if (m_repRateMaxRatio == 0) {
        qDebug() << "m_repRateMaxRatio" << m_repRateMaxRatio;
        return false;
    }
    QList<double> dividers;
    QList<double> rates;
    for (int d = 1; d <= m_repRateMaxRatio; ++d) {
        dividers.append(d);
        rates.prepend(m_baseRepRate / d);
    }
    emit setRepRateDividerSteps(dividers);
    emit setRepRateSteps(rates);
    emit setRepRateRange(m_baseRepRate / m_repRateMaxRatio, m_baseRepRate);
    emit setRepRateDividerRange(1, m_repRateMaxRatio);
    return true;
}

// ---- View -------------------------------------------------------------------------------------

void GorvikExtBase::createView()
{
    // Null once a container exists or when the item is not a device item, so the view is built at
    // most once.
    GUIWidget* container = newViewContainer();
    if (!container)
        return;
    GorvikViewBase* view = newView(container);
    view->setRemoteControlWidget(extRemoteControl());
    container->layout()->addWidget(view);

    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareVersion(m_firmware);
    view->setNimDelayRange(0, TalvexRegisterCodec::NimDelayMax);
    view->setNimDelaySteps(TalvexRegisterCodec::nimDelayList());
    pushViewOptions(view);

    // Connected by signature text to slots and signals of the same name; a signature that does not
    // match the view's fails only when connect runs.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());
    connectProductView(view);
    // The network module's settings are written over a serial port only; over the network its
    // fields only show them.
    emit setEthernetSettingsReadOnly(!EthernetBlock::writesAllowedOver(extKVController));

    // Shows the cached error code in the new view without waiting for a change.
    onDeviceErrorCodeChanged(m_device, m_errorCode);
}

void GorvikExtBase::pushViewOptions(GorvikViewBase* view)
{
    view->setSystemInfoView(m_viewOptions.value(QLatin1String(kViewSystemInfoKey)));
    view->setPowerlockView(m_viewOptions.value(QLatin1String(kViewPowerlockKey)));
}

// ---- Status -----------------------------------------------------------------------------------

void GorvikExtBase::showStatus(const TalvexStatusTexts::Update& update, bool interlock)
{
    // The text is sent only when it changed; the lamp goes to the interlock indicator or the
    // status indicator, and the reset button belongs to the interlock only.
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    if (interlock) {
        emit setInterlockIndicator(update.lamp, false);
        emit setInterlockResetButtonVisible(update.resetVisible);
    } else {
        emit setStatusIndicator(update.lamp, false);
    }
}

void GorvikExtBase::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // The base caches the code first; the status update is then shown with the board's bus
    // address.
    showStatus(m_status.errorCodeChanged(errorCode, busAddress()), false);
}

void GorvikExtBase::onRegInterlockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    // The interlock word needs at least two bytes.
    if (!usable(status, readData, 2))
        return;
    showStatus(m_status.interlockRead(quint16(KVHandler::GetInt16(readData, 0))), true);
}

// ---- Register reads ---------------------------------------------------------------------------

void GorvikExtBase::onRegEmissionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    // A nonzero first byte means emission is on; emissionReported gives products a hook on each
    // read.
    m_emission = quint8(readData.at(0));
    emit setEmission(m_emission != 0);
    emissionReported(m_emission != 0);
}

void GorvikExtBase::onRegWatchdogRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    const quint8 timeout = quint8(readData.at(0));
    // Index 1 (on) whenever the timeout is nonzero, matching watchdogChanged, which writes 5 for
    // index 1 and 0 otherwise.
    emit setWatchdog(timeout != 0 ? 1 : 0);
    emit setWatchdogTimeout(timeout);
}

void GorvikExtBase::onRegUserTextRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    // Only the status is checked: an empty reply is replaced by the product's default text, so the
    // module still gets a name.
    if (status != RegGetSuccessful)
        return;
    m_userText = KVHandler::GetLocal8BitString(readData, 0, -1);
    if (m_userText.isEmpty())
        m_userText = m_product.defaultUserText;
    emit setUserAreaText(m_userText);
    // Keeps the device's name through a new analysis, and refreshes column 118 of the item.
    nameModule(m_userText);
    emit sigExtColumnDataChanged(extDataItem, 118);
}

void GorvikExtBase::onRegClockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                   quint32, bool)
{
    // A clock needs all six bytes; a shorter reply is not a time.
    if (!usable(status, readData))
        return;
    // A reply clockFromBytes rejects leaves date and time unchanged.
    if (const auto clock = TalvexRegisterCodec::clockFromBytes(readData)) {
        emit setDate(clock->day, clock->month, clock->year);
        emit setTime(clock->hour, clock->minute, clock->second);
    }
}

void GorvikExtBase::onRegPowerLevelRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                        quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The level is in tenths: 255 shows 25.5.
    const quint16 tenths = quint16(KVHandler::GetInt16(readData, 0));
    emit setPower(tenths / 10.0);
    powerLevelReported(tenths);
}

void GorvikExtBase::onRegSetupBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_setupBits = quint8(readData.at(0));
    // From now on operatingModeChanged may write, keeping the other bits as read here.
    m_setupBitsKnown = true;
    emit setOperatingMode((m_setupBits & 0x04) ? 1 : 0);
}

void GorvikExtBase::onRegRepRateDividerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // With base 40, a divider of 4 shows rate 10.
    const quint16 divider = dividerOf(readData);
    emit setRepRateDivider(divider);
    // A divider of 0 divides nothing: the rate shows 0, never infinity.
    emit setRepRate(divider != 0 ? m_baseRepRate / divider : 0.0);
}

void GorvikExtBase::onRegNimDelayRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    emit setNimDelay(TalvexRegisterCodec::nimDelayFromBits(quint16(KVHandler::GetInt16(readData, 0))));
}

void GorvikExtBase::onRegBoosterMaxLevelReductionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                      QByteArray readData, quint32, bool)
{
    // A zero byte (no reduction) leaves the button and text as they are.
    if (!usable(status, readData) || readData.at(0) == 0)
        return;
    emit setResetButtonVisible(true);
    emit setStatusText(QStringLiteral("Reset safe mode"));
}

void GorvikExtBase::onBoosterPowerlockSetupRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_powerlockSetup = quint8(readData.at(0));
    updatePowerlockIndicator();
}

void GorvikExtBase::onBoosterPowerlockStatusRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                 QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_powerlockStatus = quint8(readData.at(0));
    updatePowerlockIndicator();
}

void GorvikExtBase::updatePowerlockIndicator()
{
    // Grey while powerlock is not set up. Bit 0x01 wins over 0x02, which wins over 0x04: status
    // 0x03 is Orange, and status 0 stays Grey.
    Indicator::Color colour = Grey;
    if (m_powerlockSetup != 0) {
        if (m_powerlockStatus & 0x01)
            colour = Orange;
        else if (m_powerlockStatus & 0x02)
            colour = Green;
        else if (m_powerlockStatus & 0x04)
            colour = Red;
    }
    emit setPowerlockIndicator(colour, false);
}

void GorvikExtBase::onBoosterExtFeedbackRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The feedback is in thousandths: 1500 shows 1.5.
    emit setPowerlockFeedback(quint16(KVHandler::GetInt16(readData, 0)) / 1000.0);
}

void GorvikExtBase::onBoosterPowerlockIntervalRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                   QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    emit setPowerlockInterval(quint16(KVHandler::GetInt16(readData, 0)));
}

// ---- Requests ---------------------------------------------------------------------------------

void GorvikExtBase::emissionChanged(bool on)
{
    // Off writes 0; on writes the product's own emission byte.
    write(m_regs[RegEmission], u8Bytes(on ? m_product.emissionOn : 0));
}

void GorvikExtBase::interlockResetClicked()
{
    KVRegister* errorCode = m_regs[RegErrorCode];
    if (!m_product.resetClearsErrorCode || !errorCode) {
        write(m_regs[RegInterlock], u8Bytes(1));
        return;
    }
    // The error code is cleared before the reset reaches the board: the registers are serviced
    // by priority, so the reset waits for the first write's result.
    QPointer<KVRegister> interlock = m_regs[RegInterlock];
    // Shared so the lambda can remove its own connection after the first write result; the reset
    // is queued once even if the register reports more writes.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(errorCode, &KVRegister::sigRegisterWrite, this, [connection, interlock] {
        disconnect(*connection);
        queueWrite(interlock, u8Bytes(1));
    });
    // When the clear is refused, the connection is removed and the reset is written at once.
    if (!errorCode->setWriteContent(u16Bytes(0), RegWritePlain, 0)) {
        disconnect(*connection);
        write(m_regs[RegInterlock], u8Bytes(1));
    }
}

void GorvikExtBase::userAreaChanged(QString text)
{
    QByteArray bytes;
    // The text is written in the local 8-bit encoding, like the read in onRegUserTextRead.
    KVHandler::SetLocal8BitString(bytes, text, true, 0, -1);
    write(m_regs[RegUserText], bytes);
}

void GorvikExtBase::externPowerLockIntervalChanged(double interval)
{
    // The interval register holds 16 bits: what does not fit is refused, never cut.
    if (!m_boosterDevice || !(interval >= 0) || std::trunc(interval) > 65535)
        return;
    write(m_boosterPowerlockInterval, u16Bytes(quint16(std::trunc(interval))));
}

void GorvikExtBase::watchdogChanged(int index)
{
    // Index 1 turns the watchdog on with a timeout of 5; any other index writes 0, which reads
    // back as off.
    write(m_regs[RegWatchdog], u8Bytes(index == 1 ? 5 : 0));
}

void GorvikExtBase::watchdogTimeoutChanged(int value)
{
    // A value that does not fit a byte is refused, not cut.
    if (!TalvexRegisterCodec::fitsU8(value))
        return;
    write(m_regs[RegWatchdog], u8Bytes(quint8(value)));
}

void GorvikExtBase::clockButtonClicked()
{
    const QDateTime now = QDateTime::currentDateTime();
    qDebug() << "New clock:" << now;
    // The current local date and time, encoded by the codec.
    write(m_regs[RegClock], TalvexRegisterCodec::clockBytes(now));
}

void GorvikExtBase::powerChanged(double value)
{
    // The level register holds tenths in 16 bits.
    const double tenths = std::floor(value * 10 + 0.5);
    if (!(tenths >= 0) || tenths > 65535)
        return;
    write(m_regs[RegPowerLevel], u16Bytes(quint16(tenths)));
}

void GorvikExtBase::operatingModeChanged(int index)
{
    // Only the mode bit changes; the other setup bits stay as last read, so nothing is written
    // before the first read.
    if (!m_setupBitsKnown)
        return;
    // With bits 0x01, index 1 writes 0x05; with bits 0x05, index 0 writes 0x01.
    const quint8 bits = index == 1 ? quint8(m_setupBits | 0x04) : quint8(m_setupBits & ~0x04);
    write(m_regs[RegSetupBits], u8Bytes(bits));
}

void GorvikExtBase::repRateChanged(double value)
{
    if (!(value > 0))
        return;
    // The nearest divider of the base rate: base 40 and value 13 give floor(3.08 + 0.5) = 3. Value
    // 100 gives 0, which is refused.
    const double divider = std::floor(m_baseRepRate / value + 0.5);
    if (!(divider >= 1) || divider > 65535)
        return;
    write(m_regs[RegRepRateDivider], u16Bytes(quint16(divider)));
}

void GorvikExtBase::repRateDividerChanged(double value)
{
    // The fraction is cut off: 2.9 writes divider 2, while 0.5 becomes 0 and is refused.
    const double divider = std::trunc(value);
    if (!(divider >= 1) || divider > 65535)
        return;
    write(m_regs[RegRepRateDivider], u16Bytes(quint16(divider)));
}

void GorvikExtBase::nimDelayChanged(double value)
{
    // The codec turns the delay into the register's 16-bit value.
    write(m_regs[RegNimDelay], u16Bytes(TalvexRegisterCodec::nimDelayToBits(value)));
}

void GorvikExtBase::resetClicked()
{
    if (!m_boosterDevice)
        return;
    // Writing 0 clears the booster's level reduction, and the button is hidden at once, without
    // waiting for a read.
    write(m_boosterMaxLevelReduction, u8Bytes(0));
    emit setResetButtonVisible(false);
}

// ---- Network settings -------------------------------------------------------------------------

void GorvikExtBase::ethernetSystemIPAssignmentChanged(GorvikViewBase::DHCPState state)
{
    // The block refuses each of these writes unless the port is a serial port; the view then only
    // shows the values.
    m_ethernet->writeIpAssignment(state == GorvikViewBase::Static);
}

void GorvikExtBase::ethernetSystemHostnameChanged(QString hostname)
{
    m_ethernet->writeHostname(hostname);
}

void GorvikExtBase::ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernet->writeSystemIp(val1, val2, val3, val4);
}

void GorvikExtBase::ethernetSystemPortChanged(ushort value)
{
    m_ethernet->writeSystemPort(value);
}

void GorvikExtBase::ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernet->writeSubnetIp(val1, val2, val3, val4);
}

void GorvikExtBase::ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernet->writeGatewayIp(val1, val2, val3, val4);
}
