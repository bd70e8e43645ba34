// The script editor's helpers over the script model: line colours by token kind and the
// completer's path walk.
#include "scripttesthelpers.h"
#include "scriptcompleter.h"
#include "scripthighlighter.h"
#include "scriptmodel.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// The format at a character of the document's first line.
QTextCharFormat formatAt(QTextDocument* document, int position)
{
    // Only the first block is read. The first format range that covers the position wins, and a
    // position outside every range yields a default format, which the Look checks treat as plain
    // text.
    const QTextBlock block = document->firstBlock();
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (position >= range.start && position < range.start + range.length)
            return range.format;
    }
    return QTextCharFormat();
}

// Holds the three properties that the data rows compare, taken from one character's format.
struct Look
{
    bool bold;
    QColor colour; // invalid: no foreground set
    bool underline;
};

Look lookAt(QTextDocument* document, int position)
{
    const QTextCharFormat f = formatAt(document, position);
    // A format that never set a foreground gives an invalid QColor rather than black. This lets
    // the test tell an uncoloured token such as "=" apart from a coloured one.
    return {f.fontWeight() == QFont::Bold,
            f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(), f.fontUnderline()};
}

} // namespace

class TestScriptHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linesColouredByTokenKind_data();
    void linesColouredByTokenKind();
    void blankLineGetsTheDefaultFormat();
    void modelGoneLeavesLinesPlain();
    void kindFormats();
    void completerWalksThePath_data();
    void completerWalksThePath();

private:
    std::unique_ptr<QStandardItemModel> m_store;
    std::unique_ptr<ScriptModel> m_model;
};

// Each test function gets a fresh store and model. The single fluorophore is named with two
// blanks, and the highlighter and completer rows expect it written as Green_Dye_1.
void TestScriptHighlighter::init()
{
    m_store.reset(fluorophoreStore({{7, QStringLiteral("Green  Dye 1"), QString()}}));
    m_model.reset(new ScriptModel(m_store.get()));
}

// The model was built over the store's pointer, so it is released first, while the store still
// exists.
void TestScriptHighlighter::cleanup()
{
    m_model.reset();
    m_store.reset();
}

void TestScriptHighlighter::linesColouredByTokenKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("underline");

    // An invalid colour, matching what lookAt reports when no foreground is set.
    const QColor none;
    // Positions point inside a token of "Set VAR1 = 5": 1 is in "Set", 5 in "VAR1", 9 is "=" and
    // 11 is "5".
    QTest::newRow("command") << "Set VAR1 = 5" << 1 << true << QColor(128, 0, 128) << false;
    QTest::newRow("variable") << "Set VAR1 = 5" << 5 << true << QColor(128, 0, 0) << false;
    QTest::newRow("operator") << "Set VAR1 = 5" << 9 << false << none << false;
    QTest::newRow("number") << "Set VAR1 = 5" << 11 << false << QColor(0, 0, 255) << false;
    QTest::newRow("goto") << "Goto 500" << 0 << true << QColor(128, 0, 128) << false;
    // Position 6 lies inside "500". That line number is out of range, so it gets the red
    // underlined error look, just as the leftover "now" after "Stop" does in the next row.
    QTest::newRow("line out of range") << "Goto 500" << 6 << false << QColor(255, 0, 0) << true;
    QTest::newRow("text left over") << "Stop now" << 6 << false << QColor(255, 0, 0) << true;
    QTest::newRow("fluorophore name") << "Fluorophore Show Green_Dye_1" << 20 << true << QColor(0, 0, 255) << false;
    QTest::newRow("comment") << "# note" << 3 << false << QColor(0, 128, 0) << false;
    // A number after Filters gets its own colour, unlike the plain number 5 in "Set VAR1 = 5",
    // which is blue.
    QTest::newRow("wavelength number") << "Set Filters = 500" << 15 << false << QColor(128, 128, 0) << false;
}

void TestScriptHighlighter::linesColouredByTokenKind()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);
    QFETCH(bool, underline);

    QTextDocument document(text);
    ScriptHighlighter highlighter(m_model.get(), &document);
    // rehighlight formats the block at once, so the layout's format ranges can be read on the next
    // line.
    highlighter.rehighlight();
    const Look look = lookAt(&document, position);
    QCOMPARE(look.bold, bold);
    QCOMPARE(look.colour, colour);
    QCOMPARE(look.underline, underline);
}

void TestScriptHighlighter::blankLineGetsTheDefaultFormat()
{
    // A line that was coloured and becomes blank keeps no colour.
    QTextDocument document(QStringLiteral("Goto 500"));
    ScriptHighlighter highlighter(m_model.get(), &document);
    highlighter.rehighlight();
    // This first confirms that the line was coloured. The later check then shows formats being
    // cleared, not formats that were never set.
    QVERIFY(!document.firstBlock().layout()->formats().isEmpty());
    document.setPlainText(QStringLiteral("    "));
    highlighter.rehighlight();
    // Ranges may stay behind on the blank line, but each must equal the default format.
    for (const QTextLayout::FormatRange& range : document.firstBlock().layout()->formats())
        QCOMPARE(range.format, QTextCharFormat());
}

void TestScriptHighlighter::modelGoneLeavesLinesPlain()
{
    QTextDocument document(QStringLiteral("Set VAR1 = 5"));
    ScriptHighlighter highlighter(m_model.get(), &document);
    // The model is destroyed while the highlighter still holds it. The next rehighlight must then
    // leave no format ranges at all, rather than colour from a dead model.
    m_model.reset();
    highlighter.rehighlight();
    QVERIFY(document.firstBlock().layout()->formats().isEmpty());
}

void TestScriptHighlighter::kindFormats()
{
    // Every format starts at normal weight; kind 18 sets its font and then bold.
    for (int kind : {0, 3, 4, 17, 19, -1})
        QCOMPARE(ScriptHighlighter::formatForKind(kind).fontWeight(), int(QFont::Normal));
    QCOMPARE(ScriptHighlighter::formatForKind(4).foreground().color(), QColor(0, 0, 128));
    QCOMPARE(ScriptHighlighter::formatForKind(17).foreground().color(), QColor(255, 128, 128));
    const QTextCharFormat grey = ScriptHighlighter::formatForKind(18);
    QCOMPARE(grey.fontWeight(), int(QFont::Bold));
    QCOMPARE(grey.background().color(), QColor(192, 192, 192));
    QCOMPARE(grey.foreground().color(), QColor(128, 128, 128));
    // Kind 18 also takes the family of the system's fixed-width font.
    QCOMPARE(grey.fontFamily(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

void TestScriptHighlighter::completerWalksThePath_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("top level") << QString() << QStringList{""}
                               << QStringList{"", "#", "Set", "Goto", "Gosub", "Return", "If", "Delay", "Wait",
                                              "Stop", "Fluorophore", "Dialog"};
    QTest::newRow("operators") << QStringLiteral("Set|VAR1|") << QStringList{"Set", "VAR1", ""}
                               << QStringList{"=", "+", "-"};
    // Matching ignores case and works by prefix. "vAR1" therefore offers VAR1 and VAR10 to VAR16,
    // but not VAR2 to VAR9.
    QTest::newRow("typed start") << QStringLiteral("set|vAR1") << QStringList{"set", "vAR1"}
                                 << QStringList{"VAR1", "VAR10", "VAR11", "VAR12", "VAR13", "VAR14", "VAR15",
                                                "VAR16"};
    // Unlike a variable, which offers "=", "+" and "-", a preset accepts only assignment.
    QTest::newRow("after a preset") << QStringLiteral("Set|PRESET3|") << QStringList{"Set", "PRESET3", ""}
                                    << QStringList{"="};
    // "Hide" offers "All" before the store's names, and blanks in those names become underscores.
    QTest::newRow("fluorophore names") << QStringLiteral("Fluorophore|Hide|") << QStringList{"Fluorophore", "Hide", ""}
                                       << QStringList{"All", "Green_Dye_1"};
}

void TestScriptHighlighter::completerWalksThePath()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, parts);
    QFETCH(QStringList, offered);

    ScriptCompleter completer(m_model.get());
    QCOMPARE(completer.completionRole(), int(Qt::DisplayRole));
    // Case-insensitive matching is set before the prefix, so the "set|vAR1" row finds the
    // upper-case names.
    completer.setCaseSensitivity(Qt::CaseInsensitive);
    completer.setCompletionPrefix(prefix);
    // The parts come from the completion prefix split at "|", not from the argument, which the
    // completer ignores.
    QCOMPARE(completer.splitPath(QStringLiteral("ignored")), parts);

    QStringList names;
    // setCurrentRow returns false past the last completion, which ends the loop, so names collects
    // every offer in order.
    for (int row = 0; completer.setCurrentRow(row); ++row)
        names.append(completer.currentCompletion());
    QCOMPARE(names, offered);
}

QTEST_MAIN(TestScriptHighlighter)
#include "tst_scripthighlighter.moc"
