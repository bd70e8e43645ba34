#include "talvexextsynchronizer.h"

#include "dhsettings.h"

namespace {

const char* const kOptionKeys[] = {"powerlockView", "systemInfoView", "powerMonitorView", "pumpCurrentView",
                                   "pumpTemperatureView", "reflectionView", "inputMonitorView", "runtimeView",
                                   "serviceCounterView"};
const bool kOptionDefaults[] = {true, true, false, false, false, false, false, false, false};

} // namespace

TalvexExtSynchronizer::TalvexExtSynchronizer(const QString& name, QObject* parent)
    : DHExtSynchronizer(parent)
{
    this->name = name;
    for (int i = 0; i < OptionCount; ++i)
        m_views[i] = kOptionDefaults[i];
}

TalvexExtSynchronizer::~TalvexExtSynchronizer()
{
    writeSettings();
}

void TalvexExtSynchronizer::readSettings()
{
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    m_controlPage = settings.value(QStringLiteral("controlPage"), 0).toInt();
    for (int i = 0; i < OptionCount; ++i)
        m_views[i] = settings.value(QLatin1String(kOptionKeys[i]), kOptionDefaults[i]).toBool();
    settings.endGroup();
}

void TalvexExtSynchronizer::writeSettings()
{
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    settings.setValue(QStringLiteral("controlPage"), m_controlPage);
    for (int i = 0; i < OptionCount; ++i)
        settings.setValue(QLatin1String(kOptionKeys[i]), m_views[i]);
    settings.endGroup();
}

void TalvexExtSynchronizer::applySettings()
{
    emit sigControlPage(m_controlPage);
    emit setPowerlockView(m_views[Powerlock]);
    emit setSystemInfoView(m_views[SystemInfo]);
    emit setPowerMonitorView(m_views[PowerMonitor]);
    emit setPumpCurrentView(m_views[PumpCurrent]);
    emit setPumpTemperatureView(m_views[PumpTemperature]);
    emit setReflectionView(m_views[Reflection]);
    emit setInputMonitorView(m_views[InputMonitor]);
    emit setRuntimeView(m_views[Runtime]);
    emit setServiceCounterView(m_views[ServiceCounter]);
}

void TalvexExtSynchronizer::setControlPage(int index)
{
    m_controlPage = index;
    emit sigControlPage(index);
}

void TalvexExtSynchronizer::store(Option option, bool view)
{
    m_views[option] = view;
}

void TalvexExtSynchronizer::powerlockViewChanged(bool view)
{
    store(Powerlock, view);
    emit setPowerlockView(view);
}

void TalvexExtSynchronizer::systemInfoViewChanged(bool view)
{
    store(SystemInfo, view);
    emit setSystemInfoView(view);
}

void TalvexExtSynchronizer::powerMonitorViewChanged(bool view)
{
    store(PowerMonitor, view);
    emit setPowerMonitorView(view);
}

void TalvexExtSynchronizer::pumpCurrentViewChanged(bool view)
{
    store(PumpCurrent, view);
    emit setPumpCurrentView(view);
}

void TalvexExtSynchronizer::pumpTemperatureViewChanged(bool view)
{
    store(PumpTemperature, view);
    emit setPumpTemperatureView(view);
}

void TalvexExtSynchronizer::reflectionViewChanged(bool view)
{
    store(Reflection, view);
    emit setReflectionView(view);
}

void TalvexExtSynchronizer::inputMonitorViewChanged(bool view)
{
    store(InputMonitor, view);
    emit setInputMonitorView(view);
}

void TalvexExtSynchronizer::runtimeViewChanged(bool view)
{
    store(Runtime, view);
    emit setRuntimeView(view);
}

void TalvexExtSynchronizer::serviceCounterViewChanged(bool view)
{
    store(ServiceCounter, view);
    emit setServiceCounterView(view);
}
