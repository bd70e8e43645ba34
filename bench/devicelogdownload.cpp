// Device-log download rate: one module with a fast log of fixed-size records, downloaded by the
// port's device-log downloader into a real SQLite file (WAL, synchronous FULL) from the
// simulator in paced mode over a pseudo-terminal at 115200 bit/s, with the optimized download
// switched on (bursts) and off (one record per polling cycle). Each case prints the records per
// second it measured beside the link's design limit for the optimized download — per record an
// index write and its acknowledgement, a record read and its reply, at 10 bits per byte, plus
// the port loop's 1 ms rest after each of the two replies — and the ratio.
//
// It then measures the time SQLite takes per stored record on its own: the downloader's record
// storage (run-time stamp, cloud numbering, record and status row in one transaction) called
// back to back on the same kind of file, so its share of a record's time on the bus can be read
// off directly.
//
// The database lies in a temporary folder below the working folder (not /tmp, which may live
// in memory and would hide the cost of synchronous writes).
//
// Usage: halvio-bench-devicelogdownload [records per case, default 400] [case name filter]

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvdevicelogger.h"
#include "kvhandler.h"
#include "simbus.h"
#include "simlogdevice.h"
#include "simrunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr quint8 kAddress = 1;
constexpr quint16 kModuleType = 0x0065;
constexpr int kBaud = 115200;
constexpr double kLoopRestMs = 1.0;
constexpr int kRecordSize = 32;   // a fast-log record; 36 bytes with its header on the wire
constexpr int kFrameOverhead = 7; // start, destination, source, type, register, 2 CRC, end: 8 - 1

void waitFor(int timeoutMs, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

int storedRecords(const QString& path)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM kvdevicelog")) && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return n;
}

// Records per second the link allows for the optimized download.
double designLimit()
{
    const int indexWrite = kFrameOverhead + 1 + 4; // register 0x8F, 4-byte index
    const int ack = kFrameOverhead + 1;
    const int read = kFrameOverhead + 1;
    const int reply = kFrameOverhead + 1 + kRecordSize + 4;
    const double wireMs = double(indexWrite + ack + read + reply) * 10.0 / kBaud * 1000.0;
    return 1000.0 / (wireMs + 2 * kLoopRestMs);
}

struct tResult {
    QString error;
    int records = 0;
    double seconds = 0;
};

tResult runCase(bool optimized, int records)
{
    tResult r;
    QString path;
    QString error;
    auto handler = std::make_unique<KVHandler>();
    if (!handler->startDeviceLogger(path, error)) {
        r.error = QStringLiteral("database: ") + error;
        return r;
    }

    SimRunner runner;
    SimBus* bus = runner.bus();
    auto sim = QSharedPointer<SimLogDevice>::create(kAddress, kModuleType);
    SimLogDevice::LogSettings fast;
    fast.kind = SimLogDevice::Fast;
    fast.lastIndex = quint32(records + 10);
    fast.recordSize = kRecordSize;
    sim->setLog(true, fast);
    sim->appendRecords(true, records);
    sim->addStandardRegisters();
    bus->addDevice(sim);
    bus->setPaced(true);

    handler->SetAdvancedSettingsEnabled(true);
    handler->SetSpecificScanRangeStatus(true);
    handler->SetSpecificScanRange(kAddress, kAddress);
    handler->SetSerialportTimeout(50);
    const QString port = bus->openPty();
    if (port.isEmpty() || !handler->SerialPipeAdd(port)) {
        r.error = QStringLiteral("no pseudo-terminal");
        return r;
    }
    handler->ControllerOpenAll({ port }, true, true);
    KVDevice* device = nullptr;
    waitFor(10000, [&] {
        KVController* c = handler->ControllerGet(port);
        device = c ? handler->deviceGet(c, kAddress) : nullptr;
        return device && device->deviceMode() == DevModeNormal;
    });
    if (!device || device->deviceMode() != DevModeNormal) {
        r.error = QStringLiteral("module not ready");
        handler->ControllerCloseAll();
        return r;
    }
    if (optimized)
        device->setDeviceOptimizedFastLogDownload(true);

    // From the first stored record to the last: the two status reports before the first
    // request are not part of the rate.
    waitFor(20000, [&] { return storedRecords(path) >= 1; });
    const int first = storedRecords(path);
    QElapsedTimer t;
    t.start();
    const int budgetMs = 5000 + records * 100;
    waitFor(budgetMs, [&] { return storedRecords(path) >= records; });
    r.seconds = t.nsecsElapsed() / 1e9;
    r.records = storedRecords(path) - first;
    if (r.records + first < records)
        r.error = QStringLiteral("incomplete: %1 of %2").arg(r.records + first).arg(records);
    handler->ControllerCloseAll();
    handler->stopDeviceLogger();
    QFile::remove(path);
    return r;
}

// Mean time, ms, of one stored record: the downloader's storage alone on a fresh file.
double sqliteMsPerRecord(int records)
{
    QString path;
    QString error;
    KVHandler handler;
    double ms = -1;
    {
        // The controller's own logger is made before the database has a path, so it never
        // opens the connection the measured logger uses.
        KVController controller(&handler, QStringLiteral("BenchStore"), true, true);
        if (!handler.startDeviceLogger(path, error))
            return -1;
        KVDeviceLogger logger(&controller);
        logger.slotStartDeviceLogging();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < records; ++i) {
            const QByteArray record =
                SimLogDevice::generatedRecord(quint32(i), 1000 + quint32(i / 4), kRecordSize);
            logger.saveLogRecord(LogTypeFast, QStringLiteral("BENCH"), quint32(i + 1), quint32(i + 1), 1,
                                 quint32(records + 10), record);
        }
        ms = t.nsecsElapsed() / 1e6 / records;
        logger.slotStopDeviceLogging();
    }
    handler.stopDeviceLogger();
    QFile::remove(path);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? qMax(20, QString::fromLocal8Bit(argv[1]).toInt()) : 400;
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QTemporaryDir home(QDir::current().filePath(QStringLiteral("devicelog-bench-XXXXXX")));
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());

    const double limit = designLimit();
    std::printf("device-log download, fast log of %d records of %d bytes, pty %d bit/s (paced)\n", records,
                kRecordSize, kBaud);
    std::printf("design limit (optimized): %.1f records/s\n\n", limit);

    struct tCase {
        const char* name;
        bool optimized;
    };
    for (const tCase& c : { tCase{ "optimized download", true }, tCase{ "normal polling", false } }) {
        if (!filter.isEmpty() && !QString::fromLatin1(c.name).contains(filter))
            continue;
        const tResult r = runCase(c.optimized, records);
        if (!r.error.isEmpty()) {
            std::printf("%-20s  failed: %s\n", c.name, qPrintable(r.error));
            continue;
        }
        const double rate = r.seconds > 0 ? r.records / r.seconds : 0;
        std::printf("%-20s  %7.1f records/s  %5.1f %% of the design limit  (%d records in %.2f s)\n", c.name, rate,
                    100.0 * rate / limit, r.records, r.seconds);
    }

    if (filter.isEmpty() || QStringLiteral("sqlite").contains(filter)) {
        const double ms = sqliteMsPerRecord(qMin(records, 500));
        std::printf("\nSQLite per stored record (storage alone, synchronous FULL, WAL): %.3f ms"
                    "  = %.1f %% of a record's time at the design limit\n",
                    ms, 100.0 * ms * limit / 1000.0);
    }
    return 0;
}
