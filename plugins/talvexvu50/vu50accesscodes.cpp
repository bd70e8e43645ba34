/*
 * Reads the write-guard and re-lock words from the application's settings and writes them to the
 * access-code register of a module. A stored word is used only if it has exactly four characters,
 * each printable and not a space; otherwise the built-in default is used. Each write goes through
 * the given handler and returns its status code.
 */
#include "vu50accesscodes.h"

#include "dhsettings.h"
#include "kvhandler.h"

namespace {

QByteArray storedWord(const char* key, const char* fallback)
{
    // A missing key gives an empty string, which fails the size check and falls back.
    const QByteArray word = DHSettings().value(QLatin1String(key)).toString().toLatin1();
    if (word.size() != 4)
        return QByteArray(fallback);
    for (const char c : word) {
        // 0x21 to 0x7E is printable ASCII without the space, so a word of 'ab c' is rejected.
        if (c < 0x21 || c > 0x7E)
            return QByteArray(fallback);
    }
    return word;
}

int writeWord(KVHandler* handler, KVController* controller, quint8 address, const QByteArray& word)
{
    if (!handler)
        return RegSetPortNotFound;
    QByteArray bytes;
    // Packs the word into four bytes for the register write.
    KVHandler::SetAsciiString(bytes, QString::fromLatin1(word), false, 0, 4);
    return handler->registerWrite(controller, address, VU50AccessCodes::AccessCodeRegister, bytes);
}

} // namespace

QByteArray VU50AccessCodes::guardWord()
{
    return storedWord("TalvexVU50/AccessGuardWord", "Vq7K");
}

QByteArray VU50AccessCodes::relockWord()
{
    return storedWord("TalvexVU50/AccessRelockWord", "Lx0c");
}

int VU50AccessCodes::writeGuard(KVHandler* handler, KVController* controller, quint8 address)
{
    return writeWord(handler, controller, address, guardWord());
}

int VU50AccessCodes::writeRelock(KVHandler* handler, KVController* controller, quint8 address)
{
    return writeWord(handler, controller, address, relockWord());
}
