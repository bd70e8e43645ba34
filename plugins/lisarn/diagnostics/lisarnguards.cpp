/*
 * Reads the guard values from the application settings through DHSettings and falls back to
 * built-in defaults when a value is missing or malformed. The open and close words come from one
 * stored word, converted to upper case or lower case.
 */
#include "lisarnguards.h"

#include "dhsettings.h"

namespace {

quint32 storedNumber(const char* key, quint32 fallback)
{
    const QVariant value = DHSettings().value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    // Base 0 accepts decimal, "0x" hexadecimal or leading-zero octal; surrounding spaces are
    // trimmed first.
    const quint32 number = value.toString().trimmed().toUInt(&ok, 0);
    return ok ? number : fallback;
}

// Four ASCII letters, so that the lower-case form is another word than the upper-case one.
QByteArray storedWord(const char* key, const char* fallback)
{
    const QByteArray word = DHSettings().value(QLatin1String(key)).toString().toLatin1();
    // Anything other than exactly four ASCII letters gives the fallback word.
    if (word.size() != 4)
        return QByteArray(fallback);
    for (const char c : word) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return QByteArray(fallback);
    }
    return word;
}

QByteArray guardWord()
{
    return storedWord("Lisarn/WriteGuardWord", "CALB");
}

} // namespace

quint32 LisarnGuards::selfTestCommandGuard()
{
    return storedNumber("Lisarn/SelfTestCommandGuard", 0x6A3D91C5u);
}

quint32 LisarnGuards::calibrationCommandGuard()
{
    return storedNumber("Lisarn/CalibrationCommandGuard", 0x2F8B47E1u);
}

QByteArray LisarnGuards::writeGuardOpenWord()
{
    // Example: a stored "abCd" opens with "ABCD" and closes with "abcd".
    return guardWord().toUpper();
}

QByteArray LisarnGuards::writeGuardCloseWord()
{
    return guardWord().toLower();
}
