#include "nuvromoduleextsynchronizer.h"

namespace {

const char kScaleKey[] = "wavelengthScaleIndex";

struct FrequencyUnitEntry
{
    const char* key;
    const char* signal;
};

const FrequencyUnitEntry kFrequencyUnits[] = {
    {"wavelengthModulationFrequency0UnitIndex", "sigWavelengthModulationFrequency0UnitIndex"},
    {"wavelengthModulationFrequency1UnitIndex", "sigWavelengthModulationFrequency1UnitIndex"},
    {"amplitudeModulationFrequency0UnitIndex", "sigAmplitudeModulationFrequency0UnitIndex"},
    {"amplitudeModulationFrequency1UnitIndex", "sigAmplitudeModulationFrequency1UnitIndex"},
};

} // namespace

NUVROModuleExtSynchronizer::NUVROModuleExtSynchronizer(QObject* parent)
    : LarvoxExtSynchronizer(parent)
{
}

// The bases store their own keys as they go; these go here, while the object is still whole.
NUVROModuleExtSynchronizer::~NUVROModuleExtSynchronizer()
{
    writeSettings();
}

void NUVROModuleExtSynchronizer::readSettings()
{
    LarvoxExtSynchronizer::readSettings();
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    m_wavelengthScaleIndex = settings.value(QLatin1String(kScaleKey), 0).toInt();
    for (int i = 0; i < FrequencyUnitCount; ++i)
        m_frequencyUnits[i] = settings.value(QLatin1String(kFrequencyUnits[i].key), 0).toInt();
    settings.endGroup();
}

void NUVROModuleExtSynchronizer::writeSettings()
{
    LarvoxExtSynchronizer::writeSettings();
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    settings.setValue(QLatin1String(kScaleKey), m_wavelengthScaleIndex);
    for (int i = 0; i < FrequencyUnitCount; ++i)
        settings.setValue(QLatin1String(kFrequencyUnits[i].key), m_frequencyUnits[i]);
    settings.endGroup();
}

void NUVROModuleExtSynchronizer::applySettings()
{
    emit sigWavelengthScaleIndex(m_wavelengthScaleIndex);
    emit sigOutputPowerUnitIndex(outputPowerUnitIndex());
    emit sigPowerUnitIndex(powerUnitIndex());
    for (int i = 0; i < FrequencyUnitCount; ++i)
        QMetaObject::invokeMethod(this, kFrequencyUnits[i].signal, Qt::DirectConnection,
                                  Q_ARG(int, m_frequencyUnits[i]));
    for (int i = 0; i < optionCount(); ++i)
        storeOption(i, option(i));
}

void NUVROModuleExtSynchronizer::attachView(QObject* view)
{
    LarvoxExtSynchronizer::attachView(view);
    connect(view, SIGNAL(wavelengthScaleChanged(int)), this, SLOT(setWavelengthScaleIndex(int)));
    connect(this, SIGNAL(sigWavelengthScaleIndex(int)), view, SLOT(setWavelengthScaleIndex(int)));
}

void NUVROModuleExtSynchronizer::setWavelengthScaleIndex(int index)
{
    m_wavelengthScaleIndex = index;
    emit sigWavelengthScaleIndex(index);
}

void NUVROModuleExtSynchronizer::storeFrequencyUnit(int which, int index)
{
    m_frequencyUnits[which] = index;
    QMetaObject::invokeMethod(this, kFrequencyUnits[which].signal, Qt::DirectConnection, Q_ARG(int, index));
}

void NUVROModuleExtSynchronizer::setWavelengthModulationFrequency0UnitIndex(int index)
{
    storeFrequencyUnit(WavelengthF0, index);
}

void NUVROModuleExtSynchronizer::setWavelengthModulationFrequency1UnitIndex(int index)
{
    storeFrequencyUnit(WavelengthF1, index);
}

void NUVROModuleExtSynchronizer::setAmplitudeModulationFrequency0UnitIndex(int index)
{
    storeFrequencyUnit(AmplitudeF0, index);
}

void NUVROModuleExtSynchronizer::setAmplitudeModulationFrequency1UnitIndex(int index)
{
    storeFrequencyUnit(AmplitudeF1, index);
}
