/*
 * Keeps the shared view state as a control-page index and a nine-entry bool array. The state is
 * loaded and saved through DHSettings under settingsGroup(name) and replayed to connected views as
 * signals. Each incoming slot stores its value and emits the matching set...View signal, and
 * applySettings pushes the page and all options at once. The destructor writes the settings, so
 * the state reached in a session is kept without an explicit save.
 */
#include "talvexextsynchronizer.h"

#include "dhsettings.h"

namespace {

// Both arrays are indexed by the Option enum, so they must keep its order and length OptionCount;
// a new option needs the enum, both arrays and emitOption extended together.
const char* const kOptionKeys[] = {"powerlockView", "systemInfoView", "powerMonitorView", "pumpCurrentView",
                                   "pumpTemperatureView", "reflectionView", "inputMonitorView", "runtimeView",
                                   "serviceCounterView"};
// Only the powerlock and system-info views start shown; the other seven start hidden until
// settings say otherwise.
const bool kOptionDefaults[] = {true, true, false, false, false, false, false, false, false};

} // namespace

TalvexExtSynchronizer::TalvexExtSynchronizer(const QString& name, QObject* parent)
    : DHExtSynchronizer(parent)
{
    this->name = name;
    // m_views has no initializer, so the defaults are set here and the array is defined even if
    // readSettings is never called.
    for (int i = 0; i < OptionCount; ++i)
        m_views[i] = kOptionDefaults[i];
}

TalvexExtSynchronizer::~TalvexExtSynchronizer()
{
    // Writes the current state every time the object is destroyed, even when nothing changed since
    // readSettings.
    writeSettings();
}

void TalvexExtSynchronizer::readSettings()
{
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    // A missing key falls back to page 0 and the option defaults, so a fresh settings group
    // behaves like a new object.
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
    // The page goes first, then every option in enum order, each as its own signal.
    emit sigControlPage(m_controlPage);
    for (int i = 0; i < OptionCount; ++i)
        emitOption(Option(i));
}

void TalvexExtSynchronizer::emitOption(Option option)
{
    const bool view = m_views[option];
    switch (option) {
    case Powerlock: emit setPowerlockView(view); break;
    case SystemInfo: emit setSystemInfoView(view); break;
    case PowerMonitor: emit setPowerMonitorView(view); break;
    case PumpCurrent: emit setPumpCurrentView(view); break;
    case PumpTemperature: emit setPumpTemperatureView(view); break;
    case Reflection: emit setReflectionView(view); break;
    case InputMonitor: emit setInputMonitorView(view); break;
    case Runtime: emit setRuntimeView(view); break;
    case ServiceCounter: emit setServiceCounterView(view); break;
    // OptionCount is listed only so the switch covers every enum value; it emits nothing.
    case OptionCount: break;
    }
}

// Each view's report is stored and sent to every view, also when nothing changed.
void TalvexExtSynchronizer::changeOption(Option option, bool view)
{
    m_views[option] = view;
    emitOption(option);
}

void TalvexExtSynchronizer::setControlPage(int index)
{
    // Stored before emitting, so a slot that reads controlPage() during the signal already sees
    // the new index.
    m_controlPage = index;
    emit sigControlPage(index);
}

// Each slot only maps its view to an Option index; the value reaches the signal unchanged.
void TalvexExtSynchronizer::powerlockViewChanged(bool view) { changeOption(Powerlock, view); }
void TalvexExtSynchronizer::systemInfoViewChanged(bool view) { changeOption(SystemInfo, view); }
void TalvexExtSynchronizer::powerMonitorViewChanged(bool view) { changeOption(PowerMonitor, view); }
void TalvexExtSynchronizer::pumpCurrentViewChanged(bool view) { changeOption(PumpCurrent, view); }
void TalvexExtSynchronizer::pumpTemperatureViewChanged(bool view) { changeOption(PumpTemperature, view); }
void TalvexExtSynchronizer::reflectionViewChanged(bool view) { changeOption(Reflection, view); }
void TalvexExtSynchronizer::inputMonitorViewChanged(bool view) { changeOption(InputMonitor, view); }
void TalvexExtSynchronizer::runtimeViewChanged(bool view) { changeOption(Runtime, view); }
void TalvexExtSynchronizer::serviceCounterViewChanged(bool view) { changeOption(ServiceCounter, view); }
