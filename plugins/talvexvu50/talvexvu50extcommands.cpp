// User actions of the control panel and the strip: register writes, queued or blocking, and the
// guarded sequences bracketed by the access-code words.
#include "talvexvu50ext.h"
#include "talvexregistercodec.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "nimsyncword.h"
#include "vu50accesscodes.h"

#include <QDateTime>
#include "vu50logging.h"

#include <QDebug>
#include <QTimer>

namespace {

// Module type code counted among the values of moduleMap; each booster found adds one to the
// emission value written when emission is switched on.
constexpr quint16 BoosterModule = 0x6A;

// Symmetric bound for a stepped stretcher set point, so a step can never leave the range -100 to
// 100.
constexpr double StretcherLimit = 100.0;

// Marks a guarded sequence as running for its lifetime.
class GuardedSequence
{
public:
    // Sets the referenced flag on construction and clears it in the destructor, so every return
    // path of a guarded sequence, early ones included, releases it again; the referenced bool must
    // outlive the guard.
    explicit GuardedSequence(bool& flag) : m_flag(flag) { m_flag = true; }
    ~GuardedSequence() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

// clockButtonClicked takes its time from TalvexRegisterCodec::clockNow, so the function set here
// decides the time that is written to the clock register.
void TalvexVU50Ext::setClockSource(QDateTime (*now)())
{
    TalvexRegisterCodec::setClockSource(now);
}

// Returns false for a null register or when setWriteContent refuses the bytes; the queueU8/U16/U32
// helpers drop this result, so a write to a missing register is silently skipped.
bool TalvexVU50Ext::queueWrite(KVRegister* reg, const QByteArray& bytes)
{
    return reg && reg->setWriteContent(bytes, RegWritePlain, 0);
}

void TalvexVU50Ext::queueU8(KVRegister* reg, quint8 value)
{
    QByteArray bytes;
    // Each helper builds a fresh payload holding only the value at offset 0, with the width set by
    // the KVHandler setter.
    KVHandler::SetInt8(bytes, value, 0);
    queueWrite(reg, bytes);
}

void TalvexVU50Ext::queueU16(KVRegister* reg, quint16 value)
{
    QByteArray bytes;
    KVHandler::SetInt16(bytes, value, 0);
    queueWrite(reg, bytes);
}

void TalvexVU50Ext::queueU32(KVRegister* reg, quint32 value)
{
    QByteArray bytes;
    KVHandler::SetInt32(bytes, value, 0);
    queueWrite(reg, bytes);
}

// Synchronous write through the handler, bypassing the register queue; it returns the handler's
// status as an int, or RegSetPortNotFound when there is no handler, so callers inside guarded
// sequences get a status without a handler check of their own.
int TalvexVU50Ext::blockingWrite(quint8 address, quint8 id, QByteArray bytes)
{
    return extKVHandler ? int(extKVHandler->registerWrite(extKVController, address, id, bytes))
                        : int(RegSetPortNotFound);
}

bool TalvexVU50Ext::guardedSequenceAllowed() const
{
    // Both sequences bracketed by the access words are mutually exclusive: a new one is refused
    // while the flag is held or while the seed shift procedure reports that it is writing.
    return !guardedSequenceRunning && !(seedShiftProcedure && seedShiftProcedure->isWriting());
}

// Emission, trigger and shutter.

void TalvexVU50Ext::changeEmission(bool on)
{
    // 0 turns emission off; when on, the value is 3 plus the number of booster entries in
    // moduleMap, so two boosters give 5.
    quint8 value = 0;
    if (on) {
        int boosters = 0;
        for (const quint16 type : qAsConst(moduleMap)) {
            if (type == BoosterModule)
                ++boosters;
        }
        value = quint8(3 + boosters);
    }
    queueU8(regEmission, value);
}

void TalvexVU50Ext::emissionChanged(bool on)
{
    // The state asked for; a panel that has not seen the latest read must not get the opposite.
    changeEmission(on);
}

void TalvexVU50Ext::softwareTriggerClicked()
{
    queueU8(ppSoftwareTrigger, 1);
}

void TalvexVU50Ext::slotSetShutterOpen(bool open)
{
    // This is the only setter with its own null check; the others rely on queueWrite returning
    // false for a null register.
    if (regSafetyShutter)
        queueU8(regSafetyShutter, open ? 1 : 0);
}

// Interlock, status and service.

void TalvexVU50Ext::interlockResetClicked()
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::interlockResetClicked";
    queueU8(regInterlock, 1);
}

void TalvexVU50Ext::slotClearErrorCode()
{
    queueU8(regErrorCode, 0);
}

void TalvexVU50Ext::resetStatusClicked()
{
    // The booster's level reduction is cleared only when a booster is attached and in safe mode;
    // the error code is cleared in every case.
    if (boosterDevice && boosterSafeMode)
        queueU8(boosterMaxLevelReduction, 0);
    slotClearErrorCode();
}

void TalvexVU50Ext::slotServiceLock()
{
    // Locking writes nothing; it only requests a fresh read of the service counter register.
    requestRead(regServiceCounter);
}

void TalvexVU50Ext::slotServiceUnlock()
{
    if (!guardedSequenceAllowed()) {
        qCDebug(lcTalvexVU50) << "TalvexVU50Ext::slotServiceUnlock refused: another guarded sequence is writing";
        return;
    }
    // The flag stays set until this function returns, so it covers the whole guardedWrite call.
    GuardedSequence running(guardedSequenceRunning);
    // The raised priority is not lowered again anywhere in this function.
    if (regServiceCounter)
        regServiceCounter->setPriorityLevel(PriorityHigh);
    const quint8 own = busAddress();
    QByteArray counter;
    // The counter written is one above serviceCounterBase, for example 41 gives 42, as a 32-bit
    // value at offset 0.
    KVHandler::SetInt32(counter, serviceCounterBase + 1, 0);
    // guardedWrite brackets the lambda with the guard and relock codes; the lambda's status comes
    // from the blocking write to register 0xEC, and result.granted is false when the module
    // refuses access.
    const AccessWords::Result result = AccessWords::guardedWrite(
        extKVHandler, extKVController, own, VU50AccessCodes::guard, VU50AccessCodes::relock,
        [&] { return blockingWrite(own, 0xEC, counter); });
    if (!result.granted)
        qCDebug(lcTalvexVU50) << "TalvexVU50Ext::slotServiceUnlock refused: the module did not grant access";
}

// Pulse picker and burst.

void TalvexVU50Ext::controlModeChanged(int index)
{
    // The cached mode is updated even when the register is missing and the queued write is
    // skipped.
    controlMode = quint8(index);
    queueU8(ppControlMode, quint8(index));
}

void TalvexVU50Ext::triggerModeChanged(int index)
{
    triggerMode = quint8(index);
    queueU8(ppTriggerMode, quint8(index));
    // Two writes are queued: the trigger mode itself, and the external trigger flag, which is 1
    // only for mode index 2 and 0 for every other index.
    queueU8(ppExternalTrigger, index == 2 ? 1 : 0);
}

void TalvexVU50Ext::burstModeChanged(int index)
{
    burstMode = quint8(index);
    queueU8(regBurstMode, quint8(index));
}

void TalvexVU50Ext::gateStateChanged(int index)
{
    gateState = quint8(index);
    queueU8(ppGateState, quint8(index));
}

void TalvexVU50Ext::pulsesPerTriggerChanged(double value)
{
    // The value is truncated toward zero before narrowing to 16 bits, so 12.9 pulses are sent as
    // 12.
    queueU16(ppTriggerPulses, quint16(qint64(value)));
}

void TalvexVU50Ext::subPulsesPerBurstChanged(double value)
{
    queueU16(regPulsesPerBurst, quint16(qint64(value)));
}

void TalvexVU50Ext::outPwrPercentChanged(double value)
{
    // Percent is sent in tenths and rounded: 45.37 becomes qRound(453.7), which is 454.
    queueU16(ppOutPwrSetPercent, quint16(qRound(10 * value)));
}

void TalvexVU50Ext::powerPercentChanged(double value)
{
    queueU16(regPowerSetPercent, quint16(qRound(10 * value)));
}

void TalvexVU50Ext::repRateChanged(double value)
{
    // Scaled by 1000 and truncated: 40.0005 gives 40000.5, which is sent as 40000.
    const quint32 hz = quint32(qint64(1000 * value));
    qCDebug(lcTalvexVU50) << "repRateChanged" << hz;
    queueU32(regRepRate, hz);
}

// Delays.

void TalvexVU50Ext::nimDelay1Changed(double value)
{
    const unsigned code = nimDelayCodeFor(value);
    qCDebug(lcTalvexVU50) << "Setting NIM1" << code;
    queueU16(regNimDelay1, quint16(code));
}

void TalvexVU50Ext::nimDelay2Changed(double value)
{
    const unsigned code = nimDelayCodeFor(value);
    // The word is cached because regNimDelay2 also carries the sync delay; syncDelayChanged merges
    // its part into this same word.
    delay2SyncWord = quint16(code);
    qCDebug(lcTalvexVU50) << "Nim delay:" << value << "=>" << code;
    queueU16(regNimDelay2, delay2SyncWord);
}

void TalvexVU50Ext::syncDelayChanged(double value)
{
    // The merge starts from the last cached word, so the sync delay keeps the delay code most
    // recently set by nimDelay2Changed.
    delay2SyncWord = NimSyncWord::withSyncDelay(delay2SyncWord, value);
    queueU16(regNimDelay2, delay2SyncWord);
}

// Pulse stretcher.

KVRegister* TalvexVU50Ext::setPointRegister(Axis axis) const
{
    // The array is indexed directly by the axis value, with no range check.
    return regSetPoint[axis];
}

void TalvexVU50Ext::stretcherValueChanged(Axis axis, double value)
{
    KVRegister* reg = setPointRegister(axis);
    if (!reg)
        return;
    QByteArray bytes;
    KVHandler::SetFloat32(bytes, float(value), 0);
    queueWrite(reg, bytes);
    // The cache is updated only when the register exists, whether or not the queued write was
    // accepted.
    stretcherSetPoint[axis] = float(value);
}

void TalvexVU50Ext::stretcherStep(Axis axis, bool add)
{
    double value = stretcherSetPoint[axis] + (add ? 1 : -1) * double(stretcherDelta[axis]);
    value = qBound(-StretcherLimit, value, StretcherLimit);
    // Stored here as well because stretcherValueChanged returns before updating the cache when the
    // axis has no register.
    stretcherSetPoint[axis] = float(value);
    stretcherValueChanged(axis, value);
    // After the view is told the new value, the apply command is queued, so every step takes
    // effect on the device at once.
    emitSetPoint(axis, value);
    setAllValuesClicked();
}

void TalvexVU50Ext::stretcher_D2_ValueChanged(double value) { stretcherValueChanged(AxisD2, value); }
void TalvexVU50Ext::stretcher_D3_ValueChanged(double value) { stretcherValueChanged(AxisD3, value); }
void TalvexVU50Ext::stretcher_D4_ValueChanged(double value) { stretcherValueChanged(AxisD4, value); }
void TalvexVU50Ext::stretcher_D5_ValueChanged(double value) { stretcherValueChanged(AxisD5, value); }
void TalvexVU50Ext::stretcher_WL_ValueChanged(double value) { stretcherValueChanged(AxisWL, value); }
void TalvexVU50Ext::stretcher_D2_DeltaChanged(double value) { stretcherDelta[AxisD2] = float(value); }
void TalvexVU50Ext::stretcher_D3_DeltaChanged(double value) { stretcherDelta[AxisD3] = float(value); }
void TalvexVU50Ext::stretcher_D4_DeltaChanged(double value) { stretcherDelta[AxisD4] = float(value); }
void TalvexVU50Ext::stretcher_D5_DeltaChanged(double value) { stretcherDelta[AxisD5] = float(value); }
void TalvexVU50Ext::stretcher_WL_DeltaChanged(double value) { stretcherDelta[AxisWL] = float(value); }
void TalvexVU50Ext::stretcher_D2_AddClicked() { stretcherStep(AxisD2, true); }
void TalvexVU50Ext::stretcher_D3_AddClicked() { stretcherStep(AxisD3, true); }
void TalvexVU50Ext::stretcher_D4_AddClicked() { stretcherStep(AxisD4, true); }
void TalvexVU50Ext::stretcher_D5_AddClicked() { stretcherStep(AxisD5, true); }
void TalvexVU50Ext::stretcher_WL_AddClicked() { stretcherStep(AxisWL, true); }
void TalvexVU50Ext::stretcher_D2_SubClicked() { stretcherStep(AxisD2, false); }
void TalvexVU50Ext::stretcher_D3_SubClicked() { stretcherStep(AxisD3, false); }
void TalvexVU50Ext::stretcher_D4_SubClicked() { stretcherStep(AxisD4, false); }
void TalvexVU50Ext::stretcher_D5_SubClicked() { stretcherStep(AxisD5, false); }
void TalvexVU50Ext::stretcher_WL_SubClicked() { stretcherStep(AxisWL, false); }

void TalvexVU50Ext::setAllValuesClicked()
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::setAllValuesClicked";
    queueU8(regApplySetPoints, 1);
}

void TalvexVU50Ext::pulseStretcherResetClicked()
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::pulseStretcherResetClicked()";
    queueU8(regStretcherReset, 1);
    // Set points are read back 4.5 s after the reset; with this object as the timer context, no
    // read is made once it has been destroyed.
    QTimer::singleShot(4500, this, &TalvexVU50Ext::delayedTPSRReadSetpoint);
}

void TalvexVU50Ext::pulseStretcherInvalidProfileResetClicked()
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::pulseStretcherInvalidProfileResetClicked";
    // These two resets write 0, unlike the stretcher reset, which writes 1; the set points are
    // read back 250 ms later.
    queueU8(regInvalidProfileReset, 0);
    QTimer::singleShot(250, this, &TalvexVU50Ext::delayedTPSRReadSetpoint);
}

void TalvexVU50Ext::pulseStretcherSetpointUnreachableResetClicked()
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::pulseStretcherSetpointUnreachableResetClicked";
    queueU8(regSetPointUnreachableReset, 0);
    QTimer::singleShot(250, this, &TalvexVU50Ext::delayedTPSRReadSetpoint);
}

void TalvexVU50Ext::pulseStretcherAutoCalibrationButtonClicked()
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::pulseStretcherAutoCalibrationButtonClicked";
    quint8 value = 0;
    // State AutoCalibrationRunning sends 9, states 0 to 7 send 1, and any other state sends 0.
    if (autoCalibrationState == AutoCalibrationRunning)
        value = 9;
    else if (autoCalibrationState >= 0 && autoCalibrationState <= 7)
        value = 1;
    queueU8(regAutoCalibration, value);
}

void TalvexVU50Ext::pulseStretcherPeakHoldButtonClicked()
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::pulseStretcherPeakHoldButtonClicked";
    // Toggles: sends 0 while peak hold runs, and 1 otherwise.
    queueU8(regPeakHold, peakHoldState == PeakHoldRunning ? 0 : 1);
}

void TalvexVU50Ext::delayedTPSRReadSetpoint()
{
    // All five axes are read back, in the same order as the stretcher slots above.
    for (int axis : {AxisD2, AxisD3, AxisD4, AxisD5, AxisWL})
        requestRead(regSetPoint[axis]);
}

// Stored settings sets.

void TalvexVU50Ext::recallFactorySettings(int slotNumber)
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::recallFactory1Clicked";
    QByteArray bytes;
    KVHandler::SetInt8(bytes, quint8(slotNumber), 0);
    // Blocking write of the slot byte to register 0xB8; the status is ignored and the slot is not
    // range checked.
    blockingWrite(busAddress(), 0xB8, bytes);
    QTimer::singleShot(250, this, &TalvexVU50Ext::delayedTPSRReadSetpoint);
}

void TalvexVU50Ext::recallUserSettings(int slotNumber)
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::recallUser1Clicked";
    QByteArray bytes;
    KVHandler::SetInt8(bytes, quint8(slotNumber), 0);
    // Same as the factory recall but to register 0xBA; the log text names slot 1 whatever slot is
    // chosen.
    blockingWrite(busAddress(), 0xBA, bytes);
    QTimer::singleShot(250, this, &TalvexVU50Ext::delayedTPSRReadSetpoint);
}

void TalvexVU50Ext::saveFactorySettings(int slotNumber, QString description)
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::saveFactorySettings";
    // Factory slots are 1 to 3; any other number returns without writing.
    if (slotNumber < 1 || slotNumber > 3)
        return;
    // Factory sets belong to service mode.
    if (!serviceUnlocked) {
        qCDebug(lcTalvexVU50) << "TalvexVU50Ext::saveFactorySettings refused: not in service mode";
        return;
    }
    if (!guardedSequenceAllowed()) {
        qCDebug(lcTalvexVU50) << "TalvexVU50Ext::saveFactorySettings refused: another guarded sequence is writing";
        return;
    }
    GuardedSequence running(guardedSequenceRunning);
    const quint8 own = busAddress();
    QByteArray slot;
    KVHandler::SetInt8(slot, quint8(slotNumber), 0);
    // Factory descriptors occupy indices 0 to 2, and user descriptors follow from index 3.
    KVRegister* descriptor = regDescriptor[slotNumber - 1];
    const AccessWords::Result result = AccessWords::guardedWrite(
        extKVHandler, extKVController, own, VU50AccessCodes::guard, VU50AccessCodes::relock, [&] {
            // The slot write goes first and its status is the sequence result; the description
            // write's status is ignored, and characters outside Latin-1 become '?' in toLatin1.
            const int status = blockingWrite(own, 0xB7, slot);
            if (descriptor && descriptor->isLive())
                blockingWrite(own, descriptor->registerId(), description.toLatin1());
            return status;
        });
    if (!result.granted)
        qCDebug(lcTalvexVU50) << "TalvexVU50Ext::saveFactorySettings refused: the module did not grant access";
}

void TalvexVU50Ext::saveUserSettings(int slotNumber, QString description)
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::saveUserSettings";
    // User slots are 1 to 6, mapping to descriptor indices 3 to 8, so slot 1 uses index 3 and slot
    // 6 uses index 8.
    if (slotNumber < 1 || slotNumber > 6)
        return;
    // Unlike the factory save, this needs no service mode and no access words; both writes only go
    // to the queue.
    queueU8(regSaveUser, quint8(slotNumber));
    KVRegister* descriptor = regDescriptor[3 + slotNumber - 1];
    if (descriptor && descriptor->isLive())
        queueWrite(descriptor, description.toLatin1());
}

void TalvexVU50Ext::saveStartupClicked()
{
    qCDebug(lcTalvexVU50) << "TalvexVU50Ext::saveStartupClicked";
    queueU8(regSaveStartup, 1);
}

// Device settings.

void TalvexVU50Ext::watchdogChanged(int index)
{
    // Index 1 enables the watchdog with 5, and any other index writes 0; watchdogTimeoutChanged
    // writes its raw value to the same register.
    queueU8(regWatchdog, index == 1 ? 5 : 0);
}

void TalvexVU50Ext::watchdogTimeoutChanged(int value)
{
    // The int is narrowed to 8 bits, so values above 255 wrap.
    queueU8(regWatchdog, quint8(value));
}

void TalvexVU50Ext::userAreaChanged(QString text)
{
    QByteArray bytes;
    KVHandler::SetLocal8BitString(bytes, text, false, 0, -1);
    queueWrite(regUserText, bytes);
    // The module is renamed after the text in every case, even when regUserText is missing.
    nameModule(text);
}

void TalvexVU50Ext::clockButtonClicked()
{
    const QDateTime now = TalvexRegisterCodec::clockNow();
    qCDebug(lcTalvexVU50) << "New clock:" << now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    queueWrite(regClock, TalvexRegisterCodec::clockBytes(now));
}

// Ethernet settings (written over a serial port only, by the block).

void TalvexVU50Ext::ethernetSystemIPAssignmentChanged(TalvexVU50View::DHCPState state)
{
    // True means a static address: every state except DHCP.
    ethernetBlock->writeIpAssignment(state != TalvexVU50View::DHCP);
}

void TalvexVU50Ext::ethernetSystemHostnameChanged(QString hostname)
{
    ethernetBlock->writeHostname(hostname);
}

void TalvexVU50Ext::ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    ethernetBlock->writeSystemIp(val1, val2, val3, val4);
}

void TalvexVU50Ext::ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    ethernetBlock->writeSubnetIp(val1, val2, val3, val4);
}

void TalvexVU50Ext::ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4)
{
    ethernetBlock->writeGatewayIp(val1, val2, val3, val4);
}

void TalvexVU50Ext::ethernetSystemPortChanged(ushort value)
{
    ethernetBlock->writeSystemPort(value);
}

// Seed spot shift.

bool TalvexVU50Ext::slotStartSeedShiftSESAMSpot()
{
    // Only one procedure exists at a time; the pointer is cleared only when a finished state
    // arrives in the slot below, so until then each new start is refused.
    if (seedShiftProcedure || !seedDevice || guardedSequenceRunning)
        return false;
    seedShiftProcedure = new SeedShiftSESAMSpot(extKVController, extKVHandler, m_device, seedDevice);
    connect(seedShiftProcedure, &SeedShiftSESAMSpot::signalStateChanged, this,
            &TalvexVU50Ext::slotSeedShiiftSESAMSpotStateChange);
    // The caller gets start()'s result, and the procedure stays alive whether or not it started.
    return seedShiftProcedure->start();
}

void TalvexVU50Ext::slotSeedShiiftSESAMSpotStateChange(SeedShiftSESAMSpot::State state)
{
    if (seedShiftProcedure && SeedShiftSESAMSpot::isFinished(state)) {
        // deleteLater is used because this slot runs from the procedure's own signal, and deleting
        // the sender during its own emission is not allowed in Qt.
        seedShiftProcedure->deleteLater();
        seedShiftProcedure = nullptr;
    }
    // Every state is forwarded, the finished one included.
    emit signalSeedShiiftSESAMSpotStateChange(state);
}
