#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

// Sends the replies of one connection: keeps their order, observes the pauses a reply asks
// for, and in paced mode hands bytes to the connection only as fast as a serial line of the
// given speed would carry them (8N1: ten bit times per byte). No byte leaves before its wire
// time has passed. One precise timer per connection: each expiry delivers, in one write, all
// bytes that are due and re-arms for the next batch, at most every MinBatchNs, and exactly
// at the wire time of a piece's last byte, so a reply is complete when the line would have
// carried it, not at the next millisecond.
class SimPreciseTimer;

class SimSender : public QObject
{
    Q_OBJECT

public:
    struct Segment
    {
        QByteArray bytes;
        int delayMs = 0; // pause before this piece
    };
    using Sink = std::function<void(const QByteArray&)>;

    explicit SimSender(Sink sink, QObject* parent = nullptr);

    // Each segment leaves in one write (one datagram), after its last byte's wire time.
    void setDatagramMode(bool on) { m_datagram = on; }

    // In datagram mode: a reply of one piece without a pause of its own that finds nothing
    // queued before it is written from the call of send() that queues it, once its wire time
    // has passed (the thread sleeps until then), when that is at most waitLimitNs away. It
    // leaves at the same moment as through the timer, but the thread wakes once per request
    // instead of twice; other work of the thread waits meanwhile, as the line it plays would
    // be busy. 0 (the default) always goes through the timer.
    void setInPlaceWaitLimit(qint64 waitLimitNs) { m_inPlaceLimitNs = qMax<qint64>(0, waitLimitNs); }

    // Ticked: the sender arms no timer of its own (nor writes in place); its owner calls
    // serviceTick() on every tick of a SimTicker, and whatever is due by then leaves.
    void setTicked(bool on) { m_ticked = on; }
    void serviceTick();

    // Queues the pieces of one reply. The first leaves its delay after now, but not before
    // notBeforeNs; each further piece its delay after the previous one was complete. baud 0
    // sends at once, otherwise at the line rate.
    void send(const QList<Segment>& segments, int baud, qint64 notBeforeNs = 0);

    bool isIdle() const { return m_queue.isEmpty(); }
    // The replies that were still queued when a later one was queued behind them (the peer
    // asked again before it had them: they arrive late), counted since the last call.
    int takeOvertaken();
    void clear();

    static qint64 nowNs();
    static qint64 byteTimeNs(int baud) { return baud > 0 ? 10'000'000'000LL / baud : 0; }

    // Shortest spacing of the writes of one piece before its last byte.
    static constexpr qint64 MinBatchNs = 250'000;

private:
    struct Item
    {
        QByteArray bytes;
        int delayMs = 0;
        bool first = false;  // first piece of a reply: readyNs fixed when queued
        bool overtaken = false; // first piece: a later reply was queued behind it
        qint64 readyNs = 0;
        int baud = 0;
        bool started = false;
        qint64 lineStartNs = 0;
        int sent = 0;
    };

    void pump();
    void waitUntil(qint64 targetNs);
    bool sendInPlace(const Segment& segment, int baud, qint64 notBeforeNs, qint64 now);

    Sink m_sink;
    bool m_datagram = false;
    bool m_ticked = false;
    qint64 m_inPlaceLimitNs = 0;
    QList<Item> m_queue;
    SimPreciseTimer* m_timer;
    qint64 m_lastDoneNs = 0; // when the previous piece was complete
    qint64 m_lineFreeNs = 0; // when the line finished its last byte (paced)
    int m_overtaken = 0;
};
