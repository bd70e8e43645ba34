#pragma once

// Enumerations and small records of the bus library that travel between the port threads,
// the device-handling library, the plug-ins and the main program. All are plain 32-bit
// enumerations with a fixed 32-bit base, passed by value, so any value read off the wire or
// a settings file is a valid value of the type; KVHandler registers them as meta-types.

#include "kelvaro_global.h"

#include <QMetaType>
#include <QtGlobal>

// Result of a register read. Values 0 to 5 come from the register service, 6 to 8 only from
// the blocking calls of the facade.
enum RegGetStatusTypes : qint32 {
    RegGetSuccessful = 0,
    RegGetBusy = 1,
    RegGetNacked = 2,
    RegGetCRCError = 3,
    RegGetTimeout = 4,
    RegGetComError = 5,
    RegGetPortClosed = 6,
    RegGetPortNotFound = 7,
    RegGetEmergencyTimeout = 8
};

// Result of a register write; same values as RegGetStatusTypes.
enum RegSetStatusTypes : qint32 {
    RegSetSuccessful = 0,
    RegSetBusy = 1,
    RegSetNacked = 2,
    RegSetCRCError = 3,
    RegSetTimeout = 4,
    RegSetComError = 5,
    RegSetPortClosed = 6,
    RegSetPortNotFound = 7,
    RegSetEmergencyTimeout = 8
};

// Poll priority of a register.
enum PriorityTypes : qint32 {
    PriorityLow = 0,
    PriorityHigh = 1
};

// Kind of a queued write; selects the message type of the write frame.
enum RegWriteTypes : qint32 {
    RegWritePlain = 0, // message type 5
    RegWriteMsg6 = 1,  // message type 6
    RegWriteMsg7 = 2,  // message type 7
    RegWriteMsg9 = 3   // message type 9
};

// Data-type tag a register carries from its creation; nothing branches on it.
enum RegDataTypes : qint32 {
    RegDataRaw = 0,      // registers made through KVHandler::registerCreate, most plug-in registers
    RegDataVersion = 1,  // PCB version, access code, bootloader and firmware version
    RegDataWord = 2,     // module type, system type, upload status
    RegDataSpeedCap = 3, // speed capability
    RegDataLong = 4,     // status bits, error code, log intervals
    RegDataLogIndex = 6, // log head, log tail, log parameters
    RegDataText = 12     // module serial, PCB serial, user area
};

// Mode of a device.
enum DevModes : qint32 {
    DevModeDisabled = 0,
    DevModeAnalyzeType = 1,
    DevModeAnalyze = 2,
    DevModeNormal = 3,
    DevModeDownloadingLog = 4,
    DevModeTimeout = 5,
    DevModeUploadStart = 6,
    DevModeUploadError = 7,
    DevModeUploading = 8,
    DevModeUploadComplete = 9,
    DevModeUploadNeedsFW = 10,
    DevModePowerCyclingRequired = 11
};

// Error that accompanies a mode change.
enum DevErrors : qint32 {
    DevErrNone = 0,
    DevErrReadCRC = 1,
    DevErrReadTimeout = 2,
    DevErrReadCom = 3,
    DevErrReadApp = 4,
    DevErrWriteCRC = 5,
    DevErrWriteTimeout = 6,
    DevErrWriteCom = 7,
    DevErrWriteApp = 8,
    DevErrUpload = 9
};

// Result of a firmware upload.
enum DevUplErrorTypes : qint32 {
    UplErrNone = 0,
    UplErrPackage = 1,
    UplErrAvrReadStatus = 2,
    UplErrAvrWriteMode = 3,
    UplErrAvrWriteLineCount = 4,
    UplErrAvrWriteData = 5,
    UplErrPicReadStatus = 6,
    UplErrPicWriteMode = 7,
    UplErrPicWriteData = 8,
    UplErrEnterUpload = 9,
    UplErrSync = 10,
    UplErrModule = 11,
    UplErrRecordCount = 12
};

// Kinds of device log.
enum LogTypes : qint32 {
    LogTypeFast = 0,
    LogTypeSlow = 1,
    LogTypeMain = 2,
    LogTypeText = 3
};

// Message-type byte of a frame.
enum KVBusMessageTypes : qint32 {
    MsgNack = 0,
    MsgCrcError = 1,
    MsgBusy = 2,
    MsgAck = 3,
    MsgRead = 4,
    MsgWrite = 5,
    MsgWrite6 = 6,
    MsgWrite7 = 7,
    MsgData = 8,
    MsgWrite9 = 9,
    MsgLocalError = 255 // never on the wire: no valid reply was received
};

// Receiver state of the message service, reported with every request outcome.
enum RxStates : qint32 {
    RxIdle = 0,
    RxWaitStart = 1,
    RxReceiving = 2,
    RxComplete = 3,
    RxOk = 4,
    RxTimeout = 5,
    RxCrcError = 6,
    RxGarbage = 7,
    RxOverrun = 8,
    RxSync = 9
};

// Parameter set: 16 bytes on the bus (unit code, a second byte carried unchanged, seven values).
struct tParamset {
    quint8 unit = 0;
    quint8 secondByte = 0;
    quint16 value1 = 0;
    quint16 value2 = 0;
    quint16 value3 = 0;
    quint16 value4 = 0;
    quint16 value5 = 0;
    quint16 value6 = 0;
    quint16 value7 = 0;
};

// Serial speed index (qint8): 0..3 for 115200, 230400, 460800 and 921600 baud.

Q_DECLARE_METATYPE(RegGetStatusTypes)
Q_DECLARE_METATYPE(RegSetStatusTypes)
Q_DECLARE_METATYPE(PriorityTypes)
Q_DECLARE_METATYPE(RegWriteTypes)
Q_DECLARE_METATYPE(RegDataTypes)
Q_DECLARE_METATYPE(DevModes)
Q_DECLARE_METATYPE(DevErrors)
Q_DECLARE_METATYPE(DevUplErrorTypes)
Q_DECLARE_METATYPE(LogTypes)
Q_DECLARE_METATYPE(RxStates)
