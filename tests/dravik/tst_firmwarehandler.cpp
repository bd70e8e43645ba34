/*
 * Runs FirmwareHandler::hexFileLoad on firmware files written into a temporary directory, then
 * checks what it accepts, what it rejects and which packages it offers. Helpers in the anonymous
 * namespace build Intel HEX records with valid checksums, container blocks framed by FIRMWARE and
 * HEXCONTENT markers, and a one-line-per-package summary read back through getFirmwareModules and
 * getFirmwareData. The data-driven load test compares either that summary or the single error text
 * the load appends. The other tests cover filtering by system type, clearing state after a failed
 * load, container header and release-note details, loads started or cancelled from events
 * processed during a load, and the text listing.
 */
#include "firmwarehandler.h"

#include <kvhandler.h>
#include <kvupload.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// One Intel HEX record with a correct byte count and checksum.
QString rec(int type, quint16 address, const QByteArray& data)
{
    // The record is built as raw bytes in Intel HEX field order: byte count, 16-bit address high
    // byte first, record type, then data. The checksum is appended after them, and everything is
    // hex-encoded at the end.
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    // The checksum is the two's complement of the 8-bit sum of all earlier bytes, so all bytes
    // including it sum to zero modulo 256. For data(0, 01 02 03 04) the sum is 4+1+2+3+4 = 0x0E
    // and the checksum is 0xF2, giving :0400000001020304F2.
    quint8 sum = 0;
    for (const char b : qAsConst(bytes))
        sum = quint8(sum + quint8(b));
    // When the sum is already 0, quint8 truncates 0x100 - 0 to 00, so the checksum never needs a
    // third digit.
    bytes.append(char(quint8(0x100 - sum)));
    // Upper-case digits matter here, because the load treats a lower-case end-of-file record as an
    // ordinary record.
    return QStringLiteral(":") + QString::fromLatin1(bytes.toHex().toUpper());
}

// Type 0 is the data record, which every block and plain file below uses for its content.
QString data(quint16 address, const QByteArray& bytes) { return rec(0, address, bytes); }

// The end-of-file record has count 0, address 0 and type 1, so its checksum is 0x100 - 1 = FF. It
// is written out in full so that its exact upper-case text is fixed.
const QString kEof = QStringLiteral(":00000001FF");
// A valid container header line. failedLoadForgetsEarlierFile expects its PRODUCTNAME attribute
// back from getProductName.
const QString kHeader = QStringLiteral("[UPLOADERINFO] DATE=\"2024-03-01\" BUILD=\"77\" PRODUCTNAME=\"Halvio Test\"");

QString start(const char* mtype, int stype, int ptype, const char* version, const char* build, const char* file = "fw.hex")
{
    // The first three arg calls fill %1, %2 and %3 one at a time, and the last call fills %4 to %6
    // together. STYPE and PTYPE are written as decimal numbers, so an empty build yields BUILD="".
    return QStringLiteral("[FIRMWARE-START] MTYPE=\"%1\" STYPE=\"%2\" PTYPE=\"%3\" VERSION=\"%4\" BUILD=\"%5\" FILENAME=\"%6\"")
        .arg(QLatin1String(mtype))
        .arg(stype)
        .arg(ptype)
        .arg(QLatin1String(version), QLatin1String(build), QLatin1String(file));
}

// A whole package block of one module type with two data records.
QStringList block(const char* mtype, int stype, int ptype, const char* version, const char* build, const QStringList& meta)
{
    QStringList lines{start(mtype, stype, ptype, version, build), QStringLiteral("[HEXCONTENT-START]")};
    lines << meta;
    // Each block holds two data records plus the end-of-file record, so every package loaded from
    // a block reports n3 in the summary.
    lines << data(0x0000, QByteArray("\x0C\x94\x34\x00", 4)) << data(0x0004, QByteArray("\xFF\xFF", 2)) << kEof;
    lines << QStringLiteral("[HEXCONTENT-END]") << QStringLiteral("[FIRMWARE-END]");
    return lines;
}

QStringList meta(const char* moduleType, int programType)
{
    // The module type is written in hex with a trailing h. Without the h the line counts as a
    // comment, as the noh.hex row shows.
    return {QStringLiteral(";MODULETYPE=%1h").arg(QLatin1String(moduleType)), QStringLiteral(";PROGRAMTYPE=%1").arg(programType)};
}

// Any value other than Bootloader prints as App.
const char* programName(int type) { return type == Bootloader ? "Boot" : "App"; }

const char* mcuName(int type)
{
    static const char* const names[] = {"None", "PIC", "AVR", "STM"};
    // An index outside the four names prints as ?, so an unexpected processor family still yields
    // a readable summary line.
    return type >= 0 && type < 4 ? names[type] : "?";
}

// One text per offered package: module, system type, kind, full version, processor family,
// number of record lines and version number; module types ascending, application packages
// first, each kind newest first.
QStringList summary(const FirmwareHandler& handler)
{
    QStringList out;
    const QList<quint16> modules = handler.getFirmwareModules();
    for (const quint16 module : modules) {
        // For each module, applications are listed before bootloaders, whatever the enum values
        // are.
        for (const eFWPrgTypes kind : {Application, Bootloader}) {
            const QList<tFirmwareData> packages = handler.getFirmwareData(module, kind, Qt::DescendingOrder);
            for (const tFirmwareData& p : packages) {
                // arg fills %1 and %2 singly, %3 to %5 together, then %6 and %7. The n count
                // covers only hexLines, so meta lines, blank lines and markers are not counted, as
                // plain.hex's n2 shows.
                out << QStringLiteral("%1 s%2 %3 %4 %5 n%6 v%7")
                           .arg(p.moduleTypeText)
                           .arg(p.systemType)
                           .arg(QLatin1String(programName(p.programType)), FirmwareVersion::fullVersionText(p),
                                QLatin1String(mcuName(p.mcuType)))
                           .arg(p.hexLines.size())
                           .arg(p.versionNumber);
            }
        }
    }
    return out;
}

} // namespace

// Each slot writes its own file into m_dir and uses a fresh FirmwareHandler. Where a slot reloads
// one handler, it is checking that the handler's state gets replaced.
class TestFirmwareHandler : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void systemTypeFilter_data();
    void systemTypeFilter();
    void failedLoadForgetsEarlierFile();
    void containerDetails();
    void nestedLoadRefused();
    void listing();

private:
    QString write(const QString& name, const QStringList& lines);
    // One temporary directory serves the whole test object; QTemporaryDir removes it, with every
    // written file, when the object is destroyed.
    QTemporaryDir m_dir;
};

QString TestFirmwareHandler::write(const QString& name, const QStringList& lines)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // An empty path signals that the file could not be written; load checks for it before loading.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // Lines are joined with newlines and a final newline is added, so the handler's line numbers
    // equal list positions plus one.
    file.write(lines.join(QLatin1Char('\n')).toLatin1());
    file.write("\n");
    return path;
}

void TestFirmwareHandler::load_data()
{
    // A line marked with a leading '@' is the one the message must name (%L); %1 is the path.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    // packages holds the expected summary lines. Every failing row expects an empty list, because
    // nothing may be offered after an error.
    QTest::addColumn<QStringList>("packages");

    // rec0 is :0400000001020304F2, and several malformed rows below are edits of it.
    const QString rec0 = data(0x0000, QByteArray("\x01\x02\x03\x04", 4));

    // The blank line after the header is accepted at top level. The summary puts module 0x0025
    // before 0x0060 and, within 0x0060, the application before the bootloader; meta 25h is shown
    // padded as 0x0025.
    QTest::newRow("container, application and bootloader of two modules")
        << "bundle.fw"
        << (QStringList{kHeader, QString()} + block("0x0060", 0, 0, "2.15", "B7", meta("0060", 0))
            + block("0x0060", 0, 1, "1.02", "", meta("0060", 1)) + block("0x0025", 0, 0, "3.00", "", meta("25", 0)))
        << true << QString()
        << QStringList{"0x0025 s0 App 3.00 PIC n3 v300", "0x0060 s0 App 2.15-B7 AVR n3 v215", "0x0060 s0 Boot 1.02 AVR n3 v102"};

    // Ordering goes by version number, so 10.00 (1000) sorts above 9.99 (999), where text order
    // would not. The three 9.99 packages share number 999, and the expected order puts build 12
    // first, then build 3, then no build.
    QTest::newRow("container versions by number, 10.00 newest")
        << "numbers.fw"
        << (QStringList{kHeader} + block("0x0060", 0, 0, "9.00", "", meta("0060", 0)) + block("0x0060", 0, 0, "10.00", "", meta("0060", 0))
            + block("0x0060", 0, 0, "9.99", "", meta("0060", 0)) + block("0x0060", 0, 0, "9.99", "12", meta("0060", 0))
            + block("0x0060", 0, 0, "9.99", "3", meta("0060", 0)))
        << true << QString()
        << QStringList{"0x0060 s0 App 10.00 AVR n3 v1000", "0x0060 s0 App 9.99-12 AVR n3 v999", "0x0060 s0 App 9.99-3 AVR n3 v999",
                       "0x0060 s0 App 9.99 AVR n3 v999", "0x0060 s0 App 9.00 AVR n3 v900"};

    QTest::newRow("container VERSION 2.0A is number 210")
        << "hexminor.fw" << (QStringList{kHeader} + block("0x0060", 0, 0, "2.0A", "", meta("0060", 0))) << true << QString()
        << QStringList{"0x0060 s0 App 2.0A AVR n3 v210"};

    // The two packages differ only in system type. Without a device system type, only the s1
    // package, written first, is expected.
    QTest::newRow("container, several system types, same version text: first in file")
        << "systems.fw"
        << (QStringList{kHeader} + block("0x0060", 1, 0, "1.00", "", meta("0060", 0)) + block("0x0060", 2, 0, "1.00", "", meta("0060", 0)))
        << true << QString() << QStringList{"0x0060 s1 App 1.00 AVR n3 v100"};

    // The content's ;SYSTEMTYPE=258 overrides the block's STYPE 1. The expected s2 is the low byte
    // of 258, which is 0x0102.
    QTest::newRow("content system type replaces STYPE")
        << "stype.fw"
        << (QStringList{kHeader} + block("0x0060", 1, 0, "1.00", "", meta("0060", 0) << QStringLiteral(";SYSTEMTYPE=258")))
        << true << QString() << QStringList{"0x0060 s2 App 1.00 AVR n3 v100"};

    // The blank line between the data record and the end-of-file record is accepted and not
    // stored, so n2 counts rec0 and the end-of-file record. The version text 1_23-77 is expected
    // back as 1.23-77, with number 123.
    QTest::newRow("plain hex with meta lines")
        << "plain.hex"
        << QStringList{";MODULETYPE=0060h", ";VERSION=1_23-77", rec0, QString(), kEof}
        << true << QString() << QStringList{"0x0060 s0 App 1.23-77 AVR n2 v123"};

    // No ;VERSION line is present, so the version text 4.0B-rc2 is expected to come from the file
    // name.
    QTest::newRow("plain hex details from its file name")
        << "M0x0072-Bootloader_4_0B-rc2.hex" << QStringList{";MODULETYPE=0072h", ";PROGRAMTYPE=1", rec0, kEof}
        << true << QString() << QStringList{"0x0072 s0 Boot 4.0B-rc2 AVR n2 v411"};

    // Everything after [HEXCONTENT-END] is ignored, including a marker and the invalid :zz. With
    // no version source, the version is 0.00 and the number is 0.
    QTest::newRow("plain hex ends at HEXCONTENT-END")
        << "ended.hex" << QStringList{";MODULETYPE=0060h", rec0, kEof, "[HEXCONTENT-END]", "[FIRMWARE-START] anything", ":zz"}
        << true << QString() << QStringList{"0x0060 s0 App 0.00 AVR n2 v0"};

    // With ;ENCODING set and a 32-digit key, no end-of-file record is needed, and n1 counts only
    // rec0.
    QTest::newRow("encoded package is STM")
        << "encoded.hex"
        << QStringList{";MODULETYPE=0091h", ";ENCODING=0001", ";ENCODINGKEY=00112233445566778899AABBCCDDEEFF", rec0}
        << true << QString() << QStringList{"0x0091 s0 App 0.00 STM n1 v0"};

    // The type 4 record comes before the data record at 0x0200, and both are stored along with the
    // end-of-file record, giving n3.
    QTest::newRow("information record after linear address record")
        << "stm.hex"
        << QStringList{";MODULETYPE=0034h", rec(4, 0, QByteArray("\x08\x00", 2)),
                       // 31 41 59 27, structure 0001, module 0x0034, bootloader, version 123, build 4660, check
                       rec(0, 0x0200, QByteArray::fromHex("31415927" "0100" "3400" "01" "7B00" "34120000" "BEEF")), kEof}
        << true << QString() << QStringList{"0x0034 s0 Boot 1.23-4660 STM n3 v123"};

    // Per Intel HEX, the type 2 record's segment 0x1000 is shifted left four bits, so 0x10000 +
    // 0xDFC0 places the next data record at 0x1DFC0. Its zero-padded text supplies the version
    // 2.31-B5.
    QTest::newRow("AVR version record at 0x1DFC0")
        << "avr.hex"
        << QStringList{";MODULETYPE=0060h", rec(2, 0, QByteArray("\x10\x00", 2)), data(0xDFC0, QByteArray("2.31-B5\0\0", 9)), kEof}
        << true << QString() << QStringList{"0x0060 s0 App 2.31-B5 AVR n3 v231"};

    // 2Fh is expanded to 0x002F in the module text.
    QTest::newRow("module types 0x20 to 0x2F are PIC")
        << "pic.hex" << QStringList{";MODULETYPE=2Fh", rec0, kEof} << true << QString() << QStringList{"0x002F s0 App 0.00 PIC n2 v0"};

    // Records are checked in full.
    QTest::newRow("container, corrupted checksum")
        << "checksum.fw"
        << (QStringList{kHeader, start("0x0060", 0, 0, "1.00", ""), "[HEXCONTENT-START]", ";MODULETYPE=0060h",
                        "@:040000000C943400F0", kEof, "[HEXCONTENT-END]"})
        << false << "Hex file error, line %L, checksum F0 is wrong, expected 28." << QStringList();

    // The expected checksum is recomputed from the record: 4+0+4+0+1+2+3+4 = 0x12, and 0x100 -
    // 0x12 = EE, while the line carries F0.
    QTest::newRow("plain hex, corrupted checksum")
        << "checksum.hex" << QStringList{";MODULETYPE=0060h", rec0, "@:0400040001020304F0", kEof}
        << false << "Hex file error, line %L, checksum F0 is wrong, expected EE." << QStringList();

    // The checksum F1 is right for a count of 5 (5+1+2+3+4 = 0x0F), so the error comes from the
    // count check alone.
    QTest::newRow("byte count larger than data")
        << "count.hex" << QStringList{";MODULETYPE=0060h", "@:0500000001020304F1", kEof}
        << false << "Hex file error, line %L, byte count 5 does not match the 4 data bytes of the record." << QStringList();

    // Here too, F3 fits the stated count of 3 (3+10 = 0x0D), which leaves only the count mismatch.
    QTest::newRow("byte count smaller than data")
        << "count2.hex" << QStringList{";MODULETYPE=0060h", "@:0300000001020304F3", kEof}
        << false << "Hex file error, line %L, byte count 3 does not match the 4 data bytes of the record." << QStringList();

    // Two bytes are too few to hold the count, address, type and checksum fields.
    QTest::newRow("short record")
        << "short.hex" << QStringList{";MODULETYPE=0060h", "@:0000", kEof}
        << false << "Hex file error, line %L is not a valid Intel HEX line." << QStringList();

    // The extra digit makes the digit count odd, so the text cannot be split into bytes.
    QTest::newRow("odd number of digits")
        << "odd.hex" << QStringList{";MODULETYPE=0060h", "@:04000000010203040F2", kEof}
        << false << "Hex file error, line %L is not a valid Intel HEX line." << QStringList();

    QTest::newRow("not hexadecimal")
        << "nothex.hex" << QStringList{";MODULETYPE=0060h", "@:04000000010G0304F2", kEof}
        << false << "Hex file error, line %L is not a valid Intel HEX line." << QStringList();

    // The first block is valid, yet the failure in the second leaves no package offered at all.
    // The broken record's bytes sum to 1+1 = 2, so FE is expected rather than FF.
    QTest::newRow("second block broken: nothing offered")
        << "second.fw"
        << (QStringList{kHeader} + block("0x0060", 0, 0, "1.00", "", meta("0060", 0))
            + QStringList{start("0x0061", 0, 0, "1.00", ""), "[HEXCONTENT-START]", ";MODULETYPE=0061h", "@:0100000001FF", kEof})
        << false << "Hex file error, line %L, checksum FF is wrong, expected FE." << QStringList();

    // Only the exact upper-case :00000001FF counts as end of file. This line's checksum still fits
    // (1 + 0xFF = 0x100), so the load fails only at the end, for lack of an end-of-file record.
    QTest::newRow("lower-case end-of-file record is an ordinary record")
        << "lowereof.hex" << QStringList{";MODULETYPE=0060h", rec0, ":00000001ff"}
        << false << "Hex file error, neither \"Intel Hex EOF\" nor \"Encoding\" found." << QStringList();

    QTest::newRow("duplicate end-of-file record")
        << "twoeof.hex" << QStringList{";MODULETYPE=0060h", rec0, kEof, "@" + kEof}
        << false << "Hex file error, line %L, duplicate End Of File marker." << QStringList();

    // The lone '@' becomes an empty second line, and an empty line at this position is refused,
    // while plain.hex accepts one after its records.
    QTest::newRow("blank line before the module type")
        << "blank.hex" << QStringList{";comment", "@", ";MODULETYPE=0060h", rec0, kEof}
        << false << "Hex file error, line %L does not start with either \":\" or \";\"" << QStringList();

    QTest::newRow("module type without trailing h is a comment")
        << "noh.hex" << QStringList{";MODULETYPE=A1", rec0, kEof}
        << false << "Hex file error, missing moduletype." << QStringList();

    // A repeated module type definition fails even when the value differs.
    QTest::newRow("duplicate module type")
        << "twomod.hex" << QStringList{";MODULETYPE=0060h", "@;MODULETYPE=0061h", rec0, kEof}
        << false << "Hex file error, line %L, duplicate moduletype definition." << QStringList();

    QTest::newRow("program type 2")
        << "ptype.hex" << QStringList{";MODULETYPE=0060h", "@;PROGRAMTYPE=2", rec0, kEof}
        << false << "Hex file error, line %L, faulty programtype definition." << QStringList();

    // A value far beyond 32 bits is refused as faulty.
    QTest::newRow("system type too large")
        << "stype.hex" << QStringList{";MODULETYPE=0060h", "@;SYSTEMTYPE=99999999999", rec0, kEof}
        << false << "Hex file error, line %L, faulty systemtype definition." << QStringList();

    // The key must have exactly 32 hex digits: this row has 31 and the next has 33, and both are
    // refused.
    QTest::newRow("encoding key of 31 digits")
        << "key31.hex" << QStringList{";MODULETYPE=0060h", ";ENCODING=01", "@;ENCODINGKEY=00112233445566778899AABBCCDDEEF", rec0}
        << false << "Hex file error, line %L, faulty encodingkey definition." << QStringList();

    QTest::newRow("encoding key of 33 digits")
        << "key33.hex" << QStringList{";MODULETYPE=0060h", ";ENCODING=01", "@;ENCODINGKEY=00112233445566778899AABBCCDDEEFF0", rec0}
        << false << "Hex file error, line %L, faulty encodingkey definition." << QStringList();

    // Once encoding is declared, an end-of-file record is an error rather than optional.
    QTest::newRow("end-of-file record with encoding")
        << "eofenc.hex" << QStringList{";MODULETYPE=0060h", ";ENCODING=01", rec0, kEof}
        << false << "Hex file error, \"Intel Hex EOF\" in combination with \"Encoding\" is not expected." << QStringList();

    QTest::newRow("encoding without key")
        << "nokey.hex" << QStringList{";MODULETYPE=0060h", ";ENCODING=01", rec0}
        << false << "Hex file error, missing ENCODINGKEY definition." << QStringList();

    // A content block with both encoding lines but no record fails as missing content.
    QTest::newRow("encoded content without records")
        << "nodata.fw"
        << QStringList{kHeader, start("0x0060", 0, 0, "1.00", ""), "[HEXCONTENT-START]", ";MODULETYPE=0060h", ";ENCODING=01",
                       ";ENCODINGKEY=00112233445566778899AABBCCDDEEFF", "[HEXCONTENT-END]"}
        << false << "Hex file error, missing hex content." << QStringList();

    // A marker is refused inside a plain hex file before [HEXCONTENT-END]; after it, markers are
    // ignored, as in ended.hex.
    QTest::newRow("marker inside plain hex")
        << "marker.hex" << QStringList{";MODULETYPE=0060h", rec0, "@[FIRMWARE-START] x", kEof}
        << false << "Hex file error, line %L, unexpected marker [FIRMWARE-START] x found." << QStringList();

    // From here on, messages name the file path (%1) rather than a line.
    QTest::newRow("only a header")
        << "empty.fw" << QStringList{kHeader} << false << "Error parsing file %1 - No firmwware content found." << QStringList();

    // A bare record is refused at container top level once the header has been read.
    QTest::newRow("record after header")
        << "toplevel.fw" << QStringList{kHeader, rec0} << false
        << "Error parsing file %1 - Invalid hex file - [UPLOADERINFO] previously detected." << QStringList();

    // A header holding only a DATE attribute with an arbitrary value is refused.
    QTest::newRow("invalid header")
        << "header.fw" << QStringList{"[UPLOADERINFO] DATE=\"x\""} << false << "Error parsing file %1 - Invalid UPLOADERINFO" << QStringList();

    QTest::newRow("block without hex content")
        << "nocontent.fw" << QStringList{kHeader, start("0x0060", 0, 0, "1.00", ""), ";MODULETYPE=0060h"} << false
        << "Error parsing file %1 - Invalid hex file - [HEXCONTENT-START] not detected" << QStringList();

    // The release notes are still open when HEXCONTENT-START appears. The message for this names
    // neither the file nor a line.
    QTest::newRow("release notes not closed")
        << "notes.fw" << QStringList{kHeader, start("0x0060", 0, 0, "1.00", ""), "[RELEASENOTES-START]", "\"note\"", "[HEXCONTENT-START]"}
        << false << "Extracting release notes failed" << QStringList();

    // The two markers differ only in PTYPE (0 and 1) yet count as duplicates. Both contents carry
    // PROGRAMTYPE=0, and the expected message names PTYPE 0.
    QTest::newRow("duplicate package")
        << "dup.fw" << (QStringList{kHeader} + block("0x0060", 3, 0, "1.00", "B1", meta("0060", 0)) + block("0x0060", 3, 1, "1.00", "B1", meta("0060", 0)))
        << false << "Error parsing file %1 - Duplicate [FIRMWARE-START] MTYPE=\"0x0060\" STYPE=\"3\" PTYPE=\"0\" VERSION=\"1.00\" BUILD=\"B1\""
        << QStringList();
}

void TestFirmwareHandler::load()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, lines);
    QFETCH(bool, ok);
    QFETCH(QString, message);

    // marked ends as the 1-based number of the last line carrying '@', or 0 when no line does. The
    // '@' is removed before writing, so the file holds the plain line.
    int marked = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1Char('@'))) {
            lines[i].remove(0, 1);
            marked = i + 1;
        }
    }
    const QString path = write(fileName, lines);
    QVERIFY(!path.isEmpty());

    FirmwareHandler handler;
    // The list starts with one entry so the test can tell that hexFileLoad appends its message and
    // leaves earlier entries in place.
    QStringList errors{QStringLiteral("earlier message")};
    QCOMPARE(handler.hexFileLoad(path, errors), ok);
    QCOMPARE(handler.hexFileLoaded(), ok);
    // The stored file name is the full written path on success and empty on failure.
    QCOMPARE(handler.getHexFilename(), ok ? path : QString());
    QTEST(summary(handler), "packages");

    if (ok) {
        QCOMPARE(errors, QStringList{QStringLiteral("earlier message")});
        // Every stored line is a record of the file, unchanged and in file order, and passes
        // the bus library's own record check.
        for (const quint16 module : handler.getFirmwareModules()) {
            for (const eFWPrgTypes kind : {Application, Bootloader}) {
                for (const tFirmwareData& p : handler.getFirmwareData(module, kind, Qt::AscendingOrder)) {
                    // from only moves forward, so stored lines must appear in the file in the same
                    // order. It is not advanced past a match, so equal stored lines may match the
                    // same file line.
                    int from = 0;
                    for (const QString& hex : p.hexLines) {
                        QVERIFY2(KVUpload::isValidHexRecord(hex), qPrintable(hex));
                        from = lines.indexOf(hex, from);
                        QVERIFY2(from >= 0, qPrintable(hex));
                    }
                }
            }
        }
    } else {
        // Exactly one message is appended to the seeded one.
        QCOMPARE(errors.size(), 2);
        QString expected = message;
        // %L becomes the marked line number and %1 the written path. Rows with neither placeholder
        // are compared unchanged.
        expected.replace(QLatin1String("%L"), QString::number(marked)).replace(QLatin1String("%1"), path);
        QCOMPARE(errors.at(1), expected);
        QVERIFY(handler.getFirmwareModules().isEmpty());
    }
}

void TestFirmwareHandler::systemTypeFilter_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("deviceSystem");
    QTest::addColumn<QStringList>("versions");

    // 0x0060 has packages for system types 1 and 2; 0x0072 only for system type 0.
    QTest::newRow("system 1") << 0x60 << 1 << QStringList{"1.00"};
    QTest::newRow("system 2, newest first") << 0x60 << 2 << QStringList{"1.10", "1.00-5", "1.00"};
    QTest::newRow("system 3 gets nothing") << 0x60 << 3 << QStringList();
    QTest::newRow("one system type only: offered to all") << 0x72 << 7 << QStringList{"2.00"};
}

void TestFirmwareHandler::systemTypeFilter()
{
    QFETCH(int, module);
    QFETCH(int, deviceSystem);
    QFETCH(QStringList, versions);

    // There are five application blocks: one for system 1 and three for system 2 of module 0x0060,
    // and one for module 0x0072 with system 0.
    const QString path = write(QStringLiteral("filter.fw"),
                               QStringList{kHeader} + block("0x0060", 1, 0, "1.00", "", meta("0060", 0))
                                   + block("0x0060", 2, 0, "1.00", "", meta("0060", 0)) + block("0x0060", 2, 0, "1.10", "", meta("0060", 0))
                                   + block("0x0060", 2, 0, "1.00", "5", meta("0060", 0)) + block("0x0072", 0, 0, "2.00", "", meta("0072", 0)));
    FirmwareHandler handler;
    QStringList errors;
    QVERIFY2(handler.hexFileLoad(path, errors), qPrintable(errors.join(QLatin1Char('\n'))));

    // This overload takes the device system type, which the later tests' calls leave out.
    QCOMPARE(handler.getFirmwareVersions(quint16(module), quint8(deviceSystem), Application, Qt::DescendingOrder), versions);
    const QList<tFirmwareData> packages = handler.getFirmwareData(quint16(module), quint8(deviceSystem), Application, Qt::AscendingOrder);
    const QList<tFirmwareDetails> details = handler.getFirmwareDetails(quint16(module), quint8(deviceSystem), Application, Qt::AscendingOrder);
    QCOMPARE(packages.size(), versions.size());
    QCOMPARE(details.size(), versions.size());
    // The ascending lists are the descending expectation read backwards, so index i pairs with
    // versions.size() - 1 - i. For example, for system 2, packages[0] and versions[2] are both
    // 1.00.
    for (int i = 0; i < packages.size(); ++i) {
        const QString expected = versions.at(versions.size() - 1 - i);
        QCOMPARE(FirmwareVersion::fullVersionText(packages.at(i)), expected);
        QCOMPARE(FirmwareVersion::fullVersionText(details.at(i)), expected);
        // Only 0x0060's packages carry the device system type; 0x0072's single package keeps
        // system type 0 even though device system 7 asked for it.
        if (module == 0x60)
            QCOMPARE(int(packages.at(i).systemType), deviceSystem);
    }
    // No block is a bootloader, so every row's bootloader list is empty.
    QVERIFY(handler.getFirmwareVersions(quint16(module), quint8(deviceSystem), Bootloader, Qt::DescendingOrder).isEmpty());
}

void TestFirmwareHandler::failedLoadForgetsEarlierFile()
{
    FirmwareHandler handler;
    QStringList errors;
    const QString good = write(QStringLiteral("good.fw"), QStringList{kHeader} + block("0x0060", 0, 0, "1.00", "", meta("0060", 0)));
    QVERIFY(handler.hexFileLoad(good, errors));
    QCOMPARE(handler.getFirmwareVersions(0x60, Application, Qt::AscendingOrder), QStringList{"1.00"});
    QCOMPARE(handler.getProductName(), QStringLiteral("Halvio Test"));

    QVERIFY(!handler.hexFileLoad(m_dir.filePath(QStringLiteral("missing.fw")), errors));
    // errors stayed empty after the good load, so the open failure is its only entry.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.at(0).startsWith(QStringLiteral("Error opening hex file %1, Error: ").arg(m_dir.filePath(QStringLiteral("missing.fw")))));
    QVERIFY(!handler.hexFileLoaded());
    QVERIFY(handler.getFirmwareModules().isEmpty());
    QVERIFY(handler.getHexFilename().isEmpty());
    QVERIFY(handler.getProductName().isEmpty());

    // A file that breaks after a good block keeps neither that block nor the header.
    QVERIFY(handler.hexFileLoad(good, errors));
    // The second block has no HEXCONTENT-START, so the load fails after the header and the first
    // block have already been read.
    const QString broken = write(QStringLiteral("broken.fw"), QStringList{kHeader} + block("0x0061", 0, 0, "1.00", "", meta("0061", 0))
                                                                  + QStringList{start("0x0062", 0, 0, "1.00", ""), "no content"});
    QVERIFY(!handler.hexFileLoad(broken, errors));
    QVERIFY(handler.getFirmwareModules().isEmpty());
    QVERIFY(handler.getFirmwareData(0x61, Application, Qt::AscendingOrder).isEmpty());
    // The header's release date is gone as well.
    QVERIFY(handler.getFirmwareReleaseDate().isEmpty());
}

void TestFirmwareHandler::containerDetails()
{
    // The header has no BUILD attribute, and its product is given by a PRODUCTNUMBER attribute,
    // which getProductName is expected to return.
    const QStringList lines = QStringList{"[UPLOADERINFO] DATE=\"2023-11-30\" PRODUCTNUMBER=\"HV-2000\"",
                                          start("0x0060", 4, 0, "2.15", "B7", "app_v215.hex"),
                                          "[RELEASENOTES-START]",
                                          "\"First line\"",
                                          "Second \"quoted\" word",
                                          "",
                                          "[RELEASENOTES-END]",
                                          "[HEXCONTENT-START]",
                                          ";MODULETYPE=0060h",
                                          ";VERSION=2.16-B8",
                                          data(0, QByteArray("\x01", 1)),
                                          kEof,
                                          "[HEXCONTENT-END]",
                                          "[FIRMWARE-END]"};
    FirmwareHandler handler;
    QStringList errors;
    QVERIFY2(handler.hexFileLoad(write(QStringLiteral("details.fw"), lines), errors), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(handler.getProductName(), QStringLiteral("HV-2000"));
    QCOMPARE(handler.getFirmwareReleaseDate(), QStringLiteral("2023-11-30"));
    // With no BUILD attribute in the header, the release build is empty.
    QCOMPARE(handler.getFirmwareReleaseBuild(), QString());

    const QList<tFirmwareDetails> details = handler.getFirmwareDetails(0x60, Application, Qt::AscendingOrder);
    QCOMPARE(details.size(), 1);
    const tFirmwareDetails& d = details.first();
    // fileName is the block marker's FILENAME attribute, not the name of the loaded file.
    QCOMPARE(d.fileName, QStringLiteral("app_v215.hex"));
    QCOMPARE(d.systemType, quint8(4));
    // The content's version line wins for the text; the number comes from the block's VERSION.
    QCOMPARE(FirmwareVersion::fullVersionText(d), QStringLiteral("2.16-B8"));
    QCOMPARE(d.versionNumber, quint16(215));
    QCOMPARE(d.moduleTypeText, QStringLiteral("0x0060"));
    // No ;ENCODING line gives encoding 0.
    QCOMPARE(d.encoding, quint16(0));
    // Surrounding double quotes are removed from a note line, quotes inside a line are kept, and
    // the empty line is kept as an empty entry.
    QCOMPARE(d.releaseNotes, (QStringList{"First line", "Second \"quoted\" word", ""}));
}

void TestFirmwareHandler::nestedLoadRefused()
{
    // The load processes events between top-level lines; a second load from such an event is
    // refused and the first one completes.
    QStringList lines{kHeader, "comment", "comment"};
    // The two comment lines before the block give the load extra top-level lines, between which
    // the queued timer can fire while the outer load is still running.
    lines += block("0x0060", 0, 0, "1.00", "", meta("0060", 0));
    const QString path = write(QStringLiteral("nested.fw"), lines);

    FirmwareHandler handler;
    bool nestedResult = true;
    QStringList nestedErrors;
    // The nested call fails with the same text as an unopenable file and appends one message to
    // its own list.
    QTimer::singleShot(0, this, [&] { nestedResult = handler.hexFileLoad(path, nestedErrors); });
    QStringList errors;
    QVERIFY(handler.hexFileLoad(path, errors));
    QVERIFY(!nestedResult);
    QCOMPARE(nestedErrors.size(), 1);
    QVERIFY(nestedErrors.first().startsWith(QStringLiteral("Error opening hex file %1, Error: ").arg(path)));
    QCOMPARE(handler.getFirmwareVersions(0x60, Application, Qt::AscendingOrder), QStringList{"1.00"});

    // An unload from such an event cancels the running load.
    QTimer::singleShot(0, this, [&] { handler.hexFileUnload(); });
    // The unload runs between top-level lines and makes this load return false with nothing left
    // loaded.
    QVERIFY(!handler.hexFileLoad(path, errors));
    QVERIFY(!handler.hexFileLoaded());
    QVERIFY(handler.getFirmwareModules().isEmpty());
}

void TestFirmwareHandler::listing()
{
    FirmwareHandler handler;
    QStringList lines{QStringLiteral("kept")};
    // getLoadedHexFileContent appends, so the first entry stays and only the rest is compared.
    // With no file loaded, the header names no file.
    handler.getLoadedHexFileContent(lines);
    QCOMPARE(lines.mid(1), (QStringList{"Available firmwares from file: ",
                                         "    Module type   Module description               Firmware type  Version",
                                         "      ** No firmwares found **", ""}));

    const QString path = write(QStringLiteral("list.fw"), QStringList{kHeader} + block("0x0060", 0, 0, "9.00", "", meta("0060", 0))
                                                               + block("0x0060", 0, 0, "10.00", "", meta("0060", 0))
                                                               + block("0x0060", 0, 1, "1.02", "", meta("0060", 1)));
    QStringList errors;
    QVERIFY(handler.hexFileLoad(path, errors));
    lines.clear();
    handler.getLoadedHexFileContent(lines);
    // The description column is the module type string padded to 33 characters; leftJustified does
    // not cut a longer string.
    const QString name = KVHandler::GetModuleTypeStr(0x60, 0).leftJustified(33, QLatin1Char(' '));
    // The header shows only the file name, without the directory. Rows list the bootloader first,
    // then applications newest first by number, so 10.00 comes before 9.00, and the list ends with
    // an empty line.
    QCOMPARE(lines, (QStringList{"Available firmwares from file: list.fw",
                                  "    Module type   Module description               Firmware type  Version",
                                  "      0x0060      " + name + "Bootloader     1.02",
                                  "      0x0060      " + name + "Application    10.00",
                                  "      0x0060      " + name + "Application    9.00", ""}));
}

QTEST_MAIN(TestFirmwareHandler)
#include "tst_firmwarehandler.moc"
