/*
 * Turns the script model's token ranges for one text line into character formats. highlightBlock
 * asks the model for the ranges of the line and applies formatForKind to each one. A line with no
 * ranges gets the default format over its whole length, and without a model the block is left
 * untouched.
 */
#include "scripthighlighter.h"

#include "scriptmodel.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>

ScriptHighlighter::ScriptHighlighter(ScriptModel* model, QTextDocument* document)
    : QSyntaxHighlighter(document)
    , m_model(model)
{
}

QTextCharFormat ScriptHighlighter::formatForKind(int kind)
{
    struct Look
    {
        bool bold;
        QColor foreground; // invalid: unchanged
    };
    const QColor darkMagenta(128, 0, 128);
    const QColor darkGreen(0, 128, 0);
    const QColor darkBlue(0, 0, 128);
    const QColor blue(0, 0, 255);
    const QColor darkRed(128, 0, 0);
    const QColor darkYellow(128, 128, 0);
    const QColor darkCyan(0, 128, 128);
    const QColor black(0, 0, 0);

    QTextCharFormat format;
    format.setFontWeight(QFont::Normal);
    Look look{false, QColor()};
    switch (kind) {
    // The cases follow the model's Kind values: 1 commands, 2 comments, 5 and 6 decimals and line
    // numbers, 7 and 8 variables and options, 9 fluorophores, 10 to 15 the filter words and
    // values, 16 errors.
    case 1: look = {true, darkMagenta}; break;
    case 2: look = {false, darkGreen}; break;
    case 4: look = {false, darkBlue}; break;
    case 5: look = {false, blue}; break;
    case 6: look = {true, blue}; break;
    case 7:
    case 8: look = {true, darkRed}; break;
    case 9: look = {true, blue}; break;
    case 10: look = {true, darkYellow}; break;
    case 11: look = {true, darkCyan}; break;
    case 12: look = {true, black}; break;
    case 13: look = {false, darkYellow}; break;
    case 14: look = {false, darkCyan}; break;
    case 15: look = {false, black}; break;
    case 16:
        look = {false, QColor(255, 0, 0)};
        format.setFontUnderline(true);
        break;
    case 17: look = {false, QColor(255, 128, 128)}; break;
    case 18:
        // Kind 18 builds its own format and returns early: grey text on light grey in the system's
        // fixed-width font, bold, with no look applied.
        format.setBackground(QColor(192, 192, 192));
        format.setForeground(QColor(128, 128, 128));
        format.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        format.setFontWeight(QFont::Bold);
        return format;
    default: break; // 0, 3 and unknown kinds: plain
    }
    if (look.bold)
        format.setFontWeight(QFont::Bold);
    if (look.foreground.isValid())
        format.setForeground(look.foreground);
    return format;
}

void ScriptHighlighter::highlightBlock(const QString& text)
{
    // The QPointer becomes null once the model is destroyed, so a highlighter that outlives its
    // model stops colouring.
    if (!m_model)
        return;
    const QVector<tScriptToken> ranges = m_model->highlightTokens(text);
    if (ranges.isEmpty()) {
        setFormat(0, text.size(), QTextCharFormat());
        return;
    }
    // Ranges are applied in the order the model returns them, so where two overlap the later
    // format wins.
    for (const tScriptToken& range : ranges)
        setFormat(range.start, range.length, formatForKind(range.kind));
}
