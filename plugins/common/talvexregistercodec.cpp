/*
 * Converts values to and from main-laser register contents, with no state apart from the
 * replaceable clock source. The NIM functions share one step table: nimDelayFromBits sums the
 * steps a mask selects, nimDelayList tabulates all 1024 ten-bit masks, and nimDelayToBits works
 * greedily from the largest step down. The clock functions pack and unpack six bytes in device
 * order, and clockNow calls the current source, so a test can fix the time a clock write sends.
 */
#include "talvexregistercodec.h"

#include <QtMath>

#include <cmath>

QList<int> TalvexRegisterCodec::nimDelaySteps()
{
    return {10, 15, 35, 70, 145, 290, 575, 1150, 2300, 4610};
}

quint16 TalvexRegisterCodec::roundToU16(double value)
{
    // With NaN every comparison below would be false, so it is mapped to 0 first.
    if (std::isnan(value))
        return 0;
    // A decimal half (12.35 x 10 is 123.4999... in binary) still goes up.
    const double rounded = std::floor(value + 0.5 + 1e-9);
    // For example, -3.2 gives floor(-2.7) = -3 and returns 0, and 70000.4 returns 65535.
    if (rounded <= 0)
        return 0;
    if (rounded >= 65535.0)
        return 65535;
    return quint16(rounded);
}

quint16 TalvexRegisterCodec::tenths(double value)
{
    // For example, 4.26 gives 42.6, which rounds to 43; -1 gives 0 and 7000 gives 65535.
    return roundToU16(value * 10.0);
}

quint16 TalvexRegisterCodec::truncateToU16(double value)
{
    if (std::isnan(value) || value <= 0)
        return 0;
    if (value >= 65535.0)
        return 65535;
    // 12.99 gives 12, and any value between 0 and 1 gives 0.
    return quint16(std::trunc(value));
}

bool TalvexRegisterCodec::fitsU8(int value)
{
    return value >= 0 && value <= 255;
}

int TalvexRegisterCodec::nimDelayFromBits(quint16 mask)
{
    const QList<int> steps = nimDelaySteps();
    int sum = 0;
    for (int bit = 0; bit < steps.size(); ++bit) {
        // Bits 10 and up lie past the step list and add nothing; mask 0b101 gives 10 + 35 = 45.
        if (mask & (1u << bit))
            sum += steps.at(bit);
    }
    return sum;
}

QList<double> TalvexRegisterCodec::nimDelayList()
{
    QList<double> delays;
    // Each step exceeds the sum of all smaller steps (35 > 10 + 15), so this list rises strictly
    // with the mask and a slider index equals the register mask.
    delays.reserve(1024);
    for (int mask = 0; mask < 1024; ++mask)
        delays.append(nimDelayFromBits(quint16(mask)));
    return delays;
}

quint16 TalvexRegisterCodec::nimDelayToBits(double value)
{
    const QList<int> steps = nimDelaySteps();
    double rest = value;
    quint16 mask = 0;
    // A bit is set when rest is at least as close to its step as to the sum of all smaller steps,
    // which is the most the lower bits can add. Ties set the bit: 100 sets 70, leaving 30, and
    // then 35, because |30-25| equals |30-35|; the result is 105 rather than 95.
    for (int bit = steps.size() - 1; bit >= 1; --bit) {
        int below = 0;
        for (int i = 0; i < bit; ++i)
            below += steps.at(i);
        if (qAbs(rest - below) >= qAbs(rest - steps.at(bit))) {
            mask |= quint16(1u << bit);
            rest -= steps.at(bit);
        }
    }
    // Bit 0 has no smaller steps, so it is set when rest is at least as far from 0 as from 10; a
    // negative rest never sets it.
    if (rest >= qAbs(rest - steps.at(0)))
        mask |= 1u;
    return mask;
}

QByteArray TalvexRegisterCodec::clockBytes(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    QByteArray bytes;
    bytes.append(char(t.second()));
    bytes.append(char(t.minute()));
    bytes.append(char(t.hour()));
    bytes.append(char(d.day()));
    bytes.append(char(d.month()));
    // Only the low byte of year - 2000 is kept, so years outside 2000..2255 wrap.
    bytes.append(char(quint8((d.year() - 2000) & 0xFF)));
    return bytes;
}

std::optional<TalvexRegisterCodec::ClockReading> TalvexRegisterCodec::clockFromBytes(const QByteArray& bytes)
{
    if (bytes.size() < 6)
        return std::nullopt;
    const auto byte = [&bytes](int i) { return quint8(bytes.at(i)); };
    // Reorders the device's second-first bytes into the struct's day-first field order.
    return ClockReading{byte(3), byte(4), byte(5), byte(2), byte(1), byte(0)};
}

namespace {

TalvexRegisterCodec::ClockSource& clockSource()
{
    // A function-local static, created on first use and shared by every caller.
    static TalvexRegisterCodec::ClockSource source = &QDateTime::currentDateTime;
    return source;
}

} // namespace

void TalvexRegisterCodec::setClockSource(ClockSource source)
{
    // Null restores the computer clock, so clockNow always has a function to call.
    clockSource() = source ? source : &QDateTime::currentDateTime;
}

QDateTime TalvexRegisterCodec::clockNow()
{
    return clockSource()();
}
