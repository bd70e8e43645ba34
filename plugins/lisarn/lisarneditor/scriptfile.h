#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The script file: a details header (title, author, last edited) followed by the script text.
// Files are UTF-8 with LF line ends; a script of plain ASCII is written byte for byte.
namespace ScriptFile {

struct Contents
{
    bool hasHeader = false;
    QString title;
    QString author;
    QString lastEdited; // "yyyy-MM-dd hh:mm:ss", or empty when the file has no header
    QString script;
};

constexpr int MaxDetailLength = 80;

QByteArray write(const QString& title, const QString& author, const QString& lastEdited, const QString& script);

// Reads a file's bytes: decoded as UTF-8 up to the first zero byte, every CR dropped. A
// last-edited value that is not a date and time in the file's format becomes now.
Contents read(const QByteArray& bytes, const QDateTime& now);

} // namespace ScriptFile
