// The script text editor: loading, the background parser and its announcements, jump-target
// renumbering joined to the edit's undo step, runner state, read-only mode and fluorophore
// renaming.
#include "editortesthelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolTip>

// Most tests load text through loadAndSettle, then drive the editor with keys or slots and check
// its lines, announcements and undo stack.
class TestScriptEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyTextAnnouncesOneLine();
    void bankLoadsUpToLastUsedRecord_data();
    void bankLoadsUpToLastUsedRecord();
    void loadLeavesNothingToUndo();
    void loadPlacesCursorAndBreakPoints();
    void pasteIsParsedInRunsAndAnnouncedOnce();
    void heldKeyAnnouncesOnFirstCharacterAndAfterRelease();
    void lineInsertAtColumnZeroRenumbersAndUndoesInOneStep();
    void lineInsertAfterTextShiftsOnlyLaterTargets();
    void lineDeletionRenumbers_data();
    void lineDeletionRenumbers();
    void onlyCompiledJumpsAreRenumbered();
    void keyboardUndoWithNothingToUndoStillRenumbersLater();
    void runnerStateMovesCursorAndLocksText();
    void readOnlyModeStaysReadOnlyWithoutLineHighlight();
    void cursorReportCarriesLineStatus();
    void fluorophoreRenameInOneUndoStep();
    void fluorophoreRenameLeavesOtherLinesAlone();

private:
    std::unique_ptr<ModelFixture> m_fixture;
    std::unique_ptr<ScriptEditor> m_editor;
};

void TestScriptEditor::init()
{
    m_fixture.reset(new ModelFixture);
    // The editor is never shown here; these checks need only its document, cursor and signals.
    m_editor.reset(new ScriptEditor(m_fixture->model.get(), false, nullptr));
}

void TestScriptEditor::cleanup()
{
    m_editor.reset();
    m_fixture.reset();
}

// Loading an empty text announces exactly once: bank 3, one empty line with error code 0, and
// false as the third argument. Waiting 30 ms shows that no second announcement follows.
void TestScriptEditor::emptyTextAnnouncesOneLine()
{
    QSignalSpy announced(m_editor.get(), &ScriptEditor::sigScriptDataChanged);
    m_editor->setEditorText(3, QString(), {}, QPoint(0, 0));
    QTRY_COMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toInt(), 3);
    const auto data = announced.at(0).at(1).value<ScriptLineDataList>();
    QCOMPARE(data.size(), 1);
    QVERIFY(data.at(0).text.isEmpty());
    QCOMPARE(data.at(0).errorCode, 0);
    QCOMPARE(announced.at(0).at(2).toBool(), false);
    QTest::qWait(30);
    QCOMPARE(announced.count(), 1);
}

void TestScriptEditor::bankLoadsUpToLastUsedRecord_data()
{
    QTest::addColumn<int>("usedRecord");
    QTest::addColumn<int>("expectedLines");
    QTest::newRow("all zero") << -1 << 1;
    QTest::newRow("record 0 only") << 0 << 1;
    QTest::newRow("record 10") << 10 << 11;
    QTest::newRow("record 499") << 499 << 500;
}

void TestScriptEditor::bankLoadsUpToLastUsedRecord()
{
    QFETCH(int, usedRecord);
    QFETCH(int, expectedLines);
    tScriptDataBank bank{};
    if (usedRecord >= 0)
        bank[size_t(usedRecord)] = record(0x28, 0, 3); // Goto 3
    QSignalSpy announced(m_editor.get(), &ScriptEditor::sigScriptDataChanged);
    m_editor->setEditorData(1, bank, {}, QPoint(0, 0));
    QTRY_COMPARE(announced.count(), 1);
    const auto data = announced.at(0).at(1).value<ScriptLineDataList>();
    QCOMPARE(data.size(), expectedLines);
    if (usedRecord >= 0) {
        // The text is compared after simplified(), so the spacing of the generated line does not
        // matter.
        QCOMPARE(data.at(usedRecord).scriptData, record(0x28, 0, 3));
        QCOMPARE(data.at(usedRecord).text.simplified(), QStringLiteral("Goto 3"));
    }
}

// A load is not an undo step, so undoChanges afterwards leaves the loaded text as it was.
void TestScriptEditor::loadLeavesNothingToUndo()
{
    loadAndSettle(m_editor.get(), QStringLiteral("Stop\nGoto 0"));
    QVERIFY(!m_editor->document()->isUndoAvailable());
    QVERIFY(!m_editor->document()->isRedoAvailable());
    QVERIFY(!m_editor->isUndoAvailable());
    m_editor->undoChanges();
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("Stop\nGoto 0"));
}

void TestScriptEditor::loadPlacesCursorAndBreakPoints()
{
    QSignalSpy breakPoints(m_editor.get(), &ScriptEditor::sigBreakPointsChanged);
    m_editor->setEditorText(2, QStringLiteral("Stop\nStop\nStop"), {1, 600}, QPoint(2, 1));
    QCOMPARE(breakPoints.count(), 1);
    QCOMPARE(breakPoints.at(0).at(1).value<QList<int>>(), (QList<int>{1, 600}));
    QCOMPARE(m_editor->getCursorPosition(), QPoint(2, 1));
    QTRY_COMPARE(m_editor->pendingLineCount(), 0);
    const ScriptLineDataList data = m_editor->getScriptData();
    QCOMPARE(data.at(1).breakPoint, true);
    QCOMPARE(data.at(0).breakPoint, false);
}

// Inserting "\n" plus 249 lines after "Stop" changes that line too, so 250 lines wait for parsing.
void TestScriptEditor::pasteIsParsedInRunsAndAnnouncedOnce()
{
    loadAndSettle(m_editor.get(), QStringLiteral("Stop"));
    QSignalSpy announced(m_editor.get(), &ScriptEditor::sigScriptDataChanged);

    QStringList pasted;
    for (int i = 0; i < 249; ++i)
        pasted.append(QStringLiteral("Delay 1"));
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n") + pasted.join(QLatin1Char('\n')));
    QCOMPARE(m_editor->pendingLineCount(), 250);

    // Run the parser by hand, before its timers fire: 100, 100 and 50 lines.
    QMetaObject::invokeMethod(m_editor.get(), "priBackgroundParser");
    QCOMPARE(m_editor->pendingLineCount(), 150);
    QCOMPARE(announced.count(), 0);
    QMetaObject::invokeMethod(m_editor.get(), "priBackgroundParser");
    QCOMPARE(m_editor->pendingLineCount(), 50);
    QCOMPARE(announced.count(), 0);
    QMetaObject::invokeMethod(m_editor.get(), "priBackgroundParser");
    QCOMPARE(m_editor->pendingLineCount(), 0);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(1).value<ScriptLineDataList>().size(), 250);

    QTest::qWait(60); // the timers still pending find nothing to do
    QCOMPARE(announced.count(), 1);
}

// The first non-repeat press announces at once. Auto-repeat releases and presses only add text.
// The final non-repeat release announces again, with the one first press plus five repeats giving
// "SSSSSS".
void TestScriptEditor::heldKeyAnnouncesOnFirstCharacterAndAfterRelease()
{
    loadAndSettle(m_editor.get(), QString());
    QSignalSpy announced(m_editor.get(), &ScriptEditor::sigScriptDataChanged);
    auto send = [this](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, Qt::Key_S, Qt::NoModifier, QStringLiteral("S"), autoRepeat);
        QApplication::sendEvent(m_editor.get(), &event);
    };
    send(QEvent::KeyPress, false);
    QTRY_COMPARE(announced.count(), 1);
    for (int i = 0; i < 5; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
        QTest::qWait(20);
    }
    QTest::qWait(150);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("SSSSSS"));
    send(QEvent::KeyRelease, false);
    QTRY_COMPARE(announced.count(), 2);
    QCOMPARE(announced.at(1).at(1).value<ScriptLineDataList>().at(0).text, QStringLiteral("SSSSSS"));
    QTest::qWait(150);
    QCOMPARE(announced.count(), 2);
}

void TestScriptEditor::lineInsertAtColumnZeroRenumbersAndUndoesInOneStep()
{
    const QString original = scriptWith({QStringLiteral("Goto 3"), QStringLiteral("Gosub 7"),
                                         QStringLiteral("Goto 2")}, 10);
    loadAndSettle(m_editor.get(), original);
    placeCursor(m_editor.get(), 3, 0);
    QTest::keyClick(m_editor.get(), Qt::Key_Return);

    QStringList expected = original.split(QLatin1Char('\n'));
    expected[0] = QStringLiteral("Goto 4");
    expected[1] = QStringLiteral("Gosub 8");
    expected.insert(3, QString());
    QCOMPARE(lines(m_editor.get()), expected);

    // The new numbers are bold and blue.
    QTextCursor digit(m_editor->document()->findBlockByNumber(0));
    // charFormat reports the character before the cursor; position 6 is just after index 5, the
    // new digit of "Goto 4".
    digit.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 6);
    QCOMPARE(digit.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(digit.charFormat().foreground().color(), QColor(Qt::blue));

    // Parsing finishes before undo, so no queued parse overlaps the undo step.
    QTRY_COMPARE(m_editor->pendingLineCount(), 0);
    m_editor->undoChanges();
    QCOMPARE(m_editor->toPlainText(), original);
    QTRY_COMPARE(m_editor->pendingLineCount(), 0);
    m_editor->redoChanges();
    QCOMPARE(lines(m_editor.get()), expected);
    QTRY_COMPARE(m_editor->pendingLineCount(), 0);
    const ScriptLineDataList data = m_editor->getScriptData();
    QCOMPARE(data.at(0).scriptData.value, quint64(4));
    // Only the low 16 bits of the Gosub record are compared with the new target 8.
    QCOMPARE(data.at(1).scriptData.value & 0xFFFF, quint64(8));
}

void TestScriptEditor::lineInsertAfterTextShiftsOnlyLaterTargets()
{
    loadAndSettle(m_editor.get(), scriptWith({QStringLiteral("Goto 3"), QStringLiteral("Goto 4")}, 8));
    placeCursor(m_editor.get(), 3, 4); // after "Stop"
    QTest::keyClick(m_editor.get(), Qt::Key_Return);
    QCOMPARE(lines(m_editor.get()).mid(0, 2), (QStringList{QStringLiteral("Goto 3"), QStringLiteral("Goto 5")}));
}

void TestScriptEditor::lineDeletionRenumbers_data()
{
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<int>("endLine");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QStringList>("expectedHead");
    QTest::newRow("lines 2 and 3") << 2 << 4 << QStringList{"Goto 9", "Goto 2"} << QStringList{"Goto 7", "Goto 0"};
    QTest::newRow("lines 0 to 9") << 0 << 10 << QStringList{} << QStringList{"Goto 0"};
}

void TestScriptEditor::lineDeletionRenumbers()
{
    QFETCH(int, firstLine);
    QFETCH(int, endLine);
    QFETCH(QStringList, head);
    QFETCH(QStringList, expectedHead);
    QStringList text = scriptWith(head, 14).split(QLatin1Char('\n'));
    if (head.isEmpty())
        text[12] = QStringLiteral("Goto 5");
    loadAndSettle(m_editor.get(), text.join(QLatin1Char('\n')));

    QTextCursor cursor(m_editor->document()->findBlockByNumber(firstLine));
    cursor.setPosition(m_editor->document()->findBlockByNumber(endLine).position(), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    QTest::keyClick(m_editor.get(), Qt::Key_Delete);

    const QStringList now = lines(m_editor.get());
    QCOMPARE(now.size(), 14 - (endLine - firstLine));
    if (head.isEmpty())
        QCOMPARE(now.at(2), expectedHead.at(0));
    else
        QCOMPARE(now.mid(0, expectedHead.size()), expectedHead);
}

// A line is inserted above everything. The syntax-error line and the commented line keep their 5,
// while "Goto 600", whose error code is 3, still becomes 601.
void TestScriptEditor::onlyCompiledJumpsAreRenumbered()
{
    loadAndSettle(m_editor.get(), scriptWith({QStringLiteral("Stop"), QStringLiteral("Goto 5 x"),
                                              QStringLiteral("Goto 600"), QStringLiteral("# Goto 5")}, 8));
    QCOMPARE(m_editor->getScriptData().at(1).errorCode, 1);
    QCOMPARE(m_editor->getScriptData().at(2).errorCode, 3);
    placeCursor(m_editor.get(), 0, 0);
    QTest::keyClick(m_editor.get(), Qt::Key_Return);
    const QStringList now = lines(m_editor.get());
    QCOMPARE(now.at(2), QStringLiteral("Goto 5 x"));
    QCOMPARE(now.at(3), QStringLiteral("Goto 601"));
    QCOMPARE(now.at(4), QStringLiteral("# Goto 5"));
}

// Ctrl+Z on an empty undo stack must not stop the next Return from renumbering Goto 3 to 4. The
// second Ctrl+Z takes back both the new line and the renumbering, leaving 6 lines.
void TestScriptEditor::keyboardUndoWithNothingToUndoStillRenumbersLater()
{
    loadAndSettle(m_editor.get(), scriptWith({QStringLiteral("Goto 3")}, 6));
    placeCursor(m_editor.get(), 2, 0);
    QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m_editor.get(), Qt::Key_Return);
    QCOMPARE(lines(m_editor.get()).at(0), QStringLiteral("Goto 4"));
    // A keyboard undo takes back edit and renumbering together.
    QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(lines(m_editor.get()).at(0), QStringLiteral("Goto 3"));
    QCOMPARE(lines(m_editor.get()).size(), 6);
}

void TestScriptEditor::runnerStateMovesCursorAndLocksText()
{
    loadAndSettle(m_editor.get(), scriptWith({}, 30), 2);
    m_editor->setRunnerState(StateRunning, 5, 7, 0);
    QCOMPARE(m_editor->isReadOnly(), false);
    QCOMPARE(m_editor->getCursorPosition().y(), 0);

    m_editor->setRunnerState(StateRunning, 2, 7, 0);
    QCOMPARE(m_editor->isReadOnly(), true);
    QCOMPARE(m_editor->getCursorPosition(), QPoint(0, 7));
    QCOMPARE(m_editor->getCurrentLineNmb(), 7);

    m_editor->setRunnerState(StateStoppedOnBreakpoint, 2, 900, 0);
    QCOMPARE(m_editor->getCursorPosition().y(), 29); // past the text: the last line
    QCOMPARE(m_editor->isReadOnly(), true);

    m_editor->setRunnerState(StateStoppedError, 2, 12, 3);
    QCOMPARE(m_editor->isReadOnly(), false);
    QCOMPARE(m_editor->getCursorPosition().y(), 12);
}

// An editor built with true stays read-only even after a stopped state and never highlights the
// cursor line. It computes tool-tip text but shows none. The normal editor highlights the cursor
// line with one extra selection.
void TestScriptEditor::readOnlyModeStaysReadOnlyWithoutLineHighlight()
{
    ScriptEditor viewer(m_fixture->model.get(), true, nullptr);
    loadAndSettle(&viewer, scriptWith({}, 10));
    QVERIFY(viewer.isReadOnly());
    placeCursor(&viewer, 4, 0);
    QVERIFY(viewer.extraSelections().isEmpty());
    QCOMPARE(viewer.getCurrentLineNmb(), 0);
    viewer.setRunnerState(StateStopped, 0, 3, 0);
    QVERIFY(viewer.isReadOnly());
    QCOMPARE(viewer.toolTipText(viewer.textCursor()).isEmpty(), false); // the text is there ...
    QHelpEvent tip(QEvent::ToolTip, QPoint(60, 5), viewer.mapToGlobal(QPoint(60, 5)));
    QApplication::sendEvent(&viewer, &tip); // ... but a read-only-mode editor shows none
    QVERIFY(QToolTip::text().isEmpty());

    placeCursor(m_editor.get(), 0, 0);
    loadAndSettle(m_editor.get(), scriptWith({}, 10));
    placeCursor(m_editor.get(), 4, 0);
    QCOMPARE(m_editor->extraSelections().size(), 1);
    QCOMPARE(m_editor->extraSelections().at(0).format.background().color(), QColor(255, 255, 153));
}

void TestScriptEditor::cursorReportCarriesLineStatus()
{
    loadAndSettle(m_editor.get(), QStringLiteral("Stop\nGoto 5 x"));
    QSignalSpy reports(m_editor.get(), &ScriptEditor::sigCursorPositionChanged);
    placeCursor(m_editor.get(), 1, 3);
    QVERIFY(reports.count() >= 1);
    const QList<QVariant> last = reports.last();
    QCOMPARE(last.at(1).toPoint(), QPoint(3, 1));
    QVERIFY(last.at(2).toString().startsWith(QStringLiteral("Syntax error")));
}

// The new name replaces whole occurrences on Fluorophore lines in either case, with spaces written
// as underscores, and keeps trailing spaces. It skips the longer name Green_Dye_2 and the
// commented line. One undo restores the whole original.
void TestScriptEditor::fluorophoreRenameInOneUndoStep()
{
    const QString original = QStringLiteral("Fluorophore Show Green_Dye\nStop\nfluorophore hide green_dye  \n"
                                            "Fluorophore Show Green_Dye_2\n# Fluorophore Show Green_Dye");
    loadAndSettle(m_editor.get(), original);
    QSignalSpy announced(m_editor.get(), &ScriptEditor::sigScriptDataChanged);
    m_editor->slotFluorophoreRenamed(7, QStringLiteral("Green Dye"), QStringLiteral("Blue Dye"));
    QCOMPARE(lines(m_editor.get()),
             (QStringList{QStringLiteral("Fluorophore Show Blue_Dye"), QStringLiteral("Stop"),
                          QStringLiteral("fluorophore hide Blue_Dye  "), QStringLiteral("Fluorophore Show Green_Dye_2"),
                          QStringLiteral("# Fluorophore Show Green_Dye")}));
    QTRY_VERIFY(announced.count() >= 1);
    m_editor->undoChanges();
    QCOMPARE(m_editor->toPlainText(), original);
}

void TestScriptEditor::fluorophoreRenameLeavesOtherLinesAlone()
{
    // The '.' in "Cy5.5" is matched literally, so "Cy5x5" is left alone.
    const QString original = QStringLiteral("Fluorophore Show Cy5x5\nFluorophore Show Cy5.5");
    loadAndSettle(m_editor.get(), original);
    m_editor->slotFluorophoreRenamed(8, QStringLiteral("Cy5.5"), QStringLiteral("Cy7"));
    QCOMPARE(lines(m_editor.get()),
             (QStringList{QStringLiteral("Fluorophore Show Cy5x5"), QStringLiteral("Fluorophore Show Cy7")}));
    // Nothing to rename leaves nothing to undo.
    loadAndSettle(m_editor.get(), original);
    // A name containing "([" matches nothing: the text is unchanged and no undo step is added.
    m_editor->slotFluorophoreRenamed(8, QStringLiteral("(["), QStringLiteral("x"));
    QCOMPARE(m_editor->toPlainText(), original);
    QVERIFY(!m_editor->document()->isUndoAvailable());
}

QTEST_MAIN(TestScriptEditor)
#include "tst_scripteditor.moc"
