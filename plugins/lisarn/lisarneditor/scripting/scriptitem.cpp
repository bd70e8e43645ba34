/*
 * Implements how tokens recognise themselves in text and in compiled records. Each matchText
 * override only chooses a regular expression and passes it to matchPattern, which anchors it at
 * the position, checks a named group against the token's name when asked to, and advances the
 * position on success. On the record side, codesMatch tests the command and index bytes under
 * their masks, and matchesRecord tests the value only when its mask is not a field mask;
 * ScriptItemIfReturn always tests the value.
 */
#include "scriptitem.h"

namespace {

// \w+ is greedy, so a word is taken whole: at "Setx" the group is "Setx", which differs from
// "Set", so a token never matches the front of a longer word.
const QRegularExpression& wordPattern()
{
    static const QRegularExpression re(QStringLiteral("(?<name>\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Either a word with an optional leading ':' or a lone '#', so the comment marker needs no word
// characters after it.
const QRegularExpression& commandPattern()
{
    static const QRegularExpression re(QStringLiteral("(?<name>[:]?\\w+|[#]{1})"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ScriptItem

ScriptItem::ScriptItem(const QString& name, quint8 commandCode, quint8 indexCode, quint64 valueCode,
                       quint8 commandMask, quint8 indexMask, quint64 valueMask, const QString& description,
                       int highlightKind, QObject* parent)
    : QObject(parent)
    , m_itemName(name)
    , m_commandCode(commandCode)
    , m_indexCode(indexCode)
    , m_valueCode(valueCode)
    , m_commandMask(commandMask)
    , m_indexMask(indexMask)
    , m_valueMask(valueMask)
    , m_description(description)
    , m_highlightKind(highlightKind)
{
}

ScriptItem::~ScriptItem() = default;

// Exactly these eight masks count as fields; kLowByte (0xFF) and 0xF are not among them, so tokens
// using those compare value bits.
bool ScriptItem::isFieldMask(quint64 mask)
{
    switch (mask) {
    case 0x0000000000000000ULL:
    case 0x000000000000FFFFULL:
    case 0x00000000FFFF0000ULL:
    case 0x0000FFFF00000000ULL:
    case 0xFFFF000000000000ULL:
    case 0x00000000FFFFFFFFULL:
    case 0xFFFFFFFF00000000ULL:
    case 0xFFFFFFFFFFFFFFFFULL:
        return true;
    default:
        return false;
    }
}

// A mask of 0 passes a byte only when the code is also 0, which is how tokens ignore a byte; e.g.
// command 0x39 under mask 0xF0 gives 0x30 and matches Set's code 0x30.
bool ScriptItem::codesMatch(quint8 command, quint8 index) const
{
    return (command & m_commandMask) == m_commandCode && (index & m_indexMask) == m_indexCode;
}

bool ScriptItem::matchesRecord(quint8 command, quint8 index, quint64 value) const
{
    if (!codesMatch(command, index))
        return false;
    // A field mask names a parameter slot, so any value there passes.
    if (!isFieldMask(m_valueMask))
        return (value & m_valueMask) == m_valueCode;
    return true;
}

bool ScriptItem::matchPattern(const QRegularExpression& pattern, const QString& nameGroup,
                              const QString& line, int& pos, QString& itemText, QString& matchedText) const
{
    // pos equal to the length is allowed, so patterns that can match nothing (comment and text)
    // still succeed at the end of a line with an empty match.
    if (pos < 0 || pos > line.size())
        return false;
    // The anchored option makes the match start exactly at pos; no whitespace is skipped here.
    const QRegularExpressionMatch m =
        pattern.match(line, pos, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    if (!m.hasMatch())
        return false;
    // With an empty nameGroup the name test is skipped, and any text the pattern takes is accepted
    // while itemText still receives the defined name, e.g. "*Comment".
    if (!nameGroup.isEmpty() && m.captured(nameGroup).compare(m_itemName, Qt::CaseInsensitive) != 0)
        return false;
    itemText = m_itemName;
    matchedText = m.captured(0);
    // pos moves by the written length: matching "SET" at 4 leaves pos at 7.
    pos += matchedText.size();
    return true;
}

bool ScriptItem::matchText(const QString& line, int& pos, QString& itemText, QString& matchedText)
{
    return matchPattern(wordPattern(), QStringLiteral("name"), line, pos, itemText, matchedText);
}

// ---------------------------------------------------------------------------------------------
// Subclasses

bool ScriptItemCommand::matchText(const QString& line, int& pos, QString& itemText, QString& matchedText)
{
    return matchPattern(commandPattern(), QStringLiteral("name"), line, pos, itemText, matchedText);
}

bool ScriptItemComment::matchText(const QString& line, int& pos, QString& itemText, QString& matchedText)
{
    // ".*" always matches, possibly nothing, so this token succeeds anywhere up to the end of the
    // line.
    static const QRegularExpression re(QStringLiteral("(?<comment>.*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return matchPattern(re, QString(), line, pos, itemText, matchedText);
}

ScriptItemOperator::ScriptItemOperator(const QString& name, quint8 commandCode, quint8 indexCode,
                                       quint64 valueCode, quint8 commandMask, quint8 indexMask,
                                       quint64 valueMask, const QString& description, int highlightKind,
                                       bool assignment, QObject* parent)
    : ScriptItem(name, commandCode, indexCode, valueCode, commandMask, indexMask, valueMask, description,
                 highlightKind, parent)
    , m_assignment(assignment)
{
}

bool ScriptItemOperator::matchText(const QString& line, int& pos, QString& itemText, QString& matchedText)
{
    // An assignment operator is exactly one character; a comparison takes every operator
    // character in a row, so "<=" is never "<" followed by "=".
    static const QRegularExpression assignment(QStringLiteral("(?<operator>[=\\+-]{1})"));
    static const QRegularExpression comparison(QStringLiteral("(?<operator>[!<>=]+)"));
    // The name check then decides: "<=" is taken whole and only the token named "<=" accepts it;
    // the one-character assignment pattern on "+=" takes "+" and leaves "=".
    return matchPattern(m_assignment ? assignment : comparison, QStringLiteral("operator"), line, pos,
                        itemText, matchedText);
}

ScriptItemText::ScriptItemText(const QString& name, quint8 commandCode, quint8 indexCode, quint64 valueCode,
                               quint8 commandMask, quint8 indexMask, quint64 valueMask,
                               const QString& description, int highlightKind, int maxLength, QObject* parent)
    : ScriptItem(name, commandCode, indexCode, valueCode, commandMask, indexMask, valueMask, description,
                 highlightKind, parent)
    , m_maxLength(maxLength)
{
}

bool ScriptItemText::matchText(const QString& line, int& pos, QString& itemText, QString& matchedText)
{
    // \w* may match nothing; m_maxLength is not checked here.
    static const QRegularExpression re(QStringLiteral("(?<text>\\w*)"), QRegularExpression::CaseInsensitiveOption);
    return matchPattern(re, QString(), line, pos, itemText, matchedText);
}

ScriptItemValue::ScriptItemValue(const QString& name, quint8 commandCode, quint8 indexCode, quint64 valueCode,
                                 quint8 commandMask, quint8 indexMask, quint64 valueMask,
                                 const QString& description, int highlightKind, double minimum,
                                 double maximum, bool fixedPoint, int numberFormat, bool nanAllowed,
                                 double scale, QObject* parent)
    : ScriptItem(name, commandCode, indexCode, valueCode, commandMask, indexMask, valueMask, description,
                 highlightKind, parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_fixedPoint(fixedPoint)
    , m_numberFormat(numberFormat)
    , m_nanAllowed(nanAllowed)
    , m_scale(scale)
{
}

bool ScriptItemValue::matchText(const QString& line, int& pos, QString& itemText, QString& matchedText)
{
    // Digits with one optional leading character (integers) or one decimal point (decimals);
    // no exponent. Whether the text is a valid number in range is the parser's business.
    static const QRegularExpression unsignedInteger(QStringLiteral("(?<value>.?\\d+)"));
    static const QRegularExpression signedInteger(QStringLiteral("(?<value>.?[\\+-]?\\d+)"));
    // "2." and "2.5" take the first alternative, ".5" and "25" the second; "1e3" stops before "e"
    // and gives "1".
    static const QRegularExpression decimal(QStringLiteral("(?<value>[\\+-]?\\d+\\.\\d*|[\\+-]?\\.?\\d+)"));
    // Any format other than 0 or 1 uses the decimal pattern.
    const QRegularExpression& re = m_numberFormat == UnsignedInteger ? unsignedInteger
        : m_numberFormat == SignedInteger                            ? signedInteger
                                                                     : decimal;
    return matchPattern(re, QString(), line, pos, itemText, matchedText);
}

bool ScriptItemFluorophore::matchText(const QString& line, int& pos, QString& itemText, QString& matchedText)
{
    // \S+ runs up to the next whitespace, so names with punctuation are taken whole and compared
    // ignoring case.
    static const QRegularExpression re(QStringLiteral("(?<name>\\S+)"), QRegularExpression::CaseInsensitiveOption);
    return matchPattern(re, QStringLiteral("name"), line, pos, itemText, matchedText);
}

// Unlike the base, the value is compared even though the mask is a field mask.
bool ScriptItemIfReturn::matchesRecord(quint8 command, quint8 index, quint64 value) const
{
    return codesMatch(command, index) && (value & m_valueMask) == m_valueCode;
}

bool ScriptItemIfReturn::matchText(const QString& line, int& pos, QString& itemText, QString& matchedText)
{
    return matchPattern(commandPattern(), QStringLiteral("name"), line, pos, itemText, matchedText);
}
