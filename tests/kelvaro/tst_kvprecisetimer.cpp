// The port loop's sub-millisecond single-shot timer: it fires once and never early, a restart
// replaces the running deadline, a stop holds also when the deadline has passed unseen, and it
// works in a port thread it was moved to along with its parent.
#include "kvprecisetimer.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <unistd.h>

namespace {

// Blocks the calling thread without running its event loop, so that a deadline can pass
// before the loop gets to see it.
void blockFor(int ms)
{
    QThread::msleep(ms);
}

} // namespace

class TestKVPreciseTimer : public QObject
{
    Q_OBJECT

private slots:
    void firesOnceNotEarly_data();
    void firesOnceNotEarly();
    void zeroOrNegativeFiresFromTheLoop_data();
    void zeroOrNegativeFiresFromTheLoop();
    void restartReplacesDeadline();
    void restartAfterUnseenExpiry();
    void restartAcrossWholeMilliseconds();
    void stopPreventsFiring();
    void stopAfterUnseenExpiry();
    void stopAfterUnseenExpiryLeavesErrorNumber();
    void firesAgainAfterFiring();
    void worksInThreadMovedTo();
};

void TestKVPreciseTimer::firesOnceNotEarly_data()
{
    QTest::addColumn<qint64>("usecs");
    QTest::newRow("sub-millisecond") << qint64(300);
    QTest::newRow("1 ms") << qint64(1000);
    QTest::newRow("1.5 ms") << qint64(1500);
    QTest::newRow("10 ms") << qint64(10000);
    QTest::newRow("1.2 s") << qint64(1200000);
}

void TestKVPreciseTimer::firesOnceNotEarly()
{
    QFETCH(qint64, usecs);
    KVPreciseTimer timer;
    QSignalSpy spy(&timer, &KVPreciseTimer::timeout);
    QElapsedTimer clock;
    qint64 firedNs = -1;
    connect(&timer, &KVPreciseTimer::timeout, this, [&] { firedNs = clock.nsecsElapsed(); });

    clock.start();
    timer.start(usecs);
    QVERIFY(timer.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QVERIFY(!timer.isActive());
    // Never before the deadline (the fallback rounds up to whole milliseconds).
    QVERIFY2(firedNs >= usecs * 1000, qPrintable(QString::number(firedNs)));
    // Single shot.
    QTest::qWait(30);
    QCOMPARE(spy.count(), 1);
}

void TestKVPreciseTimer::zeroOrNegativeFiresFromTheLoop_data()
{
    QTest::addColumn<qint64>("usecs");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-5000);
}

void TestKVPreciseTimer::zeroOrNegativeFiresFromTheLoop()
{
    QFETCH(qint64, usecs);
    KVPreciseTimer timer;
    QSignalSpy spy(&timer, &KVPreciseTimer::timeout);
    timer.start(usecs);
    // Not from inside start(): the caller finishes its turn first.
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QTest::qWait(20);
    QCOMPARE(spy.count(), 1);
}

void TestKVPreciseTimer::restartReplacesDeadline()
{
    KVPreciseTimer timer;
    QSignalSpy spy(&timer, &KVPreciseTimer::timeout);
    // A long deadline replaced by a short one fires once, soon.
    timer.start(60 * 1000 * 1000);
    timer.start(2000);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);

    // A short deadline replaced by a longer one does not fire at the short one.
    QElapsedTimer clock;
    qint64 firedNs = -1;
    connect(&timer, &KVPreciseTimer::timeout, this, [&] { firedNs = clock.nsecsElapsed(); });
    clock.start();
    timer.start(1000);
    timer.start(50 * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 5000);
    QVERIFY2(firedNs >= 50 * 1000 * 1000, qPrintable(QString::number(firedNs)));
    QTest::qWait(20);
    QCOMPARE(spy.count(), 2);
}

void TestKVPreciseTimer::restartAfterUnseenExpiry()
{
    KVPreciseTimer timer;
    QSignalSpy spy(&timer, &KVPreciseTimer::timeout);
    QElapsedTimer clock;
    qint64 firedNs = -1;
    connect(&timer, &KVPreciseTimer::timeout, this, [&] { firedNs = clock.nsecsElapsed(); });

    // The first deadline passes while the loop is blocked; the restart must replace it, not
    // fire for it as soon as the loop runs.
    timer.start(500);
    blockFor(10);
    clock.start();
    timer.start(40 * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QVERIFY2(firedNs >= 40 * 1000 * 1000, qPrintable(QString::number(firedNs)));
    QTest::qWait(20);
    QCOMPARE(spy.count(), 1);
}

void TestKVPreciseTimer::restartAcrossWholeMilliseconds()
{
    // Deadlines of whole milliseconds and of fractions may take different ways to the loop; a
    // restart from one to the other still replaces the earlier deadline.
    KVPreciseTimer timer;
    QSignalSpy spy(&timer, &KVPreciseTimer::timeout);
    QElapsedTimer clock;
    qint64 firedNs = -1;
    connect(&timer, &KVPreciseTimer::timeout, this, [&] { firedNs = clock.nsecsElapsed(); });

    clock.start();
    timer.start(1000);
    timer.start(30 * 1000 + 500);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    QVERIFY2(firedNs >= (30 * 1000 + 500) * 1000, qPrintable(QString::number(firedNs)));

    clock.start();
    timer.start(500);
    timer.start(30 * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 5000);
    QVERIFY2(firedNs >= 30 * 1000 * 1000, qPrintable(QString::number(firedNs)));
    QTest::qWait(20);
    QCOMPARE(spy.count(), 2);
}

void TestKVPreciseTimer::stopPreventsFiring()
{
    KVPreciseTimer timer;
    QSignalSpy spy(&timer, &KVPreciseTimer::timeout);
    timer.start(5000);
    timer.stop();
    QVERIFY(!timer.isActive());
    QTest::qWait(40);
    QCOMPARE(spy.count(), 0);
    timer.stop(); // stopping a stopped timer is harmless
    QCOMPARE(spy.count(), 0);
}

void TestKVPreciseTimer::stopAfterUnseenExpiry()
{
    KVPreciseTimer timer;
    QSignalSpy spy(&timer, &KVPreciseTimer::timeout);
    timer.start(500);
    blockFor(10); // the deadline passes, the loop has not seen it yet
    timer.stop();
    QTest::qWait(40);
    QCOMPARE(spy.count(), 0);
}

// The expiry the loop saw before the stop is read in vain; what the thread's error number said
// before must still hold for the next handler of the same turn (a serial port's read that finds
// nothing names it).
void TestKVPreciseTimer::stopAfterUnseenExpiryLeavesErrorNumber()
{
    const QByteArray dispatcher = QAbstractEventDispatcher::instance()->metaObject()->className();
    if (dispatcher != "QEventDispatcherGlib")
        QSKIP("only the GLib event dispatcher runs posted events between its poll and the readiness it saw");

    KVPreciseTimer timer;
    QSignalSpy spy(&timer, &KVPreciseTimer::timeout);
    // A descriptor that is always readable, watched after the timer's.
    int fds[2] = {-1, -1};
    QCOMPARE(::pipe(fds), 0);
    QCOMPARE(::write(fds[1], "x", 1), ssize_t(1));
    constexpr int kLeftBefore = ENOTTY;
    int seenNext = -1;
    {
        QSocketNotifier next(fds[0], QSocketNotifier::Read);
        connect(&next, &QSocketNotifier::activated, this, [&] {
            seenNext = errno;
            next.setEnabled(false);
        });

        timer.start(1);
        blockFor(2); // the deadline passes, the loop has not seen it yet
        // Runs after the loop's poll saw both descriptors readable, before their handlers.
        QMetaObject::invokeMethod(
            this,
            [&] {
                timer.stop();
                errno = kLeftBefore;
            },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    ::close(fds[0]);
    ::close(fds[1]);
    QCOMPARE(seenNext, kLeftBefore);
    QCOMPARE(spy.count(), 0);
}

void TestKVPreciseTimer::firesAgainAfterFiring()
{
    KVPreciseTimer timer;
    int fired = 0;
    // Re-armed from its own timeout, as the port loop does.
    connect(&timer, &KVPreciseTimer::timeout, this, [&] {
        if (++fired < 20)
            timer.start(1000);
    });
    timer.start(1000);
    QTRY_COMPARE_WITH_TIMEOUT(fired, 20, 5000);
    QTest::qWait(20);
    QCOMPARE(fired, 20);
    QVERIFY(!timer.isActive());
}

void TestKVPreciseTimer::worksInThreadMovedTo()
{
    // Created here with its parent, moved to a port thread, started and stopped there.
    QThread thread;
    auto* owner = new QObject;
    auto* timer = new KVPreciseTimer(owner);
    owner->moveToThread(&thread);
    connect(&thread, &QThread::finished, owner, &QObject::deleteLater);
    QAtomicInt fired = 0;
    QAtomicInt firedInThread = 0;
    connect(timer, &KVPreciseTimer::timeout, timer, [&] {
        fired.fetchAndAddOrdered(1);
        if (QThread::currentThread() == &thread)
            firedInThread.fetchAndAddOrdered(1);
        if (fired.loadAcquire() < 5)
            timer->start(1000);
    });
    thread.start();
    QMetaObject::invokeMethod(timer, [timer] { timer->start(1000); });
    QTRY_COMPARE_WITH_TIMEOUT(fired.loadAcquire(), 5, 5000);
    QCOMPARE(firedInThread.loadAcquire(), 5);

    // A stop in the port thread holds.
    QMetaObject::invokeMethod(
        timer, [timer] { timer->start(5000); timer->stop(); }, Qt::BlockingQueuedConnection);
    QTest::qWait(40);
    QCOMPARE(fired.loadAcquire(), 5);

    thread.quit();
    QVERIFY(thread.wait(5000));
}

QTEST_GUILESS_MAIN(TestKVPreciseTimer)
#include "tst_kvprecisetimer.moc"
