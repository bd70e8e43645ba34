// Requests of the RI-20 Alpha view and trigger panel: each is one queued write, read back by
// the bus engine into the register's handler. A value that does not fit its register is not
// written.
#include "talvexfs20alphaext.h"

#include "ethernetblock.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "nimsyncword.h"
#include "stretchersetpoints.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <cmath>

using namespace TalvexExtKit;

namespace {

// Entry value counted in m_moduleMap by emissionChanged; each match raises the emission-on code by
// one.
constexpr quint16 BoosterModule = 0x6A;
// Delay given to m_stretcher->command for profile recalls and the two error resets; saves pass
// none.
constexpr int ProfileReadBackMs = 250;
// Delay used only by the pulse stretcher reset.
constexpr int StretcherResetReadBackMs = 4500;

QByteArray u32Bytes(quint32 value)
{
    QByteArray bytes;
    KVHandler::SetInt32(bytes, value, 0);
    return bytes;
}

// A count or rate truncated toward zero, when it fits 0..max.
bool truncated(double value, double max, quint32* out)
{
    // NaN is tested on its own because it fails every comparison, and infinity fails the bound.
    // The bound applies to the truncated value: with max 65535, 65535.9 passes as 65535 and
    // 65536.0 is refused. Any negative, even -0.5, is refused, and *out is then left untouched.
    if (std::isnan(value) || value < 0 || std::trunc(value) > max)
        return false;
    *out = quint32(std::trunc(value));
    return true;
}

// A percentage in tenths fits a 16-bit register.
bool fitsTenths(double percent)
{
    // Accepts 0 up to 6553.5 percent, whose tenths are 65535; negatives are refused, and NaN fails
    // the first comparison. The read handler divides the register by 10, so 45.5 percent shows
    // again as 45.5.
    return percent >= 0 && percent * 10.0 < 65535.5;
}

} // namespace

// ---- Emission, trigger and burst --------------------------------------------------------------

void TalvexFS20AlphaExt::emissionChanged(bool on)
{
    if (!on) {
        queueWrite(m_regEmission, u8Bytes(0));
        return;
    }
    // On is 3 plus one per booster of the module list; without the list nothing is known.
    if (m_moduleMap.isEmpty())
        return;
    // Example: a module list holding the booster code twice gives 3 + 2 = 5, and with no booster
    // it still writes 3. The read handler treats any nonzero value as on.
    const int boosters = int(std::count(m_moduleMap.cbegin(), m_moduleMap.cend(), BoosterModule));
    queueWrite(m_regEmission, u8Bytes(quint8(3 + boosters)));
}

void TalvexFS20AlphaExt::softwareTriggerClicked()
{
    // Queues one write of 1 per click; onRegPulsePickerSoftwareTriggerRead enables the button
    // again when the register reads 0.
    queueWrite(m_regPpSoftwareTrigger, u8Bytes(1));
}

void TalvexFS20AlphaExt::controlModeChanged(int mode)
{
    // Out-of-range modes are dropped before the cache changes, so m_controlMode only holds a value
    // that was sent; emitSoftwareTriggerVisible tests that cache.
    if (!TalvexRegisterCodec::fitsU8(mode))
        return;
    m_controlMode = quint8(mode);
    queueWrite(m_regPpControlMode, u8Bytes(m_controlMode));
}

void TalvexFS20AlphaExt::triggerModeChanged(int mode)
{
    if (!TalvexRegisterCodec::fitsU8(mode))
        return;
    m_triggerMode = quint8(mode);
    queueWrite(m_regPpTriggerMode, u8Bytes(m_triggerMode));
    // Two writes go out in this order: the mode, then the external-trigger flag, which is 1 only
    // for mode 2 (the view's Trigger Input port). Example: mode 1 writes 1, then 0.
    queueWrite(m_regPpExternalTrigger, u8Bytes(mode == 2 ? 1 : 0));
}

void TalvexFS20AlphaExt::burstModeChanged(int mode)
{
    if (!TalvexRegisterCodec::fitsU8(mode))
        return;
    m_burstMode = quint8(mode);
    queueWrite(m_regBurstMode, u8Bytes(m_burstMode));
}

void TalvexFS20AlphaExt::gateStateChanged(int state)
{
    if (!TalvexRegisterCodec::fitsU8(state))
        return;
    m_gateState = quint8(state);
    queueWrite(m_regPpGateState, u8Bytes(m_gateState));
}

void TalvexFS20AlphaExt::powerPercentChanged(double percent)
{
    if (fitsTenths(percent))
        queueWrite(m_regPowerSetPercent, u16Bytes(TalvexRegisterCodec::tenths(percent)));
}

void TalvexFS20AlphaExt::outPwrPercentChanged(double percent)
{
    if (fitsTenths(percent))
        queueWrite(m_regPpOutPwrSetPercent, u16Bytes(TalvexRegisterCodec::tenths(percent)));
}

void TalvexFS20AlphaExt::repRateChanged(double kHz)
{
    quint32 hertz = 0;
    // The view sends kHz and the register holds whole hertz: 12.5 kHz writes 12500, and 0.0055 kHz
    // truncates to 5. The read handler divides by 1000 again.
    if (truncated(kHz * 1000.0, 4294967295.0, &hertz))
        queueWrite(m_regRepRate, u32Bytes(hertz));
}

void TalvexFS20AlphaExt::pulsesPerTriggerChanged(double count)
{
    quint32 n = 0;
    // Fractions are truncated, so 100.9 writes 100; the 65535 bound matches the 16-bit write and
    // lies above the view slider's 16383.
    if (truncated(count, 65535, &n))
        queueWrite(m_regPpTriggerPulses, u16Bytes(quint16(n)));
}

void TalvexFS20AlphaExt::subPulsesPerBurstChanged(double count)
{
    quint32 n = 0;
    if (truncated(count, 65535, &n))
        queueWrite(m_regPulsesPerBurst, u16Bytes(quint16(n)));
}

// ---- Delays -----------------------------------------------------------------------------------

void TalvexFS20AlphaExt::nimDelay1Changed(double ps)
{
    const quint16 code = NimSyncWord::nimCode(ps);
    qDebug() << "Setting NIM1" << code;
    queueWrite(m_regNimDelay1, u16Bytes(code));
}

void TalvexFS20AlphaExt::nimDelay2Changed(double ps)
{
    // The cache is replaced outright by the new code, and syncDelayChanged later folds the sync
    // delay into this same word.
    m_nim2Word = NimSyncWord::nimCode(ps);
    queueWrite(m_regNimDelay2, u16Bytes(m_nim2Word));
}

void TalvexFS20AlphaExt::syncDelayChanged(double ps)
{
    // Sync delay shares the NIM2 word, from which onRegNimDelay2Read decodes both delays. The
    // change is therefore merged through withSyncDelay into the cached word, which comes from the
    // last NIM2 read or NIM2 change.
    m_nim2Word = NimSyncWord::withSyncDelay(m_nim2Word, ps);
    queueWrite(m_regNimDelay2, u16Bytes(m_nim2Word));
}

// ---- Interlock, user text, booster safe mode, watchdog and clock -------------------------------

void TalvexFS20AlphaExt::interlockResetClicked()
{
    queueWrite(m_regInterlock, u8Bytes(1));
}

void TalvexFS20AlphaExt::userAreaChanged(QString text)
{
    QByteArray bytes;
    KVHandler::SetLocal8BitString(bytes, text, false, 0, -1);
    // Writes the text as local 8-bit bytes, then names the module right away with the typed text;
    // the user-text read names it again.
    queueWrite(m_regUserText, bytes);
    nameModule(text);
}

void TalvexFS20AlphaExt::safeModeResetClicked()
{
    // Writing 0 clears the level reduction; onBoosterRegMaxLevelReductionRead hides the reset
    // button once the register reads 0.
    queueWrite(m_regBoosterMaxLevelReduction, u8Bytes(0));
}

void TalvexFS20AlphaExt::watchdogChanged(int on)
{
    // On and timeout share one register. Switching on writes a fixed 5, and any value other than 1
    // writes 0. The read handler reports nonzero as on, with that value as the timeout.
    queueWrite(m_regWatchdog, u8Bytes(on == 1 ? 5 : 0));
}

void TalvexFS20AlphaExt::watchdogTimeoutChanged(int seconds)
{
    // Seconds outside 0..255 are dropped; writing 0 here also reads back as watchdog off.
    if (TalvexRegisterCodec::fitsU8(seconds))
        queueWrite(m_regWatchdog, u8Bytes(quint8(seconds)));
}

void TalvexFS20AlphaExt::clockButtonClicked()
{
    queueWrite(m_regClock, TalvexRegisterCodec::clockBytes(TalvexRegisterCodec::clockNow()));
}

// ---- Ethernet settings: the block writes only over a serial port -----------------------------

void TalvexFS20AlphaExt::ethernetSystemIPAssignmentChanged(TalvexFS20AlphaView::DHCPState state)
{
    m_ethernetBlock->writeIpAssignment(state == TalvexFS20AlphaView::Static);
}

void TalvexFS20AlphaExt::ethernetSystemHostnameChanged(QString name) { m_ethernetBlock->writeHostname(name); }
void TalvexFS20AlphaExt::ethernetSystemPortChanged(ushort port) { m_ethernetBlock->writeSystemPort(port); }

void TalvexFS20AlphaExt::ethernetSystemIpChanged(uchar a, uchar b, uchar c, uchar d)
{
    m_ethernetBlock->writeSystemIp(a, b, c, d);
}

void TalvexFS20AlphaExt::ethernetSubnetIpChanged(uchar a, uchar b, uchar c, uchar d)
{
    m_ethernetBlock->writeSubnetIp(a, b, c, d);
}

void TalvexFS20AlphaExt::ethernetGatewayIpChanged(uchar a, uchar b, uchar c, uchar d)
{
    m_ethernetBlock->writeGatewayIp(a, b, c, d);
}

// ---- Pulse stretcher --------------------------------------------------------------------------

void TalvexFS20AlphaExt::stretcher_D2_ValueChanged(double value) { m_stretcher->setValue(StretcherSetPoints::D2, value); }
// Each axis slot forwards to m_stretcher with its axis: value and step changes as given, Add as
// stepBy +1 and Sub as stepBy -1.
void TalvexFS20AlphaExt::stretcher_D3_ValueChanged(double value) { m_stretcher->setValue(StretcherSetPoints::D3, value); }
void TalvexFS20AlphaExt::stretcher_D4_ValueChanged(double value) { m_stretcher->setValue(StretcherSetPoints::D4, value); }
void TalvexFS20AlphaExt::stretcher_WL_ValueChanged(double value) { m_stretcher->setValue(StretcherSetPoints::WL, value); }
void TalvexFS20AlphaExt::stretcher_D2_DeltaChanged(double step) { m_stretcher->setStep(StretcherSetPoints::D2, step); }
void TalvexFS20AlphaExt::stretcher_D3_DeltaChanged(double step) { m_stretcher->setStep(StretcherSetPoints::D3, step); }
void TalvexFS20AlphaExt::stretcher_D4_DeltaChanged(double step) { m_stretcher->setStep(StretcherSetPoints::D4, step); }
void TalvexFS20AlphaExt::stretcher_WL_DeltaChanged(double step) { m_stretcher->setStep(StretcherSetPoints::WL, step); }
void TalvexFS20AlphaExt::stretcher_D2_AddClicked() { m_stretcher->stepBy(StretcherSetPoints::D2, 1); }
void TalvexFS20AlphaExt::stretcher_D3_AddClicked() { m_stretcher->stepBy(StretcherSetPoints::D3, 1); }
void TalvexFS20AlphaExt::stretcher_D4_AddClicked() { m_stretcher->stepBy(StretcherSetPoints::D4, 1); }
void TalvexFS20AlphaExt::stretcher_WL_AddClicked() { m_stretcher->stepBy(StretcherSetPoints::WL, 1); }
void TalvexFS20AlphaExt::stretcher_D2_SubClicked() { m_stretcher->stepBy(StretcherSetPoints::D2, -1); }
void TalvexFS20AlphaExt::stretcher_D3_SubClicked() { m_stretcher->stepBy(StretcherSetPoints::D3, -1); }
void TalvexFS20AlphaExt::stretcher_D4_SubClicked() { m_stretcher->stepBy(StretcherSetPoints::D4, -1); }
void TalvexFS20AlphaExt::stretcher_WL_SubClicked() { m_stretcher->stepBy(StretcherSetPoints::WL, -1); }

void TalvexFS20AlphaExt::setAllValuesClicked() { m_stretcher->apply(); }
// Recall slots pass the slot number 1 to 3 as the register value and ProfileReadBackMs as the
// delay. The save slots below pass no delay, and save-startup always writes 1.
void TalvexFS20AlphaExt::recallFactory1Clicked() { m_stretcher->command(m_regRecallFactory, 1, ProfileReadBackMs); }
void TalvexFS20AlphaExt::recallFactory2Clicked() { m_stretcher->command(m_regRecallFactory, 2, ProfileReadBackMs); }
void TalvexFS20AlphaExt::recallFactory3Clicked() { m_stretcher->command(m_regRecallFactory, 3, ProfileReadBackMs); }
void TalvexFS20AlphaExt::recallUser1Clicked() { m_stretcher->command(m_regRecallUser, 1, ProfileReadBackMs); }
void TalvexFS20AlphaExt::recallUser2Clicked() { m_stretcher->command(m_regRecallUser, 2, ProfileReadBackMs); }
void TalvexFS20AlphaExt::recallUser3Clicked() { m_stretcher->command(m_regRecallUser, 3, ProfileReadBackMs); }
void TalvexFS20AlphaExt::saveUser1Clicked() { m_stretcher->command(m_regSaveUser, 1); }
void TalvexFS20AlphaExt::saveUser2Clicked() { m_stretcher->command(m_regSaveUser, 2); }
void TalvexFS20AlphaExt::saveUser3Clicked() { m_stretcher->command(m_regSaveUser, 3); }
void TalvexFS20AlphaExt::saveStartupClicked() { m_stretcher->command(m_regSaveStartup, 1); }

void TalvexFS20AlphaExt::pulseStretcherResetClicked()
{
    m_stretcher->command(m_regStretcherReset, 1, StretcherResetReadBackMs);
}

void TalvexFS20AlphaExt::pulseStretcherInvalidProfileResetClicked()
{
    // Unlike the other commands, these error resets write 0; their buttons follow status bits 22
    // and 23 in onDeviceStatusBitsChanged.
    m_stretcher->command(m_regInvalidProfileReset, 0, ProfileReadBackMs);
}

void TalvexFS20AlphaExt::pulseStretcherSetpointUnreachableResetClicked()
{
    m_stretcher->command(m_regSetpointUnreachableReset, 0, ProfileReadBackMs);
}

void TalvexFS20AlphaExt::pulseStretcherAutoCalibrationButtonClicked()
{
    qDebug() << "TalvexFS20AlphaExt::pulseStretcherAutoCalibrationButtonClicked";
    // Toggles from the cached state: 0 writes 1, while 1 or any other read-back value, such as 2,
    // writes 0. The cache changes before any read confirms it.
    m_autoCalibrationState = m_autoCalibrationState == 0 ? 1 : 0;
    queueWrite(m_regAutoCalibration, u8Bytes(m_autoCalibrationState));
}

void TalvexFS20AlphaExt::delayedTPSRReadSetpoint()
{
    m_stretcher->readBack();
}
