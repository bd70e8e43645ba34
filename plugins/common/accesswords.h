#pragma once

#include "kvtypes.h"

#include <QByteArray>

#include <functional>

class KVController;
class KVHandler;

// One word of a product's access-code scheme: four printable ASCII characters written to the
// access-code register 0x63. The value comes from the application's settings under the key,
// with a built-in default; a stored value that is not exactly four printable ASCII characters
// is ignored. Words are never logged or shown (the bus trace leaves 0x63 data out as well).
struct AccessWord
{
    const char* settingsKey;
    const char* fallback;

    QByteArray value() const;
};

// Protected writes of a module: the unlock word opens the module, read back to see whether it
// granted access; the protected write follows only then; a relock word closes it again.
class AccessWords
{
public:
    static constexpr quint8 AccessCodeRegister = 0x63;

    struct Result
    {
        bool granted = false;
        RegSetStatusTypes unlockStatus = RegSetPortNotFound;
        // The protected write's own status; -1 when it was not tried (access not granted).
        int writeStatus = -1;
        RegSetStatusTypes relockStatus = RegSetPortNotFound;

        // Granted, written and relocked without a failure.
        bool succeeded() const
        {
            return granted && writeStatus == RegSetSuccessful && relockStatus == RegSetSuccessful;
        }
    };

    // Blocking write of the word (4 bytes) to the device at the address; the write's status,
    // RegSetPortNotFound without a handler.
    static RegSetStatusTypes write(KVHandler* handler, KVController* controller, quint8 address,
                                   const AccessWord& word);
    // Writes the unlock word and reads the register back: granted when the write succeeded and
    // the first byte read back is 1.
    static bool unlock(KVHandler* handler, KVController* controller, quint8 address, const AccessWord& unlockWord,
                       RegSetStatusTypes* status = nullptr);
    // unlock; the protected write (returning its status) only when granted; then the relock
    // word in every case.
    static Result guardedWrite(KVHandler* handler, KVController* controller, quint8 address,
                               const AccessWord& unlockWord, const AccessWord& relockWord,
                               const std::function<int()>& protectedWrite);
};
