#pragma once

#include "kelvaro_global.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>

class KVController;
class KVDevice;

// Device-log worker of one port. The port controller moves it into a thread of its own and
// reaches it only through queued signals; it keeps its own SQLite connection to the device-log
// database, named after the port, and follows the log status and records the devices report.
class KELVARO_EXPORT KVDeviceLogger : public QObject
{
    Q_OBJECT

public:
    KVDeviceLogger(KVController* controller, QObject* parent = nullptr);
    ~KVDeviceLogger() override;

    // Name of this worker's database connection: a fixed prefix and the port name, so that no
    // port name can take over another connection of the process.
    QString connectionName() const { return m_connectionName; }
    static QString connectionNameFor(const QString& pipeName);
    QString databasePath() const { return m_databasePath; }
    // The connection is open (set and cleared in the worker's thread).
    bool isDatabaseOpen() const { return m_databaseOpen; }

    // Calls of the status, record and restart slots so far, over all devices and log kinds.
    int statusCalls() const { return m_statusCalls; }
    int recordCalls() const { return m_recordCalls; }
    int restartCalls() const { return m_restartCalls; }
    // Logs marked for a fresh status check ("<unique id>/<log type>").
    int pendingStatusChecks() const { return m_pendingStatusChecks; }

public slots:
    void slotStartDeviceLogging();
    void slotStopDeviceLogging();
    void slotDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);

    void slotDeviceFastLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                 quint32 logLastIndex, bool success);
    void slotDeviceSlowLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                 quint32 logLastIndex, bool success);
    void slotDeviceMainLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                 quint32 logLastIndex, bool success);
    void slotDeviceTextLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                 quint32 logLastIndex, bool success);

    void slotDeviceFastLogSave(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                               quint32 recordIndex, QByteArray recordData);
    void slotDeviceSlowLogSave(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                               quint32 recordIndex, QByteArray recordData);
    void slotDeviceMainLogSave(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                               quint32 recordIndex, QByteArray recordData);
    void slotDeviceTextLogSave(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                               quint32 recordIndex, QByteArray recordData);

    void slotDeviceFastLogReStart(KVDevice* device, QString uniqueId);
    void slotDeviceSlowLogReStart(KVDevice* device, QString uniqueId);
    void slotDeviceMainLogReStart(KVDevice* device, QString uniqueId);
    void slotDeviceTextLogReStart(KVDevice* device, QString uniqueId);

private:
    static QString logKey(const QString& uniqueId, LogTypes logType);
    void clearLogState();
    void logStatus(LogTypes logType, const QString& uniqueId);
    void logRecord(LogTypes logType);
    void logRestart(LogTypes logType, const QString& uniqueId);

    QPointer<KVController> m_controller;
    QString m_connectionName;
    QString m_databasePath;
    std::atomic<bool> m_databaseOpen { false };

    // Per-device log state (worker thread only).
    QSet<QString> m_statusCheck;
    QSet<QString> m_restart;

    std::atomic<int> m_statusCalls { 0 };
    std::atomic<int> m_recordCalls { 0 };
    std::atomic<int> m_restartCalls { 0 };
    std::atomic<int> m_pendingStatusChecks { 0 };
};
