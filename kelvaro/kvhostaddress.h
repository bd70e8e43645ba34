#pragma once

#include <QHostAddress>
#include <QString>

// How the port list and the network pipe read an address text of a network port. An IPv4
// address is read the program's one way (base/ipv4address.h: four decimal numbers, leading zeros
// decimal, no octal, hexadecimal or short forms); a text with a colon is an IPv6 address, read by
// QHostAddress (the computer's own addresses, "::1"). Anything else, a host name included, is no
// address: a null QHostAddress.
namespace KVHostAddress {

QHostAddress fromText(const QString& text);

// The text of a readable IPv4 address in its plain decimal form ("127.000.000.010" gives
// "127.0.0.10"); any other text as it stands.
QString plainText(const QString& text);

} // namespace KVHostAddress
