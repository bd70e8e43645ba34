/*
 * Holds the view choices that all module views of one extension id share, and keeps them in the
 * settings between runs. The constructor gives the base class the flag table and the index table,
 * then loads; the destructor saves. attachView and attachChildView wire each view's change signals
 * to the slots here, and this object's signals back to every attached view's slots. applySettings
 * replays the stored values, so it is called once a view is attached. The child list's header
 * state is kept here as raw bytes, in the same group as the base's values.
 */
#include "feyromoduleextsynchronizer.h"

#include "feyromoduleext.h"

namespace {

// Positions of the rows in kOptions and the ids given to option and storeOption; the rows must
// stay in this order, and OptionCount sizes the table.
enum { SystemInfo, Measurements, ChildViewAutoResize, OptionCount };

// Each row gives a settings key, false as its middle value, and the name of a signal declared in
// the header; the name is a plain string, so the compiler never checks it.
const ViewOptionSynchronizer::Option kOptions[OptionCount] = {
    {"systemInfoView", false, "sigSystemInfoView"},
    {"measurementsView", false, "sigMeasurementsView"},
    {"childViewAutoResize", false, "sigChildViewAutoResizeChanged"},
};

// In the order of FEYROModuleExtSynchronizer::Index; one key serves the two scales of each
// modulation.
const ViewOptionSynchronizer::IndexOption kIndexes[FEYROModuleExtSynchronizer::IndexCount] = {
    {"wavelengthScaleIndex", "sigWavelengthScaleIndex", nullptr},
    {"outputPowerUnitIndex", "sigOutputPowerUnitIndex", nullptr},
    {"powerUnitIndex", "sigPowerUnitIndex", nullptr},
    {"wavelengthModulationFrequency0UnitIndex", "sigWavelengthModulationFrequency0UnitIndex", nullptr},
    {"wavelengthModulationFrequency1UnitIndex", "sigWavelengthModulationFrequency1UnitIndex", nullptr},
    {"wavelengthModulationAmplitudeOffsetScaleIndex", "sigWavelengthModulationAmplitudeScaleIndex",
     "sigWavelengthModulationOffsetScaleIndex"},
    {"amplitudeModulationFrequency0UnitIndex", "sigAmplitudeModulationFrequency0UnitIndex", nullptr},
    {"amplitudeModulationFrequency1UnitIndex", "sigAmplitudeModulationFrequency1UnitIndex", nullptr},
    {"amplitudeModulationMaxPowerDepthScaleIndex", "sigAmplitudeModulationMaxPowerScaleIndex",
     "sigAmplitudeModulationDepthScaleIndex"},
};

// Kept next to the base's keys in the same group; the value is the byte state the child list
// reports, stored unchanged.
const char kChildViewSettingsKey[] = "childViewSettings";

} // namespace

// FEYROModuleExt::synchronizer() looks up the shared instance by this same id, so the two must
// change together.
FEYROModuleExtSynchronizer::FEYROModuleExtSynchronizer(QObject* parent)
    : ViewOptionSynchronizer(FEYROModuleExt::buildExtensionId().extensionId(1), kOptions, OptionCount, parent)
{
    // kIndexes holds one row per Index value, so a new index needs a row there in the same
    // position.
    addIndexOptions(kIndexes, IndexCount);
    // Inside the constructor the dynamic type is already this class, so this reaches the override
    // below and the header bytes load with the base's values.
    readSettings();
}

// The base writes the page, the flags and the indexes; the list state goes here.
FEYROModuleExtSynchronizer::~FEYROModuleExtSynchronizer()
{
    // In the destructor the call still resolves to this class's override, so the base's values and
    // the header bytes are both saved.
    writeSettings();
}

void FEYROModuleExtSynchronizer::readSettings()
{
    ViewOptionSynchronizer::readSettings();
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    // A missing key yields an empty QByteArray, which applySettings sends to the child lists
    // unchanged.
    m_childViewSettings = settings.value(QLatin1String(kChildViewSettingsKey), QByteArray()).toByteArray();
    settings.endGroup();
}

void FEYROModuleExtSynchronizer::writeSettings()
{
    ViewOptionSynchronizer::writeSettings();
    DHSettings settings;
    settings.beginGroup(settingsGroup(name));
    settings.setValue(QLatin1String(kChildViewSettingsKey), m_childViewSettings);
    settings.endGroup();
}

// The order is: every index, the control page, both status flags, the header bytes, and last the
// auto-resize flag. The flags go back through storeOption with their own current values, the same
// path a change from a view takes.
void FEYROModuleExtSynchronizer::applySettings()
{
    for (int i = 0; i < IndexCount; ++i)
        emitIndex(i);
    emit sigControlPage(controlPage());
    storeOption(SystemInfo, option(SystemInfo));
    storeOption(Measurements, option(Measurements));
    emit sigChildViewSettingsChanged(m_childViewSettings);
    storeOption(ChildViewAutoResize, option(ChildViewAutoResize));
}

void FEYROModuleExtSynchronizer::attachView(QObject* view)
{
    // Each row holds a view signal and this object's slot, then this object's signal and the
    // view's slot. Only the three main indexes, the control page and the two status flags are
    // wired; the modulation indexes have slots here but no row.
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
        // These are string connections, checked only at run time. A signature the view lacks makes
        // connect return false with a Qt warning, and that direction stays unconnected.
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

void FEYROModuleExtSynchronizer::setWavelengthScaleIndex(int index) { storeIndex(WavelengthScale, index); }
void FEYROModuleExtSynchronizer::setOutputPowerUnitIndex(int index) { storeIndex(OutputPowerUnit, index); }
void FEYROModuleExtSynchronizer::setPowerUnitIndex(int index) { storeIndex(PowerUnit, index); }
void FEYROModuleExtSynchronizer::setWavelengthModulationFrequency0UnitIndex(int index)
{
    storeIndex(WlFrequency0Unit, index);
}
void FEYROModuleExtSynchronizer::setWavelengthModulationFrequency1UnitIndex(int index)
{
    storeIndex(WlFrequency1Unit, index);
}
void FEYROModuleExtSynchronizer::setWavelengthModulationAmplitudeScaleIndex(int index)
{
    // The amplitude and offset scales share WlAmplitudeOffsetScale, so setting one overwrites the
    // stored index of the other.
    storeIndex(WlAmplitudeOffsetScale, index);
}
// The scale chosen is announced first, then the one that shares its key.
void FEYROModuleExtSynchronizer::setWavelengthModulationOffsetScaleIndex(int index)
{
    storeIndex(WlAmplitudeOffsetScale, index, AlsoSignalFirst);
}
void FEYROModuleExtSynchronizer::setAmplitudeModulationFrequency0UnitIndex(int index)
{
    storeIndex(AmFrequency0Unit, index);
}
void FEYROModuleExtSynchronizer::setAmplitudeModulationFrequency1UnitIndex(int index)
{
    storeIndex(AmFrequency1Unit, index);
}
void FEYROModuleExtSynchronizer::setAmplitudeModulationMaxPowerScaleIndex(int index)
{
    // The max-power and depth scales share AmMaxPowerDepthScale in the same way.
    storeIndex(AmMaxPowerDepthScale, index);
}
void FEYROModuleExtSynchronizer::setAmplitudeModulationDepthScaleIndex(int index)
{
    storeIndex(AmMaxPowerDepthScale, index, AlsoSignalFirst);
}
void FEYROModuleExtSynchronizer::setSystemInfoView(bool view) { storeOption(SystemInfo, view); }
void FEYROModuleExtSynchronizer::setMeasurementsView(bool view) { storeOption(Measurements, view); }

void FEYROModuleExtSynchronizer::setChildViewSettings(QByteArray state)
{
    // The bytes are stored before the emit, so a slot that calls childViewSettings() sees them.
    // Nothing checks for an unchanged value: each call emits, also back to the list that sent it.
    m_childViewSettings = state;
    emit sigChildViewSettingsChanged(state);
}

void FEYROModuleExtSynchronizer::setChildViewAutoResize(bool enable)
{
    storeOption(ChildViewAutoResize, enable);
}
