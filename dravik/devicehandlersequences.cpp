// The start-up and shut-down sequences of the device handler and the removal of single ports.

#include "devicehandler.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "devicehandlerdata.h"
#include "dialogextstart.h"
#include "dhextension.h"
#include "extensionscollection.h"
#include "extensionwaitreadyloop.h"
#include "extensionwaitstartedloop.h"
#include "maindata.h"

#include <kvcontroller.h>
#include <kvhandler.h>
#include <maincontrolpanel.h>
#include <marvomainwindow.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPair>
#include <QThread>

Q_DECLARE_LOGGING_CATEGORY(lcDhHandler)

namespace {

// Wall-clock time with milliseconds, put on the debug lines so the steps of one sequence can be
// timed against each other.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

// ---- Start-up ---------------------------------------------------------------------------------

void DeviceHandler::startupSequence()
{
    // Guarded: the window may close (and delete it) while the sequence processes events.
    QPointer<DialogExtStart> dialog = new DialogExtStart(mainWindow.data());
    // The progress lambda captures the QPointer by reference, so each call checks whether the
    // dialog still exists at that moment.
    dialog->setStatusText(QStringLiteral("Starting devices"));
    dialog->show();
    const auto progress = [&dialog](int value) {
        if (dialog)
            dialog->setProgressValue(value);
    };

    qCDebug(lcDhHandler).noquote() << "DeviceHandler::startupSequence" << now();

    QStringList pipenames;
    // Only pipe names are kept, not controller pointers; waitAllDevicesReady looks each name up
    // again on every pass, so a port that goes away meanwhile is simply skipped.
    const QList<KVController*> open = kvHandler->ControllerGetAll(true);
    for (KVController* controller : open)
        pipenames.append(controller->pipeName);

    // The result only chooses the log line; the extensions are started whether or not every device
    // reached normal mode.
    if (waitAllDevicesReady(pipenames, dialog)) {
        writeAppLog(tr("Successfully started all devices"));
        qCDebug(lcDhHandler) << "DeviceHandler::startupSequence - All devices started";
    } else {
        writeAppLog(tr("Failed to start all devices"));
        qCDebug(lcDhHandler) << "DeviceHandler::startupSequence - Failed to start all devices";
    }

    if (dialog) {
        dialog->setStatusText(QStringLiteral("Starting extensions"));
        // The maximum of 8 matches the progress calls 1 to 8 below; the device wait before this
        // set its own maximum from the device count.
        dialog->setProgressMaximum(8);
    }
    progress(1);

    // Step numbers 1 to 10 are logged with a timestamp so slow steps show up in the debug trace.
    auto step = [](int number) {
        qCDebug(lcDhHandler).noquote() << QStringLiteral("DeviceHandler::startupSequence %1").arg(number) << now();
    };

    // First-level main boards, then second-level ones, each started and waited for before the
    // next kind; then devices and accessories, ports, multi-module systems and the secondary
    // extensions, started without waiting.
    step(1);
    // Primaries are attached first and then started; both waits are on for main boards, so the
    // second-level boards are attached only once the first-level ones are ready or the wait has
    // timed out.
    setPriDeviceDataExtensions(true, {MainboardDevice1Primary});
    startAllDeviceDataExtensions({MainboardDevice1Primary}, true, true);
    progress(2);
    step(2);
    setPriDeviceDataExtensions(true, {MainboardDevice2Primary});
    startAllDeviceDataExtensions({MainboardDevice2Primary}, true, true);
    progress(3);
    step(3);
    // Devices and accessories are matched on every port, not only the ports at the top, and
    // started without waiting.
    setPriDeviceDataExtensions(false, {DevicePrimary, AccessoryPrimary});
    startAllDeviceDataExtensions({DevicePrimary, AccessoryPrimary}, false, false);
    progress(4);
    step(4);
    setPriControllerDataExtensions({ControllerPrimary});
    startAllControllerDataExtensions({ControllerPrimary}, false, false);
    progress(5);
    step(5);
    // Multi-module systems are found by matching the devices of the top ports against the multi
    // descriptors' first-level main-board children; the matched ports are moved under a main item,
    // whose MultiPrimary extension is then started.
    setPriMainDataExtensions({MainboardDevice1Primary});
    startAllMainDataExtensions({MultiPrimary}, false, false);
    progress(6);
    step(6);
    // Secondaries are attached and started kind by kind, each after the primaries, with no
    // waiting.
    setSecDeviceDataExtensions(false, {MainboardDeviceSecondary});
    step(7);
    startAllDeviceDataExtensions({MainboardDeviceSecondary}, false, false);
    step(8);
    setSecDeviceDataExtensions(false, {DeviceSecondary, AccessorySecondary});
    step(9);
    startAllDeviceDataExtensions({DeviceSecondary, AccessorySecondary}, false, false);
    step(10);

    progress(7);
    writeAppLog(tr("Extensions started"));
    // Waits for the primaries of every port, device and main item, including those started without
    // waiting above, before the first item is selected.
    waitAllPrimaryExtensionsReady();
    progress(8);
    emit sigSelectFirstItem();
    if (dialog) {
        dialog->hide();
        // deleteLater lets the dialog go once control is back in the event loop instead of while
        // it may still be handling events.
        dialog->deleteLater();
    }
}

// Polls until every device on the listed ports is in normal mode or waitDevicesMs has passed. The
// bar shows the highest ready count seen so far, so it never moves back: with 3 devices, 2 ready
// in one pass and 1 in the next, it stays at 2.
bool DeviceHandler::waitAllDevicesReady(const QStringList& pipenames, DialogExtStart* dialog)
{
    // Only addresses and modes are asked of the port threads (under the controller's lock), so
    // no device pointer is held while events are processed and a port may close meanwhile.
    int total = 0;
    for (const QString& pipename : pipenames) {
        if (KVController* controller = kvHandler->ControllerGet(pipename))
            total += controller->deviceGetAllIds().size();
    }
    // Also true when no port is listed or none of them is still known to the handler.
    if (total == 0)
        return true;

    QElapsedTimer elapsed;
    elapsed.start();
    int best = 0;
    // The dialog comes in as a raw pointer; it is guarded again because processEvents may let the
    // window delete it.
    QPointer<DialogExtStart> shown = dialog;
    for (;;) {
        if (shown) {
            shown->setProgressValue(best);
            shown->setProgressMaximum(total);
        }
        // Excluding user input lets queued notices from the port threads arrive while clicks and
        // keys wait until the sequence is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        bool allReady = true;
        int ready = 0;
        for (const QString& pipename : pipenames) {
            KVController* controller = kvHandler->ControllerGet(pipename);
            // A port closed during the wait is skipped; its devices neither count as ready nor
            // keep the wait going.
            if (!controller)
                continue;
            const QList<quint8> addresses = controller->deviceGetAllIds();
            // A device counts as ready when its address is also in the list of devices in normal
            // mode; both lists are asked for anew on each pass.
            const QList<quint8> normal = controller->deviceGetAllIds(DevModeNormal);
            for (quint8 address : addresses) {
                if (normal.contains(address)) {
                    ++ready;
                    if (ready > best) {
                        best = ready;
                        if (shown)
                            shown->setProgressValue(best);
                    }
                } else {
                    allReady = false;
                }
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
        // Also true when every listed port has gone during this pass, since nothing set allReady
        // to false.
        if (allReady)
            return true;
        // The limit is looked at only after a whole pass.
        if (elapsed.elapsed() >= waitDevicesMs)
            return false;
        // A device's mode comes as a queued notice from its port's thread: rest a moment between
        // passes instead of spinning a core for the whole wait.
        QThread::msleep(1);
    }
}

// Gives each device without a primary the first extension whose descriptor accepts it and whose
// plug-in delivers one. If GetExtension returns null, a later descriptor that also accepts the
// device may still serve it.
void DeviceHandler::setPriDeviceDataExtensions(bool topOnly, const QList<tExtType>& kinds)
{
    if (!extensionsCollection)
        return;
    // With topOnly, only the ports from dataGetAllTopControllerData are searched, so ports already
    // moved under a main item are left out.
    const QList<ControllerData*> ports =
        topOnly ? handlerData->dataGetAllTopControllerData() : handlerData->dataGetAllControllerData();
    // Descriptors are the outer loop and an item takes one primary: among several descriptors
    // that accept a device, the smallest identifier wins.
    const QList<DHExtensionId> descriptors = extensionsCollection->GetExtensionIds(kinds, nullptr);
    for (const DHExtensionId& descriptor : descriptors) {
        for (ControllerData* port : ports) {
            const QString pipeName = port->controllerPipeName();
            const QList<DeviceData*> devices = handlerData->dataGetAllDeviceData(pipeName);
            for (DeviceData* item : devices) {
                // A device that got its primary from an earlier descriptor, or from an earlier
                // call of the sequence, is passed over.
                if (item->extensionGetPri())
                    continue;
                if (!descriptor.extensionMatches(item->deviceType(), item->sysType(), item->deviceId(),
                                                 item->fwVersion()))
                    continue;
                DHExtension* extension = extensionsCollection->GetExtension(
                    descriptor.extensionId(1), mainWindow.data(), controlPanel.data(), kvHandler,
                    port->controllerKVController(), this, item, nullptr);
                if (!extension)
                    continue;
                const QString text = QStringLiteral("%1 address %2 name:%3")
                                         .arg(pipeName, QString::number(item->deviceId()), descriptor.name);
                writeAppLog(tr("Setting DeviceExtension on %1 address %2 name:%3")
                                .arg(pipeName, QString::number(item->deviceId()), descriptor.name));
                qCDebug(lcDhHandler).noquote() << "DeviceHandler::setPriDeviceDataExtensions" << now() << text;
                item->extensionSetPri(extension);
            }
        }
    }
}

// Unlike primaries, every accepting descriptor adds one secondary to a device, so a device may end
// up with several.
void DeviceHandler::setSecDeviceDataExtensions(bool topOnly, const QList<tExtType>& kinds)
{
    if (!extensionsCollection)
        return;
    const QList<ControllerData*> ports =
        topOnly ? handlerData->dataGetAllTopControllerData() : handlerData->dataGetAllControllerData();
    const QList<DHExtensionId> descriptors = extensionsCollection->GetExtensionIds(kinds, nullptr);
    for (const DHExtensionId& descriptor : descriptors) {
        for (ControllerData* port : ports) {
            const QString pipeName = port->controllerPipeName();
            const QList<DeviceData*> devices = handlerData->dataGetAllDeviceData(pipeName);
            for (DeviceData* item : devices) {
                if (!descriptor.extensionMatches(item->deviceType(), item->sysType(), item->deviceId(),
                                                 item->fwVersion()))
                    continue;
                DHExtension* extension = extensionsCollection->GetExtension(
                    descriptor.extensionId(1), mainWindow.data(), controlPanel.data(), kvHandler,
                    port->controllerKVController(), this, item, nullptr);
                // The item refuses a second extension of one identifier and deletes it later.
                if (!item->extensionAddSec(extension))
                    continue;
                writeAppLog(tr("Setting DeviceExtension on %1 address %2 name:%3")
                                .arg(pipeName, QString::number(item->deviceId()), descriptor.name));
                qCDebug(lcDhHandler).noquote()
                    << "DeviceHandler::setSecDeviceDataExtensions" << now()
                    << QStringLiteral("%1 address %2 name:%3").arg(pipeName, QString::number(item->deviceId()), descriptor.name);
            }
        }
    }
}

// Each port is offered descriptors in list order until one delivers; later descriptors find the
// primary set and skip the port before any plug-in is asked.
void DeviceHandler::setPriControllerDataExtensions(const QList<tExtType>& kinds)
{
    if (!extensionsCollection)
        return;
    // Ports are not matched: the first descriptor whose plug-in delivers serves every port.
    const QList<DHExtensionId> descriptors = extensionsCollection->GetExtensionIds(kinds, nullptr);
    for (const DHExtensionId& descriptor : descriptors) {
        // The port list is read again for each descriptor.
        const QList<ControllerData*> ports = handlerData->dataGetAllControllerData();
        for (ControllerData* port : ports) {
            if (port->extensionGetPri())
                continue;
            DHExtension* extension = extensionsCollection->GetExtension(
                descriptor.extensionId(1), mainWindow.data(), controlPanel.data(), kvHandler,
                port->controllerKVController(), this, port, nullptr);
            if (!extension)
                continue;
            const QString pipeName = port->controllerPipeName();
            writeAppLog(tr("Setting ControllerExtension on %1 name:%2").arg(pipeName, descriptor.name));
            qCDebug(lcDhHandler).noquote() << "DeviceHandler::setPriControllerDataExtensions" << now()
                                           << QStringLiteral("%1 name:%2").arg(pipeName, descriptor.name);
            port->extensionSetPri(extension);
        }
    }
}

// For each multi-system descriptor, counts the (device, child descriptor) matches on each top
// port. It is a system when two or more ports match, or one port matches at least twice: one port
// whose two main boards each match a child counts 2 and qualifies; a single match does not.
void DeviceHandler::setPriMainDataExtensions(const QList<tExtType>& childKinds)
{
    if (!extensionsCollection)
        return;
    const QList<DHExtensionId> multis = extensionsCollection->GetExtensionIds({MultiPrimary}, nullptr);
    for (const DHExtensionId& multi : multis) {
        const QList<DHExtensionId> children = multi.extensionChildren(childKinds);

        // Ports still at the top whose devices match the system's modules, with the count of
        // matching (device, module descriptor) pairs.
        QList<QPair<ControllerData*, int>> remembered;
        const QList<ControllerData*> ports = handlerData->dataGetAllTopControllerData();
        for (ControllerData* port : ports) {
            int count = 0;
            const QList<DeviceData*> devices = handlerData->dataGetAllDeviceData(port->controllerPipeName());
            for (DeviceData* item : devices) {
                for (const DHExtensionId& child : children) {
                    if (child.extensionMatches(item->deviceType(), item->sysType(), item->deviceId(),
                                               item->fwVersion()))
                        ++count;
                }
            }
            if (count > 0)
                remembered.append(qMakePair(port, count));
        }
        const bool isSystem = remembered.size() >= 2 || (remembered.size() == 1 && remembered.first().second >= 2);
        if (!isSystem)
            continue;

        const QString id = multi.extensionId(1);
        MainData* main = nullptr;
        const QList<MainData*> mains = handlerData->dataGetAllMainData();
        // An existing main item whose primary has the same identifier is reused; when several have
        // it, the last in the list wins.
        for (MainData* candidate : mains) {
            DHExtension* extension = candidate->extensionGetPri();
            if (extension && extension->extGetExtensionId().extensionId(1) == id)
                main = candidate;
        }
        if (!main) {
            // The main item is made even when the plug-in delivers no extension, and the ports are
            // still moved under it.
            main = handlerData->createMainData();
            DHExtension* extension = extensionsCollection->GetExtension(
                id, mainWindow.data(), controlPanel.data(), kvHandler, nullptr, this, main, nullptr);
            if (extension) {
                writeAppLog(tr("Setting MainExtension name:%1").arg(multi.name));
                qCDebug(lcDhHandler).noquote() << "DeviceHandler::setPriMainDataExtensions" << now()
                                               << QStringLiteral("name:%1").arg(multi.name);
                main->extensionSetPri(extension);
            }
        }
        // Moved ports are no longer top ports, so a later multi descriptor in this loop cannot
        // claim them again.
        for (const QPair<ControllerData*, int>& entry : qAsConst(remembered))
            handlerData->moveControllerData(entry.first->controllerPipeName(), main);
    }
}

// Adds the item's primary and then its secondaries, each only if its type is one of kinds. Guarded
// pointers let the later waits notice an extension deleted meanwhile.
void DeviceHandler::collectExtensions(DHDataItem* item, const QList<tExtType>& kinds,
                                      QList<QPointer<DHExtension>>& collection)
{
    if (DHExtension* primary = item->extensionGetPri()) {
        if (kinds.contains(tExtType(primary->extGetExtensionId().type)))
            collection.append(primary);
    }
    const QList<DHExtension*> secondaries = item->extensionGetSec(QList<tExtType>(), QString());
    for (DHExtension* extension : secondaries) {
        if (kinds.contains(tExtType(extension->extGetExtensionId().type)))
            collection.append(extension);
    }
}

// The started and ready waits are independent: with waitStarted off the extensions are started
// directly, yet the ready wait can still run, bounded by waitReadyMs.
void DeviceHandler::startExtensions(const QList<QPointer<DHExtension>>& extensions, bool waitStarted,
                                   bool waitReady)
{
    if (extensions.isEmpty())
        return;
    if (waitStarted) {
        ExtensionWaitStartedLoop loop;
        loop.setTimeout(waitStartedMs);
        loop.waitForStarted(extensions);
    } else {
        for (const QPointer<DHExtension>& extension : extensions) {
            // A guarded entry is null once its extension has been deleted since it was collected.
            if (extension)
                extension->extStart(); // sets the flag and reports, unless started already
        }
    }
    if (waitReady) {
        ExtensionWaitReadyLoop loop;
        loop.setTimeout(waitReadyMs);
        loop.waitForReady(extensions);
    }
}

// The extensions of all items of one kind are gathered first and started as one batch, so a single
// wait covers them all.
void DeviceHandler::startAllMainDataExtensions(const QList<tExtType>& kinds, bool waitStarted, bool waitReady)
{
    QList<QPointer<DHExtension>> collection;
    const QList<MainData*> items = handlerData->dataGetAllMainData();
    for (MainData* item : items)
        collectExtensions(item, kinds, collection);
    startExtensions(collection, waitStarted, waitReady);
}

void DeviceHandler::startAllControllerDataExtensions(const QList<tExtType>& kinds, bool waitStarted,
                                                     bool waitReady)
{
    QList<QPointer<DHExtension>> collection;
    const QList<ControllerData*> items = handlerData->dataGetAllControllerData();
    for (ControllerData* item : items)
        collectExtensions(item, kinds, collection);
    startExtensions(collection, waitStarted, waitReady);
}

void DeviceHandler::startAllDeviceDataExtensions(const QList<tExtType>& kinds, bool waitStarted, bool waitReady)
{
    QList<QPointer<DHExtension>> collection;
    const QList<DeviceData*> items = handlerData->dataGetAllDeviceData();
    for (DeviceData* item : items)
        collectExtensions(item, kinds, collection);
    startExtensions(collection, waitStarted, waitReady);
}

// Only primaries are waited for; device items are reached through each port's device list and main
// items separately.
void DeviceHandler::waitAllPrimaryExtensionsReady()
{
    QList<QPointer<DHExtension>> collection;
    const QList<ControllerData*> ports = handlerData->dataGetAllControllerData();
    for (ControllerData* port : ports) {
        if (DHExtension* extension = port->extensionGetPri())
            collection.append(extension);
        const QList<DeviceData*> devices = handlerData->dataGetAllDeviceData(port->controllerPipeName());
        for (DeviceData* device : devices) {
            if (DHExtension* extension = device->extensionGetPri())
                collection.append(extension);
        }
    }
    const QList<MainData*> mains = handlerData->dataGetAllMainData();
    for (MainData* main : mains) {
        if (DHExtension* extension = main->extensionGetPri())
            collection.append(extension);
    }
    ExtensionWaitReadyLoop loop;
    loop.setTimeout(waitReadyMs);
    loop.waitForReady(collection);
}

// ---- Shut-down and removal of single ports ----------------------------------------------------

void DeviceHandler::shutdownSequence()
{
    // The extensions go with their items; they are stopped first so that none runs a turn on
    // a port that is being closed.
    stopAllItemExtensions();
    // The tree is cleared after the extensions have stopped and before the ports are closed.
    handlerData->dataClearAll();
    if (kvHandler)
        kvHandler->ControllerCloseAll(QStringList());

    // These concern ports that no longer exist.
    portsToRemove.clear();
    // The flags are cleared so that a later sequence does not act on the state of the ports closed
    // here.
    portsClosedFlag = false;
    scanCompletedFlag = false;
    scanAbortedFlag = false;

    if (mainWindow)
        mainWindow->removeAllSystemWidgets();
    // Both the handler's pointer and the data tree's pointer are cleared; the tree's pointer is
    // what decides whether the selector root hides its areas.
    controlPanel = nullptr;
    handlerData->controlPanel = nullptr;
}

// Each port keeps the order of the shut-down: its extensions are stopped, its items leave the
// tree, then the port is closed. The name leaves the queue only after that, and the loop re-reads
// the queue, so names added meanwhile are handled too.
void DeviceHandler::removePortsInRemoval()
{
    while (!portsInRemoval.isEmpty()) {
        const QString pipeName = portsInRemoval.first();
        stopPortExtensions(pipeName);
        handlerData->removeControllerData(pipeName);
        if (kvHandler)
            kvHandler->ControllerCloseAll({pipeName});
        portsInRemoval.removeFirst();
    }
}
