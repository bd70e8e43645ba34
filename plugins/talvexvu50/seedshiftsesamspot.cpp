#include "seedshiftsesamspot.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "kvregisterhelper.h"
#include "vu50accesscodes.h"

#include "vu50logging.h"

#include <QDebug>

namespace {

constexpr quint8 EmissionRegister = 0x30;
constexpr quint8 SeedShiftRegister = 0x39;
constexpr quint8 ShiftCommand = 1;
constexpr quint8 CalibrateCommand = 2;

SeedShiftSESAMSpot::Timings& sharedTimings()
{
    static SeedShiftSESAMSpot::Timings timings;
    return timings;
}

// A register that has been read at least once and whose last value is 0.
bool readsZero(const KVUInt8RegisterHelper* helper)
{
    return helper && !helper->firstReadPending && helper->value == 0;
}

} // namespace

SeedShiftSESAMSpot::Timings SeedShiftSESAMSpot::defaultTimings()
{
    return sharedTimings();
}

void SeedShiftSESAMSpot::setDefaultTimings(const Timings& timings)
{
    sharedTimings() = timings;
}

SeedShiftSESAMSpot::SeedShiftSESAMSpot(KVController* controller, KVHandler* handler, KVDevice* mainBoard,
                                       KVDevice* seed)
    : m_controller(controller)
    , m_handler(handler)
    , m_mainBoard(mainBoard)
    , m_seed(seed)
    , m_laserEmission(new KVUInt8RegisterHelper(controller, handler, mainBoard, EmissionRegister, PriorityHigh))
    , m_seedShiftCommand(new KVUInt8RegisterHelper(controller, handler, seed, SeedShiftRegister, PriorityLow))
    , m_seedEmission(new KVUInt8RegisterHelper(controller, handler, seed, EmissionRegister, PriorityHigh))
    , m_timings(sharedTimings())
{
    m_stepTimer.setSingleShot(true);
    // The pause after the shift command is a minimum the seed needs; a coarse timer may end early.
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stepTimer, &QTimer::timeout, this, &SeedShiftSESAMSpot::slotOnTimer);
    connect(m_laserEmission, &KVRegisterHelper::signalOnChange, this, &SeedShiftSESAMSpot::slotEmissionChange);
    connect(m_seedEmission, &KVRegisterHelper::signalOnChange, this,
            &SeedShiftSESAMSpot::slotEmissionCalibrateChange);
}

SeedShiftSESAMSpot::~SeedShiftSESAMSpot()
{
    // The helpers only watch the registers; the registers stay with their devices.
    delete m_laserEmission;
    delete m_seedShiftCommand;
    delete m_seedEmission;
}

bool SeedShiftSESAMSpot::start()
{
    setState(TurningEmissionOff);
    if (m_laserEmission->writeRegister(0, false))
        restartTimer(m_timings.emissionOffTimeoutMs);
    else
        setState(Failed);
    return m_state != Failed;
}

void SeedShiftSESAMSpot::abort()
{
    m_stepTimer.stop();
    disconnect(m_laserEmission, nullptr, this, nullptr);
    disconnect(m_seedEmission, nullptr, this, nullptr);
    if (m_unlocked)
        lockAccess();
}

void SeedShiftSESAMSpot::slotEmissionChange()
{
    if (m_state == TurningEmissionOff && readsZero(m_laserEmission)) {
        setState(RecalibratingSeed);
        restartTimer(1);
    }
}

void SeedShiftSESAMSpot::slotEmissionCalibrateChange()
{
    if (m_state == CalibratingEmission && readsZero(m_seedEmission)) {
        setState(EmissionCalibrated);
        restartTimer(1);
    }
}

void SeedShiftSESAMSpot::slotOnTimer()
{
    const bool wasWriting = m_writing;
    m_writing = true;
    step();
    m_writing = wasWriting;
}

void SeedShiftSESAMSpot::step()
{
    switch (m_state) {
    case TurningEmissionOff:
        setState(TimedOut);
        break;
    case RecalibratingSeed:
        if (unlockAccess() && m_seedShiftCommand->writeRegister(ShiftCommand, true)) {
            setState(EmissionCalibrationRequested);
            restartTimer(m_timings.shiftPauseMs);
        } else {
            setState(Failed);
        }
        break;
    case EmissionCalibrationRequested:
        if (m_seedEmission->writeRegister(CalibrateCommand, true)) {
            setState(CalibratingEmission);
            restartTimer(m_timings.calibrationTimeoutMs);
            askSeedEmission();
        } else {
            setState(Failed);
        }
        break;
    case CalibratingEmission:
        setState(TimedOut);
        break;
    case EmissionCalibrated:
        setState(lockAccess() ? Succeeded : Failed);
        break;
    default:
        break;
    }
}

void SeedShiftSESAMSpot::askSeedEmission()
{
    // The register reports a read only when its value changes. A calibration may end while its
    // command still waits for the acknowledgement (the reads that show it then come before this
    // state), or between two polls (the register never shows it running, and 0 stays 0): one read
    // asked for now is reported whatever it holds. Asked after the acknowledgement, it cannot be
    // a value from before the command.
    if (KVRegister* reg = m_seedEmission->getRegister())
        reg->setReadRequest();
}

void SeedShiftSESAMSpot::setState(State state)
{
    if (state != m_state)
        applyState(state);
}

void SeedShiftSESAMSpot::applyState(State state)
{
    m_state = state;
    if (isFinished(state)) {
        m_stepTimer.stop();
        if (m_unlocked) {
            const bool wasWriting = m_writing;
            m_writing = true;
            lockAccess();
            m_writing = wasWriting;
        }
    }
    emit signalStateChanged(state);
}

void SeedShiftSESAMSpot::restartTimer(int ms)
{
    m_stepTimer.stop();
    m_stepTimer.setInterval(ms);
    m_stepTimer.start();
}

bool SeedShiftSESAMSpot::unlockAccess()
{
    const int status = m_seed ? AccessWords::write(m_handler, m_controller, seedAddress(), VU50AccessCodes::guard)
                              : int(RegSetPortNotFound);
    if (status == RegSetSuccessful)
        m_unlocked = true;
    return status == RegSetSuccessful;
}

bool SeedShiftSESAMSpot::lockAccess()
{
    const int status = m_seed ? AccessWords::write(m_handler, m_controller, seedAddress(), VU50AccessCodes::relock)
                              : int(RegSetPortNotFound);
    if (status == RegSetSuccessful || status == RegSetNacked) {
        if (status == RegSetNacked)
            qCDebug(lcTalvexVU50) << "SeedShiftSESAMSpot: re-lock nacked by the seed, counted as locked";
        m_unlocked = false;
        return true;
    }
    return false;
}

quint8 SeedShiftSESAMSpot::seedAddress() const
{
    return m_seed ? m_seed->deviceId() : 0;
}
