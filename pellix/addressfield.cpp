/*
 * Checks typed network address entries: IPv4 text goes to the shared Ipv4Address reader, port text
 * is checked character by character before it is converted, and apply() installs the matching
 * check on a LineEdit.
 */
#include "addressfield.h"

#include "fieldmark.h"
#include "ipv4address.h"
#include "lineedit.h"

#include <cmath>

namespace AddressField {

bool ipv4Bytes(const QString& text, quint8 bytes[4])
{
    return Ipv4Address::read(text, bytes);
}

bool portNumber(const QString& text, quint16* port)
{
    // Digits with at most one decimal point: no sign, no exponent.
    const QString number = text.trimmed();
    int digits = 0;
    int points = 0;
    for (const QChar c : number) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && points == 0)
            ++points;
        else
            return false;
    }
    // Refuses an empty text and a lone "." as well, since the character loop lets both through.
    if (digits == 0)
        return false;
    const double value = std::trunc(number.toDouble());
    // A fraction is cut off first, so "8080.7" gives 8080 and fits, "65535.9" gives 65535 and
    // fits, and "65536" is refused.
    if (!(value <= 65535.0))
        return false;
    *port = quint16(value);
    return true;
}

QString refusal(Kind kind, const QString& text)
{
    switch (kind) {
    case Ipv4: {
        quint8 bytes[4];
        return ipv4Bytes(text, bytes) ? QString() : LineEdit::tr("Four numbers from 0 to 255, separated by dots");
    }
    case Port: {
        quint16 port = 0;
        return portNumber(text, &port) ? QString() : FieldMark::rangeText(0, 65535, 0);
    }
    case HostName:
        return text.trimmed().isEmpty() ? LineEdit::tr("The host name cannot be empty") : QString();
    }
    return QString();
}

void apply(LineEdit* field, Kind kind)
{
    if (!field)
        return;
    field->setInputMask(QString());
    // The lambda keeps its own copy of kind, so the check still works after apply() returns.
    field->setEntryCheck([kind](const QString& text) { return refusal(kind, text); });
}

} // namespace AddressField
