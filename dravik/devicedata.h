#pragma once

#include "dhdataitem.h"
#include "dravik_global.h"
#include "firmwareversion.h"

#include <kvcloudconnection.h>
#include <kvfirmware.h>
#include <kvtypes.h>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class KVController;
class KVDevice;
class KVHandler;
class QAbstractItemDelegate;
class QAbstractItemView;
class QAction;
class QCheckBox;
class QMenu;
class QWidget;

// Value of the firmware-available and bootloader-available cells while no upload runs: the
// version chosen for the device and the versions offered for its module type, newest first.
struct tFirmwareDelegateDetails {
    tFirmwareDetails selected;
    QList<tFirmwareDetails> available;
};
Q_DECLARE_METATYPE(tFirmwareDelegateDetails)

// The tree item of one device on one port. It attaches itself to the bus library's device at
// its address, keeps a copy of the device's identity and state current through the device's
// signals, and reports each change with exactly the column ids whose shown value depends on it.
// Cell values are computed from that copy and never wait for the bus.
//
// Per device log it keeps the download, save, collect and cloud-transfer state: a pending save
// exports the log as soon as its download is complete, a pending collect keeps the optimised
// download on until then.
//
// GUI thread only; the device's signals arrive queued from the port thread.
class DRAVIK_EXPORT DeviceData : public DHDataItem
{
    Q_OBJECT

public:
    struct tLogStatus {
        bool hasLog = false;
        double percent = 0.0;
        quint32 logPos = 0;
        quint32 logSize = 0;
        bool active = false;
        bool savePending = false;
        bool saveViewPending = false;
        bool collect = false;
        double cloudPercent = 0.0;
        quint64 cloudPos = 0;
        quint64 cloudSize = 0;
        bool cloudActive = false;
        // Why the download makes no progress, as the device-log store tells it; empty while it
        // runs. The log's cells show the stop.
        QString stallReason;
        QString saveFilename;
        QString saveViewFilename;
        QAction* actSave = nullptr;
        QAction* actSaveView = nullptr;
        QAction* actCollect = nullptr;
        QAction* actRestart = nullptr;
    };

    // The questions the log-file choice asks. Each unset member uses the standard dialog or
    // the system clock; tests replace them.
    struct LogFilePrompts {
        // QFileDialog::getSaveFileName; an empty answer cancels.
        std::function<QString(QWidget* parent, const QString& caption, const QString& path, const QString& filter)>
            saveFileName;
        // Ok/Cancel warning before a missing folder is created; true for Ok.
        std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirmCreateFolder;
        // The local date and time that stamps the proposed file name.
        std::function<QDateTime()> currentDateTime;
    };
    static void setLogFilePrompts(const LogFilePrompts& prompts);

    // Only the tree makes device items. With a controller for the port, the item attaches itself
    // to the port's device at that address (created when there is none).
    DeviceData(const QString& pipeName, quint8 address, quint16 moduleType, DeviceHandlerData* handler);
    ~DeviceData() override;

    // Attaches a detached item to a bus device: copies its state and connects its signals.
    // The constructor does this for the port's device; false when the item is attached already
    // or device is null.
    bool attachKVDevice(KVDevice* device);

    KVDevice* deviceKVDevice() const;
    KVController* deviceKVController() const;
    KVHandler* deviceKVHandler() const;

    quint8 deviceId() const { return m_deviceId; }
    quint16 deviceType() const { return m_deviceType; }
    quint8 sysType() const { return m_sysType; }
    quint16 fwVersion() const { return m_fwVersion; }
    DevModes deviceMode() const { return m_mode; }
    QString deviceUniqueId() const { return m_uniqueId; }
    QString devicePipeName() const { return m_pipeName; }
    // The record of one log (LogTypes 0 to 3).
    const tLogStatus& logStatus(LogTypes logType) const;

    // Cells (column ids and roles of the device tree).
    Qt::ItemFlags columnFlags(int columnId) override;
    QVariant columnData(int columnId, int role) override;
    bool setColumnData(int columnId, const QVariant& value, int role) override;
    void columnContextMenu(tChains chain, DHDataItem* sourceItem, QWidget* widget, int columnId, QMenu* menu) override;

    static QVariant columnHeader(int columnId, int role);
    static bool setColumnHeader(int columnId, const QVariant& value, int role);
    static QAbstractItemDelegate* columnDelegate(QAbstractItemView* view, int columnId);
    static QWidget* columnHeaderWidget(int unused, int columnId);
    static bool headerApply();

    // Brings the "All" boxes in line with the apply marks of all device items.
    void refreshHeaderApply();

    static QPixmap kvDeviceModeIcon(DevModes mode);
    static QPixmap kvDeviceAccessIcon(quint8 accessCode);
    static QString bitStr8(quint8 value);
    static QString bitStr16(quint16 value);
    static QString bitStr32(quint32 value);

    // True while an upload of that program type runs on the device (mode 6 or 8).
    bool isDeviceUploading(eFWPrgTypes type) const;
    double cloudLogTransferedPercent() const { return m_cloudLogTransferedPercent; }
    void refreshCloudLogTransferedPercent();

    // Actions and their state.
    void updateActions();
    QString getLogFilename(QWidget* parent, const QString& uniqueId, LogTypes logType);
    QVariant getAvailableFWDetailsList();
    QVariant getAvailableBLDetailsList();
    QVariant getSelectedFWVersionStr();
    QVariant getSelectedBLVersionStr();

    // Every live device item, in creation order.
    static QList<DeviceData*> deviceDataList();

signals:
    void sigDeviceFastLogReStart(KVDevice* device, QString uniqueId);
    void sigDeviceSlowLogReStart(KVDevice* device, QString uniqueId);
    void sigDeviceMainLogReStart(KVDevice* device, QString uniqueId);
    void sigDeviceTextLogReStart(KVDevice* device, QString uniqueId);
    void sigSetHeaderApply(bool checked);
    void sigUploadRequested(KVDevice* device, tFirmwareDetails uploadDetails);

public slots:
    static void onHeaderApplyToggle(bool checked);

    void onKVDeviceIdChanged(KVDevice* device, quint8 oldDeviceId, quint8 newDeviceId);
    void onKVDeviceTypeChanged(KVDevice* device, quint16 oldDeviceType, quint16 newDeviceType);
    void onKVDeviceSysTypeChanged(KVDevice* device, quint8 sysType);
    void onKVDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);
    void onKVDeviceEnableChanged(KVDevice* device, bool enabled);
    void onKVDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr);
    void onKVDeviceBlVerChanged(KVDevice* device, quint16 bootloadVer, QString bootloadStr);
    void onKVDeviceModuleSerialChanged(KVDevice* device, QString serial);
    void onKVDevicePCBSerialChanged(KVDevice* device, QString serial);
    void onKVDevicePCBVersionChanged(KVDevice* device, quint8 pcbVersion);
    void onKVDeviceUserAreaChanged(KVDevice* device, QString userArea);
    void onKVDeviceModuleSpeedCapChanged(KVDevice* device, qint8 speedCap);
    void onKVDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits);
    void onKVDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode);
    void onKVDeviceAccessCodeChanged(KVDevice* device, quint8 accessCode);
    void onKVDeviceBusyCountChanged(KVDevice* device, quint64 count, QString errMsg);
    void onKVDeviceTimeoutCountChanged(KVDevice* device, quint64 count, QString errMsg);
    void onKVDeviceNackCountChanged(KVDevice* device, quint64 count, QString errMsg);
    void onKVDeviceCrcCountChanged(KVDevice* device, quint64 count, QString errMsg);
    void onKVDeviceComCountChanged(KVDevice* device, quint64 count, QString errMsg);
    void onKVDeviceHasFastLogChanged(KVDevice* device, bool hasLog);
    void onKVDeviceHasSlowLogChanged(KVDevice* device, bool hasLog);
    void onKVDeviceHasMainLogChanged(KVDevice* device, bool hasLog);
    void onKVDeviceHasTextLogChanged(KVDevice* device, bool hasLog);
    void onKVDeviceFastLogStatusChanged(KVDevice* device, double percent, quint32 logPos, quint32 logSize, bool active);
    void onKVDeviceSlowLogStatusChanged(KVDevice* device, double percent, quint32 logPos, quint32 logSize, bool active);
    void onKVDeviceMainLogStatusChanged(KVDevice* device, double percent, quint32 logPos, quint32 logSize, bool active);
    void onKVDeviceTextLogStatusChanged(KVDevice* device, double percent, quint32 logPos, quint32 logSize, bool active);
    void onKVCloudFastLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void onKVCloudSlowLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void onKVCloudMainLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void onKVCloudTextLogStatusChanged(KVDevice* device, double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void onKVCloudConnectedChanged(KVDevice* device, KVCloudConnection::tCloudConnectionState state, QString message);
    // A download stopped (written once to the application log) or moves again.
    void onKVDeviceLogStallChanged(KVDevice* device, LogTypes log, QString reason);
    void onKVDeviceUploadRequested(KVDevice* device);
    void onKVDeviceUploadStarted(KVDevice* device);
    void onKVDeviceUploadProgress(KVDevice* device, int percent);
    void onKVDeviceUploadEnded(KVDevice* device, DevUplErrorTypes result);
    void onDHDataItemIconChanged();

    // Context actions.
    void onToggleDeviceEnabled();
    void onFastLogCollect();
    void onFastLogReStart();
    void onFastLogSave();
    void onFastLogSaveView();
    void onSlowLogCollect();
    void onSlowLogReStart();
    void onSlowLogSave();
    void onSlowLogSaveView();
    void onMainLogCollect();
    void onMainLogReStart();
    void onMainLogSave();
    void onMainLogSaveView();
    void onTextLogCollect();
    void onTextLogReStart();
    void onTextLogSave();
    void onTextLogSaveView();
    void onClearPriExtLog();
    void onClearSecExtLog();

private:
    void createActions();
    tLogStatus& log(LogTypes logType);
    void logStatusChanged(LogTypes logType, double percent, quint32 logPos, quint32 logSize, bool active);
    void cloudStatusChanged(LogTypes logType, double percent, quint64 cloudPos, quint64 cloudSize, bool active);
    void uploadProgressChanged();
    void countChanged(quint64 count, const QString& errMsg, quint64& stored, QStringList& messages, int columnId);
    void exportLog(LogTypes logType);
    void logCollect(LogTypes logType);
    void logReStart(LogTypes logType);
    void logSave(LogTypes logType);
    void logSaveView(LogTypes logType);
    bool isOptimized(LogTypes logType) const;
    void setOptimized(LogTypes logType, bool on);
    bool isUploadingProgram(eFWPrgTypes type) const;
    bool controllerUploading() const;
    QVariant availableDetails(eFWPrgTypes type);
    QVariant extensionColumnData(int columnId, int role);
    QString logToolTip(const tLogStatus& status) const;
    QString cloudToolTip() const;
    QString extensionToolTip(DHExtension* extension) const;

    QPointer<DeviceHandlerData> dhHandler;
    QPointer<KVHandler> kvHandler;
    QPointer<KVController> kvController;
    QPointer<KVDevice> kvDevice;
    QString m_pipeName;

    quint8 m_deviceId = 0;
    quint16 m_deviceType = 0;
    quint8 m_sysType = 0;
    DevModes m_mode = DevModeDisabled;
    QString m_modeStr;
    bool m_enabled = false;
    DevErrors m_error = DevErrNone;
    QString m_errorStr;
    DevUplErrorTypes m_uploadError = UplErrNone;
    QString m_uploadErrorStr;
    quint16 m_fwVersion = 0;
    QString m_fwVersionStr;
    quint16 m_blVersion = 0;
    QString m_blVersionStr;
    QString m_moduleSerial;
    QString m_pcbSerial;
    quint8 m_pcbVersion = 0;
    QString m_userArea;
    qint8 m_speedCap = 0;
    quint32 m_statusBits = 0;
    quint16 m_errorCode = 0;
    quint8 m_accessCode = 0;
    QString m_uniqueId;
    quint64 m_busyCount = 0;
    QStringList m_busyMessages;
    quint64 m_timeoutCount = 0;
    QStringList m_timeoutMessages;
    quint64 m_nackCount = 0;
    QStringList m_nackMessages;
    quint64 m_crcCount = 0;
    QStringList m_crcMessages;
    quint64 m_comCount = 0;
    QStringList m_comMessages;
    bool m_applyFlag = false;
    QSize m_fwEditorSize;
    QSize m_blEditorSize;
    int m_uploadProgress = 0;
    QPointer<QWidget> m_contextWidget;
    KVCloudConnection::tCloudConnectionState m_cloudState = KVCloudConnection::CloudDisconnected;
    QString m_cloudMessage;
    double m_cloudLogTransferedPercent = 0.0;
    tLogStatus m_logs[4];

    QAction* actToggleEnabled = nullptr;
    QAction* actClearPriExtLog = nullptr;
    QAction* actClearSecExtLog = nullptr;

    static QList<DeviceData*> m_DeviceDataList;
    static QList<QPointer<QCheckBox>> chkBoxApplyAllList;
    static bool headerFlagApply;
};
