// The line-number strip: width, numbers, status bars, markers and the 16 breakpoints.
#include "editortesthelpers.h"
#include "linenmbarea.h"

#include <QImage>

// Qt Test suite that drives a ScriptEditor's line-number strip through a ModelFixture: each test
// loads a script with loadAndSettle, then checks computed values, emitted signals, or pixels
// grabbed from the strip. init builds a fresh fixture and editor before every test, and cleanup
// tears them down. clickLine clicks the centre of a line's breakpoint column and strip grabs the
// strip as an image; the tests share these two helpers. The colour test is data-driven, pairing
// runner states and banks with the expected marker colour.
class TestLineNmbArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void widthFollowsLineCountDigits();
    void linesFrom500OnHaveNoNumber();
    void sixteenBreakPointsThenOverflow();
    void breakPointOnEmptyScript();
    void clickOutsideColumnOrOtherButtonDoesNothing();
    void breakPointFlagTravelsWithItsLine();
    void errorDotAndCursorTriangle();
    void markerColourFollowsRunner_data();
    void markerColourFollowsRunner();
    void statusBarsShowParseResult();
    void hoverShowsHandOnlyOverColumn();

private:
    void clickLine(int line, Qt::MouseButton button = Qt::LeftButton);
    QImage strip();

    std::unique_ptr<ModelFixture> m_fixture;
    std::unique_ptr<ScriptEditor> m_editor;
};

void TestLineNmbArea::init()
{
    m_fixture.reset(new ModelFixture);
    // The editor is built on the fixture's model, which is why cleanup resets the editor before
    // the fixture.
    m_editor.reset(new ScriptEditor(m_fixture->model.get(), false, nullptr));
    m_editor->resize(400, 700);
    m_editor->show();
    // The pixel checks grab a painted widget, so the window must be exposed; if it is not, init
    // fails here.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
}

void TestLineNmbArea::cleanup()
{
    m_editor.reset();
    m_fixture.reset();
}

void TestLineNmbArea::clickLine(int line, Qt::MouseButton button)
{
    // An invalid rectangle fails the test here instead of sending a click to a meaningless point;
    // QVERIFY only returns from this helper, but the failure is recorded.
    const QRect column = m_editor->breakPointColumn(line);
    QVERIFY(column.isValid());
    QTest::mouseClick(m_editor->getLineNmbArea(), button, Qt::NoModifier, column.center());
}

QImage TestLineNmbArea::strip()
{
    return m_editor->getLineNmbArea()->grab().toImage();
}

void TestLineNmbArea::widthFollowsLineCountDigits()
{
    // The expected width is 44 pixels plus one '9' advance per digit of the line count, so the
    // strip widens by one advance when the appended line takes the count from one digit to two.
    const int advance = m_editor->fontMetrics().horizontalAdvance(QLatin1Char('9'));
    loadAndSettle(m_editor.get(), scriptWith({}, 9));
    QCOMPARE(m_editor->lineNmbAreaWidth(), 44 + advance);
    // The viewport's left margin must equal the strip width, or the text would overlap the strip
    // or leave a gap.
    QCOMPARE(m_editor->viewport()->x() - m_editor->contentsRect().left(), 44 + advance);
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    // No settle step follows the edit, so the width and the margin must update as soon as the text
    // is inserted.
    cursor.insertText(QStringLiteral("\nStop"));
    QCOMPARE(m_editor->lineNmbAreaWidth(), 44 + 2 * advance);
    QCOMPARE(m_editor->viewport()->x() - m_editor->contentsRect().left(), 44 + 2 * advance);
    QCOMPARE(m_editor->getLineNmbArea()->sizeHint().width(), 44 + 2 * advance);
}

void TestLineNmbArea::linesFrom500OnHaveNoNumber()
{
    QCOMPARE(ScriptEditor::lineNumberText(0), QStringLiteral("0"));
    QCOMPARE(ScriptEditor::lineNumberText(499), QStringLiteral("499"));
    QVERIFY(ScriptEditor::lineNumberText(500).isEmpty());
    QVERIFY(ScriptEditor::lineNumberText(1200).isEmpty());
}

void TestLineNmbArea::sixteenBreakPointsThenOverflow()
{
    // The 4 passed here is returned as the first argument of sigBreakPointsChanged.
    loadAndSettle(m_editor.get(), scriptWith({}, 20), 4);
    QSignalSpy changed(m_editor.get(), &ScriptEditor::sigBreakPointsChanged);
    QSignalSpy status(m_editor.get(), &ScriptEditor::sigBreakPointsStatus);
    for (int line = 0; line < 16; ++line)
        clickLine(line);
    QCOMPARE(status.count(), 16);
    // In both status checks the second value is 16 minus the first, and the third becomes true
    // only for a refused click.
    QCOMPARE(status.last(), (QList<QVariant>{16, 0, false}));
    QList<int> expected;
    for (int line = 0; line < 16; ++line)
        expected.append(line);
    QCOMPARE(m_editor->getBreakPoints(), expected);

    clickLine(17);
    QCOMPARE(status.last(), (QList<QVariant>{16, 0, true}));
    QCOMPARE(changed.count(), 17); // the list is still reported
    QCOMPARE(changed.last().at(0).toInt(), 4);
    QCOMPARE(m_editor->getBreakPoints(), expected);
    QCOMPARE(m_editor->getScriptData().at(17).breakPoint, false);

    clickLine(3);
    QCOMPARE(status.last(), (QList<QVariant>{15, 1, false}));
    expected.removeOne(3);
    QCOMPARE(changed.last().at(1).value<QList<int>>(), expected);
}

void TestLineNmbArea::breakPointOnEmptyScript()
{
    loadAndSettle(m_editor.get(), QString());
    QSignalSpy changed(m_editor.get(), &ScriptEditor::sigBreakPointsChanged);
    clickLine(0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).value<QList<int>>(), QList<int>{0});
    QCOMPARE(m_editor->getScriptData().at(0).breakPoint, true);
}

void TestLineNmbArea::clickOutsideColumnOrOtherButtonDoesNothing()
{
    loadAndSettle(m_editor.get(), scriptWith({}, 5));
    QSignalSpy status(m_editor.get(), &ScriptEditor::sigBreakPointsStatus);
    // A right click inside the column, a click 10 px to its right and a click below the last line
    // must all be ignored.
    clickLine(2, Qt::RightButton);
    const QRect column = m_editor->breakPointColumn(2);
    QTest::mouseClick(m_editor->getLineNmbArea(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(column.right() + 10, column.center().y()));
    // Below the last line.
    QTest::mouseClick(m_editor->getLineNmbArea(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(column.center().x(), 650));
    QCOMPARE(status.count(), 0);
    QVERIFY(m_editor->getBreakPoints().isEmpty());
}

void TestLineNmbArea::breakPointFlagTravelsWithItsLine()
{
    loadAndSettle(m_editor.get(), scriptWith({}, 8), 0, {5});
    placeCursor(m_editor.get(), 4, 4);
    QTest::keyClick(m_editor.get(), Qt::Key_Return);
    // Reading the data is only meaningful once the editor has processed every pending line.
    QTRY_COMPARE(m_editor->pendingLineCount(), 0);
    const ScriptLineDataList data = m_editor->getScriptData();
    QCOMPARE(data.at(5).breakPoint, true); // the new line takes the list's entry
    QCOMPARE(data.at(6).breakPoint, true); // the old line keeps its flag
    // The reported list still holds only 5, and the next click rebuilds it from the flags, which
    // yields 0, 5 and 6.
    QCOMPARE(m_editor->getBreakPoints(), QList<int>{5});
    clickLine(0);
    QCOMPARE(m_editor->getBreakPoints(), (QList<int>{0, 5, 6}));
}

void TestLineNmbArea::errorDotAndCursorTriangle()
{
    loadAndSettle(m_editor.get(), scriptWith({}, 20), 1);
    m_editor->setRunnerState(StateStoppedError, 1, 12, 2);
    placeCursor(m_editor.get(), 3, 0);
    QCOMPARE(m_editor->markerForLine(12), ScriptEditor::Marker::ErrorDot);
    QCOMPARE(m_editor->markerForLine(3), ScriptEditor::Marker::Triangle);
    QCOMPARE(m_editor->markerForLine(5), ScriptEditor::Marker::None);
    QCOMPARE(m_editor->markerColour(), QColor(Qt::darkGray));

    // As painted: a red dot on line 12, a grey triangle on line 3.
    const QImage image = strip();
    const int width = m_editor->lineNmbAreaWidth();
    // The marker size is the font height minus 6; with a height of 16, m is 10, so each sample
    // point lies 8 pixels below the line's top and the dot is sampled at width - 9.
    const int m = m_editor->fontMetrics().height() - 6;
    const int x = width - 13 + m / 2 - 1;
    const QRect line12 = m_editor->breakPointColumn(12);
    const QRect line3 = m_editor->breakPointColumn(3);
    QCOMPARE(image.pixelColor(x, line12.top() + 3 + m / 2), QColor(Qt::red));
    QCOMPARE(image.pixelColor(width - 12, line3.top() + 3 + m / 2), QColor(Qt::darkGray));
    // A line with no marker shows light grey at the dot's sample point.
    QCOMPARE(image.pixelColor(x, m_editor->breakPointColumn(5).top() + 3 + m / 2), QColor(Qt::lightGray));
}

void TestLineNmbArea::markerColourFollowsRunner_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("runnerBank");
    QTest::addColumn<QColor>("colour");
    // Active states give dark green and stopped-in-debug states dark red; plain stop, and any
    // state of a runner on another bank, give dark grey.
    QTest::newRow("running") << int(StateRunning) << 0 << QColor(Qt::darkGreen);
    QTest::newRow("waiting delay") << int(StateWaitingDelay) << 0 << QColor(Qt::darkGreen);
    QTest::newRow("waiting command") << int(StateWaitingCommand) << 0 << QColor(Qt::darkGreen);
    QTest::newRow("breakpoint") << int(StateStoppedOnBreakpoint) << 0 << QColor(Qt::darkRed);
    QTest::newRow("single step") << int(StateSinglestepping) << 0 << QColor(Qt::darkRed);
    QTest::newRow("stopped") << int(StateStopped) << 0 << QColor(Qt::darkGray);
    QTest::newRow("other bank running") << int(StateRunning) << 3 << QColor(Qt::darkGray);
}

void TestLineNmbArea::markerColourFollowsRunner()
{
    QFETCH(int, state);
    QFETCH(int, runnerBank);
    QFETCH(QColor, colour);
    loadAndSettle(m_editor.get(), scriptWith({}, 10), 0);
    // The editor was loaded for bank 0, so only runner bank 0 can colour its marker.
    m_editor->setRunnerState(eRunnerState(state), runnerBank, 2, 0);
    QCOMPARE(m_editor->markerColour(), colour);
    const int line = m_editor->getCurrentLineNmb();
    QCOMPARE(m_editor->markerForLine(line), ScriptEditor::Marker::Triangle);
    const int m = m_editor->fontMetrics().height() - 6;
    const QImage image = strip();
    QCOMPARE(image.pixelColor(m_editor->lineNmbAreaWidth() - 12, m_editor->breakPointColumn(line).top() + 3 + m / 2),
             colour);
}

void TestLineNmbArea::statusBarsShowParseResult()
{
    loadAndSettle(m_editor.get(), QStringLiteral("Stop\nGoto 5 x\nStop"));
    const QImage image = strip();
    // The parse status bar is sampled 18 pixels in from the strip's right edge: dark green for the
    // first line, red for the second.
    const int x = m_editor->lineNmbAreaWidth() - 18;
    QCOMPARE(image.pixelColor(x, m_editor->breakPointColumn(0).center().y()), QColor(Qt::darkGreen));
    QCOMPARE(image.pixelColor(x, m_editor->breakPointColumn(1).center().y()), QColor(Qt::red));
}

void TestLineNmbArea::hoverShowsHandOnlyOverColumn()
{
    loadAndSettle(m_editor.get(), scriptWith({}, 4));
    LineNmbArea* area = m_editor->getLineNmbArea();
    const QRect column = m_editor->breakPointColumn(1);
    QTest::mouseMove(area, column.center());
    // QTRY waits because the cursor shape changes only after the move event is handled.
    QTRY_COMPARE(area->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(area->toolTip(), QStringLiteral("Click to set/clr breakpoints"));
    // Twelve pixels right of the column, the hand cursor and the tooltip must both be gone.
    QTest::mouseMove(area, QPoint(column.right() + 12, column.center().y()));
    QTRY_COMPARE(area->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(area->toolTip().isEmpty());
}

// Q_OBJECT in a .cpp needs its moc output included after the class.
QTEST_MAIN(TestLineNmbArea)
#include "tst_linenmbarea.moc"
