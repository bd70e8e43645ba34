/*
 * Turns the laser's register reads into view signals, and view actions into register writes. The
 * constructor reads the stored view settings, attaches the device and creates one polled register
 * per entry of its table, each answered by a slot named there. extMainLoop builds the view once
 * the mode is Normal and runs the three start-up reads in one turn, then asks every register once
 * more and marks the extension ready. Rates live in Hz in the registers and in kHz or percent of
 * the maximum rate in the view. Power and rate are converted both ways, and every value written is
 * range-checked first.
 */
#include "brannicext.h"

#include "brannicg4view.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "paramsetreader.h"
#include "pluginoffers.h"
#include "remotecontrol.h"
#include "submodulemover.h"
#include "talvexextkit.h"

#include <QDebug>
#include <QLayout>
#include <QTime>

#include <cmath>
#include <iterator>
#include <limits>

using namespace TalvexExtKit;

namespace {

// Extension signals wired to the view's slots of the same names.
const char* const kViewSignals[] = {
    "setInterlockIndicator(Indicator::Color,bool)",
    "setInterlockResetButtonVisible(bool)",
    "setPulseOverrunIndicator(Indicator::Color,bool)",
    "setTriggerUpIndicator(Indicator::Color,bool)",
    "setTriggerDownIndicator(Indicator::Color,bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setStatusText(QString)",
    "setSerialNumber(QString)",
    "setFirmwareVersion(QString)",
    "setUserAreaText(QString)",
    "setWatchdog(int)",
    "setWatchdogTimeout(int)",
    "setTriggerMode(int)",
    "setPower(double)",
    "setRepRate(double)",
    "setRepRateRange(double,double)",
    "setTriggerLevel(double)",
    "setTriggerLevelRange(double,double)",
    "setBurstCount(double)",
    "setPowerPercentage(double)",
    "setMeasuredRepRate(double)",
};

// View signals wired to the extension's slots of the same names.
const char* const kViewActions[] = {
    "interlockResetClicked()",
    "userAreaChanged(QString)",
    "watchdogChanged(int)",
    "watchdogTimeoutChanged(int)",
    "triggerModeChanged(int)",
    "powerChanged(double)",
    "repRateChanged(double)",
    "powerRepRateScaleChanged(int)",
    "triggerLevelChanged(double)",
    "burstCountChanged(double)",
    "systemInfoViewChanged(bool)",
};

// Register values of the view's trigger-mode choices, in choice order.
constexpr int kTriggerModeValues[] = {0, 1, 3, 4, 5};

// The external-module list covers the bus addresses 1 to 40.
constexpr int kModuleListEntries = 40;
// Firmware up to this version lacks the power read-out.
constexpr quint16 kLastOldFirmware = 103;

// Both keys pass through settingsKey. They are read in the constructor and written back in the
// destructor, so view changes made in between persist.
const char kScaleIndexKey[] = "repRatePowerScaleIndex";
const char kViewSystemInfoKey[] = "viewSystemInfo";

// The whole number nearest to x, halves upward.
double nearest(double x)
{
    // Example: 2.5 gives 3, -2.5 gives -2 and 2.4 gives 2.
    return std::floor(x + 0.5);
}

// A value fits an unsigned register of the given maximum once truncated toward zero.
bool fitsUnsigned(double value, double maximum)
{
    // The lower bound -1 lets values such as -0.5 through, since they truncate to 0. NaN and
    // infinities are refused. Example with maximum 0xFFFF: 65535.9 fits, 65536 does not.
    return std::isfinite(value) && value > -1.0 && std::trunc(value) <= maximum;
}

} // namespace

// When no device can be attached the constructor returns early, leaving every register pointer
// null and the status unseeded.
BRANNICExt::BRANNICExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                       KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_status("BRANNICExt", TalvexStatusTexts::reportingModuleTable())
{
    // A missing item leaves the handler data null; it is later passed to SubModuleMover as it
    // stands.
    m_handlerData = item ? item->handler : nullptr;
    setItemIcons(QStringLiteral(":/BRANNICG4/images/Vantor_BRANNIC_16.png"),
                 QStringLiteral(":/BRANNICG4/images/Vantor_BRANNIC_32.png"));
    // The settings must be loaded before createView runs, since it hands the scale index and the
    // system-info flag to the new view.
    readSettings();

    attachDevice();
    KVDevice* device = m_device.data();
    if (!device)
        return;
    // Kept as the last reported code until register 0x67 is read.
    m_status.errorCodeChanged(device->deviceErrorCode(), device->deviceId());

    // Each row ties a Reg slot to a register id, a poll priority and the name of the slot that
    // receives its reads. The names must match the declared slots exactly. Only the user text is
    // polled at low priority.
    const struct
    {
        Reg reg;
        quint8 id;
        PriorityTypes priority;
        const char* slot;
    } registers[] = {
        {RegErrorCode, 0x67, PriorityHigh, "onRegErrorCodeRead"},
        {RegEmission, 0x30, PriorityHigh, "onRegEmissionRead"},
        {RegInterlock, 0x32, PriorityHigh, "onRegInterlockRead"},
        {RegTriggerMode, 0x31, PriorityHigh, "onRegTriggerModeRead"},
        {RegTriggerLevel, 0x24, PriorityHigh, "onRegTriggerLevelRead"},
        {RegBurstCount, 0x34, PriorityHigh, "onRegBurstCountRead"},
        {RegRepRate, 0x33, PriorityHigh, "onRegRepRateRead"},
        {RegWatchdog, 0x35, PriorityHigh, "onRegWatchdogRead"},
        {RegUserText, 0x8D, PriorityLow, "onRegUserTextRead"},
        {RegMeasuredRepRate, 0x71, PriorityHigh, "onRegMeasuredRepRateRead"},
        {RegPower, 0x7A, PriorityHigh, "onRegPowerRead"},
    };
    // The table has one row per Reg value (eleven, matching RegCount), so every slot of m_regs is
    // filled here when a device exists.
    for (const auto& r : registers)
        m_regs[r.reg] = createRegister(this, device, r.id, r.priority, r.slot);
}

BRANNICExt::~BRANNICExt()
{
    // Persists the scale index and the system-info flag last set by the view.
    writeSettings();
}

// Identifies the extension to the plugin host: primary device extension, offered for module type
// 0x0074 with system type 0.
DHExtensionId BRANNICExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = DevicePrimary;
    id.name = QStringLiteral("BRANNIC Extension");
    id.title = id.name;
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x0074, 0));
    id.libraryFile = QStringLiteral("BrannicPlugin.dll");
    id.version = QStringLiteral("1.3.3.1700");
    return id;
}

// Example: index 2 gives 3, and index 5 or -1 gives -1.
int BRANNICExt::triggerModeValue(int index)
{
    if (index < 0 || index >= int(std::size(kTriggerModeValues)))
        return -1;
    return kTriggerModeValues[index];
}

// Inverse of triggerModeValue. Example: value 4 gives index 3, while value 2 is in no choice and
// gives -1.
int BRANNICExt::triggerModeIndex(int value)
{
    for (int index = 0; index < int(std::size(kTriggerModeValues)); ++index) {
        if (kTriggerModeValues[index] == value)
            return index;
    }
    return -1;
}

// ---- Settings ---------------------------------------------------------------------------------

void BRANNICExt::readSettings()
{
    DHSettings settings;
    // Absent keys yield scale index 0 and the system info hidden.
    m_repRatePowerScaleIndex = settings.value(settingsKey(QLatin1String(kScaleIndexKey)), 0).toInt();
    m_viewSystemInfo = settings.value(settingsKey(QLatin1String(kViewSystemInfoKey)), false).toBool();
}

void BRANNICExt::writeSettings()
{
    DHSettings settings;
    settings.setValue(settingsKey(QLatin1String(kScaleIndexKey)), m_repRatePowerScaleIndex);
    settings.setValue(settingsKey(QLatin1String(kViewSystemInfoKey)), m_viewSystemInfo);
}

// ---- Main loop --------------------------------------------------------------------------------

void BRANNICExt::extMainLoop()
{
    // Runs only while the laser is in mode Normal and the extension is not yet ready. After
    // becomeReady the start-up block is skipped.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        if (runStartupSteps({[this] { return refreshExtModuleTypes(); }, [this] { return readRepRateMax(); },
                             [this] { return readTriggerLevelLimits(); }})) {
            // Polled since the construction, before the view existed: each register is asked
            // once more, so that the view gets a first value also of one that never changes.
            for (Reg r : {RegErrorCode, RegEmission, RegInterlock, RegBurstCount, RegTriggerMode, RegTriggerLevel,
                          RegRepRate, RegUserText, RegMeasuredRepRate, RegPower, RegWatchdog}) {
                // Guards against the null pointers left when the constructor found no device.
                if (m_regs[r])
                    m_regs[r]->setReadRequest();
            }
            becomeReady();
        }
    }
    // Re-applied on every turn, so the view stays disabled until start-up has succeeded.
    setViewEnabled(extReady);
}

bool BRANNICExt::refreshExtModuleTypes()
{
    QByteArray data;
    if (!startupReadRegister(0x79, &data, "refreshExtModuleTypes - Timeout"))
        return false;
    // One byte per bus address from 1 on; 0 and the laser's own address mark an empty place.
    const quint8 own = busAddress();
    // Cleared first, so repeating the read after a failure does not duplicate addresses.
    m_externalModules.clear();
    // Example with own address 3: bytes {0, 9, 3, 7} give addresses 2 and 4. Index 0 holds 0 and
    // index 2 holds the own address, so both are skipped. At most 40 bytes are looked at, however
    // long the reply.
    for (int i = 0; i < kModuleListEntries && i < data.size(); ++i) {
        const quint8 entry = KVHandler::GetInt8(data, i);
        if (entry != 0 && entry != own)
            m_externalModules.append(quint8(i + 1));
    }
    // Hangs the listed modules under this extension's item.
    SubModuleMover::move(this, m_handlerData, m_item, m_externalModules);
    return true;
}

bool BRANNICExt::readRepRateMax()
{
    QByteArray data;
    if (!startupReadRegister(0x36, &data, "readRepRateMax - Timeout"))
        return false;
    // The maximum is kept in Hz for the power conversions and sent to the view in kHz. Example:
    // 200000 Hz gives a range of 0 to 200.
    m_maxRepRate = KVHandler::GetInt32(data, 0);
    emit setRepRateRange(0.0, m_maxRepRate / 1000.0);
    return true;
}

bool BRANNICExt::readTriggerLevelLimits()
{
    tParamset limits;
    // Unlike the other start-up reads, this one goes through ParamsetReader and prints its own
    // time-out message.
    if (!ParamsetReader::read(this, busAddress(), 0x54, &limits)) {
        qDebug() << "readTriggerLevelLimits - Timeout" << QTime::currentTime();
        return false;
    }
    // Maximum and minimum in mV.
    emit setTriggerLevelRange(limits.value4 * 0.001, limits.value3 * 0.001);
    return true;
}

// ---- Register reads ---------------------------------------------------------------------------

void BRANNICExt::emitStatus(const TalvexStatusTexts::Update& update, bool interlock)
{
    // The status text is sent only when the update marks it changed. The lamp is sent on every
    // call.
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    // Interlock updates drive the interlock lamp and the reset button; all other updates drive the
    // general status lamp.
    if (interlock) {
        emit setInterlockIndicator(update.lamp, false);
        emit setInterlockResetButtonVisible(update.resetVisible);
    } else {
        emit setStatusIndicator(update.lamp, false);
    }
}

void BRANNICExt::onRegErrorCodeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    // Reads that usable rejects are dropped, so the view keeps its last value.
    if (!usable(status, readData, 2))
        return;
    // Byte 0 the code, byte 1 the bus address of the module that reports it.
    emitStatus(m_status.errorCodeChanged(KVHandler::GetInt16(readData, 0), busAddress()), false);
}

void BRANNICExt::onRegEmissionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                   bool)
{
    if (!usable(status, readData))
        return;
    // Kept so that extRemoteControl can start the panel's toggle in the last reported state.
    m_emission = KVHandler::GetInt8(readData, 0) != 0;
    emit setEmission(m_emission);
}

void BRANNICExt::onRegInterlockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData, 2))
        return;
    emitStatus(m_status.interlockRead(KVHandler::GetInt16(readData, 0)), true);
}

void BRANNICExt::onRegTriggerModeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                      quint32, bool)
{
    if (!usable(status, readData))
        return;
    // A value with no trigger-mode choice leaves the view's selection as it was.
    const int index = triggerModeIndex(KVHandler::GetInt16(readData, 0));
    if (index >= 0)
        emit setTriggerMode(index);
}

void BRANNICExt::onRegTriggerLevelRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                       quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The register holds mV and the view takes V. Example: 2500 gives 2.5.
    emit setTriggerLevel(KVHandler::GetInt16(readData, 0) / 1000.0);
}

void BRANNICExt::onRegBurstCountRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                     quint32, bool)
{
    if (!usable(status, readData))
        return;
    emit setBurstCount(KVHandler::GetInt16(readData, 0));
}

void BRANNICExt::onRegRepRateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                  bool)
{
    if (!usable(status, readData))
        return;
    // One read updates both view fields. Example: 50000 Hz with a maximum of 200000 gives 50 kHz
    // and a power of 25.
    const quint32 rate = KVHandler::GetInt32(readData, 0);
    emit setRepRate(rate / 1000.0);
    emit setPower(powerOfRate(rate));
}

void BRANNICExt::onRegWatchdogRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                   quint32, bool)
{
    if (!usable(status, readData))
        return;
    const quint8 timeout = KVHandler::GetInt8(readData, 0);
    // The same byte drives both fields: any nonzero time-out shows the watchdog as on (choice 1).
    emit setWatchdog(timeout != 0 ? 1 : 0);
    emit setWatchdogTimeout(timeout);
}

void BRANNICExt::onRegUserTextRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                   quint32, bool)
{
    // A failed read, like an empty text, shows the product name; it stays in the device object.
    QString text;
    // The text is taken only from a successful read, with the whole reply decoded as a local 8-bit
    // string.
    if (status == RegGetSuccessful)
        text = KVHandler::GetLocal8BitString(readData, 0, -1);
    if (text.isEmpty()) {
        text = QStringLiteral("BRANNIC");
        if (m_device)
            m_device->deviceSetUserArea(text, false);
    }
    emit setUserAreaText(text);
    // Sent on every read, the fallback included, so the item's extra column data is refreshed.
    emit sigExtColumnDataChanged(extDataItem, 118);
}

void BRANNICExt::onRegMeasuredRepRateRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                          quint32, bool)
{
    if (!usable(status, readData))
        return;
    emit setMeasuredRepRate(KVHandler::GetInt32(readData, 0) / 1000.0);
}

void BRANNICExt::onRegPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, quint32,
                                bool)
{
    if (!usable(status, readData))
        return;
    // One byte of percent. The view hides this field on old firmware (see createView).
    emit setPowerPercentage(KVHandler::GetInt8(readData, 0));
}

// ---- Status bits ------------------------------------------------------------------------------

void BRANNICExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    // Bit 0x0100 lights the overrun lamp orange; otherwise it is grey.
    emit setPulseOverrunIndicator((statusBits & 0x0100) ? Indicator::Orange : Indicator::Grey, false);
    // Bit 10: triggered on both edges; otherwise bit 9 tells the edge.
    const bool both = (statusBits & 0x0400) != 0;
    const bool rising = (statusBits & 0x0200) != 0;
    // Example: bits 0x0200 give up green and down grey, 0 gives up grey and down green, and 0x0400
    // gives both green.
    emit setTriggerUpIndicator(both || rising ? Indicator::Green : Indicator::Grey, false);
    emit setTriggerDownIndicator(both || !rising ? Indicator::Green : Indicator::Grey, false);
}

// ---- View actions -----------------------------------------------------------------------------

void BRANNICExt::emissionChanged(bool on)
{
    // The panel asks for a state; the lamp follows the laser's report, not the request.
    queueWrite(m_regs[RegEmission], u8Bytes(on ? 1 : 0));
}

void BRANNICExt::interlockResetClicked()
{
    // Writes 1 to the interlock register, whose next read then updates the lamp and the reset
    // button.
    queueWrite(m_regs[RegInterlock], u8Bytes(1));
}

void BRANNICExt::userAreaChanged(QString text)
{
    QByteArray bytes;
    // Also stores the text in the device object at once, without waiting for the register to be
    // read back.
    KVHandler::SetLocal8BitString(bytes, text, true, 0, -1);
    queueWrite(m_regs[RegUserText], bytes);
    if (m_device)
        m_device->deviceSetUserArea(text, false);
}

void BRANNICExt::watchdogChanged(int index)
{
    // Shares the register with the time-out: choice 1 writes a time-out of 5 seconds, and any
    // other choice writes 0, which the read-back shows as off.
    queueWrite(m_regs[RegWatchdog], u8Bytes(index == 1 ? 5 : 0));
}

void BRANNICExt::watchdogTimeoutChanged(int value)
{
    // One byte of seconds: a time-out it cannot hold is not sent at all.
    if (value < 0 || value > 255) {
        qDebug() << "BRANNICExt: watchdog time-out" << value << "outside 0-255, not written";
        return;
    }
    queueWrite(m_regs[RegWatchdog], u8Bytes(quint8(value)));
}

void BRANNICExt::triggerModeChanged(int index)
{
    // Index 0 or below writes 0, as does an index past the table (value -1). Example: index 3
    // writes 4, index 9 writes 0.
    const int value = index >= 1 ? triggerModeValue(index) : 0;
    queueWrite(m_regs[RegTriggerMode], u8Bytes(quint8(value < 0 ? 0 : value)));
}

double BRANNICExt::powerOfRate(double rateHz) const
{
    // Avoids dividing by zero before the maximum has been read.
    if (m_maxRepRate == 0)
        return 0.0;
    // Example: 33333 Hz with a maximum of 100000 gives 33.333, shown as 33.
    return nearest(rateHz * 100.0 / m_maxRepRate);
}

void BRANNICExt::writeRepRate(double rateHz)
{
    QByteArray bytes;
    // The fractional Hz are dropped by truncation. Example: 1234.9 Hz is written as 1234.
    KVHandler::SetInt32(bytes, quint32(std::trunc(rateHz)), 0);
    queueWrite(m_regs[RegRepRate], bytes);
}

void BRANNICExt::powerChanged(double value)
{
    // Without a maximum rate a percentage means no rate: nothing is written.
    const double rate = double(m_maxRepRate) * value / 100.0;
    // On refusal the view's power is reset to 0, so it does not show a value that was never sent.
    if (m_maxRepRate == 0 || !fitsUnsigned(rate, std::numeric_limits<quint32>::max())) {
        qDebug() << "BRANNICExt: power" << value << "% not written, maximum rate" << m_maxRepRate << "Hz";
        emit setPower(0.0);
        return;
    }
    // Example: a maximum of 200000 Hz and 37.5 percent write 75000 Hz and show 75 kHz. The power
    // field keeps the value typed.
    writeRepRate(rate);
    emit setRepRate(rate / 1000.0);
}

void BRANNICExt::repRateChanged(double value)
{
    // The view's kHz become Hz. Example: 12.5 gives 12500, and with a maximum of 100000 the power
    // shown becomes 13.
    const double rate = value * 1000.0;
    if (!fitsUnsigned(rate, std::numeric_limits<quint32>::max())) {
        qDebug() << "BRANNICExt: repetition rate" << value << "kHz outside the register, not written";
        return;
    }
    writeRepRate(rate);
    emit setPower(powerOfRate(rate));
}

void BRANNICExt::powerRepRateScaleChanged(int index)
{
    // Only stored; it reaches the settings when the extension is destroyed.
    m_repRatePowerScaleIndex = index;
}

void BRANNICExt::triggerLevelChanged(double value)
{
    // Rounded to whole mV. Example: 2.0006 V becomes 2001, and anything past 65.535 V is refused.
    const double millivolts = nearest(value * 1000.0);
    if (!fitsUnsigned(millivolts, 0xFFFF)) {
        qDebug() << "BRANNICExt: trigger level" << value << "V outside the register, not written";
        return;
    }
    queueWrite(m_regs[RegTriggerLevel], u16Bytes(quint16(millivolts)));
}

void BRANNICExt::burstCountChanged(double value)
{
    // Truncated, not rounded. Example: 12.7 writes 12, while 65536 or a negative count below -1 is
    // refused.
    if (!fitsUnsigned(value, 0xFFFF)) {
        qDebug() << "BRANNICExt: burst count" << value << "outside the register, not written";
        return;
    }
    queueWrite(m_regs[RegBurstCount], u16Bytes(quint16(std::trunc(value))));
}

void BRANNICExt::systemInfoViewChanged(bool view)
{
    // Only stored, like the scale index, and persisted in the destructor.
    m_viewSystemInfo = view;
}

// ---- View -------------------------------------------------------------------------------------

QWidget* BRANNICExt::extRemoteControl()
{
    // The panel's toggle calls emissionChanged, and each emission read moves the toggle through
    // setEmission.
    return newRemoteControl(this, SLOT(emissionChanged(bool)), SIGNAL(setEmission(bool)), m_emission);
}

void BRANNICExt::createView()
{
    // Without a container no view is built and no signals are wired.
    GUIWidget* container = newViewContainer();
    if (!container)
        return;
    // Built inside its container, the view never stands alone as a window of its own.
    auto* view = new BrannicG4View(container);
    view->setRemoteControlWidget(extRemoteControl());
    container->layout()->addWidget(view);

    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareVersion(m_firmware);
    view->setPowerRange(0.0, 100.0);
    view->setBurstCountRange(1.0, 65535.0);
    view->setPowerRepRateScale(m_repRatePowerScaleIndex);
    view->setSystemInfoView(m_viewSystemInfo);
    // Firmware up to version 103 hides the power percentage and shows the update warning.
    if (m_device && m_device->deviceFirmwareVersion() <= kLastOldFirmware) {
        view->setWarningTooltip(tr("Some features are hidden. Update\nfirmware to access all features."));
        view->showWarning(true);
        view->setPowerPercentageVisible(false);
    }

    // Both sides are connected by signature text, so every name in the two tables must exist, with
    // the same parameter types, on the extension and on the view.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());

    // Replays the last known status bits, so a fresh view shows the overrun and trigger lamps
    // before the next status change.
    onDeviceStatusBitsChanged(m_device, m_statusBits);
}
