/*
 * Shows a wait window that follows the seed recalibration. setState stores each new state, asks
 * the base to refresh its text and marks the window finished once the state is an end state;
 * waitText turns the stored state into the message through stateText. The elapsed-time slot does
 * nothing, so only setState can end the wait.
 */
#include "shiftsesamspotwaitwindow.h"

ShiftSESAMSpotWaitWindow::ShiftSESAMSpotWaitWindow()
    : WaitWindow(nullptr)
{
}

void ShiftSESAMSpotWaitWindow::setState(SeedShiftSESAMSpot::State state)
{
    // A repeated state is ignored, so the text is not refreshed and setFinished is not called
    // again for the same end state.
    if (state == m_state)
        return;
    m_state = state;
    updateText();
    if (SeedShiftSESAMSpot::isFinished(state))
        setFinished(true);
}

QString ShiftSESAMSpotWaitWindow::waitText() const
{
    return stateText(m_state);
}

QString ShiftSESAMSpotWaitWindow::waitTitle() const
{
    return QStringLiteral("Recalibrate seed");
}

// Takes a plain int, so NotStarted and any value outside the procedure's states give "Unknown".
QString ShiftSESAMSpotWaitWindow::stateText(int state)
{
    switch (state) {
    case SeedShiftSESAMSpot::TurningEmissionOff:
        return QStringLiteral("Turning off emission...");
    case SeedShiftSESAMSpot::RecalibratingSeed:
        return QStringLiteral("Recalibrating seed...");
    case SeedShiftSESAMSpot::EmissionCalibrationRequested:
        return QStringLiteral("Calibrate emission...");
    case SeedShiftSESAMSpot::CalibratingEmission:
        return QStringLiteral("Calibrating emission...");
    case SeedShiftSESAMSpot::EmissionCalibrated:
        return QStringLiteral("Calibrated emission...");
    case SeedShiftSESAMSpot::TimedOut:
        return QStringLiteral("Timeout");
    case SeedShiftSESAMSpot::Failed:
        return QStringLiteral("Error");
    case SeedShiftSESAMSpot::Succeeded:
        return QStringLiteral("Success");
    default:
        return QStringLiteral("Unknown");
    }
}

void ShiftSESAMSpotWaitWindow::slotTimeElapsed()
{
    // The procedure reports its own end; the window waits for the user.
}
