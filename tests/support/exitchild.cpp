/*
 * Polls stdout until the child prints "exiting" or stops, for up to 60 s, keeping the output
 * across polls. It then allows 10 s for the child to end before checking for a normal exit with
 * code 1.
 */
#include "exitchild.h"

#include <QProcess>
#include <QtTest>

void verifyChildEndsAfterExit(QProcess& child)
{
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("exiting")
                                 || child.state() == QProcess::NotRunning,
                             60000);
    QVERIFY2(output.contains("exiting"), qPrintable(QStringLiteral("the child ended with %1").arg(child.exitCode())));

    const bool ended = child.state() == QProcess::NotRunning || child.waitForFinished(10000);
    // Killing the child keeps it from outliving the test, while ended still records the failure.
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    QVERIFY2(ended, "the process did not end within 10 s of exit()");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
}
