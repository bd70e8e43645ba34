/*
 * Drives the Larvox benchtop amplifier: it polls the amplifier's own registers, plus one register
 * each on the line card and booster modules fitted inside it, and shows the readings on its view
 * and in the device-tree columns. The constructor creates the own registers. Once in normal mode,
 * the main loop builds the view and runs the startup steps: find the internal modules, then read
 * the wavelength, power and current limits. If those succeed, it requests every register and
 * becomes ready. Register slots cache each raw reply and push the scaled value to the view and the
 * column, while the view's edits return through the action slots as queued register writes. Status
 * bits set the lamps, and the setup and configuration bits choose power or current mode.
 */
#include "larvoxampmoduleext.h"

#include "devicedata.h"
#include "devicehandlerdata.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "larvoxampview.h"
#include "larvoxextparts.h"
#include "larvoxsynchronizers.h"
#include "maincontrolpanel.h"
#include "paramsetreader.h"
#include "pluginoffers.h"
#include "remotecontrol.h"
#include "submodulemover.h"
#include "talvexextkit.h"

#include <QDebug>
#include <QLayout>

#include <array>

using namespace LarvoxExtParts;
using namespace TalvexExtKit;

namespace {

// The amplifier's own registers, in creation order.
const RegisterRow kRegisters[] = {
    {0x30, PriorityHigh, "onRegEmissionRead"},
    {0x31, PriorityHigh, "onRegSetupBitsRead"},
    {0x7B, PriorityHigh, "onRegConfigBitsRead"},
    {0x90, PriorityLow, "onRegSystemTemperature1Read"},
    {0x91, PriorityLow, "onRegSystemTemperature2Read"},
    {0x92, PriorityLow, "onRegSystemTemperature3Read"},
    {0x93, PriorityLow, "onRegSystemTemperature4Read"},
    {0x6F, PriorityLow, "onRegSystemSerialRead"},
    {0x8D, PriorityLow, "onRegUserAreaStrRead"},
    {0x1F, PriorityHigh, "onRegPowerActual_WRead"},
    {0x1E, PriorityHigh, "onRegPowerActual_dBmRead"},
    {0x2F, PriorityLow, "onRegPowerSetpoint_WRead"},
    {0x2E, PriorityLow, "onRegPowerSetpoint_dBmRead"},
    {0x2A, PriorityLow, "onRegCurrentSetpoint_mARead"},
    {0x2B, PriorityHigh, "onRegActualWavelengthRead"},
};
// This is fifteen entries, and the constructor puts entry i into m_regs[i]. The table's order must
// therefore match the Reg indices that the writes use, such as RegSetW, RegSetDbm, RegSetup and
// RegEmission.
constexpr int kOwnRegisters = int(sizeof(kRegisters) / sizeof(kRegisters[0]));

// The order of the read requests once ready: the fifteen own registers, then the line card's and
// the booster's.
const int kRequestOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Marks each text for translation in the LarvoxAMPModuleExt context without translating it, so the
// table keeps the source texts.
#define AMP_TEXT(text) QT_TRANSLATE_NOOP("LarvoxAMPModuleExt", text)

// Error texts by code (the error code's low byte); codes without a text read by number.
const std::array<const char*, 61> kErrorTexts = [] {
    // Value-initialised, so every code without a text below holds a null pointer; the 61 entries
    // cover codes 0 to 60.
    std::array<const char*, 61> t{};
    t[3] = AMP_TEXT("Voltage out of range.");
    t[4] = AMP_TEXT("Memory problem.");
    t[5] = AMP_TEXT("Watchdog timeout.");
    t[6] = AMP_TEXT("Bad emission LED.");
    t[7] = AMP_TEXT("Board temperature out of range.");
    t[8] = AMP_TEXT("Module disabled.");
    t[9] = AMP_TEXT("Fan error.");
    t[16] = AMP_TEXT("Bad power LED.");
    t[17] = AMP_TEXT("Bad status LED.");
    t[20] = AMP_TEXT("ADC failure.");
    t[21] = AMP_TEXT("Module initialization.");
    t[22] = AMP_TEXT("Submodule initialization error.");
    t[23] = AMP_TEXT("Submodule communication error.");
    t[24] = AMP_TEXT("Submodule firmware upload needed.");
    t[25] = AMP_TEXT("Submodule not reachable.");
    t[26] = AMP_TEXT("Submodule request not acknowledged.");
    t[27] = AMP_TEXT("Timeout during emission on sequence.");
    t[30] = AMP_TEXT("Temperature out of range.");
    t[50] = AMP_TEXT("Input wavelength out of range.");
    t[60] = AMP_TEXT("Input power low.");
    return t;
}();

// The module's error texts by code; others read "Error code <n>".
TalvexStatusTexts::ProductTable statusTable()
{
    TalvexStatusTexts::ProductTable table;
    // Copies all 61 entries, nulls included, so a code's position in the list equals its number.
    table.errors = {kErrorTexts.cbegin(), kErrorTexts.cend()};
    return table;
}

// Extension signals wired to the view's slots of the same signature.
const char* const kViewSignals[] = {
    "setPowerSliderVisible(bool)",
    "setCurrentSliderVisible(bool)",
    "disablePowerCurrentModePage(bool)",
    "setEmission(bool)",
    "setInputPowermW(double)",
    "setOutputPowerdBm(double)",
    "setOutputPowerW(double)",
    "setPowerControldBm(double)",
    "setPowerRangedBm(double,double)",
    "setPowerControlW(double)",
    "setPowerRangeW(double,double)",
    "setCurrentControlmA(double)",
    "setCurrentRangemA(double,double)",
    "setInterlockLed(DHIndicator::Color,bool)",
    "setInputPowerLed(DHIndicator::Color,bool)",
    "setInputWavelengthLed(DHIndicator::Color,bool)",
    "setStatusLed(DHIndicator::Color,bool)",
    "setStatusText(QString)",
    "setSerialNumber(QString)",
    "setFirmwareRevision(QString)",
    "setWavelengthRange(QString)",
    "setLarvoxAMPDetails(QString,QString,QString,QString)",
    "setLarvoxLCDetails(QString,QString,QString,QString)",
    "setLarvoxBoosterDetails(QString,QString,QString,QString)",
    "setSystemTemperature1(double)",
    "setSystemTemperature2(double)",
    "setSystemTemperature3(double)",
    "setSystemTemperature4(double)",
    "setPumpCurrent_mA(double)",
    "setUserAreaText(QString)",
    "setPowerCurrentMode(int)",
};
// View signals wired to the extension's slots of the same signature.
const char* const kViewActions[] = {
    "outputPowerUnitChanged(int)", "powerdBmChanged(double)",  "powerWChanged(double)",
    "powerUnitChanged(int)",       "currentmAChanged(double)", "userAreaChanged(QString)",
    "powerCurrentModeChanged(int)",
};

// These are the device-tree column numbers this extension fills. Columns 102 to 105 and 113 to 116
// get no display text here and fall to the default branch.
enum Column {
    ColumnWavelengthRange = 100,
    ColumnWavelength = 101,
    ColumnInputMw = 106,
    ColumnSetW = 107,
    ColumnOutputW = 108,
    ColumnSetDbm = 109,
    ColumnOutputDbm = 110,
    ColumnSetCurrent = 111,
    ColumnPumpCurrent = 112,
    ColumnTemperature = 117,
};

const char kDefaultUserText[] = "LARVOX HP";
// Any masked bit turns the status lamp to code 3. For example, 0x10 (bit 4) counts, but 0x200 (bit
// 9) does not, because bit 9 drives the input-power lamp instead.
constexpr quint32 kStatusMask = 0x3F1F0; // bits 4 to 8 and 12 to 17

// Tests bit n: bit(0x6, 1) is true and bit(0x6, 0) is false.
bool bit(quint32 bits, int n)
{
    return (bits >> n) & 1;
}

QString rangeText(int min, int max)
{
    // Formats each bound with no decimals and no unit and trims any padding, so 1530 and 1565 give
    // "1530-1565 nm".
    return QStringLiteral("%1-%2 nm").arg(cellText(min, 0, "").trimmed(), cellText(max, 0, "").trimmed());
}

} // namespace

LarvoxAMPModuleExt::LarvoxAMPModuleExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                       KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                       DHDataItem* item, QObject* parent)
    : LarvoxModuleExtBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent,
                          "LarvoxAMPModuleExt", statusTable(), kDefaultUserText)
{
    // These are debug-only checks; release builds rely on the m_device test after attachDevice.
    Q_ASSERT_X(m_item, "larvoxampmoduleext", "deviceData");
    Q_ASSERT_X(m_device, "larvoxampmoduleext", "kvDevice");
    setItemIcons(QStringLiteral(":/LarvoxAMP/images/Melqui_LarvoxAMP_16.png"),
                 QStringLiteral(":/LarvoxAMP/images/Melqui_LarvoxAMP_32.png"));
    attachDevice(true);
    // Without a device no register is created here, and later loops skip the entries that are
    // null.
    if (!m_device)
        return;
    for (int i = 0; i < kOwnRegisters; ++i)
        m_regs[i] = createRegister(this, m_device, kRegisters[i]);
    // These are the three set-point registers that the action slots write. Each is flagged with
    // setIgnoreReadAfterWrite, and entries that were not created are passed over.
    for (Reg setPoint : {RegSetW, RegSetDbm, RegSetCurrent}) {
        if (m_regs[setPoint])
            m_regs[setPoint]->setIgnoreReadAfterWrite(true);
    }
}

LarvoxAMPModuleExt::~LarvoxAMPModuleExt() = default;

DHExtensionId LarvoxAMPModuleExt::buildExtensionId()
{
    DHExtensionId id;
    // Describes the extension to the plug-in host: it is offered for module type 0x3A, and the
    // name doubles as its title.
    id.type = 4;
    id.name = QStringLiteral("Larvox Benchtop Amplifier Extension");
    id.title = id.name;
    id.deviceTypes.append(PluginOffers::anyDeviceEntry(0x3A, 0));
    id.libraryFile = QStringLiteral("LarvoxAMPPlugin.dll");
    id.version = QStringLiteral("1.0.1.1700");
    return id;
}

QString LarvoxAMPModuleExt::moduleName() const
{
    // Uses type 0 when no device is attached.
    return KVHandler::GetModuleTypeStr(m_device ? m_device->deviceType() : 0, 0);
}

// ---- Main loop --------------------------------------------------------------------------------

void LarvoxAMPModuleExt::extMainLoop()
{
    // Startup runs only in normal mode and only until the extension is ready. createView returns
    // at once while extMainControl is set, so calling it on every pass does no harm.
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        // The wavelength limits are kept for the range text and column. The power and current
        // limits go to the view only.
        const bool started = runStartupSteps({
            [this] { return findInternalModules(); },
            [this] { return readParamset(0x5B, false, &m_wavelengthMin, &m_wavelengthMax); },
            [this] {
                int min = 0, max = 0;
                if (!readParamset(0x5F, false, &min, &max))
                    return false;
                // Limits arrive in hundredths of W: a maximum of 250 becomes 2.50 W.
                emit setPowerRangeW(min / 100.0, max / 100.0);
                return true;
            },
            [this] {
                int min = 0, max = 0;
                if (!readParamset(0x5E, true, &min, &max))
                    return false;
                // This set is read as signed, so a raw minimum of 0xFF38 gives -200 and therefore
                // -2.00 dBm.
                emit setPowerRangedBm(min / 100.0, max / 100.0);
                return true;
            },
            [this] {
                int min = 0, max = 0;
                if (!readParamset(0x5A, false, &min, &max))
                    return false;
                // Current limits are whole mA and are passed on without scaling.
                emit setCurrentRangemA(min, max);
                return true;
            },
        });
        if (started) {
            // Read requests follow kRequestOrder. Entries that were never created, such as the
            // register of an absent internal module, are skipped.
            for (int i : kRequestOrder) {
                if (m_regs[i])
                    m_regs[i]->setReadRequest();
            }
            becomeReady();
        }
    }
    // Runs on every pass, so the view stays disabled until the extension is ready and then follows
    // extReady.
    setViewEnabled(extReady);
}

// A parameter set's minimum (offset 8) and maximum (offset 6); bytes missing from a short reply
// count as 0.
bool LarvoxAMPModuleExt::readParamset(quint8 id, bool isSigned, int* min, int* max)
{
    QByteArray data;
    // A failed read returns false, which makes the calling startup step fail.
    if (!startupReadRegister(id, &data, "LarvoxAMPModuleExt - parameter set read failed"))
        return false;
    // value4 holds the minimum and value3 the maximum. For signed sets the 16-bit value is
    // reinterpreted, so 0xFFCE reads as -50 rather than 65486.
    tParamset set;
    ParamsetReader::decode(data, &set, ParamsetReader::ShortReadsZero);
    *min = isSigned ? int(qint16(set.value4)) : int(set.value4);
    *max = isSigned ? int(qint16(set.value3)) : int(set.value3);
    return true;
}

// ---- Internal modules -------------------------------------------------------------------------

LarvoxAMPModuleExt::Internal LarvoxAMPModuleExt::lineCardModule()
{
    // The line card's register 0x10 fills m_regs[RegLineCardInput], and its replies reach the
    // input-power slot.
    return {&m_lineCard, RegLineCardInput, 0x10, "onRegLarvoxLCPowerActual_mWRead", "LarvoxLinecard"};
}

LarvoxAMPModuleExt::Internal LarvoxAMPModuleExt::boosterModule()
{
    // The booster's register 0x1A fills m_regs[RegBoosterCurrent], and its replies reach the
    // pump-current slot.
    return {&m_booster, RegBoosterCurrent, 0x1A, "onRegLarvoxBoosterCurrentActual_mARead", "Booster"};
}

// The module list names the fitted positions: the line card at own address + 16, the booster at
// + 32, a reserved one at + 48. A fitted module's item moves under the amplifier's and is taken
// over; its module type decides what it becomes.
bool LarvoxAMPModuleExt::findInternalModules()
{
    QByteArray data;
    if (!startupRead(this, busAddress(), 0x72, QStringLiteral("Error reading reg. 0x72 - "), false, &data))
        return false;
    // Pads a short reply to six bytes so all three 16-bit entries can be read; missing bytes count
    // as 0, which means not fitted.
    data.append(QByteArray(qMax(0, 6 - data.size()), '\0'));
    for (int i = 0; i < 3; ++i)
        m_moduleList[i] = quint16(KVHandler::GetInt16(data, 2 * i));

    DeviceHandlerData* tree = extDataItem ? extDataItem->handler : nullptr;
    for (int position = 1; position <= 3; ++position) {
        // Positions sit 16 apart: with bus address 5, the line card is at 21, the booster at 37
        // and the third position at 53.
        const quint8 address = quint8(busAddress() + 16 * position);
        // An empty entry drops any module held for that position. Only the line card's and
        // booster's absence is reported, and the third position is silently passed over.
        if (m_moduleList[position - 1] == 0) {
            if (position == 1) {
                disconnectInternal(lineCardModule());
                extAddMessage(QStringLiteral("Larvox linecard not found at address %1").arg(address));
            } else if (position == 2) {
                disconnectInternal(boosterModule());
                extAddMessage(QStringLiteral("Marvo Booster not found at address %1").arg(address));
            }
            continue;
        }
        DeviceData* item = findDeviceData(this, tree, address);
        // A fitted module with no item in the device tree is skipped, so that module stays unheld
        // and startup fails below.
        if (!item)
            continue;
        // The item is moved and taken over before its type is checked, so a module of any other
        // type is still taken over but never connected.
        SubModuleMover::move(this, tree, m_item, {address});
        SubModuleMover::takeOver(item);
        KVDevice* device = item->deviceKVDevice();
        const quint16 type = device ? device->deviceType() : 0;
        // The module type decides the role, not the position: 0x35 becomes the line card and 0x6A
        // the booster.
        if (type == 0x35)
            connectInternal(lineCardModule(), item);
        else if (type == 0x6A)
            connectInternal(boosterModule(), item);
    }
    // Startup succeeds only when both the line card and the booster are held; the third position
    // does not matter.
    return m_lineCard && m_booster;
}

void LarvoxAMPModuleExt::connectInternal(const Internal& module, DeviceData* item)
{
    qDebug() << "connectInternal" << module.debugName;
    KVDevice* device = item ? item->deviceKVDevice() : nullptr;
    // If a different device is held, it is dropped first. If the same device is already held, the
    // method returns without creating a second register.
    if (*module.device && module.device->data() != device)
        disconnectInternal(module);
    if (module.device->data() == device)
        return;
    *module.device = device;
    // Clears the cached reading, so the column reads 0 until the new module reports.
    if (module.reg == RegLineCardInput)
        m_inputPower = 0;
    else
        m_pumpCurrent = 0;
    // The module's register is polled at high priority and answers to the module's own read slot.
    m_regs[module.reg] = createRegister(this, device, module.registerId, PriorityHigh, module.slot);
    // The type name, id, serial and firmware go to the view's details row for this module.
    const QString details[4] = {KVHandler::GetModuleTypeStr(device->deviceType(), 0),
                                QString::number(device->deviceId()), device->deviceModuleSerialNumber(),
                                device->deviceFirmwareVersionStr()};
    if (module.reg == RegLineCardInput)
        emit setLarvoxLCDetails(details[0], details[1], details[2], details[3]);
    else
        emit setLarvoxBoosterDetails(details[0], details[1], details[2], details[3]);
}

void LarvoxAMPModuleExt::disconnectInternal(const Internal& module)
{
    qDebug() << "disconnectInternal" << module.debugName;
    // If nothing is held, there is nothing to drop.
    if (!*module.device)
        return;
    // Cuts every connection from the register to this object so that late replies no longer reach
    // the slots. The register itself is only forgotten here.
    if (m_regs[module.reg])
        QObject::disconnect(m_regs[module.reg], nullptr, this, nullptr);
    m_regs[module.reg] = nullptr;
    *module.device = nullptr;
}

// ---- View -------------------------------------------------------------------------------------

void LarvoxAMPModuleExt::createView()
{
    // Skipped while extMainControl is set, so the main loop's repeated calls do nothing.
    if (extMainControl)
        return;
    GUIWidget* container = newViewContainer();
    // Without a container no view is built and nothing is wired.
    if (!container)
        return;
    auto* view = new LarvoxAMPView(container);
    container->layout()->addWidget(view);
    view->setRemoteControlWidget(extRemoteControl());
    view->setAddress(busAddress());
    // Seeds the view with the cached serial number, firmware and user text.
    view->setLarvoxAMPDetails(moduleName(), QString::number(busAddress()), m_moduleSerial, m_firmware);
    view->setFirmwareRevision(m_firmware);
    view->setUserAreaText(m_userText);

    // The tree lamps are bound before the replay below, which is what sets their colours.
    m_treeLamps.bind(this, view, view->interlockIndicator(), view->statusIndicator());
    // Connects each kViewSignals signal to the view slot of the same signature, and each
    // kViewActions view signal back to this object's slot.
    wireView(this, view, kViewSignals, kViewActions);

    // The synchronizer is attached to this view, which shares the view options across amplifier
    // views.
    m_synchronizer = attachSynchronizer<LarvoxAMPModuleExtSynchronizer>(this, view);

    // Replays the last error code and status bits so the new view's lamps and status text start
    // from the current state.
    onDeviceErrorCodeChanged(m_device, m_errorCode);
    onDeviceStatusBitsChanged(m_device, m_statusBits);
}

// ---- Columns ----------------------------------------------------------------------------------

QVariant LarvoxAMPModuleExt::extColumnData(int column, int role)
{
    // For every column, the indicator role is answered by the tree lamps.
    if (role == DHIndicator::IndicatorRole)
        return m_treeLamps.cell(column);
    // Right-aligns the wavelength cells and the number cells from 106 to 112; the temperature cell
    // keeps its default alignment.
    const bool numberCell = column == ColumnWavelengthRange || column == ColumnWavelength
                            || (column >= ColumnInputMw && column <= ColumnPumpCurrent);
    if (role == Qt::TextAlignmentRole)
        return numberCell ? QVariant(int(Qt::AlignRight)) : QVariant();
    // The tooltip carries the full user text, while the cell shows at most 20 characters.
    if (role == Qt::ToolTipRole)
        return column == ColumnUserText ? QVariant(m_userText) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case ColumnWavelengthRange:
        return rangeText(m_wavelengthMin, m_wavelengthMax);
    case ColumnWavelength:
        return cellText(m_wavelength, 0, "nm");
    case ColumnInputMw:
        // The value is stored in tenths of mW: 1234 shows as 123.40 mW.
        return cellText(m_inputPower / 10.0, 2, "mW");
    case ColumnSetW:
        // Hundredths of W are turned into mW: 150 shows as 1500.00 mW.
        return cellText(m_setW / 100.0 * 1000.0, 2, "mW");
    case ColumnOutputW:
        return cellText(m_outputW / 100.0 * 1000.0, 2, "mW");
    case ColumnSetDbm:
        // The value is signed hundredths: -250 shows as -2.50 dBm.
        return cellText(m_setDbm / 100.0, 2, "dBm");
    case ColumnOutputDbm:
        return cellText(m_outputDbm / 100.0, 2, "dBm");
    case ColumnSetCurrent:
        return cellText(m_setCurrent, 0, "mA");
    case ColumnPumpCurrent:
        return cellText(m_pumpCurrent, 0, "mA");
    case ColumnTemperature:
        // Shows only the first sensor, in tenths with one decimal: 253 shows as 25.3.
        return cellText(m_temperatures[0] / 10.0, 1, "\xC2\xB0" "C");
    case ColumnUserText:
        return m_userText.left(20);
    default:
        return QVariant();
    }
}

// ---- Register readings ------------------------------------------------------------------------

void LarvoxAMPModuleExt::onRegSystemSerialRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                               QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // The whole reply is read as ASCII (length -1). The number goes only to the view's serial row,
    // not to m_moduleSerial.
    emit setSerialNumber(KVHandler::GetAsciiString(readData, 0, -1));
}

void LarvoxAMPModuleExt::temperatureRead(int index, RegGetStatusTypes status, const QByteArray& readData)
{
    if (!usable(status, readData))
        return;
    // Readings are signed tenths: -52 sends -5.2 to the view.
    m_temperatures[index] = s16(readData);
    const double value = m_temperatures[index] / 10.0;
    // Only sensor 1 has a tree column. Index 3, and any higher index, lands on sensor 4.
    switch (index) {
    case 0:
        emit setSystemTemperature1(value);
        columnChanged(ColumnTemperature);
        break;
    case 1:
        emit setSystemTemperature2(value);
        break;
    case 2:
        emit setSystemTemperature3(value);
        break;
    default:
        emit setSystemTemperature4(value);
        break;
    }
}

void LarvoxAMPModuleExt::onRegSystemTemperature1Read(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                     QByteArray readData, quint32, bool)
{
    temperatureRead(0, status, readData);
}

void LarvoxAMPModuleExt::onRegSystemTemperature2Read(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                     QByteArray readData, quint32, bool)
{
    temperatureRead(1, status, readData);
}

void LarvoxAMPModuleExt::onRegSystemTemperature3Read(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                     QByteArray readData, quint32, bool)
{
    temperatureRead(2, status, readData);
}

void LarvoxAMPModuleExt::onRegSystemTemperature4Read(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                     QByteArray readData, quint32, bool)
{
    temperatureRead(3, status, readData);
}

void LarvoxAMPModuleExt::onRegPowerActual_WRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Unsigned hundredths of W: 250 sends 2.50 W to the view, and the column shows it as 2500.00
    // mW.
    m_outputW = quint16(KVHandler::GetInt16(readData, 0));
    emit setOutputPowerW(m_outputW / 100.0);
    columnChanged(ColumnOutputW);
}

void LarvoxAMPModuleExt::onRegPowerActual_dBmRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                  QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Signed hundredths, so output below 0 dBm keeps its sign: -1234 sends -12.34 dBm.
    m_outputDbm = s16(readData);
    emit setOutputPowerdBm(m_outputDbm / 100.0);
    columnChanged(ColumnOutputDbm);
}

void LarvoxAMPModuleExt::onRegPowerSetpoint_WRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                  QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Uses the same scale as the output reading; the view's W control follows the device's set
    // point.
    m_setW = quint16(KVHandler::GetInt16(readData, 0));
    emit setPowerControlW(m_setW / 100.0);
    columnChanged(ColumnSetW);
}

void LarvoxAMPModuleExt::onRegPowerSetpoint_dBmRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                    QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    m_setDbm = s16(readData);
    emit setPowerControldBm(m_setDbm / 100.0);
    columnChanged(ColumnSetDbm);
}

void LarvoxAMPModuleExt::onRegCurrentSetpoint_mARead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                     QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Signed whole mA, passed on without scaling.
    m_setCurrent = s16(readData);
    emit setCurrentControlmA(m_setCurrent);
    columnChanged(ColumnSetCurrent);
}

void LarvoxAMPModuleExt::onRegActualWavelengthRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                   QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Stores the wavelength for its column. The view's text is rebuilt from the startup limits,
    // not from this reading.
    m_wavelength = quint16(KVHandler::GetInt16(readData, 0));
    emit setWavelengthRange(rangeText(m_wavelengthMin, m_wavelengthMax));
    columnChanged(ColumnWavelength);
}

void LarvoxAMPModuleExt::onRegLarvoxLCPowerActual_mWRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                         QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Line card input in tenths of mW: 57 sends 5.7 mW.
    m_inputPower = quint16(KVHandler::GetInt16(readData, 0));
    emit setInputPowermW(m_inputPower / 10.0);
    columnChanged(ColumnInputMw);
}

void LarvoxAMPModuleExt::onRegLarvoxBoosterCurrentActual_mARead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                                                QByteArray readData, quint32, bool)
{
    if (!usable(status, readData))
        return;
    // Booster pump current in whole mA, read as unsigned.
    m_pumpCurrent = quint16(KVHandler::GetInt16(readData, 0));
    emit setPumpCurrent_mA(m_pumpCurrent);
    columnChanged(ColumnPumpCurrent);
}

// ---- Power/current mode -----------------------------------------------------------------------

// Setup bit 0 chooses power control; configuration bit 0 offers current control, bit 1 power
// control. The mode page needs both.
void LarvoxAMPModuleExt::controlBitsChanged()
{
    // Example: configuration bits 0b01 with setup bit 0 clear disable the mode page, choose mode 1
    // and show only the current slider.
    emit disablePowerCurrentModePage(!(bit(m_configBits, 0) && bit(m_configBits, 1)));
    // Mode 0 is power control and mode 1 is current control. The slider of the chosen mode shows
    // only when the configuration offers that mode, and the other slider is always hidden.
    if (bit(m_setupBits, 0)) {
        emit setPowerCurrentMode(0);
        emit setPowerSliderVisible(bit(m_configBits, 1));
        emit setCurrentSliderVisible(false);
    } else {
        emit setPowerCurrentMode(1);
        emit setPowerSliderVisible(false);
        emit setCurrentSliderVisible(bit(m_configBits, 0));
    }
}

// ---- Device slots -----------------------------------------------------------------------------

void LarvoxAMPModuleExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    // The base handles the bits first, then the lamp codes are derived.
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    // Lamp codes pass through ledColor. The module lamp is fixed at 1; each other lamp follows one
    // bit, and the status lamp follows the mask.
    m_lamps[LampModule] = 1;
    m_lamps[LampEmission] = bit(statusBits, 0) ? 2 : 0;
    // Example: bits 0x0203 set emission and interlock to 2 and the input-power lamp to 0, while
    // the status lamp stays at 1.
    m_lamps[LampInterlock] = bit(statusBits, 1) ? 2 : 1;
    m_lamps[LampInputPower] = bit(statusBits, 9) ? 0 : 1;
    m_lamps[LampInputWavelength] = bit(statusBits, 10) ? 0 : 1;
    m_lamps[LampStatus] = (statusBits & kStatusMask) ? 3 : 1;
    // The tree lamps are null until createView binds them. The view LEDs are always set without
    // blinking.
    if (m_treeLamps.power)
        m_treeLamps.power->setColor(ledColor(m_lamps[LampModule]));
    if (m_treeLamps.emission)
        m_treeLamps.emission->setColor(ledColor(m_lamps[LampEmission]));
    emit setInterlockLed(ledColor(m_lamps[LampInterlock]), false);
    emit setInputPowerLed(ledColor(m_lamps[LampInputPower]), false);
    emit setInputWavelengthLed(ledColor(m_lamps[LampInputWavelength]), false);
    emit setStatusLed(ledColor(m_lamps[LampStatus]), false);
}

// The serial number goes to the details row only; the one kept stays as it was.
void LarvoxAMPModuleExt::onDeviceModuleSerialChanged(KVDevice*, QString serialStr)
{
    emit setLarvoxAMPDetails(moduleName(), QString::number(busAddress()), serialStr, m_firmware);
}

// ---- Writes -----------------------------------------------------------------------------------

// A value outside the register's 16 bits is not written.
void LarvoxAMPModuleExt::write(Reg reg, double value, bool isSigned)
{
    QByteArray bytes;
    if (setPointBytes(value, isSigned, &bytes))
        queueWrite(m_regs[reg], bytes);
}

void LarvoxAMPModuleExt::outputPowerUnitChanged(int)
{
}

void LarvoxAMPModuleExt::powerUnitChanged(int)
{
}

void LarvoxAMPModuleExt::powerdBmChanged(double value)
{
    // Written as signed hundredths: -2.5 dBm writes -250.
    write(RegSetDbm, value * 100, true);
}

void LarvoxAMPModuleExt::powerWChanged(double value)
{
    // Written as unsigned hundredths: 1.5 W writes 150.
    write(RegSetW, value * 100, false);
}

void LarvoxAMPModuleExt::currentmAChanged(double value)
{
    // Written as signed whole mA, without scaling.
    write(RegSetCurrent, value, true);
}

void LarvoxAMPModuleExt::userAreaChanged(QString text)
{
    queueWrite(m_regs[RegUserArea], userTextBytes(text));
}

void LarvoxAMPModuleExt::powerCurrentModeChanged(int index)
{
    // Keeps the other cached setup bits: starting from 0x0006, index 0 writes 0x0007 and any other
    // index writes 0x0006.
    m_setupBits = index == 0 ? quint16(m_setupBits | 0x0001) : quint16(m_setupBits & ~0x0001);
    queueWrite(m_regs[RegSetup], u16Bytes(m_setupBits));
}

// The panel's request decides: on writes 1, off writes 0.
void LarvoxAMPModuleExt::emissionChanged(bool on)
{
    // The cache is updated before the write is queued, without waiting for the device to confirm.
    m_emission = on ? 1 : 0;
    queueWrite(m_regs[RegEmission], u8Bytes(m_emission));
}
