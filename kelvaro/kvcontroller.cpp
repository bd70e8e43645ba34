#include "kvcontroller.h"

#include "kvdevice.h"
#include "kvdevicelogger.h"
#include "kvhandler.h"
#include "kvlogging.h"
#include "kvmsgservice.h"
#include "kvnetworkpipe.h"
#include "kvpipelistentry.h"
#include "kvprecisetimer.h"
#include "kvserialpipe.h"

#include <QMetaMethod>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {
// Why the writes still queued on a register are dropped; ends the log line that counts them.
const char* const kPortCloses = "its port closes";
const char* const kDeviceGone = "its device went away";
} // namespace

KVController::KVController(KVHandler* handler, QString pipeName, bool autoMode, bool liveMode, QObject* parent)
    : QObject(parent), pipeName(pipeName), handler(handler)
{
    KVHandler::registerMetaTypes();
    qRegisterMetaType<KVDevice*>("KVDevice*");
    qRegisterMetaType<KVRegister*>("KVRegister*");

    this->autoMode = autoMode;
    this->liveMode = liveMode;

    const KVPipeListEntry entry = handler ? handler->GetPipe(pipeName) : KVPipeListEntry();
    if (entry.isValid()) {
        pipeSerial = entry.pipeSerial();
        portTimeout = entry.pipeTimeout();
    } else {
        pipeSerial = false;
        portTimeout = 50;
    }

    serviceRegister = new KVRegister(this);
    connect(serviceRegister, &KVRegister::sigRegisterRead, this, &KVController::serviceRegisterRead,
            Qt::DirectConnection);
    connect(serviceRegister, &KVRegister::sigRegisterWrite, this, &KVController::serviceRegisterWrite,
            Qt::DirectConnection);

    opened = false;
    openRequested = false;
    closeRequested = false;
    scanRequested = false;
    scanStopRequested = false;
    scanning = false;
    speedChangeTries = 3;
    speedCap = 0;
    requestRepeats = 2;
    slowServiceTimer.start();
    busyRetryTimer.start();

    // The loop rests 1 ms after each outcome. On a fast bus the rest is most of every
    // request's time, so it is kept to the microsecond: a Qt timer would make it 1.1 to 2 ms.
    loopTimer = new KVPreciseTimer(this);
    connect(loopTimer, &KVPreciseTimer::timeout, this, &KVController::mainloop);

    loggerThread = new QThread(this);
    loggerThread->setObjectName(QStringLiteral("DeviceLogger ") + pipeName);
    deviceLogger = new KVDeviceLogger(this, nullptr);
    deviceLogger->moveToThread(loggerThread);
    connect(loggerThread, &QThread::started, deviceLogger, &KVDeviceLogger::slotStartDeviceLogging);
    connect(loggerThread, &QThread::finished, deviceLogger, &QObject::deleteLater);
    connect(loggerThread, &QThread::finished, loggerThread, &QObject::deleteLater);
    connect(this, &KVController::sigStartDeviceLogging, deviceLogger, &KVDeviceLogger::slotStartDeviceLogging);
    connect(this, &KVController::sigStopDeviceLogging, deviceLogger, &KVDeviceLogger::slotStopDeviceLogging);
    loggerThread->start(QThread::InheritPriority);
}

KVController::~KVController()
{
    if (loggerThread) {
        QThread* thread = loggerThread;
        thread->quit();
        if (!thread->wait(2000)) {
            qCDebug(lcKvTransactions) << "Error quiting DeviceLoggerThread" << thread->objectName();
            // A running thread must not be destroyed with its parent; it is left to end on
            // its own.
            thread->setParent(nullptr);
        }
    }

    for (const QPointer<KVDevice>& device : qAsConst(devices)) {
        if (device)
            device->deleteLater();
    }
    if (pipe)
        pipe->deleteLater();
}

// ---------------------------------------------------------------------------------------------
// Main loop

void KVController::rearm(int ms)
{
    // The rest counts from here, the moment the outcome has been handled.
    idleRestArmed = false;
    idleRestPosted.store(false, std::memory_order_relaxed);
    loopTimer->start(qint64(ms) * 1000);
}

void KVController::rearmIdle()
{
    rearm(1);
    idleRestArmed = true;
    idleRestPosted.store(true, std::memory_order_release);
}

void KVController::wakeLoop()
{
    // One relaxed load on the common path: the loop is busy or resting after an outcome.
    if (!idleRestPosted.load(std::memory_order_relaxed) || !idleRestPosted.exchange(false))
        return;
    QMetaObject::invokeMethod(this, &KVController::wakeFromIdle, Qt::QueuedConnection);
}

KVController* KVController::ownerOf(const QObject* obj)
{
    // Registers belong to a device or to the controller itself, devices to the controller;
    // the links never change after creation.
    for (int hop = 0; obj && hop < 3; ++hop) {
        if (auto* controller = qobject_cast<KVController*>(const_cast<QObject*>(obj)))
            return controller;
        obj = obj->parent();
    }
    return nullptr;
}

void KVController::wakeOwnerOf(const QObject* obj)
{
    if (KVController* controller = ownerOf(obj))
        controller->wakeLoop();
}

void KVController::wakeFromIdle()
{
    // The rest may have ended meanwhile and the loop gone on; then this wake is spent.
    if (!idleRestArmed || !loopTimer->isActive())
        return;
    loopTimer->stop();
    mainloop();
}

void KVController::mainloop()
{
    idleRestArmed = false;
    idleRestPosted.store(false, std::memory_order_relaxed);
    if (!opened) {
        bool openNow = false;
        {
            // Taken under the lock: a close asked meanwhile may have withdrawn the request.
            QWriteLocker locker(&lock);
            if (openRequested) {
                openNow = true;
                scanning = false;
                opening = true;
                openRequested = false;
                closeRequested = false;
                scanRequested = false;
                scanStopRequested = false;
            }
        }
        if (openNow) {
            openCommunicationPipe();
            QWriteLocker locker(&lock);
            opening = false;
            // A close asked while an open failed finds nothing left to close.
            if (!opened)
                closeRequested = false;
        }
        rearm(10);
        return;
    }

    if (closeRequested) {
        closeCommunicationPipe();
        {
            // Cleared only now that the port is closed: an open asked during the close has
            // seen it pending and opens the port afterwards (open()).
            QWriteLocker locker(&lock);
            closeRequested = false;
        }
        rearm(10);
        return;
    }

    busScanning();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void KVController::openCommunicationPipe()
{
    if (opened)
        return;

    emit sigOpening(pipeName);

    const KVPipeListEntry entry = handler ? handler->GetPipe(pipeName) : KVPipeListEntry();
    if (!entry.isValid()) {
        emit sigOpenFail(pipeName, tr("%1 not found").arg(pipeName));
        opened = true;
        closeCommunicationPipe();
        return;
    }

    pipeSerial = entry.pipeSerial();
    portTimeout = entry.pipeTimeout();
    if (pipeSerial) {
        auto* serial = new KVSerialPipe(entry.pipeName(), entry.pipeTimeout(), this);
        connect(this, &KVController::sigChangeSerialSpeed, serial, &KVSerialPipe::slotChangeSpeed,
                Qt::DirectConnection);
        pipe = serial;
    } else {
        pipe = new KVNetworkPipe(entry.pipeName(), entry.pipeHostAddress(), entry.pipeHostPort(),
                                 entry.pipeClientAddress(), entry.pipeClientPort(), entry.pipeProtocol(),
                                 entry.pipeTimeout(), this);
    }

    msgService = new KVMsgService(pipe, pipe);
    connect(msgService, &KVMsgService::sigReceiverStatus, this, &KVController::slotPassRxMessage,
            Qt::DirectConnection);
    connect(msgService, &KVMsgService::sigMessageServiceReport, this, &KVController::slotMessageServiceReport,
            Qt::DirectConnection);
    connect(msgService, &KVMsgService::sigKelvaroMessageData, this, &KVController::sigKelvaroMessageData);
    // Nobody outside may listen to the relayed trace; then the service need not build it.
    QPointer<KVController> relay(this);
    msgService->setTraceRelayWanted(
        [relay] { return relay && relay->traceListened(); });
    connect(pipe, &KVPipe::sigFatalError, this, &KVController::errorClose, Qt::DirectConnection);

    opened = pipe->open();

    if (opened) {
        legacyMaster = false;
        specificScan = false;
        specificScanStart = 1;
        specificScanEnd = 160;
        scanProbeRepeats = handler ? handler->scanProbeRepeats() : KVHandler::DefaultScanProbeRepeats;
        logStatusRepeatMs = handler ? handler->logStatusRepeatMs() : KVDevice::DefaultLogStatusRepeatMs;
        if (handler && handler->GetAdvancedSettingsEnabled()) {
            legacyMaster = handler->GetLegacyScanningStatus();
            specificScan = handler->GetSpecificScanRangeStatus();
            if (specificScan) {
                quint8 first = 1;
                quint8 last = 160;
                handler->GetSpecificScanRange(first, last);
                specificScanStart = first;
                specificScanEnd = last;
            }
        }
        applyPreDefinedRange();

        scanning = false;
        dedicatedDeviceId = -1;
        indexLockDeviceId = -1;
        deviceIndex = 0;
        currentRegister = nullptr;
        emit sigOpened(pipeName);
        if (autoMode)
            startBusScan();
    } else {
        emit sigOpenFail(pipeName, pipe->getOpenErrMessage());
        opened = true;
        closeCommunicationPipe();
    }
}

void KVController::closeCommunicationPipe()
{
    if (!opened)
        return;

    // A request still out gets no answer any more: it ends before the close is reported.
    endRequestInFlight();
    if (scanning) {
        scanning = false;
        emit sigBusScanEnded(pipeName, true);
    }
    emit sigClosing(pipeName);
    removeDevices({}, kPortCloses);

    // Whatever is still on its way belongs to the old pipe.
    if (msgService)
        msgService->disconnect(this);
    disconnectServiceRegister();
    pendingRequest = tPendingRequest();
    currentDevice = nullptr;
    currentRegister = nullptr;
    // Registers waiting here that belong to no device of the port (those of the facade's
    // blocking calls) end with the port as well.
    QList<QPointer<KVRegister>> waiting;
    {
        QWriteLocker locker(&lock);
        waiting.swap(readWriteRegs);
    }
    waiting << busyRetryRegs.values() << timeoutRetryRegs.values() << crcRetryRegs.values()
            << comRetryRegs.values();
    for (const QPointer<KVRegister>& reg : qAsConst(waiting)) {
        if (reg) {
            reg->busyRetryWaiting = false;
            dropQueuedWrites(reg, kPortCloses);
        }
    }
    busyRetryRegs.clear();
    timeoutRetryRegs.clear();
    crcRetryRegs.clear();
    comRetryRegs.clear();
    writesAwaitingRetry.clear();
    speedChangePending = false;

    if (pipe) {
        pipe->disconnect(this);
        disconnect(this, &KVController::sigChangeSerialSpeed, nullptr, nullptr);
        pipe->close();
        pipe->deleteLater();
    }
    pipe = nullptr;
    msgService = nullptr;

    opened = false;
    emit sigClosed(pipeName);
}

// ---------------------------------------------------------------------------------------------
// Requests from other threads

void KVController::open()
{
    QWriteLocker locker(&lock);
    if (opening) {
        // The port is being opened; once a close asked meanwhile is through, it opens again.
        if (closeRequested)
            openRequested = true;
    } else if (!opened || closeRequested) {
        // A port with a close pending (or under way) is opened again once the close is through.
        openRequested = true;
    } else if (!scanning && autoMode) {
        scanRequested = true;
        scanStopRequested = false;
    }
}

void KVController::close()
{
    QWriteLocker locker(&lock);
    // The latest request wins: an open still waiting (for a close to end, or for its turn) is
    // withdrawn.
    openRequested = false;
    if (opened || opening)
        closeRequested = true;
}

void KVController::startBusScan()
{
    QWriteLocker locker(&lock);
    if (opened && !scanning) {
        scanRequested = true;
        scanStopRequested = false;
    }
}

void KVController::stopBusScan()
{
    QWriteLocker locker(&lock);
    if (opened && scanning)
        scanStopRequested = true;
}

void KVController::errorClose(QString errorStr)
{
    if (handler)
        handler->writeLogMessage(tr("Closing communication on %1 due to: %2").arg(pipeName, errorStr));
    close();
    // The line is gone: the request in flight would only end at its time-out. It ends now, and
    // the loop's next turn closes the port.
    if (QThread::currentThread() == thread())
        endRequestInFlight();
    else
        QMetaObject::invokeMethod(this, &KVController::endRequestInFlight, Qt::QueuedConnection);
}

void KVController::endRequestInFlight()
{
    const tPendingRequest request = pendingRequest;
    const tReadHandler readHandler = serviceReadHandler;
    const tWriteHandler writeHandler = serviceWriteHandler;
    if (!request.reg || (!readHandler && !writeHandler))
        return;
    // A report that still comes for it is discarded.
    pendingRequest = tPendingRequest();
    // The handler stores the result and re-arms the loop.
    if (readHandler)
        (this->*readHandler)(request.reg, RegGetPortClosed, RegDataRaw, QByteArray(), request.index, false);
    else
        (this->*writeHandler)(request.reg, RegSetPortClosed, request.data, request.index, request.msgType);
}

void KVController::slotFatalError(QString errorString)
{
    qCDebug(lcKvTransactions) << "Fatal error:" << errorString;
    QTimer::singleShot(1, this, &KVController::close);
}

void KVController::cloudConnectionEnable(bool enable)
{
    emit sigCloudConnectionEnable(enable);
}

QString KVController::getLogDatabasePath()
{
    return handler ? handler->getLogDatabasePath() : QString();
}

bool KVController::isUploading() const
{
    QMap<quint8, QPointer<KVDevice>> registry;
    {
        QReadLocker locker(&lock);
        registry = devices;
    }
    for (const QPointer<KVDevice>& device : qAsConst(registry)) {
        if (device && device->exists && device->deviceMode() == DevModeUploading)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Device registry

KVDevice* KVController::deviceCreate(quint8 devId, quint16 devType, bool liveMode, bool enabled,
                                     QString Description)
{
    if (KVDevice* present = deviceGet(devId)) {
        present->deviceSetLive(liveMode);
        present->deviceSetEnabled(enabled);
        present->deviceSetDescription(Description);
        if (KVHandler::IsModuleTypePIC(devType))
            legacyMaster = true;
        return present;
    }

    // Created before the lock is taken: the device's constructor takes its own locks.
    auto* device = new KVDevice(devId, devType, liveMode, enabled, Description, this);
    device->setLogStatusRepeatMs(logStatusRepeatMs);
    {
        QWriteLocker locker(&lock);
        devices.insert(devId, device);
    }

    connect(device, &KVDevice::sigDeviceModeChanged, this, &KVController::slotDeviceModeChanged);
    connect(device, &KVDevice::sigDeviceUploadStarted, this, &KVController::slotDeviceUploadStarted);
    connect(device, &KVDevice::sigDeviceUploadProgress, this, &KVController::slotDeviceUploadProgress);
    connect(device, &KVDevice::sigDeviceUploadEnded, this, &KVController::slotDeviceUploadEnded);
    connect(device, &KVDevice::sigDeviceLogOptimizedChanged, this, &KVController::slotDeviceLogOptimizedChanged);
    if (KVDeviceLogger* logger = deviceLogger.data()) {
        connect(device, &KVDevice::sigDeviceModeChanged, logger, &KVDeviceLogger::slotDeviceModeChanged);
        connect(device, &KVDevice::sigDeviceFastLogReStart, logger, &KVDeviceLogger::slotDeviceFastLogReStart);
        connect(device, &KVDevice::sigDeviceFastLogStatus, logger, &KVDeviceLogger::slotDeviceFastLogStatus);
        connect(device, &KVDevice::sigDeviceFastLogRead, logger, &KVDeviceLogger::slotDeviceFastLogSave);
        connect(device, &KVDevice::sigDeviceSlowLogReStart, logger, &KVDeviceLogger::slotDeviceSlowLogReStart);
        connect(device, &KVDevice::sigDeviceSlowLogStatus, logger, &KVDeviceLogger::slotDeviceSlowLogStatus);
        connect(device, &KVDevice::sigDeviceSlowLogRead, logger, &KVDeviceLogger::slotDeviceSlowLogSave);
        connect(device, &KVDevice::sigDeviceMainLogReStart, logger, &KVDeviceLogger::slotDeviceMainLogReStart);
        connect(device, &KVDevice::sigDeviceMainLogStatus, logger, &KVDeviceLogger::slotDeviceMainLogStatus);
        connect(device, &KVDevice::sigDeviceMainLogRead, logger, &KVDeviceLogger::slotDeviceMainLogSave);
        connect(device, &KVDevice::sigDeviceTextLogReStart, logger, &KVDeviceLogger::slotDeviceTextLogReStart);
        connect(device, &KVDevice::sigDeviceTextLogStatus, logger, &KVDeviceLogger::slotDeviceTextLogStatus);
        connect(device, &KVDevice::sigDeviceTextLogRead, logger, &KVDeviceLogger::slotDeviceTextLogSave);
    }

    emit sigDeviceCreated(pipeName, devId, device->deviceType(), device->deviceSysType());
    if (KVHandler::IsModuleTypePIC(devType))
        legacyMaster = true;
    return device;
}

bool KVController::deviceExists(quint8 devId)
{
    return deviceGet(devId) != nullptr;
}

void KVController::deviceRemove(quint8 devId)
{
    removeDevices({ devId }, kDeviceGone);
}

void KVController::deviceRemoveAll()
{
    removeDevices({}, kDeviceGone);
}

void KVController::removeDevices(const QList<quint8>& addresses, const char* why)
{
    QList<quint8> list = addresses;
    if (list.isEmpty()) {
        QReadLocker locker(&lock);
        list = devices.keys();
    }
    for (quint8 address : qAsConst(list)) {
        QPointer<KVDevice> device;
        {
            QWriteLocker locker(&lock);
            device = devices.value(address);
            if (!device)
                continue;
            device->exists = false;
        }
        // Its registers, also those it has removed itself, are served no more.
        for (KVRegister* reg : device->findChildren<KVRegister*>(QString(), Qt::FindDirectChildrenOnly))
            dropQueuedWrites(reg, why);
        emit sigDeviceRemoved(pipeName, address, device->deviceType(), device->deviceSysType());
    }
    forgetClosedRegisters();
}

void KVController::dropQueuedWrites(KVRegister* reg, const char* why)
{
    // A write on the wire keeps its place in the queue until its outcome is stored.
    const bool inFlight = reg == currentRegister && pendingRequest.reg
        && (serviceWriteHandler == &KVController::registerWriteResult
            || serviceWriteHandler == &KVController::registerIndexWriteResultWr);
    QList<tWriteQueueEntry> dropped = reg->closeWrites(inFlight ? 1 : 0);
    const QPointer<KVRegister> awaitingRetry = writesAwaitingRetry.take(reg);
    if (!inFlight && awaitingRetry == reg && !dropped.isEmpty()) {
        // It went out, but its outcome was to be asked again: it ends here.
        const tWriteQueueEntry sent = dropped.takeFirst();
        reg->storeWriteContent(RegSetPortClosed, sent.content, sent.index, sent.messageType);
    }
    if (dropped.isEmpty())
        return;
    qCInfo(lcKvTransactions).noquote()
        << QStringLiteral("%1 queued write(s) to register %2 of device %3 dropped unsent: %4")
               .arg(QString::number(dropped.size()),
                    QString::number(reg->registerId(), 16).rightJustified(2, QLatin1Char('0')).toUpper(),
                    QString::number(reg->deviceId()), QLatin1String(why));
}

void KVController::forgetClosedRegisters()
{
    const auto closed = [](const QPointer<KVRegister>& reg) { return reg && reg->writesClosed(); };
    for (tRetryMap* list : { &timeoutRetryRegs, &crcRetryRegs, &comRetryRegs }) {
        for (auto it = list->begin(); it != list->end();)
            it = closed(it.value()) ? list->erase(it) : std::next(it);
    }
    for (auto it = busyRetryRegs.begin(); it != busyRetryRegs.end();) {
        if (closed(it.value())) {
            it.value()->busyRetryWaiting = false;
            it = busyRetryRegs.erase(it);
        } else {
            ++it;
        }
    }
    // The registers are asked outside the controller's lock; entries appended meanwhile stay.
    QList<QPointer<KVRegister>> urgent;
    {
        QReadLocker locker(&lock);
        urgent = readWriteRegs;
    }
    QSet<const KVRegister*> gone;
    for (const QPointer<KVRegister>& reg : qAsConst(urgent)) {
        if (closed(reg))
            gone.insert(reg.data());
    }
    if (gone.isEmpty())
        return;
    QWriteLocker locker(&lock);
    readWriteRegs.erase(std::remove_if(readWriteRegs.begin(), readWriteRegs.end(),
                                       [&gone](const QPointer<KVRegister>& reg) { return gone.contains(reg.data()); }),
                        readWriteRegs.end());
}

void KVController::addPreDefinedDevice(quint8 devId, quint16 devType)
{
    preDefinedDevices.insert(devId, devType);
}

KVDevice* KVController::deviceGet(quint8 devId)
{
    QReadLocker locker(&lock);
    KVDevice* device = devices.value(devId).data();
    return device && device->exists ? device : nullptr;
}

QList<KVDevice*> KVController::deviceGetAll(quint16 devType)
{
    QMap<quint8, QPointer<KVDevice>> registry;
    {
        QReadLocker locker(&lock);
        registry = devices;
    }
    QList<KVDevice*> result;
    for (const QPointer<KVDevice>& device : qAsConst(registry)) {
        if (device && device->exists && (devType == 0 || device->deviceType() == devType))
            result.append(device.data());
    }
    return result;
}

QList<quint8> KVController::deviceGetAllIds(DevModes mode)
{
    QMap<quint8, QPointer<KVDevice>> registry;
    {
        QReadLocker locker(&lock);
        registry = devices;
    }
    QList<quint8> result;
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        if (deviceInMode(it.value().data(), mode))
            result.append(it.key());
    }
    return result;
}

bool KVController::deviceInMode(const KVDevice* device, DevModes mode)
{
    return device && device->exists && (mode == DevModes(255) || device->deviceMode() == mode);
}

QList<quint16> KVController::deviceGetAllTypes()
{
    QList<quint16> result;
    result.reserve(255);
    for (int i = 0; i < 255; ++i)
        result.append(0);
    for (KVDevice* device : deviceGetAll(0)) {
        const quint8 address = device->deviceId();
        if (address < 255)
            result[address] = device->deviceType();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The one path to the bus

void KVController::sendMessage(int timeout, KVRegister* reg, quint8 devId, quint8 regId, quint8 msgType,
                               QByteArray data, quint32 index)
{
    pendingRequest.reg = reg;
    pendingRequest.msgType = msgType;
    pendingRequest.data = data;
    pendingRequest.index = index;
    if (!msgService) {
        // Nothing can answer; the loop goes on and closes or reopens the port.
        qCDebug(lcKvTransactions) << pipeName << "no message service for request to" << devId << regId;
        disconnectServiceRegister();
        rearm(1);
        return;
    }
    msgService->slotSendMessage(legacyMaster, timeout, devId, regId, msgType, data, index);
}

// ---------------------------------------------------------------------------------------------
// Relays

void KVController::slotMessageServiceReport(int txTlgsSec, int rxTlgsSec, int txBytesSec, int rxBytesSec,
                                            int timeoutErrSec, int crcErrSec, int garbageErrSec,
                                            int overrunErrSec, int syncErrSec)
{
    emit sigServiceReport(pipeName, txTlgsSec, rxTlgsSec, txBytesSec, rxBytesSec, timeoutErrSec, crcErrSec,
                          garbageErrSec, overrunErrSec, syncErrSec);
}

void KVController::slotDeviceUploadStarted(KVDevice* device)
{
    if (!device)
        return;
    setDedicatedDeviceId(device->deviceId());
    emit sigDeviceUploadStarted(pipeName, device->deviceId(), device->deviceType(), device->deviceSysType());
}

void KVController::slotDeviceUploadProgress(KVDevice* device, int percent)
{
    if (!device)
        return;
    emit sigDeviceUploadProgress(pipeName, device->deviceId(), device->deviceType(), device->deviceSysType(),
                                 percent);
}

void KVController::slotDeviceUploadEnded(KVDevice* device, DevUplErrorTypes result)
{
    setDedicatedDeviceId(-1);
    if (!device)
        return;
    emit sigDeviceUploadEnded(pipeName, device->deviceId(), device->deviceType(), device->deviceSysType(),
                              result);
}

void KVController::slotDeviceLogOptimizedChanged(KVDevice* device, bool optimized)
{
    if (optimized && device)
        setDedicatedDeviceId(device->deviceId());
    else
        setDedicatedDeviceId(-1);
}

// ---------------------------------------------------------------------------------------------
// Whether the relayed trace has a receiver, kept up to date as connections come and go (in any
// thread), so that the message service can ask on every frame at no cost.

void KVController::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&KVController::sigKelvaroMessageData))
        traceListeners.markStale();
}

void KVController::disconnectNotify(const QMetaMethod& signal)
{
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&KVController::sigKelvaroMessageData))
        traceListeners.markStale();
}

bool KVController::traceListened() const
{
    return traceListeners.listened(
        [this] { return isSignalConnected(QMetaMethod::fromSignal(&KVController::sigKelvaroMessageData)); });
}
