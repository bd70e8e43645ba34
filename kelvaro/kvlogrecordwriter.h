#pragma once

#include "kvtypes.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// Commits the records a port's device-log downloader hands over, in a thread and on an SQLite
// connection of its own, one transaction per record (record, run-time stamp, cloud numbering of
// earlier run times and the log's status row together), in the order they were handed over. The
// downloader asks the device for the next record as soon as a record is queued here, so the bus
// does not wait for the commit and its synchronous write.
//
// Since the records of one log are committed in order, the database always holds a gap-free copy
// up to its stored position, whatever moment the process ends at. When a record cannot be
// stored, the later records of that log already queued are dropped (never stored behind a gap)
// until the downloader has taken note of the failure: failed() reports it from the writer's
// thread, and resume() lets the log's records through again once everything queued before it
// is done.
class KVLogRecordWriter
{
public:
    struct tRecord {
        LogTypes type = LogTypeFast;
        QString uniqueId;
        uint logIndex = 0;
        uint endIndex = 0;
        uint tailIndex = 0;
        uint lastIndex = 0;
        QByteArray data;
    };
    // Called in the writer's thread for each record not stored (not for those dropped after it),
    // with the store's error text.
    using tFailed = std::function<void(LogTypes type, const QString& uniqueId, uint logIndex, const QString& error)>;

    // At most this many records wait; a further one waits for room.
    static constexpr int MaxQueued = 256;

    KVLogRecordWriter(const QString& databasePath, const QString& connectionName, tFailed failed);
    // Commits what is queued, then closes the connection.
    ~KVLogRecordWriter();
    KVLogRecordWriter(const KVLogRecordWriter&) = delete;
    KVLogRecordWriter& operator=(const KVLogRecordWriter&) = delete;

    // Starts the thread and opens the connection; false when it does not open (nothing runs).
    bool start();
    // Hands a record over (blocks while MaxQueued records wait).
    void enqueue(tRecord record);
    // After everything queued so far: the log's records are stored again.
    void resume(LogTypes type, const QString& uniqueId);
    // Returns when everything queued so far is committed or dropped.
    void drain();

private:
    struct tJob {
        bool resume = false;
        tRecord record;
    };
    void run();
    static QString logKey(LogTypes type, const QString& uniqueId);

    const QString m_databasePath;
    const QString m_connectionName;
    const tFailed m_failed;
    std::unique_ptr<QThread> m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<tJob> m_jobs; // the front one is being written while m_busy
    bool m_busy = false;
    bool m_stop = false;
    int m_openResult = -1; // -1 while opening, then 0 or 1
    QSet<QString> m_failedLogs; // writer thread only
};
