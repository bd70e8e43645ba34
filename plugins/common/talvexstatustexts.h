#pragma once

#include "indicator.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

// The status column's texts and lamps of a module, computed from its error code and its
// interlock register (0x32) by the product's table (ProductTable), and the shortened firmware
// text. One table per product holds all that differs; the object keeps the two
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

    // One interlock value of a product's table: its text (null: none), lamp and reset button.
    struct InterlockEntry
    {
        quint16 value;
        const char* text;
        Indicator::Color lamp;
        bool resetVisible;
    };

    // What the error register's high byte means.
    enum class ErrorReport {
        // Nothing: only the code counts.
        CodeOnly,
        // The bus address of the module that reports the code: an address neither 0 nor the
        // module's own reads "Error on address a\nError code n".
        OtherModule,
        // The reporting module's bus address: every address but the module's own (0 included)
        // reads "Error on address a."; only the code byte decides whether an error holds the
        // status line, and a cleared error shows the held interlock text again.
        ReportingModule,
    };

    // A product's status texts, filled once per product (a static of the product) and given to
    // the constructor. All texts are translated in the object's context.
    struct ProductTable
    {
        // Interlock register: the listed values with their texts, lamps and reset button; any
        // other value reads relayFailure for high byte 0xFF, interlockOff for low byte 0x02 (both
        // joined where joinRelayAndOff, else the relay text alone) and "iLockStatus: 0x<hex>"
        // where neither applies, with a red lamp and no reset button.
        QVector<InterlockEntry> interlock;
        const char* relayFailure = nullptr;
        const char* interlockOff = nullptr;
        bool joinRelayAndOff = false;

        // Error register: the code is the low byte (0: no error); the high byte reads as report.
        ErrorReport report = ErrorReport::OtherModule;
        // Texts by code; null entries and codes past the end read unknownError.
        QVector<const char*> errors;
        const char* unknownError = "Error code %1";
        // What "%1" in an error text stands for, with "%1" in it the code; null: the code alone.
        // A text without "%1" is shown as it stands.
        const char* codeLabel = nullptr;
        // The form a listed text is shown in, "%1" the code and "%2" the text; null: the text.
        const char* errorForm = nullptr;
        // The error text goes to the status line on every report, an empty one included.
        bool errorAlwaysShown = false;
    };

    // The main lasers' table: waiting for reset (orange, reset button), closed (green), key
    // switch, door switch, external module, powerfail (0x0400) and MCU blocks (0x0500); relay
    // failure before "Off"; error codes 2 and 5 with texts, others "Error code n", a code of
    // another module by its address.
    static const ProductTable& mainLaserTable();
    // The Dusmar's: 0x0400-0x0700 are its own four texts, relay and "Off" texts joined.
    static const ProductTable& dusmarTable();
    // The Nembril's: the main lasers' codes, relay and "Off" texts joined.
    static const ProductTable& nembrilTable();
    // Lasers that report errors as ErrorReport::ReportingModule: the main lasers' interlock
    // texts, "Error code n." for codes without text.
    static const ProductTable& reportingModuleTable();

    explicit TalvexStatusTexts(const char* translationContext, const ProductTable& table = mainLaserTable());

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
    ProductTable m_table;
    quint16 m_errorCode = 0;
    QString m_interlockText;
};
