#pragma once

#include "dravik_global.h"
#include "firmwareversion.h"

#include <kvfirmware.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QTextStream;

// Reads one firmware file at a time and keeps the firmware packages it holds, by module type.
//
// A file is either a container (a "[UPLOADERINFO]" product header and any number of
// "[FIRMWARE-START]" blocks, each with optional release notes and its Intel HEX content between
// "[HEXCONTENT-START]" and "[HEXCONTENT-END]") or a plain Intel HEX file that carries its
// details in ";" comment lines and in its file name.
//
// Every record line is checked in full at load: hexadecimal digits in pairs, a byte count that
// matches the data and a checksum that brings the sum of all bytes to 0. A load either succeeds
// with every package of the file or fails with one message that names the file, and for an
// error inside hex content the line; a failed load leaves nothing to offer.
//
// Version lists are keyed and labelled by the full version text of a package and ordered by
// FirmwareVersion, that is by number (10.00 after 9.99).
//
// Lives on the GUI thread. A load processes pending events other than user input after every
// top-level line so that a large file does not freeze the window; a second load asked for from
// such an event is refused, and an unload cancels the running load.
class DRAVIK_EXPORT FirmwareHandler : public QObject
{
    Q_OBJECT

public:
    explicit FirmwareHandler(QObject* parent = nullptr);
    ~FirmwareHandler() override;

    // Loads one file. On failure appends one message to errors (which the caller owns; nothing
    // is removed from it) and returns false; the handler is then unloaded.
    bool hexFileLoad(const QString& fileName, QStringList& errors);
    // Forgets every package and the file's details.
    void hexFileUnload();

    bool hexFileLoaded() const { return m_loaded; }
    QString getHexFilename() const { return m_hexFileName; }
    QString getProductName() const { return m_productName; }
    QString getFirmwareReleaseDate() const { return m_releaseDate; }
    QString getFirmwareReleaseBuild() const { return m_releaseBuild; }

    // The module types of the loaded packages, ascending, each once.
    QList<quint16> getFirmwareModules() const;

    // The packages of one module type and program type, one per full version text (of two
    // packages with the same text, possible when their system types differ, the one first in
    // the file), ordered by version; Qt::DescendingOrder puts the newest first.
    QStringList getFirmwareVersions(quint16 moduleType, eFWPrgTypes programType, Qt::SortOrder order) const;
    QList<tFirmwareDetails> getFirmwareDetails(quint16 moduleType, eFWPrgTypes programType, Qt::SortOrder order) const;
    QList<tFirmwareData> getFirmwareData(quint16 moduleType, eFWPrgTypes programType, Qt::SortOrder order) const;

    // The same for one device: when the file holds packages of that module type and program
    // type for more than one system type, only those whose system type equals the device's
    // are offered; when they are all for one system type, they are all offered.
    QStringList getFirmwareVersions(quint16 moduleType, quint8 systemType, eFWPrgTypes programType, Qt::SortOrder order) const;
    QList<tFirmwareDetails> getFirmwareDetails(quint16 moduleType, quint8 systemType, eFWPrgTypes programType, Qt::SortOrder order) const;
    QList<tFirmwareData> getFirmwareData(quint16 moduleType, quint8 systemType, eFWPrgTypes programType, Qt::SortOrder order) const;

    // Appends a text listing of the loaded packages to lines (which is not cleared).
    void getLoadedHexFileContent(QStringList& lines) const;

private:
    // The details one hex content sets, with what the reader keeps while reading it.
    struct HexContent;

    bool loadContainerOrPlain(const QString& fileName, QTextStream& stream, QStringList& errors);
    bool readPlainHexFile(const QString& fileName, QTextStream& stream, QStringList& errors);
    bool priGetPlainHexContent(QTextStream& stream, int& lineNumber, QStringList& errors, HexContent& content);
    bool priGetReleaseNotes(QTextStream& stream, int& lineNumber, QStringList& errors, QStringList& notes);
    static void priPassHexFilename(const QString& path, quint16& moduleType, QString& versionStr, QString& build);

    // Selected packages of a module type and program type, one per full version text, in
    // ascending version order. With filterSystem set, the system-type rule above applies.
    QList<tFirmwareData> selectPackages(quint16 moduleType, eFWPrgTypes programType, bool filterSystem,
                                        quint8 systemType, Qt::SortOrder order) const;

    bool m_loaded = false;
    bool m_loading = false;
    bool m_cancelLoad = false;
    QString m_hexFileName;
    QString m_productName;
    QString m_releaseDate;
    QString m_releaseBuild;
    // Packages by module type; within one module type in file order.
    QMap<quint16, QList<tFirmwareData>> m_packages;
};
