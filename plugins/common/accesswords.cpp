/*
 * Writes access words, taken from the settings, to the access-code register. value() checks the
 * stored word, write sends it, and unlock writes it and reads it back. guardedWrite runs unlock,
 * then the protected write only when access is granted, then the relock, in that order.
 */
#include "accesswords.h"

#include "dhsettings.h"
#include "kvhandler.h"

namespace {

QByteArray wordBytes(const AccessWord& word)
{
    QByteArray bytes;
    // The word is put into the buffer as four ASCII bytes.
    KVHandler::SetAsciiString(bytes, QString::fromLatin1(word.value()), false, 0, 4);
    return bytes;
}

} // namespace

QByteArray AccessWord::value() const
{
    const QByteArray stored = DHSettings().value(QLatin1String(settingsKey)).toString().toLatin1();
    // A stored word of the wrong length, or one with a space, a control character or a non-ASCII
    // character, is replaced by the fallback; "ab c" gives the fallback.
    if (stored.size() != 4)
        return QByteArray(fallback);
    for (const char c : stored) {
        if (c < 0x21 || c > 0x7E)
            return QByteArray(fallback);
    }
    return stored;
}

RegSetStatusTypes AccessWords::write(KVHandler* handler, KVController* controller, quint8 address,
                                     const AccessWord& word)
{
    if (!handler)
        return RegSetPortNotFound;
    QByteArray bytes = wordBytes(word);
    return handler->registerWrite(controller, address, AccessCodeRegister, bytes);
}

bool AccessWords::unlock(KVHandler* handler, KVController* controller, quint8 address, const AccessWord& unlockWord,
                         RegSetStatusTypes* status)
{
    RegSetStatusTypes result = RegSetPortNotFound;
    QByteArray back;
    if (handler) {
        QByteArray bytes = wordBytes(unlockWord);
        result = handler->registerWriteRead(controller, address, AccessCodeRegister, bytes, &back);
    }
    if (status)
        *status = result;
    // Access counts as granted only on a successful write-read with data back whose first byte is
    // 1; without a handler the status is RegSetPortNotFound and the result false.
    return result == RegSetSuccessful && !back.isEmpty() && quint8(back.at(0)) == 1;
}

AccessWords::Result AccessWords::guardedWrite(KVHandler* handler, KVController* controller, quint8 address,
                                              const AccessWord& unlockWord, const AccessWord& relockWord,
                                              const std::function<int()>& protectedWrite)
{
    Result result;
    result.granted = unlock(handler, controller, address, unlockWord, &result.unlockStatus);
    if (result.granted && protectedWrite)
        result.writeStatus = protectedWrite();
    // The relock word is written even when unlock failed, so the module is closed again whatever
    // happened before.
    result.relockStatus = write(handler, controller, address, relockWord);
    return result;
}
