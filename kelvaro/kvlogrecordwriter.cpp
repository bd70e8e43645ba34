/*
 * Writes device-log records to the SQLite file from one private thread with its own connection,
 * fed through a bounded queue. start() launches run() and waits for the open result. enqueue() and
 * resume() add jobs under m_mutex, and m_changed wakes run(), blocked producers, drain() and
 * start(). run() keeps each job at the queue front while writing it and reports a failed save
 * through the callback. It then skips that log's records until a resume job for it arrives.
 */
#include "kvlogrecordwriter.h"

#include "kvlogging.h"
#include "kvlogstore.h"
#include "kvlogstoreaccess.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <optional>

KVLogRecordWriter::KVLogRecordWriter(const QString& databasePath, const QString& connectionName, tFailed failed)
    : m_databasePath(databasePath), m_connectionName(connectionName), m_failed(std::move(failed))
{
}

KVLogRecordWriter::~KVLogRecordWriter()
{
    if (!m_thread)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // run() stops only once the queue is empty, so records queued before the stop are still
    // written before this returns.
    m_thread->wait();
}

bool KVLogRecordWriter::start()
{
    // A second call starts no second thread and returns the first result.
    if (m_thread)
        return m_openResult == 1;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(m_connectionName);
    m_thread->start();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Blocks until run() has stored 0 or 1, that is, until the open has been tried.
    m_changed.wait(lock, [this] { return m_openResult >= 0; });
    return m_openResult == 1;
}

void KVLogRecordWriter::enqueue(tRecord record)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits while MaxQueued jobs, the one being written included, are queued; after a stop the
    // record is dropped.
    m_changed.wait(lock, [this] { return m_stop || int(m_jobs.size()) < MaxQueued; });
    if (m_stop)
        return;
    tJob job;
    job.record = std::move(record);
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

void KVLogRecordWriter::resume(LogTypes type, const QString& uniqueId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stop)
        return;
    tJob job;
    job.resume = true;
    job.record.type = type;
    job.record.uniqueId = uniqueId;
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

void KVLogRecordWriter::drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Also returns when the connection did not open, since run() then takes no jobs.
    m_changed.wait(lock, [this] { return m_openResult != 1 || (m_jobs.empty() && !m_busy); });
}

QString KVLogRecordWriter::logKey(LogTypes type, const QString& uniqueId)
{
    return QString::number(int(type)) + QLatin1Char(':') + uniqueId;
}

void KVLogRecordWriter::run()
{
    // The store's use covers the connection's opening and its end, with the connection object
    // itself (destroyed before the use ends), and each record; not the waits for records.
    std::optional<KVLogStoreAccess> access(std::in_place);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_databasePath);
    bool open = db.open();
    if (open) {
        // Each commit reaches the disk before the next record is written.
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    } else {
        qCWarning(lcKvDeviceLog) << m_connectionName << "does not open" << m_databasePath << ":"
                                 << db.lastError().text();
    }
    // The store use ends before the open result is published and the thread starts waiting.
    access.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openResult = open ? 1 : 0;
    }
    m_changed.notify_all();

    while (open) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty())
            break; // stopped with nothing left to write
        m_busy = true;
        // The job stays in the queue (and counts against its bound) while it is written;
        // only this thread takes jobs out, so the reference stays good.
        tJob& job = m_jobs.front();
        lock.unlock();

        const tRecord& r = job.record;
        const QString key = logKey(r.type, r.uniqueId);
        if (job.resume) {
            m_failedLogs.remove(key);
        } else if (!m_failedLogs.contains(key)) {
            QString error;
            QString reason;
            if (!KVLogStore::saveRecord(db, int(r.type), r.uniqueId, r.logIndex, r.endIndex, r.tailIndex,
                                        r.lastIndex, r.data, error, &reason)) {
                if (!error.isEmpty())
                    qCDebug(lcKvDeviceLog) << "saveLogRecord" << m_connectionName << error << error;
                // Records of this log that are already queued are skipped until a resume job
                // clears the mark.
                m_failedLogs.insert(key);
                if (m_failed)
                    m_failed(r.type, r.uniqueId, r.logIndex, reason);
            }
        }

        lock.lock();
        m_jobs.pop_front();
        m_busy = false;
        lock.unlock();
        m_changed.notify_all();
    }

    access.emplace();
    db.close();
    // The last handle goes before removeDatabase, which expects no handle of the connection to
    // remain.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}
