// UploadHandler: the records of the scanned ports and their devices, the firmware file, the
// choice of versions per device and the texts. The upload sequences are in
// uploadhandlersequences.cpp.
#include "uploadhandler.h"

#include "firmwarehandler.h"

#include <kvcontroller.h>
#include <kvdevice.h>
#include <kvhandler.h>

// Without a KVHandler no scan signals are connected, so this object does not follow bus scans.
UploadHandler::UploadHandler(QObject* parent)
    : QObject(parent)
{
}

UploadHandler::UploadHandler(KVHandler* handler, FirmwareHandler* firmwareHandler, QObject* parent)
    : QObject(parent), m_handler(handler), m_firmwareHandler(firmwareHandler)
{
    // These four connections drive the record life cycle. A scan start drops all records, and each
    // found device adds one. The scan end picks versions or drops a partial scan, and a closed
    // controller drops its port.
    if (handler) {
        connect(handler, &KVHandler::sigBusScanningStarted, this, &UploadHandler::slotBusScanningStarted);
        connect(handler, &KVHandler::sigControllerBusScanDeviceFound, this,
                &UploadHandler::slotControllerBusScanDeviceFound);
        connect(handler, &KVHandler::sigBusScanningCompleted, this, &UploadHandler::slotBusScanningCompleted);
        connect(handler, &KVHandler::sigControllerClosed, this, &UploadHandler::slotControllerClosed);
    }
}

UploadHandler::~UploadHandler()
{
    // Marks every record retired before the map is emptied, so code still holding a shared record
    // can see that it is stale.
    retireAll();
}

// ---- Firmware file -------------------------------------------------------------------------

bool UploadHandler::LoadHexFile(const QString& fileName, QStringList& errors)
{
    bool ok = false;
    if (m_firmwareHandler)
        ok = m_firmwareHandler->hexFileLoad(fileName, errors);
    // Runs even when loading fails or no firmware handler exists, so every device's choice is
    // reset to the first offered package or cleared.
    refreshDeviceFirmwares();
    return ok;
}

// These getters give empty results when no firmware handler was given. They do not check that a
// file is loaded, unlike availableFWDetailsList and the ones after it.
QString UploadHandler::getLoadedHexFilename() const
{
    return m_firmwareHandler ? m_firmwareHandler->getHexFilename() : QString();
}

QString UploadHandler::getLoadedProductName() const
{
    return m_firmwareHandler ? m_firmwareHandler->getProductName() : QString();
}

QString UploadHandler::getLoadedFirmwareReleaseDate() const
{
    return m_firmwareHandler ? m_firmwareHandler->getFirmwareReleaseDate() : QString();
}

QString UploadHandler::getLoadedFirmwareReleaseBuild() const
{
    return m_firmwareHandler ? m_firmwareHandler->getFirmwareReleaseBuild() : QString();
}

QList<quint16> UploadHandler::getLoadedFirmwareModules() const
{
    return m_firmwareHandler ? m_firmwareHandler->getFirmwareModules() : QList<quint16>();
}

QStringList UploadHandler::getLoadedFirmwareVersions(quint16 moduleType, eFWPrgTypes programType,
                                                     Qt::SortOrder order) const
{
    return m_firmwareHandler ? m_firmwareHandler->getFirmwareVersions(moduleType, programType, order) : QStringList();
}

QList<tFirmwareDetails> UploadHandler::getLoadedFirmwareDetails(quint16 moduleType, eFWPrgTypes programType,
                                                                Qt::SortOrder order) const
{
    return m_firmwareHandler ? m_firmwareHandler->getFirmwareDetails(moduleType, programType, order)
                             : QList<tFirmwareDetails>();
}

QList<tFirmwareData> UploadHandler::getLoadedFirmwareData(quint16 moduleType, eFWPrgTypes programType,
                                                          Qt::SortOrder order) const
{
    return m_firmwareHandler ? m_firmwareHandler->getFirmwareData(moduleType, programType, order)
                             : QList<tFirmwareData>();
}

void UploadHandler::getLoadedFirmwareContent(QStringList& lines) const
{
    if (m_firmwareHandler)
        m_firmwareHandler->getLoadedHexFileContent(lines);
}

QStringList UploadHandler::availableFWVersionsList(quint16 moduleType, Qt::SortOrder order) const
{
    // Application versions for a module type, whatever the system type.
    return getLoadedFirmwareVersions(moduleType, Application, order);
}

QStringList UploadHandler::availableBLVersionsList(quint16 moduleType, Qt::SortOrder order) const
{
    return getLoadedFirmwareVersions(moduleType, Bootloader, order);
}

// ---- Offered packages and choices -----------------------------------------------------------

QList<tFirmwareDetails> UploadHandler::availableFWDetailsList(quint16 moduleType, Qt::SortOrder order)
{
    // Empty until a hex file is loaded.
    if (!m_firmwareHandler || !m_firmwareHandler->hexFileLoaded())
        return {};
    return m_firmwareHandler->getFirmwareDetails(moduleType, Application, order);
}

QList<tFirmwareDetails> UploadHandler::availableBLDetailsList(quint16 moduleType, Qt::SortOrder order)
{
    if (!m_firmwareHandler || !m_firmwareHandler->hexFileLoaded())
        return {};
    return m_firmwareHandler->getFirmwareDetails(moduleType, Bootloader, order);
}

QList<tFirmwareDetails> UploadHandler::availableFWDetailsListFor(KVDevice* device, Qt::SortOrder order)
{
    if (!device || !m_firmwareHandler || !m_firmwareHandler->hexFileLoaded())
        return {};
    // Filtered by the device's module type and system type, read from the device at call time.
    return m_firmwareHandler->getFirmwareDetails(device->deviceType(), device->deviceSysType(), Application, order);
}

QList<tFirmwareDetails> UploadHandler::availableBLDetailsListFor(KVDevice* device, Qt::SortOrder order)
{
    if (!device || !m_firmwareHandler || !m_firmwareHandler->hexFileLoaded())
        return {};
    return m_firmwareHandler->getFirmwareDetails(device->deviceType(), device->deviceSysType(), Bootloader, order);
}

QList<tFirmwareDetails> UploadHandler::offeredDetails(quint16 moduleType, quint8 systemType, eFWPrgTypes type) const
{
    if (!m_firmwareHandler || !m_firmwareHandler->hexFileLoaded())
        return {};
    // Always in descending order; refreshDeviceFirmwares takes the first entry of this order as
    // the default choice.
    return m_firmwareHandler->getFirmwareDetails(moduleType, systemType, type, Qt::DescendingOrder);
}

QList<tFirmwareData> UploadHandler::offeredData(quint16 moduleType, quint8 systemType, eFWPrgTypes type) const
{
    if (!m_firmwareHandler || !m_firmwareHandler->hexFileLoaded())
        return {};
    return m_firmwareHandler->getFirmwareData(moduleType, systemType, type, Qt::DescendingOrder);
}

quint16 UploadHandler::currentModuleType(const tDeviceUploadData& record) const
{
    // The live device wins. The recorded values answer once the device object is gone, or when
    // none was found at scan time.
    return record.device ? record.device->deviceType() : record.moduleType;
}

quint8 UploadHandler::currentSystemType(const tDeviceUploadData& record) const
{
    return record.device ? record.device->deviceSysType() : record.systemType;
}

QString UploadHandler::getSelectedFWVersionStr(KVDevice* device)
{
    const tDeviceUploadData* record = getDeviceUploadDataRef(device);
    // Empty for an unknown device, and for a known one with no choice, since cleared details give
    // an empty text.
    return record ? FirmwareVersion::fullVersionText(record->selectedFW) : QString();
}

QString UploadHandler::getSelectedBLVersionStr(KVDevice* device)
{
    const tDeviceUploadData* record = getDeviceUploadDataRef(device);
    return record ? FirmwareVersion::fullVersionText(record->selectedBL) : QString();
}

tFirmwareDetails UploadHandler::getSelectedFWVersionDetails(KVDevice* device)
{
    const tDeviceUploadData* record = getDeviceUploadDataRef(device);
    return record ? record->selectedFW : tFirmwareDetails();
}

tFirmwareDetails UploadHandler::getSelectedBLVersionDetails(KVDevice* device)
{
    const tDeviceUploadData* record = getDeviceUploadDataRef(device);
    return record ? record->selectedBL : tFirmwareDetails();
}

bool UploadHandler::setSelectedFWVersionStr(KVDevice* device, const QString& version, bool force)
{
    tDeviceUploadData* record = getDeviceUploadDataRef(device);
    // False when the device has no record or the version is not offered.
    return record ? selectVersion(*record, Application, version, force) : false;
}

bool UploadHandler::setSelectedBLVersionStr(KVDevice* device, const QString& version, bool force)
{
    tDeviceUploadData* record = getDeviceUploadDataRef(device);
    return record ? selectVersion(*record, Bootloader, version, force) : false;
}

bool UploadHandler::selectVersion(tDeviceUploadData& record, eFWPrgTypes type, const QString& version, bool force)
{
    const bool application = type == Application;
    // The references point into the record, so the choice and its request are written there
    // directly.
    tFirmwareDetails& selected = application ? record.selectedFW : record.selectedBL;
    int& request = application ? record.fwRequest : record.blRequest;

    const tFirmwareDetails* found = nullptr;
    // Offered packages come from the live types, so a device whose type changed since the scan is
    // matched against its new type.
    const QList<tFirmwareDetails> offered = offeredDetails(currentModuleType(record), currentSystemType(record), type);
    if (!version.isEmpty()) {
        for (const tFirmwareDetails& details : offered) {
            // Matched on the full text with case ignored, so "2.0a-12" selects the package listed
            // as "2.0A-12". The first match in descending order wins.
            if (FirmwareVersion::fullVersionText(details).compare(version, Qt::CaseInsensitive) == 0) {
                // Points into the local list, which lives until the function returns.
                found = &details;
                break;
            }
        }
    }

    QString text;
    if (found) {
        selected = *found;
        request = force ? RequestForce : RequestIfNewer;
        text = FirmwareVersion::fullVersionText(*found);
    } else {
        // An empty or unknown version clears the choice and resets the request, and the signal
        // below then carries an empty text.
        selected = tFirmwareDetails();
        request = RequestIfNewer;
    }
    KVDevice* device = record.device.data();
    // Emitted on every call, even when the choice did not change. The device may be null once its
    // object is gone.
    if (application)
        emit sigSelectedFWVersionChanged(device, text);
    else
        emit sigSelectedBLVersionChanged(device, text);
    return found != nullptr;
}

void UploadHandler::refreshDeviceFirmwares()
{
    // A copy: the signals may reach code that runs a scan notice.
    const QList<PortRecord> ports = m_ports.values();
    for (const PortRecord& port : ports) {
        // The device list is copied too, because a scan notice could append to it while the
        // signals are out.
        const QList<DeviceRecord> devices = port->devices;
        for (const DeviceRecord& record : devices) {
            if (record->retired)
                continue;
            // Sent once per device, so a module type present several times is announced several
            // times. These use the recorded module type, not the live one.
            emit sigAvailableFWDetailsChanged(record->moduleType);
            emit sigAvailableBLDetailsChanged(record->moduleType);
            // Requests are reset before the new choice, so a forced request made earlier does not
            // survive a new file or scan.
            record->blRequest = RequestIfNewer;
            record->fwRequest = RequestIfNewer;
            const quint16 moduleType = currentModuleType(*record);
            const quint8 systemType = currentSystemType(*record);
            const QList<tFirmwareDetails> fw = offeredDetails(moduleType, systemType, Application);
            const QList<tFirmwareDetails> bl = offeredDetails(moduleType, systemType, Bootloader);
            // Picks the first offered package or, when there is none, clears the choice.
            selectVersion(*record, Application, fw.isEmpty() ? QString() : FirmwareVersion::fullVersionText(fw.first()),
                          false);
            selectVersion(*record, Bootloader, bl.isEmpty() ? QString() : FirmwareVersion::fullVersionText(bl.first()),
                          false);
        }
    }
}

// ---- Texts and versions ---------------------------------------------------------------------

QString UploadHandler::getModuleTypeStr(quint16 moduleType)
{
    // Module type 26 gives "0x001A-" followed by KVHandler's name for it. Only the hex digits are
    // upper-cased, not the name.
    return QStringLiteral("0x%1-%2")
        .arg(QStringLiteral("%1").arg(moduleType, 4, 16, QLatin1Char('0')).toUpper(),
             KVHandler::GetModuleTypeStr(moduleType, 0));
}

QString UploadHandler::getUploadStatusStr(eDeviceUploadStatus status)
{
    switch (int(status)) {
    case UplStatusUnknown: return tr("Unknown status");
    case UplStatusNoFirmware: return tr("No firmware");
    case UplStatusSkipped: return tr("Skipped");
    case UplStatusNoUploadNeeded: return tr("No upload needed");
    case UplStatusInitialized: return tr("Upload initialized");
    case UplStatusStarted: return tr("Upload started");
    case UplStatusFailedToStart:
    // The raw value 7 shares the failed-to-start text; any value not listed gives the "Unknown
    // status id" text.
    case 7: return tr("Upload failed to start");
    case UplStatusDone: return tr("Upload done");
    case UplStatusFailed: return tr("Upload failed");
    case UplStatusPowercycling: return tr("Powercycling needed");
    default: return tr("Unknown status id");
    }
}

bool UploadHandler::splitVersion(const QString& text, QString& version, QString& build)
{
    return FirmwareVersion::split(text, version, build);
}

bool UploadHandler::checkVersion(const QString& a, const QString& b)
{
    // True only when a is strictly newer: "2.05-12" against "2.05" is true, and equal numbers give
    // false. An unparsable a is never newer, and an unparsable b is older than any valid a.
    return FirmwareVersion(a).isNewerThan(FirmwareVersion(b));
}

QString UploadHandler::strippedFWVersionStr(const QString& text)
{
    QString version;
    QString build;
    // Text that is not a version is returned unchanged. Otherwise anything after the first blank
    // is dropped, so "3.01-7 beta" gives "3.01-7".
    if (!splitVersion(text, version, build))
        return text;
    return FirmwareVersion::fullVersionText(version, build);
}

// ---- Records --------------------------------------------------------------------------------

UploadHandler::PortRecord UploadHandler::portRecord(const QString& pipeName) const
{
    return m_ports.value(pipeName);
}

UploadHandler::PortRecord UploadHandler::portRecordOf(const tDeviceUploadData* device) const
{
    // Matches by record identity, so of two records for the same address it finds the port of this
    // very one.
    for (const PortRecord& port : m_ports) {
        for (const DeviceRecord& record : port->devices) {
            if (record.data() == device)
                return port;
        }
    }
    return {};
}

UploadHandler::DeviceRecord UploadHandler::deviceRecord(KVDevice* device) const
{
    // The first record whose device pointer matches, searched over all ports.
    for (const PortRecord& port : m_ports) {
        for (const DeviceRecord& record : port->devices) {
            if (record->device.data() == device)
                return record;
        }
    }
    return {};
}

UploadHandler::tPortUploadData* UploadHandler::getPortUploadDataRef(const QString& pipeName) const
{
    return m_ports.value(pipeName).data();
}

UploadHandler::tPortUploadData* UploadHandler::getPortUploadDataRef(KVController* controller) const
{
    for (const PortRecord& port : m_ports) {
        // The first port on that controller.
        if (port->controller.data() == controller)
            return port.data();
    }
    return nullptr;
}

UploadHandler::tDeviceUploadData* UploadHandler::getDeviceUploadDataRef(const QString& pipeName, int index) const
{
    const PortRecord port = m_ports.value(pipeName);
    // Null for an unknown port or for an index outside 0 to size-1.
    if (!port || index < 0 || index >= port->devices.size())
        return nullptr;
    return port->devices.at(index).data();
}

UploadHandler::tDeviceUploadData* UploadHandler::getDeviceUploadDataRef(const QString& pipeName, quint8 address,
                                                                        quint16 moduleType) const
{
    const PortRecord port = m_ports.value(pipeName);
    if (!port)
        return nullptr;
    for (const DeviceRecord& record : port->devices) {
        // Uses the recorded module type, which slotDeviceTypeChanged keeps current; the first
        // matching record wins.
        if (record->address == address && record->moduleType == moduleType)
            return record.data();
    }
    return nullptr;
}

UploadHandler::tDeviceUploadData* UploadHandler::getDeviceUploadDataRef(KVDevice* device) const
{
    // Null for a device without a record.
    return deviceRecord(device).data();
}

KVController* UploadHandler::getDevicePort(KVDevice* device) const
{
    // Null when the device has no record or its controller object is gone.
    const PortRecord port = portRecordOf(deviceRecord(device).data());
    return port ? port->controller.data() : nullptr;
}

void UploadHandler::retirePort(const PortRecord& port)
{
    // Only marks the records; the caller removes the port from m_ports.
    port->retired = true;
    for (const DeviceRecord& record : qAsConst(port->devices))
        record->retired = true;
}

void UploadHandler::retireAll()
{
    for (const PortRecord& port : qAsConst(m_ports))
        retirePort(port);
    // The records stay alive, flagged retired, while anyone else still holds them.
    m_ports.clear();
}

// ---- Bus-scan tracking ----------------------------------------------------------------------

void UploadHandler::slotBusScanningStarted()
{
    // Set here and cleared when the scan ends, whether it was aborted or not.
    m_busScanning = true;
    // A new scan starts from no records, so devices that have left the bus are dropped.
    retireAll();
    emit sigStatusMessage(tr("Busscanning started."));
}

void UploadHandler::slotControllerBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType)
{
    Q_UNUSED(deviceType) // the device's own type is recorded
    KVHandler* handler = m_handler.data();
    // Without the handler object the notice is ignored.
    if (!handler)
        return;
    KVController* controller = handler->ControllerGet(pipename);
    KVDevice* device = controller ? handler->deviceGet(controller, deviceId) : nullptr;
    // A record is added even when the controller or device cannot be found; it then holds only the
    // address.
    addDeviceRecord(pipename, controller, device, deviceId);
}

void UploadHandler::addDeviceRecord(const QString& pipeName, KVController* controller, KVDevice* device,
                                    quint8 address)
{
    PortRecord port = m_ports.value(pipeName);
    // The port record is made by the first device found on that pipe and keeps the controller seen
    // at that time.
    if (!port) {
        port = PortRecord::create();
        port->controller = controller;
        port->pipeName = pipeName;
        m_ports.insert(pipeName, port);
    }

    DeviceRecord record = DeviceRecord::create();
    record->device = device;
    record->address = address;
    // With no device, the type, mode and version texts keep their defaults.
    if (device) {
        record->moduleType = device->deviceType();
        record->systemType = device->deviceSysType();
        record->mode = device->deviceMode();
        // Version texts are stored stripped, so anything after a blank is not kept.
        record->blVersionStr = strippedFWVersionStr(device->deviceBootloaderVersionStr());
        record->fwVersionStr = strippedFWVersionStr(device->deviceFirmwareVersionStr());

        // The device lives in its port's thread: these arrive queued. A device found again by
        // a later scan keeps one connection each.
        const auto unique = Qt::UniqueConnection;
        connect(device, &KVDevice::sigDeviceModeChanged, this, &UploadHandler::slotDeviceModeChanged, unique);
        connect(device, &KVDevice::sigDeviceTypeChanged, this, &UploadHandler::slotDeviceTypeChanged, unique);
        connect(device, &KVDevice::sigDeviceSysTypeChanged, this, &UploadHandler::slotDeviceSysTypeChanged, unique);
        connect(device, &KVDevice::sigDeviceFwVerChanged, this, &UploadHandler::slotDeviceFwVerChanged, unique);
        connect(device, &KVDevice::sigDeviceBlVerChanged, this, &UploadHandler::slotDeviceBlVerChanged, unique);
        connect(device, &KVDevice::sigDeviceUploadStarted, this, &UploadHandler::slotDeviceUploadStarted, unique);
        connect(device, &KVDevice::sigDeviceUploadProgress, this, &UploadHandler::slotDeviceUploadProgress, unique);
        connect(device, &KVDevice::sigDeviceUploadEnded, this, &UploadHandler::slotDeviceUploadEnded, unique);
    }
    // Appended without checking for an address already listed, so a repeated notice gives two
    // records.
    port->devices.append(record);
}

void UploadHandler::slotBusScanningCompleted(bool aborted)
{
    m_busScanning = false;
    // An aborted scan leaves no partial records; a completed one gets version choices.
    if (aborted) {
        emit sigStatusMessage(tr("Busscanning aborted."));
        retireAll();
    } else {
        emit sigStatusMessage(tr("Busscanning completed."));
        refreshDeviceFirmwares();
    }
}

void UploadHandler::slotControllerClosed(QString pipename)
{
    // Taken out of the map first, so lookups no longer reach the port; then the port and its
    // devices are marked retired.
    const PortRecord port = m_ports.take(pipename);
    if (port)
        retirePort(port);
}

// ---- Device notices -------------------------------------------------------------------------

void UploadHandler::slotDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error)
{
    Q_UNUSED(oldMode) Q_UNUSED(error)
    if (tDeviceUploadData* record = getDeviceUploadDataRef(device)) {
        record->mode = newMode;
        // Restarts the record's activity clock, as upload progress does.
        record->activity.start();
    }
}

void UploadHandler::slotDeviceTypeChanged(KVDevice* device, quint16 oldTypeId, quint16 newTypeId)
{
    Q_UNUSED(oldTypeId)
    if (tDeviceUploadData* record = getDeviceUploadDataRef(device))
        record->moduleType = newTypeId;
}

// Only the recorded type changes; currentSystemType still prefers the live device.
void UploadHandler::slotDeviceSysTypeChanged(KVDevice* device, quint8 sysType)
{
    if (tDeviceUploadData* record = getDeviceUploadDataRef(device))
        record->systemType = sysType;
}

void UploadHandler::slotDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr)
{
    // The numeric version is ignored; only the text is kept, stripped as it was at scan time.
    Q_UNUSED(firmwareVer)
    if (tDeviceUploadData* record = getDeviceUploadDataRef(device))
        record->fwVersionStr = strippedFWVersionStr(firmwareStr);
}

void UploadHandler::slotDeviceBlVerChanged(KVDevice* device, quint16 bootloadVer, QString bootloadStr)
{
    Q_UNUSED(bootloadVer)
    if (tDeviceUploadData* record = getDeviceUploadDataRef(device))
        record->blVersionStr = strippedFWVersionStr(bootloadStr);
}

void UploadHandler::slotDeviceUploadStarted(KVDevice* device)
{
    // A start is reported as progress at 0%.
    slotDeviceUploadProgress(device, 0);
}

void UploadHandler::slotDeviceUploadProgress(KVDevice* device, int percent)
{
    tDeviceUploadData* record = getDeviceUploadDataRef(device);
    if (!record)
        return;
    record->activity.start();
    // The port that holds this very record (a lookup by controller could pick another port
    // whose controller is gone as well).
    const PortRecord port = portRecordOf(record);
    if (!port)
        return;
    // For module type 26 at address 5 on pipe "P1" at 40% this gives "0x001A-<name> at addr 5 on
    // port P1 - Progress 40%". It uses the recorded module type, not the live one.
    emit sigProgressMessage(tr("%1 at addr %2 on port %3 - Progress %4%")
                                .arg(getModuleTypeStr(record->moduleType), QString::number(record->address),
                                     port->pipeName, QString::number(percent)));
}

void UploadHandler::slotDeviceUploadEnded(KVDevice* device, DevUplErrorTypes result)
{
    // The sequences judge an upload by the device's mode alone.
    Q_UNUSED(device) Q_UNUSED(result)
}
