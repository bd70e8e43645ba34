// ScriptModel: turning compiled records back into script lines, and recognising the commands
// that the module hands back to the PC.
#include "scriptmodel.h"

#include "scriptitem.h"
#include "treedataitem.h"

#include <QLocale>

#include <cmath>
#include <cstring>

namespace {

// Reads the 32 bits as a float through memcpy, the reverse of the parser's floatBits, so a field
// written by encodeValue comes back as the same float.
float floatFromBits(quint32 bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Trailing zeros of the decimals and then a trailing point removed.
QString trimmedDecimals(QString text)
{
    // Only text with a decimal point is trimmed, so "100" stays "100"; "12.500" becomes "12.5" and
    // "3.0" becomes "3".
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool isPcSideCommand(const tScriptData& record)
{
    // Commands 0x90 to 0x9F inclusive are the ones the decode methods below accept as coming back
    // from the module.
    return record.command >= 0x90 && record.command <= 0x9F;
}

} // namespace

void ScriptModel::recordToText(QString& text, const ScriptLineData& lineData) const
{
    // appendNodeText only appends, so the text is cleared first and a reused string keeps nothing
    // of an earlier line.
    text.clear();
    appendNodeText(m_root, text, lineData);
}

bool ScriptModel::takesWholeValue(const ScriptItem* token) const
{
    // These tokens match on the whole value code, so appendNodeText also demands an exact value
    // and not just a matching record.
    return token == m_allItem || qobject_cast<const ScriptItemFluorophore*>(token) != nullptr;
}

void ScriptModel::appendNodeText(TreeDataItem* node, QString& text, const ScriptLineData& lineData) const
{
    const tScriptData& record = lineData.scriptData;
    for (TreeDataItem* child : node->children()) {
        for (ScriptItem* token : child->data()) {
            // The children and their tokens are tried in tree order, and the first token that fits
            // the record's command, index and value is the one written.
            if (!token->matchesRecord(record.command, record.index, record.value))
                continue;
            // A fluorophore and "All" stand for one exact value.
            if (takesWholeValue(token) && record.value != token->m_valueCode)
                continue;
            if (auto* number = qobject_cast<ScriptItemValue*>(token)) {
                const QString value = valueText(number, lineData);
                // An empty value text (an absent power or time-out) writes no word, but the walk
                // still goes on below the child.
                if (!value.isEmpty()) {
                    if (!text.isEmpty())
                        text.append(QLatin1Char(' '));
                    text.append(value);
                }
            } else {
                if (!text.isEmpty())
                    text.append(QLatin1Char(' '));
                text.append(token->m_itemName);
            }
            // Only one token is taken on each level, and the walk then stops at this level, so
            // each level adds at most one word.
            appendNodeText(child, text, lineData);
            return;
        }
    }
}

QString ScriptModel::valueText(const ScriptItemValue* token, const ScriptLineData& lineData) const
{
    const quint64 value = lineData.scriptData.value;
    const quint64 mask = token->m_valueMask;
    int shift = -1;
    bool word = false;
    // The mask picks the field: the four 16-bit masks hold signed whole or fixed-point numbers,
    // and the two 32-bit masks hold floats.
    switch (mask) {
    case 0x000000000000FFFFULL: shift = 0; word = true; break;
    case 0x00000000FFFF0000ULL: shift = 16; word = true; break;
    case 0x0000FFFF00000000ULL: shift = 32; word = true; break;
    case 0xFFFF000000000000ULL: shift = 48; word = true; break;
    case 0x00000000FFFFFFFFULL: shift = 0; break;
    case 0xFFFFFFFF00000000ULL: shift = 32; break;
    default: return QStringLiteral("ValueErr");
    }

    if (word) {
        // The field is read as signed 16 bits and divided by the scale. For example, 0xFFFE gives
        // -2, and with scale 1 and fixed point, 5325 gives "532.5".
        const qint16 raw = qint16(quint16((value >> shift) & 0xFFFF));
        const qint64 n = qint64(double(raw) / token->m_scale);
        if (token->m_fixedPoint)
            return trimmedDecimals(QString::number(double(n) / 10.0, 'f', 1));
        return QString::number(n);
    }

    const quint32 bits = quint32((value >> shift) & 0xFFFFFFFFULL);
    const float f = floatFromBits(bits);
    if (std::isnan(f))
        return QString(); // an absent power
    if (bits == 0 && token->m_minimum > 0)
        return QString(); // an absent time-out: no line can give a zero there
    const double number = double(f) / token->m_scale;
    // Six decimals, unless the number needs more to compile back to the same float.
    QString text;
    // For example, a float that prints as "0.1" already reads back equal at six decimals. If no
    // count up to 60 matches, the text with 60 decimals is returned.
    for (int decimals = 6; decimals <= 60; ++decimals) {
        text = trimmedDecimals(QString::number(number, 'f', decimals));
        if (float(QLocale::c().toDouble(text) * token->m_scale) == f)
            break;
    }
    return text;
}

bool ScriptModel::decodeFluorophoreCommand(const tScriptData& record, int* kind, quint64* value) const
{
    // The record must be a PC-side command and also fit the fluorophore token before Show or Hide
    // is checked. A record that fits neither gives false.
    if (!isPcSideCommand(record)
        || !m_fluorophoreItem->matchesRecord(record.command, record.index, record.value))
        return false;
    int k = -1;
    if (m_showItem->matchesRecord(record.command, record.index, record.value))
        k = 0;
    else if (m_hideItem->matchesRecord(record.command, record.index, record.value))
        k = 1;
    if (k < 0)
        return false;
    if (kind)
        *kind = k;
    if (value)
        *value = record.value;
    return true;
}

bool ScriptModel::decodeDialogCommand(const tScriptData& record, int* kind, quint64* value) const
{
    Q_UNUSED(value)
    if (!isPcSideCommand(record) || !m_dialogItem->matchesRecord(record.command, record.index, record.value)
        || !m_continueItem->matchesRecord(record.command, record.index, record.value))
        return false;
    if (kind)
        *kind = 0;
    return true;
}
