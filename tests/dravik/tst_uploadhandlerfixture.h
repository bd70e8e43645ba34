#pragma once

// Shared by the upload handler tests: firmware container files written on the fly, and an
// upload handler whose device records can be entered for devices the test creates itself.

#include "firmwarehandler.h"
#include "uploadhandler.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace uploadtest {

// One Intel HEX record with a correct byte count and checksum.
inline QString record(int type, quint16 address, const QByteArray& data)
{
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    quint8 sum = 0;
    for (const char b : qAsConst(bytes))
        sum = quint8(sum + quint8(b));
    bytes.append(char(quint8(0x100 - sum)));
    return QStringLiteral(":") + QString::fromLatin1(bytes.toHex().toUpper());
}

struct Package {
    quint16 moduleType = 0;
    int systemType = 0;
    int programType = 0; // 0 application, 1 bootloader
    QString version;     // "major.minor" with two minor digits
    QString build;
};

// A container file holding the packages, each with two data records and the end record.
inline QStringList containerLines(const QList<Package>& packages)
{
    QStringList lines{ QStringLiteral("[UPLOADERINFO] DATE=\"2024-03-01\" BUILD=\"77\" PRODUCTNAME=\"Upload Test\""),
                       QString() };
    for (const Package& p : packages) {
        const QString type = QStringLiteral("%1").arg(p.moduleType, 4, 16, QLatin1Char('0')).toUpper();
        lines << QStringLiteral("[FIRMWARE-START] MTYPE=\"0x%1\" STYPE=\"%2\" PTYPE=\"%3\" VERSION=\"%4\" BUILD=\"%5\" "
                                "FILENAME=\"fw.hex\"")
                     .arg(type)
                     .arg(p.systemType)
                     .arg(p.programType)
                     .arg(p.version, p.build)
              << QStringLiteral("[HEXCONTENT-START]") << QStringLiteral(";MODULETYPE=%1h").arg(type)
              << QStringLiteral(";PROGRAMTYPE=%1").arg(p.programType)
              << record(0, 0x0000, QByteArray::fromHex("0C9434000C945E00")) << record(0, 0x0008, QByteArray::fromHex("0D0A5E"))
              << QStringLiteral(":00000001FF") << QStringLiteral("[HEXCONTENT-END]") << QStringLiteral("[FIRMWARE-END]");
    }
    return lines;
}

inline bool writeLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(lines.join(QLatin1Char('\n')).toLatin1());
    file.write("\n");
    return true;
}

// An upload handler that lets the test enter device records for its own devices.
class TestableUploadHandler : public UploadHandler
{
public:
    using UploadHandler::UploadHandler;
    using UploadHandler::addDeviceRecord;
};

} // namespace uploadtest
