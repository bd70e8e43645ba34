/*
 * Builds register bytes and queues each as a plain write at offset 0 on the given register; a null
 * register gets nothing.
 */
#include "levelwrites.h"

#include "kvhandler.h"
#include "kvregister.h"
#include "talvexregistercodec.h"

#include <QDateTime>
#include <QDebug>

#include <cmath>

namespace LevelWrites {

void writeClockNow(KVRegister* clockRegister)
{
    if (!clockRegister)
        return;
    const QDateTime now = TalvexRegisterCodec::clockNow();
    qDebug() << "New clock:" << now;
    clockRegister->setWriteContent(TalvexRegisterCodec::clockBytes(now), RegWritePlain, 0);
}

bool writePowerTenths(KVRegister* levelRegister, double value)
{
    const double scaled = value * 10.0;
    // A decimal half (12.35 x 10 is 123.4999... in binary) still goes away from zero.
    const double rounded = std::round(scaled + (scaled < 0 ? -1e-9 : 1e-9));
    // Example: 6553.5 gives 65535 and is written; 6553.6 gives 65536 and is refused. -0.04 rounds
    // to -0.0, which is not below zero, so 0 is written.
    if (!levelRegister || std::isnan(rounded) || rounded < 0 || rounded > 65535)
        return false;
    QByteArray bytes;
    KVHandler::SetInt16(bytes, quint16(rounded), 0);
    levelRegister->setWriteContent(bytes, RegWritePlain, 0);
    return true;
}

} // namespace LevelWrites
