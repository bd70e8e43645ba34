/*
 * Presents a set of modules of one type as a single system on top of GroupExtensionBase. The
 * Profile built below tells the base which registers to read for each module. The base class then
 * calls decodeState to turn each module's raw register into a number it can compare, lampsRead to
 * merge those numbers into one interlock lamp and one status lamp, and rangeRead to pass on the
 * limit range the modules share. User commands go out to every module through writeSetPoint and
 * writeToAll. buildView creates the view and fills it from state that was already folded, because
 * signals sent before the view existed reached no one.
 */
#include "feyromultiext.h"

#include "feyrolib.h"
#include "feyromoduleext.h"
#include "feyrowendalview.h"
#include "kvhandler.h"
#include "modulationremotecontrol.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const Indicator::Color kGreen = Indicator::Color(0xFF95D400);
const Indicator::Color kRed = Indicator::Color(0xFFFF0000);

// The registers of every module, with what the group keeps them for.
GroupExtensionBase::Profile feyroGroup()
{
    using G = GroupExtensionBase;
    G::Profile profile;
    profile.descriptor = &FeyroLib::multiExtensionId;
    profile.moduleTypes = {0x34};
    // Each row holds a register number, the role the base class files its value under, a priority
    // and a flag. The limit rows use PriorityTypes(0) and all other rows use PriorityTypes(1).
    profile.rows = {
        {0x30, G::Emission, PriorityTypes(1), true},
        {0x32, G::Interlock, PriorityTypes(1), true},
        {0x6A, G::StatusLed, PriorityTypes(1), true},
        {0x2D, G::WavelengthOffset, PriorityTypes(1), false},
        {0x5D, G::WavelengthOffsetLimit, PriorityTypes(0), true},
        {0x2E, G::PowerDbm, PriorityTypes(1), false},
        {0x5E, G::PowerDbmLimit, PriorityTypes(0), true},
        {0x2F, G::PowerMw, PriorityTypes(1), false},
        {0x5F, G::PowerMwLimit, PriorityTypes(0), true},
        {0x3E, G::WavelengthModulation, PriorityTypes(1), true},
        {0x3F, G::AmplitudeModulation, PriorityTypes(1), true},
    };
    profile.icon16 = QStringLiteral(":/FEYROMulti/images/Melqui_FEYRO-multi_16.png");
    profile.icon32 = QStringLiteral(":/FEYROMulti/images/Melqui_FEYRO-multi_32.png");
    // The group view's header on one line.
    profile.itemText = QCoreApplication::translate("FEYROMultiExt", "FEYRO multi");
    return profile;
}

// Status lamp codes by rising severity: off, green, green blinking, orange, orange blinking,
// red, red blinking.
const quint8 kCodeBySeverity[] = {0, 1, 5, 3, 7, 2, 6};

} // namespace

FEYROMultiExt::FEYROMultiExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                             KVController* controller, DeviceHandler* deviceHandler, DHDataItem* mainItem,
                             QObject* parent)
    : GroupExtensionBase(feyroGroup(), mainWindow, controlPanel, handler, controller, deviceHandler, mainItem, parent)
{
}

FEYROMultiExt::~FEYROMultiExt() = default;

int FEYROMultiExt::statusSeverity(quint8 code)
{
    // A code's severity is its position in kCodeBySeverity. For example, code 3 (orange) is at
    // index 3 and code 2 (red) is at index 5, so red ranks above orange even though its code is
    // lower.
    const quint8* found = std::find(std::begin(kCodeBySeverity), std::end(kCodeBySeverity), code);
    // A code missing from the table, such as 4, gets severity 0, the same as off.
    return found == std::end(kCodeBySeverity) ? 0 : int(found - std::begin(kCodeBySeverity));
}

qint32 FEYROMultiExt::decodeState(Role role, const QByteArray& data) const
{
    switch (role) {
    // The first two bytes are read as a signed 16-bit value, so lampsRead can compare them with 2.
    case Interlock: return qint16(KVHandler::GetInt16(data, 0));
    // Only the first byte is used, and it is turned into a severity so that the largest value
    // belongs to the worst module.
    case StatusLed: return statusSeverity(quint8(data.at(0)));
    default: return GroupExtensionBase::decodeState(role, data);
    }
}

void FEYROMultiExt::lampsRead(Role role)
{
    const QList<qint32> values = stateValues(role);
    if (role == Interlock) {
        // Green needs every module to report 2. An empty list passes all_of, so with no modules
        // the lamp is green and the reset button is hidden.
        const bool ok = std::all_of(values.cbegin(), values.cend(), [](qint32 value) { return value == 2; });
        emit setInterlock(ok ? kGreen : kRed, false);
        emit setResetButtonVisibility(!ok);
        return;
    }
    // The severity is turned back into a lamp code. For example, severities {1, 5, 3} give a worst
    // of 5, so code 2 (red) is shown. No values gives severity 0, which is code 0.
    const qint32 worst = values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
    bool blink = false;
    const Indicator::Color color = FEYROModuleExt::statusColor(kCodeBySeverity[worst], &blink);
    emit setStatus(color, blink);
}

// The power scale of a unit: the common range of the modules, 0.01 dBm or 0.01 mW per step.
void FEYROMultiExt::publishPowerRange(Role limitRole, qint32 minimum, qint32 maximum)
{
    // Limits are in hundredths. For example, a minimum of -500 and a maximum of 1500 become -5.00
    // to 15.00 dBm, shown with 2 decimals.
    if (limitRole == PowerDbmLimit)
        emit setPowerRange_dBm(minimum / 100.0, maximum / 100.0, 2, QStringLiteral("dBm"));
    else
        emit setPowerRange_mW(minimum / 100.0, maximum / 100.0, 2, QStringLiteral("mW"));
}

void FEYROMultiExt::rangeRead(Role limitRole, qint32 minimum, qint32 maximum)
{
    // Every limit role except the wavelength offset is treated as a power limit.
    if (limitRole != WavelengthOffsetLimit) {
        publishPowerRange(limitRole, minimum, maximum);
        // A range with no width (minimum equal to maximum) hides the power controls.
        emit setPowerFeaturesVisible(minimum != maximum);
        return;
    }
    // Offset limits are in tenths. For example, -250 to 250 becomes -25.0 to 25.0.
    emit setWavelengthOffsetRange(minimum / 10.0, maximum / 10.0);
    // The set point is re-sent only when clampSetPoint returns true, so an unchanged set point
    // does not reach the view again.
    if (clampSetPoint(WavelengthOffset, minimum, maximum))
        emit setWavelengthOffset(setPoint(WavelengthOffset) / 10.0);
    emit setWavelengthFeaturesVisible(minimum != maximum);
}

void FEYROMultiExt::power_dBm_Changed(double value)
{
    // The factor 100 matches the hundredths used for the power limits in publishPowerRange.
    writeSetPoint(PowerDbm, value, 100);
}

void FEYROMultiExt::power_mW_Changed(double value)
{
    writeSetPoint(PowerMw, value, 100);
}

void FEYROMultiExt::interlockResetPressed()
{
    QByteArray bytes;
    // A one-byte payload with the value 1 at offset 0 is written to the Interlock register of the
    // modules.
    KVHandler::SetInt8(bytes, 1, 0);
    writeToAll(Interlock, bytes);
}

QWidget* FEYROMultiExt::buildView()
{
    // Built inside the container createView() placed (extMainControl), the view is never a
    // window of its own.
    auto* view = new FeyroWendalView(1, extMainControl);
    view->setRemoteControlWidget(createRemoteControl());
    // These seed values come from ranges and set points that were folded before this view was
    // created.
    const qint32 offsetMin = rangeMinimum(WavelengthOffsetLimit);
    const qint32 offsetMax = rangeMaximum(WavelengthOffsetLimit);
    view->setSystemInfoView(false);
    view->setMeasurementsView(false);
    view->setWavelengthOffsetRange(offsetMin / 10.0, offsetMax / 10.0);
    view->setWavelengthOffset(setPoint(WavelengthOffset) / 10.0);
    view->setWavelengthFeaturesVisible(offsetMin != offsetMax);
    // The power controls stay visible if either the mW range or the dBm range has any width.
    view->setPowerFeaturesVisible(rangeMinimum(PowerMwLimit) != rangeMaximum(PowerMwLimit)
                                  || rangeMinimum(PowerDbmLimit) != rangeMaximum(PowerDbmLimit));
    // connectSame wires each listed signal of this object to the view member with the same
    // signature. The second call wires the view's signals back to this object's slots.
    connectSame(this, view,
                {"setPowerFeaturesVisible(bool)", "setWavelengthFeaturesVisible(bool)", "setWavelengthOffset(double)",
                 "setWavelengthOffsetRange(double,double)", "setPowerUnitIndex(int)", "setPowerControl_dBm(double)",
                 "setPowerControl_mW(double)", "setPowerRange_dBm(double,double,int,QString)",
                 "setPowerRange_mW(double,double,int,QString)", "setInterlock(Indicator::Color,bool)",
                 "setResetButtonVisibility(bool)", "setStatus(Indicator::Color,bool)", "setStatusText(QString)"});
    connectSame(view, this,
                {"wavelengthOffsetChanged(double)", "powerUnitChanged(int)", "power_dBm_Changed(double)",
                 "power_mW_Changed(double)", "interlockResetPressed()"});
    // The view sets this index while blocking signals, so it is not sent back as a change.
    view->setOutputPowerUnitIndex(powerUnitIndex());
    // The ranges folded before the view existed.
    for (Role limitRole : {PowerDbmLimit, PowerMwLimit})
        publishPowerRange(limitRole, rangeMinimum(limitRole), rangeMaximum(limitRole));
    return view;
}
