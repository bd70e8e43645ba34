#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QtGlobal>

#include <optional>

// Encodings of the main-laser registers that several extensions share: level values in tenths,
// the NIM trigger delay as a bit mask of fixed delay steps, the real-time clock and the 8-bit
// limits of byte registers. Pure functions, so tables of cases can test them directly.
class TalvexRegisterCodec
{
public:
    // The NIM delay steps in ps; bit i of the delay register selects step i (sum 9200).
    static QList<int> nimDelaySteps();
    static constexpr int NimDelayMax = 9200;

    // Nearest integer with halves going up, limited to 0..65535 (a negative or huge value never
    // wraps around).
    static quint16 roundToU16(double value);
    // A level register value: value x 10, rounded as above.
    static quint16 tenths(double value);
    // Toward zero, limited to 0..65535.
    static quint16 truncateToU16(double value);
    // Whether a byte register holds the value as it stands (0..255); what does not fit is
    // refused, never cut or limited.
    static bool fitsU8(int value);

    // The delay a bit mask selects: the sum of the steps of bits 0-9 (bits 10-15 ignored).
    static int nimDelayFromBits(quint16 mask);
    // The delay of every mask 0..1023, by mask: the step list of a NIM delay slider.
    static QList<double> nimDelayList();
    // The bit mask whose steps come nearest to the delay, from the largest step down.
    static quint16 nimDelayToBits(double value);

    // Six clock bytes: second, minute, hour, day, month, year - 2000 (low 8 bits).
    static QByteArray clockBytes(const QDateTime& time);
    // A clock reply read back: the date (day, month, year - 2000) and the time of day, as the
    // device holds them (not checked). A reply of fewer than six bytes is no time: nothing.
    struct ClockReading
    {
        quint8 day;
        quint8 month;
        quint8 year;
        quint8 hour;
        quint8 minute;
        quint8 second;
    };
    static std::optional<ClockReading> clockFromBytes(const QByteArray& bytes);

    // The time a clock write sets: the computer's local time, or what a test puts in its place
    // (null puts the computer clock back).
    using ClockSource = QDateTime (*)();
    static void setClockSource(ClockSource source);
    static QDateTime clockNow();
};
