// Register read handlers, device-signal handlers and the status, error and interlock texts.
#include "talvexvu50ext.h"

#include "applog.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "nimsyncword.h"
#include "talvexregistercodec.h"
#include "talvexvu50harmonicsext.h"

#include "vu50logging.h"

#include <QDebug>
#include <QTimer>

namespace {

// A reply counts only if the read succeeded and returned at least one byte. Handlers that accept
// an empty successful reply test the status themselves instead.
bool usable(RegGetStatusTypes status, const QByteArray& data)
{
    return status == RegGetSuccessful && !data.isEmpty();
}

// Reads the 16-bit value at offset 0, in whatever byte order KVHandler::GetInt16 uses. Most scaled
// readings below divide this raw word, for example 455 / 10.0 = 45.5.
quint16 u16(const QByteArray& data)
{
    return KVHandler::GetInt16(data, 0);
}

} // namespace

// Each register read handler in this file takes the same six arguments; the macro keeps the
// handler signatures identical.
#define VU50_READ_ARGS KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested
// Most handlers use only status and data, so the other four arguments are marked unused here;
// handlers that do use reg or requested still read them normally after this line.
#define VU50_UNUSED_READ_ARGS Q_UNUSED(reg) Q_UNUSED(type) Q_UNUSED(index) Q_UNUSED(requested)

void TalvexVU50Ext::onRegEmissionRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // Any nonzero first byte counts as emission on. The value is kept in emissionOn as well as
    // being emitted.
    emissionOn = KVHandler::GetInt8(data, 0) != 0;
    emit setEmission(emissionOn);
    qCDebug(lcTalvexVU50) << "onRegEmissionRead" << emissionOn;
}

void TalvexVU50Ext::onRegSetupBitsRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // The word is decoded, but nothing is stored or emitted from it.
    const quint16 setupBits = u16(data);
    Q_UNUSED(setupBits)
}

void TalvexVU50Ext::onRegClockRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // A conversion that yields no value is ignored, so neither date nor time is emitted. Otherwise
    // both signals are sent from the same decoded clock.
    if (const auto clock = TalvexRegisterCodec::clockFromBytes(data)) {
        emit setDate(clock->day, clock->month, clock->year);
        emit setTime(clock->hour, clock->minute, clock->second);
    }
}

void TalvexVU50Ext::onRegWatchdogRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    const quint8 v = KVHandler::GetInt8(data, 0);
    // One byte drives two outputs. For example, 30 gives watchdog flag 1 and timeout 30, and 0
    // gives flag 0 and timeout 0.
    emit setWatchdog(v != 0 ? 1 : 0);
    emit setWatchdogTimeout(v);
}

void TalvexVU50Ext::onRegPowerSetPercentRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setPowerPercent(u16(data) / 10.0);
}

void TalvexVU50Ext::onRegRepRateCurrentRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // The 32-bit value is divided by 1000, so 40000000 becomes 40000.0. The result is stored even
    // when it is zero or negative.
    repetitionRate = KVHandler::GetInt32(data, 0) / 1000.0;
    qCDebug(lcTalvexVU50) << "onRegRepRateCurrentRead" << repetitionRate;
    // A zero or negative rate is kept in repetitionRate but not emitted, so the displayed rate
    // keeps its last positive value.
    if (repetitionRate > 0)
        emit setRepRate(repetitionRate);
}

void TalvexVU50Ext::onRegNimDelay2Read(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // One word, two settings: the NIM 2 delay code in bits 0 to 9 and the sync delay code in
    // bits 0 to 7, as the device defines them.
    delay2SyncWord = u16(data);
    // The whole word is handed to the NIM decoder, and the same word goes to NimSyncWord below;
    // each decoder picks out its own bits.
    const double nim = nimDelayFromCode(delay2SyncWord);
    emit setNimDelay2(nim);
    qCDebug(lcTalvexVU50) << "Nim 2 delay:" << delay2SyncWord << "=>" << nim;
    const double sync = NimSyncWord::syncDelay(delay2SyncWord);
    emit setSyncDelay(sync);
    // The log shows only the low byte of the shared word, the part the comment above assigns to
    // the sync delay.
    qCDebug(lcTalvexVU50) << "Sync delay:" << (delay2SyncWord & 0xFF) << "=>" << sync;
}

void TalvexVU50Ext::onRegNimDelay1Read(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    const quint16 w = u16(data);
    const double nim = nimDelayFromCode(w);
    emit setNimDelay1(nim);
    qCDebug(lcTalvexVU50) << "Nim 1 delay:" << w << "=>" << nim;
}

void TalvexVU50Ext::onRegPulsesPerBurstRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // Only the first byte is read into pulsesPerBurst.
    pulsesPerBurst = KVHandler::GetInt8(data, 0);
    // The range is sent before the value, so the view has the current limits first.
    // onRegPulsePickerBurstPulsesMaxRead does the same in the same order, so the result is the
    // same whichever reply comes in first.
    emit setPulsesPerBurstRange(1, burstPulsesMax, true);
    emit setPulsesPerBurst(pulsesPerBurst);
    // The burst mode and pulse picker handlers also call this after storing their values, so
    // visibility is recomputed after each of them.
    updateSoftwareTriggerVisible();
}

void TalvexVU50Ext::onRegUserTextRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    // An empty text is a valid reply here: the device then shows its product name.
    if (status != RegGetSuccessful)
        return;
    const QString text = KVHandler::GetLocal8BitString(data, 0, -1);
    // An empty string is replaced by a fixed name before it is stored, emitted and passed to
    // nameModule.
    userText = text.isEmpty() ? QStringLiteral("VO-60") : text;
    emit setUserAreaText(userText);
    nameModule(userText);
}

void TalvexVU50Ext::onRegBurstModeRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    burstMode = KVHandler::GetInt8(data, 0);
    emit setBurstMode(burstMode);
    updateSoftwareTriggerVisible();
}

void TalvexVU50Ext::emitSetPoint(Axis axis, double value)
{
    // Maps an axis to its set-point signal. AxisWL and any axis value not listed take the default
    // branch.
    switch (axis) {
    case AxisD2: emit setTPSR_D2_SetPointValue(value); break;
    case AxisD3: emit setTPSR_D3_SetPointValue(value); break;
    case AxisD4: emit setTPSR_D4_SetPointValue(value); break;
    case AxisD5: emit setTPSR_D5_SetPointValue(value); break;
    default: emit setTPSR_WL_SetPointValue(value); break;
    }
}

void TalvexVU50Ext::setPointRead(Axis axis, const char* name, RegGetStatusTypes status, const QByteArray& data,
                                 bool requested)
{
    // A float needs four bytes, so shorter or failed replies are dropped and the stored set point
    // stays as it was.
    if (status != RegGetSuccessful || data.size() < 4)
        return;
    qCDebug(lcTalvexVU50) << name;
    // The set point is stored for every accepted read, whether or not it was requested.
    stretcherSetPoint[axis] = KVHandler::GetFloat32(data, 0);
    // Polled reads only refresh the kept value; the view hears of requested reads.
    if (requested)
        emitSetPoint(axis, stretcherSetPoint[axis]);
}

void TalvexVU50Ext::onRegTPSR_D2_SetPointRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    setPointRead(AxisD2, "TalvexVU50Ext::onRegTPSR_D2_SetPointRead", status, data, requested);
}

void TalvexVU50Ext::onRegTPSR_D3_SetPointRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    setPointRead(AxisD3, "TalvexVU50Ext::onRegTPSR_D3_SetPointRead", status, data, requested);
}

void TalvexVU50Ext::onRegTPSR_D4_SetPointRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    setPointRead(AxisD4, "TalvexVU50Ext::onRegTPSR_D4_SetPointRead", status, data, requested);
}

void TalvexVU50Ext::onRegTPSR_D5_SetPointRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    setPointRead(AxisD5, "TalvexVU50Ext::onRegTPSR_D5_SetPointRead", status, data, requested);
}

void TalvexVU50Ext::onRegTPSR_WL_SetPointRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    setPointRead(AxisWL, "TalvexVU50Ext::onRegTPSR_WL_SetPointRead", status, data, requested);
}

void TalvexVU50Ext::onRegTPSR_CurrentValuesRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (status != RegGetSuccessful || data.size() < 4)
        return;
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::onRegTPSR_CurrentValuesRead";
    // The reply holds packed floats at offsets 0, 4, 8 and 12 for D2, D3, D4 and WL. A fifth float
    // for D5 at offset 16 is read only when the reply is at least 20 bytes long.
    emit setTPSR_D2_CurrentValue(KVHandler::GetFloat32(data, 0));
    emit setTPSR_D3_CurrentValue(KVHandler::GetFloat32(data, 4));
    emit setTPSR_D4_CurrentValue(KVHandler::GetFloat32(data, 8));
    emit setTPSR_WL_CurrentValue(KVHandler::GetFloat32(data, 12));
    if (data.size() >= 20)
        emit setTPSR_D5_CurrentValue(KVHandler::GetFloat32(data, 16));
}

void TalvexVU50Ext::onRegTPSR_AutoCalibrationRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::onRegTPSR_AutoCalibrationRead";
    const quint8 v = KVHandler::GetInt8(data, 0);
    TPSR_AutoCalibrationState state = AutoCalibrationUnknown;
    // Raw values 0 to 5 map to the same enum value. 9 maps to 6 and 10 maps to 7. The values 6 to
    // 8 and anything above 10 stay AutoCalibrationUnknown.
    if (v <= 5)
        state = TPSR_AutoCalibrationState(v);
    else if (v == 9)
        state = TPSR_AutoCalibrationState(6);
    else if (v == 10)
        state = TPSR_AutoCalibrationState(7);
    // A successful calibration triggers a delayed set-point read. This happens before the new
    // state is stored and emitted.
    if (state == AutoCalibrationSucceeded)
        delayedTPSRReadSetpoint();
    autoCalibrationState = state;
    emit setTPSR_AutoCalibrationIndicator(state);
    // The stretcher controls depend on this state, so they are re-evaluated after every accepted
    // reading.
    updateStretcherControlsEnabled();
}

void TalvexVU50Ext::onRegTPSR_PeakHoldRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::onRegTPSR_PeakHoldRead";
    const quint8 v = KVHandler::GetInt8(data, 0);
    // Values 0, 1, 3, 4 and 5 map directly to the enum. Both 2 and anything above 5 become
    // PeakHoldUnknown.
    const TPSR_PeakHoldState state = (v <= 5 && v != 2) ? TPSR_PeakHoldState(v) : PeakHoldUnknown;
    peakHoldState = state;
    emit setTPSR_PeakHoldIndicator(state);
    updateStretcherControlsEnabled();
}

void TalvexVU50Ext::onRegTPSR_CoefficientsDescriptorRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::onRegTPSR_CoefficientsDescriptorRead";
    // A NACK marks the register as not live and returns before the data is checked, so the data is
    // never looked at in that case.
    if (status == RegGetNacked) {
        if (reg)
            reg->setIsLive(false);
        return;
    }
    if (!usable(status, data) || !reg)
        return;
    const int id = reg->registerId();
    TPSRCoefficientsDescriptorType kind = TPSRLastAutotuneResult;
    int slot = 1;
    // The register id selects the kind of descriptor and its slot. 0xF0 to 0xF2 are factory slots
    // 1 to 3, so 0xF2 gives slot 3. 0xF3 to 0xF8 are user slots 1 to 6, so 0xF5 gives slot 3. 0xF9
    // is the last autotune result in slot 1. Any other id emits nothing.
    if (id >= 0xF0 && id <= 0xF2) {
        kind = TPSRFactorySettingsSlot;
        slot = id - 0xF0 + 1;
    } else if (id >= 0xF3 && id <= 0xF8) {
        kind = TPSRUserSettingsSlot;
        slot = id - 0xF3 + 1;
    } else if (id != 0xF9) {
        return;
    }
    emit signalSetTPSRCoefficientsDescriptor(kind, slot, KVHandler::GetAsciiString(data, 0, -1));
}

void TalvexVU50Ext::onRegServiceCounterRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    const quint32 v = KVHandler::GetInt32(data, 0);
    // A requested read sets a new base value and locks. A polled read unlocks only if the value is
    // exactly one above that base. For example, with base 41, a reading of 42 unlocks and a
    // reading of 43 locks again.
    if (requested) {
        serviceCounterBase = v;
        serviceUnlocked = false;
    } else {
        serviceUnlocked = serviceCounterBase + 1 == v;
    }
    emit signalSetServiceUnlocked(serviceUnlocked);
    // Every accepted read lowers this register's priority, whichever branch ran above.
    if (reg)
        reg->setPriorityLevel(PriorityLow);
}

void TalvexVU50Ext::onRegSafetyShutterEnable(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit signalSafetyShutterIsOpen(KVHandler::GetInt8(data, 0) != 0);
}

void TalvexVU50Ext::onRegPeakOutputPowerMerit(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit signalSetPeakOutputPowerMerit(u16(data) / 10.0);
}

void TalvexVU50Ext::onBoosterRegPump1CurrentRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setBooster1PumpCurrent(u16(data) / 1000.0);
}

void TalvexVU50Ext::onBoosterRegPump2CurrentRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setBooster2PumpCurrent(u16(data) / 1000.0);
}

void TalvexVU50Ext::onBoosterRegAmplifierOutputPwr(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setAmplifierOutputPower(KVHandler::GetInt32(data, 0) / 1000000.0);
}

void TalvexVU50Ext::onBoosterRegSystemOutputPwr(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // While the harmonics module converts the light, its own power reading is shown instead.
    if (harmonicsExt && harmonicsExt->wavelength != HarmonicsWavelengthOff
        && harmonicsExt->wavelength != HarmonicsWavelengthIR)
        return;
    // The raw word is in tenths, so 123 becomes 12.3.
    emit signalSetOutputPower(u16(data) / 10.0);
}

void TalvexVU50Ext::onBoosterRegPeakOutputPwr(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setPeakOutputPower(u16(data) / 10.0);
}

void TalvexVU50Ext::onBoosterRegPump1Temperature(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setPump1Temperature(u16(data) / 10.0);
}

void TalvexVU50Ext::onBoosterRegPump2Temperature(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setPump2Temperature(u16(data) / 10.0);
}

void TalvexVU50Ext::onBoosterRegQEBTemperature(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setQEBTemperature(u16(data) / 10.0);
}

void TalvexVU50Ext::onBoosterRegModulatorTemperature(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setModulatorTemperature(u16(data) / 10.0);
}

void TalvexVU50Ext::onBoosterRegStage2PowerLevelRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setBoosterStage2PwrLevel(u16(data));
}

void TalvexVU50Ext::onBoosterRegMaxLevelReductionRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    // The stored flag is also read by updateStatusText, which uses it for both the status text and
    // the reset button, so the text is refreshed right after it changes.
    boosterSafeMode = KVHandler::GetInt8(data, 0) != 0;
    emit setBoosterSafeMode(boosterSafeMode);
    updateStatusText();
}

void TalvexVU50Ext::onShutterRegCageHumidity(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setCageHumidity(u16(data) / 10.0);
}

void TalvexVU50Ext::onShutterRegHousingHumidity(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setHousingHumidity(u16(data) / 10.0);
}

void TalvexVU50Ext::onRegPulsePickerControlModeRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    controlMode = KVHandler::GetInt8(data, 0);
    emit setControlMode(controlMode);
    updateSoftwareTriggerVisible();
}

void TalvexVU50Ext::onRegPulsePickerTriggerModeRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    triggerMode = KVHandler::GetInt8(data, 0);
    emit setTriggerMode(triggerMode);
    updateSoftwareTriggerVisible();
}

void TalvexVU50Ext::onRegPulsePickerBurstPulsesMaxRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    burstPulsesMax = u16(data);
    emit setPulsesPerBurstRange(1, burstPulsesMax, true);
    emit setPulsesPerBurst(pulsesPerBurst);
}

void TalvexVU50Ext::onRegPulsePickerTriggerPulsesRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setPulsesPerTrigger(u16(data));
}

void TalvexVU50Ext::onRegPulsePickerSoftwareTriggerRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setSoftwareTriggerEnabled(KVHandler::GetInt8(data, 0) == 0);
}

void TalvexVU50Ext::onRegPulsePickerAOM1RepRateRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setPulsePickerAOM1RepRateHz(KVHandler::GetInt32(data, 0));
}

void TalvexVU50Ext::onRegPulsePickerGateStateRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (!usable(status, data))
        return;
    gateState = KVHandler::GetInt8(data, 0);
    emit setGateState(gateState);
    updateSoftwareTriggerVisible();
}

void TalvexVU50Ext::onRegPulsePickerOutPwrSetPercentRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (usable(status, data))
        emit setOutPwrLevelPercent(u16(data) / 10.0);
}

// Device signals.

void TalvexVU50Ext::onDeviceStatusBitsChanged(KVDevice* device, quint32 bits)
{
    // The base class handles the bits first; this function then derives the stretcher indicators
    // from the same bits.
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, bits);
    if (bits & 0x20000)
        emit setPulseStretcherReadyIndicator(Indicator::Green, false);
    else
        emit setPulseStretcherReadyIndicator(Indicator::Orange, true);
    // Each single-bit test is passed straight on as a boolean. Bit 0x40000 sets D5 support, and
    // bits 0x400000 and 0x800000 set the two reset buttons.
    emit setTPSR_D5_Supported(bits & 0x40000);
    // The error indicator is refreshed 250 ms later from m_statusBits as it is at that moment, not
    // from the bits argument.
    QTimer::singleShot(250, this, &TalvexVU50Ext::refreshPulseStretcherErrorIndicator);
    emit setPulseStretcherInvalidProfileResetButtonVisible(bits & 0x400000);
    emit setPulseStretcherSetpointUnreachableResetButtonVisible(bits & 0x800000);
    updateStretcherControlsEnabled();
}

void TalvexVU50Ext::refreshPulseStretcherErrorIndicator()
{
    // Either of the two bits in 0x180000 turns the indicator orange; with neither set it is grey.
    emit setPulseStretcherErrorIndicator((m_statusBits & 0x180000) ? Indicator::Orange : Indicator::Grey, false);
}

void TalvexVU50Ext::onDeviceFwVerChanged(KVDevice* device, quint16 version, QString text)
{
    DeviceExtensionBase::onDeviceFwVerChanged(device, version, text);
    // The version is stored before updateStretcherButtons, because the button visibility depends
    // on it.
    firmwareVersion = version;
    emit setFirmwareVersion(version, m_firmware);
    updateStretcherButtons();
}

void TalvexVU50Ext::onPulsePickerErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    Q_UNUSED(device)
    pulsePickerErrorCode = errorCode;
}

void TalvexVU50Ext::onBoosterStatusBitsChanged(KVDevice* device, quint32 bits)
{
    Q_UNUSED(device)
    boosterStatusBits = bits;
    updateStatusIndicator();
    updateStatusText();
}

void TalvexVU50Ext::slotSetOvenStatusIndicator()
{
    updateStatusText();
    updateStatusIndicator();
}

void TalvexVU50Ext::slotHarmonicsWavelengthChanged(HarmonicsWavelength wavelength)
{
    emit signalSetHarmonicsWavelength(wavelength);
    // For wavelengths up to HarmonicsWavelengthIR in the enum's order, both output-power registers
    // are read again. This lets onBoosterRegSystemOutputPwr, which drops readings while harmonics
    // are active, show the booster's power again.
    if (wavelength <= HarmonicsWavelengthIR) {
        requestRead(boosterSystemOutputPower);
        requestRead(regSystemOutputPower);
    }
}

void TalvexVU50Ext::updateStretcherButtons()
{
    // Firmware 200 or later shows the calibration button. The peak-hold button also needs a device
    // system type of at least 0x63.
    emit setTPSR_AutoCalibrationButtonVisible(firmwareVersion >= 200);
    emit setTPSR_PeakHoldButtonVisible(firmwareVersion >= 200 && deviceSysType >= 0x63);
    // The calibration register is written with 0 once per object. The flag stops the write from
    // repeating each time the firmware version is signalled again.
    if (firmwareVersion >= 200 && !autoCalibrationResetSent) {
        queueU8(regAutoCalibration, 0);
        autoCalibrationResetSent = true;
    }
}

void TalvexVU50Ext::updateStretcherControlsEnabled()
{
    // The controls are disabled while calibration runs, while peak hold runs, or while either
    // reset-button bit (0x400000 or 0x800000) is set in m_statusBits.
    emit signalSetTPSRControlsEnabled(autoCalibrationState != AutoCalibrationRunning
                                      && (m_statusBits & 0xC00000) == 0 && peakHoldState != PeakHoldRunning);
}

void TalvexVU50Ext::updateSoftwareTriggerVisible()
{
    // The button shows only when the control mode is 0 and the trigger mode is 1. The gate state
    // and burst handlers call this too, but neither value changes the result.
    emit setSoftwareTriggerVisible(controlMode == 0 && triggerMode == 1);
}

// Interlock, error and status.

void TalvexVU50Ext::onRegInterlockRead(VU50_READ_ARGS)
{
    VU50_UNUSED_READ_ARGS
    if (status != RegGetSuccessful || data.size() < 2)
        return;
    const quint16 v = u16(data);
    // The text is cleared first, so the green case 0x0002 leaves no interlock text for
    // updateStatusText.
    interlockText.clear();
    // Every value except 0x0002 (green) and 0x0001 (orange, with reset) stays red.
    Indicator::Color colour = Indicator::Red;
    bool resetVisible = false;
    if (v == 0x0002) {
        colour = Indicator::Green;
    } else if (v == 0x0001) {
        interlockText = tr("Interlock: Waiting for reset<br>(Click to reset)");
        colour = Indicator::Orange;
        resetVisible = true;
    } else if (v == 0x0100) {
        interlockText = tr("Interlock: Key switch");
    } else if (v == 0x0200) {
        interlockText = tr("Interlock: Door switch");
    } else if (v == 0x0300) {
        interlockText = tr("Interlock: External module");
    } else if (v == 0x0400) {
        interlockText = tr("Interlock: Powerfail");
    } else if (v == 0x0500) {
        interlockText = tr("Interlock: MCU blocks");
    } else if ((v >> 8) == 0xFF) {
        interlockText = tr("Interlock: Relay contact failure");
    } else if ((v & 0xFF) == 0x02) {
        interlockText = tr("Interlock: Off");
    } else {
        interlockText = QStringLiteral("iLockStatus: 0x%1").arg(v, 4, 16, QLatin1Char('0'));
    }
    updateStatusText();
    emit setInterlockIndicator(colour, false);
    emit setInterlockResetButtonVisible(resetVisible);
}

QString TalvexVU50Ext::mainBoardErrorText(quint8 number) const
{
    switch (number) {
    case 0:
        // An error number of 0 gives empty text, so updateStatusText falls through to
        // lower-priority messages.
        return QString();
    case 2:
        return tr("Interlock opened while emission on.");
    case 5:
        return tr("Watchdog timeout.");
    default:
        return tr("Error code %1").arg(number);
    }
}

QString TalvexVU50Ext::boosterErrorText(quint8 address, quint8 number) const
{
    switch (number) {
    // Only the error number selects the text. The address appears only in the default message, and
    // codes 0x31 and 0x3E give the same text.
    case 0x03: return tr("Low supply voltage to remote head");
    case 0x0C: return tr("Pump temperature");
    case 0x30: return tr("High reflection");
    case 0x31: return tr("Low input power");
    case 0x33: return tr("Over current");
    case 0x37: return tr("Low output power");
    case 0x3E: return tr("Low input power");
    default: return tr("Error on address %1\nError code %2").arg(address).arg(number);
    }
}

void TalvexVU50Ext::onDeviceErrorCodeChanged(KVDevice* device, quint16 code)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, code);
    errorText.clear();
    // The high byte is the address and the low byte is the error number. For example, 0x1205 gives
    // address 0x12 and number 5.
    const quint8 a = quint8(code >> 8);
    const quint8 n = quint8(code & 0xFF);
    // When both bytes are nonzero, the address picks the decoder: booster, then harmonics, then
    // this board's bus address, then a generic text. Any code with a zero byte is decoded as a
    // main-board error, so 0x0005 gives "Watchdog timeout." and 0x1200 gives no text.
    if (a != 0 && n != 0) {
        if (boosterDevice && a == boosterDevice->deviceId())
            errorText = boosterErrorText(a, n);
        else if (harmonicsExt && a == harmonicsExt->address)
            errorText = harmonicsExt->errorText(n);
        else if (a == busAddress())
            errorText = mainBoardErrorText(n);
        else
            errorText = tr("Error on address %1\nError code %2").arg(a).arg(n);
    } else {
        errorText = mainBoardErrorText(n);
    }
    // Only nonempty texts are written to the application log.
    if (!errorText.isEmpty())
        _AppLog::GetInstance()->WriteLogLine(tr("Talvex VU50 error: ") + errorText);
    updateStatusText();
    updateStatusIndicator();
}

void TalvexVU50Ext::updateStatusText()
{
    // Only one message is shown, chosen in fixed priority order: error, interlock, booster safe
    // mode, booster status bit 0x100, then harmonics oven not ready. If none applies, the text is
    // empty.
    QString text;
    if (!errorText.isEmpty())
        text = errorText;
    else if (!interlockText.isEmpty())
        text = interlockText;
    else if (boosterSafeMode)
        text = tr("Safe mode");
    else if (boosterStatusBits & 0x100)
        text = tr("Remote head temperature out of range");
    else if (harmonicsExt && !harmonicsExt->ovenReady)
        text = tr("Harmonics oven not ready");
    lastStatusText = text;
    emit setStatusText(text);
    // The reset button follows safe mode or any error text; interlock text does not show it.
    emit setResetStatusButtonVisible(boosterSafeMode || !errorText.isEmpty());
}

void TalvexVU50Ext::updateStatusIndicator()
{
    // Any nonzero m_errorCode gives a steady red indicator and overrides the blink conditions
    // below.
    if (m_errorCode != 0) {
        emit setStatusIndicator(Indicator::Red, false);
        return;
    }
    // Without an error the indicator is green. It blinks when the harmonics oven is not ready or
    // booster bit 0x100 is set, the same conditions that produce status text in updateStatusText.
    const bool blink = (harmonicsExt && !harmonicsExt->ovenReady) || (boosterStatusBits & 0x100);
    emit setStatusIndicator(Indicator::Green, blink);
}
