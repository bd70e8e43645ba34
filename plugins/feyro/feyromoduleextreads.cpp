// FEYROModuleExt: the polled registers' values turned into member state and signals.
#include "feyromoduleext.h"

#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"


using namespace TalvexExtKit;

namespace {

// Colours for the status LED and the interlock indicator; they are passed to the signals exactly
// as written.
constexpr Indicator::Color kGreen = 0xFF95D400;
constexpr Indicator::Color kRed = 0xFFFF0000;
constexpr Indicator::Color kOrange = 0xFFF58B2E;
constexpr Indicator::Color kGrey = 0xFF555555;

// The lower limit of the modulation frequencies, as the module states it (single precision).
const double kFreqMin8 = double(0.008f);
// Both limits are widened from float, so each double carries the float's rounding rather than the
// exact decimal value.
const double kFreqMin1 = double(0.001f);

// The result of GetInt16 is reinterpreted as a signed 16-bit value, so a raw word of 0xFFFF yields
// -1; handlers that want the unsigned word call GetInt16 directly.
qint16 i16(const QByteArray& data, int offset)
{
    return qint16(KVHandler::GetInt16(data, offset));
}

// Same signed reinterpretation for 32-bit values, used for wavelengths and modulation frequencies.
qint32 i32(const QByteArray& data, int offset)
{
    return qint32(KVHandler::GetInt32(data, offset));
}

} // namespace

// Expands to the definition of a read callback with the shared parameter list; only reg, status
// and data are named, so a body cannot use the data type, the trailing quint32 or the bool.
#define FEYRO_READ(name)                                                                                            \
    void FEYROModuleExt::name(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray data, quint32,  \
                              bool)
// Leaves the handler when usable() rejects the reply; the bare return takes the semicolon written
// after the macro. Handlers that must react to a NACK, or need a size check, call usable()
// themselves instead.
#define FEYRO_USABLE()                                                                                            \
    Q_UNUSED(reg);                                                                                                \
    if (!usable(status, data))                                                                                    \
    return

// ---- Status -----------------------------------------------------------------------------------

Indicator::Color FEYROModuleExt::statusColor(quint8 code, bool* blink)
{
    // Codes 5 to 7 are the blinking forms of 1 to 3; blink may be null when only the colour is
    // wanted.
    if (blink)
        *blink = code >= 5 && code <= 7;
    // For example, code 6 gives red with blink set, while 0, 4 and anything above 7 give grey
    // without blinking.
    switch (code) {
    case 1:
    case 5:
        return kGreen;
    case 2:
    case 6:
        return kRed;
    case 3:
    case 7:
        return kOrange;
    default:
        return kGrey;
    }
}

QString FEYROModuleExt::interlockText(quint16 value)
{
    // Exact matches are tried before the pattern rules below, so the listed words win over the
    // 0xFF and low-byte 0x02 tests.
    static const struct
    {
        quint16 value;
        const char* text;
    } table[] = {
        {0x0001, QT_TRANSLATE_NOOP("FEYROModuleExt", "Interlock: Waiting for reset<br>(Click to reset)")},
        {0x0100, QT_TRANSLATE_NOOP("FEYROModuleExt", "Interlock: Key switch")},
        {0x0200, QT_TRANSLATE_NOOP("FEYROModuleExt", "Interlock: Door switch")},
        {0x0300, QT_TRANSLATE_NOOP("FEYROModuleExt", "Interlock: External module")},
        {0x0400, QT_TRANSLATE_NOOP("FEYROModuleExt", "Interlock: Application")},
        {0x0500, QT_TRANSLATE_NOOP("FEYROModuleExt", "Interlock: Internal")},
        {0x0600, QT_TRANSLATE_NOOP("FEYROModuleExt", "Interlock: Powerfail")},
        {0x0700, QT_TRANSLATE_NOOP("FEYROModuleExt", "Interlock: MCU blocks")},
    };
    // 0x0002 is the closed state that onRegInterlockRead shows green, so no text is shown for it.
    if (value == 0x0002)
        return QString();
    for (const auto& entry : table) {
        if (entry.value == value)
            return tr(entry.text);
    }
    // Any word whose high byte is 0xFF, e.g. 0xFF00 or 0xFF02, is a relay failure; this test runs
    // before the low-byte test, so 0xFF02 is not reported as Off.
    if ((value >> 8) == 0xFF)
        return tr("Interlock: Relay contact failure");
    // Remaining words ending in 0x02, e.g. 0x0102, are reported as Off whatever the high byte
    // holds.
    if ((value & 0xFF) == 0x02)
        return tr("Interlock: Off");
    // Unknown words are shown raw as four lowercase hex digits, e.g. 0x0A05 gives "iLockStatus:
    // 0x0a05".
    return QStringLiteral("iLockStatus: 0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

FEYRO_READ(onRegStatusLedRead)
{
    FEYRO_USABLE();
    // The value is stored before any signal, so listeners that react to the column change read the
    // new state.
    m_statusLed = KVHandler::GetInt8(data, 0);
    bool blink = false;
    const Indicator::Color color = statusColor(m_statusLed, &blink);
    emit setStatus(color, blink);
    emit sigExtColumnDataChanged(extDataItem, 105);
}

FEYRO_READ(onRegEmissionBroadcastRead)
{
    FEYRO_USABLE();
    m_emissionOn = KVHandler::GetInt8(data, 0);
    emit setEmission(m_emissionOn != 0);
    emit sigExtColumnDataChanged(extDataItem, 115);
}

FEYRO_READ(onRegInterlockRead)
{
    Q_UNUSED(reg)
    if (!usable(status, data, 2))
        return;
    m_interlockState = KVHandler::GetInt16(data, 0);
    m_interlockText = interlockText(m_interlockState);
    emit setStatusText(m_interlockText);
    // Only the closed word turns the indicator green; every other value, including the
    // waiting-for-reset word 0x0001, shows red and reveals the reset button.
    const bool closed = m_interlockState == 0x0002;
    emit setInterlock(closed ? kGreen : kRed, false);
    emit setResetButtonVisibility(!closed);
    emit sigExtColumnDataChanged(extDataItem, 116);
}

FEYRO_READ(onRegModuleTemperatureRead)
{
    FEYRO_USABLE();
    m_moduleTemperature = i16(data, 0);
    // The alternative label is used only when m_feyroSysType is false and m_larvoxHPModule is
    // present without m_larvoxModule; raw values are tenths, so 253 is shown as 25.3.
    const bool wendalHP = !m_feyroSysType && !present(m_larvoxModule) && present(m_larvoxHPModule);
    emit setSystemTemperature(wendalHP ? QStringLiteral("Wendal temperature:") : QStringLiteral("System temperature:"),
                              m_moduleTemperature * 0.1);
    emit sigExtColumnDataChanged(extDataItem, 117);
}

FEYRO_READ(onRegLarvoxAMPSystemTemperatureRead)
{
    FEYRO_USABLE();
    m_subSystemTemperature = i16(data, 0);
    const bool wendalHP = !m_feyroSysType && !present(m_larvoxModule) && present(m_larvoxHPModule);
    // Outside that case the sub-system label is an empty string, while the value is still sent.
    emit setSubSystemTemperature(wendalHP ? QStringLiteral("Larvox temperature:") : QString(),
                                 m_subSystemTemperature * 0.1);
}

FEYRO_READ(onRegUserAreaStrRead)
{
    Q_UNUSED(reg)
    m_userAreaText = status == RegGetSuccessful ? KVHandler::GetLocal8BitString(data, 0, -1) : QString();
    QString product = QStringLiteral("FEYRO");
    // m_larvoxModule is checked before m_larvoxHPModule, and when neither is present the plain
    // name is used; a FEYRO system type keeps the default.
    if (!m_feyroSysType) {
        if (present(m_larvoxModule))
            product = QStringLiteral("WENDAL HP");
        else if (present(m_larvoxHPModule))
            product = QStringLiteral("LARVOX HP");
        else
            product = QStringLiteral("WENDAL");
    }
    // An empty user area is replaced by the product name and written back to the device.
    if (m_userAreaText.isEmpty()) {
        m_userAreaText = product;
        if (m_device)
            m_device->deviceSetUserArea(m_userAreaText, false);
    }
    // The tiny header always shows the product name, even when the user area holds custom text.
    emit updateTinyHeader(QStringLiteral("Melqui\n") + product);
    emit setUserAreaText(m_userAreaText);
    emit sigExtColumnDataChanged(extDataItem, 118);
}

FEYRO_READ(onRegClockRead)
{
    Q_UNUSED(reg)
    // A clock value is six bytes; a shorter one would show bytes the module never sent.
    if (!usable(status, data))
        return;
    // When the bytes cannot be decoded, nothing is emitted and the shown date and time stay as
    // they were.
    if (const auto clock = TalvexRegisterCodec::clockFromBytes(data)) {
        emit setDate(clock->day, clock->month, clock->year);
        emit setTime(clock->hour, clock->minute, clock->second);
    }
}

FEYRO_READ(onRegWatchdogRead)
{
    FEYRO_USABLE();
    m_watchdogTimeout = KVHandler::GetInt8(data, 0);
    emit setWatchdogTimeout(m_watchdogTimeout);
    // A timeout of zero switches the watchdog indicator off; any other value switches it on.
    emit setWatchdog(m_watchdogTimeout != 0 ? 1 : 0);
}

// ---- Wavelength and power -----------------------------------------------------------------------

FEYRO_READ(onRegWavelengthOfsRead)
{
    FEYRO_USABLE();
    // The offset is clamped to the limits read from register 0x5D in readWavelengthOffsetLimits
    // before it is stored or shown.
    m_wavelengthOffsetSet.value = clamped(m_wavelengthOffsetSet, i16(data, 0));
    emit setWavelengthOffset(m_wavelengthOffsetSet.value * 0.1);
    // The absolute wavelength is the raw offset plus the raw reference, scaled by 0.0001; for
    // example, reference 15500000 and offset 25 give 1550.0025.
    if (!m_feyroSysType)
        emit setWavelength((m_wavelengthOffsetSet.value + m_referenceWavelength) * 0.0001);
    emit sigExtColumnDataChanged(extDataItem, 102);
}

FEYRO_READ(onRegWendalWavelengthStdRead)
{
    FEYRO_USABLE();
    // The reference comes from register 0x32 of m_nuvroModule; the range adds the offset limits to
    // it, e.g. limits -300..300 around 15500000 give 1549.97 to 1550.03.
    m_referenceWavelength = i32(data, 0);
    const ParamSet& offset = m_wavelengthOffsetSet;
    emit setReferenceWavelength(m_referenceWavelength * 0.0001);
    emit setWavelengthRange((m_referenceWavelength + offset.min) * 0.0001,
                            (m_referenceWavelength + offset.max) * 0.0001);
    emit setWavelength((offset.value + m_referenceWavelength) * 0.0001);
    emit sigExtColumnDataChanged(extDataItem, 100);
    emit sigExtColumnDataChanged(extDataItem, 101);
}

FEYRO_READ(onRegWendalWavelengthActRead)
{
    FEYRO_USABLE();
    m_actualWavelength = i32(data, 0);
    // The actual reading is a raw delta on the reference, so the shown value depends on the
    // reference read having arrived.
    emit setActualWavelength((m_actualWavelength + m_referenceWavelength) * 0.0001);
}

FEYRO_READ(onRegPowerLevelSet_mWRead)
{
    FEYRO_USABLE();
    // The mW set point is taken unsigned and the dBm set point (via i16) signed, matching the
    // isSigned flag readParamSet used for each set.
    m_powerSetMW.value = clamped(m_powerSetMW, KVHandler::GetInt16(data, 0));
    emit setPowerControl_mW(KVHandler::IntToDouble(m_powerSetMW.value, m_powerSetMW.scale, m_powerSetMW.decimals));
    emit sigExtColumnDataChanged(extDataItem, 107);
}

FEYRO_READ(onRegPowerLevelSet_dBmRead)
{
    FEYRO_USABLE();
    m_powerSetDBm.value = clamped(m_powerSetDBm, i16(data, 0));
    emit setPowerControl_dBm(
        KVHandler::IntToDouble(m_powerSetDBm.value, m_powerSetDBm.scale, m_powerSetDBm.decimals));
    emit sigExtColumnDataChanged(extDataItem, 109);
}

namespace {

// The raw count is scaled by the unit from readUnit or fixedUnit; for example, raw 1234 with scale
// 0.01 and 2 decimals gives "12.34" followed by the unit text.
QString powerText(double raw, const FEYROModuleExt::Unit& unit)
{
    return QString::number(raw * unit.scale, 'f', unit.decimals) + QLatin1Char(' ') + unit.unit;
}

} // namespace

FEYRO_READ(onRegWendalPowerLevelActmWRead)
{
    FEYRO_USABLE();
    // The actual mW value is read unsigned, while the dBm value below is read signed.
    m_actualPowerMW = KVHandler::GetInt16(data, 0);
    emit setOutputPower_mW(powerText(m_actualPowerMW, m_powerActMWUnit));
    emit sigExtColumnDataChanged(extDataItem, 108);
}

FEYRO_READ(onRegWendalPowerLevelActdBmRead)
{
    FEYRO_USABLE();
    m_actualPowerDBm = i16(data, 0);
    emit setOutputPower_dBm(powerText(m_actualPowerDBm, m_powerActDBmUnit));
    emit sigExtColumnDataChanged(extDataItem, 110);
}

// ---- Modulation -------------------------------------------------------------------------------

FEYRO_READ(onRegWavelengthModBroadcastRead)
{
    FEYRO_USABLE();
    // Any nonzero byte means the modulation is on.
    m_wavelengthModOn = KVHandler::GetInt8(data, 0);
    emit setWavelengthModulation(m_wavelengthModOn != 0);
}

FEYRO_READ(onRegAmplitudeModBroadcastRead)
{
    FEYRO_USABLE();
    m_amplitudeModOn = KVHandler::GetInt8(data, 0);
    emit setAmplitudeModulation(m_amplitudeModOn != 0);
}

FEYRO_READ(onRegWavelengthModFreqRead)
{
    FEYRO_USABLE();
    // Two 32-bit frequencies sit at offsets 0 and 4, in thousandths; for example, 1500 is shown as
    // 1.5.
    m_wavelengthModFrequency[0] = i32(data, 0);
    m_wavelengthModFrequency[1] = i32(data, 4);
    emit setWavelengthModulationFrequency0(m_wavelengthModFrequency[0] * 0.001);
    emit setWavelengthModulationFrequency1(m_wavelengthModFrequency[1] * 0.001);
}

FEYRO_READ(onRegWavelengthModPhaseRead)
{
    FEYRO_USABLE();
    // The phases are only stored here; no signal is emitted for them.
    m_wavelengthModPhase[0] = i16(data, 0);
    m_wavelengthModPhase[1] = i16(data, 2);
}

FEYRO_READ(onRegWavelengthModAmpRead)
{
    FEYRO_USABLE();
    m_wavelengthModAmplitude = i16(data, 0);
    emit setWavelengthModulationAmplitude(m_wavelengthModAmplitude * 0.1);
}

FEYRO_READ(onRegWavelengthModOfsRead)
{
    FEYRO_USABLE();
    m_wavelengthModOffset = i16(data, 0);
    emit setWavelengthModulationOffset(m_wavelengthModOffset * 0.1);
}

FEYRO_READ(onRegAmplitudeModFreqRead)
{
    FEYRO_USABLE();
    m_amplitudeModFrequency[0] = i32(data, 0);
    m_amplitudeModFrequency[1] = i32(data, 4);
    emit setAmplitudeModulationFrequency0(m_amplitudeModFrequency[0] * 0.001);
    emit setAmplitudeModulationFrequency1(m_amplitudeModFrequency[1] * 0.001);
}

FEYRO_READ(onRegAmplitudeModPhaseRead)
{
    FEYRO_USABLE();
    m_amplitudeModPhase[0] = i16(data, 0);
    m_amplitudeModPhase[1] = i16(data, 2);
}

FEYRO_READ(onRegAmplitudeModMaxPowerRead)
{
    FEYRO_USABLE();
    m_amplitudeModMaxPower = i16(data, 0);
    emit setAmplitudeModulationMaxPower(m_amplitudeModMaxPower * 0.1);
}

FEYRO_READ(onRegAmplitudeModDepthRead)
{
    FEYRO_USABLE();
    m_amplitudeModDepth = i16(data, 0);
    emit setAmplitudeModulationDepth(m_amplitudeModDepth * 0.1);
}

FEYRO_READ(onRegWavelengthModPatSize)
{
    FEYRO_USABLE();
    // The pattern size is stored without being emitted.
    m_wavelengthPatternSize = i16(data, 0);
}

FEYRO_READ(onRegWavelengthModPatRate)
{
    FEYRO_USABLE();
    m_wavelengthSampleRate = KVHandler::GetInt16(data, 0);
    emit setWavelengthModulationSampleRate(m_wavelengthSampleRate);
}

FEYRO_READ(onRegAmplitudeModPatSize)
{
    FEYRO_USABLE();
    m_amplitudePatternSize = i16(data, 0);
}

FEYRO_READ(onRegAmplitudeModPatRate)
{
    FEYRO_USABLE();
    m_amplitudeSampleRate = KVHandler::GetInt16(data, 0);
    emit setAmplitudeModulationSampleRate(m_amplitudeSampleRate);
}

FEYRO_READ(onRegIntegratingIntervalRead)
{
    // A NACK marks the register as not live and zeroes the interval. Other failures keep the
    // previous value, and the interval is emitted in every case.
    if (status == RegGetNacked) {
        if (reg)
            reg->setIsLive(false);
        m_integratingInterval = 0;
    } else if (usable(status, data)) {
        m_integratingInterval = KVHandler::GetInt16(data, 0);
    }
    emit setWavelengthModulationIntegrating(m_integratingInterval);
}

FEYRO_READ(onregWavelengthModGainSetRead)
{
    if (status == RegGetNacked) {
        if (reg)
            reg->setIsLive(false);
        m_modulationGain[0] = m_modulationGain[1] = 0.0;
        emit setWavelengthModulationGain(0.0);
        return;
    }
    if (!usable(status, data))
        return;
    // Gains are tenths, e.g. 25 gives 2.5; setup bit 0x2 picks index 0, the same choice
    // applySetupBits makes.
    m_modulationGain[0] = i16(data, 0) / 10.0;
    m_modulationGain[1] = i16(data, 2) / 10.0;
    emit setWavelengthModulationGain(m_modulationGain[(m_setupBits & 0x2) ? 0 : 1]);
}

FEYRO_READ(onRegSetupBitsBroadcastRead)
{
    // A NACK resets the bits to 0 but leaves m_setupBitsRead as it was; applySetupBits runs after
    // every reply, failed or not.
    if (status == RegGetNacked) {
        if (reg)
            reg->setIsLive(false);
        m_setupBits = 0;
    } else if (usable(status, data)) {
        m_setupBits = KVHandler::GetInt16(data, 0);
        m_setupBitsRead = true;
    }
    applySetupBits();
}

FEYRO_READ(onRegPowerModuleInfoRead)
{
    if (status == RegGetNacked) {
        if (reg)
            reg->setIsLive(false);
        m_powerModuleInfo[0] = m_powerModuleInfo[1] = 0;
    } else if (status != RegGetSuccessful) {
        return;
    } else if (!data.isEmpty()) {
        m_powerModuleInfo[0] = KVHandler::GetInt8(data, 0);
        m_powerModuleInfo[1] = KVHandler::GetInt8(data, 1);
    }
    applySetupBits();
}

FEYRO_READ(onRegLarvoxLCSetupBitsRead)
{
    FEYRO_USABLE();
    // Bit 0x1 of this word drives the power slider in the older-firmware branch of applySetupBits.
    m_larvoxLCSetupBits = KVHandler::GetInt16(data, 0);
    applySetupBits();
}

FEYRO_READ(onRegModulationSetupRead)
{
    Q_UNUSED(reg)
    if (usable(status, data)) {
        m_modulationSetup = KVHandler::GetInt16(data, 0);
        m_modulationSetupRead = true;
        // Bit 10 set selects source 0 and clear selects 1; bit 2 plays the same role for amplitude
        // modulation.
        emit setWavelengthModulationSource((m_modulationSetup & (1 << 10)) ? 0 : 1);
        emit setAmplitudeModulationSource((m_modulationSetup & (1 << 2)) ? 0 : 1);
        // Types above 4 are rejected and no type or range is sent. Types 0 and 1 run from
        // kFreqMin8 up to the given bound, types 2 and 3 from kFreqMin1 to 200, and type 4 from
        // kFreqMin8 to 200.
        const auto range = [](int type, double upper, double* min, double* max) {
            if (type > 4)
                return false;
            *min = type <= 1 ? kFreqMin8 : type <= 3 ? kFreqMin1 : kFreqMin8;
            *max = type <= 1 ? upper : 200;
            return true;
        };
        double min = 0, max = 0;
        // The wavelength type is in bits 12 to 14 and the amplitude type in bits 4 to 6; for
        // example, 0x2030 gives wavelength type 2 (kFreqMin1 to 200) and amplitude type 3.
        const int wlType = (m_modulationSetup >> 12) & 0x7;
        if (range(wlType, 100000, &min, &max)) {
            emit setWavelengthModulationSignalType(wlType);
            emit setWavelengthModulationFrequencyRangeHz(min, max);
        }
        const int amType = (m_modulationSetup >> 4) & 0x7;
        if (range(amType, 10000, &min, &max)) {
            emit setAmplitudeModulationSignalType(amType);
            emit setAmplitudeModulationFrequencyRangeHz(min, max);
        }
    }
    // Runs even when the read failed, so the widgets always reflect the stored bits.
    applySetupBits();
}

bool FEYROModuleExt::amplitudeFeaturesDisabled() const
{
    // A missing device counts as PCB version 0.
    const quint8 pcb = m_device ? m_device->devicePCBVersion() : 0;
    const bool dbmFixed = m_powerSetDBm.min == m_powerSetDBm.max;
    // With a FEYRO system type, the features stay disabled unless the PCB version is nonzero and
    // option bit 0x1 is set; in that case they are disabled only when the dBm range is collapsed.
    if (m_feyroSysType)
        return pcb != 0 && (m_moduleOptionBits & 0x1) ? dbmFixed : true;
    // Otherwise, PCB version 0, the power-current bit 0x100 or either sub-module disables them
    // outright.
    if (pcb == 0 || (m_setupBits & 0x100) || present(m_larvoxModule) || present(m_larvoxHPModule))
        return true;
    return dbmFixed;
}

void FEYROModuleExt::applySetupBits()
{
    const bool range = m_setupBits & 0x2;
    emit setWavelengthModulationRange(range ? 1 : 0);
    emit setWavelengthModulationPhase((m_setupBits & 0x1) ? 1 : 0);
    // Phase compensation is enabled only when exactly one of setup bit 0x2 and option bit 0x2 is
    // set.
    emit disableWavelengthPhaseCompensation(range == bool(m_moduleOptionBits & 0x2));
    emit setWavelengthModulationCoupling((m_setupBits & 0x8) ? 1 : 0);
    // Integrating needs option bit 0x2, modulation-setup bit 10 clear, and both setup bits 0x2 and
    // 0x8 set.
    const bool integrating = (m_moduleOptionBits & 0x2) && !(m_modulationSetup & (1 << 10))
        && (m_setupBits & 0x0A) == 0x0A;
    emit disableWavelengthModulationIntegrating(!integrating);

    const bool powerCurrent = m_setupBits & 0x100;
    bool page = true;
    bool slider = !powerCurrent;
    // page true means the power-current page is disabled. With firmware up to 202 and
    // m_larvoxModule, the page stays disabled and LC setup bit 0x1 hides the slider.
    if (!m_feyroSysType && present(m_larvoxModule) && m_firmwareVersion <= 202) {
        page = true;
        slider = !(m_larvoxLCSetupBits & 0x1);
    } else if (!m_feyroSysType && m_firmwareVersion > 202 && (present(m_larvoxModule) || present(m_larvoxHPModule))) {
        page = (m_powerModuleInfo[1] & 0x3) != 0x3;
    } else {
        // In the remaining case, the page is enabled only with option 0x4 set and 0x1 clear;
        // option 0x1 keeps the slider visible even in power-current mode.
        page = !((m_moduleOptionBits & 0x4) && !(m_moduleOptionBits & 0x1));
        slider = !powerCurrent || (m_moduleOptionBits & 0x1);
    }
    emit disablePowerCurrentModePage(page);
    emit setPowerCurrentMode(powerCurrent ? 1 : 0);
    // publishPowerSets also sets slider visibility, so whichever runs last decides.
    emit setPowerSliderVisible(slider);

    emit disableWavelengthModulationGain(false);
    emit setWavelengthModulationGainName(range ? tr("Narrow modulation gain") : tr("Wide modulation gain"));
    // The gain control is always enabled; its name and value follow the range bit, with index 0
    // for narrow.
    emit setWavelengthModulationGain(m_modulationGain[range ? 0 : 1]);
    emit disableAmplitudeModulationFeatures(amplitudeFeaturesDisabled());
}

// ---- Settings pages ---------------------------------------------------------------------------

namespace {

// The caller's array must hold count bytes: four for an IP address and six for the MAC address.
void copyBytes(const QByteArray& data, uchar* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = KVHandler::GetInt8(data, i);
}

} // namespace

FEYRO_READ(onRegSystemIpRead)
{
    FEYRO_USABLE();
    copyBytes(data, m_systemIp, 4);
    emit setEthernetSystemIp(m_systemIp);
}

FEYRO_READ(onRegComputerIpRead)
{
    FEYRO_USABLE();
    copyBytes(data, m_computerIp, 4);
    emit setEthernetComputerIp(m_computerIp);
}

FEYRO_READ(onRegMacAddressRead)
{
    FEYRO_USABLE();
    copyBytes(data, m_macAddress, 6);
    emit setEthernetMacAddress(m_macAddress);
}

FEYRO_READ(onRegSystemPortRead)
{
    FEYRO_USABLE();
    m_systemPort = KVHandler::GetInt16(data, 0);
    emit setEthernetSystemPort(m_systemPort);
}

FEYRO_READ(onRegComputerPortRead)
{
    FEYRO_USABLE();
    m_computerPort = KVHandler::GetInt16(data, 0);
    emit setEthernetComputerPort(m_computerPort);
}

FEYRO_READ(onRegFrontpanelSetupRead)
{
    // A NACK hides the front-panel page, zeroes the setup word and marks the register as not live.
    if (status == RegGetNacked) {
        m_frontpanelSetup = 0;
        emit setFrontPanelPageVisible(false);
        if (reg)
            reg->setIsLive(false);
        return;
    }
    if (!usable(status, data))
        return;
    m_frontpanelSetup = KVHandler::GetInt16(data, 0);
    m_frontpanelSetupRead = true;
    // The page is shown only when bit 0x8000 is set and the firmware is newer than 202; bits 0x1,
    // 0x2, 0x100 and 0x4 drive the four options.
    if ((m_frontpanelSetup & 0x8000) && m_firmwareVersion > 202) {
        emit setFrontpanelDisplayFocus(m_frontpanelSetup & 0x1);
        emit setFrontpanelWavelength(m_frontpanelSetup & 0x2);
        emit setFrontpanelPowerUnit(m_frontpanelSetup & 0x100);
        emit setFrontpanelPowerBadge(m_frontpanelSetup & 0x4);
        emit setFrontPanelPageVisible(true);
    } else {
        emit setFrontPanelPageVisible(false);
    }
}

FEYRO_READ(onRegFrontpanelSleepRead)
{
    // A NACK only marks the register as not live; the value is emitted, not stored.
    if (status == RegGetNacked && reg)
        reg->setIsLive(false);
    if (usable(status, data))
        emit setFrontpanelDisplaySleepTimer(KVHandler::GetInt8(data, 0));
}

FEYRO_READ(onRegFrontpanelBrigthnessRead)
{
    if (status == RegGetNacked && reg)
        reg->setIsLive(false);
    if (usable(status, data))
        emit setFrontpanelDisplayBrightness(KVHandler::GetInt8(data, 0));
}

FEYRO_READ(onRegFrontpanelButtonLEDBrightnessRead)
{
    FEYRO_USABLE();
    // The brightness is capped at 100, so a reported 150 is shown and forwarded as 100.
    m_buttonLedBrightness = qMin<quint8>(KVHandler::GetInt8(data, 0), 100);
    emit setFrontpanelButtonLEDBrightness(m_buttonLedBrightness);
    // m_regHPLedBrightness is created in setupPowerRegisters without a read callback, so it serves
    // here only as a write target for the capped byte.
    if (present(m_larvoxHPModule) && m_regHPLedBrightness) {
        QByteArray bytes;
        KVHandler::SetInt8(bytes, m_buttonLedBrightness, 0);
        queueWrite(m_regHPLedBrightness, bytes);
    }
}
