// KVDevice: standard-register decoding, identity signals, modes and the time-out hold-off,
// counters, the register set and the log state. No bus: results are stored on the registers the
// way the register service stores them, and the device reacts through its handlers. Only the
// polling of registers made in the device's thread is watched on a simulated bus.

#include "controllerfixture.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "simbus.h"
#include "simdevice.h"
#include "simframe.h"

#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// One scripted reply to a register read: the status the read ends with and the bytes it delivers.
// A default Answer is a successful, empty reply.
struct Answer {
    RegGetStatusTypes status = RegGetSuccessful;
    QByteArray data;
};
using Script = QMap<quint8, Answer>;

} // namespace

// Lets Script be a QTest data column and be read back with QFETCH. The macro has to stand at
// global scope, so it sits between the two anonymous-namespace blocks.
Q_DECLARE_METATYPE(Script)

namespace {

// ok() builds a successful reply carrying data. failed() carries only a status, so every failure
// delivers an empty byte array.
Answer ok(const QByteArray& data) { return { RegGetSuccessful, data }; }
Answer failed(RegGetStatusTypes status) { return { status, QByteArray() }; }

// A module that answers every standard register; its log registers nack.
Script plainModule(quint16 type)
{
    // Baseline that each standardRegisterDecoding row starts from. A row's own answers replace
    // entries by id, so a row only needs to script the registers it is about.
    Script s;
    QByteArray typeBytes;
    // The type register answers with the type the device was constructed with, encoded by the same
    // KVHandler::SetInt16 the device decodes with, so the baseline reports no type change.
    KVHandler::SetInt16(typeBytes, type, 0);
    s[0x61] = ok(typeBytes);
    s[0x6D] = ok("1.02");
    // Upload status 0; the "upload status 0" row shows this ends the analysis in mode 3 with no
    // errors.
    s[0xFF] = ok(QByteArray(1, '\0'));
    s[0x6B] = ok(QByteArray(1, '\x01'));
    s[0x62] = ok(QByteArray(1, '\x03'));
    s[0x66] = ok(QByteArray::fromHex("01000000"));
    s[0x67] = ok(QByteArray::fromHex("0000"));
    s[0x63] = ok(QByteArray(1, '\0'));
    // Firmware reply as two number bytes followed by text; the "firmware text" row shows it
    // decodes to 107 and "v1.07".
    s[0x64] = ok(QByteArray::fromHex("6b00") + "v1.07");
    s[0x65] = ok("MS000001");
    s[0x6E] = ok("PC000002");
    // Five bytes including a trailing zero byte, so the user area reads back as "user".
    s[0x8D] = ok(QByteArray("user", 5));
    s[0x68] = ok(QByteArray(1, '\x01'));
    // Every log register nacks, which is why a plain module reports no log at all ("logs none").
    for (quint8 id : { 0x8E, 0x84, 0x85, 0x86, 0x88, 0x89, 0x8A })
        s[id] = failed(RegGetNacked);
    return s;
}

// Answers the device's requests from the script until the analysis is over (or the device stops
// asking). Returns the ids asked for, in order.
QList<int> runAnalysis(KVDevice& dev, const Script& script, int maxCalls = 40)
{
    // Each pass hands out at most one register and answers it, so maxCalls bounds the whole
    // analysis even if the device never settles.
    QList<int> ids;
    for (int i = 0; i < maxCalls; ++i) {
        // The upload engine takes over from a device that asks for an upload.
        if (dev.deviceMode() == DevModeUploadStart)
            break;
        KVRegister* reg = dev.getProcessRegister();
        // The mode is read after getProcessRegister because that call can itself move the mode on,
        // as timeoutHoldOff shows.
        const DevModes mode = dev.deviceMode();
        if (mode == DevModeNormal || mode == DevModeDownloadingLog)
            break;
        // A null register, for instance during a time-out hold-off, still uses up a call. With a
        // clock that never moves, the loop ends with the device still in its time-out.
        if (!reg)
            continue;
        ids.append(reg->registerId());
        // Ids the script does not mention are answered as nacked.
        const Answer a = script.value(reg->registerId(), failed(RegGetNacked));
        // Stores the reply on the register the way the register service does; the device then
        // reacts through its handlers.
        reg->storeReadContent(a.status, a.data, 0, false);
    }
    return ids;
}

// Keeps the latest status each log signal reported, by log kind, so a test can compare all four
// logs in one string.
class LogStatusRecorder
{
public:
    explicit LogStatusRecorder(KVDevice* dev)
    {
        // Factory making one slot per log kind; each slot captures its own letter.
        const auto record = [this](QChar kind) {
            return [this, kind](KVDevice*, QString, quint32 head, quint32 tail, quint32 last, bool success) {
                // A later report overwrites an earlier one. A success keeps head, tail and last as
                // numbers; a failure is stored as "-".
                m_last[kind] = success ? QStringLiteral("%1,%2,%3").arg(head).arg(tail).arg(last)
                                       : QStringLiteral("-");
            };
        };
        QObject::connect(dev, &KVDevice::sigDeviceFastLogStatus, record(QLatin1Char('F')));
        QObject::connect(dev, &KVDevice::sigDeviceSlowLogStatus, record(QLatin1Char('S')));
        QObject::connect(dev, &KVDevice::sigDeviceMainLogStatus, record(QLatin1Char('M')));
        QObject::connect(dev, &KVDevice::sigDeviceTextLogStatus, record(QLatin1Char('T')));
    }
    // e.g. "F:100,40,262143 S:- M:- T:-"
    QString summary() const
    {
        QStringList parts;
        for (QChar kind : { QLatin1Char('F'), QLatin1Char('S'), QLatin1Char('M'), QLatin1Char('T') })
            parts << QStringLiteral("%1:%2").arg(kind).arg(m_last.value(kind, QStringLiteral("?")));
        return parts.join(QLatin1Char(' '));
    }

private:
    // Latest status text for each of the letters F, S, M and T.
    QMap<QChar, QString> m_last;
};

// Mode, device error and upload error as numbers joined by slashes. For example, "3/0/0" is the
// Normal mode with no errors, as modeChangeSignals shows with 3.
QString modeText(const KVDevice& dev)
{
    return QStringLiteral("%1/%2/%3").arg(dev.deviceMode()).arg(dev.deviceError()).arg(dev.deviceUploadError());
}

// Four bytes written by KVHandler::SetInt32 at offset 0, the form the log registers are scripted
// in.
QByteArray le32(quint32 v)
{
    QByteArray b;
    KVHandler::SetInt32(b, v, 0);
    return b;
}

} // namespace

class TestKVDevice : public QObject
{
    Q_OBJECT

private slots:
    // Registers the handler's types with Qt's meta-type system before any spy or queued call has
    // to carry them.
    void initTestCase() { KVHandler::registerMetaTypes(); }

    void construction();
    void standardRegisterDecoding_data();
    void standardRegisterDecoding();
    void requestedReadSignalsUnchangedValue();
    void uniqueId_data();
    void uniqueId();
    void modeChangeSignals();
    void timeoutHoldOff();
    void enableAndLive();
    void userAreaWrite();
    void counters();
    void registerSet();
    void registersHeldByOwners_data();
    void registersHeldByOwners();
    void releasedRegisterSendsItsQueuedWritesFirst();
    void ownedRegisterPollingSettledInDeviceThread_data();
    void ownedRegisterPollingSettledInDeviceThread();
    void emptyRegisterSetYieldsNothing();
    void hasLogFlags();
    void logRequestsAndFigures();
    void optimizedDownloadSwitch();
    void cloudRelays();
};

void TestKVDevice::construction()
{
    QObject owner;
    // Address 7, type 0x61, enabled, with a description and a QObject parent. A new device starts
    // out analysing its type.
    KVDevice enabled(7, 0x61, true, true, QStringLiteral("seed"), &owner);
    QCOMPARE(enabled.deviceId(), quint8(7));
    QCOMPARE(enabled.deviceType(), quint16(0x61));
    QCOMPARE(enabled.deviceDescription(), QStringLiteral("seed"));
    QCOMPARE(enabled.deviceMode(), DevModeAnalyzeType);
    QVERIFY(enabled.exists);

    // The expected ids are in ascending order, so the comparison also checks the order
    // registerGetAllIds returns.
    const QList<quint8> expectedIds { 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x6B, 0x6D,
                                      0x6E, 0x84, 0x85, 0x86, 0x88, 0x89, 0x8A, 0x8D, 0x8E, 0xFF };
    QCOMPARE(enabled.registerGetAllIds(), expectedIds);
    // Only the upload status is polled from the start.
    QCOMPARE(enabled.registerGetAllIds(PriorityHigh), QList<quint8> { 0xFF });
    QCOMPARE(enabled.registerGetAllIds(PriorityLow), QList<quint8> {});
    QCOMPARE(enabled.registerGet(0x66)->priorityLevel(), PriorityHigh);
    QCOMPARE(enabled.registerGet(0x65)->registerDataType(), RegDataText);
    QCOMPARE(enabled.registerGet(0x65)->deviceId(), quint8(7));

    // Constructor without a description. A disabled device starts in DevModeDisabled, and its
    // description is a null QString.
    KVDevice disabled(8, 0x61, true, false, &owner);
    QCOMPARE(disabled.deviceMode(), DevModeDisabled);
    QCOMPARE(disabled.deviceDescription(), QString());
}

// Each row: a module (type at construction, address), what its registers answer on top of a
// plain module, and one observation after the device has analysed itself.
void TestKVDevice::standardRegisterDecoding_data()
{
    QTest::addColumn<quint16>("type");
    QTest::addColumn<quint8>("address");
    QTest::addColumn<Script>("answers");
    QTest::addColumn<bool>("relaxed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // One test row. relaxed defaults to false, so only the user-area rows switch on the relaxed
    // analysis.
    const auto row = [](const char* name, quint16 type, quint8 address, const Script& answers, const char* field,
                        const QVariant& expected, bool relaxed = false) {
        QTest::newRow(name) << type << address << answers << relaxed << QString::fromLatin1(field) << expected;
    };

    // Module type.
    row("type PIC byte with own address", 0, 3, { { 0x61, ok(QByteArray::fromHex("2503")) } }, "type", 0x0025);
    row("type PIC byte, other address", 0, 4, { { 0x61, ok(QByteArray::fromHex("2503")) } }, "type", 0x0325);
    row("type 16 bit", 0, 3, { { 0x61, ok(QByteArray::fromHex("6103")) } }, "type", 0x0361);
    // A third byte is ignored: 25 03 00 still gives 0x0325. A single byte gives just that byte.
    row("type three bytes", 0, 3, { { 0x61, ok(QByteArray::fromHex("250300")) } }, "type", 0x0325);
    row("type one byte", 0, 3, { { 0x61, ok(QByteArray::fromHex("61")) } }, "type", 0x0061);
    // When a module that is not of the PIC type 0x25 times out on its type read, the device goes
    // to mode 5 with error 2. timeoutHoldOff shows mode 5 is DevModeTimeout.
    row("type timeout, other module", 0x61, 3, { { 0x61, failed(RegGetTimeout) } }, "mode", "5/2/0");
    row("type busy, other module", 0x61, 3, { { 0x61, failed(RegGetBusy) } }, "mode", "5/2/0");
    // An empty successful reply is handled like a time-out.
    row("type empty reply", 0x61, 3, { { 0x61, ok(QByteArray()) } }, "mode", "5/2/0");
    // A module constructed as type 0x25 goes on to mode 3 despite the time-out.
    row("type timeout, PIC module goes on", 0x25, 3, { { 0x61, failed(RegGetTimeout) } }, "mode", "3/0/0");

    // System type.
    row("sys type", 0, 3, { { 0x6B, ok(QByteArray::fromHex("07")) } }, "sysType", 7);
    // The 0x25 and 0x6A module types report system type 0, whatever 0x6B answers.
    row("sys type of PIC is 0", 0x25, 3,
        { { 0x61, ok(QByteArray::fromHex("25")) }, { 0x6B, ok(QByteArray::fromHex("07")) } }, "sysType", 0);
    row("sys type of 0x6A is 0", 0x6A, 3,
        { { 0x61, ok(QByteArray::fromHex("6a00")) }, { 0x6B, ok(QByteArray::fromHex("07")) } }, "sysType", 0);
    // A nacked register stops being polled: the "live:" fields read isLive() on the register.
    row("sys type nack stops polling", 0x61, 3, { { 0x6B, failed(RegGetNacked) } }, "live:6B", false);
    // On the 0x25 type a time-out only stops polling 0x6B; on other types it leads to the time-out
    // mode.
    row("sys type timeout on PIC", 0x25, 3,
        { { 0x61, ok(QByteArray::fromHex("25")) }, { 0x6B, failed(RegGetTimeout) } }, "live:6B", false);
    row("sys type timeout elsewhere", 0x61, 3, { { 0x6B, failed(RegGetTimeout) } }, "mode", "5/2/0");

    // Plain numbers.
    row("pcb version", 0x61, 3, { { 0x62, ok(QByteArray::fromHex("0509")) } }, "pcb", 5);
    // The bytes 78 56 34 12 decode to 0x12345678, lowest byte first. A one-byte reply of 01 still
    // gives 1.
    row("status bits", 0x61, 3, { { 0x66, ok(QByteArray::fromHex("78563412")) } }, "statusBits", 0x12345678u);
    row("status bits short", 0x61, 3, { { 0x66, ok(QByteArray::fromHex("01")) } }, "statusBits", 1u);
    row("error code", 0x61, 3, { { 0x67, ok(QByteArray::fromHex("3412")) } }, "errorCode", 0x1234);
    row("access code", 0x61, 3, { { 0x63, ok(QByteArray::fromHex("a5")) } }, "accessCode", 0xA5);
    row("speed cap", 0x61, 3, { { 0x68, ok(QByteArray::fromHex("02")) } }, "speedCap", 2);
    // The speed cap is signed, so 0xFF reads as -1. On the 0x25 type it reads as 0, whatever was
    // answered.
    row("speed cap signed", 0x61, 3, { { 0x68, ok(QByteArray::fromHex("ff")) } }, "speedCap", -1);
    row("speed cap of PIC is 0", 0x25, 3,
        { { 0x61, ok(QByteArray::fromHex("25")) }, { 0x68, ok(QByteArray::fromHex("02")) } }, "speedCap", 0);
    row("nack stops polling", 0x61, 3, { { 0x62, failed(RegGetNacked) } }, "live:62", false);
    // With no override the plain module's reply stands, and an answered register stays polled.
    row("answered register stays polled", 0x61, 3, {}, "live:62", true);

    // Bootloader version.
    const Script pic { { 0x61, ok(QByteArray::fromHex("25")) } };
    auto with = [](Script s, quint8 id, const Answer& a) {
        s[id] = a;
        return s;
    };
    // On the 0x25 type the two bytes 05 01 read as version 1.05, stored as 1*100+5 = 105. One byte
    // 07 gives 0.07, that is 7.
    row("bootloader PIC", 0x25, 3, with(pic, 0x6D, ok(QByteArray::fromHex("0501"))), "bl", "105|1.05");
    row("bootloader PIC one byte", 0x25, 3, with(pic, 0x6D, ok(QByteArray::fromHex("07"))), "bl", "7|0.07");
    // As text, the digits are joined until the first character that is neither a digit nor a dot:
    // "2.1b7" gives 21. "V1.2" starts with a letter and gives 0.
    row("bootloader text", 0x61, 3, { { 0x6D, ok("1.05") } }, "bl", "105|1.05");
    row("bootloader digits stop", 0x61, 3, { { 0x6D, ok("2.1b7") } }, "bl", "21|2.1b7");
    row("bootloader no digits", 0x61, 3, { { 0x6D, ok("V1.2") } }, "bl", "0|V1.2");
    // The joined number is cut to 16 bits: 99999 - 65536 = 34463. The text is kept in full.
    row("bootloader kept to 16 bits", 0x61, 3, { { 0x6D, ok("99999") } }, "bl", "34463|99999");
    // Unlike the serial numbers, the bootloader text keeps a trailing zero byte as a character.
    row("bootloader text keeps zero bytes", 0x61, 3, { { 0x6D, ok(QByteArray("1.1\0", 4)) } }, "bl",
        QString::fromLatin1("11|1.1") + QChar(0));

    // Firmware version.
    row("firmware PIC", 0x25, 3, with(pic, 0x64, ok(QByteArray::fromHex("0a01"))), "fw", "110|1.0A / (1.10)");
    row("firmware PIC one byte", 0x25, 3, with(pic, 0x64, ok(QByteArray::fromHex("1f"))), "fw",
        "31|0.1F / (0.31)");
    row("firmware text", 0x61, 3, { { 0x64, ok(QByteArray::fromHex("6b00") + "v1.07") } }, "fw", "107|v1.07");
    // The number comes from the first two bytes (6B 00 gives 107); any bytes after them are the
    // text, which is empty here.
    row("firmware number only", 0x61, 3, { { 0x64, ok(QByteArray::fromHex("6b00")) } }, "fw", "107|");

    // Serial numbers and user area.
    row("serial cut to 8", 0x61, 3, { { 0x65, ok("ABCDEFGHIJ") } }, "moduleSerial", "ABCDEFGH");
    row("serial ends at zero", 0x61, 3, { { 0x65, ok(QByteArray("AB\0CD", 5)) } }, "moduleSerial", "AB");
    row("serial latin-1", 0x61, 3, { { 0x65, ok("\xC4x") } }, "moduleSerial", QString(QChar(0xC4)) + 'x');
    row("pcb serial cut to 8", 0x61, 3, { { 0x6E, ok("0123456789") } }, "pcbSerial", "01234567");
    // The user area ends at the first zero byte, so "junk" is dropped.
    row("user area", 0x61, 3, { { 0x8D, ok(QByteArray("hello\0junk", 10)) } }, "userArea", "hello");
    // In the strict mode a user-area time-out leads to the time-out mode. In relaxed mode the
    // device stops polling 0x8D and reaches mode 3, as the 0x25 type does.
    row("user area timeout", 0x61, 3, { { 0x8D, failed(RegGetTimeout) } }, "mode", "5/2/0");
    row("user area timeout relaxed", 0x61, 3, { { 0x8D, failed(RegGetTimeout) } }, "live:8D", false, true);
    row("user area timeout relaxed mode", 0x61, 3, { { 0x8D, failed(RegGetTimeout) } }, "mode", "3/0/0", true);
    row("user area timeout PIC", 0x25, 3, with(pic, 0x8D, failed(RegGetTimeout)), "mode", "3/0/0");

    // Upload status.
    row("upload status 0", 0x61, 3, { { 0xFF, ok(QByteArray::fromHex("00")) } }, "mode", "3/0/0");
    row("upload status 1", 0x61, 3, { { 0xFF, ok(QByteArray::fromHex("01")) } }, "mode", "6/0/0");
    row("upload status 2", 0x61, 3, { { 0xFF, ok(QByteArray::fromHex("02")) } }, "mode", "11/9/11");
    row("upload status 4", 0x61, 3, { { 0xFF, ok(QByteArray::fromHex("04")) } }, "mode", "11/9/11");
    row("upload status 5", 0x61, 3, { { 0xFF, ok(QByteArray::fromHex("05")) } }, "mode", "10/0/0");
    row("upload status 6", 0x61, 3, { { 0xFF, ok(QByteArray::fromHex("06")) } }, "mode", "5/3/0");
    // On the 0x25 type an upload-status time-out leads to the time-out mode; a nack only stops
    // polling 0xFF.
    row("upload status timeout on PIC", 0x25, 3, with(pic, 0xFF, failed(RegGetTimeout)), "mode", "5/2/0");
    row("upload status nack", 0x61, 3, { { 0xFF, failed(RegGetNacked) } }, "live:FF", false);

    // Log registers: sizes decide which logs the module keeps.
    const Script fastAndSlow { { 0x84, ok(le32(100)) }, { 0x85, ok(le32(40)) }, { 0x86, ok(QByteArray(2, '\0')) },
                               { 0x88, ok(le32(7)) },   { 0x89, ok(le32(3)) },  { 0x8A, ok(QByteArray(2, '\0')) } };
    row("logs none", 0x61, 3, {}, "logs", "F:- S:- M:- T:-");
    // When 0x8E is not answered, the third figure defaults to 262143.
    row("logs fast and slow", 0x61, 3, fastAndSlow, "logs", "F:100,40,262143 S:7,3,262143 M:- T:-");
    // 0x8E's two values, minus one, become the third figures: 1000 and 500 give 999 and 499. A
    // zero value, or a reply shorter than eight bytes, keeps both at the default.
    row("logs parameters", 0x61, 3, with(fastAndSlow, 0x8E, ok(le32(1000) + le32(500))), "logs",
        "F:100,40,999 S:7,3,499 M:- T:-");
    row("logs parameter zero", 0x61, 3, with(fastAndSlow, 0x8E, ok(le32(1000) + le32(0))), "logs",
        "F:100,40,262143 S:7,3,262143 M:- T:-");
    row("logs parameters short", 0x61, 3, with(fastAndSlow, 0x8E, ok(le32(1000) + le32(500).left(3))), "logs",
        "F:100,40,262143 S:7,3,262143 M:- T:-");
    // A 2-byte head or a 4-byte interval register removes both logs.
    row("logs head of 2 bytes", 0x61, 3, with(fastAndSlow, 0x84, ok(QByteArray(2, '\x05'))), "logs",
        "F:- S:- M:- T:-");
    row("logs interval of 4 bytes", 0x61, 3, with(fastAndSlow, 0x86, ok(le32(1))), "logs", "F:- S:- M:- T:-");
    // Without 0x85 the fast/slow pair is not recognised. The 0x84 figure then belongs to the main
    // log, with 0 as its second figure.
    row("logs slow needs fast", 0x61, 3, with(fastAndSlow, 0x85, failed(RegGetNacked)), "logs",
        "F:- S:- M:100,0,262143 T:-");
    // Main and text logs: head and interval answered, 0x85 and 0x89 not. The text log's head comes
    // from 0x88.
    const Script mainAndText { { 0x84, ok(le32(60)) }, { 0x86, ok(QByteArray(2, '\0')) }, { 0x88, ok(le32(9)) } };
    row("logs main and text", 0x61, 3, mainAndText, "logs", "F:- S:- M:60,0,262143 T:9,0,262143");
    // The text log disappears once 0x8A answers.
    row("logs text needs unanswered interval", 0x61, 3, with(mainAndText, 0x8A, ok(QByteArray(2, '\0'))), "logs",
        "F:- S:- M:60,0,262143 T:-");
    // Type 0x83 reports main and text logs even when every log register nacks. With fastAndSlow
    // answered it reports those figures as main and text rather than fast and slow.
    row("logs type 0x83 always main and text", 0x83, 3, { { 0x61, ok(QByteArray::fromHex("8300")) } }, "logs",
        "F:- S:- M:0,0,262143 T:0,0,262143");
    row("logs type 0x83 never fast", 0x83, 3, with(fastAndSlow, 0x61, ok(QByteArray::fromHex("8300"))), "logs",
        "F:- S:- M:100,40,262143 T:7,3,262143");
}

void TestKVDevice::standardRegisterDecoding()
{
    QFETCH(quint16, type);
    QFETCH(quint8, address);
    QFETCH(Script, answers);
    QFETCH(bool, relaxed);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    QObject owner;
    // Constructor without a description: address, type, then the two flags.
    KVDevice dev(address, type, true, true, &owner);
    // The clock never advances, so a device that enters the time-out mode stays there while
    // runAnalysis spends its remaining calls.
    qint64 clock = 1000;
    dev.setTimeSource([&clock] { return clock; });
    dev.setRelaxedAnalyzeMode(relaxed);
    // Connected before the analysis so the log signals emitted during it are captured.
    LogStatusRecorder logs(&dev);

    // The row's answers replace the plain module's entries with the same id.
    Script script = plainModule(type);
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        script[it.key()] = it.value();
    runAnalysis(dev, script);

    QVariant actual;
    if (field == QLatin1String("type"))
        actual = int(dev.deviceType());
    else if (field == QLatin1String("mode"))
        actual = modeText(dev);
    else if (field == QLatin1String("sysType"))
        actual = int(dev.deviceSysType());
    else if (field == QLatin1String("pcb"))
        actual = int(dev.devicePCBVersion());
    else if (field == QLatin1String("statusBits"))
        actual = uint(dev.deviceStatusBits());
    else if (field == QLatin1String("errorCode"))
        actual = int(dev.deviceErrorCode());
    else if (field == QLatin1String("accessCode"))
        actual = int(dev.deviceAccessCode());
    else if (field == QLatin1String("speedCap"))
        actual = int(dev.deviceModuleSpeedCap());
    else if (field == QLatin1String("bl"))
        actual = QStringLiteral("%1|%2").arg(dev.deviceBootloaderVersion()).arg(dev.deviceBootloaderVersionStr());
    else if (field == QLatin1String("fw"))
        actual = QStringLiteral("%1|%2").arg(dev.deviceFirmwareVersion()).arg(dev.deviceFirmwareVersionStr());
    else if (field == QLatin1String("moduleSerial"))
        actual = dev.deviceModuleSerialNumber();
    else if (field == QLatin1String("pcbSerial"))
        actual = dev.devicePCBSerialNumber();
    else if (field == QLatin1String("userArea"))
        actual = dev.deviceUserArea();
    else if (field == QLatin1String("logs"))
        actual = logs.summary();
    else if (field.startsWith(QLatin1String("live:")))
        actual = dev.registerGet(quint8(field.mid(5).toUInt(nullptr, 16)))->isLive();
    else
        QFAIL("unknown field");

    if (expected.type() == QVariant::String)
        QCOMPARE(actual.toString(), expected.toString());
    else
        QCOMPARE(actual, expected);
}

void TestKVDevice::requestedReadSignalsUnchangedValue()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    KVRegister* status = dev.registerGet(0x66);
    QSignalSpy spy(&dev, &KVDevice::sigDeviceStatusBitsChanged);

    // The first store of 5 signals once; argument 1 of the signal carries the decoded value.
    status->storeReadContent(RegGetSuccessful, QByteArray::fromHex("05000000"), 0, false);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(1).value<quint32>(), 5u);

    // Same value polled again: nothing. Requested: signalled although unchanged.
    status->storeReadContent(RegGetSuccessful, QByteArray::fromHex("05000000"), 0, false);
    QCOMPARE(spy.count(), 1);
    // A read request makes the next store signal even though the value did not change.
    status->setReadRequest();
    status->storeReadContent(RegGetSuccessful, QByteArray::fromHex("05000000"), 0, false);
    QCOMPARE(spy.count(), 2);

    // A polled change that decodes to the stored value (extra byte) signals nothing either.
    status->storeReadContent(RegGetSuccessful, QByteArray::fromHex("0500000000"), 0, false);
    QCOMPARE(spy.count(), 2);
}

void TestKVDevice::uniqueId_data()
{
    QTest::addColumn<quint16>("type");
    QTest::addColumn<QString>("moduleSerial");
    QTest::addColumn<QString>("pcbSerial");
    QTest::addColumn<QString>("expected");

    // The id is "T", the type as four upper-case hex digits, "M", the module serial, "P", the PCB
    // serial, then "C00000000". Each serial is padded with '0' to 8 characters, so "AB12" becomes
    // "AB120000" and "" becomes "00000000".
    QTest::newRow("short serial") << quint16(0x61) << "AB12" << "" << "T0061MAB120000P00000000C00000000";
    QTest::newRow("long serials") << quint16(0x1A3) << "ABCDEFGHIJ" << "0123456789"
                                  << "T01A3MABCDEFGHP01234567C00000000";
    QTest::newRow("upper-case hex") << quint16(0xBEEF) << "x" << "y" << "TBEEFMx0000000Py0000000C00000000";
}

void TestKVDevice::uniqueId()
{
    QFETCH(quint16, type);
    QFETCH(QString, moduleSerial);
    QFETCH(QString, pcbSerial);
    QFETCH(QString, expected);

    QObject owner;
    KVDevice dev(1, type, true, true, &owner);
    dev.setDeviceModuleSerial(moduleSerial, false);
    dev.setDevicePCBSerial(pcbSerial, false);
    QCOMPARE(dev.uniqueId(), expected);
    QCOMPARE(dev.uniqueId().size(), 32);
}

void TestKVDevice::modeChangeSignals()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    // Arguments 1 and 2 of the mode signal are the old and the new mode; argument 3 is the error.
    QSignalSpy changed(&dev, &KVDevice::sigDeviceModeChanged);
    QSignalSpy ready(&dev, &KVDevice::sigDeviceReady);

    dev.setDeviceMode(DevModeNormal, DevErrNone, UplErrNone);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(1).value<DevModes>(), DevModeAnalyzeType);
    QCOMPARE(changed.last().at(2).value<DevModes>(), DevModeNormal);
    QCOMPARE(ready.count(), 1);

    // Same mode, other error: stored, no mode signal, but entering Normal again announces ready.
    dev.setDeviceMode(DevModeNormal, DevErrReadCRC, UplErrNone);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ready.count(), 2);
    QCOMPARE(dev.deviceError(), DevErrReadCRC);

    // Everything equal: nothing at all.
    dev.setDeviceMode(DevModeNormal, DevErrReadCRC, UplErrNone);
    QCOMPARE(ready.count(), 2);

    // The two-argument form and the forced mode keep the stored upload error.
    dev.setDeviceMode(DevModePowerCyclingRequired, DevErrUpload, UplErrModule);
    // 2-argument call: the mode and error change, but UplErrModule from the call before stays.
    dev.setDeviceMode(DevModeAnalyze, DevErrNone);
    QCOMPARE(dev.deviceUploadError(), UplErrModule);
    dev.setForcedMode(DevModeNormal);
    // 11 is the stored UplErrModule. The four mode signals come from Normal, PowerCyclingRequired,
    // Analyze and the forced Normal.
    QCOMPARE(modeText(dev), QStringLiteral("3/0/11"));
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.last().at(3).value<DevErrors>(), DevErrNone);
}

void TestKVDevice::timeoutHoldOff()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    qint64 clock = 50000;
    dev.setTimeSource([&clock] { return clock; });

    // A new device first hands out the type register 0x61, with a read already requested.
    KVRegister* type = dev.getProcessRegister();
    QVERIFY(type);
    QCOMPARE(type->registerId(), quint8(0x61));
    QVERIFY(type->hasReadRequest());
    type->storeReadContent(RegGetTimeout, QByteArray(), 0, false);
    QCOMPARE(modeText(dev), QStringLiteral("5/2/0"));

    // The hold-off lasts 3000 ms: at 52999, 2999 ms after the time-out at 50000, nothing is handed
    // out yet.
    QVERIFY(!dev.getProcessRegister());
    clock += 2999;
    QVERIFY(!dev.getProcessRegister());
    QCOMPARE(dev.deviceMode(), DevModeTimeout);

    // Entering the time-out again with another error restarts the hold-off; the same error does not.
    dev.setDeviceMode(DevModeTimeout, DevErrReadTimeout, UplErrNone);
    clock += 1;
    dev.setDeviceMode(DevModeTimeout, DevErrReadCom, UplErrNone);
    clock += 2999;
    QVERIFY(!dev.getProcessRegister());
    QCOMPARE(dev.deviceMode(), DevModeTimeout);
    clock += 1;

    // After the hold-off one call only changes the mode, the next reads the module type again.
    QSignalSpy changed(&dev, &KVDevice::sigDeviceModeChanged);
    // The first call after the hold-off returns nothing and only moves the mode to
    // DevModeAnalyzeType. The second call hands out 0x61 again.
    QVERIFY(!dev.getProcessRegister());
    QCOMPARE(dev.deviceMode(), DevModeAnalyzeType);
    QCOMPARE(changed.count(), 1);
    KVRegister* again = dev.getProcessRegister();
    QVERIFY(again);
    QCOMPARE(again->registerId(), quint8(0x61));

    // A module exchanged on the address shows up as a type change.
    QSignalSpy typeChanged(&dev, &KVDevice::sigDeviceTypeChanged);
    // 71 00 reads as 0x71, which differs from the stored 0x61, so the type-change signal carries
    // old and new type, and the mode moves to DevModeAnalyze.
    again->storeReadContent(RegGetSuccessful, QByteArray::fromHex("7100"), 0, false);
    QCOMPARE(typeChanged.count(), 1);
    QCOMPARE(typeChanged.last().at(1).value<quint16>(), quint16(0x61));
    QCOMPARE(typeChanged.last().at(2).value<quint16>(), quint16(0x71));
    QCOMPARE(dev.deviceMode(), DevModeAnalyze);
}

void TestKVDevice::enableAndLive()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    // Forced into Normal so enabling and disabling start from a settled mode.
    dev.setForcedMode(DevModeNormal);
    QList<QString> order;
    connect(&dev, &KVDevice::sigDeviceModeChanged, this,
            [&order](KVDevice*, DevModes, DevModes mode, DevErrors) { order << QStringLiteral("mode%1").arg(mode); });
    connect(&dev, &KVDevice::sigDeviceEnableChanged, this,
            [&order](KVDevice*, bool on) { order << QStringLiteral("enabled%1").arg(on); });

    dev.deviceSetEnabled(true); // unchanged: nothing
    dev.deviceSetEnabled(false);
    dev.deviceSetEnabled(true);
    // Disabling sends the mode change before the enable signal; so does enabling. Setting the
    // current value sends neither.
    QCOMPARE(order, (QList<QString> { "mode0", "enabled0", "mode1", "enabled1" }));

    QSignalSpy live(&dev, &KVDevice::sigDeviceLiveChanged);
    // The live, description and id setters signal only on a real change; the id signal carries old
    // and new id.
    dev.deviceSetLive(true);
    dev.deviceSetLive(false);
    dev.deviceSetLive(false);
    QCOMPARE(live.count(), 1);
    QVERIFY(!dev.deviceLive());

    QSignalSpy desc(&dev, &KVDevice::sigDeviceDescChanged);
    dev.deviceSetDescription(QStringLiteral("amp"));
    dev.deviceSetDescription(QStringLiteral("amp"));
    QCOMPARE(desc.count(), 1);

    QSignalSpy id(&dev, &KVDevice::sigDeviceIdChanged);
    dev.setDeviceId(3);
    dev.setDeviceId(9);
    QCOMPARE(id.count(), 1);
    QCOMPARE(id.last().at(1).value<quint8>(), quint8(3));
    QCOMPARE(id.last().at(2).value<quint8>(), quint8(9));
}

void TestKVDevice::userAreaWrite()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    QSignalSpy spy(&dev, &KVDevice::sigDeviceUserAreaChanged);
    KVRegister* user = dev.registerGet(0x8D);

    // The text differs from the stored one, so it is stored and signalled, but no write is queued
    // without the force flag.
    dev.deviceSetUserArea(QStringLiteral("lab 2"), false);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!user->hasWriteContent());

    // Forced: signals although unchanged, and queues a write.
    dev.deviceSetUserArea(QStringLiteral("lab 2"), true); // forced: signals again
    QCOMPARE(spy.count(), 2);
    QVERIFY(user->hasWriteContent());
    const tWriteQueueEntry entry = user->getFromWriteQueue();
    // The queued content is the text plus a terminating zero byte: 6 bytes for "lab 2".
    QCOMPARE(entry.content, QByteArray("lab 2", 6));
    QCOMPARE(entry.messageType, quint8(5));
    QCOMPARE(dev.deviceUserArea(), QStringLiteral("lab 2"));
}

void TestKVDevice::counters()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    QSignalSpy busy(&dev, &KVDevice::sigDeviceBusyCountChanged);
    QSignalSpy nack(&dev, &KVDevice::sigDeviceNackCountChanged);

    // Each increment signals with the new count (argument 1) and the message (argument 2). The
    // busy message keeps only the latest text.
    dev.incBusyCount(QStringLiteral("Register 0x66 read"));
    dev.incBusyCount(QStringLiteral("Register 0x67 read"));
    dev.incNackCount(QStringLiteral("Register 0x30 write"));
    dev.incTimeoutCount(QStringLiteral("t"));
    dev.incCRCCount(QStringLiteral("c"));
    dev.incComCount(QStringLiteral("m"));
    QCOMPARE(busy.count(), 2);
    QCOMPARE(busy.last().at(1).value<quint64>(), quint64(2));
    QCOMPARE(busy.last().at(2).toString(), QStringLiteral("Register 0x67 read"));
    QCOMPARE(nack.last().at(1).value<quint64>(), quint64(1));
    QCOMPARE(dev.busyMessage(), QStringLiteral("Register 0x67 read"));
    QCOMPARE(dev.timeoutCount() + dev.crcCount() + dev.comCount(), quint64(3));

    // Clearing resets every count and message without signalling: the busy spy stays at 2.
    dev.clrErrorCounters();
    QCOMPARE(dev.busyCount() + dev.nackCount() + dev.timeoutCount() + dev.crcCount() + dev.comCount(), quint64(0));
    QVERIFY(dev.busyMessage().isEmpty() && dev.comMessage().isEmpty());
    QCOMPARE(busy.count(), 2);
}

void TestKVDevice::registerSet()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);

    // A new register gets the device as QObject parent, takes the device's id and is polled by
    // default.
    KVRegister* a = dev.registerCreate(0x10, PriorityHigh, RegDataRaw);
    QVERIFY(a);
    QCOMPARE(a->parent(), &dev);
    QCOMPARE(a->deviceId(), quint8(3));
    QVERIFY(a->isLive());
    KVRegister* quiet = dev.registerCreate(0x11, PriorityHigh, RegDataRaw, false);
    QVERIFY(!quiet->isLive());

    // An existing register keeps its higher priority and its live flag, but takes the data type.
    a->setIsLive(false);
    QCOMPARE(dev.registerCreate(0x10, PriorityLow, RegDataText, true), a);
    QCOMPARE(a->priorityLevel(), PriorityHigh);
    QCOMPARE(a->registerDataType(), RegDataText);
    QVERIFY(!a->isLive());
    KVRegister* b = dev.registerCreate(0x12, PriorityLow, RegDataRaw);
    QCOMPARE(dev.registerCreate(0x12, PriorityHigh, RegDataRaw), b);
    QCOMPARE(b->priorityLevel(), PriorityHigh);

    a->setIsLive(true);
    // 0x11 is absent because it is not live, while 0x12 is listed after its priority was raised.
    QCOMPARE(dev.registerGetAllIds(PriorityHigh), (QList<quint8> { 0x10, 0x12, 0xFF }));

    // Removal keeps the object but hides it; a new creation makes a new object.
    QPointer<KVRegister> removed = a;
    dev.registerRemove(0x10);
    QVERIFY(!dev.registerExists(0x10));
    QVERIFY(!dev.registerGet(0x10));
    QVERIFY(!dev.registerGetAllIds().contains(0x10));
    QVERIFY(!dev.registerGetAll().contains(removed.data()));
    QVERIFY(!dev.registerGetAllIds(PriorityHigh).contains(0x10));
    QVERIFY(removed);
    // Creating the removed id again makes a fresh object, and the old one still lives.
    KVRegister* renewed = dev.registerCreate(0x10, PriorityLow, RegDataRaw);
    QVERIFY(renewed != removed.data());
    QVERIFY(dev.registerExists(0x10));
    QVERIFY(removed);

    // registerRemoveAll also drops the device's standard registers, such as 0x61.
    dev.registerRemoveAll();
    QVERIFY(dev.registerGetAllIds().isEmpty());
    QVERIFY(dev.registerGetAll().isEmpty());
    QVERIFY(!dev.registerExists(0x61));
}

void TestKVDevice::registersHeldByOwners_data()
{
    // holders: one letter per owner (a dash for a caller without an owner) and the priority it
    // asked for; gone: the owners destroyed.
    QTest::addColumn<QString>("holders");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("priority");
    QTest::newRow("its only owner gone") << "A1" << "A" << false << 0;
    QTest::newRow("every owner gone") << "A1 B0" << "AB" << false << 0;
    // Once A is gone, B's PriorityLow remains, so the priority drops back to what the remaining
    // holders asked for.
    QTest::newRow("another owner keeps it at its priority") << "A1 B0" << "A" << true << int(PriorityLow);
    QTest::newRow("the remaining owner asked for more") << "A0 B1" << "A" << true << int(PriorityHigh);
    // A holder without an owner can never go away, so the register stays.
    QTest::newRow("a caller without owner keeps it") << "A1 -0" << "A" << true << int(PriorityLow);
    QTest::newRow("no owner gone") << "A0 B1" << "" << true << int(PriorityHigh);
}

void TestKVDevice::registersHeldByOwners()
{
    QFETCH(QString, holders);
    QFETCH(QString, gone);
    QFETCH(bool, kept);
    QFETCH(int, priority);

    QObject parent;
    KVDevice dev(3, 0x61, true, true, &parent);
    std::map<QChar, std::unique_ptr<QObject>> owners;
    KVRegister* reg = nullptr;
    for (const QString& holder : holders.split(QLatin1Char(' '))) {
        // The digit after the letter is cast straight to PriorityTypes.
        const PriorityTypes asked = PriorityTypes(holder.at(1).digitValue());
        if (holder.at(0) == QLatin1Char('-')) {
            reg = dev.registerCreate(0x40, asked, RegDataRaw);
            continue;
        }
        // One QObject per letter, made on first use, so a letter seen twice holds through the same
        // owner.
        std::unique_ptr<QObject>& owner = owners[holder.at(0)];
        if (!owner)
            owner = std::make_unique<QObject>();
        KVRegister* made = dev.registerCreateOwned(0x40, asked, RegDataRaw, owner.get());
        // All owners share the one register for the id.
        QVERIFY(!reg || made == reg); // one register, whoever asks
        reg = made;
    }
    // An owner's other register goes with it and does not disturb the shared one.
    dev.registerCreateOwned(0x41, PriorityLow, RegDataRaw, owners.at(QLatin1Char('A')).get());
    // Erasing destroys the owner QObject.
    for (const QChar name : gone)
        owners.erase(name);
    // Lets queued work run, so removals triggered by the destroyed owners are done before the
    // checks.
    QCoreApplication::processEvents();

    QCOMPARE(dev.registerExists(0x40), kept);
    QCOMPARE(dev.registerExists(0x41), !gone.contains(QLatin1Char('A')));
    if (kept)
        QCOMPARE(int(reg->priorityLevel()), priority);
    QVERIFY(dev.registerExists(0x61)); // the device's own registers stay
    // A register asked for again after its removal is a new one, held by its new owner.
    QObject next;
    KVRegister* again = dev.registerCreateOwned(0x40, PriorityLow, RegDataRaw, &next);
    // A register that was kept comes back as the same object; one that was removed comes back as a
    // new object.
    QCOMPARE(again == reg, kept);
}

void TestKVDevice::releasedRegisterSendsItsQueuedWritesFirst()
{
    QObject parent;
    KVDevice dev(3, 0x61, true, true, &parent);
    auto owner = std::make_unique<QObject>();
    KVRegister* reg = dev.registerCreateOwned(0x40, PriorityHigh, RegDataRaw, owner.get());
    // Queues a write before the owner goes.
    reg->setWriteContent(QByteArray("\x01", 1), RegWritePlain, 0);
    owner.reset();
    // 300 ms after its owner is destroyed the register still exists, because a write is still
    // queued.
    QTest::qWait(300);
    QVERIFY(dev.registerExists(0x40));
    // With its queue emptied, the register is removed within 1000 ms.
    reg->clearWriteQueue();
    QTRY_VERIFY_WITH_TIMEOUT(!dev.registerExists(0x40), 1000);
}

void TestKVDevice::ownedRegisterPollingSettledInDeviceThread_data()
{
    // before: the register of the id made earlier in the same call (-1: none, else its live
    // flag); live: as asked of registerCreateOwned; polled: the register's flag when the call
    // returns, and whether the port reads it from then on.
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("polled");
    QTest::newRow("made on demand") << -1 << false << false;
    QTest::newRow("made polled") << -1 << true << true;
    QTest::newRow("polled one asked on demand") << 1 << false << false;
    QTest::newRow("polled one asked polled") << 1 << true << true;
    QTest::newRow("one on demand asked polled keeps its flag") << 0 << true << false;
}

void TestKVDevice::ownedRegisterPollingSettledInDeviceThread()
{
    QFETCH(int, before);
    QFETCH(bool, live);
    QFETCH(bool, polled);
    // Simulated module at address 1 with type 0x0062, carrying the standard registers plus
    // 0x40–0x42.
    constexpr quint8 kAddress = 1;
    // The register under test between two polled ones of its priority: the port reads a
    // priority's polled registers in the order of their ids, one pass after the other.
    constexpr quint8 kFirst = 0x40;
    constexpr quint8 kId = 0x41;
    constexpr quint8 kLast = 0x42;

    ControllerFixture fx;
    SimBus* bus = fx.bus();
    const QSharedPointer<SimDevice> sim = bus->addDevice(kAddress, 0x0062);
    sim->addStandardRegisters();
    for (quint8 id : { kFirst, kId, kLast })
        sim->setRegister(id, QByteArray(2, '\0'));
    // Scans only address 1, then waits until the device has reached the Normal mode on a TCP port.
    fx.scanOnly(kAddress, kAddress);
    const QString port = fx.addTcpPort();
    QVERIFY(!port.isEmpty());
    fx.openAll({ port });
    KVDevice* dev = fx.waitForDevice(port, kAddress, DevModeNormal);
    QVERIFY(dev);
    // The registers of the device that the port read since the frame, in order.
    const auto readOrder = [bus](int from) {
        QByteArray ids;
        for (const SimFrameRecord& frame : bus->framesSince(from)) {
            if (frame.type == SimMsg::Read && frame.handledBy == kAddress)
                ids.append(char(frame.registerId));
        }
        return ids;
    };

    // Everything in one call of the device's thread, so the port cannot poll in between.
    int from = 0;
    KVRegister* reg = nullptr;
    bool liveOnReturn = false;
    // Runs in the device's thread and blocks until done, so frame counting, creation and the
    // isLive() check happen with no poll in between.
    QVERIFY(QMetaObject::invokeMethod(
        dev,
        [&] {
            from = bus->frameCount();
            dev->registerCreate(kFirst, PriorityHigh, RegDataRaw);
            dev->registerCreate(kLast, PriorityHigh, RegDataRaw);
            // For before >= 0, a plain registerCreate of 0x41 comes first, live only when before
            // is 1.
            if (before >= 0)
                dev->registerCreate(kId, PriorityHigh, RegDataRaw, before == 1);
            // The owned request with a null owner settles the live flag: it can switch polling on
            // for a new register, but does not turn on an existing register created not live.
            reg = dev->registerCreateOwned(kId, PriorityHigh, RegDataRaw, nullptr, live);
            liveOnReturn = reg->isLive();
        },
        Qt::BlockingQueuedConnection));
    QCOMPARE(liveOnReturn, polled);

    // A whole pass from the first to the last, which reads the register between when it is live.
    const auto passed = [&] {
        const QByteArray order = readOrder(from);
        const int first = order.indexOf(char(kFirst));
        return first >= 0 && order.indexOf(char(kLast), first) > first;
    };
    // Once 0x40 and later 0x42 have been read, a full pass has happened, which would have read a
    // live 0x41.
    QTRY_VERIFY(passed());
    QCOMPARE(readOrder(from).contains(char(kId)), polled);
    if (polled)
        return;
    // Only the switch brings it to the port.
    reg->setIsLive(true);
    QTRY_VERIFY(readOrder(from).contains(char(kId)));
}

void TestKVDevice::emptyRegisterSetYieldsNothing()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    dev.registerRemoveAll();
    // With no registers, no mode from DevModeDisabled to DevModePowerCyclingRequired hands out a
    // register. The mode itself does not move on either.
    for (int mode = DevModeDisabled; mode <= DevModePowerCyclingRequired; ++mode) {
        dev.setForcedMode(DevModes(mode));
        QVERIFY2(!dev.getProcessRegister(), qPrintable(QString::number(mode)));
        QCOMPARE(int(dev.deviceMode()), mode); // not even the mode moves on
    }
}

void TestKVDevice::hasLogFlags()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    QSignalSpy fast(&dev, &KVDevice::sigDeviceHasFastLogChanged);
    QSignalSpy main(&dev, &KVDevice::sigDeviceHasMainLogChanged);

    dev.setDeviceHasFastLog(true);
    dev.setDeviceHasFastLog(true);
    QCOMPARE(fast.count(), 1);
    // Fast and main are exclusive: setting main clears fast without its signal. Setting main to
    // false leaves fast untouched.
    dev.setDeviceHasMainLog(true); // clears the fast flag silently
    QVERIFY(dev.deviceHasMainLog());
    QVERIFY(!dev.deviceHasFastLog());
    QCOMPARE(fast.count(), 1);
    QCOMPARE(main.count(), 1);
    dev.setDeviceHasMainLog(false); // false leaves the partner alone
    QVERIFY(!dev.deviceHasFastLog());

    // Slow and text are exclusive in the same way: setting text clears slow.
    dev.setDeviceHasSlowLog(true);
    dev.setDeviceHasTextLog(true);
    QVERIFY(!dev.deviceHasSlowLog());
    QVERIFY(dev.deviceHasTextLog());
}

void TestKVDevice::logRequestsAndFigures()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    QSignalSpy fast(&dev, &KVDevice::sigDeviceFastLogStatusChanged);
    QSignalSpy slow(&dev, &KVDevice::sigDeviceSlowLogStatusChanged);
    QSignalSpy main(&dev, &KVDevice::sigDeviceMainLogStatusChanged);
    QSignalSpy text(&dev, &KVDevice::sigDeviceTextLogStatusChanged);

    // Without the logs: fast, main and text stay silent; slow still reports its stored figures.
    dev.setDeviceStatusFastLogDownload(10.0, 1, 10, true);
    dev.setDeviceStatusMainLogDownload(10.0, 1, 10, true);
    dev.setDeviceStatusTextLogDownload(10.0, 1, 10, true);
    dev.setDeviceStatusSlowLogDownload(50.0, 5, 10, true);
    QCOMPARE(fast.count() + main.count() + text.count(), 0);
    QCOMPARE(slow.count(), 1);
    QCOMPARE(slow.last().at(1).toDouble(), 0.0);
    QCOMPARE(slow.last().at(2).value<quint32>(), 0u);
    QCOMPARE(slow.last().at(4).toBool(), true);
    quint32 pos = 99;
    quint32 size = 99;
    // The percent getters fill pos and size through the references, here resetting both 99s to 0.
    QCOMPARE(dev.deviceSlowLogPercent(pos, size), 0.0);
    QCOMPARE(pos + size, 0u);

    dev.setDeviceHasFastLog(true);
    // With the fast log present, the figures are stored and read back: 25%, 25 of 100.
    dev.setDeviceStatusFastLogDownload(25.0, 25, 100, false);
    QCOMPARE(fast.count(), 1);
    QCOMPARE(dev.deviceFastLogPercent(pos, size), 25.0);
    QCOMPARE(pos, 25u);
    QCOMPARE(size, 100u);
    // The main log shares the channel but is not there.
    QCOMPARE(dev.deviceMainLogPercent(pos, size), 0.0);
    QCOMPARE(size, 0u);

    dev.setDeviceHasSlowLog(true);
    dev.setDeviceStatusSlowLogDownload(50.0, 5, 10, true);
    QCOMPARE(slow.last().at(1).toDouble(), 50.0);
    QCOMPARE(dev.deviceSlowLogPercent(pos, size), 50.0);
}

void TestKVDevice::optimizedDownloadSwitch()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    dev.setForcedMode(DevModeNormal);
    QSignalSpy combined(&dev, &KVDevice::sigDeviceLogOptimizedChanged);
    QSignalSpy fastOpt(&dev, &KVDevice::sigDeviceFastLogOptimizedChanged);

    // Without the log nothing happens.
    dev.setDeviceOptimizedFastLogDownload(true);
    QCOMPARE(combined.count(), 0);
    QVERIFY(!dev.deviceIsOptimizedLogDownload());

    dev.setDeviceHasFastLog(true);
    dev.setDeviceHasSlowLog(true);
    // Switching on signals both the channel and the combined flag, and moves the mode to
    // DevModeDownloadingLog.
    dev.setDeviceOptimizedFastLogDownload(true);
    QCOMPARE(fastOpt.count(), 1);
    QCOMPARE(combined.count(), 1);
    QCOMPARE(dev.deviceMode(), DevModeDownloadingLog);
    QVERIFY(dev.deviceIsOptimizedFastLogDownload());
    QVERIFY(!dev.deviceIsOptimizedMainLogDownload());

    // Second channel on while the first is on: announced once more.
    dev.setDeviceOptimizedSlowLogDownload(true);
    QCOMPARE(combined.count(), 2);
    QCOMPARE(combined.last().at(1).toBool(), true);

    // First off while the second stays on: combined still on, mode stays.
    dev.setDeviceOptimizedFastLogDownload(false);
    QCOMPARE(combined.count(), 2);
    QCOMPARE(dev.deviceMode(), DevModeDownloadingLog);
    dev.setDeviceOptimizedSlowLogDownload(false);
    QCOMPARE(combined.count(), 3);
    QCOMPARE(combined.last().at(1).toBool(), false);
    QCOMPARE(dev.deviceMode(), DevModeNormal);
}

void TestKVDevice::cloudRelays()
{
    QObject owner;
    KVDevice dev(3, 0x61, true, true, &owner);
    QSignalSpy cloud(&dev, &KVDevice::sigCloudTextLogStatusChanged);
    QSignalSpy conn(&dev, &KVDevice::sigCloudConnectedStatusChanged);
    // Both cloud setters only relay their values as signals. Argument 3 of the text-log signal
    // carries the size, 8.
    dev.setCloudStatusTextLogUpload(12.5, 1, 8, true);
    dev.setCloudConnectedStatus(KVCloudConnection::CloudConnected, QStringLiteral("up"));
    QCOMPARE(cloud.count(), 1);
    QCOMPARE(cloud.last().at(3).value<quint32>(), 8u);
    QCOMPARE(conn.last().at(1).value<KVCloudConnection::tCloudConnectionState>(), KVCloudConnection::CloudConnected);
    quint32 pos = 0;
    quint32 size = 0;
    // The cloud upload figures are not stored as the device's own text-log figures, which read 0%
    // here.
    QCOMPARE(dev.deviceTextLogPercent(pos, size), 0.0); // nothing stored
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestKVDevice)
#include "tst_kvdevice.moc"
