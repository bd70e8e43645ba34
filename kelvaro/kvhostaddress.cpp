#include "kvhostaddress.h"

#include "ipv4address.h"

namespace KVHostAddress {

QHostAddress fromText(const QString& text)
{
    quint32 value = 0;
    if (Ipv4Address::read(text, &value))
        return QHostAddress(value);
    // QHostAddress would also take the IPv4 forms refused above (octal and hexadecimal numbers,
    // fewer numbers), so it is given only what can be an IPv6 address.
    if (!text.contains(QLatin1Char(':')))
        return QHostAddress();
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv6Protocol)
        return QHostAddress();
    return address;
}

QString plainText(const QString& text)
{
    quint32 value = 0;
    return Ipv4Address::read(text, &value) ? QHostAddress(value).toString() : text;
}

} // namespace KVHostAddress
