/*
 * Implements the device-log store's reads and writes on a connection the caller supplies, with
 * every public function holding a KVLogStoreAccess while it uses that connection. saveRecord does
 * its work in this order: it calls the process-wide write hook, then stamps the record through
 * runtimeStamp, then opens a transaction in which numberCloudIndexes, the record insert and
 * execStatus run together, and finally commits, or rolls back on any failure. The write hook is
 * the only shared state: setWriteHook replaces it under its mutex, and each save copies it out
 * under that same mutex.
 */
#include "kvlogstore.h"

#include "kvhandler.h"
#include "kvlogstoreaccess.h"

#include <QList>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Holds the test hook and the mutex that guards every read and write of it; one instance is shared
// by all threads that store records.
struct WriteHook
{
    QMutex mutex;
    std::function<void(QSqlDatabase&)> hook;
};

// The function-local static is initialised once, and C++ makes that initialisation thread-safe, so
// the first callers from several threads all get the same object.
WriteHook& writeHook()
{
    // Never destroyed: record writers may still run while the process ends.
    static WriteHook* const state = new WriteHook;
    return *state;
}

// Leaves the query positioned before the single matching row; callers call next() and read LogData
// as column 3. The index is bound as qint64 so that values above INT_MAX stay positive.
bool selectRecord(QSqlQuery& query, int logType, const QString& uniqueId, uint logIndex)
{
    query.prepare(QStringLiteral("SELECT UniqueId, LogType, LogIndex, LogData FROM kvdevicelog "
                                 "WHERE (UniqueId=? AND LogType=? AND LogIndex=?);"));
    query.addBindValue(uniqueId);
    query.addBindValue(logType);
    query.addBindValue(qint64(logIndex));
    return query.exec();
}

// The highest cloud index a record of this log has or had: the highest one stored, or the one
// below the upload position. -1 when there is none.
qint64 highestCloudIndex(QSqlQuery& query, int logType, const QString& uniqueId)
{
    qint64 highest = -1;
    query.prepare(QStringLiteral("SELECT MAX(CloudIndex) FROM kvdevicelog WHERE (UniqueId=? AND LogType=?);"));
    query.addBindValue(uniqueId);
    query.addBindValue(logType);
    if (query.exec() && query.next() && !query.value(0).isNull())
        highest = query.value(0).toLongLong();
    query.prepare(QStringLiteral("SELECT CloudIndex FROM kvclouddevice WHERE (UniqueId=? AND LogType=?);"));
    query.addBindValue(uniqueId);
    query.addBindValue(logType);
    if (query.exec() && query.next())
        highest = std::max(highest, query.value(0).toLongLong() - 1);
    return highest;
}

bool isRing(int logType)
{
    return logType == 0 || logType == 1; // fast, slow
}

bool execStatus(QSqlQuery& query, int logType, const QString& uniqueId, uint logIndex, uint headIndex,
                uint tailIndex, uint lastIndex)
{
    // INSERT OR REPLACE overwrites a row that conflicts on a unique key, so repeated saves of one
    // log's status do not fail. A failed prepare also returns false, and callers then read the
    // query's lastError.
    if (!query.prepare(QStringLiteral("INSERT OR REPLACE INTO kvdevice (UniqueId, LogType, LogIndex, LogHeadIndex, "
                                      "LogTailIndex, LogLastIndex) VALUES (:UniqueId, :LogType, :LogIndex, "
                                      ":LogHeadIndex, :LogTailIndex, :LogLastIndex)")))
        return false;
    query.bindValue(QStringLiteral(":UniqueId"), uniqueId);
    query.bindValue(QStringLiteral(":LogType"), logType);
    query.bindValue(QStringLiteral(":LogIndex"), qint64(logIndex));
    query.bindValue(QStringLiteral(":LogHeadIndex"), qint64(headIndex));
    query.bindValue(QStringLiteral(":LogTailIndex"), qint64(tailIndex));
    query.bindValue(QStringLiteral(":LogLastIndex"), qint64(lastIndex));
    return query.exec();
}

} // namespace

namespace KVLogStore {

bool readStatus(QSqlDatabase& db, int logType, const QString& uniqueId, uint& logIndex, uint& headIndex,
                uint& tailIndex, uint& lastIndex, quint16& recordSize, bool& rowFound, QString& error)
{
    rowFound = false;
    error.clear();
    KVLogStoreAccess access;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT UniqueId, LogType, LogIndex, LogHeadIndex, LogTailIndex, LogLastIndex "
                                 "FROM kvdevice WHERE (UniqueId=? AND LogType=?);"));
    query.addBindValue(uniqueId);
    query.addBindValue(logType);
    if (!query.exec()) {
        error = query.lastError().text();
        return false;
    }
    if (query.next()) {
        rowFound = true;
        logIndex = query.value(2).toUInt();
        headIndex = query.value(3).toUInt();
        tailIndex = query.value(4).toUInt();
        lastIndex = query.value(5).toUInt();
    }
    // Reset before the look-up, so a missing record leaves the size at 0.
    recordSize = 0;
    // When no status row exists, logIndex is still the caller's value, so the record is looked up
    // at that index.
    if (!selectRecord(query, logType, uniqueId, logIndex)) {
        error = query.lastError().text();
        return false;
    }
    // No record at the position: returns false with error empty, while rowFound may still be true.
    if (!query.next())
        return false;
    recordSize = quint16(query.value(3).toByteArray().size());
    return true;
}

bool readRecord(QSqlDatabase& db, int logType, const QString& uniqueId, uint logIndex, QByteArray& recordData,
                QString& error)
{
    recordData.clear();
    error.clear();
    KVLogStoreAccess access;
    QSqlQuery query(db);
    if (!selectRecord(query, logType, uniqueId, logIndex)) {
        error = query.lastError().text();
        return false;
    }
    if (!query.next())
        return false;
    recordData = query.value(3).toByteArray();
    return true;
}

bool saveStatus(QSqlDatabase& db, int logType, const QString& uniqueId, uint logIndex, uint headIndex,
                uint tailIndex, uint lastIndex, QString& error)
{
    KVLogStoreAccess access;
    QSqlQuery query(db);
    if (execStatus(query, logType, uniqueId, logIndex, headIndex, tailIndex, lastIndex))
        return true;
    error = query.lastError().text();
    return false;
}

void runtimeStamp(QSqlDatabase& db, int logType, const QString& uniqueId, uint logIndex, const QByteArray& recordData,
                  uint& runtime, uint& runtimeSeq, qint64& cloudIndex)
{
    if (!isRing(logType)) {
        runtime = 0;
        runtimeSeq = 0;
        cloudIndex = qint64(logIndex);
        return;
    }
    runtime = KVHandler::GetInt32(recordData, 2);
    runtimeSeq = 0;
    cloudIndex = -1;
    KVLogStoreAccess access;
    // With the connection closed, the sequence stays 0, as if this were the first record of its
    // run time.
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT RuntimeSeq FROM kvdevicelog WHERE (UniqueId=? AND LogType=? AND "
                                 "Runtime=?) ORDER BY RuntimeSeq DESC LIMIT 1;"));
    query.addBindValue(uniqueId);
    query.addBindValue(logType);
    query.addBindValue(qint64(runtime));
    if (query.exec() && query.next())
        runtimeSeq = query.value(0).toUInt() + 1;
}

bool numberCloudIndexes(QSqlDatabase& db, int logType, const QString& uniqueId, uint runtime, QString& error)
{
    KVLogStoreAccess access;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT LogIndex, Runtime FROM kvdevicelog WHERE (UniqueId=? AND LogType=? AND "
                                 "Runtime<? AND CloudIndex=-1) ORDER BY Runtime, RuntimeSeq;"));
    query.addBindValue(uniqueId);
    query.addBindValue(logType);
    query.addBindValue(qint64(runtime));
    // A failing select returns true with nothing numbered, so saveRecord goes on to store the
    // record.
    if (!query.exec())
        return true;

    // (LogIndex, Runtime) in run-time and sequence order.
    QVector<QPair<qint64, qint64>> rows;
    while (query.next())
        rows.append(qMakePair(query.value(0).toLongLong(), qint64(query.value(1).toUInt())));
    if (rows.isEmpty())
        return true;

    qint64 highest = highestCloudIndex(query, logType, uniqueId);
    QVector<QPair<qint64, qint64>> pairs; // (LogIndex, CloudIndex)
    pairs.reserve(rows.size());
    // The rows are sorted by Runtime, so each run time forms one contiguous group from first up to
    // end.
    for (int first = 0; first < rows.size();) {
        const qint64 rowRuntime = rows.at(first).second;
        int end = first;
        while (end < rows.size() && rows.at(end).second == rowRuntime)
            ++end;
        const qint64 count = end - first;
        // For run time 5 with 3 rows and highest 480: 500 + 97 = 597, and max(597, 481) = 597,
        // giving 597 to 599. With 120 rows the start is 500, giving 500 to 619. With highest at
        // 610 and 3 rows, the group gets 611 to 613.
        qint64 next = rowRuntime * 100 + std::max<qint64>(0, 100 - count);
        next = std::max(next, highest + 1);
        for (int i = first; i < end; ++i)
            pairs.append(qMakePair(rows.at(i).first, next++));
        // Carried into the next group, so the indexes keep rising across run times.
        highest = next - 1;
        first = end;
    }
    // Stops at the first failing update; undoing the updates already made is left to the caller's
    // rollback.
    for (const auto& pair : qAsConst(pairs)) {
        query.prepare(QStringLiteral("UPDATE kvdevicelog SET CloudIndex=? WHERE (UniqueId=? AND LogType=? AND "
                                     "LogIndex=?);"));
        query.addBindValue(pair.second);
        query.addBindValue(uniqueId);
        query.addBindValue(logType);
        query.addBindValue(pair.first);
        if (!query.exec()) {
            error = query.lastError().text();
            return false;
        }
    }
    return true;
}

bool saveRecord(QSqlDatabase& db, int logType, const QString& uniqueId, uint logIndex, uint endIndex,
                uint tailIndex, uint lastIndex, const QByteArray& recordData, QString& error, QString* reason)
{
    error.clear();
    // The hook is copied under the lock and called after it is released, so a hook that calls
    // setWriteHook does not deadlock on the non-recursive mutex.
    std::function<void(QSqlDatabase&)> hook;
    {
        QMutexLocker locker(&writeHook().mutex);
        hook = writeHook().hook;
    }
    if (hook)
        hook(db);
    KVLogStoreAccess access;
    QSqlError failure;
    uint runtime = 0;
    uint runtimeSeq = 0;
    qint64 cloudIndex = -1;
    // The stamp is read before the transaction opens, from the sequences stored at that moment.
    runtimeStamp(db, logType, uniqueId, logIndex, recordData, runtime, runtimeSeq, cloudIndex);

    // Returns with error empty (it was cleared above) and reason untouched.
    if (!db.transaction())
        return false;
    // Non-ring logs skip the numbering. Ring logs renumber inside the transaction, so a later
    // failure also undoes the numbering.
    bool ok = !isRing(logType) || numberCloudIndexes(db, logType, uniqueId, runtime, error);
    QSqlQuery query(db);
    if (ok) {
        ok = query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO kvdevicelog (UniqueId, LogType, LogIndex, Runtime, RuntimeSeq, CloudIndex, "
            "LogData) VALUES (:UniqueId, :LogType, :LogIndex, :Runtime, :RuntimeSeq, :CloudIndex, :LogData)"));
        query.bindValue(QStringLiteral(":UniqueId"), uniqueId);
        query.bindValue(QStringLiteral(":LogType"), logType);
        query.bindValue(QStringLiteral(":LogIndex"), qint64(logIndex));
        query.bindValue(QStringLiteral(":Runtime"), qint64(runtime));
        query.bindValue(QStringLiteral(":RuntimeSeq"), qint64(runtimeSeq));
        query.bindValue(QStringLiteral(":CloudIndex"), cloudIndex);
        query.bindValue(QStringLiteral(":LogData"), recordData);
        // A failed prepare skips exec, and its error is still taken from the query.
        ok = ok && query.exec();
        if (!ok)
            failure = query.lastError();
    }
    if (ok) {
        ok = execStatus(query, logType, uniqueId, logIndex, endIndex, tailIndex, lastIndex);
        if (!ok)
            failure = query.lastError();
    }
    if (ok) {
        if (db.commit())
            return true;
        failure = db.lastError();
    }
    // Undoes the numbering, the record and the status row together.
    db.rollback();
    if (failure.isValid())
        error = failure.text();
    // An error from numberCloudIndexes leaves failure invalid, so its text is kept. The fixed text
    // is used only when no step supplied one.
    if (error.isEmpty())
        error = QStringLiteral("not stored");
    if (reason) {
        // The database's own words ("database or disk is full"), without the driver's.
        *reason = failure.databaseText().trimmed();
        if (reason->isEmpty())
            *reason = error;
    }
    return false;
}

void setWriteHook(std::function<void(QSqlDatabase&)> hook)
{
    // A save that already holds its copy of the old hook still calls that old hook.
    QMutexLocker locker(&writeHook().mutex);
    writeHook().hook = std::move(hook);
}

} // namespace KVLogStore
