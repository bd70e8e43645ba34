#include "extensionwaitreadyloop.h"
#include "extensionwaitstartedloop.h"
#include "extensionwaitstoppedloop.h"
#include "testextension.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

// The nested loops the start-up sequence waits in. Time-outs are shortened; every wait is
// bounded by its own time-out.
class TestExtensionWaitLoops : public QObject
{
    Q_OBJECT

private slots:
    void emptyListEndsAtOnce();
    void startedLoopStartsAndCounts();
    void startedLoopSharesDuplicateEntries();
    void readyLoopEndsWhenAllReady();
    void readyLoopAlreadyReady();
    void readyLoopTimesOutCountingOthers();
    void readyLoopCountsFalseAgain();
    void readyLoopIgnoresDeletedExtension();
    void readyLoopEndsWhenLastAwaitedIsDeleted();
    void stoppedLoopStopsAndWaitsForTicks();
    void stoppedLoopTimesOutWithoutTick();

private:
    using ExtList = QList<QPointer<DHExtension>>;
    static std::unique_ptr<TestExtension> make(const QString& name)
    {
        return std::make_unique<TestExtension>(descriptorOf(DevicePrimary, name));
    }
};

void TestExtensionWaitLoops::emptyListEndsAtOnce()
{
    ExtensionWaitStartedLoop started;
    QCOMPARE(started.waitForStarted({}), 0);
    ExtensionWaitReadyLoop ready;
    ready.setTimeout(60000); // must not be waited for
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ready.waitForReady({}), 0);
    QVERIFY(clock.elapsed() < 30000);
}

void TestExtensionWaitLoops::startedLoopStartsAndCounts()
{
    auto a = make(QStringLiteral("A"));
    auto b = make(QStringLiteral("B"));
    auto gone = make(QStringLiteral("Gone"));
    b->extStart();
    ExtList list{a.get(), b.get(), gone.get(), nullptr};
    gone.reset();

    ExtensionWaitStartedLoop loop;
    loop.setTimeout(60000);
    QCOMPARE(loop.waitForStarted(list), 2);
    QVERIFY(a->extStarted);
    QVERIFY(b->extStarted);
    // The first turns were queued by the start and run inside the nested loop or right after.
    QTRY_VERIFY(a->turns >= 1 && b->turns >= 1);
}

void TestExtensionWaitLoops::startedLoopSharesDuplicateEntries()
{
    auto a = make(QStringLiteral("A"));
    ExtensionWaitStartedLoop loop;
    loop.setTimeout(60000);
    QCOMPARE(loop.waitForStarted({a.get(), a.get()}), 1);
}

void TestExtensionWaitLoops::readyLoopEndsWhenAllReady()
{
    auto a = make(QStringLiteral("A"));
    auto b = make(QStringLiteral("B"));
    // Each becomes ready on its own main-loop turn, which runs inside the nested loop.
    a->extMainLoopTimer->setInterval(5);
    b->extMainLoopTimer->setInterval(5);
    a->onTurn = [](TestExtension* ext) { if (ext->turns == 2) ext->setReady(true); };
    b->onTurn = [](TestExtension* ext) { if (ext->turns == 4) ext->setReady(true); };
    a->extStart();
    b->extStart();

    ExtensionWaitReadyLoop loop;
    loop.setTimeout(60000);
    QCOMPARE(loop.waitForReady({a.get(), b.get()}), 2);
    QVERIFY(a->turns >= 2);
    QCOMPARE(b->turns, 4); // ended by b's report, not by the time-out
}

void TestExtensionWaitLoops::readyLoopAlreadyReady()
{
    auto a = make(QStringLiteral("A"));
    auto b = make(QStringLiteral("B"));
    a->setReady(true);
    b->setReady(true);
    ExtensionWaitReadyLoop loop;
    loop.setTimeout(60000);
    QCOMPARE(loop.waitForReady({a.get(), b.get()}), 2);
}

void TestExtensionWaitLoops::readyLoopTimesOutCountingOthers()
{
    auto ready = make(QStringLiteral("Ready"));
    auto never = make(QStringLiteral("Never"));
    ready->setReady(true);
    ExtensionWaitReadyLoop loop;
    loop.setTimeout(50);
    QCOMPARE(loop.waitForReady({ready.get(), never.get()}), 1);
}

void TestExtensionWaitLoops::readyLoopCountsFalseAgain()
{
    auto a = make(QStringLiteral("A"));
    auto b = make(QStringLiteral("B"));
    // a reports ready and then not ready again before b ever reports: a counts as not ready.
    QTimer::singleShot(0, a.get(), [&] { a->setReady(true); });
    QTimer::singleShot(5, a.get(), [&] { a->setReady(false); });
    ExtensionWaitReadyLoop loop;
    loop.setTimeout(100);
    QCOMPARE(loop.waitForReady({a.get(), b.get()}), 0);
}

void TestExtensionWaitLoops::readyLoopIgnoresDeletedExtension()
{
    auto a = make(QStringLiteral("A"));
    auto* doomed = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Doomed")));
    QTimer::singleShot(0, doomed, &QObject::deleteLater);
    QTimer::singleShot(10, a.get(), [&] { a->setReady(true); });
    ExtensionWaitReadyLoop loop;
    loop.setTimeout(60000);
    QCOMPARE(loop.waitForReady({a.get(), doomed}), 1);
}

void TestExtensionWaitLoops::readyLoopEndsWhenLastAwaitedIsDeleted()
{
    // The others are ready already; the only one that is not goes away while the loop waits.
    // Nothing will report any more, so the deletion itself must end the wait.
    auto a = make(QStringLiteral("A"));
    a->setReady(true);
    auto* doomed = new TestExtension(descriptorOf(DevicePrimary, QStringLiteral("Doomed")));
    QTimer::singleShot(10, doomed, &QObject::deleteLater);
    ExtensionWaitReadyLoop loop;
    loop.setTimeout(60000); // must not be waited for
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(loop.waitForReady({a.get(), doomed}), 1);
    QVERIFY(clock.elapsed() < 30000);
}

void TestExtensionWaitLoops::stoppedLoopStopsAndWaitsForTicks()
{
    auto running = make(QStringLiteral("Running"));
    auto idle = make(QStringLiteral("Idle"));
    running->extMainLoopTimer->setInterval(5);
    running->extStart();
    QTRY_VERIFY(running->turns >= 1);

    ExtensionWaitStoppedLoop loop;
    loop.setTimeout(60000);
    QCOMPARE(loop.waitForStopped({running.get(), idle.get()}), 2);
    QVERIFY(!running->extStarted);
    QVERIFY(!running->extMainLoopTimer->isActive());
}

void TestExtensionWaitLoops::stoppedLoopTimesOutWithoutTick()
{
    // Started, but no tick pending: the stop is never reported, the loop ends by time-out.
    auto a = make(QStringLiteral("A"));
    a->extStarted = true;
    ExtensionWaitStoppedLoop loop;
    loop.setTimeout(50);
    QCOMPARE(loop.waitForStopped({a.get()}), 0);
    QVERIFY(!a->extStarted);
}

QTEST_MAIN(TestExtensionWaitLoops)
#include "tst_extensionwaitloops.moc"
