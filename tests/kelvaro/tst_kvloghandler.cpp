// The device-log database: layout, migration, connection settings, signals, export and its
// result texts.
#include "kvappdatafolder.h"
#include "kvhandler.h"
#include "kvloghandler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString databasePath()
{
    // Resolved against the data folder that initTestCase points at a temporary directory, so every
    // test reads and writes a database of its own run and the handler's reported path can be
    // compared with it.
    return KVAppDataFolder::path() + QStringLiteral("/Orvane/devicelog.db");
}

// A record's bytes, recognisable by index.
QByteArray recordBytes(uint index)
{
    // Index 7 gives the six bytes "rec7", a zero byte and 0xFF, so an export that stopped at the
    // zero byte or re-encoded the data as text would not compare equal.
    return QByteArray("rec") + QByteArray::number(index) + QByteArray(1, char(0)) + QByteArray(1, char(0xFF));
}

// Direct access to the file with a connection of the test's own.
class RawDb
{
public:
    // Opens a second connection named "raw" on the handler's file so that tests can plant layouts,
    // rows and status values behind the handler's back.
    RawDb()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(databasePath());
        db.open();
    }
    // Tests keep each RawDb in its own braces so that no query or handle of the connection is
    // still alive here, which Qt requires before removing a connection without a warning.
    ~RawDb() { QSqlDatabase::removeDatabase(name()); }
    static QString name() { return QStringLiteral("raw"); }
    // Passing false returns the registered connection as it is, without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }
    // Logs the statement and the driver's error text before returning false, so a failing QVERIFY
    // around it shows why the SQL was refused.
    bool exec(const QString& sql) const
    {
        QSqlQuery q(db());
        const bool ok = q.exec(sql);
        if (!ok)
            qWarning() << sql << q.lastError().text();
        return ok;
    }
    QVariant scalar(const QString& sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    // Writes a kvdevice status row with its values in column order: unique id, log type, current
    // log index, head, tail and last index.
    void status(const QString& id, int type, uint index, uint head, uint tail, uint last) const
    {
        QSqlQuery q(db());
        q.prepare("INSERT OR REPLACE INTO kvdevice VALUES (?, ?, ?, ?, ?, ?)");
        for (const QVariant& v : {QVariant(id), QVariant(type), QVariant(index), QVariant(head), QVariant(tail),
                                  QVariant(last)})
            q.addBindValue(v);
        // A failed QVERIFY here is recorded as a test failure but returns only from this helper;
        // the calling test goes on.
        QVERIFY(q.exec());
    }
    // Writes a kvdevicelog row in column order: unique id, log type and index, zero Runtime and
    // RuntimeSeq, CloudIndex -1, and the record bytes of that index as LogData.
    void record(const QString& id, int type, uint index) const
    {
        QSqlQuery q(db());
        q.prepare("INSERT OR REPLACE INTO kvdevicelog VALUES (?, ?, ?, 0, 0, -1, ?)");
        q.addBindValue(id);
        q.addBindValue(type);
        q.addBindValue(index);
        q.addBindValue(recordBytes(index));
        QVERIFY(q.exec());
    }
};

// The exported file is expected to hold the records' bytes back to back in the given order, with
// nothing between them.
QByteArray expectedFile(const QList<uint>& indexes)
{
    QByteArray out;
    for (uint i : indexes)
        out += recordBytes(i);
    return out;
}

QByteArray fileContent(const QString& path)
{
    QFile f(path);
    // A fixed marker for a missing or unreadable file makes comparisons fail with readable text
    // instead of matching an empty export.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Tests KVLogHandler through its public calls, checking each result with a second connection of
// the test's own on the same file.
class TestKVLogHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshFolderGetsLayoutAndWal();
    void migration_data();
    void migration();
    void layoutFailureGivesNoStartSignal();
    void signalsOfOpenCloseAndDestroy();
    void facadeWithoutHandlerText();

    void exportRanges_data();
    void exportRanges();
    void exportFailureTexts_data();
    void exportFailureTexts();
    void exportKeepsExistingFileOnFailure();
    void exportCreatesFolderAndOverwrites();
    void exportWithQuoteInUniqueId();
    void readLogStatusKeepsValuesWithoutRow();
    void hexStr_data();
    void hexStr();

private:
    // Serves as XDG_DATA_HOME for the whole run and is deleted with the test object.
    QTemporaryDir m_home;
    // Export targets shared by all tests, so tests that check a file's absence remove it first.
    QTemporaryDir m_out;
};

void TestKVLogHandler::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Must be set before any handler or facade exists, since every test derives the database
    // location from it.
    qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
}

void TestKVLogHandler::init()
{
    // Deleting the Orvane folder makes each test start without a database file or layout.
    QDir(KVAppDataFolder::path() + QStringLiteral("/Orvane")).removeRecursively();
}

void TestKVLogHandler::cleanup()
{
    // Each test must leave the handler's connection removed, whether by closing it or by
    // destroying the handler while open.
    QVERIFY(!QSqlDatabase::contains(KVLogHandler::connectionName()));
}

void TestKVLogHandler::freshFolderGetsLayoutAndWal()
{
    QVERIFY(!QDir(KVAppDataFolder::path() + QStringLiteral("/Orvane")).exists());
    KVLogHandler handler;
    QSignalSpy started(&handler, &KVLogHandler::sigStartDeviceLogging);
    QString path;
    // Preset to a non-empty text to show that a successful open clears the error.
    QString error = QStringLiteral("stale");
    QVERIFY(handler.openDeviceLoggerDatabase(path, error));
    // The reported path is absolute even if the data folder path is not.
    QCOMPARE(path, QFileInfo(databasePath()).absoluteFilePath());
    QVERIFY(error.isEmpty());
    QCOMPARE(started.count(), 1);
    {
        QSqlQuery q(QSqlDatabase::database(KVLogHandler::connectionName(), false));
        QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec("PRAGMA synchronous") && q.next());
        QCOMPARE(q.value(0).toInt(), 2); // FULL
        QVERIFY(q.exec("PRAGMA foreign_keys") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);

        // Exactly the three tables and eight named indexes, with the stored definitions.
        QVERIFY(q.exec("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        QStringList found;
        QStringList definitions;
        while (q.next()) {
            found << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
            // A semicolon is appended because the handler's layout statements end with one and the
            // stored SQL does not.
            definitions << q.value(2).toString() + QLatin1Char(';');
        }
        // Ordered by rowid, this is creation order: each table followed by its own indexes.
        QCOMPARE(found, (QStringList{"table kvdevicelog", "index kvdevicelog_rti_asc", "index kvdevicelog_rtsi_asc",
                                     "index kvdevicelog_ci_asc", "table kvclouddevice", "index kvclouddevice_ci_asc",
                                     "table kvdevice", "index kvdevice_li_asc", "index kvdevice_lhi_asc",
                                     "index kvdevice_lti_asc", "index kvdevice_lli_asc"}));
        // SQLite stores a CREATE statement without its IF NOT EXISTS clause, so the clause is
        // stripped before the texts are compared.
        QStringList expected = KVLogHandler::layoutStatements();
        for (QString& s : expected)
            s.replace(QLatin1String(" IF NOT EXISTS"), QString());
        QCOMPARE(definitions, expected);
    }
    handler.closeDeviceLoggerDatabase();
}

void TestKVLogHandler::migration_data()
{
    // Each row gives the statements that build a layout before the handler opens the file;
    // rowsSurvive tells whether the rows planted in that layout are still there afterwards.
    QTest::addColumn<QStringList>("oldLayout");
    QTest::addColumn<bool>("rowsSurvive");
    const QString logWithCloud = "CREATE TABLE kvdevicelog (UniqueId TEXT NOT NULL, LogType INTEGER, LogIndex "
                                 "INTEGER, Runtime INTEGER, RuntimeSeq INTEGER, CloudIndex INTEGER, LogData BLOB)";
    const QString logWithoutCloud =
        "CREATE TABLE kvdevicelog (UniqueId TEXT NOT NULL, LogType INTEGER, LogIndex INTEGER, LogData BLOB)";
    const QString deviceOld = "CREATE TABLE kvdevice (UniqueId TEXT NOT NULL, LogType INTEGER, LogIndex INTEGER, "
                              "LogHeadIndex INTEGER, LogTailIndex INTEGER, LogLastIndex INTEGER, loginterval INTEGER)";
    const QString deviceNew = "CREATE TABLE kvdevice (UniqueId TEXT NOT NULL, LogType INTEGER, LogIndex INTEGER, "
                              "LogHeadIndex INTEGER, LogTailIndex INTEGER, LogLastIndex INTEGER)";
    const QString cloud = "CREATE TABLE kvclouddevice (UniqueId TEXT NOT NULL, LogType INTEGER, CloudIndex INTEGER)";
    // The old kvdevice declares the column in lower case, which the case-insensitive check after
    // opening must still find gone.
    QTest::newRow("kvdevice with LogInterval (any case)") << QStringList{logWithCloud, cloud, deviceOld} << false;
    QTest::newRow("kvdevicelog without CloudIndex") << QStringList{logWithoutCloud, cloud, deviceNew} << false;
    QTest::newRow("both old") << QStringList{logWithoutCloud, cloud, deviceOld} << false;
    QTest::newRow("current layout") << QStringList() << true;
}

void TestKVLogHandler::migration()
{
    QFETCH(QStringList, oldLayout);
    QFETCH(bool, rowsSurvive);

    KVLogHandler handler;
    QString path;
    QString error;
    QVERIFY(QDir().mkpath(KVAppDataFolder::path() + QStringLiteral("/Orvane")));
    {
        RawDb raw;
        if (oldLayout.isEmpty()) {
            for (const QString& s : KVLogHandler::layoutStatements())
                QVERIFY(raw.exec(s));
        } else {
            for (const QString& s : oldLayout)
                QVERIFY(raw.exec(s));
        }
        // A kvdevicelog without CloudIndex takes the four-value row; the current layout and the
        // old layout with CloudIndex take the seven-value row.
        if (oldLayout.isEmpty() || !oldLayout.first().contains("CloudIndex"))
            QVERIFY(raw.exec(oldLayout.isEmpty()
                                 ? "INSERT INTO kvdevicelog VALUES ('A', 0, 1, 0, 0, -1, x'01')"
                                 : "INSERT INTO kvdevicelog VALUES ('A', 0, 1, x'01')"));
        else
            QVERIFY(raw.exec("INSERT INTO kvdevicelog VALUES ('A', 0, 1, 0, 0, -1, x'01')"));
        // A kvclouddevice row is planted too, so the count after opening shows whether that table
        // was kept or rebuilt.
        QVERIFY(raw.exec("INSERT INTO kvclouddevice VALUES ('A', 0, 5)"));
    }
    QVERIFY(handler.openDeviceLoggerDatabase(path, error));
    {
        QSqlQuery q(QSqlDatabase::database(KVLogHandler::connectionName(), false));
        for (const char* table : {"kvdevicelog", "kvclouddevice"}) {
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && q.next());
            // An old layout in either table loses the rows of both tables; only the current layout
            // keeps them.
            QCOMPARE(q.value(0).toInt(), rowsSurvive ? 1 : 0);
        }
        QVERIFY(q.exec("SELECT sql FROM sqlite_master WHERE name='kvdevicelog'") && q.next());
        QVERIFY(q.value(0).toString().contains("CloudIndex"));
        QVERIFY(q.exec("SELECT sql FROM sqlite_master WHERE name='kvdevice'") && q.next());
        QVERIFY(!q.value(0).toString().contains("LogInterval", Qt::CaseInsensitive));
        QVERIFY(q.exec("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%'")
                && q.next());
        // Every starting layout ends with the same eight named indexes as a fresh file.
        QCOMPARE(q.value(0).toInt(), 8);
    }
    handler.closeDeviceLoggerDatabase();
}

void TestKVLogHandler::layoutFailureGivesNoStartSignal()
{
    // An object of another kind under a table's name makes its CREATE fail.
    QVERIFY(QDir().mkpath(KVAppDataFolder::path() + QStringLiteral("/Orvane")));
    {
        RawDb raw;
        QVERIFY(raw.exec("CREATE TABLE other (a INTEGER)"));
        // kvdevicelog is created before kvclouddevice, and indexing the view named kvclouddevice
        // fails with the SQL error checked below.
        QVERIFY(raw.exec("CREATE VIEW kvclouddevice AS SELECT a FROM other"));
    }
    KVLogHandler handler;
    QSignalSpy started(&handler, &KVLogHandler::sigStartDeviceLogging);
    QString path;
    QString error;
    // Opening fails, yet the error holds the driver's text rather than a message of the handler's
    // own.
    QVERIFY(!handler.openDeviceLoggerDatabase(path, error));
    QVERIFY2(error.contains("views may not be indexed"), qPrintable(error)); // the SQL error text
    QCOMPARE(started.count(), 0);
    {
        // The transaction was rolled back: the table created before the failure is gone.
        QSqlQuery q(QSqlDatabase::database(KVLogHandler::connectionName(), false));
        QVERIFY(q.exec("SELECT COUNT(*) FROM sqlite_master WHERE name='kvdevicelog'") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    // The file is open although the layout failed, so closing it is announced.
    QSignalSpy stopped(&handler, &KVLogHandler::sigStopDeviceLogging);
    // The stop signal is emitted although no start signal was, because the file itself did open.
    handler.closeDeviceLoggerDatabase();
    QCOMPARE(stopped.count(), 1);

    // The layout step on a closed connection names the file.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), KVLogHandler::connectionName()).setDatabaseName("x.db");
    QVERIFY(!handler.populateLoggerDatabase(error));
    QCOMPARE(error, QStringLiteral("x.db not open!"));
    // Removed by hand so that cleanup finds no connection under the handler's name.
    QSqlDatabase::removeDatabase(KVLogHandler::connectionName());
}

void TestKVLogHandler::signalsOfOpenCloseAndDestroy()
{
    QStringList order;
    {
        KVLogHandler handler;
        connect(&handler, &KVLogHandler::sigStartDeviceLogging, [&] { order << "start"; });
        connect(&handler, &KVLogHandler::sigStopDeviceLogging, [&] { order << "stop"; });
        QString path;
        QString error;
        QVERIFY(handler.openDeviceLoggerDatabase(path, error));
        {
            RawDb raw;
            // A row written through the second connection before reopening shows that reopening
            // keeps the file's data.
            raw.record("A", 0, 3);
        }
        QVERIFY(handler.openDeviceLoggerDatabase(path, error)); // reopening closes first
        // Opening an open handler emits stop and then start.
        QCOMPARE(order, (QStringList{"start", "stop", "start"}));
        {
            QSqlQuery q(QSqlDatabase::database(KVLogHandler::connectionName(), false));
            QVERIFY(q.exec("SELECT COUNT(*) FROM kvdevicelog") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        handler.closeDeviceLoggerDatabase();
        handler.closeDeviceLoggerDatabase(); // closed: no signal
        QCOMPARE(order, (QStringList{"start", "stop", "start", "stop"}));
        // Left open on purpose: destroying the handler emits no stop, and cleanup still checks
        // that its connection was removed.
        QVERIFY(handler.openDeviceLoggerDatabase(path, error));
    }
    // Destroyed while open: no stop signal.
    QCOMPARE(order, (QStringList{"start", "stop", "start", "stop", "start"}));
}

void TestKVLogHandler::facadeWithoutHandlerText()
{
    KVHandler facade;
    QString path;
    QString error;
    // The facade opens the same logger, and the path it reports afterwards equals the one returned
    // here.
    QVERIFY(facade.startDeviceLogger(path, error));
    QCOMPARE(facade.getLogDatabasePath(), path);
    facade.stopDeviceLogger();
    // Without an open database the export cannot read a status.
    QCOMPARE(facade.saveDeviceLogUnattended("X", m_out.filePath("none.bin"), LogTypeFast),
             QStringLiteral("Saving Fast log X failed: Failed getting log status from database!"));
}

// Expected exports are ordered by index: from tail up to head, or from tail up to last and then
// from 0 up to head when tail is past head; indexes outside the range and missing indexes are
// skipped.
void TestKVLogHandler::exportRanges_data()
{
    QTest::addColumn<uint>("head");
    QTest::addColumn<uint>("tail");
    QTest::addColumn<uint>("last");
    QTest::addColumn<QList<uint>>("stored");
    QTest::addColumn<QList<uint>>("expected");
    QTest::newRow("not wrapped, tail 5 head 9") << 9u << 5u << 100u << QList<uint>{4, 5, 6, 7, 8, 9, 10}
                                                << QList<uint>{5, 6, 7, 8, 9};
    // With stored indexes 9, 5, 8 and 6 and index 7 absent, the export is 5, 6, 8, 9: it is
    // ordered by index, not by insertion, and the gap is simply skipped.
    QTest::newRow("not wrapped with a gap") << 9u << 5u << 100u << QList<uint>{9, 5, 8, 6}
                                            << QList<uint>{5, 6, 8, 9};
    // Tail 90 is past head 3, so 90, 91, 95 and 99 (up to last) come first, then 0, 1 and 3; 89
    // and 4 lie outside and are left out.
    QTest::newRow("wrapped with a gap") << 3u << 90u << 99u << QList<uint>{0, 1, 3, 89, 90, 91, 95, 99, 4}
                                        << QList<uint>{90, 91, 95, 99, 0, 1, 3};
    QTest::newRow("one record, head equals tail") << 7u << 7u << 99u << QList<uint>{7, 6} << QList<uint>{7};
}

void TestKVLogHandler::exportRanges()
{
    QFETCH(uint, head);
    QFETCH(uint, tail);
    QFETCH(uint, last);
    QFETCH(QList<uint>, stored);
    QFETCH(QList<uint>, expected);

    KVLogHandler handler;
    QString path;
    QString error;
    QVERIFY(handler.openDeviceLoggerDatabase(path, error));
    {
        RawDb raw;
        for (uint i : stored) {
            // Every index is stored for three rows, and only the DEV rows of log type 1 belong in
            // the Slow export.
            raw.record("DEV", 1, i);
            raw.record("OTHER", 1, i); // another device's rows stay out
            raw.record("DEV", 0, i);   // and so do another log's
        }
        // The status row's current index is the first stored one, so a record exists at that
        // position.
        raw.status("DEV", 1, stored.first(), head, tail, last);
    }
    const QString out = m_out.filePath("export.bin");
    QCOMPARE(handler.saveLogFileUnattended("DEV", out, LogTypeSlow),
             QStringLiteral("Saving Slow log DEV successfully saved!"));
    QCOMPARE(fileContent(out), expectedFile(expected));
    handler.closeDeviceLoggerDatabase();
}

void TestKVLogHandler::exportFailureTexts_data()
{
    // Situations: 0 with no rows, 1 with a status whose index holds no record, 2 with head equal
    // to tail and no record there, 3 with only a record at index 0, 4 with a folder at the target
    // path, 5 with the database closed.
    QTest::addColumn<int>("situation");
    QTest::addColumn<QString>("text");
    const QString prefix = QStringLiteral("Saving Main log DEV");
    QTest::newRow("no status row, nothing at 0") << 0 << prefix + " failed: Failed getting log status from database!";
    QTest::newRow("status without record at its position")
        << 1 << prefix + " failed: Failed getting log status from database!";
    QTest::newRow("head equals tail, nothing stored there") << 2 << prefix + " failed: No log data!";
    QTest::newRow("no status row, record at 0") << 3 << prefix + " failed: No log data!";
    QTest::newRow("file cannot be opened") << 4 << QString();
    QTest::newRow("database not open") << 5 << prefix + " failed: Failed getting log status from database!";
}

void TestKVLogHandler::exportFailureTexts()
{
    QFETCH(int, situation);
    QFETCH(QString, text);

    KVLogHandler handler;
    QString path;
    QString error;
    QVERIFY(handler.openDeviceLoggerDatabase(path, error));
    {
        RawDb raw;
        switch (situation) {
        case 1:
            // The status's current index is 4, but the only record is at 5, so reading the status
            // fails.
            raw.status("DEV", 2, 4, 9, 1, 0);
            raw.record("DEV", 2, 5);
            break;
        case 2:
            raw.record("DEV", 2, 4);
            // Head and tail are both 3 while the only record is at 4: the status reads, but the
            // range holds no data.
            raw.status("DEV", 2, 4, 3, 3, 0);
            break;
        case 3:
            // Without a status row the lookup uses index 0, finds this record, and the export then
            // finds no data in its range.
            raw.record("DEV", 2, 0);
            break;
        case 4:
            raw.record("DEV", 2, 1);
            raw.status("DEV", 2, 1, 4, 1, 0);
            break;
        default:
            break;
        }
    }
    if (situation == 5)
        handler.closeDeviceLoggerDatabase();

    QString out = m_out.filePath("fail.bin");
    if (situation == 4) {
        // A folder where the file should be.
        out = m_out.filePath("isafolder");
        QVERIFY(QDir().mkpath(out));
    } else {
        // m_out is shared between rows, so a file left by an earlier row would break the absence
        // check below.
        QFile::remove(out);
    }
    const QString result = handler.saveLogFileUnattended("DEV", out, LogTypeMain);
    if (situation == 4) {
        // Only the prefix is compared, since the reason comes from opening a folder as a file.
        QVERIFY2(result.startsWith("Saving Main log DEV failed: "), qPrintable(result));
        QVERIFY(QFileInfo(out).isDir());
    } else {
        QCOMPARE(result, text);
        QVERIFY(!QFile::exists(out)); // nothing written, nothing left behind
    }
    handler.closeDeviceLoggerDatabase();
}

void TestKVLogHandler::exportKeepsExistingFileOnFailure()
{
    KVLogHandler handler;
    QString path;
    QString error;
    QVERIFY(handler.openDeviceLoggerDatabase(path, error));
    const QString out = m_out.filePath("keep.bin");
    {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("previous export");
    }
    QVERIFY(handler.saveLogFileUnattended("NOBODY", out, LogTypeFast).endsWith("failed: Failed getting log status from database!"));
    QCOMPARE(fileContent(out), QByteArray("previous export"));
    // The pattern also matches any side file written next to the target, so a single name shows
    // that the failed export left nothing beside the old file.
    QCOMPARE(QDir(m_out.path()).entryList(QStringList() << "keep.bin*", QDir::Files), QStringList{"keep.bin"});
    handler.closeDeviceLoggerDatabase();
}

void TestKVLogHandler::exportCreatesFolderAndOverwrites()
{
    KVLogHandler handler;
    QString path;
    QString error;
    QVERIFY(handler.openDeviceLoggerDatabase(path, error));
    {
        RawDb raw;
        raw.record("DEV", 3, 10);
        raw.record("DEV", 3, 20);
        raw.status("DEV", 3, 20, 30, 10, 0);
    }
    // Neither parent folder exists yet; the export must create them.
    const QString out = m_out.filePath("new/sub/text.bin");
    QVERIFY(handler.saveLogFileUnattended("DEV", out, LogTypeText).endsWith(" successfully saved!"));
    QCOMPARE(fileContent(out), expectedFile({10, 20}));
    {
        RawDb raw;
        // Moving the tail to 20 leaves only record 20 in range, so the second export must replace
        // the earlier file, not append to it.
        raw.status("DEV", 3, 20, 30, 20, 0);
    }
    QVERIFY(handler.saveLogFileUnattended("DEV", out, LogTypeText).endsWith(" successfully saved!"));
    QCOMPARE(fileContent(out), expectedFile({20}));
    handler.closeDeviceLoggerDatabase();
}

void TestKVLogHandler::exportWithQuoteInUniqueId()
{
    KVLogHandler handler;
    QString path;
    QString error;
    QVERIFY(handler.openDeviceLoggerDatabase(path, error));
    // An id holding a single quote must still be exported as usual.
    const QString id = QStringLiteral("T113M1'P1C00000000");
    // Pasted into a quoted SQL condition this text would match every row, and device X has a
    // status and a record; the export must look up the text as an id and find none.
    const QString injected = QStringLiteral("X' OR '1'='1");
    {
        RawDb raw;
        raw.record(id, 0, 1);
        raw.record(id, 0, 2);
        raw.status(id, 0, 2, 2, 1, 10);
        raw.record("X", 0, 1);
        raw.status("X", 0, 1, 2, 1, 10);
    }
    const QString out = m_out.filePath("quote.bin");
    QCOMPARE(handler.saveLogFileUnattended(id, out, LogTypeFast),
             QStringLiteral("Saving Fast log %1 successfully saved!").arg(id));
    QCOMPARE(fileContent(out), expectedFile({1, 2}));
    // A text that would widen a pasted statement selects nothing.
    QVERIFY(handler.saveLogFileUnattended(injected, out, LogTypeFast).endsWith("Failed getting log status from database!"));
    handler.closeDeviceLoggerDatabase();
}

void TestKVLogHandler::readLogStatusKeepsValuesWithoutRow()
{
    KVLogHandler handler;
    uint index = 7, head = 8, tail = 9, last = 10;
    quint16 size = 3;
    // Reading the status of a closed database fails before any values change.
    QVERIFY(!handler.readLogStatus(0, "DEV", index, head, tail, last, size)); // not open
    QString path;
    QString error;
    QVERIFY(handler.openDeviceLoggerDatabase(path, error));
    {
        RawDb raw;
        raw.record("DEV", 0, 7);
    }
    // No status row: the caller's values stay, the record lookup uses the index passed in.
    QVERIFY(handler.readLogStatus(0, "DEV", index, head, tail, last, size));
    QCOMPARE((QList<uint>{index, head, tail, last}), (QList<uint>{7, 8, 9, 10}));
    QCOMPARE(int(size), recordBytes(7).size());
    {
        RawDb raw;
        // Values above 0x7FFFFFFF check that indexes are read back as full unsigned 32-bit
        // numbers.
        raw.status("DEV", 0, 0xFFFFFFF0u, 1, 2, 0xFFFFFFFFu);
    }
    // No record exists at index 0xFFFFFFF0, so the call fails with the size 0, though the status
    // values have already been copied out.
    QVERIFY(!handler.readLogStatus(0, "DEV", index, head, tail, last, size));
    QCOMPARE(index, 0xFFFFFFF0u);
    QCOMPARE(last, 0xFFFFFFFFu);
    QCOMPARE(int(size), 0);
    handler.closeDeviceLoggerDatabase();
}

void TestKVLogHandler::hexStr_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    const QByteArray three("\x0A\xFF\x10", 3);
    // Bytes are written as upper-case hex pairs separated by single spaces, with no trailing
    // space, and count 0 means the whole array.
    QTest::newRow("all") << three << 0 << "0A FF 10";
    QTest::newRow("count 1 gives two bytes") << three << 1 << "0A FF";
    QTest::newRow("count past the end") << three << 9 << "0A FF 10";
    // A negative count and an empty array both give an empty text.
    QTest::newRow("negative") << three << -1 << "";
    QTest::newRow("empty") << QByteArray() << 0 << "";
}

void TestKVLogHandler::hexStr()
{
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(KVLogHandler::hexStr(data, count), text);
}

// Runs the tests under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestKVLogHandler)
#include "tst_kvloghandler.moc"
