/*
 * Declares the synchronizer's two sides: a signal per flag that tells the views what is stored,
 * and a slot per flag that the views call to store a change. Each signal's name must equal its
 * string in the option table, because applySettings finds the signals by name at run time.
 */
#pragma once

#include "viewoptionsynchronizer.h"

// The view options every FS-10 view of one extension identifier shares: the control page and
// thirteen flags, under "Synchronizers/<identifier>". The advanced-timing option is kept as
// stored but always announced off.
class TalvexFS10ExtSynchronizer : public ViewOptionSynchronizer
{
    Q_OBJECT

public:
    explicit TalvexFS10ExtSynchronizer(QObject* parent = nullptr);

    void applySettings() override;

signals:
    void setSystemInfoView(bool view);
    void sigPulseStrecherInfoView(bool view);
    void setAmplifierOutputPowerView(bool view);
    void setSystemOutputPowerView(bool view);
    void setPeakOutputPowerView(bool view);
    void sigAmpRepRateMonitorView(bool view);
    void sigOutRepRateMonitorView(bool view);
    void sigLaserRuntimeView(bool view);
    void sigAirInletTempView(bool view);
    void sigControllerInputVoltageView(bool view);
    void sigControllerInputPowerView(bool view);
    void sigAmpPowerEnableView(bool view);
    // Declared like the others, but applySettings only ever emits it with false.
    void sigAdvTimingEnableView(bool view);

public slots:
    void systemInfoViewChanged(bool view);
    void amplifierOutputPowerViewChanged(bool view);
    void systemOutputPowerViewChanged(bool view);
    void peakOutputPowerViewChanged(bool view);
    void slotAmpRepRateMonitorViewChanged(bool view);
    void slotOutRepRateMonitorViewChanged(bool view);
    void slotLaserRuntimeViewChanged(bool view);
    void slotAirInletTempViewChanged(bool view);
    void slotControllerInputVoltageViewChanged(bool view);
    void slotControllerInputPowerViewChanged(bool view);
    void slotPulseStrecherInfoViewChanged(bool view);
    void slotAmpPowerEnableViewChanged(bool view);
    // The slot names differ from the signal names, so views connect each pair by hand.
    void slotAdvTimingControlEnableViewChanged(bool view);
};
