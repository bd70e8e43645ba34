// SimDevice: clock registers that run on from the time last written, as a module's real-time
// clock does.
#include "simdevice.h"

#include <QDateTime>
#include <QMutexLocker>

#include <chrono>

namespace {

constexpr int ClockBytes = 6; // second, minute, hour, day, month, year - 2000

// Returns an invalid QDateTime for fewer than six bytes or an impossible date or time, such as
// month 13; bytes past the sixth are ignored. For example, 1E 2D 0C 0F 06 18 gives 2024-06-15
// 12:45:30 UTC.
QDateTime decodeClock(const QByteArray& bytes)
{
    if (bytes.size() < ClockBytes)
        return {};
    const auto at = [&bytes](int i) { return int(quint8(bytes.at(i))); };
    const QDate date(2000 + at(5), at(4), at(3));
    const QTime time(at(2), at(1), at(0));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// Starts from the stored content, so any bytes past the sixth survive; the year byte wraps modulo
// 256.
QByteArray encodeClock(const QDateTime& t, const QByteArray& original)
{
    QByteArray out = original;
    out[0] = char(t.time().second());
    out[1] = char(t.time().minute());
    out[2] = char(t.time().hour());
    out[3] = char(t.date().day());
    out[4] = char(t.date().month());
    out[5] = char((t.date().year() - 2000) & 0xFF);
    return out;
}

} // namespace

qint64 SimDevice::monotonicMs()
{
    // The steady clock is used so that changes to the system wall clock do not move the clock
    // registers.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SimDevice::setClockRegister(quint8 id)
{
    QMutexLocker lock(&m_mutex);
    m_clockSetMs.insert(id, monotonicMs());
}

bool SimDevice::isClockRegister(quint8 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_clockSetMs.contains(id);
}

QByteArray SimDevice::clockValue(quint8 id) const
{
    QByteArray content;
    qint64 setMs = 0;
    {
        QMutexLocker lock(&m_mutex);
        content = m_registers.value(id);
        // A register not marked as a clock defaults to now, so it shows no elapsed time.
        setMs = m_clockSetMs.value(id, monotonicMs());
    }
    const QDateTime set = decodeClock(content);
    // Content that does not decode is answered exactly as stored.
    if (!set.isValid())
        return content;
    // Elapsed milliseconds are truncated to whole seconds: after 2999 ms the clock is 2 seconds
    // on. QDateTime carries the overflow into minutes, days and months.
    const QDateTime now = set.addSecs((monotonicMs() - setMs) / 1000);
    return encodeClock(now, content);
}
