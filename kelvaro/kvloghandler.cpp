#include "kvloghandler.h"

#include "kvappdatafolder.h"
#include "kvlogging.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const char kDriver[] = "QSQLITE";
const char kConnection[] = "Kelvaro";
const char kDatabaseFile[] = "devicelog.db";
const char kMakerFolder[] = "Orvane";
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

bool KVLogHandler::openDeviceLoggerDatabase(QString& path, QString& errMsg)
{
    closeDeviceLoggerDatabase();
    errMsg.clear();

    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(kDriver))) {
        errMsg = tr("The sqlite driver is unavailable.");
        return false;
    }

    const QString folder = KVAppDataFolder::subFolder(QString::fromLatin1(kMakerFolder), true);
    if (folder.isEmpty()) {
        errMsg = tr("Unable to create the folder for the device log database.");
        return false;
    }
    path = QDir(folder).absoluteFilePath(QString::fromLatin1(kDatabaseFile));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(kDriver), connectionName());
        db.setDatabaseName(path);
        if (!db.open()) {
            errMsg = db.lastError().text();
            qCWarning(lcKvDeviceLog) << "device log database" << path << "does not open:" << errMsg;
            return false;
        }

        const char* const pragmas[] = { "PRAGMA foreign_keys=ON", "PRAGMA synchronous=FULL",
                                        "PRAGMA journal_mode=WAL" };
        for (const char* pragma : pragmas) {
            QSqlQuery query(db);
            if (!query.exec(QString::fromLatin1(pragma)))
                errMsg = query.lastError().text();
            else
                errMsg.clear();
        }
    }

    qCDebug(lcKvDeviceLog) << "device log database open:" << path;
    emit sigStartDeviceLogging();
    return true;
}

void KVLogHandler::closeDeviceLoggerDatabase()
{
    if (!QSqlDatabase::contains(connectionName()))
        return;
    bool wasOpen = false;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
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

QString KVLogHandler::saveLogFileUnattended(QString uniqueId, QString fileName, LogTypes logType)
{
    Q_UNUSED(uniqueId)
    Q_UNUSED(fileName)
    Q_UNUSED(logType)
    // No records are stored yet.
    return tr("No log data!");
}
