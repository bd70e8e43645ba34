// Device-log download rate: one module with a fast log of fixed-size records, downloaded by the
// port's device-log downloader into a real SQLite file (WAL, synchronous FULL) from the
// simulator in paced mode over a pseudo-terminal at 115200 bit/s, with the optimized download
// switched on (bursts) and off (one record per polling cycle). Each case prints the records per
// second it measured beside the link's design limit for the optimized download — per record an
// index write and its acknowledgement, a record read and its reply, at 10 bits per byte, plus
// the port loop's one 1 ms rest after the reply (the read follows the acknowledgement at once) —
// and the ratio, and beside the wire alone (no rest at all). The median period from one index
// write to the next, taken from the simulator's own frame record, shows where the time goes.
//
// It then measures the time SQLite takes per stored record on its own: the downloader's record
// storage (run-time stamp, cloud numbering, record and status row in one transaction) called
// back to back on the same kind of file. The downloader's record writer commits beside the bus,
// so this time is no longer part of a record's period as long as it stays below it.
//
// The database lies in a temporary folder below the working folder (not /tmp, which may live
// in memory and would hide the cost of synchronous writes).
//
// Usage: halvio-bench-devicelogdownload [records per case, default 400] [case name filter]

#include "benchsupport.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvdevicelogger.h"
#include "kvhandler.h"
#include "simbus.h"
#include "simframerecord.h"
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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <memory>

namespace {

using BenchSupport::measureLoopRestMs;
using BenchSupport::measurePtyEchoMs;
using BenchSupport::median;
using BenchSupport::waitFor;

constexpr quint8 kAddress = 1;
constexpr quint16 kModuleType = 0x0065;
constexpr int kBaud = 115200;
constexpr double kLoopRestMs = 1.0;
constexpr int kRecordSize = 32;   // a fast-log record; 36 bytes with its header on the wire
constexpr int kFrameOverhead = 7; // start, destination, source, type, register, 2 CRC, end: 8 - 1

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

// Wire time, ms, of one record of the optimized download: the index write, its acknowledgement,
// the record read and its reply.
constexpr int kIndexWriteBytes = kFrameOverhead + 1 + 4; // register 0x8F, 4-byte index
constexpr int kAckBytes = kFrameOverhead + 1;
constexpr int kReadBytes = kFrameOverhead + 1;
constexpr int kReplyBytes = kFrameOverhead + 1 + kRecordSize + 4;

double wireMs(int bytes)
{
    return double(bytes) * 10.0 / kBaud * 1000.0;
}

double wireMsPerRecord()
{
    return wireMs(kIndexWriteBytes + kAckBytes + kReadBytes + kReplyBytes);
}

// Records per second the link allows for the optimized download: the wire and one loop rest.
double designLimit()
{
    return 1000.0 / (wireMsPerRecord() + kLoopRestMs);
}

struct tResult {
    QString error;
    int records = 0;
    double seconds = 0;
    double medianPeriodMs = 0; // index write to index write
    double p90PeriodMs = 0;
    double medianToReadMs = 0;   // index write to the record read
    double medianFromReadMs = 0; // record read to the next index write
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
    bus->setFrameRecordCapacity(0);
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
    std::vector<double> periods;
    std::vector<double> toRead;   // index write to the record read
    std::vector<double> fromRead; // record read to the next index write
    qint64 indexNs = 0;
    qint64 readNs = 0;
    for (const SimFrameRecord& f : bus->frames()) {
        if (f.destination != kAddress)
            continue;
        if (f.registerId == 0x8F) {
            if (indexNs != 0)
                periods.push_back(double(f.receivedNs - indexNs) / 1e6);
            if (readNs > indexNs)
                fromRead.push_back(double(f.receivedNs - readNs) / 1e6);
            indexNs = f.receivedNs;
        } else if (f.registerId == 0x87 && indexNs != 0) {
            readNs = f.receivedNs;
            toRead.push_back(double(readNs - indexNs) / 1e6);
        }
    }
    // The periods of the download itself, not those of the polling before and after it.
    const auto trimmed = [](std::vector<double>& v) {
        if (v.size() > 20)
            v = std::vector<double>(v.begin() + 5, v.end() - 5);
    };
    trimmed(periods);
    trimmed(toRead);
    trimmed(fromRead);
    r.medianPeriodMs = median(periods);
    r.medianToReadMs = median(toRead);
    r.medianFromReadMs = median(fromRead);
    if (!periods.empty()) {
        std::sort(periods.begin(), periods.end());
        r.p90PeriodMs = periods[size_t(double(periods.size() - 1) * 0.9)];
    }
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
    const double wireOnly = 1000.0 / wireMsPerRecord();
    // What this machine allows: the loop's rest as it really lasts and two bare round trips per
    // record (index write and acknowledgement, read and reply) through a pseudo-terminal.
    const double loopRestMs = measureLoopRestMs(300);
    const double echoMs = measurePtyEchoMs(300);
    const double machine = 1000.0 / (wireMsPerRecord() + loopRestMs + 2 * echoMs);
    std::printf("device-log download, fast log of %d records of %d bytes, pty %d bit/s (paced)\n", records,
                kRecordSize, kBaud);
    std::printf("design limit (optimized): %.1f records/s (%.2f ms wire + %.1f ms rest per record);"
                " wire alone: %.1f records/s\n",
                limit, wireMsPerRecord(), kLoopRestMs, wireOnly);
    std::printf("this machine now: loop rest %.3f ms, bare pty round trip %.3f ms: at most %.1f records/s"
                " (wire + rest + two round trips)\n\n",
                loopRestMs, echoMs, machine);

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
        std::printf("%-20s  %7.1f records/s  %5.1f %% of %.1f (design limit)  %5.1f %% of %.1f (wire alone)"
                    "  (%d records in %.2f s)\n",
                    c.name, rate, 100.0 * rate / limit, limit, 100.0 * rate / wireOnly, wireOnly, r.records,
                    r.seconds);
        std::printf("%-20s  %5.1f %% of %.1f (this machine)\n", "", 100.0 * rate / machine, machine);
        std::printf("%-20s  period per record: median %.2f ms, p90 %.2f ms  (design %.2f ms);"
                    " index write to read %.2f ms (wire %.2f), read to next index write %.2f ms (wire + rest %.2f)\n",
                    "", r.medianPeriodMs, r.p90PeriodMs, 1000.0 / limit, r.medianToReadMs, wireMs(kIndexWriteBytes + kAckBytes),
                    r.medianFromReadMs, wireMs(kReadBytes + kReplyBytes) + kLoopRestMs);
    }

    if (filter.isEmpty() || QStringLiteral("sqlite").contains(filter)) {
        const double ms = sqliteMsPerRecord(qMin(records, 500));
        std::printf("\nSQLite per stored record (storage alone, synchronous FULL, WAL): %.3f ms"
                    "  = %.1f %% of a record's time at the design limit (committed beside the bus)\n",
                    ms, 100.0 * ms * limit / 1000.0);
    }
    return 0;
}
