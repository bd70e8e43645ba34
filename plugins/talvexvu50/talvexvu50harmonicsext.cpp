/*
 * Turns a harmonics module's polled registers into signals for the view, and the view's requests
 * into register writes. attachDevice looks up the module's device, listens for its status-bit
 * changes and creates one continuously polled register per value, each wired to a reader slot.
 * Every reader checks usable() before it decodes anything. The status word (register 0x33) and the
 * device status bits both feed updateStatus, which derives the oven, humidity and crystal-motion
 * indicators and then asks for a wavelength read; that reply can in turn ask for an output-power
 * read. Oven limits are read synchronously and bound later set-point writes, while the second- and
 * third-harmonic subclasses add shutter type, error texts and crystal-spot run times.
 */
#include "talvexvu50harmonicsext.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"

#include <QDateTime>
#include "vu50logging.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace {

// An oven-limit reply counts only if it has exactly this many bytes; a shorter or longer reply is
// reported as an error.
constexpr quint8 OvenLimitsReplySize = 16;

// Raw values 0 to 4 map straight onto the enum and anything larger becomes Unknown, e.g. 7 gives
// HarmonicsWavelengthUnknown.
HarmonicsWavelength wavelengthOf(quint8 value)
{
    return value <= 4 ? HarmonicsWavelength(value) : HarmonicsWavelengthUnknown;
}

// The spot count sits in bits 1 to 4 of the crystal configuration, e.g. config 0x0A (1010b)
// shifted right gives 101b, so 5 spots.
int crystalSpotCount(quint16 config)
{
    return (config >> 1) & 15;
}

} // namespace

TalvexVU50HarmonicsExt::TalvexVU50HarmonicsExt(KVController* controller, KVHandler* handler, quint8 address)
    : QObject(nullptr)
    , address(address)
    , m_controller(controller)
    , m_handler(handler)
{
}

TalvexVU50HarmonicsExt::~TalvexVU50HarmonicsExt() = default;

// Always returns true, even when no device is found; the result is then only a null device().
// Re-attaching the device already held does nothing, so the registers are not created a second
// time.
bool TalvexVU50HarmonicsExt::attachDevice(quint8 busAddress)
{
    KVDevice* found = m_handler ? m_handler->deviceGet(m_controller, busAddress) : nullptr;
    if (m_device && m_device == found)
        return true;
    // The old device's connections and register readers are cut first, so that no stale reader
    // keeps updating this object after the switch.
    if (m_device) {
        disconnect(m_device, nullptr, this, nullptr);
        disconnectRegisters();
    }
    m_device = found;
    if (m_device) {
        connect(m_device, &KVDevice::sigDeviceStatusBitsChanged, this,
                &TalvexVU50HarmonicsExt::onDeviceStatusBitsChanged);
        createRegisters();
        // Seeds the status bits from the device, because the change signal only fires on later
        // changes.
        deviceStatusBits = m_device->deviceStatusBits();
    }
    return true;
}

// A null result from registerCreate is returned as is and is not listed; callers keep it in a
// QPointer field, and every use of those fields checks for null.
KVRegister* TalvexVU50HarmonicsExt::createRegister(quint8 id, PriorityTypes priority, ReadSlot slot)
{
    // Held for this object: polling of the module's registers ends with it.
    KVRegister* reg = KVHandler::registerCreate(m_device, id, priority, RegDataRaw, KVHandler::PolledContinuously, this);
    if (reg) {
        reg->connectReader(this, slot);
        // Listed so that disconnectRegisters can cut exactly the readers made here, including the
        // subclass's extra ones.
        m_created.append(reg);
    }
    return reg;
}

// The status register is polled at low priority and the measured values at high priority. The
// third-harmonic override calls this first and then adds its own registers.
void TalvexVU50HarmonicsExt::createRegisters()
{
    regStatus = createRegister(0x33, PriorityLow, &TalvexVU50HarmonicsExt::onRegStatusRead);
    regWavelength = createRegister(0x32, PriorityHigh, &TalvexVU50HarmonicsExt::onRegWavelengthRead);
    regOutputPower = createRegister(0x10, PriorityHigh, &TalvexVU50HarmonicsExt::onRegOutputPowerRead);
    regHumidity = createRegister(0x16, PriorityHigh, &TalvexVU50HarmonicsExt::onRegHumidityRead);
    regOvenMode = createRegister(0x30, PriorityHigh, &TalvexVU50HarmonicsExt::onRegOvenModeRead);
    regOven1Actual = createRegister(0x17, PriorityHigh, &TalvexVU50HarmonicsExt::onRegOven1TempActualRead);
    regOven1Setpoint = createRegister(0x25, PriorityHigh, &TalvexVU50HarmonicsExt::onRegOven1TempSetpointRead);
    regOven2Actual = createRegister(0x18, PriorityHigh, &TalvexVU50HarmonicsExt::onRegOven2TempActualRead);
    regOven2Setpoint = createRegister(0x27, PriorityHigh, &TalvexVU50HarmonicsExt::onRegOven2TempSetpointRead);
    regShutterPosition = createRegister(0x1A, PriorityHigh, &TalvexVU50HarmonicsExt::onRegShutterPositionRead);
}

void TalvexVU50HarmonicsExt::disconnectRegisters()
{
    // A QPointer is null once its register has been deleted, so the loop skips it; only
    // connections to this object are cut, and other listeners of the register keep theirs.
    for (const QPointer<KVRegister>& reg : qAsConst(m_created)) {
        if (reg)
            disconnect(reg, nullptr, this, nullptr);
    }
    m_created.clear();
}

// The base module has no crystal spots, so the requested spot is dropped here; the third-harmonic
// class overrides this to write it.
void TalvexVU50HarmonicsExt::writeCrystalSpot(quint8 spot)
{
    Q_UNUSED(spot)
}

// Every reader uses this before decoding, so an empty reply is never indexed.
bool TalvexVU50HarmonicsExt::usable(RegGetStatusTypes status, const QByteArray& data)
{
    return status == RegGetSuccessful && !data.isEmpty();
}

// Only stores the bytes as the register's write content; a register that failed to be created is
// skipped quietly.
void TalvexVU50HarmonicsExt::queue(KVRegister* reg, const QByteArray& bytes)
{
    if (reg)
        reg->setWriteContent(bytes, RegWritePlain, 0);
}

void TalvexVU50HarmonicsExt::updateStatus()
{
    // Status-word bits 9, 10 and 11 mean one, two or three ovens, tested in that order, so the
    // lowest set bit wins.
    if (statusWord & (1u << 9)) {
        emit signalSetOvenCount(1);
        // One oven is ready when device bit 1 is set; with two ovens, bits 1 and 2 must both be
        // set, e.g. 0x2 is not ready but 0x6 is.
        ovenReady = deviceStatusBits & (1u << 1);
        emit signalSetOvenStatusIndicator(ovenReady ? Indicator::Orange : Indicator::Grey, false);
    } else if (statusWord & (1u << 10)) {
        emit signalSetOvenCount(2);
        ovenReady = (deviceStatusBits & 0x6u) == 0x6u;
        emit signalSetOvenStatusIndicator(ovenReady ? Indicator::Orange : Indicator::Grey, false);
    } else if (statusWord & (1u << 11)) {
        // For three ovens the indicator is always grey and ovenReady keeps its last value. With no
        // oven bit set, no oven indicator is emitted at all.
        emit signalSetOvenCount(3);
        emit signalSetOvenStatusIndicator(Indicator::Grey, false);
    } else {
        emit signalSetOvenCount(0);
    }
    emit signalSetHumidityStatusIndicator((deviceStatusBits & (1u << 8)) ? Indicator::Red : Indicator::Green, false);
    const bool moving = deviceStatusBits & (1u << 13);
    qCDebug(lcTalvexVU50) << "Spot moving" << moving;
    emit signalSetCrystalMovingStatus(moving);
    // "Off" is always reported as unsupported; IR, green, UV and DUV come from status-word bits 19
    // to 22.
    emit signalSetWavelengthsSupported(false, statusWord & (1u << 19), statusWord & (1u << 20),
                                       statusWord & (1u << 21), statusWord & (1u << 22));
    // Re-reads the wavelength after each status change, so the shown wavelength follows the
    // module.
    if (regWavelength)
        regWavelength->setReadRequest();
}

// Oven 2 is read only after oven 1 succeeds, so after a failure ovenLimitsError describes the
// first oven that failed.
bool TalvexVU50HarmonicsExt::readOvenTemperatureLimits()
{
    if (!readOvenTemperatureLimits(1))
        return false;
    return readOvenTemperatureLimits(2);
}

// Reads synchronously through the handler instead of waiting for polling. Oven 1 uses register
// 0x50 and oven 2 uses 0x51.
bool TalvexVU50HarmonicsExt::readOvenTemperatureLimits(int ovenNo)
{
    if (ovenNo != 1 && ovenNo != 2)
        return false;
    const quint8 id = ovenNo == 1 ? 0x50 : 0x51;
    const QString prefix =
        QStringLiteral("Error reading Harmonics oven limits reg. 0x%1 - ").arg(QString::number(id, 16).toUpper());
    QByteArray data;
    RegGetStatusTypes status = RegGetPortNotFound;
    // With no device or no handler the status stays RegGetPortNotFound, which the error branch
    // below reports.
    if (m_device && m_handler)
        status = m_handler->registerRead(m_controller, m_device->deviceId(), id, &data);
    if (status == RegGetSuccessful && data.size() == OvenLimitsReplySize) {
        OvenLimits& limits = m_ovenLimits[ovenNo - 1];
        // The limits are signed hundredths of a degree, the maximum at offset 6 and the minimum at
        // offset 8, e.g. 0x1388 = 5000 gives 50.00.
        limits.maximum = qint16(KVHandler::GetInt16(data, 6)) / 100.0;
        limits.minimum = qint16(KVHandler::GetInt16(data, 8)) / 100.0;
        limits.known = true;
        m_ovenLimitsError.clear();
        emit signalSetOvenTempSetpointRange(ovenNo, limits.minimum, limits.maximum);
        return true;
    }
    // The first matching cause wins: a missing device, then a failed read, and otherwise a reply
    // of the wrong size.
    if (!m_device)
        m_ovenLimitsError = prefix + QStringLiteral("no device at address %1").arg(address);
    else if (status != RegGetSuccessful)
        m_ovenLimitsError = prefix + KVHandler::GetStatusMessage(status);
    else
        m_ovenLimitsError = prefix + QStringLiteral("%1 bytes, %2 expected").arg(data.size()).arg(OvenLimitsReplySize);
    qCDebug(lcTalvexVU50) << "readOvenTemperatureLimits - Timeout" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    return false;
}

// The generic text, used for any code a subclass does not name itself.
QString TalvexVU50HarmonicsExt::errorText(quint16 code) const
{
    return tr("Harmonics module error on address %1\nError code %2").arg(address).arg(code);
}

void TalvexVU50HarmonicsExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 bits)
{
    Q_UNUSED(device)
    deviceStatusBits = bits;
    updateStatus();
}

// The status word is the first 32 bits of the reply; updateStatus then re-derives every indicator
// from it together with the device bits.
void TalvexVU50HarmonicsExt::onRegStatusRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!usable(status, data))
        return;
    statusWord = KVHandler::GetInt32(data, 0);
    updateStatus();
}

void TalvexVU50HarmonicsExt::onRegWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!usable(status, data))
        return;
    wavelength = wavelengthOf(KVHandler::GetInt8(data, 0));
    emit signalSetWavelength(wavelength);
    // Output power is read only for wavelengths that come after IR in the enum; the power reader
    // ignores replies at the other wavelengths.
    if (wavelength > HarmonicsWavelengthIR && regOutputPower)
        regOutputPower->setReadRequest();
}

void TalvexVU50HarmonicsExt::onRegOutputPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!usable(status, data) || wavelength <= HarmonicsWavelengthIR)
        return;
    emit signalSetOutputPower(double(KVHandler::GetInt16(data, 0) / 1000));
}

void TalvexVU50HarmonicsExt::onRegHumidityRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!usable(status, data))
        return;
    // The register holds signed tenths, and integer division drops the fraction, e.g. 457 gives 45
    // and -457 gives -45.
    emit signalSetHumidityMonitor(qint16(KVHandler::GetInt16(data, 0)) / 10);
}

// Any non-zero byte counts as oven mode on.
void TalvexVU50HarmonicsExt::onRegOvenModeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (usable(status, data))
        emit signalSetOvenMode(KVHandler::GetInt8(data, 0) != 0);
}

void TalvexVU50HarmonicsExt::onRegOven1TempActualRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    // The temperatures are signed hundredths of a degree, e.g. 0xFF38 = -200 gives -2.00.
    if (usable(status, data))
        emit signalSetOvenTempActual(1, qint16(KVHandler::GetInt16(data, 0)) / 100.0);
}

void TalvexVU50HarmonicsExt::onRegOven1TempSetpointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (usable(status, data))
        emit signalSetOvenTempSetpoint(1, qint16(KVHandler::GetInt16(data, 0)) / 100.0);
}

void TalvexVU50HarmonicsExt::onRegOven2TempActualRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (usable(status, data))
        emit signalSetOvenTempActual(2, qint16(KVHandler::GetInt16(data, 0)) / 100.0);
}

void TalvexVU50HarmonicsExt::onRegOven2TempSetpointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (usable(status, data))
        emit signalSetOvenTempSetpoint(2, qint16(KVHandler::GetInt16(data, 0)) / 100.0);
}

void TalvexVU50HarmonicsExt::onRegShutterPositionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!usable(status, data))
        return;
    const quint8 v = KVHandler::GetInt8(data, 0);
    // Positions 0 to 4 map straight onto the enum, and larger values become Unknown.
    emit signalSetShutterPosition(v <= 4 ? HarmonicsShutterPosition(v) : HarmonicsShutterUnknown);
}

void TalvexVU50HarmonicsExt::slotWavelengthChanged(HarmonicsWavelength w)
{
    // Values outside Off to DUV, Unknown included, are ignored without writing anything.
    if (w < HarmonicsWavelengthOff || w > HarmonicsWavelengthDUV)
        return;
    QByteArray bytes;
    KVHandler::SetInt8(bytes, quint8(w), 0);
    queue(regWavelength, bytes);
    // Asks for a fresh power reading right away instead of waiting for the next poll.
    if (regOutputPower)
        regOutputPower->setReadRequest();
}

void TalvexVU50HarmonicsExt::slotOvenModeChanged(bool enabled)
{
    QByteArray bytes;
    KVHandler::SetInt8(bytes, enabled ? 1 : 0, 0);
    queue(regOvenMode, bytes);
}

void TalvexVU50HarmonicsExt::slotOvenTempSetpointChanged(int ovenNo, double value)
{
    if (ovenNo != 1 && ovenNo != 2)
        return;
    // A set point outside the oven's limits, or one the register cannot hold (hundredths in
    // 16 signed bits), is refused rather than wrapped.
    const OvenLimits& limits = m_ovenLimits[ovenNo - 1];
    // The value is truncated toward zero, not rounded, e.g. 45.678 gives 4567 hundredths. A value
    // of 400.0 gives 40000, which is above the qint16 maximum and so is refused; the limit check
    // applies only once the limits have been read.
    const double hundredths = std::trunc(value * 100);
    if (!std::isfinite(hundredths) || hundredths < std::numeric_limits<qint16>::min()
        || hundredths > std::numeric_limits<qint16>::max()
        || (limits.known && (value < limits.minimum || value > limits.maximum))) {
        qCDebug(lcTalvexVU50) << "Oven" << ovenNo << "set point refused:" << value;
        return;
    }
    QByteArray bytes;
    KVHandler::SetInt16(bytes, quint16(qint16(hundredths)), 0);
    queue(ovenNo == 1 ? regOven1Setpoint : regOven2Setpoint, bytes);
}

void TalvexVU50HarmonicsExt::slotNewCrystalSpotSelected(double spot)
{
    // The value is truncated toward zero, so 3.7 selects spot 3, and only the low byte is passed
    // on.
    writeCrystalSpot(quint8(quint16(qint32(spot)) & 0xFF));
}

// Second harmonic.

void TalvexVU50HarmonicsSHGExt::updateStatus()
{
    // The SHG module always reports a type-3 shutter and has no crystal position control, so that
    // control is hidden.
    TalvexVU50HarmonicsExt::updateStatus();
    emit signalSetShutterType(HarmonicsShutterType3);
    emit signalSetCrystalPositionVisibilityAndRange(false, 0, 0);
}

QString TalvexVU50HarmonicsSHGExt::errorText(quint16 code) const
{
    // Codes 3, 18 and 19 have their own texts; every other code falls back to the generic message.
    switch (code) {
    case 18:
        return tr("Harmonics module shutter in wrong position");
    case 19:
        return tr("Harmonics oven not ready");
    case 3:
        return tr("Low supply voltage to harmonics module");
    default:
        return TalvexVU50HarmonicsExt::errorText(code);
    }
}

// Third harmonic.

void TalvexVU50HarmonicsTHGExt::updateStatus()
{
    // Status-word bits 4, 5 and 6 give shutter types 1, 2 and 3, tested in that order; with none
    // of them set the type is None.
    TalvexVU50HarmonicsExt::updateStatus();
    HarmonicsShutterType type = HarmonicsShutterNone;
    if (statusWord & (1u << 4))
        type = HarmonicsShutterType1;
    else if (statusWord & (1u << 5))
        type = HarmonicsShutterType2;
    else if (statusWord & (1u << 6))
        type = HarmonicsShutterType3;
    emit signalSetShutterType(type);
}

void TalvexVU50HarmonicsTHGExt::createRegisters()
{
    TalvexVU50HarmonicsExt::createRegisters();
    // These are reset to zero so that emitCrystalInformation stays silent until the new device has
    // answered each of the related reads.
    crystalConfig = 0;
    maxCrystalRuntime = 0;
    currentCrystalSpot = 0;
    // The cast fits the reader to the base's member-pointer type; the call is valid because it is
    // always made on this THG object.
    regCrystalConfig = createRegister(0x3C, PriorityLow, static_cast<ReadSlot>(&TalvexVU50HarmonicsTHGExt::onRegCrystalConfigRead));
    regSpotRuntimes = createRegister(0x72, PriorityHigh, static_cast<ReadSlot>(&TalvexVU50HarmonicsTHGExt::onRegCrystalSpotRuntimesRead));
    regCurrentSpot = createRegister(0x3A, PriorityHigh, static_cast<ReadSlot>(&TalvexVU50HarmonicsTHGExt::onRegCurrentCrystalSpotRead));
    regMaxRuntime = createRegister(0x2C, PriorityLow, static_cast<ReadSlot>(&TalvexVU50HarmonicsTHGExt::onRegMaxCrystalRuntimeRead));
}

void TalvexVU50HarmonicsTHGExt::writeCrystalSpot(quint8 spot)
{
    QByteArray bytes;
    KVHandler::SetInt8(bytes, spot, 0);
    queue(regCurrentSpot, bytes);
}

void TalvexVU50HarmonicsTHGExt::updateCrystalPositionRange()
{
    // A count of 0, which includes a configuration not yet read, hides the control; otherwise the
    // range runs from spot 1 to the count.
    const int count = crystalSpotCount(crystalConfig);
    if (count == 0)
        emit signalSetCrystalPositionVisibilityAndRange(false, 0, 0);
    else
        emit signalSetCrystalPositionVisibilityAndRange(true, 1, count);
}

void TalvexVU50HarmonicsTHGExt::emitCrystalInformation()
{
    // Nothing is emitted until a current spot, the run times and a maximum run time are all known;
    // spot 0 counts as unknown.
    if (currentCrystalSpot == 0 || spotRuntimes.isEmpty() || maxCrystalRuntime == 0)
        return;
    // The run time of a spot that is missing from the map is reported as 0.
    const quint64 current = spotRuntimes.value(currentCrystalSpot, 0);
    emit signalSetCrystalInformation(currentCrystalSpot, current, maxCrystalRuntime, spotRuntimes);
}

void TalvexVU50HarmonicsTHGExt::onRegCrystalConfigRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!usable(status, data))
        return;
    crystalConfig = KVHandler::GetInt16(data, 0);
    updateCrystalPositionRange();
}

void TalvexVU50HarmonicsTHGExt::onRegCrystalSpotRuntimesRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    // The map is cleared before the status check, so a failed read leaves it empty, and that
    // blocks emitCrystalInformation until a good read arrives.
    spotRuntimes.clear();
    if (!usable(status, data))
        return;
    // Every 4 bytes hold one spot, numbered from 1, and trailing bytes that do not fill 4 are
    // ignored, e.g. 22 bytes give spots 1 to 5.
    for (int i = 1; i <= data.size() / 4; ++i)
        spotRuntimes.insert(i, KVHandler::GetInt32(data, 4 * (i - 1)));
    const int count = crystalSpotCount(crystalConfig);
    // Entries are erased from the end until no more remain than the configured spot count, e.g. a
    // count of 3 keeps 3 of the 5. With no configuration read yet, the count is 0 and the map ends
    // up empty.
    while (spotRuntimes.size() > count)
        spotRuntimes.erase(std::prev(spotRuntimes.end()));
    emitCrystalInformation();
}

void TalvexVU50HarmonicsTHGExt::onRegCurrentCrystalSpotRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!usable(status, data))
        return;
    // A spot of 0 makes emitCrystalInformation return without emitting.
    currentCrystalSpot = KVHandler::GetInt8(data, 0);
    emitCrystalInformation();
}

void TalvexVU50HarmonicsTHGExt::onRegMaxCrystalRuntimeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, uint, bool)
{
    if (!usable(status, data))
        return;
    // Run times are kept in 64 bits: hours x 3600 overflows 32 bits above about 1.19 million hours.
    maxCrystalRuntime = quint64(KVHandler::GetInt32(data, 0)) * 3600u;
    emitCrystalInformation();
}
