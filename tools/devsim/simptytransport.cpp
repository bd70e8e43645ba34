/*
 * Connects the bus simulation to a pseudo-terminal. Bytes read from the master are decoded into
 * frames stamped with their arrival time and dispatched to the bus, and replies come back through
 * a SimSender into writeMaster. Writes that the terminal cannot take at once wait in m_pending; a
 * write notifier, enabled only while bytes wait, calls flushPending when the master becomes
 * writable. If the pty fails to open, no sender or notifiers are created, so nothing is read or
 * written.
 */
#include "simptytransport.h"

#include "simbus.h"
#include "simpty.h"
#include "simsender.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace {
// Replies nobody reads are dropped beyond this much.
constexpr int MaxPending = 1 << 20;
}

SimPtyTransport::SimPtyTransport(SimBus* bus)
    : QObject(bus), m_bus(bus), m_pty(new SimPty)
{
    if (!m_pty->isValid())
        return;
    m_sender = new SimSender([this](const QByteArray& b) { writeMaster(b); }, this);
    m_readNotifier = new QSocketNotifier(m_pty->masterFd(), QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SimPtyTransport::readMaster);
    m_writeNotifier = new QSocketNotifier(m_pty->masterFd(), QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SimPtyTransport::flushPending);
}

SimPtyTransport::~SimPtyTransport()
{
    // Notifiers go before the descriptor they watch.
    delete m_readNotifier;
    delete m_writeNotifier;
    m_readNotifier = m_writeNotifier = nullptr;
}

bool SimPtyTransport::isOpen() const
{
    return m_pty->isValid();
}

QString SimPtyTransport::slavePath() const
{
    return m_pty->slavePath();
}

QString SimPtyTransport::errorString() const
{
    return m_pty->errorString();
}

int SimPtyTransport::baudRate() const
{
    return m_pty->baudRate();
}

void SimPtyTransport::readMaster()
{
    char buf[4096];
    // Each activation makes at most 64 reads of 4096 bytes; data still waiting activates the
    // notifier again.
    for (int round = 0; round < 64; ++round) {
        const ssize_t n = ::read(m_pty->masterFd(), buf, sizeof buf);
        if (n <= 0)
            break; // EAGAIN: drained; EIO cannot happen while our slave descriptor is open
        const QList<SimFrame> frames = m_decoder.feed(QByteArray(buf, int(n)), SimSender::nowNs());
        if (!frames.isEmpty())
            m_bus->dispatch(frames, QStringLiteral("pty"), m_sender, baudRate());
    }
}

void SimPtyTransport::writeMaster(const QByteArray& bytes)
{
    // A chunk that would push pending bytes past MaxPending is dropped whole, never split.
    if (m_pending.size() + bytes.size() > MaxPending)
        return;
    m_pending.append(bytes);
    flushPending();
}

void SimPtyTransport::flushPending()
{
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::write(m_pty->masterFd(), m_pending.constData(), size_t(m_pending.size()));
        if (n > 0) {
            // A partial write drops just the bytes taken and tries the rest again; EINTR retries,
            // while EAGAIN or another error stops with the rest pending.
            m_pending.remove(0, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    // m_writeNotifier is null when the pty failed to open or after destruction.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty());
}
