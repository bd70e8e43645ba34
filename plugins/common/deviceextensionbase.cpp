/*
 * Base for device extensions: it ties an extension to its device item and bus device and keeps
 * copies of the device's mode, status bits, error code, firmware text and module serial, refreshed
 * by slots. attachDevice connects the device signals and takes a first snapshot. setSettleDelay
 * starts a timer once the extension has started, and startupDue uses it to tell when start-up may
 * run. runStartupSteps runs steps in order, and becomeReady marks the end of start-up. The
 * view-container methods create the pane and show it when the item, or a plain item below, becomes
 * current.
 */
#include "deviceextensionbase.h"

#include "devicedata.h"
#include "guiwidget.h"
#include "hostpanellink.h"
#include "kvdevice.h"
#include "maincontrolpanel.h"
#include "talvexextkit.h"
#include "talvexstatustexts.h"
#include "viewcontainer.h"

#include <QDebug>
#include <QPixmap>
#include <QTime>

DeviceExtensionBase::DeviceExtensionBase(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel,
                                         KVHandler* handler, KVController* controller, DeviceHandler* deviceHandler,
                                         DHDataItem* item, QObject* parent)
    : DHExtension(mainWindow, controlPanel, handler, controller, deviceHandler, item, parent)
    , m_item(qobject_cast<DeviceData*>(item))
    , m_device(m_item ? m_item->deviceKVDevice() : nullptr)
{
}

DeviceExtensionBase::~DeviceExtensionBase() = default;

void DeviceExtensionBase::setItemIcons(const QString& icon16, const QString& icon32)
{
    // Does nothing without a data item.
    if (!extDataItem)
        return;
    extDataItem->setIconH16(QPixmap(icon16));
    extDataItem->setIconH32(QPixmap(icon32));
}

void DeviceExtensionBase::attachDevice(bool statusBits)
{
    KVDevice* device = m_device.data();
    // Without a device nothing is connected and the cached values keep their defaults.
    if (!device)
        return;
    // Signals are connected before the snapshot is read, so a change between the two still reaches
    // the slots.
    TalvexExtKit::connectDeviceSignals(device, this, statusBits);
    m_mode = device->deviceMode();
    m_statusBits = device->deviceStatusBits();
    m_errorCode = device->deviceErrorCode();
    m_firmware = TalvexStatusTexts::shortFirmwareVersion(device->deviceFirmwareVersionStr());
    m_moduleSerial = device->deviceModuleSerialNumber();
}

quint8 DeviceExtensionBase::busAddress() const
{
    // The live device's id takes precedence over the item's; with neither, 0.
    if (m_device)
        return m_device->deviceId();
    return m_item ? m_item->deviceId() : 0;
}

QString DeviceExtensionBase::settingsKey(const QString& key)
{
    // Keys are placed under the extension's settings group as "group/key".
    return extSettingsGroup(extGetExtensionId().extensionId(1)) + QLatin1Char('/') + key;
}

// ---- Device slots -----------------------------------------------------------------------------

void DeviceExtensionBase::onDeviceEnableChanged(KVDevice*, bool deviceEnabled)
{
    // Disabling the device calls dropReady; enabling does nothing here.
    if (!deviceEnabled)
        TalvexExtKit::dropReady(this);
}

void DeviceExtensionBase::onDeviceModeChanged(KVDevice*, DevModes oldMode, DevModes newMode, DevErrors)
{
    m_mode = newMode;
    // Leaving normal mode calls dropReady; returning to it restarts a running settle timer, so
    // start-up waits the full delay again.
    if (oldMode == DevModeNormal)
        TalvexExtKit::dropReady(this);
    else if (newMode == DevModeNormal && m_settle.isValid())
        m_settle.restart();
}

void DeviceExtensionBase::onDeviceStatusBitsChanged(KVDevice*, quint32 statusBits)
{
    m_statusBits = statusBits;
}

void DeviceExtensionBase::onDeviceErrorCodeChanged(KVDevice*, quint16 errorCode)
{
    m_errorCode = errorCode;
}

void DeviceExtensionBase::onDeviceFwVerChanged(KVDevice*, quint16, QString firmwareStr)
{
    // The shortened text is both kept and announced.
    m_firmware = TalvexStatusTexts::shortFirmwareVersion(firmwareStr);
    emit setFirmwareVersion(m_firmware);
}

void DeviceExtensionBase::onDeviceModuleSerialChanged(KVDevice*, QString serialStr)
{
    m_moduleSerial = serialStr;
    emit setSerialNumber(m_moduleSerial);
}

// ---- View container ---------------------------------------------------------------------------

GUIWidget* DeviceExtensionBase::newViewContainer()
{
    // A view is created only once and only for a device item; otherwise the result is null.
    if (extMainControl || !m_item)
        return nullptr;
    return ViewContainer::createPlaced(this);
}

void DeviceExtensionBase::setViewEnabled(bool enabled)
{
    if (extMainControl)
        extMainControl->setEnabled(enabled);
}

QWidget* DeviceExtensionBase::hostPanel() const
{
    return HostPanelLink::parentPanel(m_item);
}

bool DeviceExtensionBase::plainItemBelowWithoutView(DHDataItem* sourceItem,
                                                    const DHDataItem::ExtCurrentFlags& flags) const
{
    // True for a different item with zero priority whose pane has not yet been marked shown.
    return sourceItem && sourceItem != extDataItem && !sourceItem->extensionGetPri()
           && !flags.testFlag(DHDataItem::MainControlShown);
}

void DeviceExtensionBase::extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags)
{
    // Only with a view to show: otherwise the selector's root hides the pane.
    if (chain != SelectorChain || !extMainControl)
        return;
    // With m_viewForItemsBelow set, this view also serves plain items below that have no view of
    // their own.
    const bool forItemBelow = m_viewForItemsBelow && plainItemBelowWithoutView(sourceItem, flags);
    if (sourceItem != extDataItem && !forItemBelow)
        return;
    if (extControlPanel)
        extControlPanel->showMainControl(extMainControl, true);
    // Marks the pane as shown, which plainItemBelowWithoutView checks for other items.
    flags |= DHDataItem::MainControlShown;
}

// ---- Start-up ---------------------------------------------------------------------------------

void DeviceExtensionBase::setSettleDelay(int ms)
{
    // Negative delays count as 0, and with 0 startupDue does not wait for the timer.
    m_settleMs = qMax(0, ms);
    // Before the extension has started, the timer starts on sigExtStarted instead, so the delay
    // counts from start.
    if (extStarted)
        m_settle.start();
    else
        connect(this, &DHExtension::sigExtStarted, this, [this] { m_settle.start(); }, Qt::DirectConnection);
}

bool DeviceExtensionBase::startupDue() const
{
    if (!m_device || m_mode != DevModeNormal || extReady)
        return false;
    // Example: with a 500 ms delay, start-up is due once more than 500 ms have passed since the
    // timer started; a timer never started keeps it from being due.
    return m_settleMs == 0 || (m_settle.isValid() && m_settle.elapsed() > m_settleMs);
}

bool DeviceExtensionBase::runStartupSteps(std::initializer_list<std::function<bool()>> steps)
{
    for (const auto& step : steps) {
        // Stops at the first step that returns false; later steps do not run.
        if (!step())
            return false;
    }
    return true;
}

bool DeviceExtensionBase::startupReadRegister(quint8 id, QByteArray* data, const char* failureLine)
{
    // Example: id 0x0A gives the prefix "Error reading reg. 0x0A - ".
    const QString prefix = QStringLiteral("Error reading reg. 0x%1 - ")
                               .arg(QString::number(id, 16).rightJustified(2, QLatin1Char('0')).toUpper());
    if (TalvexExtKit::startupRead(this, busAddress(), id, prefix, true, data))
        return true;
    // On failure the given line is logged with the time and false is returned, which stops a step
    // chain.
    qDebug() << failureLine << QTime::currentTime();
    return false;
}

void DeviceExtensionBase::nameModule(const QString& name)
{
    m_moduleName.name(m_device.data(), name);
}

void DeviceExtensionBase::becomeReady()
{
    // extReady is set before the signal, so receivers already see the extension as ready.
    extReady = true;
    emit sigExtReadyChanged(true);
    qDebug() << (QByteArray(metaObject()->className()) + "::extMainLoop() stop").constData() << busAddress()
             << "READY" << QTime::currentTime();
}
