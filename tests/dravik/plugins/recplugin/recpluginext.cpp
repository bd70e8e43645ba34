/*
 * Implements the recording extension, which keeps no state a test can reach directly. Each event
 * is appended as a line to a string-list property on the application object, and a second integer
 * property counts live instances. Tests therefore read both without holding any extension pointer.
 * The constructor records "create" and connects sigExtStarted to a "start" record. Each
 * extMainLoop turn records "turn" and, once the chosen turn count is reached, marks the extension
 * ready and emits the change once.
 */
#include "recpluginext.h"

#include "controllerdata.h"
#include "devicedata.h"
#include "maindata.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

const char* const kEvents = "recEvents";
const char* const kLive = "recLive";

// The count property starts out absent and reads as 0 through toInt, so the first +1 stores 1. An
// application object must exist.
void addLive(int delta)
{
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty(kLive, app->property(kLive).toInt() + delta);
}

QString placeOf(DHDataItem* item)
{
    if (auto* device = qobject_cast<DeviceData*>(item))
        return QStringLiteral("%1@%2").arg(device->devicePipeName()).arg(device->deviceId());
    if (auto* port = qobject_cast<ControllerData*>(item))
        return port->controllerPipeName();
    if (qobject_cast<MainData*>(item))
        return QStringLiteral("main");
    // A null item yields "tool", and an item of any other class yields "item".
    return item ? QStringLiteral("item") : QStringLiteral("tool");
}

} // namespace

RecPluginExt::RecPluginExt(const DHExtensionId& descriptor, MarvoMainWindow* mainWindow,
                           MainControlPanel* controlPanel, KVHandler* handler, KVController* controller,
                           DeviceHandler* deviceHandler, DHDataItem* dataItem, QObject* parent)
    : DHExtension(mainWindow, controlPanel, handler, controller, deviceHandler, dataItem, parent)
    , descriptor(descriptor)
    , where(placeOf(dataItem))
{
    addLive(1);
    record(QStringLiteral("create"));
    connect(this, &DHExtension::sigExtStarted, this, [this] { record(QStringLiteral("start")); });
}

RecPluginExt::~RecPluginExt()
{
    // Recorded before the count drops, so the log shows the destroy while the instance still
    // counts as live.
    record(QStringLiteral("destroy"));
    addLive(-1);
}

void RecPluginExt::record(const QString& event) const
{
    QCoreApplication* app = QCoreApplication::instance();
    // property() hands back a copy, so the list is read, extended and stored back whole.
    QStringList events = app->property(kEvents).toStringList();
    events.append(QStringLiteral("%1 %2 %3").arg(event, descriptor.name, where));
    app->setProperty(kEvents, events);
}

DHExtensionId RecPluginExt::extGetExtensionId()
{
    return descriptor;
}

void RecPluginExt::extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags)
{
    Q_UNUSED(chain) Q_UNUSED(sourceItem) Q_UNUSED(flags)
}

void RecPluginExt::extMainLoop()
{
    ++turns;
    record(QStringLiteral("turn"));
    QCoreApplication* app = QCoreApplication::instance();
    const QVariant after = app->property("recReadyAfterTurns");
    // Without the property the threshold is 1, so the very first turn makes the extension ready.
    const int readyAfter = after.isValid() ? after.toInt() : 1;
    const bool neverReady = app->property("recNeverReady").toStringList().contains(descriptor.name);
    // The extReady check makes "ready" appear and the signal fire only once, while every later
    // turn still records "turn".
    if (!extReady && !neverReady && turns >= readyAfter) {
        extReady = true;
        record(QStringLiteral("ready"));
        emit sigExtReadyChanged(true);
    }
}
