#pragma once

// Records of a firmware or bootloader image for a module, as the device-handling library reads
// them from firmware files and hands them to KVDevice::startUpload.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Description of one image. programType and mcuType hold the values of the device-handling
// library's enumerations (program type: 0 application firmware, non-zero bootloader; MCU type:
// 0 none, 1 PIC, 2 AVR, 3 STM); the bus library only stores and compares them.
struct tFirmwareDetails {
    quint16 moduleType = 0;   // module type the image is built for
    quint8 systemType = 0;
    int programType = 0;
    quint16 encoding = 0;     // 0: plain image
    QString encodingKey;      // hexadecimal text
    quint16 versionNumber = 0; // major * 100 + minor
    QString fileName;
    QString moduleTypeText;   // "0x" and four upper-case hexadecimal digits
    QString versionText;
    QString buildText;
    int mcuType = 0;
    QStringList releaseNotes;
};

using tFirmwareDetailsList = QList<tFirmwareDetails>;

// An image with its Intel HEX record lines, one record per line, each starting with ':'.
struct tFirmwareData : tFirmwareDetails {
    QStringList hexLines;
};

Q_DECLARE_METATYPE(tFirmwareDetails)
Q_DECLARE_METATYPE(tFirmwareData)
