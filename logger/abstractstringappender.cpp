#include "abstractstringappender.h"

namespace {

// The file's name without its folders; both separators count, so paths written on any
// platform are shortened.
QString baseName(const char* file)
{
    if (!file)
        return QString();
    const QString path = QString::fromUtf8(file);
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

QString AbstractStringAppender::formattedEntry(const QDateTime& timeStamp, Logger::LogLevel level, const char* file,
                                               int line, const char* function, const QString& message)
{
    return timeStamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + QStringLiteral(" [") + Logger::levelToString(level) + QStringLiteral("] ")
        + baseName(file) + QLatin1Char(':') + QString::number(line)
        + QLatin1Char(' ') + QString::fromUtf8(function ? function : "")
        + QStringLiteral(" - ") + message;
}
