/*
 * Holds the four set points of a pulse stretcher and writes them to device registers that
 * setRegisters supplies. Until setRegisters runs, every register pointer is null. The pointers are
 * guarded, so a deleted register reads as null. setValue and stepBy write the held value as a
 * 32-bit float; stepBy also clamps, announces the new value and triggers apply. command writes one
 * byte and may schedule readBack, whose register reads refresh the held values through hold().
 */
#include "stretchersetpoints.h"

#include "kvhandler.h"
#include "kvregister.h"
#include "talvexextkit.h"

#include <QTimer>

StretcherSetPoints::StretcherSetPoints(const Rules& rules, QObject* parent)
    : QObject(parent)
    , m_rules(rules)
{
}

void StretcherSetPoints::setRegisters(const Registers& registers)
{
    for (int axis = 0; axis < AxisCount; ++axis) {
        // Raw pointers become guarded ones here, axis by axis.
        m_write[axis] = registers.write[axis];
        m_readBack[axis] = registers.readBack[axis];
    }
    m_apply = registers.apply;
}

void StretcherSetPoints::setValue(Axis axis, double value)
{
    // Stored as float, so the held value and the written one are both the float nearest to value.
    m_setPoint[axis] = float(value);
    QByteArray bytes;
    KVHandler::SetFloat32(bytes, m_setPoint[axis], 0);
    TalvexExtKit::queueWrite(m_write[axis], bytes);
}

void StretcherSetPoints::stepBy(Axis axis, int direction)
{
    // Example: held 99.95, step 0.1, direction 1 gives 100.05, clamped below to 100.
    double value = double(m_setPoint[axis]) + direction * double(m_step[axis]);
    // Example: a held 120 (read by hold) stepped down by 0.1 becomes 119.9 under this rule;
    // without it qBound pulls it to 100.
    if (m_rules.boundOnlyInStepDirection) {
        if (direction > 0 && value > Limit)
            value = Limit;
        else if (direction < 0 && value < -Limit)
            value = -Limit;
    } else {
        value = qBound(-Limit, value, Limit);
    }
    setValue(axis, value);
    emit stepped(axis, m_setPoint[axis]);
    // Each step starts its own timer, so quick steps each send one apply.
    if (m_rules.applyDelayMs > 0)
        QTimer::singleShot(m_rules.applyDelayMs, Qt::PreciseTimer, this, &StretcherSetPoints::apply);
    else
        apply();
}

void StretcherSetPoints::apply()
{
    TalvexExtKit::queueWrite(m_apply, TalvexExtKit::u8Bytes(1));
}

// A negative delay writes the command with no read-back.
void StretcherSetPoints::command(KVRegister* reg, quint8 value, int readBackDelayMs)
{
    TalvexExtKit::queueWrite(reg, TalvexExtKit::u8Bytes(value));
    // Precise: a coarse timer may end up to 5 % early, before the stretcher is done.
    if (readBackDelayMs >= 0)
        QTimer::singleShot(readBackDelayMs, Qt::PreciseTimer, this, &StretcherSetPoints::readBack);
}

void StretcherSetPoints::readBack()
{
    for (const QPointer<KVRegister>& reg : m_readBack) {
        // Null registers, never given or deleted, are skipped.
        if (reg)
            reg->setReadRequest();
    }
}
