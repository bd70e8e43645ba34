/*
 * Keeps a display copy of one bus device's state for the device tree. The constructor finds the
 * port's controller and device. attachKVDevice connects the device's change signals and copies its
 * values; each slot then stores a new value and emits sigDataChanged for the columns that show it.
 * Four log records track download and cloud progress, switch optimized download on while a save or
 * collect is pending, and feed an averaged cloud percentage. Every instance sits in a static list
 * and is connected to the shared apply-all check boxes, and the upload slots report program
 * columns only while that program is uploading.
 */
#include "devicedata.h"

#include "applog.h"
#include "devicehandlerdata.h"

#include <kvcontroller.h>
#include <kvdevice.h>
#include <kvhandler.h>

#include <QCheckBox>
#include <QtMath>

// Holds every live item: the constructor appends it and the destructor removes it. deviceDataList
// returns the list by value.
QList<DeviceData*> DeviceData::m_DeviceDataList;
// At construction, each box still alive gets connected to the new item's sigSetHeaderApply;
// QPointer lets boxes that have been destroyed be skipped.
QList<QPointer<QCheckBox>> DeviceData::chkBoxApplyAllList;
bool DeviceData::headerFlagApply = false;

namespace {

// Runs once during static initialisation, so the type is registered with the meta-type system
// before any item exists.
const int kTypesRegistered = [] {
    qRegisterMetaType<tFirmwareDelegateDetails>("tFirmwareDelegateDetails");
    return 0;
}();

// Column of each log's download state and of its cloud transfer.
const int kLogColumn[4] = {40, 41, 42, 43};
// Both tables are indexed by the LogTypes value, in the same way as m_logs.
const int kCloudColumn[4] = {44, 45, 46, 47};

// How many messages each error counter keeps.
constexpr int kMaxCounterMessages = 10;

} // namespace

// Starts from disabled mode, no error and no upload error. attachKVDevice overwrites these from
// the device when the port has one.
DeviceData::DeviceData(const QString& pipeName, quint8 address, quint16 moduleType, DeviceHandlerData* handler)
    : DHDataItem(handler)
    , dhHandler(handler)
    , kvHandler(handler->kvHandler)
    , m_pipeName(pipeName)
    , m_deviceId(address)
    , m_deviceType(moduleType)
    , m_modeStr(KVHandler::GetModuleModeStr(DevModeDisabled))
    , m_errorStr(KVHandler::GetModuleErrorStr(DevErrNone))
    , m_uploadErrorStr(KVHandler::GetUploadErrorStr(UplErrNone))
{
    hiddenWithoutExtension = true;

    // Without a controller no device is attached, so the row keeps the passed address and module
    // type and the default strings.
    kvController = DeviceHandlerData::portController(kvHandler, pipeName);
    if (kvController)
        attachKVDevice(DeviceHandlerData::portDevice(kvHandler, kvController, address, moduleType));

    m_DeviceDataList.append(this);
    for (const QPointer<QCheckBox>& box : qAsConst(chkBoxApplyAllList)) {
        if (box)
            connect(this, &DeviceData::sigSetHeaderApply, box.data(), &QCheckBox::setChecked);
    }
    m_applyFlag = false;
    createActions();
}

DeviceData::~DeviceData()
{
    // removeAll drops every occurrence, so the static list never holds this item after
    // destruction.
    m_DeviceDataList.removeAll(this);
}

bool DeviceData::attachKVDevice(KVDevice* device)
{
    // Attaches at most once: a null device or a second call returns false and changes nothing.
    if (!device || kvDevice)
        return false;
    kvDevice = device;

    // Connected before the values are taken: the port thread may change one in between, and a
    // change made after the connection arrives as a queued call carrying the newer value, while
    // one made between a read and a later connection would be lost (a system type read as 0
    // leaves the device without its extension).
    connect(device, &KVDevice::sigDeviceIdChanged, this, &DeviceData::onKVDeviceIdChanged);
    connect(device, &KVDevice::sigDeviceTypeChanged, this, &DeviceData::onKVDeviceTypeChanged);
    connect(device, &KVDevice::sigDeviceSysTypeChanged, this, &DeviceData::onKVDeviceSysTypeChanged);
    connect(device, &KVDevice::sigDeviceModeChanged, this, &DeviceData::onKVDeviceModeChanged);
    connect(device, &KVDevice::sigDeviceEnableChanged, this, &DeviceData::onKVDeviceEnableChanged);
    connect(device, &KVDevice::sigDeviceFwVerChanged, this, &DeviceData::onKVDeviceFwVerChanged);
    connect(device, &KVDevice::sigDeviceBlVerChanged, this, &DeviceData::onKVDeviceBlVerChanged);
    connect(device, &KVDevice::sigDeviceModuleSerialChanged, this, &DeviceData::onKVDeviceModuleSerialChanged);
    connect(device, &KVDevice::sigDevicePCBSerialChanged, this, &DeviceData::onKVDevicePCBSerialChanged);

    m_deviceId = device->deviceId();
    m_deviceType = device->deviceType();
    m_sysType = device->deviceSysType();
    m_mode = device->deviceMode();
    m_modeStr = KVHandler::GetModuleModeStr(m_mode);
    m_enabled = device->deviceEnabled();
    m_error = device->deviceError();
    m_errorStr = KVHandler::GetModuleErrorStr(m_error);
    m_uploadError = device->deviceUploadError();
    m_uploadErrorStr = KVHandler::GetUploadErrorStr(m_uploadError);
    m_fwVersion = device->deviceFirmwareVersion();
    m_fwVersionStr = device->deviceFirmwareVersionStr();
    m_blVersion = device->deviceBootloaderVersion();
    m_blVersionStr = device->deviceBootloaderVersionStr();
    m_moduleSerial = device->deviceModuleSerialNumber();
    m_pcbSerial = device->devicePCBSerialNumber();
    m_pcbVersion = device->devicePCBVersion();
    m_userArea = device->deviceUserArea();
    m_speedCap = device->deviceModuleSpeedCap();
    m_statusBits = device->deviceStatusBits();
    m_errorCode = device->deviceErrorCode();
    m_accessCode = device->deviceAccessCode();
    m_uniqueId = device->uniqueId();
    m_busyCount = device->busyCount();
    m_timeoutCount = device->timeoutCount();
    m_nackCount = device->nackCount();
    m_crcCount = device->crcCount();
    m_comCount = device->comCount();

    // Per log: presence and download figures, then the restart relay.
    tLogStatus& fast = m_logs[LogTypeFast];
    fast.hasLog = device->deviceHasFastLog();
    fast.percent = device->deviceFastLogPercent(fast.logPos, fast.logSize);
    // Connects signal to signal, so this item's restart request for the log is re-emitted as the
    // device's own restart signal.
    connect(this, &DeviceData::sigDeviceFastLogReStart, device, &KVDevice::sigDeviceFastLogReStart);
    tLogStatus& slow = m_logs[LogTypeSlow];
    slow.hasLog = device->deviceHasSlowLog();
    slow.percent = device->deviceSlowLogPercent(slow.logPos, slow.logSize);
    connect(this, &DeviceData::sigDeviceSlowLogReStart, device, &KVDevice::sigDeviceSlowLogReStart);
    tLogStatus& main = m_logs[LogTypeMain];
    main.hasLog = device->deviceHasMainLog();
    main.percent = device->deviceMainLogPercent(main.logPos, main.logSize);
    connect(this, &DeviceData::sigDeviceMainLogReStart, device, &KVDevice::sigDeviceMainLogReStart);
    tLogStatus& text = m_logs[LogTypeText];
    text.hasLog = device->deviceHasTextLog();
    text.percent = device->deviceTextLogPercent(text.logPos, text.logSize);
    connect(this, &DeviceData::sigDeviceTextLogReStart, device, &KVDevice::sigDeviceTextLogReStart);
    for (const LogTypes log : {LogTypeFast, LogTypeSlow, LogTypeMain, LogTypeText})
        m_logs[log].stallReason = device->deviceLogStallReason(log);

    connect(device, &KVDevice::sigDevicePCBVersionChanged, this, &DeviceData::onKVDevicePCBVersionChanged);
    connect(device, &KVDevice::sigDeviceUserAreaChanged, this, &DeviceData::onKVDeviceUserAreaChanged);
    connect(device, &KVDevice::sigDeviceModuleSpeedCapChanged, this, &DeviceData::onKVDeviceModuleSpeedCapChanged);
    connect(device, &KVDevice::sigDeviceStatusBitsChanged, this, &DeviceData::onKVDeviceStatusBitsChanged);
    connect(device, &KVDevice::sigDeviceErrorCodeChanged, this, &DeviceData::onKVDeviceErrorCodeChanged);
    connect(device, &KVDevice::sigDeviceAccessCodeChanged, this, &DeviceData::onKVDeviceAccessCodeChanged);
    connect(device, &KVDevice::sigDeviceBusyCountChanged, this, &DeviceData::onKVDeviceBusyCountChanged);
    connect(device, &KVDevice::sigDeviceTimeoutCountChanged, this, &DeviceData::onKVDeviceTimeoutCountChanged);
    connect(device, &KVDevice::sigDeviceNackCountChanged, this, &DeviceData::onKVDeviceNackCountChanged);
    connect(device, &KVDevice::sigDeviceCrcCountChanged, this, &DeviceData::onKVDeviceCrcCountChanged);
    connect(device, &KVDevice::sigDeviceComCountChanged, this, &DeviceData::onKVDeviceComCountChanged);
    connect(device, &KVDevice::sigDeviceHasFastLogChanged, this, &DeviceData::onKVDeviceHasFastLogChanged);
    connect(device, &KVDevice::sigDeviceFastLogStatusChanged, this, &DeviceData::onKVDeviceFastLogStatusChanged);
    connect(device, &KVDevice::sigCloudFastLogStatusChanged, this, &DeviceData::onKVCloudFastLogStatusChanged);
    connect(device, &KVDevice::sigDeviceHasSlowLogChanged, this, &DeviceData::onKVDeviceHasSlowLogChanged);
    connect(device, &KVDevice::sigDeviceSlowLogStatusChanged, this, &DeviceData::onKVDeviceSlowLogStatusChanged);
    connect(device, &KVDevice::sigCloudSlowLogStatusChanged, this, &DeviceData::onKVCloudSlowLogStatusChanged);
    connect(device, &KVDevice::sigDeviceHasMainLogChanged, this, &DeviceData::onKVDeviceHasMainLogChanged);
    connect(device, &KVDevice::sigDeviceMainLogStatusChanged, this, &DeviceData::onKVDeviceMainLogStatusChanged);
    connect(device, &KVDevice::sigCloudMainLogStatusChanged, this, &DeviceData::onKVCloudMainLogStatusChanged);
    connect(device, &KVDevice::sigDeviceHasTextLogChanged, this, &DeviceData::onKVDeviceHasTextLogChanged);
    connect(device, &KVDevice::sigDeviceTextLogStatusChanged, this, &DeviceData::onKVDeviceTextLogStatusChanged);
    connect(device, &KVDevice::sigCloudTextLogStatusChanged, this, &DeviceData::onKVCloudTextLogStatusChanged);
    connect(device, &KVDevice::sigCloudConnectedStatusChanged, this, &DeviceData::onKVCloudConnectedChanged);
    connect(device, &KVDevice::sigDeviceLogStallChanged, this, &DeviceData::onKVDeviceLogStallChanged);
    connect(device, &KVDevice::sigDeviceUploadRequested, this, &DeviceData::onKVDeviceUploadRequested);
    connect(device, &KVDevice::sigDeviceUploadStarted, this, &DeviceData::onKVDeviceUploadStarted);
    connect(device, &KVDevice::sigDeviceUploadProgress, this, &DeviceData::onKVDeviceUploadProgress);
    connect(device, &KVDevice::sigDeviceUploadEnded, this, &DeviceData::onKVDeviceUploadEnded);
    return true;
}

// Each accessor returns null once the object behind its QPointer has been destroyed.
KVDevice* DeviceData::deviceKVDevice() const
{
    return kvDevice.data();
}

KVController* DeviceData::deviceKVController() const
{
    return kvController.data();
}

KVHandler* DeviceData::deviceKVHandler() const
{
    return kvHandler.data();
}

QList<DeviceData*> DeviceData::deviceDataList()
{
    return m_DeviceDataList;
}

DeviceData::tLogStatus& DeviceData::log(LogTypes logType)
{
    // Clamps the index to 0..3, so a value outside the range maps to the first or last record
    // instead of reading past m_logs.
    return m_logs[qBound(0, int(logType), 3)];
}

const DeviceData::tLogStatus& DeviceData::logStatus(LogTypes logType) const
{
    return m_logs[qBound(0, int(logType), 3)];
}

// ---- Reports of the bus device ------------------------------------------------------------------

void DeviceData::onKVDeviceIdChanged(KVDevice* device, quint8 oldDeviceId, quint8 newDeviceId)
{
    Q_UNUSED(device) Q_UNUSED(oldDeviceId)
    m_deviceId = newDeviceId;
    emit sigDataChanged(this, 3);
}

void DeviceData::onKVDeviceTypeChanged(KVDevice* device, quint16 oldDeviceType, quint16 newDeviceType)
{
    Q_UNUSED(device) Q_UNUSED(oldDeviceType)
    m_deviceType = newDeviceType;
    emit sigDataChanged(this, 5);
    // Type and system type both feed column 7, so each change reports column 7 along with its own
    // column.
    emit sigDataChanged(this, 7);
}

void DeviceData::onKVDeviceSysTypeChanged(KVDevice* device, quint8 sysType)
{
    Q_UNUSED(device)
    m_sysType = sysType;
    // Reports its own column and the shared column 7.
    emit sigDataChanged(this, 6);
    emit sigDataChanged(this, 7);
}

void DeviceData::onKVDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error)
{
    Q_UNUSED(oldMode)
    // A device that reaches Normal has read its serials: its unique id is final now.
    if (newMode == DevModeNormal && device)
        m_uniqueId = device->uniqueId();
    m_mode = newMode;
    m_modeStr = KVHandler::GetModuleModeStr(newMode);
    m_error = error;
    m_errorStr = KVHandler::GetModuleErrorStr(error);
    // Mode and error feed many cells, including the program progress columns 20 and 24, so all of
    // them are reported at once.
    for (int columnId : {8, 9, 10, 11, 14, 15, 50, 51, 52, 53, 55, 20, 24})
        emit sigDataChanged(this, columnId);
}

void DeviceData::onKVDeviceEnableChanged(KVDevice* device, bool enabled)
{
    Q_UNUSED(device)
    m_enabled = enabled;
    emit sigDataChanged(this, 12);
}

void DeviceData::onKVDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr)
{
    Q_UNUSED(device)
    m_fwVersion = firmwareVer;
    m_fwVersionStr = firmwareStr;
    emit sigDataChanged(this, 18);
    emit sigDataChanged(this, 19);
}

void DeviceData::onKVDeviceBlVerChanged(KVDevice* device, quint16 bootloadVer, QString bootloadStr)
{
    Q_UNUSED(device)
    m_blVersion = bootloadVer;
    m_blVersionStr = bootloadStr;
    emit sigDataChanged(this, 22);
    emit sigDataChanged(this, 23);
}

void DeviceData::onKVDeviceModuleSerialChanged(KVDevice* device, QString serial)
{
    Q_UNUSED(device)
    m_moduleSerial = serial;
    emit sigDataChanged(this, 26);
}

void DeviceData::onKVDevicePCBSerialChanged(KVDevice* device, QString serial)
{
    Q_UNUSED(device)
    m_pcbSerial = serial;
    emit sigDataChanged(this, 27);
}

void DeviceData::onKVDevicePCBVersionChanged(KVDevice* device, quint8 pcbVersion)
{
    Q_UNUSED(device)
    m_pcbVersion = pcbVersion;
    emit sigDataChanged(this, 28);
}

void DeviceData::onKVDeviceUserAreaChanged(KVDevice* device, QString userArea)
{
    Q_UNUSED(device)
    m_userArea = userArea;
    emit sigDataChanged(this, 29);
    // The user area is shown in column 29 and also feeds columns 52 and 55.
    emit sigDataChanged(this, 52);
    emit sigDataChanged(this, 55);
}

void DeviceData::onKVDeviceModuleSpeedCapChanged(KVDevice* device, qint8 speedCap)
{
    Q_UNUSED(device)
    m_speedCap = speedCap;
    emit sigDataChanged(this, 30);
}

void DeviceData::onKVDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits)
{
    Q_UNUSED(device)
    m_statusBits = statusBits;
    emit sigDataChanged(this, 31);
}

void DeviceData::onKVDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode)
{
    Q_UNUSED(device)
    m_errorCode = errorCode;
    emit sigDataChanged(this, 32);
}

void DeviceData::onKVDeviceAccessCodeChanged(KVDevice* device, quint8 accessCode)
{
    Q_UNUSED(device)
    m_accessCode = accessCode;
    emit sigDataChanged(this, 33);
    // The access code feeds two columns, 33 and 34.
    emit sigDataChanged(this, 34);
}

// Shared by the five counter slots. It stores the count, appends the message and drops the oldest
// until at most kMaxCounterMessages remain, so the eleventh message pushes out the first. It then
// reports the given column.
void DeviceData::countChanged(quint64 count, const QString& errMsg, quint64& stored, QStringList& messages,
                              int columnId)
{
    stored = count;
    messages.append(errMsg);
    while (messages.size() > kMaxCounterMessages)
        messages.removeFirst();
    emit sigDataChanged(this, columnId);
}

void DeviceData::onKVDeviceBusyCountChanged(KVDevice* device, quint64 count, QString errMsg)
{
    Q_UNUSED(device)
    countChanged(count, errMsg, m_busyCount, m_busyMessages, 35);
}

void DeviceData::onKVDeviceTimeoutCountChanged(KVDevice* device, quint64 count, QString errMsg)
{
    Q_UNUSED(device)
    countChanged(count, errMsg, m_timeoutCount, m_timeoutMessages, 36);
}

void DeviceData::onKVDeviceNackCountChanged(KVDevice* device, quint64 count, QString errMsg)
{
    Q_UNUSED(device)
    countChanged(count, errMsg, m_nackCount, m_nackMessages, 37);
}

void DeviceData::onKVDeviceCrcCountChanged(KVDevice* device, quint64 count, QString errMsg)
{
    Q_UNUSED(device)
    countChanged(count, errMsg, m_crcCount, m_crcMessages, 38);
}

void DeviceData::onKVDeviceComCountChanged(KVDevice* device, quint64 count, QString errMsg)
{
    Q_UNUSED(device)
    countChanged(count, errMsg, m_comCount, m_comMessages, 39);
}

void DeviceData::onKVDeviceHasFastLogChanged(KVDevice* device, bool hasLog)
{
    Q_UNUSED(device)
    m_logs[LogTypeFast].hasLog = hasLog;
    emit sigDataChanged(this, kLogColumn[LogTypeFast]);
}

void DeviceData::onKVDeviceHasSlowLogChanged(KVDevice* device, bool hasLog)
{
    Q_UNUSED(device)
    m_logs[LogTypeSlow].hasLog = hasLog;
    emit sigDataChanged(this, kLogColumn[LogTypeSlow]);
}

void DeviceData::onKVDeviceHasMainLogChanged(KVDevice* device, bool hasLog)
{
    Q_UNUSED(device)
    m_logs[LogTypeMain].hasLog = hasLog;
    emit sigDataChanged(this, kLogColumn[LogTypeMain]);
}

void DeviceData::onKVDeviceHasTextLogChanged(KVDevice* device, bool hasLog)
{
    Q_UNUSED(device)
    m_logs[LogTypeText].hasLog = hasLog;
    emit sigDataChanged(this, kLogColumn[LogTypeText]);
}

// The four log-status slots differ only in the log type they pass on.
void DeviceData::onKVDeviceFastLogStatusChanged(KVDevice* device, double percent, quint32 logPos, quint32 logSize,
                                                bool active)
{
    Q_UNUSED(device)
    logStatusChanged(LogTypeFast, percent, logPos, logSize, active);
}

void DeviceData::onKVDeviceSlowLogStatusChanged(KVDevice* device, double percent, quint32 logPos, quint32 logSize,
                                                bool active)
{
    Q_UNUSED(device)
    logStatusChanged(LogTypeSlow, percent, logPos, logSize, active);
}

void DeviceData::onKVDeviceMainLogStatusChanged(KVDevice* device, double percent, quint32 logPos, quint32 logSize,
                                                bool active)
{
    Q_UNUSED(device)
    logStatusChanged(LogTypeMain, percent, logPos, logSize, active);
}

void DeviceData::onKVDeviceTextLogStatusChanged(KVDevice* device, double percent, quint32 logPos, quint32 logSize,
                                                bool active)
{
    Q_UNUSED(device)
    logStatusChanged(LogTypeText, percent, logPos, logSize, active);
}

bool DeviceData::isOptimized(LogTypes logType) const
{
    // With no device attached, no log counts as optimized.
    if (!kvDevice)
        return false;
    switch (logType) {
    case LogTypeFast: return kvDevice->deviceIsOptimizedFastLogDownload();
    case LogTypeSlow: return kvDevice->deviceIsOptimizedSlowLogDownload();
    case LogTypeMain: return kvDevice->deviceIsOptimizedMainLogDownload();
    case LogTypeText: return kvDevice->deviceIsOptimizedTextLogDownload();
    }
    return false;
}

void DeviceData::setOptimized(LogTypes logType, bool on)
{
    // Without an attached device nothing is changed.
    if (!kvDevice)
        return;
    switch (logType) {
    case LogTypeFast: kvDevice->setDeviceOptimizedFastLogDownload(on); break;
    case LogTypeSlow: kvDevice->setDeviceOptimizedSlowLogDownload(on); break;
    case LogTypeMain: kvDevice->setDeviceOptimizedMainLogDownload(on); break;
    case LogTypeText: kvDevice->setDeviceOptimizedTextLogDownload(on); break;
    }
}

// Exports a complete log to the file chosen for its pending save and ends the save.
void DeviceData::exportLog(LogTypes logType)
{
    // The pending flag is cleared before the save, so a later complete status does not start a
    // second export.
    tLogStatus& status = log(logType);
    status.savePending = false;
    // With no bus handler, an error text is written to the application log instead of the
    // handler's result.
    const QString result = kvHandler ? kvHandler->saveDeviceLogUnattended(m_uniqueId, status.saveFilename, logType)
                                     : tr("No bus handler, the log was not saved.");
    _AppLog::GetInstance()->WriteLogLine(result);
    // Optimized download was switched on while the save waited for completion; it is switched off
    // once the save has run.
    setOptimized(logType, false);
    emit sigDataChanged(this, kLogColumn[logType]);
}

void DeviceData::logStatusChanged(LogTypes logType, double percent, quint32 logPos, quint32 logSize, bool active)
{
    tLogStatus& status = log(logType);
    // The log's column is reported only when one of the four figures differs from the stored one.
    if (status.percent != percent || status.logPos != logPos || status.logSize != logSize
        || status.active != active) {
        status.percent = percent;
        status.logPos = logPos;
        status.logSize = logSize;
        status.active = active;
        emit sigDataChanged(this, kLogColumn[logType]);
    }

    if (!kvDevice)
        return;

    // Complete means the read position reached the size, for example 4096 of 4096; position 0 with
    // size 0 also counts as complete.
    const bool complete = logPos == logSize;
    // A pending save with a file name comes first: it exports at completion and keeps optimized
    // download on until then. Collect alone ends itself, and optimized download, at completion.
    // Both need an attached device.
    if (status.savePending && !status.saveFilename.isEmpty()) {
        if (complete)
            exportLog(logType);
        else if (!isOptimized(logType))
            setOptimized(logType, true);
    } else if (status.collect) {
        if (complete) {
            status.collect = false;
            setOptimized(logType, false);
        } else if (!isOptimized(logType)) {
            setOptimized(logType, true);
        }
    }
}

void DeviceData::onKVDeviceLogStallChanged(KVDevice* device, LogTypes log, QString reason)
{
    Q_UNUSED(device)
    if (log < LogTypeFast || log > LogTypeText)
        return;
    tLogStatus& status = m_logs[log];
    // A repeated reason changes nothing and reports nothing.
    if (status.stallReason == reason)
        return;
    // Told once when it stops; a new reason while it stays stopped is only shown.
    if (status.stallReason.isEmpty()) {
        // One multi-argument call: a "%" in a port name must not be taken for a placeholder.
        _AppLog::GetInstance()->WriteLogLine(tr("%1 download stopped on %2, address %3, %4: %5")
                                                 .arg(KVHandler::GetLogTypeName(log), m_pipeName,
                                                      QString::number(m_deviceId),
                                                      KVHandler::GetModuleTypeStr(m_deviceType, m_sysType), reason));
    }
    // Stored after the log line, so the emptiness test above sees the previous reason.
    status.stallReason = reason;
    emit sigDataChanged(this, kLogColumn[log]);
}

// The four cloud slots differ only in the log type they pass on.
void DeviceData::onKVCloudFastLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize,
                                               bool active)
{
    Q_UNUSED(device)
    cloudStatusChanged(LogTypeFast, percent, cloudPos, cloudSize, active);
}

void DeviceData::onKVCloudSlowLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize,
                                               bool active)
{
    Q_UNUSED(device)
    cloudStatusChanged(LogTypeSlow, percent, cloudPos, cloudSize, active);
}

void DeviceData::onKVCloudMainLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize,
                                               bool active)
{
    Q_UNUSED(device)
    cloudStatusChanged(LogTypeMain, percent, cloudPos, cloudSize, active);
}

void DeviceData::onKVCloudTextLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize,
                                               bool active)
{
    Q_UNUSED(device)
    cloudStatusChanged(LogTypeText, percent, cloudPos, cloudSize, active);
}

void DeviceData::cloudStatusChanged(LogTypes logType, double percent, quint64 cloudPos, quint64 cloudSize,
                                    bool active)
{
    tLogStatus& status = log(logType);
    // The figures are stored and the average recomputed on every report, but columns are reported
    // only when something differed.
    const bool same = status.cloudPercent == percent && status.cloudPos == cloudPos
                      && status.cloudSize == cloudSize && status.cloudActive == active;
    status.cloudPercent = percent;
    status.cloudPos = cloudPos;
    status.cloudSize = cloudSize;
    status.cloudActive = active;
    refreshCloudLogTransferedPercent();
    if (same)
        return;
    // Column 48 is also reported on cloud connection changes, so it follows both transfer progress
    // and connection state.
    emit sigDataChanged(this, 48);
    emit sigDataChanged(this, kCloudColumn[logType]);
}

void DeviceData::refreshCloudLogTransferedPercent()
{
    double sum = 0.0;
    int count = 0;
    // Averages cloudPercent over the logs the device has; logs without hasLog are left out of both
    // the sum and the count.
    for (const tLogStatus& status : m_logs) {
        if (!status.hasLog)
            continue;
        sum += status.cloudPercent;
        ++count;
    }
    // With no logs present the average is 0 instead of a division by zero.
    if (count == 0) {
        m_cloudLogTransferedPercent = 0.0;
        return;
    }
    // Rounded to two decimals and capped at 100: 100, 50 and 33.333 average 61.111, which becomes
    // 61.11.
    const double rounded = qRound64(sum / count * 100.0) / 100.0;
    m_cloudLogTransferedPercent = qMin(rounded, 100.0);
}

void DeviceData::onKVCloudConnectedChanged(KVDevice* device, KVCloudConnection::tCloudConnectionState state,
                                           QString message)
{
    Q_UNUSED(device)
    if (state == m_cloudState && message == m_cloudMessage)
        return;
    m_cloudState = state;
    m_cloudMessage = message;
    emit sigDataChanged(this, 48);
}

// ---- Firmware upload ----------------------------------------------------------------------------

bool DeviceData::isUploadingProgram(eFWPrgTypes type) const
{
    if (!kvDevice)
        return false;
    const tFirmwareDetails details = kvDevice->getUploadDetails();
    // Matches when the device's upload details name this item's module type and the requested
    // program type.
    return details.moduleType == m_deviceType && details.programType == type;
}

bool DeviceData::isDeviceUploading(eFWPrgTypes type) const
{
    // Only the start and uploading modes count; DevModeUploadComplete does not.
    return (m_mode == DevModeUploadStart || m_mode == DevModeUploading) && isUploadingProgram(type);
}

void DeviceData::uploadProgressChanged()
{
    // The mode is re-read each time the lambda is called.
    const auto uploading = [this] { return m_mode == DevModeUploadStart || m_mode == DevModeUploading; };
    if (!uploading())
        return;
    // Column 20 follows an application upload and column 24 a bootloader upload; only the program
    // being uploaded is reported.
    if (isUploadingProgram(Application))
        emit sigDataChanged(this, 20);
    if (uploading() && isUploadingProgram(Bootloader))
        emit sigDataChanged(this, 24);
}

void DeviceData::onKVDeviceUploadRequested(KVDevice* device)
{
    Q_UNUSED(device)
    m_uploadProgress = 0;
    uploadProgressChanged();
}

void DeviceData::onKVDeviceUploadStarted(KVDevice* device)
{
    Q_UNUSED(device)
    m_uploadProgress = 0;
    uploadProgressChanged();
}

void DeviceData::onKVDeviceUploadProgress(KVDevice* device, int percent)
{
    Q_UNUSED(device)
    m_uploadProgress = percent;
    // Column 10 is reported on every progress report, whatever the mode.
    emit sigDataChanged(this, 10);
    uploadProgressChanged();
}

void DeviceData::onKVDeviceUploadEnded(KVDevice* device, DevUplErrorTypes result)
{
    Q_UNUSED(device)
    m_uploadError = result;
    m_uploadErrorStr = KVHandler::GetUploadErrorStr(result);
    // The end of an upload reports the error columns and both program progress columns without
    // checking the mode.
    for (int columnId : {16, 17, 20, 24})
        emit sigDataChanged(this, columnId);
}

void DeviceData::onDHDataItemIconChanged()
{
    // Reports the cells that show pictures whenever the item's icons change.
    for (int columnId : {10, 11, 34, 50, 53, 51, 52, 53, 55})
        emit sigDataChanged(this, columnId);
}

// ---- Small helpers ------------------------------------------------------------------------------

QPixmap DeviceData::kvDeviceModeIcon(DevModes mode)
{
    const QString folder = QStringLiteral(":/DeviceHandlerData/Images/");
    // A mode not listed in the switch gets an empty pixmap.
    switch (mode) {
    case DevModeDisabled: return resourcePixmap(folder + QStringLiteral("Hand_16.png"));
    case DevModeAnalyzeType:
    case DevModeAnalyze: return resourcePixmap(folder + QStringLiteral("Analyze_16.png"));
    case DevModeNormal: return resourcePixmap(folder + QStringLiteral("Connected_16.png"));
    case DevModeDownloadingLog: return resourcePixmap(folder + QStringLiteral("LogDownload_16.png"));
    case DevModeTimeout: return resourcePixmap(folder + QStringLiteral("Timeout_16.png"));
    case DevModeUploadStart:
    case DevModeUploading:
    case DevModeUploadComplete: return resourcePixmap(folder + QStringLiteral("FWUploading_16.png"));
    case DevModeUploadError:
    case DevModeUploadNeedsFW: return resourcePixmap(folder + QStringLiteral("WarningRed_16.png"));
    case DevModePowerCyclingRequired: return resourcePixmap(folder + QStringLiteral("StopRed_16.png"));
    }
    return QPixmap();
}

QPixmap DeviceData::kvDeviceAccessIcon(quint8 accessCode)
{
    // Any non-zero access code shows the unlocked picture; 0 shows the locked one.
    return resourcePixmap(accessCode ? QStringLiteral(":/DeviceHandlerData/Images/Unlocked_16.png")
                                     : QStringLiteral(":/DeviceHandlerData/Images/Locked_16.png"));
}

QString DeviceData::bitStr8(quint8 value)
{
    QString text;
    // Most significant bit first, with a dot between the nibbles: 0xA5 gives 1010.0101.
    for (int bit = 7; bit >= 0; --bit) {
        text += (value >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
        if (bit == 4)
            text += QLatin1Char('.');
    }
    return text;
}

QString DeviceData::bitStr16(quint16 value)
{
    // The high byte comes first: 0x12A5 gives 0001.0010.1010.0101.
    return bitStr8(quint8(value >> 8)) + QLatin1Char('.') + bitStr8(quint8(value & 0xFF));
}

QString DeviceData::bitStr32(quint32 value)
{
    // The 16-bit halves are joined with an underscore: 0x0001FFFF gives
    // 0000.0000.0000.0001_1111.1111.1111.1111.
    return bitStr16(quint16(value >> 16)) + QLatin1Char('_') + bitStr16(quint16(value & 0xFFFF));
}
