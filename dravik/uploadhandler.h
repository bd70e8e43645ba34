#pragma once

#include "dravik_global.h"
#include "firmwareversion.h"

#include <kvfirmware.h>
#include <kvtypes.h>

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class FirmwareHandler;
class KVController;
class KVDevice;
class KVHandler;

// Chooses, per device found on the bus, the application firmware and the bootloader an upload
// would give it, and runs the uploads. The device tree, its items and the device handler reach
// it through a guarded pointer that may be null; every caller treats a missing handler as one
// that offers no firmware, holds no choice and takes no upload.
//
// The handler keeps one record per port that has been scanned and one per device found there,
// kept current from the bus library's scan and device notices. The packages come from the
// firmware file its caller loads through LoadHexFile; a handler made without a bus facade or
// without a firmware reader (or one whose file failed to load) offers nothing and holds no
// choice.
//
// Versions: packages are named everywhere by their full version text
// (FirmwareVersion::fullVersionText), which stays their key and label; they are ordered and
// compared by number (FirmwareVersion), so 10.00 is newer than 9.99. When the file holds
// packages of one module type for several system types, a device is offered only those of its
// own system type.
//
// Uploads: uploadAll, uploadSingle, slotUploadRequested and recoverFailedPICs run on the GUI
// thread and process all pending events while they wait, so that the device notices keep the
// records current. Only one of them runs at a time; a further one asked for meanwhile is
// refused. The records a running upload works on stay alive until it ends, even when a new
// scan, an aborted scan or a port close drops them; an upload whose device is dropped, gone or
// silent for longer than the running-step limit fails.
class DRAVIK_EXPORT UploadHandler : public QObject
{
    Q_OBJECT

public:
    // Result of one part (bootloader or application) of a device's last upload.
    enum eDeviceUploadStatus : int {
        UplStatusUnknown = 0,
        UplStatusNoFirmware = 1,
        UplStatusSkipped = 2,
        UplStatusNoUploadNeeded = 3,
        UplStatusInitialized = 4,
        UplStatusStarted = 5,
        UplStatusFailedToStart = 6,
        UplStatusDone = 8,
        UplStatusFailed = 9,
        UplStatusPowercycling = 10
    };
    Q_ENUM(eDeviceUploadStatus)

    // What the next check of one part does.
    enum eUploadRequest : int {
        RequestIfNewer = 0, // upload when the chosen version is newer than the device's
        RequestForce = 1,   // upload even when it is not newer
        RequestSkip = 2     // do not upload this part
    };

    enum eDeviceUploadStep : int {
        StepStart = 0,
        StepCheckBootloader,
        StepStartBootloader,
        StepBootloaderRunning,
        StepBootloaderDone,
        StepBootloaderFailed,
        StepCheckApplication,
        StepStartApplication,
        StepApplicationRunning,
        StepApplicationDone,
        StepApplicationFailed,
        StepFinished
    };

    enum ePortUploadStep : int {
        PortStart = 0,
        PortNextDevice,
        PortDeviceRunning,
        PortStartMainboards,
        PortNextMainboard,
        PortMainboardRunning,
        PortFinished,
        PortAborted
    };

    enum eRecoverStep : int {
        RecoverPrepare = 0,
        RecoverWaitScanStart,
        RecoverWaitScanEnd,
        RecoverWaitReady,
        RecoverUpload,
        RecoverFinish
    };

    // One device found on a port.
    struct tDeviceUploadData {
        int uploadStep = StepStart;
        eDeviceUploadStatus blStatus = UplStatusUnknown;
        eDeviceUploadStatus fwStatus = UplStatusUnknown;
        int blRequest = RequestIfNewer;
        int fwRequest = RequestIfNewer;
        QString lastMessage;
        tFirmwareDetails selectedBL; // module type 0: none chosen
        tFirmwareDetails selectedFW;
        QPointer<KVDevice> device;
        quint8 address = 0;
        quint16 moduleType = 0;
        DevModes mode = DevModeDisabled;
        QString blVersionStr; // stripped (strippedFWVersionStr)
        QString fwVersionStr;
        quint8 systemType = 0;
        // Set when a scan or a port close has dropped the record; a running upload that still
        // holds it ends.
        bool retired = false;
        // Time since the device last showed a sign of life (mode change or progress).
        QElapsedTimer activity;
    };
    using DeviceRecord = QSharedPointer<tDeviceUploadData>;

    // One scanned port.
    struct tPortUploadData {
        QPointer<KVController> controller;
        QString pipeName;
        int portStep = PortStart;
        int deviceIndex = 0;
        QList<DeviceRecord> devices; // in the order the devices were found
        bool retired = false;
    };
    using PortRecord = QSharedPointer<tPortUploadData>;

    // Entry of the failed-device list.
    struct tFailedDevice {
        quint16 deviceType = 0;
        QString version; // the application version whose upload failed
        int retries = 0;
    };

    // A handler without a bus facade or firmware reader: offers nothing, holds no choice and
    // takes no upload.
    explicit UploadHandler(QObject* parent = nullptr);
    // firmwareHandler is not owned and must outlive the handler.
    UploadHandler(KVHandler* handler, FirmwareHandler* firmwareHandler, QObject* parent = nullptr);
    ~UploadHandler() override;

    // ---- Firmware file ----------------------------------------------------------------------

    // Loads the file and chooses anew for every device record, whatever the load's result.
    bool LoadHexFile(const QString& fileName, QStringList& errors);
    QString getLoadedHexFilename() const;
    QString getLoadedProductName() const;
    QString getLoadedFirmwareReleaseDate() const;
    QString getLoadedFirmwareReleaseBuild() const;
    QList<quint16> getLoadedFirmwareModules() const;
    QStringList getLoadedFirmwareVersions(quint16 moduleType, eFWPrgTypes programType, Qt::SortOrder order) const;
    QList<tFirmwareDetails> getLoadedFirmwareDetails(quint16 moduleType, eFWPrgTypes programType,
                                                     Qt::SortOrder order) const;
    QList<tFirmwareData> getLoadedFirmwareData(quint16 moduleType, eFWPrgTypes programType,
                                               Qt::SortOrder order) const;
    void getLoadedFirmwareContent(QStringList& lines) const;
    QStringList availableFWVersionsList(quint16 moduleType, Qt::SortOrder order) const;
    QStringList availableBLVersionsList(quint16 moduleType, Qt::SortOrder order) const;

    // ---- Offered packages and choices ---------------------------------------------------------

    // The application (bootloader) packages offered for a module type, one per full version
    // text, oldest first, or newest first for Qt::DescendingOrder. Empty without a loaded file.
    virtual QList<tFirmwareDetails> availableFWDetailsList(quint16 moduleType, Qt::SortOrder order);
    virtual QList<tFirmwareDetails> availableBLDetailsList(quint16 moduleType, Qt::SortOrder order);
    // The same for one device: only the packages for its own system type when the file holds
    // the module type's packages for several system types.
    // The device items offer these in their firmware cells.
    virtual QList<tFirmwareDetails> availableFWDetailsListFor(KVDevice* device, Qt::SortOrder order);
    virtual QList<tFirmwareDetails> availableBLDetailsListFor(KVDevice* device, Qt::SortOrder order);

    // Full version text of the package chosen for the device; a null text without a record.
    virtual QString getSelectedFWVersionStr(KVDevice* device);
    virtual QString getSelectedBLVersionStr(KVDevice* device);
    // The chosen package itself; an empty record without one.
    virtual tFirmwareDetails getSelectedFWVersionDetails(KVDevice* device);
    virtual tFirmwareDetails getSelectedBLVersionDetails(KVDevice* device);

    // Chooses, among the packages offered to the device, the one whose full version text
    // equals version (letter case ignored); force makes the next upload of that part happen
    // even when the version is not newer. Found: true and the changed signal with the
    // package's own text. Not found (an empty text never is): the choice is cleared, the
    // signal carries an empty text, false. False and no signal for a device without a record.
    virtual bool setSelectedFWVersionStr(KVDevice* device, const QString& version, bool force);
    virtual bool setSelectedBLVersionStr(KVDevice* device, const QString& version, bool force);

    // Chooses the newest offered versions for every device record.
    void refreshDeviceFirmwares();

    // ---- Texts and versions --------------------------------------------------------------------

    // "0x0060-" followed by the module type's name.
    static QString getModuleTypeStr(quint16 moduleType);
    static QString getUploadStatusStr(eDeviceUploadStatus status);
    // Splits a version text into version and build; both outputs empty when it is none.
    static bool splitVersion(const QString& text, QString& version, QString& build);
    // Whether a is a newer version than b, by number; text that is no version is older than
    // any version.
    static bool checkVersion(const QString& a, const QString& b);
    // The version part of a device's version text (what follows a blank dropped); text that is
    // no version is returned unchanged.
    static QString strippedFWVersionStr(const QString& text);

    // ---- Records ------------------------------------------------------------------------------

    tPortUploadData* getPortUploadDataRef(const QString& pipeName) const;
    tPortUploadData* getPortUploadDataRef(KVController* controller) const;
    tDeviceUploadData* getDeviceUploadDataRef(const QString& pipeName, int index) const;
    tDeviceUploadData* getDeviceUploadDataRef(const QString& pipeName, quint8 address, quint16 moduleType) const;
    tDeviceUploadData* getDeviceUploadDataRef(KVDevice* device) const;
    KVController* getDevicePort(KVDevice* device) const;

    // ---- Upload sequences -----------------------------------------------------------------------

    // Result codes of the sequences.
    enum eUploadResult : int {
        ResultOk = 0,          // nothing failed and not everything was skipped
        ResultSkipped = 1,     // every device skipped, or nothing to recover
        ResultNothing = 101,   // nothing to upload, or refused while another upload runs
        ResultFailed = 200     // at least one device failed; modules need a power cycle
    };

    // One step of the device sequence of the device record at index of the port.
    void deviceUploading(const QString& pipeName, int index);
    // Starts the upload of details to that device, waiting up to the start limit for the
    // device to be ready.
    eDeviceUploadStatus startDeviceUpload(const QString& pipeName, int index, const tFirmwareDetails& details);
    // One step of the port sequence.
    void portUploading(const QString& pipeName);

    // Uploads to every device of every scanned port; a result code.
    int uploadAll();
    // Uploads exactly that version of that part to one device, even when it is not newer; the
    // other part is skipped. A result code (ResultNothing when the port has no record).
    int uploadSingle(const QString& pipeName, quint8 address, quint16 moduleType, eFWPrgTypes programType,
                     const QString& version);
    // Reopens the port and uploads again to the failed PIC device with the smallest address.
    int recoverFailedPICs(const QString& pipeName);
    // Waits up to 10 s until the devices of every open port have settled.
    bool waitAllDevicesReady();
    // True while one of the sequences above runs.
    bool isSequenceRunning() const { return m_sequenceRunning; }

    // Time limits: how long a start waits for its device to be ready, and how long a running
    // upload step waits without any sign of life from its device before it fails.
    void setTimeLimits(int startWaitMs, int runningIdleMs);

    // ---- Failed PIC devices (settings group "UploadHandler/FailedDevices") --------------------

    void loadFailedDevices();
    void saveFailedDevices();
    void setFailedDevice(const QString& pipeName, quint8 address, quint16 deviceType, const QString& version,
                         bool countRetry);
    void clrFailedDevice(const QString& pipeName, quint8 address, quint16 deviceType, const QString& version);
    QMap<QString, QMap<quint8, tFailedDevice>> failedDevices() const { return m_failedDevices; }

signals:
    void sigAvailableFWDetailsChanged(quint16 moduleType);
    void sigAvailableBLDetailsChanged(quint16 moduleType);
    void sigSelectedFWVersionChanged(KVDevice* device, QString version);
    void sigSelectedBLVersionChanged(KVDevice* device, QString version);

    void sigStatusMessage(QString message);
    void sigProgressMessage(QString progressMessage);
    void sigPICUploadSucceeded(QString pipeName, quint8 devId, quint16 devType, QString version);
    void sigPICUploadFailed(QString pipeName, quint8 devId, quint16 devType, QString version);
    void sigPowercyclingNeeded();

public slots:
    // Uploads exactly that package to that device (see uploadSingle); nothing when the device
    // has no record.
    virtual void slotUploadRequested(KVDevice* device, tFirmwareDetails uploadDetails);

    void slotBusScanningStarted();
    void slotControllerBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType);
    void slotBusScanningCompleted(bool aborted);
    void slotControllerClosed(QString pipename);

    void slotDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);
    void slotDeviceTypeChanged(KVDevice* device, quint16 oldTypeId, quint16 newTypeId);
    void slotDeviceSysTypeChanged(KVDevice* device, quint8 sysType);
    void slotDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr);
    void slotDeviceBlVerChanged(KVDevice* device, quint16 bootloadVer, QString bootloadStr);
    void slotDeviceUploadStarted(KVDevice* device);
    void slotDeviceUploadProgress(KVDevice* device, int percent);
    void slotDeviceUploadEnded(KVDevice* device, DevUplErrorTypes result);

protected:
    // Enters a record for a device found on a port (the port record is made when missing) and
    // follows the device's notices. The scan slot calls it with the facade's controller and
    // device.
    void addDeviceRecord(const QString& pipeName, KVController* controller, KVDevice* device, quint8 address);

private:
    // Marks the given records dropped and forgets them; a running upload keeps its own.
    void retirePort(const PortRecord& port);
    void retireAll();

    PortRecord portRecord(const QString& pipeName) const;
    PortRecord portRecordOf(const tDeviceUploadData* device) const;
    DeviceRecord deviceRecord(KVDevice* device) const;

    // Offered packages for a module type and system type; empty without a loaded file.
    QList<tFirmwareDetails> offeredDetails(quint16 moduleType, quint8 systemType, eFWPrgTypes type) const;
    QList<tFirmwareData> offeredData(quint16 moduleType, quint8 systemType, eFWPrgTypes type) const;
    quint16 currentModuleType(const tDeviceUploadData& record) const;
    quint8 currentSystemType(const tDeviceUploadData& record) const;
    bool selectVersion(tDeviceUploadData& record, eFWPrgTypes type, const QString& version, bool force);

    // The sequences on records they hold.
    void deviceStep(const PortRecord& port, const DeviceRecord& record, const QString& pipeName);
    eDeviceUploadStatus startUpload(const PortRecord& port, const DeviceRecord& record, const QString& pipeName,
                                    const tFirmwareDetails& details);
    void portStep(const PortRecord& port);
    int runSingle(const PortRecord& port, const DeviceRecord& record, eFWPrgTypes programType,
                  const QString& version);
    bool portEnded(const PortRecord& port) const;
    QString deviceText(const tDeviceUploadData& record, const QString& pipeName) const;
    QString uploadMessage(const char* what, const tDeviceUploadData& record, const QString& pipeName,
                          const tFirmwareDetails& details) const;
    void emitDeviceSummary(const tDeviceUploadData& record, const QString& pipeName);
    bool refuseWhileRunning();
    static void processPending();

    QPointer<KVHandler> m_handler;
    FirmwareHandler* m_firmwareHandler = nullptr;
    QMap<QString, PortRecord> m_ports;
    int m_portIndex = 0;
    int m_recoverStep = RecoverPrepare;
    QMap<QString, QMap<quint8, tFailedDevice>> m_failedDevices;
    QElapsedTimer m_recoverTimer;
    bool m_busScanning = false;
    bool m_sequenceRunning = false;
    int m_startWaitMs = 5000;
    int m_runningIdleMs = 120000;
};
