// KVController: the device service (which device and which register next), dedication, the
// index lock and the serial speed change.
#include "kvcontroller.h"

#include "kvdevice.h"
#include "kvhandler.h"
#include "kvlogging.h"
#include "kvpipe.h"

namespace {
constexpr quint8 kSpeedRegister = 0x68;
constexpr quint8 kMsgWrite = 5;
constexpr qint64 kBusyRetrySpacingMs = 100;
} // namespace

void KVController::setSlowServiceDelay(int ms)
{
    slowServiceDelay = ms;
    slowService = ms != 0;
}

int KVController::getSlowServiceDelay() const
{
    return slowServiceDelay;
}

void KVController::setDedicatedDeviceId(short id)
{
    dedicatedDeviceId = (id >= 0 && deviceGet(quint8(id & 0xFF))) ? qint16(id & 0xFF) : qint16(-1);
    for (KVDevice* device : deviceGetAll(0))
        device->deviceSetEnabled(dedicatedDeviceId == -1 || device->deviceId() == dedicatedDeviceId);
}

void KVController::collectServiceCandidates()
{
    serviceCandidates.clear();
    serviceDevices.clear();
    {
        QReadLocker locker(&lock);
        for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
            if (KVDevice* device = it.value().data())
                serviceDevices.push_back(device);
        }
    }
    // Devices are deleted only in this thread; they are asked after the lock was released, and
    // their pointers stay good for the turn.
    for (KVDevice* device : serviceDevices) {
        if (deviceInMode(device, DevModeDownloadingLog))
            serviceCandidates.push_back(device);
    }
    if (serviceCandidates.empty()) {
        for (KVDevice* device : serviceDevices) {
            if (deviceInMode(device, DevModes(255)))
                serviceCandidates.push_back(device);
        }
    }
}

// Takes the register of one device (address >= 0) or of the lowest address (address < 0) out
// of a one-per-device retry list. Entries whose register is gone are dropped on the way.
KVRegister* KVController::takeRetry(tRetryMap& list, int address)
{
    auto it = address >= 0 ? list.find(quint8(address)) : list.begin();
    while (it != list.end()) {
        KVRegister* reg = it.value();
        if (reg) {
            list.erase(it);
            return reg;
        }
        it = list.erase(it);
        if (address >= 0)
            break;
    }
    return nullptr;
}

// The most recently queued busy retry of one device (or of the lowest address), at most one
// per 100 ms on the port.
KVRegister* KVController::takeBusyRetry(int address)
{
    if (busyRetryTimer.elapsed() <= kBusyRetrySpacingMs)
        return nullptr;
    auto it = address >= 0 ? busyRetryRegs.find(quint8(address)) : busyRetryRegs.begin();
    while (it != busyRetryRegs.end()) {
        const quint8 key = it.key();
        if (address >= 0 && key != quint8(address))
            break;
        KVRegister* reg = it.value();
        it = busyRetryRegs.erase(it);
        if (reg) {
            reg->busyRetryWaiting = false;
            busyRetryTimer.start();
            return reg;
        }
    }
    return nullptr;
}

void KVController::deviceService()
{
    currentDevice = nullptr;
    currentRegister = nullptr;

    if (speedChangePending) {
        speedChangePending = false;
        const qint8 pipeSpeed = pipe ? pipe->pipeSpeed() : 0;
        if (speedChangeTries > 0) {
            if (speedCap != pipeSpeed) {
                if (speedCap == 0) {
                    emit sigChangeSerialSpeed(0);
                    rearm(10);
                    return;
                }
                --speedChangeTries;
                regSpeedChangeWrite();
                return;
            }
        } else if (pipeSpeed > 0) {
            speedCap = 0;
            emit sigChangeSerialSpeed(0);
        }
    }

    if (slowService) {
        if (slowServiceTimer.elapsed() <= slowServiceDelay) {
            rearm(1);
            return;
        }
        slowServiceTimer.start();
    }

    KVDevice* device = nullptr;
    if (dedicatedDeviceId >= 0 && dedicatedDeviceId <= 255)
        device = deviceGet(quint8(dedicatedDeviceId));
    else if (indexLockDeviceId >= 0 && indexLockDeviceId <= 255)
        device = deviceGet(quint8(indexLockDeviceId));

    if (!device) {
        collectServiceCandidates();
        const std::vector<KVDevice*>& candidates = serviceCandidates;
        const int count = int(candidates.size());
        if (deviceIndex >= count)
            deviceIndex = 0;
        for (int pass = 0; pass < 2 && !device; ++pass) {
            while (deviceIndex < count) {
                KVDevice* candidate = candidates[size_t(deviceIndex)];
                ++deviceIndex;
                if (candidate->deviceEnabled()) {
                    device = candidate;
                    break;
                }
            }
            if (!device)
                deviceIndex = 0;
        }
    }
    currentDevice = device;

    KVRegister* reg = nullptr;
    const int address = device ? int(device->deviceId()) : -1;
    reg = takeRetry(comRetryRegs, address);
    if (!reg)
        reg = takeRetry(timeoutRetryRegs, address);
    if (!reg)
        reg = takeRetry(crcRetryRegs, address);
    if (!reg)
        reg = takeBusyRetry(address);
    if (!reg) {
        reg = readWriteRegsTakeFirst();
        if (reg)
            reg->setRetryCounters();
    }
    // The device's own turn goes on while one of its registers waits out the busy spacing, so
    // a busy device keeps reporting its status bits and error code. Its scheduler passes the
    // waiting registers over; one it names all the same (the register a mode reads whatever
    // the state) is not sent before its retry is due.
    if (!reg && device) {
        reg = device->getProcessRegister();
        if (reg && reg->busyRetryWaiting)
            reg = nullptr;
    }

    if (!reg) {
        rearmIdle();
        return;
    }

    if (dedicatedDeviceId < 0) {
        const bool indexRequest = reg->hasDedicatedIndexRequest();
        if (indexLockDeviceId < 0 && indexRequest)
            indexLockDeviceId = reg->deviceId();
        else if (indexLockDeviceId == reg->deviceId() && !indexRequest)
            indexLockDeviceId = -1;
    }

    currentRegister = reg;
    registerService();
}

// ---------------------------------------------------------------------------------------------
// Serial speed change

void KVController::regSpeedChangeWrite()
{
    if (!serviceRegister) {
        rearm(10);
        return;
    }
    QByteArray data;
    KVHandler::SetInt8(data, quint8(speedCap), 0);
    disconnectServiceRegister();
    serviceRegister->setRegisterId(kSpeedRegister);
    serviceRegister->setDeviceId(speedChangeDeviceId);
    setServiceWriteHandler(&KVController::regSpeedChangeWriteResult);
    sendMessage(portTimeout, serviceRegister, speedChangeDeviceId, kSpeedRegister, kMsgWrite, data, 0);
}

void KVController::regSpeedChangeWriteResult(KVRegister* reg, RegSetStatusTypes status, QByteArray writeData,
                                             quint32 writeIndex, quint8 writeType)
{
    Q_UNUSED(reg)
    Q_UNUSED(writeData)
    Q_UNUSED(writeIndex)
    Q_UNUSED(writeType)
    disconnectServiceRegister();
    if (status == RegSetSuccessful)
        emit sigChangeSerialSpeed(speedCap);
    rearm(10);
}

void KVController::slotDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error)
{
    Q_UNUSED(oldMode)
    Q_UNUSED(error)
    if (!device || !pipeSerial || !KVHandler::IsModuleTypeMainboard(device->deviceType()))
        return;
    const qint8 capability = device->deviceModuleSpeedCap();
    if (capability == 0)
        return;
    if (newMode == DevModeNormal)
        speedCap = capability;
    else if (newMode == DevModeTimeout)
        speedCap = 0;
    else
        return;
    speedChangePending = true;
    speedChangeDeviceId = device->deviceId();
    qCDebug(lcKvTransactions) << "Changing speed to:" << speedCap;
}
