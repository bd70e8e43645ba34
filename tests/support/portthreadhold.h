#pragma once

#include <memory>

class QObject;

// Holds the thread of a port, the thread its controller lives in, from construction until
// release() or destruction: meanwhile the port sends no request and takes no reply, like a port
// that lags behind, while the test's thread goes on queuing writes and read requests. A
// request sent before the hold may time out and be sent again once it ends. The hold ends after
// HALVIO_TEST_WAIT_MS at the latest.
class PortThreadHold
{
public:
    // portObject: an object living in the port's thread (its KVController). Returns once the
    // thread is held (see held()).
    explicit PortThreadHold(QObject* portObject);
    ~PortThreadHold();
    PortThreadHold(const PortThreadHold&) = delete;
    PortThreadHold& operator=(const PortThreadHold&) = delete;

    // False when the port's thread did not come to the hold in time.
    bool held() const { return m_held; }
    void release();

private:
    struct Gate;
    std::shared_ptr<Gate> m_gate;
    bool m_held = false;
    bool m_released = false;
};
