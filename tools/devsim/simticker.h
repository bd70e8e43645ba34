#pragma once

#include <QMutex>
#include <QObject>
#include <QVector>

#include <atomic>
#include <functional>
#include <vector>

class QTimer;

// Serves the network connections of several simulated buses from one thread on a fixed tick:
// every period, one look at all their descriptors finds those with bytes to read, and each
// connection is served once (it reads what came, answers, and writes what is due). The thread
// then wakes once per period, however many requests the buses answer, instead of once for
// every request and again for every reply. A request is taken, and a reply written, at the
// first tick after it is due: a network bridge's latency of up to one period.
//
// Lives in the thread of the buses it serves; add() and remove() are called there. The tick
// runs only while some connection is registered.
class SimTicker : public QObject
{
    Q_OBJECT

public:
    // readable: whether the descriptor had something to read (or closed) at this tick. Returns
    // how many replies the connection found overtaken at this tick: still owed when a later
    // request came (its peer asked again before it had them), so that they arrive late.
    using Serve = std::function<int(bool readable)>;

    explicit SimTicker(int periodMs = 1, QObject* parent = nullptr);
    ~SimTicker() override;

    int periodMs() const { return m_periodMs; }
    // Registers a connected descriptor; the returned id removes it. owner: what the connection
    // serves (its bus), by which stalls() tells the replies sent late on it. serve may remove
    // its own (or another) registration while it runs.
    int add(qintptr descriptor, const QObject* owner, Serve serve);
    void remove(int id);
    int connectionCount() const;
    // Ticks so far (for inspection).
    quint64 tickCount() const { return m_ticks; }
    // The longest time between two ticks while connections were served, in nanoseconds: one
    // period while the thread gets a processor when it asks for one. On a machine with more
    // runnable threads than processors it is how long the simulated buses of this thread could
    // not answer at all. Readable from any thread.
    qint64 longestTickGapNs() const { return m_longestGapNs.load(std::memory_order_relaxed); }

    // A time the thread went without a tick while connections were served: from its last tick
    // before to its first tick after, on the clock of SimSender::nowNs(). lateReplies: the
    // replies it made late on the connections of one owner (see stalls()), each connection's
    // counted on its own: those overtaken at that first tick (the peer asked again while the
    // stall held them back), and those the connection found overtaken at later ticks, each
    // within the threshold of the stall's end or of the connection's late reply before (a late
    // reply makes its peer give up the request it waits for, whose own reply is then late in
    // turn); none while the stall goes on. Another connection's late replies never add to them.
    struct Stall
    {
        qint64 startNs = 0;
        qint64 endNs = 0;
        int lateReplies = 0;
    };
    // Stalls are recorded when they last longer than the threshold; 0 (the default) records
    // none. Settable from any thread.
    void setStallThresholdMs(int ms) { m_stallThresholdNs.store(qint64(qMax(0, ms)) * 1'000'000); }
    int stallThresholdMs() const { return int(m_stallThresholdNs.load() / 1'000'000); }
    // Every stall recorded so far, oldest first, with the late replies of the owner's
    // connections (none for a null owner); a stall still going on ends now. Readable from any
    // thread.
    QVector<Stall> stalls(const QObject* owner = nullptr) const;

private:
    struct Entry
    {
        int id = 0;
        qintptr descriptor = -1;
        const QObject* owner = nullptr;
        Serve serve;
        bool removed = false;
        // The end of the newest stall, or the connection's newest late reply after it, while
        // further late replies of the connection are still that stall's; 0 once they are not.
        qint64 lateChainNs = 0;
    };
    // The replies one connection sent late because of a stall.
    struct LateReplies
    {
        int connection = 0;
        const QObject* owner = nullptr;
        int count = 0;
    };
    struct StallRecord
    {
        qint64 startNs = 0;
        qint64 endNs = 0;
        QVector<LateReplies> late;
    };

    void tick();
    // Charges the late replies each of the first `served` connections found at this tick to
    // the newest stall, which this tick ends or whose chain of late replies on the connection
    // goes on.
    void recordLateReplies(bool endsStall, qint64 now, size_t served);
    void compact();

    int m_periodMs;
    QTimer* m_timer;
    std::vector<Entry> m_entries;
    std::vector<qintptr> m_descriptors;
    std::vector<char> m_readable;
    std::vector<int> m_late; // per entry served at this tick
    int m_nextId = 1;
    bool m_ticking = false;
    quint64 m_ticks = 0;
    std::atomic<qint64> m_longestGapNs{0};
    std::atomic<qint64> m_stallThresholdNs{0};
    // The last tick and the stalls, written in the ticker's thread and read from any.
    mutable QMutex m_stallMutex;
    qint64 m_lastTickNs = 0; // 0: no tick since the timer started
    QVector<StallRecord> m_stalls;
};
