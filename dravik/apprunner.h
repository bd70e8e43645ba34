#pragma once

#include "dravik_global.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs one external program at a time and reports what happens to it.
//
// The program is started directly with its argument list; no command interpreter sits between,
// so arguments reach the program exactly as given and are never parsed again. Every state
// change and error is reported as a status text prefixed with the runner's name; the program's
// output is matched against the caller's patterns. Status texts never contain the arguments,
// which may hold secrets, nor the exit command.
//
// Stopping escalates: the exit command is written to the program's input, then the process is
// asked to terminate, then it is killed; each of the first two steps waits up to 3000 ms (a
// nested event loop that also ends at the process's next state change).
class DRAVIK_EXPORT AppRunner : public QObject
{
    Q_OBJECT

public:
    explicit AppRunner(const QString& name, QObject* parent = nullptr);
    ~AppRunner() override;

    // Stops any program still running, then starts program with arguments. patterns are
    // regular expressions tried on every piece of output; exitCommand (may be empty) is
    // written to the program's input when it is to stop.
    void startApplication(const QString& program, const QStringList& arguments, const QStringList& patterns,
                          const QString& exitCommand);
    // Stops the running program; does nothing when none runs.
    void stopApplication();

    // "<name>: <message>".
    QString statusMessage(const QString& message) const;

signals:
    void sigProcessStatusMessage(QProcess::ProcessState curState, QString message);
    // Output matched the pattern at index msgId of the last start; message is "stdout: " or
    // "stderr: " followed by the piece of output.
    void sigProcessRegExpMessageFound(int msgId, QString message);

public slots:
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    void stateChanged(QProcess::ProcessState newState);
    void errorOccurred(QProcess::ProcessError error);
    void readyReadProcessStandardOutput();
    void readyReadProcessStandardError();

private:
    // Runs the event loop until the process changes state or 3000 ms have passed.
    void waitForStateChange();
    void matchOutput(const QByteArray& output, const char* channel);

    QProcess* m_process = nullptr;
    QProcess::ProcessState m_lastState = QProcess::NotRunning;
    QString m_name;
    QString m_folder;
    QString m_fileName;
    QString m_exitCommand;
    QStringList m_arguments;
    QStringList m_patterns;
};
