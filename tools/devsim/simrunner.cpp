#include "simrunner.h"

#include "simbus.h"

#include <QThread>

SimRunner::SimRunner()
    : m_thread(new QThread), m_bus(new SimBus)
{
    m_thread->setObjectName(QStringLiteral("devsim"));
    m_bus->moveToThread(m_thread);
    // The bus and everything it opened are deleted in their own thread as it finishes.
    QObject::connect(m_thread, &QThread::finished, m_bus, &QObject::deleteLater);
    m_thread->start();
}

SimRunner::~SimRunner()
{
    m_bus->closeTransports();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}
