#include "applog.h"

#include "dhsettings.h"
#include "kvappdatafolder.h"
#include "logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <QPrintDialog>
#include <QPrinter>

#include <cstdlib>

namespace {

const char* const kAppLogPathKey = "Application/AppLogPath";

// All of the text, or false: a disk that fills up takes part of a write.
bool writeLatin1(QIODevice& file, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return file.write(bytes) == bytes.size();
}

bool finalSaveDone = false;

// The save at process end, run while the application object is being destroyed: later, during
// static destruction, time stamps and folders can no longer be had.
void saveAtApplicationEnd()
{
    _AppLog::GetInstance()->SaveLog();
    finalSaveDone = true;
}

// The save at process end when the application object was never destroyed: exit() called
// from within the program's run, by a library for one.
void saveAtProcessEnd()
{
    if (!finalSaveDone)
        _AppLog::GetInstance()->SaveLog();
}

} // namespace

_AppLog* _AppLog::GetInstance()
{
    // Created once, even when first asked from several threads at the same time, and never
    // destroyed: other threads may still write lines while the process ends. Saved at process
    // end all the same, unless the application object's end saved it already.
    static _AppLog* const instance = [] {
        auto* log = new _AppLog;
        std::atexit(saveAtProcessEnd);
        return log;
    }();
    return instance;
}

_AppLog::_AppLog()
    : logDocument(new QTextDocument(this))
{
    logDocument->setDocumentLayout(new QPlainTextDocumentLayout(logDocument));
    logDocument->setUndoRedoEnabled(false);
    logDocument->setMaximumBlockCount(MaxLines);
    logDocument->setDocumentMargin(2.0);
    // Queued also on the log's own thread: every line goes through the event queue, in order.
    connect(this, &_AppLog::sigWriteLogLine, this, &_AppLog::slotWriteLogLine, Qt::QueuedConnection);
    if (QCoreApplication::instance())
        qAddPostRoutine(saveAtApplicationEnd);
}

_AppLog::~_AppLog() = default;

QTextDocument* _AppLog::getLogDocument() const
{
    return logDocument;
}

QString _AppLog::getLogFilename() const
{
    return QCoreApplication::applicationName() + QStringLiteral(".log");
}

QString _AppLog::getLogFolder() const
{
    // The per-application folder below the user's application-data folder.
    return KVAppDataFolder::applicationSubFolder(QString(), false);
}

void _AppLog::setPrompts(const Prompts& newPrompts)
{
    prompts = newPrompts;
}

QString _AppLog::timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void _AppLog::WriteLogLine(const QString& logLine)
{
    emit sigWriteLogLine(logLine);
}

void _AppLog::slotWriteLogLine(const QString& logLine)
{
    appendLines(logLine);
}

void _AppLog::appendLines(const QString& text)
{
    const QString stamp = timeStamp();
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    const QStringList pieces = text.split(lineBreaks, Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        QTextCursor cursor(logDocument);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(tr("\r\n%1 %2").arg(stamp, piece));
    }
}

void _AppLog::LoadLog()
{
    QFile file(getLogFolder() + QLatin1Char('/') + getLogFilename());
    if (file.exists() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        logDocument->setPlainText(QString::fromLatin1(file.readAll()));
        file.close();
    }
    appendLines(tr("***** Application startup *****"));
}

void _AppLog::SaveLog()
{
    const QString folder = getLogFolder();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    // Written to a new file that replaces the old one only once all of it is written: a disk
    // that fills up on the way keeps the last good log, and the daily log says why.
    const QString path = folder + QLatin1Char('/') + getLogFilename();
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Text)
        && writeLatin1(file, logDocument->toPlainText())
        && writeLatin1(file, tr("\n%1 ***** Application shutdown *****").arg(timeStamp()))
        // What is still buffered is written here: a failure while the file closes would go
        // unnoticed by the commit.
        && file.flush() && file.commit();
    if (!saved) {
        const QString error = file.errorString();
        file.cancelWriting();
        Logger::write(Logger::Warning, __FILE__, __LINE__, Q_FUNC_INFO, "Application log not saved to %s: %s",
                      qUtf8Printable(QDir::toNativeSeparators(path)), qUtf8Printable(error));
    }
}

void _AppLog::ClearLogLines(QWidget* parent)
{
    const QString text = tr("Clear all log data?");
    bool yes;
    if (prompts.confirmClear) {
        yes = prompts.confirmClear(parent, text);
    } else {
        yes = QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }
    if (yes)
        logDocument->clear();
}

void _AppLog::SaveLogLines(QWidget* parent)
{
    DHSettings settings;
    const QString defaultPath = DHSettings::defaultSaveFolder() + QStringLiteral("/Application.log");
    const QString path = settings.value(QLatin1String(kAppLogPathKey), defaultPath).toString();

    const QString caption = tr("Save application log file");
    const QString filter = tr("Log files (*.log *.txt)");
    const QString fileName = prompts.saveFileName
        ? prompts.saveFileName(parent, caption, path, filter)
        : QFileDialog::getSaveFileName(parent, caption, path, filter);
    if (fileName.isEmpty())
        return;
    settings.setValue(QLatin1String(kAppLogPathKey), fileName);

    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir(folder).exists()) {
        const QString title = tr("Warning");
        const QString text = tr("The directory \"%1\" does not exist.\nShould we create it?").arg(folder);
        const bool create = prompts.confirmCreateFolder
            ? prompts.confirmCreateFolder(parent, title, text)
            : QMessageBox::warning(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton)
                == QMessageBox::Ok;
        if (!create)
            return;
        QDir().mkpath(folder);
    }

    // A file that does not open is reported like a failed write: the user asked for a copy and
    // must learn that there is none.
    QFile file(fileName);
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        && writeLatin1(file, logDocument->toPlainText());
    file.close();
    if (!saved) {
        const QString title = tr("Warning");
        const QString text = tr("Saving application log, failed!");
        if (prompts.showFailure)
            prompts.showFailure(parent, title, text);
        else
            QMessageBox::critical(parent, title, text, QMessageBox::Ok);
    }
}

void _AppLog::PrintLogLines(QWidget* parent)
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer.setCreator(QCoreApplication::applicationName());
    printer.setDocName(tr("Application Log"));
    logDocument->print(&printer);
}
