/*
 * Drives the gateway accessory. The constructor creates a register helper for each value it shows.
 * The main loop builds the view the first time the device is in normal mode and not yet ready.
 * connectView then wires the helpers and the extension's signals to that view. The pump-input and
 * SHG-power helpers also feed two device-tree columns, through ColumnDataChangeSignal adaptors and
 * extColumnData. One setting, whether system info is shown, is read at construction and written at
 * destruction. readTopology and inputPowerSourceDevice locate input power sources from the
 * topology list held by the parent main device.
 */
#include "sandrelgwext.h"

#include "accessorystatuslamps.h"
#include "devicedata.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "kvregisterhelper.h"
#include "sandrelgwview.h"
#include "talvexextkit.h"
#include "talvexstatustexts.h"

#include <QDebug>
#include <QLayout>
#include <QTime>

using namespace TalvexExtKit;

namespace {

// Key for the system-info visibility setting, made unique per extension through settingsKey.
const char kViewSystemInfoKey[] = "viewSystemInfo";
// Column ids, shared by the change adaptors and extColumnData; they must stay in step.
constexpr int kPumpInputColumn = 106;
constexpr int kSHGPowerColumn = 108;
// The type a parent's device must have for readTopology to read its topology.
constexpr quint16 kMainDeviceType = 0x34;
// The device type inputPowerSourceDevice accepts.
constexpr quint16 kInputPowerSourceType = 0x3A;

// Extension signals wired to the view's slots of the same names.
const char* const kViewSignals[] = {
    "setInterlockIndicator(Indicator::Color,bool)",
    "setStatusIndicator(Indicator::Color,bool)",
    "setStatusText(QString)",
    "setSystemInfoView(bool)",
};

} // namespace

// ---- Column adaptor ---------------------------------------------------------------------------

ColumnDataChangeSignal::ColumnDataChangeSignal(SandrelGWExt* ext, int columnId, KVRegisterHelper* helper)
    : m_ext(ext)
    , m_columnId(columnId)
{
    // Turns a register change into the extension's column signal. The adaptor has no parent and
    // deletes itself once either the helper or the extension is destroyed.
    connect(helper, &KVRegisterHelper::signalOnChange, this, &ColumnDataChangeSignal::slotOnChange);
    connect(helper, &QObject::destroyed, this, &QObject::deleteLater);
    connect(ext, &QObject::destroyed, this, &QObject::deleteLater);
}

void ColumnDataChangeSignal::slotOnChange()
{
    // Emits on the extension's behalf with its data item and the column id given at construction.
    if (m_ext)
        emit m_ext->sigExtColumnDataChanged(m_ext->extDataItem, m_columnId);
}

// ---- Construction -----------------------------------------------------------------------------

SandrelGWExt::SandrelGWExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                           KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item,
                           QObject* parent)
    : DeviceExtensionBase(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
{
    showViewForItemsBelow();
    setItemIcons(QStringLiteral(":/SandrelGW/images/SandrelGW_16.png"),
                 QStringLiteral(":/SandrelGW/images/SandrelGW_32.png"));
    // Settings are read before the device is attached. When no device attaches, the early return
    // leaves every helper pointer null, and later uses check them.
    readSettings();
    attachDevice();
    if (!m_device)
        return;
    // Any helper can be null when registerCreate fails, so every helper is tested before use.
    m_kestrunVersion = createHelper<KVUInt16RegisterHelper>(0xE0, PriorityLow);
    if (m_kestrunVersion)
        connect(m_kestrunVersion, &KVUInt16RegisterHelper::signalOnNewValue, this,
                &SandrelGWExt::slotSetKestrunFirmwareVersion);
    m_tec1Actual = createHelper<KVFloatRegisterHelper>(0xBA, PriorityHigh);
    m_tec1Setpoint = createHelper<KVFloatRegisterHelper>(0xB9, PriorityLow);
    m_pumpInput = createHelper<KVFloatRegisterHelper>(0x91, PriorityHigh);
    // Created only when its helper exists; its lifetime follows the connections made in its
    // constructor.
    if (m_pumpInput)
        new ColumnDataChangeSignal(this, kPumpInputColumn, m_pumpInput);
    m_shgPower = createHelper<KVFloatRegisterHelper>(0x9D, PriorityHigh);
    if (m_shgPower)
        new ColumnDataChangeSignal(this, kSHGPowerColumn, m_shgPower);
    m_operationTime = createHelper<KVFloatRegisterHelper>(0xE8, PriorityLow);
    m_pumpWattHours = createHelper<KVFloatRegisterHelper>(0xEA, PriorityLow);
    m_shgWattHours = createHelper<KVFloatRegisterHelper>(0xED, PriorityLow);
    m_boardTemperature = createHelper<KVUInt16RegisterHelper>(0x19, PriorityLow);
    // The helper's scale is set to 0.1; connectView feeds its signalOnNewFloatValue to the view's
    // board temperature.
    if (m_boardTemperature)
        m_boardTemperature->scale = 0.1;
}

SandrelGWExt::~SandrelGWExt()
{
    // Persists the system-info choice made in the view.
    writeSettings();
}

template <typename Helper>
Helper* SandrelGWExt::createHelper(quint8 id, PriorityTypes priority)
{
    // Returns nullptr and records nothing when the register cannot be created.
    KVRegister* reg = KVHandler::registerCreate(m_device, id, priority, RegDataRaw);
    if (!reg)
        return nullptr;
    auto* helper = new Helper(reg, true);
    // Every helper is listed for requestReads; the QPointer entries turn null if a helper is
    // deleted.
    m_helpers.append(helper);
    return helper;
}

void SandrelGWExt::requestReads()
{
    for (const QPointer<KVRegisterHelper>& helper : qAsConst(m_helpers)) {
        // Null helpers and helpers without a register are skipped.
        if (helper && helper->getRegister())
            helper->getRegister()->setReadRequest();
    }
}

// Explicit instantiations for the 8-bit and float helpers. The 16-bit form is instantiated by its
// uses in this file.
template KVUInt8RegisterHelper* SandrelGWExt::createHelper<KVUInt8RegisterHelper>(quint8, PriorityTypes);
template KVFloatRegisterHelper* SandrelGWExt::createHelper<KVFloatRegisterHelper>(quint8, PriorityTypes);

DHExtensionId SandrelGWExt::buildExtensionId()
{
    // Only type, title, library file and version are set; every other field keeps DHExtensionId's
    // default.
    DHExtensionId id;
    id.type = AccessoryPrimary;
    id.title = QStringLiteral("Sandrel Gateway Extension");
    id.libraryFile = QStringLiteral("SandrelGWPlugin.dll");
    id.version = QStringLiteral("1.0.0.1700");
    return id;
}

// ---- Settings ---------------------------------------------------------------------------------

void SandrelGWExt::readSettings()
{
    DHSettings settings;
    // Defaults to showing system info when no value is stored.
    m_viewSystemInfo = settings.value(settingsKey(QLatin1String(kViewSystemInfoKey)), true).toBool();
}

void SandrelGWExt::writeSettings()
{
    DHSettings settings;
    settings.setValue(settingsKey(QLatin1String(kViewSystemInfoKey)), m_viewSystemInfo);
}

void SandrelGWExt::systemInfoViewChanged(bool view)
{
    // Only stores the choice; writeSettings saves it at destruction.
    m_viewSystemInfo = view;
}

// ---- Main loop --------------------------------------------------------------------------------

void SandrelGWExt::extMainLoop()
{
    if (m_mode == DevModeNormal && !extReady) {
        createView();
        becomeReady();
    }
    // On every pass, each input power proxy reports that control is unavailable.
    for (int i = 0; i < inputPowerSourceCount(); ++i)
        emit m_inputPower[i].signalInputPowerControlAvailable(false);
    // View enablement follows readiness on every pass, not just when it changes.
    setViewEnabled(extReady);
}

// ---- Lamps and texts --------------------------------------------------------------------------

void SandrelGWExt::onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    DeviceExtensionBase::onDeviceStatusBitsChanged(device, statusBits);
    // Bits 12 and 13: busy.
    m_statusText = AccessoryStatusLamps::emitStatusBits(this, statusBits, 0x3000);
    // Logs only while bit 15 of the status bits is clear.
    if (!(statusBits & 0x8000))
        qDebug() << "SandrelGWExt status:" << m_statusText;
}

void SandrelGWExt::onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    DeviceExtensionBase::onDeviceErrorCodeChanged(device, errorCode);
    const TalvexStatusTexts::Update update = TalvexStatusTexts::accessoryErrorCode(errorCode, m_statusText);
    // The text goes out only when it changed; the lamp is sent on every call, without blinking.
    if (update.statusTextChanged)
        emit setStatusText(update.statusText);
    emit setStatusIndicator(update.lamp, false);
}

// ---- Firmware text ----------------------------------------------------------------------------

void SandrelGWExt::onDeviceFwVerChanged(KVDevice*, quint16, QString firmwareStr)
{
    // Cached so emitFirmwareVersion can join it with the Kestrun version.
    m_firmware = TalvexStatusTexts::shortFirmwareVersion(firmwareStr);
    emitFirmwareVersion();
}

void SandrelGWExt::slotSetKestrunFirmwareVersion(int firmwareVersion)
{
    // The high and low bytes become major and minor; for example, 0x0203 gives "2.3".
    m_kestrunFirmware = QStringLiteral("%1.%2").arg((firmwareVersion >> 8) & 0xFF).arg(firmwareVersion & 0xFF);
    emitFirmwareVersion();
}

void SandrelGWExt::emitFirmwareVersion()
{
    // For example, "1.2" with "2.3" gives "1.2/2.3"; with no Kestrun version it is just "1.2".
    emit setFirmwareVersion(m_kestrunFirmware.isEmpty() ? m_firmware
                                                        : m_firmware + QLatin1Char('/') + m_kestrunFirmware);
}

// ---- Device-tree columns ----------------------------------------------------------------------

QVariant SandrelGWExt::extColumnData(int columnId, int role)
{
    KVFloatRegisterHelper* helper = columnId == kPumpInputColumn ? m_pumpInput.data()
                                    : columnId == kSHGPowerColumn ? m_shgPower.data()
                                                                  : nullptr;
    // Any other column yields an empty QVariant for every role.
    if (columnId != kPumpInputColumn && columnId != kSHGPowerColumn)
        return QVariant();
    // Alignment is reported even while no value is available.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight);
    // A missing helper or a pending value shows an empty cell.
    if (role != Qt::DisplayRole || !helper || helper->valuePending)
        return QVariant();
    // The value times 1000 with four decimals; for example, 0.0125 shows "12.5000 mW".
    return QString::number(helper->value * 1000.0, 'f', 4).replace(QLatin1Char(','), QLatin1Char('.'))
           + QStringLiteral(" mW");
}

// ---- View -------------------------------------------------------------------------------------

SandrelGWView* SandrelGWExt::view() const
{
    return m_view;
}

void SandrelGWExt::createView()
{
    GUIWidget* container = newViewContainer();
    // Without a container no view is built, and m_view keeps its earlier value.
    if (!container)
        return;
    SandrelGWView* view = newView(container);
    m_view = view;
    view->createPages();
    if (QWidget* panel = hostPanel())
        view->setRemoteControlWidget(panel);
    container->layout()->addWidget(view);
    view->setAddress(busAddress());
    // These first values are emitted straight on the view because connectView has not yet
    // connected the extension's signals.
    emit view->signalSetSerialNumber(m_moduleSerial);
    emit view->signalSetFirmwareVersion(m_firmware);
    emit view->signalSetModuleType(moduleTypeText());
    view->setSystemInfoView(m_viewSystemInfo);
    connectView(view);
    // A register reports a value only when it changes: values read before the view existed
    // would not reach it until then.
    requestReads();
    // Replays the last status bits and error code. This runs after connectView, so the lamps and
    // text reach the new view.
    onDeviceStatusBitsChanged(m_device, m_statusBits);
    onDeviceErrorCodeChanged(m_device, m_errorCode);
    nameModule(userAreaText());
}

void SandrelGWExt::connectView(SandrelGWView* view)
{
    connect(this, &SandrelGWExt::setSerialNumber, view, &SandrelGWView::signalSetSerialNumber);
    connect(this, &SandrelGWExt::setFirmwareVersion, view, &SandrelGWView::signalSetFirmwareVersion);
    // String-based connections for the signatures in kViewSignals, each signal to the view's slot
    // of the same signature.
    for (const char* signature : kViewSignals)
        connect(this, signalText(signature).constData(), view, slotText(signature).constData());
    // Only the first input power proxy is wired to the view.
    SkelvinDevice* proxy = &m_inputPower[0];
    connect(proxy, &SkelvinDevice::signalInputPowerControlAvailable, view,
            &SandrelGWView::signalInputPower0ControlAvailable);
    connect(proxy, &SkelvinDevice::signalSetInputPowerSetpoint, view, &SandrelGWView::signalInputPower0Setpoint);
    connect(view, &SandrelGWView::signalInputPower0SetpointChanged, proxy, &SkelvinDevice::slotSetInputPowerSetpoint);
    connect(proxy, &SkelvinDevice::signalSetInputPowerParameterSet, view,
            &SandrelGWView::signalInputPower0ParameterSet);
    if (m_kestrunVersion)
        connect(m_kestrunVersion, &KVUInt16RegisterHelper::signalOnNewValue, view,
                [view](int value) { emit view->signalSetKestrunFirmwareVersion(ushort(value)); });
    const struct
    {
        KVFloatRegisterHelper* helper;
        void (SandrelGWView::*input)(double);
    } floats[] = {
        {m_tec1Actual, &SandrelGWView::signalSetActualTec1Value},
        {m_tec1Setpoint, &SandrelGWView::signalSetTec1Setpoint},
        {m_pumpInput, &SandrelGWView::signalSetActualPumpInput},
        {m_shgPower, &SandrelGWView::signalSetActualSHGPower},
        {m_operationTime, &SandrelGWView::signalSetOperationTime},
        {m_pumpWattHours, &SandrelGWView::signalSetPumpWattHours},
        {m_shgWattHours, &SandrelGWView::signalSetSHGWattHours},
    };
    // Table-driven: a null helper leaves its view input unconnected.
    for (const auto& f : floats) {
        if (f.helper)
            connect(f.helper, &KVFloatRegisterHelper::signalOnNewValue, view, f.input);
    }
    if (m_boardTemperature)
        connect(m_boardTemperature, &KVUInt16RegisterHelper::signalOnNewFloatValue, view,
                &SandrelGWView::signalSetBoardTemperature);
    connect(view, &SandrelGWView::systemInfoViewChanged, this, &SandrelGWExt::systemInfoViewChanged);
    // Set-point edits in the view are written back through the TEC1 set-point helper.
    if (m_tec1Setpoint)
        connect(view, &SandrelGWView::signalTec1SetpointChanged, m_tec1Setpoint.data(),
                &KVFloatRegisterHelper::slotWriteValue);
}

// ---- Topology ---------------------------------------------------------------------------------

bool SandrelGWExt::readTopology(TopologyList& list)
{
    // Goes from this item to its parent in the SelectorChain, then to that parent's primary
    // extension and its data item, which must be a DeviceData of the main type. Every failed step
    // returns false and leaves the list untouched.
    if (!extDataItem)
        return false;
    DHDataItem* parentItem = extDataItem->dhParent(SelectorChain);
    DHExtension* parentExt = parentItem ? parentItem->extensionGetPri() : nullptr;
    if (!parentExt)
        return false;
    auto* main = qobject_cast<DeviceData*>(parentExt->extDataItem);
    if (!main || main->deviceType() != kMainDeviceType)
        return false;
    QByteArray reply;
    // A direct register read from the main device; only a successful read is decoded into the
    // list.
    if (extKVHandler->registerRead(extKVController, main->deviceId(), 0x7C, &reply) != RegGetSuccessful)
        return false;
    list.decode(reply);
    return true;
}

KVDevice* SandrelGWExt::inputPowerSourceDevice(const TopologyList& list, int n)
{
    // Looks for the n-th child entry for this extension's bus address.
    const int index = list.indexOfChild(busAddress(), false, n);
    // Returns null when there is no entry, the address is 0 or the entry's flag is clear.
    if (index < 0 || list.at(index).address == 0 || !list.at(index).flag)
        return nullptr;
    KVDevice* device = extKVHandler->deviceGet(extKVController, list.at(index).address);
    // The device must exist and be of the input power source type; anything else gives null.
    return device && device->deviceType() == kInputPowerSourceType ? device : nullptr;
}
