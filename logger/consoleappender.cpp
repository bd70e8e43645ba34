/*
 * Prints each formatted entry to standard error in the local 8-bit encoding, adds the newline and
 * flushes, so every line shows up at once.
 */
#include "consoleappender.h"

#include <cstdio>

void ConsoleAppender::append(const QDateTime& timeStamp, Logger::LogLevel level, const char* file, int line,
                             const char* function, const QString& message)
{
    const QByteArray text = formattedEntry(timeStamp, level, file, line, function, message).toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
