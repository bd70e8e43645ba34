// FEYROModuleExt: the user's actions as queued register writes. Nothing waits: the module's
// read-back updates the members and the view. A value that does not fit its register field is
// refused (nothing is written), never cut to the field's width.
#include "feyromoduleext.h"

#include "ethernetblock.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"

#include <QDateTime>
#include <QDebug>

#include <cmath>
#include <limits>

using namespace TalvexExtKit;

namespace {

// Nearest whole number, halves toward plus infinity; false when it does not lie in [lo, hi].
bool roundedIn(double value, qint64 lo, qint64 hi, qint64* out)
{
    // Infinity and NaN are refused before any conversion, since casting a double outside the
    // target's range to an integer is undefined.
    if (!std::isfinite(value))
        return false;
    // floor(x + 0.5): 2.5 gives 3, -2.5 gives -2 and 2.4 gives 2.
    const double rounded = std::floor(value + 0.5);
    // Compared as doubles, so the cast below only sees values that fit.
    if (rounded < double(lo) || rounded > double(hi))
        return false;
    *out = qint64(rounded);
    return true;
}

// Toward zero; false when it does not lie in [lo, hi].
bool truncatedIn(double value, qint64 lo, qint64 hi, qint64* out)
{
    if (!std::isfinite(value))
        return false;
    // 2.9 gives 2, and -0.7 gives -0, which passes a lower bound of 0.
    const double truncated = std::trunc(value);
    if (truncated < double(lo) || truncated > double(hi))
        return false;
    *out = qint64(truncated);
    return true;
}

// Callers check the range first; the quint16 cast keeps the bit pattern, so -1 goes out as 0xFFFF.
QByteArray i16Bytes(qint64 value)
{
    QByteArray bytes;
    KVHandler::SetInt16(bytes, quint16(value), 0);
    return bytes;
}

} // namespace

// ---- Switches ---------------------------------------------------------------------------------

void FEYROModuleExt::emissionChanged(bool on)
{
    // The request, not a toggle of the last read state: an off request never switches on.
    m_emissionOn = on ? 1 : 0;
    queueWrite(m_regs[RegEmission], u8Bytes(m_emissionOn));
}

void FEYROModuleExt::wavelengthModulationChanged(bool)
{
    // Flips the cached state and ignores the argument, so the write follows the extension's last
    // known state.
    m_wavelengthModOn = m_wavelengthModOn ? 0 : 1;
    queueWrite(m_regs[RegWlModBroadcast], u8Bytes(m_wavelengthModOn));
}

void FEYROModuleExt::amplitudeModulationChanged(bool)
{
    m_amplitudeModOn = m_amplitudeModOn ? 0 : 1;
    queueWrite(m_regs[RegAmModBroadcast], u8Bytes(m_amplitudeModOn));
}

void FEYROModuleExt::interlockResetPressed()
{
    // Writes 1 as the reset request; nothing is cached.
    queueWrite(m_regs[RegInterlock], u8Bytes(1));
}

// ---- Status panel and system settings ---------------------------------------------------------

void FEYROModuleExt::userAreaChanged(QString text)
{
    QByteArray bytes;
    KVHandler::SetLocal8BitString(bytes, text, true, 0, -1);
    queueWrite(m_regs[RegUserArea], bytes);
}

void FEYROModuleExt::watchdogChanged(int on)
{
    // Shares the register with the timeout: on means a timeout of 5, off means 0.
    m_watchdogTimeout = on != 0 ? 5 : 0;
    queueWrite(m_regs[RegWatchdog], u8Bytes(m_watchdogTimeout));
}

void FEYROModuleExt::watchdogTimeoutChanged(int value)
{
    // Clamped rather than refused: 300 is written as 255 and -4 as 0.
    m_watchdogTimeout = quint8(qBound(0, value, 255));
    queueWrite(m_regs[RegWatchdog], u8Bytes(m_watchdogTimeout));
}

void FEYROModuleExt::clockButtonClicked()
{
    const QDateTime now = TalvexRegisterCodec::clockNow();
    qDebug() << "New clock:" << now;
    queueWrite(m_regs[RegClock], TalvexRegisterCodec::clockBytes(now));
}

// ---- Wavelength and power ---------------------------------------------------------------------

void FEYROModuleExt::wavelengthChanged(double nm)
{
    qint64 target = 0;
    // Whole 0.0001 nm steps: 1550.0123 nm gives 15500123, and with a reference of 15500000 the
    // offset is 123 (12.3 pm); it must fit 16 signed bits, i.e. within 3.2767 nm either side of
    // the reference.
    if (!roundedIn(nm / 0.0001, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &target))
        return;
    const qint64 offset = target - m_referenceWavelength;
    if (offset < std::numeric_limits<qint16>::min() || offset > std::numeric_limits<qint16>::max())
        return;
    // Only the offset register is written; m_wavelengthOffsetSet is left to the read-back.
    queueWrite(m_regs[RegWavelengthOfs], i16Bytes(offset));
}

void FEYROModuleExt::wavelengthOffsetChanged(double pm)
{
    qint64 offset = 0;
    // Tenths of a picometre: 12.34 pm gives 123.
    if (!roundedIn(pm / 0.1, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), &offset))
        return;
    m_wavelengthOffsetSet.value = int(offset);
    queueWrite(m_regs[RegWavelengthOfs], i16Bytes(offset));
}

void FEYROModuleExt::power_mW_Changed(double value)
{
    // The result must fit an unsigned 16-bit field; it is cached even when the register is absent.
    const int raw = KVHandler::DoubleToInt(value, m_powerSetMW.scale, m_powerSetMW.decimals);
    if (raw < 0 || raw > 0xFFFF)
        return;
    m_powerSetMW.value = raw;
    if (m_regPowerSetMW)
        queueWrite(m_regPowerSetMW, u16Bytes(quint16(raw)));
}

void FEYROModuleExt::power_dBm_Changed(double value)
{
    const int raw = KVHandler::DoubleToInt(value, m_powerSetDBm.scale, m_powerSetDBm.decimals);
    // A signed 16-bit field here, so negative dBm values pass.
    if (raw < std::numeric_limits<qint16>::min() || raw > std::numeric_limits<qint16>::max())
        return;
    m_powerSetDBm.value = raw;
    if (m_regPowerSetDBm)
        queueWrite(m_regPowerSetDBm, i16Bytes(raw));
}

// ---- Set-up bits (0x31) -----------------------------------------------------------------------

void FEYROModuleExt::setSetupBit(int bit, bool on)
{
    // Built on the module's own bits: before they were read, a write would clear the others.
    if (!m_setupBitsRead)
        return;
    if (on)
        m_setupBits |= quint16(1u << bit);
    else
        m_setupBits &= quint16(~(1u << bit));
    queueWrite(m_regs[RegSetupBits], u16Bytes(m_setupBits));
}

void FEYROModuleExt::powerCurrentModeChanged(int index)
{
    // Index 1 sets bit 8; every other index clears it.
    setSetupBit(8, index == 1);
}

void FEYROModuleExt::wavelengthModulationCouplingChanged(int index)
{
    // Any index but 0 sets bit 3.
    setSetupBit(3, index != 0);
}

void FEYROModuleExt::wavelengthModulationRangeChanged(int index)
{
    setSetupBit(1, index == 1);
}

void FEYROModuleExt::wavelengthModulationPhaseCompensationChanged(int index)
{
    setSetupBit(0, index == 1);
}

// ---- Modulation set-up (0x3B) -----------------------------------------------------------------

void FEYROModuleExt::writeModulationSetup(quint16 bits)
{
    // The cache is updated first, so a second call in the same turn builds on this word.
    m_modulationSetup = bits;
    queueWrite(m_regs[RegModulationSetup], u16Bytes(bits));
}

void FEYROModuleExt::sourceChanged(int index, int lowBit)
{
    if (!m_modulationSetupRead)
        return;
    // The field takes bits lowBit and lowBit+1: 10 and 11 for wavelength, 2 and 3 for amplitude.
    const quint16 low = quint16(1u << lowBit);
    const quint16 high = quint16(1u << (lowBit + 1));
    // Index 0 sets both bits.
    if (index == 0) {
        writeModulationSetup(m_modulationSetup | low | high);
        return;
    }
    // Any other index clears both, in two queued writes when the high bit was set: from 0x0C00 the
    // wavelength field first goes to 0x0400, then to 0.
    if (m_modulationSetup & high)
        writeModulationSetup(m_modulationSetup & ~high);
    writeModulationSetup(m_modulationSetup & ~(low | high));
}

void FEYROModuleExt::wavelengthModulationSourceChanged(int index)
{
    sourceChanged(index, 10);
}

void FEYROModuleExt::amplitudeModulationSourceChanged(int index)
{
    sourceChanged(index, 2);
}

void FEYROModuleExt::wavelengthModulationSignalTypeChanged(int type)
{
    if (!m_modulationSetupRead)
        return;
    // Types 1 to 4 go into bits 12 to 14, e.g. 3 gives 0x3000; any other type clears the field.
    const quint16 field = type >= 1 && type <= 4 ? quint16(type << 12) : 0;
    writeModulationSetup(quint16((m_modulationSetup & ~0x7000) | field));
}

void FEYROModuleExt::amplitudeModulationSignalTypeChanged(int type)
{
    if (!m_modulationSetupRead)
        return;
    // Same scheme in bits 4 to 6: type 3 gives 0x0030.
    const quint16 field = type >= 1 && type <= 4 ? quint16(type << 4) : 0;
    writeModulationSetup(quint16((m_modulationSetup & ~0x0070) | field));
}

// ---- Modulation values ------------------------------------------------------------------------

void FEYROModuleExt::wavelenghtIntegratingIntervalChanged(double value)
{
    // Needs option bit 0x2 and set-up bits 1 and 3 (0x0A) both set; nothing is cached, so the
    // read-back brings the value.
    if (!(m_moduleOptionBits & 0x2) || (m_setupBits & 0x0A) != 0x0A)
        return;
    qint64 raw = 0;
    if (truncatedIn(value, 0, 0xFFFF, &raw))
        queueWrite(m_regs[RegIntegratingInterval], u16Bytes(quint16(raw)));
}

void FEYROModuleExt::frequencyChanged(KVRegister* reg, qint32* store, int slot, double hz)
{
    // Hertz to whole millihertz: 12.3456 Hz gives 12346.
    qint64 mHz = 0;
    if (!roundedIn(hz / 0.001, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &mHz))
        return;
    // The new slot is cached first, then both slots go out as eight bytes, slot 0 at offset 0 and
    // slot 1 at offset 4.
    store[slot] = qint32(mHz);
    QByteArray bytes;
    KVHandler::SetInt32(bytes, quint32(store[0]), 0);
    KVHandler::SetInt32(bytes, quint32(store[1]), 4);
    queueWrite(reg, bytes);
}

void FEYROModuleExt::wavelengthModulationFrequency0Changed(double hz)
{
    frequencyChanged(m_regs[RegWlModFreq], m_wavelengthModFrequency, 0, hz);
}

void FEYROModuleExt::wavelengthModulationFrequency1Changed(double hz)
{
    frequencyChanged(m_regs[RegWlModFreq], m_wavelengthModFrequency, 1, hz);
}

void FEYROModuleExt::amplitudeModulationFrequency0Changed(double hz)
{
    frequencyChanged(m_regs[RegAmModFreq], m_amplitudeModFrequency, 0, hz);
}

void FEYROModuleExt::amplitudeModulationFrequency1Changed(double hz)
{
    frequencyChanged(m_regs[RegAmModFreq], m_amplitudeModFrequency, 1, hz);
}

void FEYROModuleExt::wavelengthModulationGainChanged(double value)
{
    qint64 active = 0;
    qint64 other = 0;
    // Slot 0 is active while set-up bit 1 is set, and both gains go out in tenths, the other one
    // taken from m_modulationGain. With bit 1 clear and value 2.5, bytes 2 and 3 carry 25 and
    // bytes 0 and 1 the cached slot-0 gain. If either gain does not fit 16 bits, nothing is
    // written.
    const int activeSlot = (m_setupBits & 0x2) ? 0 : 1;
    if (!roundedIn(value * 10, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), &active)
        || !roundedIn(m_modulationGain[1 - activeSlot] * 10, std::numeric_limits<qint16>::min(),
                      std::numeric_limits<qint16>::max(), &other))
        return;
    QByteArray bytes;
    KVHandler::SetInt16(bytes, quint16(activeSlot == 0 ? active : other), 0);
    KVHandler::SetInt16(bytes, quint16(activeSlot == 0 ? other : active), 2);
    queueWrite(m_regs[RegModGain], bytes);
}

void FEYROModuleExt::writeTenths(Reg reg, double value, qint16* store)
{
    qint64 raw = 0;
    // Tenths: 4.56 gives 46; the raw number is cached before the write.
    if (!roundedIn(value / 0.1, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), &raw))
        return;
    *store = qint16(raw);
    queueWrite(m_regs[reg], i16Bytes(raw));
}

void FEYROModuleExt::wavelengthModulationAmplitudeChanged(double value)
{
    writeTenths(RegWlModAmp, value, &m_wavelengthModAmplitude);
}

void FEYROModuleExt::wavelengthModulationOffsetChanged(double value)
{
    writeTenths(RegWlModOfs, value, &m_wavelengthModOffset);
}

void FEYROModuleExt::amplitudeModulationMaxPowerChanged(double value)
{
    writeTenths(RegAmModMaxPower, value, &m_amplitudeModMaxPower);
}

void FEYROModuleExt::amplitudeModulationDepthChanged(double value)
{
    writeTenths(RegAmModDepth, value, &m_amplitudeModDepth);
}

void FEYROModuleExt::wavelengthModulationSampleRateChanged(double value)
{
    qint64 raw = 0;
    // Truncated: 999.9 gives 999.
    if (!truncatedIn(value, 0, 0xFFFF, &raw))
        return;
    m_wavelengthSampleRate = quint16(raw);
    queueWrite(m_regs[RegWlPatRate], u16Bytes(m_wavelengthSampleRate));
}

void FEYROModuleExt::amplitudeModulationSampleRateChanged(double value)
{
    qint64 raw = 0;
    if (!truncatedIn(value, 0, 0xFFFF, &raw))
        return;
    m_amplitudeSampleRate = quint16(raw);
    queueWrite(m_regs[RegAmPatRate], u16Bytes(m_amplitudeSampleRate));
}

void FEYROModuleExt::dataLoggerChanged(bool) {}
void FEYROModuleExt::sampleIntervalChanged(int) {}

// ---- Ethernet ---------------------------------------------------------------------------------

void FEYROModuleExt::ethernetWrite(KVRegister* reg, const QByteArray& bytes)
{
    // Over the network the module's bridge would drop the connection that carries the change.
    if (EthernetBlock::writesAllowedOver(extKVController))
        queueWrite(reg, bytes);
}

void FEYROModuleExt::ethernetSystemPortChanged(ushort value)
{
    // Cached even when ethernetWrite then refuses the write.
    m_systemPort = value;
    ethernetWrite(m_regs[RegSystemPort], u16Bytes(value));
}

void FEYROModuleExt::ethernetRemotePortChanged(ushort value)
{
    m_computerPort = value;
    ethernetWrite(m_regs[RegComputerPort], u16Bytes(value));
}

void FEYROModuleExt::ethernetIpWrite(Reg reg, uchar* keep, const uchar (&ip)[4])
{
    // The four bytes are kept and written raw in the order given, val1 first.
    std::copy(ip, ip + 4, keep);
    ethernetWrite(m_regs[reg], QByteArray(reinterpret_cast<const char*>(ip), 4));
}

void FEYROModuleExt::ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    ethernetIpWrite(RegSystemIp, m_systemIp, {val1, val2, val3, val4});
}

void FEYROModuleExt::ethernetRemoteIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    ethernetIpWrite(RegComputerIp, m_computerIp, {val1, val2, val3, val4});
}

// ---- Front panel ------------------------------------------------------------------------------

void FEYROModuleExt::writeFrontpanelBit(int bit, bool on)
{
    // Only a front panel the module reported present takes its settings.
    if (!(m_frontpanelSetup & 0x8000))
        return;
    if (on)
        m_frontpanelSetup |= quint16(1u << bit);
    else
        m_frontpanelSetup &= quint16(~(1u << bit));
    queueWrite(m_regs[RegFrontpanelSetup], u16Bytes(m_frontpanelSetup));
}

void FEYROModuleExt::frontpanelDisplayFocusChanged(int index)
{
    // Bits 0, 1, 2 and 8 back the focus, wavelength, power-badge and power-unit switches; any
    // index but 0 sets the bit.
    writeFrontpanelBit(0, index != 0);
}

void FEYROModuleExt::frontpanelWavelengthChanged(int index)
{
    writeFrontpanelBit(1, index != 0);
}

void FEYROModuleExt::frontpanelPowerBadgeChanged(int index)
{
    writeFrontpanelBit(2, index != 0);
}

void FEYROModuleExt::frontpanelPowerUnitChanged(int index)
{
    writeFrontpanelBit(8, index != 0);
}

namespace {

bool byteOf(double value, QByteArray* bytes)
{
    qint64 raw = 0;
    // Truncated into one byte: 127.8 gives 127, and 256 is refused.
    if (!truncatedIn(value, 0, 255, &raw))
        return false;
    *bytes = u8Bytes(quint8(raw));
    return true;
}

} // namespace

void FEYROModuleExt::frontpanelDisplayBrightnessChanged(double value)
{
    QByteArray bytes;
    if (byteOf(value, &bytes))
        queueWrite(m_regs[RegFrontpanelBrightness], bytes);
}

void FEYROModuleExt::frontpanelDisplaySleepTimerChanged(double value)
{
    QByteArray bytes;
    if (byteOf(value, &bytes))
        queueWrite(m_regs[RegFrontpanelSleep], bytes);
}

void FEYROModuleExt::frontpanelButtonLEDBrightnessChanged(double value)
{
    QByteArray bytes;
    // Written only while the front-panel device still exists and its button-LED register was
    // created.
    if (present(m_frontpanelModule) && m_regButtonLedBrightness && byteOf(value, &bytes))
        queueWrite(m_regButtonLedBrightness, bytes);
}
