/*
 * Implements the base appender's locked dispatch: write() takes this appender's own mutex and
 * hands the entry to the subclass's append() while the lock is held.
 */
#include "abstractappender.h"

#include <QMutexLocker>

AbstractAppender::AbstractAppender() = default;

AbstractAppender::~AbstractAppender() = default;

void AbstractAppender::write(const QDateTime& timeStamp, Logger::LogLevel level, const char* file, int line,
                             const char* function, const QString& message)
{
    QMutexLocker locker(&writeMutex);
    append(timeStamp, level, file, line, function, message);
}
