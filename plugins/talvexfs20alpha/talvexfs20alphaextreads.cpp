// The register handlers of the RI-20 Alpha extension: main board, booster, environmental
// monitor and pulse picker. A handler acts only on a successful read with data.
#include "talvexfs20alphaext.h"

#include "kvdevice.h"
#include "kvhandler.h"
#include "nimsyncword.h"
#include "stretchersetpoints.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"

#include <QDebug>
#include <QTimer>

using TalvexExtKit::usable;

namespace {

// Delay before the pulse-stretcher error lamp is refreshed after a status-bit change.
constexpr int ErrorIndicatorDelayMs = 250;

// These helpers read at offset 0 and cast to unsigned, so a 16-bit register above 32767 never
// comes out negative.
quint16 u16(const QByteArray& data)
{
    return quint16(KVHandler::GetInt16(data, 0));
}

quint32 u32(const QByteArray& data)
{
    return quint32(KVHandler::GetInt32(data, 0));
}

quint8 u8(const QByteArray& data)
{
    return quint8(KVHandler::GetInt8(data, 0));
}

} // namespace

// Silences unused-parameter warnings for the four arguments most handlers ignore.
#define FS20_UNUSED_READ_ARGS                                                                                      \
    Q_UNUSED(reg)                                                                                                  \
    Q_UNUSED(dataType)                                                                                             \
    Q_UNUSED(index)                                                                                                \
    Q_UNUSED(requested)

// ---- Main board -------------------------------------------------------------------------------

void TalvexFS20AlphaExt::onRegEmissionRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // Any nonzero byte counts as on; emissionChanged writes 3 plus the booster count for on, so a
    // read of 5 shows on.
    m_emissionOn = u8(data) != 0;
    emit setEmission(m_emissionOn);
    qDebug() << "onRegEmissionRead" << m_emissionOn;
}

void TalvexFS20AlphaExt::onRegInterlockRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data, 2))
        return;
    // Reads a 16-bit interlock word. The status text is emitted only when interlockRead reports a
    // change, while the lamp and reset button are emitted on every read.
    const TalvexStatusTexts::Update update = m_texts.interlockRead(u16(data));
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    emit setInterlockIndicator(update.lamp, false);
    emit setInterlockResetButtonVisible(update.resetVisible);
}

void TalvexFS20AlphaExt::onRegUserTextRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (status != RegGetSuccessful)
        return;
    // Only the status is checked here, so a successful empty reply falls back to the fixed name
    // below instead of being skipped.
    m_userText = KVHandler::GetLocal8BitString(data, 0, -1);
    if (m_userText.isEmpty())
        m_userText = QStringLiteral("VO-60");
    emit setUserAreaText(m_userText);
    // The module is named after whatever text is shown, including the fallback.
    nameModule(m_userText);
}

void TalvexFS20AlphaExt::onRegPowerSetPercentRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // The register holds tenths: 455 shows as 45.5 percent.
    m_powerSetPercent = u16(data);
    emit setPowerPercent(m_powerSetPercent / 10.0);
}

// Setup bits are read but not acted on.
void TalvexFS20AlphaExt::onRegSetupBitsRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    Q_UNUSED(status)
    Q_UNUSED(data)
}

void TalvexFS20AlphaExt::onRegRepRateCurrentRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // Converts hertz to kHz: 12500 shows as 12.5.
    m_repRate = u32(data) / 1000.0;
    emit setRepRate(m_repRate);
}

void TalvexFS20AlphaExt::onRegNimDelay1Read(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // NIM1 is decoded for display only; the write side keeps no copy of it.
    emit setNimDelay1(NimSyncWord::nimDelay(u16(data)));
}

void TalvexFS20AlphaExt::onRegNimDelay2Read(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // Cached so that syncDelayChanged merges into the word last read; both delays are decoded from
    // this one word.
    m_nim2Word = u16(data);
    emit setNimDelay2(NimSyncWord::nimDelay(m_nim2Word));
    emit setSyncDelay(NimSyncWord::syncDelay(m_nim2Word));
}

void TalvexFS20AlphaExt::onRegBurstModeRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    m_burstMode = u8(data);
    // Burst mode does not enter the visibility test, but the rule is re-emitted after each mode
    // read.
    emit setBurstMode(m_burstMode);
    emitSoftwareTriggerVisible();
}

void TalvexFS20AlphaExt::onRegPulsesPerBurstRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    m_pulsesPerBurst = u8(data);
    // Range and value are emitted here and again when the maximum is read, so whichever of the two
    // reads arrives last leaves the slider with both.
    emit setPulsesPerBurstRange(1.0, m_burstPulsesMax, true);
    emit setPulsesPerBurst(m_pulsesPerBurst);
    emitSoftwareTriggerVisible();
}

// ---- Pulse stretcher --------------------------------------------------------------------------

void TalvexFS20AlphaExt::emitSetPoint(int axis, double value)
{
    // Axes outside the four known ones emit nothing.
    switch (axis) {
    case StretcherSetPoints::D2: emit setTPSR_D2_SetPointValue(value); break;
    case StretcherSetPoints::D3: emit setTPSR_D3_SetPointValue(value); break;
    case StretcherSetPoints::D4: emit setTPSR_D4_SetPointValue(value); break;
    case StretcherSetPoints::WL: emit setTPSR_WL_SetPointValue(value); break;
    default: break;
    }
}

void TalvexFS20AlphaExt::setPointRead(int axis, RegGetStatusTypes status, const QByteArray& data, bool requested)
{
    // Polled reads only keep the set point; a requested one (start-up, recall, reset) shows it.
    if (!usable(status, data, 4))
        return;
    // The float is handed to m_stretcher. What is shown is the set point it then reports for the
    // axis, not the raw value.
    m_stretcher->hold(StretcherSetPoints::Axis(axis), KVHandler::GetFloat32(data, 0));
    if (requested)
        emitSetPoint(axis, m_stretcher->setPoint(StretcherSetPoints::Axis(axis)));
}

void TalvexFS20AlphaExt::onRegTPSR_D2_SetPointRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    setPointRead(StretcherSetPoints::D2, status, data, requested);
}

void TalvexFS20AlphaExt::onRegTPSR_D3_SetPointRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    setPointRead(StretcherSetPoints::D3, status, data, requested);
}

void TalvexFS20AlphaExt::onRegTPSR_D4_SetPointRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    setPointRead(StretcherSetPoints::D4, status, data, requested);
}

void TalvexFS20AlphaExt::onRegTPSR_WL_SetPointRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    setPointRead(StretcherSetPoints::WL, status, data, requested);
}

void TalvexFS20AlphaExt::onRegTPSR_CurrentValuesRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data, 4))
        return;
    // Reads four floats at offsets 0, 4, 8 and 12, in the order D2, D3, D4, WL that the emits
    // below follow.
    for (int axis = 0; axis < 4; ++axis)
        m_currentValues[axis] = KVHandler::GetFloat32(data, 4 * axis);
    emit setTPSR_D2_CurrentValue(m_currentValues[0]);
    emit setTPSR_D3_CurrentValue(m_currentValues[1]);
    emit setTPSR_D4_CurrentValue(m_currentValues[2]);
    emit setTPSR_WL_CurrentValue(m_currentValues[3]);
}

void TalvexFS20AlphaExt::onRegTPSR_FirmwareVersionRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data)) {
        m_stretcherFirmware = KVHandler::GetAsciiString(data, 0, -1);
        if (m_stretcherFirmware.isEmpty())
            m_stretcherFirmware = QStringLiteral("???");
    } else if (status == RegGetNacked) {
        m_stretcherFirmware.clear();
    }
    emit setTPSR_FirmwareVersion(m_stretcherFirmware);
}

void TalvexFS20AlphaExt::onRegTPSR_AutoCalibrationRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    m_autoCalibrationState = u8(data);
    // 0 sets neither indicator flag, 1 the second and 2 the first; other values are cached but
    // change nothing shown. pulseStretcherAutoCalibrationButtonClicked toggles from this cache.
    switch (m_autoCalibrationState) {
    case 0: emit setTPSR_AutoCalibrationIndicator(false, false); break;
    case 1: emit setTPSR_AutoCalibrationIndicator(false, true); break;
    case 2: emit setTPSR_AutoCalibrationIndicator(true, false); break;
    default: break;
    }
}

void TalvexFS20AlphaExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    const auto bit = [statusBits](int n) { return (statusBits & (1u << n)) != 0; };
    // Bit 17 set gives a green ready lamp; clear gives orange with the second argument true.
    if (bit(17))
        emit setPulseStretcherReadyIndicator(Indicator::Green, false);
    else
        emit setPulseStretcherReadyIndicator(Indicator::Orange, true);
    emit setPulseStretcherLimitIndicator(bit(18) ? Indicator::Red : Indicator::Grey, false);
    // The error lamp is not set from statusBits but refreshed 250 ms later from m_statusBits.
    QTimer::singleShot(ErrorIndicatorDelayMs, this, &TalvexFS20AlphaExt::refreshPulseStretcherErrorIndicator);
    // Bits 22 and 23 show the reset buttons whose clicks write 0 to the invalid-profile and
    // unreachable-setpoint registers.
    emit setPulseStretcherInvalidProfileResetButtonVisible(bit(22));
    emit setPulseStretcherSetpointUnreachableResetButtonVisible(bit(23));
}

void TalvexFS20AlphaExt::refreshPulseStretcherErrorIndicator()
{
    // The mask covers bits 19 and 20: either one set gives orange, and neither gives grey.
    emit setPulseStretcherErrorIndicator((m_statusBits & 0x00180000u) ? Indicator::Orange : Indicator::Grey, false);
}

// ---- Booster and monitors ---------------------------------------------------------------------

void TalvexFS20AlphaExt::onBoosterRegPump1CurrentRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setBooster1PumpCurrent(u16(data) / 1000.0);
}

void TalvexFS20AlphaExt::onBoosterRegPump2CurrentRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setBooster2PumpCurrent(u16(data) / 1000.0);
}

void TalvexFS20AlphaExt::onBoosterRegAmplifierOutputPwr(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setAmplifierOutputPower(u32(data) / 1000000.0);
}

void TalvexFS20AlphaExt::onBoosterRegSystemOutputPwr(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setSystemOutputPower(u16(data) / 10.0);
}

void TalvexFS20AlphaExt::onBoosterRegPeakOutputPwr(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setPeakOutputPower(u16(data) / 10.0);
}

void TalvexFS20AlphaExt::onBoosterRegPump1Temperature(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setPump1Temperature(u16(data) / 10.0);
}

void TalvexFS20AlphaExt::onBoosterRegPump2Temperature(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setPump2Temperature(u16(data) / 10.0);
}

void TalvexFS20AlphaExt::onBoosterRegQEBTemperature(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setQEBTemperature(u16(data) / 10.0);
}

void TalvexFS20AlphaExt::onBoosterRegModulatorTemperature(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setModulatorTemperature(u16(data) / 10.0);
}

// A nonzero reduction shows the reset button; safeModeResetClicked writes 0 to clear it.
void TalvexFS20AlphaExt::onBoosterRegMaxLevelReductionRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setSafeModeResetButtonVisible(u8(data) != 0);
}

void TalvexFS20AlphaExt::onBoosterRegStage2PowerLevelRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // Kept raw; the view divides by 100 for its pulse-energy estimate.
    m_boosterStage2Level = u16(data);
    emit setBoosterStage2PwrLevel(m_boosterStage2Level);
}

// Booster error codes are accepted and ignored.
void TalvexFS20AlphaExt::onBoosterErrorCodeChanged(KVDevice*, quint16) {}

void TalvexFS20AlphaExt::onShutterRegCageHumidity(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setCageHumidity(u16(data) / 10.0);
}

void TalvexFS20AlphaExt::onShutterRegHousingHumidity(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setHousingHumidity(u16(data) / 10.0);
}

void TalvexFS20AlphaExt::onRegWatchdogRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // One byte carries both: 0 is off, and any other value is on with that value as the timeout,
    // so 5 shows on with 5.
    const quint8 v = u8(data);
    emit setWatchdog(v != 0);
    emit setWatchdogTimeout(v);
}

void TalvexFS20AlphaExt::onRegClockRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    // A reply without all six bytes carries no date and time.
    if (!usable(status, data))
        return;
    // Even a usable reply can fail to decode, and then neither date nor time is emitted.
    if (const auto clock = TalvexRegisterCodec::clockFromBytes(data)) {
        emit setDate(clock->day, clock->month, clock->year);
        emit setTime(clock->hour, clock->minute, clock->second);
    }
}

// ---- Pulse picker -----------------------------------------------------------------------------

void TalvexFS20AlphaExt::emitSoftwareTriggerVisible()
{
    // The button shows only for control mode 0 with trigger mode 1, the view's Internal and
    // Trigger button entries. The burst and gate reads also call this, but they do not change the
    // result.
    emit setSoftwareTriggerVisible(m_controlMode == 0 && m_triggerMode == 1);
}

void TalvexFS20AlphaExt::onRegPulsePickerControlModeRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    m_controlMode = u8(data);
    emit setControlMode(m_controlMode);
    emitSoftwareTriggerVisible();
}

void TalvexFS20AlphaExt::onRegPulsePickerTriggerModeRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    m_triggerMode = u8(data);
    emit setTriggerMode(m_triggerMode);
    emitSoftwareTriggerVisible();
}

void TalvexFS20AlphaExt::onRegPulsePickerTriggerPulsesRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    m_pulsesPerTrigger = u16(data);
    emit setPulsesPerTrigger(m_pulsesPerTrigger);
}

// Enabled while the register reads 0; a click writes 1.
void TalvexFS20AlphaExt::onRegPulsePickerSoftwareTriggerRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setSoftwareTriggerEnabled(u8(data) == 0);
}

void TalvexFS20AlphaExt::onRegPulsePickerBurstPulsesMaxRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // The cached burst count is re-emitted after the new range, so the slider shows it within the
    // new bounds.
    m_burstPulsesMax = u16(data);
    emit setPulsesPerBurstRange(1.0, m_burstPulsesMax, true);
    emit setPulsesPerBurst(m_pulsesPerBurst);
}

void TalvexFS20AlphaExt::onRegPulsePickerAOM1RepRateRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // Raw hertz; the view converts to kHz for the pulse energy.
    m_pulsePickerRepRateHz = u32(data);
    emit setPulsePickerAOM1RepRateHz(m_pulsePickerRepRateHz);
}

void TalvexFS20AlphaExt::onRegPulsePickerGateStateRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    m_gateState = u8(data);
    emit setGateState(m_gateState);
    emitSoftwareTriggerVisible();
}

void TalvexFS20AlphaExt::onRegPulsePickerOutPwrSetPercentRead(FS20_READ_ARGS)
{
    FS20_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    m_outPwrSetPercent = u16(data);
    emit setOutPwrLevelPercent(m_outPwrSetPercent / 10.0);
}

void TalvexFS20AlphaExt::onPulsePickerErrorCodeChanged(KVDevice*, quint16 errorCode)
{
    // Only cached; no signal is emitted.
    m_pulsePickerErrorCode = errorCode;
}
