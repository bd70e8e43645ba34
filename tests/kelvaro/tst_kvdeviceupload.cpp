// KVDevice's firmware upload without a bus: the test plays the controller. It asks the device
// for its next register, records what the work register has queued (register id, write or
// read, bytes, extended time-out) and stores the scripted reply on it the way the register
// service does, then asks again.
//
// Reply tokens: "w<status>" stores a write result, "r<status>[:<hex bytes>]" a read result,
// "x" stores nothing (the report was discarded).

#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "kvupload.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Module types the tests use for an AVR module and a PIC module; avrUpload and picUpload show
// their different step sequences.
constexpr quint16 kAvrType = 0x61;
constexpr quint16 kPicType = 0x21;

QString hexRecord(quint16 address, quint8 type, const QByteArray& data)
{
    // Builds an Intel HEX line: byte count, big-endian address, record type, data, then a checksum
    // byte.
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    quint8 sum = 0;
    // The checksum is the two's complement of the byte sum. For :0400000001020304F2 the bytes sum
    // to 0x0E, and 0x100 - 0x0E gives F2. A sum of 0 gives 0x100, which the char cast cuts to 00.
    for (char c : bytes)
        sum = quint8(sum + quint8(c));
    bytes.append(char(quint8(0x100 - sum)));
    // Upper-case hex after the colon, the same form records() decodes back into the expected
    // writes.
    return QLatin1Char(':') + QString::fromLatin1(bytes.toHex().toUpper());
}

// Three data lines; a plain image (encoding 0) is sent as four records.
tFirmwareData firmware(quint16 moduleType, int mcuType, quint16 encoding = 0, const QString& key = QString(),
                       int programType = 0)
{
    tFirmwareData p;
    p.moduleType = moduleType;
    p.programType = programType;
    p.encoding = encoding;
    p.encodingKey = key;
    p.mcuType = mcuType;
    // Two eight-byte data records at 0x0000 and 0x0008, then the end-of-file record (type 1). A
    // package with encoding 0 gains a segment record when sent, giving four records and progress
    // steps of 25.
    p.hexLines = QStringList { hexRecord(0x0000, 0, QByteArray::fromHex("0C94340C0C945100")),
                               hexRecord(0x0008, 0, QByteArray::fromHex("11241FBECFEFD8E0")),
                               hexRecord(0x0000, 1, QByteArray()) };
    return p;
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString regId(quint8 id)
{
    // Two upper-case hex digits, so 0xFE gives "FE" and 0x0A gives "0A".
    return QString::number(id, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString write(quint8 id, const QByteArray& bytes, int timeout)
{
    // "W <register> <bytes> <extended time-out>", the form describe() gives a queued write.
    return QStringLiteral("W %1 %2 %3").arg(regId(id), hex(bytes)).arg(timeout);
}

QString read(int timeout)
{
    // Upload status reads are only of register 0xFF, so the id is fixed.
    return QStringLiteral("R FF %1").arg(timeout);
}

// The record lines as sent: the segment record first, then the data lines.
QStringList records(const tFirmwareData& p)
{
    QStringList sent;
    // With encoding 0 the device sends this segment record ahead of the package lines; encoded
    // packages go out as given.
    if (p.encoding == 0)
        sent << QStringLiteral(":020000020000FC");
    sent << p.hexLines;
    // Every record becomes a write of the bytes after the colon to register 0xFE, with time-out
    // 2000.
    for (QString& line : sent)
        line = write(0xFE, QByteArray::fromHex(line.mid(1).toLatin1()), 2000);
    return sent;
}

QByteArray entryWord(bool enter)
{
    const QByteArray word(KVBootloaderEntryWord);
    // The entry and leave words differ only in case: upper case is written to enter the bootloader
    // and lower case to leave it.
    return enter ? word.toUpper() : word.toLower();
}

// What the register handed out asks the bus to do. Anything that is not a plain write without
// read-back, or a pure read, is marked, and so is a record write that would be repeated by the
// register service (or any other write that would not).
QString describe(KVRegister* reg)
{
    // "-" when the call handed out nothing.
    if (!reg)
        return QStringLiteral("-");
    if (reg->hasWriteContent()) {
        // Reads the head of the write queue without removing it; reply() pops it later.
        const tWriteQueueEntry entry = reg->getFromWriteQueue();
        QString s = write(reg->registerId(), entry.content, reg->extendedTimeout());
        // A plain upload write has message type MsgWrite, ignores the read-back and carries no
        // read request; anything else gets " !notplain".
        if (entry.messageType != MsgWrite || !reg->hasIgnoreReadAfterWrite() || reg->hasReadRequest())
            s += QStringLiteral(" !notplain");
        // Only record writes to 0xFE go out with every retry count at zero, so a failed record is
        // repeated by the upload steps, not by the service. Other writes must keep their retries,
        // and a mismatch either way is flagged.
        const bool noRetries = reg->getBusyRetryCount() == 0 && reg->getTimeoutRetryCount() == 0
            && reg->getCOMRetryCount() == 0 && reg->getCRCRetryCount() == 0;
        if (noRetries != (reg->registerId() == 0xFE))
            s += noRetries ? QStringLiteral(" !noretries") : QStringLiteral(" !retries");
        return s;
    }
    if (reg->hasReadRequest())
        return QStringLiteral("R %1 %2").arg(regId(reg->registerId())).arg(reg->extendedTimeout());
    // P marks a register handed out with neither a write nor a read request: a plain poll.
    return QStringLiteral("P %1").arg(regId(reg->registerId()));
}

// Stores one reply as the register service would; false when it does not fit the request.
bool reply(KVRegister* reg, const QString& token)
{
    if (!reg)
        return false;
    // "x" leaves the request unanswered, as when its report is discarded;
    // unansweredRequestIsSentAgain expects the same request again.
    if (token == QLatin1String("x"))
        return true;
    // "r0:01" splits into status 0 and data 01, "r0:" gives an empty data field and so an empty
    // reply, and "w4" has no colon and gives status 4.
    const QStringList parts = token.mid(1).split(QLatin1Char(':'));
    const int status = parts.first().toInt();
    // A write token fits only a register with a queued write. The result is stored with the
    // entry's own content, index and message type, and then the entry is removed.
    if (token.startsWith(QLatin1Char('w')) && reg->hasWriteContent()) {
        const tWriteQueueEntry entry = reg->getFromWriteQueue();
        reg->storeWriteContent(RegSetStatusTypes(status), entry.content, entry.index, entry.messageType);
        reg->removeFromWriteQueue();
        return true;
    }
    // A read token fits only a pending read with no write queued ahead of it, so it cannot answer
    // a write by mistake.
    if (token.startsWith(QLatin1Char('r')) && reg->hasReadRequest() && !reg->hasWriteContent()) {
        const QByteArray data = parts.size() > 1 ? QByteArray::fromHex(parts.at(1).toLatin1()) : QByteArray();
        reg->storeReadContent(RegGetStatusTypes(status), data, 0, false);
        return true;
    }
    // Any other pairing is a mismatch, which run() reports and stops on.
    return false;
}

// One request per token, then one more call whose request (or "-") ends the list.
QStringList run(KVDevice& dev, const QString& tokens)
{
    QStringList requests;
    // One call per token. A mismatch appends a marker and stops, so the compared list shows where
    // the script went off.
    for (const QString& token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        KVRegister* reg = dev.getProcessRegister();
        requests << describe(reg);
        if (!reply(reg, token)) {
            requests << QStringLiteral("MISMATCH ") + token;
            return requests;
        }
    }
    // The last call shows what the device wants after the final reply.
    requests << describe(dev.getProcessRegister());
    return requests;
}

// A device that has been identified and polled, ready for an upload.
struct Fixture {
    explicit Fixture(quint16 type, quint16 bootloaderVersion = 104)
        : dev(7, type, true, true, &owner)
    {
        // Bootloader 104 by default. With MCU type 2 the record count is written only from 105 on,
        // as avrHeaderAndCount shows.
        dev.setDeviceBlVersion(bootloaderVersion, QStringLiteral("bl"), true);
        dev.setDeviceFwVersion(110, QStringLiteral("fw"), true);
        // Forced into the normal mode, where startUpload accepts an upload.
        dev.setForcedMode(DevModeNormal);
        // events records each upload end as "ended <error>" and each mode change as "mode <new
        // mode>", in signal order.
        QObject::connect(&dev, &KVDevice::sigDeviceUploadEnded, &owner,
                         [this](KVDevice*, DevUplErrorTypes e) { events << QStringLiteral("ended %1").arg(e); });
        QObject::connect(&dev, &KVDevice::sigDeviceModeChanged, &owner,
                         [this](KVDevice*, DevModes, DevModes m, DevErrors) {
                             events << QStringLiteral("mode %1").arg(m);
                         });
    }
    // owner is declared first, so it exists when dev is built with it as parent.
    QObject owner;
    KVDevice dev;
    QStringList events;
};

QList<int> progressOf(const QSignalSpy& spy)
{
    QList<int> values;
    // Argument 1 of each progress emission, in order.
    for (const QList<QVariant>& args : spy)
        values << args.at(1).toInt();
    return values;
}

} // namespace

class tst_KVDeviceUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KVHandler::registerMetaTypes(); }

    void startUploadByMode_data();
    void startUploadByMode();
    void startUploadOtherModuleType();
    void startUploadResetsVersion_data();
    void startUploadResetsVersion();
    void brokenPackageRefused_data();
    void brokenPackageRefused();

    void avrUpload();
    void avrHeaderAndCount_data();
    void avrHeaderAndCount();
    void avrCountAfterHeaderRepeatAndRestart();
    void avrFailedRecordIsSentAgain();
    void picUpload();
    void unansweredRequestIsSentAgain();

    void failures_data();
    void failures();
    void picFailureReturnsToUploadError();
    void finishUploadDuringUpload();

    void packageCleared_data();
    void packageCleared();
    void requestStartsUploadInNormalMode();
};

// ---------------------------------------------------------------------------------------------
// Starting an upload

void tst_KVDeviceUpload::startUploadByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("accepted");
    // One row per mode from DevModeDisabled to DevModePowerCyclingRequired; only the normal,
    // upload error and upload-needs-firmware modes accept an upload.
    for (int m = DevModeDisabled; m <= DevModePowerCyclingRequired; ++m) {
        const bool accepted = m == DevModeNormal || m == DevModeUploadError || m == DevModeUploadNeedsFW;
        QTest::addRow("mode %d", m) << m << accepted;
    }
}

void tst_KVDeviceUpload::startUploadByMode()
{
    QFETCH(int, mode);
    QFETCH(bool, accepted);

    Fixture f(kAvrType);
    f.dev.setForcedMode(DevModes(mode));
    QSignalSpy requested(&f.dev, &KVDevice::sigDeviceUploadRequested);

    // An accepted upload emits the request, enters DevModeUploadStart, keeps the package and
    // forgets the firmware version. A refused one changes none of these.
    QCOMPARE(f.dev.startUpload(firmware(kAvrType, 2)), accepted);
    QCOMPARE(requested.count(), accepted ? 1 : 0);
    QCOMPARE(int(f.dev.deviceMode()), accepted ? int(DevModeUploadStart) : mode);
    QCOMPARE(f.dev.getUploadDetails().moduleType, accepted ? kAvrType : quint16(0));
    QCOMPARE(f.dev.deviceFirmwareVersion(), accepted ? quint16(0) : quint16(110));
}

void tst_KVDeviceUpload::startUploadOtherModuleType()
{
    Fixture f(kAvrType);
    QSignalSpy requested(&f.dev, &KVDevice::sigDeviceUploadRequested);
    // A package for type 0x62 is refused on a 0x61 device, and nothing changes.
    QVERIFY(!f.dev.startUpload(firmware(0x62, 2)));
    QCOMPARE(f.dev.deviceMode(), DevModeNormal);
    QCOMPARE(requested.count(), 0);
    QCOMPARE(f.dev.getUploadDetails().moduleType, quint16(0));
    QCOMPARE(f.dev.deviceFirmwareVersion(), quint16(110));
}

void tst_KVDeviceUpload::startUploadResetsVersion_data()
{
    QTest::addColumn<int>("programType");
    QTest::newRow("firmware") << 0;
    QTest::newRow("bootloader") << 1;
}

void tst_KVDeviceUpload::startUploadResetsVersion()
{
    QFETCH(int, programType);
    Fixture f(kAvrType, 105);
    QSignalSpy fw(&f.dev, &KVDevice::sigDeviceFwVerChanged);
    QSignalSpy bl(&f.dev, &KVDevice::sigDeviceBlVerChanged);
    QSignalSpy modes(&f.dev, &KVDevice::sigDeviceModeChanged);

    QVERIFY(f.dev.startUpload(firmware(kAvrType, 2, 0, QString(), programType)));
    // Program type 1 resets the bootloader version and 0 the firmware version. The reset is one
    // signal with version 0 and an empty text, and the other version is left alone.
    QSignalSpy& reset = programType ? bl : fw;
    QCOMPARE(reset.count(), 1);
    QCOMPARE(reset.first().at(1).toInt(), 0);
    QCOMPARE(reset.first().at(2).toString(), QString());
    QCOMPARE((programType ? fw : bl).count(), 0);
    QCOMPARE(f.dev.deviceFirmwareVersion(), programType ? quint16(110) : quint16(0));
    QCOMPARE(f.dev.deviceBootloaderVersion(), programType ? quint16(0) : quint16(105));
    // One mode change, into the upload start, and no error set.
    QCOMPARE(modes.count(), 1);
    QCOMPARE(f.dev.deviceError(), DevErrNone);
    QCOMPARE(f.dev.deviceUploadError(), UplErrNone);
}

// Firmware that is not intact is refused before anything is queued for the module.
void tst_KVDeviceUpload::brokenPackageRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");

    // This intact line's bytes sum to 0x0E, giving checksum F2. Each row damages one property: the
    // colon, a hex digit, the even length, the byte count (05 for four data bytes, its checksum F1
    // still fitting) or the checksum (F3).
    const QString good = QStringLiteral(":0400000001020304F2");
    QTest::newRow("no colon") << int(kAvrType) << 0 << good.mid(1);
    QTest::newRow("not a digit") << int(kAvrType) << 1 << QStringLiteral(":04000000010G0304F2");
    QTest::newRow("odd length") << int(kAvrType) << 2 << good + QLatin1Char('0');
    QTest::newRow("byte count") << int(kPicType) << 1 << QStringLiteral(":0500000001020304F1");
    QTest::newRow("checksum") << int(kPicType) << 2 << QStringLiteral(":0400000001020304F3");
    QTest::newRow("no lines") << int(kPicType) << -1 << QString();
}

void tst_KVDeviceUpload::brokenPackageRefused()
{
    QFETCH(int, type);
    QFETCH(int, line);
    QFETCH(QString, text);

    Fixture f { quint16(type) };
    tFirmwareData p = firmware(quint16(type), 2, 1);
    // Row -1 removes every line; any other row replaces one line with its damaged text.
    if (line < 0)
        p.hexLines.clear();
    else
        p.hexLines[line] = text;
    QSignalSpy requested(&f.dev, &KVDevice::sigDeviceUploadRequested);
    QSignalSpy started(&f.dev, &KVDevice::sigDeviceUploadStarted);

    // Refused with the package error; the device keeps its normal mode and its firmware version,
    // and holds no package.
    QVERIFY(!f.dev.startUpload(p));
    QCOMPARE(f.dev.deviceUploadError(), UplErrPackage);
    QCOMPARE(f.dev.deviceMode(), DevModeNormal);
    QCOMPARE(f.dev.getUploadDetails().moduleType, quint16(0));
    QCOMPARE(f.dev.deviceFirmwareVersion(), quint16(110));
    QCOMPARE(requested.count(), 0);

    // The device goes on polling; not a single write reaches the module.
    for (int i = 0; i < 10; ++i) {
        KVRegister* reg = f.dev.getProcessRegister();
        QVERIFY(!reg || !reg->hasWriteContent());
        if (reg)
            reg->storeReadContent(RegGetNacked, QByteArray(), 0, false);
    }
    QCOMPARE(started.count(), 0);
    QVERIFY(f.dev.deviceMode() != DevModeUploadStart && f.dev.deviceMode() != DevModeUploading);
}

// ---------------------------------------------------------------------------------------------
// Step sequences

void tst_KVDeviceUpload::avrUpload()
{
    Fixture f(kAvrType, 105);
    const tFirmwareData p = firmware(kAvrType, 2);
    const QStringList rec = records(p);
    QSignalSpy started(&f.dev, &KVDevice::sigDeviceUploadStarted);
    QSignalSpy progress(&f.dev, &KVDevice::sigDeviceUploadProgress);
    QVERIFY(f.dev.startUpload(p));

    // Bootloader 105, so the header on 0xFD is followed by the count on 0xFC. Status 1 asks for
    // the first record, status 3 and the busy reply r1 make the device read again, and status 2
    // asks for the next record. After the last record the reads use 5000, and status 0 ends the
    // upload.
    const QStringList requests = run(f.dev, QStringLiteral("w0 w0 r0:01 w0 r0:03 r1 r0:02 w0 r0:01 w0 r0:01 w0 "
                                                           "r1 r0:00"));
    const QStringList expected {
        write(0xFD, QByteArray::fromHex("6100"), 2000), // record header
        write(0xFC, QByteArray::fromHex("0400"), 2000), // record count
        read(2000),                                     // status 1
        rec.at(0),
        read(2000), // status 3: wait
        read(2000), // busy
        read(2000), // status 2
        rec.at(1),
        read(2000),
        rec.at(2),
        read(2000),
        rec.at(3),
        read(5000), // after the last record; busy
        read(5000), // status 0: done
        QStringLiteral("-"),
    };
    QCOMPARE(requests, expected);
    QCOMPARE(started.count(), 1);
    // One progress step per accepted record: four records give 25, 50, 75 and 100.
    QCOMPARE(progressOf(progress), (QList<int> { 25, 50, 75, 100 }));
    // The two upload modes, the end with error 0, then mode 9. deviceError is DevErrUpload
    // although the upload error is none, and the package is dropped.
    QCOMPARE(f.events, (QStringList { "mode 6", "mode 8", "ended 0", "mode 9" }));
    QCOMPARE(f.dev.deviceError(), DevErrUpload);
    QCOMPARE(f.dev.deviceUploadError(), UplErrNone);
    QCOMPARE(f.dev.getUploadDetails().moduleType, quint16(0));

    // The module is identified afresh with its new firmware.
    QCOMPARE(f.dev.getProcessRegister(), nullptr);
    QCOMPARE(f.dev.deviceMode(), DevModeAnalyzeType);
    KVRegister* reg = f.dev.getProcessRegister();
    QVERIFY(reg);
    QCOMPARE(reg, f.dev.registerGet(0x61));
    QVERIFY(reg->hasReadRequest());
}

void tst_KVDeviceUpload::avrHeaderAndCount_data()
{
    QTest::addColumn<int>("mcuType");
    QTest::addColumn<int>("bootloader");
    QTest::addColumn<int>("programType");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");

    const QString status = read(2000);
    const QString count4 = write(0xFC, QByteArray::fromHex("0400"), 2000);
    const QString count3 = write(0xFC, QByteArray::fromHex("0300"), 2000);
    // The header goes to 0xFD and the count to 0xFC, both with time-out 2000.
    const auto header = [](const char* hexBytes) { return write(0xFD, QByteArray::fromHex(hexBytes), 2000); };

    // The count appears with MCU type 2 only from bootloader 105 on, and with MCU type 3 whatever
    // the bootloader version.
    QTest::newRow("AVR, bootloader 1.04: no count")
        << 2 << 104 << 0 << 0 << QString() << QStringList { header("6100"), status };
    QTest::newRow("AVR, bootloader 1.05: count")
        << 2 << 105 << 0 << 0 << QString() << QStringList { header("6100"), count4, status };
    // Uploading a bootloader forgets the bootloader version first.
    QTest::newRow("AVR bootloader image: no count")
        << 2 << 105 << 1 << 0 << QString() << QStringList { header("6100"), status };
    QTest::newRow("no MCU type: no count")
        << 0 << 200 << 0 << 0 << QString() << QStringList { header("6100"), status };
    QTest::newRow("STM plain")
        << 3 << 0 << 1 << 0 << QStringLiteral("A1B2") << QStringList { header("610001"), count4, status };
    // Read byte by byte, the expected header is the type 61 00, the program type's low byte 02,
    // the encoding 01 02 and the key A1 B2 C3. With encoding 0 neither the encoding nor the key is
    // sent, and fromHex skips the space. The count is 3 because an encoded package gets no segment
    // record.
    QTest::newRow("STM encoded")
        << 3 << 0 << 0x102 << 0x0201 << QStringLiteral("A1b2C3")
        << QStringList { header("61000201 02A1B2C3"), count3, status };
}

void tst_KVDeviceUpload::avrHeaderAndCount()
{
    QFETCH(int, mcuType);
    QFETCH(int, bootloader);
    QFETCH(int, programType);
    QFETCH(int, encoding);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);

    Fixture f(kAvrType, quint16(bootloader));
    QVERIFY(f.dev.startUpload(firmware(kAvrType, mcuType, quint16(encoding), key, programType)));
    QStringList tokens;
    // One w0 for each expected write, then a status of 1, so the request after it is the first
    // record.
    for (int i = 1; i < expected.size(); ++i)
        tokens << QStringLiteral("w0");
    // records() needs only the encoding and the lines, so the key and program type can be left
    // out.
    expected << records(firmware(kAvrType, mcuType, quint16(encoding))).first();
    QCOMPARE(run(f.dev, tokens.join(' ') + QStringLiteral(" r0:01")), expected);
}

// The count follows the first accepted header only, and again after the bootloader restarts.
void tst_KVDeviceUpload::avrCountAfterHeaderRepeatAndRestart()
{
    Fixture f(kAvrType, 105);
    const tFirmwareData p = firmware(kAvrType, 2);
    const QStringList rec = records(p);
    QSignalSpy progress(&f.dev, &KVDevice::sigDeviceUploadProgress);
    QVERIFY(f.dev.startUpload(p));

    const QString header = write(0xFD, QByteArray::fromHex("6100"), 2000);
    const QString count = write(0xFC, QByteArray::fromHex("0400"), 2000);
    // After status 0 the header is written again without the count. Status 5 starts over, and then
    // the count follows the header once more.
    const QStringList requests = run(f.dev, QStringLiteral("w0 w0 r0:00 w0 r0:01 w0 r0:05 w0 w0 r0:01"));
    const QStringList expected { header, count, read(2000), // status 0: not in write mode yet
                                 header, read(2000),        // repeated, no count
                                 rec.at(0), read(2000),     // status 5: start over
                                 header, count, read(2000), rec.at(0) };
    QCOMPARE(requests, expected);
    // Only the first send of record 0 counts; its second send is not answered yet.
    QCOMPARE(progressOf(progress), QList<int> { 25 });
}

void tst_KVDeviceUpload::avrFailedRecordIsSentAgain()
{
    Fixture f(kAvrType);
    const tFirmwareData p = firmware(kAvrType, 2);
    const QStringList rec = records(p);
    QSignalSpy progress(&f.dev, &KVDevice::sigDeviceUploadProgress);
    QSignalSpy ended(&f.dev, &KVDevice::sigDeviceUploadEnded);
    QVERIFY(f.dev.startUpload(p));

    // Bootloader 104, so there is no count. The w4 on record 1 makes the device read the status
    // and, on status 2, send record 1 again; the failed attempt adds no progress.
    const QStringList requests = run(f.dev, QStringLiteral("w0 r0:01 w0 r0:01 w4 r0:02 w0 r0:01"));
    const QStringList expected { write(0xFD, QByteArray::fromHex("6100"), 2000), read(2000), rec.at(0), read(2000),
                                 rec.at(1), read(2000), rec.at(1), read(2000), rec.at(2) };
    QCOMPARE(requests, expected);
    QCOMPARE(progressOf(progress), (QList<int> { 25, 50 }));
    QCOMPARE(ended.count(), 0);
    QCOMPARE(f.dev.deviceMode(), DevModeUploading);
}

void tst_KVDeviceUpload::picUpload()
{
    Fixture f(kPicType);
    const tFirmwareData p = firmware(kPicType, 1);
    const QStringList rec = records(p);
    QSignalSpy started(&f.dev, &KVDevice::sigDeviceUploadStarted);
    QSignalSpy progress(&f.dev, &KVDevice::sigDeviceUploadProgress);
    QVERIFY(f.dev.startUpload(p));

    // The results of the entry word and the command are not looked at.
    const QStringList requests = run(f.dev, QStringLiteral("w4 w2 r1 r0:03 r0:01 w0 r0:01 w0 r0:02 w0 r0:01 w0 "
                                                           "r0:00"));
    // The entry word on 0x63, the command on 0x68 and the status reads while waiting for the
    // bootloader use time-out 500. Once records flow the reads use 2000, and unlike the AVR there
    // is no 5000 after the last record.
    const QStringList expected {
        write(0x63, entryWord(true), 500),
        write(0x68, QByteArray::fromHex("00BB"), 500),
        read(2000), // busy
        read(500),  // status 3: wait
        read(500),  // status 1
        rec.at(0),
        read(2000),
        rec.at(1),
        read(2000),
        rec.at(2),
        read(2000),
        rec.at(3),
        read(2000), // status 0: done
        QStringLiteral("-"),
    };
    QCOMPARE(requests, expected);
    // The word written is eight bytes long.
    QCOMPARE(entryWord(true).size(), 8);
    QCOMPARE(started.count(), 1);
    QCOMPARE(progressOf(progress), (QList<int> { 25, 50, 75, 100 }));
    QCOMPARE(f.events, (QStringList { "mode 6", "mode 8", "ended 0", "mode 9" }));

    QCOMPARE(f.dev.getProcessRegister(), nullptr);
    QCOMPARE(f.dev.deviceMode(), DevModeAnalyzeType);
    QCOMPARE(f.dev.getProcessRegister(), f.dev.registerGet(0x61));
}

// A request whose reply was never stored is sent again; no decision is taken on an older result.
void tst_KVDeviceUpload::unansweredRequestIsSentAgain()
{
    Fixture f(kAvrType);
    const tFirmwareData p = firmware(kAvrType, 2);
    const QStringList rec = records(p);
    QSignalSpy progress(&f.dev, &KVDevice::sigDeviceUploadProgress);
    QVERIFY(f.dev.startUpload(p));

    // The first x leaves record 1 unanswered, so it is sent again. The second x leaves a status
    // read unanswered, so the status is read again before record 2.
    const QStringList requests = run(f.dev, QStringLiteral("w0 r0:01 w0 r0:01 x w0 x r0:01"));
    const QStringList expected { write(0xFD, QByteArray::fromHex("6100"), 2000),
                                 read(2000),
                                 rec.at(0),
                                 read(2000),
                                 rec.at(1),
                                 rec.at(1),
                                 read(2000),
                                 read(2000),
                                 rec.at(2) };
    QCOMPARE(requests, expected);
    // Record 1 counts once, for its answered send.
    QCOMPARE(progressOf(progress), (QList<int> { 25, 50 }));
}

// ---------------------------------------------------------------------------------------------
// Failures

void tst_KVDeviceUpload::failures_data()
{
    QTest::addColumn<bool>("pic");
    QTest::addColumn<int>("mcuType");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<int>("error");

    // Tokens answer the steps in order up to the failing one; each row names the error the upload
    // must end with.
    QTest::newRow("AVR header write") << false << 2 << "w4" << int(UplErrAvrWriteMode);
    QTest::newRow("AVR count write") << false << 3 << "w0 w1" << int(UplErrAvrWriteLineCount);
    QTest::newRow("AVR status timeout") << false << 2 << "w0 r4" << int(UplErrAvrReadStatus);
    QTest::newRow("AVR status nacked") << false << 2 << "w0 r2" << int(UplErrAvrReadStatus);
    QTest::newRow("AVR status CRC") << false << 2 << "w0 r0:01 w0 r3" << int(UplErrAvrReadStatus);
    QTest::newRow("AVR status empty") << false << 2 << "w0 r0:" << int(UplErrAvrReadStatus);
    QTest::newRow("AVR status 4") << false << 2 << "w0 r0:04" << int(UplErrAvrReadStatus);
    QTest::newRow("AVR status 6") << false << 2 << "w0 r0:06" << int(UplErrAvrReadStatus);
    // Four header and status rounds with status 0 end with the write-mode error. A status 0 right
    // after a record gives the sync error.
    QTest::newRow("AVR no write mode") << false << 2 << "w0 r0:00 w0 r0:00 w0 r0:00 w0 r0:00"
                                       << int(UplErrAvrWriteMode);
    QTest::newRow("AVR sync") << false << 2 << "w0 r0:01 w0 r0:01 w0 r0:00" << int(UplErrSync);
    // PIC tokens start with w0 w0 for the entry word and the command, whose results are not looked
    // at.
    QTest::newRow("PIC status timeout") << true << 1 << "w0 w0 r4" << int(UplErrPicReadStatus);
    QTest::newRow("PIC status COM") << true << 1 << "w0 w0 r0:01 w0 r5" << int(UplErrPicReadStatus);
    QTest::newRow("PIC status empty") << true << 1 << "w0 w0 r0:" << int(UplErrPicReadStatus);
    QTest::newRow("PIC status 4") << true << 1 << "w0 w0 r0:04" << int(UplErrPicReadStatus);
    QTest::newRow("PIC status 5") << true << 1 << "w0 w0 r0:05" << int(UplErrPicReadStatus);
    // For the PIC, each of the four rounds repeats the entry word and the command before the
    // status read.
    QTest::newRow("PIC no bootloader") << true << 1 << "w0 w0 r0:00 w0 w0 r0:00 w0 w0 r0:00 w0 w0 r0:00"
                                       << int(UplErrPicWriteMode);
    QTest::newRow("PIC record write") << true << 1 << "w0 w0 r0:01 w0 r0:01 w4" << int(UplErrPicWriteData);
    QTest::newRow("PIC sync") << true << 1 << "w0 w0 r0:01 w0 r0:02 w0 r0:01 w0 r0:00" << int(UplErrSync);
}

void tst_KVDeviceUpload::failures()
{
    QFETCH(bool, pic);
    QFETCH(int, mcuType);
    QFETCH(QString, tokens);
    QFETCH(int, error);

    const quint16 type = pic ? kPicType : kAvrType;
    Fixture f(type);
    QSignalSpy ended(&f.dev, &KVDevice::sigDeviceUploadEnded);
    QVERIFY(f.dev.startUpload(firmware(type, mcuType)));

    const QStringList requests = run(f.dev, tokens);
    // No mismatch and no flagged request: every step got a fitting reply and kept the retry rule.
    QVERIFY2(!requests.join('|').contains(QLatin1String("MISMATCH")), qPrintable(requests.join('|')));
    QVERIFY2(!requests.join('|').contains(QLatin1Char('!')), qPrintable(requests.join('|')));

    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(1).value<DevUplErrorTypes>(), DevUplErrorTypes(error));
    // After the end only the power-cycling mode, mode 11, follows.
    const QStringList tail = f.events.mid(f.events.indexOf(QStringLiteral("ended %1").arg(error)));
    QCOMPARE(tail, (QStringList { QStringLiteral("ended %1").arg(error), QStringLiteral("mode 11") }));
    QCOMPARE(f.dev.deviceMode(), DevModePowerCyclingRequired);
    QCOMPARE(f.dev.deviceError(), DevErrUpload);
    QCOMPARE(f.dev.deviceUploadError(), DevUplErrorTypes(error));
    QCOMPARE(f.dev.getUploadDetails().moduleType, quint16(0));

    // A PIC module is told once to leave its bootloader; an AVR module gets nothing more.
    const QString leave = write(0x63, entryWord(false), 500);
    QCOMPARE(requests.last(), pic ? leave : QStringLiteral("-"));
    QCOMPARE(requests.count(leave), pic ? 1 : 0);

    // From now on only the upload status register is read.
    KVRegister* status = f.dev.registerGet(0xFF);
    // Three rounds: each call hands out only 0xFF with a read request, and a 0 reply starts
    // nothing new.
    for (int i = 0; i < 3; ++i) {
        KVRegister* reg = f.dev.getProcessRegister();
        QCOMPARE(reg, status);
        QVERIFY(reg->hasReadRequest());
        reg->storeReadContent(RegGetSuccessful, QByteArray(1, '\0'), 0, false);
    }
    QCOMPARE(ended.count(), 1);
}

// After a failed PIC upload a module that asks for data again is not left waiting in an upload
// mode without requests: it goes to the upload error mode, where a new upload can start.
void tst_KVDeviceUpload::picFailureReturnsToUploadError()
{
    Fixture f(kPicType);
    QSignalSpy ended(&f.dev, &KVDevice::sigDeviceUploadEnded);
    QVERIFY(f.dev.startUpload(firmware(kPicType, 1)));
    // Entry word, command, ready status, a failed record write, then an answered leave word. The
    // last request is a read of 0xFF with time-out 0.
    QStringList requests = run(f.dev, QStringLiteral("w0 w0 r0:01 w4 w0"));
    QCOMPARE(requests.mid(4), (QStringList { write(0x63, entryWord(false), 500), "R FF 0" }));

    // The bootloader still answers "ready".
    f.dev.registerGet(0xFF)->storeReadContent(RegGetSuccessful, QByteArray(1, '\x01'), 0, false);
    QCOMPARE(f.dev.deviceMode(), DevModeUploadStart);
    // With the package gone, the next call hands out nothing and moves to the upload error mode
    // with the package error; no second end is emitted.
    QCOMPARE(f.dev.getProcessRegister(), nullptr);
    QCOMPARE(f.dev.deviceMode(), DevModeUploadError);
    QCOMPARE(f.dev.deviceUploadError(), UplErrPackage);
    QCOMPARE(ended.count(), 1);

    // Recovered by a new upload on the same port.
    QVERIFY(f.dev.startUpload(firmware(kPicType, 1)));
    requests = run(f.dev, QStringLiteral("w0 w0 r0:01"));
    QCOMPARE(requests.first(), write(0x63, entryWord(true), 500));
    QCOMPARE(requests.last(), records(firmware(kPicType, 1)).first());
}

// The main program empties the package while records are still due: the next record that is
// asked for ends the upload with the package error.
void tst_KVDeviceUpload::finishUploadDuringUpload()
{
    Fixture f(kAvrType);
    QSignalSpy ended(&f.dev, &KVDevice::sigDeviceUploadEnded);
    QVERIFY(f.dev.startUpload(firmware(kAvrType, 2)));
    // Header, ready status, then record 0 sent and accepted.
    run(f.dev, QStringLiteral("w0 r0:01 w0"));
    f.dev.finishUpload();
    QCOMPARE(f.dev.getUploadDetails().moduleType, quint16(0));
    // The package is gone, but the mode stays uploading until the next record is due.
    QCOMPARE(f.dev.deviceMode(), DevModeUploading);

    const QStringList requests = run(f.dev, QStringLiteral("r0:01"));
    // The ready status asks for record 1. With no package the upload ends with the package error,
    // and nothing more is handed out.
    QCOMPARE(requests, (QStringList { read(2000), QStringLiteral("-") }));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(1).value<DevUplErrorTypes>(), UplErrPackage);
    QCOMPARE(f.dev.deviceMode(), DevModePowerCyclingRequired);
}

// ---------------------------------------------------------------------------------------------
// What empties the package

void tst_KVDeviceUpload::packageCleared_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("kept");

    QTest::newRow("finishUpload") << "finish" << false;
    QTest::newRow("other module type") << "type 0x62" << false;
    QTest::newRow("same module type again") << "type 0x61" << true;
    // One entry per mode, indexed by mode number up to DevModePowerCyclingRequired, mode 11. The
    // package stays in modes 3 to 6 and 8, which include the two upload modes seen in avrUpload.
    const bool keeps[] = { false, false, false, true, true, true, true, false, true, false, false, false };
    for (int m = DevModeDisabled; m <= DevModePowerCyclingRequired; ++m)
        QTest::addRow("mode %d", m) << QStringLiteral("mode %1").arg(m) << keeps[m];
}

void tst_KVDeviceUpload::packageCleared()
{
    QFETCH(QString, event);
    QFETCH(bool, kept);

    Fixture f(kAvrType);
    QVERIFY(f.dev.startUpload(firmware(kAvrType, 2)));
    const QStringList words = event.split(' ');
    if (words.first() == QLatin1String("finish"))
        f.dev.finishUpload();
    else if (words.first() == QLatin1String("type"))
        f.dev.setDeviceType(quint16(words.last().toUShort(nullptr, 16)), true);
    else
        f.dev.setDeviceMode(DevModes(words.last().toInt()), DevErrUpload, UplErrSync);
    QCOMPARE(f.dev.getUploadDetails().moduleType, kept ? kAvrType : quint16(0));
}

// The request survives a return to the normal mode; finishUpload drops it with the package.
void tst_KVDeviceUpload::requestStartsUploadInNormalMode()
{
    Fixture f(kAvrType);
    QSignalSpy started(&f.dev, &KVDevice::sigDeviceUploadStarted);
    QVERIFY(f.dev.startUpload(firmware(kAvrType, 2)));
    // Forcing the normal mode keeps the upload request, so the next call hands out the header
    // write and the upload starts.
    f.dev.setForcedMode(DevModeNormal);
    QCOMPARE(describe(f.dev.getProcessRegister()), write(0xFD, QByteArray::fromHex("6100"), 2000));
    QCOMPARE(started.count(), 1);

    Fixture g(kAvrType);
    QVERIFY(g.dev.startUpload(firmware(kAvrType, 2)));
    // Once finishUpload has dropped the package, the normal mode stays plain polling, with no
    // write handed out.
    g.dev.finishUpload();
    g.dev.setForcedMode(DevModeNormal);
    KVRegister* reg = g.dev.getProcessRegister();
    QVERIFY(!reg || !reg->hasWriteContent());
    QCOMPARE(g.dev.deviceMode(), DevModeNormal);
}

QTEST_GUILESS_MAIN(tst_KVDeviceUpload)
#include "tst_kvdeviceupload.moc"
