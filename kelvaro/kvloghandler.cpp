#include "kvloghandler.h"

#include "kvappdatafolder.h"
#include "kvhandler.h"
#include "kvlogging.h"
#include "kvlogstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Qt's SQLite driver name; openDeviceLoggerDatabase checks that it is available before registering
// the connection.
const char kDriver[] = "QSQLITE";
const char kConnection[] = "Kelvaro";
const char kDatabaseFile[] = "devicelog.db";
const char kMakerFolder[] = "Orvane";

// Executed in this order inside one transaction by populateLoggerDatabase. The IF NOT EXISTS forms
// make a repeat on a current file change nothing, and ON CONFLICT REPLACE lets a row with an
// existing key replace the old one.
const char* const kLayout[] = {
    "CREATE TABLE IF NOT EXISTS `kvdevicelog` (UniqueId TEXT NOT NULL, LogType  INTEGER, LogIndex INTEGER, "
    "Runtime INTEGER, RuntimeSeq INTEGER, CloudIndex INTEGER, LogData  BLOB,PRIMARY KEY (UniqueId, LogType, "
    "LogIndex) ON CONFLICT REPLACE);",
    "CREATE INDEX IF NOT EXISTS kvdevicelog_rti_asc ON kvdevicelog (Runtime);",
    "CREATE INDEX IF NOT EXISTS kvdevicelog_rtsi_asc ON kvdevicelog (RuntimeSeq);",
    "CREATE INDEX IF NOT EXISTS kvdevicelog_ci_asc ON kvdevicelog (CloudIndex);",
    "CREATE TABLE IF NOT EXISTS `kvclouddevice` (UniqueId TEXT NOT NULL, LogType  INTEGER, CloudIndex INTEGER, "
    "PRIMARY KEY (UniqueId, LogType) ON CONFLICT REPLACE);",
    "CREATE INDEX IF NOT EXISTS kvclouddevice_ci_asc ON kvclouddevice (CloudIndex);",
    "CREATE TABLE IF NOT EXISTS `kvdevice`(UniqueId     TEXT NOT NULL, LogType      INTEGER, LogIndex     INTEGER, "
    "LogHeadIndex INTEGER, LogTailIndex INTEGER, LogLastIndex INTEGER, PRIMARY KEY (UniqueId, LogType) ON "
    "CONFLICT REPLACE);",
    "CREATE INDEX IF NOT EXISTS kvdevice_li_asc ON kvdevice (LogIndex);",
    "CREATE INDEX IF NOT EXISTS kvdevice_lhi_asc ON kvdevice (LogHeadIndex);",
    "CREATE INDEX IF NOT EXISTS kvdevice_lti_asc ON kvdevice (LogTailIndex);",
    "CREATE INDEX IF NOT EXISTS kvdevice_lli_asc ON kvdevice (LogLastIndex);",
};

// The stored definition of a table; empty when the table is missing or the query fails.
QString tableDefinition(QSqlDatabase& db, const char* table)
{
    // Reads SQLite's own catalogue, so the text is the CREATE statement as stored, which the
    // migration checks search for column names.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?;"));
    query.addBindValue(QString::fromLatin1(table));
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

// Removes all three tables. The result of each DROP is ignored, so a table that does not exist yet
// is passed over and the others are still dropped.
void dropTables(QSqlDatabase& db)
{
    for (const char* statement :
         {"DROP TABLE 'kvdevicelog';", "DROP TABLE 'kvclouddevice';", "DROP TABLE 'kvdevice';"}) {
        QSqlQuery query(db);
        query.exec(QString::fromLatin1(statement));
    }
}

// The handler's connection, opened when registered but closed; invalid when it cannot be had.
QSqlDatabase openConnection()
{
    // With true, database() tries to reopen a registered connection that was closed; a name that
    // is not registered gives an invalid handle without trying.
    if (!QSqlDatabase::contains(KVLogHandler::connectionName()))
        return QSqlDatabase();
    QSqlDatabase db = QSqlDatabase::database(KVLogHandler::connectionName(), true);
    if (!db.isValid() || !db.isOpen())
        return QSqlDatabase();
    return db;
}

const char kSelectRecords[] =
    "SELECT UniqueId, LogType, LogIndex, LogData FROM kvdevicelog WHERE (UniqueId=? AND LogType=? "
    "AND LogIndex>=? AND LogIndex<=?) ORDER BY LogIndex ASC";
} // namespace

KVLogHandler::KVLogHandler(QObject* parent)
    : QObject(parent)
{
}

KVLogHandler::~KVLogHandler()
{
    if (!QSqlDatabase::contains(connectionName()))
        return;
    {
        // The handle lives in its own block so it is gone before removeDatabase, which expects no
        // handle of the connection to remain.
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        if (db.isValid() && db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
}

QString KVLogHandler::connectionName()
{
    return QString::fromLatin1(kConnection);
}

QStringList KVLogHandler::layoutStatements()
{
    QStringList statements;
    for (const char* statement : kLayout)
        statements << QString::fromLatin1(statement);
    return statements;
}

bool KVLogHandler::openDeviceLoggerDatabase(QString& path, QString& errorText)
{
    // Closing first sends the stop signal when a database was open and frees the connection name
    // for addDatabase below.
    closeDeviceLoggerDatabase();

    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(kDriver))) {
        errorText = tr("The sqlite driver is unavailable.");
        return false;
    }

    // A failure to make the folder shows up as a failure to open the file.
    const QString folder = KVAppDataFolder::path() + QLatin1Char('/') + QString::fromLatin1(kMakerFolder);
    QDir().mkpath(folder);
    path = QDir(folder).absoluteFilePath(QString::fromLatin1(kDatabaseFile));

    {
        // Registering under the fixed name makes every later lookup by connectionName(), here and
        // in openConnection, reach this file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(kDriver), connectionName());
        db.setDatabaseName(path);
        const bool opened = db.open();
        // Taken on success too; populateLoggerDatabase clears it when it runs.
        errorText = db.lastError().text();
        if (!opened) {
            qCWarning(lcKvDeviceLog) << "device log database" << path << "does not open:" << errorText;
            return false;
        }
        for (const char* pragma : { "PRAGMA foreign_keys=ON", "PRAGMA synchronous=FULL", "PRAGMA journal_mode=WAL" }) {
            QSqlQuery query(db);
            query.exec(QString::fromLatin1(pragma));
        }
    }

    // Runs after the local handle above is gone; populateLoggerDatabase fetches the connection
    // again by its name.
    if (!populateLoggerDatabase(errorText)) {
        qCWarning(lcKvDeviceLog) << "device log database" << path << "layout failed:" << errorText;
        return false;
    }
    qCDebug(lcKvDeviceLog) << "device log database open:" << path;
    // Emitted only after the layout exists, so the workers that react to it find the tables.
    emit sigStartDeviceLogging();
    return true;
}

bool KVLogHandler::populateLoggerDatabase(QString& errorText)
{
    errorText.clear();
    // false: a connection that is not open is reported as a failure, not reopened.
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    if (!db.isValid() || !db.isOpen()) {
        errorText = db.databaseName() + QStringLiteral(" not open!");
        return false;
    }

    // Layouts of older releases are replaced, their content is not carried over.
    if (tableDefinition(db, "kvdevice").contains(QLatin1String("LogInterval"), Qt::CaseInsensitive))
        dropTables(db);
    // An empty definition means there is no kvdevicelog table yet, which does not count as an old
    // layout. A fresh file therefore skips both drops, and the transaction just creates
    // everything.
    const QString logTable = tableDefinition(db, "kvdevicelog");
    if (!logTable.isEmpty() && !logTable.contains(QLatin1String("CloudIndex"), Qt::CaseInsensitive))
        dropTables(db);

    QSqlQuery query(db);
    // All CREATE statements run in one transaction, so a failure at any of them leaves none of
    // them applied. The drops above run outside it.
    if (!db.transaction()) {
        errorText = db.lastError().text();
        return false;
    }
    for (const char* statement : kLayout) {
        if (!query.exec(QString::fromLatin1(statement))) {
            errorText = query.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        errorText = QStringLiteral("error committing on ") + db.databaseName();
        db.rollback();
        return false;
    }
    return true;
}

void KVLogHandler::closeDeviceLoggerDatabase()
{
    // Nothing registered means there is nothing to close and no signal is sent.
    if (!QSqlDatabase::contains(connectionName()))
        return;
    bool wasOpen = false;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        // Only an open database gets the stop signal; a connection that is registered but closed
        // is just removed.
        wasOpen = db.isValid() && db.isOpen();
    }
    if (wasOpen) {
        // The workers close their own connections before this one goes.
        emit sigStopDeviceLogging();
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
}

bool KVLogHandler::readLogStatus(quint8 logType, QString uniqueId, uint& logIndex, uint& headIndex,
                                 uint& tailIndex, uint& logLastIndex, quint16& recordSize)
{
    // The row flag is dropped, so callers of the public form get only the success result.
    bool rowFound = false;
    return readStatus(logType, uniqueId, logIndex, headIndex, tailIndex, logLastIndex, recordSize, rowFound);
}

bool KVLogHandler::readStatus(quint8 logType, const QString& uniqueId, uint& logIndex, uint& headIndex,
                              uint& tailIndex, uint& logLastIndex, quint16& recordSize, bool& rowFound)
{
    rowFound = false;
    // An unregistered or unopenable connection fails here with rowFound still false.
    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return false;
    QString error;
    if (KVLogStore::readStatus(db, logType, uniqueId, logIndex, headIndex, tailIndex, logLastIndex, recordSize,
                               rowFound, error))
        return true;
    qCDebug(lcKvDeviceLog) << "readLogStatus" << connectionName() << error;
    return false;
}

QString KVLogHandler::saveLogFileUnattended(QString uniqueId, QString fileName, LogTypes logType)
{
    qCDebug(lcKvDeviceLog) << "SaveLogFileUnattended" << int(logType) << uniqueId;
    QString result = tr("Saving %1 %2").arg(KVHandler::GetLogTypeName(logType), uniqueId);
    // Every failure text is the "Saving" prefix followed by the reason.
    const auto failed = [&result](const QString& why) { return result + tr(" failed: %1").arg(why); };

    const QFileInfo info(fileName);
    // Missing folders of the target path are created; a failure here shows up as the open below
    // failing.
    QDir().mkpath(info.absolutePath());

    // Written beside the target and renamed over it only when complete, so a failed export
    // leaves an existing file as it was.
    QSaveFile file(info.absoluteFilePath());
    // Opened before the status is read. Each early return below leaves the QSaveFile uncommitted,
    // so its temporary file is discarded and the target is untouched.
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());

    uint logIndex = 0;
    uint head = 0;
    uint tail = 0;
    uint last = 0;
    quint16 recordSize = 0;
    bool rowFound = false;
    if (!readStatus(quint8(logType), uniqueId, logIndex, head, tail, last, recordSize, rowFound))
        return failed(tr("Failed getting log status from database!"));

    QSqlDatabase db = openConnection();
    if (!db.isValid())
        return failed(tr("Database not open!"));

    // Index ranges, oldest first; both bounds belong to a range. A stored log whose head equals
    // its tail holds at most the one record at the tail.
    QList<QPair<uint, uint>> ranges;
    // Tail 3 and head 7, for example, give the single range [3, 7].
    if (head > tail) {
        ranges << qMakePair(tail, head);
    } else if (head < tail) {
        ranges << qMakePair(tail, last) << qMakePair(0u, head);
    } else if (rowFound) {
        ranges << qMakePair(tail, tail);
    } else {
        return failed(tr("No log data!"));
    }

    int written = 0;
    QSqlQuery query(db);
    // Forward-only, since each result set is read once and in order.
    query.setForwardOnly(true);
    for (const auto& range : qAsConst(ranges)) {
        // Prepared again for each range so that each range gets a fresh set of bind values.
        query.prepare(QString::fromLatin1(kSelectRecords));
        query.addBindValue(uniqueId);
        query.addBindValue(int(logType));
        query.addBindValue(qint64(range.first));
        query.addBindValue(qint64(range.second));
        if (!query.exec()) {
            const QString statement = QString::fromLatin1(kSelectRecords)
                + QStringLiteral(" [%1, %2, %3, %4]").arg(uniqueId).arg(int(logType)).arg(range.first).arg(range.second);
            return failed(tr("Failed query:\r\n%1\r\nError:%2").arg(statement, query.lastError().text()));
        }
        // Only LogData (column 3) is written, record after record with nothing between them.
        while (query.next()) {
            const QByteArray data = query.value(3).toByteArray();
            if (file.write(data) != data.size())
                return failed(tr("Unable to write to log file!"));
            ++written;
        }
    }
    // A one-record range that matched no row counts as an empty log. When head and tail differ,
    // ranges that match nothing still commit an empty file.
    if (head == tail && written == 0)
        return failed(tr("No log data!"));
    // commit() puts the temporary file in place of the target; success is reported only after it.
    if (!file.commit())
        return failed(tr("Unable to write to log file!"));
    return result + tr(" successfully saved!");
}

QString KVLogHandler::hexStr(QByteArray data, int count)
{
    // A negative count or empty data gives an empty string.
    if (count < 0 || data.isEmpty())
        return QString();
    // Count 0 takes every byte, and any other count takes count+1 bytes, capped by the size. For
    // the bytes 0A FF 01, count 1 gives "0A FF" and count 0 gives "0A FF 01".
    const int n = count == 0 ? data.size() : qMin(data.size(), count + 1);
    QString text;
    text.reserve(n * 3);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        // The byte is taken as unsigned so values above 0x7F print as two digits; a zero pads
        // single digits.
        text += QStringLiteral("%1").arg(quint8(data.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}
