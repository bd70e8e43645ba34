#include "creationhold.h"

#include "environment/testwaits.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "simbus.h"
#include "simframe.h"

#include <QDeadlineTimer>

CreationHold::CreationHold(SimBus* bus, quint8 address, const QList<quint8>& registerIds)
    : m_bus(bus)
    , m_address(address)
    , m_watched(registerIds.cbegin(), registerIds.cend())
{
    KVHandler::setRegisterCreatedHook([this](KVRegister* reg) { hold(reg); });
}

CreationHold::~CreationHold()
{
    KVHandler::setRegisterCreatedHook(nullptr);
}

QList<quint8> CreationHold::held() const
{
    QMutexLocker locker(&m_mutex);
    return m_held;
}

QList<quint8> CreationHold::liveWhenHeld() const
{
    QMutexLocker locker(&m_mutex);
    return m_liveWhenHeld;
}

QList<quint8> CreationHold::readWhileHeld() const
{
    QMutexLocker locker(&m_mutex);
    return m_readWhileHeld;
}

void CreationHold::hold(KVRegister* reg)
{
    const quint8 id = reg->registerId();
    if (reg->deviceId() != m_address || !m_watched.contains(id))
        return;
    const int from = m_bus->frameCount();
    const bool live = reg->isLive();
    const QDeadlineTimer deadline(HALVIO_TEST_WAIT_MS);
    // A request and its reply go one at a time: the second frame from now was chosen after the
    // creation.
    m_bus->waitForFrames(from + 2, int(deadline.remainingTime()));
    bool read = readSince(from, id);
    while (live && !read && !deadline.hasExpired()) {
        m_bus->waitForFrames(m_bus->frameCount() + 1, int(deadline.remainingTime()));
        read = readSince(from, id);
    }
    QMutexLocker locker(&m_mutex);
    m_held.append(id);
    if (live)
        m_liveWhenHeld.append(id);
    if (read)
        m_readWhileHeld.append(id);
}

bool CreationHold::readSince(int firstFrame, quint8 registerId) const
{
    for (const SimFrameRecord& frame : m_bus->framesSince(firstFrame)) {
        if (frame.type == SimMsg::Read && frame.handledBy == m_address && frame.registerId == registerId)
            return true;
    }
    return false;
}
