#pragma once

#include <QByteArray>
#include <QtGlobal>

// The values of the Lisarn filter module that guard its diagnostic commands and its protected
// setup registers: the module refuses a self-test or self-calibration command without its guard
// number, and accepts writes to its protected setup registers only between the write-guard word
// and its lower-case form on the access-code register 0x63. They are read from the
// application's settings ("Lisarn/SelfTestCommandGuard", "Lisarn/CalibrationCommandGuard":
// a 32-bit number, decimal or with "0x"; "Lisarn/WriteGuardWord": four ASCII letters), with
// built-in defaults; a stored value that does not fit is ignored. The values are never logged
// or shown.
class LisarnGuards
{
public:
    // Access-code register of every module.
    static constexpr quint8 AccessCodeRegister = 0x63;

    // u32 carried by every self-test command (register 0x98, bytes 2-5).
    static quint32 selfTestCommandGuard();
    // u32 carried by every self-calibration command (register 0x9C, bytes 6-9).
    static quint32 calibrationCommandGuard();
    // The word that opens the protected registers (upper case) and the one that closes them
    // (the same letters in lower case), each four bytes without terminator.
    static QByteArray writeGuardOpenWord();
    static QByteArray writeGuardCloseWord();
};
