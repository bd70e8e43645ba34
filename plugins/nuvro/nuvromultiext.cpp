/*
 * Drives several modules as one group on top of GroupExtensionBase, described by the profile that
 * nuvroGroup builds: module types, register rows with their roles, and icons. The overrides turn
 * what is read into view signals. decodeState reads the LED word, lampsRead folds every module's
 * LED word into one interlock lamp and one status lamp, and rangeRead turns a limit pair into
 * slider ranges, a clamped set point and visibility. buildView creates a group-kind NuvroView and
 * links its signals and slots to this extension by signature.
 */
#include "nuvromultiext.h"

#include "kvhandler.h"
#include "modulationremotecontrol.h"
#include "nuvrolib.h"
#include "nuvroview.h"

#include <algorithm>

namespace {

GroupExtensionBase::Profile nuvroGroup()
{
    using G = GroupExtensionBase;
    G::Profile profile;
    profile.descriptor = &NuvroLib::multiExtensionId;
    profile.moduleTypes = {0x33, 0x36};
    // Each row pairs a register number with a role. The limit rows carry PriorityTypes(0) and
    // every other row PriorityTypes(1).
    profile.rows = {
        {0x30, G::Emission, PriorityTypes(1), true},
        {0x6A, G::StatusLed, PriorityTypes(1), true},
        {0x2A, G::WavelengthOffset, PriorityTypes(1), false},
        {0x5A, G::WavelengthOffsetLimit, PriorityTypes(0), true},
        {0xA0, G::PowerDbm, PriorityTypes(1), false},
        {0xD0, G::PowerDbmLimit, PriorityTypes(0), true},
        {0x22, G::PowerMw, PriorityTypes(1), false},
        {0x52, G::PowerMwLimit, PriorityTypes(0), true},
        {0xB5, G::WavelengthModulation, PriorityTypes(1), true},
        {0xB6, G::AmplitudeModulation, PriorityTypes(1), true},
    };
    profile.icon16 = QStringLiteral(":/NUVROMulti/images/Melqui_NUVRO-multi_16.png");
    profile.icon32 = QStringLiteral(":/NUVROMulti/images/Melqui_NUVRO-multi_32.png");
    return profile;
}

// The LED code of a lamp in the LED word: two bits, 1 for green.
bool ledGreen(qint32 word, int shift)
{
    // Example: word 0x14 gives (0x14 >> 2) & 3 = 1 and (0x14 >> 4) & 3 = 1, so both lamps count as
    // green. Any other two-bit code counts as not green.
    return ((word >> shift) & 0x3) == 1;
}

} // namespace

NUVROMultiExt::NUVROMultiExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                             KVController* controller, DeviceHandler* deviceHandler, DHDataItem* mainItem,
                             QObject* parent)
    : GroupExtensionBase(nuvroGroup(), mainWindow, controlPanel, handler, controller, deviceHandler, mainItem, parent)
{
}

NUVROMultiExt::~NUVROMultiExt() = default;

qint32 NUVROMultiExt::decodeState(Role role, const QByteArray& data) const
{
    // The LED word is the 16-bit value at offset 0. Every other role is decoded by the base.
    if (role == StatusLed)
        return KVHandler::GetInt16(data, 0);
    return GroupExtensionBase::decodeState(role, data);
}

void NUVROMultiExt::lampsRead(Role role)
{
    const QList<qint32> words = stateValues(role);
    // A single module that is not green turns the group lamp red or orange. With an empty list,
    // std::all_of yields true, so both lamps show green.
    const bool interlockOk =
        std::all_of(words.cbegin(), words.cend(), [](qint32 word) { return ledGreen(word, 2); });
    const bool statusOk = std::all_of(words.cbegin(), words.cend(), [](qint32 word) { return ledGreen(word, 4); });
    emit setInterlock(interlockOk ? DHIndicator::Green : DHIndicator::Red, false);
    emit setStatus(statusOk ? DHIndicator::Green : DHIndicator::Orange, false);
}

void NUVROMultiExt::rangeRead(Role limitRole, qint32 minimum, qint32 maximum)
{
    // Wavelength offset limits arrive in 0.1 pm and power limits in hundredths. A raw minimum of
    // -500 on the offset limit becomes -50.0 pm.
    const double scale = limitRole == WavelengthOffsetLimit ? 10.0 : 100.0;
    // Any limit role other than the wavelength and dBm limits is taken as the mW limit.
    const Role setRole = limitRole == WavelengthOffsetLimit ? WavelengthOffset
                         : limitRole == PowerDbmLimit       ? PowerDbm
                                                            : PowerMw;
    switch (limitRole) {
    case WavelengthOffsetLimit: emit setWavelengthOffsetRange(minimum / scale, maximum / scale); break;
    case PowerDbmLimit: emit setPowerRangeDbm(minimum / scale, maximum / scale); break;
    default: emit setPowerRangeMw(minimum / scale, maximum / scale); break;
    }
    // The set point is shown again only when clampSetPoint reports true, and it is re-read in
    // display units after the clamp.
    if (clampSetPoint(setRole, minimum, maximum)) {
        const double value = setPoint(setRole) / scale;
        switch (setRole) {
        case WavelengthOffset: emit setWavelengthOffset(value); break;
        case PowerDbm: emit setPowerControlDbm(value); break;
        default: emit setPowerControlMw(value); break;
        }
    }
    // A range whose minimum equals its maximum hides the matching slider or power features.
    if (limitRole == WavelengthOffsetLimit)
        emit setWavelengthSliderVisible(minimum != maximum);
    else
        emit setPowerFeaturesVisible(minimum != maximum);
}

void NUVROMultiExt::powerDbmChanged(double value)
{
    // The factor 100 is the inverse of the scale rangeRead uses for power.
    writeSetPoint(PowerDbm, value, 100);
}

void NUVROMultiExt::powerMwChanged(double value)
{
    writeSetPoint(PowerMw, value, 100);
}

QWidget* NUVROMultiExt::buildView()
{
    // Built inside the container createView() placed (extMainControl), the view is never a
    // window of its own.
    auto* view = new NuvroView(2, extMainControl);
    ModulationRemoteControl* panel = createRemoteControl();
    connect(this, &NUVROMultiExt::disableWavelengthModulationFeatures, panel,
            &ModulationRemoteControl::disableWavelengthModulation);
    connect(this, &NUVROMultiExt::disableAmplitudeModulationFeatures, panel,
            &ModulationRemoteControl::disableAmplitudeModulation);
    view->setRemoteControlWidget(panel);
    view->disableSettingsFeature();
    view->setModuleInfoView(false);
    view->setMeasurementsView(false);
    // Signal and slot are named by string signatures, so each entry must match the declarations on
    // both objects exactly.
    connectSame(this, view,
                {"disablePowerFeatures(bool)", "disableWavelengthModulationFeatures(bool)",
                 "disableAmplitudeModulationFeatures(bool)", "setPowerFeaturesVisible(bool)",
                 "setPowerSliderVisible(bool)", "setWavelengthSliderVisible(bool)", "disablePowerCurrentModePage(bool)",
                 "setWavelengthOffset(double)", "setWavelengthOffsetRange(double,double)", "setPowerUnitIndex(int)",
                 "setPowerControlDbm(double)", "setPowerControlMw(double)", "setPowerRangeDbm(double,double)",
                 "setPowerRangeMw(double,double)", "setInterlock(DHIndicator::Color,bool)",
                 "setStatus(DHIndicator::Color,bool)"});
    connectSame(view, this,
                {"wavelengthOffsetChanged(double)", "powerUnitChanged(int)", "powerDbmChanged(double)",
                 "powerMwChanged(double)"});
    // The view's output-power chooser starts at the unit index the extension currently holds.
    view->setOutputPowerUnitIndex(powerUnitIndex());
    return view;
}
