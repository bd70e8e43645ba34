#pragma once

#include <QObject>

class KVPreciseTimer;

// A single-shot timer that fires at a given point of the monotonic clock (the clock of
// SimSender::nowNs()) with sub-millisecond precision, for the byte times of a fast serial
// line. It is the bus library's precise timer given an absolute deadline: the timer itself is
// plain infrastructure, while the simulator keeps its own protocol code.
class SimPreciseTimer : public QObject
{
    Q_OBJECT

public:
    explicit SimPreciseTimer(QObject* parent = nullptr);

    // Fires timeout() once, as soon as the clock reaches deadlineNs (at once when it already
    // has). A running timer is re-armed.
    void startAt(qint64 deadlineNs);
    void stop();
    bool isActive() const;

signals:
    void timeout();

private:
    KVPreciseTimer* m_timer;
};
