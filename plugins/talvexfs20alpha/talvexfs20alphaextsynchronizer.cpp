#include "talvexfs20alphaextsynchronizer.h"

#include "dhsettings.h"

#include <QMetaObject>

namespace {

// Settings keys and the signals that carry them, in the order they are read, written and applied.
const struct
{
    const char* key;
    const char* signal;
} kOptions[] = {
    {"systemInfoView", "setSystemInfoView"},
    {"booster1PumpCurrentView", "setBooster1PumpCurrentView"},
    {"booster2PumpCurrentView", "setBooster2PumpCurrentView"},
    {"amplifierOutputPowerView", "setAmplifierOutputPowerView"},
    {"systemOutputPowerView", "setSystemOutputPowerView"},
    {"peakOutputPowerView", "setPeakOutputPowerView"},
    {"pump1TemperatureView", "setPump1TemperatureView"},
    {"pump2TemperatureView", "setPump2TemperatureView"},
    {"modulatorTemperatureView", "setModulatorTemperatureView"},
    {"cageHumidityView", "setCageHumidityView"},
    {"housingHumidityView", "setHousingHumidityView"},
};

} // namespace

TalvexFS20AlphaExtSynchronizer::TalvexFS20AlphaExtSynchronizer(QObject* parent)
    : DHExtSynchronizer(parent)
{
    for (bool& view : m_views)
        view = true;
}

TalvexFS20AlphaExtSynchronizer::~TalvexFS20AlphaExtSynchronizer()
{
    writeSettings();
}

void TalvexFS20AlphaExtSynchronizer::readSettings()
{
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    m_controlPage = settings.value(QStringLiteral("controlPage"), 0).toInt();
    for (int i = 0; i < OptionCount; ++i)
        m_views[i] = settings.value(QLatin1String(kOptions[i].key), true).toBool();
    settings.endGroup();
}

void TalvexFS20AlphaExtSynchronizer::writeSettings()
{
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    settings.setValue(QStringLiteral("controlPage"), m_controlPage);
    for (int i = 0; i < OptionCount; ++i)
        settings.setValue(QLatin1String(kOptions[i].key), m_views[i]);
    settings.endGroup();
}

void TalvexFS20AlphaExtSynchronizer::applySettings()
{
    emit sigControlPage(m_controlPage);
    for (int i = 0; i < OptionCount; ++i)
        emitOption(i);
}

void TalvexFS20AlphaExtSynchronizer::emitOption(int option)
{
    QMetaObject::invokeMethod(this, kOptions[option].signal, Qt::DirectConnection, Q_ARG(bool, m_views[option]));
}

void TalvexFS20AlphaExtSynchronizer::change(int option, bool visible)
{
    m_views[option] = visible;
    emitOption(option);
}

void TalvexFS20AlphaExtSynchronizer::setControlPage(int index)
{
    m_controlPage = index;
    emit sigControlPage(index);
}

void TalvexFS20AlphaExtSynchronizer::systemInfoViewChanged(bool visible) { change(0, visible); }
void TalvexFS20AlphaExtSynchronizer::booster1PumpCurrentViewChanged(bool visible) { change(1, visible); }
void TalvexFS20AlphaExtSynchronizer::booster2PumpCurrentViewChanged(bool visible) { change(2, visible); }
void TalvexFS20AlphaExtSynchronizer::amplifierOutputPowerViewChanged(bool visible) { change(3, visible); }
void TalvexFS20AlphaExtSynchronizer::systemOutputPowerViewChanged(bool visible) { change(4, visible); }
void TalvexFS20AlphaExtSynchronizer::peakOutputPowerViewChanged(bool visible) { change(5, visible); }
void TalvexFS20AlphaExtSynchronizer::pump1TemperatureViewChanged(bool visible) { change(6, visible); }
void TalvexFS20AlphaExtSynchronizer::pump2TemperatureViewChanged(bool visible) { change(7, visible); }
void TalvexFS20AlphaExtSynchronizer::modulatorTemperatureViewChanged(bool visible) { change(8, visible); }
void TalvexFS20AlphaExtSynchronizer::cageHumidityViewChanged(bool visible) { change(9, visible); }
void TalvexFS20AlphaExtSynchronizer::housingHumidityViewChanged(bool visible) { change(10, visible); }
