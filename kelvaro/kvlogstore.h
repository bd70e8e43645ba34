#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// Reads of the device-log database shared by its users (the log handler's export, each port's
// downloader), each on its own connection. Every value is bound, the device's unique id too.
namespace KVLogStore {

// The status row of one log (index, head, tail and last index; left as passed in when there is
// none, rowFound false) and the length of the record stored at its position. True when that
// record is stored; error receives the SQL error text of a failing statement.
bool readStatus(QSqlDatabase& db, int logType, const QString& uniqueId, uint& logIndex, uint& headIndex,
                uint& tailIndex, uint& lastIndex, quint16& recordSize, bool& rowFound, QString& error);

// The bytes of the record stored at index. False when the statement fails (error set) or no
// record is stored there (error empty).
bool readRecord(QSqlDatabase& db, int logType, const QString& uniqueId, uint logIndex, QByteArray& recordData,
                QString& error);

} // namespace KVLogStore
