/*
 * Gathers registers from the child devices of a group item and drives them as one. extMainLoop
 * builds everything on its first pass: it collects the pipe names of the child controllers,
 * creates one register per profile row for each matching device, and builds the views. Each
 * register has an Entry holding its role, its last state and its own limit range. Reads update the
 * entry and then re-emit one combined state for the role: an "any device on" flag, a folded range
 * or a lamp update. Commands write the same bytes to every register of a role. Three child-view
 * settings are loaded in the constructor and saved in the destructor.
 */
#include "groupextensionbase.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "deviceselectormodel.h"
#include "devicestreeview.h"
#include "dhsettings.h"
#include "guiwidget.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "maincontrolpanel.h"
#include "maindata.h"
#include "modulationremotecontrol.h"
#include "viewcontainer.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QPixmap>

#include <algorithm>

namespace {

// Columns of the device list: the port's interface; the module's name, the module extension's
// columns and the device's identity.
const QList<int> kPortColumns = {3};
const QList<int> kDeviceColumns = {51, 100, 101, 102, 103, 105, 107, 108, 109, 110, 115, 116, 32, 26, 19, 117, 118};

// Sizes every column of a tree view to its header and its contents the first time the view is
// shown, then leaves the widths to the user.
class FitColumnsWhenShown : public QObject
{
public:
    // Parented to the view, so it is deleted with the view if it is never shown.
    explicit FitColumnsWhenShown(QTreeView* view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A Show that arrives before the view has a model leaves the filter in place until a later
        // Show.
        if (watched == m_view && event->type() == QEvent::Show && m_view->model()) {
            m_view->removeEventFilter(this);
            for (int column = 0; column < m_view->header()->count(); ++column)
                m_view->resizeColumnToContents(column);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView* m_view;
};

const char kChildViewStyle[] =
    "QHeaderView::section { background-color: #F6F6F6; padding: 4px 16px 4px 4px; border: right; }"
    "QHeaderView::section::horizontal { border-style: solid; border-width: 1px; border-color: #C7C7C7; }"
    "QHeaderView::down-arrow { image: url(:/Widgets/Images/triangleDn_16.png); width: 16px; padding: 0px 4px "
    "0px 16px; subcontrol-origin: padding; subcontrol-position: right; }"
    "QHeaderView::up-arrow { image: url(:/Widgets/Images/triangleUp_16.png); width: 16 px; padding: 0px 4px 0px "
    "16px; subcontrol-origin: padding; subcontrol-position: right; }";

// Limit rows carry a min/max range that is folded across devices, not a state value.
bool isLimit(GroupExtensionBase::Role role)
{
    return role == GroupExtensionBase::WavelengthOffsetLimit || role == GroupExtensionBase::PowerDbmLimit
           || role == GroupExtensionBase::PowerMwLimit;
}

// Set-point registers are only written, so connectChildSystems attaches no reader to them.
bool isWriteTarget(GroupExtensionBase::Role role)
{
    return role == GroupExtensionBase::WavelengthOffset || role == GroupExtensionBase::PowerDbm
           || role == GroupExtensionBase::PowerMw;
}

} // namespace

// m_handlerData stays null when there is no main item, which turns connectChildSystems and the
// child-view model into no-ops.
GroupExtensionBase::GroupExtensionBase(const Profile& profile, MarvoMainWindow* mainWindow,
                                       MainControlPanel* controlPanel, KVHandler* handler, KVController* controller,
                                       DeviceHandler* deviceHandler, DHDataItem* mainItem, QObject* parent)
    : DHExtension(mainWindow, controlPanel, handler, controller, deviceHandler, mainItem, parent)
    , m_profile(profile)
    , m_handlerData(mainItem ? mainItem->handler : nullptr)
{
    if (mainItem) {
        mainItem->setIconH16(QPixmap(m_profile.icon16));
        mainItem->setIconH32(QPixmap(m_profile.icon32));
        if (auto* main = qobject_cast<MainData*>(mainItem))
            main->setItemText(m_profile.itemText);
    }
    readSettings();
    // Starting ranges per limit role, used until the first fold replaces them.
    m_rangeMin = {{WavelengthOffsetLimit, -5000}, {PowerDbmLimit, -32767}, {PowerMwLimit, 0}};
    m_rangeMax = {{WavelengthOffsetLimit, 5000}, {PowerDbmLimit, 32767}, {PowerMwLimit, 65535}};
}

GroupExtensionBase::~GroupExtensionBase()
{
    writeSettings();
}

// ---- Settings ---------------------------------------------------------------------------------

QString GroupExtensionBase::settingsKey(const char* key) const
{
    // Each key is put in the extension's own settings group, e.g. "<group>/powerUnitIndex".
    return extSettingsGroup(m_profile.descriptor().extensionId(1)) + QLatin1Char('/') + QLatin1String(key);
}

void GroupExtensionBase::readSettings()
{
    DHSettings settings;
    // Missing keys give unit index 0, empty view state and auto-resize off.
    m_powerUnitIndex = settings.value(settingsKey("powerUnitIndex"), 0).toInt();
    m_childViewSettings = settings.value(settingsKey("childViewSettings"), QByteArray()).toByteArray();
    m_childViewAutoResize = settings.value(settingsKey("childViewAutoResize"), false).toBool();
}

void GroupExtensionBase::writeSettings()
{
    DHSettings settings;
    settings.setValue(settingsKey("powerUnitIndex"), m_powerUnitIndex);
    settings.setValue(settingsKey("childViewSettings"), m_childViewSettings);
    settings.setValue(settingsKey("childViewAutoResize"), m_childViewAutoResize);
}

void GroupExtensionBase::setChildViewSettings(QByteArray state)
{
    m_childViewSettings = state;
    // Through the connection made in createChildView, this re-applies the state to the list that
    // reported it.
    emit sigChildViewSettingsChanged(state);
}

void GroupExtensionBase::setChildViewAutoResize(bool enable)
{
    m_childViewAutoResize = enable;
    emit sigChildViewAutoResizeChanged(enable);
}

void GroupExtensionBase::powerUnitChanged(int index)
{
    m_powerUnitIndex = index;
}

// ---- Gathering --------------------------------------------------------------------------------

void GroupExtensionBase::extMainLoop()
{
    // The build runs once. Controllers must be collected before connectChildSystems reads their
    // pipe names, and the views come after the registers exist.
    if (!extReady) {
        refreshChildControllers();
        connectChildSystems();
        createView();
        createChildView();
        extReady = true;
        emit sigExtReadyChanged(true);
    }
    if (extMainControl)
        extMainControl->setEnabled(extReady);
}

void GroupExtensionBase::refreshChildControllers()
{
    if (!extDataItem)
        return;
    // Pipe names are only ever added, never removed, and duplicates are skipped.
    const QList<DHDataItem*> children = extDataItem->dhChildren(SelectorChain);
    for (DHDataItem* child : children) {
        auto* port = qobject_cast<ControllerData*>(child);
        if (port && !m_childControllers.contains(port->controllerPipeName()))
            m_childControllers.append(port->controllerPipeName());
    }
}

void GroupExtensionBase::connectChildSystems()
{
    if (!m_handlerData)
        return;
    // Entries whose guard no longer holds its register are purged before new ones are added.
    dropDeadRegisters();
    for (const QString& pipeName : qAsConst(m_childControllers)) {
        const QList<DeviceData*> devices = m_handlerData->dataGetAllDeviceData(pipeName);
        for (DeviceData* item : devices) {
            // Only device types listed in the profile are connected, and devices without a
            // KVDevice are skipped.
            if (!m_profile.moduleTypes.contains(item->deviceType()))
                continue;
            KVDevice* device = item->deviceKVDevice();
            if (!device)
                continue;
            for (const Row& row : m_profile.rows) {
                KVRegister* reg = KVHandler::registerCreate(device, row.id, row.priority, RegDataTypes(0));
                if (!reg)
                    continue;
                // A register that already has an entry keeps its state, range and reader. Only its
                // read request is repeated below.
                if (!m_entries.contains(reg)) {
                    const bool limit = isLimit(row.role);
                    // A limit row starts with its role's open range, so it does not narrow the
                    // folded range until it has been read.
                    Entry entry{reg, row.role, 0, limit ? openMinimum(row.role) : 0,
                                limit ? openMaximum(row.role) : 0};
                    // Initial states for lamp roles before any read arrives.
                    if (row.role == StatusLed)
                        entry.value = 1;
                    else if (row.role == Interlock)
                        entry.value = 0x2000;
                    m_entries.insert(reg, entry);
                    if (!isWriteTarget(row.role))
                        reg->connectReader(this, &GroupExtensionBase::onRegisterRead,
                                           row.readRequest ? KVRegister::RequestRead : KVRegister::TellLastRead);
                }
                // Re-requested on every call, not only when the entry is new.
                if (row.readRequest)
                    reg->setReadRequest();
            }
        }
    }
}

void GroupExtensionBase::dropDeadRegisters()
{
    // Erasing returns the next iterator, so the loop advances only when it keeps an entry.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->guard)
            ++it;
        else
            it = m_entries.erase(it);
    }
}

QList<KVRegister*> GroupExtensionBase::registers(Role role)
{
    dropDeadRegisters();
    QList<KVRegister*> out;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->role == role)
            out.append(it.key());
    }
    return out;
}

QList<qint32> GroupExtensionBase::stateValues(Role role)
{
    dropDeadRegisters();
    QList<qint32> out;
    for (const Entry& entry : qAsConst(m_entries)) {
        if (entry.role == role)
            out.append(entry.value);
    }
    return out;
}

bool GroupExtensionBase::anyOn(Role role, int mask)
{
    const QList<qint32> values = stateValues(role);
    // True if any device has a bit of the mask set; an empty role gives false. With mask 0x01, the
    // values {0, 2} give false and {0, 3} give true.
    return std::any_of(values.cbegin(), values.cend(), [mask](qint32 value) { return (value & mask) != 0; });
}

// ---- Reads ------------------------------------------------------------------------------------

qint32 GroupExtensionBase::decodeState(Role role, const QByteArray& data) const
{
    // Only reached with non-empty data, so at(0) is in range. The first byte is read unsigned,
    // giving 0-255.
    Q_UNUSED(role)
    return quint8(data.at(0));
}

void GroupExtensionBase::onRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes, QByteArray readData,
                                        quint32, bool)
{
    dropDeadRegisters();
    auto it = m_entries.find(reg);
    // Reads from registers no longer in m_entries are ignored.
    if (it == m_entries.end())
        return;
    const Role role = it->role;
    const bool read = status == RegGetSuccessful && !readData.isEmpty();

    // A limit register holds the device's maximum at byte 6 and its minimum at byte 8. Fewer than
    // 10 bytes counts as a failed read.
    if (isLimit(role)) {
        const bool isUnsigned = role == PowerMwLimit;
        if (read && readData.size() >= 10) {
            const quint16 low = KVHandler::GetInt16(readData, 8);
            const quint16 high = KVHandler::GetInt16(readData, 6);
            // Signed roles sign-extend: 0xFFFF becomes -1 for PowerDbmLimit but 65535 for
            // PowerMwLimit.
            it->minimum = isUnsigned ? qint32(low) : qint32(qint16(low));
            it->maximum = isUnsigned ? qint32(high) : qint32(qint16(high));
        } else {
            // A failed read reopens this device's range, so the folded range no longer depends on
            // it.
            it->minimum = openMinimum(role);
            it->maximum = openMaximum(role);
        }
        foldLimits(role);
        return;
    }

    // A timeout clears the state. Any other failure keeps the last value.
    if (read)
        it->value = decodeState(role, readData);
    else if (status == RegGetTimeout)
        it->value = 0;

    // Each emitted flag covers every device of the role, not just the one that was read.
    switch (role) {
    case Emission: emit setEmission(anyOn(Emission, 0x01)); break;
    case WavelengthModulation: emit setWavelengthModulation(anyOn(WavelengthModulation, ~0)); break;
    case AmplitudeModulation: emit setAmplitudeModulation(anyOn(AmplitudeModulation, ~0)); break;
    case Interlock:
    case StatusLed: lampsRead(role); break;
    default: break;
    }
}

void GroupExtensionBase::foldLimits(Role limitRole)
{
    // The range is the intersection across devices: ranges 0..1000 and 200..1500 fold to
    // 200..1000.
    qint32 minimum = openMinimum(limitRole);
    qint32 maximum = openMaximum(limitRole);
    for (const Entry& entry : qAsConst(m_entries)) {
        if (entry.role != limitRole)
            continue;
        minimum = std::max(minimum, entry.minimum);
        maximum = std::min(maximum, entry.maximum);
    }
    m_rangeMin[limitRole] = minimum;
    m_rangeMax[limitRole] = maximum;
    rangeRead(limitRole, minimum, maximum);
}

bool GroupExtensionBase::clampSetPoint(Role setRole, qint32 minimum, qint32 maximum)
{
    // If minimum exceeds maximum, the maximum check runs last and wins. Example: 700 clamped to
    // 200..500 gives 500 and returns true.
    const qint32 before = setPoint(setRole);
    qint32 value = before;
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
    m_setPoints[setRole] = value;
    return value != before;
}

// ---- Commands ---------------------------------------------------------------------------------

void GroupExtensionBase::writeToAll(Role role, const QByteArray& bytes)
{
    // The write is skipped silently when no register has the role.
    const QList<KVRegister*> targets = registers(role);
    for (KVRegister* reg : targets)
        reg->setWriteContent(bytes, RegWriteTypes(0), 0);
}

void GroupExtensionBase::writeSwitch(Role role, bool on)
{
    QByteArray bytes;
    KVHandler::SetInt8(bytes, on ? 1 : 0, 0);
    writeToAll(role, bytes);
}

// Returns false without writing when the scaled value does not fit 16 bits. A NaN fails the first
// test because every comparison with it is false.
bool GroupExtensionBase::writeSetPoint(Role setRole, double value, int scale)
{
    const double scaled = value * scale;
    const bool isUnsigned = setRole == PowerMw;
    const double low = isUnsigned ? 0.0 : -32768.0;
    const double high = isUnsigned ? 65535.0 : 32767.0;
    // Checked before rounding so qRound never gets an out-of-range double. For example, PowerMw
    // 6553.6 at scale 10 gives 65536, which is rejected.
    if (!(scaled >= low - 0.5 && scaled < high + 0.5))
        return false;
    const qint32 rounded = qRound(scaled);
    // Catches values within half a step of the bound that round outside it.
    if (rounded < low || rounded > high)
        return false;
    m_setPoints[setRole] = rounded;
    QByteArray bytes;
    // Negative set points are written in two's complement, e.g. -1 becomes 0xFFFF.
    KVHandler::SetInt16(bytes, quint16(rounded), 0);
    writeToAll(setRole, bytes);
    return true;
}

void GroupExtensionBase::slotEmissionButtonClicked()
{
    // Toggles as a group: if any device emits, all are switched off.
    writeSwitch(Emission, !anyOn(Emission, 0x01));
}

void GroupExtensionBase::emissionChanged(bool on)
{
    writeSwitch(Emission, on);
}

void GroupExtensionBase::wavelengthModulationChanged(bool)
{
    // The requested state is ignored. The group toggles from the combined read state, the same way
    // as for emission.
    writeSwitch(WavelengthModulation, !anyOn(WavelengthModulation, ~0));
}

void GroupExtensionBase::amplitudeModulationChanged(bool)
{
    writeSwitch(AmplitudeModulation, !anyOn(AmplitudeModulation, ~0));
}

void GroupExtensionBase::wavelengthOffsetChanged(double value)
{
    // Tenths: 1.5 is written as 15. A value out of range is dropped and nothing is reported.
    writeSetPoint(WavelengthOffset, value, 10);
}

// ---- Widgets ----------------------------------------------------------------------------------

void GroupExtensionBase::createView()
{
    // Built once. Only a MainData item gets a placed view; buildView may return null, which leaves
    // the container empty.
    if (extMainControl)
        return;
    if (qobject_cast<MainData*>(extDataItem)) {
        GUIWidget* control = ViewContainer::createPlaced(this);
        if (QWidget* view = buildView())
            control->layout()->addWidget(view);
    } else if (extControlPanel) {
        // Without a view (not a system item) this hides what the pane shows.
        extControlPanel->showMainControl(nullptr, false);
    }
}

ModulationRemoteControl* GroupExtensionBase::createRemoteControl()
{
    // Created without a parent, so the caller must place or delete it. Combined states flow into
    // the panel and its user actions flow back into the group commands.
    auto* panel = new ModulationRemoteControl();
    connect(this, &GroupExtensionBase::setEmission, panel, &RemoteControl::setEmissionLS);
    connect(this, &GroupExtensionBase::setWavelengthModulation, panel,
            &ModulationRemoteControl::setWavelengthModulation);
    connect(this, &GroupExtensionBase::setAmplitudeModulation, panel,
            &ModulationRemoteControl::setAmplitudeModulation);
    connect(panel, &RemoteControl::emissionChangedByRC, this, &GroupExtensionBase::emissionChanged);
    connect(panel, &ModulationRemoteControl::wavelengthModulationChanged, this,
            &GroupExtensionBase::wavelengthModulationChanged);
    connect(panel, &ModulationRemoteControl::amplitudeModulationChanged, this,
            &GroupExtensionBase::amplitudeModulationChanged);
    return panel;
}

void GroupExtensionBase::connectSame(QObject* sender, QObject* receiver, std::initializer_list<const char*> signatures)
{
    for (const char* signature : signatures) {
        // Joins each signature to the signal and slot prefixes that the SIGNAL/SLOT macros use,
        // connecting a sender's signal to the receiver's slot of the same name, e.g. "foo(bool)".
        connect(sender, QByteArray(QByteArray::number(QSIGNAL_CODE) + signature).constData(), receiver,
                QByteArray(QByteArray::number(QSLOT_CODE) + signature).constData());
    }
}

QWidget* GroupExtensionBase::createChildView()
{
    // Built once, and the same widget is returned on later calls.
    if (extChildControl)
        return extChildControl;
    auto* control = new GUIWidget();
    extChildControl = control;
    control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QGridLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* list = new DevicesTreeView(true, true, true, true);
    layout->addWidget(list, 0, 0, 1, 1);
    list->setStyleSheet(QLatin1String(kChildViewStyle));

    if (m_handlerData) {
        // The model exists only with handler data. The list is then rooted at this group's item,
        // so it shows only this group's ports and devices.
        m_childViewModel = new DeviceSelectorModel(m_handlerData, 1, 128, this);
        m_childViewModel->setColumnIds({}, kPortColumns, kDeviceColumns);
        list->setTreeModel(m_childViewModel);
        list->setRootIndex(m_childViewModel->indexForItem(extDataItem, 0));
        list->expandAll();
    }

    // Two-way link: the list reports changes here for saving, and the stored state is pushed back
    // to it.
    connect(list, SIGNAL(sigSettingsChanged(QByteArray)), this, SLOT(setChildViewSettings(QByteArray)));
    connect(this, SIGNAL(sigChildViewSettingsChanged(QByteArray)), list, SLOT(setSettings(QByteArray)));
    connect(list, SIGNAL(sigAutoResizeChanged(bool)), this, SLOT(setChildViewAutoResize(bool)));
    connect(this, SIGNAL(sigChildViewAutoResizeChanged(bool)), list, SLOT(setAutoResize(bool)));
    // Applies the saved state to the new list after the connections exist.
    emit sigChildViewSettingsChanged(m_childViewSettings);
    emit sigChildViewAutoResizeChanged(m_childViewAutoResize);
    // Columns the user has not set: each as wide as its header and its contents once the list
    // is first shown (the widths are then kept as the list's settings).
    if (m_childViewSettings.isEmpty())
        new FitColumnsWhenShown(list);

    if (extControlPanel)
        extControlPanel->showChildControl(control, false);
    return control;
}

void GroupExtensionBase::extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags)
{
    // Only selection on the selector chain is handled, and only when there is a panel to show
    // into.
    if (chain != SelectorChain || !extControlPanel)
        return;
    // Selecting the group itself shows both views, but only once the main view exists.
    if (sourceItem == extDataItem) {
        if (!extMainControl)
            return;
        extControlPanel->showMainControl(extMainControl, true);
        if (extChildControl)
            extControlPanel->showChildControl(extChildControl, true);
        flags |= DHDataItem::CurrentHandled | DHDataItem::MainControlShown | DHDataItem::ChildControlShown;
        return;
    }
    if (!extChildControl)
        return;
    // For another item, the main view is shown only if no earlier handler already marked it shown;
    // the child list is shown in both cases.
    if (!(flags & DHDataItem::MainControlShown)) {
        if (extMainControl)
            extControlPanel->showMainControl(extMainControl, true);
        flags |= DHDataItem::MainControlShown;
    }
    extControlPanel->showChildControl(extChildControl, true);
    flags |= DHDataItem::CurrentHandled | DHDataItem::ChildControlShown;
}
