/*
 * Defines the options that every Larvox synchroniser shares: two panel flags, both off by default,
 * and two unit indexes with the signals that carry them. It also wires each attached view both
 * ways, so a change made on one view is stored here and sent to every other view. The line card
 * and amplifier classes add nothing beyond their own type.
 */
#include "larvoxsynchronizers.h"

namespace {

// OptionCount sizes the table below, so the order of this enum must match the rows of kOptions.
enum { ModuleInfo, Measurements, OptionCount };

const ViewOptionSynchronizer::Option kOptions[OptionCount] = {
    {"moduleInfoView", false, "sigModuleInfoView"},
    {"measurementsView", false, "sigMeasurementsView"},
};

// The rows must stay in the order of the header's Unit enum: OutputPowerUnit first, then
// PowerUnit.
const ViewOptionSynchronizer::IndexOption kUnits[] = {
    {"outputPowerUnitIndex", "sigOutputPowerUnitIndex", nullptr},
    {"powerUnitIndex", "sigPowerUnitIndex", nullptr},
};

} // namespace

LarvoxExtSynchronizer::LarvoxExtSynchronizer(QObject* parent)
    : ViewOptionSynchronizer(QString(), kOptions, OptionCount, parent)
{
    addIndexOptions(kUnits, UnitCount);
}

void LarvoxExtSynchronizer::applySettings()
{
    // Each panel flag is stored again with its own value, which is how, by the header's account,
    // the panels reach the views; the page is never sent.
    emitIndex(OutputPowerUnit);
    emitIndex(PowerUnit);
    for (int i = 0; i < optionCount(); ++i)
        storeOption(i, option(i));
}

void LarvoxExtSynchronizer::attachView(QObject* view)
{
    // A view's change signals go into this object's setters.
    static const char* const kPairs[][2] = {
        {SIGNAL(outputPowerUnitChanged(int)), SLOT(setOutputPowerUnitIndex(int))},
        {SIGNAL(powerUnitChanged(int)), SLOT(setPowerUnitIndex(int))},
        {SIGNAL(moduleInfoViewChanged(bool)), SLOT(setModuleInfoView(bool))},
        {SIGNAL(measurementsViewChanged(bool)), SLOT(setMeasurementsView(bool))},
        {SIGNAL(controlPageChanged(int)), SLOT(setControlPage(int))},
    };
    // This object's signals go back into the view's setters, so every attached view follows the
    // stored values.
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

// Each setter stores its value at the option's position in the tables above.
void LarvoxExtSynchronizer::setOutputPowerUnitIndex(int index) { storeIndex(OutputPowerUnit, index); }
void LarvoxExtSynchronizer::setPowerUnitIndex(int index) { storeIndex(PowerUnit, index); }
void LarvoxExtSynchronizer::setModuleInfoView(bool view) { storeOption(ModuleInfo, view); }
void LarvoxExtSynchronizer::setMeasurementsView(bool view) { storeOption(Measurements, view); }

LarvoxLCModuleExtSynchronizer::LarvoxLCModuleExtSynchronizer(QObject* parent)
    : LarvoxExtSynchronizer(parent)
{
}

LarvoxAMPModuleExtSynchronizer::LarvoxAMPModuleExtSynchronizer(QObject* parent)
    : LarvoxExtSynchronizer(parent)
{
}
