#pragma once

#include "kelvaro_global.h"
#include "kvhctrldata.h"
#include "kvpipelistentry.h"
#include "kvpipelisthandler.h"
#include "kvtypes.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class DialogPipeEditor;
class DialogPortConfig;
class KVController;
class KVDevice;
class KVLogHandler;
class KVRegister;
class QWidget;

// The bus library's facade. Every other deliverable reaches the bus through it; its static
// functions (status texts, byte codecs, module names) need no object.
class KELVARO_EXPORT KVHandler : public QObject
{
    Q_OBJECT

public:
    explicit KVHandler(QObject* parent = nullptr);
    ~KVHandler() override;

    // Registers the bus types with Qt's meta-type system, each only when its name is unknown.
    static void registerMetaTypes();

    // Application log lines from the bus library; callable from any thread (port threads too).
    void writeLogMessage(const QString& message);

    // Controllers of the open ports. All of these run in the GUI thread.
    KVController* ControllerGet(const QString& pipeName) const;
    QList<KVController*> ControllerGetAll(bool onlyOpen) const;
    bool isControllerOpen(const QString& pipeName) const;
    bool isControllerOpenAny() const;
    bool isControllerUploadingAny() const;

    // Devices known without asking the bus; they reach a port's controller when its record is
    // created by ControllerOpenAll.
    void addPreDefinedDevice(const QString& pipeName, quint8 address, quint16 moduleType);
    void clrPreDefinedDevices();

    // Device calls. The controller is looked up among the facade's controllers; one that is not
    // there (never opened through this facade, or already closed and deleted) gives the empty
    // result. Calls that change the registry run in the port thread; the look-ups are served
    // directly under the controller's lock. Not to be called from the port thread itself.
    KVDevice* deviceCreate(KVController* controller, quint8 devId, quint16 devType, bool liveMode, bool enabled,
                           QString Description = QString());
    bool deviceExists(KVController* controller, quint8 devId);
    void deviceRemove(KVController* controller, quint8 devId);
    void deviceRemoveAll(KVController* controller);
    KVDevice* deviceGet(KVController* controller, quint8 devId);
    QList<KVDevice*> deviceGetAll(KVController* controller);
    QList<quint8> deviceGetAllIds(KVController* controller);
    QList<quint16> deviceGetAllTypes(KVController* controller);

    // Register calls on a device; a null device gives the empty result. registerCreate,
    // registerRemove and registerRemoveAll run in the device's thread, the look-ups directly
    // under the device's lock.
    //
    // A register made anew is polled while its device is live (PolledContinuously, and always
    // without a polling argument), or read only when asked (ReadOnDemand: setReadRequest) until it
    // is switched live. One meant to be read on demand must be made so here, in the device's
    // thread: switched off by its creator only afterwards, it could be polled in between, and a
    // register reports a read only when it differs from the last one (unless asked for), so that
    // early read would never be reported again. One that exists already is returned as it is,
    // except that ReadOnDemand switches it off as well, in the device's thread too: from the call
    // on, it is read only when asked, whoever made it.
    enum RegisterPolling { PolledContinuously, ReadOnDemand };
    static KVRegister* registerCreate(KVDevice* device, quint8 regId, PriorityTypes priority, RegDataTypes dataType);
    // With an owner, the register is held for it: removed again once every owner that asked for
    // it is gone and nobody asked without an owner (see KVDevice::registerCreateOwned).
    static KVRegister* registerCreate(KVDevice* device, quint8 regId, PriorityTypes priority, RegDataTypes dataType,
                                      RegisterPolling polling, QObject* owner = nullptr);
    // A seam for tests: called with every register the creation functions return, in the
    // caller's thread, as the device's thread left it (nothing of the caller's thread has touched
    // it yet) and before the caller goes on. A hook that is replaced may still be running in
    // another creator's thread, or be called once more there. Null (the default) calls nothing.
    static void setRegisterCreatedHook(std::function<void(KVRegister*)> hook);
    static bool registerExists(KVDevice* device, quint8 regId);
    static void registerRemove(KVDevice* device, quint8 regId);
    static void registerRemoveAll(KVDevice* device);
    static KVRegister* registerGet(KVDevice* device, quint8 regId);
    static QList<KVRegister*> registerGetAll(KVDevice* device);
    static QList<quint8> registerGetAllIds(KVDevice* device);
    static QList<quint8> registerGetAllIds(KVDevice* device, PriorityTypes priority);

    // Blocking register calls: a temporary register goes on the controller's urgent list and
    // the caller waits in a local event loop for its result, a close of the port, or the
    // emergency time-out. Results 6 (port closed), 7 (port not found) and 8 (emergency
    // time-out) leave the out data as it was.
    RegGetStatusTypes registerRead(KVController* controller, quint8 devId, quint8 regId, QByteArray* data);
    RegSetStatusTypes registerWrite(KVController* controller, quint8 devId, quint8 regId, QByteArray& data);
    RegSetStatusTypes registerWriteRead(KVController* controller, quint8 devId, quint8 regId, QByteArray& data,
                                        QByteArray* outData);

    // Port list, collections and communication settings (forwarded to the port list).
    QStringList GetPipeNames(bool withExtra);
    QString GetExtendedPipeName(const QString& name);
    KVPipeListEntry GetPipe(const QString& name);
    bool SerialPipeAdd(const QString& devicePath);
    NetworkPipeResults NetworkPipeAdd(const QString& name, const QString& hostAddress, int hostPort,
                                      const QString& clientAddress, int clientPort,
                                      QAbstractSocket::SocketType protocol, int timeout, bool extra);
    NetworkPipeResults NetworkPipeRename(const QString& oldName, const QString& newName);
    NetworkPipeResults NetworkPipeDel(const QString& name);
    static QString NetworkPipeErrMsg(NetworkPipeResults result);
    static bool validPipeName(const QString& name, bool network);
    static bool validCollectionName(const QString& name);
    static bool validIPEntry(const QString& text);
    QStringList GetCollectionNames();
    QStringList GetCollectionPipeNames(const QString& collection);
    bool CollectionPipeAvailable(const QString& collection, const QString& port);
    bool CollectionEmpty(const QString& collection);
    QString CollectionAdd(const QString& name);
    QString CollectionRename(const QString& oldName, const QString& newName);
    QString CollectionDel(const QString& name);
    QString CollectionAddPipe(const QString& collection, const QString& port);
    QString CollectionAddPipes(const QString& collection, const QStringList& ports);
    QString CollectionDelPipe(const QString& collection, const QString& port);
    QString CollectionDelPipes(const QString& collection, const QStringList& ports);
    bool GetAdvancedSettingsEnabled();
    void SetAdvancedSettingsEnabled(bool enabled);
    quint8 GetSerialportTimeout();
    void SetSerialportTimeout(quint8 timeout);
    bool GetLegacyScanningStatus();
    void SetLegacyScanningStatus(bool enabled);
    bool GetSpecificScanRangeStatus();
    void SetSpecificScanRangeStatus(bool enabled);
    void GetSpecificScanRange(quint8& first, quint8& last);
    void SetSpecificScanRange(quint8 first, quint8 last);
    void LoadPipeSettings();
    void SavePipeSettings();
    void setForcedFullRangeScan(bool forced);
    // How often the scan repeats a probe that got no answer before it moves on to the next
    // address (default 1); read by each port when it opens. A simulated bus on loopback loses no
    // frame, so its tests may scan with 0.
    static constexpr int DefaultScanProbeRepeats = 1;
    void setScanProbeRepeats(int repeats);
    int scanProbeRepeats() const { return m_scanProbeRepeats; }
    // How often the devices of ports opened later send their logs' status to the log store while
    // nothing asks for it (default KVDevice::DefaultLogStatusRepeatMs); tests of the downloads
    // shorten it.
    void setLogStatusRepeatMs(int ms);
    int logStatusRepeatMs() const { return m_logStatusRepeatMs; }

    // Port dialogs, owned by the caller (and by the given parent).
    DialogPortConfig* GetPortConfigDialog(const QString& title, bool showCollections, int x, int y,
                                          QWidget* parent);
    DialogPipeEditor* GetPortEditorDialog(const QString& title, QString* name, bool nameFixed, int x,
                                          int y, QWidget* parent);

    // Device-log database.
    bool startDeviceLogger(QString& path, QString& errMsg);
    void stopDeviceLogger();
    QString saveDeviceLogUnattended(const QString& uniqueId, const QString& fileName, LogTypes logType);
    QString getLogDatabasePath() const;

    // Status and name texts.
    static QString GetStatusMessage(RegGetStatusTypes status);
    static QString GetStatusMessage(RegSetStatusTypes status);
    static QString GetModuleModeStr(DevModes mode);
    static QString GetModuleErrorStr(DevErrors error);
    static QString GetUploadErrorStr(DevUplErrorTypes error);
    static QString GetLogTypeName(LogTypes logType);
    static QString GetModSpeedCap(qint8 speedCap);

    // Module types.
    static bool IsModuleTypeMainboard(quint16 moduleType);
    static bool IsModuleTypePIC(quint16 moduleType);
    static QString GetModuleTypeStr(quint16 moduleType, quint8 systemType);

    // Byte codecs; every multi-byte value is little-endian.
    static quint8 GetInt8(const QByteArray& data, int pos);
    static void SetInt8(QByteArray& data, quint8 value, int pos);
    static quint16 GetInt16(const QByteArray& data, int pos);
    static void SetInt16(QByteArray& data, quint16 value, int pos);
    static quint32 GetInt32(const QByteArray& data, int pos);
    static void SetInt32(QByteArray& data, quint32 value, int pos);
    static quint64 GetInt64(const QByteArray& data, int pos);
    static void SetInt64(QByteArray& data, quint64 value, int pos);
    static float GetFloat32(const QByteArray& data, int pos);
    static void SetFloat32(QByteArray& data, float value, int pos);
    static double GetDouble64(const QByteArray& data, int pos);
    static void SetDouble64(QByteArray& data, double value, int pos);
    static QString GetLocal8BitString(const QByteArray& data, int pos, int len);
    static void SetLocal8BitString(QByteArray& data, const QString& text, bool terminate, int pos, int len);
    static QString GetAsciiString(const QByteArray& data, int pos, int len);
    static void SetAsciiString(QByteArray& data, const QString& text, bool terminate, int pos, int len);
    static QDateTime GetDateTime(const QByteArray& data, int pos);
    static void SetDateTime(QByteArray& data, const QDateTime& dateTime, int pos);
    static QByteArray GetRawData(const QByteArray& data, int pos, int len);
    static void SetRawData(QByteArray& data, const QByteArray& source, int pos, int len);
    static tParamset GetParamset(const QByteArray& data, int pos);
    static void SetParamset(QByteArray& data, const tParamset& set, int pos);
    static bool GetParamsetUnitDetails(quint8 unitCode, QString& unit, double& scale, int& decimals);
    static int DoubleToInt(double value, double scale, int decimals);
    static double IntToDouble(int value, double scale, int decimals);
    static QString GetHexString(const QByteArray& data, const QString& prefix, const QString& suffix,
                                int pos = 0, int len = -1);
    static QString GetFirmwareStr(quint16 version);
    static void adjustSize(QByteArray& data, char fill, int pos, int len);

signals:
    void sigControllerOpening(QString pipename);
    void sigControllerOpened(QString pipename);
    void sigControllerOpenFail(QString pipename, QString errMsg);
    void sigControllerClosing(QString pipename);
    void sigControllerClosed(QString pipename);
    void sigControllerBusScanStarted(QString pipename);
    void sigControllerBusScanProgress(QString pipename, quint8 curDevId, quint8 maxDevId);
    void sigControllerBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType);
    void sigControllerBusScanEnded(QString pipename, bool aborted);
    void sigDeviceUploadStarted(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void sigDeviceUploadProgress(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType,
                                 int percent);
    void sigDeviceUploadEnded(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType,
                              DevUplErrorTypes result);
    void sigDeviceCreated(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void sigDeviceRemoved(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void sigPortsOpening();
    void sigPortsClosed();
    void sigBusScanningStarted();
    void sigBusScanningCompleted(bool aborted);
    void sigWriteLogMessage(QString logMessage);
    void sigShowForcedFullRangeScan(bool forced);
    void sigCloudConnectionEnable(bool enable);

public slots:
    // Opens the named ports, each with a controller in a thread of its own; a port that has a
    // record already keeps it (its modes are updated and it is asked to open again).
    void ControllerOpenAll(QStringList pipeNames, bool autoMode, bool liveMode);
    // Closes the named ports (all for an empty list) and waits for their threads to end; the
    // records are removed.
    void ControllerCloseAll(QStringList pipeNames = QStringList());
    // Asks the named ports (all for an empty list) to close and returns at once.
    void ControllerShutdownAll(QStringList pipeNames = QStringList());
    void CloudConnectionEnable(bool enable);

private slots:
    void onControllerOpening(QString pipename);
    void onControllerOpened(QString pipename);
    void onControllerOpenFail(QString pipename, QString errMsg);
    void onControllerClosing(QString pipename);
    void onControllerClosed(QString pipename);
    void onControllerBusScanStarted(QString pipename);
    void onControllerBusScanProgress(QString pipename, quint8 curDevId, quint8 maxDevId);
    void onControllerBusScanDeviceFound(QString pipename, quint8 deviceId, quint16 deviceType);
    void onControllerBusScanEnded(QString pipename, bool aborted);
    void onDeviceCreated(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void onDeviceRemoved(QString pipename, quint8 deviceId, quint16 deviceType, quint8 deviceSysType);
    void writeDebug(QString msg);

private:
    enum class tBlockingKind { Read, Write, WriteRead };
    struct tBlockingOutcome;

    // The record whose controller is this very object (compared by address only, never
    // dereferenced), or null.
    KVHCtrlData* recordOf(const KVController* controller) const;
    QStringList closeList(const QStringList& pipeNames) const;
    static bool countsAsOpen(const KVController* controller);
    void connectController(KVController* controller);
    // The one way every registerCreate goes: the device's thread makes the register and settles
    // its polling, then the created hook runs in the caller's thread.
    static KVRegister* createInDeviceThread(KVDevice* device, quint8 regId, PriorityTypes priority,
                                            RegDataTypes dataType, bool live, QObject* owner);
    // Runs one blocking register request; see registerRead.
    int runBlocking(KVController* controller, quint8 devId, quint8 regId, tBlockingKind kind,
                    const QByteArray& writeData, QByteArray* readData);

    // Read by the port threads while their ports open (the scan-settings getters and
    // getLogDatabasePath), written in the GUI thread.
    std::atomic<bool> m_forcedFullRangeScan { false };
    std::atomic<int> m_scanProbeRepeats { DefaultScanProbeRepeats };
    std::atomic<int> m_logStatusRepeatMs;
    bool m_portsOpening = false;
    bool m_busScanning = false;
    QHash<QString, QPointer<KVHCtrlData>> m_controllers;
    QPointer<KVLogHandler> m_logHandler;
    bool m_cloudEnabled = false;
    QPointer<KVPipeListHandler> m_pipeList;
    QFile m_debugFile;
    QString m_logDatabasePath; // guarded by m_logPathLock
    mutable QMutex m_logPathLock;
    QMap<QString, QMap<quint8, quint16>> m_preDefinedDevices;
};
