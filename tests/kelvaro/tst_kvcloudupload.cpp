// The cloud upload end to end: a simulated device's fast log is downloaded by the port's
// device-log worker into the device-log database, and the cloud upload handler sends the
// numbered records to a mosquitto broker on loopback.
#include "cloudlogdataitem.h"
#include "controllerfixture.h"
#include "kvcloudconnectionmsq.h"
#include "kvcloudhandler.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvmqttclient.h"
#include "mosquittobroker.h"
#include "topicrecorder.h"
#include "simbus.h"
#include "simlogdevice.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr quint8 kAddress = 1;

struct StoredRecord
{
    qint64 cloudIndex;
    QByteArray data;
    qint64 logIndex;
};

// The records of one log that carry a cloud index, in ascending index, read on a connection of
// the test's own.
QList<StoredRecord> numberedRecords(const QString& path, const QString& uniqueId, int logType, int* all = nullptr)
{
    QList<StoredRecord> records;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("upload-check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare("SELECT CloudIndex, LogData, LogIndex FROM kvdevicelog WHERE UniqueId=? AND LogType=? ORDER BY CloudIndex");
            query.addBindValue(uniqueId);
            query.addBindValue(logType);
            query.exec();
            int count = 0;
            while (query.next()) {
                ++count;
                if (query.value(0).toLongLong() >= 0)
                    records.append({ query.value(0).toLongLong(), query.value(1).toByteArray(),
                                     query.value(2).toLongLong() });
            }
            if (all)
                *all = count;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("upload-check"));
    return records;
}
} // namespace

class TstKVCloudUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void downloadedRecordsReachTheBroker_data();
    void downloadedRecordsReachTheBroker();

private:
    QTemporaryDir m_home;
};

void TstKVCloudUpload::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toLocal8Bit());
}

void TstKVCloudUpload::init()
{
    // Each case downloads into a database of its own.
    QDir(m_home.filePath("data")).removeRecursively();
}

void TstKVCloudUpload::downloadedRecordsReachTheBroker_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("perRuntime");
    QTest::addColumn<int>("numbered"); // all but the newest run time's
    QTest::newRow("7 per run time") << 60 << 7 << 56;
    // Two run times of 150 records each, more than fit below the next run time's indexes.
    QTest::newRow("150 with one run time") << 301 << 150 << 300;
}

void TstKVCloudUpload::downloadedRecordsReachTheBroker()
{
    QFETCH(int, records);
    QFETCH(int, perRuntime);
    QFETCH(int, numbered);
    if (MosquittoBroker::program().isEmpty())
        QSKIP("mosquitto is not installed");
    MosquittoBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorText()));
    TopicRecorder recorder;
    QVERIFY(recorder.start(broker.port(), QStringLiteral("log_data")));
    const QList<QByteArray>& received = recorder.messages;

    ControllerFixture fx;
    SimLogDevice::LogSettings fast;
    fast.kind = SimLogDevice::Fast;
    fast.lastIndex = 400;
    fast.recordsPerRuntime = perRuntime;
    auto simDevice = QSharedPointer<SimLogDevice>::create(kAddress, 0x0065);
    simDevice->setLog(true, fast);
    simDevice->setLog(false, SimLogDevice::LogSettings());
    simDevice->appendRecords(true, records);
    simDevice->addStandardRegisters();
    fx.bus()->addDevice(simDevice);

    QString path;
    QString error;
    QVERIFY2(fx.handler()->startDeviceLogger(path, error), qPrintable(error));
    fx.scanOnly(kAddress, kAddress);
    const QString port = fx.addPtyPort(30);
    QVERIFY(!port.isEmpty());
    fx.openAll({ port });
    KVDevice* device = fx.waitForDevice(port, kAddress, DevModeNormal, 10000);
    QVERIFY(device);
    const QString id = device->uniqueId();
    device->setDeviceOptimizedFastLogDownload(true);
    int stored = 0;
    QTRY_VERIFY_WITH_TIMEOUT((numberedRecords(path, id, LogTypeFast, &stored), stored == records), 30000);
    QTRY_COMPARE(numberedRecords(path, id, LogTypeFast).size(), numbered); // the newest run time waits
    const QList<StoredRecord> numberedList = numberedRecords(path, id, LogTypeFast);
    // Cloud indexes follow the order in which the records were logged.
    for (int i = 1; i < numberedList.size(); ++i)
        QVERIFY(numberedList.at(i).logIndex > numberedList.at(i - 1).logIndex);

    KVController* controller = fx.handler()->ControllerGet(port);
    QVERIFY(controller);
    KVCloudHandler handler(controller, nullptr);
    QCOMPARE(handler.connectionName(), port + QStringLiteral("-CloudHandler"));
    KVCloudHandler::Timing timing;
    timing.tickMs = 10;
    timing.attemptSpacingMs = 100;
    handler.setTiming(timing);
    const quint16 brokerPort = broker.port();
    handler.setConnectionFactory([brokerPort](QNetworkAccessManager* manager, const QString& uniqueId) {
        auto* connection = new KVCloudConnectionMSQ(manager, uniqueId, nullptr);
        connection->setLocalBroker(QStringLiteral("127.0.0.1"), brokerPort);
        return static_cast<KVCloudConnection*>(connection);
    });
    QSignalSpy progress(device, &KVDevice::sigCloudFastLogStatusChanged);
    handler.watchDevice(device);
    handler.slotMainLoop();
    handler.slotCloudConnectionEnable(true);

    QTRY_COMPARE_WITH_TIMEOUT(received.size(), numberedList.size(), 30000);
    for (int i = 0; i < numberedList.size(); ++i) {
        CloudLogDataItem expected;
        expected.uniqueId = id;
        expected.logType = LogTypeFast;
        expected.logIndex = quint64(numberedList.at(i).cloudIndex);
        expected.logData = numberedList.at(i).data;
        QCOMPARE(received.at(i), KVCloudMqttConnection::createLogDataMessage(&expected));
    }
    // The position after the last numbered record is stored, and the device heard of it.
    quint64 pos = 0, size = 0;
    double percent = 0;
    QTRY_VERIFY(handler.readCloudStatus(LogTypeFast, id, pos, size, percent)
                && pos == quint64(numberedList.last().cloudIndex) + 1);
    QTRY_VERIFY(!progress.isEmpty() && progress.last().at(2).toULongLong() == pos);

    // Nothing more arrives: every record went once.
    QTest::qWait(200);
    QCOMPARE(received.size(), numberedList.size());

    handler.slotCloudConnectionEnable(false);
    QTRY_VERIFY(progress.last().at(4).toBool() == false);
    fx.handler()->ControllerCloseAll();
    fx.handler()->stopDeviceLogger();
}

QTEST_GUILESS_MAIN(TstKVCloudUpload)
#include "tst_kvcloudupload.moc"
