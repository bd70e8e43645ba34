/*
 * Tests the cloud upload handler against an SQLite device-log file and a local MQTT endpoint. The
 * endpoint is either a scripted peer or a real mosquitto broker. LogStoreFixture builds the file
 * from the log handler's own layout statements, fills it with numbered records and reads back the
 * stored upload position per device and log type. The helper functions build a handler with a
 * short pace and a connection factory aimed at the local port, create devices, and bring them into
 * Normal mode while the handler watches. The tests cover the percentage arithmetic, the store
 * queries, and how cloud devices follow device mode and lifetime. They also cover attempt spacing,
 * in-order upload, recovery after a broker stop or a stalled batch, and a change of device
 * identity.
 */
#include "cloudlogdataitem.h"
#include "kvcloudconnectionaws.h"
#include "kvcloudconnectionmsq.h"
#include "kvclouddevice.h"
#include "kvcloudhandler.h"
#include "kvdevice.h"
#include "kvloghandler.h"
#include "mosquittobroker.h"
#include "topicrecorder.h"
#include "scriptedmqttpeer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The device-log file laid out by the log handler's own statements, filled by the test.
class LogStoreFixture
{
public:
    // Every fixture opens the connection name "fixture", so only one fixture can exist at a time.
    // The layout runs with WAL journaling first, and a failing statement only warns, so a broken
    // layout shows up later as failed comparisons.
    LogStoreFixture()
    {
        m_path = m_dir.path() + QStringLiteral("/devicelog.db");
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        m_db.setDatabaseName(m_path);
        m_db.open();
        QStringList layout { QStringLiteral("PRAGMA journal_mode=WAL") };
        layout << KVLogHandler::layoutStatements();
        for (const QString& statement : layout) {
            QSqlQuery query(m_db);
            if (!query.exec(statement))
                qWarning() << "fixture:" << query.lastError().text();
        }
    }
    ~LogStoreFixture()
    {
        // The handle must be closed and replaced by an empty one before removeDatabase. Otherwise
        // Qt warns that the connection is still in use and keeps it registered.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }

    QString path() const { return m_path; }

    // The explicit length of 2 keeps the NUL byte, which a C-string literal would cut off. Each
    // record's data is therefore its index digits followed by two non-text bytes, for example 7
    // gives "7\x00\xff".
    static QByteArray recordData(qint64 cloudIndex) { return QByteArray::number(cloudIndex) + QByteArray("\x00\xff", 2); }

    // Records with the given cloud indexes; the log index is the cloud index too.
    void addRecords(const QString& uniqueId, int logType, qint64 first, qint64 count)
    {
        // All inserts go into one transaction and are committed once at the end.
        m_db.transaction();
        QSqlQuery query(m_db);
        query.prepare("INSERT INTO kvdevicelog (UniqueId, LogType, LogIndex, Runtime, RuntimeSeq, CloudIndex, LogData) "
                      "VALUES (?, ?, ?, 0, 0, ?, ?)");
        // With first 140 and count 10, this writes rows whose LogIndex and CloudIndex both run
        // from 140 to 149.
        for (qint64 i = first; i < first + count; ++i) {
            query.addBindValue(uniqueId);
            query.addBindValue(logType);
            query.addBindValue(i);
            query.addBindValue(i);
            query.addBindValue(recordData(i));
            query.exec();
        }
        m_db.commit();
    }

    // The stored position, or -2 when the log has no row.
    qint64 storedPosition(const QString& uniqueId, int logType)
    {
        QSqlQuery query(m_db);
        query.prepare("SELECT CloudIndex FROM kvclouddevice WHERE UniqueId=? AND LogType=?");
        query.addBindValue(uniqueId);
        query.addBindValue(logType);
        query.exec();
        // Upload positions are unsigned and start at 0, so -2 cannot be mistaken for a real
        // position.
        return query.next() ? query.value(0).toLongLong() : -2;
    }

    QSqlDatabase& db() { return m_db; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_db;
};

// With these values a stalled batch is dropped after 1000 ms. The stalled-batch test relies on
// this: it waits 500 ms and expects the batch still to be there.
KVCloudHandler::Timing fastTiming()
{
    KVCloudHandler::Timing timing;
    timing.tickMs = 10;
    timing.attemptSpacingMs = 100;
    timing.retryAfterMs = 300;
    timing.batchTimeoutMs = 1000;
    return timing;
}

// When made is given, it counts the connections the handler requests through the factory. This
// lets a test prove that a device coming back to Normal reuses its connection.
KVCloudHandler::ConnectionFactory localBroker(quint16 port, int* made = nullptr)
{
    return [port, made](QNetworkAccessManager* manager, const QString& uniqueId) -> KVCloudConnection* {
        if (made)
            ++*made;
        // Each connection is an MQTT connection redirected to the loopback port instead of its
        // usual endpoint.
        auto* connection = new KVCloudConnectionMSQ(manager, uniqueId, nullptr);
        connection->setLocalBroker(QStringLiteral("127.0.0.1"), port);
        return connection;
    };
}

// A device with a fast log or (fast false) a main log; the two share a channel.
std::unique_ptr<KVDevice> makeDevice(const QString& moduleSerial, bool fast)
{
    // The device's uniqueId is built from the serials set here, so two devices with different
    // module serials get different ids.
    auto device = std::make_unique<KVDevice>(quint8(5), quint16(0x42), true, true, nullptr);
    device->setDeviceModuleSerial(moduleSerial, true);
    device->setDevicePCBSerial(QStringLiteral("P1"), true);
    if (fast)
        device->setDeviceHasFastLog(true);
    else
        device->setDeviceHasMainLog(true);
    return device;
}

// A handler on the fixture's file with a short pace, whose devices reach the broker at port.
std::unique_ptr<KVCloudHandler> makeHandler(const QString& portName, const LogStoreFixture& store, quint16 port)
{
    auto handler = std::make_unique<KVCloudHandler>(portName, store.path(), nullptr);
    handler->setTiming(fastTiming());
    handler->setConnectionFactory(localBroker(port));
    return handler;
}

// The device reaches Normal mode under the handler's watch.
void takeOn(KVCloudHandler& handler, KVDevice* device)
{
    // watchDevice must come first: the cloud device is created on the switch into Normal, and a
    // switch made before watching would go unseen.
    handler.watchDevice(device);
    device->setDeviceMode(DevModeNormal, DevErrNone);
}

// Starts the loop with the link switched on.
void run(KVCloudHandler& handler)
{
    // The loop starts with the link still off. Switching it on afterwards is what makes connection
    // attempts begin.
    handler.slotMainLoop();
    handler.slotCloudConnectionEnable(true);
}

qint64 indexOf(const QByteArray& payload)
{
    // The payload is JSON carrying logIndex as a string. A missing key or a payload that is not
    // JSON yields 0.
    return QJsonDocument::fromJson(payload).object().value(QStringLiteral("logIndex")).toString().toLongLong();
}
} // namespace

// Each slot creates its own fixture, handler and endpoint. Slots that need mosquitto skip when the
// program is not installed.
class TstKVCloudHandler : public QObject
{
    Q_OBJECT

private slots:
    void uploadPercent_data();
    void uploadPercent();
    void storeQueries();
    void startupFailsWithoutDatabaseFile();
    void cloudDevicesFollowTheirDevices();
    void deviceBeforeLoopGetsNetworkAccess();
    void attemptsAreSpacedAndDevicesServedAlone();
    void uploadsStoredRecordsInOrder();
    void brokerStoppedMidUploadLosesAndDuplicatesNothing();
    void stalledBatchKeepsOnlyConfirmedLead_data();
    void stalledBatchKeepsOnlyConfirmedLead();
    void identityChangeContinuesUnderNewIdentity();
};

// The rows pin the arithmetic down. Results are rounded to two decimals (3 of 7 is 42.857, shown
// as 42.86). A position above the size is capped at 100. A size of 0 gives 0, and values beyond 32
// bits are not truncated.
void TstKVCloudHandler::uploadPercent_data()
{
    QTest::addColumn<quint64>("pos");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<double>("percent");
    QTest::newRow("50 of 200") << quint64(50) << quint64(200) << 25.0;
    QTest::newRow("3 of 7") << quint64(3) << quint64(7) << 42.86;
    QTest::newRow("1 of 8") << quint64(1) << quint64(8) << 12.5;
    QTest::newRow("above size") << quint64(251) << quint64(250) << 100.0;
    QTest::newRow("nothing sent") << quint64(0) << quint64(200) << 0.0;
    QTest::newRow("nothing stored") << quint64(5) << quint64(0) << 0.0;
    QTest::newRow("64-bit") << quint64(6000000000ULL) << quint64(8000000000ULL) << 75.0;
}

void TstKVCloudHandler::uploadPercent()
{
    QFETCH(quint64, pos);
    QFETCH(quint64, size);
    QFETCH(double, percent);
    QCOMPARE(KVCloudHandler::uploadPercent(pos, size), percent);
}

void TstKVCloudHandler::storeQueries()
{
    LogStoreFixture store;
    // This id contains quote characters. The counts below only come out right if the handler
    // matches the id whole and does not treat part of it as SQL.
    const QString quoted = QStringLiteral("T0042M1' OR '1'='1P1C00000000");
    store.addRecords(quoted, LogTypeMain, 0, 150);
    store.addRecords(QStringLiteral("other"), LogTypeMain, 0, 10);
    store.addRecords(quoted, LogTypeText, 0, 10);
    // Single quotes are doubled to embed the id as an SQL literal. The row carries CloudIndex -1
    // and must not change the size expected below.
    QSqlQuery(store.db()).exec("INSERT INTO kvdevicelog VALUES ('" + quoted.toUtf8().replace("'", "''")
                               + "', 2, 999, 0, 0, -1, x'00')");

    KVCloudHandler handler(QStringLiteral("ttyQ"), store.path(), nullptr);
    quint64 pos = 9, size = 9;
    double percent = 9;
    QList<CloudLogDataItem*> items;
    // Before connectDatabase, reads and saves both fail.
    QVERIFY(!handler.readCloudStatus(LogTypeMain, quoted, pos, size, percent)); // not open yet
    QVERIFY(!handler.saveCloudStatus(LogTypeMain, quoted, 1));
    QVERIFY(handler.connectDatabase());
    QCOMPARE(handler.connectionName(), QStringLiteral("ttyQ-CloudHandler"));

    QVERIFY(handler.readCloudStatus(LogTypeMain, quoted, pos, size, percent));
    QCOMPARE(pos, quint64(0));
    // The size is the highest cloud index (149), not the record count (150). Position 75 therefore
    // gives 75 / 149 = 50.34 percent.
    QCOMPARE(size, quint64(149));
    QCOMPARE(percent, 0.0);

    // One read returns at most 100 records from the given cloud index. The caller owns the items:
    // they have no parent, so the test deletes them.
    QVERIFY(handler.readCloudRecords(LogTypeMain, quoted, 0, items));
    QCOMPARE(items.size(), 100);
    QCOMPARE(items.first()->logIndex, quint64(0));
    QCOMPARE(items.last()->logIndex, quint64(99));
    QCOMPARE(items.first()->logData, LogStoreFixture::recordData(0));
    QCOMPARE(items.first()->uniqueId, quoted);
    QCOMPARE(items.first()->logType, int(LogTypeMain));
    QVERIFY(!items.first()->sent && !items.first()->delivered && !items.first()->parent());
    qDeleteAll(items);
    QVERIFY(handler.readCloudRecords(LogTypeMain, quoted, 140, items));
    QCOMPARE(items.size(), 10);
    qDeleteAll(items);
    // Reading from the index just past the last record returns false and leaves the list empty.
    QVERIFY(!handler.readCloudRecords(LogTypeMain, quoted, 150, items));
    QVERIFY(items.isEmpty());

    QVERIFY(handler.saveCloudStatus(LogTypeMain, quoted, 75));
    QVERIFY(handler.readCloudStatus(LogTypeMain, quoted, pos, size, percent));
    QCOMPARE(pos, quint64(75));
    QCOMPARE(percent, 50.34);
    // Saving the quoted id created no row for any other id.
    QCOMPARE(store.storedPosition(QStringLiteral("other"), LogTypeMain), qint64(-2));

    // Saving a position beyond 32 bits for a log with no stored records still succeeds. Reading it
    // back gives the exact position and a size of 0.
    QVERIFY(handler.saveCloudStatus(LogTypeFast, quoted, 5000000000ULL));
    QVERIFY(handler.readCloudStatus(LogTypeFast, quoted, pos, size, percent));
    QCOMPARE(pos, quint64(5000000000ULL));
    QCOMPARE(size, quint64(0));
    handler.disconnectDatabase();
    // disconnectDatabase also unregisters the named connection.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("ttyQ-CloudHandler")));
}

void TstKVCloudHandler::startupFailsWithoutDatabaseFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/devicelog.db");
    KVCloudHandler handler(QStringLiteral("ttyX"), path, nullptr);
    // Without the database file, the loop state stays at 1 and the file is not created. With a
    // file present, another test reaches state 2. The second check, 250 ms later, shows the loop
    // does not move on by itself.
    handler.slotMainLoop();
    QCOMPARE(handler.mainLoopState(), 1);
    QVERIFY(!QFile::exists(path));
    QTest::qWait(250);
    QCOMPARE(handler.mainLoopState(), 1);
}

void TstKVCloudHandler::cloudDevicesFollowTheirDevices()
{
    LogStoreFixture store;
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    int made = 0;
    KVCloudHandler handler(QStringLiteral("ttyD"), store.path(), nullptr);
    handler.setTiming(fastTiming());
    handler.setConnectionFactory(localBroker(peer.port(), &made));
    handler.slotMainLoop();

    auto device = makeDevice(QStringLiteral("M1"), true);
    handler.watchDevice(device.get());
    QCOMPARE(handler.cloudDeviceCount(), 0);
    // Analyze mode does not create a cloud device; only Normal does.
    device->setDeviceMode(DevModeAnalyze, DevErrNone);
    QCOMPARE(handler.cloudDeviceCount(), 0);
    device->setDeviceMode(DevModeNormal, DevErrNone);
    QCOMPARE(handler.cloudDeviceCount(), 1);
    device->setDeviceMode(DevModeTimeout, DevErrNone);
    // A device that times out and returns to Normal keeps its cloud device. made stays 1, so no
    // second connection is built.
    device->setDeviceMode(DevModeNormal, DevErrNone);
    QCOMPARE(handler.cloudDeviceCount(), 1);
    QCOMPARE(made, 1);

    QPointer<KVCloudDevice> cloud = handler.cloudDevice(device.get());
    QVERIFY(cloud);
    QCOMPARE(cloud->uniqueId, device->uniqueId());
    QCOMPARE(cloud->uploadState, int(KVCloudHandler::UploadIdle));
    QVERIFY(cloud->logUploads[LogTypeFast].hasLog && !cloud->logUploads[LogTypeMain].hasLog);
    QVERIFY(!cloud->logUploads[LogTypeSlow].hasLog);
    // A later change of the device's log flags reaches the existing cloud device's per-log state.
    device->setDeviceHasSlowLog(true);
    QVERIFY(cloud->logUploads[LogTypeSlow].hasLog);

    // The link is off: nothing connects.
    QTest::qWait(300);
    QCOMPARE(peer.connects(), 0);
    QCOMPARE(cloud->uploadState, int(KVCloudHandler::UploadIdle));

    // On: the device connects; off: it disconnects and reports no progress.
    QSignalSpy status(device.get(), &KVDevice::sigCloudConnectedStatusChanged);
    QSignalSpy fast(device.get(), &KVDevice::sigCloudFastLogStatusChanged);
    handler.slotCloudConnectionEnable(true);
    // Connected, the fast log is served (nothing stored: position 0 of 0, active).
    QTRY_VERIFY(!fast.isEmpty());
    // Arguments of the fast-log status signal as these tests read them: 1 is the percentage, 2 the
    // position, 3 the size, and 4 whether the upload is active.
    QCOMPARE(fast.last().at(4).toBool(), true);
    QCOMPARE(peer.connects(), 1);
    QCOMPARE(peer.lastClientId(), device->uniqueId());
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.last().at(1).value<KVCloudConnection::tCloudConnectionState>(), KVCloudConnection::CloudConnected);
    // Switching off brings the upload back to idle and disconnects. The last report shows 0
    // percent and inactive.
    handler.slotCloudConnectionEnable(false);
    QTRY_COMPARE(cloud->uploadState, int(KVCloudHandler::UploadIdle));
    QTRY_COMPARE(peer.disconnects, 1);
    QCOMPARE(fast.last().at(1).toDouble(), 0.0);
    QCOMPARE(fast.last().at(4).toBool(), false);
    QCOMPARE(cloud->cloudConnection->connectionState, KVCloudConnection::CloudDisconnected);

    // A device that goes takes its cloud device and connection with it.
    device.reset();
    QTRY_COMPARE(handler.cloudDeviceCount(), 0);
    QTRY_VERIFY(cloud.isNull());
}

void TstKVCloudHandler::deviceBeforeLoopGetsNetworkAccess()
{
    LogStoreFixture store;
    // No factory is set, so the handler builds its default AWS connection.
    KVCloudHandler handler(QStringLiteral("ttyN"), store.path(), nullptr); // the cloud connection
    auto device = makeDevice(QStringLiteral("M7"), true);
    takeOn(handler, device.get());
    KVCloudDevice* cloud = handler.cloudDevice(device.get());
    QVERIFY(cloud && cloud->cloudConnection);
    QVERIFY(qobject_cast<KVCloudConnectionAWS*>(cloud->cloudConnection));
    // The network manager exists as soon as the device is taken on, before the loop has started.
    QVERIFY(cloud->cloudConnection->networkManager);
    QCOMPARE(cloud->cloudConnection->parent(), cloud);
    QCOMPARE(cloud->parent(), &handler);
    handler.slotMainLoop();
    QCOMPARE(handler.mainLoopState(), 2);
    // After the loop starts, the manager handed to the connection has the handler as its parent.
    QCOMPARE(cloud->cloudConnection->networkManager->parent(), &handler);
}

void TstKVCloudHandler::attemptsAreSpacedAndDevicesServedAlone()
{
    if (MosquittoBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
    MosquittoBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorText()));
    LogStoreFixture store;
    QElapsedTimer clock; // started before the handler: its first attempt waits from construction
    clock.start();
    auto handler = makeHandler(QStringLiteral("ttyM"), store, broker.port());
    KVCloudHandler::Timing timing = fastTiming();
    // With 300 ms spacing, the first attempt comes no earlier than 300 ms after construction, and
    // later attempts follow at least that far apart.
    timing.attemptSpacingMs = 300;
    handler->setTiming(timing);

    std::vector<std::unique_ptr<KVDevice>> devices;
    QList<qint64> attempts;
    for (int i = 0; i < 3; ++i) {
        devices.push_back(makeDevice(QStringLiteral("S%1").arg(i), true));
        store.addRecords(devices.back()->uniqueId(), LogTypeFast, 0, 20);
        takeOn(*handler, devices.back().get());
        // Only transitions into CloudConnecting are timed, so each entry in attempts marks the
        // start of one connection attempt.
        connect(handler->cloudDevice(devices.back().get()), &KVCloudDevice::sigConnectionStateChanged, this,
                [&](KVCloudDevice*, KVCloudConnection::tCloudConnectionState state) {
                    if (state == KVCloudConnection::CloudConnecting)
                        attempts << clock.elapsed();
                });
    }
    // One device goes before the link is switched on; the others are served as before.
    const QString goneId = devices[1]->uniqueId();
    // The removed device's cloud device must go before the link is on. Two attempts are then
    // expected, and the removed device's log never gets a stored position.
    devices[1].reset();
    QTRY_COMPARE(handler->cloudDeviceCount(), 2);
    run(*handler);
    QTRY_COMPARE(attempts.size(), 2);
    QVERIFY2(attempts.at(0) >= 300, qPrintable(QString::number(attempts.at(0))));
    // The attempts are 300 ms apart on the handler's own clock; their state reports reach the
    // test through the connection's event queue, a few milliseconds late either way.
    QVERIFY2(attempts.at(1) - attempts.at(0) >= 290, qPrintable(QString::number(attempts.at(1) - attempts.at(0))));
    QTRY_COMPARE(store.storedPosition(devices[0]->uniqueId(), LogTypeFast), qint64(20));
    QTRY_COMPARE(store.storedPosition(devices[2]->uniqueId(), LogTypeFast), qint64(20));
    QCOMPARE(store.storedPosition(goneId, LogTypeFast), qint64(-2));
}

void TstKVCloudHandler::uploadsStoredRecordsInOrder()
{
    if (MosquittoBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
    MosquittoBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorText()));
    LogStoreFixture store;
    auto device = makeDevice(QStringLiteral("M2"), true);
    const QString id = device->uniqueId();
    store.addRecords(id, LogTypeFast, 0, 250);
    // The main records are stored so the test can show they are left alone even though the
    // main-log flag is set below.
    store.addRecords(id, LogTypeMain, 0, 3); // a device with a fast log never has its main log sent

    TopicRecorder recorder;
    QVERIFY(recorder.start(broker.port(), QStringLiteral("log_data")));
    const QList<QByteArray>& received = recorder.messages;

    auto handler = makeHandler(QStringLiteral("ttyU"), store, broker.port());
    QSignalSpy progress(device.get(), &KVDevice::sigCloudFastLogStatusChanged);
    takeOn(*handler, device.get());
    // The slot is called directly because makeDevice gives a device only one of the two log flags.
    handler->slotDeviceHasMainLogChanged(device.get(), true); // as a device reporting both would
    QVERIFY(handler->cloudDevice(device.get())->logUploads[LogTypeMain].hasLog);
    run(*handler);

    QTRY_VERIFY_WITH_TIMEOUT(store.storedPosition(id, LogTypeFast) == 250, 30000);
    QTRY_COMPARE(received.size(), 250);
    for (int i = 0; i < received.size(); ++i) {
        CloudLogDataItem expected;
        expected.uniqueId = id;
        expected.logType = LogTypeFast;
        expected.logIndex = quint64(i);
        expected.logData = LogStoreFixture::recordData(i);
        // Each received message must equal the message built from the same id, type, index and
        // data. This checks the order of arrival as well as the content.
        QCOMPARE(received.at(i), KVCloudMqttConnection::createLogDataMessage(&expected));
    }
    QCOMPARE(store.storedPosition(id, LogTypeMain), qint64(-2));
    // Progress went up to the end: position 250 of size 249 shows 100 %.
    QTRY_VERIFY(!progress.isEmpty() && progress.last().at(1).toDouble() == 100.0);
    QCOMPARE(progress.last().at(2).toULongLong(), 250ULL);
    QCOMPARE(progress.last().at(3).toULongLong(), 249ULL);
    QVERIFY(progress.last().at(4).toBool());
    // A further 200 ms with no new messages shows nothing was published twice.
    QTest::qWait(200);
    QCOMPARE(received.size(), 250);
}

void TstKVCloudHandler::brokerStoppedMidUploadLosesAndDuplicatesNothing()
{
    const QString sub = QStandardPaths::findExecutable(QStringLiteral("mosquitto_sub"));
    if (MosquittoBroker::program().isEmpty() || sub.isEmpty())
        QSKIP("mosquitto or mosquitto_sub is not installed");
    MosquittoBroker broker;
    // A persistent broker keeps the subscriber's session across the stop and restart.
    broker.setPersistent(true);
    QVERIFY2(broker.start(), qPrintable(broker.errorText()));
    LogStoreFixture store;
    auto device = makeDevice(QStringLiteral("M3"), true);
    const QString id = device->uniqueId();
    store.addRecords(id, LogTypeFast, 0, 250);

    // A subscriber with a lasting session, so nothing published while it reconnects is lost to
    // it. It takes QoS 0: the broker's own redelivery towards a QoS 1 subscriber would repeat
    // messages that the upload sent once.
    QProcess subscriber;
    // "-c" asks for a lasting session under the fixed client id, and "-F %x" prints each payload
    // as one line of hex. The hex output keeps the binary record data from breaking the lines.
    subscriber.start(sub, { "-h", "127.0.0.1", "-p", QString::number(broker.port()), "-t", "log_data", "-q", "0",
                            "-c", "-i", "halvio-upload-check", "-F", "%x" });
    QVERIFY(subscriber.waitForStarted());
    // This waits until the broker has logged the subscription, so the first published record
    // cannot arrive before the subscriber is listening.
    QTRY_VERIFY(broker.log().contains(QStringLiteral("halvio-upload-check 0 log_data")));
    QByteArray output;
    connect(&subscriber, &QProcess::readyReadStandardOutput, this,
            [&] { output += subscriber.readAllStandardOutput(); });

    auto handler = makeHandler(QStringLiteral("ttyB"), store, broker.port());
    takeOn(*handler, device.get());
    KVCloudDevice* cloud = handler->cloudDevice(device.get());
    QVERIFY(cloud);

    // The broker stops in the middle of the second batch.
    QSet<quint64> confirmed;
    QList<quint64> resentConfirmed;
    // Any record sent again after its delivery was confirmed is collected here and fails the test
    // at the end.
    connect(cloud, &KVCloudDevice::sigLogDataSent, this, [&](KVCloudDevice*, CloudLogDataItem* item) {
        if (confirmed.contains(item->logIndex))
            resentConfirmed << item->logIndex;
    });
    connect(cloud, &KVCloudDevice::sigLogDataDelivered, this, [&](KVCloudDevice*, CloudLogDataItem* item) {
        confirmed.insert(item->logIndex);
        // Stopping at 150 confirmations means records 0 to 99 formed the first batch and 100 to
        // 149 the confirmed start of the second.
        if (confirmed.size() == 150)
            broker.stop();
    });
    run(*handler);
    QTRY_VERIFY_WITH_TIMEOUT(!broker.isRunning(), 30000);
    // The loss settles the batch: its 150 confirmed records count, the rest is sent again.
    QTRY_COMPARE(store.storedPosition(id, LogTypeFast), qint64(150));
    QTest::qWait(500); // attempts fail while the broker is away
    QVERIFY(broker.start());

    QTRY_VERIFY_WITH_TIMEOUT(store.storedPosition(id, LogTypeFast) == 250, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(output.count('\n') >= 250, 15000);
    QTest::qWait(300);
    subscriber.kill();
    subscriber.waitForFinished(3000);
    output += subscriber.readAllStandardOutput();

    QVERIFY2(resentConfirmed.isEmpty(), "a record confirmed by the broker was uploaded again");
    QList<qint64> indexes;
    // Each non-empty hex line is decoded back to JSON, and its logIndex is taken as the arrival
    // order.
    for (const QByteArray& line : output.split('\n')) {
        if (!line.isEmpty())
            indexes << indexOf(QByteArray::fromHex(line));
    }
    // Every record arrived once, in order: the broker stopped right after an acknowledgement, so
    // no record was out without its confirmation.
    QList<qint64> all;
    for (qint64 i = 0; i < 250; ++i)
        all << i;
    // On a mismatch, the whole received sequence is printed before QCOMPARE fails, because
    // QCOMPARE alone would not show all the indexes.
    if (indexes != all) {
        QStringList text;
        for (qint64 index : qAsConst(indexes))
            text << QString::number(index);
        qWarning().noquote() << "received:" << text.join(QLatin1Char(' '));
    }
    QCOMPARE(indexes, all);
}

void TstKVCloudHandler::stalledBatchKeepsOnlyConfirmedLead_data()
{
    QTest::addColumn<int>("confirmedBeforeStall");
    QTest::newRow("nothing confirmed") << 0;
    QTest::newRow("record 0 confirmed") << 1;
    QTest::newRow("60 confirmed") << 60;
}

void TstKVCloudHandler::stalledBatchKeepsOnlyConfirmedLead()
{
    QFETCH(int, confirmedBeforeStall);
    LogStoreFixture store;
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    // With acknowledgements held back, exactly one publish is outstanding. Each released
    // acknowledgement lets the next record go out.
    peer.withholdAcks = true;
    auto device = makeDevice(QStringLiteral("M4"), true);
    const QString id = device->uniqueId();
    store.addRecords(id, LogTypeFast, 0, 100);

    auto handler = makeHandler(QStringLiteral("ttyS"), store, peer.port());
    takeOn(*handler, device.get());
    run(*handler);

    QTRY_COMPARE(peer.publishes.size(), 1);
    for (int i = 0; i < confirmedBeforeStall; ++i) {
        peer.releaseAcks(1);
        QTRY_COMPARE(peer.publishes.size(), i + 2);
    }
    // After n released acknowledgements, the record being sent is index n. For example, with 60
    // confirmed, the last publish is record 60.
    QCOMPARE(indexOf(peer.publishes.last().payload), qint64(confirmedBeforeStall));
    // The batch is given up after its time-out (its items go): only the confirmed lead counts.
    const QPointer<CloudLogDataItem> firstOfBatch = handler->cloudDevice(device.get())->logUploads[LogTypeFast].logItems.value(0);
    QVERIFY(firstOfBatch);
    QTest::qWait(500);
    QVERIFY(firstOfBatch); // not before the time-out
    QTRY_VERIFY(firstOfBatch.isNull());
    QCOMPARE(store.storedPosition(id, LogTypeFast),
             confirmedBeforeStall == 0 ? qint64(-2) : qint64(confirmedBeforeStall));

    // Once acknowledgements flow again, the rest is sent from the stored position on.
    const int before = peer.publishes.size();
    peer.withholdAcks = false;
    peer.releaseAcks();
    QTRY_VERIFY_WITH_TIMEOUT(store.storedPosition(id, LogTypeFast) == 100, 15000);
    QVERIFY(peer.publishes.size() > before);
    // The first publish after the stall is the first unconfirmed record, so no confirmed record is
    // sent again.
    QCOMPARE(indexOf(peer.publishes.at(before).payload), qint64(confirmedBeforeStall));
}

void TstKVCloudHandler::identityChangeContinuesUnderNewIdentity()
{
    LogStoreFixture store;
    ScriptedMqttPeer peer;
    QVERIFY(peer.listen());
    auto device = makeDevice(QStringLiteral("M5"), true);
    const QString oldId = device->uniqueId();
    store.addRecords(oldId, LogTypeFast, 0, 5);

    auto handler = makeHandler(QStringLiteral("ttyI"), store, peer.port());
    takeOn(*handler, device.get());
    KVCloudDevice* cloud = handler->cloudDevice(device.get());
    run(*handler);
    QTRY_COMPARE(store.storedPosition(oldId, LogTypeFast), qint64(5));

    // A new module serial changes uniqueId while the device object stays the same.
    device->setDeviceModuleSerial(QStringLiteral("M6"), false);
    const QString newId = device->uniqueId();
    QVERIFY(newId != oldId);
    store.addRecords(newId, LogTypeFast, 0, 3);
    // The same cloud device and connection are kept, but both take the new id.
    QCOMPARE(handler->cloudDevice(device.get()), cloud);
    QCOMPARE(cloud->uniqueId, newId);
    QCOMPARE(cloud->cloudConnection->uniqueId, newId);
    QTRY_COMPARE(store.storedPosition(newId, LogTypeFast), qint64(3));
    QCOMPARE(peer.lastClientId(), newId);
    // The second connect comes under the new client id. The old id's stored position of 5 is left
    // untouched.
    QCOMPARE(peer.connects(), 2);
    QCOMPARE(store.storedPosition(oldId, LogTypeFast), qint64(5));
}

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TstKVCloudHandler)
#include "tst_kvcloudhandler.moc"
