// KVController: the bus scan and the predefined devices.
#include "kvcontroller.h"

#include "kvdevice.h"
#include "kvhandler.h"
#include "kvlogging.h"

#include <QTimer>

namespace {
constexpr quint8 kModuleTypeRegister = 0x61;
constexpr quint8 kMsgRead = 4;
constexpr int kProbeAddress = 128;
constexpr quint8 kProbeEnd = 160;
constexpr quint8 kShortEnd = 40;

bool isPicFamily(quint16 type)
{
    return type >= 0x20 && type <= 0x2F;
}
} // namespace

// Predefined devices decide the range: from the smallest to the largest address, or, when one
// of them needs the fixed master address, that address alone.
void KVController::applyPreDefinedRange()
{
    if (preDefinedDevices.isEmpty())
        return;
    specificScan = true;
    specificScanStart = preDefinedDevices.firstKey();
    specificScanEnd = preDefinedDevices.firstKey();
    for (auto it = preDefinedDevices.cbegin(); it != preDefinedDevices.cend(); ++it) {
        specificScanStart = qMin(specificScanStart, it.key());
        specificScanEnd = qMax(specificScanEnd, it.key());
        if (it.value() == 0 || isPicFamily(it.value())) {
            legacyMaster = true;
            specificScanStart = it.key();
            specificScanEnd = it.key();
            break;
        }
    }
}

void KVController::busScanning()
{
    if (!scanning) {
        if (!scanRequested) {
            deviceService();
            return;
        }
        scanning = true;
        if (legacyMaster) {
            if (specificScan) {
                scanAddress = specificScanStart;
                scanEnd = specificScanEnd;
            } else {
                scanAddress = 1;
                scanEnd = kShortEnd;
            }
            probe128 = false;
        } else if (specificScan) {
            scanAddress = specificScanStart;
            scanEnd = specificScanEnd;
            probe128 = false;
        } else {
            scanAddress = kProbeAddress;
            scanEnd = kProbeEnd;
            probe128 = true;
        }
        firstScanAddress = probe128 ? quint8(1) : quint8(scanAddress);
        lastScanAddress = quint8(scanEnd);
        emit sigBusScanStarted(pipeName);
        busScanVisit();
        return;
    }

    if (scanAddress >= scanEnd || scanStopRequested) {
        busScanEnd();
        return;
    }
    ++scanAddress;
    busScanVisit();
}

void KVController::busScanVisit()
{
    const quint8 address = quint8(scanAddress);
    const auto predefined = preDefinedDevices.constFind(address);
    if (predefined != preDefinedDevices.cend()) {
        emit sigBusScanProgress(pipeName, address, scanEnd);
        deviceCreate(address, predefined.value(), true, true, QString());
        emit sigBusScanDeviceFound(pipeName, address, predefined.value());
        rearm(50);
        return;
    }
    busScanSend(0);
    emit sigBusScanProgress(pipeName, address, scanEnd);
}

void KVController::busScanSend(int scanTry)
{
    this->scanTry = scanTry;
    if (!serviceRegister) {
        rearm(1);
        return;
    }
    const quint8 address = quint8(scanAddress);
    disconnectServiceRegister();
    serviceRegister->setRegisterId(kModuleTypeRegister);
    serviceRegister->setDeviceId(address);
    serviceRegister->setReadRequest();
    setServiceReadHandler(&KVController::busScanResult);
    sendMessage(portTimeout, serviceRegister, address, kModuleTypeRegister, kMsgRead, QByteArray(), 0);
}

void KVController::busScanReSend()
{
    // The port may have closed, or been asked to close, in the millisecond before the repeat.
    if (!opened || !scanning || closeRequested) {
        rearm(1);
        return;
    }
    busScanSend(scanTry + 1);
}

void KVController::busScanResult(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested)
{
    Q_UNUSED(dataType)
    Q_UNUSED(readIndex)
    Q_UNUSED(requested)
    disconnectServiceRegister();
    const quint8 address = reg->deviceId();

    if (status == RegGetSuccessful && !readData.isEmpty()) {
        if (address == kProbeAddress && probe128) {
            scanAddress = 0;
            scanEnd = kProbeEnd;
            probe128 = false;
        }
        // Such modules answer with their type followed by their address.
        if (readData.size() == 2 && isPicFamily(quint8(readData.at(0))) && quint8(readData.at(1)) == address)
            readData.chop(1);
        if (deviceGetAllIds(DevModes(255)).contains(address)) {
            rearm(1);
            return;
        }
        const quint16 moduleType = readData.size() >= 2 ? KVHandler::GetInt16(readData, 0)
                                                        : quint16(quint8(readData.at(0)));
        if (autoMode)
            deviceCreate(address, moduleType, liveMode, true, QString());
        emit sigBusScanDeviceFound(pipeName, address, moduleType);
        rearm(1);
        return;
    }

    if (scanTry < scanProbeRepeats && status != RegGetNacked) {
        QTimer::singleShot(1, this, &KVController::busScanReSend);
        return;
    }
    // The reply to a query that timed out may still come, while the repeat waits: it names the
    // earlier master address and ends the repeat as a communication error. Something at the
    // address did answer, only late (a device or the line held up for a moment), so the
    // address is asked once more before it counts as empty.
    if (status == RegGetComError && scanTry > 0 && scanTry == scanProbeRepeats) {
        QTimer::singleShot(1, this, &KVController::busScanReSend);
        return;
    }
    if (address == kProbeAddress && probe128) {
        scanAddress = 0;
        scanEnd = kShortEnd;
        probe128 = false;
    }
    rearm(1);
}

void KVController::busScanEnd()
{
    const bool aborted = scanStopRequested;
    {
        QWriteLocker locker(&lock);
        scanRequested = false;
        scanning = false;
    }
    emit sigBusScanEnded(pipeName, aborted);
    scanStopRequested = false;

    if (!autoMode || !deviceGetAllIds(DevModes(255)).isEmpty()) {
        deviceService();
        return;
    }
    // Nothing answered anywhere: an automatic scan gives the port up.
    closeRequested = true;
    rearm(1);
}
