/*
 * Checks the logger end to end: how one entry is formatted, that every registered appender gets
 * every entry, and that the file appender makes its folders and appends. It also checks that a
 * file appender that cannot open leaves the others working, that entries from many threads stay
 * whole and in order, and that the console appender writes to standard error. No test removes an
 * appender, so each test finds its own entries by a tag it writes. The console check runs this
 * program again as a child, which main sends to runConsoleChild before any application object
 * exists.
 */
#include "abstractstringappender.h"
#include "consoleappender.h"
#include "fileappender.h"
#include "logger.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Keeps the formatted entries in memory. The logger owns it once registered; the test keeps
// a plain pointer to read the entries.
class MemoryAppender : public AbstractStringAppender
{
public:
    // A copy taken under the lock, so reading while other threads still append gets a consistent
    // list.
    QStringList entries() const
    {
        QMutexLocker locker(&mutex);
        return lines;
    }
    // Matches substrings: every entry with tag anywhere in it.
    QStringList entriesContaining(const QString& tag) const
    {
        return entries().filter(tag);
    }
    // Whether append() ever ran in two threads at once.
    bool sawOverlap() const { return overlap.load(); }

protected:
    // Counts the threads inside append: a count other than 0 on entry means another append is
    // running at the same time, and that sets overlap. The mutex only keeps the list sound; it
    // does not hide an overlap from the counter.
    void append(const QDateTime& timeStamp, Logger::LogLevel level, const char* file, int line,
                const char* function, const QString& message) override
    {
        if (inside.fetch_add(1) != 0)
            overlap.store(true);
        QThread::yieldCurrentThread(); // widen the window a second writer would need
        {
            QMutexLocker locker(&mutex);
            lines.append(formattedEntry(timeStamp, level, file, line, function, message));
        }
        inside.fetch_sub(1);
    }

private:
    // Mutable, so the const readers can lock it.
    mutable QMutex mutex;
    QStringList lines;
    std::atomic<int> inside{0};
    // Once set it is never cleared, so one overlap anywhere in a test is still seen at its end.
    std::atomic<bool> overlap{false};
};

// Each call registers one more appender, so every later entry of the run reaches it too.
MemoryAppender* registeredMemoryAppender()
{
    auto* appender = new MemoryAppender;
    Logger::registerAppender(appender);
    return appender;
}

// A file that cannot be opened gives no lines. Empty parts are dropped, so the final newline adds
// no line.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// time stamp, [level], file:line, function, " - ", message
const QRegularExpression entryPattern(QStringLiteral(
    "^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) \\[(\\w+)\\] ([^ :]*):(-?\\d+) (.*) - (.*)$"));

// The argument that makes main run the console child instead of the tests.
const char kChildArgument[] = "--console-child";

// Child process: a console appender only, two entries.
int runConsoleChild()
{
    // Only a console appender is registered in the child, so these two entries are all the logger
    // writes there.
    Logger::registerAppender(new ConsoleAppender);
    Logger::write(Logger::Warning, "/src/console.cpp", 7, "void child()", "console %s %d", "entry", 1);
    Logger::write(Logger::Info, "/src/console.cpp", 8, "void child()", "console %s %d", "entry", 2);
    return 0;
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void entryFormat_data();
    void entryFormat();
    void levelNames_data();
    void levelNames();
    void missingSourceDetails();
    void everyAppenderGetsEveryEntry();
    void fileAppenderCreatesFolderAndAppends();
    void fileAppenderThatCannotOpenKeepsOthersWorking();
    void concurrentWritesStayWholeAndOrdered();
    void consoleAppenderWritesToStandardError();
};

void TestLogger::entryFormat_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("expected");

    // The variadic call cannot take a table's arguments, so each row names a fixed call.
    QTest::newRow("plain text") << QByteArray("plain") << QStringLiteral("***** Application startup *****");
    QTest::newRow("int and string") << QByteArray("int-string") << QStringLiteral("port 3 of COM7");
    QTest::newRow("float, hex, percent") << QByteArray("float-hex") << QStringLiteral("1.50 V 0x2a 100%");
    QTest::newRow("utf-8 argument") << QByteArray("utf8") << QStringLiteral("Grüße µW");
    QTest::newRow("null format") << QByteArray("null") << QString();
}

void TestLogger::entryFormat()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, expected);

    // Static: registered on the first row and kept for the rows after it.
    static MemoryAppender* appender = registeredMemoryAppender();
    // The tag goes into the function field, so each row finds its own line among everything the
    // appender holds.
    const QString tag = QStringLiteral("format-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    const QByteArray function = tag.toUtf8() + " int qMain(int, char**)";
    // One millisecond of slack below the time before the write, so a stamp cut to whole
    // milliseconds is not taken for one from before the write.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);

    // The "%%" row checks a literal percent sign. The last call passes a null format, which must
    // still give one entry, with an empty message.
    if (format == "plain")
        Logger::write(Logger::Info, "C:/build/app/main.cpp", 42, function.constData(), "***** Application startup *****");
    else if (format == "int-string")
        Logger::write(Logger::Info, "C:/build/app/main.cpp", 42, function.constData(), "port %d of %s", 3, "COM7");
    else if (format == "float-hex")
        Logger::write(Logger::Info, "C:/build/app/main.cpp", 42, function.constData(), "%.2f V 0x%x 100%%", 1.5, 42);
    else if (format == "utf8")
        Logger::write(Logger::Info, "C:/build/app/main.cpp", 42, function.constData(), "Grüße %s", "µW");
    else
        Logger::write(Logger::Info, "C:/build/app/main.cpp", 42, function.constData(), nullptr);

    // A blank after the tag, so a tag that begins another row's tag cannot match that row's line.
    const QStringList lines = appender->entriesContaining(tag + QLatin1Char(' '));
    QCOMPARE(lines.size(), 1);
    const QRegularExpressionMatch match = entryPattern.match(lines.first());
    QVERIFY2(match.hasMatch(), qPrintable(lines.first()));
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QVERIFY(stamp.isValid());
    QVERIFY(stamp >= before && stamp <= QDateTime::currentDateTime());
    QCOMPARE(match.captured(2), QStringLiteral("Info"));
    // The path is cut to its file name.
    QCOMPARE(match.captured(3), QStringLiteral("main.cpp"));
    QCOMPARE(match.captured(4), QStringLiteral("42"));
    // Group 5 is greedy and runs to the last " - " on the line; none of these messages holds one.
    QCOMPARE(match.captured(5), QString::fromUtf8(function));
    QCOMPARE(match.captured(6), expected);
}

void TestLogger::levelNames_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << QStringLiteral("Trace");
    QTest::newRow("1") << 1 << QStringLiteral("Debug");
    QTest::newRow("2 is information") << 2 << QStringLiteral("Info");
    QTest::newRow("3") << 3 << QStringLiteral("Warning");
    QTest::newRow("4") << 4 << QStringLiteral("Error");
    QTest::newRow("5") << 5 << QStringLiteral("Fatal");
    // A level outside 0 to 5 is named Unknown rather than failing.
    QTest::newRow("out of range") << 17 << QStringLiteral("Unknown");
}

void TestLogger::levelNames()
{
    QFETCH(int, level);
    QFETCH(QString, name);
    // formattedEntry is static, so the level name is checked without writing through the logger.
    const QString line = AbstractStringAppender::formattedEntry(QDateTime::currentDateTime(), Logger::LogLevel(level),
                                                                "/x/y/unit.cpp", 9, "void f()", QStringLiteral("m"));
    const QRegularExpressionMatch match = entryPattern.match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    QCOMPARE(match.captured(2), name);
}

void TestLogger::missingSourceDetails()
{
    // Windows separators are shortened as well; null file and function leave empty fields.
    QString line = AbstractStringAppender::formattedEntry(QDateTime::currentDateTime(), Logger::Error,
                                                          "C:\\src\\app\\startup.cpp", 3, "f", QStringLiteral("m"));
    QVERIFY2(line.contains(QStringLiteral("[Error] startup.cpp:3 f - m")), qPrintable(line));

    line = AbstractStringAppender::formattedEntry(QDateTime::currentDateTime(), Logger::Error, nullptr, 0, nullptr,
                                                  QStringLiteral("m"));
    // A null file and a null function leave their fields empty and the line stays 0, which gives
    // two blanks before the dash.
    QVERIFY2(line.endsWith(QStringLiteral("[Error] :0  - m")), qPrintable(line));
}

void TestLogger::everyAppenderGetsEveryEntry()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("several.log"));

    MemoryAppender* first = registeredMemoryAppender();
    auto* file = new FileAppender(path);
    Logger::registerAppender(file);
    MemoryAppender* second = registeredMemoryAppender();
    // second is registered a second time here; the counts of 2 below show it still gets each entry
    // once.
    Logger::registerAppender(second); // registering twice does not double the entries

    Logger::write(Logger::Warning, __FILE__, __LINE__, Q_FUNC_INFO, "several %s", "one");
    Logger::write(Logger::Error, __FILE__, __LINE__, Q_FUNC_INFO, "several %s", "two");

    const QString tag = QStringLiteral(" - several ");
    const QStringList fromFirst = first->entriesContaining(tag);
    QCOMPARE(fromFirst.size(), 2);
    QCOMPARE(second->entriesContaining(tag), fromFirst);
    // The file gets the same text as the memory appenders, line for line.
    QCOMPARE(fileLines(path), fromFirst);
    QVERIFY(fromFirst.at(0).endsWith(QStringLiteral("several one")));
    // __FILE__ is cut to the file's name in the entry.
    QVERIFY(fromFirst.at(0).contains(QStringLiteral("[Warning] tst_logger.cpp:")));
    QVERIFY(fromFirst.at(1).endsWith(QStringLiteral("several two")));
    QCOMPARE(file->fileName(), path);
}

void TestLogger::fileAppenderCreatesFolderAndAppends()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a/b/c/daily.log"));

    // Content from an earlier run stays in front.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier run\n");
    }
    auto* appender = new FileAppender(path);
    Logger::registerAppender(appender);
    Logger::write(Logger::Info, "main.cpp", 1, "int qMain(int, char**)", "appended");
    QStringList lines = fileLines(path);
    // Two lines: the earlier one kept in front, the new entry after it.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("earlier run"));
    QVERIFY(lines.at(1).endsWith(QStringLiteral(" - appended")));

    // A missing folder chain is created with the first entry.
    const QString nested = dir.filePath(QStringLiteral("x/y/z/new.log"));
    QVERIFY(!QFileInfo::exists(QFileInfo(nested).absolutePath()));
    Logger::registerAppender(new FileAppender(nested));
    QVERIFY(!QFileInfo::exists(nested)); // nothing is created before there is something to write
    // The first write makes the x/y/z folders and the file.
    Logger::write(Logger::Info, "main.cpp", 2, "int qMain(int, char**)", "into new folder");
    lines = fileLines(nested);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.at(0).endsWith(QStringLiteral(" - into new folder")));
}

void TestLogger::fileAppenderThatCannotOpenKeepsOthersWorking()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A plain file where the folder should be: the path can never be opened.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The path runs through a plain file, so its folder can never be made; the appender registered
    // after it must still get every entry.
    Logger::registerAppender(new FileAppender(blocker + QStringLiteral("/sub/never.log")));
    MemoryAppender* memory = registeredMemoryAppender();

    Logger::write(Logger::Info, "main.cpp", 3, "f", "after broken %d", 1);
    Logger::write(Logger::Info, "main.cpp", 4, "f", "after broken %d", 2);
    QCOMPARE(memory->entriesContaining(QStringLiteral(" - after broken ")).size(), 2);
    // The failing appender must not have replaced the blocking file with a folder.
    QVERIFY(QFileInfo(blocker).isFile());
}

void TestLogger::concurrentWritesStayWholeAndOrdered()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("threads.log"));
    Logger::registerAppender(new FileAppender(path));
    MemoryAppender* memory = registeredMemoryAppender();

    // 8 threads of 300 entries: the file must end with exactly 2400 lines, none torn apart or run
    // together.
    constexpr int threadCount = 8;
    constexpr int entriesPerThread = 300;
    std::atomic<int> started{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The line field carries the thread's number, so each entry can be matched to the thread
        // that wrote it.
        threads.emplace_back(QThread::create([t, &started] {
            // A start barrier: no thread writes until all 8 are running, so their writes overlap.
            ++started;
            while (started.load() < threadCount)
                QThread::yieldCurrentThread();
            for (int i = 0; i < entriesPerThread; ++i)
                Logger::write(Logger::Debug, "worker.cpp", t, "void worker()", "thread %d entry %d of %s", t, i,
                              "a somewhat longer text so that a torn line would be noticed");
        }));
    }
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        QVERIFY(thread->wait(60000));

    const QStringList fromFile = fileLines(path);
    QCOMPARE(fromFile.size(), threadCount * entriesPerThread);
    // Both appenders saw the same entries in the same order.
    QCOMPARE(memory->entriesContaining(QStringLiteral("] worker.cpp:")), fromFile);

    const QRegularExpression message(QStringLiteral(
        "^thread (\\d+) entry (\\d+) of a somewhat longer text so that a torn line would be noticed$"));
    // The next entry number expected from each thread; each line must carry exactly that number,
    // which then counts up.
    QVector<int> next(threadCount, 0);
    for (const QString& line : fromFile) {
        const QRegularExpressionMatch entry = entryPattern.match(line);
        QVERIFY2(entry.hasMatch(), qPrintable(line));
        QCOMPARE(entry.captured(2), QStringLiteral("Debug"));
        const QRegularExpressionMatch text = message.match(entry.captured(6));
        QVERIFY2(text.hasMatch(), qPrintable(line));
        const int t = text.captured(1).toInt();
        // The thread number in the line field must agree with the one in the message.
        QCOMPARE(entry.captured(4).toInt(), t);
        QCOMPARE(text.captured(2).toInt(), next[t]); // each thread's entries in its own order
        ++next[t];
    }
    for (int t = 0; t < threadCount; ++t)
        QCOMPARE(next[t], entriesPerThread);
    // append must never have run in two threads at once.
    QVERIFY(!memory->sawOverlap());
}

void TestLogger::consoleAppenderWritesToStandardError()
{
    QProcess child;
    // Runs this test program again with the child argument, which main sends to runConsoleChild.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Nothing from the logger may reach standard output.
    QVERIFY(child.readAllStandardOutput().isEmpty());

    // Only lines naming console.cpp count, so other output on standard error does not upset the
    // count.
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardError())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .filter(QStringLiteral("console.cpp"));
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).contains(QStringLiteral(" [Warning] console.cpp:7 void child() - console entry 1")),
             qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(QStringLiteral(" [Info] console.cpp:8 void child() - console entry 2")),
             qPrintable(lines.at(1)));
    // The second line must also match the whole entry pattern, time stamp included.
    QVERIFY(entryPattern.match(lines.at(1)).hasMatch());
}

int main(int argc, char** argv)
{
    // Checked before the application object is made, so the child only logs its two entries and
    // exits with 0.
    if (argc > 1 && qstrcmp(argv[1], kChildArgument) == 0)
        return runConsoleChild();

    QCoreApplication app(argc, argv);
    TestLogger test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logger.moc"
