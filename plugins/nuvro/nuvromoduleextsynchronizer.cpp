/*
 * Adds five view options to those the base synchronizer keeps: the wavelength scale and four
 * frequency units. m_first records where they start among the base options. applySettings re-sends
 * the options and then stores them all, and attachView wires only the scale both ways.
 */
#include "nuvromoduleextsynchronizer.h"

namespace {

// The order must match the Own enum, because the setters address the entries as m_first plus an
// Own value.
const ViewOptionSynchronizer::IndexOption kOwn[] = {
    {"wavelengthScaleIndex", "sigWavelengthScaleIndex", nullptr},
    {"wavelengthModulationFrequency0UnitIndex", "sigWavelengthModulationFrequency0UnitIndex", nullptr},
    {"wavelengthModulationFrequency1UnitIndex", "sigWavelengthModulationFrequency1UnitIndex", nullptr},
    {"amplitudeModulationFrequency0UnitIndex", "sigAmplitudeModulationFrequency0UnitIndex", nullptr},
    {"amplitudeModulationFrequency1UnitIndex", "sigAmplitudeModulationFrequency1UnitIndex", nullptr},
};

} // namespace

NUVROModuleExtSynchronizer::NUVROModuleExtSynchronizer(QObject* parent)
    : LarvoxExtSynchronizer(parent)
    , m_first(addIndexOptions(kOwn, OwnCount))
{
}

void NUVROModuleExtSynchronizer::applySettings()
{
    // The scale is offset by m_first; the two power units are base indexes used as they are.
    emitIndex(m_first + Scale);
    emitIndex(OutputPowerUnit);
    emitIndex(PowerUnit);
    // Sends the four frequency units, WavelengthF0 through AmplitudeF1.
    for (int i = WavelengthF0; i < OwnCount; ++i)
        emitIndex(m_first + i);
    // Stores every option, base and own, in its current state.
    for (int i = 0; i < optionCount(); ++i)
        storeOption(i, option(i));
}

void NUVROModuleExtSynchronizer::attachView(QObject* view)
{
    LarvoxExtSynchronizer::attachView(view);
    // Only the scale is connected here; the frequency-unit slots and signals stay unconnected.
    connect(view, SIGNAL(wavelengthScaleChanged(int)), this, SLOT(setWavelengthScaleIndex(int)));
    connect(this, SIGNAL(sigWavelengthScaleIndex(int)), view, SLOT(setWavelengthScaleIndex(int)));
}

void NUVROModuleExtSynchronizer::setWavelengthScaleIndex(int index) { storeIndex(m_first + Scale, index); }
void NUVROModuleExtSynchronizer::setWavelengthModulationFrequency0UnitIndex(int index)
{
    storeIndex(m_first + WavelengthF0, index);
}
void NUVROModuleExtSynchronizer::setWavelengthModulationFrequency1UnitIndex(int index)
{
    storeIndex(m_first + WavelengthF1, index);
}
void NUVROModuleExtSynchronizer::setAmplitudeModulationFrequency0UnitIndex(int index)
{
    storeIndex(m_first + AmplitudeF0, index);
}
void NUVROModuleExtSynchronizer::setAmplitudeModulationFrequency1UnitIndex(int index)
{
    storeIndex(m_first + AmplitudeF1, index);
}
