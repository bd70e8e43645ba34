/*
 * Runs one external program through a single owned QProcess and turns what the process reports
 * into status texts and pattern matches. The constructor routes the process's finished, state,
 * error and output signals to the runner's slots, which build texts through statusMessage and emit
 * sigProcessStatusMessage. startApplication records the program and its settings, stops any
 * earlier run through stopApplication, then starts the new one. stopApplication escalates from
 * exit command to terminate to kill, each step waiting in a nested event loop
 * (waitForStateChange). Output pieces go to matchOutput, which emits sigProcessRegExpMessageFound
 * for each pattern that matches.
 */
#include "apprunner.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The longest single wait in waitForStateChange. A program that ignores the exit command and
// terminate can hold stopApplication for three such waits, about 9000 ms in all.
constexpr int kStopWaitMs = 3000;

} // namespace

AppRunner::AppRunner(const QString& name, QObject* parent)
    : QObject(parent)
    , m_process(new QProcess(this))
    , m_name(name)
{
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &AppRunner::finished);
    connect(m_process, &QProcess::stateChanged, this, &AppRunner::stateChanged);
    connect(m_process, &QProcess::errorOccurred, this, &AppRunner::errorOccurred);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &AppRunner::readyReadProcessStandardOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &AppRunner::readyReadProcessStandardError);
}

AppRunner::~AppRunner()
{
    // The process object ends a program still running; no stop sequence, no status texts.
    disconnect(m_process, nullptr, this, nullptr);
}

QString AppRunner::statusMessage(const QString& message) const
{
    return QStringLiteral("%1: %2").arg(m_name, message);
}

void AppRunner::startApplication(const QString& program, const QStringList& arguments, const QStringList& patterns,
                                 const QString& exitCommand)
{
    const QFileInfo info(program);
    m_folder = info.absolutePath();
    m_fileName = info.fileName();
    m_arguments = arguments;
    m_patterns = patterns;
    m_exitCommand = exitCommand;

    stopApplication();

    const QString path = info.absoluteFilePath();
    // For a missing program, the text carries whatever state the stop left behind, and nothing is
    // started.
    if (!info.exists()) {
        emit sigProcessStatusMessage(m_process->state(),
                                     statusMessage(tr("Application not found: %1").arg(QDir::toNativeSeparators(path))));
        return;
    }

    // The program runs with its own folder as working directory.
    m_process->setWorkingDirectory(m_folder);
    m_process->setProgram(path);
    m_process->setArguments(arguments);

    // Only the path and the argument count appear. Example: name "Flasher", program /opt/x/flash,
    // two arguments gives "Flasher: Starting: /opt/x/flash with 2 argument(s)".
    emit sigProcessStatusMessage(m_process->state(),
                                 statusMessage(tr("Starting: %1 %2")
                                                   .arg(QDir::toNativeSeparators(path),
                                                        tr("with %n argument(s)", nullptr, arguments.size()))));
    // Opened for writing as well, so stopApplication can send the exit command later. The start
    // returns at once; a failure arrives through errorOccurred as FailedToStart.
    m_process->start(QIODevice::ReadWrite);
}

void AppRunner::stopApplication()
{
    if (m_process->state() == QProcess::NotRunning)
        return;

    // The command's UTF-8 bytes are written exactly as given, with nothing appended; closing the
    // write channel then gives the program end of input.
    if (!m_exitCommand.isEmpty()) {
        emit sigProcessStatusMessage(m_process->state(), statusMessage(tr("Sending exit command.")));
        m_process->write(m_exitCommand.toUtf8());
        m_process->closeWriteChannel();
        waitForStateChange();
    }
    if (m_process->state() != QProcess::NotRunning) {
        emit sigProcessStatusMessage(m_process->state(),
                                     statusMessage(tr("Terminating process id: %1").arg(m_process->processId())));
        m_process->terminate();
        // The state is checked again because the process may already have ended, in which case no
        // wait is needed.
        if (m_process->state() != QProcess::NotRunning)
            waitForStateChange();
    }
    if (m_process->state() != QProcess::NotRunning) {
        emit sigProcessStatusMessage(m_process->state(),
                                     statusMessage(tr("Killing process id: %1").arg(m_process->processId())));
        m_process->kill();
        // The killed program has to be reaped before the process object can start another one;
        // a start before that would be refused.
        if (m_process->state() != QProcess::NotRunning)
            waitForStateChange();
    }
}

void AppRunner::waitForStateChange()
{
    // Events of the whole thread are processed during the wait, including this runner's own slots,
    // so status texts can be emitted before stopApplication returns. Any state change or the timer
    // ends the loop; timer and connections are local and vanish on return.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_process, &QProcess::stateChanged, &loop, &QEventLoop::quit);
    timer.start(kStopWaitMs);
    loop.exec();
}

void AppRunner::stateChanged(QProcess::ProcessState newState)
{
    // Kept for errorOccurred, which reports this state rather than asking the process.
    m_lastState = newState;
    QString stateText;
    switch (newState) {
    case QProcess::NotRunning:
        stateText = tr("Not running - Exitcode:%1").arg(m_process->exitCode());
        break;
    case QProcess::Starting:
        stateText = QStringLiteral("Starting");
        break;
    case QProcess::Running:
        stateText = QStringLiteral("Running");
        break;
    }
    // Example: a change to Running gives "Flasher: Changed state to: 2-Running"; a change to
    // NotRunning appends the process's exit code.
    emit sigProcessStatusMessage(newState, statusMessage(tr("Changed state to: %1-%2").arg(int(newState)).arg(stateText)));
}

void AppRunner::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Only a normal exit with code 0 is reported as clean.
    QString text;
    if (exitStatus == QProcess::CrashExit)
        text = tr("Finished after a crash.");
    else if (exitCode != 0)
        text = tr("Finished with exit code %1.").arg(exitCode);
    else
        text = tr("Finished cleanly.");
    // Example: a normal exit with code 3 reports "Finished with exit code 3."
    emit sigProcessStatusMessage(m_process->state(), statusMessage(text));
}

void AppRunner::errorOccurred(QProcess::ProcessError error)
{
    QString errorText;
    switch (error) {
    case QProcess::FailedToStart:
        errorText = QStringLiteral("Failed to start");
        break;
    case QProcess::Crashed:
        errorText = QStringLiteral("Crashed");
        break;
    case QProcess::Timedout:
        errorText = QStringLiteral("Timedout");
        break;
    case QProcess::WriteError:
        errorText = QStringLiteral("Write error");
        break;
    case QProcess::UnknownError:
        errorText = QStringLiteral("Unknown error");
        break;
    default:
        errorText = tr("Unknown error %1").arg(int(error));
        break;
    }
    const QString message = error == QProcess::FailedToStart
        ? QStringLiteral("Error occurred: %1 Exitcode: %2").arg(errorText, QString::number(m_process->exitCode()))
        : tr("Error occurred: %1 Exitcode: %2").arg(errorText, QString::number(m_process->exitCode()));
    // The state sent is the last one stateChanged recorded.
    emit sigProcessStatusMessage(m_lastState, statusMessage(message));
}

void AppRunner::readyReadProcessStandardOutput()
{
    matchOutput(m_process->readAllStandardOutput(), "stdout");
}

void AppRunner::readyReadProcessStandardError()
{
    matchOutput(m_process->readAllStandardError(), "stderr");
}

void AppRunner::matchOutput(const QByteArray& output, const char* channel)
{
    // A piece is cut at its first NUL byte and the rest dropped: the bytes "ok", NUL, "junk"
    // become "ok". A piece empty after the cut triggers nothing.
    const int zero = output.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? output : output.left(zero));
    if (text.isEmpty())
        return;
    // Each pattern is compiled anew for every piece; invalid patterns are skipped silently. One
    // piece can emit several signals, one per matching index. A piece is whatever arrived since
    // the last read, so text split across two reads is matched in two halves.
    for (int i = 0; i < m_patterns.size(); ++i) {
        const QRegularExpression pattern(m_patterns.at(i));
        if (pattern.isValid() && pattern.match(text).hasMatch())
            emit sigProcessRegExpMessageFound(i, QStringLiteral("%1: %2").arg(QLatin1String(channel), text));
    }
}
