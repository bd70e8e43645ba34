#pragma once

#include "pellix_global.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class LineEdit;

// The network address fields of the product views: IPv4 addresses, port numbers and host names.
// Each is a plain LineEdit (a port field may be a LineEditNumber) whose commit checks the entry:
// an address is typed as it is written ("10.0.0.5", no input mask to fill), an entry that does
// not fit is refused with its reason shown on the field (FieldMark) and is not saved, so nothing
// reaches the device; one that fits is saved as typed. A refused entry stays for the user to mend
// while the field has the focus; once the focus leaves or the field is shown again, the field
// shows the text the program set last (the device's address) again, on leaving marked for a few
// seconds as not taken (LineEdit).
// These are the views' only parsers of typed addresses and ports; an address is read by the
// program's one IPv4 reading (base/ipv4address.h), which the port list shares.
namespace AddressField {

enum Kind {
    Ipv4,    // four numbers from 0 to 255, separated by dots
    Port,    // a number from 0 to 65535 without a sign (a fraction is cut off)
    HostName // any text but an empty one
};

// The reason the text is refused as an entry of that kind; empty when it fits.
PELLIX_EXPORT QString refusal(Kind kind, const QString& text);

// The four numbers of an address text that fits, first number first; false otherwise (bytes
// untouched). Leading zeros are decimal ("010" is 10), blanks around a number are ignored.
PELLIX_EXPORT bool ipv4Bytes(const QString& text, quint8 bytes[4]);

// The port number of a text that fits (digits with at most one decimal point, blanks around
// them ignored), a fraction cut off; false otherwise (port untouched): a sign, even on "-0.5", an
// exponent or a number above 65535 does not fit.
PELLIX_EXPORT bool portNumber(const QString& text, quint16* port);

// Makes the field an address field of that kind: drops any input mask and checks every commit.
PELLIX_EXPORT void apply(LineEdit* field, Kind kind);

} // namespace AddressField
