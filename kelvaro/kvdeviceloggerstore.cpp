// KVDeviceLogger: storage of log records and status rows, run-time stamping and cloud-index
// numbering, on the logger's own connection in its own thread (the statements themselves are
// in KVLogStore, shared with the record writer). Every value, the device's unique id included,
// is bound as a parameter. Each operation first waits until the record writer has committed
// what it was handed, so that the logger reads and writes behind the records it stored.
#include "kvdevicelogger.h"

#include "kvlogging.h"
#include "kvlogrecordwriter.h"
#include "kvlogstore.h"
#include "kvlogstoreaccess.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool isRing(LogTypes type)
{
    return type == LogTypeFast || type == LogTypeSlow;
}

} // namespace

void KVDeviceLogger::logFailure(const char* operation, const QString& error) const
{
    qCDebug(lcKvDeviceLog) << operation << m_connectionName << error;
}

bool KVDeviceLogger::storeReady()
{
    if (m_writer)
        m_writer->drain();
    return databaseReady();
}

bool KVDeviceLogger::readLogStatus(LogTypes type, QString uniqueId, uint& logIndex, uint& headIndex,
                                   uint& tailIndex, uint& lastIndex, ushort& recordSize)
{
    if (!storeReady())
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
    if (!storeReady())
        return false;
    QString error;
    if (KVLogStore::saveStatus(database, int(type), uniqueId, logIndex, headIndex, tailIndex, lastIndex, error))
        return true;
    logFailure("saveLogStatus", error);
    return false;
}

bool KVDeviceLogger::readLogRecord(LogTypes type, QString uniqueId, uint logIndex, QByteArray& recordData)
{
    recordData.clear();
    if (!storeReady())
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
    if (!storeReady())
        return;
    KVLogStoreAccess access;
    if (!database.transaction())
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
    QString error;
    if (ok)
        ok = KVLogStore::saveStatus(database, int(type), uniqueId, 0, headIndex, tailIndex, lastIndex, error);
    else
        error = query.lastError().text();
    if (ok && database.commit())
        return;
    if (error.isEmpty())
        error = database.lastError().text();
    logFailure("clearLogStatus", error + QLatin1Char(' ') + error);
    database.rollback();
}

bool KVDeviceLogger::createRuntimeData(LogTypes type, QString uniqueId, uint logIndex, uint& runtime,
                                       uint& runtimeSeq, qint64& cloudIndex, QByteArray recordData)
{
    storeReady();
    KVLogStore::runtimeStamp(database, int(type), uniqueId, logIndex, recordData, runtime, runtimeSeq, cloudIndex);
    return true;
}

bool KVDeviceLogger::updateCloudIndex(LogTypes type, QString uniqueId, uint runtime)
{
    if (!isRing(type))
        return true;
    if (!storeReady())
        return false;
    KVLogStoreAccess access;
    if (!database.transaction()) {
        logFailure("updateCloudIndex", QStringLiteral("Failed to start transaction"));
        return false;
    }
    QString error;
    if (!KVLogStore::numberCloudIndexes(database, int(type), uniqueId, runtime, error)) {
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
    m_lastStoreError.clear();
    if (!storeReady())
        return false;
    QString error;
    if (KVLogStore::saveRecord(database, int(type), uniqueId, logIndex, endIndex, tailIndex, lastIndex, recordData,
                               error, &m_lastStoreError))
        return true;
    if (!error.isEmpty())
        logFailure("saveLogRecord", error + QLatin1Char(' ') + error);
    return false;
}
