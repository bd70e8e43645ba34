/*
 * Turns main-laser status register values into indicator colours and translated status-line text.
 * Static functions build one lazily initialised ProductTable per product, each from
 * mainLaserTableWith either directly or through mainLaserTable with a few fields changed. An
 * object keeps the table it was given, plus the last interlock text and error code. interlockRead
 * and errorCodeChanged both return an Update: a held error stops interlock reads from overwriting
 * the line, and in reporting-module tables a cleared error restores the interlock text. The
 * remaining static functions decode LEDs, firmware strings, status bits and accessory codes
 * without object state.
 */
#include "talvexstatustexts.h"

#include <QCoreApplication>
#include <QRegExp>

#include <algorithm>

namespace {

// The main lasers' table with the codes from 0x0400 up that differ between the products.
TalvexStatusTexts::ProductTable mainLaserTableWith(const QVector<TalvexStatusTexts::InterlockEntry>& ownCodes)
{
    const Indicator::Color red = Indicator::Red;
    TalvexStatusTexts::ProductTable t;
    // interlockTextOf matches values exactly. A null text still applies the lamp and reset flag
    // but leaves the line empty.
    t.interlock = {
        {0x0001, "Interlock: Waiting for reset<br>(Click to reset)", Indicator::Orange, true},
        {0x0002, nullptr, Indicator::Green, false},
        {0x0100, "Interlock: Key switch", red, false},
        {0x0200, "Interlock: Door switch", red, false},
        {0x0300, "Interlock: External module", red, false},
    };
    // Product codes come after the shared ones, and the lookup takes the first match.
    t.interlock += ownCodes;
    t.relayFailure = "Interlock: Relay contact failure";
    t.interlockOff = "Interlock: Off";
    // Indexed by the low error-code byte; null slots and codes past the end fall back to
    // unknownError in errorTextOf.
    t.errors = {nullptr, nullptr, "Interlock opened while emission on.", nullptr, nullptr, "Watchdog timeout."};
    return t;
}

} // namespace

const TalvexStatusTexts::ProductTable& TalvexStatusTexts::mainLaserTable()
{
    // Built once on the first call; the Nembril and reporting-module tables are copies of it with
    // a few fields changed.
    static const ProductTable table = mainLaserTableWith({
        {0x0400, "Interlock: Powerfail", Indicator::Red, false},
        {0x0500, "Interlock: MCU blocks", Indicator::Red, false},
    });
    return table;
}

const TalvexStatusTexts::ProductTable& TalvexStatusTexts::dusmarTable()
{
    static const ProductTable table = [] {
        const Indicator::Color red = Indicator::Red;
        ProductTable t = mainLaserTableWith({
            {0x0400, "Interlock: Application layer interlock", red, false},
            {0x0500, "Interlock: Internal module", red, false},
            {0x0600, "Interlock: Power failure", red, false},
            {0x0700, "Interlock: Reset not allowed", red, false},
        });
        // With joinRelayAndOff, a value such as 0xFF02 shows the relay text followed by the off
        // text rather than the relay text alone.
        t.joinRelayAndOff = true;
        return t;
    }();
    return table;
}

const TalvexStatusTexts::ProductTable& TalvexStatusTexts::nembrilTable()
{
    static const ProductTable table = [] {
        ProductTable t = mainLaserTable();
        t.joinRelayAndOff = true;
        return t;
    }();
    return table;
}

const TalvexStatusTexts::ProductTable& TalvexStatusTexts::reportingModuleTable()
{
    static const ProductTable table = [] {
        ProductTable t = mainLaserTable();
        // Changes which addresses errorTextOf treats as foreign, and makes a cleared error restore
        // the interlock text.
        t.report = ErrorReport::ReportingModule;
        // errorTextOf fills this %1 with the code number.
        t.unknownError = "Error code %1.";
        return t;
    }();
    return table;
}

TalvexStatusTexts::TalvexStatusTexts(const char* translationContext, const ProductTable& table)
    : m_context(translationContext)
    , m_table(table)
{
}

QString TalvexStatusTexts::tr(const char* text) const
{
    return QCoreApplication::translate(m_context, text);
}

QString TalvexStatusTexts::interlockTextOf(quint16 v, Indicator::Color* lamp, bool* resetVisible) const
{
    // Unlisted values start red with reset hidden; only a listed entry sets the lamp or the reset
    // flag.
    Indicator::Color colour = Indicator::Red;
    bool reset = false;
    QString text;
    const auto entry = std::find_if(m_table.interlock.cbegin(), m_table.interlock.cend(),
                                    [v](const InterlockEntry& e) { return e.value == v; });
    if (entry != m_table.interlock.cend()) {
        if (entry->text)
            text = tr(entry->text);
        colour = entry->lamp;
        reset = entry->resetVisible;
    } else {
        // High byte 0xFF selects the relay text and low byte 0x02 the off text; both can apply to
        // one value.
        if ((v >> 8) == 0xFF && m_table.relayFailure)
            text = tr(m_table.relayFailure);
        if ((v & 0xFF) == 0x02 && m_table.interlockOff && (text.isEmpty() || m_table.joinRelayAndOff))
            text += tr(m_table.interlockOff);
        // Anything else is shown as four hex digits: 0x0800 gives "iLockStatus: 0x0800".
        if (text.isEmpty())
            text = QStringLiteral("iLockStatus: 0x%1").arg(v, 4, 16, QLatin1Char('0'));
    }
    if (lamp)
        *lamp = colour;
    if (resetVisible)
        *resetVisible = reset;
    return text;
}

QString TalvexStatusTexts::errorTextOf(quint16 errorCode, quint8 ownAddress) const
{
    // For example, 0x0305 splits into address 3 and code 5.
    const int address = errorCode >> 8;
    const int code = errorCode & 0xFF;
    // A zero low byte is no error whatever the address; errorCodeChanged reads this empty result
    // as cleared.
    if (code == 0)
        return QString();
    // In OtherModule mode, address 0 and the module's own address count as local; any other
    // address gets the generic text with both numbers.
    if (m_table.report == ErrorReport::OtherModule && address != 0 && address != ownAddress)
        return tr("Error on address %1\nError code %2").arg(address).arg(code);
    // In ReportingModule mode only the own address is local, so address 0 also counts as foreign.
    if (m_table.report == ErrorReport::ReportingModule && address != ownAddress)
        return QStringLiteral("Error on address %1.").arg(address);
    const char* listed = code < m_table.errors.size() ? m_table.errors.at(code) : nullptr;
    // With an errorForm, a listed text is wrapped: %1 receives the code and %2 the translated
    // text.
    if (listed && m_table.errorForm)
        return tr(m_table.errorForm).arg(code).arg(tr(listed));
    const QString shown = tr(listed ? listed : m_table.unknownError);
    // arg is only called on a text that has a %1 placeholder.
    if (!shown.contains(QLatin1String("%1")))
        return shown;
    // Without a codeLabel the placeholder gets just the digits, so code 9 with "Error code %1."
    // gives "Error code 9.".
    return shown.arg(m_table.codeLabel ? tr(m_table.codeLabel).arg(code) : QString::number(code));
}

TalvexStatusTexts::Update TalvexStatusTexts::interlockRead(quint16 value)
{
    Update update;
    // The interlock text is always stored, even when it is not shown, so that a later cleared
    // error can restore it.
    m_interlockText = interlockTextOf(value, &update.lamp, &update.resetVisible);
    if (!errorHoldsStatusLine()) {
        update.statusTextChanged = true;
        update.statusText = m_interlockText;
    }
    return update;
}

bool TalvexStatusTexts::errorHoldsStatusLine() const
{
    // Reporting tables look only at the low byte, so an address with code 0 leaves the line to the
    // interlock text; other tables treat any nonzero value as an error.
    if (m_table.report == ErrorReport::ReportingModule)
        return (m_errorCode & 0xFF) != 0;
    return m_errorCode != 0;
}

TalvexStatusTexts::Update TalvexStatusTexts::errorCodeChanged(quint16 errorCode, quint8 ownAddress)
{
    Update update;
    m_errorCode = errorCode;
    update.statusText = errorTextOf(errorCode, ownAddress);
    // A cleared error gives the line back to a held interlock text rather than leaving the old
    // error on it.
    if (m_table.report == ErrorReport::ReportingModule && update.statusText.isEmpty())
        update.statusText = m_interlockText;
    // In other tables, a cleared error while an interlock text is held leaves the line unchanged
    // unless errorAlwaysShown is set.
    update.statusTextChanged = m_table.errorAlwaysShown || m_interlockText.isEmpty() || !update.statusText.isEmpty();
    // The lamp follows only the low byte, so a nonzero address with code 0 still shows green.
    update.lamp = (errorCode & 0xFF) != 0 ? Indicator::Red : Indicator::Green;
    return update;
}

TalvexStatusTexts::Led TalvexStatusTexts::lineCardLed(quint8 code)
{
    static const quint32 colours[] = {0xFF95D400u, 0xFFFF0000u, 0xFFF58B2Eu, 0xFFFFFF00u};
    static const int intervals[] = {0, 1000, 100};
    // Codes outside 1..12 get the fixed fallback colour and interval 0.
    if (code < 1 || code > 12)
        return {0xFF555555u, 0};
    // The colour cycles every code and the interval steps every four codes: code 6 gives
    // colours[1] and intervals[1].
    return {colours[(code - 1) % 4], intervals[(code - 1) / 4]};
}

QString TalvexStatusTexts::shortFirmwareVersion(const QString& text)
{
    // Matches four digits with whitespace on both sides.
    static const QRegExp fourDigits(QStringLiteral("\\s\\d\\d\\d\\d\\s"));
    // indexIn is non-const, so the const static pattern is copied before the search.
    QRegExp pattern(fourDigits);
    const int index = pattern.indexIn(text);
    // Cuts just after the digits: "V 1.2 3456 build" gives "V 1.2 3456". A match at index 0, or no
    // match, returns the text unchanged.
    if (index > 0)
        return text.left(index + 5);
    return text;
}

TalvexStatusTexts::StatusBits TalvexStatusTexts::statusBitsOf(quint32 bits, quint32 busyMask)
{
    StatusBits out;
    out.interlockLamp = (bits & 0x0002) ? Indicator::Red : Indicator::Green;
    out.statusLamp = (bits & busyMask) ? Indicator::Orange : Indicator::Green;
    out.fault = (bits & 0x8000) != 0;
    // The off text appears only when bits 2 and 3 differ; when both are set or both clear,
    // statusText stays empty.
    if (bool(bits & 0x0004) != bool(bits & 0x0008))
        out.statusText = QStringLiteral("Interlock: Off in module");
    return out;
}

Indicator::Color TalvexStatusTexts::bitLamp(quint32 bits, int bit)
{
    return (bits & (1u << bit)) ? Indicator::Green : Indicator::Grey;
}

TalvexStatusTexts::Update TalvexStatusTexts::accessoryErrorCode(quint16 errorCode, const QString& heldStatusText)
{
    Update out;
    // Any nonzero code, address byte included, is shown whole in decimal: 0x0105 gives "Error code
    // 261.".
    if (errorCode != 0) {
        out.statusTextChanged = true;
        out.statusText = QStringLiteral("Error code %1.").arg(errorCode);
        out.lamp = Indicator::Red;
        return out;
    }
    // A cleared code leaves statusText empty and marks it changed only when no text is held, so a
    // held status text stays on the line.
    out.statusTextChanged = heldStatusText.isEmpty();
    out.lamp = Indicator::Green;
    return out;
}
