#pragma once

#include "indicator.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

// The status column's texts and lamps of the main-laser extensions, computed from the module's
// error code, its interlock register (0x32) and its firmware text. The object keeps the two
// values the precedence rule needs: the last error code and the interlock text. An error has
// precedence on the status line: interlock reads do not replace it while the error code is not
// 0, and a cleared error blanks the line only while no interlock text is held.
//
// Texts are translated in the context given to the constructor (the extension's class name).
class TalvexStatusTexts
{
public:
    // What the extension emits after an interlock read or an error-code report.
    struct Update
    {
        bool statusTextChanged = false; // emit setStatusText(statusText)
        QString statusText;
        Indicator::Color lamp = Indicator::Grey; // interlock lamp, respectively status lamp
        bool resetVisible = false;               // interlock reset button (interlock reads only)
    };

    // The interlock codes 0x0400-0x0700 and unknown codes: the Talvex table knows 0x0400 and
    // 0x0500 and names an unknown code by its first matching rule; the Dusmar table knows all
    // four and joins the relay-contact and "Off" texts of an unknown code; the Nembril table
    // knows 0x0400 and 0x0500 and joins those texts too.
    enum class InterlockTable { Talvex, Dusmar, Nembril };

    // A product's own tables in place of the main laser's: interlock values with their texts,
    // lamps and reset button; any other 0xFFxx value is a relay failure and every other value is
    // shown by number. Error codes use the low byte only: "Error code %1: %2" from the list
    // (code 1 is its first entry), "Error code %1" past its end. Texts are translated in the
    // object's context.
    struct InterlockEntry
    {
        quint16 value;
        const char* text; // null: no text
        Indicator::Color lamp;
        bool resetVisible;
    };
    struct Tables
    {
        QVector<InterlockEntry> interlock;
        const char* relayFailure = nullptr;
        QVector<const char*> errors;
        // The error text goes to the status line on every report, an empty one included.
        bool errorAlwaysShown = false;
    };
    // How error codes read. Talvex: the main-laser texts. ReportingModule: lasers whose error
    // register holds the code in its low byte and the reporting module's bus address in its high
    // byte: "Error code n." for the laser's own codes (2 and 5 keep their texts), "Error on
    // address a." for another module's; only the code byte decides whether an error holds the
    // status line, and a cleared error shows the held interlock text again.
    enum class ErrorScheme { Talvex, ReportingModule };

    explicit TalvexStatusTexts(const char* translationContext);
    // With one of the built-in interlock tables.
    TalvexStatusTexts(const char* translationContext, InterlockTable table);
    // With the product's tables (kept by pointer: a static table of the product).
    TalvexStatusTexts(const char* translationContext, const Tables* tables);

    void setErrorScheme(ErrorScheme scheme) { m_scheme = scheme; }
    // A product whose module has an error table of its own: texts by code (the low byte),
    // where "%1" stands for "Error code <code>:", and a text for codes outside the table. Its
    // interlock codes outside the interlock table join their parts ("Relay contact failure"
    // for high byte 0xFF, then "Off" for low byte 2), and it offers no interlock reset.
    struct ErrorTable
    {
        const char* const* texts = nullptr; // by code; null entries count as not in the table
        int count = 0;
        const char* unknown = nullptr;
        // "%1" stands for the code number alone, and a text without "%1" is shown as it stands
        // (the line-card modules' table).
        bool numberOnly = false;
    };

    TalvexStatusTexts(const char* translationContext, const ErrorTable& errorTable);

    // An interlock value v: rebuilds the interlock text from the interlock table.
    Update interlockRead(quint16 value);
    // An error code (high byte: reporting bus address, low byte: code) of the module at
    // ownAddress.
    Update errorCodeChanged(quint16 errorCode, quint8 ownAddress);

    quint16 errorCode() const { return m_errorCode; }
    QString interlockText() const { return m_interlockText; }

    // The tables themselves, without the precedence state.
    QString interlockTextOf(quint16 value, Indicator::Color* lamp = nullptr, bool* resetVisible = nullptr) const;
    QString errorTextOf(quint16 errorCode, quint8 ownAddress) const;

    // The status bits of the accessory modules (wavelength and filter stages): their lamps and
    // their status line.
    struct StatusBits
    {
        Indicator::Color interlockLamp = Indicator::Green; // bit 1 set: red
        // Orange while any bit of the busy mask is set, else green; a fault (bit 15) then
        // turns the lamp red (emit the status lamp, then red).
        Indicator::Color statusLamp = Indicator::Green;
        bool fault = false;
        // "Interlock: Off in module" when exactly one of bits 2 and 3 is set, else empty; shown
        // only without a fault.
        QString statusText;
    };
    static StatusBits statusBitsOf(quint32 bits, quint32 busyMask);
    // A shutter's lamp: green while the bit is set, grey while clear.
    static Indicator::Color bitLamp(quint32 bits, int bit);
    // The accessory modules' error rule: a code gives "Error code <n>." and a red lamp; 0 gives
    // a green lamp and, only while no status-bit text is held, an empty status line.
    static Update accessoryErrorCode(quint16 errorCode, const QString& heldStatusText);

    // The lamp of a line-card module's LED code (one byte of its LED register): codes 1 to 12 in
    // fours of green, red, orange and yellow, steady (1-4), blinking every 1000 ms (5-8) or every
    // 100 ms (9-12); 0 and every other code grey and steady. intervalMs 0 is steady.
    struct Led
    {
        quint32 color;
        int intervalMs;
    };
    static Led lineCardLed(quint8 code);

    // The firmware text up to and including the first four-digit group that stands between
    // whitespace (and not at the very start); otherwise the text unchanged.
    static QString shortFirmwareVersion(const QString& text);

private:
    QString tr(const char* text) const;
    bool errorHoldsStatusLine() const;

    const char* m_context;
    InterlockTable m_table = InterlockTable::Talvex;
    const Tables* m_tables = nullptr;
    ErrorScheme m_scheme = ErrorScheme::Talvex;
    ErrorTable m_errorTable; // texts null: the main lasers' texts
    quint16 m_errorCode = 0;
    QString m_interlockText;
};
