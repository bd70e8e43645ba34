#pragma once

#include <QtGlobal>

class QThread;
class SimBus;

// Runs a SimBus in a thread of its own, so that a test can block its own thread (in
// waitForReadyRead, say) while the simulator answers. Configure the bus through bus() from any
// thread; its transport calls are carried into the runner's thread. The destructor closes the
// transports and stops the thread.
class SimRunner
{
public:
    SimRunner();
    ~SimRunner();
    SimRunner(const SimRunner&) = delete;
    SimRunner& operator=(const SimRunner&) = delete;

    SimBus* bus() const { return m_bus; }
    QThread* thread() const { return m_thread; }

private:
    QThread* m_thread;
    SimBus* m_bus;
};
