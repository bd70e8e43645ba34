/*
 * Runs a Main-Booster main board for the product that an OmbralEdition describes, the Talvex one
 * by default. The constructor attaches the device and creates its polled registers, each bound by
 * name to a read slot. The main loop builds the view and repeats the start-up reads (module list,
 * power range, current range, offered modes) until all succeed, then asks every register for one
 * more read and reports ready. Read slots turn raw register values into the view's signals, and
 * the view's actions encode values and queue writes to the same registers. Only the
 * system-information toggle is stored: it is read on construction and written on destruction.
 */
#include "ombralext.h"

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
#include "ombraledition.h"
#include "ombralview.h"
#include "paramsetreader.h"
#include "remotecontrol.h"
#include "submodulemover.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"

#include <QDateTime>
#include <QDebug>
#include <QLayout>

#include <cmath>

using namespace TalvexExtKit;

namespace {

// The signals the view receives under the same name.
const char* const kViewSignals[] = {
    "setInterlockIndicator(Indicator::Color,bool)",
    "setInterlockResetButtonVisible(bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setStatusText(QString)",
    "setSerialNumber(QString)",
    "setFirmwareVersion(QString)",
    "setUserAreaText(QString)",
    "setWatchdog(int)",
    "setWatchdogTimeout(int)",
    "setDate(uchar,uchar,uchar)",
    "setTime(uchar,uchar,uchar)",
    "setPower(double)",
    "setCurrent(double)",
    "setPowerMonitor(double)",
    "setPumpTemperature(double)",
    "setOperatingMode(int)",
    "setCurrentOperatingModeVisibility(bool)",
    "setPowerOperatingModeVisibility(bool)",
    "setExtFeedbackHWOperatingModeVisibility(bool)",
    "setExtFeedbackFWOperatingModeVisibility(bool)",
    "setPowerRange(double,double)",
    "setCurrentRange(double,double)",
    "setNimDelay(double)",
    "setEthernetSystemPort(ushort)",
    "setEthernetSystemIp(uchar*)",
    "setEthernetComputerPort(ushort)",
    "setEthernetComputerIp(uchar*)",
    "setEthernetMacAddress(uchar*)",
    "setEthernetSettingsReadOnly(bool)",
    "setResetButtonVisible(bool)",
};

// The view's actions, each received by the extension slot of the same name.
const char* const kViewActions[] = {
    "interlockResetClicked()",
    "userAreaChanged(QString)",
    "watchdogChanged(int)",
    "watchdogTimeoutChanged(int)",
    "systemInfoViewChanged(bool)",
    "clockButtonClicked()",
    "powerChanged(double)",
    "currentChanged(double)",
    "operatingModeChanged(int)",
    "nimDelayChanged(double)",
    "ethernetSystemPortChanged(ushort)",
    "ethernetSystemIpChanged(uchar,uchar,uchar,uchar)",
    "ethernetRemotePortChanged(ushort)",
    "ethernetRemoteIpChanged(uchar,uchar,uchar,uchar)",
    "resetClicked()",
};

// A range value of tenths, rounded to a whole number (halves up).
double wholeOfTenths(quint16 raw)
{
    // Example: raw 1234 gives floor(123.9) = 123, and raw 1236 gives floor(124.1) = 124.
    return std::floor(raw * 0.1 + 0.5);
}

} // namespace

// Without an edition given, the Talvex one is used.
OmbralExt::OmbralExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                     KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : OmbralExt(OmbralEdition::talvex(), mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
}

OmbralExt::OmbralExt(const OmbralEdition& edition, MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                     KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                     QObject* parent)
    : LaserStatusExtBase(TalvexStatusTexts(edition.context),
                         mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_edition(edition)
{
    m_handlerData = item ? item->handler : nullptr;
    setItemIcons(m_edition.icon16, m_edition.icon32);

    // The system-information toggle is loaded even when no device is found below.
    readSettings();

    attachDevice(false);
    KVDevice* device = m_device.data();
    // Without a device the constructor stops here, before any register is created.
    if (!device)
        return;
    // Kept as the last reported code; the status line is computed when the view is built.
    m_status.errorCodeChanged(device->deviceErrorCode(), device->deviceId());

    // Watchdog (0x36) and user text (0x8D) are polled at low priority and the rest at high. Each
    // read slot is given by its name as text.
    m_regs[RegEmission] = createRegister(this, device, 0x30, PriorityHigh, "onRegEmissionRead");
    m_regs[RegInterlock] = createRegister(this, device, 0x32, PriorityHigh, "onRegInterlockRead");
    m_regs[RegWatchdog] = createRegister(this, device, 0x36, PriorityLow, "onRegWatchdogRead");
    m_regs[RegUserText] = createRegister(this, device, 0x8D, PriorityLow, "onRegUserTextRead");
    m_regs[RegClock] = createRegister(this, device, 0x33, PriorityHigh, "onRegClockRead");
    m_regs[RegPowerLevel] = createRegister(this, device, 0x21, PriorityHigh, "onRegPowerLevelRead");
    m_regs[RegCurrentLevel] = createRegister(this, device, 0x20, PriorityHigh, "onRegCurrentLevelRead");
    m_regs[RegOutputPower] = createRegister(this, device, 0x14, PriorityHigh, "onRegOutputPowerRead");
    m_regs[RegSetupBits] = createRegister(this, device, 0x31, PriorityHigh, "onRegSetupBitsRead");
    m_regs[RegNimDelay] = createRegister(this, device, 0x3B, PriorityHigh, "onRegNimDelayRead");
    m_regs[RegPumpTemp] = createRegister(this, device, 0x17, PriorityHigh, "onRegPumpTempRead");
}

OmbralExt::~OmbralExt()
{
    // A toggle changed through systemInfoViewChanged reaches the settings only here.
    writeSettings();
}

DHExtensionId OmbralExt::buildExtensionId()
{
    return descriptor(MainboardDevice1Primary, QStringLiteral("Talvex Main-Booster Extension"), 0x0078, 1);
}

QString OmbralExt::extensionIdentifier()
{
    // Always returns the Talvex descriptor, whatever edition the object was built with.
    // extGetExtensionId is the one that follows the edition.
    return buildExtensionId().extensionId(1);
}

DHExtensionId OmbralExt::extGetExtensionId()
{
    return m_edition.descriptor();
}

quint16 OmbralExt::modeValueOf(int index)
{
    // Indexes 0 to 3 map to themselves, and any other index, such as -1 or 5, gives mode 0.
    return index >= 0 && index <= 3 ? quint16(index) : 0;
}

int OmbralExt::modeIndexOf(quint16 setupBits)
{
    // Only the two low bits count: 0x0D gives mode 1.
    return setupBits & 3;
}

// ---- Settings ---------------------------------------------------------------------------------

void OmbralExt::readSettings()
{
    DHSettings settings;
    // The group comes from the edition's identifier, so each product keeps its own toggle. With no
    // stored value the toggle starts false.
    settings.beginGroup(extSettingsGroup(m_edition.identifier()));
    m_viewSystemInfo = settings.value(QStringLiteral("viewSystemInfo"), false).toBool();
    settings.endGroup();
}

void OmbralExt::writeSettings()
{
    DHSettings settings;
    settings.beginGroup(extSettingsGroup(m_edition.identifier()));
    settings.setValue(QStringLiteral("viewSystemInfo"), m_viewSystemInfo);
    settings.endGroup();
}

// ---- Remote control, view -----------------------------------------------------------------------

QWidget* OmbralExt::extRemoteControl()
{
    // Clicks reach emissionChanged, reads of 0x30 reach the lamp through setEmission, and the lamp
    // starts from the last emission byte read.
    return newRemoteControl(this, SLOT(emissionChanged(bool)), SIGNAL(setEmission(bool)), m_emission != 0);
}

void OmbralExt::createView()
{
    GUIWidget* container = newViewContainer();
    // With no container, no view is built and nothing is connected.
    if (!container)
        return;
    OmbralView* view = m_edition.newView(container);
    view->setRemoteControlWidget(extRemoteControl());
    container->layout()->addWidget(view);

    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareVersion(m_firmware);
    // The NIM slider always gets its range and steps, and it is hidden only when the edition does
    // not offer it.
    view->setNimDelayRange(0, TalvexRegisterCodec::NimDelayMax);
    view->setNimDelaySteps(TalvexRegisterCodec::nimDelayList());
    if (!m_edition.nimDelayShown)
        view->setNimDelaySliderVisibility(false);
    view->setSystemInfoView(m_viewSystemInfo);
    // The reset and Ethernet parts start hidden. The reset button appears only after a booster's
    // safe-mode check.
    view->setResetButtonVisible(false);
    view->setEthernetSettingsVisible(false);

    // Each signature names both this class's signal and the view's slot, so both sides must
    // declare it with the same parameter types.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    connect(this, SIGNAL(viewSystemInfo(bool)), view, SLOT(setSystemInfoView(bool)));
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());

    // The error code was stored before the view existed, so the kept code is replayed to give the
    // view its status text and lamp.
    onDeviceErrorCodeChanged(m_device, m_status.errorCode());
}

// ---- Main loop and start-up -------------------------------------------------------------------

void OmbralExt::extMainLoop()
{
    // Runs only in normal mode and before ready. The && chain stops at the first failed read, and
    // the next pass starts again from 0x79.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        if (readReg79() && readReg51() && readReg50() && readReg3C()) {
            // Every register is polled from the construction on, before the view exists: each is
            // asked once more, so that the view gets a first value also of one that never changes.
            for (Reg r : {RegEmission, RegInterlock, RegUserText, RegWatchdog, RegClock, RegPowerLevel,
                          RegCurrentLevel, RegOutputPower, RegSetupBits, RegNimDelay, RegPumpTemp}) {
                if (m_regs[r])
                    m_regs[r]->setReadRequest();
            }
            extReady = true;
            emit sigExtReadyChanged(true);
        }
    }
    // The view is enabled exactly while extReady is true.
    setViewEnabled(extReady);
}

bool OmbralExt::readReg79()
{
    QByteArray data;
    // Example: an 8-byte reply covers addresses 0 to 8, and an accepted empty reply covers address
    // 0 alone.
    if (!startupRead(this, busAddress(), 0x79, QStringLiteral("Error reading reg. 0x79 - "),
                     m_edition.emptyModuleListFails, &data))
        return false;
    // Only the length of the map counts: it covers the bus addresses 0 to n.
    SubModuleMover::moveListed(this, m_handlerData, m_item, data.size() + 1);
    return true;
}

bool OmbralExt::readRange(quint8 id, double* min, double* max)
{
    // A range is a whole parameter set: a reply of any other length fails like a failed read.
    tParamset set;
    // value3 becomes the maximum and value4 the minimum. They stay raw only for current (0x50)
    // with whole mA; otherwise each is rounded from tenths, so a value3 of 15004 gives a maximum
    // of 1500.
    if (!ParamsetReader::read(this, busAddress(), id, &set))
        return false;
    *max = set.value3;
    *min = set.value4;
    // Power limits are tenths; current limits too, unless the edition counts whole mA.
    if (id != 0x50 || !m_edition.wholeMilliamperes) {
        *max = wholeOfTenths(set.value3);
        *min = wholeOfTenths(set.value4);
    }
    return true;
}

bool OmbralExt::readReg51()
{
    double min = 0, max = 0;
    if (!readRange(0x51, &min, &max))
        return false;
    emit setPowerRange(min, max);
    return true;
}

bool OmbralExt::readReg50()
{
    double min = 0, max = 0;
    if (!readRange(0x50, &min, &max))
        return false;
    emit setCurrentRange(min, max);
    return true;
}

bool OmbralExt::readReg3C()
{
    QByteArray data;
    if (!startupRead(this, busAddress(), 0x3C, QStringLiteral("Error reading reg. 0x3C - "), false, &data))
        return false;
    // Each of the four low bits offers one mode: 0x05 shows the current and external-feedback-HW
    // modes and hides the power and external-feedback-FW modes.
    const quint8 bits = KVHandler::GetInt8(data, 0);
    emit setCurrentOperatingModeVisibility(bits & 0x01);
    emit setPowerOperatingModeVisibility(bits & 0x02);
    emit setExtFeedbackHWOperatingModeVisibility(bits & 0x04);
    emit setExtFeedbackFWOperatingModeVisibility(bits & 0x08);
    return true;
}

// ---- Device slots -----------------------------------------------------------------------------

void OmbralExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    // The base class handles the code first. The status texts then work out the line and the lamp
    // with the bus address.
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    const TalvexStatusTexts::Update update = m_status.errorCodeChanged(errorCode, busAddress());
    emitStatus(update);
    emit setStatusIndicator(update.lamp, false);
}

void OmbralExt::onBoosterErrorCodeChanged(KVDevice* device, quint16)
{
    // Needs both a device and a handler. A failed read of the booster's 0x56 leaves the view as it
    // is.
    if (!device || !extKVHandler)
        return;
    QByteArray data;
    if (!startupRead(this, device->deviceId(), 0x56, QStringLiteral("Error reading Booster reg. 0x56 - "), false,
                     &data))
        return;
    // The word at byte offset 6 decides. Above 999 nothing changes, and only resetClicked hides
    // the button again.
    if (KVHandler::GetInt16(data, 6) <= 999) {
        emit setResetButtonVisible(true);
        emit setStatusText(QStringLiteral("Reset safe mode"));
    }
}

// ---- Register slots ---------------------------------------------------------------------------

void OmbralExt::onRegEmissionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool)
{
    if (!usable(status, readData))
        return;
    // Kept so that a remote control built later starts with the right lamp. Any non-zero byte
    // counts as on.
    m_emission = quint8(readData.at(0));
    emit setEmission(m_emission != 0);
}

void OmbralExt::onRegUserTextRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool requested)
{
    // A successful read decides, also one without a byte: that module holds no text.
    if (status != RegGetSuccessful)
        return;
    // The text as the module holds it is compared with the one kept. An empty one is never kept
    // (the product name stands in its place), so every read of a module without a text names the
    // device again: the device's own handler of this register has just given it the empty text.
    const QString text = KVHandler::GetLocal8BitString(readData, 0, -1);
    if (!text.isEmpty() && text == m_userText) {
        // The read asked for at ready reaches the view also with the text kept already: that
        // text may have been read before the view was built.
        if (requested)
            emit setUserAreaText(m_userText);
        return;
    }
    // Example for the Talvex edition: an empty module text keeps and shows Talvex, and a new text
    // such as Lab 2 replaces the one kept.
    m_userText = text.isEmpty() ? m_edition.emptyUserText : text;
    emit setUserAreaText(m_userText);
    // Whenever the kept text changes, the device is named again and the item's column is told to
    // refresh.
    nameModule(m_userText);
    emit sigExtColumnDataChanged(extDataItem, 118);
}

void OmbralExt::onRegClockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                               bool)
{
    // All six bytes are needed; a shorter value would show bytes the device never sent.
    if (!usable(status, readData))
        return;
    // clockFromBytes gives nothing for a reply it cannot decode, and then neither date nor time is
    // sent. The date goes out as day, month, year.
    if (const auto clock = TalvexRegisterCodec::clockFromBytes(readData)) {
        emit setDate(clock->day, clock->month, clock->year);
        emit setTime(clock->hour, clock->minute, clock->second);
    }
}

void OmbralExt::onRegPowerLevelRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    // The value is in tenths: raw 1234 is shown as 123.4.
    if (usable(status, readData))
        emit setPower(KVHandler::GetInt16(readData, 0) * 0.1);
}

void OmbralExt::onRegCurrentLevelRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    // Raw 250 is 250 mA with whole milliamperes and 25.0 mA otherwise.
    if (usable(status, readData))
        emit setCurrent(KVHandler::GetInt16(readData, 0) * (m_edition.wholeMilliamperes ? 1.0 : 0.1));
}

void OmbralExt::onRegOutputPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                     quint32, bool)
{
    if (usable(status, readData))
        emit setPowerMonitor(KVHandler::GetInt16(readData, 0) * 0.1);
}

void OmbralExt::onRegSetupBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                   quint32, bool)
{
    if (!usable(status, readData))
        return;
    if (!m_edition.threeModeBits) {
        // Only the first byte's two low bits count: a first byte of 0x05 gives mode 1.
        emit setOperatingMode(modeIndexOf(quint8(readData.at(0))));
        return;
    }
    // Modes 4-7 have no entry: the choice stays as it is.
    const int mode = KVHandler::GetInt16(readData, 0) & 7;
    if (mode <= 3)
        emit setOperatingMode(mode);
}

void OmbralExt::onRegNimDelayRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool)
{
    // The 16-bit code is turned into ps by the same codec that encodes the writes of
    // nimDelayChanged.
    if (usable(status, readData))
        emit setNimDelay(TalvexRegisterCodec::nimDelayFromBits(KVHandler::GetInt16(readData, 0)));
}

void OmbralExt::onRegPumpTempRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool)
{
    // Floating division keeps the tenths, so a reading of -25 shows -2.5.
    if (usable(status, readData))
        emit setPumpTemperature(s16(readData) / 10.0);
}

void OmbralExt::onRegSystemIpRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool)
{
    if (!usable(status, readData))
        return;
    // Only the first four bytes form the address. The copy in m_systemIp is what the view is
    // handed.
    for (int i = 0; i < 4; ++i)
        m_systemIp[i] = KVHandler::GetInt8(readData, i);
    emit setEthernetSystemIp(m_systemIp);
}

void OmbralExt::onRegSystemPortRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_systemPort = KVHandler::GetInt16(readData, 0);
    emit setEthernetSystemPort(m_systemPort);
}

void OmbralExt::onRegComputerIpRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    for (int i = 0; i < 4; ++i)
        m_computerIp[i] = KVHandler::GetInt8(readData, i);
    emit setEthernetComputerIp(m_computerIp);
}

void OmbralExt::onRegComputerPortRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_computerPort = KVHandler::GetInt16(readData, 0);
    emit setEthernetComputerPort(m_computerPort);
}

void OmbralExt::onRegMacAddressRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Bytes missing from a short reply are set to zero: a 4-byte reply leaves the last two bytes
    // of the address at 0.
    for (int i = 0; i < 6; ++i)
        m_mac[i] = i < readData.size() ? uchar(readData.at(i)) : 0;
    emit setEthernetMacAddress(m_mac);
}

// ---- View actions -----------------------------------------------------------------------------

void OmbralExt::emissionChanged(bool on)
{
    // On writes 2 and off writes 0. The lamp changes only when 0x30 is read back.
    queueWrite(m_regs[RegEmission], u8Bytes(on ? 2 : 0));
}

void OmbralExt::interlockResetClicked()
{
    queueWrite(m_regs[RegInterlock], u8Bytes(1));
}

void OmbralExt::userAreaChanged(QString text)
{
    QByteArray bytes = text.toLocal8Bit();
    // The text is written as local 8-bit bytes ending in a zero byte. m_userText is not changed
    // here, so the next read of 0x8D decides what is kept.
    bytes.append('\0');
    queueWrite(m_regs[RegUserText], bytes);
}

void OmbralExt::watchdogChanged(int index)
{
    // Index 1 writes 5 and any other index writes 0, to the same register 0x36 that the time-out
    // slot writes.
    queueWrite(m_regs[RegWatchdog], u8Bytes(index == 1 ? 5 : 0));
}

void OmbralExt::watchdogTimeoutChanged(int value)
{
    // A time-out the register cannot hold is not written (never cut to 255 or 0, which
    // would switch the watchdog off).
    if (TalvexRegisterCodec::fitsU8(value))
        queueWrite(m_regs[RegWatchdog], u8Bytes(quint8(value)));
}

void OmbralExt::systemInfoViewChanged(bool view)
{
    // The value is only kept here; it reaches the settings when the extension is destroyed.
    m_viewSystemInfo = view;
}

void OmbralExt::clockButtonClicked()
{
    LevelWrites::writeClockNow(m_regs[RegClock]);
}

void OmbralExt::powerChanged(double value)
{
    LevelWrites::writePowerTenths(m_regs[RegPowerLevel], value);
}

void OmbralExt::currentChanged(double value)
{
    // With whole mA the value is rounded to a 16-bit count; otherwise it is written in tenths.
    const quint16 level = m_edition.wholeMilliamperes ? TalvexRegisterCodec::roundToU16(value)
                                                      : TalvexRegisterCodec::tenths(value);
    queueWrite(m_regs[RegCurrentLevel], u16Bytes(level));
}

void OmbralExt::operatingModeChanged(int index)
{
    // The mode goes out as a full 16-bit word, so every other bit of 0x31 is written as 0. An
    // index outside 0 to 3 writes mode 0.
    queueWrite(m_regs[RegSetupBits], u16Bytes(modeValueOf(index)));
}

void OmbralExt::nimDelayChanged(double value)
{
    // The delay is written as the codec's code, so a later read of 0x3B shows the delay of that
    // code, which may differ from the value entered.
    queueWrite(m_regs[RegNimDelay], u16Bytes(TalvexRegisterCodec::nimDelayToBits(value)));
}

// The Ethernet registers are not created, so these keep the values and write nothing.
void OmbralExt::ethernetSystemPortChanged(ushort value)
{
    m_systemPort = value;
    queueWrite(m_ethRegs[EthSystemPort], u16Bytes(value));
}

void OmbralExt::ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    const uchar values[4] = {val1, val2, val3, val4};
    std::copy(values, values + 4, m_systemIp);
    // The bytes go out in parameter order, val1 first.
    queueWrite(m_ethRegs[EthSystemIp], QByteArray(reinterpret_cast<const char*>(values), 4));
}

void OmbralExt::ethernetRemotePortChanged(ushort value)
{
    m_computerPort = value;
    queueWrite(m_ethRegs[EthComputerPort], u16Bytes(value));
}

void OmbralExt::ethernetRemoteIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    const uchar values[4] = {val1, val2, val3, val4};
    std::copy(values, values + 4, m_computerIp);
    queueWrite(m_ethRegs[EthComputerIp], QByteArray(reinterpret_cast<const char*>(values), 4));
}

void OmbralExt::resetClicked()
{
    // Which register completes the safe-mode reset is open; only the button goes away.
    emit setResetButtonVisible(false);
}
