#pragma once

#include "logger.h"
#include "logger_global.h"

#include <QDateTime>
#include <QMutex>
#include <QString>

// Base of every log target. write() serialises calls under the appender's own lock, so an
// appender's append() never runs twice at the same time, whichever threads call it.
class LOGGER_EXPORT AbstractAppender
{
public:
    AbstractAppender();
    virtual ~AbstractAppender();

    AbstractAppender(const AbstractAppender&) = delete;
    AbstractAppender& operator=(const AbstractAppender&) = delete;

    void write(const QDateTime& timeStamp, Logger::LogLevel level, const char* file, int line,
               const char* function, const QString& message);

protected:
    // Stores or shows one entry; called with the appender's lock held.
    virtual void append(const QDateTime& timeStamp, Logger::LogLevel level, const char* file, int line,
                        const char* function, const QString& message) = 0;

private:
    QMutex writeMutex;
};
