#include "portthreadhold.h"

#include "environment/testwaits.h"

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>

// Shared with the call waiting in the port's thread, which may outlive the hold.
struct PortThreadHold::Gate
{
    QSemaphore entered;
    QSemaphore released;
};

PortThreadHold::PortThreadHold(QObject* portObject)
    : m_gate(std::make_shared<Gate>())
{
    if (!portObject)
        return;
    std::shared_ptr<Gate> gate = m_gate;
    QMetaObject::invokeMethod(
        portObject,
        [gate] {
            gate->entered.release();
            gate->released.tryAcquire(1, HALVIO_TEST_WAIT_MS);
        },
        Qt::QueuedConnection);
    m_held = m_gate->entered.tryAcquire(1, HALVIO_TEST_WAIT_MS);
}

PortThreadHold::~PortThreadHold()
{
    release();
}

void PortThreadHold::release()
{
    // Also when the hold came too late: the call still waiting to run then passes at once.
    if (!m_released)
        m_gate->released.release();
    m_released = true;
    m_held = false;
}
