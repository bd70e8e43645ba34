// KVUpload: the firmware package of one device, its records as bytes, the Intel HEX record
// check and the hexadecimal text helpers.

#include "kvdevice.h"
#include "kvupload.h"

#include <QtTest>

namespace {

// Builds one Intel HEX record as text: the byte count, the address high byte then low byte, the
// record type, the data, and a checksum that makes all the bytes sum to zero modulo 256. For
// address 0, type 1 and no data, the bytes 00 00 00 01 sum to 1, so the checksum is 0xFF and the
// record is ":00000001FF".
QString hexRecord(quint16 address, quint8 type, const QByteArray& data)
{
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    quint8 sum = 0;
    for (char c : bytes)
        sum = quint8(sum + quint8(c));
    // Two's complement of the running sum, which wraps at 256 through the quint8 casts; a sum of 0
    // gives 0x100, which the cast turns into 0.
    bytes.append(char(quint8(0x100 - sum)));
    // toHex gives lower-case digits; upper case matches the records the rows below write out by
    // hand.
    return QLatin1Char(':') + QString::fromLatin1(bytes.toHex().toUpper());
}

// A package with fixed details for the given module type and encoding: two four-byte data records
// at 0x0000 and 0x0004, then the end-of-file record.
tFirmwareData package(quint16 moduleType, quint16 encoding)
{
    tFirmwareData p;
    p.moduleType = moduleType;
    p.systemType = 2;
    p.programType = 1;
    p.encoding = encoding;
    p.encodingKey = QStringLiteral("A1B2");
    p.versionNumber = 107;
    p.fileName = QStringLiteral("fw.hex");
    p.moduleTypeText = QStringLiteral("0x0061");
    p.versionText = QStringLiteral("1.07");
    p.buildText = QStringLiteral("b42");
    p.mcuType = 2;
    p.releaseNotes = QStringList { QStringLiteral("first"), QStringLiteral("second") };
    p.hexLines = QStringList { hexRecord(0x0000, 0, QByteArray::fromHex("0C940001")),
                               hexRecord(0x0004, 0, QByteArray::fromHex("0C940002")),
                               hexRecord(0x0000, 1, QByteArray()) };
    return p;
}

} // namespace

class tst_KVUpload : public QObject
{
    Q_OBJECT

private slots:
    void recordCount_data();
    void recordCount();
    void otherModuleTypeRefused();
    void deviceTypeChange();
    void detailsCarried();
    void dataRecord_data();
    void dataRecord();
    void hexRecordCheck_data();
    void hexRecordCheck();
    void hexText_data();
    void hexText();
};

void tst_KVUpload::recordCount_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstLine");

    // Only this package's first line is used, and the lines do not depend on the encoding.
    const tFirmwareData p = package(0x61, 0);
    // With encoding 0 the upload puts a segment address record of zero in front of the three
    // lines, so it counts four; with encoding 1 it keeps the three lines as given.
    QTest::newRow("plain image gets the segment record") << 0 << 4 << QStringLiteral(":020000020000FC");
    QTest::newRow("encoded image as given") << 1 << 3 << p.hexLines.first();
}

void tst_KVUpload::recordCount()
{
    QFETCH(int, encoding);
    QFETCH(int, count);
    QFETCH(QString, firstLine);

    KVUpload upload(0x61);
    // An upload with no package yet has no records.
    QCOMPARE(upload.getUploadRecordCount(), 0);
    QVERIFY(upload.setUploadPackage(package(0x61, quint16(encoding))));
    QCOMPARE(upload.getUploadRecordCount(), count);
    QByteArray first;
    QVERIFY(upload.getUploadDataRecord(first, 0));
    // A record's bytes are the hex digits after the colon, checksum included.
    QCOMPARE(first, QByteArray::fromHex(firstLine.mid(1).toLatin1()));
    // Whichever record comes first must pass the record check itself, the added segment record
    // too.
    QVERIFY(KVUpload::isValidHexRecord(firstLine));
}

void tst_KVUpload::otherModuleTypeRefused()
{
    KVUpload upload(0x61);
    QVERIFY(upload.setUploadPackage(package(0x61, 1)));
    // An upload made for module 0x61 refuses a package for 0x62.
    QVERIFY(!upload.setUploadPackage(package(0x62, 0)));
    // The loaded package is untouched.
    QCOMPARE(upload.getUploadRecordCount(), 3);
    QCOMPARE(upload.uploadDetails().moduleType, quint16(0x61));
}

void tst_KVUpload::deviceTypeChange()
{
    KVUpload upload(0x61);
    QVERIFY(upload.setUploadPackage(package(0x61, 0)));
    // Setting the device type it already has keeps the package.
    upload.setDeviceType(0x61);
    QCOMPARE(upload.getUploadRecordCount(), 4);

    // A new device type drops the package and its details, and packages for the new type are taken
    // afterwards.
    upload.setDeviceType(0x62);
    QCOMPARE(upload.getUploadRecordCount(), 0);
    QCOMPARE(upload.uploadDetails().moduleType, quint16(0));
    QVERIFY(upload.setUploadPackage(package(0x62, 0)));

    // Clearing drops the records and the details but keeps the device type.
    upload.clrUploadPackage();
    QCOMPARE(upload.getUploadRecordCount(), 0);
    QCOMPARE(upload.deviceType(), quint16(0x62));
    QVERIFY(upload.uploadDetails().releaseNotes.isEmpty());
}

void tst_KVUpload::detailsCarried()
{
    KVUpload upload(0x61);
    // Every detail of the package comes back unchanged through uploadDetails, here with encoding
    // 7.
    const tFirmwareData p = package(0x61, 7);
    QVERIFY(upload.setUploadPackage(p));
    const tFirmwareDetails d = upload.uploadDetails();
    QCOMPARE(d.moduleType, p.moduleType);
    QCOMPARE(d.systemType, p.systemType);
    QCOMPARE(d.programType, p.programType);
    QCOMPARE(d.encoding, p.encoding);
    QCOMPARE(d.encodingKey, p.encodingKey);
    QCOMPARE(d.versionNumber, p.versionNumber);
    QCOMPARE(d.fileName, p.fileName);
    QCOMPARE(d.moduleTypeText, p.moduleTypeText);
    QCOMPARE(d.versionText, p.versionText);
    QCOMPARE(d.buildText, p.buildText);
    QCOMPARE(d.mcuType, p.mcuType);
    QCOMPARE(d.releaseNotes, p.releaseNotes);
}

void tst_KVUpload::dataRecord_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("bytes");

    // Lines are turned into bytes without the record check: only the leading colon is needed, so a
    // line cut short still converts and a colon alone gives no bytes.
    const QStringList lines { QStringLiteral(":0400000001020304F2"), QStringLiteral("0400000001020304F2"),
                              QStringLiteral(":04000000010203"), QStringLiteral(":") };
    // Rows that find nothing expect the output buffer to be left as the test filled it.
    const QByteArray untouched("untouched");
    QTest::newRow("whole line, checksum included") << lines << 0 << true << QByteArray::fromHex("0400000001020304F2");
    QTest::newRow("no colon") << lines << 1 << false << untouched;
    QTest::newRow("short line as it is") << lines << 2 << true << QByteArray::fromHex("04000000010203");
    QTest::newRow("colon alone") << lines << 3 << true << QByteArray();
    QTest::newRow("past the end") << lines << 4 << false << untouched;
    QTest::newRow("negative") << lines << -1 << false << untouched;
}

void tst_KVUpload::dataRecord()
{
    QFETCH(QStringList, lines);
    QFETCH(int, index);
    QFETCH(bool, found);
    QFETCH(QByteArray, bytes);

    KVUpload upload(0x61);
    tFirmwareData p = package(0x61, 1);
    p.hexLines = lines;
    QVERIFY(upload.setUploadPackage(p));
    // Filled beforehand, so a lookup that fails and writes nothing can be told from one that
    // empties the buffer.
    QByteArray out("untouched");
    QCOMPARE(upload.getUploadDataRecord(out, index), found);
    QCOMPARE(out, bytes);
}

void tst_KVUpload::hexRecordCheck_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");

    // The bytes 04 00 00 00 01 02 03 04 sum to 0x0E, and 0x100 - 0x0E = 0xF2 is the checksum; most
    // rows below break this line in one way each.
    QTest::newRow("data record") << QStringLiteral(":0400000001020304F2") << true;
    QTest::newRow("lower-case digits") << QStringLiteral(":0400000001020304f2") << true;
    QTest::newRow("end of file") << QStringLiteral(":00000001FF") << true;
    QTest::newRow("segment zero") << QStringLiteral(":020000020000FC") << true;
    QTest::newRow("no colon") << QStringLiteral("0400000001020304F2") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("colon alone") << QStringLiteral(":") << false;
    QTest::newRow("odd length") << QStringLiteral(":0400000001020304F20") << false;
    QTest::newRow("not a digit") << QStringLiteral(":04000000010G0304F2") << false;
    // Any character after the checksum, a blank or a carriage return, fails the check: the check
    // does no trimming.
    QTest::newRow("trailing blank") << QStringLiteral(":0400000001020304F2 ") << false;
    QTest::newRow("carriage return") << QStringLiteral(":00000001FF\r") << false;
    // The byte count must match the data: 05 claims five data bytes where there are four. The
    // checksum is made to fit, so only the count is wrong, and the same holds for 03 below.
    QTest::newRow("byte count too high") << QStringLiteral(":0500000001020304F1") << false;
    QTest::newRow("byte count too low") << QStringLiteral(":0300000001020304F3") << false;
    QTest::newRow("wrong checksum") << QStringLiteral(":0400000001020304F3") << false;
    // Four bytes are fewer than a record's count, address, type and checksum need.
    QTest::newRow("too short for a record") << QStringLiteral(":000000FF") << false;
}

void tst_KVUpload::hexRecordCheck()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QCOMPARE(KVUpload::isValidHexRecord(line), valid);
}

void tst_KVUpload::hexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("byteValue");
    QTest::addColumn<int>("wordValue");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("bytes");

    // ascii2Byte reads the two characters at position and ascii2Word reads four, high byte first;
    // either case of hex digit is taken.
    QTest::newRow("digits") << "A1b2C3d4" << 0 << 0xA1 << 0xA1B2 << 4 << QByteArray::fromHex("A1B2C3D4");
    QTest::newRow("from an offset") << "xA1B2C3" << 1 << 0xA1 << 0xA1B2 << 3 << QByteArray::fromHex("A1B2C3");
    // A pair that is not two hex digits gives 0 rather than a failure, and ascii2ByteArray keeps
    // going: "A1zzC3" from position 2 gives 00, then C3.
    QTest::newRow("bad pair gives 0") << "A1zzC3" << 2 << 0 << 0 << 2 << QByteArray::fromHex("00C3");
    QTest::newRow("half a pair at the end") << "A1B" << 2 << 0 << 0 << 1 << QByteArray::fromHex("00");
    // A sign is not a hex digit, so "+1" is a bad pair.
    QTest::newRow("sign is no digit") << "+1-2" << 0 << 0 << 0 << 2 << QByteArray::fromHex("0000");
    // A count above half the text's length gives an empty array rather than the bytes that fit.
    QTest::newRow("count above half the length") << "A1B2" << 0 << 0xA1 << 0xA1B2 << 3 << QByteArray();
    QTest::newRow("count 0") << "A1B2" << 0 << 0xA1 << 0xA1B2 << 0 << QByteArray();
    // The bound is checked against the whole length, not against what lies after position. "A1"
    // holds one byte, so count 1 from position 4 passes and gives a single zero byte.
    QTest::newRow("past the end") << "A1" << 4 << 0 << 0 << 1 << QByteArray::fromHex("00");
}

void tst_KVUpload::hexText()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, byteValue);
    QFETCH(int, wordValue);
    QFETCH(int, count);
    QFETCH(QByteArray, bytes);

    QCOMPARE(int(KVUpload::ascii2Byte(text, position)), byteValue);
    QCOMPARE(int(KVUpload::ascii2Word(text, position)), wordValue);
    QCOMPARE(KVUpload::ascii2ByteArray(text, position, count), bytes);
    // The device's helper must read a byte just as the upload's does.
    QCOMPARE(KVDevice::ascii2Byte(text, position), KVUpload::ascii2Byte(text, position));
}

QTEST_GUILESS_MAIN(tst_KVUpload)
#include "tst_kvupload.moc"
