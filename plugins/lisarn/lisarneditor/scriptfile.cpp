/*
 * Builds and parses script files. write puts a details block with title, author and last-edited
 * lines before the script and encodes the whole as UTF-8. read cuts the bytes at the first zero
 * byte, drops carriage returns, finds that header with one regular expression and returns its
 * values together with the text that follows it as the script.
 */
#include "scriptfile.h"

#include <QRegularExpression>

namespace ScriptFile {

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
}

QByteArray write(const QString& title, const QString& author, const QString& lastEdited, const QString& script)
{
    const QString header = QStringLiteral("[DETAILS]\ntitle=%1\nauthor=%2\nlastedit=%3\n[CONTENT]\n")
                               .arg(title, author, lastEdited);
    return (header + script).toUtf8();
}

Contents read(const QByteArray& bytes, const QDateTime& now)
{
    QByteArray raw = bytes;
    // Everything from the first zero byte on is ignored, including any text after it.
    const int zero = raw.indexOf('\0');
    if (zero >= 0)
        raw.truncate(zero);
    // Removing every CR leaves LF-only line ends, which the header pattern's trailing "\n?"
    // depends on.
    raw.replace('\r', QByteArray());
    QString text = QString::fromUtf8(raw);

    // The three keys are optional each but come in this order; exactly one line break after
    // "[CONTENT]" belongs to the header.
    static const QRegularExpression header(
        QStringLiteral("\\[DETAILS\\]\\s*(title=(?<title>.*)\\s*){0,1}(author=(?<author>.*)\\s*){0,1}"
                       "(lastedit=(?<lastedit>.*)\\s*){0,1}\\[CONTENT\\]\\n?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);

    Contents contents;
    const QRegularExpressionMatch match = header.match(text);
    // Without a header the whole text is the script, and hasHeader, title, author and lastEdited
    // keep their empty defaults.
    if (!match.hasMatch()) {
        contents.script = text;
        return contents;
    }
    contents.hasHeader = true;
    contents.title = match.captured(QStringLiteral("title")).left(MaxDetailLength);
    contents.author = match.captured(QStringLiteral("author")).left(MaxDetailLength);
    const QString lastEdited = match.captured(QStringLiteral("lastedit"));
    // A value that does not parse in kTimeFormat, such as "yesterday", is replaced by now
    // formatted the same way.
    contents.lastEdited = QDateTime::fromString(lastEdited, kTimeFormat).isValid() ? lastEdited
                                                                                     : now.toString(kTimeFormat);
    // Removing the matched header text leaves the script starting right after the line break that
    // follows "[CONTENT]".
    text.remove(match.captured(0), Qt::CaseInsensitive);
    contents.script = text;
    return contents;
}

} // namespace ScriptFile
