// Combined system: laser take-over, the laser's module list, and the laser, booster and
// network registers.

#include "lisarnext.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "modulelistdecoder.h"
#include "submodulemover.h"
#include "talvexregistercodec.h"

#include <QDateTime>

#include <cmath>
#include <memory>

namespace {

constexpr Indicator::Color Grey = 0xFF555555u;
constexpr Indicator::Color Green = 0xFF95D400u;
constexpr Indicator::Color Orange = 0xFFF58B2Eu;
constexpr Indicator::Color Red = 0xFFFF0000u;

// The last module address covered by the module list; addresses without a module are filled in up
// to it.
constexpr quint8 MaxModuleAddress = 160;
constexpr int ModuleListBytesPerAddress = 32;  // replies up to this size hold one byte per address

bool usable(RegGetStatusTypes status, const QByteArray& data, int minBytes = 1)
{
    return status == RegGetSuccessful && data.size() >= minBytes;
}

} // namespace

int LisarnExt::moduleAddress(quint16 moduleType) const
{
    // The map is keyed by address and iterated in key order, so this returns the lowest address
    // holding the type, or -1 when none does.
    for (auto it = m_moduleMap.cbegin(); it != m_moduleMap.cend(); ++it)
        if (it.value() == moduleType)
            return it.key();
    return -1;
}

double LisarnExt::nimDelayFromBits(uint bits) const
{
    return TalvexRegisterCodec::nimDelayFromBits(quint16(bits));
}

// ---- take-over ----

void LisarnExt::createLaserRegisters()
{
    // A laser is taken over only once, and only when handler data exists.
    if (m_laserKVDevice || !m_handlerData)
        return;
    const QString port = m_lisarnDeviceData->devicePipeName();
    const QList<DeviceData*> all = m_handlerData->dataGetAllDeviceData();
    for (DeviceData* laser : all) {
        if (laser->deviceType() != LaserModuleType)
            continue;
        // The laser must list this filter among its devices, and the filter's id must be at most
        // 15; otherwise this laser is skipped.
        if (!m_handlerData->dataGetAllDeviceData(laser).contains(m_lisarnDeviceData)
            || m_lisarnKVDevice->deviceId() > 15)
            continue;
        KVDevice* laserDevice = laser->deviceKVDevice();
        if (!laserDevice)
            continue;

        m_lisarnDeviceData->setIconH16(QPixmap(QStringLiteral(":/Lisarn/images/Vantor_GORVIK_16.png")));
        Q_ASSERT_X(!m_lisarnDeviceData->getIconH16().isNull(), "lisarnext", "Vantor_GORVIK_16.png");
        m_lisarnDeviceData->setIconH32(QPixmap(QStringLiteral(":/Lisarn/images/Vantor_GORVIK_32.png")));
        Q_ASSERT_X(!m_lisarnDeviceData->getIconH32().isNull(), "lisarnext", "Vantor_GORVIK_32.png");
        // The filter is moved to the top level on its own port, and then each device listed under
        // the laser is moved below the filter.
        m_handlerData->moveDeviceData(port, m_lisarnDeviceData, nullptr);
        for (DeviceData* item : m_handlerData->dataGetAllDeviceData(laser))
            m_handlerData->moveDeviceData(port, item, m_lisarnDeviceData);

        m_laserKVDevice = laserDevice;
        m_laserDeviceData = laser;
        SubModuleMover::takeOver(laser);

        connect(laserDevice, &KVDevice::sigDeviceEnableChanged, this, &LisarnExt::onLaserDeviceEnableChanged);
        connect(laserDevice, &KVDevice::sigDeviceModeChanged, this, &LisarnExt::onLaserDeviceModeChanged);
        connect(laserDevice, &KVDevice::sigDeviceErrorCodeChanged, this, &LisarnExt::onLaserDeviceErrorCodeChanged);
        // The cached enable, mode and error code are seeded from the device, since the connected
        // signals report only later changes.
        m_laserDeviceEnabled = laserDevice->deviceEnabled();
        m_laserDeviceMode = laserDevice->deviceMode();
        m_laserErrorCode = laserDevice->deviceErrorCode();

        // Register 0x67 has no read handler: it is only written, as the error-code clear in
        // priLaserInterlockResetClicked.
        static const tRegDef laserRegisters[] = {
            {0x30, PriorityHigh, &LisarnExt::m_regLaserEmission, &LisarnExt::onRegLaserEmissionRead},
            {0x67, PriorityLow, &LisarnExt::m_regLaserErrorCode, nullptr},
            {0x32, PriorityHigh, &LisarnExt::m_regLaserInterlock, &LisarnExt::onRegLaserInterlockRead},
            {0x36, PriorityLow, &LisarnExt::m_regLaserWatchdog, &LisarnExt::onRegLaserWatchdogRead},
            {0x33, PriorityHigh, &LisarnExt::m_regLaserClock, &LisarnExt::onRegLaserClockRead},
            {0x37, PriorityHigh, &LisarnExt::m_regLaserPowerLevel, &LisarnExt::onRegLaserPowerLevelRead},
            {0x31, PriorityHigh, &LisarnExt::m_regLaserSetupBits, &LisarnExt::onRegLaserSetupBitsRead},
            {0x34, PriorityHigh, &LisarnExt::m_regLaserRepRateDivider, &LisarnExt::onRegLaserRepRateDividerRead},
        };
        for (const tRegDef& def : laserRegisters)
            createRegister(laserDevice, def);
        // Only the first laser that passes every check is taken over.
        return;
    }
}

bool LisarnExt::attachLaserModules()
{
    // Without a taken-over laser there are no modules to attach, which counts as success.
    if (!m_laserKVDevice)
        return true;
    const quint8 laserAddress = m_laserKVDevice->deviceId();
    QByteArray data;
    if (!startupRead(m_laserKVDevice, 0x79, QStringLiteral("Error reading reg. 0x79 in Mainboard - "), &data))
        return false;

    ModuleListDecoder::Layout layout;
    layout.byteEntriesUpTo = ModuleListBytesPerAddress;
    layout.pagesToContinuation = true;
    layout.lastAddress = MaxModuleAddress;
    const QMap<quint8, quint16> modules =
        ModuleListDecoder::decode(data, laserAddress, layout, [this, laserAddress](QByteArray* more) {
            return extKVHandler->registerRead(extKVController, laserAddress, ModuleListDecoder::ContinuationRegister,
                                              more)
                   == RegGetSuccessful;
        });
    m_moduleMap = ModuleListDecoder::withEmptyAddresses(modules, MaxModuleAddress);
    // The steps run left to right and stop at the first failure, so a missing booster also skips
    // the network module and the laser limits.
    return createNimDelayRegisters() && attachBooster() && attachEthernetModule() && readLaserLimits();
}

bool LisarnExt::createNimDelayRegisters()
{
    // Both candidate registers are disconnected first, so a repeated call leaves at most one NIM
    // delay handler connected.
    for (quint8 id : {quint8(0x39), quint8(0x3A)}) {
        if (KVRegister* reg = KVHandler::registerGet(m_laserKVDevice, id))
            disconnect(reg, nullptr, this, nullptr);
    }
    // With a pulse picker in the module list, the NIM delay is read from 0x39 and the repetition
    // rate slider is shown. Otherwise 0x3A is used and the slider is hidden.
    const bool picker = moduleAddress(PulsePickerModuleType) >= 0;
    const tRegDef def = {quint8(picker ? 0x39 : 0x3A), PriorityHigh, &LisarnExt::m_regLaserNimDelay,
                         &LisarnExt::onRegLaserNimDelayRead};
    createRegister(m_laserKVDevice, def);
    emit sigLaserSetRepRateSliderVisibility(picker);
    return true;
}

bool LisarnExt::attachModule(quint16 moduleType, const QString& missingText, QPointer<KVDevice>& module,
                             const tRegDef* defs, int count)
{
    const int address = moduleAddress(moduleType);
    if (address < 0) {
        extAddMessage(missingText);
        return false;
    }
    KVDevice* device = extKVHandler ? extKVHandler->deviceGet(extKVController, quint8(address)) : nullptr;
    // When the address resolves to the device already held, or to no device while none is held,
    // nothing is recreated.
    if (device == module.data())
        return true; // already attached (or still nothing to attach)
    // The previous device's registers are disconnected from this object before the new device is
    // taken, so their reads no longer reach these handlers.
    if (module) {
        for (int i = 0; i < count; ++i)
            if (KVRegister* reg = KVHandler::registerGet(module.data(), defs[i].id))
                disconnect(reg, nullptr, this, nullptr);
    }
    module = device;
    // A null device still clears the held module and returns true; only an address missing from
    // the module list counts as failure.
    if (device) {
        for (int i = 0; i < count; ++i)
            if (KVRegister* reg = createRegister(device, defs[i]))
                reg->setReadRequest();
    }
    return true;
}

bool LisarnExt::attachBooster()
{
    static const tRegDef boosterRegisters[] = {
        {0xB7, PriorityLow, &LisarnExt::m_regBoosterMaxLevelReduction, &LisarnExt::onRegBoosterMaxLevelReductionRead},
        {0x39, PriorityHigh, &LisarnExt::m_regBoosterPowerlockSetup, &LisarnExt::onRegBoosterPowerlockSetupRead},
        {0x3A, PriorityHigh, &LisarnExt::m_regBoosterPowerlockStatus, &LisarnExt::onRegBoosterPowerlockStatusRead},
        {0x17, PriorityHigh, &LisarnExt::m_regBoosterExtFeedback, &LisarnExt::onRegBoosterExtFeedbackRead},
        {0xBF, PriorityLow, &LisarnExt::m_regBoosterPowerlockInterval, &LisarnExt::onRegBoosterPowerlockIntervalRead},
    };
    // The count passed must match the table's five entries.
    return attachModule(BoosterModuleType, tr("Unable to detect the \"Marvo Booster\" module 0x006A"),
                        m_boosterKVDevice, boosterRegisters, 5);
}

bool LisarnExt::attachEthernetModule()
{
    const int address = moduleAddress(NetworkModuleType);
    if (address < 0) {
        extAddMessage(tr("Unable to detect the \"EthernetToSerial\" module 0x0081"));
        return false;
    }
    // The device may be null when the address has no device. The controller is given to the
    // network helper before the device is attached.
    m_networkKVDevice = extKVHandler ? extKVHandler->deviceGet(extKVController, quint8(address)) : nullptr;
    m_ethernet->setController(extKVController);
    m_ethernet->attach(m_networkKVDevice);
    return true;
}

bool LisarnExt::readLaserLimits()
{
    // Both the laser and the booster must be attached, since the limits come from the booster and
    // the maximum divider comes from the laser.
    if (!m_laserKVDevice || !m_boosterKVDevice)
        return false;
    QByteArray data;
    if (!startupRead(m_boosterKVDevice, 0xB0, QStringLiteral("Error reading Booster reg. 0xB0 - "), &data))
        return false;
    // Bit 2 of the first word of booster register 0xB0 allows external feedback.
    emit sigLaserSetAllowExtFeedback(KVHandler::GetInt16(data, 0) & 0x4);

    data.clear();
    if (!startupRead(m_boosterKVDevice, 0xE2, QStringLiteral("Error reading Booster reg. 0xE2 - "), &data))
        return false;
    // The booster reports its maximum power in tenths at byte 6 and its minimum at byte 8. A
    // maximum below 100.0 shows the reset button and the safe-mode text.
    m_laserPowerMin = KVHandler::IntToDouble(KVHandler::GetInt16(data, 8), 0.1, 1);
    m_laserPowerMax = KVHandler::IntToDouble(KVHandler::GetInt16(data, 6), 0.1, 1);
    emit sigLaserSetPowerRange(m_laserPowerMin, m_laserPowerMax);
    if (m_laserPowerMax < 100.0) {
        emit sigLaserSetResetButtonVisible(true);
        emit setStatusText(QStringLiteral("Safe mode..."));
    } else {
        emit sigLaserSetResetButtonVisible(false);
    }

    data.clear();
    if (!startupRead(m_boosterKVDevice, 0x34, QStringLiteral("Error reading Booster reg. 0x34 - "), &data))
        return false;
    // The base rate is divided by 1000000, so a raw 40000000 gives 40.0.
    m_laserBaseRate = KVHandler::GetInt32(data, 0) / 1000000.0;

    data.clear();
    if (!startupRead(m_boosterKVDevice, 0x35, QStringLiteral("Error reading Booster reg. 0x35 - "), &data))
        return false;

    data.clear();
    const RegGetStatusTypes status = extKVHandler->registerRead(extKVController, m_laserKVDevice->deviceId(), 0x3D, &data);
    if (status != RegGetSuccessful) {
        extAddMessage(QStringLiteral("Error reading Mainboard reg. 0x3D - ") + KVHandler::GetStatusMessage(status));
        return false;
    }
    m_laserMaxDivider = KVHandler::GetInt16(data, 0);
    // The maximum divider is the divisor of every rate below, so zero stops the start-up.
    if (m_laserMaxDivider == 0) {
        extAddMessage(QStringLiteral("Error reading Mainboard reg. 0x3D - Max ratio 0, expected above 0"));
        return false;
    }

    const int n = m_laserMaxDivider;
    QList<double> dividers;
    QList<double> rates;
    // For n = 4 and a base rate of 40, the dividers are 1 to 4 and the rates are 10, 13.33, 20 and
    // 40, both in ascending order. The rate range is 10 to 40.
    for (int d = 1; d <= n; ++d)
        dividers.append(d);
    for (int d = n; d >= 1; --d)
        rates.append(m_laserBaseRate / d);
    emit sigLaserSetRepRateDividerSteps(dividers);
    emit sigLaserSetRepRateSteps(rates);
    emit sigLaserSetRepRateRange(m_laserBaseRate / n, m_laserBaseRate);
    emit sigLaserSetRepRateDividerRange(1.0, n);

    if (!m_laserDeviceEnabled && extReady)
        clearReady();
    updateStatusIndicators();

    // Each laser register is asked for a read, so the view gets current values once the limits are
    // known.
    for (KVRegister* reg : {m_regLaserEmission, m_regLaserInterlock, m_regLaserWatchdog, m_regLaserClock,
                            m_regLaserPowerLevel, m_regLaserSetupBits, m_regLaserRepRateDivider, m_regLaserNimDelay})
        if (reg)
            reg->setReadRequest();
    return true;
}

// ---- laser events and handlers ----

void LisarnExt::onLaserDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    Q_UNUSED(device)
    m_laserErrorCode = errorCode;
    updateStatusIndicators();
}

void LisarnExt::onRegLaserEmissionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // Any non-zero byte counts as emission on.
    m_laserEmission = KVHandler::GetInt8(readData, 0) != 0;
    emit sigLaserSetEmissionLS(m_laserEmission);
    emit setDiagnosticEmissionStatus(m_laserEmission);
}

void LisarnExt::onRegLaserSetupBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // Bit 2 of the setup byte maps to operating mode 1; priLaserOperatingModeChanged writes the
    // same bit.
    emit sigLaserSetOperatingMode((KVHandler::GetInt8(readData, 0) & 0x4) ? 1 : 0);
}

void LisarnExt::onRegLaserInterlockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData, 2))
        return;
    m_laserInterlockStatus = KVHandler::GetInt16(readData, 0);
    updateStatusIndicators();
}

void LisarnExt::onRegLaserClockRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    // A clock is six bytes; a shorter reply carries no usable date and time.
    if (!usable(status, readData, 6))
        return;
    auto byte = [&](int pos) { return uchar(KVHandler::GetInt8(readData, pos)); };
    // The date comes from bytes 3 to 5. The time fields come in reverse byte order, starting with
    // byte 2.
    emit sigLaserSetDate(byte(3), byte(4), byte(5));
    emit sigLaserSetTime(byte(2), byte(1), byte(0));
}

void LisarnExt::onRegLaserRepRateDividerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // A one-byte reply is read as 8 bits and a longer one as 16 bits. With a base rate of 40 and a
    // divider of 4, the rate shown is 10.
    const quint16 divider = readData.size() == 1 ? KVHandler::GetInt8(readData, 0) : KVHandler::GetInt16(readData, 0);
    emit sigLaserSetRepRateDivider(divider);
    // A divider of 0 means no pulses at all, not an infinite rate.
    emit sigLaserSetRepRate(divider == 0 ? 0.0 : m_laserBaseRate / divider);
}

void LisarnExt::onRegLaserWatchdogRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    const quint8 timeout = KVHandler::GetInt8(readData, 0);
    // Any non-zero time-out counts as watchdog on.
    emit sigLaserSetWatchdog(timeout != 0 ? 1 : 0);
    emit sigLaserSetWatchdogTimeout(timeout);
}

void LisarnExt::onRegLaserPowerLevelRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // The level is in tenths, so a raw 523 is shown as 52.3. The raw value is also passed on
    // unchanged.
    m_laserPowerLevel = KVHandler::GetInt16(readData, 0);
    emit sigLaserSetPower(KVHandler::IntToDouble(m_laserPowerLevel, 0.1, 1));
    emit sigLaserSetPowerLevelLS(m_laserPowerLevel);
}

void LisarnExt::onRegLaserNimDelayRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    emit sigLaserSetNimDelay(nimDelayFromBits(KVHandler::GetInt16(readData, 0)));
}

// ---- laser write paths ----

void LisarnExt::priLaserEmissionChangedByRC(bool on)
{
    QByteArray data;
    // Emission on is written as 3 and off as 0.
    KVHandler::SetInt8(data, on ? 3 : 0, 0);
    writeRegister(m_regLaserEmission, data);
}

void LisarnExt::priEmissionChangedByLS(bool on)
{
    m_laserEmission = on;
    emit setDiagnosticEmissionStatus(on);
}

void LisarnExt::priDiagnosticReqEmissionState(bool emissionOn)
{
    emit sigSetEmissionRC(emissionOn);
}

void LisarnExt::priLaserPowerChanged(double value)
{
    QByteArray data;
    KVHandler::SetInt16(data, quint16(KVHandler::DoubleToInt(value, 0.1, 1)), 0);
    writeRegister(m_regLaserPowerLevel, data);
}

void LisarnExt::priLaserPowerChangedByRC(ushort power)
{
    QByteArray data;
    KVHandler::SetInt16(data, quint16(KVHandler::DoubleToInt(power, 0.1, 1)), 0);
    writeRegister(m_regLaserPowerLevel, data);
}

void LisarnExt::priPowerChangedByLS(ushort power)
{
    m_laserPowerLevel = quint16(int(KVHandler::IntToDouble(power, 0.1, 1)));
}

void LisarnExt::priLaserOperatingModeChanged(int mode)
{
    QByteArray data;
    KVHandler::SetInt8(data, mode == 1 ? 4 : 0, 0);
    writeRegister(m_regLaserSetupBits, data);
}

void LisarnExt::priLaserRepRateChanged(double value)
{
    if (value <= 0.0)
        return;
    // The divider is the base rate over the requested rate, rounded to the nearest whole number.
    // For example, 40 / 15 = 2.67 gives 3. Rates of zero or below are ignored, since they would
    // give no divider.
    const double divider = std::floor(m_laserBaseRate / value + 0.5);
    QByteArray data;
    KVHandler::SetInt16(data, quint16(divider), 0);
    writeRegister(m_regLaserRepRateDivider, data);
}

void LisarnExt::priLaserRepRateDividerChanged(double value)
{
    QByteArray data;
    // The divider is truncated, not rounded: 2.9 is written as 2.
    KVHandler::SetInt16(data, quint16(int(value)), 0);
    writeRegister(m_regLaserRepRateDivider, data);
}

void LisarnExt::priLaserNimDelayChanged(double value)
{
    if (!m_laserKVDevice)
        return;
    QByteArray data;
    KVHandler::SetInt16(data, TalvexRegisterCodec::nimDelayToBits(value), 0);
    writeRegister(m_regLaserNimDelay, data);
}

void LisarnExt::priLaserInterlockResetClicked()
{
    if (!m_regLaserErrorCode || !m_regLaserInterlock)
        return;
    // The error code must be cleared on the module before the interlock reset reaches it; the
    // two registers are serviced by priority, so the reset waits for the first write's result.
    QByteArray reset;
    KVHandler::SetInt8(reset, 1, 0);
    QPointer<KVRegister> interlock = m_regLaserInterlock;
    // The connection lives in a shared pointer, so the lambda can disconnect itself after the
    // first write signal and act only once. The interlock register is held as a QPointer in case
    // it goes away before that signal.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_regLaserErrorCode, &KVRegister::sigRegisterWrite, this,
                          [this, connection, interlock, reset] {
                              disconnect(*connection);
                              writeRegister(interlock.data(), reset);
                          });
    QByteArray error;
    KVHandler::SetInt16(error, 0, 0);
    // If the error-code write cannot be queued, no write signal will arrive, so the connection is
    // dropped and the reset is written at once.
    if (!m_regLaserErrorCode->setWriteContent(error, RegWritePlain, 0)) {
        disconnect(*connection);
        writeRegister(m_regLaserInterlock, reset);
    }
}

void LisarnExt::priLaserWatchdogChanged(int index)
{
    QByteArray data;
    // Turning the watchdog on writes a time-out of 5 to the same register that
    // priLaserWatchdogTimeoutChanged writes; off writes 0.
    KVHandler::SetInt8(data, index == 1 ? 5 : 0, 0);
    writeRegister(m_regLaserWatchdog, data);
}

void LisarnExt::priLaserWatchdogTimeoutChanged(int timeout)
{
    // The register holds one byte: a time-out outside 0..255 is limited, never wrapped.
    QByteArray data;
    KVHandler::SetInt8(data, quint8(qBound(0, timeout, 255)), 0);
    writeRegister(m_regLaserWatchdog, data);
}

void LisarnExt::priLaserClockButtonClicked()
{
    QByteArray data;
    KVHandler::SetDateTime(data, QDateTime::currentDateTime(), 0);
    writeRegister(m_regLaserClock, data);
}

// ---- booster ----

void LisarnExt::updatePowerlockIndicator()
{
    Indicator::Color color = Grey;
    // A power-lock setup of 0 is always grey. Otherwise status bits 0, 1 and 2 are tested in that
    // order, giving orange, green and red, and no bit set stays grey.
    if (m_boosterPowerlockSetup == 0)
        color = Grey;
    else if (m_boosterPowerlockStatus & 0x1)
        color = Orange;
    else if (m_boosterPowerlockStatus & 0x2)
        color = Green;
    else if (m_boosterPowerlockStatus & 0x4)
        color = Red;
    emit sigLaserSetPowerlockIndicator(color, false);
}

void LisarnExt::onRegBoosterMaxLevelReductionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // A non-zero level reduction shows the reset button and the reset text; a zero leaves them as
    // they are.
    if (KVHandler::GetInt8(readData, 0) != 0) {
        emit sigLaserSetResetButtonVisible(true);
        emit setStatusText(QStringLiteral("Reset safe mode"));
    }
}

void LisarnExt::onRegBoosterPowerlockSetupRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    m_boosterPowerlockSetup = KVHandler::GetInt8(readData, 0);
    updatePowerlockIndicator();
}

void LisarnExt::onRegBoosterPowerlockStatusRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    m_boosterPowerlockStatus = KVHandler::GetInt8(readData, 0);
    updatePowerlockIndicator();
}

void LisarnExt::onRegBoosterExtFeedbackRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    // The feedback is scaled by 0.0001 and shown to two decimals.
    emit sigLaserSetPowerlockFeedback(KVHandler::IntToDouble(KVHandler::GetInt16(readData, 0), 0.0001, 2));
}

void LisarnExt::onRegBoosterPowerlockIntervalRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData, uint, bool)
{
    if (!usable(status, readData))
        return;
    emit sigLaserSetPowerlockInterval(KVHandler::GetInt16(readData, 0));
}

void LisarnExt::priLaserResetClicked()
{
    if (!m_boosterKVDevice)
        return;
    QByteArray data;
    // Writing 0 clears the maximum level reduction that onRegBoosterMaxLevelReductionRead reports,
    // and the reset button is hidden at once.
    KVHandler::SetInt8(data, 0, 0);
    writeRegister(m_regBoosterMaxLevelReduction, data);
    emit sigLaserSetResetButtonVisible(false);
}

void LisarnExt::priLaserExternPowerLockIntervalChanged(double interval)
{
    QByteArray data;
    // The interval is truncated to a whole number before the 16-bit write.
    KVHandler::SetInt16(data, quint16(int(interval)), 0);
    writeRegister(m_regBoosterPowerlockInterval, data);
}

// ---- network module ----

void LisarnExt::priLaserEthernetSystemIPAssignmentChanged(LisarnView::LaserDHCPState state)
{
    // Only the static-address state passes true; every other state passes false.
    m_ethernet->writeIpAssignment(state == LisarnView::LaserStaticAddress);
}

void LisarnExt::priLaserEthernetSystemHostnameChanged(QString hostname)
{
    m_ethernet->writeHostname(hostname);
}

void LisarnExt::priLaserEthernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernet->writeSystemIp(val1, val2, val3, val4);
}

void LisarnExt::priLaserEthernetSystemPortChanged(ushort value)
{
    m_ethernet->writeSystemPort(value);
}

void LisarnExt::priLaserEthernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernet->writeSubnetIp(val1, val2, val3, val4);
}

void LisarnExt::priLaserEthernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    m_ethernet->writeGatewayIp(val1, val2, val3, val4);
}
