#pragma once

#include "kelvaro_global.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QReadWriteLock>

#include <atomic>
#include <functional>
#include <type_traits>

// One queued register write.
struct tWriteQueueEntry {
    quint32 index = 0;       // index sent to register 0x8F first on an index register, else carried along
    QByteArray content;      // data bytes of the write
    quint8 messageType = 0;  // frame message type: 5, 6, 7 or 9
    bool dedicated = false;  // queued through setDedicatedWriteContent
};

// One dedicated index sweep waiting on a register.
struct tIndexRequest {
    quint32 firstIndex = 0;
    quint32 lastIndex = 0;
    qint32 postponement = 0; // ms to wait after the request was taken before the sweep starts
};

// One register (id 0-255) of one device (bus address 0-255) on one port.
//
// The GUI thread queues writes, asks for reads and sets options; the port thread takes the
// queued writes, stores the results and lets the register report them. Every member is guarded
// by one non-recursive read-write lock: accessors take it for reading, everything that changes
// state takes it for writing. No operation holds the lock while calling anything that might
// lock again, and every signal is emitted after the lock has been released, so a receiver that
// is connected directly may call straight back into the register.
class KELVARO_EXPORT KVRegister : public QObject
{
    Q_OBJECT

public:
    // The most writes the register's write queue holds; a write beyond it is refused.
    static constexpr int WriteQueueLimit = 100;

    KVRegister(quint8 deviceId, quint8 registerId, PriorityTypes priority, RegDataTypes dataType,
               QObject* parent = nullptr);
    explicit KVRegister(QObject* parent = nullptr);
    ~KVRegister() override;

    // Sets every member (except the exists flag) to its initial value.
    void constructorInit(quint8 deviceId, quint8 registerId, PriorityTypes priority, RegDataTypes dataType);

    // Accessors (read lock, copies).
    quint8 deviceId() const;
    quint8 registerId() const;
    PriorityTypes priorityLevel() const;
    RegDataTypes registerDataType() const;
    bool isIndex() const;
    quint32 curReadIndex() const;
    bool isLive() const;
    bool hasIgnoreTimeout() const;
    bool hasIgnoreReadAfterWrite() const;
    bool hasTreatNackAsBusy() const;
    bool hasWriteQueueEnabled() const;
    int extendedTimeout() const;
    int busyRetries() const;
    RegGetStatusTypes getReadStatus() const;
    QByteArray getReadContent() const;
    quint32 getReadIndex() const;
    bool hasReadRequest() const;
    bool hasDedicatedIndexRequest() const;
    RegSetStatusTypes getWriteStatus() const;
    QByteArray getWriteContent() const;
    RegWriteTypes getWriteType() const;
    int getWriteOverflowCnt() const;
    int getTimeoutRetryCount() const;
    int getCRCRetryCount() const;
    int getBusyRetryCount() const;
    int getCOMRetryCount() const;
    bool hasWriteContent() const;          // the write queue is not empty
    bool hasDedicatedWriteContent() const; // the oldest queued write is dedicated
    bool hasListeners() const;             // something is connected to sigRegisterRead (no lock)

    // What the polling scheduler asks of a register. Every change of these fields publishes
    // them (under the write lock) in one atomic word, which the port thread reads on every
    // polling turn for each register without taking the lock.
    struct SchedulingState {
        PriorityTypes priority = PriorityLow;
        bool live = false;
        bool dedicatedWrite = false; // hasDedicatedWriteContent
        bool dedicatedIndex = false; // hasDedicatedIndexRequest
        bool pending = false;        // hasWriteContent or hasReadRequest
    };
    SchedulingState schedulingState() const;

    // What the port controller copies from a register onto its service register for each request,
    // read and written under one lock each. Writing them is setRegisterId (which starts the
    // per-request settings afresh), setDeviceId, setTreatNackAsBusy and setExtendedTimeout in one.
    struct RequestSettings {
        quint8 deviceId = 0;
        quint8 registerId = 0;
        bool treatNackAsBusy = false;
        int extendedTimeout = 0;
    };
    RequestSettings requestSettings() const;
    void setRequestSettings(const RequestSettings& settings);

    // Write queue (port thread side).
    tWriteQueueEntry getFromWriteQueue();
    void removeFromWriteQueue();
    void clearWriteQueue();
    // The register's port closed or its device went away: the register is never served again.
    // Drops the queued writes but the oldest keep ones (a write on its way to the module, whose
    // outcome is still to be stored), refuses every later write, and returns how many were
    // dropped, oldest first; reports the queue left (sigRegisterWriteQueueStatus) when it
    // dropped any. Port thread.
    QList<tWriteQueueEntry> closeWrites(int keep = 0);
    // Whether closeWrites() has been called.
    bool writesClosed() const;

    // Results, stored by the port thread.
    void storeReadContent(RegGetStatusTypes status, QByteArray data, quint32 index, bool requested);
    void storeWriteContent(RegSetStatusTypes status, QByteArray data, quint32 index, quint8 messageType);

    // Retry counts (port thread). init: n < 0 loads the limit. update: takes one retry when
    // at least one is left and returns true, else returns false.
    void initTimeoutRetryCount(int n);
    void initCRCRetryCount(int n);
    void initBusyRetryCount(int n);
    void initCOMRetryCount(int n);
    bool updateTimeoutRetryCount();
    bool updateCRCRetryCount();
    bool updateBusyRetryCount();
    bool updateCOMRetryCount();

    // How a newly connected reader comes to hear the register's current value (connectReader).
    enum ReaderStart {
        // The value the register last reported, told to this receiver alone as a polled read
        // (requested false), queued to the receiver's thread like a read the port reports;
        // nothing is sent to the device. A register that has reported nothing yet tells nothing
        // now: its first read reaches the receiver like any other.
        TellLastRead,
        // A fresh read of the register (setReadRequest), which every reader hears as requested.
        // For readers that ask for a read at once anyway.
        RequestRead
    };
    // The one way a reader follows the register's reads: connects sigRegisterRead to the
    // receiver's slot, which then hears the register's current value once, even when that value
    // was read (by the port, or for another reader) before the connection existed and never
    // changes again. A receiver that disconnects before the last read is told, or is destroyed,
    // hears nothing of it. The slot takes the six arguments of sigRegisterRead.
    template <typename Receiver, typename Slot,
              typename = std::enable_if_t<std::is_member_function_pointer<Slot>::value>>
    QMetaObject::Connection connectReader(Receiver* receiver, Slot slot, ReaderStart start = TellLastRead)
    {
        QMetaObject::Connection connection = connect(this, &KVRegister::sigRegisterRead, receiver, slot);
        if (connection) {
            startReader(receiver, connection, start, [receiver, slot](KVRegister* reg, const LastRead& last) {
                (receiver->*slot)(reg, last.status, last.dataType, last.data, last.index, false);
            });
        }
        return connection;
    }
    // The same for a slot named by its text as SLOT() makes it.
    QMetaObject::Connection connectReader(QObject* receiver, const char* slot, ReaderStart start = TellLastRead);

    // Write type <-> frame message type.
    static quint8 messageTypeFromWriteType(RegWriteTypes writeType);
    static RegWriteTypes writeTypeFromMessageType(quint8 messageType);

signals:
    void sigRegisterDeviceIdChanged(quint8 oldId, quint8 newId);
    void sigRegisterIdChanged(quint8 oldId, quint8 newId);
    void sigRegisterPriorityChanged(PriorityTypes regPriority);
    void sigRegisterDataTypeChanged(RegDataTypes dataType);
    void sigRegisterIsIndexChanged(bool status, bool dedicated, quint32 firstIndex, quint32 lastIndex,
                                   quint32 indexSteps);
    void sigRegisterIsLiveChanged(bool alive);
    void sigRegisterIgnoreTimeoutChanged(bool ignore);
    void sigRegisterIgnoreReadAfterWriteChanged(bool ignore);
    void sigRegisterDisableWrQueueChanged(bool disable);
    void sigRegisterTimeoutRetriesChanged(int retries);
    void sigRegisterCRCRetriesChanged(int retries);
    void sigRegisterBusyRetriesChanged(int retries);
    void sigRegisterCOMRetriesChanged(int retries);
    void sigRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                         quint32 readIndex, bool requested);
    void sigRegisterWrite(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData, quint32 writeIndex,
                          quint8 writeType);
    void sigRegisterWriteQueueStatus(KVRegister* reg, quint8 queueSize);
    void sigRegisterWriteOverflow(KVRegister* reg, QByteArray content, RegWriteTypes writeType, quint32 index);

public slots:
    void setDeviceId(quint8 Id);
    void setRegisterId(quint8 Id);
    void setPriorityLevel(PriorityTypes priority);
    void setRegisterDataType(RegDataTypes dataType);
    void setIsIndex(bool status, bool dedicated, bool restart, quint32 firstIndex, quint32 lastIndex,
                    quint32 indexSteps = 1);
    void setDedicatedIndex(quint32 firstIndex, quint32 lastIndex, int postpone_ms);
    void setIsLive(bool alive);
    void setIgnoreTimeout(bool ignore);
    void setIgnoreReadAfterWrite(bool ignore);
    void setTreatNackAsBusy(bool state);
    void setWriteQueueEnabled(bool enabled);
    void setExtendedTimeout(int timeout_ms);
    void setTimeoutRetries(int retries);
    void setCRCRetries(int retries);
    void setBusyRetries(int retries);
    void setCOMRetries(int retries);
    void setReadRequest();
    void setRetryCounters();
    bool setWriteContent(QByteArray content, RegWriteTypes writeType = RegWritePlain, quint32 index = 0);
    bool setDedicatedWriteContent(QByteArray content, RegWriteTypes writeType = RegWritePlain, quint32 index = 0);

private:
    // What the register last reported through sigRegisterRead.
    struct LastRead {
        RegGetStatusTypes status = RegGetTimeout;
        RegDataTypes dataType = RegDataRaw;
        QByteArray data;
        quint32 index = 0;
    };
    using ReadTeller = std::function<void(KVRegister*, const LastRead&)>;
    // Lets a newly connected reader hear the current value as start says: a fresh read, or the
    // last reported read told once, in the receiver's thread, in order with the reads the port
    // reports to it.
    void startReader(QObject* receiver, const QMetaObject::Connection& connection, ReaderStart start,
                     ReadTeller tell);
    // The last reported read; false while the register has reported none. Takes the read lock.
    bool lastRead(LastRead& last) const;

    bool queueWrite(const QByteArray& content, RegWriteTypes writeType, quint32 index, bool dedicated);
    void advanceSweep(quint32 index); // caller holds the write lock
    void normalStep(quint32 index);   // caller holds the write lock
    void dedicatedStep(quint32 index); // caller holds the write lock
    void publishScheduling();          // caller holds the write lock
    void resetRequestSettings();       // caller holds the write lock

    mutable QReadWriteLock m_lock; // non-recursive
    std::atomic<quint32> m_scheduling { 0 };

public:
    // Cleared only by the owning device when it removes the register; the device's lookups and
    // the scheduler skip a register whose flag is clear. Read and written in the port thread
    // only (the device's thread); this class never reads or changes it.
    bool exists = true;
    // Set by the controller while the register waits in its busy-retry list for the spacing of
    // busy retries to pass; the scheduler then passes the register over, so only it waits while
    // the device's other registers are polled. Port thread only, like exists.
    bool busyRetryWaiting = false;

private:
    quint8 m_registerId = 0;
    quint8 m_deviceId = 0;
    PriorityTypes m_priority = PriorityLow;
    RegDataTypes m_dataType = RegDataRaw;

    QList<tIndexRequest> m_indexRequests;
    bool m_requestTaken = false;
    bool m_isIndex = false;
    bool m_restart = false;
    bool m_dedicatedSweep = false;
    quint32 m_indexStep = 1;
    quint32 m_firstIndex = 0;
    quint32 m_lastIndex = 0;
    quint32 m_dedicatedFirstIndex = 0;
    quint32 m_dedicatedLastIndex = 0;
    QElapsedTimer m_postponeTimer;
    qint32 m_postponement = 0;
    quint32 m_nextReadIndex = 0;
    quint32 m_resumeIndex = 0;

    bool m_live = true;
    bool m_ignoreTimeout = false;
    bool m_ignoreReadAfterWrite = false;
    bool m_treatNackAsBusy = false;
    bool m_writeQueueEnabled = false;
    qint32 m_extendedTimeout = 0;
    qint32 m_timeoutRetries = 4;
    qint32 m_timeoutRetryCount = 0;
    qint32 m_crcRetries = 4;
    qint32 m_crcRetryCount = 0;
    qint32 m_busyRetries = 9;
    qint32 m_busyRetryCount = 0;
    qint32 m_comRetries = 4;
    qint32 m_comRetryCount = 0;

    bool m_readRequest = false;
    bool m_readReported = false; // sigRegisterRead has carried the read fields below
    RegGetStatusTypes m_readStatus = RegGetTimeout;
    quint32 m_readIndex = 0;
    QByteArray m_readContent;
    RegSetStatusTypes m_writeStatus = RegSetTimeout;
    quint32 m_writeIndex = 0;
    QByteArray m_writeContent;
    RegWriteTypes m_writeType = RegWritePlain;
    qint32 m_writeOverflowCount = 0;
    QList<tWriteQueueEntry> m_writeQueue;
    bool m_writesClosed = false;
};
