/*
 * Opens the log file on the first entry rather than at construction, then appends each formatted
 * entry as UTF-8 followed by a newline.
 */
#include "fileappender.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

FileAppender::FileAppender(const QString& fileName)
    : filePath(fileName)
    , logFile(fileName)
{
}

FileAppender::~FileAppender() = default;

QString FileAppender::fileName() const
{
    return filePath;
}

bool FileAppender::openFile()
{
    if (logFile.isOpen())
        return true;

    bool opened = false;
    if (!filePath.isEmpty()) {
        const QFileInfo info(filePath);
        // mkpath creates any missing parent folders and also succeeds when they already exist; the
        // file is opened only after that.
        if (QDir().mkpath(info.absolutePath()))
            opened = logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }

    // The flag is never cleared, so each appender warns once even when opening fails again on
    // every later entry.
    if (!opened && !openFailureReported) {
        // Not through Qt's message handler: a handler that logs would come back here.
        std::fprintf(stderr, "FileAppender: cannot open log file \"%s\"\n", qPrintable(filePath));
        std::fflush(stderr);
        openFailureReported = true;
    }
    return opened;
}

void FileAppender::append(const QDateTime& timeStamp, Logger::LogLevel level, const char* file, int line,
                          const char* function, const QString& message)
{
    if (!openFile())
        return;
    logFile.write(formattedEntry(timeStamp, level, file, line, function, message).toUtf8());
    logFile.write("\n");
    // Flushing hands each entry on from QFile's buffer before append() returns, rather than
    // holding it back until later entries arrive.
    logFile.flush();
}
