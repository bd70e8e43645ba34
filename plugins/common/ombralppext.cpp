/*
 * Drives a pulse picker module that carries a pulse stretcher with four set points (D2, D3, D4,
 * WL). The constructor creates the module's registers from one table. It hands the set-point
 * write, read-back and apply registers to a StretcherSetPoints helper, which keeps the set values
 * and step sizes; view edits and buttons go to the helper, and its stepped signal comes back as
 * set-point signals. Once the module is in normal mode, the main loop builds the view, connects it
 * through signature tables, reads register 0x71 for the divider steps and requests the first reads
 * before marking itself ready. Status bits, error codes and polled reads become indicator, text
 * and value signals for the view; step sizes and the system-info flag persist in the extension's
 * settings group.
 */
#include "ombralppext.h"

#include "devicedata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "maincontrolpanel.h"
#include "ombralppview.h"
#include "stretchersetpoints.h"
#include "talvexextkit.h"
#include "talvexregistercodec.h"
#include "talvexstatustexts.h"

#include <QDebug>
#include <QLayout>
#include <QTimer>

using namespace TalvexExtKit;

namespace {

// Device type of the parent item under which readReg71 keeps both repetition-rate controls
// disabled.
constexpr quint16 kMainLaserModuleType = 0x71;

// Opaque ARGB indicator colours, passed to the view through the indicator signals.
const Indicator::Color kRed = 0xFFFF0000u;
const Indicator::Color kGreen = 0xFF95D400u;
const Indicator::Color kOrange = 0xFFF58B2Eu;
const Indicator::Color kGrey = 0xFF555555u;

// The signals the view receives, in declaration order (the two repetition-rate switches under
// the view's own spelling).
const char* const kViewSignals[][2] = {
    {"disableRepRateFeatures(bool)", "disableReprateFeatures(bool)"},
    {"disableRepRateDividerFeatures(bool)", "disableReprateDividerFeatures(bool)"},
    {"setTPSR_D2_SetPointValue(double)", nullptr},
    {"setTPSR_D3_SetPointValue(double)", nullptr},
    {"setTPSR_D4_SetPointValue(double)", nullptr},
    {"setTPSR_WL_SetPointValue(double)", nullptr},
    {"setTPSR_D2_DeltaValue(double)", nullptr},
    {"setTPSR_D3_DeltaValue(double)", nullptr},
    {"setTPSR_D4_DeltaValue(double)", nullptr},
    {"setTPSR_WL_DeltaValue(double)", nullptr},
    {"setTPSR_D2_CurrentValue(double)", nullptr},
    {"setTPSR_D3_CurrentValue(double)", nullptr},
    {"setTPSR_D4_CurrentValue(double)", nullptr},
    {"setTPSR_WL_CurrentValue(double)", nullptr},
    {"setRepRate(double)", nullptr},
    {"setRepRateDivider(double)", nullptr},
    {"setRepRateRange(double,double)", nullptr},
    {"setRepRateDividerSteps(QList<double>)", nullptr},
    {"setRepRateSteps(QList<double>)", nullptr},
    {"setInterlockIndicator(Indicator::Color,bool)", nullptr},
    {"setStatusIndicator(Indicator::Color,bool)", nullptr},
    {"setStatusText(QString)", nullptr},
    {"setPulseStretcherReadyIndicator(Indicator::Color,bool)", nullptr},
    {"setPulseStretcherLimitIndicator(Indicator::Color,bool)", nullptr},
    {"setPulseStretcherErrorIndicator(Indicator::Color,bool)", nullptr},
    {"setPulseStretcherText(QString)", nullptr},
    {"setPulseStretcherResetButtonVisible(bool)", nullptr},
    {"setPulseStretcherInvalidProfileResetButtonVisible(bool)", nullptr},
    {"setSerialNumber(QString)", nullptr},
    {"setPPFirmwareVersion(QString)", nullptr},
    {"setPSFirmwareVersion(QString)", nullptr},
    {"setSystemInfoView(bool)", nullptr},
};

// The view's actions, each received by the extension slot of the same name.
const char* const kViewActions[] = {
    "repRateChanged(double)",           "repRateDividerChanged(double)",
    "stretcher_D2_ValueChanged(double)", "stretcher_D2_DeltaChanged(double)",
    "stretcher_D2_AddClicked()",         "stretcher_D2_SubClicked()",
    "stretcher_D3_ValueChanged(double)", "stretcher_D3_DeltaChanged(double)",
    "stretcher_D3_AddClicked()",         "stretcher_D3_SubClicked()",
    "stretcher_D4_ValueChanged(double)", "stretcher_D4_DeltaChanged(double)",
    "stretcher_D4_AddClicked()",         "stretcher_D4_SubClicked()",
    "stretcher_WL_ValueChanged(double)", "stretcher_WL_DeltaChanged(double)",
    "stretcher_WL_AddClicked()",         "stretcher_WL_SubClicked()",
    "setAllValuesClicked()",             "recallFactory1Clicked()",
    "recallFactory2Clicked()",           "recallFactory3Clicked()",
    "recallUser1Clicked()",              "recallUser2Clicked()",
    "recallUser3Clicked()",              "saveUser1Clicked()",
    "saveUser2Clicked()",                "saveUser3Clicked()",
    "saveStartupClicked()",              "pulseStretcherResetClicked()",
    "pulseStretcherInvalidProfileResetClicked()", "systemInfoViewChanged(bool)",
};

// Settings keys of the step sizes, indexed in Parameter order (D2, D3, D4, WL).
const char* const kDeltaKeys[OmbralPPExt::ParameterCount] = {"deltaD2Value", "deltaD3Value", "deltaD4Value",
                                                             "deltaWLValue"};

} // namespace

// The stretcher helper and the settings are set up before the device is attached. Registers are
// created only when a device is attached; without one every m_regs entry stays null, and the main
// loop skips null entries.
OmbralPPExt::OmbralPPExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                         KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    showViewForItemsBelow();
    // Steps are limited at both ends and applied a little later.
    StretcherSetPoints::Rules rules;
    // Applied set-point steps are sent after StepApplyDelayMs; the same delay is also the
    // read-back delay of the recall and invalid-profile-reset buttons.
    rules.applyDelayMs = StepApplyDelayMs;
    m_stretcher = new StretcherSetPoints(rules, this);
    // Each step the helper takes is echoed to the view as that parameter's set value; the int
    // index is the axis, cast back to Parameter in the same D2, D3, D4, WL order.
    connect(m_stretcher, &StretcherSetPoints::stepped, this,
            [this](int p, double value) { emitSetPoint(Parameter(p), value); });
    setItemIcons(QStringLiteral(":/Ombral/images/OmbralPP_16.png"), QStringLiteral(":/Ombral/images/OmbralPP_32.png"));
    // Must follow the creation of m_stretcher, since the stored step sizes go straight into it.
    readSettings();
    attachDevice();
    KVDevice* device = m_device.data();
    if (!device)
        return;
    // One row per register. Rows with a slot name are created through createRegister with that
    // slot as their read handler; the others get no read handler and are only written in this
    // code.
    struct Spec
    {
        Reg reg;
        quint8 id;
        PriorityTypes priority;
        const char* slot;
    };
    const Spec specs[] = {
        {RegDivider, 0x32, PriorityHigh, "onRegRepRateDividerRead"},
        {RegStretcherReset, 0x3A, PriorityLow, nullptr},
        {RegSetD2, 0xB7, PriorityLow, nullptr},
        {RegSetD3, 0xB8, PriorityLow, nullptr},
        {RegSetD4, 0xB9, PriorityLow, nullptr},
        {RegSetWL, 0xBA, PriorityLow, nullptr},
        {RegApply, 0xBB, PriorityLow, nullptr},
        {RegRecallFactory, 0xBD, PriorityLow, nullptr},
        {RegSaveUser, 0xBE, PriorityLow, nullptr},
        {RegRecallUser, 0xBF, PriorityLow, nullptr},
        {RegSaveStartup, 0x39, PriorityLow, nullptr},
        {RegActiveD2, 0x3D, PriorityHigh, "onRegTPSR_D2_SetPointReadRead"},
        {RegActiveD3, 0x3E, PriorityHigh, "onRegTPSR_D3_SetPointReadRead"},
        {RegActiveD4, 0x3F, PriorityHigh, "onRegTPSR_D4_SetPointReadRead"},
        {RegActiveWL, 0xB0, PriorityHigh, "onRegTPSR_WL_SetPointReadRead"},
        {RegActualD2, 0xB1, PriorityHigh, "onRegTPSR_D2_CurrentValueRead"},
        {RegActualD3, 0xB2, PriorityHigh, "onRegTPSR_D3_CurrentValueRead"},
        {RegActualD4, 0xB3, PriorityHigh, "onRegTPSR_D4_CurrentValueRead"},
        {RegActualWL, 0xB4, PriorityHigh, "onRegTPSR_WL_CurrentValueRead"},
        {RegSetPoints, 0xB5, PriorityHigh, "onRegGetStretcherSetPointsRead"},
        {RegStretcherFw, 0x73, PriorityLow, "onRegStretcherFWVersionRead"},
        {RegInvalidProfileReset, 0x75, PriorityLow, nullptr},
    };
    // m_regs is indexed by each row's Reg value, so a Reg left out of the table stays null.
    for (const Spec& spec : specs) {
        m_regs[spec.reg] = spec.slot ? createRegister(this, device, spec.id, spec.priority, spec.slot)
                                     : KVHandler::registerCreate(device, spec.id, spec.priority, RegDataRaw);
    }
    // Relies on RegSetD2..RegSetWL and RegActiveD2..RegActiveWL being consecutive in D2, D3, D4,
    // WL order. Parameter p writes to RegSetD2 + p and reads back from RegActiveD2 + p; e.g. p = 2
    // (D4) maps to RegSetD4 (0xB9) and RegActiveD4 (0x3F).
    StretcherSetPoints::Registers regs;
    for (int p = 0; p < ParameterCount; ++p) {
        regs.write[p] = m_regs[RegSetD2 + p];
        regs.readBack[p] = m_regs[RegActiveD2 + p];
    }
    regs.apply = m_regs[RegApply];
    m_stretcher->setRegisters(regs);
}

// The set value of one parameter as the helper holds it, not the module's read-back.
float OmbralPPExt::setValue(Parameter p) const
{
    return m_stretcher->setPoint(StretcherSetPoints::Axis(p));
}

// The step size the add and subtract buttons use for one parameter.
float OmbralPPExt::delta(Parameter p) const
{
    return m_stretcher->step(StretcherSetPoints::Axis(p));
}

// Saves the step sizes and the system-info flag. m_stretcher is a QObject child, so it is deleted
// only after this body and delta() still works here.
OmbralPPExt::~OmbralPPExt()
{
    writeSettings();
}

DHExtensionId OmbralPPExt::buildExtensionId()
{
    return descriptor(AccessoryPrimary, QStringLiteral("Talvex Pulse Picker Extension"), 0x007B, 0);
}

QString OmbralPPExt::extensionIdentifier()
{
    // The settings group name used by readSettings and writeSettings.
    return buildExtensionId().extensionId(1);
}

DHExtensionId OmbralPPExt::extGetExtensionId()
{
    return buildExtensionId();
}

// ---- Settings ---------------------------------------------------------------------------------

void OmbralPPExt::readSettings()
{
    DHSettings settings;
    settings.beginGroup(extSettingsGroup(extensionIdentifier()));
    // A missing key gives that parameter a step of 0.1.
    for (int p = 0; p < ParameterCount; ++p)
        m_stretcher->setStep(StretcherSetPoints::Axis(p), settings.value(QLatin1String(kDeltaKeys[p]), 0.1f).toFloat());
    // Without a stored value, the system-info section starts shown.
    m_viewSystemInfo = settings.value(QStringLiteral("viewSystemInfo"), true).toBool();
    settings.endGroup();
}

void OmbralPPExt::writeSettings()
{
    DHSettings settings;
    settings.beginGroup(extSettingsGroup(extensionIdentifier()));
    // Stores the helper's current steps, including steps edited in the view.
    for (int p = 0; p < ParameterCount; ++p)
        settings.setValue(QLatin1String(kDeltaKeys[p]), delta(Parameter(p)));
    settings.setValue(QStringLiteral("viewSystemInfo"), m_viewSystemInfo);
    settings.endGroup();
}

// ---- View -------------------------------------------------------------------------------------

void OmbralPPExt::createView()
{
    // With no container, nothing is built or connected, and the main loop still goes on to
    // readReg71.
    GUIWidget* container = newViewContainer();
    if (!container)
        return;
    auto* view = new OmbralPPView(container);
    // The emission panel of the laser above.
    if (QWidget* remote = hostPanel())
        view->setRemoteControlWidget(remote);
    container->layout()->addWidget(view);

    // Fixed facts go straight into the view; everything later reaches it through the connected
    // signals.
    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setPPFirmwareVersion(m_firmware);
    view->setPSFirmwareVersion(m_psFirmware);
    view->setSystemInfoView(m_viewSystemInfo);

    // These are string-based connections, so a signature that does not match the view is only
    // reported at run time by Qt and leaves that signal unconnected. A null second entry means the
    // slot has the signal's own name.
    for (const auto& pair : kViewSignals)
        connect(this, signalText(pair[0]).constData(), view, slotText(pair[1] ? pair[1] : pair[0]).constData());
    // Each view action goes to the extension slot with the same signature.
    for (const char* signature : kViewActions)
        connect(view, signalText(signature).constData(), this, slotText(signature).constData());

    // Replays the current status bits and error code so the new view starts with the present
    // state. The error-code handler runs second, so its status indicator colour is the one left
    // shown.
    onDeviceStatusBitsChanged(m_device, m_statusBits);
    onDeviceErrorCodeChanged(m_device, m_errorCode);
    // Step sizes are sent once here; later changes come from the view itself.
    view->setTPSR_D2_DeltaValue(delta(D2));
    view->setTPSR_D3_DeltaValue(delta(D3));
    view->setTPSR_D4_DeltaValue(delta(D4));
    view->setTPSR_WL_DeltaValue(delta(WL));
    nameModule(QStringLiteral("Talvex-PP"));
}

// ---- Main loop --------------------------------------------------------------------------------

void OmbralPPExt::extMainLoop()
{
    // Runs once the module is in normal mode. Until readReg71 succeeds the extension stays not
    // ready, so the whole block, createView included, runs again on the next pass.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        if (readReg71()) {
            // First reads of the divider and of the actual and active values. Because these reads
            // are requested, activeSetPointRead takes over the module's active set points.
            for (Reg r : {RegDivider, RegActualD2, RegActualD3, RegActualD4, RegActualWL, RegActiveD2, RegActiveD3,
                          RegActiveD4, RegActiveWL}) {
                if (m_regs[r])
                    m_regs[r]->setReadRequest();
            }
            becomeReady();
        }
    }
    // The view is enabled only while the extension is ready.
    setViewEnabled(extReady);
}

bool OmbralPPExt::readReg71()
{
    QByteArray data;
    const quint8 address = busAddress();
    // On failure this returns false, and the main loop tries again on its next pass.
    if (!startupRead(this, address, 0x71, QStringLiteral("Error reading reg. 0x71 - "), false, &data))
        return false;
    // Looks up the parent item in the selector chain. A DeviceData parent of type
    // kMainLaserModuleType turns the repetition-rate controls off.
    auto* parentItem = m_item ? qobject_cast<DeviceData*>(m_item->dhParent(SelectorChain)) : nullptr;
    const bool underMainLaser = parentItem && parentItem->deviceType() == kMainLaserModuleType;
    // Two bytes or fewer hold at most one step, which is handled like having no list.
    if (data.size() <= 2 || underMainLaser) {
        emit disableRepRateFeatures(true);
        emit disableRepRateDividerFeatures(true);
        return true;
    }
    // Each 16-bit value at an even offset is one divider step, and an odd trailing byte is
    // ignored; e.g. 7 bytes give steps from offsets 0, 2 and 4.
    QList<double> steps;
    for (int offset = 0; offset + 1 < data.size(); offset += 2)
        steps.append(KVHandler::GetInt16(data, offset));
    emit setRepRateDividerSteps(steps);
    // The repetition rate itself stays disabled in every branch; only the divider is enabled here.
    emit disableRepRateFeatures(true);
    emit disableRepRateDividerFeatures(false);
    return true;
}

// ---- Device slots -----------------------------------------------------------------------------

void OmbralPPExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    // refreshPulseStretcherErrorIndicator later reads m_statusBits, not this argument.
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    const auto bit = [statusBits](int n) { return (statusBits & (1u << n)) != 0; };
    // Bit 1 turns the interlock indicator red.
    emit setInterlockIndicator(bit(1) ? kRed : kGreen, false);
    // Bits 12 or 13 make the status indicator orange, and bit 15 then overrides it with red; e.g.
    // 0x9000 ends red, 0x1000 orange.
    emit setStatusIndicator((statusBits & 0x3000) ? kOrange : kGreen, false);
    if (bit(15))
        emit setStatusIndicator(kRed, false);
    // Bits 2 and 3 differing means the interlock is off in the module. The text is kept so that
    // onDeviceErrorCodeChanged does not clear it when the error code is zero.
    m_statusText = bit(2) != bit(3) ? QStringLiteral("Interlock: Off in module") : QString();
    // While bit 15 is set, the status text is not updated here.
    if (!bit(15))
        emit setStatusText(m_statusText);
    // When bit 9 is clear (not ready), the indicator shows a blinking orange.
    emit setPulseStretcherReadyIndicator(bit(9) ? kGreen : kOrange, !bit(9));
    // 0x0480 tests bits 7 and 10; bit 7 also shows the invalid-profile reset button below.
    emit setPulseStretcherLimitIndicator((statusBits & 0x0480) ? kRed : kGrey, false);
    // Bit 11 first shows orange and is checked again after 250 ms, turning red if it is still set.
    emit setPulseStretcherErrorIndicator(bit(11) ? kOrange : kGrey, false);
    if (bit(11))
        QTimer::singleShot(250, this, SLOT(refreshPulseStretcherErrorIndicator()));
    emit setPulseStretcherInvalidProfileResetButtonVisible(bit(7));
    QTimer::singleShot(250, this, SLOT(refreshDisablePulseStretcherControls()));
}

void OmbralPPExt::refreshPulseStretcherErrorIndicator()
{
    // 0x0800 is bit 11, the bit that was set when the timer was started.
    emit setPulseStretcherErrorIndicator((m_statusBits & 0x0800) ? kRed : kGrey, false);
}

void OmbralPPExt::refreshDisablePulseStretcherControls() {}

void OmbralPPExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    // A zero code clears the text only when there is no interlock text, so the interlock message
    // stays.
    if (errorCode == 0) {
        if (m_statusText.isEmpty())
            emit setStatusText(QString());
        emit setStatusIndicator(kGreen, false);
    } else {
        // e.g. error code 12 gives "Error code 12.".
        emit setStatusText(QStringLiteral("Error code %1.").arg(errorCode));
        emit setStatusIndicator(kRed, false);
    }
}

void OmbralPPExt::onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr)
{
    DeviceExtensionBase::onDeviceFwVerChanged(device, firmwareVer, firmwareStr);
    // Sends the main firmware string that the base handler keeps in m_firmware.
    emit setPPFirmwareVersion(m_firmware);
}

// ---- Register slots ---------------------------------------------------------------------------

void OmbralPPExt::onRegRepRateDividerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                          quint32, bool)
{
    if (!usable(status, readData))
        return;
    // A one-byte answer is read as 8-bit, and anything longer as 16-bit from offset 0.
    const double value = readData.size() == 1 ? KVHandler::GetInt8(readData, 0) : KVHandler::GetInt16(readData, 0);
    emit setRepRateDivider(value);
}

// Parameters outside D2..WL emit nothing.
void OmbralPPExt::emitSetPoint(Parameter p, double value)
{
    switch (p) {
    case D2: emit setTPSR_D2_SetPointValue(value); break;
    case D3: emit setTPSR_D3_SetPointValue(value); break;
    case D4: emit setTPSR_D4_SetPointValue(value); break;
    case WL: emit setTPSR_WL_SetPointValue(value); break;
    default: break;
    }
}

void OmbralPPExt::activeSetPointRead(Parameter p, RegGetStatusTypes status, const QByteArray& data, bool requested)
{
    // Polled reads change nothing; a requested one (start-up, recall, reset) takes over the
    // module's active set point as the set value.
    if (!requested || !usable(status, data, 4))
        return;
    // The helper is set first and then read back through setValue, so the view gets the value the
    // helper keeps.
    m_stretcher->setValue(StretcherSetPoints::Axis(p), KVHandler::GetFloat32(data, 0));
    emitSetPoint(p, setValue(p));
}

void OmbralPPExt::actualValueRead(Parameter p, RegGetStatusTypes status, const QByteArray& data)
{
    // Every usable read is shown, polled or requested, unlike the active set points.
    if (!usable(status, data, 4))
        return;
    const double value = KVHandler::GetFloat32(data, 0);
    switch (p) {
    case D2: emit setTPSR_D2_CurrentValue(value); break;
    case D3: emit setTPSR_D3_CurrentValue(value); break;
    case D4: emit setTPSR_D4_CurrentValue(value); break;
    case WL: emit setTPSR_WL_CurrentValue(value); break;
    default: break;
    }
}

void OmbralPPExt::onRegTPSR_D2_SetPointReadRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool requested)
{
    activeSetPointRead(D2, status, readData, requested);
}

void OmbralPPExt::onRegTPSR_D3_SetPointReadRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool requested)
{
    activeSetPointRead(D3, status, readData, requested);
}

void OmbralPPExt::onRegTPSR_D4_SetPointReadRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool requested)
{
    activeSetPointRead(D4, status, readData, requested);
}

void OmbralPPExt::onRegTPSR_WL_SetPointReadRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool requested)
{
    activeSetPointRead(WL, status, readData, requested);
}

void OmbralPPExt::onRegTPSR_D2_CurrentValueRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool)
{
    actualValueRead(D2, status, readData);
}

void OmbralPPExt::onRegTPSR_D3_CurrentValueRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool)
{
    actualValueRead(D3, status, readData);
}

void OmbralPPExt::onRegTPSR_D4_CurrentValueRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool)
{
    actualValueRead(D4, status, readData);
}

void OmbralPPExt::onRegTPSR_WL_CurrentValueRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool)
{
    actualValueRead(WL, status, readData);
}

void OmbralPPExt::onRegGetStretcherSetPointsRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32,
                                                 bool)
{
}

void OmbralPPExt::onRegStretcherFWVersionRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                              QByteArray readData, quint32, bool)
{
    if (status == RegGetSuccessful && !readData.isEmpty()) {
        m_psFirmware = KVHandler::GetAsciiString(readData, 0, -1);
        if (m_psFirmware.isEmpty())
            m_psFirmware = QStringLiteral("???");
    } else if (status == RegGetNacked) {
        m_psFirmware.clear();
    }
    emit setPSFirmwareVersion(m_psFirmware);
}

// ---- View actions -----------------------------------------------------------------------------

void OmbralPPExt::repRateChanged(double)
{
    // The rate scale is never offered and the module's base rate is not known: nothing to write.
}

void OmbralPPExt::repRateDividerChanged(double value)
{
    // The value goes through TalvexRegisterCodec::truncateToU16 and is queued as a two-byte write
    // to the divider register.
    queueWrite(m_regs[RegDivider], u16Bytes(TalvexRegisterCodec::truncateToU16(value)));
}

namespace {

// Parameter and StretcherSetPoints::Axis share the same order, so the cast maps D2 to the first
// axis, and so on.
StretcherSetPoints::Axis axisOf(OmbralPPExt::Parameter p)
{
    return StretcherSetPoints::Axis(p);
}

} // namespace

// Value and step edits go to the helper. Add and subtract step by plus or minus one step size,
// which the helper reports back through stepped.
void OmbralPPExt::stretcher_D2_ValueChanged(double value) { m_stretcher->setValue(axisOf(D2), value); }
void OmbralPPExt::stretcher_D3_ValueChanged(double value) { m_stretcher->setValue(axisOf(D3), value); }
void OmbralPPExt::stretcher_D4_ValueChanged(double value) { m_stretcher->setValue(axisOf(D4), value); }
void OmbralPPExt::stretcher_WL_ValueChanged(double value) { m_stretcher->setValue(axisOf(WL), value); }
void OmbralPPExt::stretcher_D2_DeltaChanged(double value) { m_stretcher->setStep(axisOf(D2), value); }
void OmbralPPExt::stretcher_D3_DeltaChanged(double value) { m_stretcher->setStep(axisOf(D3), value); }
void OmbralPPExt::stretcher_D4_DeltaChanged(double value) { m_stretcher->setStep(axisOf(D4), value); }
void OmbralPPExt::stretcher_WL_DeltaChanged(double value) { m_stretcher->setStep(axisOf(WL), value); }
void OmbralPPExt::stretcher_D2_AddClicked() { m_stretcher->stepBy(axisOf(D2), 1); }
void OmbralPPExt::stretcher_D3_AddClicked() { m_stretcher->stepBy(axisOf(D3), 1); }
void OmbralPPExt::stretcher_D4_AddClicked() { m_stretcher->stepBy(axisOf(D4), 1); }
void OmbralPPExt::stretcher_WL_AddClicked() { m_stretcher->stepBy(axisOf(WL), 1); }
void OmbralPPExt::stretcher_D2_SubClicked() { m_stretcher->stepBy(axisOf(D2), -1); }
void OmbralPPExt::stretcher_D3_SubClicked() { m_stretcher->stepBy(axisOf(D3), -1); }
void OmbralPPExt::stretcher_D4_SubClicked() { m_stretcher->stepBy(axisOf(D4), -1); }
void OmbralPPExt::stretcher_WL_SubClicked() { m_stretcher->stepBy(axisOf(WL), -1); }

// readBackDelayMs goes to the helper along with the register and value. The recall,
// stretcher-reset and invalid-profile-reset buttons pass a delay; apply and the save buttons use
// the declared default.
void OmbralPPExt::command(Reg reg, quint8 value, int readBackDelayMs)
{
    m_stretcher->command(m_regs[reg], value, readBackDelayMs);
}

// The value written selects the set: 1, 2 or 3 for the three factory or user sets.
void OmbralPPExt::setAllValuesClicked() { command(RegApply, 1); }
void OmbralPPExt::recallFactory1Clicked() { command(RegRecallFactory, 1, StepApplyDelayMs); }
void OmbralPPExt::recallFactory2Clicked() { command(RegRecallFactory, 2, StepApplyDelayMs); }
void OmbralPPExt::recallFactory3Clicked() { command(RegRecallFactory, 3, StepApplyDelayMs); }
void OmbralPPExt::recallUser1Clicked() { command(RegRecallUser, 1, StepApplyDelayMs); }
void OmbralPPExt::recallUser2Clicked() { command(RegRecallUser, 2, StepApplyDelayMs); }
void OmbralPPExt::recallUser3Clicked() { command(RegRecallUser, 3, StepApplyDelayMs); }
void OmbralPPExt::saveUser1Clicked() { command(RegSaveUser, 1); }
void OmbralPPExt::saveUser2Clicked() { command(RegSaveUser, 2); }
void OmbralPPExt::saveUser3Clicked() { command(RegSaveUser, 3); }
void OmbralPPExt::saveStartupClicked() { command(RegSaveStartup, 1); }

void OmbralPPExt::pulseStretcherResetClicked()
{
    qDebug() << "OmbralPPExt::pulseStretcherResetClicked()";
    // Uses its own StretcherResetReadDelayMs instead of the step delay.
    command(RegStretcherReset, 1, StretcherResetReadDelayMs);
}

void OmbralPPExt::pulseStretcherInvalidProfileResetClicked()
{
    command(RegInvalidProfileReset, 1, StepApplyDelayMs);
}

void OmbralPPExt::systemInfoViewChanged(bool view)
{
    // Only stored here; it reaches the settings when the extension is destroyed.
    m_viewSystemInfo = view;
}

void OmbralPPExt::delayedReadSetpoint()
{
    // Has the helper read the set points back.
    m_stretcher->readBack();
}
