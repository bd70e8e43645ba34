#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The program's one reading of a typed or stored IPv4 address. An address is written as four
// decimal numbers from 0 to 255 separated by dots ("192.168.1.20"); a number may have leading
// zeros, which are decimal ("010" is 10, as the views show addresses: "010.000.000.001"), and
// blanks around a number are ignored. Nothing else is an address: no octal or hexadecimal
// numbers, no fewer than four numbers ("127.1"), no single number for the whole address.
namespace Ipv4Address {

// The four numbers of an address text that fits, first number first; false otherwise (bytes
// untouched).
bool read(const QString& text, quint8 bytes[4]);

// The same address as one number, the first number in the most significant byte (the value
// QHostAddress takes); false otherwise (value untouched).
bool read(const QString& text, quint32* value);

} // namespace Ipv4Address
