#include "kvlogstore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool selectRecord(QSqlQuery& query, int logType, const QString& uniqueId, uint logIndex)
{
    query.prepare(QStringLiteral("SELECT UniqueId, LogType, LogIndex, LogData FROM kvdevicelog "
                                 "WHERE (UniqueId=? AND LogType=? AND LogIndex=?);"));
    query.addBindValue(uniqueId);
    query.addBindValue(logType);
    query.addBindValue(qint64(logIndex));
    return query.exec();
}

} // namespace

namespace KVLogStore {

bool readStatus(QSqlDatabase& db, int logType, const QString& uniqueId, uint& logIndex, uint& headIndex,
                uint& tailIndex, uint& lastIndex, quint16& recordSize, bool& rowFound, QString& error)
{
    rowFound = false;
    error.clear();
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
    recordSize = 0;
    if (!selectRecord(query, logType, uniqueId, logIndex)) {
        error = query.lastError().text();
        return false;
    }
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

} // namespace KVLogStore
