#pragma once

#include "logger_global.h"

#include <QString>

class AbstractAppender;

// The process-wide logger. Appenders are registered once and kept (and owned) for the rest of
// the process; every entry goes to every registered appender, in the same order for all of
// them. write() may be called from any thread.
class LOGGER_EXPORT Logger
{
public:
    enum LogLevel {
        Trace = 0,
        Debug = 1,
        Info = 2,
        Warning = 3,
        Error = 4,
        Fatal = 5
    };

    // Adds an appender; the logger takes ownership and keeps it for the rest of the process
    // (it is never deleted: another thread may write to it while the process ends). A null
    // pointer or an appender registered before is ignored.
    static void registerAppender(AbstractAppender* appender);

    // Writes one entry. The message is built from format and the arguments that follow, as
    // printf does; a null format gives an empty message. file and function may be null.
    static void write(LogLevel level, const char* file, int line, const char* function, const char* format, ...)
#if defined(Q_CC_GNU) || defined(Q_CC_CLANG)
        __attribute__((format(printf, 5, 6)))
#endif
        ;

    // The level's name as written into entries ("Trace", "Debug", "Info", "Warning", "Error",
    // "Fatal"); "Unknown" for any other value.
    static QString levelToString(LogLevel level);

    Logger() = delete;
};
