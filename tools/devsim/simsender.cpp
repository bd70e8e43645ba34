/*
 * Hands reply bytes to a sink at the moments a reply's pauses and the serial line's speed allow.
 * send() either writes a lone piece at once after sleeping out its wire time, or queues the pieces
 * as Items. pump() drains the queue from the head: each call writes whatever is due, then arms the
 * precise timer, or in ticked mode waits for serviceTick(), for the next due moment. m_lastDoneNs
 * chains each further piece's delay to when the previous piece completed, and m_lineFreeNs keeps
 * paced pieces from overlapping on the line.
 */
#include "simsender.h"

#include "simprecisetimer.h"

#include <chrono>
#include <thread>

SimSender::SimSender(Sink sink, QObject* parent)
    : QObject(parent), m_sink(std::move(sink)), m_timer(new SimPreciseTimer(this))
{
    connect(m_timer, &SimPreciseTimer::timeout, this, &SimSender::pump);
}

// A steady clock, so changes to the wall clock never move a deadline; every nanosecond time in
// this class uses this origin.
qint64 SimSender::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Drops every queued piece, including one that is partly sent. m_lineFreeNs and m_lastDoneNs are
// kept, so the next reply still waits for line time already used.
void SimSender::clear()
{
    m_queue.clear();
    m_timer->stop();
}

int SimSender::takeOvertaken()
{
    const int count = m_overtaken;
    m_overtaken = 0;
    return count;
}

void SimSender::send(const QList<Segment>& segments, int baud, qint64 notBeforeNs)
{
    if (segments.isEmpty())
        return;
    const qint64 now = nowNs();
    if (segments.size() == 1 && sendInPlace(segments.first(), baud, notBeforeNs, now))
        return;
    // Each first piece still queued when another reply arrives is counted once, however many
    // replies later overtake it.
    for (Item& queued : m_queue) {
        if (queued.first && !queued.overtaken) {
            queued.overtaken = true;
            ++m_overtaken;
        }
    }
    for (int i = 0; i < segments.size(); ++i) {
        Item item;
        item.bytes = segments.at(i).bytes;
        item.delayMs = qMax(0, segments.at(i).delayMs);
        item.baud = qMax(0, baud);
        item.first = i == 0;
        // Only the first piece gets readyNs here; later pieces get it in pump(), once the piece
        // before them has completed.
        if (item.first)
            item.readyNs = qMax(now + qint64(item.delayMs) * 1'000'000, notBeforeNs);
        m_queue.append(item);
    }
    // A running timer will call pump() on expiry; otherwise pump() runs now and either writes or
    // waits. In ticked mode the timer is never armed, so pump() runs on every send.
    if (!m_timer->isActive())
        pump();
}

bool SimSender::sendInPlace(const Segment& segment, int baud, qint64 notBeforeNs, qint64 now)
{
    if (m_ticked || m_inPlaceLimitNs <= 0 || !m_datagram || baud <= 0 || segment.delayMs > 0 || !m_queue.isEmpty()
        || m_timer->isActive())
        return false;
    // Example: 9600 baud gives byteTimeNs 1,041,666, so an 8-byte reply with a free line completes
    // 8,333,328 ns from now. With a 5 ms limit it goes through the queue instead.
    const qint64 lineStartNs = qMax(qMax(now, notBeforeNs), m_lineFreeNs);
    const qint64 doneNs = lineStartNs + qint64(segment.bytes.size()) * byteTimeNs(baud);
    if (doneNs - now > m_inPlaceLimitNs)
        return false;
    // A sleep may end early on a signal: sleep again until the clock has passed the wire time.
    for (qint64 left = doneNs - now; left > 0; left = doneNs - nowNs())
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    m_lastDoneNs = doneNs;
    m_lineFreeNs = doneNs;
    if (!segment.bytes.isEmpty())
        m_sink(segment.bytes);
    return true;
}

void SimSender::waitUntil(qint64 targetNs)
{
    if (!m_ticked)
        m_timer->startAt(targetNs);
}

void SimSender::serviceTick()
{
    if (!m_queue.isEmpty())
        pump();
}

void SimSender::pump()
{
    if (m_timer->isActive())
        m_timer->stop();
    const qint64 now = nowNs();
    while (!m_queue.isEmpty()) {
        Item& it = m_queue.first();
        if (!it.started) {
            if (!it.first)
                it.readyNs = m_lastDoneNs + qint64(it.delayMs) * 1'000'000;
            // Unpaced pieces ignore line occupancy and leave at readyNs.
            it.lineStartNs = it.baud > 0 ? qMax(it.readyNs, m_lineFreeNs) : it.readyNs;
            it.started = true;
        }

        if (it.baud <= 0) {
            if (now < it.readyNs) {
                waitUntil(it.readyNs);
                return;
            }
            const QByteArray bytes = it.bytes;
            m_queue.removeFirst();
            // For an unpaced piece, completion is the moment of the write, not readyNs.
            m_lastDoneNs = now;
            if (!bytes.isEmpty())
                m_sink(bytes);
            continue;
        }

        const qint64 byteNs = byteTimeNs(it.baud);
        const int size = it.bytes.size();
        const qint64 doneNs = it.lineStartNs + qint64(size) * byteNs;
        if (m_datagram) {
            if (now < doneNs) {
                waitUntil(doneNs);
                return;
            }
            // Off the queue before the write: a failed write ends the connection, and whoever
            // handles that may clear the queue.
            const QByteArray bytes = it.bytes;
            m_lastDoneNs = doneNs;
            m_lineFreeNs = doneNs;
            m_queue.removeFirst();
            if (size > 0)
                m_sink(bytes);
            continue;
        }

        const qint64 elapsed = now - it.lineStartNs;
        // Streamed pacing: due is the number of whole bytes whose wire time has passed, capped at
        // the piece size. Example: 9600 baud with 2.5 ms elapsed gives 2 bytes.
        const int due = elapsed <= 0 ? 0 : int(qMin<qint64>(size, elapsed / byteNs));
        if (due > it.sent) {
            const QByteArray batch = it.bytes.mid(it.sent, due - it.sent);
            it.sent = due;
            m_sink(batch);
        }
        if (it.sent < size) {
            // The next byte's wire time, but batched: not sooner than MinBatchNs from now, and
            // never later than the last byte's.
            const qint64 nextByteNs = it.lineStartNs + qint64(it.sent + 1) * byteNs;
            waitUntil(qMin(doneNs, qMax(nextByteNs, now + MinBatchNs)));
            return;
        }
        // Completion is recorded as doneNs rather than now, so a late timer does not push back the
        // pieces that follow.
        m_lastDoneNs = doneNs;
        m_lineFreeNs = doneNs;
        m_queue.removeFirst();
    }
}
