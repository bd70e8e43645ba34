#pragma once

#include "dravik_global.h"

#include <QObject>
#include <QString>

#include <functional>

class QTextDocument;
class QWidget;

// The application log: one list of time-stamped lines for the whole process, kept in a text
// document of at most MaxLines paragraphs, read from its file at start and written back at the
// end. Any thread may write a line; the lines reach the document through the log's own thread.
class DRAVIK_EXPORT _AppLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxLines = 2000;

    // The questions and notices of the dialog operations. Each unset member uses the standard
    // dialog; tests replace them.
    struct Prompts
    {
        // QFileDialog::getSaveFileName; an empty answer cancels.
        std::function<QString(QWidget* parent, const QString& caption, const QString& path, const QString& filter)> saveFileName;
        // Yes/No question before the log is cleared; true for Yes.
        std::function<bool(QWidget* parent, const QString& text)> confirmClear;
        // Ok/Cancel warning before a missing folder is created; true for Ok.
        std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirmCreateFolder;
        // Critical box with an Ok button.
        std::function<void(QWidget* parent, const QString& title, const QString& text)> showFailure;
    };

    // The instance; created on the first call, which must come from the GUI thread.
    static _AppLog* GetInstance();

    QTextDocument* getLogDocument() const;
    // The log file's name without folder: the application name followed by ".log".
    QString getLogFilename() const;
    // The folder of the log file: the user's per-application data folder.
    QString getLogFolder() const;

    void setPrompts(const Prompts& prompts);

public slots:
    // Queues a line; safe from any thread; returns at once.
    void WriteLogLine(const QString& logLine);
    void LoadLog();
    void SaveLog();
    void ClearLogLines(QWidget* parent = nullptr);
    void SaveLogLines(QWidget* parent = nullptr);
    void PrintLogLines(QWidget* parent = nullptr);

signals:
    void sigWriteLogLine(QString logLine);

private slots:
    void slotWriteLogLine(const QString& logLine);

private:
    _AppLog();
    ~_AppLog() override;

    void appendLines(const QString& text);
    static QString timeStamp();

    QTextDocument* logDocument;
    Prompts prompts;
};
