// KVDeviceLogger: storage of log records and status rows, run-time stamping and cloud-index
// numbering, on the logger's own connection in its own thread. Every value, the device's
// unique id included, is bound as a parameter.
#include "kvdevicelogger.h"

#include "kvhandler.h"
#include "kvlogging.h"
#include "kvlogstore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include <algorithm>

namespace {

const char kInsertStatus[] =
    "INSERT OR REPLACE INTO kvdevice (UniqueId, LogType, LogIndex, LogHeadIndex, LogTailIndex, LogLastIndex) "
    "VALUES (:UniqueId, :LogType, :LogIndex, :LogHeadIndex, :LogTailIndex, :LogLastIndex)";

bool isRing(LogTypes type)
{
    return type == LogTypeFast || type == LogTypeSlow;
}

bool execStatus(QSqlQuery& query, LogTypes type, const QString& uniqueId, uint logIndex, uint headIndex,
                uint tailIndex, uint lastIndex)
{
    if (!query.prepare(QString::fromLatin1(kInsertStatus)))
        return false;
    query.bindValue(QStringLiteral(":UniqueId"), uniqueId);
    query.bindValue(QStringLiteral(":LogType"), int(type));
    query.bindValue(QStringLiteral(":LogIndex"), qint64(logIndex));
    query.bindValue(QStringLiteral(":LogHeadIndex"), qint64(headIndex));
    query.bindValue(QStringLiteral(":LogTailIndex"), qint64(tailIndex));
    query.bindValue(QStringLiteral(":LogLastIndex"), qint64(lastIndex));
    return query.exec();
}

// The highest cloud index a record of this log has or had: the highest one stored, or the one
// below the upload position. -1 when there is none.
qint64 highestCloudIndex(QSqlQuery& query, LogTypes type, const QString& uniqueId)
{
    qint64 highest = -1;
    query.prepare(QStringLiteral("SELECT MAX(CloudIndex) FROM kvdevicelog WHERE (UniqueId=? AND LogType=?);"));
    query.addBindValue(uniqueId);
    query.addBindValue(int(type));
    if (query.exec() && query.next() && !query.value(0).isNull())
        highest = query.value(0).toLongLong();
    query.prepare(QStringLiteral("SELECT CloudIndex FROM kvclouddevice WHERE (UniqueId=? AND LogType=?);"));
    query.addBindValue(uniqueId);
    query.addBindValue(int(type));
    if (query.exec() && query.next())
        highest = std::max(highest, query.value(0).toLongLong() - 1);
    return highest;
}

// Gives the stored records of run times before runtime that have no cloud index yet their
// index. The records of one run time take the indexes up to runtime x 100 + 99, the highest
// sequence the highest index, as the cloud expects. Indexes only ever grow: a run time with
// more than 100 records starts at runtime x 100 and goes on upwards, and records that would get
// an index at or below one already given (or below the upload position) follow right after it.
// So no record is left below the upload position and no two share an index. Computed in 64
// bits, so a run time past 2^32 / 100 seconds does not wrap. Runs no transaction of its own.
// False when an update fails; a failing look-up numbers nothing.
bool numberCloudIndexes(QSqlQuery& query, LogTypes type, const QString& uniqueId, uint runtime, QString& error)
{
    query.prepare(QStringLiteral("SELECT LogIndex, Runtime FROM kvdevicelog WHERE (UniqueId=? AND LogType=? AND "
                                 "Runtime<? AND CloudIndex=-1) ORDER BY Runtime, RuntimeSeq;"));
    query.addBindValue(uniqueId);
    query.addBindValue(int(type));
    query.addBindValue(qint64(runtime));
    if (!query.exec())
        return true;

    // (LogIndex, Runtime) in run-time and sequence order.
    QVector<QPair<qint64, qint64>> rows;
    while (query.next())
        rows.append(qMakePair(query.value(0).toLongLong(), qint64(query.value(1).toUInt())));
    if (rows.isEmpty())
        return true;

    qint64 highest = highestCloudIndex(query, type, uniqueId);
    QVector<QPair<qint64, qint64>> pairs; // (LogIndex, CloudIndex)
    pairs.reserve(rows.size());
    for (int first = 0; first < rows.size();) {
        const qint64 rowRuntime = rows.at(first).second;
        int end = first;
        while (end < rows.size() && rows.at(end).second == rowRuntime)
            ++end;
        const qint64 count = end - first;
        qint64 next = rowRuntime * 100 + std::max<qint64>(0, 100 - count);
        next = std::max(next, highest + 1);
        for (int i = first; i < end; ++i)
            pairs.append(qMakePair(rows.at(i).first, next++));
        highest = next - 1;
        first = end;
    }
    for (const auto& pair : qAsConst(pairs)) {
        query.prepare(QStringLiteral("UPDATE kvdevicelog SET CloudIndex=? WHERE (UniqueId=? AND LogType=? AND "
                                     "LogIndex=?);"));
        query.addBindValue(pair.second);
        query.addBindValue(uniqueId);
        query.addBindValue(int(type));
        query.addBindValue(pair.first);
        if (!query.exec()) {
            error = query.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

void KVDeviceLogger::logFailure(const char* operation, const QString& error) const
{
    qCDebug(lcKvDeviceLog) << operation << m_connectionName << error;
}

bool KVDeviceLogger::readLogStatus(LogTypes type, QString uniqueId, uint& logIndex, uint& headIndex,
                                   uint& tailIndex, uint& lastIndex, ushort& recordSize)
{
    if (!databaseReady())
        return false;
    bool rowFound = false;
    QString error;
    quint16 size = 0;
    const bool stored = KVLogStore::readStatus(database, int(type), uniqueId, logIndex, headIndex, tailIndex,
                                               lastIndex, size, rowFound, error);
    recordSize = size;
    // Only a stored status with its record counts.
    if (stored && rowFound)
        return true;
    logFailure("readLogStatus", error);
    return false;
}

bool KVDeviceLogger::saveLogStatus(LogTypes type, QString uniqueId, uint logIndex, uint headIndex, uint tailIndex,
                                   uint lastIndex)
{
    if (!databaseReady())
        return false;
    QSqlQuery query(database);
    if (execStatus(query, type, uniqueId, logIndex, headIndex, tailIndex, lastIndex))
        return true;
    logFailure("saveLogStatus", query.lastError().text());
    return false;
}

bool KVDeviceLogger::readLogRecord(LogTypes type, QString uniqueId, uint logIndex, QByteArray& recordData)
{
    recordData.clear();
    if (!databaseReady())
        return false;
    QString error;
    if (KVLogStore::readRecord(database, int(type), uniqueId, logIndex, recordData, error))
        return true;
    if (!error.isEmpty())
        logFailure("readLogRecord", error);
    else
        qCDebug(lcKvDeviceLog) << "readLogRecord - NO RECORD" << uniqueId << int(type) << logIndex;
    return false;
}

void KVDeviceLogger::clearLogStatus(LogTypes type, QString uniqueId, uint headIndex, uint tailIndex,
                                    uint lastIndex)
{
    if (!databaseReady() || !database.transaction())
        return;
    QSqlQuery query(database);
    bool ok = query.prepare(QStringLiteral("DELETE FROM kvdevicelog WHERE (UniqueId=? AND LogType=?);"));
    query.addBindValue(uniqueId);
    query.addBindValue(int(type));
    ok = ok && query.exec();
    if (ok) {
        ok = query.prepare(QStringLiteral("INSERT OR REPLACE INTO kvclouddevice (UniqueId, LogType, CloudIndex) "
                                          "VALUES (:UniqueId, :LogType, :CloudIndex)"));
        query.bindValue(QStringLiteral(":UniqueId"), uniqueId);
        query.bindValue(QStringLiteral(":LogType"), int(type));
        query.bindValue(QStringLiteral(":CloudIndex"), qint64(0));
        ok = ok && query.exec();
    }
    ok = ok && execStatus(query, type, uniqueId, 0, headIndex, tailIndex, lastIndex);
    if (ok && database.commit())
        return;
    const QString error = query.lastError().text();
    logFailure("clearLogStatus", error + QLatin1Char(' ') + error);
    database.rollback();
}

bool KVDeviceLogger::createRuntimeData(LogTypes type, QString uniqueId, uint logIndex, uint& runtime,
                                       uint& runtimeSeq, qint64& cloudIndex, QByteArray recordData)
{
    if (!isRing(type)) {
        runtime = 0;
        runtimeSeq = 0;
        cloudIndex = qint64(logIndex);
        return true;
    }
    runtime = KVHandler::GetInt32(recordData, 2);
    runtimeSeq = 0;
    cloudIndex = -1;
    if (!databaseReady())
        return true;
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT RuntimeSeq FROM kvdevicelog WHERE (UniqueId=? AND LogType=? AND "
                                 "Runtime=?) ORDER BY RuntimeSeq DESC LIMIT 1;"));
    query.addBindValue(uniqueId);
    query.addBindValue(int(type));
    query.addBindValue(qint64(runtime));
    if (query.exec() && query.next())
        runtimeSeq = query.value(0).toUInt() + 1;
    return true;
}

bool KVDeviceLogger::updateCloudIndex(LogTypes type, QString uniqueId, uint runtime)
{
    if (!isRing(type))
        return true;
    if (!databaseReady())
        return false;
    if (!database.transaction()) {
        logFailure("updateCloudIndex", QStringLiteral("Failed to start transaction"));
        return false;
    }
    QSqlQuery query(database);
    QString error;
    if (!numberCloudIndexes(query, type, uniqueId, runtime, error)) {
        logFailure("updateCloudIndex", error + QLatin1Char(' ') + error);
        database.rollback();
        return false;
    }
    return database.commit();
}

// The cloud numbering of earlier run times, the record and its status row go in one transaction:
// after a failure or a crash either all of them are stored or none.
bool KVDeviceLogger::saveLogRecord(LogTypes type, QString uniqueId, uint logIndex, uint endIndex, uint tailIndex,
                                   uint lastIndex, QByteArray recordData)
{
    if (!databaseReady())
        return false;
    uint runtime = 0;
    uint runtimeSeq = 0;
    qint64 cloudIndex = -1;
    createRuntimeData(type, uniqueId, logIndex, runtime, runtimeSeq, cloudIndex, recordData);

    if (!database.transaction())
        return false;
    QSqlQuery query(database);
    QString error;
    bool ok = !isRing(type) || numberCloudIndexes(query, type, uniqueId, runtime, error);
    if (ok) {
        ok = query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO kvdevicelog (UniqueId, LogType, LogIndex, Runtime, RuntimeSeq, CloudIndex, "
            "LogData) VALUES (:UniqueId, :LogType, :LogIndex, :Runtime, :RuntimeSeq, :CloudIndex, :LogData)"));
        query.bindValue(QStringLiteral(":UniqueId"), uniqueId);
        query.bindValue(QStringLiteral(":LogType"), int(type));
        query.bindValue(QStringLiteral(":LogIndex"), qint64(logIndex));
        query.bindValue(QStringLiteral(":Runtime"), qint64(runtime));
        query.bindValue(QStringLiteral(":RuntimeSeq"), qint64(runtimeSeq));
        query.bindValue(QStringLiteral(":CloudIndex"), cloudIndex);
        query.bindValue(QStringLiteral(":LogData"), recordData);
        ok = ok && query.exec();
        if (!ok)
            error = query.lastError().text();
    }
    if (ok) {
        ok = execStatus(query, type, uniqueId, logIndex, endIndex, tailIndex, lastIndex);
        if (!ok)
            error = query.lastError().text();
    }
    if (ok) {
        if (database.commit())
            return true;
        error = database.lastError().text();
    }
    logFailure("saveLogRecord", error + QLatin1Char(' ') + error);
    database.rollback();
    return false;
}
