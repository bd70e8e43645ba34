#pragma once

class QProcess;

// Judges a child process (this test program run again) that prints "exiting" just before it
// calls exit(1) from within its run: it must get there, and then end by itself within 10 s,
// normally, with exit code 1. A child still running after that is killed. Fails the calling
// test otherwise (check QTest::currentTestFailed()).
void verifyChildEndsAfterExit(QProcess& child);
