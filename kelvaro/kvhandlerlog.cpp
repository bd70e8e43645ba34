// KVHandler: the device-log database, as the facade offers it.
#include "kvhandler.h"

#include "kvloghandler.h"

#include <QMutexLocker>

bool KVHandler::startDeviceLogger(QString& path, QString& errMsg)
{
    // Without a log handler nothing is opened, and errMsg carries the reason for the false result.
    if (!m_logHandler) {
        errMsg = tr("Logger object not created, error.");
        return false;
    }
    const bool opened = m_logHandler->openDeviceLoggerDatabase(path, errMsg);
    // The path is stored only after a successful open. It is written under the same lock that
    // getLogDatabasePath takes, since port threads read it.
    if (opened) {
        QMutexLocker locker(&m_logPathLock);
        m_logDatabasePath = path;
    }
    return opened;
}

void KVHandler::stopDeviceLogger()
{
    // With no log handler this does nothing. The stored database path is not cleared here.
    if (m_logHandler)
        m_logHandler->closeDeviceLoggerDatabase();
}

QString KVHandler::saveDeviceLogUnattended(const QString& uniqueId, const QString& fileName, LogTypes logType)
{
    // An empty string is returned when no log handler exists.
    if (!m_logHandler)
        return QString();
    return m_logHandler->saveLogFileUnattended(uniqueId, fileName, logType);
}
