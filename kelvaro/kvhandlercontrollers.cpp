// KVHandler: the port threads and their controllers, the relay of the controllers' signals with
// the facade's aggregate signals, predefined devices, and the device and register calls that
// run inside a port thread.
#include "kvhandler.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvlogging.h"
#include "kvloghandler.h"
#include "kvregister.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QTime>

namespace {

// Bounds on ControllerCloseAll: each of its two polling passes gives up after kCloseWaitMs, each
// thread gets kThreadQuitWaitMs after quit, and each thread still running after that gets
// kTerminateWaitMs after terminate. With three ports, a close can so take roughly 2000 + 3×200 +
// 2000 + 3×1000 = 7600 ms.
constexpr int kCloseWaitMs = 2000;
constexpr int kThreadQuitWaitMs = 200;
constexpr int kTerminateWaitMs = 1000;

// Runs a slot of target by name in target's thread and waits for it. A failed invocation can
// only mean a wrong slot name or argument type: the program ends.
template <typename... Args>
void invokeInThread(QObject* target, const char* slot, QGenericReturnArgument ret, Args... args)
{
    // The object's own thread affinity: for a controller its port thread, for a device whatever
    // thread it lives in.
    QThread* targetThread = target->thread();
    const bool sameThread = QThread::currentThread() == targetThread;
    // The assert stops debug builds only; a release build falls through to the direct call below.
    Q_ASSERT_X(!sameThread, slot, "called from the port thread itself");
    bool ok;
    if (sameThread) {
        // Waiting for oneself would never end; the call is made directly instead.
        ok = QMetaObject::invokeMethod(target, slot, Qt::DirectConnection, ret, args...);
    } else {
        // A thread that has ended runs nothing: waiting for it would never end either.
        if (!targetThread || !targetThread->isRunning())
            return;
        // For the guard's lifetime this thread is marked as blocked on targetThread, so relays
        // from that port thread do not wait for the facade (see connectController), and the two
        // threads cannot end up waiting on each other.
        KVHCtrlData::CallerWaiting waiting(targetThread);
        // The slot runs in targetThread's event loop while this thread sleeps; ret is filled in
        // before the call returns.
        ok = QMetaObject::invokeMethod(target, slot, Qt::BlockingQueuedConnection, ret, args...);
    }
    // invokeMethod returns false when the slot name or argument types do not match the target's
    // meta-object.
    if (!ok)
        qFatal("Invoke failed - %s", slot);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Destruction

KVHandler::~KVHandler()
{
    // Closing the debug file first makes every writeDebug inside ControllerCloseAll below a no-op
    // during destruction.
    m_debugFile.close();
    // An empty list means every known port (see closeList).
    ControllerCloseAll(QStringList());
    if (m_logHandler)
        m_logHandler->deleteLater();
    if (m_pipeList)
        m_pipeList->deleteLater();
}

// ---------------------------------------------------------------------------------------------
// Records

KVHCtrlData* KVHandler::recordOf(const KVController* controller) const
{
    // A null controller, or one whose record was taken out by ControllerCloseAll, finds no record.
    if (!controller)
        return nullptr;
    for (const QPointer<KVHCtrlData>& record : m_controllers) {
        if (record && record->controller.data() == controller)
            return record.data();
    }
    return nullptr;
}

// A port asked to open counts before opened turns true, and any port with closeRequested set does
// not count, even while still opened.
bool KVHandler::countsAsOpen(const KVController* controller)
{
    return controller && (controller->opened || controller->openRequested) && !controller->closeRequested;
}

// An empty list gives every name. Otherwise unknown names and repeats are dropped and the given
// order is kept: ["B","A","B","X"], with only A and B known, gives ["B","A"].
QStringList KVHandler::closeList(const QStringList& pipeNames) const
{
    if (pipeNames.isEmpty())
        return m_controllers.keys();
    QStringList names;
    for (const QString& name : pipeNames) {
        if (m_controllers.contains(name) && !names.contains(name))
            names.append(name);
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void KVHandler::connectController(KVController* c)
{
    // Opening and closing: the port thread waits until the facade has taken the signal in,
    // unless a caller is blocked on that port thread (see KVHCtrlData::relayBlocking).
    connect(c, &KVController::sigOpening, this,
            [this](QString port) { KVHCtrlData::relayBlocking(this, [this, port] { onControllerOpening(port); }); },
            Qt::DirectConnection);
    connect(c, &KVController::sigOpened, this,
            [this](QString port) { KVHCtrlData::relayBlocking(this, [this, port] { onControllerOpened(port); }); },
            Qt::DirectConnection);
    connect(c, &KVController::sigOpenFail, this,
            [this](QString port, QString errMsg) {
                // port and errMsg are captured by value, so the relayed call holds its own copies
                // rather than references to the signal's arguments.
                KVHCtrlData::relayBlocking(this, [this, port, errMsg] { onControllerOpenFail(port, errMsg); });
            },
            Qt::DirectConnection);
    connect(c, &KVController::sigClosing, this,
            [this](QString port) { KVHCtrlData::relayBlocking(this, [this, port] { onControllerClosing(port); }); },
            Qt::DirectConnection);
    connect(c, &KVController::sigClosed, this,
            [this](QString port) { KVHCtrlData::relayBlocking(this, [this, port] { onControllerClosed(port); }); },
            Qt::DirectConnection);

    // The remaining signals are queued: the port thread never waits for them. Scan start and end
    // pass through slots that keep the aggregate scan state, and the others are forwarded straight
    // to the facade's signals.
    const auto q = Qt::QueuedConnection;
    connect(c, &KVController::sigBusScanStarted, this, &KVHandler::onControllerBusScanStarted, q);
    connect(c, &KVController::sigBusScanProgress, this, &KVHandler::sigControllerBusScanProgress, q);
    connect(c, &KVController::sigBusScanDeviceFound, this, &KVHandler::sigControllerBusScanDeviceFound, q);
    connect(c, &KVController::sigBusScanEnded, this, &KVHandler::onControllerBusScanEnded, q);
    connect(c, &KVController::sigDeviceUploadStarted, this, &KVHandler::sigDeviceUploadStarted, q);
    connect(c, &KVController::sigDeviceUploadProgress, this, &KVHandler::sigDeviceUploadProgress, q);
    connect(c, &KVController::sigDeviceUploadEnded, this, &KVHandler::sigDeviceUploadEnded, q);
    connect(c, &KVController::sigDeviceCreated, this, &KVHandler::sigDeviceCreated, q);
    connect(c, &KVController::sigDeviceRemoved, this, &KVHandler::sigDeviceRemoved, q);

    // These connections cross threads, so the controller's signals are queued into its port
    // thread. Controllers connected while m_logHandler is null get no logging signals.
    if (m_logHandler) {
        connect(m_logHandler, &KVLogHandler::sigStartDeviceLogging, c, &KVController::sigStartDeviceLogging);
        connect(m_logHandler, &KVLogHandler::sigStopDeviceLogging, c, &KVController::sigStopDeviceLogging);
    }
}

// Empty names are skipped. A known name reuses its record with the new modes, and a repeated name
// only calls open() again. A new name gets a record, a thread and a controller before open() is
// called.
void KVHandler::ControllerOpenAll(QStringList pipeNames, bool autoMode, bool liveMode)
{
    for (const QString& name : qAsConst(pipeNames)) {
        if (name.isEmpty())
            continue;

        // value() on a missing name gives a null QPointer, which leads to the creation branch.
        KVHCtrlData* record = m_controllers.value(name).data();
        KVController* controller = nullptr;
        if (record) {
            controller = record->controller.data();
            if (controller) {
                controller->autoMode = autoMode;
                controller->liveMode = liveMode;
            }
        } else {
            record = new KVHCtrlData(this);
            auto* thread = new QThread(this);
            thread->setObjectName(name);
            // The controller has no parent, because Qt refuses to move an object that has a parent
            // to another thread.
            controller = new KVController(this, name, autoMode, liveMode, nullptr);
            controller->moveToThread(thread);
            // mainloop runs in the new thread as soon as it starts.
            connect(thread, SIGNAL(started()), controller, SLOT(mainloop()));
            // When the thread finishes, both the controller and the thread object are deleted
            // later, the thread object in this object's thread.
            connect(thread, &QThread::finished, controller, &QObject::deleteLater);
            connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            // The record's pointers become null once their objects are deleted, which is what
            // every later lookup checks.
            record->thread = thread;
            record->controller = controller;
            m_controllers.insert(name, record);

            // Connecting before start means no signal that mainloop emits early is missed.
            connectController(controller);

            // The thread is not running yet: a direct call is safe.
            const QMap<quint8, quint16> predefined = m_preDefinedDevices.value(name);
            // Only ports created after addPreDefinedDevice get its devices: the list is read here,
            // once, at creation.
            for (auto it = predefined.cbegin(); it != predefined.cend(); ++it)
                controller->addPreDefinedDevice(it.key(), it.value());

            thread->start(QThread::InheritPriority);
        }

        // open() is called from the caller's thread, both for new and for reused ports.
        if (controller)
            controller->open();
    }
}

// Unlike ControllerCloseAll, this neither waits nor removes records, and it calls close() on every
// listed controller whatever its state.
void KVHandler::ControllerShutdownAll(QStringList pipeNames)
{
    // Also a port still opening, or waiting to open again after a close, is closed: its open
    // request is withdrawn, or the port is closed as soon as it is open.
    for (const QString& name : closeList(pipeNames)) {
        KVHCtrlData* record = m_controllers.value(name).data();
        if (record && record->controller)
            record->controller->close();
    }
}

// Order: close the opened ports, wait until their closes are reported, quit the threads, wait for
// them, terminate the ones still running, then take out the records and schedule their deletion.
void KVHandler::ControllerCloseAll(QStringList pipeNames)
{
    const QStringList names = closeList(pipeNames);
    if (names.isEmpty())
        return;

    writeDebug(QStringLiteral("Close requested: %1").arg(names.join(QStringLiteral(", "))));
    for (const QString& name : names) {
        KVHCtrlData* record = m_controllers.value(name).data();
        // Only ports already opened are closed here; ports still opening are closed by the first
        // wait below once they are open.
        if (record && record->controller && record->controller->opened)
            record->controller->close();
    }

    // Events keep flowing while waiting, so that the closing relays arrive.
    auto waitFor = [this, &names](auto stillBusy) {
        // Each pass handles events once per name, yields, and checks the predicate for every name.
        // It stops when no record is busy or kCloseWaitMs has passed, sleeping 1 ms between
        // passes.
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            bool busy = false;
            for (const QString& name : names) {
                // Handling events here lets the closing relays run in this thread; user input is
                // held back so it cannot re-enter the facade in the middle of the close.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                QThread::yieldCurrentThread();
                // A record that is gone counts as not busy.
                KVHCtrlData* record = m_controllers.value(name).data();
                if (record && stillBusy(record))
                    busy = true;
            }
            // Time is checked only after a full pass, so the wait can run past kCloseWaitMs by one
            // pass.
            if (!busy || elapsed.elapsed() >= kCloseWaitMs)
                return;
            QThread::msleep(1);
        }
    };

    // A port still opening when the close was asked for is closed as soon as it is open;
    // until its close has been reported (or its open failed), it counts as not closed yet.
    waitFor([](KVHCtrlData* record) {
        // A deleted controller counts as closed.
        KVController* controller = record->controller.data();
        if (!controller)
            return false;
        // Closes a port that finished opening after the first close loop; closeRequested and
        // record->closing keep it from being closed twice.
        if (controller->opened && !controller->closeRequested && !record->closing)
            controller->close();
        // record->opened is cleared only by onControllerClosed, so a port stays busy until the
        // facade itself has seen its close.
        return controller->opened || controller->openRequested || controller->opening || record->opened;
    });
    writeDebug(QStringLiteral("Ports closed"));

    for (const QString& name : names) {
        KVHCtrlData* record = m_controllers.value(name).data();
        if (!record || !record->thread)
            continue;
        QThread* thread = record->thread;
        thread->quit();
        // This thread blocks on the port thread now: its relays must not wait for us.
        KVHCtrlData::CallerWaiting waiting(thread);
        // Threads are waited for one after another, up to kThreadQuitWaitMs each; the second wait
        // below catches the slower ones.
        thread->wait(kThreadQuitWaitMs);
    }

    waitFor([](KVHCtrlData* record) { return record->thread && record->thread->isRunning(); });

    for (const QString& name : names) {
        KVHCtrlData* record = m_controllers.value(name).data();
        if (record && record->thread && record->thread->isRunning()) {
            writeDebug(QStringLiteral("Terminating thread %1").arg(name));
            QThread* thread = record->thread;
            // Termination is the last resort for a thread whose event loop did not end within the
            // waits.
            thread->terminate();
            KVHCtrlData::CallerWaiting waiting(thread);
            thread->wait(kTerminateWaitMs);
        }
    }

    for (const QString& name : names) {
        // take removes the name, so recordOf, ControllerGet and later closes no longer find this
        // port.
        QPointer<KVHCtrlData> record = m_controllers.take(name);
        if (!record)
            continue;
        if (record->controller)
            record->controller->deleteLater();
        if (QThread* thread = record->thread) {
            // Deleting a thread that still runs ends the program. One that even termination has
            // not ended yet goes when it finishes (its finished signal deletes it later), and
            // not with this facade either.
            if (thread->isRunning())
                thread->setParent(nullptr);
            else
                thread->deleteLater();
        }
        record->deleteLater();
    }
    writeDebug(QStringLiteral("Threads ended"));
}

// ---------------------------------------------------------------------------------------------
// Controllers

KVController* KVHandler::ControllerGet(const QString& pipeName) const
{
    // A port counts only once the facade has relayed its opening (record->opened), and only while
    // countsAsOpen holds.
    KVHCtrlData* record = m_controllers.value(pipeName).data();
    if (!record || !record->opened)
        return nullptr;
    KVController* controller = record->controller.data();
    return countsAsOpen(controller) ? controller : nullptr;
}

// Even with onlyOpen false, a port is listed only while the facade sees it opened and its
// controller still exists.
QList<KVController*> KVHandler::ControllerGetAll(bool onlyOpen) const
{
    QList<KVController*> result;
    for (const QPointer<KVHCtrlData>& record : m_controllers) {
        if (!record || !record->opened || !record->controller)
            continue;
        KVController* controller = record->controller.data();
        if (!onlyOpen || countsAsOpen(controller))
            result.append(controller);
    }
    return result;
}

bool KVHandler::isControllerOpen(const QString& pipeName) const
{
    return ControllerGet(pipeName) != nullptr;
}

bool KVHandler::isControllerOpenAny() const
{
    for (auto it = m_controllers.cbegin(); it != m_controllers.cend(); ++it) {
        if (isControllerOpen(it.key()))
            return true;
    }
    return false;
}

bool KVHandler::isControllerUploadingAny() const
{
    for (const QPointer<KVHCtrlData>& record : m_controllers) {
        // isUploading is called directly from the caller's thread.
        if (record && record->opened && record->controller && record->controller->isUploading())
            return true;
    }
    return false;
}

void KVHandler::addPreDefinedDevice(const QString& pipeName, quint8 address, quint16 moduleType)
{
    // A repeated address replaces the earlier module type for that port.
    m_preDefinedDevices[pipeName].insert(address, moduleType);
}

void KVHandler::clrPreDefinedDevices()
{
    // Devices already handed to existing controllers are not touched.
    m_preDefinedDevices.clear();
}

void KVHandler::CloudConnectionEnable(bool enable)
{
    // The signal is emitted only when the setting changes.
    if (enable == m_cloudEnabled)
        return;
    m_cloudEnabled = enable;
    emit sigCloudConnectionEnable(enable);
}

void KVHandler::writeDebug(QString msg)
{
    if (!m_debugFile.isOpen())
        return;
    // Lines read like "14:03:07.125 - Ports closed" and end in CR LF. They are written as Latin-1
    // and flushed line by line.
    const QString line = QStringLiteral("%1 - %2\r\n").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")), msg);
    m_debugFile.write(line.toLatin1());
    m_debugFile.flush();
}

// ---------------------------------------------------------------------------------------------
// Relays of the controllers' signals (GUI thread)

void KVHandler::onControllerOpening(QString pipename)
{
    if (KVHCtrlData* record = m_controllers.value(pipename).data()) {
        // Reopening resets the port's marks, so a closing mark left from an earlier close no
        // longer stops blocking calls.
        record->opened = true;
        record->scanEnded = false;
        record->closing = false;
    }
    emit sigControllerOpening(pipename);
    // sigPortsOpening is emitted once per round, until onControllerClosed finds no port open.
    if (!m_portsOpening) {
        emit sigPortsOpening();
        m_portsOpening = true;
    }
}

void KVHandler::onControllerOpened(QString pipename)
{
    emit sigControllerOpened(pipename);
}

void KVHandler::onControllerOpenFail(QString pipename, QString errMsg)
{
    emit sigControllerOpenFail(pipename, errMsg);
    // A failed open counts as a finished, non-aborted scan, so the aggregate scan completion is
    // not held back by this port.
    onControllerBusScanEnded(pipename, false);
}

void KVHandler::onControllerClosing(QString pipename)
{
    // The port thread has taken the close request already, but still reports the port opened
    // until it has torn it down: blocking calls look at this mark.
    if (KVHCtrlData* record = m_controllers.value(pipename).data())
        record->closing = true;
    emit sigControllerClosing(pipename);
}

void KVHandler::onControllerClosed(QString pipename)
{
    if (KVHCtrlData* record = m_controllers.value(pipename).data())
        record->opened = false;
    emit sigControllerClosed(pipename);
    // sigPortsClosed follows only when no record is still marked opened.
    for (const QPointer<KVHCtrlData>& record : qAsConst(m_controllers)) {
        if (record && record->opened)
            return;
    }
    m_portsOpening = false;
    emit sigPortsClosed();
}

void KVHandler::onControllerBusScanStarted(QString pipename)
{
    emit sigControllerBusScanStarted(pipename);
    // sigBusScanningStarted is emitted once per round, until the round is completed below.
    if (!m_busScanning) {
        m_busScanning = true;
        emit sigBusScanningStarted();
    }
}

void KVHandler::onControllerBusScanProgress(QString pipename, quint8 curDevId, quint8 maxDevId)
{
    emit sigControllerBusScanProgress(pipename, curDevId, maxDevId);
}

void KVHandler::onControllerBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType)
{
    emit sigControllerBusScanDeviceFound(pipename, deviceId, deviceType);
}

void KVHandler::onControllerBusScanEnded(QString pipename, bool aborted)
{
    if (KVHCtrlData* record = m_controllers.value(pipename).data())
        record->scanEnded = true;
    emit sigControllerBusScanEnded(pipename, aborted);
    if (!m_busScanning)
        return;
    // The round completes when every opened port has ended its scan, and the last port's aborted
    // flag is the one reported: A aborted, then B not aborted, gives
    // sigBusScanningCompleted(false).
    for (const QPointer<KVHCtrlData>& record : qAsConst(m_controllers)) {
        if (record && record->opened && !record->scanEnded)
            return;
    }
    m_busScanning = false;
    emit sigBusScanningCompleted(aborted);
}

void KVHandler::onDeviceCreated(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType)
{
    emit sigDeviceCreated(pipename, deviceId, deviceType, deviceSysType);
}

void KVHandler::onDeviceRemoved(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType)
{
    emit sigDeviceRemoved(pipename, deviceId, deviceType, deviceSysType);
}

// ---------------------------------------------------------------------------------------------
// Device calls

KVDevice* KVHandler::deviceCreate(KVController* controller, quint8 devId, quint16 devType, bool liveMode,
                                  bool enabled, QString Description)
{
    KVHCtrlData* record = recordOf(controller);
    KVController* c = record ? record->controller.data() : nullptr;
    if (!c)
        return nullptr;
    KVDevice* device = nullptr;
    // If the port thread is not running, invokeInThread returns without calling anything and
    // device stays null.
    invokeInThread(c, "deviceCreate", Q_RETURN_ARG(KVDevice*, device), Q_ARG(quint8, devId),
                   Q_ARG(quint16, devType), Q_ARG(bool, liveMode), Q_ARG(bool, enabled),
                   Q_ARG(QString, Description));
    return device;
}

bool KVHandler::deviceExists(KVController* controller, quint8 devId)
{
    KVHCtrlData* record = recordOf(controller);
    KVController* c = record ? record->controller.data() : nullptr;
    // Unlike create and remove, lookups call the controller directly from the caller's thread.
    return c && c->deviceExists(devId);
}

void KVHandler::deviceRemove(KVController* controller, quint8 devId)
{
    KVHCtrlData* record = recordOf(controller);
    if (KVController* c = record ? record->controller.data() : nullptr)
        invokeInThread(c, "deviceRemove", QGenericReturnArgument(), Q_ARG(quint8, devId));
}

void KVHandler::deviceRemoveAll(KVController* controller)
{
    KVHCtrlData* record = recordOf(controller);
    if (KVController* c = record ? record->controller.data() : nullptr)
        invokeInThread(c, "deviceRemoveAll", QGenericReturnArgument());
}

KVDevice* KVHandler::deviceGet(KVController* controller, quint8 devId)
{
    KVHCtrlData* record = recordOf(controller);
    KVController* c = record ? record->controller.data() : nullptr;
    return c ? c->deviceGet(devId) : nullptr;
}

QList<KVDevice*> KVHandler::deviceGetAll(KVController* controller)
{
    KVHCtrlData* record = recordOf(controller);
    KVController* c = record ? record->controller.data() : nullptr;
    return c ? c->deviceGetAll(0) : QList<KVDevice*>();
}

QList<quint8> KVHandler::deviceGetAllIds(KVController* controller)
{
    KVHCtrlData* record = recordOf(controller);
    KVController* c = record ? record->controller.data() : nullptr;
    return c ? c->deviceGetAllIds() : QList<quint8>();
}

QList<quint16> KVHandler::deviceGetAllTypes(KVController* controller)
{
    KVHCtrlData* record = recordOf(controller);
    KVController* c = record ? record->controller.data() : nullptr;
    return c ? c->deviceGetAllTypes() : QList<quint16>();
}

// ---------------------------------------------------------------------------------------------
// Register calls

namespace {

struct tCreatedHook {
    QMutex lock;
    std::function<void(KVRegister*)> hook; // guarded by lock
};

// Never destroyed: registers may still be created in other threads while the process ends.
tCreatedHook& createdHook()
{
    // Initialising a function-local static is thread-safe in C++, and the object lives on the
    // heap, so it is never destroyed.
    static tCreatedHook& h = *new tCreatedHook;
    return h;
}

} // namespace

void KVHandler::setRegisterCreatedHook(std::function<void(KVRegister*)> hook)
{
    tCreatedHook& h = createdHook();
    QMutexLocker locker(&h.lock);
    // An empty function turns the hook off.
    h.hook = std::move(hook);
}

KVRegister* KVHandler::createInDeviceThread(KVDevice* device, quint8 regId, PriorityTypes priority,
                                            RegDataTypes dataType, bool live, QObject* owner)
{
    if (!device)
        return nullptr;
    KVRegister* reg = nullptr;
    // registerCreateOwned takes the owner before the live flag, unlike this function's parameters.
    invokeInThread(device, "registerCreateOwned", Q_RETURN_ARG(KVRegister*, reg), Q_ARG(quint8, regId),
                   Q_ARG(PriorityTypes, priority), Q_ARG(RegDataTypes, dataType), Q_ARG(QObject*, owner),
                   Q_ARG(bool, live));
    if (!reg)
        return nullptr;
    // The hook sees the register as the device's thread left it: nothing here touches it first.
    std::function<void(KVRegister*)> hook;
    {
        tCreatedHook& h = createdHook();
        QMutexLocker locker(&h.lock);
        // The hook is copied under the lock and called outside it, so a hook may itself call
        // setRegisterCreatedHook without blocking on the lock.
        hook = h.hook;
    }
    if (hook)
        hook(reg);
    return reg;
}

KVRegister* KVHandler::registerCreate(KVDevice* device, quint8 regId, PriorityTypes priority, RegDataTypes dataType)
{
    // The short form creates a live register with no owner.
    return createInDeviceThread(device, regId, priority, dataType, true, nullptr);
}

KVRegister* KVHandler::registerCreate(KVDevice* device, quint8 regId, PriorityTypes priority, RegDataTypes dataType,
                                      RegisterPolling polling, QObject* owner)
{
    // Only PolledContinuously makes the register live.
    return createInDeviceThread(device, regId, priority, dataType, polling == PolledContinuously, owner);
}

bool KVHandler::registerExists(KVDevice* device, quint8 regId)
{
    return device && device->registerExists(regId);
}

void KVHandler::registerRemove(KVDevice* device, quint8 regId)
{
    if (device)
        invokeInThread(device, "registerRemove", QGenericReturnArgument(), Q_ARG(quint8, regId));
}

void KVHandler::registerRemoveAll(KVDevice* device)
{
    if (device)
        invokeInThread(device, "registerRemoveAll", QGenericReturnArgument());
}

KVRegister* KVHandler::registerGet(KVDevice* device, quint8 regId)
{
    // Lookups on the device run in the caller's thread, unlike creation and removal.
    return device ? device->registerGet(regId) : nullptr;
}

QList<KVRegister*> KVHandler::registerGetAll(KVDevice* device)
{
    return device ? device->registerGetAll() : QList<KVRegister*>();
}

QList<quint8> KVHandler::registerGetAllIds(KVDevice* device)
{
    return device ? device->registerGetAllIds() : QList<quint8>();
}

QList<quint8> KVHandler::registerGetAllIds(KVDevice* device, PriorityTypes priority)
{
    return device ? device->registerGetAllIds(priority) : QList<quint8>();
}
