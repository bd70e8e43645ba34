#pragma once

#include "kelvaro_global.h"
#include "kvfirmware.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The word a PIC bootloader waits for on register 0x63: written in upper case to enter the
// bootloader, in lower case to leave it after a failed upload. Eight ASCII letters, sent as
// they are (Latin-1, no terminator). Never write it to any log.
inline constexpr char KVBootloaderEntryWord[] = "KELVBOOT";

// The firmware package of one device: the image details and its Intel HEX record lines.
//
// One per device, created by the device as its child. It has no lock of its own: it is
// reached only through its device, under the device's lock.
class KELVARO_EXPORT KVUpload : public QObject
{
    Q_OBJECT

public:
    explicit KVUpload(quint16 deviceType, QObject* parent = nullptr);

    // A type other than the stored one empties the package first.
    void setDeviceType(quint16 deviceType);
    quint16 deviceType() const { return m_deviceType; }

    // Refused (false, nothing changed) when the package's module type is not the device type.
    // A plain image (encoding 0) gets a segment-address record for segment 0 in front.
    bool setUploadPackage(const tFirmwareData& package);
    void clrUploadPackage();

    tFirmwareDetails uploadDetails() const;
    int getUploadRecordCount() const;
    // The bytes of record line index after its ':' (byte count, address, type, data,
    // checksum). False, out unchanged, for an index out of range or a line without ':'.
    bool getUploadDataRecord(QByteArray& out, int index) const;
    // Index of the first line that is not a well-formed Intel HEX record, -1 when every line
    // is one. A package without any line counts as broken at index 0.
    int firstInvalidRecord() const;

    // A well-formed Intel HEX record: ':', then an even number of hexadecimal digits whose
    // bytes are byte count, address (2), record type, byte-count data bytes and a checksum that
    // brings the sum of all bytes to 0 modulo 256.
    static bool isValidHexRecord(const QString& line);

    // Hexadecimal text helpers; characters that are not hexadecimal digits give 0.
    static quint8 ascii2Byte(const QString& text, int position);
    static quint16 ascii2Word(const QString& text, int position);
    // count bytes from successive digit pairs from start; empty when count is below 1 or
    // above half the text's length.
    static QByteArray ascii2ByteArray(const QString& text, int start, int count);

private:
    quint16 m_deviceType = 0;
    tFirmwareData m_package;
};
