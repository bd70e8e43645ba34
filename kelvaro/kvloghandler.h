#pragma once

#include "kelvaro_global.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// Keeper of the device-log database "devicelog.db": finds the file under the user's
// application-data folder, opens the process-wide SQLite connection "Kelvaro", sets WAL
// journalling and full synchronous writes, brings an older layout to the current one and tells
// the port controllers' device-log workers, through its two signals, when the database comes
// and goes. Also exports one stored log of one device to a file. Lives in the thread of the
// facade that owns it (the GUI thread); only this class changes the database layout.
//
// Layout (every other user of the file relies on it):
//   kvdevicelog   (UniqueId TEXT, LogType, LogIndex, Runtime, RuntimeSeq, CloudIndex, LogData BLOB)
//                 key (UniqueId, LogType, LogIndex), a stored index replaces the old row
//   kvclouddevice (UniqueId TEXT, LogType, CloudIndex): the next record to upload per log
//   kvdevice      (UniqueId TEXT, LogType, LogIndex, LogHeadIndex, LogTailIndex, LogLastIndex):
//                 the stored copy's position and the device's figures per log
class KELVARO_EXPORT KVLogHandler : public QObject
{
    Q_OBJECT

public:
    explicit KVLogHandler(QObject* parent = nullptr);
    // Closes the database without sigStopDeviceLogging.
    ~KVLogHandler() override;

    // Opens (closing first), creates or migrates the database in the maker's folder under the
    // user's application-data folder. path receives the database file's absolute path (set
    // before the open is tried), errorText the reason of a failure (empty on success). On
    // success sigStartDeviceLogging() has been emitted.
    bool openDeviceLoggerDatabase(QString& path, QString& errorText);
    // Emits sigStopDeviceLogging() and closes when the database is open; drops the connection.
    void closeDeviceLoggerDatabase();
    // The layout check, migration and creation on the open "Kelvaro" connection.
    bool populateLoggerDatabase(QString& errorText);

    // Writes the stored records of one log of one device, oldest first, as raw bytes to the
    // file and returns the one-line result text. The file is written through a temporary file
    // and replaces an existing one only when everything was written.
    QString saveLogFileUnattended(QString uniqueId, QString fileName, LogTypes logType);
    // The stored status of one log and the size of the record at its stored position; false
    // when no record is stored there (or the database is not open).
    bool readLogStatus(quint8 logType, QString uniqueId, uint& logIndex, uint& headIndex, uint& tailIndex,
                       uint& logLastIndex, quint16& recordSize);
    // The bytes as upper-case hexadecimal pairs separated by blanks: all of them for count 0,
    // the bytes 0..count for a positive count, nothing for a negative one.
    static QString hexStr(QByteArray data, int count);

    // Name of the connection the handler works on.
    static QString connectionName();
    // The CREATE statements of the current layout, in the order they are executed.
    static QStringList layoutStatements();

private:
    // readLogStatus, telling also whether the log has a status row.
    bool readStatus(quint8 logType, const QString& uniqueId, uint& logIndex, uint& headIndex, uint& tailIndex,
                    uint& logLastIndex, quint16& recordSize, bool& rowFound);

signals:
    void sigStartDeviceLogging();
    void sigStopDeviceLogging();
};
