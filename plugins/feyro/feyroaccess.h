#pragma once

#include "dhsettings.h"
#include "kvhandler.h"

#include <QByteArray>

// The two words of the Feyro module's access-code register 0x63: the guard word opens it for a
// protected write, the re-lock word closes it. Both come from the application's settings
// ("Feyro/AccessGuardWord", "Feyro/AccessRelockWord") with built-in defaults; a stored value
// that is not four printable ASCII characters is ignored. The words are never logged or shown.
namespace FeyroAccess {

constexpr quint8 AccessCodeRegister = 0x63;

inline QByteArray word(const char* key, const char* fallback)
{
    const QByteArray stored = DHSettings().value(QLatin1String(key)).toString().toLatin1();
    if (stored.size() != 4)
        return QByteArray(fallback);
    for (const char c : stored) {
        if (c < 0x21 || c > 0x7E)
            return QByteArray(fallback);
    }
    return stored;
}

inline QByteArray guardWord() { return word("Feyro/AccessGuardWord", "Fy6G"); }
inline QByteArray relockWord() { return word("Feyro/AccessRelockWord", "Fy0L"); }

inline RegSetStatusTypes writeWord(KVHandler* handler, KVController* controller, quint8 address, QByteArray word)
{
    return handler ? handler->registerWrite(controller, address, AccessCodeRegister, word) : RegSetPortNotFound;
}

inline RegSetStatusTypes writeGuard(KVHandler* handler, KVController* controller, quint8 address)
{
    return writeWord(handler, controller, address, guardWord());
}

inline RegSetStatusTypes writeRelock(KVHandler* handler, KVController* controller, quint8 address)
{
    return writeWord(handler, controller, address, relockWord());
}

} // namespace FeyroAccess
