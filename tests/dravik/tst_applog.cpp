/*
 * Exercises the process-wide application log singleton through its text document, its log file and
 * its replaceable prompts. Lines given to WriteLogLine reach the document only when the event loop
 * runs, so each case waits with QTRY_ macros before looking at it. init drains that queue, empties
 * the document and drops all prompts, so no case sees another's lines or lambdas. A recording
 * appender, registered once with the logger, captures the warnings the log emits, for example when
 * a save fails. Dialog cases install lambdas as prompts that record what they were offered and
 * return scripted answers.
 */
#include "abstractappender.h"
#include "applog.h"
#include "dhsettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// The daily log's entries, as the program's file appender would receive them.
class DailyLogRecord : public AbstractAppender
{
public:
    // Each entry is the level name, one space, then the message, e.g. "Warning Application log not
    // saved to ..."; failedSaveKeepsTheLastGoodFile matches on that prefix.
    QStringList entries;

protected:
    // Time, file, line and function are ignored, so a test can compare an entry as one plain
    // string.
    void append(const QDateTime&, Logger::LogLevel level, const char*, int, const char*,
                const QString& message) override
    {
        entries.append(Logger::levelToString(level) + QLatin1Char(' ') + message);
    }
};

// Null until initTestCase registers the recorder, so any case reading it relies on initTestCase
// having run first.
DailyLogRecord* dailyLog = nullptr; // owned by the logger

#ifdef Q_OS_UNIX
// While it lives, no file of this process grows beyond bytes: a write past that point fails,
// whoever runs the test (root too), as on a disk that has filled up.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored before the limit is lowered: a write past the soft limit would otherwise
    // raise that signal and end the test process, while ignored it makes the write fail with an
    // error.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // The saved soft and hard limits are what the destructor puts back; only the soft limit is
        // lowered, so putting it back needs no privilege.
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        // setrlimit refuses a soft limit above the hard one, in which case isSet reports false and
        // callers should not trust the save to fail.
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the signal handler, so no write in between can hit the
        // small limit with SIGXFSZ back at its default action.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};
#endif

} // namespace

// The process-wide application log. The document is emptied before each case; the log file
// lies in this test's own data folder.
class TestAppLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void linesArriveThroughTheEventLoop();
    void newestLinesKeptWhenFull();
    void reloadKeepsNewestLines();
    void workerThreadLines();
    void saveWritesOneShutdownLine();
    void lineQueuedBeforeSaveIsNotSaved();
    void failedSaveKeepsTheLastGoodFile();
    void saveAs_data();
    void saveAs();
    void saveAsStartsInAnExistingFolder_data();
    void saveAsStartsInAnExistingFolder();
    void clearAsks();

private:
    // Every helper goes through the singleton, so all cases share one document and one log file.
    static _AppLog* log() { return _AppLog::GetInstance(); }
    static QTextDocument* doc() { return log()->getLogDocument(); }
    // Folder and file name joined with '/', the form the cases create, remove and read back.
    static QString logPath() { return log()->getLogFolder() + QLatin1Char('/') + log()->getLogFilename(); }
    static QStringList nonEmptyLines(const QString& text)
    {
        // SkipEmptyParts drops the empty first paragraph the cleared document keeps, so the list
        // size equals the number of logged lines.
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static QString readFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        // Decoded as Latin-1, the encoding the saved log is checked against in
        // saveWritesOneShutdownLine; an unreadable file gives an empty string.
        return QString::fromLatin1(file.readAll());
    }

    // Group 1 is the "yyyy-MM-dd hh:mm:ss" stamp, group 2 the message after the single space.
    const QRegularExpression stamped{QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) (.*)$")};
};

// Checks the document's fixed setup before any case changes it: a 2000-block cap, no undo history,
// a file named after the application, kept under XDG_DATA_HOME. The appender is registered last,
// so it records only messages from later steps.
void TestAppLog::initTestCase()
{
    QVERIFY(doc());
    QCOMPARE(doc()->maximumBlockCount(), 2000);
    QVERIFY(!doc()->isUndoRedoEnabled());
    QCOMPARE(log()->getLogFilename(), QCoreApplication::applicationName() + QStringLiteral(".log"));
    QVERIFY(log()->getLogFolder().startsWith(QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"))));
    dailyLog = new DailyLogRecord;
    Logger::registerAppender(dailyLog);
}

void TestAppLog::init()
{
    QCoreApplication::processEvents(); // nothing of an earlier case still queued
    // Cleared only after the drain; otherwise a line still queued would land in the fresh
    // document.
    doc()->clear();
    // Prompt lambdas of an earlier case capture that case's locals by reference, so they must not
    // stay installed once it has returned.
    log()->setPrompts({});
}

void TestAppLog::linesArriveThroughTheEventLoop()
{
    // One call with "\r\n" yields two stamped lines, while a text made only of line breaks adds
    // none, as the count of two shows.
    log()->WriteLogLine(QStringLiteral("first\r\nsecond"));
    log()->WriteLogLine(QStringLiteral("\n\n\r"));
    QCOMPARE(doc()->toPlainText(), QString()); // queued, even on the log's own thread

    QTRY_VERIFY(!doc()->toPlainText().isEmpty());
    const QStringList lines = nonEmptyLines(doc()->toPlainText());
    QCOMPARE(lines.size(), 2);
    const auto first = stamped.match(lines.at(0));
    const auto second = stamped.match(lines.at(1));
    QVERIFY(first.hasMatch());
    QVERIFY(second.hasMatch());
    QCOMPARE(first.captured(2), QStringLiteral("first"));
    QCOMPARE(second.captured(2), QStringLiteral("second"));
    // Both lines of one call carry the same stamp.
    QCOMPARE(first.captured(1), second.captured(1));
    QCOMPARE(doc()->blockCount(), 3); // the empty first paragraph stays
}

void TestAppLog::newestLinesKeptWhenFull()
{
    for (int i = 1; i <= 2001; ++i)
        log()->WriteLogLine(QStringLiteral("line %1").arg(i));
    QTRY_VERIFY(doc()->toPlainText().endsWith(QStringLiteral(" line 2001")));
    QCOMPARE(doc()->blockCount(), 2000);
    QVERIFY(doc()->firstBlock().text().endsWith(QStringLiteral(" line 2")));
}

void TestAppLog::reloadKeepsNewestLines()
{
    // A fresh data folder may not have the log folder yet.
    QDir().mkpath(log()->getLogFolder());
    {
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        // As the log writes it: lines separated by line breaks, none after the last.
        QStringList lines;
        // 2500 lines, more than the cap, so loading has to keep only the tail.
        for (int i = 1; i <= 2500; ++i)
            lines.append(QStringLiteral("2020-01-01 00:00:00 old %1").arg(i));
        file.write(lines.join(QLatin1Char('\n')).toLatin1());
    }
    // LoadLog appends a startup line after the file's lines; with 2000 blocks and startup last, at
    // most 1999 old lines remain, old 502 to old 2500, so old 501 must be gone.
    log()->LoadLog();
    QCOMPARE(doc()->blockCount(), 2000);
    QVERIFY(doc()->lastBlock().text().endsWith(QStringLiteral(" ***** Application startup *****")));
    QVERIFY(doc()->lastBlock().previous().text().endsWith(QStringLiteral(" old 2500")));
    QVERIFY(!doc()->toPlainText().contains(QStringLiteral(" old 501\n")));

    // Saved and loaded again: still the newest lines, the shut-down line among them.
    log()->SaveLog();
    // SaveLog puts a shutdown line into the file but not the document; loading again appends a new
    // startup line, so the newest two lines are shutdown then startup.
    log()->LoadLog();
    QCOMPARE(doc()->blockCount(), 2000);
    const QStringList lines = nonEmptyLines(doc()->toPlainText());
    QVERIFY(lines.at(lines.size() - 2).endsWith(QStringLiteral(" ***** Application shutdown *****")));
    QVERIFY(lines.last().endsWith(QStringLiteral(" ***** Application startup *****")));
}

void TestAppLog::workerThreadLines()
{
    // Fifty lines from another thread must all reach the document, in the order written, once the
    // event loop delivers them.
    QThread* worker = QThread::create([] {
        for (int i = 1; i <= 50; ++i)
            _AppLog::GetInstance()->WriteLogLine(QStringLiteral("worker %1").arg(i));
    });
    worker->start();
    // A timeout makes a hung worker fail the case instead of blocking it; the thread is deleted
    // only once it has finished.
    QVERIFY(worker->wait(10000));
    delete worker;

    QTRY_VERIFY(doc()->toPlainText().endsWith(QStringLiteral(" worker 50")));
    const QStringList lines = nonEmptyLines(doc()->toPlainText());
    QCOMPARE(lines.size(), 50);
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(QStringLiteral(" worker %1").arg(i + 1)), qPrintable(lines.at(i)));
}

void TestAppLog::saveWritesOneShutdownLine()
{
    // The euro sign lies outside Latin-1.
    log()->WriteLogLine(QString::fromUtf8("kept \u20ac"));
    QTRY_VERIFY(!doc()->toPlainText().isEmpty());
    // Removed first, so the counts below see only what these two saves wrote.
    QFile::remove(logPath());
    log()->SaveLog();
    // Two saves in a row still leave one shutdown line and one copy of the kept line in the file.
    log()->SaveLog();
    const QString content = readFile(logPath());
    QCOMPARE(content.count(QStringLiteral("***** Application shutdown *****")), 1);
    QCOMPARE(content.count(QStringLiteral("kept ?")), 1); // not representable in Latin-1
    QVERIFY(!doc()->toPlainText().contains(QStringLiteral("shutdown")));
}

void TestAppLog::lineQueuedBeforeSaveIsNotSaved()
{
    // The line is still queued when SaveLog runs, so the file lacks it; it reaches the document
    // only after the event loop delivers it.
    log()->WriteLogLine(QStringLiteral("too late"));
    log()->SaveLog();
    QVERIFY(!readFile(logPath()).contains(QStringLiteral("too late")));
    QTRY_VERIFY(doc()->toPlainText().contains(QStringLiteral("too late")));
}

void TestAppLog::failedSaveKeepsTheLastGoodFile()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a limit on the size of the files a process writes");
#else
    // lastGood plays the file of an earlier session, written straight to disk.
    QDir().mkpath(log()->getLogFolder());
    const QByteArray lastGood =
        "2020-01-01 00:00:00 an earlier session\n2020-01-01 00:00:09 ***** Application shutdown *****";
    {
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(lastGood), qint64(lastGood.size()));
    }
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines.append(QStringLiteral("2020-01-02 00:00:00 this session, line %1").arg(i));
    doc()->setPlainText(lines.join(QLatin1Char('\n')));
    // Cleared so the count below sees only messages from these saves.
    dailyLog->entries.clear();

    {
        // Scoped so limit and signal handler are restored before the file is read back.
        FileSizeLimit diskFull(1024); // the new log holds about 9000 bytes
        // Without the limit the save would succeed and the case would prove nothing.
        QVERIFY(diskFull.isSet());
        log()->SaveLog();
    }

    QFile file(logPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old content, byte for byte: the failed save did not touch the earlier file.
    QCOMPARE(file.readAll(), lastGood);
    // Nothing of the failed attempt is left beside it.
    QCOMPARE(QDir(log()->getLogFolder()).entryList({log()->getLogFilename() + QLatin1Char('*')}, QDir::Files),
             QStringList{log()->getLogFilename()});
    QCOMPARE(dailyLog->entries.size(), 1);
    QVERIFY2(dailyLog->entries.first().startsWith(QStringLiteral("Warning Application log not saved to ")),
             qPrintable(dailyLog->entries.first()));
    // The warning names the target path in native separators.
    QVERIFY(dailyLog->entries.first().contains(QDir::toNativeSeparators(logPath())));

    // With room again, the next save replaces it.
    log()->SaveLog();
    QVERIFY(readFile(logPath()).contains(QStringLiteral("this session, line 200\n")));
    QCOMPARE(dailyLog->entries.size(), 1);
#endif
}

// Each row gives the path the fake save dialog returns, relative to a temporary folder, the answer
// to the create-folder question, and the expected results.
void TestAppLog::saveAs_data()
{
    QTest::addColumn<QString>("relativeTarget"); // empty: the dialog is cancelled
    QTest::addColumn<bool>("createFolder");
    QTest::addColumn<bool>("expectFile");
    QTest::addColumn<bool>("expectFailureBox");
    QTest::addColumn<bool>("expectAskedForFolder");

    QTest::newRow("cancelled") << QString() << false << false << false << false;
    QTest::newRow("existing folder") << QStringLiteral("copy.log") << false << true << false << false;
    QTest::newRow("missing folder, declined") << QStringLiteral("new/deeper/copy.log") << false << false << false << true;
    QTest::newRow("missing folder, created") << QStringLiteral("new/deeper/copy.log") << true << true << false << true;
    // "adir" is a folder saveAs creates, so opening it as a file fails and one failure box is
    // shown.
    QTest::newRow("file does not open") << QStringLiteral("adir") << false << false << true << false;
}

void TestAppLog::saveAs()
{
    QFETCH(QString, relativeTarget);
    QFETCH(bool, createFolder);
    QFETCH(bool, expectFile);
    QFETCH(bool, expectFailureBox);
    QFETCH(bool, expectAskedForFolder);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("adir")));
    // An empty relativeTarget stays empty, which the fake dialog returns as a cancel.
    const QString target = relativeTarget.isEmpty() ? QString() : temp.path() + QLatin1Char('/') + relativeTarget;

    // Without a remembered path the dialog is offered a default name ending in Application.log.
    DHSettings().remove(QStringLiteral("Application/AppLogPath"));
    log()->WriteLogLine(QStringLiteral("to be copied"));
    QTRY_VERIFY(!doc()->toPlainText().isEmpty());

    QString offeredPath;
    bool askedForFolder = false;
    int failureBoxes = 0;
    _AppLog::Prompts prompts;
    prompts.saveFileName = [&](QWidget*, const QString&, const QString& path, const QString& filter) {
        offeredPath = path;
        // QCOMPARE returns from the function it sits in on failure; inside an immediately called
        // void lambda it cannot break the prompt's own return value.
        [&] { QCOMPARE(filter, QStringLiteral("Log files (*.log *.txt)")); }();
        return target;
    };
    prompts.confirmCreateFolder = [&](QWidget*, const QString& title, const QString& text) {
        askedForFolder = true;
        [&] {
            QCOMPARE(title, QStringLiteral("Warning"));
            QVERIFY(text.startsWith(QStringLiteral("The directory \"")));
        }();
        return createFolder;
    };
    prompts.showFailure = [&](QWidget*, const QString&, const QString& text) {
        ++failureBoxes;
        [&] { QCOMPARE(text, QStringLiteral("Saving application log, failed!")); }();
    };
    log()->setPrompts(prompts);
    // No parent widget is passed; the prompts ignore it.
    log()->SaveLogLines(nullptr);

    QVERIFY(offeredPath.endsWith(QStringLiteral("/Application.log")));
    QCOMPARE(askedForFolder, expectAskedForFolder);
    QCOMPARE(failureBoxes, expectFailureBox ? 1 : 0);
    if (!target.isEmpty()) {
        QCOMPARE(QFileInfo(target).isFile(), expectFile);
        // The target's folder exists unless the create-folder question was asked and declined; for
        // "adir" the folder is the temporary one, which exists.
        QCOMPARE(QFileInfo(QFileInfo(target).absolutePath()).exists(), expectFile || !expectAskedForFolder);
    }
    if (expectFile) {
        const QString content = readFile(target);
        QVERIFY(content.contains(QStringLiteral(" to be copied")));
        QVERIFY(!content.contains(QStringLiteral("shutdown")));
    }
    // The chosen name is remembered even when nothing was written.
    const QString remembered = DHSettings().value(QStringLiteral("Application/AppLogPath")).toString();
    // Equal to target in every row, including the declined and failing ones, and empty in the
    // cancelled row.
    QCOMPARE(remembered, target);
}

// Without a chosen path the dialog starts on the desktop; a user without a desktop folder gets
// the documents folder, else the home folder, never a folder that does not exist.
void TestAppLog::saveAsStartsInAnExistingFolder_data()
{
    // Only Desktop and Documents are meaningful names here; the case removes both before making
    // these.
    QTest::addColumn<QStringList>("folders"); // below the home folder
    QTest::addColumn<QString>("offered");     // relative to the home folder

    QTest::newRow("desktop") << QStringList{QStringLiteral("Desktop"), QStringLiteral("Documents")}
                             << QStringLiteral("Desktop/Application.log");
    QTest::newRow("no desktop") << QStringList{QStringLiteral("Documents")} << QStringLiteral("Documents/Application.log");
    QTest::newRow("neither") << QStringList{} << QStringLiteral("Application.log");
}

void TestAppLog::saveAsStartsInAnExistingFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, offered);

    // The test program's home is its own empty folder (see the test environment).
    const QDir home = QDir::home();
    // The case deletes Desktop and Documents under home, so it refuses to run unless home is the
    // test's own folder.
    QVERIFY(home.path().contains(QStringLiteral("halvio-test-")));
    // Both are removed first, so each row starts from exactly the folders it lists.
    for (const QString& folder : {QStringLiteral("Desktop"), QStringLiteral("Documents")})
        QDir(home.filePath(folder)).removeRecursively();
    for (const QString& folder : folders)
        QVERIFY(home.mkpath(folder));
    DHSettings().remove(QStringLiteral("Application/AppLogPath"));

    QString offeredPath;
    _AppLog::Prompts prompts;
    prompts.saveFileName = [&](QWidget*, const QString&, const QString& path, const QString&) {
        offeredPath = path;
        // A cancel writes nothing; only the offered starting path is checked.
        return QString(); // cancelled
    };
    log()->setPrompts(prompts);
    log()->SaveLogLines(nullptr);
    // cleanPath on both sides, so doubled or trailing separators do not matter.
    QCOMPARE(QDir::cleanPath(offeredPath), QDir::cleanPath(home.filePath(offered)));
}

void TestAppLog::clearAsks()
{
    log()->WriteLogLine(QStringLiteral("keep me"));
    QTRY_VERIFY(!doc()->toPlainText().isEmpty());

    bool answer = false;
    int asked = 0;
    _AppLog::Prompts prompts;
    // Returns answer as it is at each call, so the same lambda declines the first clear and
    // accepts the second.
    prompts.confirmClear = [&](QWidget*, const QString& text) {
        ++asked;
        [&] { QCOMPARE(text, QStringLiteral("Clear all log data?")); }();
        return answer;
    };
    log()->setPrompts(prompts);
    log()->ClearLogLines(nullptr);
    // The declined request left the document untouched.
    QVERIFY(doc()->toPlainText().contains(QStringLiteral("keep me")));
    answer = true;
    log()->ClearLogLines(nullptr);
    // The question is asked on each ClearLogLines call, also the one that is accepted.
    QCOMPARE(asked, 2);
    QVERIFY(doc()->isEmpty());
}

QTEST_MAIN(TestAppLog)
#include "tst_applog.moc"
