/*
 * Runs the program's start-up steps before the main window exists: it sets the logging rules, the
 * application identity and the compile-time build stamps, then registers one appender on a daily
 * log file named after today's date, writes the start-up line through it and prunes older daily
 * logs. startupApplication fixes the order; the other functions are the single steps it calls.
 */
#include "startup.h"

#include "consoleappender.h"
#include "fileappender.h"
#include "kvappdatafolder.h"
#include "logger.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTime>

const char* const kStartupLogLine = "***** Application startup *****";

namespace {

const int kKeptDailyLogs = 10;

} // namespace

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvane.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Halvio"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3.8.1700"));
}

QString buildDateFromText(const QString& buildDate)
{
    // simplified() collapses the compiler's blank-padded single-digit day to one blank, so "d"
    // matches it; the C locale keeps the English month abbreviations readable on any system.
    const QDate date = QLocale::c().toDate(buildDate.simplified(), QStringLiteral("MMM d yyyy"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString buildTimeFromText(const QString& buildTime)
{
    const QTime time = QLocale::c().toTime(buildTime.simplified(), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

void setBuildStamps(QCoreApplication& app)
{
    app.setProperty("BUILDDATE", buildDateFromText(QStringLiteral(__DATE__)));
    app.setProperty("BUILDTIME", buildTimeFromText(QStringLiteral(__TIME__)));
}

QString applicationLogFilePath()
{
    const QString folder = KVAppDataFolder::applicationSubFolder(QString(), true);
    if (folder.isEmpty())
        return QString();
    // Only the day changes the name, so each start on the same day appends to the same file.
    const QString fileName = QStringLiteral("applog_") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
        + QStringLiteral(".log");
    return QDir(folder).absoluteFilePath(fileName);
}

void pruneApplicationLogs()
{
    const QString folder = KVAppDataFolder::applicationSubFolder(QString(), false);
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    if (!dir.exists())
        return;

    // Oldest first; the name filter ignores case.
    QFileInfoList logs = dir.entryInfoList({QStringLiteral("applog_*.log")}, QDir::Files,
                                           QDir::Time | QDir::Reversed);
    // The list runs oldest first, so dropping from the front keeps the newest ten: 13 files lose
    // their 3 oldest. A file that fails to delete still leaves the list, so the loop always ends.
    while (logs.size() > kKeptDailyLogs) {
        dir.remove(logs.first().fileName());
        logs.removeFirst();
    }
}

AbstractAppender* createStartupAppender()
{
    const QString path = applicationLogFilePath();
    if (path.isEmpty())
        return new ConsoleAppender;
    return new FileAppender(path);
}

void applyDefaultLoggingRules()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

void startupApplication(QApplication& app, const char* file, int line, const char* function)
{
    // First, so that debug messages from the later steps are already filtered.
    applyDefaultLoggingRules();
    setApplicationIdentity();
    setBuildStamps(app);

    // The daily log file's name is taken once, here, from today's date.
    Logger::registerAppender(createStartupAppender());
    // The text goes through "%s", so it is never read as a format string.
    Logger::write(Logger::Info, file, line, function, "%s", kStartupLogLine);

    // After the line is written, so that today's file counts among the ten kept.
    pruneApplicationLogs();
}
