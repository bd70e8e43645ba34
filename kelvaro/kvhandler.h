#pragma once

#include "kelvaro_global.h"
#include "kvtypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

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
};
