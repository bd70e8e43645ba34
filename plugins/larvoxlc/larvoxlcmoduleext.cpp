/*
 * Runs the line card's device logic. The constructor creates one register per kRegisters row.
 * extMainLoop builds the view and reads four set-point parameter sets, then requests the first
 * register reads and becomes ready. The read slots store each raw value, scale it, and pass it to
 * the view and the tree columns. The view is wired by the kViewSignals and kViewActions name
 * lists, so each name needs a matching signature on both sides. User changes come back through
 * write slots that encode values and queue register writes. controlBitsChanged turns setup and
 * configuration bits into slider visibility and mode-page access.
 */
#include "larvoxlcmoduleext.h"

#include "devicedata.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "maincontrolpanel.h"
#include "larvoxextparts.h"
#include "larvoxlcview.h"
#include "larvoxsynchronizers.h"
#include "paramsetreader.h"
#include "pluginoffers.h"
#include "remotecontrol.h"
#include "talvexextkit.h"

#include <QLayout>
#include <QPointer>

#include <array>
#include <cmath>

using namespace LarvoxExtParts;
using namespace TalvexExtKit;

namespace {

// In creation order; also the order of the read requests once ready.
const RegisterRow kRegisters[] = {
    {0x6A, PriorityHigh, "onRegLEDStatusRead"},
    {0x30, PriorityHigh, "onRegEmissionRead"},
    {0x31, PriorityHigh, "onRegSetupBitsRead"},
    {0xB2, PriorityHigh, "onRegConfigBitsRead"},
    {0x1C, PriorityLow, "onRegModuleTemperatureRead"},
    {0x8D, PriorityLow, "onRegUserAreaStrRead"},
    {0x10, PriorityHigh, "onRegPowerInputActmWRead"},
    {0x17, PriorityHigh, "onRegPowerLevelActmWRead"},
    {0x90, PriorityHigh, "onRegPowerLevelActdBmRead"},
    {0x22, PriorityLow, "onRegPowerLevelSetmWRead"},
    {0xA0, PriorityLow, "onRegPowerLevelSetdBmRead"},
    {0x20, PriorityLow, "onRegCurrentLevelSetSt1mARead"},
    {0x24, PriorityLow, "onRegCurrentLevelSetmARead"},
};

// Marks each string for translation in the LarvoxLCModuleExt context without translating it here.
#define LC_TEXT(text) QT_TRANSLATE_NOOP("LarvoxLCModuleExt", text)

// Error texts by code (the error code's low byte); codes without a text read by number.
const std::array<const char*, 67> kErrorTexts = [] {
    // 67 slots cover codes 0 to 66. Entries not assigned below stay null; for example, code 5 has
    // no text.
    std::array<const char*, 67> t{};
    t[2] = LC_TEXT("Interlock opened while emission on.");
    t[3] = LC_TEXT("Low supply voltage.");
    t[4] = LC_TEXT("Memory problem.");
    t[6] = LC_TEXT("Bad emission LED.");
    t[7] = LC_TEXT("Temperature out off range.");
    t[8] = LC_TEXT("Module disabled.");
    t[12] = LC_TEXT("Pump temperature range.");
    t[15] = LC_TEXT("Pump overcurrent failure.");
    t[16] = LC_TEXT("Sanity.");
    t[17] = LC_TEXT("Stage 1 startup error.");
    t[48] = LC_TEXT("Reflection detected.");
    t[60] = LC_TEXT("Stage1 input power loss.");
    t[62] = LC_TEXT("Stage2 input power loss.");
    t[64] = LC_TEXT("Max Output power detected.");
    t[65] = LC_TEXT("Stage1 high current.");
    t[66] = LC_TEXT("Stage2 high current.");
    return t;
}();

// The module's error texts by code; others read "Error code <n>".
TalvexStatusTexts::ProductTable statusTable()
{
    TalvexStatusTexts::ProductTable table;
    // The whole table is copied, including its null entries.
    table.errors = {kErrorTexts.cbegin(), kErrorTexts.cend()};
    return table;
}

// Extension signals wired to the view's slots of the same signature.
const char* const kViewSignals[] = {
    "setPowerSliderVisible(bool)",
    "setCurrentSliderVisibleSt1(bool)",
    "setCurrentSliderVisible(bool)",
    "disablePowerCurrentModePage(bool)",
    "setInputPowerMw(double)",
    "setOutputPowerDbm(double)",
    "setOutputPowerMw(double)",
    "setPowerControlDbm(double)",
    "setPowerRangeDbm(double,double)",
    "setPowerControlMw(double)",
    "setPowerRangeMw(double,double)",
    "setCurrentControlmASt1(double)",
    "setCurrentRangemASt1(double,double)",
    "setCurrentControlmA(double)",
    "setCurrentRangemA(double,double)",
    "setInterlock(DHIndicator::Color,bool)",
    "setStatus(DHIndicator::Color,bool)",
    "setStatusText(QString)",
    "setSerialNumber(QString)",
    "setFirmwareRevision(QString)",
    "setModuleTemperature(double)",
    "setUserAreaText(QString)",
    "setPowerCurrentMode(int)",
};
// View signals wired to the extension's slots of the same signature.
const char* const kViewActions[] = {
    "powerDbmChanged(double)", "powerMwChanged(double)",     "currentmAChangedSt1(double)",
    "currentmAChanged(double)", "userAreaChanged(QString)", "powerCurrentModeChanged(int)",
};

// Column 106 to 110 hold the power columns and 117 the temperature. The alignment check below
// relies on the range 106 to 110.
enum Column {
    ColumnInputMw = 106,
    ColumnSetMw = 107,
    ColumnOutputMw = 108,
    ColumnSetDbm = 109,
    ColumnOutputDbm = 110,
    ColumnTemperature = 117,
};

// Passed to the base class as the module's default user text.
const char kDefaultUserText[] = "LARVOX";

bool bit(quint16 bits, int n)
{
    // For example, bits 0x8008 gives 1 for n = 3 and for n = 15, and 0 for every other bit.
    return (bits >> n) & 1;
}

} // namespace

LarvoxLCModuleExt::LarvoxLCModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                     KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                     DHDataItem* item, QObject* parent)
    : LarvoxModuleExtBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent,
                          "LarvoxLCModuleExt", statusTable(), kDefaultUserText)
{
    // These asserts act only in debug builds; the null check below covers a missing device
    // otherwise.
    Q_ASSERT_X(m_item, "larvoxlcmoduleext", "deviceData");
    Q_ASSERT_X(m_device, "larvoxlcmoduleext", "kvDevice");
    setItemIcons(QStringLiteral(":/LarvoxLC/images/Melqui_LarvoxLC_16.png"),
                 QStringLiteral(":/LarvoxLC/images/Melqui_LarvoxLC_32.png"));
    attachDevice(false);
    // Without a device, no registers are created.
    if (!m_device)
        return;
    // System type 1 is the pulsed card. It chooses the view layout and the slider rules in
    // controlBitsChanged.
    m_systemType = m_device->deviceSysType();
    m_firmwareNumber = m_device->deviceFirmwareVersion();
    // Row i of kRegisters becomes m_regs[i], so the rows must follow the order of the Reg
    // enumerators.
    for (int i = 0; i < RegCount; ++i)
        m_regs[i] = createRegister(this, m_device, kRegisters[i]);
}

LarvoxLCModuleExt::~LarvoxLCModuleExt() = default;

DHExtensionId LarvoxLCModuleExt::buildExtensionId()
{
    DHExtensionId id;
    id.type = DevicePrimary;
    id.name = QStringLiteral("Larvox Linecard Extension");
    id.title = id.name;
    // Two entries for device type 0x35, differing only in their second argument.
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x35, 0));
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x35, 1));
    id.libraryFile = QStringLiteral("LarvoxLCPlugin.dll");
    id.version = QStringLiteral("1.0.13.1700");
    return id;
}

// ---- Main loop --------------------------------------------------------------------------------

void LarvoxLCModuleExt::extMainLoop()
{
    // While extReady is false, every pass in normal mode comes back here; createView returns at
    // once when extMainControl is already set.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        const bool read = runStartupSteps({
            [this] { return readSetPoint(0x52, false, &m_powerMw); },
            [this] { return readSetPoint(0xD0, true, &m_powerDbm); },
            [this] { return readSetPoint(0x50, true, &m_currentSt1); },
            [this] { return readSetPoint(0x54, true, &m_currentSt2); },
        });
        if (read) {
            // Read requests go out in kRegisters order; null slots are skipped.
            for (KVRegister* reg : m_regs) {
                if (reg)
                    reg->setReadRequest();
            }
            becomeReady();
        }
    }
    // The view stays disabled on every pass until the extension is ready.
    setViewEnabled(extReady);
}

// A set-point's parameter set: the set-point at offset 2, the maximum at 6, the minimum at 8;
// bytes missing from a short reply count as 0.
bool LarvoxLCModuleExt::readSetPoint(quint8 id, bool isSigned, SetPoint* point)
{
    QByteArray data;
    if (!startupReadRegister(id, &data, "LarvoxLCModuleExt - parameter set read failed"))
        return false;
    tParamset set;
    ParamsetReader::decode(data, &set, ParamsetReader::ShortReadsZero);
    // Sign handling: a raw 0xFF38 becomes -200 when signed and 65336 when unsigned.
    auto value = [isSigned](quint16 raw) { return isSigned ? int(qint16(raw)) : int(raw); };
    point->value = value(set.value1);
    point->max = value(set.value3);
    point->min = value(set.value4);
    switch (id) {
    case 0x52:
        // Power in mW is held in tenths and dBm in hundredths; for example, a maximum of 250 shows
        // as 25.0 mW and 1500 as 15.00 dBm. Currents are plain mA.
        emit setPowerRangeMw(point->min / 10.0, point->max / 10.0);
        emit setPowerControlMw(point->value / 10.0);
        break;
    case 0xD0:
        emit setPowerRangeDbm(point->min / 100.0, point->max / 100.0);
        emit setPowerControlDbm(point->value / 100.0);
        break;
    case 0x50:
        emit setCurrentRangemASt1(point->min, point->max);
        emit setCurrentControlmASt1(point->value);
        break;
    // The default branch handles 0x54 and any other id as the stage-2 current.
    default:
        emit setCurrentRangemA(point->min, point->max);
        emit setCurrentControlmA(point->value);
        break;
    }
    return true;
}

// ---- View -------------------------------------------------------------------------------------

void LarvoxLCModuleExt::createView()
{
    if (extMainControl)
        return;
    GUIWidget* container = newViewContainer();
    if (!container) {
        if (extControlPanel)
            extControlPanel->showMainControl(nullptr, false);
        return;
    }
    // The view is told whether this is the pulsed card, system type 1.
    auto* view = new LarvoxLCView(m_systemType == 1, container);
    container->layout()->addWidget(view);
    view->setRemoteControlWidget(extRemoteControl());
    view->setAddress(busAddress());
    view->setSerialNumber(m_moduleSerial);
    view->setFirmwareRevision(m_firmware);
    view->setUserAreaText(m_userText);

    // The tree row's lamps are bound to the view's interlock and status indicators.
    m_treeLamps.bind(this, view, view->interlockIndicator(), view->statusIndicator());
    wireView(this, view, kViewSignals, kViewActions);

    m_synchronizer = attachSynchronizer<LarvoxLCModuleExtSynchronizer>(this, view);

    // Replays the stored error code through its handler, so the new view shows the status text at
    // once.
    onDeviceErrorCodeChanged(m_device, m_errorCode);
}

// ---- Columns ----------------------------------------------------------------------------------

QVariant LarvoxLCModuleExt::extColumnData(int column, int role)
{
    // Indicator data is answered for any column before the column checks.
    if (role == DHIndicator::IndicatorRole)
        return m_treeLamps.cell(column);
    // Only the power columns, 106 to 110, are right-aligned; temperature is not.
    if (role == Qt::TextAlignmentRole && column >= ColumnInputMw && column <= ColumnOutputDbm)
        return int(Qt::AlignRight);
    // The tooltip carries the full user text; the display cell below shows only its first 20
    // characters.
    if (role == Qt::ToolTipRole)
        return column == ColumnUserText ? QVariant(m_userText) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case ColumnInputMw:
        // Raw tenths are scaled; for example, 123 shows as 12.3 with two decimals and the mW unit.
        return cellText(m_inputMw / 10.0, 2, "mW");
    case ColumnSetMw:
        return cellText(m_powerMw.value / 10.0, 2, "mW");
    case ColumnOutputMw:
        return cellText(m_outputMw / 10.0, 2, "mW");
    case ColumnSetDbm:
        return cellText(m_powerDbm.value / 100.0, 2, "dBm");
    case ColumnOutputDbm:
        return cellText(m_outputDbm / 100.0, 2, "dBm");
    case ColumnTemperature:
        // Temperature is held in tenths of a degree; for example, 253 shows as 25.3.
        return cellText(m_temperature / 10.0, 1, "\xC2\xB0" "C");
    case ColumnUserText:
        return m_userText.left(20);
    default:
        return QVariant();
    }
}

// ---- Register readings ------------------------------------------------------------------------

void LarvoxLCModuleExt::onRegLEDStatusRead(KVRegister*, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                           quint32, bool)
{
    if (!usable(status, readData))
        return;
    // One byte packs four 2-bit lamp states, bits 0-1 first. For example, 0x1B gives 3, 2, 1, 0
    // for power, interlock, status and emission.
    const quint8 byte = quint8(readData.at(0));
    for (int i = 0; i < 4; ++i)
        m_leds[i] = (byte >> (2 * i)) & 0x03;
    // The tree lamps may not exist, so they are checked before use; the view lamps are reached
    // through signals.
    if (m_treeLamps.power)
        m_treeLamps.power->setColor(ledColor(m_leds[0]));
    emit setInterlock(ledColor(m_leds[1]), false);
    emit setStatus(ledColor(m_leds[2]), false);
    if (m_treeLamps.emission)
        m_treeLamps.emission->setColor(ledColor(m_leds[3]));
}

void LarvoxLCModuleExt::onRegModuleTemperatureRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                   QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Signed tenths of a degree.
    m_temperature = s16(readData);
    emit setModuleTemperature(m_temperature / 10.0);
    columnChanged(ColumnTemperature);
}

void LarvoxLCModuleExt::onRegPowerInputActmWRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                 QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The cast to quint16 keeps readings above 32767 positive.
    m_inputMw = quint16(KVHandler::GetInt16(readData, 0));
    emit setInputPowerMw(m_inputMw / 10.0);
    columnChanged(ColumnInputMw);
}

void LarvoxLCModuleExt::onRegPowerLevelActmWRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                 QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_outputMw = quint16(KVHandler::GetInt16(readData, 0));
    emit setOutputPowerMw(m_outputMw / 10.0);
    columnChanged(ColumnOutputMw);
}

void LarvoxLCModuleExt::onRegPowerLevelActdBmRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                  QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_outputDbm = s16(readData);
    emit setOutputPowerDbm(m_outputDbm / 100.0);
    columnChanged(ColumnOutputDbm);
}

void LarvoxLCModuleExt::onRegPowerLevelSetmWRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                 QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_powerMw.value = quint16(KVHandler::GetInt16(readData, 0));
    emit setPowerControlMw(m_powerMw.value / 10.0);
    columnChanged(ColumnSetMw);
}

void LarvoxLCModuleExt::onRegPowerLevelSetdBmRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                  QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_powerDbm.value = s16(readData);
    emit setPowerControlDbm(m_powerDbm.value / 100.0);
    columnChanged(ColumnSetDbm);
}

void LarvoxLCModuleExt::onRegCurrentLevelSetSt1mARead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                      QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_currentSt1.value = s16(readData);
    // Stage currents are plain mA and are passed on without scaling.
    emit setCurrentControlmASt1(m_currentSt1.value);
}

void LarvoxLCModuleExt::onRegCurrentLevelSetmARead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                   QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_currentSt2.value = s16(readData);
    emit setCurrentControlmA(m_currentSt2.value);
}

// ---- Control access ---------------------------------------------------------------------------

// Firmware 1.00 and older keeps the mode page locked; later firmware opens it with
// configuration bits 3 and 15. The pulsed card (system type 1) chooses its sliders from the
// configuration bits: the stage sliders in current mode, the power slider in power mode.
void LarvoxLCModuleExt::controlBitsChanged()
{
    // Setup bit 0 set means current mode.
    const bool currentMode = bit(m_setupBits, 0);
    if (m_firmwareNumber > 100) {
        // Both bits must be set to unlock the page; for example, configBits 0x8008 unlocks it and
        // 0x0008 does not.
        const bool locked = !bit(m_configBits, 3) || !bit(m_configBits, 15);
        emit disablePowerCurrentModePage(locked);
        if (m_systemType == 1) {
            if (currentMode) {
                emit setPowerCurrentMode(1);
                emit setPowerSliderVisible(false);
                // The stage-2 slider needs configuration bits 1 and 3, and the stage-1 slider
                // needs bits 0 and 3.
                emit setCurrentSliderVisible(bit(m_configBits, 1) && bit(m_configBits, 3));
                emit setCurrentSliderVisibleSt1(bit(m_configBits, 3) && bit(m_configBits, 0));
            } else {
                emit setPowerCurrentMode(0);
                emit setPowerSliderVisible(bit(m_configBits, 15));
                emit setCurrentSliderVisible(false);
                emit setCurrentSliderVisibleSt1(false);
            }
            // Returning here keeps the common settings below from overriding the pulsed card's
            // choice.
            return;
        }
    } else {
        emit disablePowerCurrentModePage(true);
    }
    // Other cards, and any card on old firmware, show the power slider only in power mode and
    // never the current slider.
    emit setPowerCurrentMode(currentMode ? 1 : 0);
    emit setPowerSliderVisible(!currentMode);
    emit setCurrentSliderVisible(false);
}

// ---- Device slots -----------------------------------------------------------------------------

void LarvoxLCModuleExt::onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr)
{
    // The number is stored before the base handler runs, so anything that handler triggers already
    // sees it.
    m_firmwareNumber = firmwareVer;
    LarvoxModuleExtBase::onDeviceFwVerChanged(device, firmwareVer, firmwareStr);
}

// ---- Writes -----------------------------------------------------------------------------------

// A value outside the register's 16 bits is not written.
void LarvoxLCModuleExt::write(Reg reg, double value)
{
    QByteArray bytes;
    // The mW set-point is unsigned, as it is read in readSetPoint for 0x52, and every other
    // set-point is signed.
    if (setPointBytes(value, reg != RegSetMw, &bytes))
        queueWrite(m_regs[reg], bytes);
}

void LarvoxLCModuleExt::powerDbmChanged(double value)
{
    // Converted to hundredths; for example, 12.5 dBm is written as 1250.
    write(RegSetDbm, value * 100);
}

void LarvoxLCModuleExt::powerMwChanged(double value)
{
    // Converted to tenths; for example, 2.5 mW is written as 25.
    write(RegSetMw, value * 10);
}

void LarvoxLCModuleExt::currentmAChangedSt1(double value)
{
    // Written in plain mA without scaling.
    write(RegSetSt1, value);
}

void LarvoxLCModuleExt::currentmAChanged(double value)
{
    write(RegSetSt2, value);
}

void LarvoxLCModuleExt::powerCurrentModeChanged(int index)
{
    // Only bit 0 changes; the other setup bits are kept. The local copy is updated before the card
    // replies.
    m_setupBits = index == 1 ? quint16(m_setupBits | 0x0001) : quint16(m_setupBits & ~0x0001);
    queueWrite(m_regs[RegSetup], u16Bytes(m_setupBits));
}

void LarvoxLCModuleExt::userAreaChanged(QString text)
{
    // The text is encoded into the user-area register's byte format before it is queued.
    queueWrite(m_regs[RegUserArea], userTextBytes(text));
}

// The panel's request decides: on writes 1, off writes 0; stored at once, so that the next
// request before the card's reply starts from it.
void LarvoxLCModuleExt::emissionChanged(bool on)
{
    m_emission = on ? 1 : 0;
    queueWrite(m_regs[RegEmission], u8Bytes(m_emission));
}
