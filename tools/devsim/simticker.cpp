#include "simticker.h"

#include "simsender.h"
#include "simsocketio.h"

#include <QTimer>

#include <algorithm>

SimTicker::SimTicker(int periodMs, QObject* parent)
    : QObject(parent), m_periodMs(qMax(1, periodMs)), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(m_periodMs);
    connect(m_timer, &QTimer::timeout, this, &SimTicker::tick);
}

SimTicker::~SimTicker() = default;

int SimTicker::add(qintptr descriptor, Serve serve)
{
    Entry entry;
    entry.id = m_nextId++;
    entry.descriptor = descriptor;
    entry.serve = std::move(serve);
    m_entries.push_back(std::move(entry));
    if (!m_timer->isActive()) {
        // A pause without connections is no gap.
        m_lastTickNs = 0;
        m_timer->start();
    }
    return m_entries.back().id;
}

void SimTicker::remove(int id)
{
    for (Entry& entry : m_entries) {
        if (entry.id == id)
            entry.removed = true;
    }
    if (!m_ticking)
        compact();
}

int SimTicker::connectionCount() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry& e) { return !e.removed; }));
}

void SimTicker::compact()
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.removed; }),
                    m_entries.end());
    if (m_entries.empty())
        m_timer->stop();
}

void SimTicker::tick()
{
    const qint64 now = SimSender::nowNs();
    if (m_lastTickNs > 0 && now - m_lastTickNs > m_longestGapNs.load(std::memory_order_relaxed))
        m_longestGapNs.store(now - m_lastTickNs, std::memory_order_relaxed);
    m_lastTickNs = now;
    ++m_ticks;
    m_ticking = true;
    // Entries added while serving are served from the next tick on.
    const size_t count = m_entries.size();
    m_descriptors.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_descriptors[i] = m_entries[i].descriptor;
    SimSocketIo::pollReadable(m_descriptors, m_readable);
    for (size_t i = 0; i < count; ++i) {
        // The entry is copied out: serve may add entries, which moves the vector.
        if (m_entries[i].removed)
            continue;
        const Serve serve = m_entries[i].serve;
        serve(m_readable[i] != 0);
    }
    m_ticking = false;
    compact();
}
