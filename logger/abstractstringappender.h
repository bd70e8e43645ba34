#pragma once

#include "abstractappender.h"

// An appender that writes entries as single text lines:
//
//   2024-04-18 13:44:41.123 [Info] main.cpp:42 int qMain(int, char**) - ***** Application startup *****
//
// local time stamp with milliseconds, level name in brackets, the source file's name without
// its folders, a colon and the line, the function, " - " and the message.
class LOGGER_EXPORT AbstractStringAppender : public AbstractAppender
{
public:
    static QString formattedEntry(const QDateTime& timeStamp, Logger::LogLevel level, const char* file, int line,
                                  const char* function, const QString& message);
};
