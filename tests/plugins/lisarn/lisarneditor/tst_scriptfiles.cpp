// Script files of the editor window: the exact bytes written, the header read back, UTF-8,
// line ends, folders and failures.
#include "editortesthelpers.h"
#include "lisarneditor.h"
#include "scriptfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Drives the editor window's save and load slots through injected prompt callbacks and checks both
// the bytes on disk and the fields read back. init builds a fresh model fixture, editor window and
// temporary folder for each test. It replaces every dialog with a lambda that logs its texts in
// m_asked and returns m_answer or m_createFolder, so each test sets those before calling saveAs or
// loadFrom. The clock prompt always returns kNow, so a load that takes the current time shows
// kNowText. cleanup destroys the window before the fixture whose model it was given.
const QDateTime kNow(QDate(2025, 6, 7), QTime(8, 9, 10));
const QString kNowText = QStringLiteral("2025-06-07 08:09:10");
// Expected wherever no header is recognised and the whole file becomes the script; a header
// without a usable lastedit shows kNowText instead.
const QString kUnknown = unknownTime();

// Gives an empty array when the file cannot be opened, so a missing file fails the byte comparison
// instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper only, so the caller goes on after a failed open, but the
// failure is already recorded.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestScriptFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savesExactBytesAndLoadsThemBack();
    void fileWithoutHeaderLoadsWhole();
    void headerVariants_data();
    void headerVariants();
    void nonAsciiSurvivesSaveAndLoad();
    void leadingBlankLinesAndIndentationStay();
    void loadReportsLoadedDetailsOnceAndClearsBreakPoints();
    void repeatedHeaderTextIsRemovedToo();
    void missingFolderIsCreatedOnlyOnOk();
    void unwritableFileIsReported();
    void cancelledDialogsChangeNothing();
    void folderChangeIsReported();
    void saveProposesTheTitle_data();
    void saveProposesTheTitle();

private:
    void saveAs(const QString& path);
    void loadFrom(const QString& path);

    // Declared before the window, but cleanup resets both explicitly, window first.
    std::unique_ptr<ModelFixture> m_fixture;
    std::unique_ptr<LisarnEditor> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    LisarnEditorPrompts m_prompts;
    // Path both file dialog lambdas return; the cancel test sets it empty.
    QString m_answer;
    // Every prompt shown, in order, as pipe-joined texts; failure messages get a leading "failure
    // " so they can be told apart.
    QStringList m_asked;
    // Answer given to the create-folder question; init sets it back to yes.
    bool m_createFolder = true;
};

void TestScriptFiles::init()
{
    m_fixture.reset(new ModelFixture);
    m_window.reset(new LisarnEditor(QStringLiteral("Extensions/X/Y/"), m_fixture->model.get(), nullptr));
    m_dir.reset(new QTemporaryDir);
    m_asked.clear();
    m_createFolder = true;
    // The prompts member outlives a single test, so it is reset before new callbacks are assigned
    // and nothing from an earlier test stays behind.
    m_prompts = LisarnEditorPrompts();
    auto answer = [this](QWidget*, const QString& caption, const QString& folder, const QString& filter) {
        m_asked << caption + QLatin1Char('|') + folder + QLatin1Char('|') + filter;
        return m_answer;
    };
    m_prompts.saveFileName = answer;
    m_prompts.openFileName = answer;
    m_prompts.confirmCreateFolder = [this](QWidget*, const QString& title, const QString& text) {
        m_asked << title + QLatin1Char('|') + text;
        return m_createFolder;
    };
    m_prompts.showFailure = [this](QWidget*, const QString& title, const QString& text) {
        m_asked << QStringLiteral("failure ") + title + QLatin1Char('|') + text;
    };
    m_prompts.currentDateTime = [] { return kNow; };
    // The folder set after the prompts is the one both dialogs receive, as the first entries in
    // m_asked show.
    m_window->setPrompts(m_prompts);
    m_window->setScriptFoldername(m_dir->path());
}

void TestScriptFiles::cleanup()
{
    m_window.reset();
    m_fixture.reset();
    m_dir.reset();
}

void TestScriptFiles::saveAs(const QString& path)
{
    m_answer = path;
    // Calls the slot by name through the meta-object; with the window in this thread the call runs
    // directly, so the file is written before this returns.
    QMetaObject::invokeMethod(m_window.get(), "saveScriptFile");
}

void TestScriptFiles::loadFrom(const QString& path)
{
    m_answer = path;
    QMetaObject::invokeMethod(m_window.get(), "loadScriptFile");
}

void TestScriptFiles::savesExactBytesAndLoadsThemBack()
{
    // Bank 0, script, title, author and last-edited time, with no break points and a null cursor
    // point; the saved file must list title, author and lastedit in this order, then the script
    // after [CONTENT] with no trailing newline.
    m_window->setEditorDetailsText(0, QStringLiteral("Stop\n# end"), QStringLiteral("T"), QStringLiteral("A"),
                                   QStringLiteral("2024-03-05 14:07:09"), {}, QPoint());
    const QString path = m_dir->filePath(QStringLiteral("one.scr"));
    saveAs(path);
    // The dialog proposes the script's title as the file name.
    QCOMPARE(m_asked.value(0),
             QStringLiteral("Save script file|%1/T.txt|Script files (*.txt *.scr)").arg(m_dir->path()));
    QCOMPARE(readAll(path),
             QByteArray("[DETAILS]\ntitle=T\nauthor=A\nlastedit=2024-03-05 14:07:09\n[CONTENT]\nStop\n# end"));

    // Overwrites every field so the load must really restore each one.
    m_window->setEditorDetailsText(0, QStringLiteral("Goto 0"), {}, {}, {}, {}, QPoint());
    loadFrom(path);
    // Entry 1 is the open dialog, which gets the folder alone, while the save dialog got the
    // folder plus T.txt.
    QCOMPARE(m_asked.value(1), QStringLiteral("Load script file|%1|Script files (*.txt *.scr)").arg(m_dir->path()));
    QCOMPARE(m_window->scriptEditor()->toPlainText(), QStringLiteral("Stop\n# end"));
    QCOMPARE(m_window->titleText(), QStringLiteral("T"));
    QCOMPARE(m_window->authorText(), QStringLiteral("A"));
    QCOMPARE(m_window->lastEditedText(), QStringLiteral("2024-03-05 14:07:09"));
}

void TestScriptFiles::fileWithoutHeaderLoadsWhole()
{
    const QString path = m_dir->filePath(QStringLiteral("plain.txt"));
    writeAll(path, "Stop");
    // Old details are set first to show that a header-less load empties title and author and shows
    // the unknown time rather than keeping them.
    m_window->setEditorDetailsText(0, QString(), QStringLiteral("Old"), QStringLiteral("Old"),
                                   QStringLiteral("2020-01-01 00:00:00"), {}, QPoint());
    loadFrom(path);
    QCOMPARE(m_window->scriptEditor()->toPlainText(), QStringLiteral("Stop"));
    QCOMPARE(m_window->titleText(), QString());
    QCOMPARE(m_window->authorText(), QString());
    QCOMPARE(m_window->lastEditedText(), kUnknown);
}

void TestScriptFiles::headerVariants_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("lastEdited");
    QTest::addColumn<QString>("script");
    // Section and key names match in any letter case.
    QTest::newRow("lower case") << QByteArray("[details]\nTITLE=t\nAuthor=a\nLASTEDIT=2024-03-05 14:07:09\n[content]\nStop")
                                << "t" << "a" << "2024-03-05 14:07:09" << "Stop";
    // With author before title no header is recognised, so the header lines stay in the script and
    // the time reads as unknown.
    QTest::newRow("author before title")
        << QByteArray("[DETAILS]\nauthor=A\ntitle=T\n[CONTENT]\nStop") << "" << "" << kUnknown
        << "[DETAILS]\nauthor=A\ntitle=T\n[CONTENT]\nStop";
    // A stored lastedit equal to the unknown-time text is replaced by the loading time kNow.
    QTest::newRow("unknown time") << QByteArray("[DETAILS]\ntitle=T\nauthor=A\nlastedit=") + unknownTime().toLatin1() + QByteArray("\n[CONTENT]\nStop")
                                  << "T" << "A" << kNowText << "Stop";
    // An empty header block still counts as a header: fields stay empty and the time comes from
    // the clock.
    QTest::newRow("no keys") << QByteArray("[DETAILS]\n[CONTENT]\nStop") << "" << "" << kNowText << "Stop";
    // A 90-character title is cut to 80 characters.
    QTest::newRow("long title") << QByteArray("[DETAILS]\ntitle=") + QByteArray(90, 'x')
                                       + QByteArray("\n[CONTENT]\nStop")
                                << QString(80, QLatin1Char('x')) << "" << kNowText << "Stop";
    // CR LF pairs become LF in both header and script; the script's own line break survives as a
    // single LF.
    QTest::newRow("CR LF") << QByteArray("[DETAILS]\r\ntitle=T\r\nauthor=A\r\nlastedit=2024-03-05 14:07:09\r\n[CONTENT]\r\nStop\r\n# end")
                           << "T" << "A" << "2024-03-05 14:07:09" << "Stop\n# end";
    // The zero byte is appended as its own one-byte array because a char literal would end at it;
    // the text stops there and "junk" is dropped.
    QTest::newRow("zero byte ends the text") << QByteArray("Stop\n# a", 8) + QByteArray(1, '\0') + QByteArray("junk")
                                             << "" << "" << kUnknown << "Stop\n# a";
    // Lines before [DETAILS] are kept and joined to the content; with no author or lastedit key,
    // the author is empty and the time comes from the clock.
    QTest::newRow("lines before header") << QByteArray("# pre\n[DETAILS]\ntitle=T\n[CONTENT]\nStop")
                                         << "T" << "" << kNowText << "# pre\nStop";
}

void TestScriptFiles::headerVariants()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, lastEdited);
    QFETCH(QString, script);
    const QString path = m_dir->filePath(QStringLiteral("v.scr"));
    // Every row writes the same file name, so each row overwrites the previous row's file.
    writeAll(path, bytes);
    loadFrom(path);
    QCOMPARE(m_window->scriptEditor()->toPlainText(), script);
    QCOMPARE(m_window->titleText(), title);
    QCOMPARE(m_window->authorText(), author);
    QCOMPARE(m_window->lastEditedText(), lastEdited);
}

void TestScriptFiles::nonAsciiSurvivesSaveAndLoad()
{
    const QString title = QStringLiteral("Fluo \u03B1");
    const QString script = QStringLiteral("Delay 1\n# 5 \u00B5s");
    m_window->setEditorDetailsText(0, script, title, QStringLiteral("M\u00FCller"), QStringLiteral("2024-03-05 14:07:09"),
                                   {}, QPoint());
    const QString path = m_dir->filePath(QStringLiteral("utf8.scr"));
    saveAs(path);
    // The raw bytes must hold the UTF-8 form of the micro sign, not a single Latin-1 byte.
    QVERIFY(readAll(path).contains(QStringLiteral("# 5 \u00B5s").toUtf8()));
    m_window->setEditorDetailsText(0, QString(), {}, {}, {}, {}, QPoint());
    loadFrom(path);
    QCOMPARE(m_window->titleText(), title);
    QCOMPARE(m_window->authorText(), QStringLiteral("M\u00FCller"));
    QCOMPARE(m_window->scriptEditor()->toPlainText(), script);
}

void TestScriptFiles::leadingBlankLinesAndIndentationStay()
{
    // Two leading newlines and two spaces would be lost if saving or loading trimmed the content.
    const QString script = QStringLiteral("\n\n  Stop");
    m_window->setEditorDetailsText(0, script, QStringLiteral("T"), {}, {}, {}, QPoint());
    const QString path = m_dir->filePath(QStringLiteral("blank.scr"));
    saveAs(path);
    m_window->setEditorDetailsText(0, QString(), {}, {}, {}, {}, QPoint());
    loadFrom(path);
    QCOMPARE(m_window->scriptEditor()->toPlainText(), script);
    // A saved empty last-edited label reads back as the time of loading.
    QCOMPARE(m_window->lastEditedText(), kNowText);
}

void TestScriptFiles::loadReportsLoadedDetailsOnceAndClearsBreakPoints()
{
    const QString path = m_dir->filePath(QStringLiteral("details.scr"));
    writeAll(path, "[DETAILS]\ntitle=New\nauthor=Me\nlastedit=2024-03-05 14:07:09\n[CONTENT]\nStop\nStop");
    m_window->setEditorDetailsText(5, QStringLiteral("Stop\nStop\nStop"), QStringLiteral("Old"), {}, {}, {0, 2},
                                   QPoint(1, 2));
    QSignalSpy details(m_window.get(), &LisarnEditor::sigEditorDetailsChanged);
    QSignalSpy breakPoints(m_window->scriptEditor(), &ScriptEditor::sigBreakPointsChanged);
    QSignalSpy announced(m_window->scriptEditor(), &ScriptEditor::sigScriptDataChanged);
    loadFrom(path);
    QCOMPARE(details.count(), 1);
    // A single details signal carries the bank, then title, author and the file's own time rather
    // than the clock.
    QCOMPARE(details.at(0), (QList<QVariant>{5, "New", "Me", "2024-03-05 14:07:09"}));
    QCOMPARE(breakPoints.count(), 1);
    // Argument 1 of the break-point signal is the new list, empty after loading.
    QVERIFY(breakPoints.at(0).at(1).value<QList<int>>().isEmpty());
    QVERIFY(m_window->breakPointList().isEmpty());
    QCOMPARE(m_window->scriptEditor()->getCursorPosition(), QPoint(0, 0));
    QCOMPARE(m_window->bank(), 5);
    // QTRY_COMPARE lets the event loop run, since this signal may arrive only after the slot has
    // returned.
    QTRY_COMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toInt(), 5);

    // Typing afterwards is an edit as usual.
    QTest::keyClicks(m_window->scriptEditor(), QStringLiteral("x"));
    // The keystroke emits a second details signal whose time argument is now the clock's kNow.
    QCOMPARE(details.count(), 2);
    QCOMPARE(details.at(1).at(3).toString(), kNowText);
}

void TestScriptFiles::repeatedHeaderTextIsRemovedToo()
{
    // Calls the reader directly with the clock time; a second, lower-case header block inside the
    // content is removed too, leaving only the two script lines.
    const ScriptFile::Contents contents = ScriptFile::read(
        "[DETAILS]\ntitle=T\n[CONTENT]\nStop\n[details]\ntitle=T\n[content]\n# x", kNow);
    QCOMPARE(contents.script, QStringLiteral("Stop\n# x"));
}

void TestScriptFiles::missingFolderIsCreatedOnlyOnOk()
{
    m_window->setEditorDetailsText(0, QStringLiteral("Stop"), {}, {}, {}, {}, QPoint());
    const QString folder = m_dir->filePath(QStringLiteral("a/b"));
    // Refusing creates no folder and leaves the script folder at the temporary directory.
    m_createFolder = false;
    saveAs(folder + QStringLiteral("/s.scr"));
    // Entry 0 is the save dialog; entry 1 is the confirmation naming the missing folder.
    QCOMPARE(m_asked.value(1), QStringLiteral("Warning|The directory \"%1\" does not exist.\nShould we create it?").arg(folder));
    QVERIFY(!QDir(folder).exists());
    QCOMPARE(m_window->scriptFolder(), m_dir->path());

    m_createFolder = true;
    saveAs(folder + QStringLiteral("/s.scr"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/s.scr")));
    // After accepting, the file exists and the script folder moves to the new subfolder.
    QCOMPARE(m_window->scriptFolder(), folder);
}

void TestScriptFiles::unwritableFileIsReported()
{
    m_window->setEditorDetailsText(0, QStringLiteral("Stop"), {}, {}, {}, {}, QPoint());
    // A folder in the file's place cannot be opened for writing.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("taken.scr")));
    saveAs(m_dir->filePath(QStringLiteral("taken.scr")));
    // last() because the save dialog entry comes first; the failure lambda adds the "failure "
    // prefix.
    QCOMPARE(m_asked.last(), QStringLiteral("failure Warning|Saving script file, failed!"));
}

void TestScriptFiles::cancelledDialogsChangeNothing()
{
    m_window->setEditorDetailsText(0, QStringLiteral("Stop"), QStringLiteral("T"), {}, {}, {}, QPoint());
    QSignalSpy folder(m_window.get(), &LisarnEditor::sigScriptFoldernameChanged);
    QSignalSpy details(m_window.get(), &LisarnEditor::sigEditorDetailsChanged);
    // Empty answers from both dialogs count as cancelled: no signals, unchanged text and no files
    // written.
    saveAs(QString());
    loadFrom(QString());
    QCOMPARE(folder.count(), 0);
    QCOMPARE(details.count(), 0);
    QCOMPARE(m_window->scriptEditor()->toPlainText(), QStringLiteral("Stop"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 0);
}

void TestScriptFiles::folderChangeIsReported()
{
    QSignalSpy folder(m_window.get(), &LisarnEditor::sigScriptFoldernameChanged);
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    // Saving into the current folder emits nothing; only a different folder emits the folder
    // signal.
    saveAs(m_dir->filePath(QStringLiteral("same.scr")));
    QCOMPARE(folder.count(), 0);
    saveAs(other + QStringLiteral("/x.scr"));
    QCOMPARE(folder.count(), 1);
    QCOMPARE(folder.at(0).at(0).toString(), other);
    // A file that cannot be read still moves the folder.
    loadFrom(m_dir->filePath(QStringLiteral("missing.scr")));
    QCOMPARE(folder.count(), 2);
    // The load from the original folder moves the folder back from "other", which is the second
    // signal.
    QCOMPARE(m_window->scriptFolder(), m_dir->path());
}

void TestScriptFiles::saveProposesTheTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    QTest::newRow("title") << "Green scan" << "Green scan.txt";
    // An empty or whitespace-only title falls back to Script.txt.
    QTest::newRow("no title") << "" << "Script.txt";
    QTest::newRow("blank title") << "   " << "Script.txt";
    // Each of / : * ? becomes an underscore, so "a/b:c*?" gives "a_b_c__".
    QTest::newRow("path characters") << "a/b:c*?" << "a_b_c__.txt";
    // Trailing dots are dropped before ".txt" is added, so "v1.." gives "v1.txt".
    QTest::newRow("trailing dots") << "v1.." << "v1.txt";
}

void TestScriptFiles::saveProposesTheTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, file);
    QCOMPARE(LisarnEditorPrompts::scriptFileProposal(QStringLiteral("/scripts"), title),
             QStringLiteral("/scripts/") + file);
}

QTEST_MAIN(TestScriptFiles)
#include "tst_scriptfiles.moc"
