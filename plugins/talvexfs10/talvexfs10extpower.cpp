// The FS-10's power and repetition rates: amplifier rate on the main board, output rate on the
// timing board, and the output range that follows both.
#include "talvexfs10ext.h"

#include "kvhandler.h"
#include "kvregister.h"
#include "paramsetreader.h"
#include "talvexextkit.h"
#include "talvexfs10scaling.h"

#include <QDebug>

using namespace TalvexExtKit;

namespace {

// Builds a four-byte payload by writing value at offset 0 with KVHandler::SetInt32, the 32-bit
// counterpart of u16Bytes used below.
QByteArray u32Bytes(quint32 value)
{
    QByteArray bytes;
    KVHandler::SetInt32(bytes, value, 0);
    return bytes;
}

// Queues value x scale for an unsigned register of the width; a value that does not fit is
// refused.
bool writeUnsigned(KVRegister* reg, double value, double scale, int bytes)
{
    // Any width other than 4 gets the 16-bit limit and, further down, a 16-bit payload, so only 2
    // and 4 are meaningful. The accepted raw range always starts at 0.
    const qint64 max = bytes == 4 ? 0xFFFFFFFFLL : 0xFFFF;
    qint64 raw = 0;
    // For example, 12.5 % with scale 10 gives raw 125, well inside 0..0xFFFF. A negative value or
    // 7000 % (raw 70000) fails here, and nothing is queued.
    if (!TalvexFS10Scaling::toRegister(value, scale, 0, max, &raw)) {
        qDebug() << "TalvexFS10Ext: value" << value << "does not fit register"
                 << (reg ? reg->registerId() : 0) << "- not written";
        return false;
    }
    // Only queues the write. Callers that need fresh readings afterwards call prrDependentUpdate
    // themselves.
    queueWrite(reg, bytes == 4 ? u32Bytes(quint32(raw)) : u16Bytes(quint16(raw)));
    return true;
}

} // namespace

// Bounds arrive in kHz and become MHz. The steps are the integer divisions max/n, for n = 1 up to
// MaxPrrSteps, kept while not below min. Prepending leaves them ascending: 40000 and 10000 kHz
// give 40, 20, 13.33 and 10 MHz, and n = 5 (8 MHz) stops the loop. Inverted bounds give an empty
// list.
QList<double> TalvexFS10Ext::prrSteps(quint16 upperKHz, quint16 lowerKHz)
{
    QList<double> steps;
    const double max = upperKHz / 1000.0;
    const double min = lowerKHz / 1000.0;
    if (max < min)
        return steps;
    for (int n = 1; n <= MaxPrrSteps && max / n >= min; ++n)
        steps.prepend(max / n);
    return steps;
}

// Compares in kHz: the amplifier set rate is stored in kHz, and the timing board's high limit in
// Hz is truncated to kHz. A burst count of zero always means no divider.
bool TalvexFS10Ext::isOutPrrDividerActive() const
{
    return m_aom2BurstPulseCount != 0 && m_aom1PrrSet <= m_aom2PrrHighLimit / 1000;
}

void TalvexFS10Ext::emitHarmonicSetpoint()
{
    // Tenths of a percent times milliwatts, divided by 1e6, gives watts: 500 (50.0 %) × 2000 mW (2
    // W) / 1e6 = 1.0 W. It is called after either factor is read, so it always uses the latest
    // pair.
    emit sigHarmonicSetpointLaserPowerRead(m_outPowerSetPercent * double(m_ampPowerSet) / 1000000.0);
}

// ---- Reads ------------------------------------------------------------------------------------

void TalvexFS10Ext::onRegOutPowerSetPercentRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool)
{
    // A read that usable rejects leaves the cached percent unchanged and emits nothing.
    if (!usable(status, readData))
        return;
    // The register counts tenths of a percent, hence the division by 10.
    m_outPowerSetPercent = KVHandler::GetInt16(readData, 0);
    emit sigNewOutPowerSet_Percent(m_outPowerSetPercent / 10.0);
    emitHarmonicSetpoint();
}

void TalvexFS10Ext::onRegOutPowerReadWRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                           quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_outPowerMeas = KVHandler::GetInt16(readData, 0);
    emit sigNewOutPowerMeas_W(m_outPowerMeas / 1000.0);
    // Sends the measured power together with the amplifier maximum from the most recent range
    // read, both in W.
    emit sigHarmonicMeasuredLaserPower(m_outPowerMeas / 1000.0, m_ampPowerMax / 1000.0);
}

void TalvexFS10Ext::onRegAmpPowerSetRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                         quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Amplifier power is held in mW; the harmonic setpoint is recomputed with the cached percent.
    m_ampPowerSet = KVHandler::GetInt16(readData, 0);
    emit sigNewAmpPowerSet_W(m_ampPowerSet / 1000.0);
    emitHarmonicSetpoint();
}

void TalvexFS10Ext::onRegAmpPowerMeasRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                          quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_ampPowerMeas = KVHandler::GetInt16(readData, 0);
    emit sigNewAmpPowerMeas_W(m_ampPowerMeas / 1000.0);
}

void TalvexFS10Ext::onRegAmpPowerParamsetRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                              QByteArray readData, quint32, bool)
{
    tParamset set;
    if (!usable(status, readData) || !ParamsetReader::decode(readData, &set, ParamsetReader::ShortReadsZero))
        return;
    // In the amplifier paramset, value3 is the maximum and value4 the minimum, both in mW.
    m_ampPowerMax = set.value3;
    m_ampPowerMin = set.value4;
    emit sigNewAmpPowerRange_W(m_ampPowerMin / 1000.0, m_ampPowerMax / 1000.0);
    emit sigHarmonicSetpointLaserPowerRange(m_ampPowerMin / 1000.0, m_ampPowerMax / 1000.0, 2, QStringLiteral("W"));
}

void TalvexFS10Ext::onRegAom1PrrParamsetRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    tParamset set;
    if (!usable(status, readData) || !ParamsetReader::decode(readData, &set, ParamsetReader::ShortReadsZero))
        return;
    // value3 and value4 are the upper and lower amplifier rate in kHz, as prrSteps expects.
    emit sigNewAom1PrrSteps_MHz(prrSteps(set.value3, set.value4));
}

void TalvexFS10Ext::onRegAom1PrrSet(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                    quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Stored in kHz. Both the output range and the divider test depend on it, so the dependent
    // refresh runs, but only once extReady is set.
    m_aom1PrrSet = KVHandler::GetInt16(readData, 0);
    emit sigNewAom1PrrSet_MHz(m_aom1PrrSet / 1000.0);
    if (extReady)
        prrDependentUpdate();
}

void TalvexFS10Ext::onRegAom1PrrRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                     quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_aom1PrrRead = KVHandler::GetInt16(readData, 0);
    emit sigNewAom1PrrRead_MHz(m_aom1PrrRead / 1000.0);
    // Reads the output rate right after the amplifier rate, so its fallback branch shows this
    // fresh value.
    readIfPresent(m_regAom2PrrRead);
}

void TalvexFS10Ext::onRegExtAnalogModulation(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Any nonzero byte counts as external modulation on.
    m_extModulation = KVHandler::GetInt8(readData, 0) != 0;
    emit sigNewExternalModulation(m_extModulation);
}

void TalvexFS10Ext::onRegTimBoardAom2PrrRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                             QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_aom2PrrRead = KVHandler::GetInt32(readData, 0);
    // With the divider active, the timing board's own rate in Hz is shown as kHz. Otherwise the
    // amplifier read rate, already in kHz, is shown unscaled.
    if (isOutPrrDividerActive())
        emit sigTimBoardAom2PrrRead_kHz(m_aom2PrrRead / 1000.0);
    else
        emit sigTimBoardAom2PrrRead_kHz(m_aom1PrrRead);
}

void TalvexFS10Ext::onRegTimBoardAom2PrrSet(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_aom2PrrSet = KVHandler::GetInt32(readData, 0);
    emit sigTimBoardAom2PrrSet_kHz(m_aom2PrrSet / 1000.0);
}

void TalvexFS10Ext::onRegTimBoardAom2PrrHighLimitRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                      QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Held in Hz. The threshold is emitted in whole kHz through integer division.
    m_aom2PrrHighLimit = KVHandler::GetInt32(readData, 0);
    slotUpdatePrr2Range();
    emit sigTimBoardPrr2Threshold_kHz(m_aom2PrrHighLimit / 1000);
}

void TalvexFS10Ext::onRegTimBoardAom2PrrLowLimitRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                     QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_aom2PrrLowLimit = KVHandler::GetInt32(readData, 0);
    slotUpdatePrr2Range();
}

void TalvexFS10Ext::onRegTimBoardAom2BurstPulseCountRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                         QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // A count of zero is reported as bursts, and the pulse picker, disabled.
    m_aom2BurstPulseCount = KVHandler::GetInt16(readData, 0);
    emit sigNewAom2BurstPulseCount(m_aom2BurstPulseCount);
    emit sigNewAom2BurstPulseEnable(m_aom2BurstPulseCount != 0);
    if (extReady)
        prrDependentUpdate();
}

// ---- Range and refresh ------------------------------------------------------------------------

void TalvexFS10Ext::slotUpdatePrr2Range()
{
    // The top of the range is the lesser of the amplifier set rate and the high limit (in kHz),
    // divided by the burst count plus one. For example, 1000 kHz against 2 000 000 Hz (2000 kHz)
    // gives 1000, and a count of 1 gives 500 kHz. The low limit is truncated from Hz to kHz.
    const quint32 highKHz = m_aom2PrrHighLimit / 1000;
    const double top = qMin<quint32>(m_aom1PrrSet, highKHz);
    emit sigTimBoardAom2PrrRangeUpdate_kHz(m_aom2PrrLowLimit / 1000, top / (m_aom2BurstPulseCount + 1));
}

void TalvexFS10Ext::slotPrrDependentUpdate()
{
    if (extReady)
        prrDependentUpdate();
}

void TalvexFS10Ext::slotUpdateSeedClockStable(bool isStable)
{
    emit sigSeedClockStable(isStable);
    if (extReady)
        prrDependentUpdate();
}

void TalvexFS10Ext::prrDependentUpdate()
{
    // Both rate reads are requested before the range is rebuilt from the cached values, and the
    // set-point registers are re-read last.
    readIfPresent(m_regAom1PrrRead);
    readIfPresent(m_regAom2PrrRead);
    slotUpdatePrr2Range();
    for (KVRegister* reg : m_regSetPoint)
        readIfPresent(reg);
}

// ---- Requests ---------------------------------------------------------------------------------

void TalvexFS10Ext::slotOutPowerSetChanged_Percent(double value)
{
    // Tenths of a percent in 16 bits, so the range check accepts 0 to 6553.5 %.
    writeUnsigned(m_regOutPowerSet, value, 10, 2);
}

void TalvexFS10Ext::slotAmpPowerSetChanged_W(double value)
{
    // W to mW in 16 bits, so at most 65.535 W.
    writeUnsigned(m_regAmpPowerSet, value, 1000, 2);
}

void TalvexFS10Ext::slotSetExtModulation(bool isExtModulation)
{
    queueWrite(m_regExtModulation, u8Bytes(isExtModulation ? 1 : 0));
}

void TalvexFS10Ext::slotAmpPrrSetChanged_MHz(double value)
{
    // MHz to kHz. The refresh follows only when the write was actually queued and extReady is set.
    if (writeUnsigned(m_regAom1PrrSet, value, 1000, 2) && extReady)
        prrDependentUpdate();
}

void TalvexFS10Ext::slotOutPrrSetChanged_kHz(double value)
{
    // kHz to Hz, in 32 bits because output rates in Hz exceed 16 bits.
    if (writeUnsigned(m_regAom2PrrSet, value, 1000, 4) && extReady)
        prrDependentUpdate();
}

void TalvexFS10Ext::slotOutputPulsePickerEnable(bool isEnable)
{
    // Enabling maps to a burst count of 1 and disabling to 0. Any other cached count, a larger one
    // included, is overwritten with 1 on enable, and no write is queued when the cache already
    // matches.
    const quint16 wanted = isEnable ? 1 : 0;
    if (m_aom2BurstPulseCount != wanted)
        queueWrite(m_regAom2BurstPulseCount, u16Bytes(wanted));
    if (extReady)
        prrDependentUpdate();
}
