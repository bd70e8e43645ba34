#include "larvoxsynchronizers.h"

namespace {

enum { ModuleInfo, Measurements, OptionCount };

const ViewOptionSynchronizer::Option kOptions[OptionCount] = {
    {"moduleInfoView", false, "sigModuleInfoView"},
    {"measurementsView", false, "sigMeasurementsView"},
};

const char kOutputUnitKey[] = "outputPowerUnitIndex";
const char kPowerUnitKey[] = "powerUnitIndex";

} // namespace

LarvoxExtSynchronizer::LarvoxExtSynchronizer(QObject* parent)
    : ViewOptionSynchronizer(QString(), kOptions, OptionCount, parent)
{
}

// The base writes the page and the panels; the units go here, before the object is gone.
LarvoxExtSynchronizer::~LarvoxExtSynchronizer()
{
    writeSettings();
}

void LarvoxExtSynchronizer::readSettings()
{
    ViewOptionSynchronizer::readSettings();
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    m_outputPowerUnitIndex = settings.value(QLatin1String(kOutputUnitKey), 0).toInt();
    m_powerUnitIndex = settings.value(QLatin1String(kPowerUnitKey), 0).toInt();
    settings.endGroup();
}

void LarvoxExtSynchronizer::writeSettings()
{
    ViewOptionSynchronizer::writeSettings();
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    settings.setValue(QLatin1String(kOutputUnitKey), m_outputPowerUnitIndex);
    settings.setValue(QLatin1String(kPowerUnitKey), m_powerUnitIndex);
    settings.endGroup();
}

void LarvoxExtSynchronizer::applySettings()
{
    emit sigOutputPowerUnitIndex(m_outputPowerUnitIndex);
    emit sigPowerUnitIndex(m_powerUnitIndex);
    for (int i = 0; i < optionCount(); ++i)
        storeOption(i, option(i));
}

void LarvoxExtSynchronizer::attachView(QObject* view)
{
    static const char* const kPairs[][2] = {
        {SIGNAL(outputPowerUnitChanged(int)), SLOT(setOutputPowerUnitIndex(int))},
        {SIGNAL(powerUnitChanged(int)), SLOT(setPowerUnitIndex(int))},
        {SIGNAL(moduleInfoViewChanged(bool)), SLOT(setModuleInfoView(bool))},
        {SIGNAL(measurementsViewChanged(bool)), SLOT(setMeasurementsView(bool))},
        {SIGNAL(controlPageChanged(int)), SLOT(setControlPage(int))},
    };
    static const char* const kBack[][2] = {
        {SIGNAL(sigOutputPowerUnitIndex(int)), SLOT(setOutputPowerUnitIndex(int))},
        {SIGNAL(sigPowerUnitIndex(int)), SLOT(setPowerUnitIndex(int))},
        {SIGNAL(sigModuleInfoView(bool)), SLOT(setModuleInfoView(bool))},
        {SIGNAL(sigMeasurementsView(bool)), SLOT(setMeasurementsView(bool))},
        {SIGNAL(sigControlPage(int)), SLOT(setControlPage(int))},
    };
    for (const auto& pair : kPairs)
        connect(view, pair[0], this, pair[1]);
    for (const auto& pair : kBack)
        connect(this, pair[0], view, pair[1]);
}

void LarvoxExtSynchronizer::setOutputPowerUnitIndex(int index)
{
    m_outputPowerUnitIndex = index;
    emit sigOutputPowerUnitIndex(index);
}

void LarvoxExtSynchronizer::setPowerUnitIndex(int index)
{
    m_powerUnitIndex = index;
    emit sigPowerUnitIndex(index);
}

void LarvoxExtSynchronizer::setModuleInfoView(bool view)
{
    storeOption(ModuleInfo, view);
}

void LarvoxExtSynchronizer::setMeasurementsView(bool view)
{
    storeOption(Measurements, view);
}

LarvoxLCModuleExtSynchronizer::LarvoxLCModuleExtSynchronizer(QObject* parent)
    : LarvoxExtSynchronizer(parent)
{
}

LarvoxAMPModuleExtSynchronizer::LarvoxAMPModuleExtSynchronizer(QObject* parent)
    : LarvoxExtSynchronizer(parent)
{
}
