/*
 * Loads firmware from a text file and lists the packages it holds. The file is either a container,
 * with an [UPLOADERINFO] header and [FIRMWARE-START] sections that each hold optional release
 * notes and hex content, or a plain Intel HEX file with optional ';' meta lines. hexFileLoad opens
 * the file and calls loadContainerOrPlain, which collects packages per module type and hands them
 * to the members only on success. A ':' line before any header switches to readPlainHexFile, which
 * rereads the whole file as one content. priGetPlainHexContent checks each record, picks up module
 * type, version and MCU, and enforces the rules for end records and encoding. The query methods
 * filter, deduplicate and sort the stored packages.
 */
#include "firmwarehandler.h"

#include <kvhandler.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace {

// The absolute address at which the AVR version text is looked for; it is compared with the
// segment base plus the record address.
constexpr quint32 kAvrVersionAddress = 0x1DFC0;

QRegularExpression caseless(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression& headerPattern()
{
    // The header with date, build and product name; headerNumberPattern is the fallback form, with
    // a product number in place of build and name.
    static const QRegularExpression p = caseless(QStringLiteral(
        "\\[UPLOADERINFO\\] DATE=\"(.*)\" BUILD=\"(.*)\" PRODUCTNAME=\"(.*)\""));
    return p;
}

const QRegularExpression& headerNumberPattern()
{
    static const QRegularExpression p = caseless(QStringLiteral(
        "\\[UPLOADERINFO\\] DATE=\"(.*)\" PRODUCTNUMBER=\"(.*)\""));
    return p;
}

const QRegularExpression& firmwareStartPattern()
{
    // Accepts, for example, MTYPE="0x0A1B" STYPE="2" PTYPE="0" VERSION="1.0A" BUILD="b7"
    // FILENAME="x.hex"; the capture groups are read in that order.
    static const QRegularExpression p = caseless(QStringLiteral(
        "\\[FIRMWARE-START\\] MTYPE=\"(0x[0-9a-fA-F]{4})\" STYPE=\"([0-9]+)\" PTYPE=\"([0-9]+)\" "
        "VERSION=\"(\\d{1,2}\\.[0-9a-fA-F]{2})\" BUILD=\"([a-zA-Z0-9]*)\" FILENAME=\"(.+)\""));
    return p;
}

const QRegularExpression& recordPattern()
{
    // Matches a whole Intel HEX line. The data group takes every digit in between, so the byte
    // count is checked separately.
    static const QRegularExpression p(QStringLiteral(
        "^:(?<bytecnt>[0-9A-Fa-f]{2})(?<addr>[0-9A-Fa-f]{4})(?<rectype>[0-9A-Fa-f]{2})"
        "(?<data>[0-9A-Fa-f]*)(?<chksum>[0-9A-Fa-f]{2})$"));
    return p;
}

const QRegularExpression& infoRecordPattern()
{
    // Matches a record whose data starts with a fixed digit sequence followed by fixed-width
    // fields; version, module type and build are read little-endian.
    static const QRegularExpression p(QStringLiteral(
        "^:(?<bytecnt>[0-9A-Fa-f]{2})(?<reladdr>[0-9A-Fa-f]{4})(?<rectype>[0-9A-Fa-f]{2})31415927"
        "(?<infstruct>[0-9A-Fa-f]{4})(?<modtype>[0-9A-Fa-f]{4})(?<prgtype>[0-9A-Fa-f]{2})"
        "(?<version>[0-9A-Fa-f]{4})(?<build>[0-9A-Fa-f]{8})(?<crc>[0-9A-Fa-f]{4})"));
    return p;
}

const QRegularExpression& avrVersionPattern()
{
    // For example, "2.14-rc1" gives version "2.14" and build "rc1"; without a dash the build group
    // is null.
    static const QRegularExpression p(QStringLiteral("^(?<version>\\d+\\.\\d+)(-(?<build>\\S+)){0,1}"));
    return p;
}

const QRegularExpression& plainFileNamePattern()
{
    // For example, "M0x0012-Application-1_0A-B7.hex" gives group 2 "0012", group 5 "1_0A" and
    // group 7 "B7". Every part except the version and ".hex" is optional.
    static const QRegularExpression p(QStringLiteral(
        "(M0x([0-9]{4})){0,1}(.*-(Application|Bootloader|Preloader)){0,1}.*([0-9]{1,2}_[0-9a-fA-F]{2})"
        "((?>-)([a-zA-Z0-9]+)){0,1}\\.hex"));
    return p;
}

// Meta lines of hex content, in the order they are tried.
enum MetaKind { MetaModuleType, MetaSystemType, MetaVersion, MetaProgramType, MetaEncoding, MetaEncodingKey, MetaCount };

const QRegularExpression& metaPattern(int kind)
{
    // The patterns are not anchored, so each one is searched anywhere in the line, and all of them
    // are tried in MetaKind order.
    static const QRegularExpression patterns[MetaCount] = {
        caseless(QStringLiteral(";MODULETYPE=([0-9a-fA-F]{2,4})h")),
        caseless(QStringLiteral(";SYSTEMTYPE=([0-9]+)")),
        caseless(QStringLiteral("(?:;VERSION=)([0-9]{1,2}[_\\.][0-9a-fA-F]{2})(?>-?)([a-zA-Z0-9]+)?")),
        caseless(QStringLiteral(";PROGRAMTYPE=([0-9]+)")),
        caseless(QStringLiteral("(?:;ENCODING=)([0-9a-fA-F]{2,4})")),
        caseless(QStringLiteral("(?:;ENCODINGKEY=)([0-9a-fA-F]+)")),
    };
    return patterns[kind];
}

const char* const kMetaNames[MetaCount] = {"moduletype", "systemtype", "version", "programtype", "encoding", "encodingkey"};

bool startsWithAny(const QString& line, std::initializer_list<const char*> markers)
{
    for (const char* marker : markers) {
        if (line.startsWith(QLatin1String(marker)))
            return true;
    }
    return false;
}

// The bytes of the hexadecimal digit pairs of text from position on; false when a character is
// not a hexadecimal digit or a digit has no partner.
bool hexBytes(const QString& text, int position, QByteArray& bytes)
{
    // An odd digit count fails: ":0" from position 1 leaves a single digit.
    const int digits = text.size() - position;
    if (digits < 0 || digits % 2 != 0)
        return false;
    bytes.clear();
    bytes.reserve(digits / 2);
    for (int i = position; i < text.size(); i += 2) {
        bool ok = false;
        const uint value = text.mid(i, 2).toUInt(&ok, 16);
        // The parsed number alone is not relied on; both characters must also be letters or
        // digits.
        if (!ok || !text.at(i).isLetterOrNumber() || !text.at(i + 1).isLetterOrNumber())
            return false;
        bytes.append(char(value));
    }
    return true;
}

// Little-endian numbers from hexadecimal text: the first digit pair is the low byte.
quint32 hexLittleEndian(const QString& digits)
{
    quint32 value = 0;
    // Walks the pairs from the last to the first, so "3412" gives 0x12, then 0x1234.
    for (int i = digits.size() - 2; i >= 0; i -= 2)
        value = (value << 8) | digits.mid(i, 2).toUInt(nullptr, 16);
    return value;
}

// "0x" and four upper-case hexadecimal digits.
QString moduleTypeText(quint16 moduleType)
{
    // For example, 0x1a gives "0x001A".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(moduleType, 4, 16, QLatin1Char('0')).toUpper();
}

QString hexLineMessage(const char* text, int lineNumber)
{
    // The text is translated first and the line number filled in afterwards.
    return FirmwareHandler::tr(text).arg(lineNumber);
}

} // namespace

// Holds the result of reading one hex content. The caller presets module type, system type,
// version and build, and the meta lines or records of the content may override them.
struct FirmwareHandler::HexContent {
    quint16 moduleType = 0;
    quint8 systemType = 0;
    QString versionStr;
    QString build;
    eFWMCUTypes mcuType = FWMCUNone;
    eFWPrgTypes programType = Application;
    quint16 encoding = 0;
    QString encodingKey;
    QStringList hexLines;
};

FirmwareHandler::FirmwareHandler(QObject* parent)
    : QObject(parent)
{
}

FirmwareHandler::~FirmwareHandler()
{
    hexFileUnload();
}

void FirmwareHandler::hexFileUnload()
{
    // An unload asked for while a load runs (from an event it processes) cancels that load.
    if (m_loading)
        m_cancelLoad = true;
    // m_cancelLoad is polled by loadContainerOrPlain after each line's event processing.
    m_packages.clear();
    m_loaded = false;
    m_hexFileName = QLatin1String("");
    m_productName = QLatin1String("");
    m_releaseDate = QLatin1String("");
    m_releaseBuild = QLatin1String("");
}

bool FirmwareHandler::hexFileLoad(const QString& fileName, QStringList& errors)
{
    // Refuses re-entry, since a load started from an event processed during another load would
    // write the same members.
    if (m_loading) {
        errors << tr("Error opening hex file %1, Error: %2").arg(fileName, tr("another file is being loaded"));
        return false;
    }
    // The previous content is dropped before opening, so a file that cannot be opened also leaves
    // the handler empty.
    hexFileUnload();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors << tr("Error opening hex file %1, Error: %2").arg(fileName, file.errorString());
        return false;
    }
    QTextStream stream(&file);

    // Set only around the parse; hexFileUnload reads it to decide whether to cancel.
    m_loading = true;
    m_cancelLoad = false;
    const bool ok = loadContainerOrPlain(fileName, stream, errors);
    m_loading = false;
    if (!ok) {
        // Whatever was read before the error is dropped: a failed file offers nothing.
        hexFileUnload();
        return false;
    }
    return true;
}

bool FirmwareHandler::loadContainerOrPlain(const QString& fileName, QTextStream& stream, QStringList& errors)
{
    // Everything is collected here and only handed to the members once the whole file is read.
    QMap<quint16, QList<tFirmwareData>> packages;
    QString productName;
    QString releaseDate;
    QString releaseBuild;
    bool headerSeen = false;
    int lineNumber = 0;

    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        ++lineNumber;

        if (line.startsWith(QLatin1String("[UPLOADERINFO]"))) {
            // A later header overwrites an earlier one; headerSeen matters only for the ':' check
            // further down.
            QRegularExpressionMatch m = headerPattern().match(line);
            if (m.hasMatch()) {
                releaseDate = m.captured(1);
                releaseBuild = m.captured(2);
                productName = m.captured(3);
            } else {
                m = headerNumberPattern().match(line);
                if (!m.hasMatch()) {
                    errors << tr("Error parsing file %1 - Invalid UPLOADERINFO").arg(fileName);
                    return false;
                }
                releaseDate = m.captured(1);
                productName = m.captured(2);
                releaseBuild = QLatin1String("");
            }
            headerSeen = true;
        } else if (line.startsWith(QLatin1String("[FIRMWARE-START]")) && firmwareStartPattern().match(line).hasMatch()) {
            const QRegularExpressionMatch m = firmwareStartPattern().match(line);
            bool ok = false;
            const quint16 mtype = m.captured(1).mid(2).toUShort(&ok, 16);
            if (!ok) {
                errors << tr("Error parsing file %1 - Invalid FIRMWARE-START MTYPE=\"%2\"").arg(fileName, m.captured(1));
                return false;
            }
            const uint stype = m.captured(2).toUInt(&ok, 10);
            if (!ok) {
                errors << tr("Error parsing file %1 - Invalid FIRMWARE-START STYPE=\"%2\"").arg(fileName, m.captured(2));
                return false;
            }
            // PTYPE is only checked for being a number; the program type comes from the hex
            // content and defaults to Application.
            m.captured(3).toUInt(&ok, 10);
            if (!ok) {
                errors << tr("Error parsing file %1 - Invalid FIRMWARE-START PTYPE=\"%2\"").arg(fileName, m.captured(3));
                return false;
            }
            tFirmwareData package;
            package.versionText = m.captured(4);
            package.buildText = m.captured(5);
            // The version and build texts must form a valid FirmwareVersion before any content is
            // read.
            if (!FirmwareVersion::fromDetails(package).isValid()) {
                errors << tr("Error parsing file %1 - Invalid FIRMWARE-START VERSION=\"%2\"").arg(fileName, m.captured(4));
                return false;
            }
            package.versionNumber = FirmwareVersion::versionNumber(package.versionText);
            package.fileName = m.captured(6);

            // Release notes are optional, but when present they must directly follow the start
            // line; after them, or instead of them, [HEXCONTENT-START] must come next.
            QString next = stream.readLine();
            ++lineNumber;
            if (next.startsWith(QLatin1String("[RELEASENOTES-START]"))) {
                if (!priGetReleaseNotes(stream, lineNumber, errors, package.releaseNotes))
                    return false;
                next = stream.readLine();
                ++lineNumber;
            }
            if (!next.startsWith(QLatin1String("[HEXCONTENT-START]"))) {
                errors << tr("Error parsing file %1 - Invalid hex file - [HEXCONTENT-START] not detected").arg(fileName);
                return false;
            }

            HexContent content;
            content.moduleType = mtype;
            // Only the low byte of STYPE is kept, so 258 becomes 2.
            content.systemType = quint8(stype & 0xFF);
            content.versionStr = package.versionText;
            content.build = package.buildText;
            // The header values are only presets; meta lines inside the content may override
            // module type, system type, version and build, and the package takes the final values.
            if (!priGetPlainHexContent(stream, lineNumber, errors, content))
                return false;

            package.moduleType = content.moduleType;
            package.systemType = content.systemType;
            package.programType = content.programType;
            package.encoding = content.encoding;
            package.encodingKey = content.encodingKey;
            package.versionText = content.versionStr;
            package.buildText = content.build;
            package.mcuType = content.mcuType;
            package.hexLines = content.hexLines;
            package.moduleTypeText = moduleTypeText(package.moduleType);

            // Grouped by the final module type; a package is a duplicate only when system type,
            // program type, version and build all match.
            for (const tFirmwareData& other : qAsConst(packages[package.moduleType])) {
                if (other.systemType == package.systemType && other.programType == package.programType
                    && other.versionText == package.versionText && other.buildText == package.buildText) {
                    errors << tr("Error parsing file %1 - Duplicate [FIRMWARE-START] MTYPE=\"%2\" STYPE=\"%3\" PTYPE=\"%4\" VERSION=\"%5\" BUILD=\"%6\"")
                                  .arg(fileName, package.moduleTypeText, QString::number(package.systemType),
                                       QString::number(package.programType), package.versionText, package.buildText);
                    return false;
                }
            }
            packages[package.moduleType].append(package);
        } else if (line.startsWith(QLatin1Char(':'))) {
            // Plain hex is accepted only before any header, since records after a header belong
            // inside a hex content section.
            if (headerSeen) {
                errors << tr("Error parsing file %1 - Invalid hex file - [UPLOADERINFO] previously detected.").arg(fileName);
                return false;
            }
            // The rest of the file is not parsed here; readPlainHexFile rewinds and handles the
            // whole file as one content.
            return readPlainHexFile(fileName, stream, errors);
        }

        // Keep timers, queued signals and repaints going while a large file is read.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Checked after each line, so a cancel takes effect at the next line boundary.
        if (m_cancelLoad) {
            errors << tr("Error opening hex file %1, Error: %2").arg(fileName, tr("loading was cancelled"));
            return false;
        }
    }

    // A file without any [FIRMWARE-START] section fails, for example one holding only a header.
    if (packages.isEmpty()) {
        errors << tr("Error parsing file %1 - No firmwware content found.").arg(fileName);
        return false;
    }
    // Members change only here, after the whole file was parsed.
    m_packages = packages;
    m_productName = productName;
    m_releaseDate = releaseDate;
    m_releaseBuild = releaseBuild;
    m_hexFileName = fileName;
    m_loaded = true;
    return true;
}

bool FirmwareHandler::readPlainHexFile(const QString& fileName, QTextStream& stream, QStringList& errors)
{
    HexContent content;
    // The version used when neither the file name nor the content declares one.
    content.versionStr = QStringLiteral("0.00");
    priPassHexFilename(fileName, content.moduleType, content.versionStr, content.build);

    // The whole file is one hex content, read again from its first line.
    stream.seek(0);
    // Line numbers count from the file's start again, so error messages point at the real line.
    int lineNumber = 0;
    if (!priGetPlainHexContent(stream, lineNumber, errors, content))
        return false;

    tFirmwareData package;
    package.moduleType = content.moduleType;
    package.systemType = content.systemType;
    package.programType = content.programType;
    package.encoding = content.encoding;
    package.encodingKey = content.encodingKey;
    package.versionText = content.versionStr;
    package.buildText = content.build;
    package.versionNumber = FirmwareVersion::versionNumber(content.versionStr);
    package.fileName = fileName;
    package.moduleTypeText = moduleTypeText(package.moduleType);
    package.mcuType = content.mcuType;
    package.hexLines = content.hexLines;

    m_packages.clear();
    m_packages[package.moduleType].append(package);
    m_releaseDate = QLatin1String("");
    m_releaseBuild = QLatin1String("");
    // The product name is the file name without its directory.
    m_productName = QFileInfo(fileName).fileName();
    m_hexFileName = fileName;
    m_loaded = true;
    return true;
}

void FirmwareHandler::priPassHexFilename(const QString& path, quint16& moduleType, QString& versionStr, QString& build)
{
    // The pattern is not anchored and runs over the whole path, so directory names can take part
    // in the match.
    const QRegularExpressionMatch m = plainFileNamePattern().match(path);
    if (!m.hasMatch())
        return;
    if (!m.captured(2).isEmpty())
        moduleType = m.captured(2).toUShort(nullptr, 16);
    // For example, "1_0A" becomes "1.0A".
    if (!m.captured(5).isEmpty())
        versionStr = m.captured(5).replace(QLatin1Char('_'), QLatin1Char('.'));
    if (!m.captured(7).isEmpty())
        build = m.captured(7);
}

bool FirmwareHandler::priGetReleaseNotes(QTextStream& stream, int& lineNumber, QStringList& errors, QStringList& notes)
{
    notes.clear();
    for (;;) {
        // Reaching the end of the stream before [RELEASENOTES-END] fails, as does any structural
        // marker inside the notes.
        if (stream.atEnd())
            break;
        QString line = stream.readLine();
        ++lineNumber;
        if (line.startsWith(QLatin1String("[RELEASENOTES-END]")))
            return true;
        if (startsWithAny(line, {"[UPLOADERINFO]", "[HEXCONTENT-START]", "[HEXCONTENT-END]", "[FIRMWARE-START]", "[FIRMWARE-END]"}))
            break;
        // One quote is stripped at each end independently; a note written in quotes is stored
        // without them.
        if (line.startsWith(QLatin1Char('"')))
            line.remove(0, 1);
        if (line.endsWith(QLatin1Char('"')))
            line.chop(1);
        notes << line;
    }
    errors << tr("Extracting release notes failed");
    return false;
}

bool FirmwareHandler::priGetPlainHexContent(QTextStream& stream, int& lineNumber, QStringList& errors, HexContent& c)
{
    // MCU and program type are reset, while module type, system type, version and build keep the
    // caller's presets until the content overrides them.
    c.mcuType = FWMCUNone;
    c.programType = Application;

    // Records, per meta kind, whether it has been defined yet; a second definition fails.
    bool seen[MetaCount] = {};
    bool endOfFileSeen = false;
    bool infoSearch = false;
    bool versionSearch = false;
    quint32 segmentBase = 0;

    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        ++lineNumber;

        if (line.startsWith(QLatin1Char(':'))) {
            const QRegularExpressionMatch record = recordPattern().match(line);
            QByteArray bytes;
            if (!record.hasMatch() || !hexBytes(line, 1, bytes)) {
                errors << hexLineMessage("Hex file error, line %1 is not a valid Intel HEX line.", lineNumber);
                return false;
            }
            // byte count, two address bytes, record type, data, checksum
            const int dataBytes = bytes.size() - 5;
            const int byteCount = quint8(bytes.at(0));
            if (byteCount != dataBytes) {
                errors << tr("Hex file error, line %1, byte count %2 does not match the %3 data bytes of the record.")
                              .arg(lineNumber)
                              .arg(byteCount)
                              .arg(dataBytes);
                return false;
            }
            // All bytes including the checksum must add up to zero modulo 256. For ":00000001FF",
            // 0x00 + 0x00 + 0x00 + 0x01 + 0xFF = 0x100, which wraps to 0.
            quint8 sum = 0;
            for (const char b : qAsConst(bytes))
                sum = quint8(sum + quint8(b));
            if (sum != 0) {
                const quint8 stored = quint8(bytes.back());
                // The other bytes sum to sum minus stored, so stored minus sum is the checksum
                // that would have made the total zero.
                const quint8 expected = quint8(stored - sum);
                errors << tr("Hex file error, line %1, checksum %2 is wrong, expected %3.")
                              .arg(lineNumber)
                              .arg(QStringLiteral("%1").arg(stored, 2, 16, QLatin1Char('0')).toUpper(),
                                   QStringLiteral("%1").arg(expected, 2, 16, QLatin1Char('0')).toUpper());
                return false;
            }

            // Only the 16-bit record address; the segment base is added only for the AVR version
            // search.
            const quint32 address = (quint32(quint8(bytes.at(1))) << 8) | quint8(bytes.at(2));
            const int recordType = quint8(bytes.at(3));
            const QByteArray data = bytes.mid(4, dataBytes);

            // After a type 04 record at address 0, every record is tested against the info layout
            // until one matches.
            if (infoSearch) {
                const QRegularExpressionMatch info = infoRecordPattern().match(line);
                if (info.hasMatch()) {
                    const quint32 version = hexLittleEndian(info.captured(QStringLiteral("version")));
                    c.mcuType = FWMCUSTM;
                    c.moduleType = quint16(hexLittleEndian(info.captured(QStringLiteral("modtype"))));
                    c.programType = info.captured(QStringLiteral("prgtype")).toUInt(nullptr, 16) != 0 ? Bootloader : Application;
                    // The version number is in hundredths: 105 gives "1.05" and 1200 gives
                    // "12.00".
                    c.versionStr = QStringLiteral("%1.%2").arg(version / 100).arg(version % 100, 2, 10, QLatin1Char('0'));
                    c.build = QString::number(hexLittleEndian(info.captured(QStringLiteral("build"))));
                    infoSearch = false;
                }
            }
            // After a type 02 record, the record that starts exactly at the version address is
            // read as text up to its first zero byte.
            if (versionSearch && segmentBase + address == kAvrVersionAddress) {
                const int zero = data.indexOf('\0');
                const QString text = QString::fromLatin1(zero < 0 ? data : data.left(zero));
                const QRegularExpressionMatch v = avrVersionPattern().match(text);
                if (v.hasMatch()) {
                    c.mcuType = FWMCUAVR;
                    c.versionStr = v.captured(QStringLiteral("version"));
                    c.build = v.captured(QStringLiteral("build"));
                    if (c.build.isNull())
                        c.build = QLatin1String("");
                    versionSearch = false;
                }
            }
            // Only while no MCU is known: a two-byte record at address 0 of type 02 sets the
            // segment base to its value times 16 and starts the AVR search, and one of type 04
            // starts the info search. For example, data 1000 gives base 0x10000.
            if (byteCount == 2 && address == 0 && c.mcuType == FWMCUNone) {
                if (recordType == 0x02) {
                    segmentBase = ((quint32(quint8(data.at(0))) << 8) | quint8(data.at(1))) * 16;
                    versionSearch = true;
                    infoSearch = false;
                } else if (recordType == 0x04) {
                    infoSearch = true;
                    versionSearch = false;
                }
            }
            // The Intel HEX end-of-file record; a second one fails.
            if (line.startsWith(QLatin1String(":00000001FF"))) {
                if (endOfFileSeen) {
                    errors << hexLineMessage("Hex file error, line %1, duplicate End Of File marker.", lineNumber);
                    return false;
                }
                endOfFileSeen = true;
            }
            // Every valid record is kept verbatim, including the end record.
            c.hexLines << line;
        } else if (line.startsWith(QLatin1Char(';'))) {
            // A ';' line that matches no pattern is accepted and ignored.
            for (int kind = 0; kind < MetaCount; ++kind) {
                const QRegularExpressionMatch m = metaPattern(kind).match(line);
                if (!m.hasMatch())
                    continue;
                bool ok = true;
                switch (kind) {
                case MetaModuleType: {
                    const quint16 v = m.captured(1).toUShort(&ok, 16);
                    if (ok)
                        c.moduleType = v;
                    break;
                }
                case MetaSystemType: {
                    const uint v = m.captured(1).toUInt(&ok, 10);
                    if (ok)
                        c.systemType = quint8(v & 0xFF);
                    break;
                }
                case MetaVersion:
                    c.versionStr = m.captured(1).replace(QLatin1Char('_'), QLatin1Char('.'));
                    c.build = m.captured(2);
                    if (c.build.isNull())
                        c.build = QLatin1String("");
                    break;
                case MetaProgramType: {
                    const uint v = m.captured(1).toUInt(&ok, 10);
                    // Only 0 (Application) and 1 (Bootloader) are accepted.
                    ok = ok && v <= 1;
                    if (ok)
                        c.programType = v == 0 ? Application : Bootloader;
                    break;
                }
                case MetaEncoding: {
                    const quint16 v = m.captured(1).toUShort(&ok, 16);
                    if (ok)
                        c.encoding = v;
                    break;
                }
                case MetaEncodingKey:
                    // The key must be exactly 32 hexadecimal digits.
                    ok = m.captured(1).size() == 32;
                    if (ok)
                        c.encodingKey = m.captured(1);
                    break;
                }
                // A value that fails to parse is reported before a repeat is, so a faulty second
                // definition gives the faulty message.
                if (!ok) {
                    errors << tr("Hex file error, line %1, faulty %2 definition.").arg(lineNumber).arg(QLatin1String(kMetaNames[kind]));
                    return false;
                }
                if (seen[kind]) {
                    errors << tr("Hex file error, line %1, duplicate %2 definition.").arg(lineNumber).arg(QLatin1String(kMetaNames[kind]));
                    return false;
                }
                seen[kind] = true;
            }
        } else if (line.startsWith(QLatin1String("[HEXCONTENT-END]"))) {
            // [HEXCONTENT-END] ends this content; in plain mode the stream simply runs to its end.
            break;
        } else if (startsWithAny(line, {"[UPLOADERINFO]", "[RELEASENOTES-START]", "[RELEASENOTES-END]", "[FIRMWARE-START]", "[FIRMWARE-END]"})) {
            errors << tr("Hex file error, line %1, unexpected marker %2 found.").arg(lineNumber).arg(line);
            return false;
        } else if (!seen[MetaModuleType]) {
            errors << hexLineMessage("Hex file error, line %1 does not start with either \":\" or \";\"", lineNumber);
            return false;
        }
    }

    const bool encoding = seen[MetaEncoding];
    const bool encodingKey = seen[MetaEncodingKey];
    // Exactly two endings are valid: an end-of-file record with no encoding lines, or both
    // ENCODING and ENCODINGKEY without an end record.
    if (endOfFileSeen) {
        if (encoding || encodingKey) {
            errors << tr("Hex file error, \"Intel Hex EOF\" in combination with \"Encoding\" is not expected.");
            return false;
        }
    } else if (encoding && !encodingKey) {
        errors << tr("Hex file error, missing ENCODINGKEY definition.");
        return false;
    } else if (!encoding && encodingKey) {
        errors << tr("Hex file error, missing ENCODING definition.");
        return false;
    } else if (!encoding && !encodingKey) {
        errors << tr("Hex file error, neither \"Intel Hex EOF\" nor \"Encoding\" found.");
        return false;
    }
    if (!seen[MetaModuleType]) {
        errors << tr("Hex file error, missing moduletype.");
        return false;
    }
    if (c.hexLines.isEmpty()) {
        errors << tr("Hex file error, missing hex content.");
        return false;
    }
    // When neither an info record nor an AVR version was found, an encoding key means STM, module
    // types 0x20 to 0x2F mean PIC, and anything else means AVR.
    if (c.mcuType == FWMCUNone) {
        if (!c.encodingKey.isEmpty())
            c.mcuType = FWMCUSTM;
        else if (c.moduleType >= 0x20 && c.moduleType <= 0x2F)
            c.mcuType = FWMCUPIC;
        else
            c.mcuType = FWMCUAVR;
    }
    return true;
}

QList<quint16> FirmwareHandler::getFirmwareModules() const
{
    QList<quint16> modules;
    for (auto it = m_packages.cbegin(); it != m_packages.cend(); ++it) {
        // Module types whose list is empty are skipped.
        if (!it.value().isEmpty())
            modules << it.key();
    }
    return modules;
}

QList<tFirmwareData> FirmwareHandler::selectPackages(quint16 moduleType, eFWPrgTypes programType, bool filterSystem,
                                                     quint8 systemType, Qt::SortOrder order) const
{
    QList<tFirmwareData> candidates;
    QSet<quint8> systemTypes;
    for (const tFirmwareData& p : m_packages.value(moduleType)) {
        if (p.programType == programType) {
            candidates << p;
            systemTypes.insert(p.systemType);
        }
    }
    // The system type filter applies only when the candidates span more than one system type. With
    // a single one, all are kept whatever systemType asks for; packages for systems 1 and 2
    // filtered by 3 yield none.
    if (filterSystem && systemTypes.size() > 1) {
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [systemType](const tFirmwareData& p) { return p.systemType != systemType; }),
                         candidates.end());
    }

    // One package per full version text: the first in the file.
    QList<tFirmwareData> unique;
    QSet<QString> keys;
    for (const tFirmwareData& p : qAsConst(candidates)) {
        const QString key = FirmwareVersion::fullVersionText(p);
        if (!keys.contains(key)) {
            keys.insert(key);
            unique << p;
        }
    }
    // The sort is stable, so packages that listsBefore ranks as equal keep their file order;
    // descending order is the ascending list reversed.
    std::stable_sort(unique.begin(), unique.end(), [](const tFirmwareData& a, const tFirmwareData& b) {
        return FirmwareVersion::listsBefore(FirmwareVersion::fromDetails(a), FirmwareVersion::fromDetails(b));
    });
    if (order == Qt::DescendingOrder)
        std::reverse(unique.begin(), unique.end());
    return unique;
}

namespace {

QStringList versionTexts(const QList<tFirmwareData>& packages)
{
    QStringList texts;
    for (const tFirmwareData& p : packages)
        texts << FirmwareVersion::fullVersionText(p);
    return texts;
}

QList<tFirmwareDetails> detailsOf(const QList<tFirmwareData>& packages)
{
    QList<tFirmwareDetails> details;
    // Copies only the tFirmwareDetails base part of each package.
    for (const tFirmwareData& p : packages)
        details << static_cast<const tFirmwareDetails&>(p);
    return details;
}

} // namespace

QStringList FirmwareHandler::getFirmwareVersions(quint16 moduleType, eFWPrgTypes programType, Qt::SortOrder order) const
{
    return versionTexts(selectPackages(moduleType, programType, false, 0, order));
}

QList<tFirmwareDetails> FirmwareHandler::getFirmwareDetails(quint16 moduleType, eFWPrgTypes programType, Qt::SortOrder order) const
{
    return detailsOf(selectPackages(moduleType, programType, false, 0, order));
}

QList<tFirmwareData> FirmwareHandler::getFirmwareData(quint16 moduleType, eFWPrgTypes programType, Qt::SortOrder order) const
{
    return selectPackages(moduleType, programType, false, 0, order);
}

QStringList FirmwareHandler::getFirmwareVersions(quint16 moduleType, quint8 systemType, eFWPrgTypes programType, Qt::SortOrder order) const
{
    return versionTexts(selectPackages(moduleType, programType, true, systemType, order));
}

QList<tFirmwareDetails> FirmwareHandler::getFirmwareDetails(quint16 moduleType, quint8 systemType, eFWPrgTypes programType, Qt::SortOrder order) const
{
    return detailsOf(selectPackages(moduleType, programType, true, systemType, order));
}

QList<tFirmwareData> FirmwareHandler::getFirmwareData(quint16 moduleType, quint8 systemType, eFWPrgTypes programType, Qt::SortOrder order) const
{
    return selectPackages(moduleType, programType, true, systemType, order);
}

void FirmwareHandler::getLoadedHexFileContent(QStringList& lines) const
{
    // A file name starting with ':' gets the heading without a file name.
    if (m_hexFileName.startsWith(QLatin1Char(':')))
        lines << tr("Available firmwares:");
    else
        lines << tr("Available firmwares from file: %1").arg(QFileInfo(m_hexFileName).fileName());
    lines << QStringLiteral("    Module type   Module description               Firmware type  Version");

    bool any = false;
    const QList<quint16> modules = getFirmwareModules();
    for (const quint16 moduleType : modules) {
        const QString name = KVHandler::GetModuleTypeStr(moduleType, 0);
        // The description is padded to 33 characters; longer ones are kept whole and push the
        // following columns right.
        const QString prefix = QStringLiteral("      ") + moduleTypeText(moduleType) + QStringLiteral("      ") + name.leftJustified(33, QLatin1Char(' '), false);
        const struct {
            eFWPrgTypes type;
            const char* label;
        } kinds[] = {{Bootloader, "Bootloader     "}, {Application, "Application    "}};
        for (const auto& kind : kinds) {
            const QStringList versions = getFirmwareVersions(moduleType, kind.type, Qt::DescendingOrder);
            for (const QString& version : versions) {
                lines << prefix + QLatin1String(kind.label) + version;
                any = true;
            }
        }
    }
    if (!any)
        lines << QStringLiteral("      ** No firmwares found **");
    // A trailing empty line closes the block.
    lines << QString();
}
