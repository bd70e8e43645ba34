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
        QMutexLocker locker(&m_stallMutex);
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
    if (m_entries.empty()) {
        m_timer->stop();
        // Nothing is served until the next connection: no stall goes on meanwhile.
        QMutexLocker locker(&m_stallMutex);
        m_lastTickNs = 0;
    }
}

QVector<SimTicker::Stall> SimTicker::stalls() const
{
    const qint64 threshold = m_stallThresholdNs.load();
    QMutexLocker locker(&m_stallMutex);
    QVector<Stall> result = m_stalls;
    const qint64 last = m_lastTickNs;
    const qint64 now = SimSender::nowNs();
    if (threshold > 0 && last > 0 && now - last > threshold)
        result.append({last, now});
    return result;
}

void SimTicker::tick()
{
    // Set when this tick ends a stall: it is recorded with the replies found late at this tick.
    bool endsStall = false;
    const qint64 now = SimSender::nowNs();
    {
        QMutexLocker locker(&m_stallMutex);
        if (m_lastTickNs > 0) {
            const qint64 gap = now - m_lastTickNs;
            if (gap > m_longestGapNs.load(std::memory_order_relaxed))
                m_longestGapNs.store(gap, std::memory_order_relaxed);
            const qint64 threshold = m_stallThresholdNs.load();
            endsStall = threshold > 0 && gap > threshold;
        }
        if (!endsStall)
            m_lastTickNs = now;
    }
    ++m_ticks;
    m_ticking = true;
    // Entries added while serving are served from the next tick on.
    const size_t count = m_entries.size();
    m_descriptors.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_descriptors[i] = m_entries[i].descriptor;
    SimSocketIo::pollReadable(m_descriptors, m_readable);
    int late = 0;
    for (size_t i = 0; i < count; ++i) {
        // The entry is copied out: serve may add entries, which moves the vector.
        if (m_entries[i].removed)
            continue;
        const Serve serve = m_entries[i].serve;
        late += serve(m_readable[i] != 0);
    }
    m_ticking = false;
    if (endsStall) {
        // Recorded once its first late replies are known; until then it shows as going on.
        QMutexLocker locker(&m_stallMutex);
        m_stalls.append({m_lastTickNs, now, late});
        m_lastTickNs = now;
        m_lastLateNs = now;
    } else if (late > 0 && !m_stalls.isEmpty() && now - m_lastLateNs <= m_stallThresholdNs.load()) {
        QMutexLocker locker(&m_stallMutex);
        m_stalls.last().lateReplies += late;
        m_lastLateNs = now;
    }
    compact();
}
