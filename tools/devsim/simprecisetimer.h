#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

// A single-shot timer that fires at a given point of the monotonic clock (the clock of
// SimSender::nowNs()) with sub-millisecond precision. Qt's own timers count whole
// milliseconds, and the event loop rounds its waits up to the next millisecond, which is
// far too coarse for the byte times of a fast serial line. On Linux the deadline lives in a
// timerfd that the event loop watches like any other descriptor; elsewhere a precise QTimer
// rounded up to whole milliseconds stands in.
class SimPreciseTimer : public QObject
{
    Q_OBJECT

public:
    explicit SimPreciseTimer(QObject* parent = nullptr);
    ~SimPreciseTimer() override;

    // Fires timeout() once, as soon as the clock reaches deadlineNs (at once when it already
    // has). A running timer is re-armed.
    void startAt(qint64 deadlineNs);
    void stop();
    bool isActive() const { return m_active; }

signals:
    void timeout();

private:
    void expired(); // the descriptor became readable
    void fire();

    bool m_active = false;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_fallback = nullptr;
};
