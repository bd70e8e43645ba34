#pragma once

#include "kelvaro_global.h"
#include "kvcloudconnection.h"
#include "kvfirmware.h"
#include "kvregister.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <vector>

class KVUpload;

// One module on one bus address of one open port.
//
// The device lives in its port's thread. It decodes its standard registers itself (handler slots
// connected directly to each standard register's sigRegisterRead), keeps its mode, error counters
// and log state, owns its register set and chooses, one call at a time, the register the port
// shall service next for it (getProcessRegister).
//
// Locking: one non-recursive read-write lock. Accessors take it for reading, changes for writing.
// No operation holds it while calling into a register or emitting a signal.
class KELVARO_EXPORT KVDevice : public QObject
{
    Q_OBJECT

public:
    KVDevice(quint8 address, quint16 moduleType, bool live, bool enabled, QString description,
             QObject* parent);
    KVDevice(quint8 address, quint16 moduleType, bool live, bool enabled, QObject* parent);
    ~KVDevice() override;

    // Cleared by the controller when it removes the device; a removed device is never reused.
    std::atomic<bool> exists { true };

    // Identity and state (read lock, copies).
    quint8 deviceId() const;
    QString deviceDescription() const;
    quint16 deviceType() const;
    quint8 deviceSysType() const;
    quint8 devicePCBVersion() const;
    quint32 deviceStatusBits() const;
    quint16 deviceErrorCode() const;
    quint8 deviceAccessCode() const;
    quint16 deviceBootloaderVersion() const;
    QString deviceBootloaderVersionStr() const;
    quint16 deviceFirmwareVersion() const;
    QString deviceFirmwareVersionStr() const;
    QString deviceModuleSerialNumber() const;
    QString devicePCBSerialNumber() const;
    QString deviceUserArea() const;
    qint8 deviceModuleSpeedCap() const;
    bool deviceEnabled() const;
    bool deviceLive() const;
    DevModes deviceMode() const;
    DevErrors deviceError() const;
    DevUplErrorTypes deviceUploadError() const;

    quint64 busyCount() const;
    quint64 timeoutCount() const;
    quint64 nackCount() const;
    quint64 crcCount() const;
    quint64 comCount() const;
    QString busyMessage() const;
    QString timeoutMessage() const;
    QString nackMessage() const;
    QString crcMessage() const;
    QString comMessage() const;

    // "T<type>M<module serial>P<pcb serial>C00000000": the key of the device's logs.
    QString uniqueId() const;

    // Identity setters: with force false an unchanged value changes nothing and emits nothing.
    void setDeviceId(quint8 deviceId);
    void deviceSetDescription(QString description);
    void setDeviceType(quint16 moduleType, bool force);
    void setDeviceSysType(quint8 sysType, bool force);
    void setDevicePCBVersion(quint8 pcbVersion, bool force);
    void setDeviceStatusBits(quint32 statusBits, bool force);
    void setDeviceErrorCode(quint16 errorCode, bool force);
    void setDeviceAccessCode(quint8 accessCode, bool force);
    void setDeviceBlVersion(quint16 version, QString text, bool force);
    void setDeviceFwVersion(quint16 version, QString text, bool force);
    void setDeviceModuleSerial(QString serial, bool force);
    void setDevicePCBSerial(QString serial, bool force);
    void setDeviceUserArea(QString userArea, bool force);
    void setDeviceModSpeedCap(qint8 speedCap, bool force);

    // Stores the user area and, with write, queues it on the user-area register.
    void deviceSetUserArea(QString text, bool write);

    void setDeviceMode(DevModes mode, DevErrors error, DevUplErrorTypes uplError);
    void setDeviceMode(DevModes mode, DevErrors error);

    // Error counters, counted by the register service.
    void incBusyCount(QString errMsg);
    void incTimeoutCount(QString errMsg);
    void incNackCount(QString errMsg);
    void incCRCCount(QString errMsg);
    void incComCount(QString errMsg);
    void clrErrorCounters();

    // Log state.
    // A log's status goes to the log store at least this often while nothing asks for it.
    static constexpr int DefaultLogStatusRepeatMs = 2000;
    void setLogStatusRepeatMs(int ms) { m_logStatusRepeatMs = qMax(0, ms); }
    int logStatusRepeatMs() const { return m_logStatusRepeatMs; }
    bool deviceHasFastLog() const;
    bool deviceHasSlowLog() const;
    bool deviceHasMainLog() const;
    bool deviceHasTextLog() const;
    void setDeviceHasFastLog(bool hasLog);
    void setDeviceHasSlowLog(bool hasLog);
    void setDeviceHasMainLog(bool hasLog);
    void setDeviceHasTextLog(bool hasLog);
    double deviceFastLogPercent(quint32& logPos, quint32& logSize) const;
    double deviceSlowLogPercent(quint32& logPos, quint32& logSize) const;
    double deviceMainLogPercent(quint32& logPos, quint32& logSize) const;
    double deviceTextLogPercent(quint32& logPos, quint32& logSize) const;
    bool deviceIsOptimizedFastLogDownload() const;
    bool deviceIsOptimizedSlowLogDownload() const;
    bool deviceIsOptimizedMainLogDownload() const;
    bool deviceIsOptimizedTextLogDownload() const;
    bool deviceIsOptimizedLogDownload() const;
    // Record reads of the log that failed one after the other since its last record came, and
    // the status of the latest of them (RegGetSuccessful when none failed).
    int deviceLogFailedReads(LogTypes log, RegGetStatusTypes& lastStatus) const;
    // The register a log's records are read from: 0x87 for the fast and main logs, 0x8B for the
    // slow and text logs.
    static quint8 logRecordRegister(LogTypes log);
    // Why the log's download makes no progress, as the device-log store last told it; empty
    // while it runs.
    QString deviceLogStallReason(LogTypes log) const;

    // Scheduler: the register to service next for this device, or null.
    KVRegister* getProcessRegister();
    void processRegisters();
    // One step of the firmware upload state machine.
    void processUploading();

    // Firmware upload. startUpload accepts a package in modes 3, 7 and 10 when it is built for
    // this module type and every record line is a well-formed Intel HEX record; the upload then
    // runs in the port thread. A package with a broken record line is refused with the upload
    // result UplErrPackage and the mode left as it is. Callable from any thread.
    bool startUpload(const tFirmwareData& package);
    // Empties the package and drops a pending upload request.
    void finishUpload();
    tFirmwareDetails getUploadDetails() const;

    // Hexadecimal text helpers; see KVUpload.
    static quint8 ascii2Byte(const QString& text, int position);
    static QByteArray ascii2ByteArray(const QString& text, int start);

    // Time base of the retry hold-off and of the log timers, in milliseconds of a monotonic
    // clock. Tests replace it to step through the hold-off and the burst windows.
    void setTimeSource(std::function<qint64()> msecs);

signals:
    void sigDeviceIdChanged(KVDevice* device, quint8 oldDeviceId, quint8 newDeviceId);
    void sigDeviceTypeChanged(KVDevice* device, quint16 oldTypeId, quint16 newTypeId);
    void sigDeviceSysTypeChanged(KVDevice* device, quint8 SysType);
    void sigDeviceDescChanged(KVDevice* device, QString deviceDesc);
    void sigDeviceEnableChanged(KVDevice* device, bool deviceEnabled);
    void sigDeviceLiveChanged(KVDevice* device, bool deviceLive);
    void sigDevicePCBVersionChanged(KVDevice* device, quint8 pcbVersion);
    void sigDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits);
    void sigDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode);
    void sigDeviceAccessCodeChanged(KVDevice* device, quint8 accessStatus);
    void sigDeviceBlVerChanged(KVDevice* device, quint16 bootloadVer, QString bootloadStr);
    void sigDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr);
    void sigDeviceModuleSerialChanged(KVDevice* device, QString serialStr);
    void sigDevicePCBSerialChanged(KVDevice* device, QString serialStr);
    void sigDeviceUserAreaChanged(KVDevice* device, QString userStr);
    void sigDeviceModuleSpeedCapChanged(KVDevice* device, qint8 speedCap);

    void sigDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);
    void sigDeviceReady(KVDevice* device);

    void sigDeviceErrorCountChanged(KVDevice* device, quint64 timeoutCount, quint64 nackCount, quint64 crcCount,
                                    quint64 comCount);
    void sigDeviceBusyCountChanged(KVDevice* device, quint64 busyCount, QString errMsg);
    void sigDeviceTimeoutCountChanged(KVDevice* device, quint64 timeoutCount, QString errMsg);
    void sigDeviceNackCountChanged(KVDevice* device, quint64 nackCount, QString errMsg);
    void sigDeviceCrcCountChanged(KVDevice* device, quint64 crcCount, QString errMsg);
    void sigDeviceComCountChanged(KVDevice* device, quint64 comCount, QString errMsg);

    void sigDeviceHasFastLogChanged(KVDevice* device, bool hasLog);
    void sigDeviceHasSlowLogChanged(KVDevice* device, bool hasLog);
    void sigDeviceHasMainLogChanged(KVDevice* device, bool hasLog);
    void sigDeviceHasTextLogChanged(KVDevice* device, bool hasLog);

    void sigDeviceFastLogStatusChanged(KVDevice* device, double percent, quint32 readCount, quint32 recordCount,
                                       bool active);
    void sigDeviceSlowLogStatusChanged(KVDevice* device, double percent, quint32 readCount, quint32 recordCount,
                                       bool active);
    void sigDeviceMainLogStatusChanged(KVDevice* device, double percent, quint32 readCount, quint32 recordCount,
                                       bool active);
    void sigDeviceTextLogStatusChanged(KVDevice* device, double percent, quint32 readCount, quint32 recordCount,
                                       bool active);

    void sigCloudFastLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize,
                                      bool active);
    void sigCloudSlowLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize,
                                      bool active);
    void sigCloudMainLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize,
                                      bool active);
    void sigCloudTextLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize,
                                      bool active);
    void sigCloudConnectedStatusChanged(KVDevice* device, KVCloudConnection::tCloudConnectionState state,
                                        QString message);

    void sigDeviceLogOptimizedChanged(KVDevice* device, bool optimized);
    void sigDeviceFastLogOptimizedChanged(KVDevice* device, bool optimized);
    void sigDeviceSlowLogOptimizedChanged(KVDevice* device, bool optimized);
    void sigDeviceMainLogOptimizedChanged(KVDevice* device, bool optimized);
    void sigDeviceTextLogOptimizedChanged(KVDevice* device, bool optimized);
    // The log's download stopped making progress (reason: why) or moves again (empty reason).
    void sigDeviceLogStallChanged(KVDevice* device, LogTypes log, QString reason);

    void sigDeviceFastLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                quint32 logLastIndex, bool success);
    void sigDeviceSlowLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                quint32 logLastIndex, bool success);
    void sigDeviceMainLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                quint32 logLastIndex, bool success);
    void sigDeviceTextLogStatus(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                                quint32 logLastIndex, bool success);

    void sigDeviceFastLogRead(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                              quint32 recordIndex, QByteArray recordData);
    void sigDeviceSlowLogRead(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                              quint32 recordIndex, QByteArray recordData);
    void sigDeviceMainLogRead(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                              quint32 recordIndex, QByteArray recordData);
    void sigDeviceTextLogRead(KVDevice* device, QString uniqueId, quint32 headIndex, quint32 tailIndex,
                              quint32 recordIndex, QByteArray recordData);

    void sigDeviceFastLogReStart(KVDevice* device, QString uniqueId);
    void sigDeviceSlowLogReStart(KVDevice* device, QString uniqueId);
    void sigDeviceMainLogReStart(KVDevice* device, QString uniqueId);
    void sigDeviceTextLogReStart(KVDevice* device, QString uniqueId);

    void sigDeviceUploadRequested(KVDevice* device);
    void sigDeviceUploadStarted(KVDevice* device);
    void sigDeviceUploadProgress(KVDevice* device, int percent);
    void sigDeviceUploadEnded(KVDevice* device, DevUplErrorTypes result);

public slots:
    void deviceSetEnabled(bool devEnabled = true);
    void deviceSetLive(bool live = true);
    void setForcedMode(DevModes mode);
    void setRelaxedAnalyzeMode(bool relaxed);

    // Register set. registerCreate must run in the device's thread. live: whether a register made
    // anew is polled (else it is read only when asked); a register that exists keeps its flag.
    KVRegister* registerCreate(quint8 regId, PriorityTypes priority, RegDataTypes dataType, bool live = true);
    // As registerCreate, held for owner (null: held for nobody in particular), except that live
    // false switches a register that exists already off as well: whether the port polls the
    // register is settled before this call returns. A register that only owners asked for is
    // removed once the last of them has been destroyed (its queued writes are given a few
    // seconds to go out first); while others still hold it, it keeps the highest priority they
    // asked for.
    KVRegister* registerCreateOwned(quint8 regId, PriorityTypes priority, RegDataTypes dataType, QObject* owner,
                                    bool live = true);
    bool registerExists(quint8 regId);
    void registerRemove(quint8 regId);
    void registerRemoveAll();
    KVRegister* registerGet(quint8 regId);
    QList<KVRegister*> registerGetAll();
    QList<quint8> registerGetAllIds();
    QList<quint8> registerGetAllIds(PriorityTypes priority);
    KVRegister* registerGetUrgent();

    // Requests of the device-log store.
    void requestFastLogStatus();
    void requestSlowLogStatus();
    void requestMainLogStatus();
    void requestTextLogStatus();
    void requestFastLogData(quint32 firstIndex, quint32 lastIndex);
    void requestSlowLogData(quint32 firstIndex, quint32 lastIndex);
    void requestMainLogData(quint32 firstIndex, quint32 lastIndex);
    void requestTextLogData(quint32 firstIndex, quint32 lastIndex);

    // Download figures reported by the device-log store.
    void setDeviceStatusFastLogDownload(double percent, quint32 logPos, quint32 logSize, bool active);
    void setDeviceStatusSlowLogDownload(double percent, quint32 logPos, quint32 logSize, bool active);
    void setDeviceStatusMainLogDownload(double percent, quint32 logPos, quint32 logSize, bool active);
    void setDeviceStatusTextLogDownload(double percent, quint32 logPos, quint32 logSize, bool active);

    void setDeviceOptimizedFastLogDownload(bool optimize);
    void setDeviceOptimizedSlowLogDownload(bool optimize);
    void setDeviceOptimizedMainLogDownload(bool optimize);
    void setDeviceOptimizedTextLogDownload(bool optimize);

    // The device-log store tells that a log's download stopped making progress, and why; an
    // empty reason tells that it moves again. Emits sigDeviceLogStallChanged on a change.
    void setDeviceLogStalled(LogTypes log, QString reason);

    // Relays of the cloud link.
    void setCloudStatusFastLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void setCloudStatusSlowLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void setCloudStatusMainLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void setCloudStatusTextLogUpload(double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void setCloudConnectedStatus(KVCloudConnection::tCloudConnectionState state, QString message);

private slots:
    void onRegUploadStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                               quint32 index, bool requested);
    void onRegModuleTypeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                             quint32 index, bool requested);
    void onRegSysTypeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                          quint32 index, bool requested);
    void onRegPCBVersionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                             quint32 index, bool requested);
    void onRegStatusBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                             quint32 index, bool requested);
    void onRegErrorCodeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                            quint32 index, bool requested);
    void onRegAccessCodeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                             quint32 index, bool requested);
    void onRegBootloadVerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                              quint32 index, bool requested);
    void onRegFirmwareVerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                              quint32 index, bool requested);
    void onRegModSerialRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                            quint32 index, bool requested);
    void onRegPCBSerialRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                            quint32 index, bool requested);
    void onRegUserAreaRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                           quint32 index, bool requested);
    void onRegModSpeedCapRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data,
                              quint32 index, bool requested);
    void onRegPrimaryLogHeadRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray data, quint32 index, bool requested);
    void onRegPrimaryLogTailRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray data, quint32 index, bool requested);
    void onRegPrimaryLogIntervalRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray data, quint32 index, bool requested);
    void onRegSecondaryLogHeadRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray data, quint32 index, bool requested);
    void onRegSecondaryLogTailRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray data, quint32 index, bool requested);
    void onRegSecondaryLogIntervalRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray data, quint32 index, bool requested);
    void onRegLogParametersRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray data, quint32 index, bool requested);

private:
    // Who asked for a register: anonymous callers of registerCreate keep it for good.
    struct RegisterHolders {
        quint8 regId = 0;
        bool anonymous = false;
        PriorityTypes anonymousPriority = PriorityLow;
        QVector<QPair<const QObject*, PriorityTypes>> owners;
    };
    using RegisterRef = QPair<quint8, const KVRegister*>;
    // live is the flag of a register made anew; one that exists keeps its own unless
    // switchOffExisting.
    KVRegister* makeRegister(quint8 regId, PriorityTypes priority, RegDataTypes dataType, bool live,
                             bool switchOffExisting);
    void holdRegister(quint8 regId, const KVRegister* reg, PriorityTypes priority, QObject* owner);
    // Runs in the destroyed owner's thread; the registers it held are settled in the device's.
    void releaseOwner(const QObject* owner);
    void settleReleased(const QVector<RegisterRef>& released, int attempt);

    using CountSignal = void (KVDevice::*)(KVDevice*, quint64, QString);
    // Counts one more error of a kind under the lock, keeps its message and tells with signal.
    void incErrorCount(quint64& counter, QString& message, const QString& errMsg, CountSignal signal);

    // State of one log channel: the primary channel carries the fast or the main log, the
    // secondary channel the slow or the text log.
    struct LogChannel {
        qint64 statusStart = -1; // time the channel's status was last sent; -1: never
        // Time a record was handed to the logger that has not answered it yet (by asking for the
        // next record or reporting its progress); -1: none outstanding.
        qint64 recordDelivered = -1;
        bool statusRequested = false;
        bool dataRequested = false;
        bool optimized = false;
        quint32 firstIndex = 0;
        quint32 head = 0;
        quint32 tail = 0;
        quint32 lastIndex = 0x3FFFF;
        bool headRead = false;
        bool tailRead = false;
        bool intervalRead = false;
        quint32 indexBeingRead = 0;
        double percent = 0.0;
        quint32 position = 0;
        quint32 size = 0;
        // Record reads that failed since the last record came, and how the latest one did.
        int failedReads = 0;
        RegGetStatusTypes lastReadFailure = RegGetSuccessful;
        QString stallReason; // of the log on this channel
    };

    void init(quint8 address, quint16 moduleType, bool live, bool enabled, const QString& description);
    qint64 now() const;

    // Shared forms of the per-log operations; the public twins forward here.
    static bool isPrimary(LogTypes log) { return log == LogTypeFast || log == LogTypeMain; }
    static LogTypes partnerOf(LogTypes log);
    LogChannel& channel(LogTypes log) { return isPrimary(log) ? m_primary : m_secondary; }
    const LogChannel& channel(LogTypes log) const { return isPrimary(log) ? m_primary : m_secondary; }
    bool& hasFlag(LogTypes log);
    bool hasLogLocked(LogTypes log) const; // caller holds the lock
    bool hasLog(LogTypes log) const;
    void setHasLog(LogTypes log, bool hasLog);
    double logPercent(LogTypes log, quint32& logPos, quint32& logSize) const;
    bool isOptimized(LogTypes log) const;
    void requestLogStatus(LogTypes log);
    void requestLogData(LogTypes log, quint32 firstIndex);
    void setStatusLogDownload(LogTypes log, double percent, quint32 logPos, quint32 logSize, bool active);
    void setOptimized(LogTypes log, bool optimize);
    void emitLogStatus(LogTypes log, quint32 head, quint32 tail, quint32 lastIndex, bool success);
    void emitLogRead(LogTypes log, quint32 head, quint32 tail, quint32 recordIndex, const QByteArray& record);
    void deliverRecord(LogTypes log, quint32 head, quint32 tail, const QByteArray& record);
    void emitLogHasChanged(LogTypes log, bool hasLog);
    void emitLogOptimizedChanged(LogTypes log, bool optimized);

    // Standard-register handling shared by the handler slots.
    bool isPic() const;
    void readNotSupported(KVRegister* reg);
    void readTimedOut(KVRegister* reg);
    void failedRead(KVRegister* reg, RegGetStatusTypes status);
    void logIndexRead(bool primary, int which, RegGetStatusTypes status, const QByteArray& data, KVRegister* reg);

    // Scheduler parts.
    // One register of a polling turn's snapshot with what the scheduler asks of it.
    struct TurnRegister {
        KVRegister* reg;
        KVRegister::SchedulingState state;
    };
    // The registers a polling turn may choose, in the order of their ids, each with its
    // scheduling state read once; into out, which keeps its capacity from call to call, so a
    // polling turn allocates nothing.
    void presentRegisters(std::vector<TurnRegister>& out) const;
    // The register that goes ahead of polling (see registerGetUrgent), out of present.
    static KVRegister* urgentRegister(const std::vector<TurnRegister>& present);
    // The live register of a priority at a position of the polling order, out of present; null
    // when there are no more than position of them.
    static KVRegister* polledRegister(const std::vector<TurnRegister>& present, PriorityTypes priority,
                                      int position);
    KVRegister* analysisRegister(quint32 step) const;
    void evaluateLogs();
    void evaluateChannel(bool primary, bool hasFirst, bool hasSecond, const LogChannel& figures);
    void normalTurn();
    bool slotTurn(bool primary);
    bool recordResult(LogTypes log);
    // The work register's read result: a record of an optimized download is handed on at once.
    void workRegisterRead();
    bool burstStep(LogTypes log);
    bool closingCommand();
    bool needsLogQuirks() const;
    void setUpRecordRead(LogTypes log, quint32 index);
    void dropLog(LogTypes log);
    void clearUploadRequest();

    // Firmware upload parts (one bus request per call of processUploading).
    bool uploadPending() const;
    void uploadQueueWrite(quint8 regId, const QByteArray& data, int timeoutMs);
    void uploadQueueStatusRead(int timeoutMs);
    void uploadWriteHeader();
    void uploadWriteEntryWord(bool enter);
    void uploadSendRecord(quint32 nextStep);
    bool uploadAdvanceProgress();
    void uploadEnd(DevUplErrorTypes error);
    bool uploadTakeStatus(int busyTimeoutMs, quint32 statusStep, DevUplErrorTypes readError);
    void uploadFinishRecords();
    void uploadAvrStatus();
    void uploadPicStatus();
    void setUploadStep(quint32 step);

    mutable QReadWriteLock m_lock; // non-recursive

    quint32 m_processStep = 1;
    quint32 m_uploadStep = 0;
    quint8 m_address = 0;
    bool m_enabled = true;
    bool m_live = true;
    QString m_description;
    quint16 m_moduleType = 0;
    quint8 m_sysType = 0;
    quint8 m_pcbVersion = 0;
    quint32 m_statusBits = 0;
    quint16 m_errorCode = 0;
    quint8 m_accessCode = 0;
    quint16 m_bootloaderVersion = 0;
    quint16 m_firmwareVersion = 0;
    QString m_firmwareText;
    QString m_bootloaderText;
    QString m_moduleSerial;
    QString m_pcbSerial;
    QString m_userArea;
    qint8 m_speedCap = 0;
    bool m_relaxedAnalyze = false;
    DevModes m_mode = DevModeAnalyzeType;
    // m_mode as published for deviceMode(), which every service turn asks of every device:
    // written together with m_mode under the write lock, read without the lock.
    std::atomic<qint32> m_publishedMode { DevModeAnalyzeType };
    std::atomic<int> m_logStatusRepeatMs { DefaultLogStatusRepeatMs };
    DevErrors m_error = DevErrNone;

    quint64 m_busyCount = 0;
    QString m_busyMessage;
    quint64 m_timeoutCount = 0;
    QString m_timeoutMessage;
    quint64 m_nackCount = 0;
    QString m_nackMessage;
    quint64 m_crcCount = 0;
    QString m_crcMessage;
    quint64 m_comCount = 0;
    QString m_comMessage;

    qint64 m_retryAt = 0; // not serviced before this moment (time source milliseconds)

    QPointer<KVRegister> m_workRegister;
    QByteArray m_workBuffer;
    quint32 m_recordIndex = 0;

    KVRegister* m_regUploadStatus = nullptr;
    KVRegister* m_regModuleType = nullptr;
    KVRegister* m_regSysType = nullptr;
    KVRegister* m_regPCBVersion = nullptr;
    KVRegister* m_regStatusBits = nullptr;
    KVRegister* m_regErrorCode = nullptr;
    KVRegister* m_regAccessCode = nullptr;
    KVRegister* m_regBootloadVer = nullptr;
    KVRegister* m_regFirmwareVer = nullptr;
    KVRegister* m_regModSerial = nullptr;
    KVRegister* m_regPCBSerial = nullptr;
    KVRegister* m_regUserArea = nullptr;
    KVRegister* m_regModSpeedCap = nullptr;
    KVRegister* m_regPrimaryLogHead = nullptr;
    KVRegister* m_regPrimaryLogTail = nullptr;
    KVRegister* m_regPrimaryLogInterval = nullptr;
    KVRegister* m_regSecondaryLogHead = nullptr;
    KVRegister* m_regSecondaryLogTail = nullptr;
    KVRegister* m_regSecondaryLogInterval = nullptr;
    KVRegister* m_regLogParameters = nullptr;

    int m_priorityPosition = 0; // next index into the priority-1 list
    int m_lowPosition = 0;      // next index into the priority-0 list
    quint8 m_slot = 0;          // slot of the polling cycle, 0 to 2
    QPointer<KVRegister> m_processRegister;
    QMap<quint8, QPointer<KVRegister>> m_registers;
    QHash<const KVRegister*, RegisterHolders> m_holders; // under m_lock
    QSet<const QObject*> m_watchedOwners;                // under m_lock
    // m_registers' values in the same order, for the walk of every polling turn; changed with it.
    std::vector<QPointer<KVRegister>> m_registerOrder;
    std::vector<TurnRegister> m_turnRegisters; // the polling turn's snapshot (port thread)
    qint64 m_burstStart = -1;

    LogChannel m_primary;
    LogChannel m_secondary;
    bool m_hasFastLog = false;
    bool m_hasSlowLog = false;
    bool m_hasMainLog = false;
    bool m_hasTextLog = false;

    // Firmware upload state (kvdeviceupload.cpp).
    bool m_uploadRequested = false;
    bool m_uploadRequestedPending = false;
    KVUpload* m_upload = nullptr;
    DevUplErrorTypes m_uploadError = UplErrNone;
    bool m_headerDone = false;
    int m_uploadRetries = 0;
    int m_uploadRecordIndex = 0;
    int m_uploadProgress = 0;

    std::function<qint64()> m_timeSource;
};
