// Completion popup and tool tips of the script editor.
#include "linenmbarea.h"
#include "editortesthelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QToolTip>

// The editor is shown and exposed before each test, because popup visibility and tool-tip events
// need a real on-screen window.
class TestScriptCompletion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typingOffersMatchingCommands();
    void choosingCompletesTheTypedWord();
    void placeholderInsertsNothing();
    void returnWithPopupOpenChoosesOtherwiseBreaksLine();
    void backspaceOnEmptyLineListsAllCommands();
    void arrowsCloseThePopup();
    void ctrlEOpensWithoutTyping();
    void toolTipShowsItemAndRecord();
    void noToolTipPastLineEnd();
    void badLineToolTipIsTheParserError();

private:
    // Reads column 0 of every row in the completer's completion model, which is the list the popup
    // currently offers.
    QStringList offered() const;
    QAbstractItemView* popup() const { return m_editor->getCompleter()->popup(); }

    std::unique_ptr<ModelFixture> m_fixture;
    std::unique_ptr<ScriptEditor> m_editor;
};

void TestScriptCompletion::init()
{
    m_fixture.reset(new ModelFixture);
    // The false flag gives a normal editable editor; tst_scripteditor passes true for a read-only
    // viewer.
    m_editor.reset(new ScriptEditor(m_fixture->model.get(), false, nullptr));
    m_editor->resize(500, 300);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
}

void TestScriptCompletion::cleanup()
{
    m_editor.reset();
    m_fixture.reset();
}

QStringList TestScriptCompletion::offered() const
{
    QStringList names;
    QAbstractItemModel* model = m_editor->getCompleter()->completionModel();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

// One typed letter opens the popup with only commands starting with that letter, in either case,
// and the first row is selected.
void TestScriptCompletion::typingOffersMatchingCommands()
{
    loadAndSettle(m_editor.get(), QString());
    QTest::keyClicks(m_editor.get(), QStringLiteral("G"));
    QVERIFY(popup()->isVisible());
    const QStringList names = offered();
    QVERIFY(names.contains(QStringLiteral("Goto")));
    QVERIFY(names.contains(QStringLiteral("Gosub")));
    for (const QString& name : names)
        QVERIFY2(name.startsWith(QLatin1Char('G'), Qt::CaseInsensitive), qPrintable(name));
    QCOMPARE(popup()->currentIndex().row(), 0);
}

// The lowercase prefix "go" is replaced by the chosen entry, so the text becomes "Goto" rather
// than "goGoto". The private slot is called by name to choose a row without mouse work.
void TestScriptCompletion::choosingCompletesTheTypedWord()
{
    loadAndSettle(m_editor.get(), QString());
    QTest::keyClicks(m_editor.get(), QStringLiteral("go"));
    const int row = offered().indexOf(QStringLiteral("Goto"));
    QVERIFY(row >= 0);
    QMetaObject::invokeMethod(m_editor.get(), "priInsertCompletionIndex",
                              Q_ARG(QModelIndex, m_editor->getCompleter()->completionModel()->index(row, 0)));
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("Goto"));
}

// After a command and a space, the only entry offered is a placeholder containing '*'. Choosing it
// leaves the text unchanged.
void TestScriptCompletion::placeholderInsertsNothing()
{
    loadAndSettle(m_editor.get(), QString());
    QTest::keyClicks(m_editor.get(), QStringLiteral("Goto "));
    QVERIFY(popup()->isVisible());
    const QStringList names = offered();
    QCOMPARE(names.size(), 1);
    QVERIFY(names.at(0).contains(QLatin1Char('*')));
    QMetaObject::invokeMethod(m_editor.get(), "priInsertCompletionIndex",
                              Q_ARG(QModelIndex, m_editor->getCompleter()->completionModel()->index(0, 0)));
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("Goto "));
}

// Return inside the open popup completes "Gos" to "Gosub" and closes the popup. With the popup
// closed, the next Return breaks the line and does not reopen it.
void TestScriptCompletion::returnWithPopupOpenChoosesOtherwiseBreaksLine()
{
    loadAndSettle(m_editor.get(), QString());
    QTest::keyClicks(m_editor.get(), QStringLiteral("Gos"));
    QVERIFY(popup()->isVisible());
    QTest::keyClick(popup(), Qt::Key_Return);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("Gosub"));
    QVERIFY(!popup()->isVisible());
    QTest::keyClick(m_editor.get(), Qt::Key_Return);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("Gosub\n"));
    QVERIFY(!popup()->isVisible());
}

// Deleting the only character leaves an empty line, and the popup then offers every row of the
// command model.
void TestScriptCompletion::backspaceOnEmptyLineListsAllCommands()
{
    loadAndSettle(m_editor.get(), QString());
    QTest::keyClicks(m_editor.get(), QStringLiteral("x"));
    QTest::keyClick(m_editor.get(), Qt::Key_Backspace);
    QVERIFY(m_editor->toPlainText().isEmpty());
    QVERIFY(popup()->isVisible());
    QCOMPARE(offered().size(), m_fixture->model->rowCount());
}

// Moving the cursor with an arrow key closes the popup.
void TestScriptCompletion::arrowsCloseThePopup()
{
    loadAndSettle(m_editor.get(), QString());
    QTest::keyClicks(m_editor.get(), QStringLiteral("G"));
    QVERIFY(popup()->isVisible());
    QTest::keyClick(m_editor.get(), Qt::Key_Left);
    QVERIFY(!popup()->isVisible());
}

// Ctrl+E at the end of a word opens the popup without inserting an 'E'. On an empty text it opens
// nothing and inserts nothing.
void TestScriptCompletion::ctrlEOpensWithoutTyping()
{
    loadAndSettle(m_editor.get(), QStringLiteral("Goto"));
    placeCursor(m_editor.get(), 0, 4);
    QTest::keyClick(m_editor.get(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(popup()->isVisible());
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("Goto"));

    // Closing the popup first means the second check starts with it hidden.
    popup()->hide();
    loadAndSettle(m_editor.get(), QString());
    QTest::keyClick(m_editor.get(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!popup()->isVisible());
    QVERIFY(m_editor->toPlainText().isEmpty());
}

// The tool tip over a word of "Goto 12" starts with the command name and ends with the line's
// record in hex fields, the last being 12. The second half checks that a real tool-tip event at
// that word shows the same text.
void TestScriptCompletion::toolTipShowsItemAndRecord()
{
    loadAndSettle(m_editor.get(), QStringLiteral("Stop\nGoto 12"));
    QTextCursor cursor(m_editor->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 2);
    const QString text = m_editor->toolTipText(cursor);
    QVERIFY2(text.startsWith(QStringLiteral("Goto\n")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("\n0x28 0x00 0x000000000000000C")), qPrintable(text));

    // Through the tool-tip event at that word.
    const QRect rect = m_editor->cursorRect(cursor);
    // cursorRect is in viewport coordinates, and the event goes to the editor widget, so the point
    // is mapped from one to the other.
    const QPoint pos = m_editor->viewport()->mapTo(m_editor.get(), rect.center());
    QHelpEvent event(QEvent::ToolTip, pos, m_editor->mapToGlobal(pos));
    QApplication::sendEvent(m_editor.get(), &event);
    // Waits, because the tool tip may only appear after further event processing.
    QTRY_COMPARE(QToolTip::text(), text);
}

// A cursor past the last character of the line has no word under it, so both the tool tip and the
// path are empty.
void TestScriptCompletion::noToolTipPastLineEnd()
{
    loadAndSettle(m_editor.get(), QStringLiteral("Goto 12"));
    QTextCursor end(m_editor->document());
    end.movePosition(QTextCursor::EndOfLine);
    QVERIFY(m_editor->toolTipText(end).isEmpty());
    QVERIFY(m_editor->pathUnderCursor(end).isEmpty());
}

// On a line that fails to parse, the tool tip is the parser's error text both over a word of the
// line and over the line-number area. A good line has no error text.
void TestScriptCompletion::badLineToolTipIsTheParserError()
{
    loadAndSettle(m_editor.get(), QStringLiteral("Stop\nGoto 5 x"));
    const QString error = m_editor->lineErrorText(1);
    QVERIFY2(error.startsWith(QStringLiteral("Syntax error")), qPrintable(error));
    QVERIFY(m_editor->lineErrorText(0).isEmpty());

    // Over a word of the bad line: the parser's text, not a blank line and an empty record.
    QTextCursor cursor(m_editor->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 2);
    QCOMPARE(m_editor->toolTipText(cursor), error);

    // Over the line's number and its red mark.
    QWidget* numbers = m_editor->findChild<LineNmbArea*>();
    QVERIFY(numbers);
    const QRect line = m_editor->cursorRect(cursor);
    const QPoint mark(numbers->width() - 18, m_editor->viewport()->mapTo(m_editor.get(), line.center()).y());
    QTest::mouseMove(numbers, mark);
    QCOMPARE(numbers->toolTip(), error);
}

QTEST_MAIN(TestScriptCompletion)
#include "tst_scriptcompletion.moc"
