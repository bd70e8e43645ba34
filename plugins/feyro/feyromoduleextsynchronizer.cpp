#include "feyromoduleextsynchronizer.h"

#include "feyromoduleext.h"

namespace {

enum { SystemInfo, Measurements, ChildViewAutoResize, OptionCount };

const ViewOptionSynchronizer::Option kOptions[OptionCount] = {
    {"systemInfoView", false, "sigSystemInfoView"},
    {"measurementsView", false, "sigMeasurementsView"},
    {"childViewAutoResize", false, "sigChildViewAutoResizeChanged"},
};

const char* const kIndexKeys[FEYROModuleExtSynchronizer::IndexCount] = {
    "wavelengthScaleIndex",
    "outputPowerUnitIndex",
    "powerUnitIndex",
    "wavelengthModulationFrequency0UnitIndex",
    "wavelengthModulationFrequency1UnitIndex",
    "wavelengthModulationAmplitudeOffsetScaleIndex",
    "amplitudeModulationFrequency0UnitIndex",
    "amplitudeModulationFrequency1UnitIndex",
    "amplitudeModulationMaxPowerDepthScaleIndex",
};

const char kChildViewSettingsKey[] = "childViewSettings";

} // namespace

FEYROModuleExtSynchronizer::FEYROModuleExtSynchronizer(QObject* parent)
    : ViewOptionSynchronizer(FEYROModuleExt::buildExtensionId().extensionId(1), kOptions, OptionCount, parent)
{
    readSettings();
}

// The base writes the page and the flags; the indexes and the list state go here.
FEYROModuleExtSynchronizer::~FEYROModuleExtSynchronizer()
{
    writeSettings();
}

void FEYROModuleExtSynchronizer::readSettings()
{
    ViewOptionSynchronizer::readSettings();
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    for (int i = 0; i < IndexCount; ++i)
        m_indexes[i] = settings.value(QLatin1String(kIndexKeys[i]), 0).toInt();
    m_childViewSettings = settings.value(QLatin1String(kChildViewSettingsKey), QByteArray()).toByteArray();
    settings.endGroup();
}

void FEYROModuleExtSynchronizer::writeSettings()
{
    ViewOptionSynchronizer::writeSettings();
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    for (int i = 0; i < IndexCount; ++i)
        settings.setValue(QLatin1String(kIndexKeys[i]), m_indexes[i]);
    settings.setValue(QLatin1String(kChildViewSettingsKey), m_childViewSettings);
    settings.endGroup();
}

void FEYROModuleExtSynchronizer::applySettings()
{
    emit sigWavelengthScaleIndex(m_indexes[WavelengthScale]);
    emit sigOutputPowerUnitIndex(m_indexes[OutputPowerUnit]);
    emit sigPowerUnitIndex(m_indexes[PowerUnit]);
    emit sigWavelengthModulationFrequency0UnitIndex(m_indexes[WlFrequency0Unit]);
    emit sigWavelengthModulationFrequency1UnitIndex(m_indexes[WlFrequency1Unit]);
    emit sigWavelengthModulationAmplitudeScaleIndex(m_indexes[WlAmplitudeOffsetScale]);
    emit sigWavelengthModulationOffsetScaleIndex(m_indexes[WlAmplitudeOffsetScale]);
    emit sigAmplitudeModulationFrequency0UnitIndex(m_indexes[AmFrequency0Unit]);
    emit sigAmplitudeModulationFrequency1UnitIndex(m_indexes[AmFrequency1Unit]);
    emit sigAmplitudeModulationMaxPowerScaleIndex(m_indexes[AmMaxPowerDepthScale]);
    emit sigAmplitudeModulationDepthScaleIndex(m_indexes[AmMaxPowerDepthScale]);
    emit sigControlPage(controlPage());
    storeOption(SystemInfo, option(SystemInfo));
    storeOption(Measurements, option(Measurements));
    emit sigChildViewSettingsChanged(m_childViewSettings);
    storeOption(ChildViewAutoResize, option(ChildViewAutoResize));
}

void FEYROModuleExtSynchronizer::attachView(QObject* view)
{
    static const char* const kPairs[][4] = {
        {SIGNAL(wavelengthScaleChanged(int)), SLOT(setWavelengthScaleIndex(int)), SIGNAL(sigWavelengthScaleIndex(int)),
         SLOT(setWavelengthScaleIndex(int))},
        {SIGNAL(outputPowerUnitChanged(int)), SLOT(setOutputPowerUnitIndex(int)), SIGNAL(sigOutputPowerUnitIndex(int)),
         SLOT(setOutputPowerUnitIndex(int))},
        {SIGNAL(powerUnitChanged(int)), SLOT(setPowerUnitIndex(int)), SIGNAL(sigPowerUnitIndex(int)),
         SLOT(setPowerUnitIndex(int))},
        {SIGNAL(controlPageChanged(int)), SLOT(setControlPage(int)), SIGNAL(sigControlPage(int)),
         SLOT(setControlPage(int))},
        {SIGNAL(systemInfoViewChanged(bool)), SLOT(setSystemInfoView(bool)), SIGNAL(sigSystemInfoView(bool)),
         SLOT(setSystemInfoView(bool))},
        {SIGNAL(measurementsViewChanged(bool)), SLOT(setMeasurementsView(bool)), SIGNAL(sigMeasurementsView(bool)),
         SLOT(setMeasurementsView(bool))},
    };
    for (const auto& pair : kPairs) {
        connect(view, pair[0], this, pair[1]);
        connect(this, pair[2], view, pair[3]);
    }
}

void FEYROModuleExtSynchronizer::attachChildView(QObject* tree)
{
    connect(tree, SIGNAL(sigSettingsChanged(QByteArray)), this, SLOT(setChildViewSettings(QByteArray)));
    connect(this, SIGNAL(sigChildViewSettingsChanged(QByteArray)), tree, SLOT(setSettings(QByteArray)));
    connect(tree, SIGNAL(sigAutoResizeChanged(bool)), this, SLOT(setChildViewAutoResize(bool)));
    connect(this, SIGNAL(sigChildViewAutoResizeChanged(bool)), tree, SLOT(setAutoResize(bool)));
}

void FEYROModuleExtSynchronizer::store(Index which, int value)
{
    m_indexes[which] = value;
}

void FEYROModuleExtSynchronizer::setWavelengthScaleIndex(int index)
{
    store(WavelengthScale, index);
    emit sigWavelengthScaleIndex(index);
}

void FEYROModuleExtSynchronizer::setOutputPowerUnitIndex(int index)
{
    store(OutputPowerUnit, index);
    emit sigOutputPowerUnitIndex(index);
}

void FEYROModuleExtSynchronizer::setPowerUnitIndex(int index)
{
    store(PowerUnit, index);
    emit sigPowerUnitIndex(index);
}

void FEYROModuleExtSynchronizer::setWavelengthModulationFrequency0UnitIndex(int index)
{
    store(WlFrequency0Unit, index);
    emit sigWavelengthModulationFrequency0UnitIndex(index);
}

void FEYROModuleExtSynchronizer::setWavelengthModulationFrequency1UnitIndex(int index)
{
    store(WlFrequency1Unit, index);
    emit sigWavelengthModulationFrequency1UnitIndex(index);
}

void FEYROModuleExtSynchronizer::setWavelengthModulationAmplitudeScaleIndex(int index)
{
    store(WlAmplitudeOffsetScale, index);
    emit sigWavelengthModulationAmplitudeScaleIndex(index);
    emit sigWavelengthModulationOffsetScaleIndex(index);
}

void FEYROModuleExtSynchronizer::setWavelengthModulationOffsetScaleIndex(int index)
{
    store(WlAmplitudeOffsetScale, index);
    emit sigWavelengthModulationOffsetScaleIndex(index);
    emit sigWavelengthModulationAmplitudeScaleIndex(index);
}

void FEYROModuleExtSynchronizer::setAmplitudeModulationFrequency0UnitIndex(int index)
{
    store(AmFrequency0Unit, index);
    emit sigAmplitudeModulationFrequency0UnitIndex(index);
}

void FEYROModuleExtSynchronizer::setAmplitudeModulationFrequency1UnitIndex(int index)
{
    store(AmFrequency1Unit, index);
    emit sigAmplitudeModulationFrequency1UnitIndex(index);
}

void FEYROModuleExtSynchronizer::setAmplitudeModulationMaxPowerScaleIndex(int index)
{
    store(AmMaxPowerDepthScale, index);
    emit sigAmplitudeModulationMaxPowerScaleIndex(index);
    emit sigAmplitudeModulationDepthScaleIndex(index);
}

void FEYROModuleExtSynchronizer::setAmplitudeModulationDepthScaleIndex(int index)
{
    store(AmMaxPowerDepthScale, index);
    emit sigAmplitudeModulationDepthScaleIndex(index);
    emit sigAmplitudeModulationMaxPowerScaleIndex(index);
}

void FEYROModuleExtSynchronizer::setSystemInfoView(bool view)
{
    storeOption(SystemInfo, view);
}

void FEYROModuleExtSynchronizer::setMeasurementsView(bool view)
{
    storeOption(Measurements, view);
}

void FEYROModuleExtSynchronizer::setChildViewSettings(QByteArray state)
{
    m_childViewSettings = state;
    emit sigChildViewSettingsChanged(state);
}

void FEYROModuleExtSynchronizer::setChildViewAutoResize(bool enable)
{
    storeOption(ChildViewAutoResize, enable);
}
