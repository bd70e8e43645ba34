#include "logger.h"

#include "abstractappender.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cstdarg>

namespace {

// The registered appenders. Entries are dispatched under the registry's lock, so all
// appenders see the entries of all threads in one and the same order.
struct AppenderRegistry
{
    QMutex mutex;
    QList<AbstractAppender*> appenders;
};

// Created once and never destroyed, with its appenders: any thread may still write an entry
// while the process ends. Every entry is in its file or on the console once written.
AppenderRegistry& registry()
{
    static AppenderRegistry& instance = *new AppenderRegistry;
    return instance;
}

} // namespace

void Logger::registerAppender(AbstractAppender* appender)
{
    if (!appender)
        return;
    AppenderRegistry& reg = registry();
    QMutexLocker locker(&reg.mutex);
    if (!reg.appenders.contains(appender))
        reg.appenders.append(appender);
}

void Logger::write(LogLevel level, const char* file, int line, const char* function, const char* format, ...)
{
    const QDateTime timeStamp = QDateTime::currentDateTime();

    QString message;
    if (format) {
        va_list args;
        va_start(args, format);
        message = QString::vasprintf(format, args);
        va_end(args);
    }

    AppenderRegistry& reg = registry();
    QMutexLocker locker(&reg.mutex);
    for (AbstractAppender* appender : qAsConst(reg.appenders))
        appender->write(timeStamp, level, file, line, function, message);
}

QString Logger::levelToString(LogLevel level)
{
    switch (level) {
    case Trace:
        return QStringLiteral("Trace");
    case Debug:
        return QStringLiteral("Debug");
    case Info:
        return QStringLiteral("Info");
    case Warning:
        return QStringLiteral("Warning");
    case Error:
        return QStringLiteral("Error");
    case Fatal:
        return QStringLiteral("Fatal");
    }
    return QStringLiteral("Unknown");
}
