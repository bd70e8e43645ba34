#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class ScriptModel;

// Colours every line of a script document by the tokens the script model recognises in it;
// each token's highlight kind selects a character format, kind 16 marks where a line goes
// wrong. Lines are coloured on their own: no block state, no block data.
class ScriptHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    ScriptHighlighter(ScriptModel* model, QTextDocument* document);

    // The character format of a highlight kind (0 to 18; others are plain).
    static QTextCharFormat formatForKind(int kind);

protected:
    void highlightBlock(const QString& text) override;

private:
    QPointer<ScriptModel> m_model;
};
