#pragma once

#include "kelvaro_global.h"
#include "kvpipelistentry.h"
#include "kvpipelisthandler.h"
#include "kvtypes.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DialogPipeEditor;
class DialogPortConfig;
class KVLogHandler;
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
    void sigWriteLogMessage(QString logMessage);
    void sigShowForcedFullRangeScan(bool forced);

private:
    QPointer<KVLogHandler> m_logHandler;
    QPointer<KVPipeListHandler> m_pipeList;
    bool m_forcedFullRangeScan = false;
    QString m_logDatabasePath;
};
