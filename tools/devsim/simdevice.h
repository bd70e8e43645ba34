#pragma once

#include "simbehaviour.h"
#include "simindexedregister.h"
#include "simreply.h"
#include "simrequest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>

#include <functional>

// One simulated module on the bus: its address, its registers and the scripted behaviours.
//
// Every public operation is safe to call from any thread. The bus calls process() for each
// request addressed to the device; process() picks the scripted behaviour and, when the
// request is to be processed normally, calls the virtual handleRequest(). A subclass adds
// device functions (bus scan answers, speed change, bootloaders, log registers) by overriding
// handleRequest() and acceptsAddress(); it must not hold its own locks while calling the
// register accessors of this class, which take the device's lock themselves.
class SimDevice
{
public:
    static constexpr quint8 ModuleTypeRegister = 0x61;

    SimDevice(quint8 address, quint16 moduleType);
    virtual ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    quint8 address() const;
    void setAddress(quint8 address);

    // The module type lives in register 0x61 as 16-bit little-endian.
    quint16 moduleType() const;
    void setModuleType(quint16 type);

    void setRegister(quint8 id, const QByteArray& content);
    QByteArray registerValue(quint8 id, bool* found = nullptr) const;
    bool hasRegister(quint8 id) const;
    void removeRegister(quint8 id);
    QMap<quint8, QByteArray> registers() const;

    // Indexed registers. The value last written to register 0x8F (32-bit little-endian, 0
    // before any write) selects the first element of a request on an indexed register: a read
    // answers the elements from there on, at most elementsPerReply and not past the array's
    // end; a write of whole elements stores them from there on. A request that starts past the
    // end, or a write of no or partial elements or past the end, is nacked. The register's
    // content is the whole array; shorter content reads as zero bytes.
    static constexpr quint8 IndexRegister = 0x8F;
    void setIndexedRegister(quint8 id, const SimIndexedRegister& layout);
    void removeIndexedRegister(quint8 id);
    bool isIndexedRegister(quint8 id) const;
    quint32 currentIndex() const;
    // count elements of the indexed register from first on (zero-filled past the content).
    QByteArray elements(quint8 id, int first, int count) const;
    // Stores whole elements from first on; false when they do not fit the array.
    bool setElements(quint8 id, int first, const QByteArray& bytes);

    // Guarded writes. A register with a key accepts a write only when the write carries the key
    // bytes at the key offset, and stores it with those bytes zeroed, so that reading it back
    // never shows the key. A register tied to a lock register accepts writes only while that
    // lock is open. A lock opens when its open word is written to the lock register and closes
    // with any of its close words; no word is stored (the register keeps its content), any other
    // write to it is stored as usual. Refused writes are nacked. A lock given a content for its
    // two states answers reads of its register with the content of its present state (a module
    // that tells whether access is granted) in place of the stored bytes.
    struct WriteGuard {
        int keyOffset = -1;    // >= 0: the write must carry key at this offset
        QByteArray key;
        int lockRegister = -1; // >= 0: writes only while this register's lock is open
    };
    void setWriteGuard(quint8 id, const WriteGuard& guard);
    void setLock(quint8 lockRegister, const QByteArray& openWord, const QByteArray& closeWord);
    void setLock(quint8 lockRegister, const QByteArray& openWord, const QList<QByteArray>& closeWords);
    void setLockContent(quint8 lockRegister, const QByteArray& openContent, const QByteArray& closedContent);
    bool isLockOpen(quint8 lockRegister) const;

    // Clock registers run like a module's real-time clock: six bytes second, minute, hour, day,
    // month and year - 2000, read as the content last written (or set) plus the whole seconds
    // since. Content that is no valid date reads as it stands.
    void setClockRegister(quint8 id);
    bool isClockRegister(quint8 id) const;
    QByteArray clockValue(quint8 id) const;

    // Fills the standard identity registers with plausible contents.
    void addStandardRegisters();

    // Fixed pause before every reply.
    int replyDelay() const;
    void setReplyDelay(int ms);

    // Scripted behaviours. Each register (and the device as a default for registers without
    // their own) has a queue of behaviours; the first one applies until its count runs out,
    // then the next. With nothing queued the device answers normally.
    void setBehaviour(quint8 registerId, const SimBehaviour& behaviour);
    void addBehaviour(quint8 registerId, const SimBehaviour& behaviour);
    void setDefaultBehaviour(const SimBehaviour& behaviour);
    void addDefaultBehaviour(const SimBehaviour& behaviour);
    void clearBehaviours();

    // Called after a write has been stored, in the order added, outside the device's lock (in
    // the bus's thread). Reactions of a configuration file are such hooks.
    using WriteHook = std::function<void(SimDevice& device, quint8 registerId, const QByteArray& data)>;
    void addWriteHook(const WriteHook& hook);

    // Whether a frame sent to this destination address is meant for this device.
    virtual bool acceptsAddress(quint8 destination) const;

    // Called by the bus for a request addressed to this device (in the bus's thread).
    SimReply process(const SimRequest& request);

protected:
    // Read or write of an indexed register at the current index.
    SimReply handleIndexedRequest(const SimRequest& request);

    // Applies the write guards to a write: true when the guard answered it itself (reply set),
    // else the request to process normally (a keyed write with its key zeroed) is in out.
    bool guardRequest(const SimRequest& request, SimReply* reply, SimRequest* out);

    // Normal processing of a request: read answers the content or a nack for an unknown
    // register, a write stores the data and acknowledges, anything else is nacked.
    virtual SimReply handleRequest(const SimRequest& request);
    // Runs the write hooks; handleRequest calls it after storing a write.
    void runWriteHooks(quint8 registerId, const QByteArray& data);

private:
    // Takes one use of the behaviour that applies to the register. With crcErrorOnly, the
    // behaviour is only taken when it is of kind CrcError (requests with a broken CRC).
    // A behaviour for writes only is not taken for other requests.
    bool takeBehaviour(quint8 registerId, bool crcErrorOnly, bool isWrite, SimBehaviour* out);
    static qint64 monotonicMs();

    mutable QMutex m_mutex;
    quint8 m_address;
    QMap<quint8, QByteArray> m_registers;
    int m_replyDelayMs = 0;
    QHash<quint8, QList<SimBehaviour>> m_behaviours;
    QList<SimBehaviour> m_defaultBehaviours;
    QList<WriteHook> m_writeHooks;
    QHash<quint8, SimIndexedRegister> m_indexed;
    struct Lock {
        QByteArray open;
        QList<QByteArray> closes;
        bool isOpen = false;
        bool readsState = false; // reads answer openContent or closedContent
        QByteArray openContent;
        QByteArray closedContent;
    };
    QHash<quint8, WriteGuard> m_guards;
    QHash<quint8, qint64> m_clockSetMs; // clock register -> monotonic time its content was set
    QHash<quint8, Lock> m_locks;
};
