#include "kvdevicelogger.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvlogging.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

KVDeviceLogger::KVDeviceLogger(KVController* controller, QObject* parent)
    : QObject(parent), m_controller(controller)
{
    if (controller) {
        m_connectionName = connectionNameFor(controller->pipeName);
        m_databasePath = controller->getLogDatabasePath();
    } else {
        m_connectionName = connectionNameFor(QString());
    }
}

KVDeviceLogger::~KVDeviceLogger()
{
    // Runs in the worker's thread as that thread finishes, so the connection goes where it
    // was made.
    slotStopDeviceLogging();
}

QString KVDeviceLogger::connectionNameFor(const QString& pipeName)
{
    return QStringLiteral("KVDeviceLogger:") + pipeName;
}

QString KVDeviceLogger::logKey(const QString& uniqueId, LogTypes logType)
{
    return uniqueId + QLatin1Char('/') + QString::number(int(logType));
}

void KVDeviceLogger::clearLogState()
{
    m_statusCheck.clear();
    m_restart.clear();
    m_pendingStatusChecks = 0;
}

void KVDeviceLogger::slotStartDeviceLogging()
{
    if (!QSqlDatabase::contains(m_connectionName) && !m_databasePath.isEmpty()
        && QFileInfo(m_databasePath).isFile()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_databasePath);
        if (db.open()) {
            m_databaseOpen = true;
            qCDebug(lcKvDeviceLog) << m_connectionName << "opened" << m_databasePath;
        } else {
            qCWarning(lcKvDeviceLog) << m_connectionName << "does not open" << m_databasePath << ":"
                                     << db.lastError().text();
        }
    }
    clearLogState();
}

void KVDeviceLogger::slotStopDeviceLogging()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        qCDebug(lcKvDeviceLog) << m_connectionName << "closed";
    }
    m_databaseOpen = false;
    clearLogState();
}

void KVDeviceLogger::slotDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error)
{
    Q_UNUSED(oldMode)
    Q_UNUSED(error)
    if (newMode != DevModeNormal || !device)
        return;
    const QString uniqueId = device->uniqueId();
    for (LogTypes logType : { LogTypeFast, LogTypeSlow, LogTypeMain, LogTypeText })
        m_statusCheck.insert(logKey(uniqueId, logType));
    m_pendingStatusChecks = m_statusCheck.size();
}

void KVDeviceLogger::logStatus(LogTypes logType, const QString& uniqueId)
{
    // The store that decides what to download comes later; until then the report is only
    // taken as the log's status check.
    m_statusCheck.remove(logKey(uniqueId, logType));
    m_pendingStatusChecks = m_statusCheck.size();
    ++m_statusCalls;
}

void KVDeviceLogger::logRecord(LogTypes logType)
{
    Q_UNUSED(logType)
    ++m_recordCalls;
}

void KVDeviceLogger::logRestart(LogTypes logType, const QString& uniqueId)
{
    m_restart.insert(logKey(uniqueId, logType));
    ++m_restartCalls;
}

void KVDeviceLogger::slotDeviceFastLogStatus(KVDevice*, QString uniqueId, quint32, quint32, quint32, bool)
{
    logStatus(LogTypeFast, uniqueId);
}

void KVDeviceLogger::slotDeviceSlowLogStatus(KVDevice*, QString uniqueId, quint32, quint32, quint32, bool)
{
    logStatus(LogTypeSlow, uniqueId);
}

void KVDeviceLogger::slotDeviceMainLogStatus(KVDevice*, QString uniqueId, quint32, quint32, quint32, bool)
{
    logStatus(LogTypeMain, uniqueId);
}

void KVDeviceLogger::slotDeviceTextLogStatus(KVDevice*, QString uniqueId, quint32, quint32, quint32, bool)
{
    logStatus(LogTypeText, uniqueId);
}

void KVDeviceLogger::slotDeviceFastLogSave(KVDevice*, QString, quint32, quint32, quint32, QByteArray)
{
    logRecord(LogTypeFast);
}

void KVDeviceLogger::slotDeviceSlowLogSave(KVDevice*, QString, quint32, quint32, quint32, QByteArray)
{
    logRecord(LogTypeSlow);
}

void KVDeviceLogger::slotDeviceMainLogSave(KVDevice*, QString, quint32, quint32, quint32, QByteArray)
{
    logRecord(LogTypeMain);
}

void KVDeviceLogger::slotDeviceTextLogSave(KVDevice*, QString, quint32, quint32, quint32, QByteArray)
{
    logRecord(LogTypeText);
}

void KVDeviceLogger::slotDeviceFastLogReStart(KVDevice*, QString uniqueId)
{
    logRestart(LogTypeFast, uniqueId);
}

void KVDeviceLogger::slotDeviceSlowLogReStart(KVDevice*, QString uniqueId)
{
    logRestart(LogTypeSlow, uniqueId);
}

void KVDeviceLogger::slotDeviceMainLogReStart(KVDevice*, QString uniqueId)
{
    logRestart(LogTypeMain, uniqueId);
}

void KVDeviceLogger::slotDeviceTextLogReStart(KVDevice*, QString uniqueId)
{
    logRestart(LogTypeText, uniqueId);
}
