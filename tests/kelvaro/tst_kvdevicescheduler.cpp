// KVDevice's scheduler: the analysis order, the polling cycles with urgent work first, and the
// reading of log records. A scripted module answers whatever register the device hands out, the
// way the register service would store the replies.

#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// One scripted reply: the status and bytes a register stores when the fake module answers it. A
// default-constructed Answer is a success with no data.
struct Answer {
    RegGetStatusTypes status = RegGetSuccessful;
    QByteArray data;
};
using Script = QMap<quint8, Answer>;

// Wraps data as a successful reply, so the script below reads as register id followed by contents.
Answer ok(const QByteArray& data) { return { RegGetSuccessful, data }; }

// Builds the 32-bit field through KVHandler::SetInt32 at offset 0, so the test never spells out
// the byte order itself. For example, le32(5000) is the fast log size that primaryRecord later
// finds in the read signal.
QByteArray le32(quint32 v)
{
    QByteArray b;
    KVHandler::SetInt32(b, v, 0);
    return b;
}

// Module of the given type; standard registers answer, log registers nack unless logs are given.
Script module(quint16 type, bool fastAndSlowLogs = false, bool mainAndTextLogs = false)
{
    Script s;
    QByteArray typeBytes;
    KVHandler::SetInt16(typeBytes, type, 0);
    // The type register answers the given type as a 16-bit field written by KVHandler::SetInt16,
    // so one script serves modules 0x61, 0x34 and 0x77 alike.
    s[0x61] = ok(typeBytes);
    s[0x6D] = ok("1.02");
    s[0xFF] = ok(QByteArray(1, '\0'));
    s[0x6B] = ok(QByteArray(1, '\x01'));
    s[0x62] = ok(QByteArray(1, '\x03'));
    s[0x66] = ok(le32(1));
    s[0x67] = ok(QByteArray(2, '\0'));
    s[0x63] = ok(QByteArray(1, '\0'));
    s[0x64] = ok(QByteArray::fromHex("6b00") + "v1.07");
    s[0x65] = ok("MS000001");
    s[0x6E] = ok("PC000002");
    s[0x8D] = ok(QByteArray("user", 5));
    s[0x68] = ok(QByteArray(1, '\x01'));
    // Every log register starts nacked, so a plain module has no logs, and analysisOrder shows
    // 0x84 staying out of polling. The flag blocks below overwrite selected entries, so they must
    // come after this loop.
    for (quint8 id : { 0x8E, 0x84, 0x85, 0x86, 0x88, 0x89, 0x8A })
        s[id] = { RegGetNacked, QByteArray() };
    if (fastAndSlowLogs) {
        // Fast and slow logs: 0x84 gives 5000, the size that primaryRecord and logStatusRepeats
        // read back as argument 2 of the fast log signals.
        s[0x84] = ok(le32(5000));
        s[0x85] = ok(le32(0));
        s[0x86] = ok(QByteArray(2, '\0'));
        s[0x88] = ok(le32(1000));
        s[0x89] = ok(le32(0));
        s[0x8A] = ok(QByteArray(2, '\0'));
    }
    if (mainAndTextLogs) {
        // Only 0x84, 0x86 and 0x88 answer here; 0x85 and 0x89 stay nacked. The 1000 in 0x88 is the
        // head that textRecordCut cuts at: a 20-byte record at index 990 keeps 10 bytes.
        s[0x84] = ok(le32(5000));
        s[0x86] = ok(QByteArray(2, '\0'));
        s[0x88] = ok(le32(1000));
    }
    return s;
}

// Replies the way the register service would. An id without an entry gets a nack with no data, and
// every reply is stored with index 0 and the last flag false.
void answer(KVRegister* reg, const Script& script)
{
    const Answer a = script.value(reg->registerId(), { RegGetNacked, QByteArray() });
    reg->storeReadContent(a.status, a.data, 0, false);
}

// Asks for registers, answering each from the script, until the analysis is over. The call that
// ends the analysis already starts polling; its register is returned.
KVRegister* analyse(KVDevice& dev, const Script& script, QList<int>* order = nullptr)
{
    // The bound of 40 stops a device that never leaves its analysis from looping forever. A full
    // analysis of module() needs 21 calls: 20 registers plus the evaluation call.
    for (int i = 0; i < 40; ++i) {
        KVRegister* reg = dev.getProcessRegister();
        // The mode is checked after the call because the call that ends the analysis already hands
        // out the first polled register. That register goes back unanswered and is not added to
        // order.
        if (dev.deviceMode() == DevModeNormal || dev.deviceMode() == DevModeDownloadingLog)
            return reg;
        if (order)
            order->append(reg ? reg->registerId() : -1);
        if (reg)
            answer(reg, script);
    }
    return nullptr;
}

bool isRecordRead(KVRegister* reg)
{
    // Only a read of 0x87 or 0x8B in index mode counts as a record read; the same ids handed out
    // for other work do not stop the loops.
    return reg && (reg->registerId() == 0x87 || reg->registerId() == 0x8B) && reg->isIndex();
}

// Polls, answering every polled register, until the device hands out a log record read.
KVRegister* pollUntilRecord(KVDevice& dev, const Script& script, int maxCalls = 40)
{
    // Registers handed out on the way are answered from the script, so ordinary polling keeps
    // moving until the record read shows up. nackRemovesLog passes 12 calls to show that none
    // shows up.
    for (int i = 0; i < maxCalls; ++i) {
        KVRegister* reg = dev.getProcessRegister();
        if (isRecordRead(reg))
            return reg;
        if (reg)
            answer(reg, script);
    }
    return nullptr;
}

// A device with logs, already analysed, whose clock the test moves by hand; because the
// constructor runs the whole analysis, every test using it starts in polling.
struct LogDevice {
    explicit LogDevice(quint16 type, bool fastAndSlow, bool mainAndText, quint8 pcbVersion = 3)
        : script(module(type, fastAndSlow, mainAndText))
        , dev(3, type, true, true, &owner)
    {
        // Replaces the 0x62 reply, which closingCommand reads back through devicePCBVersion; the
        // default 3 equals what module() already scripts.
        script[0x62] = ok(QByteArray(1, char(pcbVersion)));
        // The device reads time only through this lambda, so tests advance time by adding to
        // clock, with no real waiting.
        dev.setTimeSource([this] { return clock; });
        analyse(dev, script);
    }
    // Members are built in declaration order: owner exists before dev takes &owner as parent, and
    // script and clock are ready before the constructor body runs the analysis.
    QObject owner;
    qint64 clock = 100000;
    Script script;
    KVDevice dev;
};

} // namespace

Q_DECLARE_METATYPE(Script)

class TestKVDeviceScheduler : public QObject
{
    Q_OBJECT

private slots:
    // Registers the device's enum types before any spy is created, so QSignalSpy can store
    // arguments such as DevModes and value<>() can read them back.
    void initTestCase() { KVHandler::registerMetaTypes(); }

    void analysisOrder();
    void analysisRestartsAfterPowerCycling();
    void pollingOrder();
    void pollingAfterFullAnalysis();
    void urgentFirst_data();
    void urgentFirst();
    void notLiveDevicePollsOnlyUrgent();
    void primaryRecord_data();
    void primaryRecord();
    void textRecordCut_data();
    void textRecordCut();
    void nackRemovesLog_data();
    void nackRemovesLog();
    void mainLogBlockStartQuirk();
    void closingCommand();
    void optimizedBurst();
    void logStatusRepeats();
    void logStatusWaitsForTheLogger();
};

void TestKVDeviceScheduler::analysisOrder()
{
    QObject owner;
    KVDevice dev(5, 0x61, true, true, &owner);
    QSignalSpy modes(&dev, &KVDevice::sigDeviceModeChanged);
    QSignalSpy fastStatus(&dev, &KVDevice::sigDeviceFastLogStatus);
    const Script script = module(0x61);

    QList<int> order;
    KVRegister* first = analyse(dev, script, &order);
    // -1: the log evaluation, which hands out nothing.
    const QList<int> expected { 0x61, 0x6D, 0xFF, 0x6B, 0x62, 0x66, 0x67, 0x63, 0x64, 0x65,
                                0x6E, 0x8D, 0x68, 0x8E, 0x84, 0x85, 0x86, 0x88, 0x89, 0x8A, -1 };
    QCOMPARE(order, expected);
    // Exactly two mode changes happen: into the analysis and, at its end, into the normal mode.
    // Argument 2 of the signal is the new mode.
    QCOMPARE(modes.count(), 2);
    QCOMPARE(modes.at(0).at(2).value<DevModes>(), DevModeAnalyze);
    QCOMPARE(modes.at(1).at(2).value<DevModes>(), DevModeNormal);
    // The log evaluation reports the fast log status once; argument 5 is false because the script
    // nacked every log register.
    QCOMPARE(fastStatus.count(), 1);
    QCOMPARE(fastStatus.last().at(5).toBool(), false);

    // Every analysed register that answered is polled from now on; the type is not.
    QVERIFY(!dev.registerGet(0x61)->isLive());
    QVERIFY(dev.registerGet(0x6D)->isLive());
    QVERIFY(dev.registerGet(0x66)->isLive());
    QVERIFY(!dev.registerGet(0x84)->isLive()); // nacked
    // The first polling turn starts with the priority-1 registers.
    QVERIFY(first);
    // Priority-1 registers 0x66, 0x67 and 0xFF lead every polling turn, as
    // pollingAfterFullAnalysis shows, and 0x66 is the lowest of them.
    QCOMPARE(first->registerId(), quint8(0x66));
    // The first poll is handed out without a pending read request.
    QVERIFY(!first->hasReadRequest());
}

void TestKVDeviceScheduler::analysisRestartsAfterPowerCycling()
{
    QObject owner;
    KVDevice dev(5, 0x61, true, true, &owner);
    Script script = module(0x61);
    analyse(dev, script);

    // The bootloader asks for a power cycle: only its status is read, then a full analysis.
    KVRegister* status = dev.registerGet(0xFF);
    // Stored directly, not handed out: a 3 on register 0xFF is enough to switch the device into
    // the power-cycling mode.
    status->storeReadContent(RegGetSuccessful, QByteArray(1, '\x03'), 0, false);
    QCOMPARE(dev.deviceMode(), DevModePowerCyclingRequired);
    // Three rounds show that in this mode each call hands out 0xFF alone, with a read request, and
    // that repeating 3 keeps the mode.
    for (int i = 0; i < 3; ++i) {
        KVRegister* reg = dev.getProcessRegister();
        QVERIFY(reg == status && reg->hasReadRequest());
        reg->storeReadContent(RegGetSuccessful, QByteArray(1, '\x03'), 0, false);
    }
    status->storeReadContent(RegGetSuccessful, QByteArray(1, '\0'), 0, true);
    QCOMPARE(dev.deviceMode(), DevModePowerCyclingRequired); // 0 changes nothing
    // Only the forced mode leaves power cycling here. The analysis that follows is the full one:
    // 21 calls, starting with the type register as the first analysis did.
    dev.setForcedMode(DevModeAnalyze);
    QList<int> order;
    analyse(dev, script, &order);
    QCOMPARE(order.mid(0, 3), (QList<int> { 0x61, 0x6D, 0xFF }));
    QCOMPARE(order.size(), 21);
}

// Three priority-1 and five priority-0 registers, every standard register missing on the module.
void TestKVDeviceScheduler::pollingOrder()
{
    QObject owner;
    KVDevice dev(5, 0x61, true, true, &owner);
    Script script;
    // Only the type register answers, so every standard register is nacked and drops out; polling
    // sees just the eight registers created below.
    script[0x61] = ok(QByteArray::fromHex("6100"));
    for (quint8 id : { 0x10, 0x11, 0x12 })
        dev.registerCreate(id, PriorityHigh, RegDataRaw);
    for (quint8 id : { 0x20, 0x21, 0x22, 0x23, 0x24 })
        dev.registerCreate(id, PriorityLow, RegDataRaw);

    QList<int> order;
    KVRegister* reg = analyse(dev, script);
    // 18 calls make three turns of six. Each reply is a one-byte success, so every register stays
    // live.
    for (int i = 0; i < 18 && reg; ++i) {
        order.append(reg->registerId());
        reg->storeReadContent(RegGetSuccessful, QByteArray(1, char(i)), 0, false);
        reg = dev.getProcessRegister();
    }
    // Each turn polls all three priority-1 registers, then the next three priority-0 ones in
    // rotation: 0x20-0x22, then 0x23, 0x24 and back to 0x20, then 0x21-0x23.
    const QList<int> expected { 0x10, 0x11, 0x12, 0x20, 0x21, 0x22, //
                                0x10, 0x11, 0x12, 0x23, 0x24, 0x20, //
                                0x10, 0x11, 0x12, 0x21, 0x22, 0x23 };
    QCOMPARE(order, expected);
}

void TestKVDeviceScheduler::pollingAfterFullAnalysis()
{
    QObject owner;
    KVDevice dev(5, 0x61, true, true, &owner);
    const Script script = module(0x61);
    QList<int> order;
    KVRegister* reg = analyse(dev, script);
    // Twelve calls make two turns.
    for (int i = 0; i < 12 && reg; ++i) {
        order.append(reg->registerId());
        answer(reg, script);
        reg = dev.getProcessRegister();
    }
    // 0x66, 0x67 and 0xFF start each turn. The priority-0 registers follow three at a time in
    // rising id: 0x62-0x64, then 0x65, 0x68 and 0x6B.
    const QList<int> expected { 0x66, 0x67, 0xFF, 0x62, 0x63, 0x64, 0x66, 0x67, 0xFF, 0x65, 0x68, 0x6B };
    QCOMPARE(order, expected);
}

void TestKVDeviceScheduler::urgentFirst_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("expected");

    // Work is set up on registers 0x20 (low id) and 0x70 (high id) in the given forms.
    QTest::newRow("write") << "20:write" << 0x20;
    QTest::newRow("read request") << "70:read" << 0x70;
    // Among plain writes and read requests the lower id wins. A dedicated write beats any other
    // work, and dedicated index work beats plain work.
    QTest::newRow("lowest id first") << "70:write 20:read" << 0x20;
    QTest::newRow("dedicated write beats lower id") << "20:write 70:dedicated" << 0x70;
    QTest::newRow("dedicated index beats plain work") << "20:write 70:index" << 0x70;
    QTest::newRow("dedicated write beats dedicated index") << "20:index 70:dedicated" << 0x70;
}

void TestKVDeviceScheduler::urgentFirst()
{
    QFETCH(QString, work);
    QFETCH(int, expected);

    QObject owner;
    KVDevice dev(5, 0x61, true, true, &owner);
    // Both created registers are priority 0, so only the kind of work and the id decide the order.
    KVRegister* low = dev.registerCreate(0x20, PriorityLow, RegDataRaw);
    KVRegister* high = dev.registerCreate(0x70, PriorityLow, RegDataRaw);
    const Script script = module(0x61);
    KVRegister* reg = analyse(dev, script);
    QVERIFY(reg);
    answer(reg, script);
    // The analysis handed out 0x66 and asking again gives 0x67, so a polling turn is half done
    // when the work arrives.
    QCOMPARE(dev.getProcessRegister()->registerId(), quint8(0x67)); // polling in progress

    for (const QString& item : work.split(QLatin1Char(' '))) {
        // Any item that does not start with "20" targets 0x70.
        KVRegister* target = item.startsWith(QLatin1String("20")) ? low : high;
        const QString kind = item.mid(3);
        if (kind == QLatin1String("write"))
            target->setWriteContent(QByteArray(1, '\x01'));
        else if (kind == QLatin1String("dedicated"))
            target->setDedicatedWriteContent(QByteArray(1, '\x02'));
        else if (kind == QLatin1String("read"))
            target->setReadRequest();
        else if (kind == QLatin1String("index"))
            target->setIsIndex(true, true, true, 0, 3, 1);
    }
    // The work is handed out ahead of the rest of the polling turn.
    KVRegister* urgent = dev.getProcessRegister();
    QVERIFY(urgent);
    QCOMPARE(int(urgent->registerId()), expected);
    QVERIFY(urgent->getTimeoutRetryCount() > 0); // retry counters loaded for the service

    // Once the work is done, polling goes on where it stopped.
    for (KVRegister* r : { low, high }) {
        r->clearWriteQueue();
        r->setIsIndex(false, false, false, 0, 0, 1);
        if (r->hasReadRequest())
            r->storeReadContent(RegGetSuccessful, QByteArray(1, '\x05'), 0, false);
    }
    // 0xFF follows 0x67 in the priority-1 part of the turn, so the interrupted turn resumed rather
    // than starting over.
    QCOMPARE(dev.getProcessRegister()->registerId(), quint8(0xFF));
}

void TestKVDeviceScheduler::notLiveDevicePollsOnlyUrgent()
{
    QObject owner;
    // The third constructor argument is false here; deviceSetLive(true) below turns it on.
    KVDevice dev(5, 0x61, false, true, &owner);
    const Script script = module(0x61);
    QList<int> order;
    // The analysis runs whether the device is live or not.
    KVRegister* first = analyse(dev, script, &order);
    QCOMPARE(order.size(), 21);
    // Without being live the device polls nothing: the call that ends the analysis and the call
    // after it both return null.
    QVERIFY(!first);
    QVERIFY(!dev.getProcessRegister());

    KVRegister* reg = dev.registerCreate(0x30, PriorityHigh, RegDataRaw);
    // A new register with no work is not handed out. A queued write makes it urgent, and urgent
    // work is served even when the device is not live.
    QVERIFY(!dev.getProcessRegister());
    reg->setWriteContent(QByteArray(2, '\0'));
    QCOMPARE(dev.getProcessRegister(), reg);

    dev.deviceSetLive(true);
    reg->clearWriteQueue();
    // Once the device is live, polling starts, and 0x30, the lowest priority-1 id, comes first.
    QCOMPARE(dev.getProcessRegister()->registerId(), quint8(0x30));
}

void TestKVDeviceScheduler::primaryRecord_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<RegGetStatusTypes>("status");
    QTest::addColumn<int>("delivered"); // -1: not delivered

    // Only a reply of exactly 36 bytes loses its first four bytes. Replies of 35 and 37 bytes pass
    // whole, and failed reads emit nothing.
    QTest::newRow("36 bytes lose the header") << 36 << RegGetSuccessful << 32;
    QTest::newRow("35 bytes whole") << 35 << RegGetSuccessful << 35;
    QTest::newRow("37 bytes whole") << 37 << RegGetSuccessful << 37;
    QTest::newRow("CRC error dropped") << 36 << RegGetCRCError << -1;
    QTest::newRow("busy dropped") << 36 << RegGetBusy << -1;
}

void TestKVDeviceScheduler::primaryRecord()
{
    QFETCH(int, size);
    QFETCH(RegGetStatusTypes, status);
    QFETCH(int, delivered);

    LogDevice d(0x61, true, false);
    QVERIFY(d.dev.deviceHasFastLog());
    QSignalSpy reads(&d.dev, &KVDevice::sigDeviceFastLogRead);

    // Asks for the single record 77; the from and to indexes are the same.
    d.dev.requestFastLogData(77, 77);
    KVRegister* work = pollUntilRecord(d.dev, d.script);
    QVERIFY(work);
    QCOMPARE(work->registerId(), quint8(0x87));
    QCOMPARE(work->curReadIndex(), 77u);
    QVERIFY(work->hasReadRequest());
    // Fast log reads keep the plain nack handling, unlike type 0x77 up to PCB 2 in closingCommand.
    QVERIFY(!work->hasTreatNackAsBusy());

    // No answer yet: the device waits.
    QVERIFY(!isRecordRead(d.dev.getProcessRegister()));

    QByteArray record(size, '\0');
    for (int i = 0; i < size; ++i)
        record[i] = char(i);
    // A failed read is stored without data, as the service would store it.
    work->storeReadContent(status, status == RegGetSuccessful ? record : QByteArray(), 77, false);
    KVRegister* next = d.dev.getProcessRegister();
    // The reply is evaluated inside the next call, which returns to polling at once.
    QVERIFY(next && !isRecordRead(next)); // back to polling in the same call

    if (delivered < 0) {
        QCOMPARE(reads.count(), 0);
        return;
    }
    QCOMPARE(reads.count(), 1);
    const QList<QVariant> args = reads.takeFirst();
    // Signal arguments: 1 is the device's unique id, 2 the log size 5000 from 0x84, 4 the record
    // index and 5 the bytes. Delivered counts from the end, so a 36-byte reply keeps bytes 4 to
    // 35.
    QCOMPARE(args.at(1).toString(), d.dev.uniqueId());
    QCOMPARE(args.at(2).value<quint32>(), 5000u);
    QCOMPARE(args.at(4).value<quint32>(), 77u);
    QCOMPARE(args.at(5).toByteArray(), record.right(delivered));
}

void TestKVDeviceScheduler::textRecordCut_data()
{
    QTest::addColumn<quint32>("index");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("delivered");

    // The head is the 1000 from register 0x88, and a record keeps only the bytes before it. So 990
    // with 20 bytes keeps 10, 980 ends exactly at the head and keeps 20, and 1000 or more keeps
    // none.
    QTest::newRow("cut at the head") << 990u << 20 << 10;
    QTest::newRow("ends at the head") << 980u << 20 << 20;
    QTest::newRow("before the head") << 900u << 20 << 20;
    QTest::newRow("at the head") << 1000u << 20 << 0;
    QTest::newRow("beyond the head") << 1010u << 20 << 0;
}

void TestKVDeviceScheduler::textRecordCut()
{
    QFETCH(quint32, index);
    QFETCH(int, size);
    QFETCH(int, delivered);

    LogDevice d(0x61, false, true);
    QVERIFY(d.dev.deviceHasTextLog());
    QSignalSpy reads(&d.dev, &KVDevice::sigDeviceTextLogRead);

    d.dev.requestTextLogData(index, index);
    KVRegister* work = pollUntilRecord(d.dev, d.script);
    QVERIFY(work);
    QCOMPARE(work->registerId(), quint8(0x8B));
    work->storeReadContent(RegGetSuccessful, QByteArray(size, 'x'), index, false);
    // This call evaluates the stored reply. The signal fires even when no bytes are left, carrying
    // an empty array.
    d.dev.getProcessRegister();
    QCOMPARE(reads.count(), 1);
    QCOMPARE(reads.last().at(5).toByteArray(), QByteArray(delivered, 'x'));
}

void TestKVDeviceScheduler::nackRemovesLog_data()
{
    QTest::addColumn<bool>("optimized");
    QTest::newRow("plain") << false;
    QTest::newRow("optimized") << true;
}

void TestKVDeviceScheduler::nackRemovesLog()
{
    QFETCH(bool, optimized);

    LogDevice d(0x61, true, false);
    if (optimized) {
        // Optimized download puts the device into the log download mode before the nack arrives.
        d.dev.setDeviceOptimizedFastLogDownload(true);
        QCOMPARE(d.dev.deviceMode(), DevModeDownloadingLog);
    }
    QSignalSpy status(&d.dev, &KVDevice::sigDeviceFastLogStatus);
    QSignalSpy combined(&d.dev, &KVDevice::sigDeviceLogOptimizedChanged);
    QSignalSpy hasFast(&d.dev, &KVDevice::sigDeviceHasFastLogChanged);

    d.dev.requestFastLogData(3, 3);
    KVRegister* work = pollUntilRecord(d.dev, d.script);
    QVERIFY(work);
    // Requested now and then cleared from the spy, so the single status counted below comes from
    // the removal of the log.
    d.dev.requestFastLogStatus(); // pending requests are dropped with the log
    status.clear();
    // A nack on a record read removes the fast log: one has-log change, and one status with size 0
    // and argument 5 false.
    work->storeReadContent(RegGetNacked, QByteArray(), 3, false);
    d.dev.getProcessRegister();

    QVERIFY(!d.dev.deviceHasFastLog());
    QCOMPARE(hasFast.count(), 1);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.last().at(2).value<quint32>(), 0u);
    QCOMPARE(status.last().at(5).toBool(), false);
    // An optimized download of the vanished log ends: the port is released and polling resumes.
    QVERIFY(!d.dev.deviceIsOptimizedLogDownload());
    QCOMPARE(d.dev.deviceMode(), DevModeNormal);
    // sigDeviceLogOptimizedChanged fires only when an optimized download was on.
    QCOMPARE(combined.count(), optimized ? 1 : 0);

    // The log store can no longer ask for it.
    d.dev.requestFastLogData(4, 4);
    // 12 calls cover two polling turns. The request is ignored, so no record read appears.
    QVERIFY(!pollUntilRecord(d.dev, d.script, 12));
}

void TestKVDeviceScheduler::mainLogBlockStartQuirk()
{
    LogDevice d(0x34, false, true);
    QVERIFY(d.dev.deviceHasMainLog());
    QCOMPARE(d.dev.deviceFirmwareVersion(), quint16(107));
    QSignalSpy reads(&d.dev, &KVDevice::sigDeviceMainLogRead);

    struct Case {
        quint32 index;
        RegGetStatusTypes status;
        QByteArray data;
        int delivered; // -1: dropped
    };
    // At 4096 and 8192, a busy reply or a one-byte reply is delivered as an empty record, while 12
    // bytes pass whole. At 4097, a busy reply is dropped and a single byte passes.
    const QList<Case> cases { { 4096, RegGetBusy, QByteArray(), 0 },
                              { 8192, RegGetSuccessful, QByteArray(1, 'z'), 0 },
                              { 8192, RegGetSuccessful, QByteArray(12, 'z'), 12 },
                              { 4097, RegGetBusy, QByteArray(), -1 },
                              { 4097, RegGetSuccessful, QByteArray(1, 'z'), 1 } };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to this case alone.
        reads.clear();
        d.dev.requestMainLogData(c.index, c.index);
        KVRegister* work = pollUntilRecord(d.dev, d.script);
        QVERIFY(work);
        // Main log reads of this type keep the plain nack handling.
        QVERIFY(!work->hasTreatNackAsBusy());
        work->storeReadContent(c.status, c.data, c.index, false);
        d.dev.getProcessRegister();
        QCOMPARE(reads.count(), c.delivered < 0 ? 0 : 1);
        if (c.delivered >= 0)
            QCOMPARE(reads.last().at(5).toByteArray().size(), c.delivered);
    }
}

void TestKVDeviceScheduler::closingCommand()
{
    // Type 0x77 needs the quirks only up to PCB version 2.
    for (quint8 pcb : { quint8(2), quint8(3) }) {
        LogDevice d(0x77, false, true, pcb);
        QCOMPARE(d.dev.devicePCBVersion(), pcb);
        d.dev.requestMainLogData(9, 9);
        KVRegister* work = pollUntilRecord(d.dev, d.script);
        QVERIFY(work);
        // Up to PCB 2 the record read treats a nack as busy; PCB 3 does not.
        QCOMPARE(work->hasTreatNackAsBusy(), pcb <= 2);
        work->storeReadContent(RegGetSuccessful, QByteArray(8, 'm'), 9, false);

        KVRegister* next = d.dev.getProcessRegister();
        QVERIFY(next);
        if (pcb <= 2) {
            // Up to PCB 2, the same register object comes back with id 0x30 and out of index mode,
            // holding a write of four zero bytes with message type 5. Storing its result and
            // popping it lets polling go on.
            QCOMPARE(next, work);
            QCOMPARE(next->registerId(), quint8(0x30));
            QVERIFY(!next->isIndex());
            const tWriteQueueEntry entry = next->getFromWriteQueue();
            QCOMPARE(entry.content, QByteArray(4, '\0'));
            QCOMPARE(entry.messageType, quint8(5));
            next->storeWriteContent(RegSetSuccessful, entry.content, 0, 5);
            next->removeFromWriteQueue();
            next = d.dev.getProcessRegister();
        }
        // With either PCB version the device is polling again.
        QVERIFY(next != work); // polling again
    }
}

void TestKVDeviceScheduler::optimizedBurst()
{
    LogDevice d(0x61, true, false);
    QSignalSpy reads(&d.dev, &KVDevice::sigDeviceFastLogRead);
    // Optimized download switches to the log download mode, where priority-1 polling stops.
    d.dev.setDeviceOptimizedFastLogDownload(true);
    QCOMPARE(d.dev.deviceMode(), DevModeDownloadingLog);

    d.dev.requestFastLogData(10, 10);
    KVRegister* work = pollUntilRecord(d.dev, d.script);
    QVERIFY(work);
    // No priority-1 polling while optimized: at most the slot turns' low registers came first.
    for (quint32 index = 10; index < 13; ++index) {
        work->storeReadContent(RegGetSuccessful, QByteArray(32, char(index)), index, false);
        // After a record is delivered, the device hands out nothing while it waits for the next
        // request from the log store.
        QVERIFY(!d.dev.getProcessRegister()); // delivered; the burst waits for the store
        d.clock += 1000;
        // 1000 ms later it still waits, without polling.
        QVERIFY(!d.dev.getProcessRegister());
        d.clock += 400;
        d.dev.requestFastLogData(index + 1, index + 1);
        // At 1400 ms the next request is read at once, on the same register, at the new index.
        QCOMPARE(d.dev.getProcessRegister(), work); // read at once, no polling in between
        QCOMPARE(work->curReadIndex(), index + 1);
    }
    QCOMPARE(reads.count(), 3);

    // The last record: the window stays open 1500 ms, then polling resumes.
    work->storeReadContent(RegGetSuccessful, QByteArray(32, 'e'), 13, false);
    QVERIFY(!d.dev.getProcessRegister());
    d.clock += 1499;
    QVERIFY(!d.dev.getProcessRegister());
    d.clock += 1;
    KVRegister* polled = d.dev.getProcessRegister();
    QVERIFY(polled && polled != work);
    QCOMPARE(polled->priorityLevel(), PriorityLow);
}

void TestKVDeviceScheduler::logStatusRepeats()
{
    LogDevice d(0x61, true, false);
    QSignalSpy status(&d.dev, &KVDevice::sigDeviceFastLogStatus);
    // Six calls make one polling turn here, and every register handed out is answered.
    const auto pollCycle = [&d] {
        for (int i = 0; i < 6; ++i) {
            if (KVRegister* reg = d.dev.getProcessRegister())
                answer(reg, d.script);
        }
    };

    pollCycle(); // the status requested by the analysis
    // Argument 2 is the log size 5000; argument 4 is the 0x3FFFF the test expects.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.last().at(2).value<quint32>(), 5000u);
    QCOMPARE(status.last().at(4).value<quint32>(), 0x3FFFFu);
    // A second turn at the same clock sends no repeat.
    pollCycle();
    QCOMPARE(status.count(), 1);

    // 2001 ms later the status is sent again without being asked for.
    d.clock += 2001;
    pollCycle();
    QCOMPARE(status.count(), 2);

    // An explicit request gets its own status, with argument 5 true, unlike the repeated ones.
    d.dev.requestFastLogStatus();
    pollCycle();
    QCOMPARE(status.count(), 3);
    QCOMPARE(status.last().at(5).toBool(), true);
}

// A repeated status makes the logger re-evaluate its download from the stored copy; sent while the
// logger still handles a delivered record, the logger would ask again for records it already has.
void TestKVDeviceScheduler::logStatusWaitsForTheLogger()
{
    LogDevice d(0x61, true, false);
    // The repeat time drops to 200 ms, so the 1000 ms steps below are well past it and only the
    // logger's answer can hold the repeat back.
    d.dev.setLogStatusRepeatMs(200);
    QSignalSpy status(&d.dev, &KVDevice::sigDeviceFastLogStatus);
    QSignalSpy reads(&d.dev, &KVDevice::sigDeviceFastLogRead);
    const auto pollCycle = [&d] {
        for (int i = 0; i < 6; ++i) {
            if (KVRegister* reg = d.dev.getProcessRegister())
                answer(reg, d.script);
        }
    };
    // Requests one record, waits for its read, answers it with 32 bytes and runs a turn so the
    // reply is evaluated.
    const auto deliver = [&](quint32 index) {
        d.dev.requestFastLogData(index, index);
        KVRegister* work = pollUntilRecord(d.dev, d.script);
        QVERIFY(work);
        work->storeReadContent(RegGetSuccessful, QByteArray(32, char(index)), index, false);
        pollCycle();
    };
    pollCycle(); // the status requested by the analysis
    QCOMPARE(status.count(), 1);

    // A busy logger: no repeat until it has handled the record, then at once.
    deliver(10);
    QCOMPARE(reads.count(), 1);
    // 1000 ms is five repeat times, yet no status comes while the logger has not answered the
    // record.
    d.clock += 1000;
    pollCycle();
    QCOMPARE(status.count(), 1);
    // The logger's download status counts as its answer, and the held repeat goes out in the next
    // turn.
    d.dev.setDeviceStatusFastLogDownload(50.0, 10, 20, true);
    pollCycle();
    QCOMPARE(status.count(), 2);

    // Asking for the next record answers as well; its reply holds the repeat again.
    deliver(11);
    QCOMPARE(reads.count(), 2);
    d.clock += 1000;
    pollCycle();
    QCOMPARE(status.count(), 2);
    // The request for record 12 answers for record 11, and the reply to record 12 holds the repeat
    // again.
    deliver(12);
    QCOMPARE(reads.count(), 3);
    QCOMPARE(status.count(), 2);

    // No answer at all: the repeat comes after the default repeat time.
    d.clock += KVDevice::DefaultLogStatusRepeatMs;
    // The clock has not moved since the reply to record 12. At exactly the default repeat time
    // after it nothing is sent; one ms more and the repeat comes.
    pollCycle();
    QCOMPARE(status.count(), 2);
    d.clock += 1;
    pollCycle();
    QCOMPARE(status.count(), 3);
    // Status requests are never held.
    deliver(13);
    // A status request right after a delivery is answered in the next turn; the hold applies only
    // to repeats.
    d.dev.requestFastLogStatus();
    pollCycle();
    QCOMPARE(status.count(), 4);
}

QTEST_GUILESS_MAIN(TestKVDeviceScheduler)
#include "tst_kvdevicescheduler.moc"
