#pragma once

#include "kelvaro_global.h"
#include "kvlogstoreaccess.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class KVController;
class KVDevice;
class KVLogRecordWriter;

// The download state of one log of one device, kept by the port's KVDeviceLogger.
class KELVARO_EXPORT KVLoggerData : public QObject
{
    Q_OBJECT

public:
    enum tLogState : qint32 {
        LogStatusFailed = 0,   // the last status report failed; ignored until Normal mode or a restart
        LogRestartPending = 1, // the next successful report clears the stored copy
        LogInitial = 2,        // the next report only arms the log
        LogReady = 3,          // idle; the next report is evaluated
        LogVerifying = 4,      // the record at the stored position was asked for, to compare
        LogWaiting = 5,        // a record is needed but the request gate is closed
        LogDownloading = 6     // a record was asked for and will be saved
    };

    explicit KVLoggerData(QObject* parent = nullptr) : QObject(parent) {}

    uint logLastIndex = 0;
    tLogState logState = LogInitial;
    // The index asked for to verify the stored copy (state LogVerifying).
    uint verifyIndex = 0;
    // The index asked for to be stored next (state LogDownloading).
    uint downloadIndex = 0;
    // Why the download makes no progress (the device is told); empty while it runs. While the
    // store refused a record, records are stored here, one by one, until one is stored again.
    QString stallReason;
    bool storeStalled = false;
};

// Device-log downloader of one port. The port controller moves it into a thread of its own and
// reaches it only through queued signals; it keeps its own SQLite connection to the device-log
// database and copies, record by record, the fast, slow, main and text logs of the port's
// devices into it. It never polls the bus: each device's poll loop reports the logs' status and
// reads the one record asked for. Per device and log type a small state machine (KVLoggerData)
// decides, from each status report, which record is needed next: it first re-reads the record
// at the stored position and compares it with the stored copy, then asks for the following
// records one at a time and reports the progress back through the device. Each downloaded
// record goes to the record writer (KVLogRecordWriter), which commits it beside the download
// in a thread of its own, one transaction per record and in order; the next record is asked
// for as soon as this one is queued there. Every read of the stored copy first waits for the
// writer, so the state machine always sees what it has stored.
//
// A download that stops making progress, because the store refuses its records (a full disk)
// or because the reads of the log's record register keep failing, is told to the device once,
// with the reason (the device tree shows it and writes it to the application log); the download
// goes on trying at every status report, and the device is told again when it moves.
//
// Every use of the connection (and the writer's) is a KVLogStoreAccess, so that exit() called
// while a download runs stops both threads before Qt Sql's own objects are destroyed.
class KELVARO_EXPORT KVDeviceLogger : public QObject
{
    Q_OBJECT

public:
    // Record reads that fail one after the other before a download counts as stalled.
    static constexpr int StalledReads = 3;

    KVDeviceLogger(KVController* controller, QObject* parent = nullptr);
    ~KVDeviceLogger() override;

    // Name of this worker's database connection: a fixed prefix and the port name, so that no
    // port name can take over another connection of the process.
    QString connectionName() const { return m_connectionName; }
    static QString connectionNameFor(const QString& pipeName);
    QString databasePath() const { return m_databasePath; }
    // The connection is open (set and cleared in the worker's thread).
    bool isDatabaseOpen() const { return m_databaseOpen; }

    // The state of one log (0 when there is no entry or the type is unknown); creates nothing.
    int getLogState(LogTypes type, QString uniqueId) const;

    // Ring arithmetic (unsigned 32 bits). The step after index in a ring with tail, head and
    // last index; past lastIndex it wraps to 1.
    static uint singleAdvance(uint index, uint tailIndex, uint headIndex, uint lastIndex);
    // Download progress of index between the tail and the end index, in percent; 100 only when
    // the position has reached the end.
    static double logPercent(uint index, uint tailIndex, uint endIndex, uint lastIndex, uint& logPos, uint& logSize);
    // Index of the newest record; recordSize is the length of a text-log chunk.
    static uint endIndex(LogTypes type, uint headIndex, uint lastIndex, int recordSize);

    // Storage (the worker's own connection, its thread only).
    bool readLogStatus(LogTypes type, QString uniqueId, uint& logIndex, uint& headIndex, uint& tailIndex,
                       uint& lastIndex, ushort& recordSize);
    bool saveLogStatus(LogTypes type, QString uniqueId, uint logIndex, uint headIndex, uint tailIndex,
                       uint lastIndex);
    bool readLogRecord(LogTypes type, QString uniqueId, uint logIndex, QByteArray& recordData);
    void clearLogStatus(LogTypes type, QString uniqueId, uint headIndex, uint tailIndex, uint lastIndex);
    // Run-time stamp of a record about to be stored: for fast and slow logs the 32-bit value at
    // byte 2 of the record and its sequence among the stored records of that run time; main and
    // text records take their own index as cloud index.
    bool createRuntimeData(LogTypes type, QString uniqueId, uint logIndex, uint& runtime, uint& runtimeSeq,
                           qint64& cloudIndex, QByteArray recordData);
    // Numbers the stored fast and slow records of run times before runtime for the upload.
    bool updateCloudIndex(LogTypes type, QString uniqueId, uint runtime);
    // Stores one record with its status row, both or neither.
    bool saveLogRecord(LogTypes type, QString uniqueId, uint logIndex, uint endIndex, uint tailIndex,
                       uint lastIndex, QByteArray recordData);

    // The records handed to the record writer are committed (or dropped after a failure).
    void waitForStore();

    // The status and record handling behind the typed slots.
    void handleLogStatus(LogTypes type, KVDevice* device, QString uniqueId, uint headIndex, uint tailIndex,
                         uint logLastIndex, bool success);
    void handleLogSave(LogTypes type, KVDevice* device, QString uniqueId, uint headIndex, uint tailIndex,
                       uint recordIndex, QByteArray recordData);

public slots:
    void slotStartDeviceLogging();
    void slotStopDeviceLogging();
    void slotDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);

    void slotDeviceFastLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                 quint32 logLastIndex, bool success);
    void slotDeviceFastLogSave(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                               quint32 recordIndex, QByteArray recordData);
    void slotDeviceFastLogReStart(KVDevice* device, QString uniqueId);
    void slotDeviceSlowLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                 quint32 logLastIndex, bool success);
    void slotDeviceSlowLogSave(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                               quint32 recordIndex, QByteArray recordData);
    void slotDeviceSlowLogReStart(KVDevice* device, QString uniqueId);
    void slotDeviceMainLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                 quint32 logLastIndex, bool success);
    void slotDeviceMainLogSave(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                               quint32 recordIndex, QByteArray recordData);
    void slotDeviceMainLogReStart(KVDevice* device, QString uniqueId);
    void slotDeviceTextLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                 quint32 logLastIndex, bool success);
    void slotDeviceTextLogSave(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                               quint32 recordIndex, QByteArray recordData);
    void slotDeviceTextLogReStart(KVDevice* device, QString uniqueId);

private:
    KVLoggerData* getLogVariabels(LogTypes type, QString uniqueId);
    void removeAllLogVariables();
    QHash<QString, KVLoggerData*>* logMap(LogTypes type);
    const QHash<QString, KVLoggerData*>* logMap(LogTypes type) const;
    void restart(LogTypes type, const QString& uniqueId);

    // Device operations for one log type.
    static bool requestGateOpen(LogTypes type, KVDevice* device);
    static void requestRecord(LogTypes type, KVDevice* device, uint index);
    static bool isOptimized(LogTypes type, KVDevice* device);
    static void switchOptimizedOff(LogTypes type, KVDevice* device);
    static void reportProgress(LogTypes type, KVDevice* device, uint index, uint tailIndex, uint endIndex,
                               uint lastIndex, bool active);
    // Asks for the record at index when allowed; the entry's state becomes askedState, or
    // LogWaiting when the request gate is closed.
    void askFor(LogTypes type, KVDevice* device, KVLoggerData* entry, uint index, KVLoggerData::tLogState askedState);
    void evaluate(LogTypes type, KVDevice* device, const QString& uniqueId, KVLoggerData* entry, uint headIndex,
                  uint tailIndex, uint lastIndex);
    // Starts the copy afresh: a status with position 0 and the tail record asked for.
    void downloadFromTail(LogTypes type, KVDevice* device, const QString& uniqueId, KVLoggerData* entry,
                          uint headIndex, uint tailIndex, uint lastIndex);
    bool databaseReady() const;
    // Waits for the record writer, then whether the connection is open.
    bool storeReady();
    void logFailure(const char* operation, const QString& error) const;
    // Hands a downloaded record to the writer (false: there is none; it is stored here instead).
    bool queueRecord(LogTypes type, const QString& uniqueId, uint logIndex, uint endIndex, uint tailIndex,
                     uint lastIndex, const QByteArray& recordData);
    // The writer could not store a record of this log: its download stops until the next status
    // report evaluates the stored copy again.
    void recordNotStored(LogTypes type, const QString& uniqueId, uint logIndex, const QString& error);
    // Stall bookkeeping: the store refused a record; an asked record did not come (reads that
    // keep failing stall the download); the reads or the store moved again. The device is told
    // of a change.
    void storeFailed(KVLoggerData* entry, const QString& error);
    void checkReads(LogTypes type, KVDevice* device, KVLoggerData* entry);
    void moved(LogTypes type, KVDevice* device, KVLoggerData* entry, bool stored);
    static void tellStall(LogTypes type, KVDevice* device, KVLoggerData* entry);

    QPointer<KVController> controller;
    QString m_connectionName;
    QString m_writerConnectionName; // the record writer's connection
    QString m_databasePath;
    // Held from the destructor's body until the members after it are gone.
    std::optional<KVLogStoreAccess> m_closing;
    QSqlDatabase database;
    std::atomic<bool> m_databaseOpen { false };
    std::unique_ptr<KVLogRecordWriter> m_writer;
    QString m_lastStoreError; // of the latest saveLogRecord that failed

    QHash<QString, KVLoggerData*> fastLogData;
    QHash<QString, KVLoggerData*> slowLogData;
    QHash<QString, KVLoggerData*> mainLogData;
    QHash<QString, KVLoggerData*> textLogData;
};
