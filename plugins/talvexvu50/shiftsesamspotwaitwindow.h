#pragma once

#include "seedshiftsesamspot.h"
#include "waitwindow.h"

// Follows the seed recalibration while it runs: the message is the procedure's state, and in
// an end state the bar goes away and Cancel becomes OK. It never times out by itself.
class ShiftSESAMSpotWaitWindow : public WaitWindow
{
    Q_OBJECT

public:
    ShiftSESAMSpotWaitWindow();

    void setState(SeedShiftSESAMSpot::State state);
    SeedShiftSESAMSpot::State state() const { return m_state; }

    QString waitText() const override;
    QString waitTitle() const override;

    static QString stateText(int state);

protected slots:
    void slotTimeElapsed() override;

private:
    SeedShiftSESAMSpot::State m_state = SeedShiftSESAMSpot::NotStarted;
};
