#pragma once

#include <atomic>

// Whether one signal of an object has a receiver, asked often in the object's own thread at
// almost no cost. connectNotify() and disconnectNotify() only mark the answer stale: Qt may call
// them from any thread with its own connection lock held, where asking isSignalConnected()
// would wait for that lock forever. The next question in the object's thread looks it up again.
class KVListenedSignal
{
public:
    void markStale() { m_stale.store(true, std::memory_order_release); }

    // lookUp() answers isSignalConnected() for the signal; it runs only after a change.
    template <typename LookUp> bool listened(LookUp&& lookUp) const
    {
        if (m_stale.exchange(false, std::memory_order_acq_rel))
            m_listened.store(lookUp(), std::memory_order_relaxed);
        return m_listened.load(std::memory_order_relaxed);
    }

private:
    mutable std::atomic<bool> m_stale { true };
    mutable std::atomic<bool> m_listened { false };
};
