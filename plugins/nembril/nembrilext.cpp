/*
 * Drives a laser mainboard extension: it reads the mainboard's register 0x71 as a bus module map,
 * finds the front panel and the booster on it, and feeds their start-up facts and the mainboard's
 * polled registers to its view as signals. The constructor only picks the model and icons and
 * creates the polled registers. Start-up runs in extMainLoop as a short-circuit chain of seven
 * reads that repeats each turn until all succeed; only then are the registers asked to read and
 * the extension made ready. The view's actions come back through slots of the same signature and
 * become queued writes on the same register handles (m_regs), except the booster reset, which is
 * written at once.
 */
#include "nembrilext.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "levelwrites.h"
#include "nembrilview.h"
#include "pluginoffers.h"
#include "remotecontrol.h"
#include "submodulemover.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"

#include <QLayout>

using namespace TalvexExtKit;

namespace {

// Module type codes as they stand in the 0x71 module map; the 0x6A one is also compared with the
// booster device's own type to choose its register set.
constexpr quint8 kFrontPanelType = 0x61;
constexpr quint8 kPulsePickerType = 0x64;
constexpr quint8 kBoosterType = 0x65;
constexpr quint8 kMarvoBoosterType = 0x6A;
// A power maximum at or below this (99.9 %) means the booster limits itself: safe mode.
constexpr quint16 kSafeModeMax = 999;

// Setup-bit values per operating-mode index, used both ways.
const quint16 kModeValues[] = {1, 0, 3, 2, 4};

// The signals the view receives under the same name (setEmission goes to the emission panel).
const char* const kViewSignals[] = {
    "setAddress(int)",
    "setRepRateSliderVisibility(bool)",
    "setRepetitionRateVisibility(bool)",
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
    "setCurrent(double)",
    "setOperatingMode(int)",
    "setPowerOperatingModeVisibility(bool)",
    "setCurrentOperatingModeVisibility(bool)",
    "setModulationOperatingModeVisibility(bool)",
    "setPowerLockOperatingModeVisibility(bool)",
    "setPowerRange(double,double)",
    "setCurrentRange(double,double)",
    "setRepRate(double)",
    "setRepRateDivider(double)",
    "setRepRateRange(double,double)",
    "setRepRateDividerSteps(QList<double>)",
    "setRepRateSteps(QList<double>)",
    "setNimDelay(double)",
    "setResetButtonVisible(bool)",
};

// The view's actions, each received by the extension slot of the same name.
const char* const kViewActions[] = {
    "interlockResetClicked()",  "userAreaChanged(QString)", "watchdogChanged(int)",
    "watchdogTimeoutChanged(int)", "clockButtonClicked()",  "systemInfoViewChanged(bool)",
    "powerChanged(double)",     "currentChanged(double)",   "operatingModeChanged(int)",
    "repRateChanged(double)",   "repRateDividerChanged(double)", "nimDelayChanged(double)",
    "resetClicked()",
};

// Two upper-case hex digits for a register id in error texts, e.g. 0x5 gives "05" and 0xAC gives
// "AC".
QString hex2(quint8 id)
{
    return QString::number(id, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

// Without a device the extension stays without registers and icons, and m_model keeps 0.
NembrilExt::NembrilExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                       KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : LaserStatusExtBase(TalvexStatusTexts("NembrilExt", TalvexStatusTexts::nembrilTable()),
                         mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    m_handlerData = item ? item->handler : nullptr;
    readSettings();
    attachDevice(true);
    KVDevice* device = m_device.data();
    if (!device)
        return;
    const int systemType = device->deviceSysType();
    // Any system type other than 1 or 2 falls back to model 0; that also keeps the icons index
    // below in range.
    m_model = systemType == 1 || systemType == 2 ? systemType : 0;
    // Seeds the status texts with the device's current error code; the update is not emitted here,
    // and createView replays the stored code once a view exists.
    m_status.errorCodeChanged(device->deviceErrorCode(), device->deviceId());
    const char* const icons[] = {"NEMBRIL", "GORVIK", "GORVIK_20W"};
    // Only %1 is filled here, so %2 is left for the size, e.g. model 1 with 16 gives
    // ":/NEMBRIL/images/Vantor_GORVIK_16.png".
    const QString icon = QStringLiteral(":/NEMBRIL/images/Vantor_%1_%2.png").arg(QLatin1String(icons[m_model]));
    setItemIcons(icon.arg(16), icon.arg(32));

    // Each register's read result is delivered to the slot named by the string, so a renamed slot
    // must be renamed here too; the index in m_regs is what the action slots write through.
    m_regs[RegEmission] = createRegister(this, device, 0x30, PriorityHigh, "onRegEmissionRead");
    m_regs[RegInterlock] = createRegister(this, device, 0x32, PriorityHigh, "onRegInterlockRead");
    m_regs[RegWatchdog] = createRegister(this, device, 0x36, PriorityLow, "onRegWatchdogRead");
    m_regs[RegUserText] = createRegister(this, device, 0x6C, PriorityLow, "onRegUserTextRead");
    m_regs[RegClock] = createRegister(this, device, 0x33, PriorityHigh, "onRegClockRead");
    m_regs[RegPowerLevel] = createRegister(this, device, 0x37, PriorityHigh, "onRegPowerLevelRead");
    m_regs[RegCurrentLevel] = createRegister(this, device, 0x38, PriorityHigh, "onRegCurrentLevelRead");
    m_regs[RegSetupBits] = createRegister(this, device, 0x31, PriorityHigh, "onRegSetupBitsRead");
    m_regs[RegRepRateDivider] = createRegister(this, device, 0x34, PriorityHigh, "onRegRepRateDividerRead");
    m_regs[RegNimDelay] = createRegister(this, device, 0x39, PriorityHigh, "onRegNimDelayRead");
}

NembrilExt::~NembrilExt()
{
    // Persists the system-info toggle that systemInfoViewChanged keeps, so it is restored by
    // readSettings in the next constructor.
    writeSettings();
}

DHExtensionId NembrilExt::buildExtensionId()
{
    DHExtensionId id = descriptor(MainboardDevice1Primary, QStringLiteral("Vantor NEMBRIL Extension"), 0x0060, 0,
                                  QStringLiteral("NembrilPlugin.dll"), QStringLiteral("1.3.3.1700"));
    // Two more device entries are added for the same module type, with 1 and 2 as their second
    // argument, beside the descriptor's own entry.
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0060, 1));
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0060, 2));
    return id;
}

DHExtensionId NembrilExt::extGetExtensionId()
{
    return buildExtensionId();
}

QString NembrilExt::defaultUserText(int model)
{
    if (model == 1)
        return QStringLiteral("VN GORVIK");
    if (model == 2)
        return QStringLiteral("VN GORVIK 20W");
    return QStringLiteral("VN NEMBRIL");
}

void NembrilExt::readSettings()
{
    DHSettings settings;
    m_viewSystemInfo = settings.value(settingsKey(QStringLiteral("viewSystemInfo")), false).toBool();
}

void NembrilExt::writeSettings()
{
    DHSettings settings;
    settings.setValue(settingsKey(QStringLiteral("viewSystemInfo")), m_viewSystemInfo);
}

QWidget* NembrilExt::extRemoteControl()
{
    // The emission panel starts from the last emission byte read, so it shows off until the
    // emission register has been read once.
    return newRemoteControl(this, SLOT(emissionChanged(bool)), SIGNAL(setEmission(bool)), m_emission != 0);
}

void NembrilExt::createView()
{
    GUIWidget* container = newViewContainer();
    if (!container)
        return;
    auto* view = new NembrilView(m_model, container);
    view->setRemoteControlWidget(extRemoteControl());
    container->layout()->addWidget(view);

    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareVersion(m_firmware);
    view->setNimDelayRange(0, TalvexRegisterCodec::NimDelayMax);
    view->setNimDelaySteps(TalvexRegisterCodec::nimDelayList());
    view->setSystemInfoView(m_viewSystemInfo);

    // Each signature is connected from this object's signal to the view slot of the same text; a
    // signature missing on either side leaves that connection unmade.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    // Connected apart from the list because the view's slot is named setSystemInfoView, not
    // viewSystemInfo.
    connect(this, SIGNAL(viewSystemInfo(bool)), view, SLOT(setSystemInfoView(bool)));
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());

    // Replays the stored error code so the new view's status lamp and text match the device at
    // once.
    onDeviceErrorCodeChanged(m_device, m_status.errorCode());
}

// ---- Main loop and start-up -------------------------------------------------------------------

void NembrilExt::extMainLoop()
{
    // While the board is in normal mode and not ready, each turn retries the chain from its first
    // step; && stops at the first failing step, so later steps never run on stale module facts.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        if (readReg71() && readBoosterPowerLimits() && readBoosterCurrentLimits() && readFrontpanelReg3A()
            && readFrontpanelRegB1() && readFrontpanelReg38() && readBoosterCapabilities()) {
            // Only after every step succeeded are all registers asked to read, so the register
            // slots first run with the rate base, divider limit and booster already known.
            for (const QPointer<KVRegister>& reg : m_regs) {
                if (reg)
                    reg->setReadRequest();
            }
            becomeReady();
        }
    }
    // Runs every turn, so the view is disabled again whenever the extension is not ready.
    setViewEnabled(extReady);
}

bool NembrilExt::marvoBooster() const
{
    // False when no booster is held or the QPointer has been cleared because the device was
    // deleted.
    return m_booster && m_booster->deviceType() == kMarvoBoosterType;
}

bool NembrilExt::readReg71()
{
    if (!m_device)
        return false;
    QByteArray data;
    if (!startupRead(this, busAddress(), 0x71, QStringLiteral("Error reading reg. 0x71 - "), true, &data))
        return false;
    // The leading zero byte makes each index equal a bus address: data {0x60,0x61,0x65} becomes
    // {0,0x60,0x61,0x65}, with the booster at address 3; the mainboard's own entry is then cleared
    // so it is not matched as a module.
    m_moduleMap = QByteArray(1, '\0') + data;
    if (busAddress() < m_moduleMap.size())
        m_moduleMap[busAddress()] = '\0';

    SubModuleMover::moveListed(this, m_handlerData, m_item, m_moduleMap.size());

    int address = -1;
    // Takes the lowest address holding either booster type; address 0 is the padding byte and is
    // skipped.
    for (int a = 1; a < m_moduleMap.size() && address < 0; ++a) {
        const quint8 type = quint8(m_moduleMap.at(a));
        if (type == kBoosterType || type == kMarvoBoosterType)
            address = a;
    }
    if (address < 0) {
        extAddMessage(tr("Unable to detect Booster module"));
        return false;
    }
    // The slot of the booster's live register stays connected once. A booster found again is
    // kept as it is: connected anew, its slot would be told the register's last read once more on
    // every turn, and show the safe mode's reset text again over the start-up's own.
    KVDevice* booster = extKVHandler->deviceGet(extKVController, quint8(address));
    // Only a changed booster is reconnected: the old device's live register loses its connection
    // to this object before the new device's live register is created.
    if (booster != m_booster) {
        if (m_booster) {
            if (KVRegister* live = KVHandler::registerGet(m_booster, boosterLiveRegister()))
                disconnect(live, nullptr, this, nullptr);
        }
        m_booster = booster;
        if (m_booster)
            createRegister(this, m_booster, boosterLiveRegister(), PriorityHigh, "onRegBoosterLimitRead");
    }
    return true;
}

bool NembrilExt::boosterRead(quint8 id, QByteArray* data)
{
    // Called only after readReg71 has tried to look the booster up, so a null here means the
    // device listed in the map has not answered yet, or it has since been deleted.
    if (!m_booster) {
        // Listed, but no device answers there yet: wait for it.
        extAddMessage(tr("Unable to detect Booster module"));
        return false;
    }
    return startupRead(this, m_booster->deviceId(), id, QStringLiteral("Error reading Booster reg. 0x%1 - ").arg(hex2(id)),
                       true, data);
}

bool NembrilExt::readBoosterPowerLimits()
{
    QByteArray data;
    // Power limits are 16-bit values in tenths at bytes 6 (maximum) and 8 (minimum), e.g. 999
    // reads as 99.9 and marks safe mode, 1000 does not.
    if (!boosterRead(marvoBooster() ? 0xE2 : 0x56, &data))
        return false;
    const quint16 max = KVHandler::GetInt16(data, 6);
    emit setPowerRange(KVHandler::GetInt16(data, 8) * 0.1, max * 0.1);
    if (max <= kSafeModeMax) {
        emit setResetButtonVisible(true);
        emit setStatusText(QStringLiteral("Safe mode..."));
    } else {
        emit setResetButtonVisible(false);
    }
    return true;
}

bool NembrilExt::readBoosterCurrentLimits()
{
    QByteArray data;
    // Same layout as the power limits but from the current register: byte 6 is the maximum, byte 8
    // the minimum, both in tenths.
    if (!boosterRead(marvoBooster() ? 0xE0 : 0x52, &data))
        return false;
    emit setCurrentRange(KVHandler::GetInt16(data, 8) * 0.1, KVHandler::GetInt16(data, 6) * 0.1);
    return true;
}

int NembrilExt::frontPanelAddress() const
{
    // The search starts at 1 so the padding byte is never taken for a front panel; the first
    // matching address wins.
    const int index = m_moduleMap.indexOf(char(kFrontPanelType), 1);
    return index >= 1 ? index : -1;
}

bool NembrilExt::frontPanelRead(quint8 id, const QString& prefix, bool needBytes, QByteArray* data)
{
    const int address = frontPanelAddress();
    if (address < 0) {
        extAddMessage(tr("Unable to detect Frontpanel module"));
        return false;
    }
    return startupRead(this, quint8(address), id, prefix, needBytes, data);
}

bool NembrilExt::readFrontpanelReg3A()
{
    QByteArray data;
    if (!frontPanelRead(0x3A, QStringLiteral("Error reading Frontpanel reg. 0x3A - "), true, &data))
        return false;
    // The 32-bit value is divided by one million, e.g. 40000000 gives a base rate of 40; every
    // rate shown is this base divided by a divider.
    m_baseRepRate = KVHandler::GetInt32(data, 0) / 1000000.0;
    return true;
}

bool NembrilExt::readFrontpanelRegB1()
{
    QByteArray data;
    if (!frontPanelRead(0xB1, QStringLiteral("Error reading Frontpanel reg. 0xB1 - "), true, &data))
        return false;
    // Dividers above this limit are dropped from the step lists built from reg. 0x38.
    m_maxDivider = KVHandler::GetInt16(data, 0);
    return true;
}

bool NembrilExt::readFrontpanelReg38()
{
    QByteArray data;
    // needBytes is false here because a short or empty answer is a valid result that only hides
    // the rate slider.
    if (!frontPanelRead(0x38, QStringLiteral("Error reading Frontpanel reg. 0x38 - "), false, &data))
        return false;
    if (data.size() < 3) {
        emit setRepRateSliderVisibility(false);
    } else {
        QList<double> dividers;
        QList<double> rates;
        // The register is read as a list of 16-bit dividers; rates are prepended, so they run
        // opposite to the dividers, e.g. base 40 and dividers 1, 2, 4 give rates 10, 20, 40.
        for (int pos = 0; pos < data.size(); pos += 2) {
            const double divider = KVHandler::GetInt16(data, pos);
            if (divider <= m_maxDivider) {
                dividers.append(divider);
                rates.prepend(divider != 0 ? m_baseRepRate / divider : 0.0);
            }
        }
        if (dividers.isEmpty()) {
            // Nothing the front panel allows: no rate to offer.
            emit setRepRateSliderVisibility(false);
        } else {
            emit setRepRateDividerSteps(dividers);
            emit setRepRateSteps(rates);
            const double last = dividers.last();
            const double first = dividers.first();
            // Minimum from the last divider, maximum from the first: with the dividers 1, 2, 4 and
            // base 40 above the range is 10 to 40; a zero divider gives 0 instead of a division.
            emit setRepRateRange(last != 0 ? m_baseRepRate / last : 0.0, first != 0 ? m_baseRepRate / first : 0.0);
        }
    }
    // Without a pulse picker in the module map the repetition rate is hidden, whatever the front
    // panel allowed.
    if (m_moduleMap.indexOf(char(kPulsePickerType), 1) < 1)
        emit setRepetitionRateVisibility(false);
    return true;
}

bool NembrilExt::readBoosterCapabilities()
{
    QByteArray data;
    if (!boosterRead(marvoBooster() ? 0xB0 : 0xAC, &data))
        return false;
    // Each mode's visibility is one bit of the first 16-bit word, at positions that differ by
    // booster type, e.g. 0x0060 on the other booster shows current (bit 5) and power (bit 6) modes
    // and hides modulation and power lock.
    const quint16 bits = KVHandler::GetInt16(data, 0);
    const bool marvo = marvoBooster();
    const auto bit = [bits](int n) { return (bits >> n) & 1; };
    emit setCurrentOperatingModeVisibility(bit(marvo ? 0 : 5));
    emit setPowerOperatingModeVisibility(bit(marvo ? 1 : 6));
    emit setModulationOperatingModeVisibility(bit(marvo ? 2 : 1));
    emit setPowerLockOperatingModeVisibility(bit(marvo ? 4 : 2));
    return true;
}

// ---- Device slots -----------------------------------------------------------------------------

void NembrilExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    // The base class runs first; then the mainboard's bus address is passed with the code to build
    // the status update, and the lamp is set not blinking.
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    const TalvexStatusTexts::Update update = m_status.errorCodeChanged(errorCode, busAddress());
    emitStatus(update);
    emit setStatusIndicator(update.lamp, false);
}

// ---- Register slots ---------------------------------------------------------------------------

void NembrilExt::onRegEmissionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                   bool)
{
    if (!usable(status, readData))
        return;
    m_emission = quint8(readData.at(0));
    emit setEmission(m_emission != 0);
}

void NembrilExt::onRegUserTextRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                   bool)
{
    // Only the status is checked, so an empty successful read falls through to the model's default
    // name.
    if (status != RegGetSuccessful)
        return;
    // The text ends at the first NUL byte; without one the whole value is used.
    const int end = readData.indexOf('\0');
    QString text = QString::fromLocal8Bit(end >= 0 ? readData.left(end) : readData);
    // A board without a text shows the model's name; it is not written back.
    if (text.isEmpty())
        text = defaultUserText(m_model);
    m_userText = text;
    emit setUserAreaText(text);
    // The module is named after the shown text, so the default name also becomes the module's
    // name.
    nameModule(text);
    emit sigExtColumnDataChanged(extDataItem, 118);
}

void NembrilExt::onRegClockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                bool)
{
    // All six bytes are needed; a shorter value would show bytes the device never sent.
    if (!usable(status, readData))
        return;
    if (const auto clock = TalvexRegisterCodec::clockFromBytes(readData)) {
        emit setDate(clock->day, clock->month, clock->year);
        emit setTime(clock->hour, clock->minute, clock->second);
    }
}

void NembrilExt::onRegPowerLevelRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                     quint32, bool)
{
    if (usable(status, readData))
        emit setPower(KVHandler::GetInt16(readData, 0) / 10.0);
}

void NembrilExt::onRegCurrentLevelRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    if (usable(status, readData))
        emit setCurrent(KVHandler::GetInt16(readData, 0) / 10.0);
}

void NembrilExt::onRegSetupBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Only the low three bits select the mode, and the value is mapped back to an index through
    // kModeValues, e.g. raw 0x0003 gives mode 3 and index 2; values 5, 6 and 7 match no index and
    // emit nothing.
    const quint16 mode = KVHandler::GetInt16(readData, 0) & 7;
    for (int index = 0; index < 5; ++index) {
        if (kModeValues[index] == mode) {
            emit setOperatingMode(index);
            return;
        }
    }
}

void NembrilExt::onRegRepRateDividerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                         quint32, bool)
{
    if (!usable(status, readData))
        return;
    // A one-byte answer is read as an 8-bit divider, any longer one as a 16-bit divider.
    const quint16 divider = readData.size() == 1 ? KVHandler::GetInt8(readData, 0) : KVHandler::GetInt16(readData, 0);
    emit setRepRateDivider(divider);
    // A divider of 0 divides nothing: no rate is derived from it.
    emit setRepRate(divider != 0 ? m_baseRepRate / divider : 0.0);
}

void NembrilExt::onRegNimDelayRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                   bool)
{
    if (usable(status, readData))
        emit setNimDelay(TalvexRegisterCodec::nimDelayFromBits(KVHandler::GetInt16(readData, 0)));
}

void NembrilExt::onRegBoosterLimitRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    // A failed or empty read says nothing (empty data would read as a limit of 0).
    if (!m_booster || !usable(status, readData))
        return;
    // The booster 0x6A reports safe mode as a non-zero first byte; the other booster reports its
    // power maximum at byte 6, compared with the same 99.9 % bound as the start-up read.
    const bool safeMode = marvoBooster() ? KVHandler::GetInt8(readData, 0) != 0
                                         : KVHandler::GetInt16(readData, 6) <= kSafeModeMax;
    // This slot only ever shows the reset button; hiding it is left to resetClicked and to the
    // start-up power-limit read.
    if (!safeMode)
        return;
    emit setResetButtonVisible(true);
    emit setStatusText(QStringLiteral("Reset safe mode"));
}

// ---- Actions ----------------------------------------------------------------------------------

void NembrilExt::emissionChanged(bool on)
{
    // Emission on is written as 3 and off as 0 to one byte.
    queueWrite(m_regs[RegEmission], u8Bytes(on ? 3 : 0));
}

void NembrilExt::interlockResetClicked()
{
    queueWrite(m_regs[RegInterlock], u8Bytes(1));
}

void NembrilExt::userAreaChanged(QString text)
{
    QByteArray bytes;
    KVHandler::SetLocal8BitString(bytes, text, true, 0, -1);
    queueWrite(m_regs[RegUserText], bytes);
}

void NembrilExt::watchdogChanged(int index)
{
    // Index 1 writes 5 and every other index writes 0, on the same register that
    // watchdogTimeoutChanged writes.
    queueWrite(m_regs[RegWatchdog], u8Bytes(index == 1 ? 5 : 0));
}

void NembrilExt::watchdogTimeoutChanged(int value)
{
    // A time-out the register cannot hold is refused, never cut to its low byte.
    if (TalvexRegisterCodec::fitsU8(value))
        queueWrite(m_regs[RegWatchdog], u8Bytes(quint8(value)));
}

void NembrilExt::systemInfoViewChanged(bool view)
{
    m_viewSystemInfo = view;
}

void NembrilExt::clockButtonClicked()
{
    LevelWrites::writeClockNow(m_regs[RegClock]);
}

void NembrilExt::powerChanged(double value)
{
    LevelWrites::writePowerTenths(m_regs[RegPowerLevel], value);
}

void NembrilExt::currentChanged(double value)
{
    LevelWrites::writePowerTenths(m_regs[RegCurrentLevel], value);
}

void NembrilExt::operatingModeChanged(int index)
{
    // An index outside 0..4 writes 0, which is the value of index 1; e.g. index 0 writes 1 and
    // index 4 writes 4.
    const quint16 value = index >= 0 && index < 5 ? kModeValues[index] : 0;
    queueWrite(m_regs[RegSetupBits], u16Bytes(value));
}

void NembrilExt::repRateChanged(double value)
{
    // A rate of 0 or below has no divider.
    if (!(value > 0))
        return;
    // The divider is the base rate over the wanted rate, e.g. base 40 and rate 10 write divider 4.
    queueWrite(m_regs[RegRepRateDivider], u16Bytes(TalvexRegisterCodec::roundToU16(m_baseRepRate / value)));
}

void NembrilExt::repRateDividerChanged(double value)
{
    queueWrite(m_regs[RegRepRateDivider], u16Bytes(TalvexRegisterCodec::truncateToU16(value)));
}

void NembrilExt::nimDelayChanged(double value)
{
    queueWrite(m_regs[RegNimDelay], u16Bytes(TalvexRegisterCodec::nimDelayToBits(value)));
}

void NembrilExt::resetClicked()
{
    // Without a booster there is nothing to reset and the button stays as it is.
    if (!m_booster)
        return;
    const bool marvo = marvoBooster();
    QByteArray bytes = u8Bytes(marvo ? 0 : 1);
    QByteArray readBack;
    // Written and read back at once rather than queued: the 0x6A booster gets 0 in 0xB7, its live
    // register, and the other gets 1 in 0xAD; the read-back is not examined.
    extKVHandler->registerWriteRead(extKVController, m_booster->deviceId(), marvo ? 0xB7 : 0xAD, bytes, &readBack);
    // The button is hidden whatever the write returned; a later live-register read in safe mode
    // shows it again.
    emit setResetButtonVisible(false);
}
