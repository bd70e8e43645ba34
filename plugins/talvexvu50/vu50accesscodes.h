#pragma once

#include <QByteArray>

class KVController;
class KVHandler;

// The two words of the VU-50 modules' access-code register 0x63: the write-guard word opens a
// module for protected writes, the re-lock word closes it again. Both are read from the
// application's settings ("TalvexVU50/AccessGuardWord", "TalvexVU50/AccessRelockWord"), with
// built-in defaults; a stored value that is not exactly four printable ASCII characters is
// ignored. The words are never logged or shown.
class VU50AccessCodes
{
public:
    static constexpr quint8 AccessCodeRegister = 0x63;

    static QByteArray guardWord();
    static QByteArray relockWord();

    // Blocking writes of the words to register 0x63 of the device at the address; the status
    // of KVHandler::registerWrite (0: accepted, 2: nacked, ...), or 7 without handler.
    static int writeGuard(KVHandler* handler, KVController* controller, quint8 address);
    static int writeRelock(KVHandler* handler, KVController* controller, quint8 address);
};
