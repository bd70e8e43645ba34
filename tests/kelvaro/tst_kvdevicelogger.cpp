// The device-log downloader: ring arithmetic, record storage with run-time stamping and cloud
// numbering, the per-log state machine, and whole downloads from the simulator over a real
// SQLite file, including a download process killed with SIGKILL and started again, and one
// whose exit() comes while a record is about to be stored.
#include "controllerfixture.h"
#include "exitchild.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvdevicelogger.h"
#include "kvhandler.h"
#include "kvloghandler.h"
#include "kvlogstore.h"
#include "kvlogstoreaccess.h"
#include "simbus.h"
#include "simlogdevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A connection of the test's own to the database file.
class RawDb
{
public:
    explicit RawDb(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDb() { QSqlDatabase::removeDatabase(name()); }
    static QString name() { return QStringLiteral("testraw"); }
    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }
    int count(const QString& id, int type) const
    {
        QSqlQuery q(db());
        q.prepare("SELECT COUNT(*) FROM kvdevicelog WHERE UniqueId=? AND LogType=?");
        q.addBindValue(id);
        q.addBindValue(type);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    QMap<uint, QByteArray> records(const QString& id, int type) const
    {
        QMap<uint, QByteArray> out;
        QSqlQuery q(db());
        q.prepare("SELECT LogIndex, LogData FROM kvdevicelog WHERE UniqueId=? AND LogType=?");
        q.addBindValue(id);
        q.addBindValue(type);
        if (q.exec())
            while (q.next())
                out.insert(q.value(0).toUInt(), q.value(1).toByteArray());
        return out;
    }
    // LogIndex, Runtime, RuntimeSeq, CloudIndex of one record.
    QList<qint64> stamp(const QString& id, int type, uint index) const
    {
        QSqlQuery q(db());
        q.prepare("SELECT Runtime, RuntimeSeq, CloudIndex FROM kvdevicelog WHERE UniqueId=? AND LogType=? AND "
                  "LogIndex=?");
        q.addBindValue(id);
        q.addBindValue(type);
        q.addBindValue(index);
        if (!q.exec() || !q.next())
            return {};
        return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
    }
    QList<qint64> status(const QString& id, int type) const
    {
        QSqlQuery q(db());
        q.prepare("SELECT LogIndex, LogHeadIndex, LogTailIndex, LogLastIndex FROM kvdevice WHERE UniqueId=? AND "
                  "LogType=?");
        q.addBindValue(id);
        q.addBindValue(type);
        if (!q.exec() || !q.next())
            return {};
        return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong()};
    }
    bool exec(const QString& sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql);
    }
};

QByteArray fastRecord(quint32 runtime, char fill = 'x', int size = 32)
{
    QByteArray r(size, fill);
    for (int i = 0; i < 4 && 2 + i < size; ++i)
        r[2 + i] = char((runtime >> (8 * i)) & 0xFF);
    return r;
}

QByteArray fileContent(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How often the devices of these tests report their logs' status, except where that wait is
// what a test looks at.
constexpr int kStatusRepeatMs = 200;

// Log device of the kill test: a fast log of this many deterministic records, downloaded at the
// serial line's pace and killed this many times on the way.
constexpr int kKillRecords = 2500;
constexpr int kKills = 10;
constexpr quint8 kKillAddress = 3;

SimLogDevice::LogSettings killLog()
{
    SimLogDevice::LogSettings s;
    s.kind = SimLogDevice::Fast;
    s.lastIndex = 5000;
    s.runtimeStart = 4000000000u; // run-time products beyond 32 bits
    s.recordsPerRuntime = 7;
    return s;
}

// Opens a port of the fixture onto its log device at address, with the device logger started:
// the device in Normal mode, or null.
KVDevice* openDownloadPort(ControllerFixture& fx, quint8 address, quint16 type)
{
    fx.scanOnly(address, address);
    fx.handler()->setLogStatusRepeatMs(kStatusRepeatMs);
    QString path;
    QString error;
    if (!fx.handler()->startDeviceLogger(path, error))
        return nullptr;
    const QString port = fx.addPtyPort(50);
    if (port.isEmpty())
        return nullptr;
    // Not left to the bus scan, which counts the address as empty when a loaded machine holds
    // the simulator's answers up beyond the response time.
    fx.handler()->addPreDefinedDevice(port, address, type);
    fx.openAll({port});
    return fx.waitForDevice(port, address, DevModeNormal, 30000);
}

// The child of the kill test: a simulator with the log device and one port downloading into the
// database under XDG_DATA_HOME, until it is killed.
int runDownloadChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ControllerFixture fx;
    auto dev = QSharedPointer<SimLogDevice>::create(kKillAddress, 0x0065);
    dev->setLog(true, killLog());
    dev->appendRecords(true, kKillRecords);
    dev->addStandardRegisters();
    fx.bus()->addDevice(dev);
    fx.bus()->setPaced(true); // 115200 bit/s, as on a real line
    KVDevice* device = openDownloadPort(fx, kKillAddress, 0x0065);
    if (!device)
        return 2;
    device->setDeviceOptimizedFastLogDownload(true);
    std::fprintf(stdout, "downloading %s\n", qPrintable(device->uniqueId()));
    std::fflush(stdout);
    return app.exec();
}

// The exit test's child stores this many records, then exit() comes while the record writer is
// about to store the next one.
constexpr int kRecordsBeforeExit = 5;

// The record writer held by the exit test's child. Never destroyed: the writer waits on it while
// the process ends.
struct tExitHold {
    std::mutex mutex;
    std::condition_variable changed;
    int records = 0;
    bool released = false;
};

tExitHold& exitHold()
{
    static tExitHold& hold = *new tExitHold;
    return hold;
}

// Registered before anything in the child uses Qt Sql, so that exit() runs it once Qt Sql's own
// objects with static storage are gone: the held writer goes on, and must be stopped before it
// reaches them. Waits for it to be stopped there (were it not, it would crash the process).
void releaseWriterAtExit()
{
    tExitHold& hold = exitHold();
    {
        std::lock_guard<std::mutex> lock(hold.mutex);
        hold.released = true;
    }
    hold.changed.notify_all();
    const QDeadlineTimer deadline(HALVIO_TEST_WAIT_MS);
    while (KVLogStoreAccess::heldThreads() == 0 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The child of exitDuringDownloadEndsTheProcess: a port downloads a fast log; when the record
// writer is about to store a record, with some stored before it, exit(1) comes from within the
// event processing of the main thread, as the X platform plug-in calls it when the display goes.
int runExitChild(int argc, char** argv)
{
    std::atexit(releaseWriterAtExit);
    QCoreApplication app(argc, argv);
    ControllerFixture fx;
    auto dev = QSharedPointer<SimLogDevice>::create(kKillAddress, 0x0065);
    dev->setLog(true, killLog());
    dev->appendRecords(true, 100);
    dev->addStandardRegisters();
    fx.bus()->addDevice(dev);
    KVLogStore::setWriteHook([](QSqlDatabase&) {
        tExitHold& hold = exitHold();
        std::unique_lock<std::mutex> lock(hold.mutex);
        if (++hold.records <= kRecordsBeforeExit)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [] {
                std::fprintf(stdout, "exiting\n");
                std::fflush(stdout);
                std::exit(1);
            },
            Qt::QueuedConnection);
        hold.changed.wait(lock, [&hold] { return hold.released; });
    });
    KVDevice* device = openDownloadPort(fx, kKillAddress, 0x0065);
    if (!device)
        return 2;
    device->setDeviceOptimizedFastLogDownload(true);
    return app.exec();
}

} // namespace

class TestKVDeviceLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void singleAdvance_data();
    void singleAdvance();
    void logPercent_data();
    void logPercent();
    void endIndex_data();
    void endIndex();

    void runtimeStampAndCloudIndex();
    void cloudIndexIn64Bits();
    void cloudIndexesNeverOverlapOrFallBack_data();
    void cloudIndexesNeverOverlapOrFallBack();
    void mainAndTextTakeTheirIndex();
    void restartClearsOnlyItsOwnLog();
    void failedSaveLeavesNothingHalfWritten();
    void statesWithoutDevice();
    void verificationFindingNothingDownloadsFromTail();
    void lateRecordsAreNotStoredAgain();
    void failedWriteStopsTheDownloadWithoutAGap();
    void fullStoreStopsOnceAndResumes();

    void fourLogsDownloadedWithProgress();
    void wrappedRingAsksOnlyItsRange();
    void resumesAfterReopenWithoutDuplicates();
    void followsLogResetAndResize();
    void gateHoldsMainLogOfQuirkTypes();
    void quotedSerialStoredAndRestarted();
    void killedDownloadResumes();
    void exitDuringDownloadEndsTheProcess();
    void failingReadsStopOnceAndResume();

private:
    // A facade with an open database and a logger on a controller that is never opened.
    struct Store {
        KVHandler facade;
        std::unique_ptr<KVController> controller;
        std::unique_ptr<KVDeviceLogger> logger;
        QString path;
        Store()
        {
            // The controller's own logger is made before the database has a path, so it never
            // opens the connection this test's logger uses.
            controller.reset(new KVController(&facade, QStringLiteral("UnitPort"), true, true));
            QString error;
            facade.startDeviceLogger(path, error);
            logger.reset(new KVDeviceLogger(controller.get()));
            logger->slotStartDeviceLogging();
        }
        ~Store()
        {
            logger.reset();
            controller.reset();
            facade.stopDeviceLogger();
        }
    };

    // A store and a device with a fast log, whose reports and records the tests hand to the
    // logger themselves.
    struct FastLogStore {
        Store store;
        RawDb raw { store.path };
        KVDevice device { 1, 0x0065, true, true, nullptr };
        FastLogStore() { device.setDeviceHasFastLog(true); }
        // Records 1 to count stored as a download stores them.
        bool saveRecords(uint count, uint lastIndex, const std::function<QByteArray(uint)>& record)
        {
            for (uint i = 1; i <= count; ++i) {
                if (!store.logger->saveLogRecord(LogTypeFast, device.uniqueId(), i, i, 1, lastIndex, record(i)))
                    return false;
            }
            return true;
        }
    };

    QSharedPointer<SimLogDevice> addLogDevice(ControllerFixture& fx, quint8 address, quint16 type,
                                              const SimLogDevice::LogSettings& primary,
                                              const SimLogDevice::LogSettings& secondary);
    QString openPort(ControllerFixture& fx, QString* path, int statusRepeatMs = kStatusRepeatMs);

    QTemporaryDir m_home;
};

void TestKVDeviceLogger::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toLocal8Bit());
}

void TestKVDeviceLogger::init()
{
    QDir(m_home.filePath("data")).removeRecursively();
}

void TestKVDeviceLogger::cleanup()
{
    QVERIFY(!QSqlDatabase::contains(KVLogHandler::connectionName()));
}

// ---- Ring arithmetic --------------------------------------------------------------------------

void TestKVDeviceLogger::singleAdvance_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<uint>("tail");
    QTest::addColumn<uint>("head");
    QTest::addColumn<uint>("last");
    QTest::addColumn<uint>("next");
    QTest::newRow("plain step") << 5u << 1u << 9u << 100u << 6u;
    QTest::newRow("past the head goes to the tail") << 12u << 3u << 9u << 100u << 3u;
    QTest::newRow("wrapped: in the gap goes to the tail") << 40u << 90u << 5u << 100u << 90u;
    QTest::newRow("wrapped: last wraps to 1, not 0") << 100u << 90u << 5u << 100u << 1u;
    QTest::newRow("wrapped: inside the newer part") << 2u << 90u << 5u << 100u << 3u;
    QTest::newRow("head equals tail: always steps") << 100u << 7u << 7u << 100u << 1u;
    QTest::newRow("head 0") << 99u << 2u << 0u << 100u << 100u;
}

void TestKVDeviceLogger::singleAdvance()
{
    QFETCH(uint, index);
    QFETCH(uint, tail);
    QFETCH(uint, head);
    QFETCH(uint, last);
    QFETCH(uint, next);
    QCOMPARE(KVDeviceLogger::singleAdvance(index, tail, head, last), next);
}

void TestKVDeviceLogger::logPercent_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<uint>("tail");
    QTest::addColumn<uint>("end");
    QTest::addColumn<uint>("last");
    QTest::addColumn<uint>("pos");
    QTest::addColumn<uint>("size");
    QTest::addColumn<double>("percent");
    QTest::newRow("half") << 15u << 10u << 20u << 100u << 5u << 10u << 50.0;
    QTest::newRow("wrapped, old part") << 95u << 90u << 4u << 100u << 5u << 14u << 5.0 / 14.0 * 100.0;
    QTest::newRow("wrapped, new part") << 1u << 90u << 4u << 100u << 11u << 14u << 11.0 / 14.0 * 100.0;
    QTest::newRow("at the tail") << 10u << 10u << 20u << 100u << 0u << 10u << 0.0;
    QTest::newRow("beyond the end") << 21u << 10u << 20u << 100u << 0u << 10u << 0.0;
    QTest::newRow("just short of the end") << 9999u << 0u << 10000u << 100u << 9999u << 10000u << 99.99;
    QTest::newRow("at the end") << 10000u << 0u << 10000u << 100u << 10000u << 10000u << 100.0;
}

void TestKVDeviceLogger::logPercent()
{
    QFETCH(uint, index);
    QFETCH(uint, tail);
    QFETCH(uint, end);
    QFETCH(uint, last);
    QFETCH(uint, pos);
    QFETCH(uint, size);
    QFETCH(double, percent);
    uint p = 77, s = 77;
    QCOMPARE(KVDeviceLogger::logPercent(index, tail, end, last, p, s), percent);
    QCOMPARE(p, pos);
    QCOMPARE(s, size);
}

void TestKVDeviceLogger::endIndex_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("head");
    QTest::addColumn<uint>("last");
    QTest::addColumn<int>("size");
    QTest::addColumn<uint>("end");
    QTest::newRow("fast") << int(LogTypeFast) << 5u << 100u << 0 << 4u;
    QTest::newRow("fast head 0") << int(LogTypeFast) << 0u << 100u << 0 << 100u;
    QTest::newRow("slow head past last") << int(LogTypeSlow) << 200u << 100u << 0 << 100u;
    QTest::newRow("main") << int(LogTypeMain) << 7u << 0u << 0 << 6u;
    QTest::newRow("main head 0") << int(LogTypeMain) << 0u << 0u << 0 << 0u;
    QTest::newRow("text") << int(LogTypeText) << 180u << 0u << 40 << 140u;
    QTest::newRow("text shorter than chunk") << int(LogTypeText) << 10u << 0u << 40 << 0u;
}

void TestKVDeviceLogger::endIndex()
{
    QFETCH(int, type);
    QFETCH(uint, head);
    QFETCH(uint, last);
    QFETCH(int, size);
    QFETCH(uint, end);
    QCOMPARE(KVDeviceLogger::endIndex(LogTypes(type), head, last, size), end);
}

// ---- Storage ----------------------------------------------------------------------------------

void TestKVDeviceLogger::runtimeStampAndCloudIndex()
{
    Store store;
    KVDeviceLogger& logger = *store.logger;
    QVERIFY(logger.isDatabaseOpen());
    RawDb raw(store.path);

    QVERIFY(logger.saveLogRecord(LogTypeFast, "A", 1, 1, 1, 100, fastRecord(42)));
    QVERIFY(logger.saveLogRecord(LogTypeFast, "A", 2, 2, 1, 100, fastRecord(42)));
    QCOMPARE(raw.stamp("A", 0, 1), (QList<qint64>{42, 0, -1}));
    QCOMPARE(raw.stamp("A", 0, 2), (QList<qint64>{42, 1, -1}));
    QCOMPARE(raw.status("A", 0), (QList<qint64>{2, 2, 1, 100}));

    // Three records of run time 7, then one of 8: the three are numbered before the new one.
    for (uint i = 10; i < 13; ++i)
        QVERIFY(logger.saveLogRecord(LogTypeSlow, "A", i, i, 10, 100, fastRecord(7)));
    QVERIFY(logger.saveLogRecord(LogTypeSlow, "A", 13, 13, 10, 100, fastRecord(8)));
    QCOMPARE(raw.stamp("A", 1, 10), (QList<qint64>{7, 0, 797}));
    QCOMPARE(raw.stamp("A", 1, 11), (QList<qint64>{7, 1, 798}));
    QCOMPARE(raw.stamp("A", 1, 12), (QList<qint64>{7, 2, 799}));
    QCOMPARE(raw.stamp("A", 1, 13), (QList<qint64>{8, 0, -1}));
    // The fast log of the same device is numbered on its own.
    QCOMPARE(raw.stamp("A", 0, 1).value(2), qint64(-1));

    // Saved again at the same index: replaced, with the next sequence and no cloud index.
    QVERIFY(logger.saveLogRecord(LogTypeSlow, "A", 13, 13, 10, 100, fastRecord(8, 'y')));
    QCOMPARE(raw.stamp("A", 1, 13), (QList<qint64>{8, 1, -1}));
    QCOMPARE(raw.count("A", 1), 4);

    // A record shorter than six bytes: the missing run-time bytes count as 0.
    QVERIFY(logger.saveLogRecord(LogTypeFast, "B", 3, 3, 3, 100, QByteArray("\x01\x02\x05", 3)));
    QCOMPARE(raw.stamp("B", 0, 3).value(0), qint64(5));

    QByteArray back;
    QVERIFY(logger.readLogRecord(LogTypeSlow, "A", 13, back));
    QCOMPARE(back, fastRecord(8, 'y'));
    QVERIFY(!logger.readLogRecord(LogTypeSlow, "A", 14, back));
    QVERIFY(back.isEmpty());
    uint index = 0, head = 0, tail = 0, last = 0;
    ushort size = 0;
    QVERIFY(logger.readLogStatus(LogTypeSlow, "A", index, head, tail, last, size));
    QCOMPARE((QList<uint>{index, head, tail, last, size}), (QList<uint>{13, 13, 10, 100, 32}));
    // A status row without a record at its position reads as nothing stored.
    QVERIFY(logger.saveLogStatus(LogTypeMain, "A", 5, 9, 0, 0));
    QVERIFY(!logger.readLogStatus(LogTypeMain, "A", index, head, tail, last, size));
    QCOMPARE(size, ushort(0));
}

void TestKVDeviceLogger::cloudIndexIn64Bits()
{
    Store store;
    RawDb raw(store.path);
    const quint32 runtime = 0xF0000000u; // x 100 does not fit 32 bits
    QVERIFY(store.logger->saveLogRecord(LogTypeFast, "A", 1, 1, 1, 100, fastRecord(runtime)));
    QVERIFY(store.logger->saveLogRecord(LogTypeFast, "A", 2, 2, 1, 100, fastRecord(runtime + 1)));
    QCOMPARE(raw.stamp("A", 0, 1), (QList<qint64>{qint64(runtime), 0, qint64(runtime) * 100 + 99}));
    QVERIFY(store.logger->updateCloudIndex(LogTypeFast, "A", runtime + 2));
    QCOMPARE(raw.stamp("A", 0, 2).value(2), qint64(runtime + 1) * 100 + 99);
}

void TestKVDeviceLogger::cloudIndexesNeverOverlapOrFallBack_data()
{
    QTest::addColumn<QList<int>>("perRuntime");   // records of run times 7, 8, ... in turn
    QTest::addColumn<qint64>("uploadPosition");    // stored before the records, -1 for none
    QTest::addColumn<QList<qint64>>("firstIndex"); // of each run time but the last (unnumbered)

    QTest::newRow("up to 100 keep runtime x 100 + 99 downwards") << QList<int>{ 3, 100, 1 } << qint64(-1)
                                                                 << QList<qint64>{ 797, 800 };
    QTest::newRow("150 of one run time go on upwards") << QList<int>{ 150, 1 } << qint64(-1)
                                                       << QList<qint64>{ 700 };
    QTest::newRow("the next run time follows an overflow") << QList<int>{ 150, 60, 1 } << qint64(-1)
                                                           << QList<qint64>{ 700, 850 };
    QTest::newRow("a run time that fits after an overflow keeps its form") << QList<int>{ 150, 20, 1 } << qint64(-1)
                                                                           << QList<qint64>{ 700, 880 };
    QTest::newRow("never below the upload position") << QList<int>{ 3, 1 } << qint64(1000) << QList<qint64>{ 1000 };
}

void TestKVDeviceLogger::cloudIndexesNeverOverlapOrFallBack()
{
    QFETCH(QList<int>, perRuntime);
    QFETCH(qint64, uploadPosition);
    QFETCH(QList<qint64>, firstIndex);
    Store store;
    RawDb raw(store.path);
    if (uploadPosition >= 0)
        QVERIFY(raw.exec(QStringLiteral("INSERT OR REPLACE INTO kvclouddevice (UniqueId, LogType, CloudIndex) "
                                        "VALUES ('A', 1, %1)").arg(uploadPosition)));
    uint index = 1;
    QList<QList<uint>> groups;
    for (int g = 0; g < perRuntime.size(); ++g) {
        groups.append(QList<uint>());
        for (int i = 0; i < perRuntime.at(g); ++i, ++index) {
            QVERIFY(store.logger->saveLogRecord(LogTypeSlow, "A", index, index, 1, 5000, fastRecord(7 + g)));
            groups.last().append(index);
        }
    }
    // Each numbered run time holds consecutive indexes in sequence order from its first one.
    for (int g = 0; g < firstIndex.size(); ++g) {
        for (int i = 0; i < groups.at(g).size(); ++i)
            QCOMPARE(raw.stamp("A", 1, groups.at(g).at(i)).value(2), firstIndex.at(g) + i);
    }
    for (uint last : groups.last())
        QCOMPARE(raw.stamp("A", 1, last).value(2), qint64(-1));
}

void TestKVDeviceLogger::mainAndTextTakeTheirIndex()
{
    Store store;
    RawDb raw(store.path);
    QVERIFY(store.logger->saveLogRecord(LogTypeMain, "A", 1234, 1234, 0, 0, fastRecord(99)));
    QVERIFY(store.logger->saveLogRecord(LogTypeText, "A", 4000000000u, 4000000000u, 0, 0, "chunk"));
    QCOMPARE(raw.stamp("A", 2, 1234), (QList<qint64>{0, 0, 1234}));
    QCOMPARE(raw.stamp("A", 3, 4000000000u), (QList<qint64>{0, 0, 4000000000LL}));
    QVERIFY(store.logger->updateCloudIndex(LogTypeMain, "A", 5));
}

void TestKVDeviceLogger::restartClearsOnlyItsOwnLog()
{
    Store store;
    KVDeviceLogger& logger = *store.logger;
    RawDb raw(store.path);
    const QString quoted = QStringLiteral("T0065MSI'M0001P00000000C00000000");
    const QString lookalike = QStringLiteral("T0065MSI' OR '1'='1");
    for (const QString& id : {quoted, lookalike}) {
        for (uint i = 1; i <= 3; ++i) {
            QVERIFY(logger.saveLogRecord(LogTypeFast, id, i, i, 1, 100, fastRecord(i)));
            QVERIFY(logger.saveLogRecord(LogTypeSlow, id, i, i, 1, 100, fastRecord(i)));
        }
    }
    QCOMPARE(raw.count(quoted, 0), 3);

    // Restart, then the next successful report clears the stored copy of that log only.
    logger.slotDeviceFastLogReStart(nullptr, quoted);
    QCOMPARE(logger.getLogState(LogTypeFast, quoted), int(KVLoggerData::LogRestartPending));
    logger.slotDeviceFastLogStatus(nullptr, quoted, 9, 4, 100, true);
    QCOMPARE(logger.getLogState(LogTypeFast, quoted), int(KVLoggerData::LogInitial));
    QCOMPARE(raw.count(quoted, 0), 0);
    QCOMPARE(raw.count(quoted, 1), 3);
    QCOMPARE(raw.count(lookalike, 0), 3);
    QCOMPARE(raw.status(quoted, 0), (QList<qint64>{0, 9, 4, 100}));
    QSqlQuery q(raw.db());
    q.prepare("SELECT CloudIndex FROM kvclouddevice WHERE UniqueId=? AND LogType=0");
    q.addBindValue(quoted);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestKVDeviceLogger::failedSaveLeavesNothingHalfWritten()
{
    Store store;
    KVDeviceLogger& logger = *store.logger;
    RawDb raw(store.path);
    for (uint i = 1; i <= 2; ++i)
        QVERIFY(logger.saveLogRecord(LogTypeFast, "A", i, i, 1, 100, fastRecord(7)));
    // The status row of this device cannot be written any more.
    QVERIFY(raw.exec("CREATE TRIGGER failstatus BEFORE INSERT ON kvdevice WHEN NEW.UniqueId='A' "
                     "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    QVERIFY(!logger.saveLogRecord(LogTypeFast, "A", 3, 3, 1, 100, fastRecord(8)));
    QCOMPARE(raw.count("A", 0), 2);                    // no record without its status
    QCOMPARE(raw.stamp("A", 0, 1).value(2), qint64(-1)); // the numbering went back too
    QCOMPARE(raw.status("A", 0), (QList<qint64>{2, 2, 1, 100}));
    // A failed clear leaves the stored copy whole.
    logger.clearLogStatus(LogTypeFast, "A", 5, 1, 100);
    QCOMPARE(raw.count("A", 0), 2);
    QVERIFY(raw.exec("DROP TRIGGER failstatus"));
    QVERIFY(logger.saveLogRecord(LogTypeFast, "A", 3, 3, 1, 100, fastRecord(8)));
    QCOMPARE(raw.stamp("A", 0, 1).value(2), qint64(798));
}

void TestKVDeviceLogger::statesWithoutDevice()
{
    Store store;
    KVDeviceLogger& logger = *store.logger;
    const QString id = QStringLiteral("X");
    QCOMPARE(logger.getLogState(LogTypeFast, id), 0); // no entry, none made
    QCOMPARE(logger.getLogState(LogTypes(7), id), 0);

    logger.slotDeviceMainLogStatus(nullptr, id, 5, 0, 0, true);
    QCOMPARE(logger.getLogState(LogTypeMain, id), int(KVLoggerData::LogReady)); // only armed
    // Nothing stored: a fresh status is written and the state is downloading, with or without
    // a device to ask.
    logger.slotDeviceMainLogStatus(nullptr, id, 5, 0, 0, true);
    QCOMPARE(logger.getLogState(LogTypeMain, id), int(KVLoggerData::LogDownloading));
    RawDb raw(store.path);
    QCOMPARE(raw.status(id, 2), (QList<qint64>{0, 5, 0, 0}));
    // A record arrives: stored; without a device nothing more is asked for.
    logger.slotDeviceMainLogSave(nullptr, id, 5, 0, 0, "r0");
    logger.waitForStore(); // committed beside the download
    QCOMPARE(raw.count(id, 2), 1);
    QCOMPARE(logger.getLogState(LogTypeMain, id), int(KVLoggerData::LogReady));

    logger.slotDeviceMainLogStatus(nullptr, id, 0, 0, 0, false);
    QCOMPARE(logger.getLogState(LogTypeMain, id), int(KVLoggerData::LogStatusFailed));
    logger.slotDeviceMainLogStatus(nullptr, id, 5, 0, 0, true);
    QCOMPARE(logger.getLogState(LogTypeMain, id), int(KVLoggerData::LogStatusFailed)); // stays

    // Stopping the logging drops every entry.
    logger.slotStopDeviceLogging();
    QCOMPARE(logger.getLogState(LogTypeMain, id), 0);
    QVERIFY(!logger.isDatabaseOpen());
    logger.slotStartDeviceLogging();
    QVERIFY(logger.isDatabaseOpen());
}

void TestKVDeviceLogger::verificationFindingNothingDownloadsFromTail()
{
    FastLogStore fx;
    KVDeviceLogger& logger = *fx.store.logger;
    RawDb& raw = fx.raw;
    KVDevice& device = fx.device;
    const QString id = device.uniqueId();
    QVERIFY(fx.saveRecords(5, 20, [](uint i) { return fastRecord(i); }));

    // The ring was reset and has wrapped since: its tail lies where nothing was ever stored.
    logger.slotDeviceFastLogStatus(&device, id, 3, 10, 20, true);
    logger.slotDeviceFastLogStatus(&device, id, 3, 10, 20, true);
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogVerifying));
    // A late record of an earlier request changes nothing but the state.
    logger.slotDeviceFastLogSave(&device, id, 3, 10, 7, fastRecord(70));
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogReady));
    logger.slotDeviceFastLogStatus(&device, id, 3, 10, 20, true);
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogVerifying));
    logger.slotDeviceFastLogSave(&device, id, 3, 10, 10, fastRecord(100));
    // No stored copy then: a fresh status, and the download goes on from the tail.
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogDownloading));
    QCOMPARE(raw.status(id, 0), (QList<qint64>{0, 3, 10, 20}));
    logger.slotDeviceFastLogSave(&device, id, 3, 10, 10, fastRecord(100));
    logger.waitForStore();
    QCOMPARE(raw.records(id, 0).value(10), fastRecord(100));
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogDownloading));
}

// Two status reports before the verification's reply ask for the stored record twice; its
// second copy arrives while the next record is awaited, and a record asked for before a report
// arrives after the download has gone past it. Neither is stored again: each stored record
// keeps its run-time sequence, so nothing goes to the upload twice.
void TestKVDeviceLogger::lateRecordsAreNotStoredAgain()
{
    FastLogStore fx;
    KVDeviceLogger& logger = *fx.store.logger;
    RawDb& raw = fx.raw;
    KVDevice& device = fx.device;
    const QString id = device.uniqueId();
    QVERIFY(fx.saveRecords(5, 100, [](uint) { return fastRecord(7); }));
    QCOMPARE(raw.stamp(id, 0, 5), (QList<qint64>{7, 4, -1}));

    logger.slotDeviceFastLogStatus(&device, id, 20, 1, 100, true);
    logger.slotDeviceFastLogStatus(&device, id, 20, 1, 100, true);
    logger.slotDeviceFastLogStatus(&device, id, 20, 1, 100, true); // verification asked twice
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogVerifying));
    logger.slotDeviceFastLogSave(&device, id, 20, 1, 5, fastRecord(7));
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogDownloading)); // 6 asked for
    logger.slotDeviceFastLogSave(&device, id, 20, 1, 5, fastRecord(7)); // the second verification
    logger.slotDeviceFastLogSave(&device, id, 20, 1, 6, fastRecord(7));
    logger.slotDeviceFastLogSave(&device, id, 20, 1, 6, fastRecord(7)); // asked for once, came twice
    logger.slotDeviceFastLogSave(&device, id, 20, 1, 7, fastRecord(7));
    logger.waitForStore();
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogDownloading));
    QCOMPARE(raw.count(id, 0), 7);
    for (uint i = 1; i <= 7; ++i)
        QCOMPARE(raw.stamp(id, 0, i), (QList<qint64>{7, qint64(i) - 1, -1}));
    QCOMPARE(raw.status(id, 0), (QList<qint64>{7, 19, 1, 100}));
}

void TestKVDeviceLogger::failedWriteStopsTheDownloadWithoutAGap()
{
    FastLogStore fx;
    KVDeviceLogger& logger = *fx.store.logger;
    RawDb& raw = fx.raw;
    KVDevice& device = fx.device;
    const QString id = device.uniqueId();
    logger.slotDeviceFastLogStatus(&device, id, 20, 1, 100, true);
    logger.slotDeviceFastLogStatus(&device, id, 20, 1, 100, true);
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogDownloading));

    // Record 3 cannot be stored; 4 to 6 arrive before the logger hears of it.
    QVERIFY(raw.exec("CREATE TRIGGER failthree BEFORE INSERT ON kvdevicelog WHEN NEW.LogIndex=3 "
                     "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    for (uint i = 1; i <= 6; ++i)
        logger.slotDeviceFastLogSave(&device, id, 20, 1, i, fastRecord(i));
    QTRY_COMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogReady));
    logger.waitForStore();
    QCOMPARE(raw.records(id, 0).keys(), (QList<uint>{1, 2}));
    QCOMPARE(raw.status(id, 0).value(0), qint64(2));

    // The next report goes on from the stored position: 2 is verified, then 3 onwards stored.
    QVERIFY(raw.exec("DROP TRIGGER failthree"));
    logger.slotDeviceFastLogStatus(&device, id, 20, 1, 100, true);
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogVerifying));
    logger.slotDeviceFastLogSave(&device, id, 20, 1, 2, fastRecord(2));
    for (uint i = 3; i <= 19; ++i)
        logger.slotDeviceFastLogSave(&device, id, 20, 1, i, fastRecord(i));
    logger.waitForStore();
    QCOMPARE(raw.count(id, 0), 19);
    QCOMPARE(raw.status(id, 0).value(0), qint64(19));
    QCOMPARE(raw.records(id, 0).value(3), fastRecord(3));
}

void TestKVDeviceLogger::fullStoreStopsOnceAndResumes()
{
    FastLogStore fx;
    KVDeviceLogger& logger = *fx.store.logger;
    KVDevice& device = fx.device;
    const QString id = device.uniqueId();
    QSignalSpy stalls(&device, &KVDevice::sigDeviceLogStallChanged);
    // Before every record it stores, each connection takes the store's size limit in pages
    // (0: none); the store is full as soon as a record needs a page more.
    std::atomic<int> pageLimit { 0 };
    KVLogStore::setWriteHook([&pageLimit](QSqlDatabase& db) {
        QSqlQuery(db).exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pageLimit ? pageLimit.load() : 1073741823));
    });
    const auto unhook = qScopeGuard([] { KVLogStore::setWriteHook(nullptr); });

    constexpr uint kRecords = 1000;
    constexpr uint kHead = kRecords + 1;
    constexpr uint kLast = 5000;
    logger.slotDeviceFastLogStatus(&device, id, kHead, 1, kLast, true);
    logger.slotDeviceFastLogStatus(&device, id, kHead, 1, kLast, true);
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogDownloading));
    {
        QSqlQuery pages(fx.raw.db());
        QVERIFY(pages.exec("PRAGMA page_count") && pages.next());
        pageLimit = pages.value(0).toInt();
    } // no read left open on the test's connection

    // The records come as the logger asks for them, until the store refuses one.
    uint next = 1;
    const auto feed = [&](uint to) {
        for (; next <= to && logger.getLogState(LogTypeFast, id) == KVLoggerData::LogDownloading; ++next)
            logger.slotDeviceFastLogSave(&device, id, kHead, 1, next, fastRecord(next));
    };
    feed(kRecords);
    // Every record is through the writer, which reported the one it could not store.
    logger.waitForStore();
    QCoreApplication::sendPostedEvents(&logger);
    QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogReady));
    const uint kept = uint(fx.raw.count(id, 0));
    QVERIFY2(kept > 0 && kept < kRecords, qPrintable(QString::number(kept)));
    QCOMPARE(fx.raw.status(id, 0).value(0), qint64(kept));
    const QMap<uint, QByteArray> before = fx.raw.records(id, 0);
    QCOMPARE(before.firstKey(), 1u);
    QCOMPARE(before.lastKey(), kept);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(it.value(), fastRecord(it.key()));

    // Told with the next report, once, with the store's own words; every report tries again.
    for (int round = 0; round < 3; ++round) {
        logger.slotDeviceFastLogStatus(&device, id, kHead, 1, kLast, true);
        QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogVerifying));
        next = kept;
        logger.slotDeviceFastLogSave(&device, id, kHead, 1, next++, fastRecord(kept));
        feed(kRecords);
        QCOMPARE(logger.getLogState(LogTypeFast, id), int(KVLoggerData::LogReady));
        QCOMPARE(stalls.size(), 1);
    }
    QCOMPARE(stalls.first().at(1).value<LogTypes>(), LogTypeFast);
    QCOMPARE(stalls.first().at(2).toString(), QStringLiteral("database or disk is full"));
    QCOMPARE(device.deviceLogStallReason(LogTypeFast), QStringLiteral("database or disk is full"));
    QCOMPARE(uint(fx.raw.count(id, 0)), kept);

    // Room again: the next record is stored, the download runs again and completes.
    pageLimit = 0;
    logger.slotDeviceFastLogStatus(&device, id, kHead, 1, kLast, true);
    next = kept;
    logger.slotDeviceFastLogSave(&device, id, kHead, 1, next++, fastRecord(kept));
    logger.slotDeviceFastLogSave(&device, id, kHead, 1, next++, fastRecord(kept + 1));
    QCOMPARE(stalls.size(), 2);
    QCOMPARE(stalls.last().at(2).toString(), QString());
    feed(kRecords);
    QCOMPARE(next, kRecords + 1);
    logger.waitForStore();
    QCOMPARE(uint(fx.raw.count(id, 0)), kRecords);
    QCOMPARE(fx.raw.status(id, 0).value(0), qint64(kRecords));
    QCOMPARE(fx.raw.records(id, 0).value(kRecords), fastRecord(kRecords));
    QCOMPARE(stalls.size(), 2);
}

// ---- Downloads from the simulator -------------------------------------------------------------

QSharedPointer<SimLogDevice> TestKVDeviceLogger::addLogDevice(ControllerFixture& fx, quint8 address, quint16 type,
                                                              const SimLogDevice::LogSettings& primary,
                                                              const SimLogDevice::LogSettings& secondary)
{
    auto dev = QSharedPointer<SimLogDevice>::create(address, type);
    dev->setLog(true, primary);
    dev->setLog(false, secondary);
    dev->addStandardRegisters();
    fx.bus()->addDevice(dev);
    return dev;
}

QString TestKVDeviceLogger::openPort(ControllerFixture& fx, QString* path, int statusRepeatMs)
{
    QString error;
    if (!fx.handler()->startDeviceLogger(*path, error))
        return QString();
    fx.scanOnly(1, 2);
    fx.handler()->setLogStatusRepeatMs(statusRepeatMs);
    // A response time that a busy machine seldom outlasts, so that the downloads mostly run on
    // a clean link there too.
    const QString port = fx.addPtyPort(250);
    if (port.isEmpty())
        return port;
    // The devices are entered as the port's predefined devices rather than left to the bus
    // scan, which counts an address as empty when its queries go unanswered for the response
    // time, as they can when a loaded machine holds the simulator up for longer.
    const QList<QSharedPointer<SimDevice>> devices = fx.bus()->devices();
    for (const auto& d : devices)
        fx.handler()->addPreDefinedDevice(port, d->address(), d->moduleType());
    fx.openAll({port});
    return port;
}

void TestKVDeviceLogger::fourLogsDownloadedWithProgress()
{
    ControllerFixture fx;
    SimLogDevice::LogSettings fast;
    fast.kind = SimLogDevice::Fast;
    fast.lastIndex = 200;
    SimLogDevice::LogSettings slow = fast;
    slow.kind = SimLogDevice::Slow;
    slow.lastIndex = 50;
    SimLogDevice::LogSettings main;
    main.kind = SimLogDevice::Main;
    main.recordSize = 20;
    SimLogDevice::LogSettings text;
    text.kind = SimLogDevice::Text;
    text.chunkSize = 24;
    auto ringDev = addLogDevice(fx, 1, 0x0065, fast, slow);
    auto linearDev = addLogDevice(fx, 2, 0x0062, main, text);
    ringDev->appendRecords(true, 60);
    ringDev->appendRecords(false, 30);
    linearDev->appendRecords(true, 40);
    linearDev->appendRecords(false, 12);

    QString path;
    const QString port = openPort(fx, &path);
    QVERIFY(!port.isEmpty());
    KVDevice* ring = fx.waitForDevice(port, 1, DevModeNormal);
    KVDevice* linear = fx.waitForDevice(port, 2, DevModeNormal);
    QVERIFY(ring && linear);
    QVERIFY(ring->deviceHasFastLog() && ring->deviceHasSlowLog());
    QVERIFY(linear->deviceHasMainLog() && linear->deviceHasTextLog());
    QSignalSpy fastProgress(ring, &KVDevice::sigDeviceFastLogStatusChanged);
    QSignalSpy optimizedOff(ring, &KVDevice::sigDeviceFastLogOptimizedChanged);
    ring->setDeviceOptimizedFastLogDownload(true);

    RawDb raw(path);
    const QString ringId = ring->uniqueId();
    const QString linearId = linear->uniqueId();
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(ringId, 0), 60, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(ringId, 1), 30, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(linearId, 2), 40, 30000);
    // Text: chunk by chunk until the stored chunks make up the whole text.
    const auto storedText = [&] {
        QByteArray all;
        for (const QByteArray& chunk : raw.records(linearId, 3))
            all += chunk;
        return all;
    };
    QTRY_COMPARE_WITH_TIMEOUT(storedText(), linearDev->text(), 30000);

    // Byte for byte as the device holds them.
    QCOMPARE(raw.records(ringId, 0).values(), ringDev->records(true));
    QCOMPARE(raw.records(ringId, 1).values(), ringDev->records(false));
    QCOMPARE(raw.records(linearId, 2).values(), linearDev->records(true));

    // Progress reached the end (position equal to size) and the optimized download went off.
    QTRY_VERIFY_WITH_TIMEOUT(!ring->deviceIsOptimizedFastLogDownload(), 10000);
    QTRY_VERIFY(!fastProgress.isEmpty());
    const QList<QVariant> lastReport = fastProgress.last();
    QCOMPARE(lastReport.at(1).toDouble(), 100.0);
    QCOMPARE(lastReport.at(2).toUInt(), lastReport.at(3).toUInt());
    QVERIFY(lastReport.at(3).toUInt() > 0);
    QTRY_VERIFY(!optimizedOff.isEmpty());
    QCOMPARE(optimizedOff.last().at(1).toBool(), false);
    uint pos = 0, size = 0;
    QCOMPARE(linear->deviceMainLogPercent(pos, size), 100.0);

    // The exports hold the records oldest first.
    const QString out = m_home.filePath("main.bin");
    QVERIFY(fx.handler()->saveDeviceLogUnattended(linearId, out, LogTypeMain).endsWith(" successfully saved!"));
    QCOMPARE(fileContent(out), linearDev->records(true).join());
    QVERIFY(fx.handler()->saveDeviceLogUnattended(linearId, out, LogTypeText).endsWith(" successfully saved!"));
    QCOMPARE(fileContent(out), linearDev->text());

    fx.handler()->ControllerCloseAll();
    fx.handler()->stopDeviceLogger();
}

void TestKVDeviceLogger::wrappedRingAsksOnlyItsRange()
{
    ControllerFixture fx;
    SimLogDevice::LogSettings fast;
    fast.kind = SimLogDevice::Fast;
    fast.lastIndex = 20;
    auto dev = addLogDevice(fx, 1, 0x0065, fast, SimLogDevice::LogSettings());
    dev->appendRecords(true, 53); // wrapped twice and more
    const uint tail = dev->tail(true);
    const uint head = dev->head(true);
    QVERIFY(head < tail);

    QString path;
    const QString port = openPort(fx, &path);
    KVDevice* device = fx.waitForDevice(port, 1, DevModeNormal);
    QVERIFY(device);
    RawDb raw(path);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(device->uniqueId(), 0), 19, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(raw.status(device->uniqueId(), 0).value(0), qint64(head == 0 ? 20 : head - 1), 10000);

    // Exactly the range, in ring order from the tail, each index once; slot 0 never.
    QList<uint> expected;
    for (uint slot = tail, n = 0; n < 19; ++n, slot = slot + 1 > 20 ? 1 : slot + 1)
        expected << slot;
    const QList<quint32> reads = dev->recordReads(true);
    QVERIFY2(reads.size() >= 19, qPrintable(QString::number(reads.size())));
    QCOMPARE(reads.mid(0, 19), expected);
    for (quint32 r : reads)
        QVERIFY(r >= 1 && r <= 20);

    const QString out = m_home.filePath("wrapped.bin");
    QVERIFY(fx.handler()->saveDeviceLogUnattended(device->uniqueId(), out, LogTypeFast).endsWith(" successfully saved!"));
    QByteArray all;
    for (const QByteArray& r : dev->records(true))
        all += r;
    QCOMPARE(fileContent(out), all);
    fx.handler()->ControllerCloseAll();
    fx.handler()->stopDeviceLogger();
}

void TestKVDeviceLogger::resumesAfterReopenWithoutDuplicates()
{
    ControllerFixture fx;
    SimLogDevice::LogSettings main;
    main.kind = SimLogDevice::Main;
    auto dev = addLogDevice(fx, 1, 0x0065, main, SimLogDevice::LogSettings());
    dev->appendRecords(true, 30);

    QString path;
    const QString port = openPort(fx, &path);
    KVDevice* device = fx.waitForDevice(port, 1, DevModeNormal);
    QVERIFY(device);
    const QString id = device->uniqueId();
    RawDb raw(path);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(id, 2), 30, 30000);
    fx.handler()->ControllerCloseAll();

    // The device logs on while the port is closed; the next download starts where the copy ends.
    dev->appendRecords(true, 10);
    dev->clearRecordReads();
    fx.openAll({port});
    KVDevice* reopened = fx.waitForDevice(port, 1, DevModeNormal);
    QVERIFY(reopened);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(id, 2), 40, 30000);
    QCOMPARE(raw.records(id, 2).values(), dev->records(true));
    const QList<quint32> reads = dev->recordReads(true);
    const quint64 linkFaults = reopened->timeoutCount() + reopened->crcCount() + reopened->comCount();
    if (linkFaults == 0) {
        // The stored newest record is read once to verify it, then only the new ones.
        QList<quint32> expected{29};
        for (quint32 i = 30; i < 40; ++i)
            expected << i;
        QCOMPARE(reads.mid(0, expected.size()), expected);
    } else {
        // A request the link lost (an answer after the port's response time) is sent again, or
        // the download goes on from the stored copy at the next status report: records are read
        // again, but the reads still start with the verification of the stored newest record,
        // never reach back before it and never run ahead of the download.
        QStringList shown;
        for (const quint32 index : reads)
            shown << QString::number(index);
        const QString what = QStringLiteral("reads %1, link faults %2").arg(shown.join(' ')).arg(linkFaults);
        QVERIFY2(!reads.isEmpty() && reads.first() == 29, qPrintable(what));
        quint32 highest = 29;
        for (const quint32 index : reads) {
            QVERIFY2(index >= 29 && index <= highest + 1, qPrintable(what));
            highest = qMax(highest, index);
        }
    }
    fx.handler()->ControllerCloseAll();
    fx.handler()->stopDeviceLogger();
}

void TestKVDeviceLogger::followsLogResetAndResize()
{
    ControllerFixture fx;
    SimLogDevice::LogSettings fast;
    fast.kind = SimLogDevice::Fast;
    fast.lastIndex = 40;
    SimLogDevice::LogSettings main;
    main.kind = SimLogDevice::Main;
    auto ringDev = addLogDevice(fx, 1, 0x0065, fast, SimLogDevice::LogSettings());
    auto linearDev = addLogDevice(fx, 2, 0x0065, main, SimLogDevice::LogSettings());
    ringDev->appendRecords(true, 30);
    linearDev->appendRecords(true, 25);

    QString path;
    const QString port = openPort(fx, &path);
    KVDevice* ring = fx.waitForDevice(port, 1, DevModeNormal);
    KVDevice* linear = fx.waitForDevice(port, 2, DevModeNormal);
    QVERIFY(ring && linear);
    RawDb raw(path);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(ring->uniqueId(), 0), 30, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(linear->uniqueId(), 2), 25, 30000);

    // The main log is reset and logs anew: fewer records than the stored copy's position.
    linearDev->resetLog(true);
    linearDev->appendRecords(true, 5);
    // The ring shrinks and logs anew.
    ringDev->resizeLog(true, 10);
    ringDev->appendRecords(true, 4);

    const auto newest = [&](const QString& id, int type, const QList<QByteArray>& device, uint first) {
        const QMap<uint, QByteArray> stored = raw.records(id, type);
        QList<QByteArray> out;
        for (int i = 0; i < device.size(); ++i)
            out << stored.value(first + uint(i));
        return out == device;
    };
    QTRY_VERIFY_WITH_TIMEOUT(newest(linear->uniqueId(), 2, linearDev->records(true), 0), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(newest(ring->uniqueId(), 0, ringDev->records(true), 1), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(raw.status(linear->uniqueId(), 2).value(0), qint64(4), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(raw.status(ring->uniqueId(), 0).value(0), qint64(4), 10000);
    fx.handler()->ControllerCloseAll();
    fx.handler()->stopDeviceLogger();
}

void TestKVDeviceLogger::gateHoldsMainLogOfQuirkTypes()
{
    ControllerFixture fx;
    SimLogDevice::LogSettings main;
    main.kind = SimLogDevice::Main;
    auto dev = addLogDevice(fx, 1, 0x0071, main, SimLogDevice::LogSettings());
    dev->appendRecords(true, 8);
    QString path;
    const QString port = openPort(fx, &path, KVDevice::DefaultLogStatusRepeatMs);
    KVDevice* device = fx.waitForDevice(port, 1, DevModeNormal);
    QVERIFY(device);
    QCOMPARE(device->logStatusRepeatMs(), KVDevice::DefaultLogStatusRepeatMs);
    RawDb raw(path);
    // The first record is asked for without the gate, then the gate holds the rest.
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(device->uniqueId(), 2), 1, 15000);
    QTest::qWait(4500); // two status reports
    QCOMPARE(raw.count(device->uniqueId(), 2), 1);
    QCOMPARE(device->deviceMode(), DevModeNormal);

    // With the optimized download on, the rest follows and the switch goes off at the end.
    device->setDeviceOptimizedMainLogDownload(true);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(device->uniqueId(), 2), 8, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!device->deviceIsOptimizedMainLogDownload(), 10000);
    QTRY_COMPARE(device->deviceMode(), DevModeNormal);
    fx.handler()->ControllerCloseAll();
    fx.handler()->stopDeviceLogger();
}

void TestKVDeviceLogger::quotedSerialStoredAndRestarted()
{
    ControllerFixture fx;
    SimLogDevice::LogSettings fast;
    fast.kind = SimLogDevice::Fast;
    auto quotedDev = addLogDevice(fx, 1, 0x0065, fast, SimLogDevice::LogSettings());
    auto otherDev = addLogDevice(fx, 2, 0x0065, fast, SimLogDevice::LogSettings());
    quotedDev->setRegister(0x65, QByteArray("SI'M0001") + '\0');
    quotedDev->appendRecords(true, 12);
    otherDev->appendRecords(true, 12);

    QString path;
    const QString port = openPort(fx, &path);
    KVDevice* quoted = fx.waitForDevice(port, 1, DevModeNormal);
    KVDevice* other = fx.waitForDevice(port, 2, DevModeNormal);
    QVERIFY(quoted && other);
    const QString id = quoted->uniqueId();
    QVERIFY2(id.contains('\''), qPrintable(id));
    RawDb raw(path);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(id, 0), 12, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(other->uniqueId(), 0), 12, 30000);
    const QMap<uint, QByteArray> otherRows = raw.records(other->uniqueId(), 0);

    // The device tree's restart: the next report clears this log only, then it downloads anew.
    quotedDev->clearRecordReads();
    emit quoted->sigDeviceFastLogReStart(quoted, id);
    const auto cloudRow = [&] {
        QSqlQuery q(raw.db());
        q.prepare("SELECT CloudIndex FROM kvclouddevice WHERE UniqueId=? AND LogType=0");
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    };
    QTRY_COMPARE_WITH_TIMEOUT(cloudRow(), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(id, 0), 12, 30000);
    QCOMPARE(raw.records(id, 0).values(), quotedDev->records(true));
    QCOMPARE(quotedDev->recordReads(true).mid(0, 12).first(), 1u); // from the tail again
    QCOMPARE(raw.records(other->uniqueId(), 0), otherRows);
    fx.handler()->ControllerCloseAll();
    fx.handler()->stopDeviceLogger();
}

void TestKVDeviceLogger::killedDownloadResumes()
{
    const QString dataHome = m_home.filePath("data");
    const QString dbPath = dataHome + QStringLiteral("/Orvane/devicelog.db");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dataHome);
    env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));

    const auto startChild = [&](QProcess& child) {
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--download-child")});
        if (child.waitForStarted(5000) && child.waitForReadyRead(40000))
            return true;
        qWarning() << "download child: state" << child.state() << "exit code" << child.exitCode();
        return false;
    };
    const auto storedCount = [&] {
        if (!QFile::exists(dbPath))
            return 0;
        RawDb raw(dbPath);
        QSqlQuery q(raw.db());
        return q.exec("SELECT COUNT(*) FROM kvdevicelog") && q.next() ? q.value(0).toInt() : 0;
    };
    // Every stored record is the one the device holds at that slot, and the stored position
    // has its record.
    const auto checkIntact = [&](int* stored) {
        RawDb raw(dbPath);
        QSqlQuery q(raw.db());
        QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec("SELECT LogIndex, LogData, Runtime FROM kvdevicelog WHERE LogType=0"));
        const SimLogDevice::LogSettings s = killLog();
        int n = 0;
        while (q.next()) {
            const quint32 serial = q.value(0).toUInt() - 1;
            const quint32 runtime = s.runtimeStart + serial / quint32(s.recordsPerRuntime);
            QCOMPARE(q.value(1).toByteArray(), SimLogDevice::generatedRecord(serial, runtime, s.recordSize));
            QCOMPARE(q.value(2).toUInt(), runtime);
            ++n;
        }
        QVERIFY(q.exec("SELECT COUNT(*) FROM kvdevice d JOIN kvdevicelog l ON l.UniqueId=d.UniqueId AND "
                       "l.LogType=d.LogType AND l.LogIndex=d.LogIndex WHERE d.LogType=0"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // Gap-free from the tail up to the stored position.
        QVERIFY(q.exec("SELECT d.LogIndex, MIN(l.LogIndex), MAX(l.LogIndex) FROM kvdevice d JOIN kvdevicelog l ON "
                       "l.UniqueId=d.UniqueId AND l.LogType=d.LogType WHERE d.LogType=0"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), n);
        QCOMPARE(q.value(0).toInt(), n);
        // None stored twice: within each run time the sequence numbers run 0, 1, 2 ... without a
        // repeat, and the cloud numbers of the closed run times follow them.
        QVERIFY(q.exec("SELECT Runtime, COUNT(*), MIN(RuntimeSeq), MAX(RuntimeSeq), MAX(CloudIndex), "
                       "MAX(Runtime) OVER () FROM kvdevicelog WHERE LogType=0 GROUP BY Runtime"));
        while (q.next()) {
            const qint64 runtime = q.value(0).toLongLong();
            const int count = q.value(1).toInt();
            QCOMPARE(q.value(2).toInt(), 0);
            QCOMPARE(q.value(3).toInt(), count - 1);
            if (runtime < q.value(5).toLongLong())
                QCOMPARE(q.value(4).toLongLong(), runtime * 100 + 99);
        }
        *stored = n;
    };

    // Killed again and again at whatever moment the download has reached, some records being
    // committed and the next ones on their way to the writer: each time the stored copy is whole
    // and gap-free up to its position, and the next run goes on from there.
    int stored = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess child;
        QVERIFY(startChild(child));
        const int before = stored;
        // Varying distances, so that the kills fall at different points of a record's course.
        QTRY_VERIFY_WITH_TIMEOUT(storedCount() >= before + 60 + 7 * kill, 30000);
        child.kill(); // SIGKILL: no clean-up of any kind
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        checkIntact(&stored);
        QVERIFY2(stored > before, qPrintable(QStringLiteral("kill %1: %2 after %3").arg(kill).arg(stored).arg(before)));
        if (stored >= kKillRecords)
            QSKIP("the download finished before the last kill");
    }

    QProcess last;
    QVERIFY(startChild(last));
    QTRY_COMPARE_WITH_TIMEOUT(storedCount(), kKillRecords, 60000);
    last.kill();
    QVERIFY(last.waitForFinished(5000));
    checkIntact(&stored);
    QCOMPARE(stored, kKillRecords);
}

void TestKVDeviceLogger::exitDuringDownloadEndsTheProcess()
{
    const QString dataHome = m_home.filePath("data");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dataHome);
    env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--exit-child")});
    // The process ends with the status exit() was given, the download threads stopped before
    // anything they use is destroyed.
    verifyChildEndsAfterExit(child);
    if (QTest::currentTestFailed())
        return;

    // Every record committed before the end is kept, and only those.
    RawDb raw(dataHome + QStringLiteral("/Orvane/devicelog.db"));
    QSqlQuery q(raw.db());
    QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
    QVERIFY(q.exec("SELECT COUNT(*), MIN(LogIndex), MAX(LogIndex) FROM kvdevicelog WHERE LogType=0") && q.next());
    QCOMPARE(q.value(0).toInt(), kRecordsBeforeExit);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toInt(), kRecordsBeforeExit);
}

void TestKVDeviceLogger::failingReadsStopOnceAndResume()
{
    ControllerFixture fx;
    SimLogDevice::LogSettings fast;
    fast.kind = SimLogDevice::Fast;
    auto dev = addLogDevice(fx, 1, 0x0065, fast, SimLogDevice::LogSettings());
    dev->appendRecords(true, 30);
    // Every record is answered with a byte more than a frame carries: each read overruns the
    // port's receiver.
    dev->setBehaviour(0x87, SimBehaviour::replyWith(QByteArray(250, 'r')));

    QString path;
    const QString port = openPort(fx, &path);
    KVDevice* device = fx.waitForDevice(port, 1, DevModeNormal);
    QVERIFY(device);
    // What the device is told, heard in this thread in order (the stop may come before this
    // connection is made; the device keeps it).
    QStringList told;
    QObject receiver;
    QObject::connect(device, &KVDevice::sigDeviceLogStallChanged, &receiver,
                     [&told](KVDevice*, LogTypes log, QString reason) {
                         told << QStringLiteral("%1: %2").arg(int(log)).arg(reason);
                     });
    const QString stopped = QStringLiteral("reads of register 0x87 keep failing (communication error)");
    QTRY_COMPARE_WITH_TIMEOUT(device->deviceLogStallReason(LogTypeFast), stopped, 30000);

    // Told once while the reads go on failing.
    RegGetStatusTypes status;
    const int failedAtStop = device->deviceLogFailedReads(LogTypeFast, status);
    QTRY_VERIFY_WITH_TIMEOUT(device->deviceLogFailedReads(LogTypeFast, status) >= failedAtStop + 3, 30000);
    QCOMPARE(status, RegGetComError);
    QCOMPARE(device->deviceLogStallReason(LogTypeFast), stopped);
    QVERIFY2(told.isEmpty() || told == QStringList{"0: " + stopped}, qPrintable(told.join(" | ")));

    // The records answer again: the download moves on by itself and completes.
    dev->clearBehaviours();
    RawDb raw(path);
    QTRY_COMPARE_WITH_TIMEOUT(raw.count(device->uniqueId(), 0), 30, 30000);
    QCOMPARE(raw.records(device->uniqueId(), 0).values(), dev->records(true));
    QTRY_VERIFY(told.endsWith(QStringLiteral("0: ")));
    QCOMPARE(told.count(QStringLiteral("0: ")), 1);
    QCOMPARE(device->deviceLogStallReason(LogTypeFast), QString());

    fx.handler()->ControllerCloseAll();
    fx.handler()->stopDeviceLogger();
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--download-child") == 0)
        return runDownloadChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--exit-child") == 0)
        return runExitChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestKVDeviceLogger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kvdevicelogger.moc"
