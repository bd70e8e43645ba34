/*
 * Builds a print copy of a script document. The model's token ranges set highlight formats on each
 * line of the clone, and then a line-number prefix is inserted at the start of that line.
 */
#include "scriptprint.h"

#include "scripthighlighter.h"
#include "scriptmodel.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace ScriptPrint {

QTextDocument* printDocument(const QTextDocument* source, const ScriptModel* model, QObject* parent)
{
    QTextDocument* clone = source->clone(parent);
    QTextCursor cursor(clone);
    const QTextCharFormat numberFormat = ScriptHighlighter::formatForKind(18);
    for (QTextBlock block = clone->begin(); block.isValid(); block = block.next()) {
        // The ranges are applied before the prefix is inserted because they are offsets into the
        // unprefixed line text.
        if (model) {
            const QVector<tScriptToken> ranges = model->highlightTokens(block.text());
            for (const tScriptToken& range : ranges) {
                cursor.setPosition(block.position() + range.start);
                cursor.setPosition(block.position() + range.start + range.length, QTextCursor::KeepAnchor);
                cursor.setCharFormat(ScriptHighlighter::formatForKind(range.kind));
            }
        }
        cursor.setPosition(block.position());
        // blockNumber counts from zero, so the first line reads "   0 ".
        cursor.insertText(QStringLiteral("%1 ").arg(block.blockNumber(), 4), numberFormat);
        cursor.insertText(QStringLiteral("  "), QTextCharFormat());
    }
    return clone;
}

} // namespace ScriptPrint
