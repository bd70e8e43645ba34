/*
 * Implements the core of one simulated module: a register map, queues of scripted behaviours and
 * the request pipeline, all under the one QMutex m_mutex. process() takes a behaviour from the
 * register's queue, or from the default queue when that is empty. For a normal answer it runs
 * guardRequest() and then the virtual handleRequest(). It then stamps the current index, lets the
 * behaviour adjust the reply and adds the fixed delay. Each accessor locks m_mutex on its own, so
 * composite methods such as moduleType(), process() and addStandardRegisters() call them without
 * holding the lock, because a non-recursive QMutex would deadlock.
 */
#include "simdevice.h"

#include <QMutexLocker>

// The module type is kept only as the content of register 0x61, so a later setRegister(0x61, ...)
// also changes what moduleType() reports.
SimDevice::SimDevice(quint8 address, quint16 moduleType)
    : m_address(address)
{
    setModuleType(moduleType);
}

SimDevice::~SimDevice() = default;

quint8 SimDevice::address() const
{
    QMutexLocker lock(&m_mutex);
    return m_address;
}

void SimDevice::setAddress(quint8 address)
{
    QMutexLocker lock(&m_mutex);
    m_address = address;
}

quint16 SimDevice::moduleType() const
{
    // Decodes little-endian: content 71 01 gives 0x0171, a one-byte content gives only its low
    // byte, and a missing register gives 0.
    const QByteArray v = registerValue(ModuleTypeRegister);
    quint16 type = 0;
    if (v.size() > 0)
        type = quint8(v.at(0));
    if (v.size() > 1)
        type |= quint16(quint8(v.at(1))) << 8;
    return type;
}

void SimDevice::setModuleType(quint16 type)
{
    QByteArray v;
    // Stored low byte first, so type 0x0071 becomes the two bytes 71 00.
    v.append(char(type & 0xFF));
    v.append(char(type >> 8));
    setRegister(ModuleTypeRegister, v);
}

void SimDevice::setRegister(quint8 id, const QByteArray& content)
{
    QMutexLocker lock(&m_mutex);
    m_registers.insert(id, content);
    // Only for a register already marked as a clock: new content restarts its running time from
    // now, so reads count up from the value just written.
    if (m_clockSetMs.contains(id))
        m_clockSetMs.insert(id, monotonicMs());
}

QByteArray SimDevice::registerValue(quint8 id, bool* found) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_registers.constFind(id);
    // found tells a missing register from one whose content is empty; both return an empty array.
    if (found)
        *found = it != m_registers.constEnd();
    return it != m_registers.constEnd() ? *it : QByteArray();
}

bool SimDevice::hasRegister(quint8 id) const
{
    QMutexLocker lock(&m_mutex);
    return m_registers.contains(id);
}

void SimDevice::removeRegister(quint8 id)
{
    QMutexLocker lock(&m_mutex);
    m_registers.remove(id);
}

// Returns a copy taken under the lock, so callers can iterate it while the device keeps changing.
QMap<quint8, QByteArray> SimDevice::registers() const
{
    QMutexLocker lock(&m_mutex);
    return m_registers;
}

void SimDevice::addStandardRegisters()
{
    const quint8 addr = address();
    // The address is zero-padded to five decimal digits, so address 1 gives "00001" and the serial
    // becomes "SIM00001" followed by a NUL.
    const QByteArray number = QByteArray::number(addr).rightJustified(5, '0');
    const QByteArray zero(1, '\0');
    setRegister(0x62, QByteArray::fromHex("02"));               // PCB version
    setRegister(0x63, QByteArray::fromHex("00"));               // access code
    setRegister(0x64, QByteArray::fromHex("2C01") + "3.00");   // firmware 300, "3.00"
    setRegister(0x65, QByteArray("SIM") + number + zero); // module serial
    setRegister(0x66, QByteArray(4, '\0'));                     // status bits
    setRegister(0x67, QByteArray(2, '\0'));                     // error code
    setRegister(0x68, QByteArray::fromHex("00"));               // speed capability
    setRegister(0x6B, QByteArray::fromHex("00"));               // system type
    setRegister(0x6D, QByteArray("1.00"));                      // bootloader version
    setRegister(0x6E, QByteArray("PCB") + number + zero); // PCB serial
    setRegister(0x8D, zero);                                // user area
}

int SimDevice::replyDelay() const
{
    QMutexLocker lock(&m_mutex);
    return m_replyDelayMs;
}

void SimDevice::setReplyDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    // Negative delays are stored as 0.
    m_replyDelayMs = qMax(0, ms);
}

// Replaces the register's whole queue. A behaviour with count 0 leaves the queue empty, so the
// register falls back to the default queue.
void SimDevice::setBehaviour(quint8 registerId, const SimBehaviour& behaviour)
{
    QMutexLocker lock(&m_mutex);
    auto& queue = m_behaviours[registerId];
    queue.clear();
    if (behaviour.count != 0)
        queue.append(behaviour);
}

void SimDevice::addBehaviour(quint8 registerId, const SimBehaviour& behaviour)
{
    QMutexLocker lock(&m_mutex);
    // A count of 0 is dropped rather than queued.
    if (behaviour.count != 0)
        m_behaviours[registerId].append(behaviour);
}

void SimDevice::setDefaultBehaviour(const SimBehaviour& behaviour)
{
    QMutexLocker lock(&m_mutex);
    m_defaultBehaviours.clear();
    if (behaviour.count != 0)
        m_defaultBehaviours.append(behaviour);
}

void SimDevice::addDefaultBehaviour(const SimBehaviour& behaviour)
{
    QMutexLocker lock(&m_mutex);
    if (behaviour.count != 0)
        m_defaultBehaviours.append(behaviour);
}

void SimDevice::clearBehaviours()
{
    QMutexLocker lock(&m_mutex);
    m_behaviours.clear();
    m_defaultBehaviours.clear();
}

void SimDevice::addWriteHook(const WriteHook& hook)
{
    QMutexLocker lock(&m_mutex);
    m_writeHooks.append(hook);
}

void SimDevice::runWriteHooks(quint8 registerId, const QByteArray& data)
{
    // The hooks are copied under the lock and run without it, so a hook may call the register
    // accessors without deadlocking. A hook added while others run is first called on the next
    // write.
    QList<WriteHook> hooks;
    {
        QMutexLocker lock(&m_mutex);
        hooks = m_writeHooks;
    }
    for (const WriteHook& hook : qAsConst(hooks))
        hook(*this, registerId, data);
}

bool SimDevice::acceptsAddress(quint8 destination) const
{
    // The base device answers only its own address; subclasses widen this by overriding.
    return destination == address();
}

bool SimDevice::takeBehaviour(quint8 registerId, bool crcErrorOnly, bool isWrite, SimBehaviour* out)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_behaviours.find(registerId);
    // A register whose queue has run empty uses the default queue, exactly like a register that
    // never had one.
    QList<SimBehaviour>* queue = (it != m_behaviours.end() && !it->isEmpty()) ? &*it
                                                                              : &m_defaultBehaviours;
    if (queue->isEmpty())
        return false;
    // Only the front entry is considered. If its filters refuse the request, nothing further back
    // is tried and the device answers normally.
    SimBehaviour& front = (*queue)[0];
    if ((crcErrorOnly && front.kind != SimBehaviour::CrcError) || (front.writesOnly && !isWrite)
        || (front.readsOnly && isWrite))
        return false;
    if (!front.takesThisRequest())
        return false;
    *out = front;
    // A positive count is used up and the entry leaves the queue at zero; count 2 covers two
    // requests, then the next entry applies. A negative count is never decremented, so that entry
    // stays for good.
    if (front.count > 0 && --front.count == 0)
        queue->removeFirst();
    return true;
}

SimReply SimDevice::process(const SimRequest& request)
{
    SimBehaviour behaviour;
    if (!request.crcOk) {
        // A real module stays silent on a broken frame; only a device scripted to report CRC
        // errors answers one.
        if (!takeBehaviour(request.registerId, true, request.isWrite(), &behaviour))
            return SimReply::none();
    } else if (!takeBehaviour(request.registerId, false, request.isWrite(), &behaviour)) {
        // Nothing scripted applies to this request, so it is handled normally.
        behaviour = SimBehaviour::answer();
    }

    SimReply reply;
    switch (behaviour.kind) {
    case SimBehaviour::Answer: {
        // Receives the request as it should be processed, which for a keyed write has its key
        // bytes zeroed.
        SimRequest processed;
        // A true result means the guard already set the reply (a refusal, an accepted lock word or
        // a lock-state read), so the request is not stored.
        if (!guardRequest(request, &reply, &processed))
            reply = handleRequest(processed);
        break;
    }
    case SimBehaviour::Busy: reply = SimReply::busy(); break;
    case SimBehaviour::Nack: reply = SimReply::nack(); break;
    case SimBehaviour::CrcError: reply = SimReply::crcError(); break;
    case SimBehaviour::Silence: reply = SimReply::none(); break;
    case SimBehaviour::Content: reply = SimReply::content(behaviour.content); break;
    // Acknowledged without storing the data or running the write hooks.
    case SimBehaviour::Discard: reply = SimReply::ack(); break;
    }
    const quint8 own = address();
    // The index is stamped on every reply to an indexed register, including busy and nack replies.
    if (isIndexedRegister(request.registerId))
        reply.index = currentIndex();
    // The behaviour may adjust the finished reply, using the requesting master and this device's
    // address.
    behaviour.applyTo(reply, request.master, own);
    // Silent replies get no delay added.
    if (!reply.silent)
        reply.delayMs += replyDelay();
    return reply;
}

SimReply SimDevice::handleRequest(const SimRequest& request)
{
    // Reads and writes of indexed registers go through the index; any other request kind on them
    // falls through to the generic handling below.
    if (isIndexedRegister(request.registerId) && (request.isRead() || request.isWrite()))
        return handleIndexedRequest(request);
    if (request.isRead()) {
        bool found = false;
        QByteArray content = registerValue(request.registerId, &found);
        // A clock register answers its running time, not the bytes it stored.
        if (found && isClockRegister(request.registerId))
            content = clockValue(request.registerId);
        return found ? SimReply::content(content) : SimReply::nack();
    }
    if (request.isWrite()) {
        // The data is stored before the hooks run, so hooks see the new content.
        setRegister(request.registerId, request.data);
        runWriteHooks(request.registerId, request.data);
        return SimReply::ack();
    }
    // Neither a read nor a write.
    return SimReply::nack();
}
