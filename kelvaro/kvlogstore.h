#pragma once

#include "kelvaro_global.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// Reads and writes of the device-log database shared by its users (the log handler's export,
// each port's downloader and its record writer), each on its own connection. Every value is
// bound, the device's unique id too.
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

// Writes the status row of one log. False when the statement fails (error set).
bool saveStatus(QSqlDatabase& db, int logType, const QString& uniqueId, uint logIndex, uint headIndex,
                uint tailIndex, uint lastIndex, QString& error);

// Run-time stamp of a record about to be stored: for fast and slow logs (ring logs) the 32-bit
// value at byte 2 of the record, its sequence among the stored records of that run time and no
// cloud index yet (-1); main and text records take run time 0 and their own index as cloud
// index. A failing look-up leaves the sequence 0.
void runtimeStamp(QSqlDatabase& db, int logType, const QString& uniqueId, uint logIndex, const QByteArray& recordData,
                  uint& runtime, uint& runtimeSeq, qint64& cloudIndex);

// Gives the stored ring-log records of run times before runtime that have no cloud index yet
// their index. The records of one run time take the indexes up to runtime x 100 + 99, the
// highest sequence the highest index, as the cloud expects. Indexes only ever grow: a run time
// with more than 100 records starts at runtime x 100 and goes on upwards, and records that would
// get an index at or below one already given (or below the upload position) follow right after
// it, so no record is left below the upload position and no two share an index. In 64 bits.
// Runs in the caller's transaction. False when an update fails (error set); a failing look-up
// numbers nothing.
bool numberCloudIndexes(QSqlDatabase& db, int logType, const QString& uniqueId, uint runtime, QString& error);

// Stores one record with its run-time stamp, the cloud numbering of earlier run times and the
// log's status row (position logIndex, head endIndex) in one transaction: all or nothing. False
// when it is not stored; error is empty when the transaction did not even start. reason, when
// given, receives the database's own words for a failure that is told to the user.
bool saveRecord(QSqlDatabase& db, int logType, const QString& uniqueId, uint logIndex, uint endIndex,
                uint tailIndex, uint lastIndex, const QByteArray& recordData, QString& error,
                QString* reason = nullptr);

// Every function here holds a KVLogStoreAccess while it uses the connection.

// A seam for tests: called with the connection, in its thread, before each record is stored
// (saveRecord, before it holds its KVLogStoreAccess), whichever downloader or record writer
// stores it. Null (the default) calls nothing.
KELVARO_EXPORT void setWriteHook(std::function<void(QSqlDatabase&)> hook);

} // namespace KVLogStore
