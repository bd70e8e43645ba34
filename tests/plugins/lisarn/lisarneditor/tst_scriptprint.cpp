// Printing a script: numbered, coloured copy of the document; the edited text stays untouched.
#include "editortesthelpers.h"
#include "lisarneditor.h"
#include "scripthighlighter.h"
#include "scriptprint.h"

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {
// Checks ScriptPrint::printDocument, which builds a separate document from a source document and
// the model, and checks the window's print action, which sends output to a printer set up by an
// injected dialog. Each line of the copy starts with its 0-based number, right-aligned in four
// characters, then three spaces, so the script text begins at column 7 of each block. The number
// and script tokens carry formats; the rest has none. The helpers read a format at a position,
// check a printed file, and build prompts that print to PDF. The source text, the editor's cursor
// and its undo history are expected unchanged.
QTextCharFormat formatAt(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    // charFormat() gives the format of the character before the cursor, so the cursor goes one
    // past the position to read the character at it.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

bool readAllStartsWithPdf(const QString& path)
{
    QFile file(path);
    // Requiring more than 100 bytes as well as the "%PDF-" start rules out an empty or truncated
    // file.
    return file.open(QIODevice::ReadOnly) && file.size() > 100 && file.read(5) == "%PDF-";
}

// Prompts whose print dialog sends the output to a PDF file and answers accepted.
LisarnEditorPrompts pdfPrompts(const QString& pdf, bool accepted)
{
    LisarnEditorPrompts prompts;
    // Captures the path and the answer by value so the lambda stays valid after this helper
    // returns.
    prompts.printDialog = [pdf, accepted](QPrinter* printer, QWidget*) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return accepted;
    };
    return prompts;
}
} // namespace

class TestScriptPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linesGetNumberPrefixes();
    void tokensGetTheirColours();
    void emptyScriptPrintsOneNumberedLine();
    void printsToPdfLeavingTheEditorAlone();
    void cancelledDialogPrintsNothing();

private:
    std::unique_ptr<ModelFixture> m_fixture;
};

void TestScriptPrint::init()
{
    m_fixture.reset(new ModelFixture);
}

void TestScriptPrint::cleanup()
{
    m_fixture.reset();
}

void TestScriptPrint::linesGetNumberPrefixes()
{
    QStringList text;
    // 130 lines give three-digit numbers; 0 prints as "   0" and 123 as " 123", each followed by
    // three spaces.
    for (int i = 0; i < 130; ++i)
        text.append(QStringLiteral("Stop"));
    QTextDocument source(text.join(QLatin1Char('\n')));
    std::unique_ptr<QTextDocument> copy(ScriptPrint::printDocument(&source, m_fixture->model.get(), nullptr));
    QCOMPARE(copy->firstBlock().text(), QStringLiteral("   0   Stop"));
    QCOMPARE(copy->findBlockByNumber(123).text(), QStringLiteral(" 123   Stop"));
    // Position 0 lies in the number prefix: grey background, darker grey bold text.
    const QTextCharFormat number = formatAt(copy.get(), 0);
    QCOMPARE(number.background().color(), QColor(192, 192, 192));
    QCOMPARE(number.foreground().color(), QColor(128, 128, 128));
    QCOMPARE(number.fontWeight(), int(QFont::Bold));
    // Position 5 is in the three-space gap, which has no background, so the number format ends
    // with the number.
    QVERIFY(!formatAt(copy.get(), 5).hasProperty(QTextFormat::BackgroundBrush));
    // Printing works on a copy; the source text is unchanged.
    QCOMPARE(source.toPlainText(), text.join(QLatin1Char('\n')));
}

void TestScriptPrint::tokensGetTheirColours()
{
    QTextDocument source(QStringLiteral("Goto 12\n\n   "));
    std::unique_ptr<QTextDocument> copy(ScriptPrint::printDocument(&source, m_fixture->model.get(), nullptr));
    const QVector<tScriptToken> ranges = m_fixture->model->highlightTokens(QStringLiteral("Goto 12"));
    QVERIFY(!ranges.isEmpty());
    for (const tScriptToken& range : ranges) {
        const QTextCharFormat expected = ScriptHighlighter::formatForKind(range.kind);
        const QTextCharFormat printed = formatAt(copy.get(), 7 + range.start);
        QCOMPARE(printed.fontWeight(), expected.fontWeight());
        QCOMPARE(printed.foreground(), expected.foreground());
    }
    // A blank line is its number and plain text.
    const QTextBlock blank = copy->findBlockByNumber(2);
    // Block 2 is the line of three spaces: "   2", then the three-space gap, then the three
    // original spaces.
    QCOMPARE(blank.text(), QStringLiteral("   2      "));
    // Position plus 7 is the first original space, which gets no foreground colour.
    QVERIFY(!formatAt(copy.get(), blank.position() + 7).hasProperty(QTextFormat::ForegroundBrush));
}

void TestScriptPrint::emptyScriptPrintsOneNumberedLine()
{
    QTextDocument source;
    std::unique_ptr<QTextDocument> copy(ScriptPrint::printDocument(&source, m_fixture->model.get(), nullptr));
    QCOMPARE(copy->blockCount(), 1);
    // An empty source still prints one numbered line, number 0 and the gap.
    QCOMPARE(copy->toPlainText(), QStringLiteral("   0   "));
}

void TestScriptPrint::printsToPdfLeavingTheEditorAlone()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("script.pdf"));
    LisarnEditor window(QStringLiteral("Extensions/P/Q/"), m_fixture->model.get(), nullptr);
    window.setPrompts(pdfPrompts(pdf, true));
    window.setEditorDetailsText(0, QStringLiteral("Stop\nGoto 0"), QStringLiteral("Title"), QStringLiteral("Author"),
                                {}, {}, QPoint());
    // A typed character moves the cursor and adds an undo step, so the checks after printing
    // compare real editor state.
    placeCursor(window.scriptEditor(), 1, 2);
    QTest::keyClicks(window.scriptEditor(), QStringLiteral("x"));
    const QString text = window.scriptEditor()->toPlainText();
    const QPoint cursor = window.scriptEditor()->getCursorPosition();
    const bool undo = window.scriptEditor()->document()->isUndoAvailable();
    const int undoSteps = window.scriptEditor()->document()->availableUndoSteps();

    window.action(LisarnEditor::ActPrint)->trigger();
    QVERIFY(readAllStartsWithPdf(pdf));
    QCOMPARE(window.scriptEditor()->toPlainText(), text);
    QCOMPARE(window.scriptEditor()->getCursorPosition(), cursor);
    QCOMPARE(window.scriptEditor()->document()->isUndoAvailable(), undo);
    QCOMPARE(window.scriptEditor()->document()->availableUndoSteps(), undoSteps);
}

void TestScriptPrint::cancelledDialogPrintsNothing()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("none.pdf"));
    LisarnEditor window(QStringLiteral("Extensions/P/Q/"), m_fixture->model.get(), nullptr);
    window.setPrompts(pdfPrompts(pdf, false));
    window.action(LisarnEditor::ActPrint)->trigger();
    // A rejected dialog produces no PDF file.
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestScriptPrint)
#include "tst_scriptprint.moc"
