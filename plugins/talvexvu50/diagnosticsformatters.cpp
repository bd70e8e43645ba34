/*
 * Turns raw register bytes into diagnostics text or into low and high limits. Each function
 * returns without touching its outputs when the data is too short. Several formatters also leave
 * the text as it was for values they do not name.
 */
#include "diagnosticsformatters.h"

#include "kvhandler.h"

void formatYesNo(quint32, const QByteArray& data, QString& text)
{
    if (data.size() < 1)
        return;
    text = KVHandler::GetInt8(data, 0) == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
}

void formatFlowSwitchState(quint32 statusBits, const QByteArray& data, QString& text)
{
    if (data.size() < 1)
        return;
    // A zero byte shows a dash whatever the status bits are; otherwise bit 0x4 of the status bits
    // chooses between no flow and flow present.
    if (KVHandler::GetInt8(data, 0) == 0)
        text = QStringLiteral("-");
    else if (statusBits & 0x4u)
        text = QStringLiteral("No flow present");
    else
        text = QStringLiteral("Flow present");
}

void formatEmissionState(quint32, const QByteArray& data, QString& text)
{
    if (data.size() < 1)
        return;
    static const char* const names[] = {"Off", "Seed", "Amp 1+2", "Amp 3", "Amp 4"};
    const quint8 state = KVHandler::GetInt8(data, 0);
    // States above 4 leave the previous text in place.
    if (state <= 4)
        text = QString::fromLatin1(names[state]);
}

void formatShutterState(quint32, const QByteArray& data, QString& text)
{
    if (data.size() < 1)
        return;
    // The byte is read as signed, so values of 0x80 and above fall to the default and leave the
    // text unchanged.
    switch (static_cast<qint8>(KVHandler::GetInt8(data, 0))) {
    case 0:
    case 3:
        text = QStringLiteral("Error");
        break;
    case 1:
        text = QStringLiteral("Shutter closed");
        break;
    case 2:
        text = QStringLiteral("Shutter open");
        break;
    default:
        break;
    }
}

void formatPulseStretcherStatus(quint32, const QByteArray& data, QString& text)
{
    if (data.size() < 4)
        return;
    // Cleared first, so a value with none of the listed bits yields an empty text.
    text.clear();
    struct Flag
    {
        quint32 bit;
        const char* name;
    };
    // Checked in this order, so only the first listed bit that is set is shown: a value with bits
    // 20 and 19 set gives Device active.
    static const Flag flags[] = {{1u << 23, "Busy error"},
                                 {1u << 21, "Command error"},
                                 {1u << 20, "Device active"},
                                 {1u << 19, "Device ready"},
                                 {1u << 18, "Invalid EEPROM"}};
    const quint32 value = KVHandler::GetInt32(data, 0);
    for (const Flag& flag : flags) {
        if (value & flag.bit) {
            text = QString::fromLatin1(flag.name);
            return;
        }
    }
}

namespace {

// Sets the limit from the unsigned 16-bit value at pos when the data reaches that far.
void setFromUInt16(const QByteArray& data, int pos, OptionalValue* limit)
{
    // Needs two bytes from pos; for example, pos 42 needs at least 44 bytes.
    if (data.size() >= pos + 2)
        limit->set(KVHandler::GetInt16(data, pos));
}

void setBandAround(const QByteArray& data, qint32 halfWidth, OptionalValue* lowLimit, OptionalValue* highLimit)
{
    if (data.size() < 2)
        return;
    // The 16-bit value at byte 0 is the centre; a centre of 1000 with a half width of 500 gives
    // limits of 500 and 1500.
    const qint32 centre = KVHandler::GetInt16(data, 0);
    highLimit->set(centre + halfWidth);
    lowLimit->set(centre - halfWidth);
}

} // namespace

// High limit from bytes 6 and 7, low limit from bytes 8 and 9; each is set only when its own bytes
// are present, so 8 bytes set only the high limit.
void decodeStandardLimits(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit)
{
    setFromUInt16(data, 6, highLimit);
    setFromUInt16(data, 8, lowLimit);
}

void decodeLowLimitAtByte42(const QByteArray& data, OptionalValue* lowLimit, OptionalValue*)
{
    setFromUInt16(data, 42, lowLimit);
}

void decodeHighLimitAtByte12(const QByteArray& data, OptionalValue*, OptionalValue* highLimit)
{
    setFromUInt16(data, 12, highLimit);
}

void decodeHighLimitAtByte0(const QByteArray& data, OptionalValue*, OptionalValue* highLimit)
{
    setFromUInt16(data, 0, highLimit);
}

void decodeHighLimitAtByte2(const QByteArray& data, OptionalValue*, OptionalValue* highLimit)
{
    setFromUInt16(data, 2, highLimit);
}

void decodeLimitsAround500(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit)
{
    setBandAround(data, 500, lowLimit, highLimit);
}

void decodeLimitsAround2000(const QByteArray& data, OptionalValue* lowLimit, OptionalValue* highLimit)
{
    setBandAround(data, 2000, lowLimit, highLimit);
}
