#pragma once

#include <QList>

class QThread;
class SimBus;
class SimTicker;

// Runs several simulated buses in one thread of their own, their TCP connections served on one
// fixed tick (SimTicker): the thread wakes once per tick for all of them, instead of a thread
// per bus waking for every request. Add the buses before their transports are opened; each is
// configured through its pointer from any thread, as with SimRunner. The destructor closes
// every bus's transports and stops the thread.
class SimTickedRunner
{
public:
    explicit SimTickedRunner(int tickMs = 1);
    ~SimTickedRunner();
    SimTickedRunner(const SimTickedRunner&) = delete;
    SimTickedRunner& operator=(const SimTickedRunner&) = delete;

    // A new bus in the runner's thread, on the runner's ticker.
    SimBus* addBus();
    QList<SimBus*> buses() const { return m_buses; }
    QThread* thread() const { return m_thread; }
    SimTicker* ticker() const { return m_ticker; }

private:
    QThread* m_thread;
    SimTicker* m_ticker;
    QList<SimBus*> m_buses;
};
