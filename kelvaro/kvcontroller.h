#pragma once

#include "kelvaro_global.h"
#include "kvregister.h"
#include "kvlistenedsignal.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QString>

#include <atomic>
#include <utility>
#include <vector>

class KVDevice;
class KVDeviceLogger;
class KVHandler;
class KVMsgService;
class KVPipe;
class KVPreciseTimer;
class QThread;

// The engine of one open port.
//
// The facade creates one controller per port, moves it into a thread of its own and starts its
// main loop there; from then on the pipe, the message service, the devices and their registers
// live in that port thread, and the controller keeps exactly one bus request outstanding at a
// time: the scan step, the device service or the register service sends it, and the handler of
// its outcome re-arms the loop.
//
// Other threads talk to the controller only through open(), close(), startBusScan(),
// stopBusScan() and readWriteRegsAppend() (flags and the urgent list under the lock), the
// read-only device lookups (read lock), and the flags the facade reads directly.
//
// Locking: one non-recursive read-write lock; no device or register is called while it is
// held, and no signal is emitted while it is held.
class KELVARO_EXPORT KVController : public QObject
{
    Q_OBJECT

public:
    KVController(KVHandler* handler, QString pipeName, bool autoMode, bool liveMode,
                 QObject* parent = nullptr);
    ~KVController() override;

    // Read (and, for the two modes, stored) by the facade directly from its own thread.
    std::atomic<bool> opened { false };
    std::atomic<bool> openRequested { false };
    // From taking an open request until the open has succeeded or failed: a close asked for
    // in between must wait for the port to be open (a close of a port not open is ignored).
    std::atomic<bool> opening { false };
    std::atomic<bool> closeRequested { false };
    std::atomic<bool> autoMode { false };
    std::atomic<bool> liveMode { false };
    std::atomic<int> portTimeout { 50 };
    std::atomic<int> requestRepeats { 2 };
    // The addresses the current bus scan begins and ends with, set before the scan start is
    // reported (a full scan covers 1 to 160 although it probes 128 first); read by progress views.
    std::atomic<quint8> firstScanAddress { 1 };
    std::atomic<quint8> lastScanAddress { 160 };
    // The port name: fixed at construction, first argument of every relayed signal.
    const QString pipeName;

    // Whether the port is a serial port (from its port list entry); any thread.
    bool isSerialPort() const { return pipeSerial; }

    // Work was asked for (a register write or read, a log record): when the main loop is
    // resting because its last turn found nothing to send, it runs at once instead of at the
    // end of that rest. The rest after a request's outcome is never cut short. Any thread;
    // from the port thread itself, between turns, too.
    void wakeLoop();
    // wakeLoop() on the controller that owns obj (its parent, or its parent's parent: a
    // device's registers, a device), if any.
    static void wakeOwnerOf(const QObject* obj);
    // The controller that owns obj, as above; null for none. Any thread.
    static KVController* ownerOf(const QObject* obj);

    void setSlowServiceDelay(int ms);
    int getSlowServiceDelay() const;
    bool isUploading() const;
    void setDedicatedDeviceId(short id);

signals:
    void sigOpening(QString pipename);
    void sigOpened(QString pipename);
    void sigOpenFail(QString pipename, QString errMsg);
    void sigClosing(QString pipename);
    void sigClosed(QString pipename);
    void sigDeviceCreated(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void sigDeviceRemoved(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void sigDeviceUploadStarted(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void sigDeviceUploadProgress(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType,
                                 int percent);
    void sigDeviceUploadEnded(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType,
                              DevUplErrorTypes result);
    void sigBusScanStarted(QString pipename);
    void sigBusScanProgress(QString pipename, quint8 curDevId, quint8 maxDevId);
    void sigBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType);
    void sigBusScanEnded(QString pipename, bool aborted);
    void sigServiceReport(QString pipename, int txTlgsSec, int rxTlgsSec, int txBytesSec, int rxBytesSec,
                          int timeoutErrSec, int crcErrSec, int garbageErrSec, int overrunErrSec,
                          int syncErrSec);
    void sigKelvaroMessageData(QString pipename, QString msgHeader, QString msgData);
    void sigStartDeviceLogging();
    void sigStopDeviceLogging();
    void sigCloudConnectionEnable(bool enable);
    void sigChangeSerialSpeed(qint8 speedCap);

public slots:
    KVDevice* deviceCreate(quint8 devId, quint16 devType, bool liveMode, bool enabled,
                           QString Description = QString());
    bool deviceExists(quint8 devId);
    void deviceRemove(quint8 devId);
    void deviceRemoveAll();
    void addPreDefinedDevice(quint8 devId, quint16 devType);
    KVDevice* deviceGet(quint8 devId);
    QList<KVDevice*> deviceGetAll(quint16 devType = 0);
    QList<quint8> deviceGetAllIds(DevModes mode = DevModes(255));
    QList<quint16> deviceGetAllTypes();
    void readWriteRegsAppend(KVRegister* reg);
    void open();
    void close();
    void errorClose(QString errorStr);
    void startBusScan();
    void stopBusScan();
    void cloudConnectionEnable(bool enable);
    QString getLogDatabasePath();

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private slots:
    void slotPassRxMessage(quint8 deviceId, quint8 registerId, quint8 msgType, RxStates msgStatus,
                           QByteArray msgData, quint32 msgIndex);
    void slotMessageServiceReport(int txTlgsSec, int rxTlgsSec, int txBytesSec, int rxBytesSec,
                                  int timeoutErrSec, int crcErrSec, int garbageErrSec, int overrunErrSec,
                                  int syncErrSec);
    void slotFatalError(QString errorString);
    void mainloop();

    void busScanning();
    void busScanSend(int scanTry = 0);
    void busScanReSend();
    void busScanResult(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                       quint32 readIndex, bool requested);

    void deviceService();
    void regSpeedChangeWrite();
    void regSpeedChangeWriteResult(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData,
                                   quint32 writeIndex, quint8 writeType);
    void slotDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);

    void registerService();
    void registerIndexWriteResultWr(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData,
                                    quint32 writeIndex, quint8 writeType);
    void registerIndexWriteResultRd(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData,
                                    quint32 writeIndex, quint8 writeType);
    void registerWriteResult(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData,
                             quint32 writeIndex, quint8 writeType);
    void registerReadAfterWriteIndexWriteResult(KVRegister* reg, RegSetStatusTypes status,
                                                QByteArray writeData, quint32 writeIndex, quint8 writeType);
    void registerReadAfterWriteResult(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                      QByteArray readData, quint32 readIndex, bool requested);
    void registerReadResult(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                            QByteArray readData, quint32 readIndex, bool requested);

    void slotDeviceLogOptimizedChanged(KVDevice* device, bool optimized);
    void slotDeviceUploadStarted(KVDevice* device);
    void slotDeviceUploadProgress(KVDevice* device, int percent);
    void slotDeviceUploadEnded(KVDevice* device, DevUplErrorTypes result);

private:
    // One request in flight: recorded by sendMessage, read by the reply handling.
    void storeReadResult(KVRegister* reg, RegGetStatusTypes status, const QByteArray& readData,
                         quint32 readIndex, bool readBack);

    struct tPendingRequest {
        QPointer<KVRegister> reg;
        quint8 msgType = 0;
        QByteArray data;
        quint32 index = 0;
    };

    // Retry list of one kind, at most one register per device address.
    using tRetryMap = QMap<quint8, QPointer<KVRegister>>;

    void sendMessage(int timeout, KVRegister* reg, quint8 devId, quint8 regId, quint8 msgType,
                     QByteArray data, quint32 index);
    void openCommunicationPipe();
    void closeCommunicationPipe();
    // Ends the request in flight at once, as if its outcome had come with the status "port
    // closed": the register it was for gets that result. For a line that is gone, whose answer
    // would never come.
    void endRequestInFlight();
    // Removes the devices at the addresses (all when empty); their registers are never served
    // again: what is queued on them is dropped, and why ends the log line that counts it.
    void removeDevices(const QList<quint8>& addresses, const char* why);
    // Closes the register's writes (KVRegister::closeWrites) and counts what it dropped in the
    // log; a write of it on its way to the module is left to its outcome, and one that went out
    // and waits for its retry ends with the result "port closed".
    void dropQueuedWrites(KVRegister* reg, const char* why);
    // Takes the registers whose writes are closed out of the retry lists and the urgent list.
    void forgetClosedRegisters();
    // Whether the port is closing or the register will not be served again: a request's
    // outcome is then final, with no retry and no read-back.
    bool serviceEnds(const KVRegister* current) const;
    KVRegister* readWriteRegsTakeFirst();

    // Main loop pacing: one single-shot timer, so that the loop is never armed twice.
    void rearm(int ms = 1);
    // The rest of a turn that found nothing to send; wakeLoop() may end it early.
    void rearmIdle();
    void wakeFromIdle();

    // Register service helpers.
    // Copies current's request settings onto the service register and returns them.
    KVRegister::RequestSettings configureServiceRegister(KVRegister* current);
    using tReadHandler = void (KVController::*)(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray,
                                                 quint32, bool);
    using tWriteHandler = void (KVController::*)(KVRegister*, RegSetStatusTypes, QByteArray, quint32, quint8);
    void sendIndexWrite(quint32 index, tWriteHandler handler);
    void sendReadBack();
    // The service register's signals stay connected to these two for the controller's life; they
    // pass each result on to the handler set for the request in flight (none: dropped), so a
    // request costs no signal connection of its own.
    void setServiceReadHandler(tReadHandler handler);
    void setServiceWriteHandler(tWriteHandler handler);
    void serviceRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                             quint32 readIndex, bool requested);
    void serviceRegisterWrite(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData, quint32 writeIndex,
                              quint8 writeType);
    KVRegister* resultRegister();
    void sendServiceRead(KVRegister* current, tReadHandler handler, quint32 index);
    void sendServiceWrite(KVRegister* current, quint32 index);
    bool readBackAfterWrite();
    void disconnectServiceRegister();
    QString counterText(const char* text) const;
    KVDevice* counterDevice() const;
    // Records reg in a one-per-device retry list; false when another register of that device
    // is waiting there already.
    bool recordRetry(tRetryMap& list, KVRegister* reg);
    void recordBusyRetry(KVRegister* reg);
    static RegGetStatusTypes toGetStatus(RegSetStatusTypes status);
    // What becomes of a request's outcome: a final result to store, a retry recorded, or
    // nothing (port-side statuses).
    enum class tSettle { Store, Retry, Ignore };
    // Counts a failure on the current register's device and records a retry where one is
    // granted. nackAsBusyText is null for requests that do not look at the nack-as-busy flag.
    tSettle settleStatus(int status, const char* text, const char* nackAsBusyText);

    // Device service helpers.
    // The devices a service turn chooses from, in address order: those downloading a log when
    // there are any, else every present device.
    void collectServiceCandidates();
    // A present device in the given mode (255: any mode).
    static bool deviceInMode(const KVDevice* device, DevModes mode);
    KVRegister* takeRetry(tRetryMap& list, int address);
    KVRegister* takeBusyRetry(int address);

    // Scan helpers.
    void applyPreDefinedRange();
    void busScanVisit();
    void busScanEnd();

    mutable QReadWriteLock lock; // non-recursive
    KVHandler* handler = nullptr;

    bool slowService = false;
    std::atomic<int> slowServiceDelay { 0 };
    QElapsedTimer slowServiceTimer;
    qint8 speedCap = 0;
    bool speedChangePending = false;
    quint8 speedChangeDeviceId = 0;
    int speedChangeTries = 3;
    quint8 scanEnd = 0;
    bool probe128 = false;
    bool legacyMaster = false;
    bool specificScan = false;
    quint8 specificScanStart = 1;
    quint8 specificScanEnd = 160;
    std::atomic<bool> scanRequested { false };
    std::atomic<bool> scanStopRequested { false };
    std::atomic<bool> scanning { false };
    std::atomic<bool> pipeSerial { false };
    QPointer<KVPipe> pipe;
    QPointer<KVMsgService> msgService;
    QPointer<KVRegister> serviceRegister;
    // Whether sigKelvaroMessageData has a receiver; asked in the port thread.
    bool traceListened() const;
    KVListenedSignal traceListeners;
    tReadHandler serviceReadHandler = nullptr;
    tWriteHandler serviceWriteHandler = nullptr;
    tWriteQueueEntry writeInFlight;
    // Registers whose oldest queued write has been sent and waits for its retry.
    QHash<const KVRegister*, QPointer<KVRegister>> writesAwaitingRetry;
    qint16 scanAddress = 0;
    qint16 dedicatedDeviceId = -1;
    qint16 indexLockDeviceId = -1;
    int scanTry = 0;
    int scanProbeRepeats = 1; // KVHandler::scanProbeRepeats(), taken when the port opens
    int logStatusRepeatMs = 2000; // KVHandler::logStatusRepeatMs(), taken when the port opens
    QMap<quint8, quint16> preDefinedDevices;
    tPendingRequest pendingRequest;
    int deviceIndex = 0;
    QPointer<KVDevice> currentDevice;
    QPointer<KVRegister> currentRegister;
    QList<QPointer<KVRegister>> readWriteRegs;
    QMultiMap<quint8, QPointer<KVRegister>> busyRetryRegs;
    tRetryMap timeoutRetryRegs;
    tRetryMap crcRetryRegs;
    tRetryMap comRetryRegs;
    QMap<quint8, QPointer<KVDevice>> devices;
    QElapsedTimer busyRetryTimer;
    QPointer<QThread> loggerThread;
    QPointer<KVDeviceLogger> deviceLogger;
    KVPreciseTimer* loopTimer = nullptr;
    // The loop rests after a turn that sent nothing: set by rearmIdle(), cleared by every other
    // arming and when the loop runs. idleRestPosted is taken by the first wake, so that one
    // rest gets one wake event at most; idleRestArmed is the port thread's own view.
    std::atomic<bool> idleRestPosted { false };
    bool idleRestArmed = false;
    // Scratch lists of the device service, kept from turn to turn so that a turn allocates
    // nothing.
    std::vector<KVDevice*> serviceCandidates;
    std::vector<KVDevice*> serviceDevices;
};
