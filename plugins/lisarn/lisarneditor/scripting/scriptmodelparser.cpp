// ScriptModel: compiling a line, its highlight ranges and its completion path. All three walk
// the command tree the same way: skip white space, offer the position to the children of the
// current node in order (a child that needs a separator only after white space), take the
// first token that matches, and go on below the child that holds it.
#include "scriptmodel.h"

#include "scriptitem.h"
#include "treedataitem.h"

#include <QLocale>

#include <cmath>
#include <cstring>

namespace {

bool isBlank(const QString& text, int from)
{
    // A negative start counts from 0, and a start at or past the end gives true.
    for (int i = qMax(0, from); i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            return false;
    }
    return true;
}

int skipSpace(const QString& text, int pos, int limit)
{
    // Stops at the limit even inside white space, so callers can cut the scan at the cursor.
    while (pos < limit && text.at(pos).isSpace())
        ++pos;
    return pos;
}

bool separatorBefore(const QString& text, int pos)
{
    // Position 0 is never separated, so a child that needs a separator can never hold the first
    // word of a line.
    return pos > 0 && pos <= text.size() && text.at(pos - 1).isSpace();
}

// A line may end after the node when no child of it is mandatory.
bool mayEndAfter(const TreeDataItem* node)
{
    // A node without children also gives true.
    for (const TreeDataItem* child : node->children()) {
        if (child->isMandatory())
            return false;
    }
    return true;
}

// Tries the tokens of the node's children at pos. Returns the child whose token matched (and
// the token), or null.
TreeDataItem* takeToken(const TreeDataItem* node, const QString& text, int& pos, int limit,
                        ScriptItem** token, QString* itemText, QString* matchedText)
{
    // This is computed once for the start position and used for every child.
    const bool separated = separatorBefore(text, pos);
    for (TreeDataItem* child : node->children()) {
        if (child->needsSeparator() && !separated)
            continue;
        // No token may start at or past the limit. Callers treat pos after a match as the end of
        // the matched text.
        if (pos >= limit)
            continue;
        for (ScriptItem* item : child->data()) {
            // The first matching token wins, so the order of the children and of their tokens
            // decides between overlapping words.
            if (item->matchText(text, pos, *itemText, *matchedText)) {
                *token = item;
                return child;
            }
        }
    }
    return nullptr;
}

quint32 floatBits(float f)
{
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

bool ScriptModel::parseLine(const QString& text, ScriptLineData* lineData) const
{
    // Every output is reset first, because later steps only OR bits into the record and a reused
    // lineData would otherwise keep an old error.
    lineData->errorPos = 0;
    lineData->errorCode = 0;
    lineData->errorText.clear();
    lineData->text = text;
    lineData->scriptData = tScriptData();
    if (isBlank(text, 0)) {
        // The no-operation line.
        lineData->scriptData.command = 0x10;
        lineData->parsePending = false;
        return true;
    }
    // The result of parseNode is not used here: errorCode alone tells success, since every failure
    // path sets it.
    parseNode(m_root, 0, lineData);
    lineData->parsePending = false;
    return lineData->errorCode == 0;
}

bool ScriptModel::parseNode(TreeDataItem* node, int position, ScriptLineData* lineData) const
{
    const QString& text = lineData->text;
    int pos = skipSpace(text, position, text.size());
    ScriptItem* token = nullptr;
    QString itemText, matchedText;
    TreeDataItem* child = takeToken(node, text, pos, text.size(), &token, &itemText, &matchedText);
    if (child) {
        tScriptData& record = lineData->scriptData;
        // Each token on the path adds its bits to the zeroed record, so the command, index and
        // value are built up word by word.
        record.command |= token->m_commandCode;
        record.index |= token->m_indexCode;
        record.value |= token->m_valueCode;
        if (auto* number = qobject_cast<ScriptItemValue*>(token)) {
            if (!encodeValue(number, pos, matchedText, lineData))
                return false;
        }
        return parseNode(child, pos, lineData);
    }
    // The line is accepted only when no child of the node is mandatory and nothing but white space
    // follows.
    if (mayEndAfter(node) && isBlank(text, pos))
        return true;
    // On a syntax error the partly built record is dropped and replaced by command 0xE0, with
    // error 1 at the first position no token accepted.
    lineData->scriptData = tScriptData();
    lineData->scriptData.command = 0xE0;
    setError(lineData, 1, pos);
    return false;
}

void ScriptModel::setError(ScriptLineData* lineData, int code, int position) const
{
    lineData->errorCode = code;
    lineData->errorPos = position;
    errorText(lineData);
}

void ScriptModel::errorText(ScriptLineData* lineData) const
{
    const QString pos = QString::number(lineData->errorPos);
    switch (lineData->errorCode) {
    case 0:
        lineData->errorText.clear();
        break;
    case 1:
        lineData->errorText = tr("Syntax error at position %1").arg(pos);
        break;
    case 2:
        lineData->errorText = tr("Invalid value at position %1").arg(pos);
        break;
    case 3:
        lineData->errorText = tr("Value at position %1 out of range").arg(pos);
        break;
    case 4:
        lineData->errorText = tr("Text at position %1 out of range").arg(pos);
        break;
    case 5:
        lineData->errorText = tr("Internal script model error, item at position %1").arg(pos);
        break;
    default:
        lineData->errorText = tr("Uknown error %1 at position %2").arg(lineData->errorCode).arg(pos);
        break;
    }
}

bool ScriptModel::encodeValue(ScriptItemValue* token, int position, const QString& matchedText,
                              ScriptLineData* lineData) const
{
    // position lies after the matched number, so the error points at its start. For example, a
    // number "12" ending at 7 reports 5.
    const int errorPos = position - matchedText.size();
    const auto fail = [&](int code) {
        setError(lineData, code, errorPos);
        return false;
    };

    bool isWhole = false;
    bool isDecimal = false;
    // The text is parsed both as a base-10 integer and as a C-locale double, so "1.5" is only
    // decimal and the decimal point does not depend on the user's locale.
    const qint64 whole = matchedText.toInt(&isWhole, 10);
    const double decimal = QLocale::c().toDouble(matchedText, &isDecimal);
    if (!isWhole && !isDecimal)
        return fail(2);

    const quint64 mask = token->m_valueMask;
    int shift = 0;
    int width = 0;
    switch (mask) {
    case 0x000000000000FFFFULL: shift = 0; width = 16; break;
    case 0x00000000FFFF0000ULL: shift = 16; width = 16; break;
    case 0x0000FFFF00000000ULL: shift = 32; width = 16; break;
    case 0xFFFF000000000000ULL: shift = 48; width = 16; break;
    case 0x00000000FFFFFFFFULL: shift = 0; width = 32; break;
    case 0xFFFFFFFF00000000ULL: shift = 32; width = 32; break;
    // An unknown mask is error 5 rather than a value error.
    default: return fail(5);
    }

    quint64 field = 0;
    if (width == 16 && !token->m_fixedPoint) {
        // Whole numbers (line numbers).
        if (!isWhole)
            return fail(2);
        // The range is checked on the typed number before scaling, and the scaled result is stored
        // as a two's-complement 16-bit field.
        if (whole < qint64(token->m_minimum) || whole > qint64(token->m_maximum))
            return fail(3);
        field = quint16(qint16(qint64(whole * token->m_scale)));
    } else if (width == 16) {
        // Fixed point in tenths (wavelength and bandwidth).
        const qint64 tenths = isWhole ? whole * 10 : qint64(std::trunc(decimal * 10.0));
        const double number = double(tenths) / 10.0;
        if (number < token->m_minimum || number > token->m_maximum)
            return fail(3);
        field = quint16(qint16(qint64(double(tenths) * token->m_scale)));
    } else {
        // Single-precision floats.
        if (!isDecimal)
            return fail(2);
        // NaN passes only where the token allows it, and it skips the range test.
        if (std::isnan(decimal)) {
            if (!token->m_nanAllowed)
                return fail(3);
        } else if (decimal < token->m_minimum || decimal > token->m_maximum) {
            return fail(3);
        }
        field = floatBits(float(decimal * token->m_scale));
    }
    tScriptData& record = lineData->scriptData;
    // Only the masked bits are replaced, so value bits ORed in by earlier tokens stay.
    record.value = (record.value & ~mask) | ((field << shift) & mask);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Highlight ranges

QVector<tScriptToken> ScriptModel::highlightTokens(const QString& text) const
{
    QVector<tScriptToken> tokens;
    if (isBlank(text, 0))
        return tokens;
    highlightNode(m_root, text, 0, tokens);
    return tokens;
}

void ScriptModel::highlightNode(TreeDataItem* node, const QString& text, int position,
                                QVector<tScriptToken>& tokens) const
{
    int pos = skipSpace(text, position, text.size());
    ScriptItem* token = nullptr;
    QString itemText, matchedText;
    TreeDataItem* child = takeToken(node, text, pos, text.size(), &token, &itemText, &matchedText);
    if (child) {
        // The range starts where the matched text begins (pos lies after it), spans its length,
        // and takes the token's highlight kind.
        tScriptToken range{pos - int(matchedText.size()), int(matchedText.size()), token->m_highlightKind};
        if (auto* number = qobject_cast<ScriptItemValue*>(token)) {
            // A scratch lineData checks the number without touching a caller's record. A bad value
            // is coloured as an error and the rest of the line gets no ranges.
            ScriptLineData scratch;
            scratch.text = text;
            if (!encodeValue(number, pos, matchedText, &scratch)) {
                range.kind = HighlightError;
                tokens.append(range);
                return;
            }
        }
        tokens.append(range);
        highlightNode(child, text, pos, tokens);
        return;
    }
    if (mayEndAfter(node) && isBlank(text, pos))
        return;
    // Everything from the first unmatched position to the line's end becomes one error range.
    tokens.append({pos, int(text.size()) - pos, HighlightError});
}

// ---------------------------------------------------------------------------------------------
// Completion path

QStringList ScriptModel::completionPath(const QString& text, int cursor) const
{
    QStringList words;
    // A negative cursor or one past the text both mean the whole line.
    const int end = cursor < 0 ? text.size() : qMin(cursor, int(text.size()));
    collectPath(m_root, text, end, 0, words);
    return words;
}

void ScriptModel::collectPath(TreeDataItem* node, const QString& text, int end, int position,
                              QStringList& words) const
{
    // Tokens may start only before the cursor, but their match may run past it, which the next
    // branch handles.
    int pos = skipSpace(text, position, qMin(end, int(text.size())));
    ScriptItem* token = nullptr;
    QString itemText, matchedText;
    TreeDataItem* child = takeToken(node, text, pos, qMin(end, int(text.size())), &token, &itemText, &matchedText);
    if (child) {
        // The tree name of the token is added, not the typed text.
        words.append(itemText);
        collectPath(child, text, end, pos, words);
        return;
    }
    // For example, with "abc def", cursor 5 and a last word "def" ending at 7, the start is 4 and
    // the word becomes "d". A word containing '*' is kept whole.
    if (pos > end) {
        // The last word runs past the cursor: it is only typed up to there.
        if (!words.isEmpty() && !words.last().contains(QLatin1Char('*'))) {
            const int start = pos - int(words.last().size());
            words.last() = text.mid(start, end - start).trimmed();
        }
        return;
    }
    if (pos > text.size())
        return;
    const bool separated = separatorBefore(text, pos);
    // If any child needs a separator and none stands before pos, the path ends at the last matched
    // word, with no partial word added.
    for (const TreeDataItem* c : node->children()) {
        if (c->needsSeparator() && !separated)
            return;
    }
    // The typed part of the next word is added. It is empty when the cursor sits after white
    // space, which tells the caller that a new word starts there.
    words.append(text.mid(pos, end - pos).trimmed());
}
