#include "talvexstatustexts.h"

#include <QCoreApplication>
#include <QRegExp>

#include <algorithm>

TalvexStatusTexts::TalvexStatusTexts(const char* translationContext)
    : m_context(translationContext)
{
}

TalvexStatusTexts::TalvexStatusTexts(const char* translationContext, InterlockTable table)
    : m_context(translationContext)
    , m_table(table)
{
}

TalvexStatusTexts::TalvexStatusTexts(const char* translationContext, const ErrorTable& errorTable)
    : m_context(translationContext)
    , m_errorTable(errorTable)
{
}

TalvexStatusTexts::TalvexStatusTexts(const char* translationContext, const Tables* tables)
    : m_context(translationContext)
    , m_tables(tables)
{
}

QString TalvexStatusTexts::tr(const char* text) const
{
    return QCoreApplication::translate(m_context, text);
}

QString TalvexStatusTexts::interlockTextOf(quint16 v, Indicator::Color* lamp, bool* resetVisible) const
{
    Indicator::Color colour = Indicator::Red;
    bool reset = false;
    QString text;
    if (m_tables) {
        const auto entry = std::find_if(m_tables->interlock.cbegin(), m_tables->interlock.cend(),
                                        [v](const InterlockEntry& e) { return e.value == v; });
        if (entry != m_tables->interlock.cend()) {
            text = entry->text ? tr(entry->text) : QString();
            colour = entry->lamp;
            reset = entry->resetVisible;
        } else if ((v >> 8) == 0xFF && m_tables->relayFailure) {
            text = tr(m_tables->relayFailure);
        } else {
            text = QStringLiteral("iLockStatus: 0x%1").arg(v, 4, 16, QLatin1Char('0'));
        }
    } else if (v == 0x0001) {
        text = tr("Interlock: Waiting for reset<br>(Click to reset)");
        colour = Indicator::Orange;
        reset = true;
    } else if (v == 0x0002) {
        colour = Indicator::Green;
    } else if (v == 0x0100) {
        text = tr("Interlock: Key switch");
    } else if (v == 0x0200) {
        text = tr("Interlock: Door switch");
    } else if (v == 0x0300) {
        text = tr("Interlock: External module");
    } else if (m_table == InterlockTable::Dusmar && v >= 0x0400 && v <= 0x0700 && (v & 0xFF) == 0) {
        const char* const texts[] = {"Interlock: Application layer interlock", "Interlock: Internal module",
                                     "Interlock: Power failure", "Interlock: Reset not allowed"};
        text = tr(texts[(v >> 8) - 4]);
    } else if (m_table == InterlockTable::Nembril && (v == 0x0400 || v == 0x0500)) {
        text = v == 0x0400 ? tr("Interlock: Powerfail") : tr("Interlock: MCU blocks");
    } else if (m_table != InterlockTable::Talvex) {
        if ((v >> 8) == 0xFF)
            text = tr("Interlock: Relay contact failure");
        if ((v & 0xFF) == 0x02)
            text += tr("Interlock: Off");
        if (text.isEmpty())
            text = QStringLiteral("iLockStatus: 0x%1").arg(v, 4, 16, QLatin1Char('0'));
    } else if (v == 0x0400) {
        text = tr("Interlock: Powerfail");
    } else if (v == 0x0500) {
        text = tr("Interlock: MCU blocks");
    } else if (m_errorTable.texts) {
        if ((v >> 8) == 0xFF)
            text += tr("Interlock: Relay contact failure");
        if ((v & 0xFF) == 0x02)
            text += tr("Interlock: Off");
        if (text.isEmpty())
            text = QStringLiteral("iLockStatus: 0x%1").arg(v, 4, 16, QLatin1Char('0'));
    } else if ((v >> 8) == 0xFF) {
        text = tr("Interlock: Relay contact failure");
    } else if ((v & 0xFF) == 0x02) {
        text = tr("Interlock: Off");
    } else {
        text = QStringLiteral("iLockStatus: 0x%1").arg(v, 4, 16, QLatin1Char('0'));
    }
    if (m_errorTable.texts)
        reset = false;
    if (lamp)
        *lamp = colour;
    if (resetVisible)
        *resetVisible = reset;
    return text;
}

QString TalvexStatusTexts::errorTextOf(quint16 errorCode, quint8 ownAddress) const
{
    const int address = errorCode >> 8;
    const int code = errorCode & 0xFF;
    if (m_tables) {
        if (code == 0)
            return QString();
        if (code <= m_tables->errors.size())
            return tr("Error code %1: %2").arg(code).arg(tr(m_tables->errors.at(code - 1)));
        return tr("Error code %1").arg(code);
    }
    if (m_scheme == ErrorScheme::ReportingModule) {
        if (code == 0)
            return QString();
        if (address != ownAddress)
            return QStringLiteral("Error on address %1.").arg(address);
        if (code == 2)
            return tr("Interlock opened while emission on.");
        if (code == 5)
            return tr("Watchdog timeout.");
        return QStringLiteral("Error code %1.").arg(code);
    }
    if (address != 0 && address != ownAddress && code != 0)
        return tr("Error on address %1\nError code %2").arg(address).arg(code);
    if (m_errorTable.texts) {
        if (code == 0)
            return QString();
        const char* text = code < m_errorTable.count ? m_errorTable.texts[code] : nullptr;
        const QString shown = tr(text ? text : m_errorTable.unknown);
        if (m_errorTable.numberOnly)
            return shown.contains(QLatin1String("%1")) ? shown.arg(code) : shown;
        // A table whose texts name their code themselves has no "%1".
        return shown.contains(QLatin1String("%1")) ? shown.arg(tr("Error code %1:").arg(code)) : shown;
    }
    if (code == 2)
        return tr("Interlock opened while emission on.");
    if (code == 5)
        return tr("Watchdog timeout.");
    if (code != 0)
        return tr("Error code %1").arg(code);
    return QString();
}

TalvexStatusTexts::Update TalvexStatusTexts::interlockRead(quint16 value)
{
    Update update;
    m_interlockText = interlockTextOf(value, &update.lamp, &update.resetVisible);
    if (!errorHoldsStatusLine()) {
        update.statusTextChanged = true;
        update.statusText = m_interlockText;
    }
    return update;
}

bool TalvexStatusTexts::errorHoldsStatusLine() const
{
    if (m_scheme == ErrorScheme::ReportingModule)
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
    if (m_scheme == ErrorScheme::ReportingModule && update.statusText.isEmpty())
        update.statusText = m_interlockText;
    update.statusTextChanged =
        (m_tables && m_tables->errorAlwaysShown) || m_interlockText.isEmpty() || !update.statusText.isEmpty();
    update.lamp = (errorCode & 0xFF) != 0 ? Indicator::Red : Indicator::Green;
    return update;
}

TalvexStatusTexts::Led TalvexStatusTexts::lineCardLed(quint8 code)
{
    static const quint32 colours[] = {0xFF95D400u, 0xFFFF0000u, 0xFFF58B2Eu, 0xFFFFFF00u};
    static const int intervals[] = {0, 1000, 100};
    if (code < 1 || code > 12)
        return {0xFF555555u, 0};
    return {colours[(code - 1) % 4], intervals[(code - 1) / 4]};
}

QString TalvexStatusTexts::shortFirmwareVersion(const QString& text)
{
    static const QRegExp fourDigits(QStringLiteral("\\s\\d\\d\\d\\d\\s"));
    QRegExp pattern(fourDigits);
    const int index = pattern.indexIn(text);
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
    if (errorCode != 0) {
        out.statusTextChanged = true;
        out.statusText = QStringLiteral("Error code %1.").arg(errorCode);
        out.lamp = Indicator::Red;
        return out;
    }
    out.statusTextChanged = heldStatusText.isEmpty();
    out.lamp = Indicator::Green;
    return out;
}
