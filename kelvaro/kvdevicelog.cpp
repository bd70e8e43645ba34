// KVDevice: which logs the module keeps, what the device-log store asked for, the download
// figures and the optimized download switch. The log store calls in from its own thread, the
// device-handling library from the GUI thread; every field here is read and written under the
// device lock.

#include "kvdevice.h"

#include "kvcontroller.h"

#include <QReadLocker>
#include <QWriteLocker>

// Keeps, under the device lock, which of the four logs the module has and each log's download
// figures, stall reason, request flags and optimized switch. Changes become per-log signals,
// emitted after the lock is released. The log store reports progress through setStatusLogDownload
// and asks for records through requestLogData, which also wakes the controller owning the device.
// Each group of per-log public methods wraps one helper keyed by LogTypes. Fast pairs with main
// and slow with text, so setting one log present clears its partner. The optimized switches of
// both channels combine into one flag that moves the device between normal and log-download mode.
LogTypes KVDevice::partnerOf(LogTypes log)
{
    // Fast and main are partners, as are slow and text; text and any value not listed give the
    // slow log.
    switch (log) {
    case LogTypeFast:
        return LogTypeMain;
    case LogTypeMain:
        return LogTypeFast;
    case LogTypeSlow:
        return LogTypeText;
    case LogTypeText:
        break;
    }
    return LogTypeSlow;
}

bool& KVDevice::hasFlag(LogTypes log)
{
    // Returns a reference to the member so setHasLog can both test and write through it; text and
    // any unlisted value map to the text flag. A caller that writes through it must hold the write
    // lock.
    switch (log) {
    case LogTypeFast:
        return m_hasFastLog;
    case LogTypeSlow:
        return m_hasSlowLog;
    case LogTypeMain:
        return m_hasMainLog;
    case LogTypeText:
        break;
    }
    return m_hasTextLog;
}

bool KVDevice::hasLogLocked(LogTypes log) const
{
    // The caller must already hold m_lock, read or write; the cast only reaches the shared
    // hasFlag, and nothing is written here.
    return const_cast<KVDevice*>(this)->hasFlag(log);
}

bool KVDevice::hasLog(LogTypes log) const
{
    // A read lock only: several readers may query at once while writers wait.
    QReadLocker locker(&m_lock);
    return hasLogLocked(log);
}

bool KVDevice::deviceHasFastLog() const { return hasLog(LogTypeFast); }
bool KVDevice::deviceHasSlowLog() const { return hasLog(LogTypeSlow); }
bool KVDevice::deviceHasMainLog() const { return hasLog(LogTypeMain); }
bool KVDevice::deviceHasTextLog() const { return hasLog(LogTypeText); }

void KVDevice::setHasLog(LogTypes log, bool hasLog)
{
    {
        QWriteLocker locker(&m_lock);
        bool& flag = hasFlag(log);
        // An unchanged value returns early, so a repeated call fires no signal.
        if (flag == hasLog)
            return;
        flag = hasLog;
        // The two logs of a channel exclude each other; the partner is cleared silently.
        if (hasLog)
            hasFlag(partnerOf(log)) = false;
    }
    // Sent after the lock is released, and only for the log asked about. A partner cleared above
    // gets no signal: setting fast while main is present leaves m_hasMainLog false with no main
    // signal.
    emitLogHasChanged(log, hasLog);
}

void KVDevice::setDeviceHasFastLog(bool hasLog) { setHasLog(LogTypeFast, hasLog); }
void KVDevice::setDeviceHasSlowLog(bool hasLog) { setHasLog(LogTypeSlow, hasLog); }
void KVDevice::setDeviceHasMainLog(bool hasLog) { setHasLog(LogTypeMain, hasLog); }
void KVDevice::setDeviceHasTextLog(bool hasLog) { setHasLog(LogTypeText, hasLog); }

double KVDevice::logPercent(LogTypes log, quint32& logPos, quint32& logSize) const
{
    QReadLocker locker(&m_lock);
    // A log the module lacks reports zeros for position, size and percent, whatever its channel
    // still holds.
    if (!hasLogLocked(log)) {
        logPos = 0;
        logSize = 0;
        return 0.0;
    }
    const LogChannel& ch = channel(log);
    logPos = ch.position;
    logSize = ch.size;
    return ch.percent;
}

double KVDevice::deviceFastLogPercent(quint32& logPos, quint32& logSize) const
{
    return logPercent(LogTypeFast, logPos, logSize);
}

double KVDevice::deviceSlowLogPercent(quint32& logPos, quint32& logSize) const
{
    return logPercent(LogTypeSlow, logPos, logSize);
}

double KVDevice::deviceMainLogPercent(quint32& logPos, quint32& logSize) const
{
    return logPercent(LogTypeMain, logPos, logSize);
}

double KVDevice::deviceTextLogPercent(quint32& logPos, quint32& logSize) const
{
    return logPercent(LogTypeText, logPos, logSize);
}

bool KVDevice::isOptimized(LogTypes log) const
{
    QReadLocker locker(&m_lock);
    // An absent log never counts as optimized, even if its channel flag is still set.
    return hasLogLocked(log) && channel(log).optimized;
}

bool KVDevice::deviceIsOptimizedFastLogDownload() const { return isOptimized(LogTypeFast); }
bool KVDevice::deviceIsOptimizedSlowLogDownload() const { return isOptimized(LogTypeSlow); }
bool KVDevice::deviceIsOptimizedMainLogDownload() const { return isOptimized(LogTypeMain); }
bool KVDevice::deviceIsOptimizedTextLogDownload() const { return isOptimized(LogTypeText); }

bool KVDevice::deviceIsOptimizedLogDownload() const
{
    QReadLocker locker(&m_lock);
    // Not tied to which logs are present: either channel's flag makes this true.
    return m_primary.optimized || m_secondary.optimized;
}

int KVDevice::deviceLogFailedReads(LogTypes log, RegGetStatusTypes& lastStatus) const
{
    QReadLocker locker(&m_lock);
    // There is no presence check here; the channel's counters are returned as they stand.
    const LogChannel& ch = channel(log);
    lastStatus = ch.lastReadFailure;
    return ch.failedReads;
}

quint8 KVDevice::logRecordRegister(LogTypes log)
{
    // Primary logs are read from one record register and the others from another; the logger
    // prints this value in its stall reason.
    return isPrimary(log) ? 0x87 : 0x8B;
}

QString KVDevice::deviceLogStallReason(LogTypes log) const
{
    QReadLocker locker(&m_lock);
    return channel(log).stallReason;
}

void KVDevice::setDeviceLogStalled(LogTypes log, QString reason)
{
    {
        QWriteLocker locker(&m_lock);
        QString& current = channel(log).stallReason;
        // An unchanged reason returns without a signal; an empty reason clears the stall.
        if (current == reason)
            return;
        current = reason;
    }
    emit sigDeviceLogStallChanged(this, log, reason);
}

void KVDevice::requestLogStatus(LogTypes log)
{
    QWriteLocker locker(&m_lock);
    // Only a present log gets the flag, and unlike requestLogData no wake-up is sent.
    if (hasLogLocked(log))
        channel(log).statusRequested = true;
}

void KVDevice::requestFastLogStatus() { requestLogStatus(LogTypeFast); }
void KVDevice::requestSlowLogStatus() { requestLogStatus(LogTypeSlow); }
void KVDevice::requestMainLogStatus() { requestLogStatus(LogTypeMain); }
void KVDevice::requestTextLogStatus() { requestLogStatus(LogTypeText); }

// The log store asks for one record at a time; the last index of the range is not used.
void KVDevice::requestLogData(LogTypes log, quint32 firstIndex)
{
    {
        QWriteLocker locker(&m_lock);
        if (!hasLogLocked(log))
            return;
        LogChannel& ch = channel(log);
        // A second request before the first is served overwrites firstIndex.
        ch.dataRequested = true;
        ch.firstIndex = firstIndex;
    }
    // The device may wait in its burst for exactly this request.
    KVController::wakeOwnerOf(this);
}

void KVDevice::requestFastLogData(quint32 firstIndex, quint32) { requestLogData(LogTypeFast, firstIndex); }
void KVDevice::requestSlowLogData(quint32 firstIndex, quint32) { requestLogData(LogTypeSlow, firstIndex); }
void KVDevice::requestMainLogData(quint32 firstIndex, quint32) { requestLogData(LogTypeMain, firstIndex); }
void KVDevice::requestTextLogData(quint32 firstIndex, quint32) { requestLogData(LogTypeText, firstIndex); }

void KVDevice::setStatusLogDownload(LogTypes log, double percent, quint32 logPos, quint32 logSize, bool active)
{
    {
        QWriteLocker locker(&m_lock);
        LogChannel& ch = channel(log);
        // This is cleared before the presence check, so even a report that is then dropped resets
        // it.
        ch.recordDelivered = -1; // the logger reports after handling a delivered record
        // A present log stores the figures it reports.
        if (hasLogLocked(log)) {
            ch.percent = percent;
            ch.position = logPos;
            ch.size = logSize;
        } else if (log == LogTypeSlow) {
            // The slow log reports its stored figures even when the module has none.
            percent = ch.percent;
            logPos = ch.position;
            logSize = ch.size;
        } else {
            // Fast, main and text without their log emit nothing.
            return;
        }
    }
    // The signals go out after the lock is released, with active passed on unchanged.
    switch (log) {
    case LogTypeFast:
        emit sigDeviceFastLogStatusChanged(this, percent, logPos, logSize, active);
        break;
    case LogTypeSlow:
        emit sigDeviceSlowLogStatusChanged(this, percent, logPos, logSize, active);
        break;
    case LogTypeMain:
        emit sigDeviceMainLogStatusChanged(this, percent, logPos, logSize, active);
        break;
    case LogTypeText:
        emit sigDeviceTextLogStatusChanged(this, percent, logPos, logSize, active);
        break;
    }
}

void KVDevice::setDeviceStatusFastLogDownload(double percent, quint32 logPos, quint32 logSize, bool active)
{
    setStatusLogDownload(LogTypeFast, percent, logPos, logSize, active);
}

void KVDevice::setDeviceStatusSlowLogDownload(double percent, quint32 logPos, quint32 logSize, bool active)
{
    setStatusLogDownload(LogTypeSlow, percent, logPos, logSize, active);
}

void KVDevice::setDeviceStatusMainLogDownload(double percent, quint32 logPos, quint32 logSize, bool active)
{
    setStatusLogDownload(LogTypeMain, percent, logPos, logSize, active);
}

void KVDevice::setDeviceStatusTextLogDownload(double percent, quint32 logPos, quint32 logSize, bool active)
{
    setStatusLogDownload(LogTypeText, percent, logPos, logSize, active);
}

// Switching a channel's optimized download. The combined state is compared with this log's own
// previous flag, so switching the second channel on while the first is on announces it again.
void KVDevice::setOptimized(LogTypes log, bool optimize)
{
    bool changed;
    bool combined;
    bool old;
    DevModes mode;
    {
        QWriteLocker locker(&m_lock);
        if (!hasLogLocked(log))
            return;
        LogChannel& ch = channel(log);
        // old is this log's own previous flag, not the previous combined state.
        old = ch.optimized;
        changed = optimize != old;
        ch.optimized = optimize;
        combined = m_primary.optimized || m_secondary.optimized;
        mode = m_mode;
    }
    if (changed)
        emitLogOptimizedChanged(log, optimize);
    // For example, with primary optimized and secondary off, switching secondary on gives old
    // false and combined true, so the combined signal fires again though it was already true.
    // Switching primary off while secondary stays on gives old true and combined true, so no
    // combined signal fires.
    if (combined == old)
        return;
    emit sigDeviceLogOptimizedChanged(this, combined);
    // The mode was read under the lock. Only normal and log-download mode are switched; any other
    // mode stays as it is, and the current upload error is passed on unchanged.
    if (mode == DevModeNormal && combined)
        setDeviceMode(DevModeDownloadingLog, DevErrNone, deviceUploadError());
    else if (mode == DevModeDownloadingLog && !combined)
        setDeviceMode(DevModeNormal, DevErrNone, deviceUploadError());
}

void KVDevice::setDeviceOptimizedFastLogDownload(bool optimize) { setOptimized(LogTypeFast, optimize); }
void KVDevice::setDeviceOptimizedSlowLogDownload(bool optimize) { setOptimized(LogTypeSlow, optimize); }
void KVDevice::setDeviceOptimizedMainLogDownload(bool optimize) { setOptimized(LogTypeMain, optimize); }
void KVDevice::setDeviceOptimizedTextLogDownload(bool optimize) { setOptimized(LogTypeText, optimize); }

void KVDevice::setCloudStatusFastLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active)
{
    // Cloud upload figures are not stored; they go straight to the signal.
    emit sigCloudFastLogStatusChanged(this, percent, cloudPos, cloudSize, active);
}

void KVDevice::setCloudStatusSlowLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active)
{
    emit sigCloudSlowLogStatusChanged(this, percent, cloudPos, cloudSize, active);
}

void KVDevice::setCloudStatusMainLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active)
{
    emit sigCloudMainLogStatusChanged(this, percent, cloudPos, cloudSize, active);
}

void KVDevice::setCloudStatusTextLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active)
{
    emit sigCloudTextLogStatusChanged(this, percent, cloudPos, cloudSize, active);
}

void KVDevice::setCloudConnectedStatus(KVCloudConnection::tCloudConnectionState state, QString message)
{
    // Passed straight through; no state is kept.
    emit sigCloudConnectedStatusChanged(this, state, message);
}

// ---------------------------------------------------------------------------------------------
// Signal dispatch by log kind

void KVDevice::emitLogStatus(LogTypes log, quint32 head, quint32 tail, quint32 lastIndex, bool success)
{
    // The id is read once per emit; a log value not in the switch emits nothing.
    const QString id = uniqueId();
    switch (log) {
    case LogTypeFast:
        emit sigDeviceFastLogStatus(this, id, head, tail, lastIndex, success);
        break;
    case LogTypeSlow:
        emit sigDeviceSlowLogStatus(this, id, head, tail, lastIndex, success);
        break;
    case LogTypeMain:
        emit sigDeviceMainLogStatus(this, id, head, tail, lastIndex, success);
        break;
    case LogTypeText:
        emit sigDeviceTextLogStatus(this, id, head, tail, lastIndex, success);
        break;
    }
}

void KVDevice::emitLogRead(LogTypes log, quint32 head, quint32 tail, quint32 recordIndex, const QByteArray& record)
{
    // This uses the same dispatch as emitLogStatus; the record bytes go to the slots as given.
    const QString id = uniqueId();
    switch (log) {
    case LogTypeFast:
        emit sigDeviceFastLogRead(this, id, head, tail, recordIndex, record);
        break;
    case LogTypeSlow:
        emit sigDeviceSlowLogRead(this, id, head, tail, recordIndex, record);
        break;
    case LogTypeMain:
        emit sigDeviceMainLogRead(this, id, head, tail, recordIndex, record);
        break;
    case LogTypeText:
        emit sigDeviceTextLogRead(this, id, head, tail, recordIndex, record);
        break;
    }
}

void KVDevice::emitLogHasChanged(LogTypes log, bool hasLog)
{
    // Called by setHasLog after its lock is released.
    switch (log) {
    case LogTypeFast:
        emit sigDeviceHasFastLogChanged(this, hasLog);
        break;
    case LogTypeSlow:
        emit sigDeviceHasSlowLogChanged(this, hasLog);
        break;
    case LogTypeMain:
        emit sigDeviceHasMainLogChanged(this, hasLog);
        break;
    case LogTypeText:
        emit sigDeviceHasTextLogChanged(this, hasLog);
        break;
    }
}

void KVDevice::emitLogOptimizedChanged(LogTypes log, bool optimized)
{
    // Called by setOptimized only when this log's own flag changed, before the combined signal.
    switch (log) {
    case LogTypeFast:
        emit sigDeviceFastLogOptimizedChanged(this, optimized);
        break;
    case LogTypeSlow:
        emit sigDeviceSlowLogOptimizedChanged(this, optimized);
        break;
    case LogTypeMain:
        emit sigDeviceMainLogOptimizedChanged(this, optimized);
        break;
    case LogTypeText:
        emit sigDeviceTextLogOptimizedChanged(this, optimized);
        break;
    }
}
