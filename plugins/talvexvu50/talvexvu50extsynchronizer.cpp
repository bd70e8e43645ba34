#include "talvexvu50extsynchronizer.h"

#include "dhsettings.h"

namespace {

struct FlagInfo {
    const char* key;
    bool byDefault;
};

// In member order; the keys are the settings keys.
const FlagInfo Flags[TalvexVU50ExtSynchronizer::FlagCount] = {
    {"wavelengthOffsetSliderView", false},
    {"dispersionGraphView", false},
    {"peakOutputPowerMonitorGraphView", true},
    {"peakOutputPowerMeritGraphView", true},
    {"outputPowerGraphView", true},
    {"systemInfoView", true},
    {"booster1PumpCurrentView", false},
    {"booster2PumpCurrentView", false},
    {"amplifierOutputPowerView", true},
    {"systemOutputPowerView", true},
    {"peakOutputPowerView", false},
    {"pump1TemperatureView", false},
    {"pump2TemperatureView", false},
    {"amp4DriveCurrentSliderView", false},
    {"modulatorTemperatureView", true},
    {"cageHumidityView", true},
    {"housingHumidityView", true},
};

} // namespace

TalvexVU50ExtSynchronizer::TalvexVU50ExtSynchronizer(QObject* parent)
    : DHExtSynchronizer(parent)
{
    for (int i = 0; i < FlagCount; ++i)
        flags[i] = Flags[i].byDefault;
}

TalvexVU50ExtSynchronizer::~TalvexVU50ExtSynchronizer()
{
    writeSettings();
}

const char* TalvexVU50ExtSynchronizer::flagKey(Flag flag)
{
    return Flags[flag].key;
}

void TalvexVU50ExtSynchronizer::readSettings()
{
    DHSettings settings;
    const QString group = settingsGroup(name) + QLatin1Char('/');
    controlPage = settings.value(group + QLatin1String("controlPage"), 0).toInt();
    for (int i = 0; i < FlagCount; ++i)
        flags[i] = settings.value(group + QLatin1String(Flags[i].key), Flags[i].byDefault).toBool();
}

void TalvexVU50ExtSynchronizer::writeSettings()
{
    DHSettings settings;
    const QString group = settingsGroup(name) + QLatin1Char('/');
    settings.setValue(group + QLatin1String("controlPage"), controlPage);
    for (int i = 0; i < FlagCount; ++i)
        settings.setValue(group + QLatin1String(Flags[i].key), flags[i]);
}

void TalvexVU50ExtSynchronizer::applySettings()
{
    emit sigControlPage(controlPage);
    for (int i = 0; i < FlagCount; ++i)
        emitFlag(Flag(i));
}

void TalvexVU50ExtSynchronizer::setControlPage(int index)
{
    controlPage = index;
    emit sigControlPage(index);
}

void TalvexVU50ExtSynchronizer::store(Flag flag, bool visible)
{
    flags[flag] = visible;
    emitFlag(flag);
}

void TalvexVU50ExtSynchronizer::emitFlag(Flag flag)
{
    const bool v = flags[flag];
    switch (flag) {
    case WavelengthOffsetSliderView: emit signalSetShowWavelengthOffsetView(v); break;
    case DispersionGraphView: emit signalSetShowDispersionGraphView(v); break;
    case PeakOutputPowerMonitorGraphView: emit signalSetShowPeakOutputPowerMonitorGraphView(v); break;
    case PeakOutputPowerMeritGraphView: emit signalSetShowPeakOutputPowerMeritGraphView(v); break;
    case OutputPowerGraphView: emit signalSetShowOutputPowerGraphView(v); break;
    case SystemInfoView: emit setSystemInfoView(v); break;
    case Booster1PumpCurrentView: emit setBooster1PumpCurrentView(v); break;
    case Booster2PumpCurrentView: emit setBooster2PumpCurrentView(v); break;
    case AmplifierOutputPowerView: emit setAmplifierOutputPowerView(v); break;
    case SystemOutputPowerView: emit setSystemOutputPowerView(v); break;
    case PeakOutputPowerView: emit setPeakOutputPowerView(v); break;
    case Pump1TemperatureView: emit setPump1TemperatureView(v); break;
    case Pump2TemperatureView: emit setPump2TemperatureView(v); break;
    case Amp4DriveCurrentSliderView: emit signalSetAmp4DriveCurrentSliderView(v); break;
    case ModulatorTemperatureView: emit setModulatorTemperatureView(v); break;
    case CageHumidityView: emit setCageHumidityView(v); break;
    case HousingHumidityView: emit setHousingHumidityView(v); break;
    default: break;
    }
}

void TalvexVU50ExtSynchronizer::slotShowWavelengthOffsetChanged(bool v) { store(WavelengthOffsetSliderView, v); }
void TalvexVU50ExtSynchronizer::slotShowDispersionGraphChanged(bool v) { store(DispersionGraphView, v); }
void TalvexVU50ExtSynchronizer::slotShowPeakOutputPowerMonitorGraphChanged(bool v) { store(PeakOutputPowerMonitorGraphView, v); }
void TalvexVU50ExtSynchronizer::slotShowPeakOutputPowerMeritGraphChanged(bool v) { store(PeakOutputPowerMeritGraphView, v); }
void TalvexVU50ExtSynchronizer::slotShowOutputPowerGraphChanged(bool v) { store(OutputPowerGraphView, v); }
void TalvexVU50ExtSynchronizer::systemInfoViewChanged(bool v) { store(SystemInfoView, v); }
void TalvexVU50ExtSynchronizer::booster1PumpCurrentViewChanged(bool v) { store(Booster1PumpCurrentView, v); }
void TalvexVU50ExtSynchronizer::booster2PumpCurrentViewChanged(bool v) { store(Booster2PumpCurrentView, v); }
void TalvexVU50ExtSynchronizer::amplifierOutputPowerViewChanged(bool v) { store(AmplifierOutputPowerView, v); }
void TalvexVU50ExtSynchronizer::systemOutputPowerViewChanged(bool v) { store(SystemOutputPowerView, v); }
void TalvexVU50ExtSynchronizer::peakOutputPowerViewChanged(bool v) { store(PeakOutputPowerView, v); }
void TalvexVU50ExtSynchronizer::pump1TemperatureViewChanged(bool v) { store(Pump1TemperatureView, v); }
void TalvexVU50ExtSynchronizer::pump2TemperatureViewChanged(bool v) { store(Pump2TemperatureView, v); }
void TalvexVU50ExtSynchronizer::slotAmp4DriveCurrentSliderViewChanged(bool v) { store(Amp4DriveCurrentSliderView, v); }
void TalvexVU50ExtSynchronizer::modulatorTemperatureViewChanged(bool v) { store(ModulatorTemperatureView, v); }
void TalvexVU50ExtSynchronizer::cageHumidityViewChanged(bool v) { store(CageHumidityView, v); }
void TalvexVU50ExtSynchronizer::housingHumidityViewChanged(bool v) { store(HousingHumidityView, v); }
