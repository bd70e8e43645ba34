/*
 * Checks the extension base class's start and stop cycle through a TestExtension. extStart sets
 * the started flag and signals at once, but it queues the first turn to the next event-loop pass.
 * After each turn a single-shot timer is re-armed; it defaults to 500 ms and is parented to the
 * extension. extStop lets that chain end, and the stop is reported once, later. The file also
 * checks the defaults an extension gives before any override, the message list capped at the
 * newest twenty with a time prefix, that column-change signals reach only the item an extension
 * was built with, and that the synchronizer base and both settings-group helpers do nothing beyond
 * naming.
 */
#include "dhextsynchronizer.h"
#include "testextension.h"

#include <QSignalSpy>
#include <QtTest>

class TestDHExtension : public QObject
{
    Q_OBJECT

private slots:
    void newExtensionIsIdle();
    void firstTurnRunsAtNextEventLoopTurn();
    void startTwiceQueuesOneFirstTurn();
    void turnsRepeatUntilStopReported();
    void stopThenStartWhileTimerRunsKeepsTicking();
    void stopWithoutPendingTickReportsNothing();
    void stopClearsReady();
    void messagesKeepNewestTwenty();
    void columnChangesReachTheItem();
    void synchronizerBaseDoesNothing();
};

void TestDHExtension::newExtensionIsIdle()
{
    TestExtension ext(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    QVERIFY(!ext.extStarted);
    QVERIFY(!ext.extIsReady());
    QVERIFY(!ext.extMainLoopTimer->isActive());
    QVERIFY(ext.extMainLoopTimer->isSingleShot());
    QCOMPARE(ext.extMainLoopTimer->interval(), 500);
    QCOMPARE(ext.extMainLoopTimer->parent(), &ext);
    QVERIFY(!ext.extToolAction());
    QVERIFY(!ext.extRemoteControl());
    // An arbitrary column id and null tip context: the defaults are an invalid value and a false
    // return that leaves the caller's tip string untouched.
    QVERIFY(!ext.extColumnData(100, Qt::DisplayRole).isValid());
    QString tip = QStringLiteral("keep");
    QVERIFY(!ext.extColumnToolTip(SelectorChain, nullptr, nullptr, 100, tip));
    QCOMPARE(tip, QStringLiteral("keep"));
}

void TestDHExtension::firstTurnRunsAtNextEventLoopTurn()
{
    TestExtension ext(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    QSignalSpy started(&ext, &DHExtension::sigExtStarted);
    ext.extStart();
    QVERIFY(ext.extStarted);
    QCOMPARE(started.count(), 1);
    QCOMPARE(ext.turns, 0); // not inside extStart
    QVERIFY(!ext.extMainLoopTimer->isActive());

    // One pass of the event loop runs the queued first turn; the timer is only armed after that
    // turn, so the count goes from 0 to 1 here.
    QCoreApplication::processEvents();
    QCOMPARE(ext.turns, 1);
    QVERIFY(ext.extMainLoopTimer->isActive()); // re-armed after the turn
}

void TestDHExtension::startTwiceQueuesOneFirstTurn()
{
    TestExtension ext(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    QSignalSpy started(&ext, &DHExtension::sigExtStarted);
    ext.extStart();
    // A second extStart while already started neither signals again nor queues another first turn,
    // so two event-loop passes still give exactly one turn.
    ext.extStart();
    QCOMPARE(started.count(), 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(ext.turns, 1);
}

void TestDHExtension::turnsRepeatUntilStopReported()
{
    TestExtension ext(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    // Shortening the single-shot interval to 10 ms lets QTRY_VERIFY see three or more turns well
    // within its wait.
    ext.extMainLoopTimer->setInterval(10);
    QSignalSpy stopped(&ext, &DHExtension::sigExtStopped);
    ext.extStart();
    QTRY_VERIFY(ext.turns >= 3);

    // The stop report is not emitted here but arrives later, from the tick that was already armed;
    // that tick runs no turn and does not re-arm the timer.
    ext.extStop();
    const int turnsAtStop = ext.turns;
    QTRY_COMPARE(stopped.count(), 1);
    QCOMPARE(ext.turns, turnsAtStop);
    QVERIFY(!ext.extMainLoopTimer->isActive());
    QTest::qWait(50); // the chain has ended: no further turns, no second stop report
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(ext.turns, turnsAtStop);
}

void TestDHExtension::stopThenStartWhileTimerRunsKeepsTicking()
{
    TestExtension ext(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    QSignalSpy stopped(&ext, &DHExtension::sigExtStopped);
    ext.extStart();
    QCoreApplication::processEvents();
    QCOMPARE(ext.turns, 1);
    QVERIFY(ext.extMainLoopTimer->isActive());

    // Stop followed at once by start while the timer is still armed: the pending tick is not
    // reported as a stop, the queued first turn runs and the timer ends up armed again.
    ext.extStop();
    ext.extStart();
    QCoreApplication::processEvents();
    QCOMPARE(ext.turns, 2); // the queued first turn
    QVERIFY(ext.extMainLoopTimer->isActive());
    QCOMPARE(stopped.count(), 0);
}

void TestDHExtension::stopWithoutPendingTickReportsNothing()
{
    TestExtension ext(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    QSignalSpy stopped(&ext, &DHExtension::sigExtStopped);
    // An extension that never started has no armed tick to carry the stop report, so sigExtStopped
    // never comes.
    ext.extStop();
    QCoreApplication::processEvents();
    QCOMPARE(stopped.count(), 0);
}

void TestDHExtension::stopClearsReady()
{
    TestExtension ext(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    ext.extStart();
    // extStop must reset readiness and the started flag synchronously, without waiting for the
    // event loop.
    ext.setReady(true);
    QVERIFY(ext.extIsReady());
    ext.extStop();
    QVERIFY(!ext.extIsReady());
    QVERIFY(!ext.extStarted);
}

void TestDHExtension::messagesKeepNewestTwenty()
{
    TestExtension ext(descriptorOf(DevicePrimary, QStringLiteral("Dev")));
    // Twenty-five messages into a list that keeps twenty: messages 1 to 5 are dropped, so the
    // first one kept is message 6.
    for (int i = 1; i <= 25; ++i)
        ext.extAddMessage(QStringLiteral("message %1").arg(i));
    const QStringList messages = ext.extGetMessages();
    QCOMPARE(messages.size(), 20);
    QVERIFY(messages.first().endsWith(QStringLiteral(" message 6")));
    QVERIFY(messages.last().endsWith(QStringLiteral(" message 25")));
    // Each stored entry is the text prefixed with an hh:mm:ss time and a space.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d message 25$")).match(messages.last()).hasMatch());
}

void TestDHExtension::columnChangesReachTheItem()
{
    QObject owner;
    TestItem item(&owner);
    QSignalSpy changed(&item, &DHDataItem::sigDataChanged);

    // Built with the item, so its column signal is forwarded to the item's sigDataChanged with the
    // same item pointer and column id.
    TestExtension attached(descriptorOf(DevicePrimary, QStringLiteral("Dev")), &item);
    emit attached.sigExtColumnDataChanged(&item, 104);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<DHDataItem*>(), static_cast<DHDataItem*>(&item));
    QCOMPARE(changed.at(0).at(1).toInt(), 104);

    TestExtension detached(descriptorOf(Tool, QStringLiteral("Tool")));
    // Built without an item, so even a signal naming the item reaches nothing and the count stays
    // at one.
    emit detached.sigExtColumnDataChanged(&item, 105);
    QCOMPARE(changed.count(), 1);
}

void TestDHExtension::synchronizerBaseDoesNothing()
{
    QObject owner;
    auto* sync = new DHExtSynchronizer(&owner);
    QVERIFY(sync->name.isEmpty());
    // The base read, write and apply hooks must be harmless no-ops on a fresh object with an empty
    // name.
    sync->readSettings();
    sync->writeSettings();
    sync->applySettings();
    QCOMPARE(sync->parent(), &owner);
    // A settings group is the given key behind a fixed folder prefix, Synchronizers/ or
    // Extensions/, with the key itself unchanged.
    QCOMPARE(DHExtSynchronizer::settingsGroup(QStringLiteral("ABC")), QStringLiteral("Synchronizers/ABC"));
    QCOMPARE(DHExtension::extSettingsGroup(QStringLiteral("ABC")), QStringLiteral("Extensions/ABC"));
}

QTEST_MAIN(TestDHExtension)
#include "tst_dhextension.moc"
