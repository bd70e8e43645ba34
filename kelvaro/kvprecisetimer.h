#pragma once

#include "kelvaro_global.h"

#include <QObject>

class QSocketNotifier;
class QTimer;

// Single-shot timer with sub-millisecond resolution for the port thread's loop rest.
//
// Qt's timers count whole milliseconds and the GLib event loop rounds its waits up, so a 1 ms
// rest lasts 1.1 to 2 ms there, which on a fast bus is most of each request's time. On Linux
// the timer is a timerfd (CLOCK_MONOTONIC) that the event loop watches like any other
// descriptor, and it fires as soon as the kernel wakes the thread after the deadline. A
// deadline of whole milliseconds in a thread on Qt's plain Unix event loop, which waits to the
// nanosecond, goes to a precise QTimer instead: as prompt, without the descriptor's two system
// calls per expiry. Elsewhere, or when no timerfd can be had, a precise QTimer stands in,
// rounded up to whole milliseconds, so the timer never fires early on any platform.
//
// The deadline counts from the call of start(). Starting a running timer re-arms it. The timer
// belongs to the thread it lives in (it may be moved with its parent before it is started).
class KELVARO_EXPORT KVPreciseTimer : public QObject
{
    Q_OBJECT

public:
    explicit KVPreciseTimer(QObject* parent = nullptr);
    ~KVPreciseTimer() override;

    // Fires timeout() once, usecs microseconds from now (at once for 0 or less).
    void start(qint64 usecs);
    void stop();
    bool isActive() const { return m_active; }

signals:
    void timeout();

private:
    void expired(); // the timer descriptor became readable
    void fire();
    void disarmDescriptor();
    bool loopWaitsPrecisely() const;

    bool m_active = false;
    bool m_fdArmed = false; // the descriptor holds a deadline not yet read
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_qtimer = nullptr;
};
