// The FS-10's pulse stretcher: set points typed, stepped, loaded or restored, the values reached,
// the factory sets, and the stored configurations.
#include "talvexfs10ext.h"

#include "dhsettings.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "paramsetreader.h"
#include "talvexextkit.h"
#include "talvexfs10scaling.h"

#include <QDataStream>
#include <QDebug>

using namespace TalvexExtKit;

namespace {

// Only stepTerm clamps to this bound, at +100 and -100. Typed, loaded and restored values are
// limited only by writeTerm's register range.
constexpr float SetPointLimit = 100.0f;
constexpr quint8 FactorySetA = 0x52; // D2, D3, D4, WL of set A; set B follows at 0x56
// Register ids from here up to FactorySetB + TermCount - 1 fill m_factorySetB. Ids from
// FactorySetA up to just below this value fill m_factorySetA.
constexpr quint8 FactorySetB = 0x56;
// slotTPSR_restoreFactoryConfig picks set B when m_aom1PrrSet is at least this value, so 1000
// picks B and 999 picks A.
constexpr quint16 FactorySetBFromKHz = 1000;
// The key of the serialized configuration list. Loading, saving and merging all pass it through
// settingsKey() to get the full key.
const char kConfigsKey[] = "tpsrConfigs";

} // namespace

// ---- Reads ------------------------------------------------------------------------------------

void TalvexFS10Ext::setPointRead(Term term, RegGetStatusTypes status, const QByteArray& readData, bool requested)
{
    // When usable() rejects the reply, given a minimum of 2, the stored set point stays as it was.
    if (!usable(status, readData, 2))
        return;
    // The register carries tenths, so a value of -125 becomes -12.5.
    m_setPoint[term] = float(s16(readData) / 10.0);
    // Unrequested reads still update m_setPoint, so the next Add or Sub steps from what the device
    // holds even though the view is not told.
    if (requested)
        emitSetPoint(term);
}

void TalvexFS10Ext::emitSetPoint(Term term)
{
    // The switch has no WL case: any term other than D2, D3 and D4 reaches the WL signal through
    // default.
    const double value = m_setPoint[term];
    switch (term) {
    case D2: emit setTPSR_D2_SetPointValue(value); break;
    case D3: emit setTPSR_D3_SetPointValue(value); break;
    case D4: emit setTPSR_D4_SetPointValue(value); break;
    default: emit setTPSR_WL_SetPointValue(value); break;
    }
}

// The four set-point handlers differ only in the term they pass to setPointRead.
void TalvexFS10Ext::onRegTPSR_D2_SetPointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                              QByteArray readData, quint32, bool requested)
{
    setPointRead(D2, status, readData, requested);
}

void TalvexFS10Ext::onRegTPSR_D3_SetPointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                              QByteArray readData, quint32, bool requested)
{
    setPointRead(D3, status, readData, requested);
}

void TalvexFS10Ext::onRegTPSR_D4_SetPointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                              QByteArray readData, quint32, bool requested)
{
    setPointRead(D4, status, readData, requested);
}

void TalvexFS10Ext::onRegTPSR_WL_SetPointRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                              QByteArray readData, quint32, bool requested)
{
    setPointRead(WL, status, readData, requested);
}

void TalvexFS10Ext::onRegTPSR_CurrentValuesRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool)
{
    // One reply holds all the values in term order. Term t sits in the two bytes at offset 2 * t,
    // in tenths like the set points.
    if (!usable(status, readData, 4))
        return;
    for (int t = 0; t < TermCount; ++t)
        m_current[t] = float(s16(readData, 2 * t) / 10.0);
    emit setTPSR_D2_CurrentValue(m_current[D2]);
    emit setTPSR_D3_CurrentValue(m_current[D3]);
    emit setTPSR_D4_CurrentValue(m_current[D4]);
    emit setTPSR_WL_CurrentValue(m_current[WL]);
}

// Fills the factory sets that slotTPSR_restoreFactoryConfig later applies. The register id picks
// both the set and the term, so the reply from 0x57 lands in m_factorySetB[1].
void TalvexFS10Ext::onRegTPSR_ParamSet_Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool)
{
    tParamset set;
    // Nothing is stored when there is no register, the read failed or the reply does not decode as
    // a parameter set.
    if (!reg || status != RegGetSuccessful || !ParamsetReader::decode(readData, &set))
        return;
    const quint8 id = reg->registerId();
    // value2 is read as signed tenths: a field of 0xFF9C becomes qint16 -100 and then -10.0.
    const double value = qint16(set.value2) / 10.0;
    // Ids outside both ranges are ignored.
    if (id >= FactorySetA && id < FactorySetB)
        m_factorySetA[id - FactorySetA] = value;
    else if (id >= FactorySetB && id < FactorySetB + TermCount)
        m_factorySetB[id - FactorySetB] = value;
}

// ---- Requests ---------------------------------------------------------------------------------

void TalvexFS10Ext::writeTerm(Term term, double value)
{
    qint64 raw = 0;
    // Scales by 10, rounds halves up and refuses anything outside the signed 16-bit range. So 3.26
    // becomes 33, while 4000.0, which scales to 40000, is refused.
    if (!TalvexFS10Scaling::toRegister(value, 10, -32768, 32767, &raw)) {
        // The callers have already stored the new set point in m_setPoint, and it keeps that value
        // even though nothing was written.
        qDebug() << "TalvexFS10Ext: stretcher value" << value << "out of range - not written";
        return;
    }
    // Going through qint16 keeps the two's-complement bit pattern, so -125 is sent as 0xFF83.
    queueWrite(m_regSetPoint[term], u16Bytes(quint16(qint16(raw))));
}

void TalvexFS10Ext::stepTerm(Term term, bool up)
{
    // Steps by the term's delta from the last known set point and clamps the result. So 98 + 5
    // gives 100, and -97 - 5 gives -100.
    m_setPoint[term] = up ? qMin(m_setPoint[term] + m_delta[term], SetPointLimit)
                          : qMax(m_setPoint[term] - m_delta[term], -SetPointLimit);
    // The view is told at once instead of waiting for a read-back.
    writeTerm(term, m_setPoint[term]);
    emitSetPoint(term);
}

// A typed value becomes the set point the next step starts from, for every term alike.
void TalvexFS10Ext::stretcher_D2_ValueChanged(double value)
{
    // m_setPoint keeps a float copy, while writeTerm scales the double value itself.
    m_setPoint[D2] = float(value);
    writeTerm(D2, value);
}

void TalvexFS10Ext::stretcher_D3_ValueChanged(double value)
{
    m_setPoint[D3] = float(value);
    writeTerm(D3, value);
}

void TalvexFS10Ext::stretcher_D4_ValueChanged(double value)
{
    m_setPoint[D4] = float(value);
    writeTerm(D4, value);
}

void TalvexFS10Ext::stretcher_WL_ValueChanged(double value)
{
    m_setPoint[WL] = float(value);
    writeTerm(WL, value);
}

// A delta is only stored here; it takes effect at the next Add or Sub of that term.
void TalvexFS10Ext::stretcher_D2_DeltaChanged(double value) { m_delta[D2] = float(value); }
void TalvexFS10Ext::stretcher_D3_DeltaChanged(double value) { m_delta[D3] = float(value); }
void TalvexFS10Ext::stretcher_D4_DeltaChanged(double value) { m_delta[D4] = float(value); }
void TalvexFS10Ext::stretcher_WL_DeltaChanged(double value) { m_delta[WL] = float(value); }
void TalvexFS10Ext::stretcher_D2_AddClicked() { stepTerm(D2, true); }
void TalvexFS10Ext::stretcher_D3_AddClicked() { stepTerm(D3, true); }
void TalvexFS10Ext::stretcher_D4_AddClicked() { stepTerm(D4, true); }
void TalvexFS10Ext::stretcher_WL_AddClicked() { stepTerm(WL, true); }
void TalvexFS10Ext::stretcher_D2_SubClicked() { stepTerm(D2, false); }
void TalvexFS10Ext::stretcher_D3_SubClicked() { stepTerm(D3, false); }
void TalvexFS10Ext::stretcher_D4_SubClicked() { stepTerm(D4, false); }
void TalvexFS10Ext::stretcher_WL_SubClicked() { stepTerm(WL, false); }

void TalvexFS10Ext::slotTPSR_restoreFactoryConfig()
{
    // Until the parameter-set reads have filled the chosen array, this restores whatever that
    // array holds.
    const double* set = m_aom1PrrSet >= FactorySetBFromKHz ? m_factorySetB : m_factorySetA;
    // Going through the typed-value slots keeps m_setPoint equal to what is written.
    stretcher_D2_ValueChanged(set[D2]);
    stretcher_D3_ValueChanged(set[D3]);
    stretcher_D4_ValueChanged(set[D4]);
    stretcher_WL_ValueChanged(set[WL]);
    // After the four writes are queued, every set-point register is read back.
    delayedTPSRReadSetpoint();
}

void TalvexFS10Ext::delayedTPSRReadSetpoint()
{
    for (KVRegister* reg : m_regSetPoint)
        readIfPresent(reg);
}

void TalvexFS10Ext::slotTPSR_loadConfig(TalvexTPSRConfig* config)
{
    // A null configuration changes nothing.
    if (!config)
        return;
    // The array must follow the order of the Term enumeration, because index t is written as
    // Term(t).
    const double values[TermCount] = {config->d2, config->d3, config->d4, config->wl};
    for (int t = 0; t < TermCount; ++t) {
        // Unlike a restore, a load neither reads back nor emits the new set points to the view.
        m_setPoint[t] = float(values[t]);
        writeTerm(Term(t), m_setPoint[t]);
    }
}

// ---- Stored configurations --------------------------------------------------------------------

void TalvexFS10Ext::loadTPSRConfigs()
{
    // A missing key yields an empty byte array to stream from.
    QByteArray stored = DHSettings().value(settingsKey(QLatin1String(kConfigsKey))).toByteArray();
    // A view may list the records read before: they are released with the extension.
    for (TalvexTPSRConfig* config : qAsConst(m_tpsrConfigs.configs)) {
        // Records without a QObject parent are kept alive in m_releasedConfigs rather than
        // deleted. Records that have a parent are left to that parent.
        if (!config->parent())
            m_releasedConfigs.append(config);
    }
    // The list is emptied before streaming, so it then holds only what the stored bytes yield.
    m_tpsrConfigs.configs.clear();
    QDataStream stream(&stored, QIODevice::ReadOnly);
    stream >> m_tpsrConfigs;
    qDebug() << "Loaded" << m_tpsrConfigs.configs.size() << "TPSR configurations";
}

void TalvexFS10Ext::saveTPSRConfigs()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The whole collection replaces what was stored under the key.
    stream << m_tpsrConfigs;
    DHSettings().setValue(settingsKey(QLatin1String(kConfigsKey)), bytes);
    qDebug() << "Saved" << m_tpsrConfigs.configs.size() << "TPSR configurations";
}

void TalvexFS10Ext::slotPublishTPSRConfigs()
{
    // Each publish re-reads the store first, so the views receive fresh objects and the earlier
    // ones are released.
    loadTPSRConfigs();
    for (TalvexTPSRConfig* config : qAsConst(m_tpsrConfigs.configs)) {
        qDebug() << "Loaded configuration" << config->label();
        emit sigTPSR_addConfig(config);
    }
}

// Another FS-10 may have stored since this list was read: the stored list is read again and
// only this change is applied to it, so no laser's configuration is lost.
void TalvexFS10Ext::slotTPSR_newConfig(TalvexTPSRConfig* config)
{
    if (!config)
        return;
    // Merging first means the append and the save below work on the store's current contents.
    mergeStoredConfigs();
    // The new record goes at the end of the merged list.
    m_tpsrConfigs.configs.append(config);
    saveTPSRConfigs();
}

void TalvexFS10Ext::slotTPSR_delConfig(TalvexTPSRConfig* config)
{
    if (!config)
        return;
    mergeStoredConfigs();
    // The loop runs backwards so that removeAt does not shift the indices still to visit. Every
    // record equal to the given one goes: with [a, b, c] where b and c match, c is removed at i =
    // 2 and b at i = 1.
    for (int i = m_tpsrConfigs.configs.size() - 1; i >= 0; --i) {
        TalvexTPSRConfig* held = m_tpsrConfigs.configs.at(i);
        if (held == config || held->sameAs(*config)) {
            m_tpsrConfigs.configs.removeAt(i);
            // The object passed in is freed below. Other matching records without a parent are
            // only released.
            if (held != config && !held->parent())
                m_releasedConfigs.append(held);
        }
    }
    // deleteLater defers the deletion to the event loop, so whoever emitted the signal may still
    // use the object until control returns there.
    config->deleteLater();
    saveTPSRConfigs();
}

void TalvexFS10Ext::mergeStoredConfigs()
{
    QByteArray stored = DHSettings().value(settingsKey(QLatin1String(kConfigsKey))).toByteArray();
    TalvexTPSRConfigCollection current;
    QDataStream stream(&stored, QIODevice::ReadOnly);
    stream >> current;
    // The stored list in its order; a record this list holds keeps its object (the view lists it).
    QList<TalvexTPSRConfig*> merged;
    QList<TalvexTPSRConfig*> mine = m_tpsrConfigs.configs;
    // Each held record can match at most one stored record, because it is erased from mine once
    // matched. For example, stored [X, Y] and held [Y', Z], with Y' sameAs Y, give merged [X, Y']:
    // the fresh copy of Y is deleted and Z is released.
    for (TalvexTPSRConfig* read : qAsConst(current.configs)) {
        const auto held = std::find_if(mine.begin(), mine.end(),
                                       [read](const TalvexTPSRConfig* c) { return c->sameAs(*read); });
        if (held != mine.end()) {
            merged.append(*held);
            mine.erase(held);
            delete read;
        } else {
            merged.append(read);
        }
    }
    // What this list held and the store no longer has was deleted by another laser; a view may
    // still list it.
    for (TalvexTPSRConfig* gone : qAsConst(mine)) {
        if (!gone->parent())
            m_releasedConfigs.append(gone);
    }
    // The list now follows the store's order and contents.
    m_tpsrConfigs.configs = merged;
}
