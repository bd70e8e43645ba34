#pragma once

#include "scripting/scripttesthelpers.h"
#include "scripteditor.h"
#include "scriptmodel.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QtTest>

#include <memory>

// A script model over a small fluorophore table, as the extension holds one.
struct ModelFixture
{
    std::unique_ptr<QStandardItemModel> store{
        fluorophoreStore({{7, QStringLiteral("Green Dye"), QString()}, {8, QStringLiteral("Cy5.5"), QString()}})};
    std::unique_ptr<ScriptModel> model{new ScriptModel(store.get())};
};

// Loads text into the editor and waits until the background parser has announced it.
inline void loadAndSettle(ScriptEditor* editor, const QString& text, int bankId = 0,
                          const QList<int>& breakPoints = QList<int>())
{
    QSignalSpy announced(editor, &ScriptEditor::sigScriptDataChanged);
    editor->setEditorText(bankId, text, breakPoints, QPoint(0, 0));
    QTRY_VERIFY(announced.count() >= 1);
    QTRY_COMPARE(editor->pendingLineCount(), 0);
}

// The text of the editor's lines.
inline QStringList lines(const ScriptEditor* editor)
{
    return editor->getScriptText();
}

// Places the text cursor at a line and column.
inline void placeCursor(ScriptEditor* editor, int line, int column)
{
    QTextCursor cursor(editor->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, column);
    editor->setTextCursor(cursor);
}

// Numbered lines "Stop" with the given lines put in front.
inline QString scriptWith(const QStringList& head, int total)
{
    QStringList all = head;
    while (all.size() < total)
        all.append(QStringLiteral("Stop"));
    return all.join(QLatin1Char('\n'));
}

// "????-??-?? ??:??:??", the text shown for a script without a last-edited time (spelled so
// that no trigraph is read).
inline QString unknownTime()
{
    return QStringLiteral("\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?");
}
