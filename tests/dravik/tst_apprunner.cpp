/*
 * Drives AppRunner against real system programs and checks its status and pattern-match signals
 * through QSignalSpy. A case starts a program with startApplication, giving program, arguments,
 * output patterns and an exit command, then waits with QTRY_ macros until a status text contains
 * ": Finished" and checks the order of the texts the spy holds. stopApplication is checked on
 * three paths: sending the exit command, terminating, and killing when termination is ignored;
 * starting again must first stop the program still running. Every status text starts with the
 * runner's name and ": ", which the expected strings rely on.
 */
#include "apprunner.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Runs small system programs with argument lists; no shell stands between the runner and the
// program, so arguments arrive exactly as given.
class TestAppRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void missingProgram();
    void programNotExecutable();
    void exitCode_data();
    void exitCode();
    void argumentsVerbatimAndNeverInStatus();
    void outputPatterns();
    void stopWhenIdleDoesNothing();
    void exitCommandEndsProgram();
    void terminate();
    void killWhenTerminateIgnored();
    void startStopsPreviousProgram();
    void startAfterKillRunsNewProgram();

private:
    // Collects one argument of every recorded emission as text; for the status signal argument 1
    // is the message and argument 0 the process state.
    static QStringList texts(const QSignalSpy& spy, int argument = 1);
    static bool finished(const QSignalSpy& spy);
};

QStringList TestAppRunner::texts(const QSignalSpy& spy, int argument)
{
    QStringList out;
    for (const QList<QVariant>& call : spy)
        out << call.at(argument).toString();
    return out;
}

// A substring test covers every finish text: cleanly, with an exit code, or after a crash.
bool TestAppRunner::finished(const QSignalSpy& spy)
{
    for (const QString& t : texts(spy)) {
        if (t.contains(QLatin1String(": Finished")))
            return true;
    }
    return false;
}

void TestAppRunner::initTestCase()
{
    // The status signal carries a QProcess::ProcessState, which QSignalSpy can only store and
    // value<>() return once the type is registered.
    qRegisterMetaType<QProcess::ProcessState>();
}

void TestAppRunner::missingProgram()
{
    AppRunner runner(QStringLiteral("Tool"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    runner.startApplication(QStringLiteral("/nonexistent/folder/prog"), {QStringLiteral("x")}, {}, QString());
    // The single message comes at once; after qWait lets queued signals arrive, the count is still
    // one.
    QCOMPARE(texts(status), QStringList{"Tool: Application not found: /nonexistent/folder/prog"});
    QCOMPARE(status.at(0).at(0).value<QProcess::ProcessState>(), QProcess::NotRunning);
    QTest::qWait(50);
    QCOMPARE(status.count(), 1);
}

void TestAppRunner::programNotExecutable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // Owner read and write only, no execute bit, so the start fails with exit code 0 reported and
    // no finish text.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    AppRunner runner(QStringLiteral("Tool"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    runner.startApplication(path, {}, {}, QString());
    QTRY_VERIFY(texts(status).contains(QStringLiteral("Tool: Error occurred: Failed to start Exitcode: 0")));
    QVERIFY(!finished(status));
}

void TestAppRunner::exitCode_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("finish");

    // Plain exit codes 0 and 1, an explicit code from sh, and a shell that kills itself, which the
    // row expects as code 9 with a crash finish.
    QTest::newRow("true") << "/bin/true" << QStringList() << 0 << "Finished cleanly.";
    QTest::newRow("false") << "/bin/false" << QStringList() << 1 << "Finished with exit code 1.";
    QTest::newRow("exit 7") << "/bin/sh" << QStringList{"-c", "exit 7"} << 7 << "Finished with exit code 7.";
    QTest::newRow("killed by a signal") << "/bin/sh" << QStringList{"-c", "kill -KILL $$"} << 9 << "Finished after a crash.";
}

void TestAppRunner::exitCode()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, finish);

    AppRunner runner(QStringLiteral("R"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    runner.startApplication(program, arguments, {}, QString());
    QTRY_VERIFY(finished(status));

    const QStringList all = texts(status);
    // State texts give the numeric QProcess state and its name, with the exit code appended once
    // it is not running.
    const int starting = all.indexOf(QStringLiteral("R: Changed state to: 1-Starting"));
    const int running = all.indexOf(QStringLiteral("R: Changed state to: 2-Running"));
    const int ended = all.indexOf(QStringLiteral("R: Changed state to: 0-Not running - Exitcode:%1").arg(code));
    const int done = all.indexOf(QStringLiteral("R: ") + finish);
    QVERIFY2(all.first().startsWith(QStringLiteral("R: Starting: %1 ").arg(program)), qPrintable(all.join(QLatin1Char('|'))));
    // Index 0 is the "Starting:" line, so every state change must come after it, in order, and the
    // finish text last.
    QVERIFY2(0 < starting && starting < running && running < ended && ended < done, qPrintable(all.join(QLatin1Char('|'))));
    // The state argument of the not-running message must agree with its text.
    QCOMPARE(status.at(ended).at(0).value<QProcess::ProcessState>(), QProcess::NotRunning);
}

void TestAppRunner::argumentsVerbatimAndNeverInStatus()
{
    AppRunner runner(QStringLiteral("Echo"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    QSignalSpy found(&runner, &AppRunner::sigProcessRegExpMessageFound);
    // An option that looks like a secret, and a word with a double space, a semicolon, a variable
    // and backticks that a shell would change.
    const QStringList arguments{QStringLiteral("/c"), QStringLiteral("--password=hunter2"), QStringLiteral("two  spaces;$HOME `id`")};
    runner.startApplication(QStringLiteral("/bin/echo"), arguments, {QStringLiteral(".")}, QString());
    QTRY_VERIFY(finished(status));
    QTRY_COMPARE(found.count(), 1);
    // Pattern "." matches the first stdout chunk, showing echo got every character unexpanded,
    // double space included.
    QCOMPARE(found.at(0).at(1).toString(), QStringLiteral("stdout: /c --password=hunter2 two  spaces;$HOME `id`\n"));

    // The start message shows only the argument count, never the arguments themselves.
    QCOMPARE(texts(status).first(), QStringLiteral("Echo: Starting: /bin/echo with 3 argument(s)"));
    for (const QString& t : texts(status))
        QVERIFY2(!t.contains(QLatin1String("hunter2")), qPrintable(t));
}

void TestAppRunner::outputPatterns()
{
    AppRunner runner(QStringLiteral("Sh"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    QSignalSpy found(&runner, &AppRunner::sigProcessRegExpMessageFound);
    // One chunk on each channel; both patterns 0 and 1 match the error text, 2 matches nothing.
    runner.startApplication(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo progress 42%; sleep 0.2; echo disk error >&2")},
                            {QStringLiteral("error$"), QStringLiteral("^disk"), QStringLiteral("never"), QStringLiteral("progress (\\d+)%")},
                            QString());
    QTRY_VERIFY(finished(status));
    // Three matches: the progress pattern on stdout, then two patterns on the stderr chunk.
    QTRY_COMPARE(found.count(), 3);
    // The stdout chunk comes first; within the stderr chunk matches are reported in pattern order,
    // 0 then 1.
    QCOMPARE(found.at(0).at(0).toInt(), 3);
    QCOMPARE(found.at(0).at(1).toString(), QStringLiteral("stdout: progress 42%\n"));
    QCOMPARE(found.at(1).at(0).toInt(), 0);
    QCOMPARE(found.at(1).at(1).toString(), QStringLiteral("stderr: disk error\n"));
    QCOMPARE(found.at(2).at(0).toInt(), 1);
    QCOMPARE(found.at(2).at(1).toString(), QStringLiteral("stderr: disk error\n"));
}

void TestAppRunner::stopWhenIdleDoesNothing()
{
    AppRunner runner(QStringLiteral("Idle"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    // With no program running nothing is stopped and nothing is reported.
    runner.stopApplication();
    QCOMPARE(status.count(), 0);
}

void TestAppRunner::exitCommandEndsProgram()
{
    // cat copies its input, so the exit command shows up as output, exactly as written, and
    // ends the program when the input is closed after it.
    AppRunner runner(QStringLiteral("Cat"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    QSignalSpy found(&runner, &AppRunner::sigProcessRegExpMessageFound);
    // "quit" serves both as pattern and as exit command.
    runner.startApplication(QStringLiteral("/bin/cat"), {}, {QStringLiteral("quit")}, QStringLiteral("quit"));
    QTRY_VERIFY(texts(status).contains(QStringLiteral("Cat: Changed state to: 2-Running")));

    runner.stopApplication();
    // Checked without waiting: the message is emitted inside stopApplication.
    QVERIFY(texts(status).contains(QStringLiteral("Cat: Sending exit command.")));
    QTRY_VERIFY(finished(status));
    QVERIFY(texts(status).contains(QStringLiteral("Cat: Finished cleanly.")));
    for (const QString& t : texts(status))
        QVERIFY2(!t.contains(QLatin1String("Terminating")) && !t.contains(QLatin1String("Killing")), qPrintable(t));
    QTRY_COMPARE(found.count(), 1);
    // The output has no line break after "quit", so the command is written exactly as given.
    QCOMPARE(found.at(0).at(1).toString(), QStringLiteral("stdout: quit"));
}

void TestAppRunner::terminate()
{
    AppRunner runner(QStringLiteral("Sleep"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    runner.startApplication(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, {}, QString());
    QTRY_VERIFY(texts(status).contains(QStringLiteral("Sleep: Changed state to: 2-Running")));

    // No exit command was set, so the runner terminates; sleep dies from the signal and its finish
    // is reported as a crash.
    runner.stopApplication();
    const QStringList all = texts(status);
    // Read right after stopApplication returns: exactly one terminate message, with no kill.
    QVERIFY(all.filter(QStringLiteral("Sleep: Terminating process id: ")).size() == 1);
    QVERIFY(all.filter(QStringLiteral("Killing")).isEmpty());
    QVERIFY(all.filter(QStringLiteral("Sending exit command")).isEmpty());
    QTRY_VERIFY(finished(status));
    QVERIFY(texts(status).contains(QStringLiteral("Sleep: Finished after a crash.")));
}

void TestAppRunner::killWhenTerminateIgnored()
{
    // The shell ignores the terminate request and hands that on to the program it becomes.
    AppRunner runner(QStringLiteral("Stubborn"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    QSignalSpy found(&runner, &AppRunner::sigProcessRegExpMessageFound);
    runner.startApplication(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; exec sleep 30")},
                            {QStringLiteral("ready")}, QString());
    // Waiting for "ready" ensures the trap is set before the stop is asked for.
    QTRY_COMPARE(found.count(), 1);

    runner.stopApplication();
    // Taken as soon as stopApplication returns, yet the list already holds the kill after the
    // terminate.
    const QStringList all = texts(status);
    const int terminating = all.indexOf(QRegularExpression(QStringLiteral("^Stubborn: Terminating process id: \\d+$")));
    const int killing = all.indexOf(QRegularExpression(QStringLiteral("^Stubborn: Killing process id: \\d+$")));
    QVERIFY2(terminating >= 0 && killing > terminating, qPrintable(all.join(QLatin1Char('|'))));
    QTRY_VERIFY(finished(status));
}

void TestAppRunner::startStopsPreviousProgram()
{
    AppRunner runner(QStringLiteral("Two"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    runner.startApplication(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, {}, QString());
    QTRY_VERIFY(texts(status).contains(QStringLiteral("Two: Changed state to: 2-Running")));

    // Starting again while sleep runs must terminate it before the new "Starting:" line.
    runner.startApplication(QStringLiteral("/bin/true"), {}, {}, QString());
    QTRY_VERIFY(texts(status).contains(QStringLiteral("Two: Finished cleanly.")));
    const QStringList all = texts(status);
    const int terminating = all.indexOf(QRegularExpression(QStringLiteral("Two: Terminating.*")));
    // lastIndexOf picks the second program's start line.
    const int secondStart = all.lastIndexOf(QRegularExpression(QStringLiteral("Two: Starting: /bin/true.*")));
    QVERIFY2(terminating >= 0 && secondStart > terminating, qPrintable(all.join(QLatin1Char('|'))));
}

void TestAppRunner::startAfterKillRunsNewProgram()
{
    // The previous program has to be killed; the new one must still start, not be refused
    // because the killed process has not been reaped yet.
    AppRunner runner(QStringLiteral("Next"));
    QSignalSpy status(&runner, &AppRunner::sigProcessStatusMessage);
    QSignalSpy found(&runner, &AppRunner::sigProcessRegExpMessageFound);
    runner.startApplication(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; exec sleep 30")},
                            {QStringLiteral("ready")}, QString());
    QTRY_COMPARE(found.count(), 1);

    // The earlier program ignores terminate, so this start has to kill it and still run the new
    // one.
    runner.startApplication(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 5")}, {}, QString());
    QTRY_VERIFY(texts(status).contains(QStringLiteral("Next: Finished with exit code 5.")));
    const QStringList all = texts(status);
    const int killing = all.indexOf(QRegularExpression(QStringLiteral("^Next: Killing process id: \\d+$")));
    const int secondStart = all.lastIndexOf(QRegularExpression(QStringLiteral("^Next: Starting: /bin/sh.*")));
    QVERIFY2(killing >= 0 && secondStart > killing, qPrintable(all.join(QLatin1Char('|'))));
}

QTEST_GUILESS_MAIN(TestAppRunner)
#include "tst_apprunner.moc"
