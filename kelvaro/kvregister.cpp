/*
 * KVRegister keeps the state of one device register that the GUI thread and the port thread share,
 * all of it under one read-write lock. Writes enter a bounded queue through queueWrite; the port
 * thread reads the oldest with getFromWriteQueue and removes it with removeFromWriteQueue once it
 * has been served. Read results come in through storeReadContent, which either moves an index
 * register's sweep on or clears the pending read request, and then emits sigRegisterRead. Each
 * change to a field the scheduler looks at is packed again by publishScheduling into one atomic
 * word, so the port thread can poll without the lock. Dedicated index requests wait in a list
 * until advanceSweep takes them, sweep their own range, and then hand back to the normal sweep at
 * its resume index.
 */
#include "kvregister.h"

#include "kvcontroller.h"
#include "kvlogging.h"

#include <QDebug>
#include <QMetaMethod>
#include <QPointer>
#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

KVRegister::KVRegister(quint8 deviceId, quint8 registerId, PriorityTypes priority, RegDataTypes dataType,
                       QObject* parent)
    : QObject(parent)
{
    constructorInit(deviceId, registerId, priority, dataType);
}

KVRegister::KVRegister(QObject* parent)
    : QObject(parent)
{
    // Device 0, register 0, low priority and raw data until the setters change them.
    constructorInit(0, 0, PriorityLow, RegDataRaw);
}

KVRegister::~KVRegister()
{
    QWriteLocker locker(&m_lock);
    m_writeQueue.clear();
    m_indexRequests.clear();
    m_readContent.clear();
    m_writeContent.clear();
}

void KVRegister::constructorInit(quint8 deviceId, quint8 registerId, PriorityTypes priority, RegDataTypes dataType)
{
    // Takes the write lock itself, so calling it while already holding m_lock would deadlock: the
    // lock is not recursive.
    QWriteLocker locker(&m_lock);
    m_registerId = registerId;
    m_deviceId = deviceId;
    m_priority = priority;
    m_dataType = dataType;

    m_indexRequests.clear();
    m_requestTaken = false;
    m_isIndex = false;
    m_restart = false;
    m_dedicatedSweep = false;
    m_indexStep = 1;
    m_firstIndex = 0;
    m_lastIndex = 0;
    m_dedicatedFirstIndex = 0;
    m_dedicatedLastIndex = 0;
    m_postponeTimer.invalidate();
    m_postponement = 0;
    m_nextReadIndex = 0;
    m_resumeIndex = 0;

    m_live = true;
    m_ignoreTimeout = false;
    m_ignoreReadAfterWrite = false;
    m_treatNackAsBusy = false;
    m_writeQueueEnabled = false;
    m_extendedTimeout = 0;
    // Only the limits get values here; the running counts start at 0, so every update*RetryCount
    // returns false until init*, setRetryCounters or a new register id loads them (timeout 4, CRC
    // 4, busy 9, COM 4).
    m_timeoutRetries = 4;
    m_timeoutRetryCount = 0;
    m_crcRetries = 4;
    m_crcRetryCount = 0;
    m_busyRetries = 9;
    m_busyRetryCount = 0;
    m_comRetries = 4;
    m_comRetryCount = 0;

    m_readRequest = false;
    // With m_readReported false, lastRead and copyLastRead report nothing until the first
    // storeReadContent that counts as new.
    m_readReported = false;
    m_readStatus = RegGetTimeout;
    m_readIndex = 0;
    m_readContent.clear();
    m_writeStatus = RegSetTimeout;
    m_writeIndex = 0;
    m_writeContent.clear();
    m_writeType = RegWritePlain;
    m_writeOverflowCount = 0;
    m_writeQueue.clear();
    m_writesClosed = false;
    // With these defaults the published word is only the priority bits plus the live bit: nothing
    // is pending and nothing is dedicated.
    publishScheduling();
}

// ---------------------------------------------------------------------------------------------
// Accessors

quint8 KVRegister::deviceId() const
{
    // Each accessor holds the read lock just long enough to copy one field, so readers run side by
    // side but wait for any writer.
    QReadLocker locker(&m_lock);
    return m_deviceId;
}

quint8 KVRegister::registerId() const
{
    QReadLocker locker(&m_lock);
    return m_registerId;
}

PriorityTypes KVRegister::priorityLevel() const
{
    QReadLocker locker(&m_lock);
    return m_priority;
}

RegDataTypes KVRegister::registerDataType() const
{
    QReadLocker locker(&m_lock);
    return m_dataType;
}

bool KVRegister::isIndex() const
{
    QReadLocker locker(&m_lock);
    return m_isIndex;
}

quint32 KVRegister::curReadIndex() const
{
    QReadLocker locker(&m_lock);
    // This is the index the sweep will ask for next, not the index of the last stored read (that
    // is getReadIndex).
    return m_nextReadIndex;
}

bool KVRegister::isLive() const
{
    QReadLocker locker(&m_lock);
    return m_live;
}

bool KVRegister::hasIgnoreTimeout() const
{
    QReadLocker locker(&m_lock);
    return m_ignoreTimeout;
}

bool KVRegister::hasIgnoreReadAfterWrite() const
{
    QReadLocker locker(&m_lock);
    return m_ignoreReadAfterWrite;
}

bool KVRegister::hasTreatNackAsBusy() const
{
    QReadLocker locker(&m_lock);
    return m_treatNackAsBusy;
}

bool KVRegister::hasWriteQueueEnabled() const
{
    QReadLocker locker(&m_lock);
    return m_writeQueueEnabled;
}

int KVRegister::extendedTimeout() const
{
    QReadLocker locker(&m_lock);
    return m_extendedTimeout;
}

int KVRegister::busyRetries() const
{
    QReadLocker locker(&m_lock);
    return m_busyRetries;
}

RegGetStatusTypes KVRegister::getReadStatus() const
{
    QReadLocker locker(&m_lock);
    return m_readStatus;
}

QByteArray KVRegister::getReadContent() const
{
    QReadLocker locker(&m_lock);
    return m_readContent;
}

quint32 KVRegister::getReadIndex() const
{
    QReadLocker locker(&m_lock);
    return m_readIndex;
}

bool KVRegister::hasReadRequest() const
{
    QReadLocker locker(&m_lock);
    return m_readRequest;
}

bool KVRegister::hasDedicatedIndexRequest() const
{
    QReadLocker locker(&m_lock);
    return m_dedicatedSweep;
}

RegSetStatusTypes KVRegister::getWriteStatus() const
{
    QReadLocker locker(&m_lock);
    return m_writeStatus;
}

QByteArray KVRegister::getWriteContent() const
{
    QReadLocker locker(&m_lock);
    return m_writeContent;
}

RegWriteTypes KVRegister::getWriteType() const
{
    QReadLocker locker(&m_lock);
    return m_writeType;
}

int KVRegister::getWriteOverflowCnt() const
{
    QReadLocker locker(&m_lock);
    return m_writeOverflowCount;
}

int KVRegister::getTimeoutRetryCount() const
{
    QReadLocker locker(&m_lock);
    return m_timeoutRetryCount;
}

int KVRegister::getCRCRetryCount() const
{
    QReadLocker locker(&m_lock);
    return m_crcRetryCount;
}

int KVRegister::getBusyRetryCount() const
{
    QReadLocker locker(&m_lock);
    return m_busyRetryCount;
}

int KVRegister::getCOMRetryCount() const
{
    QReadLocker locker(&m_lock);
    return m_comRetryCount;
}

bool KVRegister::hasWriteContent() const
{
    QReadLocker locker(&m_lock);
    // Reports the queue, not m_writeContent, which only holds the result of the last write served.
    return !m_writeQueue.isEmpty();
}

bool KVRegister::hasDedicatedWriteContent() const
{
    QReadLocker locker(&m_lock);
    return !m_writeQueue.isEmpty() && m_writeQueue.first().dedicated;
}

namespace {
// Bits of the published scheduling state; the priority (a small signed number) takes the bits
// above them.
constexpr quint32 kSchedLive = 1u << 0;
constexpr quint32 kSchedDedicatedWrite = 1u << 1;
constexpr quint32 kSchedDedicatedIndex = 1u << 2;
constexpr quint32 kSchedPending = 1u << 3;
constexpr int kSchedPriorityShift = 8;
} // namespace

// Caller holds the write lock, after changing any of the fields the scheduler asks for.
void KVRegister::publishScheduling()
{
    // The priority goes through qint32 before the shift so its bits sit above the flag bits.
    // Example: priority 2, live and pending gives (2 << 8) | 1 | 8 = 0x209.
    quint32 bits = quint32(qint32(m_priority)) << kSchedPriorityShift;
    if (m_live)
        bits |= kSchedLive;
    // Only the oldest queued write decides the dedicated-write bit, because the port serves the
    // queue in order.
    if (!m_writeQueue.isEmpty() && m_writeQueue.first().dedicated)
        bits |= kSchedDedicatedWrite;
    if (m_dedicatedSweep)
        bits |= kSchedDedicatedIndex;
    if (!m_writeQueue.isEmpty() || m_readRequest)
        bits |= kSchedPending;
    // The release store pairs with the acquire load in schedulingState(), which reads the word
    // without taking m_lock.
    m_scheduling.store(bits, std::memory_order_release);
}

KVRegister::SchedulingState KVRegister::schedulingState() const
{
    const quint32 bits = m_scheduling.load(std::memory_order_acquire);
    SchedulingState state;
    // Shifting the signed value back restores the priority: 0x209 gives 2, and its low bits give
    // live and pending.
    state.priority = PriorityTypes(qint32(bits) >> kSchedPriorityShift);
    state.live = bits & kSchedLive;
    state.dedicatedWrite = bits & kSchedDedicatedWrite;
    state.dedicatedIndex = bits & kSchedDedicatedIndex;
    state.pending = bits & kSchedPending;
    return state;
}

bool KVRegister::hasListeners() const
{
    // The QMetaMethod is looked up once and kept. isSignalConnected needs no register lock.
    static const QMetaMethod readSignal = QMetaMethod::fromSignal(&KVRegister::sigRegisterRead);
    return isSignalConnected(readSignal);
}

// ---------------------------------------------------------------------------------------------
// Setters

void KVRegister::setDeviceId(quint8 Id)
{
    QWriteLocker locker(&m_lock);
    const quint8 oldId = m_deviceId;
    m_deviceId = Id;
    // The lock is released before the emit, so a directly connected slot can call back into the
    // register.
    locker.unlock();
    if (oldId != Id)
        emit sigRegisterDeviceIdChanged(oldId, Id);
}

void KVRegister::setRegisterId(quint8 Id)
{
    QWriteLocker locker(&m_lock);
    const quint8 oldId = m_registerId;
    m_registerId = Id;
    // A new register id clears index mode, the dedicated sweep, the per-request flags and the
    // retry counts, even when the id stays the same.
    resetRequestSettings();
    // resetRequestSettings may have cleared the dedicated sweep, so the word is published again.
    publishScheduling();
    locker.unlock();
    if (oldId != Id)
        emit sigRegisterIdChanged(oldId, Id);
}

KVRegister::RequestSettings KVRegister::requestSettings() const
{
    QReadLocker locker(&m_lock);
    RequestSettings settings;
    settings.deviceId = m_deviceId;
    settings.registerId = m_registerId;
    settings.treatNackAsBusy = m_treatNackAsBusy;
    settings.extendedTimeout = m_extendedTimeout;
    return settings;
}

void KVRegister::setRequestSettings(const RequestSettings& settings)
{
    QWriteLocker locker(&m_lock);
    const quint8 oldRegisterId = m_registerId;
    const quint8 oldDeviceId = m_deviceId;
    m_registerId = settings.registerId;
    // This has to run before the two assignments below, because it resets treatNackAsBusy and
    // extendedTimeout; in the other order the new values would be lost.
    resetRequestSettings();
    m_deviceId = settings.deviceId;
    m_treatNackAsBusy = settings.treatNackAsBusy;
    m_extendedTimeout = settings.extendedTimeout;
    publishScheduling();
    locker.unlock();
    if (oldRegisterId != settings.registerId)
        emit sigRegisterIdChanged(oldRegisterId, settings.registerId);
    if (oldDeviceId != settings.deviceId)
        emit sigRegisterDeviceIdChanged(oldDeviceId, settings.deviceId);
}

// Per-request settings start afresh for a new register id, whether it changed or not.
void KVRegister::resetRequestSettings()
{
    m_isIndex = false;
    m_restart = false;
    // Without an index setting no sweep can run to its end any more; a dedicated sweep left
    // standing would keep the register urgent for ever.
    m_dedicatedSweep = false;
    m_requestTaken = false;
    m_ignoreTimeout = false;
    m_ignoreReadAfterWrite = false;
    m_treatNackAsBusy = false;
    m_extendedTimeout = 0;
    // Retry counts are loaded from the current limits, so the next request starts with its full
    // budget.
    m_timeoutRetryCount = m_timeoutRetries;
    m_crcRetryCount = m_crcRetries;
    m_busyRetryCount = m_busyRetries;
    m_comRetryCount = m_comRetries;
}

void KVRegister::setPriorityLevel(PriorityTypes priority)
{
    QWriteLocker locker(&m_lock);
    const bool changed = m_priority != priority;
    m_priority = priority;
    publishScheduling();
    locker.unlock();
    if (changed)
        emit sigRegisterPriorityChanged(priority);
}

void KVRegister::setRegisterDataType(RegDataTypes dataType)
{
    QWriteLocker locker(&m_lock);
    const bool changed = m_dataType != dataType;
    m_dataType = dataType;
    // The data type has no place in the scheduling word, so nothing is published.
    locker.unlock();
    if (changed)
        emit sigRegisterDataTypeChanged(dataType);
}

void KVRegister::setIsIndex(bool status, bool dedicated, bool restart, quint32 firstIndex, quint32 lastIndex,
                            quint32 indexSteps)
{
    QWriteLocker locker(&m_lock);
    // restart is not part of this test, so a call that differs only in restart changes nothing and
    // emits no signal.
    if (m_isIndex == status && m_dedicatedSweep == dedicated && m_firstIndex == firstIndex
        && m_lastIndex == lastIndex && m_indexStep == indexSteps)
        return;

    m_isIndex = status;
    m_dedicatedSweep = dedicated && status;
    // A real range forces a restart even when restart is false. Example: first 0, last 10 gives
    // true; first = last = 5 with restart false gives false.
    m_restart = status && (restart || firstIndex != lastIndex);
    m_postponement = 0;
    m_firstIndex = firstIndex;
    // The dedicated range starts equal to the configured range, so a dedicated sweep set here
    // covers the whole range.
    m_dedicatedFirstIndex = firstIndex;
    m_lastIndex = lastIndex;
    m_dedicatedLastIndex = lastIndex;
    // With postponement 0 and a freshly started timer, advanceSweep treats the postponement as
    // over once more than 0 ms have passed.
    m_postponeTimer.start();
    m_indexStep = indexSteps;
    m_nextReadIndex = firstIndex;
    m_resumeIndex = firstIndex;
    // Dedicated requests still waiting are thrown away together with any taken one.
    m_indexRequests.clear();
    m_requestTaken = false;

    // Copied under the lock so the signal can carry consistent values after unlock.
    const bool isIndex = m_isIndex;
    const bool dedicatedSweep = m_dedicatedSweep;
    const quint32 first = m_firstIndex;
    const quint32 last = m_lastIndex;
    const quint32 step = m_indexStep;
    publishScheduling();
    locker.unlock();
    emit sigRegisterIsIndexChanged(isIndex, dedicatedSweep, first, last, step);
}

void KVRegister::setDedicatedIndex(quint32 firstIndex, quint32 lastIndex, int postpone_ms)
{
    QWriteLocker locker(&m_lock);
    tIndexRequest request;
    request.firstIndex = firstIndex;
    request.lastIndex = lastIndex;
    request.postponement = postpone_ms;
    // Requests are appended without checking for duplicates. Only advanceSweep consumes them, and
    // only while an index register's reads are being stored, so nothing is published here.
    m_indexRequests.append(request);
    locker.unlock();
    KVController::wakeOwnerOf(this);
}

void KVRegister::setIsLive(bool alive)
{
    QWriteLocker locker(&m_lock);
    const bool changed = m_live != alive;
    m_live = alive;
    publishScheduling();
    locker.unlock();
    if (changed)
        emit sigRegisterIsLiveChanged(alive);
}

void KVRegister::setIgnoreTimeout(bool ignore)
{
    QWriteLocker locker(&m_lock);
    const bool changed = m_ignoreTimeout != ignore;
    m_ignoreTimeout = ignore;
    locker.unlock();
    if (changed)
        emit sigRegisterIgnoreTimeoutChanged(ignore);
}

void KVRegister::setIgnoreReadAfterWrite(bool ignore)
{
    QWriteLocker locker(&m_lock);
    const bool changed = m_ignoreReadAfterWrite != ignore;
    m_ignoreReadAfterWrite = ignore;
    locker.unlock();
    if (changed)
        emit sigRegisterIgnoreReadAfterWriteChanged(ignore);
}

void KVRegister::setTreatNackAsBusy(bool state)
{
    QWriteLocker locker(&m_lock);
    // This setter, and the two after it, emit no signal and publish nothing, since none of these
    // fields is in the scheduling word.
    m_treatNackAsBusy = state;
}

void KVRegister::setWriteQueueEnabled(bool enabled)
{
    QWriteLocker locker(&m_lock);
    m_writeQueueEnabled = enabled;
}

void KVRegister::setExtendedTimeout(int timeout_ms)
{
    QWriteLocker locker(&m_lock);
    m_extendedTimeout = timeout_ms;
}

void KVRegister::setTimeoutRetries(int retries)
{
    QWriteLocker locker(&m_lock);
    const bool changed = m_timeoutRetries != retries;
    // Changing a limit does not touch the running count. The new limit applies at the next init
    // with n < 0, setRetryCounters or register-id reset.
    m_timeoutRetries = retries;
    locker.unlock();
    if (changed)
        emit sigRegisterTimeoutRetriesChanged(retries);
}

void KVRegister::setCRCRetries(int retries)
{
    QWriteLocker locker(&m_lock);
    const bool changed = m_crcRetries != retries;
    m_crcRetries = retries;
    locker.unlock();
    if (changed)
        emit sigRegisterCRCRetriesChanged(retries);
}

void KVRegister::setBusyRetries(int retries)
{
    QWriteLocker locker(&m_lock);
    const bool changed = m_busyRetries != retries;
    m_busyRetries = retries;
    locker.unlock();
    if (changed)
        emit sigRegisterBusyRetriesChanged(retries);
}

void KVRegister::setCOMRetries(int retries)
{
    QWriteLocker locker(&m_lock);
    const bool changed = m_comRetries != retries;
    m_comRetries = retries;
    locker.unlock();
    if (changed)
        emit sigRegisterCOMRetriesChanged(retries);
}

void KVRegister::setReadRequest()
{
    QWriteLocker locker(&m_lock);
    m_readRequest = true;
    // A requested index register delivers one full sweep from its first index.
    if (m_isIndex && m_firstIndex != m_lastIndex)
        m_restart = true;
    // Sets the pending bit so the scheduler sees the request before the wake-up arrives.
    publishScheduling();
    locker.unlock();
    KVController::wakeOwnerOf(this);
}

// ---------------------------------------------------------------------------------------------
// Retry counts

void KVRegister::setRetryCounters()
{
    QWriteLocker locker(&m_lock);
    m_timeoutRetryCount = m_timeoutRetries;
    m_crcRetryCount = m_crcRetries;
    m_busyRetryCount = m_busyRetries;
    m_comRetryCount = m_comRetries;
}

void KVRegister::initTimeoutRetryCount(int n)
{
    QWriteLocker locker(&m_lock);
    // n < 0 loads the limit: n = -1 with limit 4 gives 4, while n = 0 allows no retry at all.
    m_timeoutRetryCount = n < 0 ? m_timeoutRetries : n;
}

void KVRegister::initCRCRetryCount(int n)
{
    QWriteLocker locker(&m_lock);
    m_crcRetryCount = n < 0 ? m_crcRetries : n;
}

void KVRegister::initBusyRetryCount(int n)
{
    QWriteLocker locker(&m_lock);
    m_busyRetryCount = n < 0 ? m_busyRetries : n;
}

void KVRegister::initCOMRetryCount(int n)
{
    QWriteLocker locker(&m_lock);
    m_comRetryCount = n < 0 ? m_comRetries : n;
}

namespace {

bool takeRetry(qint32& count)
{
    // Counts below 1, negative ones included, refuse a retry. Example: 2 gives true then 1, 1
    // gives true then 0, and 0 gives false.
    if (count < 1)
        return false;
    --count;
    return true;
}

} // namespace

bool KVRegister::updateTimeoutRetryCount()
{
    QWriteLocker locker(&m_lock);
    return takeRetry(m_timeoutRetryCount);
}

bool KVRegister::updateCRCRetryCount()
{
    QWriteLocker locker(&m_lock);
    return takeRetry(m_crcRetryCount);
}

bool KVRegister::updateBusyRetryCount()
{
    QWriteLocker locker(&m_lock);
    return takeRetry(m_busyRetryCount);
}

bool KVRegister::updateCOMRetryCount()
{
    QWriteLocker locker(&m_lock);
    return takeRetry(m_comRetryCount);
}

// ---------------------------------------------------------------------------------------------
// Write queue

quint8 KVRegister::messageTypeFromWriteType(RegWriteTypes writeType)
{
    switch (writeType) {
    case RegWriteMsg6:
        return MsgWrite6;
    case RegWriteMsg7:
        return MsgWrite7;
    case RegWriteMsg9:
        return MsgWrite9;
    case RegWritePlain:
    // Any write type not listed is sent as a plain write.
    default:
        return MsgWrite;
    }
}

RegWriteTypes KVRegister::writeTypeFromMessageType(quint8 messageType)
{
    switch (messageType) {
    case MsgWrite6:
        return RegWriteMsg6;
    case MsgWrite7:
        return RegWriteMsg7;
    case MsgWrite9:
        return RegWriteMsg9;
    default:
        // The plain message type and any unknown one both map back to RegWritePlain.
        return RegWritePlain;
    }
}

bool KVRegister::queueWrite(const QByteArray& content, RegWriteTypes writeType, quint32 index, bool dedicated)
{
    // A port that is closing serves no more writes: what it has not sent by now it drops.
    KVController* port = KVController::ownerOf(this);
    // The port's close flag is read before the register lock is taken, and without it.
    const bool portCloses = port && port->closeRequested;
    QWriteLocker locker(&m_lock);
    // A refusal here is logged at debug level only and is not counted as an overflow.
    if (portCloses || m_writesClosed) {
        const quint8 id = m_registerId;
        const quint8 address = m_deviceId;
        locker.unlock();
        qCDebug(lcKvTransactions).noquote()
            << QStringLiteral("Write to register %1 of device %2 refused: its port closes or its device went away")
                   .arg(QString::number(id, 16).rightJustified(2, QLatin1Char('0')).toUpper(),
                        QString::number(address));
        return false;
    }
    // With the limit of 100, the 101st queued write is refused and only raises
    // m_writeOverflowCount.
    if (m_writeQueue.size() < WriteQueueLimit) {
        tWriteQueueEntry entry;
        entry.index = index;
        entry.content = content;
        entry.messageType = messageTypeFromWriteType(writeType);
        entry.dedicated = dedicated;
        m_writeQueue.append(entry);
        publishScheduling();
        locker.unlock();
        // The port loop is woken after unlock, so it can take the lock at once to read the new
        // entry.
        if (port)
            port->wakeLoop();
        return true;
    }
    ++m_writeOverflowCount;
    const quint8 id = m_registerId;
    locker.unlock();
    qDebug().noquote() << QStringLiteral("Register writequeue is full, register %1")
                              .arg(QString::number(id, 16).rightJustified(2, QLatin1Char('0')).toUpper());
    return false;
}

bool KVRegister::setWriteContent(QByteArray content, RegWriteTypes writeType, quint32 index)
{
    return queueWrite(content, writeType, index, false);
}

bool KVRegister::setDedicatedWriteContent(QByteArray content, RegWriteTypes writeType, quint32 index)
{
    return queueWrite(content, writeType, index, true);
}

tWriteQueueEntry KVRegister::getFromWriteQueue()
{
    QWriteLocker locker(&m_lock);
    // An empty queue gives a default entry: index 0, empty content, message type 0, not dedicated.
    if (m_writeQueue.isEmpty())
        return tWriteQueueEntry();
    // Without the queue only the newest value matters: older ones are dropped unsent.
    if (!m_writeQueueEnabled) {
        // Example: with the queue disabled, [A, B, C] becomes [C] and C is returned.
        while (m_writeQueue.size() > 1)
            m_writeQueue.removeFirst();
        publishScheduling();
    }
    // The entry is returned as a copy and stays queued until removeFromWriteQueue, so calling this
    // twice returns the same write.
    return m_writeQueue.first();
}

void KVRegister::removeFromWriteQueue()
{
    QWriteLocker locker(&m_lock);
    if (!m_writeQueue.isEmpty())
        m_writeQueue.removeFirst();
    // The size fits in quint8 because the queue never grows past WriteQueueLimit.
    const quint8 size = static_cast<quint8>(m_writeQueue.size());
    publishScheduling();
    locker.unlock();
    emit sigRegisterWriteQueueStatus(this, size);
}

void KVRegister::clearWriteQueue()
{
    QWriteLocker locker(&m_lock);
    m_writeQueue.clear();
    publishScheduling();
    locker.unlock();
    emit sigRegisterWriteQueueStatus(this, 0);
}

QList<tWriteQueueEntry> KVRegister::closeWrites(int keep)
{
    QWriteLocker locker(&m_lock);
    // Writes close even when nothing is dropped, so every later queueWrite is refused.
    m_writesClosed = true;
    // Example: keep 1 on a queue of 4 keeps the oldest one and returns the other 3, oldest first.
    // keep 5 bounds to 4, drops nothing, and returns early without a signal. A negative keep drops
    // everything.
    const int kept = qBound(0, keep, m_writeQueue.size());
    if (kept == m_writeQueue.size())
        return {};
    const QList<tWriteQueueEntry> dropped = m_writeQueue.mid(kept);
    m_writeQueue.erase(m_writeQueue.begin() + kept, m_writeQueue.end());
    publishScheduling();
    locker.unlock();
    emit sigRegisterWriteQueueStatus(this, static_cast<quint8>(kept));
    return dropped;
}

bool KVRegister::writesClosed() const
{
    QReadLocker locker(&m_lock);
    return m_writesClosed;
}

// ---------------------------------------------------------------------------------------------
// Results

void KVRegister::storeWriteContent(RegSetStatusTypes status, QByteArray data, quint32 index, quint8 messageType)
{
    QWriteLocker locker(&m_lock);
    m_writeStatus = status;
    m_writeIndex = index;
    m_writeContent = data;
    // The write type is rebuilt from the frame's message type, so an unknown type is stored as
    // plain.
    m_writeType = writeTypeFromMessageType(messageType);
    const quint8 writeType = static_cast<quint8>(m_writeType);
    locker.unlock();
    emit sigRegisterWrite(this, status, data, index, writeType);
}

void KVRegister::storeReadContent(RegGetStatusTypes status, QByteArray data, quint32 index, bool requested)
{
    QWriteLocker locker(&m_lock);
    // Computed before m_readRequest may be cleared below, so the read that fulfils a request is
    // reported as requested.
    const bool reportRequested = m_readRequest || (requested && !m_ignoreReadAfterWrite);
    // A read is a repeat only when data, index and status are all unchanged and no request is
    // involved. Example: the same bytes polled twice at the same index emit only once.
    const bool isNew = data != m_readContent || index != m_readIndex || status != m_readStatus || m_readRequest
        || requested;

    if (!isNew) {
        // A repeat still moves an index register's sweep; otherwise a register whose values never
        // change would keep reading the same index.
        if (m_isIndex) {
            advanceSweep(index);
            publishScheduling();
        }
        return;
    }

    m_readStatus = status;
    m_readIndex = index;
    m_readContent = data;
    m_readReported = true;
    if (m_isIndex)
        advanceSweep(index);
    else
        m_readRequest = false;
    publishScheduling();

    const RegDataTypes dataType = m_dataType;
    locker.unlock();
    // Emitted after unlock, with the data type copied while the lock was held.
    emit sigRegisterRead(this, status, dataType, data, index, reportRequested);
}

bool KVRegister::lastRead(LastRead& last) const
{
    QReadLocker locker(&m_lock);
    return copyLastRead(last);
}

bool KVRegister::copyLastRead(LastRead& last) const
{
    // An index register reports every step of its sweeps, as the index moves: its last read is
    // one element of a sweep, not the register's value, and a late reader follows the next sweep.
    if (!m_readReported || m_isIndex)
        return false;
    last.status = m_readStatus;
    last.dataType = m_dataType;
    last.data = m_readContent;
    last.index = m_readIndex;
    return true;
}

void KVRegister::startReader(QObject* receiver, const QMetaObject::Connection& connection, ReaderStart start,
                             ReadTeller tell)
{
    if (start == RequestRead) {
        setReadRequest();
        return;
    }
    // A connection still holds while its receiver is connected; a disconnected (or destroyed)
    // reader is told nothing.
    if (receiver->thread() == thread()) {
        // The receiver hears the register's reads directly, in the register's own thread: the
        // value is taken there, between two reads, and told at once.
        QPointer<KVRegister> self(this);
        QMetaObject::invokeMethod(
            receiver,
            [self, connection, tell] {
                LastRead last;
                if (self && connection && self->lastRead(last))
                    tell(self.data(), last);
            },
            Qt::QueuedConnection);
        return;
    }
    // The receiver hears the reads queued. The value is taken and posted under the lock that
    // storing a read takes: a read reported before it is no newer than the value, and one stored
    // after it is posted after it, so the last thing the reader hears is the newest value.
    QReadLocker locker(&m_lock);
    LastRead last;
    if (!copyLastRead(last))
        return;
    QMetaObject::invokeMethod(
        receiver,
        [reg = this, connection, tell, last] {
            if (connection)
                tell(reg, last);
        },
        Qt::QueuedConnection);
}

QMetaObject::Connection KVRegister::connectReader(QObject* receiver, const char* slot, ReaderStart start)
{
    static const char kSignal[] =
        "2sigRegisterRead(KVRegister*,RegGetStatusTypes,RegDataTypes,QByteArray,quint32,bool)";
    QMetaObject::Connection connection = connect(this, kSignal, receiver, slot);
    if (!connection)
        return connection;
    // The slot as connect found it: the text after its SLOT() code, normalised.
    const QMetaObject* meta = receiver->metaObject();
    const QMetaMethod method =
        meta->method(meta->indexOfMethod(QMetaObject::normalizedSignature(slot + 1).constData()));
    startReader(receiver, connection, start, [receiver, method](KVRegister* reg, const LastRead& last) {
        // The told read always carries requested false, like a polled read.
        method.invoke(receiver, Qt::DirectConnection, Q_ARG(KVRegister*, reg), Q_ARG(RegGetStatusTypes, last.status),
                      Q_ARG(RegDataTypes, last.dataType), Q_ARG(QByteArray, last.data), Q_ARG(quint32, last.index),
                      Q_ARG(bool, false));
    });
    return connection;
}

// The sweep helpers below run with the write lock held by storeReadContent.

void KVRegister::advanceSweep(quint32 index)
{
    // An invalid timer never counts as over. Until setIsIndex has started it, queued dedicated
    // requests are not taken. Example: postponement 500 ms with 600 ms elapsed counts as over.
    const bool postponementOver = m_postponeTimer.isValid() && m_postponeTimer.elapsed() > m_postponement;
    if (!postponementOver) {
        if (m_dedicatedSweep)
            dedicatedStep(index);
        else
            normalStep(index);
        return;
    }

    if (m_dedicatedSweep) {
        dedicatedStep(index);
        return;
    }
    if (m_indexRequests.isEmpty()) {
        // No request is waiting, so no taken flag may be left behind from a list that setIsIndex
        // has cleared.
        m_requestTaken = false;
        normalStep(index);
        return;
    }
    if (m_requestTaken) {
        // The postponement of the taken request is over: its sweep starts now, from its own
        // first index whatever the normal sweep has read in the meantime.
        m_dedicatedSweep = true;
        m_restart = true;
        dedicatedStep(index);
        return;
    }

    // The oldest request is taken first. The timer restarts, so its sweep begins only after its
    // own postponement.
    const tIndexRequest& request = m_indexRequests.first();
    m_dedicatedFirstIndex = request.firstIndex;
    m_dedicatedLastIndex = request.lastIndex;
    m_postponement = request.postponement;
    m_postponeTimer.start();
    m_requestTaken = true;
    // Restart makes the normal sweep head back toward its first index while the taken request
    // waits.
    m_restart = true;
    // The normal sweep later resumes after the current index. Example: first 0, last 10, step 2,
    // index 4 gives 4 + 1 < 10, so resume at 6; index 10 gives 11 < 10 false, so resume at 0.
    m_resumeIndex = (index + m_indexStep - 1 < m_lastIndex) ? index + m_indexStep : m_firstIndex;
    if (m_dedicatedSweep)
        dedicatedStep(index);
    else
        normalStep(index);
}

void KVRegister::normalStep(quint32 index)
{
    // The first index clears a pending restart. Any other index while restarting sends the next
    // read back to the first index and counts nothing.
    if (index == m_firstIndex) {
        m_restart = false;
    } else if (m_restart) {
        m_nextReadIndex = m_firstIndex;
        return;
    }
    // next moves on from its own value, not from index. Example: range 0 to 6, step 2: reads 0, 2
    // and 4 move it to 2, 4 and 6; reading 6 gives 7 < 6 false, so it wraps to 0 and clears the
    // read request.
    if (index + m_indexStep - 1 < m_lastIndex) {
        m_nextReadIndex += m_indexStep;
    } else {
        m_nextReadIndex = m_firstIndex;
        m_readRequest = false;
    }
}

void KVRegister::dedicatedStep(quint32 index)
{
    if (index == m_dedicatedFirstIndex) {
        m_restart = false;
    } else if (m_restart) {
        m_nextReadIndex = m_dedicatedFirstIndex;
        return;
    }
    // Example: dedicated range 3 to 5, step 1: reading 3 gives next 4, and 4 gives 5; reading 5
    // fails 5 < 5, so the sweep ends.
    if (index + m_indexStep - 1 < m_dedicatedLastIndex) {
        m_nextReadIndex += m_indexStep;
        return;
    }
    // Only a request that was actually taken leaves the list; one queued behind a dedicated
    // sweep started by setIsIndex waits for its own turn.
    if (m_requestTaken && !m_indexRequests.isEmpty())
        m_indexRequests.removeFirst();
    m_requestTaken = false;
    m_dedicatedSweep = false;
    // The normal sweep carries on at the resume index that was saved when the request was taken,
    // or at the first index after setIsIndex.
    m_nextReadIndex = m_resumeIndex;
    m_readRequest = false;
}
