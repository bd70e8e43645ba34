/*
 * Parses dotted IPv4 text into four bytes or one 32-bit number. Every group must pass
 * addressNumber's checks before anything is written, so a rejected text leaves the outputs
 * untouched.
 */
#include "ipv4address.h"

#include <QtCore/QStringList>

namespace {

// One number of the address: one to three decimal digits, blanks around them ignored.
bool addressNumber(const QString& text, uint* value)
{
    const QString digits = text.trimmed();
    // Three digits at most keeps toUInt in range; "0255" fails while "255" passes.
    if (digits.isEmpty() || digits.size() > 3)
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    *value = digits.toUInt();
    return *value <= 255;
}

} // namespace

namespace Ipv4Address {

bool read(const QString& text, quint8 bytes[4])
{
    // A doubled or trailing dot gives an empty group, which fails below; "1.2.3" yields three
    // groups and fails here.
    const QStringList groups = text.split(QLatin1Char('.'));
    if (groups.size() != 4)
        return false;
    uint values[4];
    for (int i = 0; i < 4; ++i) {
        if (!addressNumber(groups.at(i), &values[i]))
            return false;
    }
    for (int i = 0; i < 4; ++i)
        bytes[i] = quint8(values[i]);
    return true;
}

bool read(const QString& text, quint32* value)
{
    quint8 bytes[4];
    if (!read(text, bytes))
        return false;
    *value = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
    return true;
}

} // namespace Ipv4Address
