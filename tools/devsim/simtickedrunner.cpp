#include "simtickedrunner.h"

#include "simbus.h"
#include "simticker.h"

#include <QThread>

SimTickedRunner::SimTickedRunner(int tickMs)
    : m_thread(new QThread), m_ticker(new SimTicker(tickMs))
{
    m_thread->setObjectName(QStringLiteral("devsim ticked"));
    m_ticker->moveToThread(m_thread);
    m_thread->start();
}

SimTickedRunner::~SimTickedRunner()
{
    for (SimBus* bus : qAsConst(m_buses))
        bus->closeTransports();
    // The buses go first, then the ticker they were served on, each in its own thread as it
    // finishes (deferred deletions run in the order they were asked for).
    for (SimBus* bus : qAsConst(m_buses))
        QObject::connect(m_thread, &QThread::finished, bus, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::finished, m_ticker, &QObject::deleteLater);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

SimBus* SimTickedRunner::addBus()
{
    auto* bus = new SimBus;
    bus->setTicker(m_ticker);
    bus->moveToThread(m_thread);
    m_buses.append(bus);
    return bus;
}
