// KVDeviceLogger: connection life cycle, per-log state machines and ring arithmetic. The
// storage operations are in kvdeviceloggerstore.cpp.
#include "kvdevicelogger.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvlogging.h"
#include "kvlogrecordwriter.h"
#include "kvlogstoreaccess.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>

KVDeviceLogger::KVDeviceLogger(KVController* controller, QObject* parent)
    : QObject(parent), controller(controller)
{
    // The connection names carry the controller's pipe name so each logger's Qt Sql connections
    // stay distinct. Without a controller the path stays empty, so slotStartDeviceLogging never
    // opens a store, and the status and record handlers return at once.
    if (controller) {
        m_connectionName = connectionNameFor(controller->pipeName);
        m_writerConnectionName = QStringLiteral("KVLogRecordWriter:") + controller->pipeName;
        m_databasePath = controller->getLogDatabasePath();
    } else {
        m_connectionName = connectionNameFor(QString());
        m_writerConnectionName = QStringLiteral("KVLogRecordWriter:");
    }
}

KVDeviceLogger::~KVDeviceLogger()
{
    // Runs in the worker's thread as that thread finishes, so the connection goes where it
    // was made. The entries are children and go with the logger. The store's use lasts until
    // the connection object itself is gone, with the members.
    m_writer.reset();
    m_closing.emplace();
    // Closes the store connection and drops all entries, as a normal stop does.
    slotStopDeviceLogging();
}

QString KVDeviceLogger::connectionNameFor(const QString& pipeName)
{
    // This name is used both to add the Qt Sql connection and to remove it.
    return QStringLiteral("KVDeviceLogger:") + pipeName;
}

// ---------------------------------------------------------------------------------------------
// Connection

void KVDeviceLogger::slotStartDeviceLogging()
{
    bool opened = false;
    {
        KVLogStoreAccess access;
        // Opens only when no connection exists yet and the file is already there; a missing file
        // is never created. A failed open leaves the connection added but closed, so a later start
        // does nothing until a stop removes it.
        if (!database.isValid() && !m_databasePath.isEmpty() && QFileInfo(m_databasePath).isFile()) {
            database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
            database.setDatabaseName(m_databasePath);
            opened = database.open();
            if (opened) {
                m_databaseOpen = true;
                qCDebug(lcKvDeviceLog) << m_connectionName << "opened" << m_databasePath;
            } else {
                qCWarning(lcKvDeviceLog) << m_connectionName << "does not open" << m_databasePath << ":"
                                         << database.lastError().text();
            }
        }
    }
    if (opened) {
        // Outside the store's use: the writer opens its connection in its own thread.
        m_writer.reset(new KVLogRecordWriter(
            m_databasePath, m_writerConnectionName,
            [this](LogTypes type, const QString& uniqueId, uint logIndex, const QString& error) {
                // From the writer's thread, which ends before the logger does.
                QMetaObject::invokeMethod(
                    this, [this, type, uniqueId, logIndex, error] { recordNotStored(type, uniqueId, logIndex, error); },
                    Qt::QueuedConnection);
            }));
        // queueRecord then answers false, and handleLogSave falls back to saveLogRecord.
        if (!m_writer->start())
            m_writer.reset(); // records are then stored here, one by one
        // Both connections have run their first statements: exit() stops this thread and the
        // writer's before Qt Sql's objects go.
        KVLogStoreAccess::armExitStop(database);
    }
    // Each start discards the per-device entries, so every log's state machine begins again with a
    // new entry.
    removeAllLogVariables();
}

void KVDeviceLogger::slotStopDeviceLogging()
{
    // What the writer holds is committed before the connections close. Outside the store's use:
    // the writer's thread has uses of its own to finish.
    m_writer.reset();
    {
        KVLogStoreAccess access;
        if (database.isValid()) {
            if (database.isOpen())
                database.close();
            // The handle is emptied before removeDatabase so that none still refers to the named
            // connection when Qt removes it.
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            qCDebug(lcKvDeviceLog) << m_connectionName << "closed";
        }
    }
    // Set even when no connection existed, so a stop always leaves the flag false.
    m_databaseOpen = false;
    removeAllLogVariables();
}

bool KVDeviceLogger::databaseReady() const
{
    // The store access is held while asking Qt Sql about the connection, as start and stop do.
    KVLogStoreAccess access;
    return database.isValid() && database.isOpen();
}

void KVDeviceLogger::waitForStore()
{
    // Without a writer, records were stored as they came, so there is nothing to wait for.
    if (m_writer)
        m_writer->drain();
}

bool KVDeviceLogger::queueRecord(LogTypes type, const QString& uniqueId, uint logIndex, uint endIndex,
                                 uint tailIndex, uint lastIndex, const QByteArray& recordData)
{
    // A false result tells the caller to store the record itself.
    if (!m_writer)
        return false;
    KVLogRecordWriter::tRecord record;
    record.type = type;
    record.uniqueId = uniqueId;
    record.logIndex = logIndex;
    record.endIndex = endIndex;
    record.tailIndex = tailIndex;
    record.lastIndex = lastIndex;
    record.data = recordData;
    m_writer->enqueue(std::move(record));
    return true;
}

void KVDeviceLogger::recordNotStored(LogTypes type, const QString& uniqueId, uint logIndex, const QString& error)
{
    qCDebug(lcKvDeviceLog) << m_connectionName << "record not stored" << uniqueId << int(type) << logIndex;
    KVLoggerData* entry = getLogVariabels(type, uniqueId);
    // Runs on the logger's thread through the queued call made in the writer's callback. A
    // download in progress drops back to ready, so the next status report evaluates again from the
    // stored position.
    if (entry->logState == KVLoggerData::LogDownloading)
        entry->logState = KVLoggerData::LogReady;
    // The device hears of it with the next report or record of this log.
    storeFailed(entry, error);
    // storeFailed has already set storeStalled, so later records of this log are stored one by
    // one; resume is then called for this log and device.
    if (m_writer)
        m_writer->resume(type, uniqueId);
}

// ---------------------------------------------------------------------------------------------
// Stalls

namespace {

QString readFailureText(RegGetStatusTypes status)
{
    // Both time-outs read the same; statuses not listed fall back to the handler's own message.
    switch (status) {
    case RegGetBusy:
        return KVDeviceLogger::tr("busy");
    case RegGetNacked:
        return KVDeviceLogger::tr("nacked");
    case RegGetCRCError:
        return KVDeviceLogger::tr("CRC error");
    case RegGetTimeout:
    case RegGetEmergencyTimeout:
        return KVDeviceLogger::tr("time-out");
    case RegGetComError:
        return KVDeviceLogger::tr("communication error");
    default:
        return KVHandler::GetStatusMessage(status);
    }
}

} // namespace

void KVDeviceLogger::storeFailed(KVLoggerData* entry, const QString& error)
{
    entry->storeStalled = true;
    // An empty error gets a generic reason so the stall is still shown.
    entry->stallReason = error.isEmpty() ? tr("the record could not be stored") : error;
}

void KVDeviceLogger::checkReads(LogTypes type, KVDevice* device, KVLoggerData* entry)
{
    // Only a record asked for that did not come tells of the reads.
    if (!device || !entry->stallReason.isEmpty()
        || (entry->logState != KVLoggerData::LogVerifying && entry->logState != KVLoggerData::LogDownloading))
        return;
    RegGetStatusTypes status = RegGetSuccessful;
    // Fewer failed reads than StalledReads are not yet a stall; the last failing status is named
    // in the text.
    if (device->deviceLogFailedReads(type, status) < StalledReads)
        return;
    // The reason is only kept here; tellStall sends it to the device when the handler returns.
    entry->stallReason = tr("reads of register 0x%1 keep failing (%2)")
                             .arg(QString::number(KVDevice::logRecordRegister(type), 16).toUpper(),
                                  readFailureText(status));
}

void KVDeviceLogger::moved(LogTypes type, KVDevice* device, KVLoggerData* entry, bool stored)
{
    if (entry->storeStalled && !stored)
        return; // the reads answer, but the store still refuses
    // Clears both the read stall and the store stall. The device is told an empty reason, which it
    // signals only if that differs from what it holds.
    entry->storeStalled = false;
    entry->stallReason.clear();
    if (device)
        device->setDeviceLogStalled(type, QString());
}

void KVDeviceLogger::tellStall(LogTypes type, KVDevice* device, KVLoggerData* entry)
{
    // Only a non-empty reason is sent; clearing it is left to moved.
    if (device && !entry->stallReason.isEmpty())
        device->setDeviceLogStalled(type, entry->stallReason);
}

// ---------------------------------------------------------------------------------------------
// Entries

QHash<QString, KVLoggerData*>* KVDeviceLogger::logMap(LogTypes type)
{
    // An unknown type gives nullptr, which both callers check.
    switch (type) {
    case LogTypeFast:
        return &fastLogData;
    case LogTypeSlow:
        return &slowLogData;
    case LogTypeMain:
        return &mainLogData;
    case LogTypeText:
        return &textLogData;
    }
    return nullptr;
}

const QHash<QString, KVLoggerData*>* KVDeviceLogger::logMap(LogTypes type) const
{
    return const_cast<KVDeviceLogger*>(this)->logMap(type);
}

KVLoggerData* KVDeviceLogger::getLogVariabels(LogTypes type, QString uniqueId)
{
    QHash<QString, KVLoggerData*>* map = logMap(type);
    if (!map) {
        qCritical() << "Unknown logId" << int(type);
        // Not kept anywhere; the logger deletes it as its child.
        return new KVLoggerData(this);
    }
    // operator[] inserts a null slot for a new id, which is filled below, so an entry exists after
    // the first call for any device and log.
    KVLoggerData*& entry = (*map)[uniqueId];
    if (!entry)
        entry = new KVLoggerData(this);
    // Never returns null.
    return entry;
}

int KVDeviceLogger::getLogState(LogTypes type, QString uniqueId) const
{
    const QHash<QString, KVLoggerData*>* map = logMap(type);
    // Looks up without creating; an unknown type or device gives state 0.
    if (!map)
        return 0;
    const KVLoggerData* entry = map->value(uniqueId);
    return entry ? int(entry->logState) : 0;
}

void KVDeviceLogger::removeAllLogVariables()
{
    for (QHash<QString, KVLoggerData*>* map : { &fastLogData, &slowLogData, &mainLogData, &textLogData }) {
        // deleteLater is used rather than delete because a handler running now may still hold an
        // entry pointer, which stays valid until control returns to the event loop.
        for (KVLoggerData* entry : qAsConst(*map))
            entry->deleteLater();
        map->clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Ring arithmetic

uint KVDeviceLogger::singleAdvance(uint index, uint tailIndex, uint headIndex, uint lastIndex)
{
    // If the written region is not wrapped and the index lies past head, it jumps to the tail:
    // head 60, tail 10 and index 70 give 10.
    if (headIndex > tailIndex && index > headIndex)
        return tailIndex;
    // If the region is wrapped and the index lies in the unwritten gap between head and tail, it
    // jumps to the tail: head 10, tail 50 and index 30 give 50.
    if (headIndex < tailIndex && headIndex < index && index < tailIndex)
        return tailIndex;
    const uint next = index + 1;
    // Past lastIndex the count wraps by subtracting it: lastIndex 100 and index 100 give 1.
    return next > lastIndex ? next - lastIndex : next;
}

double KVDeviceLogger::logPercent(uint index, uint tailIndex, uint endIndex, uint lastIndex, uint& logPos,
                                  uint& logSize)
{
    logPos = 0;
    // Unwrapped: the size is end minus tail, and an index beyond end counts as no progress.
    if (endIndex >= tailIndex) {
        logSize = endIndex - tailIndex;
        if (index > endIndex)
            return 0.0;
        logPos = index - tailIndex;
    } else {
        // Wrapped: the size runs from tail up to lastIndex and on to end. For example, tail 90,
        // lastIndex 100, end 20 and index 5 give size 10 + 20 = 30 and position 5 + 10 = 15, which
        // is 50 %.
        logSize = (lastIndex - tailIndex) + endIndex;
        if (tailIndex <= index && index <= lastIndex) {
            logPos = index - tailIndex;
        } else if (index > endIndex) {
            return 0.0;
        } else {
            logPos = index + (lastIndex - tailIndex);
        }
    }
    if (logPos == 0 || logSize == 0)
        return 0.0;
    const double percent = double(logPos) / double(logSize) * 100.0;
    // Rounding can reach 100 before the end, so the value is capped at 99.99 and shows 100 only
    // when position equals size.
    if (percent > 99.99 && logPos != logSize)
        return 99.99;
    return percent;
}

uint KVDeviceLogger::endIndex(LogTypes type, uint headIndex, uint lastIndex, int recordSize)
{
    switch (type) {
    case LogTypeFast:
    case LogTypeSlow:
        return qMin(headIndex - 1, lastIndex); // head 0 gives the last index
    case LogTypeMain:
        // Main has no wrap to lastIndex: head 0 gives 0.
        return headIndex == 0 ? 0 : headIndex - 1;
    case LogTypeText: {
        // Text indexes are byte offsets: head 500 with a 120-byte record gives 380, and a record
        // larger than head gives 0.
        const qint64 end = qint64(headIndex) - qint64(recordSize);
        return end < 0 ? 0 : uint(end);
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Device operations by log type

bool KVDeviceLogger::requestGateOpen(LogTypes type, KVDevice* device)
{
    // Fast and slow may always be asked for.
    if (type == LogTypeFast || type == LogTypeSlow)
        return true;
    const DevModes mode = device->deviceMode();
    switch (device->deviceType()) {
    // For the listed device types, the other logs are asked for only in log-download mode with
    // this log's optimized switch on.
    case 0x60:
    case 0x71:
    case 0x80:
    case 0x84:
        return mode == DevModeDownloadingLog && isOptimized(type, device);
    case 0x77:
        // Type 0x77 follows the same rule only up to PCB version 2; later versions fall through to
        // the general rule.
        if (device->devicePCBVersion() <= 2)
            return mode == DevModeDownloadingLog && isOptimized(type, device);
        break;
    default:
        break;
    }
    // In all other cases, normal or log-download mode opens the gate.
    return mode == DevModeNormal || mode == DevModeDownloadingLog;
}

void KVDeviceLogger::requestRecord(LogTypes type, KVDevice* device, uint index)
{
    switch (type) {
    case LogTypeFast:
        // The index is passed as both ends of the range; KVDevice ignores the second.
        device->requestFastLogData(index, index);
        break;
    case LogTypeSlow:
        device->requestSlowLogData(index, index);
        break;
    case LogTypeMain:
        device->requestMainLogData(index, index);
        break;
    case LogTypeText:
        device->requestTextLogData(index, index);
        break;
    }
}

bool KVDeviceLogger::isOptimized(LogTypes type, KVDevice* device)
{
    switch (type) {
    case LogTypeFast:
        return device->deviceIsOptimizedFastLogDownload();
    case LogTypeSlow:
        return device->deviceIsOptimizedSlowLogDownload();
    case LogTypeMain:
        return device->deviceIsOptimizedMainLogDownload();
    case LogTypeText:
        return device->deviceIsOptimizedTextLogDownload();
    }
    return false;
}

void KVDeviceLogger::switchOptimizedOff(LogTypes type, KVDevice* device)
{
    // Makes no setter call when there is no device or the switch is already off.
    if (!device || !isOptimized(type, device))
        return;
    switch (type) {
    case LogTypeFast:
        device->setDeviceOptimizedFastLogDownload(false);
        break;
    case LogTypeSlow:
        device->setDeviceOptimizedSlowLogDownload(false);
        break;
    case LogTypeMain:
        device->setDeviceOptimizedMainLogDownload(false);
        break;
    case LogTypeText:
        device->setDeviceOptimizedTextLogDownload(false);
        break;
    }
}

void KVDeviceLogger::reportProgress(LogTypes type, KVDevice* device, uint index, uint tailIndex, uint endIndex,
                                    uint lastIndex, bool active)
{
    if (!device)
        return;
    uint logPos = 0;
    uint logSize = 0;
    // Percent, position and size all come from the ring indexes through logPercent.
    const double percent = logPercent(index, tailIndex, endIndex, lastIndex, logPos, logSize);
    switch (type) {
    case LogTypeFast:
        device->setDeviceStatusFastLogDownload(percent, logPos, logSize, active);
        break;
    case LogTypeSlow:
        device->setDeviceStatusSlowLogDownload(percent, logPos, logSize, active);
        break;
    case LogTypeMain:
        device->setDeviceStatusMainLogDownload(percent, logPos, logSize, active);
        break;
    case LogTypeText:
        device->setDeviceStatusTextLogDownload(percent, logPos, logSize, active);
        break;
    }
}

void KVDeviceLogger::askFor(LogTypes type, KVDevice* device, KVLoggerData* entry, uint index,
                            KVLoggerData::tLogState askedState)
{
    // With the gate shut nothing is requested and the entry waits; the waiting case of
    // handleLogStatus reopens it on a later report.
    if (requestGateOpen(type, device)) {
        requestRecord(type, device, index);
        // downloadIndex is set only for downloads; evaluate sets verifyIndex itself before
        // calling.
        if (askedState == KVLoggerData::LogDownloading)
            entry->downloadIndex = index;
        entry->logState = askedState;
    } else {
        entry->logState = KVLoggerData::LogWaiting;
    }
}

// ---------------------------------------------------------------------------------------------
// Status reports

void KVDeviceLogger::handleLogStatus(LogTypes type, KVDevice* device, QString uniqueId, uint headIndex,
                                     uint tailIndex, uint logLastIndex, bool success)
{
    if (!controller)
        return;
    KVLoggerData* entry = getLogVariabels(type, uniqueId);
    // The guard sends any stall reason to the device on every return below.
    const auto tell = qScopeGuard([&] { tellStall(type, device, entry); });
    // Reads are checked before the state changes, while the state still shows whether a record was
    // outstanding.
    checkReads(type, device, entry);
    // The ring's last index is kept even from a failed report; handleLogSave uses it for end and
    // wrapping.
    entry->logLastIndex = logLastIndex;
    if (!success) {
        // The state stays failed for later successful reports too; only a restart or a change to
        // normal mode moves it on.
        entry->logState = KVLoggerData::LogStatusFailed;
        return;
    }

    switch (entry->logState) {
    case KVLoggerData::LogStatusFailed:
        return;
    case KVLoggerData::LogRestartPending:
        // A restart wipes this device's stored status for the log before starting over.
        clearLogStatus(type, uniqueId, headIndex, tailIndex, logLastIndex);
        entry->logState = KVLoggerData::LogInitial;
        return;
    case KVLoggerData::LogInitial:
        // The first good report after a reset only arms the log; the next one evaluates it.
        entry->logState = KVLoggerData::LogReady;
        return;
    case KVLoggerData::LogReady:
        break;
    case KVLoggerData::LogVerifying:
    case KVLoggerData::LogDownloading:
        // An outstanding verify or download is dropped, and the log is evaluated afresh from the
        // stored copy.
        entry->logState = KVLoggerData::LogReady;
        break;
    case KVLoggerData::LogWaiting: {
        if (headIndex == tailIndex) {
            switchOptimizedOff(type, device);
            entry->logState = KVLoggerData::LogReady;
            return;
        }
        uint position = 0, head = 0, tail = 0, last = 0;
        ushort size = 0;
        // Without stored status the entry stays waiting.
        if (!readLogStatus(type, uniqueId, position, head, tail, last, size))
            return;
        if (device) {
            const uint end = endIndex(type, headIndex, logLastIndex, size);
            // Progress uses the stored position against the device's current tail and is marked
            // inactive.
            reportProgress(type, device, position, tailIndex, end, logLastIndex, false);
            if (isOptimized(type, device) || requestGateOpen(type, device))
                entry->logState = KVLoggerData::LogReady; // the next report evaluates
        }
        return;
    }
    }
    evaluate(type, device, uniqueId, entry, headIndex, tailIndex, logLastIndex);
}

void KVDeviceLogger::downloadFromTail(LogTypes type, KVDevice* device, const QString& uniqueId,
                                      KVLoggerData* entry, uint headIndex, uint tailIndex, uint lastIndex)
{
    // The stored status starts over at position 0 with the device's current ring bounds.
    saveLogStatus(type, uniqueId, 0, headIndex, tailIndex, lastIndex);
    // This asks directly, without the request gate.
    if (device)
        requestRecord(type, device, tailIndex);
    entry->downloadIndex = tailIndex;
    entry->logState = KVLoggerData::LogDownloading;
}

void KVDeviceLogger::evaluate(LogTypes type, KVDevice* device, const QString& uniqueId, KVLoggerData* entry,
                              uint headIndex, uint tailIndex, uint lastIndex)
{
    if (headIndex == tailIndex) {
        switchOptimizedOff(type, device); // the device's log is empty
        return;
    }

    uint position = 0, head = 0, tail = 0, last = 0;
    ushort size = 0;
    // With no stored status for this device and log, everything is downloaded from the tail.
    if (!readLogStatus(type, uniqueId, position, head, tail, last, size)) {
        downloadFromTail(type, device, uniqueId, entry, headIndex, tailIndex, lastIndex);
        return;
    }

    const uint end = endIndex(type, headIndex, lastIndex, size);
    uint next = position;
    bool complete = false;
    // Unwrapped ring: a stored position beyond end is stale, so verification restarts at the tail.
    if (end > tailIndex) {
        if (position > end)
            next = tailIndex;
        else if (position == end)
            complete = true;
    } else {
        // Wrapped ring: a position in the gap between end and tail no longer exists on the device,
        // so tail 50, end 20 and position 30 give next 50.
        if (end < position && position < tailIndex)
            next = tailIndex;
        else if (position == end)
            complete = true;
    }

    // When the stored copy already reaches end there is nothing to fetch, and the state is left as
    // it is.
    if (complete) {
        switchOptimizedOff(type, device);
        reportProgress(type, device, position, tailIndex, end, lastIndex, false);
        return;
    }
    if (!device)
        return;
    // The record at next is asked for and compared with the stored copy before downloading carries
    // on after it.
    entry->verifyIndex = next;
    askFor(type, device, entry, next, KVLoggerData::LogVerifying);
    reportProgress(type, device, next, tailIndex, end, lastIndex, false);
}

// ---------------------------------------------------------------------------------------------
// Records

void KVDeviceLogger::handleLogSave(LogTypes type, KVDevice* device, QString uniqueId, uint headIndex,
                                   uint tailIndex, uint recordIndex, QByteArray recordData)
{
    if (!controller)
        return;
    KVLoggerData* entry = getLogVariabels(type, uniqueId);
    const auto tell = qScopeGuard([&] { tellStall(type, device, entry); });
    // lastIndex comes from the latest status report, not from this record's signal.
    const uint last = entry->logLastIndex;
    const uint end = endIndex(type, headIndex, last, recordData.size());
    // The next index depends on the log: fast and slow advance around the ring, main counts up,
    // and text moves on by the record's byte length.
    const auto nextAfter = [&](uint index) {
        switch (type) {
        case LogTypeFast:
        case LogTypeSlow:
            return singleAdvance(index, tailIndex, headIndex, last);
        case LogTypeMain:
            return index + 1;
        case LogTypeText:
            break;
        }
        return index + uint(recordData.size());
    };
    // Progress for this record is reported as active.
    const auto progress = [&] { reportProgress(type, device, recordIndex, tailIndex, end, last, true); };

    switch (entry->logState) {
    case KVLoggerData::LogVerifying: {
        moved(type, device, entry, false); // a record came: the reads answer
        QByteArray stored;
        if (!readLogRecord(type, uniqueId, recordIndex, stored)) {
            if (recordIndex == entry->verifyIndex) {
                // Nothing stored where the copy should go on: the device's log was reset or
                // resized under the stored copy. Treated as no stored copy, so the download
                // starts again at the tail instead of asking for the same record forever.
                downloadFromTail(type, device, uniqueId, entry, headIndex, tailIndex, last);
                if (!device)
                    entry->logState = KVLoggerData::LogReady;
            } else {
                // A record asked for before the latest status report; the next report decides.
                entry->logState = KVLoggerData::LogReady;
            }
            progress();
            return;
        }
        uint next;
        // On a match, downloading carries on after the record unless next equals head: for fast
        // with head 40, record 39 gives next 40 and the log is up to date.
        if (stored == recordData) {
            next = recordIndex == end ? end : nextAfter(recordIndex);
            if (next == headIndex) {
                entry->logState = KVLoggerData::LogReady;
                progress();
                return;
            }
        } else {
            qCDebug(lcKvDeviceLog) << "Sizes" << stored.size() << recordData.size();
            qCDebug(lcKvDeviceLog) << "curDbData..:" << stored.toHex(' ');
            qCDebug(lcKvDeviceLog) << "recordData.:" << recordData.toHex(' ');
            // On a mismatch the stored copy no longer matches the device, so the download restarts
            // at the tail.
            next = tailIndex;
            if (type == LogTypeText && recordData.startsWith(stored))
                next = recordIndex; // the chunk grew: ask for it again and store it
        }
        if (!device) {
            entry->logState = KVLoggerData::LogReady;
            return;
        }
        askFor(type, device, entry, next, KVLoggerData::LogDownloading);
        progress();
        return;
    }
    case KVLoggerData::LogDownloading: {
        // Requests and replies are not matched: a record of an earlier request (a verification
        // asked for twice by two status reports, say) can arrive after the next record was asked
        // for. Only the record asked for is stored; storing another one again would give it a
        // new run-time sequence and cloud index, a duplicate for the upload.
        if (recordIndex != entry->downloadIndex) {
            progress();
            return;
        }
        // Queued for the writer, the record counts as saved: a failure stops the download when
        // the writer reports it, and the records queued behind it are not stored. After the store
        // refused one, each record is stored here, at once, until the store takes one again.
        const bool saved = entry->storeStalled
            ? saveLogRecord(type, uniqueId, recordIndex, end, tailIndex, last, recordData)
            : queueRecord(type, uniqueId, recordIndex, end, tailIndex, last, recordData)
                || saveLogRecord(type, uniqueId, recordIndex, end, tailIndex, last, recordData);
        // A success clears any stall; a failure records the last store error as the stall reason.
        if (saved)
            moved(type, device, entry, true);
        else
            storeFailed(entry, m_lastStoreError);
        // The download stops after a failure or at the last record, and the next status report
        // decides what follows.
        if (!saved || recordIndex == end) {
            entry->logState = KVLoggerData::LogReady;
            progress();
            return;
        }
        const uint next = nextAfter(recordIndex);
        // Reaching head means the device has no newer record.
        if (next == headIndex) {
            entry->logState = KVLoggerData::LogReady;
            progress();
            return;
        }
        if (!device) {
            entry->logState = KVLoggerData::LogReady;
            return;
        }
        askFor(type, device, entry, next, KVLoggerData::LogDownloading);
        progress();
        return;
    }
    default:
        progress();
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Slots

void KVDeviceLogger::slotDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error)
{
    Q_UNUSED(oldMode)
    Q_UNUSED(error)
    if (newMode != DevModeNormal || !device)
        return;
    // Only a change into normal mode resets. All four logs of the device go back to initial, with
    // entries created if needed, so each log's next status report only arms it.
    const QString uniqueId = device->uniqueId();
    for (LogTypes type : { LogTypeFast, LogTypeSlow, LogTypeMain, LogTypeText })
        getLogVariabels(type, uniqueId)->logState = KVLoggerData::LogInitial;
}

void KVDeviceLogger::restart(LogTypes type, const QString& uniqueId)
{
    // The next successful status report clears the stored status and starts from initial; a failed
    // one turns the state into failed instead.
    getLogVariabels(type, uniqueId)->logState = KVLoggerData::LogRestartPending;
}

void KVDeviceLogger::slotDeviceFastLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex,
                                             quint32 tailIndex, quint32 logLastIndex, bool success)
{
    handleLogStatus(LogTypeFast, device, uniqueId, headIndex, tailIndex, logLastIndex, success);
}

void KVDeviceLogger::slotDeviceFastLogSave(KVDevice* device, QString uniqueId, quint32 headIndex,
                                           quint32 tailIndex, quint32 recordIndex, QByteArray recordData)
{
    handleLogSave(LogTypeFast, device, uniqueId, headIndex, tailIndex, recordIndex, recordData);
}

void KVDeviceLogger::slotDeviceFastLogReStart(KVDevice*, QString uniqueId)
{
    // The device argument is not used; only the id selects the entry.
    restart(LogTypeFast, uniqueId);
}

void KVDeviceLogger::slotDeviceSlowLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex,
                                             quint32 tailIndex, quint32 logLastIndex, bool success)
{
    handleLogStatus(LogTypeSlow, device, uniqueId, headIndex, tailIndex, logLastIndex, success);
}

void KVDeviceLogger::slotDeviceSlowLogSave(KVDevice* device, QString uniqueId, quint32 headIndex,
                                           quint32 tailIndex, quint32 recordIndex, QByteArray recordData)
{
    handleLogSave(LogTypeSlow, device, uniqueId, headIndex, tailIndex, recordIndex, recordData);
}

void KVDeviceLogger::slotDeviceSlowLogReStart(KVDevice*, QString uniqueId)
{
    restart(LogTypeSlow, uniqueId);
}

void KVDeviceLogger::slotDeviceMainLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex,
                                             quint32 tailIndex, quint32 logLastIndex, bool success)
{
    handleLogStatus(LogTypeMain, device, uniqueId, headIndex, tailIndex, logLastIndex, success);
}

void KVDeviceLogger::slotDeviceMainLogSave(KVDevice* device, QString uniqueId, quint32 headIndex,
                                           quint32 tailIndex, quint32 recordIndex, QByteArray recordData)
{
    handleLogSave(LogTypeMain, device, uniqueId, headIndex, tailIndex, recordIndex, recordData);
}

void KVDeviceLogger::slotDeviceMainLogReStart(KVDevice*, QString uniqueId)
{
    restart(LogTypeMain, uniqueId);
}

void KVDeviceLogger::slotDeviceTextLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex,
                                             quint32 tailIndex, quint32 logLastIndex, bool success)
{
    handleLogStatus(LogTypeText, device, uniqueId, headIndex, tailIndex, logLastIndex, success);
}

void KVDeviceLogger::slotDeviceTextLogSave(KVDevice* device, QString uniqueId, quint32 headIndex,
                                           quint32 tailIndex, quint32 recordIndex, QByteArray recordData)
{
    handleLogSave(LogTypeText, device, uniqueId, headIndex, tailIndex, recordIndex, recordData);
}

void KVDeviceLogger::slotDeviceTextLogReStart(KVDevice*, QString uniqueId)
{
    restart(LogTypeText, uniqueId);
}
