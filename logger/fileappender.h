#pragma once

#include "abstractstringappender.h"

#include <QFile>
#include <QString>

// Appends entries to a text file (UTF-8), one line each, flushed after every entry. The file
// and its folder are created on the first entry; existing content is kept. When the file
// cannot be opened, one warning goes to standard error and entries are dropped; opening is
// tried again with the next entry.
class LOGGER_EXPORT FileAppender : public AbstractStringAppender
{
public:
    explicit FileAppender(const QString& fileName);
    ~FileAppender() override;

    QString fileName() const;

protected:
    void append(const QDateTime& timeStamp, Logger::LogLevel level, const char* file, int line,
                const char* function, const QString& message) override;

private:
    bool openFile();

    const QString filePath;
    QFile logFile;
    bool openFailureReported = false;
};
