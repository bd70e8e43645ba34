// KVDevice: the per-device scheduler. It never sends anything itself; it marks registers and
// hands the controller one register per call, which the controller reads or writes. Replies come
// back through the registers' sigRegisterRead before the controller asks again. Everything here
// runs in the port thread; the log channels are shared with the log store's thread and are only
// touched under the device lock, which is never held while a register is called.

#include "kvdevice.h"

#include "kvhandler.h"
#include "kvregister.h"

#include <algorithm>

#include <QDebug>
#include <QReadLocker>
#include <QWriteLocker>

namespace {

// Process steps.
constexpr quint32 kStepEvaluateLogs = 20;
constexpr quint32 kStepNormal = 21;
constexpr quint32 kStepFastRecord = 22;
constexpr quint32 kStepFastBurst = 23;
constexpr quint32 kStepSlowRecord = 24;
constexpr quint32 kStepSlowBurst = 25;
constexpr quint32 kStepMainRecord = 26;
constexpr quint32 kStepMainBurst = 27;
constexpr quint32 kStepTextRecord = 28;
constexpr quint32 kStepTextBurst = 29;

constexpr quint16 kTypeMainTextLogs = 0x83; // keeps a main and a text log whatever its registers say
constexpr quint16 kTypeMainLogBusyQuirk = 0x34;
constexpr quint32 kDefaultLastIndex = 0x3FFFF;
constexpr qint64 kFastBurstMs = 1500;
constexpr qint64 kOtherBurstMs = 500;
constexpr int kRecordHeaderedSize = 36;
constexpr int kRecordHeaderSize = 4;

quint32 recordStep(LogTypes log)
{
    switch (log) {
    case LogTypeFast:
        return kStepFastRecord;
    case LogTypeSlow:
        return kStepSlowRecord;
    case LogTypeMain:
        return kStepMainRecord;
    case LogTypeText:
        break;
    }
    return kStepTextRecord;
}

quint32 burstStepOf(LogTypes log)
{
    return recordStep(log) + 1;
}

KVRegister* present(KVRegister* reg)
{
    return (reg && reg->exists) ? reg : nullptr;
}

} // namespace

// The registers a polling turn may choose: present ones, except those waiting out the spacing
// of a busy retry (the controller sends them again when it is due). The pointers are copied under
// the device lock, each register's state after it was released (registers are deleted only in
// this thread), one lock of its own per register.
void KVDevice::presentRegisters(std::vector<TurnRegister>& out) const
{
    out.clear(); // keeps its capacity
    {
        QReadLocker locker(&m_lock);
        for (const QPointer<KVRegister>& reg : m_registerOrder) {
            if (reg && reg->exists && !reg->busyRetryWaiting)
                out.push_back({ reg.data(), KVRegister::SchedulingState() });
        }
    }
    for (TurnRegister& entry : out)
        entry.state = entry.reg->schedulingState();
}

KVRegister* KVDevice::polledRegister(const std::vector<TurnRegister>& present, PriorityTypes priority,
                                     int position)
{
    if (position < 0)
        return nullptr;
    int seen = 0;
    for (const TurnRegister& entry : present) {
        if (entry.state.priority == priority && entry.state.live && seen++ == position)
            return entry.reg;
    }
    return nullptr;
}

KVRegister* KVDevice::getProcessRegister()
{
    DevModes mode;
    {
        // One look under the lock: a register to service at all, the retry time, the mode.
        QReadLocker locker(&m_lock);
        const bool anyPresent = std::any_of(m_registerOrder.cbegin(), m_registerOrder.cend(),
                                            [](const QPointer<KVRegister>& reg) { return reg && reg->exists; });
        if (!anyPresent || now() < m_retryAt)
            return nullptr;
        mode = m_mode;
    }

    m_processRegister = nullptr;
    switch (mode) {
    case DevModeDisabled:
    case DevModeUploadError:
        break;
    case DevModeAnalyzeType:
        if (KVRegister* reg = present(m_regModuleType)) {
            reg->setReadRequest();
            reg->setRetryCounters();
            m_processRegister = reg;
        }
        m_processStep = 1;
        break;
    case DevModeAnalyze:
    case DevModeDownloadingLog:
        processRegisters();
        break;
    case DevModeNormal:
    case DevModeUploadNeedsFW: {
        bool startUpload = false;
        {
            QWriteLocker locker(&m_lock);
            if (m_uploadRequested && m_upload) {
                // Only the request is taken; the package stays for the upload.
                m_uploadRequested = false;
                m_uploadRequestedPending = false;
                m_uploadStep = 0;
                startUpload = true;
            }
        }
        if (startUpload)
            processUploading();
        else if (mode == DevModeNormal)
            processRegisters();
        break;
    }
    case DevModeTimeout:
        setDeviceMode(DevModeAnalyzeType, DevErrNone, deviceUploadError());
        break;
    case DevModeUploadStart:
    case DevModeUploading:
        processUploading();
        break;
    case DevModeUploadComplete:
        setDeviceMode(DevModeAnalyzeType, DevErrNone, UplErrNone);
        break;
    case DevModePowerCyclingRequired:
        if (KVRegister* reg = present(m_regUploadStatus)) {
            reg->setReadRequest();
            reg->setRetryCounters();
            m_processRegister = reg;
        }
        m_processStep = 0;
        break;
    default:
        qDebug() << "devMode" << int(mode);
        break;
    }
    return m_processRegister.data();
}

KVRegister* KVDevice::analysisRegister(quint32 step) const
{
    switch (step) {
    case 0:
        return m_regModuleType;
    case 1:
        return m_regBootloadVer;
    case 2:
        return m_regUploadStatus;
    case 3:
        return m_regSysType;
    case 4:
        return m_regPCBVersion;
    case 5:
        return m_regStatusBits;
    case 6:
        return m_regErrorCode;
    case 7:
        return m_regAccessCode;
    case 8:
        return m_regFirmwareVer;
    case 9:
        return m_regModSerial;
    case 10:
        return m_regPCBSerial;
    case 11:
        return m_regUserArea;
    case 12:
        return m_regModSpeedCap;
    case 13:
        return m_regLogParameters;
    case 14:
        return m_regPrimaryLogHead;
    case 15:
        return m_regPrimaryLogTail;
    case 16:
        return m_regPrimaryLogInterval;
    case 17:
        return m_regSecondaryLogHead;
    case 18:
        return m_regSecondaryLogTail;
    case 19:
        return m_regSecondaryLogInterval;
    default:
        return nullptr;
    }
}

void KVDevice::processRegisters()
{
    // Each pass runs one step; a step either leaves (done) or moves on and falls through into the
    // next step within the same call. No chain of steps is longer than a handful of passes.
    bool done = false;
    for (int pass = 0; !done && pass < 32; ++pass) {
        const quint32 step = m_processStep;
        if (step < kStepEvaluateLogs) {
            {
                QWriteLocker locker(&m_lock);
                switch (step) {
                case 13:
                    m_primary.lastIndex = kDefaultLastIndex;
                    m_secondary.lastIndex = kDefaultLastIndex;
                    break;
                case 14:
                    m_primary.head = 0;
                    m_primary.headRead = false;
                    break;
                case 15:
                    m_primary.tail = 0;
                    m_primary.tailRead = false;
                    break;
                case 16:
                    m_primary.intervalRead = false;
                    break;
                case 17:
                    m_secondary.head = 0;
                    m_secondary.headRead = false;
                    break;
                case 18:
                    m_secondary.tail = 0;
                    m_secondary.tailRead = false;
                    break;
                case 19:
                    m_secondary.intervalRead = false;
                    break;
                default:
                    break;
                }
            }
            m_processStep = step + 1;
            // A standard register that was removed from the set is passed over.
            if (KVRegister* reg = present(analysisRegister(step))) {
                reg->setReadRequest();
                if (step != 0)
                    reg->setIsLive(true);
                m_processRegister = reg;
                done = true;
            }
            continue;
        }
        switch (step) {
        case kStepEvaluateLogs:
            evaluateLogs();
            done = true;
            break;
        case kStepNormal:
            normalTurn();
            done = true;
            break;
        case kStepFastRecord:
            done = recordResult(LogTypeFast);
            break;
        case kStepFastBurst:
            done = burstStep(LogTypeFast);
            break;
        case kStepSlowRecord:
            done = recordResult(LogTypeSlow);
            break;
        case kStepSlowBurst:
            done = burstStep(LogTypeSlow);
            break;
        case kStepMainRecord:
            done = recordResult(LogTypeMain);
            break;
        case kStepMainBurst:
            done = burstStep(LogTypeMain);
            break;
        case kStepTextRecord:
            done = recordResult(LogTypeText);
            break;
        case kStepTextBurst:
            done = burstStep(LogTypeText);
            break;
        default:
            m_processStep = kStepNormal;
            break;
        }
    }
    if (m_processRegister)
        m_processRegister->setRetryCounters();
}

// ---------------------------------------------------------------------------------------------
// Log evaluation at the end of an analysis

void KVDevice::evaluateLogs()
{
    LogChannel primary;
    LogChannel secondary;
    quint16 type;
    {
        QReadLocker locker(&m_lock);
        primary = m_primary;
        secondary = m_secondary;
        type = m_moduleType;
    }

    const bool fast = primary.headRead && primary.tailRead && primary.intervalRead && type != kTypeMainTextLogs;
    const bool main = !fast
        && (type == kTypeMainTextLogs || (primary.headRead && primary.intervalRead && !primary.tailRead));
    evaluateChannel(true, fast, main, primary);

    const bool slow = secondary.headRead && secondary.tailRead && secondary.intervalRead && fast
        && type != kTypeMainTextLogs;
    const bool text = !slow
        && (type == kTypeMainTextLogs
            || (secondary.headRead && !secondary.tailRead && !secondary.intervalRead && main));
    evaluateChannel(false, slow, text, secondary);

    m_slot = 0;
    m_processStep = kStepNormal;
}

// hasFirst: fast (primary) or slow (secondary) log; hasSecond: main or text log.
void KVDevice::evaluateChannel(bool primary, bool hasFirst, bool hasSecond, const LogChannel& figures)
{
    const LogTypes first = primary ? LogTypeFast : LogTypeSlow;
    const LogTypes second = primary ? LogTypeMain : LogTypeText;

    if (hasFirst || hasSecond) {
        const LogTypes found = hasFirst ? first : second;
        const LogTypes other = hasFirst ? second : first;
        setHasLog(found, true);
        emitLogStatus(found, figures.head, figures.tail, figures.lastIndex, true);
        setHasLog(other, false);
        setOptimized(other, false);
        emitLogStatus(other, 0, 0, 0, false);
    } else {
        // The optimized switch only acts on a log the device has, so it goes off first;
        // otherwise a channel without any log would stay optimized for good.
        dropLog(first);
        emitLogStatus(first, 0, 0, 0, false);
        dropLog(second);
        emitLogStatus(second, 0, 0, 0, false);
    }

    QWriteLocker locker(&m_lock);
    (primary ? m_primary : m_secondary).statusRequested = hasFirst || hasSecond;
}

void KVDevice::dropLog(LogTypes log)
{
    setOptimized(log, false);
    setHasLog(log, false);
}

// ---------------------------------------------------------------------------------------------
// Polling

KVRegister* KVDevice::registerGetUrgent()
{
    thread_local std::vector<TurnRegister> present;
    presentRegisters(present);
    return urgentRegister(present);
}

KVRegister* KVDevice::urgentRegister(const std::vector<TurnRegister>& present)
{
    KVRegister* dedicatedWrite = nullptr;
    KVRegister* dedicatedIndex = nullptr;
    KVRegister* pending = nullptr;
    for (const TurnRegister& entry : present) {
        if (entry.state.dedicatedWrite) {
            dedicatedWrite = entry.reg;
            break; // nothing ranks above it
        }
        if (!dedicatedIndex && entry.state.dedicatedIndex)
            dedicatedIndex = entry.reg;
        if (!pending && entry.state.pending)
            pending = entry.reg;
    }
    if (dedicatedWrite)
        return dedicatedWrite;
    if (dedicatedIndex)
        return dedicatedIndex;
    return pending;
}

void KVDevice::normalTurn()
{
    m_processStep = kStepNormal;

    if (deviceMode() == DevModeAnalyze) {
        setDeviceMode(deviceIsOptimizedLogDownload() ? DevModeDownloadingLog : DevModeNormal, DevErrNone,
                      deviceUploadError());
    }

    // One snapshot of the register set serves the whole turn. Registers are deleted only in this
    // thread, so its pointers outlive the turn; their own accessors are asked after the device
    // lock has been released.
    const std::vector<TurnRegister>& present = m_turnRegisters;
    presentRegisters(m_turnRegisters);
    m_processRegister = urgentRegister(present);
    if (m_processRegister)
        return;
    if (!deviceLive())
        return;

    // No priority-1 polling while a log is downloaded in optimized bursts.
    if (!deviceIsOptimizedLogDownload()) {
        if (KVRegister* high = polledRegister(present, PriorityHigh, m_priorityPosition)) {
            m_processRegister = high;
            ++m_priorityPosition;
            return;
        }
    }

    bool chosen = false;
    if (m_slot == 0)
        chosen = slotTurn(true);
    else if (m_slot == 2)
        chosen = slotTurn(false);

    if (!chosen) {
        if (KVRegister* low = polledRegister(present, PriorityLow, m_lowPosition)) {
            m_processRegister = low;
            ++m_lowPosition;
        } else {
            // Past the end (or none at all): start over with the first.
            m_processRegister = polledRegister(present, PriorityLow, 0);
            m_lowPosition = 1;
        }
    }

    if (++m_slot > 2) {
        m_slot = 0;
        m_priorityPosition = 0;
    }
}

// The log slot of a polling cycle: reads a requested record and sends the channel's status when
// the log store asked for it or it is due. Returns whether a record read was chosen.
bool KVDevice::slotTurn(bool primary)
{
    LogTypes log;
    bool readRecord = false;
    bool sendStatus = false;
    quint32 index = 0;
    quint32 head = 0;
    quint32 tail = 0;
    quint32 lastIndex = 0;
    {
        QWriteLocker locker(&m_lock);
        if (primary ? m_hasFastLog : m_hasSlowLog)
            log = primary ? LogTypeFast : LogTypeSlow;
        else if (primary ? m_hasMainLog : m_hasTextLog)
            log = primary ? LogTypeMain : LogTypeText;
        else
            return false;

        LogChannel& ch = channel(log);
        const qint64 t = now();
        if (ch.dataRequested) {
            ch.dataRequested = false;
            ch.recordDelivered = -1;
            ch.indexBeingRead = ch.firstIndex;
            index = ch.firstIndex;
            ch.statusStart = t;
            readRecord = true;
        }
        // A repeated status re-evaluates the download from the stored copy: sent while the logger
        // still works on a delivered record (a busy machine), it would make the logger ask again
        // for records it already has. The repeat waits for the logger's answer, for no longer
        // than the default repeat in case no logger answers at all.
        const int repeatMs = m_logStatusRepeatMs;
        const bool awaitingLogger =
            ch.recordDelivered >= 0 && t - ch.recordDelivered <= qMax(repeatMs, DefaultLogStatusRepeatMs);
        if (ch.statusRequested || ch.statusStart < 0 || (!awaitingLogger && t - ch.statusStart > repeatMs)) {
            ch.statusRequested = false;
            ch.statusStart = t;
            sendStatus = true;
            head = ch.head;
            tail = ch.tail;
            lastIndex = ch.lastIndex;
        }
    }
    if (readRecord) {
        setUpRecordRead(log, index);
        m_processRegister = m_workRegister;
        m_processStep = recordStep(log);
    }
    if (sendStatus)
        emitLogStatus(log, head, tail, lastIndex, true);
    return readRecord && m_processRegister;
}

// Module types whose main and text logs answer a record that is not ready with a nack, and
// which expect the closing command after a record read.
bool KVDevice::needsLogQuirks() const
{
    QReadLocker locker(&m_lock);
    switch (m_moduleType) {
    case 0x60:
    case 0x71:
    case 0x80:
    case 0x84:
        return true;
    case 0x77:
        return m_pcbVersion <= 2;
    default:
        return false;
    }
}

void KVDevice::setUpRecordRead(LogTypes log, quint32 index)
{
    KVRegister* work = m_workRegister;
    if (!work)
        return;
    // setRegisterId resets the per-request settings, so every set-up starts from a plain register.
    work->setRegisterId(isPrimary(log) ? 0x87 : 0x8B);
    work->setReadRequest();
    work->clearWriteQueue();
    work->setIsIndex(true, false, false, index, index, 1);
    if ((log == LogTypeMain || log == LogTypeText) && needsLogQuirks())
        work->setTreatNackAsBusy(true);
}

// Returns true when the command was queued (the turn ends with it).
bool KVDevice::closingCommand()
{
    KVRegister* work = m_workRegister;
    if (!work || !needsLogQuirks())
        return false;
    work->setRegisterId(0x30);
    m_workBuffer.clear();
    KVHandler::SetInt32(m_workBuffer, 0, 0);
    work->setWriteContent(m_workBuffer, RegWritePlain, 0);
    m_processRegister = work;
    m_processStep = kStepNormal;
    return true;
}

// Hands a read record to the logger; the repeated status waits for its answer.
void KVDevice::deliverRecord(LogTypes log, quint32 head, quint32 tail, const QByteArray& record)
{
    {
        QWriteLocker locker(&m_lock);
        LogChannel& ch = channel(log);
        ch.recordDelivered = now();
        ch.failedReads = 0;
        ch.lastReadFailure = RegGetSuccessful;
    }
    emitLogRead(log, head, tail, m_recordIndex, record);
}

// Record result steps. Returns true when the call ends here.
bool KVDevice::recordResult(LogTypes log)
{
    KVRegister* work = m_workRegister;
    if (!work) {
        m_processStep = kStepNormal;
        return false;
    }
    if (work->hasReadRequest())
        return true; // the record has not been read yet

    m_workBuffer = work->getReadContent();
    m_recordIndex = work->getReadIndex();
    const RegGetStatusTypes status = work->getReadStatus();

    quint32 head;
    quint32 tail;
    quint32 indexBeingRead;
    bool optimized;
    quint16 type;
    quint16 firmware;
    {
        QReadLocker locker(&m_lock);
        const LogChannel& ch = channel(log);
        head = ch.head;
        tail = ch.tail;
        indexBeingRead = ch.indexBeingRead;
        optimized = ch.optimized;
        type = m_moduleType;
        firmware = m_firmwareVersion;
    }

    if (status == RegGetNacked) {
        // The module has no such log.
        dropLog(log);
        {
            QWriteLocker locker(&m_lock);
            LogChannel& ch = channel(log);
            ch.statusRequested = false;
            ch.dataRequested = false;
        }
        emitLogStatus(log, 0, 0, 0, false);
        m_processStep = kStepNormal;
        return false;
    }

    QByteArray record = m_workBuffer;
    switch (log) {
    case LogTypeFast:
    case LogTypeSlow:
        if (status != RegGetSuccessful)
            break;
        if (record.size() == kRecordHeaderedSize)
            record.remove(0, kRecordHeaderSize);
        deliverRecord(log, head, tail, record);
        if (optimized) {
            m_burstStart = now();
            m_processStep = burstStepOf(log);
        } else {
            m_processStep = kStepNormal;
        }
        return false;
    case LogTypeText:
        if (status != RegGetSuccessful)
            break;
        // Nothing at or beyond the head belongs to the log.
        if (quint64(indexBeingRead) + quint64(record.size()) >= head)
            record.truncate(head > indexBeingRead ? int(head - indexBeingRead) : 0);
        deliverRecord(log, head, tail, record);
        if (optimized) {
            m_burstStart = now();
            m_processStep = burstStepOf(log);
            return false;
        }
        if (closingCommand())
            return true;
        m_processStep = kStepNormal;
        return false;
    case LogTypeMain: {
        // Older firmware of one module type answers busy, or with a single byte, at every
        // 4096th record; that record is delivered empty.
        const bool blockStart =
            (m_recordIndex & 0xFFF) == 0 && type == kTypeMainLogBusyQuirk && firmware <= 107;
        if (status != RegGetSuccessful && !(status == RegGetBusy && blockStart))
            break;
        if (blockStart && (status == RegGetBusy || record.size() == 1))
            record.clear();
        deliverRecord(log, head, tail, record);
        if (optimized) {
            m_burstStart = now();
            m_processStep = burstStepOf(log);
            return false;
        }
        if (closingCommand())
            return true;
        m_processStep = kStepNormal;
        return false;
    }
    }
    // Any other failure drops the record; the log store learns of reads that keep failing.
    {
        QWriteLocker locker(&m_lock);
        LogChannel& ch = channel(log);
        ++ch.failedReads;
        ch.lastReadFailure = status;
    }
    m_processStep = kStepNormal;
    return false;
}

// During an optimized download the record is handed to the log store as soon as its reply is
// stored, not at the device's next turn after the loop's rest: the store then asks for the next
// record while the loop rests, and the request goes out as the rest ends. What the next turn
// would do with the record is done here, in the port thread as always; the turn then finds the
// burst step. Without the optimized download the record waits for the next turn, which may also
// send the closing command.
void KVDevice::workRegisterRead()
{
    LogTypes log;
    quint8 recordRegister;
    switch (m_processStep) {
    case kStepFastRecord:
        log = LogTypeFast;
        recordRegister = 0x87;
        break;
    case kStepSlowRecord:
        log = LogTypeSlow;
        recordRegister = 0x8B;
        break;
    case kStepMainRecord:
        log = LogTypeMain;
        recordRegister = 0x87;
        break;
    case kStepTextRecord:
        log = LogTypeText;
        recordRegister = 0x8B;
        break;
    default:
        return;
    }
    const DevModes mode = deviceMode();
    if (mode != DevModeDownloadingLog && mode != DevModeNormal && mode != DevModeAnalyze)
        return; // the work register serves the firmware upload
    if (!m_workRegister || m_workRegister->registerId() != recordRegister)
        return;
    {
        QReadLocker locker(&m_lock);
        if (!channel(log).optimized)
            return;
    }
    recordResult(log);
}

// Burst steps: while the channel is optimized and the window is open, the next requested record
// is read at once, without polling in between. Returns true when the call ends here.
bool KVDevice::burstStep(LogTypes log)
{
    const qint64 window = log == LogTypeFast ? kFastBurstMs : kOtherBurstMs;
    bool open;
    bool requested = false;
    quint32 index = 0;
    {
        QWriteLocker locker(&m_lock);
        LogChannel& ch = channel(log);
        open = ch.optimized && now() - m_burstStart <= window - 1;
        if (open && ch.dataRequested) {
            ch.dataRequested = false;
            ch.indexBeingRead = ch.firstIndex;
            index = ch.firstIndex;
            requested = true;
        }
    }
    if (!open) {
        if ((log == LogTypeMain || log == LogTypeText) && closingCommand())
            return true;
        m_processStep = kStepNormal;
        return false;
    }
    if (!requested)
        return true; // waiting for the log store's next request
    setUpRecordRead(log, index);
    m_processRegister = m_workRegister;
    m_processStep = recordStep(log);
    return true;
}
