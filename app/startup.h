#pragma once

#include <QString>

class AbstractAppender;
class QApplication;
class QCoreApplication;

// Start-up of the program, run by main() right after the QApplication exists and before the
// main window is built.

// The text of the one entry written to the daily log file at start-up.
extern const char* const kStartupLogLine;

// Organisation name, organisation domain, application name and version, in that order.
void setApplicationIdentity();

// The build's date text ("Apr 18 2024", the day padded with a blank) as "yyyy-MM-dd"; empty
// when the text is not such a date. English month names whatever the user's locale.
QString buildDateFromText(const QString& buildDate);
// The build's time text ("13:44:41") as "HH:mm:ss"; empty when the text is not such a time.
QString buildTimeFromText(const QString& buildTime);
// Stores the date and time this program was compiled as the application properties
// "BUILDDATE" and "BUILDTIME".
void setBuildStamps(QCoreApplication& app);

// Today's daily log file, "applog_yyMMdd.log" in the per-application data folder (the folder
// of the application log). The folder is created when missing; empty when that fails.
QString applicationLogFilePath();
// Deletes all but the ten most recently modified daily log files ("applog_*.log", case
// ignored) of that folder; files that cannot be deleted stay, other files are never touched.
void pruneApplicationLogs();

// The appender for the start-up line: a FileAppender on today's daily log file, or a
// ConsoleAppender when no file path can be had. The caller owns it.
AbstractAppender* createStartupAppender();

// Debug output is off unless asked for: the program's own rules switch every category's debug
// messages off; QT_LOGGING_RULES (for example "halvio.*.debug=true" or "*.debug=true") still
// switches them on, as it takes precedence over these rules. Warnings and above stay on.
void applyDefaultLoggingRules();

// The whole start-up before the main window: the default logging rules, identity, build stamps, the daily log appender,
// the start-up line at the information level with the caller's source location (main() passes
// __FILE__, __LINE__ and Q_FUNC_INFO), then pruning of old daily log files.
void startupApplication(QApplication& app, const char* file, int line, const char* function);
