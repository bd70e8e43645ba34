#pragma once

#include "kelvaro_global.h"
#include "kvtypes.h"

#include <QObject>
#include <QString>

// Keeper of the device-log database "devicelog.db": opens and closes the process-wide SQLite
// connection "Kelvaro" and tells the port controllers' device-log workers, through its two
// signals, when the database comes and goes. Lives in the thread of the facade that owns it.
class KELVARO_EXPORT KVLogHandler : public QObject
{
    Q_OBJECT

public:
    explicit KVLogHandler(QObject* parent = nullptr);
    ~KVLogHandler() override;

    // Opens the database in the maker's folder under the user's application-data folder.
    // path receives the database file's absolute path; errMsg the text of the last error
    // (empty on success).
    bool openDeviceLoggerDatabase(QString& path, QString& errMsg);
    // Closes and drops the connection; safe when nothing is open.
    void closeDeviceLoggerDatabase();
    // Writes the stored records of one log of one device to a text file; returns the text to
    // show the user.
    QString saveLogFileUnattended(QString uniqueId, QString fileName, LogTypes logType);

    // Name of the connection the handler works on.
    static QString connectionName();

signals:
    void sigStartDeviceLogging();
    void sigStopDeviceLogging();
};
