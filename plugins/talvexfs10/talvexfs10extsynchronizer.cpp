/*
 * Keeps the FS-10 view options in step through ViewOptionSynchronizer. A table gives each of
 * thirteen flags its stored key, its default and the name of the signal that announces it. Each of
 * the views' change slots stores one flag by its index. applySettings sends the control page first
 * and then the flags back out, calling the signals by name through Qt's meta-object system. The
 * flag order, the table rows and the signal names must therefore agree.
 */
#include "talvexfs10extsynchronizer.h"

namespace {

// Each enumerator indexes one row of kOptions, and FlagCount sizes that table, so a new flag needs
// both a row there and a matching signal in the header.
enum Flag {
    SystemInfo, PulseStrecherInfo, AmplifierOutputPower, SystemOutputPower, PeakOutputPower, AmpRepRateMonitor,
    OutRepRateMonitor, LaserRuntime, AirInletTemp, ControllerInputVoltage, ControllerInputPower, AmpPowerEnable,
    AdvTimingEnable, FlagCount
};

// The keys as stored ("Strecher" as the settings have always spelt it).
const ViewOptionSynchronizer::Option kOptions[FlagCount] = {
    {"systemInfoView", true, "setSystemInfoView"},
    {"pulseStrecherInfoView", true, "sigPulseStrecherInfoView"},
    {"amplifierOutputPowerView", true, "setAmplifierOutputPowerView"},
    {"systemOutputPowerView", true, "setSystemOutputPowerView"},
    {"peakOutputPowerView", true, "setPeakOutputPowerView"},
    {"ampRepRateMonitorView", true, "sigAmpRepRateMonitorView"},
    {"outRepRateMonitorView", true, "sigOutRepRateMonitorView"},
    {"laserRuntimeView", true, "sigLaserRuntimeView"},
    {"airInletTempView", true, "sigAirInletTempView"},
    {"controllerInputVoltageView", true, "sigControllerInputVoltageView"},
    {"controllerInputPowerView", true, "sigControllerInputPowerView"},
    {"ampPowerEnableView", false, "sigAmpPowerEnableView"},
    {"advTimingEnableView", false, "sigAdvTimingEnableView"},
};

} // namespace

// Hands the option table and its length to the base class, which stores and looks up each flag by
// index.
TalvexFS10ExtSynchronizer::TalvexFS10ExtSynchronizer(QObject* parent)
    : ViewOptionSynchronizer(QString(), kOptions, FlagCount, parent)
{
}

void TalvexFS10ExtSynchronizer::applySettings()
{
    // The control page is announced before any flag.
    emit sigControlPage(controlPage());
    // The loop stops before AdvTimingEnable, so indices 0 to 11 are sent as stored. invokeMethod
    // returns false and sends nothing when a name in the table matches no signal.
    for (int i = 0; i < AdvTimingEnable; ++i)
        QMetaObject::invokeMethod(this, kOptions[i].signal, Qt::DirectConnection, Q_ARG(bool, option(i)));
    // The timing editor is never offered, whatever was stored.
    emit sigAdvTimingEnableView(false);
}

// Each slot stores its flag only; nothing is announced back until the next applySettings.
void TalvexFS10ExtSynchronizer::systemInfoViewChanged(bool view) { storeOption(SystemInfo, view); }
void TalvexFS10ExtSynchronizer::amplifierOutputPowerViewChanged(bool view) { storeOption(AmplifierOutputPower, view); }
void TalvexFS10ExtSynchronizer::systemOutputPowerViewChanged(bool view) { storeOption(SystemOutputPower, view); }
void TalvexFS10ExtSynchronizer::peakOutputPowerViewChanged(bool view) { storeOption(PeakOutputPower, view); }
void TalvexFS10ExtSynchronizer::slotAmpRepRateMonitorViewChanged(bool view) { storeOption(AmpRepRateMonitor, view); }
void TalvexFS10ExtSynchronizer::slotOutRepRateMonitorViewChanged(bool view) { storeOption(OutRepRateMonitor, view); }
void TalvexFS10ExtSynchronizer::slotLaserRuntimeViewChanged(bool view) { storeOption(LaserRuntime, view); }
void TalvexFS10ExtSynchronizer::slotAirInletTempViewChanged(bool view) { storeOption(AirInletTemp, view); }
void TalvexFS10ExtSynchronizer::slotControllerInputVoltageViewChanged(bool view)
{
    storeOption(ControllerInputVoltage, view);
}
void TalvexFS10ExtSynchronizer::slotControllerInputPowerViewChanged(bool view)
{
    storeOption(ControllerInputPower, view);
}
void TalvexFS10ExtSynchronizer::slotPulseStrecherInfoViewChanged(bool view) { storeOption(PulseStrecherInfo, view); }
void TalvexFS10ExtSynchronizer::slotAmpPowerEnableViewChanged(bool view) { storeOption(AmpPowerEnable, view); }
void TalvexFS10ExtSynchronizer::slotAdvTimingControlEnableViewChanged(bool view)
{
    // The stored value is kept even though applySettings always announces this option as off.
    storeOption(AdvTimingEnable, view);
}
