/*
 * Drives one Jurel module through its polled registers. The constructor creates one register per
 * table row. The first due main-loop turn builds the view, wires it by signature strings and
 * requests one read of each register. Each read slot checks the answer, decodes it and emits a
 * text or value to the view; a few also keep a copy so that device-tree cells, the power product
 * and the on/off button can be rebuilt later. View edits come back through request slots that
 * encode and queue writes to the same registers, with the scales the reads use. View options are
 * loaded at construction and saved at destruction, per system kind.
 */
#include "jurelmoduleext.h"

#include "devicedata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "indicatorbutton.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "maincontrolpanel.h"
#include "pluginoffers.h"
#include "talvexextkit.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLayout>

#include <cmath>
#include <iterator>

using namespace TalvexExtKit;

namespace {

// The polled registers, in the order of JURELModuleExt::Reg.
const RegisterRow kRegisters[] = {
    {0x10, PriorityHigh, "onRegMainBoardTempRead"},
    {0x11, PriorityHigh, "onRegTECBoardTempRead"},
    {0x12, PriorityHigh, "onRegTECActualTempRead"},
    {0x13, PriorityHigh, "onRegInputPowerRead"},
    {0x14, PriorityHigh, "onRegOutputPowerRead"},
    {0x15, PriorityHigh, "onReg12VInputVoltageRead"},
    {0x16, PriorityHigh, "onReg12VTECInputVoltageRead"},
    {0x17, PriorityHigh, "onReg12VTECInputCurrentRead"},
    {0x18, PriorityHigh, "onReg3V3MCUVoltageRead"},
    {0x19, PriorityHigh, "onRegSHGConvEfficiencyRead"},
    {0x1A, PriorityHigh, "onRegAdditionalTemperatureRead"},
    {0x20, PriorityHigh, "onRegRFGainVoltageEOMRead"},
    {0x21, PriorityLow, "onRegTECSetpointTempRead"},
    {0x22, PriorityLow, "onRegTEC_P_SetpointRead"},
    {0x23, PriorityLow, "onRegTEC_I_SetpointRead"},
    {0x24, PriorityLow, "onRegTEC_D_SetpointRead"},
    {0x25, PriorityHigh, "onRegPDScaleSetpointRead"},
    {0x26, PriorityLow, "onRegTECChangeLimitRead"},
    {0x30, PriorityLow, "onRegTECActivateRead"},
    {0x31, PriorityLow, "onRegEnableModuleRead"},
    {0x32, PriorityHigh, "onRegPDAutoScaleRead"},
    {0x33, PriorityHigh, "onRegSHGConvAutoTuneRead"},
    {0x34, PriorityLow, "onRegAdditionalTempVisibleRead"},
    {0x3B, PriorityHigh, "onRegLEDStatusRead"},
    {0x8D, PriorityLow, "onRegUserAreaStrRead"},
};

// Extension signals wired to the view's slots of the same names (setCabinetTemperature after
// the efficiency, as the additional temperature's second receiver).
const char* const kViewSignals[] = {
    "setAddress(int)",
    "setSystemType(JurelView::tSystemType)",
    "setUserAreaText(QString)",
    "setMainboardTemperature(QString)",
    "setTECDCDCBoardTemperature(QString)",
    "setAdditionalTemperature(QString)",
    "setAdditionalTemperatureVisible(bool)",
    "setTECActualTemperature(QString)",
    "setInputPower(QString)",
    "setOutputPower(QString)",
    "set12VInputVoltage(QString)",
    "setTECDCDCInputVoltage(QString)",
    "set12VTECInputCurrent(QString)",
    "setRFAmpModulePowerValue(QString)",
    "set3V3MCUVoltage(QString)",
    "setSHGConvEfficiency(QString)",
    "setRFGainVoltage(double)",
    "setTECSetpointTemperature(double)",
    "setTEC_P_Setpoint(double)",
    "setTEC_I_Setpoint(double)",
    "setTEC_D_Setpoint(double)",
    "setPDScaleSetpoint(double)",
    "setTECChangeLimitSetpoint(double)",
    "setTECEnableOnOff(bool)",
    "setPDAutoScaleState(int)",
    "setSHGConvAutoTuneState(int)",
    "setPowerLed(DHIndicator::Color,int)",
    "setStatusLed(DHIndicator::Color,int)",
    "setStatusText(QString)",
    "setSerialNumber(QString)",
    "setModuleInfoView(bool)",
    "setModuleCurrentView(bool)",
    "setMCU3V3VoltageView(bool)",
};

// View signals and the extension slots they go to.
const char* const kViewRequests[][2] = {
    {"sigPIDParam_P_Changed(double)", "slotPIDParam_P_Changed(double)"},
    {"sigPIDParam_I_Changed(double)", "slotPIDParam_I_Changed(double)"},
    {"sigPIDParam_D_Changed(double)", "slotPIDParam_D_Changed(double)"},
    {"sigTECOnOffStateChanged(int)", "slotTECOnOffStateChanged(int)"},
    {"sigTECTempSetpointChanged(double)", "slotTECTempSetpointChanged(double)"},
    {"sigTECTempChangeLimitChanged(double)", "slotTECTempChangeLimitChanged(double)"},
    {"sigPDOutputSetpointChanged(double)", "slotPDOutputSetpointChanged(double)"},
    {"sigPDOutputAutoScaleChanged(bool)", "slotPDOutputAutoScaleChanged(bool)"},
    {"sigModuleInfoViewChanged(bool)", "slotModuleInfoViewChanged(bool)"},
    {"sigModuleCurrentViewChanged(bool)", "slotModuleCurrentViewChanged(bool)"},
    {"sigMCU3V3VoltageViewChanged(bool)", "slotMCU3V3VoltageViewChanged(bool)"},
    {"sigSHGConvWideTuneChanged(bool)", "slotSHGConvWideTuneChanged(bool)"},
    {"sigSHGConvNarrowTuneChanged(bool)", "slotSHGConvNarrowTuneChanged(bool)"},
    {"sigUserAreaChanged(QString)", "slotUserAreaChanged(QString)"},
    {"sigModuleOnOffChanged(bool)", "slotModuleOnOffChanged(bool)"},
};

// The module's own error texts by code; other codes read "Error code <n>".
const char* const kErrorTexts[] = {
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("JURELModuleExt", "Interlock opened while module enabled."),
    QT_TRANSLATE_NOOP("JURELModuleExt", "Supply voltage out off range."),
    QT_TRANSLATE_NOOP("JURELModuleExt", "Memory problem."),
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("JURELModuleExt", "Board temperature out off range."),
    QT_TRANSLATE_NOOP("JURELModuleExt", "Module disabled."),
    nullptr,
    QT_TRANSLATE_NOOP("JURELModuleExt", "External temperature out off range."),
    QT_TRANSLATE_NOOP("JURELModuleExt", "TEC temperature cannot be reached fast enough."),
    QT_TRANSLATE_NOOP("JURELModuleExt", "Module overcurrent."),
};

TalvexStatusTexts::ProductTable statusTable()
{
    TalvexStatusTexts::ProductTable table;
    // The table is indexed by error code, so an entry's position is its code: index 7 holds the
    // board-temperature text, and inserting or removing an entry shifts every later code.
    table.errors = {std::begin(kErrorTexts), std::end(kErrorTexts)};
    table.unknownError = QT_TRANSLATE_NOOP("JURELModuleExt", "Error code %1");
    return table;
}

// The icon pair of a system kind; null for the kinds that keep the default icons.
const char* iconName(int systemType)
{
    // Kinds 2 and 3 share the E-Jurel icons; kind 0 and any value above 4 get none.
    switch (systemType) {
    case 1: return "A-Jurel";
    case 2:
    case 3: return "E-Jurel";
    case 4: return "SandrelLC";
    default: return nullptr;
    }
}

// optionKey puts the system kind in front of these, so an A-Jurel and a Sandrel LC keep separate
// choices.
const char kModuleInfoViewKey[] = "/moduleInfoView";
const char kModuleCurrentViewKey[] = "/ModuleCurrentView";
const char kMCU3V3VoltageViewKey[] = "/3V3VoltageView";

// A power cell of the Sandrel line card: tenths of a mW with two decimals.
QString powerCell(quint16 raw)
{
    // Example: raw 1234 gives "123.40 mW".
    return QString::number(raw * 0.1, 'f', 2).replace(QLatin1Char(','), QLatin1Char('.')) + QStringLiteral(" mW");
}

} // namespace

JURELModuleExt::JURELModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                               KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                               QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_texts("JURELModuleExt", statusTable())
{
    showViewForItemsBelow();
    // attachDevice runs first because m_device is read right after it; without a device the type
    // fields stay 0 and no registers are created.
    attachDevice();
    KVDevice* device = m_device.data();
    if (device) {
        connect(device, &KVDevice::sigDevicePCBVersionChanged, this, &JURELModuleExt::onDevicePCBVersionChanged);
        m_moduleType = device->deviceType();
        m_systemType = device->deviceSysType();
        m_pcbVersion = device->devicePCBVersion();
    }
    // Settings and icons come after m_systemType is set because both depend on the system kind;
    // loading earlier would read the kind-0 keys.
    loadSettings();
    setDeviceIcons();
    if (device) {
        // Created in table order so m_regs[i] belongs to Reg enumerator i; each row's slot name is
        // the read slot that receives that register's answers.
        for (int i = 0; i < RegCount; ++i)
            m_regs[i] = createRegister(this, device, kRegisters[i]);
    }
}

JURELModuleExt::~JURELModuleExt()
{
    // Stores the three view options under this kind's keys so they come back at the next
    // construction.
    saveSettings();
}

DHExtensionId JURELModuleExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = DevicePrimary;
    id.name = QStringLiteral("A-Jurel/E-Jurel/Sandrel Linecard Extension");
    id.title = QStringLiteral("A-Jurel/E-Jurel/Sandrel Linecard");
    // The loop yields five device entries, system kinds 0 to 4 of module type 0x9E.
    for (quint8 sysType = 0; sysType <= 4; ++sysType)
        id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x9E, sysType));
    id.libraryFile = QStringLiteral("JurelPlugin.dll");
    id.version = QStringLiteral("1.0.2.1700");
    return id;
}

QString JURELModuleExt::kindName(int systemType)
{
    switch (systemType) {
    case 1: return QStringLiteral("A-Jurel");
    case 2:
    case 3: return QStringLiteral("E-Jurel");
    case 4: return QStringLiteral("Sandrel LC");
    default: return QStringLiteral("Unknown system type");
    }
}

// ---- Settings and icons -----------------------------------------------------------------------

QString JURELModuleExt::optionKey(const char* key)
{
    // Example: kind 4 with kModuleInfoViewKey passes "4/moduleInfoView" to settingsKey.
    return settingsKey(QString::number(m_systemType) + QLatin1String(key));
}

void JURELModuleExt::loadSettings()
{
    DHSettings settings;
    // A missing key reads as true, so every option starts shown the first time a kind is used.
    m_moduleInfoView = settings.value(optionKey(kModuleInfoViewKey), true).toBool();
    m_moduleCurrentView = settings.value(optionKey(kModuleCurrentViewKey), true).toBool();
    m_mcu3V3VoltageView = settings.value(optionKey(kMCU3V3VoltageViewKey), true).toBool();
}

void JURELModuleExt::saveSettings()
{
    DHSettings settings;
    settings.setValue(optionKey(kModuleInfoViewKey), m_moduleInfoView);
    settings.setValue(optionKey(kModuleCurrentViewKey), m_moduleCurrentView);
    settings.setValue(optionKey(kMCU3V3VoltageViewKey), m_mcu3V3VoltageView);
}

void JURELModuleExt::setDeviceIcons()
{
    // Example: kind 4 uses ":/Jurel/images/SandrelLC_16.png" and "SandrelLC_32.png"; a kind
    // without a name leaves the item's icons untouched.
    if (const char* name = iconName(m_systemType)) {
        const QString base = QStringLiteral(":/Jurel/images/") + QLatin1String(name);
        setItemIcons(base + QStringLiteral("_16.png"), base + QStringLiteral("_32.png"));
    }
}

// ---- Main loop and view -----------------------------------------------------------------------

void JURELModuleExt::extMainLoop()
{
    // Start-up work runs on the turn startupDue allows it: build the view, request one read of
    // every register, then report ready.
    if (startupDue()) {
        createView();
        // Entries are null when there was no device at construction; they are skipped.
        for (KVRegister* reg : m_regs) {
            if (reg)
                reg->setReadRequest();
        }
        becomeReady();
    }
    // Runs on every turn, so the view's enabled state follows extReady, not only at start-up.
    setViewEnabled(extReady);
}

void JURELModuleExt::createView()
{
    // Returns at once when extMainControl is set, so repeated calls leave the existing view and
    // its connections alone.
    if (extMainControl)
        return;
    GUIWidget* container = newViewContainer();
    if (!container) {
        // Not a device item: nothing to show.
        if (extControlPanel)
            extControlPanel->showMainControl(nullptr, false);
        return;
    }
    auto* view = new JurelView(container);
    m_view = view;
    container->layout()->addWidget(view);
    view->setAddress(busAddress());
    // Only kinds 0 to 4 are cast to tSystemType and get the on/off button; any other kind keeps
    // the view's default type and has no button.
    if (m_systemType <= 4) {
        view->setSystemType(JurelView::tSystemType(m_systemType));
        view->setRemoteControlWidget(createModuleOnOffPanel());
    }
    // Start values are set directly, because the signal connections are made only further down.
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareRevision(m_firmware);
    view->setUserAreaText(m_userText);
    view->setModuleInfoView(m_moduleInfoView);
    view->setModuleCurrentView(m_moduleCurrentView);
    view->setMCU3V3VoltageView(m_mcu3V3VoltageView);

    // Each indicator is bound to its device-tree column, 104 for power and 105 for status, and its
    // change signal is forwarded as the extension's own; extColumnData hands the same indicator
    // back for IndicatorRole.
    m_powerIndicator = view->powerIndicator();
    m_powerIndicator->delegateSetup(extDataItem, 104);
    connect(m_powerIndicator.data(), &DHIndicator::sigExtColumnDataChanged, this,
            &DHExtension::sigExtColumnDataChanged);
    m_statusIndicator = view->statusIndicator();
    m_statusIndicator->delegateSetup(extDataItem, 105);
    connect(m_statusIndicator.data(), &DHIndicator::sigExtColumnDataChanged, this,
            &DHExtension::sigExtColumnDataChanged);

    // signalText and slotText turn each signature into the string form the string-based connect
    // takes; a signature the view lacks fails only at run time, with a warning from Qt's connect.
    for (const char* signature : kViewSignals) {
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
        // Qt calls receivers in connection order, so setAdditionalTemperature reaches the view's
        // slot of that name before setCabinetTemperature.
        if (qstrcmp(signature, "setSHGConvEfficiency(QString)") == 0)
            connect(this, SIGNAL(setAdditionalTemperature(QString)), view, SLOT(setCabinetTemperature(QString)));
    }
    // The firmware signal goes to a slot with a different name, so it is kept out of the
    // name-matched table.
    connect(this, SIGNAL(setFirmwareVersion(QString)), view, SLOT(setFirmwareRevision(QString)));
    for (const auto& request : kViewRequests)
        connect(view, signalText(request[0]).constData(), this, slotText(request[1]).constData());

    // Shows the current error text at once instead of waiting for the next error-code change.
    showStatusText();
}

QWidget* JURELModuleExt::createModuleOnOffPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("moduleOnOffPanel"));
    auto* button = new IndicatorButton(tr("Module\nON / OFF"), IndicatorButton::Left);
    button->setObjectName(QStringLiteral("moduleOnOffButton"));
    button->setColors(0xFF95D400u, 0xFF555555u);
    button->setButtonColor(Button::DarkGrey);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the button to the right edge of the panel.
    layout->addStretch();
    layout->addWidget(button);
    // A toggle queues a write of EnableModule; the button is then driven through the two signals
    // below, which only showModuleOnOff emits.
    connect(button, &IndicatorButton::toggled, this, &JURELModuleExt::slotModuleOnOffChanged);
    connect(this, &JURELModuleExt::setModuleOnOff, button, &IndicatorButton::setActive);
    connect(this, &JURELModuleExt::setModuleOnOffEnabled, button, &IndicatorButton::setEnabled);
    return panel;
}

// ---- Device-tree cells ------------------------------------------------------------------------

QVariant JURELModuleExt::extColumnData(int columnId, int role)
{
    // Power cells 106 and 108 exist only for the Sandrel line card, kind 4.
    const bool lineCard = m_systemType == 4;
    switch (columnId) {
    case 104:
        if (role == DHIndicator::IndicatorRole)
            return QVariant::fromValue(m_powerIndicator);
        break;
    case 105:
        if (role == DHIndicator::IndicatorRole)
            return QVariant::fromValue(m_statusIndicator);
        break;
    case 106:
    case 108: {
        const Reg reg = columnId == 106 ? InputPower : OutputPower;
        // Until the register's first read the cell stays empty rather than showing 0 mW.
        if (!lineCard || !m_read[reg])
            break;
        if (role == Qt::DisplayRole)
            return powerCell(columnId == 106 ? m_inputPower : m_outputPower);
        if (role == Qt::TextAlignmentRole)
            return 2;
        break;
    }
    case 117:
        // Example: raw -150 shows as "-1.5 °C".
        if (role == Qt::DisplayRole && m_read[MainBoardTemp])
            return QString::number(m_mainBoardTemp * 0.01, 'f', 1).replace(QLatin1Char(','), QLatin1Char('.'))
                   + QStringLiteral(" \u00B0C");
        break;
    case 118:
        if (role == Qt::DisplayRole)
            return m_userText.left(20);
        if (role == Qt::ToolTipRole)
            return m_userText;
        break;
    default:
        break;
    }
    return QVariant();
}

// ---- Device slots -----------------------------------------------------------------------------

void JURELModuleExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    // The base handler runs first, then showModuleOnOff reads m_statusBits for the case where
    // register 0x31 holds 2.
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    showModuleOnOff();
}

void JURELModuleExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    // The base handler runs first, then the text is rebuilt from m_errorCode.
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    showStatusText();
}

void JURELModuleExt::onDevicePCBVersionChanged(KVDevice*, quint8 pcbVersion)
{
    m_pcbVersion = pcbVersion;
}

void JURELModuleExt::showStatusText()
{
    emit setStatusText(m_texts.errorTextOf(m_errorCode, busAddress()));
}

void JURELModuleExt::showModuleOnOff()
{
    // The button waits for the module's own state.
    if (!m_read[EnableModule])
        return;
    // Value 2 disables the button, which then shows on while status bit 0x10 is clear. Otherwise
    // it is enabled and shows on for any nonzero value: 1 on, 0 off.
    if (m_enableModule == 2) {
        emit setModuleOnOffEnabled(false);
        emit setModuleOnOff((m_statusBits & 0x10) == 0);
    } else {
        emit setModuleOnOffEnabled(true);
        emit setModuleOnOff(m_enableModule != 0);
    }
}

void JURELModuleExt::showPowerProduct()
{
    // Needs both TEC supply readings at least once; 12.000 and 1.500 emit "18.00". Both reads call
    // this, so the product follows whichever changed last.
    if (m_read[SupplyVoltage] && m_read[SupplyCurrent])
        emit setRFAmpModulePowerValue(QString::number(m_supplyVoltage * m_supplyCurrent, 'f', 2));
}

// ---- Register reads ---------------------------------------------------------------------------

namespace {

// A 16-bit reading (little-endian, two's complement when signed) in its unit.
double decode(const QByteArray& data, bool isSigned, double scale, int decimals)
{
    // Bytes are little-endian; a signed register's 16 bits are reinterpreted as qint16, so 0xFF9C
    // becomes -100 before scaling.
    const quint16 raw = KVHandler::GetInt16(data, 0);
    return KVHandler::IntToDouble(isSigned ? int(qint16(raw)) : int(raw), scale, decimals);
}

QString text(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

// Every read slot shares this signature; only status and data are named, so the register, data
// type, read index and request flag are ignored.
#define JUREL_READ_SLOT(name)                                                                                     \
    void JURELModuleExt::name(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray data, quint32, bool)

JUREL_READ_SLOT(onRegMainBoardTempRead)
{
    // An unusable answer returns early, keeping the last copy and leaving the read flag as it was.
    if (!usable(status, data))
        return;
    // The raw signed count is kept for device-tree cell 117, which formats it itself.
    m_mainBoardTemp = qint16(KVHandler::GetInt16(data, 0));
    m_read[MainBoardTemp] = true;
    emit setMainboardTemperature(text(decode(data, true, 0.01, 2), 2));
}

JUREL_READ_SLOT(onRegTECBoardTempRead)
{
    if (usable(status, data))
        emit setTECDCDCBoardTemperature(text(decode(data, true, 0.01, 2), 2));
}

JUREL_READ_SLOT(onRegTECActualTempRead)
{
    if (usable(status, data))
        emit setTECActualTemperature(text(decode(data, true, 0.01, 2), 2));
}

JUREL_READ_SLOT(onRegInputPowerRead)
{
    if (!usable(status, data))
        return;
    // Raw count kept for cell 106; raw 1234 shows "123.4" in the view and "123.40 mW" in the tree.
    m_inputPower = KVHandler::GetInt16(data, 0);
    m_read[InputPower] = true;
    emit setInputPower(text(decode(data, false, 0.1, 1), 1));
    // Tells the tree to repaint cell 106 now that it can show a value.
    emit sigExtColumnDataChanged(extDataItem, 106);
}

JUREL_READ_SLOT(onRegOutputPowerRead)
{
    if (!usable(status, data))
        return;
    m_outputPower = KVHandler::GetInt16(data, 0);
    m_read[OutputPower] = true;
    emit setOutputPower(text(decode(data, false, 0.1, 1), 1));
    emit sigExtColumnDataChanged(extDataItem, 108);
}

JUREL_READ_SLOT(onReg12VInputVoltageRead)
{
    // Decoded with three decimals but shown with two.
    if (usable(status, data))
        emit set12VInputVoltage(text(decode(data, false, 0.001, 3), 2));
}

JUREL_READ_SLOT(onReg12VTECInputVoltageRead)
{
    if (!usable(status, data))
        return;
    // Kept as a decoded value for showPowerProduct, which needs both this and the current.
    m_supplyVoltage = decode(data, false, 0.001, 3);
    m_read[SupplyVoltage] = true;
    emit setTECDCDCInputVoltage(text(m_supplyVoltage, 2));
    showPowerProduct();
}

JUREL_READ_SLOT(onReg12VTECInputCurrentRead)
{
    if (!usable(status, data))
        return;
    m_supplyCurrent = decode(data, false, 0.001, 3);
    m_read[SupplyCurrent] = true;
    // Shown times 1000 with no decimals: a decoded 1.234 shows "1234".
    emit set12VTECInputCurrent(text(m_supplyCurrent * 1000.0, 0));
    showPowerProduct();
}

JUREL_READ_SLOT(onReg3V3MCUVoltageRead)
{
    if (usable(status, data))
        emit set3V3MCUVoltage(text(decode(data, false, 0.001, 3), 2));
}

JUREL_READ_SLOT(onRegSHGConvEfficiencyRead)
{
    if (usable(status, data))
        emit setSHGConvEfficiency(text(decode(data, false, 0.01, 2), 2));
}

JUREL_READ_SLOT(onRegAdditionalTemperatureRead)
{
    if (usable(status, data))
        emit setAdditionalTemperature(text(decode(data, true, 0.01, 2), 2));
}

JUREL_READ_SLOT(onRegRFGainVoltageEOMRead)
{
    if (usable(status, data))
        emit setRFGainVoltage(decode(data, false, 1.0, 0));
}

JUREL_READ_SLOT(onRegTECSetpointTempRead)
{
    // Signed, like the write in slotTECTempSetpointChanged, so setpoints below zero survive the
    // round trip.
    if (usable(status, data))
        emit setTECSetpointTemperature(decode(data, true, 0.01, 2));
}

JUREL_READ_SLOT(onRegTEC_P_SetpointRead)
{
    if (usable(status, data))
        emit setTEC_P_Setpoint(decode(data, false, 0.1, 1));
}

JUREL_READ_SLOT(onRegTEC_I_SetpointRead)
{
    if (usable(status, data))
        emit setTEC_I_Setpoint(decode(data, false, 0.1, 1));
}

JUREL_READ_SLOT(onRegTEC_D_SetpointRead)
{
    if (usable(status, data))
        emit setTEC_D_Setpoint(decode(data, false, 0.1, 1));
}

JUREL_READ_SLOT(onRegPDScaleSetpointRead)
{
    if (usable(status, data))
        emit setPDScaleSetpoint(decode(data, false, 0.1, 1));
}

JUREL_READ_SLOT(onRegTECChangeLimitRead)
{
    if (usable(status, data))
        emit setTECChangeLimitSetpoint(decode(data, false, 0.01, 2));
}

JUREL_READ_SLOT(onRegTECActivateRead)
{
    if (!usable(status, data))
        return;
    m_tecActivate = KVHandler::GetInt8(data, 0);
    m_read[TECActivate] = true;
    // Only byte value 1 shows as on; any other value shows off.
    emit setTECEnableOnOff(m_tecActivate == 1);
}

JUREL_READ_SLOT(onRegEnableModuleRead)
{
    if (!usable(status, data))
        return;
    // Kept for showModuleOnOff, which also runs on status-bit changes; the flag lets the button
    // wait for this first read.
    m_enableModule = KVHandler::GetInt8(data, 0);
    m_read[EnableModule] = true;
    showModuleOnOff();
}

JUREL_READ_SLOT(onRegPDAutoScaleRead)
{
    if (usable(status, data))
        emit setPDAutoScaleState(KVHandler::GetInt8(data, 0));
}

JUREL_READ_SLOT(onRegSHGConvAutoTuneRead)
{
    if (usable(status, data))
        emit setSHGConvAutoTuneState(KVHandler::GetInt8(data, 0));
}

JUREL_READ_SLOT(onRegAdditionalTempVisibleRead)
{
    if (usable(status, data))
        emit setAdditionalTemperatureVisible(KVHandler::GetInt8(data, 0) == 1);
}

JUREL_READ_SLOT(onRegLEDStatusRead)
{
    if (!usable(status, data))
        return;
    // Up to four bytes are taken and a short answer fills the rest with 0; byte 0 drives the power
    // lamp, byte 1 the status lamp.
    for (int i = 0; i < 4; ++i)
        m_leds[i] = i < data.size() ? quint8(data.at(i)) : 0;
    m_read[LedStatus] = true;
    const TalvexStatusTexts::Led power = TalvexStatusTexts::lineCardLed(m_leds[0]);
    emit setPowerLed(DHIndicator::Color(power.color), power.intervalMs);
    const TalvexStatusTexts::Led state = TalvexStatusTexts::lineCardLed(m_leds[1]);
    emit setStatusLed(DHIndicator::Color(state.color), state.intervalMs);
}

JUREL_READ_SLOT(onRegUserAreaStrRead)
{
    // A failed read counts as an empty text.
    m_userText = status == RegGetSuccessful ? KVHandler::GetLocal8BitString(data, 0, -1) : QString();
    m_read[UserArea] = true;
    // An empty text, including after a failed read, is replaced by the kind's name and written
    // back to the module; kind 1 gives "A-Jurel".
    if (m_userText.isEmpty()) {
        m_userText = kindName(m_systemType);
        if (m_device)
            m_device->deviceSetUserArea(m_userText, false);
    }
    emit setUserAreaText(m_userText);
    // Refreshes user-text cell 118.
    emit sigExtColumnDataChanged(extDataItem, 118);
}

#undef JUREL_READ_SLOT

// ---- View requests ----------------------------------------------------------------------------

void JURELModuleExt::write8(Reg reg, quint8 value)
{
    // One byte, as the on/off and mode registers take.
    QByteArray bytes(1, '\0');
    KVHandler::SetInt8(bytes, value, 0);
    queueWrite(m_regs[reg], bytes);
}

void JURELModuleExt::write16(Reg reg, double value, double scale, int decimals, bool isSigned)
{
    // NaN and infinities are dropped before the integer conversion.
    if (!std::isfinite(value))
        return;
    const int raw = KVHandler::DoubleToInt(value, scale, decimals);
    // An unsigned register takes raw 0 to 65535, so raw -1 or 65536 is logged and not written; a
    // signed one takes -32768 to 32767.
    const int low = isSigned ? -32768 : 0;
    const int high = isSigned ? 32767 : 65535;
    if (raw < low || raw > high) {
        qDebug() << "JURELModuleExt: value out of the register's range, not written:" << value;
        return;
    }
    QByteArray bytes(2, '\0');
    // The quint16 cast stores a negative raw as its 16-bit two's-complement pattern.
    KVHandler::SetInt16(bytes, quint16(raw), 0);
    queueWrite(m_regs[reg], bytes);
}

void JURELModuleExt::slotSHGConvWideTuneChanged(bool on)
{
    // Wide on writes 1, narrow on writes 2, and switching either off writes 0, which also clears
    // the other mode.
    write8(SHGConvAutoTune, on ? 1 : 0);
}

void JURELModuleExt::slotSHGConvNarrowTuneChanged(bool on)
{
    write8(SHGConvAutoTune, on ? 2 : 0);
}

void JURELModuleExt::slotPIDParam_P_Changed(double value)
{
    qDebug() << "slotPIDParam_P_Changed:" << value;
    // Scale and sign match onRegTEC_P_SetpointRead; changing one without the other skews the value
    // read back.
    write16(TEC_P, value, 0.1, 1, false);
}

void JURELModuleExt::slotPIDParam_I_Changed(double value)
{
    qDebug() << "slotPIDParam_I_Changed:" << value;
    write16(TEC_I, value, 0.1, 1, false);
}

void JURELModuleExt::slotPIDParam_D_Changed(double value)
{
    qDebug() << "slotPIDParam_D_Changed:" << value;
    write16(TEC_D, value, 0.1, 1, false);
}

void JURELModuleExt::slotTECOnOffStateChanged(int index)
{
    qDebug() << "slotTECOnOffStateChanged:" << index;
    // Indices outside 0..255 would wrap in the quint8 cast, so they are dropped.
    if (index < 0 || index > 255)
        return;
    write8(TECActivate, quint8(index));
}

void JURELModuleExt::slotTECTempSetpointChanged(double value)
{
    qDebug() << "slotTECTempSetpointChanged:" << value;
    write16(TECSetpoint, value, 0.01, 2, true);
}

void JURELModuleExt::slotTECTempChangeLimitChanged(double value)
{
    qDebug() << "slotTECTempChangeLimitChanged:" << value;
    write16(TECChangeLimit, value, 0.01, 2, false);
}

void JURELModuleExt::slotPDOutputSetpointChanged(double value)
{
    write16(PDScale, value, 0.1, 1, false);
}

void JURELModuleExt::slotPDOutputAutoScaleChanged(bool on)
{
    write8(PDAutoScale, on ? 1 : 0);
}

void JURELModuleExt::slotModuleInfoViewChanged(bool view)
{
    // Only stored; saveSettings writes it at destruction.
    m_moduleInfoView = view;
}

void JURELModuleExt::slotModuleCurrentViewChanged(bool view)
{
    m_moduleCurrentView = view;
}

void JURELModuleExt::slotMCU3V3VoltageViewChanged(bool view)
{
    m_mcu3V3VoltageView = view;
}

void JURELModuleExt::slotUserAreaChanged(QString text)
{
    QByteArray bytes;
    // Encoded as local 8-bit text, the encoding onRegUserAreaStrRead decodes.
    KVHandler::SetLocal8BitString(bytes, text, true, 0, -1);
    queueWrite(m_regs[UserArea], bytes);
}

void JURELModuleExt::slotModuleOnOffChanged(bool on)
{
    write8(EnableModule, on ? 1 : 0);
}
