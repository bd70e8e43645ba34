#pragma once

#include <QObject>

// The seed spot-shift (seed recalibration) procedure's states. States 6, 7 and 8 end it.
class SeedShiftSESAMSpot
{
    Q_GADGET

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
};

