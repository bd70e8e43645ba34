#pragma once

#include <QList>

#include <memory>

class KVRegister;
class SimBus;

// Holds the thread that creates one of the watched registers of the simulated device at an
// address, right after the device's thread made it and before the creator goes on: until the
// port thread has certainly chosen a request after the creation (two more frames reached the
// simulator; the first may have left before), and, for a register that is live at that moment,
// until its read has reached the simulator. A register that its creator switches off only after
// the creation is so read in between every time; one made to be read on demand never is.
//
// The creator is held without processing its events, so the simulator must run in a thread of
// its own (SimRunner); each hold ends after HALVIO_TEST_WAIT_MS at the latest. The hold installs
// the bus library's register-created hook for its lifetime (one hold at a time) and watches
// registers of that bus address on every port: use it with one port. Its destruction waits for
// a hold under way in another thread; a creator that calls the hook later is not held.
class CreationHold
{
public:
    CreationHold(SimBus* bus, quint8 address, const QList<quint8>& registerIds);
    ~CreationHold();
    CreationHold(const CreationHold&) = delete;
    CreationHold& operator=(const CreationHold&) = delete;

    // The watched registers created so far, in order of creation.
    QList<quint8> held() const;
    // Those of them that were live when their creator was held.
    QList<quint8> liveWhenHeld() const;
    // Those of them that the simulator was asked to read while their creator was held.
    QList<quint8> readWhileHeld() const;

private:
    // Shared with the hook, which a creator may still hold once this object is gone.
    struct State;
    std::shared_ptr<State> m_state;
};
