/*
 * Qt Test suite for KVCloudDevice that drives it through RecordingConnection, a fake connection
 * that logs each request as text and can inject state reports and delivery signals on demand. Each
 * test builds a device, hands it log, topic or subscription items, then checks the recorded calls,
 * the signals relayed by the device, which object owns each item, the per-type upload timers, and
 * when items are destroyed. Deferred deletions are flushed by hand, so a test can check that an
 * item survives until that point and is gone after it.
 */
#include "cloudlogdataitem.h"
#include "cloudpubdataitem.h"
#include "cloudsubdataitem.h"
#include "kvclouddevice.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {
// A connection that only records what the cloud device asks of it.
class RecordingConnection : public KVCloudConnection
{
public:
    // The base constructor gets nullptr, "dev" and nullptr; no test reads these back, and the
    // device later becomes the parent.
    RecordingConnection() : KVCloudConnection(nullptr, QStringLiteral("dev"), nullptr) {}
    // One text entry per request, in call order, so tests can compare whole sequences such as
    // "logs 2" followed by "logs 0".
    QStringList calls;
    // Keeps the exact pointer lists passed in, so a test can check item identity and order, not
    // just the count.
    QList<QList<CloudLogDataItem*>> logCalls;

    void connectToHost() override { calls << QStringLiteral("connect"); }
    void disconnectFromHost() override { calls << QStringLiteral("disconnect"); }
    void publishTopic(CloudPubDataItem* item) override { calls << "topic " + item->topic; }
    void publishLogData(QList<CloudLogDataItem*> items) override
    {
        calls << QStringLiteral("logs %1").arg(items.size());
        logCalls << items;
    }
    void subscribeTopic(CloudSubDataItem* item) override { calls << "subscribe " + item->topic; }
    void unSubscribeTopic(CloudSubDataItem* item) override { calls << "unsubscribe " + item->topic; }

    // These helpers let a test trigger reportState and the two delivery signals as if the
    // connection had produced them.
    void report(tCloudConnectionState state, const QString& message) { reportState(state, message); }
    void deliver(CloudLogDataItem* item) { emit sigLogDataDelivered(item); }
    void deliverTopic(CloudPubDataItem* item) { emit sigTopicDelivered(item); }
};

// Returns an item with no parent; publishLogData makes the device its parent. Both flags default
// to false.
CloudLogDataItem* logItem(int type, quint64 index, bool sent = false, bool delivered = false)
{
    auto* item = new CloudLogDataItem;
    item->logType = type;
    item->logIndex = index;
    item->sent = sent;
    item->delivered = delivered;
    return item;
}

// Processes only pending DeferredDelete events, so objects queued for deferred deletion are
// destroyed here and QPointers to them turn null, without running an event loop.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TstKVCloudDevice : public QObject
{
    Q_OBJECT

private slots:
    void constructionAdoptsConnectionSilently();
    void uploadStatusIsSignalledOnChange_data();
    void uploadStatusIsSignalledOnChange();
    void transferChecks_data();
    void transferChecks();
    void publishLogDataFilesByType();
    void deliveryRestartsTimerOfItsType();
    void disconnectDropsTopicAndSubscriptionItems();
    void failedStateDeletesNothing();
    void topicItemsLiveUntilDelivered();
    void clearAllLogDataDeletesLater();
    void nullConnection();
};

void TstKVCloudDevice::constructionAdoptsConnectionSilently()
{
    auto* connection = new RecordingConnection;
    QSignalSpy state(connection, &KVCloudConnection::sigConnectionStateChanged);
    // The guard turns null once the connection is destroyed, which proves that destroying the
    // device also destroyed the connection.
    QPointer<RecordingConnection> guard(connection);
    {
        KVCloudDevice device(connection, QStringLiteral("U1"), nullptr);
        QCOMPARE(connection->parent(), &device);
        QCOMPARE(device.uploadState, 5);
        QCOMPARE(device.uniqueId, QStringLiteral("U1"));
        QVERIFY(connection->calls.isEmpty());
        QCOMPARE(state.size(), 0);
        for (const auto& upload : device.logUploads)
            QVERIFY(!upload.hasLog && !upload.sendTimer.isValid() && upload.logItems.isEmpty());
    }
    QVERIFY(guard.isNull());
}

void TstKVCloudDevice::uploadStatusIsSignalledOnChange_data()
{
    QTest::addColumn<int>("type");
    // One row per log type 0 to 3; spy i must match type i, in the order fast, slow, main, text.
    for (int type = 0; type < 4; ++type)
        QTest::addRow("type %d", type) << type;
}

void TstKVCloudDevice::uploadStatusIsSignalledOnChange()
{
    QFETCH(int, type);
    KVCloudDevice device(new RecordingConnection, QStringLiteral("U"), nullptr);
    QList<QSignalSpy*> spies { new QSignalSpy(&device, &KVCloudDevice::sigCloudStatusFastLogUpload),
                               new QSignalSpy(&device, &KVCloudDevice::sigCloudStatusSlowLogUpload),
                               new QSignalSpy(&device, &KVCloudDevice::sigCloudStatusMainLogUpload),
                               new QSignalSpy(&device, &KVCloudDevice::sigCloudStatusTextLogUpload) };
    const LogTypes logType = LogTypes(type);
    // Trace: this call matches the initial values and emits nothing; call 2 emits (1); call 3
    // repeats it and emits nothing; call 4 flips the flag (2); call 5 sets NaN (3); call 6 repeats
    // NaN and still emits (4), consistent with NaN never comparing equal to itself.
    device.setCloudUploadStatus(logType, 0.0, 0, 0, false); // the initial values: no change
    device.setCloudUploadStatus(logType, 25.0, 50, 5000000000ULL, true);
    device.setCloudUploadStatus(logType, 25.0, 50, 5000000000ULL, true);
    device.setCloudUploadStatus(logType, 25.0, 50, 5000000000ULL, false);
    device.setCloudUploadStatus(logType, std::nan(""), 50, 5000000000ULL, false);
    device.setCloudUploadStatus(logType, std::nan(""), 50, 5000000000ULL, false);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(spies.at(i)->size(), i == type ? 4 : 0);
    // The first emission must carry the values from the second call.
    const QList<QVariant> args = spies.at(type)->at(0);
    QCOMPARE(args.at(0).toDouble(), 25.0);
    QCOMPARE(args.at(1).toULongLong(), 50ULL);
    QCOMPARE(args.at(2).toULongLong(), 5000000000ULL);
    QCOMPARE(args.at(3).toBool(), true);
    qDeleteAll(spies);
}

void TstKVCloudDevice::transferChecks_data()
{
    // Items as "<index><s|d|t>": s sent only, d delivered only, t sent and delivered, - neither.
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("anyConfirmed");
    QTest::addColumn<quint64>("last");
    // Trace: 7 and 8 are sent and delivered, but 9 is only sent, so the last confirmed index is 8
    // even though 10 is confirmed too.
    QTest::newRow("gap after 8") << QStringList { "7t", "8t", "9s", "10t" } << false << true << quint64(8);
    QTest::newRow("empty") << QStringList {} << true << false << quint64(0);
    // Index 4 is confirmed, but nothing counts because the first item is not.
    QTest::newRow("first not confirmed") << QStringList { "3s", "4t" } << false << false << quint64(0);
    // Delivery without the sent flag does not count as confirmed.
    QTest::newRow("delivered but not sent") << QStringList { "3d" } << false << false << quint64(0);
    // A confirmed index 0 still returns true with 0, so the bool, not a nonzero index, signals
    // success.
    QTest::newRow("record 0 confirmed") << QStringList { "0t", "1-" } << false << true << quint64(0);
    // 4294967296 is 2^32 and checks indices beyond 32 bits.
    QTest::newRow("all confirmed") << QStringList { "0t", "1t", "4294967296t" } << true << true
                                   << quint64(4294967296ULL);
}

void TstKVCloudDevice::transferChecks()
{
    QFETCH(QStringList, items);
    QFETCH(bool, all);
    QFETCH(bool, anyConfirmed);
    QFETCH(quint64, last);
    // With a null connection, publishLogData only files the items.
    KVCloudDevice device(nullptr, QStringLiteral("U"), nullptr);
    QList<CloudLogDataItem*> list;
    for (const QString& text : qAsConst(items)) {
        // The last character is the flag and the rest is the index; "-" matches neither test, so
        // both flags stay false.
        const QChar flag = text.back();
        list << logItem(LogTypeSlow, text.chopped(1).toULongLong(), flag == 's' || flag == 't',
                        flag == 'd' || flag == 't');
    }
    device.publishLogData(list);
    // publishLogData with a null connection leaves the flags as they are.
    QCOMPARE(device.allLogTransfered(LogTypeSlow), all);
    // Preset to 12345 so that, when true is returned, the check proves the value was overwritten
    // with the expected index.
    quint64 index = 12345;
    QCOMPARE(device.lastIndexTransfered(LogTypeSlow, index), anyConfirmed);
    if (anyConfirmed)
        QCOMPARE(index, last);
    // The fast type received nothing, and an empty list counts as fully transferred.
    QVERIFY(device.allLogTransfered(LogTypeFast));
}

void TstKVCloudDevice::publishLogDataFilesByType()
{
    auto* connection = new RecordingConnection;
    KVCloudDevice device(connection, QStringLiteral("U"), nullptr);
    CloudLogDataItem* fast = logItem(LogTypeFast, 1);
    CloudLogDataItem* main = logItem(LogTypeMain, 2);
    // Items are filed by logType, only the types that received items start their timer, and the
    // whole list goes to the connection in one call.
    device.publishLogData({ fast, main });
    QCOMPARE(device.logUploads[LogTypeFast].logItems, QList<CloudLogDataItem*> { fast });
    QCOMPARE(device.logUploads[LogTypeMain].logItems, QList<CloudLogDataItem*> { main });
    QVERIFY(device.logUploads[LogTypeFast].sendTimer.isValid());
    QVERIFY(device.logUploads[LogTypeMain].sendTimer.isValid());
    QVERIFY(!device.logUploads[LogTypeSlow].sendTimer.isValid());
    QCOMPARE(fast->parent(), &device);
    QCOMPARE(connection->calls, QStringList { "logs 2" });
    QCOMPARE(connection->logCalls.first(), (QList<CloudLogDataItem*> { fast, main }));
    // An empty list is still forwarded, recorded as "logs 0".
    device.publishLogData({});
    QCOMPARE(connection->calls, (QStringList { "logs 2", "logs 0" }));
}

void TstKVCloudDevice::deliveryRestartsTimerOfItsType()
{
    auto* connection = new RecordingConnection;
    KVCloudDevice device(connection, QStringLiteral("U"), nullptr);
    CloudLogDataItem* main = logItem(LogTypeMain, 2);
    device.publishLogData({ main });
    // Waiting 30 ms makes elapsed at least 25 ms, leaving margin for timer granularity.
    QTest::qWait(30);
    const qint64 before = device.logUploads[LogTypeMain].sendTimer.elapsed();
    QVERIFY(before >= 25);
    QSignalSpy delivered(&device, &KVCloudDevice::sigLogDataDelivered);
    // Delivering an item filed under main restarts main's timer, so elapsed drops; the item itself
    // stays filed.
    connection->deliver(main);
    QVERIFY(device.logUploads[LogTypeMain].sendTimer.elapsed() < before);
    QCOMPARE(device.logUploads[LogTypeMain].logItems.size(), 1); // stays until cleared

    // This item was never filed under any type; the device still relays its delivery but must not
    // restart any timer.
    CloudLogDataItem stranger;
    QTest::qWait(30);
    connection->deliver(&stranger);
    QCOMPARE(delivered.size(), 2);
    // The relayed signal's first argument is the device itself.
    QCOMPARE(delivered.at(1).at(0).value<KVCloudDevice*>(), &device);
    QVERIFY(device.logUploads[LogTypeMain].sendTimer.elapsed() >= 25);
}

void TstKVCloudDevice::disconnectDropsTopicAndSubscriptionItems()
{
    auto* connection = new RecordingConnection;
    KVCloudDevice device(connection, QStringLiteral("U"), nullptr);
    // The fast item is already sent and delivered, the slow one is neither; both must survive the
    // disconnect.
    QPointer<CloudLogDataItem> fast = logItem(LogTypeFast, 1, true, true);
    QPointer<CloudLogDataItem> slow = logItem(LogTypeSlow, 1);
    device.publishLogData({ fast, slow });
    QPointer<CloudPubDataItem> pub = new CloudPubDataItem;
    QPointer<CloudSubDataItem> sub = new CloudSubDataItem;
    device.publishTopic(pub);
    device.subscribeTopic(sub);

    QStringList order;
    // Both signals append to order, so the test can check which one the device emits first.
    connect(&device, &KVCloudDevice::sigCloudConnectedStatus, this, [&] { order << "status"; });
    connect(&device, &KVCloudDevice::sigConnectionStateChanged, this,
            [&](KVCloudDevice* d, KVCloudConnection::tCloudConnectionState s, const QString& m) {
                QCOMPARE(d, &device);
                order << QStringLiteral("state %1 %2").arg(int(s)).arg(m);
            });
    connection->report(KVCloudConnection::CloudDisconnected, QStringLiteral("gone"));
    // The status signal comes before the state signal, which carries CloudDisconnected as 5 and
    // the message unchanged.
    QCOMPARE(order, (QStringList { "status", "state 5 gone" }));
    // Both lists are emptied at once, but the objects are destroyed only when the flush below
    // runs.
    QVERIFY(device.pubItems.isEmpty() && device.subItems.isEmpty());
    flushDeferredDeletes();
    QVERIFY(pub.isNull() && sub.isNull());
    // Log items of every type stay for the upload handler to settle.
    QVERIFY(fast && slow);
    QCOMPARE(device.logUploads[LogTypeFast].logItems.size(), 1);
    QCOMPARE(device.logUploads[LogTypeSlow].logItems.size(), 1);
}

void TstKVCloudDevice::failedStateDeletesNothing()
{
    auto* connection = new RecordingConnection;
    KVCloudDevice device(connection, QStringLiteral("U"), nullptr);
    QPointer<CloudPubDataItem> pub = new CloudPubDataItem;
    device.publishTopic(pub);
    QSignalSpy status(&device, &KVCloudDevice::sigCloudConnectedStatus);
    QSignalSpy state(&device, &KVCloudDevice::sigConnectionStateChanged);
    // A failed state still emits each signal once, but unlike a disconnect it leaves the published
    // item alive.
    connection->report(KVCloudConnection::CloudFailed, QStringLiteral("Mqtt x"));
    flushDeferredDeletes();
    QVERIFY(pub);
    QCOMPARE(status.size(), 1);
    QCOMPARE(state.size(), 1);
    // The status signal's second argument carries the report message.
    QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("Mqtt x"));
}

void TstKVCloudDevice::topicItemsLiveUntilDelivered()
{
    auto* connection = new RecordingConnection;
    KVCloudDevice device(connection, QStringLiteral("U"), nullptr);
    QPointer<CloudPubDataItem> pub = new CloudPubDataItem;
    pub->topic = QStringLiteral("t");
    device.publishTopic(pub);
    // publishTopic makes the device the item's parent before it forwards the item.
    QCOMPARE(pub->parent(), &device);
    QCOMPARE(connection->calls, QStringList { "topic t" });
    bool aliveWhenRelayed = false;
    connect(&device, &KVCloudDevice::sigTopicDelivered, this,
            [&](KVCloudDevice*, CloudPubDataItem* item) { aliveWhenRelayed = item == pub.data(); });
    connection->deliverTopic(pub);
    QVERIFY(aliveWhenRelayed);
    // The item leaves pubItems at once, and the flush below destroys it.
    QVERIFY(device.pubItems.isEmpty());
    flushDeferredDeletes();
    QVERIFY(pub.isNull());

    QPointer<CloudSubDataItem> sub = new CloudSubDataItem;
    sub->topic = QStringLiteral("s");
    device.subscribeTopic(sub);
    device.unSubscribeTopic(sub);
    // mid(1) skips the earlier "topic t" entry.
    QCOMPARE(connection->calls.mid(1), (QStringList { "subscribe s", "unsubscribe s" }));
    flushDeferredDeletes();
    QVERIFY(sub.isNull());
}

void TstKVCloudDevice::clearAllLogDataDeletesLater()
{
    KVCloudDevice device(new RecordingConnection, QStringLiteral("U"), nullptr);
    QPointer<CloudLogDataItem> a = logItem(LogTypeText, 1);
    QPointer<CloudLogDataItem> b = logItem(LogTypeText, 2);
    device.publishLogData({ a, b });
    // Sets percent to 10; clearing the log data below must not reset it.
    device.setCloudUploadStatus(LogTypeText, 10.0, 1, 10, true);
    // Empties the list at once but defers destroying the items, and keeps the timer and status
    // values.
    device.clearAllLogData(LogTypeText);
    QVERIFY(device.logUploads[LogTypeText].logItems.isEmpty());
    QVERIFY(a && b); // later, not now
    flushDeferredDeletes();
    QVERIFY(a.isNull() && b.isNull());
    QVERIFY(device.logUploads[LogTypeText].sendTimer.isValid());
    QCOMPARE(device.logUploads[LogTypeText].percent, 10.0);
}

void TstKVCloudDevice::nullConnection()
{
    KVCloudDevice device(nullptr, QStringLiteral("U"), nullptr);
    QSignalSpy state(&device, &KVCloudDevice::sigConnectionStateChanged);
    // With no connection, both calls do nothing and no state signal is emitted.
    device.connectToHost();
    device.disconnectFromHost();
    QCOMPARE(state.size(), 0);
    CloudLogDataItem* item = logItem(LogTypeFast, 3);
    device.publishLogData({ item });
    // Filing and taking ownership still happen without a connection.
    QCOMPARE(item->parent(), &device);
    QCOMPARE(device.logUploads[LogTypeFast].logItems.size(), 1);
    QPointer<CloudSubDataItem> sub = new CloudSubDataItem;
    device.subscribeTopic(sub);
    // Unsubscribing still schedules the item for deletion even though nothing was sent.
    device.unSubscribeTopic(sub);
    flushDeferredDeletes();
    QVERIFY(sub.isNull());

    // A connection destroyed later is treated the same way.
    auto* connection = new RecordingConnection;
    KVCloudDevice other(connection, QStringLiteral("U"), nullptr);
    // The device holds the connection through a guarded pointer, which becomes null when the
    // connection is destroyed.
    delete connection;
    QVERIFY(other.cloudConnection.isNull());
    other.connectToHost();
    // The topic item is still kept in pubItems even though no connection can send it.
    other.publishTopic(new CloudPubDataItem);
    QCOMPARE(other.pubItems.size(), 1);
}

// Creates a QCoreApplication without GUI, which the signals, posted events and QTest::qWait need.
QTEST_GUILESS_MAIN(TstKVCloudDevice)
#include "tst_kvclouddevice.moc"
