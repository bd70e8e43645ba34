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

int SimTicker::add(qintptr descriptor, const QObject* owner, Serve serve)
{
    Entry entry;
    entry.id = m_nextId++;
    entry.descriptor = descriptor;
    entry.owner = owner;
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

QVector<SimTicker::Stall> SimTicker::stalls(const QObject* owner) const
{
    const qint64 threshold = m_stallThresholdNs.load();
    QMutexLocker locker(&m_stallMutex);
    QVector<Stall> result;
    result.reserve(m_stalls.size() + 1);
    for (const StallRecord& record : m_stalls) {
        Stall stall{record.startNs, record.endNs, 0};
        for (const LateReplies& late : record.late) {
            if (owner && late.owner == owner)
                stall.lateReplies += late.count;
        }
        result.append(stall);
    }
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
    m_late.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        // The entry is copied out: serve may add entries, which moves the vector.
        if (m_entries[i].removed)
            continue;
        const Serve serve = m_entries[i].serve;
        m_late[i] = serve(m_readable[i] != 0);
    }
    m_ticking = false;
    recordLateReplies(endsStall, now, count);
    compact();
}

void SimTicker::recordLateReplies(bool endsStall, qint64 now, size_t served)
{
    const qint64 threshold = m_stallThresholdNs.load();
    QMutexLocker locker(&m_stallMutex);
    if (endsStall) {
        // Recorded once its first late replies are known; until then it shows as going on.
        m_stalls.append({m_lastTickNs, now, {}});
        m_lastTickNs = now;
    }
    for (size_t i = 0; i < served; ++i) {
        Entry& entry = m_entries[i];
        // Every connection the stall held starts its chain at the stall's end.
        if (endsStall)
            entry.lateChainNs = now;
        else if (entry.lateChainNs > 0 && now - entry.lateChainNs > threshold)
            entry.lateChainNs = 0;
        if (m_late[i] <= 0 || entry.lateChainNs == 0)
            continue;
        entry.lateChainNs = now;
        QVector<LateReplies>& late = m_stalls.last().late;
        const auto it = std::find_if(late.begin(), late.end(),
                                     [&entry](const LateReplies& l) { return l.connection == entry.id; });
        if (it != late.end())
            it->count += m_late[i];
        else
            late.append({entry.id, entry.owner, m_late[i]});
    }
}
