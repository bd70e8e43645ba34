#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class KVController;
class KVDevice;
class KVHandler;
class KVUInt8RegisterHelper;

// The seed's SESAM spot shift with the emission calibration that follows it, as a small
// timer-driven state machine: emission off, wait for the main board to report it off, open the
// seed's access-code register, send the shift command, pause, start the emission calibration,
// wait for the seed to report it ended, lock the access-code register again. Every change of
// state is signalled. States 6, 7 and 8 end it; entering one re-locks a seed left open.
class SeedShiftSESAMSpot : public QObject
{
    Q_OBJECT

public:
    enum State : int {
        NotStarted = 0,
        TurningEmissionOff = 1,
        RecalibratingSeed = 2,
        EmissionCalibrationRequested = 3,
        CalibratingEmission = 4,
        EmissionCalibrated = 5,
        TimedOut = 6,
        Failed = 7,
        Succeeded = 8
    };
    Q_ENUM(State)

    static bool isFinished(State state) { return state == TimedOut || state == Failed || state == Succeeded; }

    // The procedure's waits in milliseconds; tests shorten them.
    struct Timings {
        int emissionOffTimeoutMs = 5000;
        int shiftPauseMs = 2000;
        int calibrationTimeoutMs = 30000;
    };
    static Timings defaultTimings();
    static void setDefaultTimings(const Timings& timings);

    SeedShiftSESAMSpot(KVController* controller, KVHandler* handler, KVDevice* mainBoard, KVDevice* seed);
    ~SeedShiftSESAMSpot() override;

    // Begins with the emission-off write; false when the procedure failed at once.
    bool start();
    // Ends a running procedure where it stands: no further step; a seed left open is locked
    // again (best effort). The state stays as it was and nothing is signalled.
    void abort();

    State state() const { return m_state; }
    bool isUnlocked() const { return m_unlocked; }
    // True while a blocking write of the procedure waits for the bus.
    bool isWriting() const { return m_writing; }

signals:
    void signalStateChanged(SeedShiftSESAMSpot::State state);

public slots:
    void slotEmissionChange();
    void slotEmissionCalibrateChange();
    void slotOnTimer();

private:
    void step();
    void setState(State state);
    void applyState(State state);
    void restartTimer(int ms);
    // Has the seed's emission register read once more and the read reported.
    void askSeedEmission();
    bool unlockAccess();
    bool lockAccess();
    quint8 seedAddress() const;

    QPointer<KVController> m_controller;
    QPointer<KVHandler> m_handler;
    QPointer<KVDevice> m_mainBoard;
    QPointer<KVDevice> m_seed;
    KVUInt8RegisterHelper* m_laserEmission = nullptr;
    KVUInt8RegisterHelper* m_seedShiftCommand = nullptr;
    KVUInt8RegisterHelper* m_seedEmission = nullptr;
    bool m_unlocked = false;
    bool m_writing = false;
    State m_state = NotStarted;
    QTimer m_stepTimer;
    Timings m_timings;
};

