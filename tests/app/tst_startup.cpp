/*
 * Tests the program's start-up helpers: the application identity, build stamps parsed from
 * compiler-style date and time text, the daily log path and the appender chosen for it, pruning of
 * old daily logs, and the default logging rules. Tests that need a fresh process start this same
 * executable again with a marker argument, and main sends it to qMain or loggingChild instead of
 * the test runner. The parent then checks the child's standard output, its standard error and its
 * log folder. Each test points XDG_DATA_HOME at a temporary folder, either in process through
 * DataHomeGuard or in the child's environment, so the user's own data folder is not used.
 */
#include "consoleappender.h"
#include "fileappender.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Marker arguments that main looks for in argv[1]. Each one makes the executable run a single
// child routine instead of the tests.
const char kChildArgument[] = "--startup-child";
const char kLoggingChildArgument[] = "--logging-child";

// Points the user's data folder somewhere else for the life of the object.
class DataHomeGuard
{
public:
    // The old value is read before the new one is set, so the destructor can put it back.
    explicit DataHomeGuard(const QString& folder)
        : previous(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    }
    ~DataHomeGuard() { qputenv("XDG_DATA_HOME", previous); }

private:
    const QByteArray previous;
};

// The per-application folder below the data home, made of the organisation name and then the
// application name that setApplicationIdentity sets. The daily logs are expected in this folder.
QString dailyFolder(const QString& dataHome)
{
    return dataHome + QStringLiteral("/Orvane/Halvio");
}

// Today's daily log name: applog_ followed by a two-digit year, month and day, then .log. The
// prune and start-up tests rely on this pattern.
QString todaysName()
{
    return QStringLiteral("applog_") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral(".log");
}

// Writes a small file and sets its modification time, so pruning tests can order files by time
// regardless of their names. Returns false when the file cannot be opened or its time cannot be
// set.
bool writeFile(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("old entry\n");
    file.flush(); // a later flush would move the modification time again
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Lists every entry, including hidden ones and folders, sorted by name, so the result can be
// compared with an expected list sorted the same way.
QStringList sortedEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A plain file in the place of the data folder's parent: no folder can be made below it.
QString blockedDataHome(const QTemporaryDir& dir)
{
    // The file named blocker stands where a folder would have to be made. An empty return means
    // the blocker could not be written, and every caller checks for that.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    return blocker + QStringLiteral("/data");
}

} // namespace

// The start-up exactly as the program's entry function runs it. Prints the build stamps and the
// line the start-up was called from, so the parent can check them.
static int qMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Holds the line number of the call below, so the parent can match it against the source
    // location in the log. The __LINE__ + 1 line must stay directly above that call.
    static const int callLine = __LINE__ + 1;
    // Passes this file, that line and the function signature; the log entry then shows them as
    // tst_startup.cpp:<line> int qMain(int, char**).
    startupApplication(app, __FILE__, callLine, Q_FUNC_INFO);
    // Three fields separated by blanks; the parent splits on blanks and expects exactly three.
    QTextStream(stdout) << app.property("BUILDDATE").toString() << ' ' << app.property("BUILDTIME").toString()
                        << ' ' << callLine << '\n';
    return 0;
}

// The program's logging rules under the environment the parent gave: prints whether debug
// messages of plain qDebug() and of a library category, and warnings, are on (1) or off (0).
static int loggingChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program's rules are applied before the category is created and queried, so the printed
    // flags show those rules combined with any QT_LOGGING_RULES the parent set.
    applyDefaultLoggingRules();
    // A category under the library's prefix, so a rule written for that prefix reaches it but does
    // not reach the default category.
    QLoggingCategory library("halvio.kelvaro.link");
    QTextStream(stdout) << int(QLoggingCategory::defaultCategory()->isDebugEnabled()) << ' '
                        << int(library.isDebugEnabled()) << ' ' << int(library.isWarningEnabled()) << '\n';
    return 0;
}

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void applicationIdentity();
    void buildDate_data();
    void buildDate();
    void buildTime_data();
    void buildTime();
    void buildStampsOfThisBuild();

    void dailyLogFileInApplicationFolder();
    void noFolderGivesConsoleAppender();
    void prune_data();
    void prune();

    void startupWritesLineAndPrunes();
    void debugOutputOffUnlessAsked_data();
    void debugOutputOffUnlessAsked();
    void secondStartSameDayAppends();
    void startupWithoutFolderWritesToConsole();

private:
    // Runs the start-up in a child process with its own data folder.
    static bool runChild(const QString& dataHome, QProcess* child);
};

void TestStartup::applicationIdentity()
{
    setApplicationIdentity();
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Orvane"));
    QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Halvio"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.3.8.1700"));
}

// Rows use __DATE__-style text: month abbreviation, day and year, with a one-digit day padded by a
// blank. An empty expected value means the text is rejected.
void TestStartup::buildDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("germanLocale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two-digit day") << "Apr 18 2024" << false << "2024-04-18";
    QTest::newRow("blank-padded day") << "Mar  5 2024" << false << "2024-03-05";
    QTest::newRow("surrounding blanks") << "  Dec 31 1999 " << false << "1999-12-31";
    // Under a German default locale the English month name still parses, while a German month name
    // is rejected, so parsing does not follow the user's locale.
    QTest::newRow("german user locale") << "Mar  5 2024" << true << "2024-03-05";
    QTest::newRow("localised month name") << "Mär  5 2024" << true << "";
    QTest::newRow("no date") << "garbage" << false << "";
    // A day that the month does not have gives an empty result rather than a date rolled over into
    // the next month.
    QTest::newRow("impossible day") << "Feb 30 2024" << false << "";
}

void TestStartup::buildDate()
{
    QFETCH(QString, text);
    QFETCH(bool, germanLocale);
    QFETCH(QString, expected);

    // The default locale is restored before QCOMPARE runs, so a failing row cannot leave the
    // German locale in place for the rows after it.
    const QLocale previous;
    if (germanLocale)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString result = buildDateFromText(text);
    QLocale::setDefault(previous);
    QCOMPARE(result, expected);
}

void TestStartup::buildTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("afternoon") << "13:44:41" << "13:44:41";
    QTest::newRow("morning") << "09:05:00" << "09:05:00";
    QTest::newRow("blanks") << " 23:59:59 " << "23:59:59";
    // An hour above 23 is rejected; surrounding blanks are trimmed, as they are for dates.
    QTest::newRow("impossible hour") << "25:00:00" << "";
    QTest::newRow("no time") << "noon" << "";
}

void TestStartup::buildTime()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(buildTimeFromText(text), expected);
}

void TestStartup::buildStampsOfThisBuild()
{
    // These are the stamps of this test binary, so only their type, their format and their
    // plausibility are checked: a date within the last five years and a time in hh:mm:ss form.
    setBuildStamps(*qApp);
    const QVariant date = qApp->property("BUILDDATE");
    const QVariant time = qApp->property("BUILDTIME");
    QCOMPARE(date.userType(), int(QMetaType::QString));
    QCOMPARE(time.userType(), int(QMetaType::QString));

    const QDate built = QDate::fromString(date.toString(), QStringLiteral("yyyy-MM-dd"));
    QVERIFY2(built.isValid(), qPrintable(date.toString()));
    QVERIFY(built <= QDate::currentDate());
    QVERIFY(built >= QDate::currentDate().addYears(-5));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(time.toString()).hasMatch(),
             qPrintable(time.toString()));
}

void TestStartup::dailyLogFileInApplicationFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The data home is two levels below the temporary folder, so applicationLogFilePath must
    // create the whole chain of folders.
    const QString dataHome = dir.filePath(QStringLiteral("fresh/data"));
    DataHomeGuard guard(dataHome);
    setApplicationIdentity();

    // The folder chain is created; the file itself is not.
    const QString path = applicationLogFilePath();
    QCOMPARE(path, dailyFolder(dataHome) + QLatin1Char('/') + todaysName());
    QVERIFY(QFileInfo(dailyFolder(dataHome)).isDir());
    QVERIFY(!QFileInfo::exists(path));

    // Beside the application log, which lives in the same per-application folder.
    QCOMPARE(applicationLogFilePath(), path);

    // With a usable folder, the start-up appender is a FileAppender that writes to that same path.
    std::unique_ptr<AbstractAppender> appender(createStartupAppender());
    auto* fileAppender = dynamic_cast<FileAppender*>(appender.get());
    QVERIFY(fileAppender);
    QCOMPARE(fileAppender->fileName(), path);
}

void TestStartup::noFolderGivesConsoleAppender()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The data home lies below a plain file, so no folder can be made and applicationLogFilePath
    // returns an empty string.
    const QString dataHome = blockedDataHome(dir);
    QVERIFY(!dataHome.isEmpty());
    DataHomeGuard guard(dataHome);
    setApplicationIdentity();

    QCOMPARE(applicationLogFilePath(), QString());
    std::unique_ptr<AbstractAppender> appender(createStartupAppender());
    QVERIFY(dynamic_cast<ConsoleAppender*>(appender.get()));
    pruneApplicationLogs(); // nothing to do, and no failure
}

void TestStartup::prune_data()
{
    QTest::addColumn<QStringList>("logs");     // oldest first
    QTest::addColumn<QStringList>("others");   // older than every log, never touched
    QTest::addColumn<QStringList>("expected"); // what remains of the logs

    // Fifteen names, applog_230101 to applog_230115, whose times are later set oldest first.
    // Pruning keeps the ten newest, so mid(5) is what remains.
    QStringList fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen << QStringLiteral("applog_2301%1.log").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("fifteen: ten newest stay") << fifteen << QStringList() << QStringList(fifteen.mid(5));

    const QStringList others = {QStringLiteral("notes.log"), QStringLiteral("applog.log"),
                                QStringLiteral("applog_230101.txt"), QStringLiteral("myapplog_230101.log"),
                                QStringLiteral("Halvio.log")};
    // Eleven logs, the two oldest with upper-case or mixed-case names. One log is over the limit,
    // so only APPLOG_230101.LOG goes, which shows that the name match ignores case.
    QStringList mixedCase = fifteen.mid(0, 11);
    mixedCase[0] = QStringLiteral("APPLOG_230101.LOG");
    mixedCase[1] = QStringLiteral("AppLog_230102.Log");
    QTest::newRow("case ignored, other files untouched") << mixedCase << others << QStringList(mixedCase.mid(1));

    // Exactly ten logs are all kept, because pruning removes only the logs beyond ten.
    QTest::newRow("ten are left alone") << QStringList(fifteen.mid(0, 10)) << others << QStringList(fifteen.mid(0, 10));
    QTest::newRow("fewer are left alone") << QStringList(fifteen.mid(0, 3)) << QStringList() << QStringList(fifteen.mid(0, 3));
    QTest::newRow("no logs") << QStringList() << others << QStringList();
}

void TestStartup::prune()
{
    QFETCH(QStringList, logs);
    QFETCH(QStringList, others);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DataHomeGuard guard(dir.path());
    setApplicationIdentity();
    const QString folder = dailyFolder(dir.path());
    QVERIFY(QDir().mkpath(folder));

    // Others are the oldest files of all; a folder that looks like a log is never removed.
    const QDateTime start = QDateTime::currentDateTime().addDays(-100);
    for (int i = 0; i < others.size(); ++i)
        QVERIFY(writeFile(folder + QLatin1Char('/') + others.at(i), start.addSecs(i)));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("applog_folder.log")));
    // Names in an order unlike their times, so sorting by name would choose wrongly.
    for (int i = 0; i < logs.size(); ++i)
        QVERIFY(writeFile(folder + QLatin1Char('/') + logs.at(i), start.addDays(1 + i)));

    pruneApplicationLogs();

    // The expected state: the kept logs, every other file and the folder that looks like a log,
    // sorted by name just as sortedEntries returns them.
    QStringList remaining = expected + others;
    remaining << QStringLiteral("applog_folder.log");
    remaining.sort();
    QCOMPARE(sortedEntries(folder), remaining);
}

bool TestStartup::runChild(const QString& dataHome, QProcess* child)
{
    // The child inherits the system environment with only XDG_DATA_HOME replaced, and runs this
    // executable with the start-up marker.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument)});
    // Returns false on a timeout after sixty seconds, on a crash or on a non-zero exit code.
    return child->waitForFinished(60000) && child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0;
}

void TestStartup::startupWritesLineAndPrunes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dataHome = dir.path();
    const QString folder = dailyFolder(dataHome);
    QVERIFY(QDir().mkpath(folder));

    QStringList old;
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    // The names count down while the times count up, so by time applog_230115 is the oldest and
    // applog_230101 the newest. Keeping logs by name would keep the wrong ones.
    for (int i = 0; i < 15; ++i) {
        old << QStringLiteral("applog_2301%1.log").arg(15 - i, 2, 10, QLatin1Char('0'));
        QVERIFY(writeFile(folder + QLatin1Char('/') + old.last(), start.addDays(i)));
    }
    // The application log is older than every daily log, but it must survive because its name does
    // not fit the daily pattern.
    QVERIFY(writeFile(folder + QStringLiteral("/Halvio.log"), start.addDays(-1)));

    // Today's name is taken both before and after the child runs, and whichever of the two files
    // exists is used. A run across midnight still finds the child's log.
    const QString dayBefore = todaysName();
    QProcess child;
    QVERIFY(runChild(dataHome, &child));
    const QString dayAfter = todaysName();
    const QString today = QFileInfo::exists(folder + QLatin1Char('/') + dayAfter) ? dayAfter : dayBefore;

    // Build stamps in their formats, and the line number the child wrote with.
    const QStringList printed = QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    QCOMPARE(printed.size(), 3);
    QVERIFY2(QDate::fromString(printed.at(0), QStringLiteral("yyyy-MM-dd")).isValid(), qPrintable(printed.at(0)));
    QVERIFY2(QTime::fromString(printed.at(1), QStringLiteral("HH:mm:ss")).isValid(), qPrintable(printed.at(1)));

    // Today's file holds exactly the start-up line.
    QFile log(folder + QLatin1Char('/') + today);
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    // Matches the whole line: a timestamp with milliseconds, the level, the file and the line the
    // child printed, the function signature and the start-up message.
    const QRegularExpression entry(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[Info\\] tst_startup\\.cpp:%1 "
        "int qMain\\(int, char\\*\\*\\) - \\*\\*\\*\\*\\* Application startup \\*\\*\\*\\*\\*$")
                                      .arg(printed.at(2)));
    QVERIFY2(entry.match(lines.first()).hasMatch(), qPrintable(lines.first()));

    // The nine newest old files and today's remain; the application log is not a daily log.
    QStringList remaining = old.mid(6);
    remaining << today << QStringLiteral("Halvio.log");
    remaining.sort();
    QCOMPARE(sortedEntries(folder), remaining);
}

void TestStartup::secondStartSameDayAppends()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // First start: not even the data folder exists yet.
    const QString dataHome = dir.filePath(QStringLiteral("home/data"));

    QProcess first;
    QVERIFY(runChild(dataHome, &first));
    QProcess second;
    // The two runs follow each other on the same day, so the second must append to the file the
    // first one made.
    QVERIFY(runChild(dataHome, &second));

    const QStringList files = QDir(dailyFolder(dataHome)).entryList({QStringLiteral("applog_*.log")}, QDir::Files);
    QCOMPARE(files.size(), 1); // (a run across midnight would give two)
    QFile log(dailyFolder(dataHome) + QLatin1Char('/') + files.first());
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QRegularExpression entry(QStringLiteral(
        "\\[Info\\] tst_startup\\.cpp:\\d+ int qMain\\(int, char\\*\\*\\) - \\*{5} Application startup \\*{5}$"));
    for (const QString& line : lines)
        QVERIFY2(entry.match(line).hasMatch(), qPrintable(line));
    // The second run writes its line to the file, not to standard error.
    QVERIFY(!second.readAllStandardError().contains("Application startup"));
}

void TestStartup::startupWithoutFolderWritesToConsole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dataHome = blockedDataHome(dir);
    QVERIFY(!dataHome.isEmpty());

    QProcess child;
    // The child must still exit with 0 even though no log folder can be made.
    QVERIFY(runChild(dataHome, &child));
    // (Qt itself may add warnings of its own; only our entries count.)
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardError())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .filter(QStringLiteral("tst_startup.cpp"));
    // Exactly one of the program's own entries reached standard error: the start-up line, sent to
    // the console.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral(" [Info] tst_startup.cpp:")), qPrintable(lines.first()));
    QVERIFY2(lines.first().endsWith(QStringLiteral(" - ***** Application startup *****")), qPrintable(lines.first()));
    // Start-up went on: the build stamps were printed after the line.
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(QLatin1Char(' ')).size(), 3);
}

void TestStartup::debugOutputOffUnlessAsked_data()
{
    QTest::addColumn<QString>("rules"); // QT_LOGGING_RULES, unset when empty
    QTest::addColumn<QString>("printed");

    // The printed fields are: default category debug, library category debug and library category
    // warning. Without rules, debug output is off and warnings are on.
    QTest::newRow("nothing asked") << QString() << QStringLiteral("0 0 1");
    // A rule for the library prefix turns on debug output for the library category only.
    QTest::newRow("library categories") << QStringLiteral("halvio.*.debug=true") << QStringLiteral("0 1 1");
    QTest::newRow("everything") << QStringLiteral("*.debug=true") << QStringLiteral("1 1 1");
    // A rule in the environment that turns warnings off overrides the program's defaults.
    QTest::newRow("warnings off on request") << QStringLiteral("*.warning=false") << QStringLiteral("0 0 0");
}

void TestStartup::debugOutputOffUnlessAsked()
{
    QFETCH(QString, rules);
    QFETCH(QString, printed);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Any QT_LOGGING_RULES inherited from this test's own environment is removed first, so only
    // the row's rules reach the child.
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!rules.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kLoggingChildArgument)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).simplified(), printed);
}

int main(int argc, char** argv)
{
    // The child markers are checked before the QApplication below exists, because each child
    // routine builds its own application object and only one can exist per process.
    if (argc > 1 && qstrcmp(argv[1], kChildArgument) == 0)
        return qMain(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kLoggingChildArgument) == 0)
        return loggingChild(argc, argv);

    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
