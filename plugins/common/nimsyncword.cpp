/*
 * Converts between delays in ps and the NIM and sync fields of the delay registers, using
 * TalvexRegisterCodec for the NIM codes.
 */
#include "nimsyncword.h"

#include "talvexregistercodec.h"

namespace NimSyncWord {

double nimDelay(quint16 code)
{
    return TalvexRegisterCodec::nimDelayFromBits(code);
}

quint16 nimCode(double delayPs)
{
    return TalvexRegisterCodec::nimDelayToBits(delayPs);
}

double syncDelay(quint16 word)
{
    return (word & 0xFF) * double(SyncStepPs);
}

quint16 withSyncDelay(quint16 word, double delayPs)
{
    // Example: word 0x0345 with 1100 ps gives 4 steps, so the result is 0x0304.
    return quint16((word & 0x0300) | (quint32(qint64(delayPs / SyncStepPs)) & 0xFF));
}

QList<double> syncDelaySteps()
{
    QList<double> steps;
    steps.reserve(256);
    for (int step = 0; step < 256; ++step)
        steps.append(step * double(SyncStepPs));
    return steps;
}

} // namespace NimSyncWord
