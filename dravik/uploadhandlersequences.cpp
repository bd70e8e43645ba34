// UploadHandler: the upload sequences (one device, one port, every port, a single version), the
// failed PIC device list in the settings and the recovery of such a device.
//
// Every sequence runs on the GUI thread and processes the pending events between its steps, so
// the device notices that keep the records current arrive meanwhile. The sequences hold the
// records they work on through shared pointers: a scan or a port close that drops them marks
// them retired, and the sequence then ends the device it is at as failed.
#include "uploadhandler.h"

#include "dhsettings.h"
#include "firmwarehandler.h"

#include <kvcontroller.h>
#include <kvdevice.h>
#include <kvhandler.h>
#include <kvlogging.h>

#include <QCoreApplication>
#include <QThread>
#include <QUrl>

namespace {

// Settings group for the failed PIC device list. saveFailedDevices removes and rewrites the whole
// group each time, so the stored list always mirrors m_failedDevices.
const QString kFailedGroup = QStringLiteral("UploadHandler/FailedDevices");
// Prefix of each device's subgroup, followed by its decimal address: address 12 gives "DevId-12".
// loadFailedDevices skips subgroups that lack it.
const QString kDevicePrefix = QStringLiteral("DevId-");

// After opening the port, recovery waits at most this long to see the scan start, then goes on as
// if it had started.
constexpr int kRecoverScanStartMs = 2000;
// Measured on the same timer as the start wait, so the limit counts from the port's opening, not
// from the scan's start.
constexpr int kRecoverScanEndMs = 30000;
constexpr int kDevicesReadyMs = 10000;
// A failed-device entry whose counted retries exceed this is dropped, so the fifth counted retry
// removes it.
constexpr int kMaxRetries = 4;

// A part left needing a power cycle counts as failed, as do a refused start and a failed upload.
bool failedStatus(UploadHandler::eDeviceUploadStatus s)
{
    return s == UploadHandler::UplStatusFailedToStart || s == UploadHandler::UplStatusFailed
        || s == UploadHandler::UplStatusPowercycling;
}

// Parts that were not uploaded and did not fail: no package, skipped on request, or already up to
// date.
bool skippedStatus(UploadHandler::eDeviceUploadStatus s)
{
    return s == UploadHandler::UplStatusNoFirmware || s == UploadHandler::UplStatusSkipped
        || s == UploadHandler::UplStatusNoUploadNeeded;
}

// Either part failing fails the device. A device whose bootloader finished but whose application
// failed therefore counts as both succeeded and failed.
bool deviceFailed(const UploadHandler::tDeviceUploadData& r)
{
    return failedStatus(r.blStatus) || failedStatus(r.fwStatus);
}

// One part reaching UplStatusDone is enough for success.
bool deviceSucceeded(const UploadHandler::tDeviceUploadData& r)
{
    return r.blStatus == UploadHandler::UplStatusDone || r.fwStatus == UploadHandler::UplStatusDone;
}

// Needs both parts skipped. A device with one part done and the other skipped counts as succeeded,
// not skipped.
bool deviceSkipped(const UploadHandler::tDeviceUploadData& r)
{
    return skippedStatus(r.blStatus) && skippedStatus(r.fwStatus);
}

// Port names become settings groups as they stand. A port name holds neither '/' nor '\' (the
// port list refuses them); only a device path given as a port (Linux) does, and it is stored
// percent-encoded so that it stays one group.
bool plainGroupName(const QString& pipeName)
{
    return !pipeName.contains(QLatin1Char('/')) && !pipeName.contains(QLatin1Char('\\'));
}

// "COM3" stays "COM3", while "/dev/ttyUSB0" becomes "%2Fdev%2FttyUSB0", one group instead of
// nested ones.
QString portGroup(const QString& pipeName)
{
    return plainGroupName(pipeName) ? pipeName : QString::fromLatin1(QUrl::toPercentEncoding(pipeName));
}

// Earlier versions stored every port name percent-encoded: a group that is exactly the encoding
// of another name is read as that name (only a name made of letters, digits, "-._~" and such
// %XX codes could be mistaken for one). Every other group is the port name itself.
QString portFromGroup(const QString& group)
{
    // Without a '%' the group cannot be an encoding, so it is the name itself.
    if (!group.contains(QLatin1Char('%')))
        return group;
    const QByteArray encoded = group.toUtf8();
    const QString decoded = QUrl::fromPercentEncoding(encoded);
    // The round trip must give back the same bytes. "%2Fdev%2FttyUSB0" decodes to "/dev/ttyUSB0"
    // and encodes back identically, so it is read as that path. "a%41" decodes to "aA", which does
    // not encode back to "a%41", so it stays as written.
    if (decoded != group && QUrl::toPercentEncoding(decoded) == encoded)
        return decoded;
    return group;
}

// Marks the running sequence for as long as it lives.
class SequenceScope
{
public:
    // Set on construction and cleared in the destructor, so every return path of a sequence, early
    // ones included, releases the flag.
    explicit SequenceScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~SequenceScope() { m_flag = false; }
    SequenceScope(const SequenceScope&) = delete;
    SequenceScope& operator=(const SequenceScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

void UploadHandler::processPending()
{
    // Runs the events queued for this thread. The sequences call it between steps, so device
    // notices update the records meanwhile, and a request arriving through those events meets
    // refuseWhileRunning.
    QCoreApplication::processEvents();
}

void UploadHandler::setTimeLimits(int startWaitMs, int runningIdleMs)
{
    // Limits are clamped: setTimeLimits(-5, 0) gives a start wait of 0 ms (the start is tried at
    // once) and a running limit of 1 ms.
    m_startWaitMs = qMax(0, startWaitMs);
    m_runningIdleMs = qMax(1, runningIdleMs);
}

bool UploadHandler::refuseWhileRunning()
{
    // Only the sequence flag decides. A refused call logs a warning, emits a status message and
    // returns true, and its caller returns ResultNothing or nothing.
    if (!m_sequenceRunning)
        return false;
    qCWarning(lcKvUpload) << "Upload refused: another upload is running";
    emit sigStatusMessage(tr("An upload is already running; the request was refused."));
    return true;
}

// ---- Messages -------------------------------------------------------------------------------

QString UploadHandler::deviceText(const tDeviceUploadData& record, const QString& pipeName) const
{
    return tr("%1 at addr %2 on port %3")
        .arg(getModuleTypeStr(record.moduleType), QString::number(record.address), pipeName);
}

QString UploadHandler::uploadMessage(const char* what, const tDeviceUploadData& record, const QString& pipeName,
                                     const tFirmwareDetails& details) const
{
    // Any program type other than Bootloader is labelled Application.
    const QString kind = details.programType == Bootloader ? QStringLiteral("Bootloader")
                                                           : QStringLiteral("Application");
    // One arg() call: a '%' in the port name stays text.
    return tr(what).arg(getModuleTypeStr(record.moduleType), QString::number(record.address), pipeName, kind,
                        FirmwareVersion::fullVersionText(details));
}

void UploadHandler::emitDeviceSummary(const tDeviceUploadData& record, const QString& pipeName)
{
    // One summary line per device, giving both parts' statuses as text.
    emit sigStatusMessage(tr("%1 at addr %2 on port %3 - Bootloader:%4 - Application:%5")
                              .arg(getModuleTypeStr(record.moduleType), QString::number(record.address), pipeName,
                                   getUploadStatusStr(record.blStatus), getUploadStatusStr(record.fwStatus)));
}

// ---- Device sequence ------------------------------------------------------------------------

void UploadHandler::deviceUploading(const QString& pipeName, int index)
{
    const PortRecord port = portRecord(pipeName);
    // An unknown port or an index outside the port's device list makes the step a no-op.
    if (!port || index < 0 || index >= port->devices.size())
        return;
    deviceStep(port, port->devices.at(index), pipeName);
}

UploadHandler::eDeviceUploadStatus UploadHandler::startDeviceUpload(const QString& pipeName, int index,
                                                                    const tFirmwareDetails& details)
{
    const PortRecord port = portRecord(pipeName);
    // The same checks as in deviceUploading, but reported as a failed start instead of ignored.
    if (!port || index < 0 || index >= port->devices.size())
        return UplStatusFailedToStart;
    return startUpload(port, port->devices.at(index), port->pipeName, details);
}

// Advances the record by exactly one step of its state machine. Callers invoke it repeatedly, with
// processPending in between, until uploadStep reaches StepFinished; the bootloader part is always
// handled before the application part.
void UploadHandler::deviceStep(const PortRecord& port, const DeviceRecord& record, const QString& pipeName)
{
    tDeviceUploadData& r = *record;
    const bool pic = KVHandler::IsModuleTypePIC(r.moduleType);

    // What a part's check decides for the chosen package against the device's version.
    auto check = [&r](const tFirmwareDetails& selected, const QString& current, int request) {
        // A choice counts only if it has a version text and its module type matches the device's
        // current one; a package chosen for another module type reads as none.
        if (selected.moduleType == r.moduleType && !selected.versionText.isEmpty()) {
            if (request == RequestSkip)
                return UplStatusSkipped;
            // With 10.00 chosen and the device at 9.99, checkVersion reports newer and the part
            // becomes UplStatusInitialized. With 10.00 against 10.00 it becomes
            // UplStatusNoUploadNeeded unless forced.
            if (request == RequestForce || checkVersion(FirmwareVersion::fullVersionText(selected), current))
                return UplStatusInitialized;
            return UplStatusNoUploadNeeded;
        }
        // A skip request wins even without a package, so a skipped part never reads as missing
        // firmware.
        return request == RequestSkip ? UplStatusSkipped : UplStatusNoFirmware;
    };

    // The mode a running step judges: a dropped or vanished device counts as disabled, one
    // silent for longer than the limit as timed out.
    auto runningMode = [this, &r]() {
        // Retired, vanished or non-existent devices read as disabled, which the running steps
        // treat as failure.
        if (r.retired || !r.device || !r.device->exists)
            return DevModeDisabled;
        // startUpload restarts the idle clock. A clock that was never started counts as timed out
        // at once.
        if (!r.activity.isValid() || r.activity.elapsed() > m_runningIdleMs)
            return DevModeTimeout;
        return r.mode;
    };

    switch (r.uploadStep) {
    case StepStart:
        // A device that already needs a power cycle gets neither part tried: both parts report it
        // and the device finishes.
        if (r.mode == DevModePowerCyclingRequired) {
            r.blStatus = UplStatusPowercycling;
            r.fwStatus = UplStatusPowercycling;
            r.uploadStep = StepFinished;
        } else {
            r.blStatus = UplStatusUnknown;
            r.fwStatus = UplStatusUnknown;
            r.uploadStep = StepCheckBootloader;
        }
        break;

    case StepCheckBootloader:
        r.blStatus = check(r.selectedBL, r.blVersionStr, r.blRequest);
        // The request is used once. After this check the part falls back to RequestIfNewer, so a
        // force or skip set by runSingle does not carry into a later run.
        r.blRequest = RequestIfNewer;
        r.uploadStep = r.blStatus == UplStatusInitialized ? StepStartBootloader : StepCheckApplication;
        break;

    case StepStartBootloader:
        r.blStatus = startUpload(port, record, pipeName, r.selectedBL);
        // Anything but UplStatusStarted, a package no longer offered included, goes to the failed
        // step. That step reports and finishes the device without checking the application.
        r.uploadStep = r.blStatus == UplStatusStarted ? StepBootloaderRunning : StepBootloaderFailed;
        break;

    case StepBootloaderRunning:
        // DevModeNormal after the start means the device came back running. Modes not listed leave
        // the step unchanged, so the next call looks again.
        switch (runningMode()) {
        case DevModeNormal:
            r.blStatus = UplStatusDone;
            r.uploadStep = StepBootloaderDone;
            break;
        case DevModeDisabled:
        case DevModeDownloadingLog:
        case DevModeTimeout:
        case DevModeUploadError:
            r.blStatus = UplStatusFailed;
            r.uploadStep = StepBootloaderFailed;
            break;
        case DevModePowerCyclingRequired:
            r.blStatus = UplStatusPowercycling;
            r.uploadStep = StepBootloaderFailed;
            break;
        default:
            break;
        }
        break;

    case StepBootloaderDone:
        r.lastMessage = uploadMessage("%1 at addr %2 on port %3 - Upload completed with %4 version %5", r, pipeName,
                                      r.selectedBL);
        emit sigStatusMessage(r.lastMessage);
        r.uploadStep = StepCheckApplication;
        break;

    case StepBootloaderFailed:
        r.lastMessage = uploadMessage("%1 at addr %2 on port %3 - Upload failed with %4 version %5", r, pipeName,
                                      r.selectedBL);
        emit sigStatusMessage(r.lastMessage);
        // A failed bootloader ends the device; the application is not attempted.
        r.uploadStep = StepFinished;
        break;

    case StepCheckApplication:
        r.fwStatus = check(r.selectedFW, r.fwVersionStr, r.fwRequest);
        r.fwRequest = RequestIfNewer;
        // A PIC device already at or above the chosen application no longer needs recovery, so its
        // failed-device entry is removed.
        if (r.fwStatus == UplStatusNoUploadNeeded && pic)
            clrFailedDevice(pipeName, r.address, r.moduleType, r.fwVersionStr);
        r.uploadStep = r.fwStatus == UplStatusInitialized ? StepStartApplication : StepFinished;
        break;

    case StepStartApplication:
        r.fwStatus = startUpload(port, record, pipeName, r.selectedFW);
        // A PIC device that refused the start is marked as needing a power cycle, and its
        // failed-device entry's retry count is raised by one.
        if (r.fwStatus != UplStatusStarted && pic) {
            r.fwStatus = UplStatusPowercycling;
            setFailedDevice(pipeName, r.address, r.moduleType, FirmwareVersion::fullVersionText(r.selectedFW), true);
        }
        r.uploadStep = r.fwStatus == UplStatusStarted ? StepApplicationRunning : StepApplicationFailed;
        break;

    case StepApplicationRunning: {
        const QString version = FirmwareVersion::fullVersionText(r.selectedFW);
        bool failed = true;
        // Unlike the bootloader, a timeout or upload error on a PIC device becomes a power-cycle
        // status. A disabled device or a log download is a plain failure.
        switch (runningMode()) {
        case DevModeNormal:
            failed = false;
            r.fwStatus = UplStatusDone;
            r.uploadStep = StepApplicationDone;
            if (pic)
                clrFailedDevice(pipeName, r.address, r.moduleType, version);
            break;
        case DevModeDisabled:
        case DevModeDownloadingLog:
            r.fwStatus = UplStatusFailed;
            break;
        case DevModeTimeout:
        case DevModeUploadError:
            r.fwStatus = pic ? UplStatusPowercycling : UplStatusFailed;
            break;
        case DevModePowerCyclingRequired:
            r.fwStatus = UplStatusPowercycling;
            break;
        default:
            failed = false; // still on its way
            break;
        }
        if (failed) {
            r.uploadStep = StepApplicationFailed;
            // Stored without counting a retry, so only refused starts raise the count toward
            // kMaxRetries.
            if (pic)
                setFailedDevice(pipeName, r.address, r.moduleType, version, false);
        }
        break;
    }

    case StepApplicationDone:
        r.lastMessage = uploadMessage("%1 at addr %2 on port %3 - Upload completed with %4 version %5", r, pipeName,
                                      r.selectedFW);
        emit sigStatusMessage(r.lastMessage);
        r.uploadStep = StepFinished;
        break;

    case StepApplicationFailed:
        r.lastMessage = uploadMessage("%1 at addr %2 on port %3 - Upload failed with %4 version %5", r, pipeName,
                                      r.selectedFW);
        emit sigStatusMessage(r.lastMessage);
        r.uploadStep = StepFinished;
        break;

    default:
        // An unknown step value ends the device at once.
        r.uploadStep = StepFinished;
        break;
    }
}

UploadHandler::eDeviceUploadStatus UploadHandler::startUpload(const PortRecord& port, const DeviceRecord& record,
                                                              const QString& pipeName,
                                                              const tFirmwareDetails& details)
{
    // A dropped or closed port, or a missing record, fails the start before any package is looked
    // up.
    if (!port || port->retired || !port->controller || !record)
        return UplStatusFailedToStart;
    tDeviceUploadData& r = *record;

    const eFWPrgTypes type = details.programType == Bootloader ? Bootloader : Application;
    const QString wanted = FirmwareVersion::fullVersionText(details);
    tFirmwareData package;
    bool found = false;
    // The package is searched again among those offered for the device's current module and system
    // type, by full version text with letter case ignored. A details record no longer offered
    // fails to start.
    const QList<tFirmwareData> offered = offeredData(r.moduleType, currentSystemType(r), type);
    for (const tFirmwareData& data : offered) {
        if (FirmwareVersion::fullVersionText(data).compare(wanted, Qt::CaseInsensitive) == 0) {
            package = data;
            found = true;
            break;
        }
    }
    if (!found)
        return UplStatusFailedToStart;

    // The device must be ready to take an upload; after the limit the start is tried anyway
    // and the bus library decides.
    QElapsedTimer wait;
    wait.start();
    // Polls every millisecond while the device is present, not dropped and in none of the ready
    // modes. With the default 5000 ms limit, a device stuck in another mode is started after about
    // five seconds.
    while (wait.elapsed() < m_startWaitMs && !r.retired && r.device && r.mode != DevModeNormal
           && r.mode != DevModeUploadError && r.mode != DevModeUploadNeedsFW) {
        processPending();
        QThread::msleep(1);
    }

    // A record dropped during the wait gets no start, even if its device pointer still lives.
    KVDevice* device = r.retired ? nullptr : r.device.data();
    const bool accepted = device && device->exists && device->startUpload(package);
    if (accepted) {
        // The device has taken the package and left the mode it was in; a notice of that mode
        // still on its way must not read as the end of the upload.
        r.mode = DevModeUploadStart;
        // Starts the idle clock that the running step measures against m_runningIdleMs.
        r.activity.start();
        r.lastMessage = uploadMessage("%1 at addr %2 on port %3 - Upload started with %4 version %5", r, pipeName,
                                      package);
    } else {
        r.lastMessage = uploadMessage("%1 at addr %2 on port %3 - Failed to start upload with %4 version %5", r,
                                      pipeName, package);
    }
    emit sigStatusMessage(r.lastMessage);
    // The message goes out either way; only the returned status tells the caller whether the
    // device took the package.
    return accepted ? UplStatusStarted : UplStatusFailedToStart;
}

// ---- Port sequence --------------------------------------------------------------------------

void UploadHandler::portUploading(const QString& pipeName)
{
    if (const PortRecord port = portRecord(pipeName))
        portStep(port);
}

void UploadHandler::portStep(const PortRecord& port)
{
    // Each call moves the port one step. A port makes two passes over its device list: first every
    // device that is not a mainboard, then the mainboards.
    tPortUploadData& p = *port;
    switch (p.portStep) {
    case PortStart:
    case PortStartMainboards:
        p.deviceIndex = 0;
        // Devices found in the order mainboard A, module B, module C are uploaded as B, C, then A,
        // after the first pass ends and deviceIndex is reset.
        p.portStep = p.portStep == PortStart ? PortNextDevice : PortNextMainboard;
        break;

    case PortNextDevice:
    case PortNextMainboard: {
        const bool mainboards = p.portStep == PortNextMainboard;
        // A port that was dropped or closed starts no further device: its devices are gone or
        // unreachable, and a start there could only fail.
        if (p.retired || !p.controller || !p.controller->opened) {
            p.portStep = PortAborted;
            break;
        }
        if (p.deviceIndex < 0 || p.deviceIndex >= p.devices.size()) {
            p.portStep = mainboards ? PortFinished : PortStartMainboards;
            break;
        }
        const DeviceRecord& record = p.devices.at(p.deviceIndex);
        // Devices belonging to the other pass are passed over, one per call, without being
        // touched.
        if (KVHandler::IsModuleTypeMainboard(record->moduleType) == mainboards) {
            record->uploadStep = StepStart;
            p.portStep = mainboards ? PortMainboardRunning : PortDeviceRunning;
        } else {
            ++p.deviceIndex;
        }
        break;
    }

    case PortDeviceRunning:
    case PortMainboardRunning: {
        const bool mainboards = p.portStep == PortMainboardRunning;
        // Copied into its own shared pointer so the record stays alive through deviceStep even if
        // a scan drops it from the list meanwhile.
        const DeviceRecord record =
            p.deviceIndex >= 0 && p.deviceIndex < p.devices.size() ? p.devices.at(p.deviceIndex) : DeviceRecord();
        if (record)
            deviceStep(port, record, p.pipeName);
        if (!record || record->uploadStep == StepFinished) {
            ++p.deviceIndex;
            p.portStep = mainboards ? PortNextMainboard : PortNextDevice;
        } else if (record->blStatus == UplStatusFailed || record->fwStatus == UplStatusFailed) {
            p.portStep = PortAborted;
        }
        break;
    }

    default:
        break;
    }
}

bool UploadHandler::portEnded(const PortRecord& port) const
{
    // The loop in uploadAll treats finished and aborted ports alike as ended.
    return port->portStep == PortFinished || port->portStep == PortAborted;
}

// ---- Upload to every device -----------------------------------------------------------------

int UploadHandler::uploadAll()
{
    if (refuseWhileRunning())
        return ResultNothing;
    if (m_ports.isEmpty())
        return ResultNothing;
    SequenceScope scope(m_sequenceRunning);

    // The ports of this run, in name order; they stay alive until it ends.
    const QList<PortRecord> ports = m_ports.values();
    for (const PortRecord& port : ports) {
        port->portStep = PortStart;
        // Every record starts this run afresh: the summary counts only what this run did.
        for (const DeviceRecord& record : qAsConst(port->devices)) {
            record->uploadStep = StepStart;
            record->blStatus = UplStatusUnknown;
            record->fwStatus = UplStatusUnknown;
            record->lastMessage.clear();
        }
    }

    // Every step ends: a start waits at most the start limit, a running device at most the
    // running limit, and a dropped or closed port stops at its next device.
    auto allEnded = [this, &ports]() {
        for (const PortRecord& port : ports) {
            if (!portEnded(port))
                return false;
        }
        return true;
    };
    // Round-robin: one step per port per pass, events processed after every step, and a 1 ms sleep
    // after each full round. m_ports is not empty here, so ports.at stays in range.
    m_portIndex = 0;
    for (;;) {
        portStep(ports.at(m_portIndex));
        ++m_portIndex;
        processPending();
        if (allEnded())
            break;
        if (m_portIndex >= ports.size()) {
            m_portIndex = 0;
            processPending();
            QThread::msleep(1);
            if (allEnded())
                break;
        }
    }

    // The counts are not exclusive: a device whose bootloader finished and whose application
    // failed adds to both succeeded and failed.
    int total = 0;
    int succeeded = 0;
    int failed = 0;
    int skipped = 0;
    for (const PortRecord& port : ports) {
        for (const DeviceRecord& record : qAsConst(port->devices)) {
            emitDeviceSummary(*record, port->pipeName);
            ++total;
            if (deviceSucceeded(*record))
                ++succeeded;
            if (deviceFailed(*record))
                ++failed;
            if (deviceSkipped(*record))
                ++skipped;
        }
    }

    if (succeeded == 1)
        emit sigStatusMessage(tr("Successfully uploaded firmware to 1 module."));
    else if (succeeded > 1)
        emit sigStatusMessage(tr("Successfully uploaded firmware to %1 modules.").arg(succeeded));
    if (failed == 1)
        emit sigStatusMessage(tr("Failed to upload firmware to 1 module."));
    else if (failed > 1)
        emit sigStatusMessage(tr("Failed to upload firmware to %1 modules.").arg(failed));
    if (skipped == 1)
        emit sigStatusMessage(tr("Skipped upload to 1 module."));
    else if (skipped > 1)
        emit sigStatusMessage(tr("Skipped upload to %1 modules.").arg(skipped));

    // Results in order: no devices gives ResultNothing, all skipped gives ResultSkipped, any
    // failure gives ResultFailed plus the power-cycle signal, otherwise ResultOk. For example,
    // three devices with one done and two skipped give ResultOk.
    if (total == 0)
        return ResultNothing;
    if (skipped == total)
        return ResultSkipped;
    if (failed > 0) {
        emit sigPowercyclingNeeded();
        return ResultFailed;
    }
    return ResultOk;
}

// ---- Upload of one version to one device -----------------------------------------------------

int UploadHandler::uploadSingle(const QString& pipeName, quint8 address, quint16 moduleType,
                                eFWPrgTypes programType, const QString& version)
{
    if (refuseWhileRunning())
        return ResultNothing;
    // The flag is held from here, so the lookups below already count as a running sequence and a
    // request arriving meanwhile is refused.
    SequenceScope scope(m_sequenceRunning);

    const PortRecord port = portRecord(pipeName);
    if (!port) {
        emit sigStatusMessage(tr("Port name %1 not found").arg(pipeName));
        return ResultNothing;
    }
    DeviceRecord record;
    for (const DeviceRecord& candidate : qAsConst(port->devices)) {
        // Address and module type must both match; the first match in found order is used.
        if (candidate->address == address && candidate->moduleType == moduleType) {
            record = candidate;
            break;
        }
    }
    if (!record) {
        emit sigStatusMessage(
            tr("No matching device found at address %1 on port %2").arg(QString::number(address), pipeName));
        return ResultNothing;
    }
    return runSingle(port, record, programType, version);
}

void UploadHandler::slotUploadRequested(KVDevice* device, tFirmwareDetails uploadDetails)
{
    // The record and its port are looked up before the running check, so a device without a record
    // is ignored silently, without the refusal message.
    const DeviceRecord record = deviceRecord(device);
    const PortRecord port = record ? portRecordOf(record.data()) : PortRecord();
    if (!record || !port)
        return;
    if (refuseWhileRunning())
        return;
    SequenceScope scope(m_sequenceRunning);
    const eFWPrgTypes type = uploadDetails.programType == Bootloader ? Bootloader : Application;
    runSingle(port, record, type, FirmwareVersion::fullVersionText(uploadDetails));
}

int UploadHandler::runSingle(const PortRecord& port, const DeviceRecord& record, eFWPrgTypes programType,
                             const QString& version)
{
    tDeviceUploadData& r = *record;
    // Points the port record at this device. indexOf gives -1 for a record that is no longer in
    // the list.
    port->deviceIndex = port->devices.indexOf(record);

    // selectVersion with force makes the next check upload even an older or equal version. A
    // version that is not offered ends the run here with ResultNothing.
    if (!selectVersion(r, programType, version, true)) {
        const char* text = programType == Bootloader
            ? "%1 at addr %2 on port %3 - No matching Bootloader found with version %4"
            : "%1 at addr %2 on port %3 - No matching Application found with version %4";
        emit sigStatusMessage(
            tr(text).arg(getModuleTypeStr(r.moduleType), QString::number(r.address), port->pipeName, version));
        return ResultNothing;
    }
    // The other part is skipped for this run only; its request returns to RequestIfNewer when its
    // check consumes it.
    if (programType == Bootloader)
        r.fwRequest = RequestSkip;
    else
        r.blRequest = RequestSkip;

    r.uploadStep = StepStart;
    // Each pass advances one step. The start limit, the idle limit and a dropped record reading as
    // disabled keep a silent or vanished device from holding the loop.
    while (r.uploadStep != StepFinished) {
        deviceStep(port, record, port->pipeName);
        processPending();
        if (r.uploadStep == StepBootloaderRunning || r.uploadStep == StepApplicationRunning)
            QThread::msleep(1);
    }

    emitDeviceSummary(r, port->pipeName);
    // Failure is checked first: a finished bootloader with a failed application still returns
    // ResultFailed.
    if (deviceFailed(r)) {
        emit sigStatusMessage(tr("Failed to upload firmware to 1 module."));
        emit sigPowercyclingNeeded();
        return ResultFailed;
    }
    if (deviceSucceeded(r)) {
        emit sigStatusMessage(tr("Successfully uploaded firmware to 1 module."));
        return ResultOk;
    }
    // Reached when no part failed and none was done.
    emit sigStatusMessage(tr("Upload skipped for 1 module."));
    return ResultSkipped;
}

// ---- Failed PIC devices ---------------------------------------------------------------------

void UploadHandler::saveFailedDevices()
{
    DHSettings settings;
    // The group is cleared and then rewritten from the map, so entries removed in memory also
    // disappear from the settings.
    settings.remove(kFailedGroup);
    for (auto port = m_failedDevices.cbegin(); port != m_failedDevices.cend(); ++port) {
        for (auto entry = port.value().cbegin(); entry != port.value().cend(); ++entry) {
            // Joined, not formatted: a port name may hold '%' signs.
            const QString key = kFailedGroup + QLatin1Char('/') + portGroup(port.key()) + QLatin1Char('/') + kDevicePrefix
                + QString::number(entry.key()) + QLatin1Char('/');
            settings.setValue(key + QStringLiteral("DeviceType"), int(entry->deviceType));
            settings.setValue(key + QStringLiteral("Version"), entry->version);
            settings.setValue(key + QStringLiteral("Retries"), entry->retries);
        }
    }
    settings.sync();
}

void UploadHandler::loadFailedDevices()
{
    // The stored list replaces the in-memory one, so entries held only in memory are lost.
    m_failedDevices.clear();
    DHSettings settings;
    settings.beginGroup(kFailedGroup);
    const QStringList ports = settings.childGroups();
    for (const QString& group : ports) {
        settings.beginGroup(group);
        const QStringList devices = settings.childGroups();
        for (const QString& deviceGroup : devices) {
            bool ok = false;
            // "DevId-12" gives 12. "DevId-300" and "Other-5" are skipped, since the prefix must
            // match and the address must fit in a byte.
            const uint address = deviceGroup.mid(kDevicePrefix.size()).toUInt(&ok, 10);
            if (!deviceGroup.startsWith(kDevicePrefix) || !ok || address > 255)
                continue;
            settings.beginGroup(deviceGroup);
            tFailedDevice entry;
            entry.deviceType = quint16(settings.value(QStringLiteral("DeviceType"), 0).toUInt());
            entry.version = settings.value(QStringLiteral("Version"), QString()).toString();
            entry.retries = settings.value(QStringLiteral("Retries"), 0).toInt();
            settings.endGroup();
            // Group names are mapped back to port names, so a plain group and an older encoded
            // group load under the same port name.
            m_failedDevices[portFromGroup(group)].insert(quint8(address), entry);
        }
        settings.endGroup();
    }
    settings.endGroup();
}

void UploadHandler::setFailedDevice(const QString& pipeName, quint8 address, quint16 deviceType,
                                    const QString& version, bool countRetry)
{
    auto port = m_failedDevices.find(pipeName);
    // An existing entry keeps its stored device type and version; only its retry count can change.
    if (port != m_failedDevices.end() && port->contains(address)) {
        tFailedDevice entry = port->value(address);
        if (countRetry)
            ++entry.retries;
        // At 4 retries, a counted retry makes 5, which exceeds kMaxRetries, so the entry is
        // removed and a port left empty is dropped.
        if (entry.retries > kMaxRetries) {
            port->remove(address);
            if (port->isEmpty())
                m_failedDevices.erase(port);
        } else {
            port->insert(address, entry);
        }
    } else {
        // A new entry starts at 0 retries, even when countRetry is set.
        tFailedDevice entry;
        entry.deviceType = deviceType;
        entry.version = version;
        m_failedDevices[pipeName].insert(address, entry);
    }
    // Every change is written to the settings at once.
    saveFailedDevices();
}

void UploadHandler::clrFailedDevice(const QString& pipeName, quint8 address, quint16 deviceType,
                                    const QString& version)
{
    Q_UNUSED(deviceType) Q_UNUSED(version)
    auto port = m_failedDevices.find(pipeName);
    if (port != m_failedDevices.end()) {
        // Removes the address's entry whatever its device type or version.
        port->remove(address);
        if (port->isEmpty())
            m_failedDevices.erase(port);
    }
    saveFailedDevices();
}

// ---- Recovery -------------------------------------------------------------------------------

int UploadHandler::recoverFailedPICs(const QString& pipeName)
{
    if (refuseWhileRunning())
        return ResultNothing;
    SequenceScope scope(m_sequenceRunning);

    // The stored list replaces the in-memory one before recovery starts.
    loadFailedDevices();
    KVHandler* handler = m_handler.data();
    // Predefined devices are cleared here and again at the finish, so only the one added below is
    // in effect during the scan.
    if (handler)
        handler->clrPreDefinedDevices();
    // A state machine: each loop pass runs one step, then processes events, sleeping 1 ms only
    // while it waits for the scan.
    m_recoverStep = RecoverPrepare;

    // Stays ResultSkipped when there is nothing to recover, the device is absent or of another
    // type, or no package is available for it.
    int result = ResultSkipped;
    quint8 address = 0;
    tFailedDevice entry;
    for (;;) {
        handler = m_handler.data();
        switch (m_recoverStep) {
        case RecoverPrepare:
            if (!handler || m_failedDevices.isEmpty()) {
                m_recoverStep = RecoverFinish;
            } else if (!handler->GetPipeNames(false).contains(pipeName)) {
                // The adapter is not plugged in now: its entries wait for a later recovery.
                m_recoverStep = RecoverFinish;
            } else if (m_failedDevices.value(pipeName).isEmpty()) {
                m_failedDevices.remove(pipeName);
                saveFailedDevices();
                m_recoverStep = RecoverFinish;
            } else {
                const QMap<quint8, tFailedDevice>& entries = m_failedDevices[pipeName];
                // QMap keeps its keys sorted, so the entry with the smallest address is recovered;
                // one call recovers one device.
                address = entries.firstKey();
                entry = entries.first();
                handler->addPreDefinedDevice(pipeName, address, entry.deviceType);
                emit sigStatusMessage(tr("%1 at addr %2 on port %3 - Recovering started")
                                          .arg(getModuleTypeStr(entry.deviceType), QString::number(address), pipeName));
                m_busScanning = false;
                // m_busScanning is cleared before the open, so only a scan after it is waited for;
                // the timer starts at the open.
                handler->ControllerOpenAll(QStringList{ pipeName }, true, true);
                m_recoverTimer.start();
                m_recoverStep = RecoverWaitScanStart;
            }
            break;

        case RecoverWaitScanStart:
            // Goes on as soon as scanning is seen or after 2 s, whichever comes first.
            if (m_recoverTimer.elapsed() > kRecoverScanStartMs || m_busScanning)
                m_recoverStep = RecoverWaitScanEnd;
            break;

        case RecoverWaitScanEnd:
            if (m_busScanning) {
                // The 30 s count from the port's opening; a scan still running then fails the
                // recovery.
                if (m_recoverTimer.elapsed() > kRecoverScanEndMs) {
                    result = ResultFailed;
                    m_recoverStep = RecoverFinish;
                }
            } else {
                bool found = false;
                const QList<KVController*> controllers = handler ? handler->ControllerGetAll(true)
                                                                 : QList<KVController*>();
                for (KVController* controller : controllers) {
                    // The scan found something if any open controller lists a device; otherwise
                    // recovery ends with the current result.
                    if (!controller->deviceGetAllIds(DevModes(255)).isEmpty())
                        found = true;
                }
                m_recoverStep = found ? RecoverWaitReady : RecoverFinish;
            }
            break;

        case RecoverWaitReady:
            // The result is ignored: after the 10 s limit the upload is tried anyway.
            waitAllDevicesReady();
            m_recoverStep = RecoverUpload;
            break;

        case RecoverUpload: {
            m_recoverStep = RecoverFinish;
            KVController* controller = handler ? handler->ControllerGet(pipeName) : nullptr;
            KVDevice* device = controller ? handler->deviceGet(controller, address) : nullptr;
            // A missing device at the address, a device of another type, or no loaded firmware
            // file ends recovery with ResultSkipped.
            if (!device || device->deviceType() != entry.deviceType || !m_firmwareHandler
                || !m_firmwareHandler->hexFileLoaded())
                break;
            const QStringList versions = m_firmwareHandler->getFirmwareVersions(
                entry.deviceType, device->deviceSysType(), Application, Qt::AscendingOrder);
            if (versions.isEmpty())
                break;
            // The version that failed is retried if the file still offers it; otherwise the first
            // of the ascending list, the oldest offered, is used.
            const QString version = versions.contains(entry.version) ? entry.version : versions.first();
            const PortRecord port = portRecord(pipeName);
            DeviceRecord record;
            if (port) {
                for (const DeviceRecord& candidate : qAsConst(port->devices)) {
                    if (candidate->address == address && candidate->moduleType == entry.deviceType) {
                        record = candidate;
                        break;
                    }
                }
            }
            if (!port) {
                emit sigStatusMessage(tr("Port name %1 not found").arg(pipeName));
                result = ResultNothing;
            } else if (!record) {
                emit sigStatusMessage(
                    tr("No matching device found at address %1 on port %2").arg(QString::number(address), pipeName));
                result = ResultNothing;
            } else {
                // runSingle forces the application upload, and its running steps clear or update
                // the failed-device entry.
                result = runSingle(port, record, Application, version);
            }
            break;
        }

        case RecoverFinish:
        default:
            // Every exit passes through here, so all ports are closed and predefined devices
            // cleared whatever the outcome.
            if (handler) {
                handler->ControllerCloseAll(QStringList());
                handler->clrPreDefinedDevices();
            }
            return result;
        }
        processPending();
        if (m_recoverStep == RecoverWaitScanStart || m_recoverStep == RecoverWaitScanEnd)
            QThread::msleep(1);
    }
}

bool UploadHandler::waitAllDevicesReady()
{
    // Without a handler there is nothing to wait for, and that is reported as ready.
    KVHandler* handler = m_handler.data();
    if (!handler)
        return true;

    QStringList ports;
    const QList<KVController*> controllers = handler->ControllerGetAll(false);
    for (KVController* controller : controllers) {
        // Only ports with at least one device are watched, each name once, sorted for a stable
        // round-robin order.
        if (!controller->deviceGetAllIds(DevModes(255)).isEmpty() && !ports.contains(controller->pipeName))
            ports.append(controller->pipeName);
    }
    if (ports.isEmpty())
        return true;
    ports.sort();

    QMap<QString, bool> ready;
    for (const QString& port : qAsConst(ports))
        ready.insert(port, false);

    // A controller that is gone counts as settled. A device counts as settled when normal, needing
    // firmware, after an upload error, or needing a power cycle.
    auto settled = [](KVController* controller) {
        if (!controller)
            return true;
        const QList<KVDevice*> devices = controller->deviceGetAll(0);
        for (KVDevice* device : devices) {
            const DevModes mode = device->deviceMode();
            if (mode != DevModeNormal && mode != DevModeUploadNeedsFW && mode != DevModeUploadError
                && mode != DevModePowerCyclingRequired)
                return false;
        }
        return true;
    };

    QElapsedTimer timer;
    timer.start();
    int position = 0;
    bool allReady = false;
    while (timer.elapsed() < kDevicesReadyMs && !allReady) {
        handler = m_handler.data();
        if (!handler)
            break;
        // One port is checked per pass, cycling through the sorted list. A port found ready can
        // turn false again on a later check, for example with two ports checked A, B, A.
        const QString& port = ports.at(position);
        ready[port] = settled(handler->ControllerGet(port));
        position = (position + 1) % ports.size();
        // True only when the latest check of every port found it settled. Hitting the 10 s limit
        // or losing the handler returns false.
        allReady = !ready.values().contains(false);
        processPending();
        QThread::msleep(1);
    }
    return allReady;
}
