#pragma once

#include "abstractstringappender.h"

// Writes entries to standard error, one line each, flushed after every entry.
class LOGGER_EXPORT ConsoleAppender : public AbstractStringAppender
{
protected:
    void append(const QDateTime& timeStamp, Logger::LogLevel level, const char* file, int line,
                const char* function, const QString& message) override;
};
