/*
 * Qt Test cases for the register helpers that sit between one KVRegister and user code: a helper
 * watches its register, turns each reported read into a typed value signal, and turns values into
 * entries on the register's write queue. Each test builds a KVRegister directly, attaches one or
 * more helpers, then drives them by storing read results with storeReadContent or by calling the
 * helpers' write methods, and checks what the helpers emit or what the register queues.
 * makeHelper, sendValue, takeQueuedWrite and SignalRecorder let the data-driven tests treat the
 * five helper types alike. The thread and lifetime tests move a register into another thread or
 * delete it while a read is still on its way, and depend on the event loop running afterwards to
 * deliver the helpers' work.
 */
#include "kvcontroller.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "kvregisterhelper.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Selects the concrete helper class in data-driven rows, so one test body can run against every
// helper type.
enum HelperKind { KindU8, KindU16, KindU32, KindFloat, KindString };

// Builds the helper of the given kind over reg. deleteWithRegister defaults to false, so callers
// that own the helper through the unique_ptr are not racing the register's own cleanup.
std::unique_ptr<KVRegisterHelper> makeHelper(HelperKind kind, KVRegister* reg, bool deleteWithRegister = false)
{
    // Every enumerator has a case; the trailing nullptr is reached only for a value outside the
    // enum, which callers then see as a null helper.
    switch (kind) {
    case KindU8: return std::make_unique<KVUInt8RegisterHelper>(reg, deleteWithRegister);
    case KindU16: return std::make_unique<KVUInt16RegisterHelper>(reg, deleteWithRegister);
    case KindU32: return std::make_unique<KVUInt32RegisterHelper>(reg, deleteWithRegister);
    case KindFloat: return std::make_unique<KVFloatRegisterHelper>(reg, deleteWithRegister);
    case KindString: return std::make_unique<KVStringRegisterHelper>(reg, deleteWithRegister);
    }
    return nullptr;
}

// slotWriteValue of whichever helper it is (the slot is not shared through a base class).
void sendValue(KVRegisterHelper* helper, double value)
{
    // Tries each writable helper class in turn. The string helper matches none of them and lands
    // in QFAIL, which records a failure and returns from this function only, so the calling test
    // carries on unless it checks the failure itself.
    if (auto* h = qobject_cast<KVUInt8RegisterHelper*>(helper))
        h->slotWriteValue(value);
    else if (auto* h = qobject_cast<KVUInt16RegisterHelper*>(helper))
        h->slotWriteValue(value);
    else if (auto* h = qobject_cast<KVUInt32RegisterHelper*>(helper))
        h->slotWriteValue(value);
    else if (auto* h = qobject_cast<KVFloatRegisterHelper*>(helper))
        h->slotWriteValue(value);
    else
        QFAIL("helper without slotWriteValue");
}

// The one write queued on the register, taken as the port thread takes it: it must be a plain
// write (message type 5) with index 0. Empties the queue.
QByteArray takeQueuedWrite(KVRegister& reg)
{
    // Each early return yields a marker text instead of bytes, so the caller's hex comparison
    // fails visibly rather than matching an empty array.
    if (!reg.hasWriteContent())
        return QByteArray("<nothing queued>");
    // The entry is copied before removeFromWriteQueue drops it from the queue.
    const tWriteQueueEntry entry = reg.getFromWriteQueue();
    reg.removeFromWriteQueue();
    // Dedicated writes or writes with a nonzero index are rejected here, because the write tests
    // expect the helpers to queue only the simplest kind.
    if (entry.messageType != 5 || entry.index != 0 || entry.dedicated)
        return QByteArray("<not a plain write>");
    // A second queued entry would mean one write call produced two writes; the check runs after
    // the removal, so it looks only at what remains.
    if (reg.hasWriteContent())
        return QByteArray("<more than one write queued>");
    return entry.content;
}

// Records the helper's signals in the order they arrive, with firstReadPending as it was when
// each arrived.
class SignalRecorder
{
public:
    // All connections use the helper as context object, so they are cut when the helper dies. The
    // lambdas capture this, so the recorder must outlive every signal the helper emits while
    // connected.
    explicit SignalRecorder(KVRegisterHelper* helper)
    {
        // firstReadPending is read at the moment each signal is delivered, so the recorded suffix
        // shows whether the helper still counted as unread at that point in the emission order.
        const auto note = [this, helper](const QString& line) {
            lines << line + (helper->firstReadPending ? QStringLiteral(" pending") : QString());
        };
        // signalOnChange is declared on the base class and is recorded for every kind; the typed
        // value signals below differ per class.
        QObject::connect(helper, &KVRegisterHelper::signalOnChange, helper, [note] { note("change"); });
        // Integer helpers emit both the raw integer and the scaled double; both are recorded so
        // that their order relative to the change signal can be compared.
        if (auto* h = qobject_cast<KVIntegerRegisterHelper*>(helper)) {
            QObject::connect(h, &KVIntegerRegisterHelper::signalOnNewValue, h,
                             [note](int v) { note(QStringLiteral("int %1").arg(v)); });
            // The double is formatted with 12 significant digits, the same format the expected
            // lines in the tests use, so equal values produce equal text.
            QObject::connect(h, &KVIntegerRegisterHelper::signalOnNewFloatValue, h,
                             [note](double v) { note(QStringLiteral("float %1").arg(v, 0, 'g', 12)); });
        } else if (auto* h = qobject_cast<KVFloatRegisterHelper*>(helper)) {
            // The float helper's value signal already carries a double and has no separate scaled
            // variant.
            QObject::connect(h, &KVFloatRegisterHelper::signalOnNewValue, h,
                             [note](double v) { note(QStringLiteral("float %1").arg(v, 0, 'g', 12)); });
        } else if (auto* h = qobject_cast<KVStringRegisterHelper*>(helper)) {
            // Text values are recorded verbatim after the prefix, so an empty text leaves just the
            // prefix.
            QObject::connect(h, &KVStringRegisterHelper::signalOnNewValue, h,
                             [note](const QString& s) { note(QStringLiteral("text ") + s); });
        }
    }

    // One entry per received signal, in arrival order, each optionally ending in " pending".
    QStringList lines;
};

} // namespace

// Needed so QTest::addColumn and QFETCH can store HelperKind in a test row's QVariant.
Q_DECLARE_METATYPE(HelperKind)

class TestKVRegisterHelper : public QObject
{
    Q_OBJECT

private slots:
    // Slots run in declaration order; each name ending in _data fills the rows for the slot of the
    // same name without the suffix.
    void initTestCase();

    // Read-side tests: decoding, which results are ignored, and which reads raise signals.
    void watchesRegisterFromConstruction();
    void integerDecode_data();
    void integerDecode();
    void floatDecode_data();
    void floatDecode();
    void stringDecode_data();
    void stringDecode();
    void ignoredReads_data();
    void ignoredReads();
    void signalsOnlyForReportedReads();
    void readsArriveQueuedInHelperThread();

    // Write-side tests: encoding with scale and wrap-around, values refused, direct integer writes
    // and a full queue.
    void writeValue_data();
    void writeValue();
    void nonFiniteValuesNotWritten_data();
    void nonFiniteValuesNotWritten();
    void writeRegister_data();
    void writeRegister();
    void writeRegisterQueueFull();

    // Tests for helpers without a usable controller or facade, and for switching registers.
    void parameterSetNeedsControllerAndFacade();
    void converParameterSetValue();
    void createdWithoutDevice();
    void setRegisterSwitchesRegister();

    // Lifetime tests for a register deleted under its helpers.
    void deletedRegisterLeavesHelperSafe();
    void helperDiesWithRegister();
};

void TestKVRegisterHelper::initTestCase()
{
    // Registers the library's metatypes before any test runs, so queued signal connections can
    // carry the read status and data types across threads.
    KVHandler::registerMetaTypes();
}

void TestKVRegisterHelper::watchesRegisterFromConstruction()
{
    // A fresh register has no read request, so the request checked below can only come from the
    // helper's construction.
    KVRegister reg(3, 0x20, PriorityLow, RegDataRaw);
    QVERIFY(!reg.hasReadRequest());

    // Built over an existing register, the helper has no controller, facade or QObject parent; it
    // starts unread, has asked for one read at once and is listed as a listener on the register.
    KVUInt16RegisterHelper helper(&reg, false);
    QCOMPARE(helper.getRegister(), &reg);
    QVERIFY(helper.getController() == nullptr);
    QVERIFY(helper.getFacade() == nullptr);
    QVERIFY(helper.parent() == nullptr);
    QVERIFY(helper.firstReadPending);
    QVERIFY(reg.hasReadRequest()); // one read asked for at once
    QVERIFY(reg.hasListeners());
    QCOMPARE(helper.value, 0);
    QCOMPARE(helper.scale, 1.0);

    // The plug-ins' names for the fields are the same storage.
    helper.scaleFactor = 0.25;
    // Writing scaleFactor changes scale, which shows the two names share storage rather than being
    // kept in step by a setter.
    QCOMPARE(helper.scale, 0.25);

    // A second helper on the same register also starts with no value: valuePending and noValue
    // both hold until its first successful read.
    KVFloatRegisterHelper floatHelper(&reg, false);
    QVERIFY(floatHelper.valuePending);
    QVERIFY(floatHelper.noValue);
    QCOMPARE(floatHelper.value, 0.0);
}

void TestKVRegisterHelper::integerDecode_data()
{
    // Each row gives the helper kind, the scale set before the read, the bytes stored, the integer
    // expected on signalOnNewValue and the scaled double expected on signalOnNewFloatValue.
    QTest::addColumn<HelperKind>("kind");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("scaled");

    // Bytes are little-endian: 2c 01 is 0x012c = 300, and 300 times 0.5 gives 150.
    QTest::newRow("u16 300 at scale 0.5") << KindU16 << 0.5 << QByteArray::fromHex("2c01") << 300 << 150.0;
    // The 8-bit helper reads only byte 0, 0x2a = 42, and ignores the trailing 0x99.
    QTest::newRow("u8 byte 0 only") << KindU8 << 1.0 << QByteArray::fromHex("2a99") << 42 << 42.0;
    // 0xff stays 255 rather than -1, and 255 times 2 gives 510.
    QTest::newRow("u8 unsigned") << KindU8 << 2.0 << QByteArray::fromHex("ff") << 255 << 510.0;
    QTest::newRow("u16 unsigned") << KindU16 << 1.0 << QByteArray::fromHex("ffff") << 65535 << 65535.0;
    // One byte read by the 16-bit helper gives 0x34 = 52, so the missing high byte counts as zero.
    QTest::newRow("u16 short read") << KindU16 << 1.0 << QByteArray::fromHex("34") << 0x34 << 52.0;
    QTest::newRow("u16 zero") << KindU16 << 0.1 << QByteArray::fromHex("0000") << 0 << 0.0;
    // Only the first four bytes count: 78 56 34 12 is 0x12345678; the fifth byte is ignored.
    QTest::newRow("u32 little-endian") << KindU32 << 1.0 << QByteArray::fromHex("7856341299") << 0x12345678
                                       << double(0x12345678);
    // The 32-bit helper returns the bits as a signed int, so 0x80000000 becomes INT_MIN and is
    // scaled from that negative value.
    QTest::newRow("u32 2^31 appears negative") << KindU32 << 2.0 << QByteArray::fromHex("00000080")
                                               << std::numeric_limits<int>::min()
                                               << 2.0 * std::numeric_limits<int>::min();
    // Likewise 0xffffffff is -1, and -1 times 0.5 gives -0.5.
    QTest::newRow("u32 all ones is -1") << KindU32 << 0.5 << QByteArray::fromHex("ffffffff") << -1 << -0.5;
}

void TestKVRegisterHelper::integerDecode()
{
    QFETCH(HelperKind, kind);
    QFETCH(double, scale);
    QFETCH(QByteArray, data);
    QFETCH(int, value);
    QFETCH(double, scaled);

    // Every kind here is an integer helper, so the cast below must succeed; the QVERIFY stops the
    // test before a null dereference if it does not.
    KVRegister reg(1, 0x40, PriorityLow, RegDataRaw);
    auto helper = makeHelper(kind, &reg);
    auto* integer = qobject_cast<KVIntegerRegisterHelper*>(helper.get());
    QVERIFY(integer);
    integer->scale = scale;
    SignalRecorder recorder(helper.get());
    QSignalSpy values(integer, &KVIntegerRegisterHelper::signalOnNewValue);
    QSignalSpy scaledValues(integer, &KVIntegerRegisterHelper::signalOnNewFloatValue);

    // Index 0 and the false read-back flag make this a plain read; it answers the read request the
    // helper made on construction, so the register reports it.
    reg.storeReadContent(RegGetSuccessful, data, 0, false);

    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), value);
    QCOMPARE(scaledValues.count(), 1);
    QCOMPARE(scaledValues.at(0).at(0).toDouble(), scaled);
    QCOMPARE(integer->value, value);
    QVERIFY(!integer->firstReadPending);
    // The value signals come while the helper still counts as unread; the change signal last.
    QCOMPARE(recorder.lines,
             QStringList({QStringLiteral("int %1 pending").arg(value),
                          QStringLiteral("float %1 pending").arg(scaled, 0, 'g', 12), QStringLiteral("change")}));
}

void TestKVRegisterHelper::floatDecode_data()
{
    // Each row gives the stored bytes and the double expected on the float helper's value signal.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<double>("value");

    QTest::newRow("1.5") << QByteArray::fromHex("0000c03f") << 1.5;
    // Single-precision 0.1 widened to double is not the double 0.1, so the expected value is built
    // the same way.
    QTest::newRow("0.1 widened from single") << QByteArray::fromHex("cdcccc3d") << double(0.1f);
    // Only the first four bytes are decoded; the two extra 0xff bytes are ignored.
    QTest::newRow("-2 and extra bytes") << QByteArray::fromHex("000000c0ffff") << -2.0;
    // The expected value is computed by the library's own GetFloat32 on the three bytes with a
    // zero byte appended, so this row checks that a short read decodes as if zero-padded.
    QTest::newRow("short read") << QByteArray::fromHex("0000c0") << double(KVHandler::GetFloat32(
        QByteArray::fromHex("0000c000"), 0));
}

void TestKVRegisterHelper::floatDecode()
{
    QFETCH(QByteArray, data);
    QFETCH(double, value);

    // The priority and address differ from the integer test; the float helper does not depend on
    // them.
    KVRegister reg(1, 0x91, PriorityHigh, RegDataRaw);
    KVFloatRegisterHelper helper(&reg, false);
    SignalRecorder recorder(&helper);
    QSignalSpy values(&helper, &KVFloatRegisterHelper::signalOnNewValue);

    reg.storeReadContent(RegGetSuccessful, data, 0, false);

    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).toDouble(), value);
    QCOMPARE(helper.value, value);
    // valuePending is cleared by the first successful value, as is firstReadPending.
    QVERIFY(!helper.valuePending);
    QVERIFY(!helper.firstReadPending);
    QCOMPARE(recorder.lines, QStringList({QStringLiteral("float %1 pending").arg(value, 0, 'g', 12),
                                          QStringLiteral("change")}));
}

void TestKVRegisterHelper::stringDecode_data()
{
    // Each row gives the stored bytes and the text expected on the string helper's value signal.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("Laser 1") << QStringLiteral("Laser 1");
    // The explicit length 5 keeps the embedded zero in the array; decoding stops there, so "CD" is
    // dropped.
    QTest::newRow("ends at the first zero") << QByteArray("AB\0CD", 5) << QStringLiteral("AB");
    // A leading zero yields an empty text, and the comparison uses a null QString.
    QTest::newRow("zero first: empty text") << QByteArray("\0CD", 3) << QString();
    // The text is Latin-1, one byte per character: 0x80 and 0x96 are the code points of the
    // same numbers, not the euro sign and dash of a Windows code page.
    QTest::newRow("latin-1") << QByteArray::fromHex("4772fcdf65203235b043208096")
                             << QString::fromUtf8(u8"Gr\u00fc\u00dfe 25\u00b0C \u0080\u0096");
    // The whole register is the text: no field size limits it.
    QTest::newRow("long text") << QByteArray(300, '\xe9') << QString(300, QChar(0xe9));
}

void TestKVRegisterHelper::stringDecode()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);

    // RegDataText marks the register as text; the bytes stored are the same QByteArray either way.
    KVRegister reg(1, 0x8d, PriorityLow, RegDataText);
    KVStringRegisterHelper helper(&reg, false);
    SignalRecorder recorder(&helper);
    QSignalSpy texts(&helper, &KVStringRegisterHelper::signalOnNewValue);

    reg.storeReadContent(RegGetSuccessful, data, 0, false);

    QCOMPARE(texts.count(), 1);
    QCOMPARE(texts.at(0).at(0).toString(), text);
    QVERIFY(!helper.firstReadPending);
    QCOMPARE(recorder.lines, QStringList({QStringLiteral("text ") + text + " pending", QStringLiteral("change")}));

    // What the device wrote with the library's own Latin-1 encoder comes back unchanged, one byte
    // a character plus the terminating zero.
    QByteArray encoded;
    // The arguments true, 0 and -1 ask for a terminating zero, from byte offset 0, with no length
    // limit, which the size check below confirms as text length plus one.
    KVHandler::SetAsciiString(encoded, text, true, 0, -1);
    QCOMPARE(encoded.size(), text.size() + 1);
    // The encoded bytes differ from the first read in most rows because of the added zero, so the
    // register reports them as a change; in the ascii row, for example, "Laser 1" becomes "Laser
    // 1" followed by a zero byte.
    reg.storeReadContent(RegGetSuccessful, encoded, 0, false);
    QCOMPARE(texts.count(), 2);
    QCOMPARE(texts.at(1).at(0).toString(), text);
}

void TestKVRegisterHelper::ignoredReads_data()
{
    // Status is carried as int so the row needs no metatype for RegGetStatusTypes; it is cast back
    // when stored.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("busy") << int(RegGetBusy) << QByteArray::fromHex("01020304");
    QTest::newRow("nacked") << int(RegGetNacked) << QByteArray::fromHex("01020304");
    QTest::newRow("crc error") << int(RegGetCRCError) << QByteArray::fromHex("01020304");
    QTest::newRow("timeout") << int(RegGetTimeout) << QByteArray::fromHex("01020304");
    QTest::newRow("com error") << int(RegGetComError) << QByteArray::fromHex("01020304");
    // A successful read with no bytes is treated like a failed one.
    QTest::newRow("successful, no bytes") << int(RegGetSuccessful) << QByteArray();
}

void TestKVRegisterHelper::ignoredReads()
{
    QFETCH(int, status);
    QFETCH(QByteArray, data);

    KVRegister reg(1, 0x40, PriorityLow, RegDataRaw);
    // All five kinds watch the same register, so one stored result reaches every helper at once.
    const QList<HelperKind> kinds = {KindU8, KindU16, KindU32, KindFloat, KindString};
    std::vector<std::unique_ptr<KVRegisterHelper>> helpers;
    std::vector<std::unique_ptr<QSignalSpy>> changes;
    for (HelperKind kind : kinds) {
        helpers.push_back(makeHelper(kind, &reg));
        // One spy per helper, stored in the same order as helpers, so index i pairs them.
        changes.push_back(std::make_unique<QSignalSpy>(helpers.back().get(), &KVRegisterHelper::signalOnChange));
    }
    // Counts results the register itself reports, to tell a dropped result apart from an
    // unreported one.
    QSignalSpy reported(&reg, &KVRegister::sigRegisterRead);

    // Before any value: nothing, and the helpers stay unread.
    reg.storeReadContent(RegGetStatusTypes(status), data, 0, false);
    // The register reports this first result because it answers the read request from the helpers'
    // construction; the helpers still emit nothing.
    QCOMPARE(reported.count(), 1);
    for (size_t i = 0; i < helpers.size(); ++i) {
        QCOMPARE(changes[i]->count(), 0);
        QVERIFY(helpers[i]->firstReadPending);
    }

    // After a value: nothing again, and the value stays.
    reg.storeReadContent(RegGetSuccessful, QByteArray::fromHex("0700000000"), 0, false);
    // Without a fresh request, a result after an unchanged value might not be reported at all, and
    // the test would not reach the helpers' handling of the failed status.
    reg.setReadRequest(); // so that the register reports the next result whatever it is
    reg.storeReadContent(RegGetStatusTypes(status), data, 0, false);
    // Three reports: the first failure, the value, and the second failure; the change counts stay
    // at 1, so failed results never replace a held value.
    QCOMPARE(reported.count(), 3);
    for (size_t i = 0; i < helpers.size(); ++i)
        QCOMPARE(changes[i]->count(), 1);
    QCOMPARE(static_cast<KVIntegerRegisterHelper*>(helpers[0].get())->value, 7);
    QCOMPARE(static_cast<KVIntegerRegisterHelper*>(helpers[1].get())->value, 7);
    QCOMPARE(static_cast<KVIntegerRegisterHelper*>(helpers[2].get())->value, 7);
    // The float helper keeps its value too: valuePending stays cleared after the failure.
    QVERIFY(!static_cast<KVFloatRegisterHelper*>(helpers[3].get())->valuePending);
}

void TestKVRegisterHelper::signalsOnlyForReportedReads()
{
    KVRegister reg(1, 0x40, PriorityLow, RegDataRaw);
    KVUInt8RegisterHelper helper(&reg, false);
    QSignalSpy values(&helper, &KVIntegerRegisterHelper::signalOnNewValue);
    QSignalSpy changes(&helper, &KVRegisterHelper::signalOnChange);

    // The first read answers the helper's own read request.
    reg.storeReadContent(RegGetSuccessful, QByteArray::fromHex("05"), 0, false);
    // Answering the helper's request clears it, so later reads count as polls.
    QVERIFY(!reg.hasReadRequest());
    // Polling the same value again: the register reports nothing, so the helper stays quiet.
    reg.storeReadContent(RegGetSuccessful, QByteArray::fromHex("05"), 0, false);
    // Only the first read has produced a signal so far; the unchanged poll was not reported.
    QCOMPARE(values.count(), 1);
    // A requested read and the read-back after a write are reported even when unchanged.
    reg.setReadRequest();
    reg.storeReadContent(RegGetSuccessful, QByteArray::fromHex("05"), 0, false);
    // The final true marks this as the read-back after a write; like the requested read above, it
    // is reported although the byte is still 05.
    reg.storeReadContent(RegGetSuccessful, QByteArray::fromHex("05"), 0, true);
    // A changed value is reported.
    reg.storeReadContent(RegGetSuccessful, QByteArray::fromHex("06"), 0, false);

    // Four reported reads: the first, the requested one, the read-back and the change to 06; only
    // the unchanged poll was dropped.
    QCOMPARE(values.count(), 4);
    QCOMPARE(changes.count(), 4);
    QCOMPARE(values.at(3).at(0).toInt(), 6);
}

void TestKVRegisterHelper::readsArriveQueuedInHelperThread()
{
    // Stands in for the thread the register service stores replies in; it runs its own event loop.
    QThread portThread;
    portThread.start();
    auto* reg = new KVRegister(2, 0x30, PriorityHigh, RegDataRaw);
    // Moved before the helper is created; the helper stays in the test's thread, so every read
    // must cross threads.
    reg->moveToThread(&portThread);

    // Created with deleteWithRegister true and held by QPointer, so the test can see it vanish
    // after the register is deleted.
    QPointer<KVUInt16RegisterHelper> helper = new KVUInt16RegisterHelper(reg, true);
    helper->scale = 0.1;
    QThread* decodedIn = nullptr;
    // Records the thread in which the value signal is emitted, to show the decoding runs in the
    // helper's thread.
    connect(helper, &KVIntegerRegisterHelper::signalOnNewValue, helper,
            [&decodedIn] { decodedIn = QThread::currentThread(); });
    QSignalSpy scaled(helper, &KVIntegerRegisterHelper::signalOnNewFloatValue);

    // Stored in the port thread, the way the register service stores a reply.
    QMetaObject::invokeMethod(
        reg, [reg] { reg->storeReadContent(RegGetSuccessful, QByteArray::fromHex("e803"), 0, false); },
        Qt::BlockingQueuedConnection);
    // QTRY_COMPARE spins the event loop, which lets the queued read reach the helper; e8 03 is
    // 1000 and 1000 times 0.1 gives 100.
    QTRY_COMPARE(scaled.count(), 1);
    QCOMPARE(scaled.at(0).at(0).toDouble(), 100.0);
    QCOMPARE(decodedIn, QThread::currentThread());

    // The register goes with its owner in the port thread; the helper follows it.
    QMetaObject::invokeMethod(reg, [reg] { delete reg; }, Qt::BlockingQueuedConnection);
    // QTRY_VERIFY keeps processing events until the QPointer clears, showing the helper was
    // deleted rather than left dangling.
    QTRY_VERIFY(helper.isNull());

    portThread.quit();
    // Stops the port thread's event loop and waits, so the QThread is not destroyed while still
    // running.
    QVERIFY(portThread.wait(5000));
}

void TestKVRegisterHelper::writeValue_data()
{
    // Each row gives the helper kind, the scale, the value sent to slotWriteValue and the bytes
    // expected on the write queue.
    QTest::addColumn<HelperKind>("kind");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("bytes");

    // Truncated toward zero after dividing by the scale.
    QTest::newRow("u16 25.5 at scale 0.5") << KindU16 << 0.5 << 25.5 << QByteArray::fromHex("3300");
    QTest::newRow("u8 2.9") << KindU8 << 1.0 << 2.9 << QByteArray::fromHex("02");
    // -2.9 truncates to -2, whose low byte is 0xfe.
    QTest::newRow("u8 -2.9") << KindU8 << 1.0 << -2.9 << QByteArray::fromHex("fe");
    QTest::newRow("u8 255") << KindU8 << 1.0 << 255.0 << QByteArray::fromHex("ff");
    // 1000.3 divided by 0.25 is 4001.2, truncated to 4001 = 0x0fa1, written as a1 0f.
    QTest::newRow("u16 1000.3 at scale 0.25") << KindU16 << 0.25 << 1000.3 << QByteArray::fromHex("a10f");
    QTest::newRow("u32 1000.3 at scale 0.25") << KindU32 << 0.25 << 1000.3 << QByteArray::fromHex("a10f0000");
    QTest::newRow("u32 0x12345678") << KindU32 << 1.0 << double(0x12345678) << QByteArray::fromHex("78563412");
    // Beyond the register's range the value wraps: only its low bytes are written.
    QTest::newRow("u8 256 wraps to 0") << KindU8 << 1.0 << 256.0 << QByteArray::fromHex("00");
    QTest::newRow("u8 -1 wraps to 0xFF") << KindU8 << 1.0 << -1.0 << QByteArray::fromHex("ff");
    QTest::newRow("u8 257") << KindU8 << 1.0 << 257.0 << QByteArray::fromHex("01");
    // -255.9 truncates to -255, whose low byte is 0x01.
    QTest::newRow("u8 -255.9") << KindU8 << 1.0 << -255.9 << QByteArray::fromHex("01");
    // 70000 is 0x11170; the 8-bit helper keeps the low byte 0x70.
    QTest::newRow("u8 70000") << KindU8 << 1.0 << 70000.0 << QByteArray::fromHex("70");
    QTest::newRow("u16 65536") << KindU16 << 1.0 << 65536.0 << QByteArray::fromHex("0000");
    QTest::newRow("u16 -1") << KindU16 << 1.0 << -1.0 << QByteArray::fromHex("ffff");
    // The 16-bit helper keeps the low two bytes, 0x1170, written as 70 11.
    QTest::newRow("u16 70000") << KindU16 << 1.0 << 70000.0 << QByteArray::fromHex("7011");
    // The division happens before wrapping: 32768 divided by 0.5 is 65536, whose low 16 bits are
    // zero.
    QTest::newRow("u16 wraps after scaling") << KindU16 << 0.5 << 32768.0 << QByteArray::fromHex("0000");
    QTest::newRow("u32 -1") << KindU32 << 1.0 << -1.0 << QByteArray::fromHex("ffffffff");
    QTest::newRow("u32 2^31") << KindU32 << 1.0 << 2147483648.0 << QByteArray::fromHex("00000080");
    QTest::newRow("u32 2^32") << KindU32 << 1.0 << 4294967296.0 << QByteArray::fromHex("00000000");
    // 1e10 is 0x2540be400; the low 32 bits 0x540be400 are written as 00 e4 0b 54.
    QTest::newRow("u32 1e10") << KindU32 << 1.0 << 1e10 << QByteArray::fromHex("00e40b54");
    QTest::newRow("u32 1e20, beyond 64 bits") << KindU32 << 1.0 << 1e20 << QByteArray::fromHex("00001063");
    // The float helper writes the value as a single, unscaled.
    QTest::newRow("float 1.5") << KindFloat << 1.0 << 1.5 << QByteArray::fromHex("0000c03f");
    QTest::newRow("float 0.1 narrowed") << KindFloat << 1.0 << 0.1 << QByteArray::fromHex("cdcccc3d");
    QTest::newRow("float -2") << KindFloat << 1.0 << -2.0 << QByteArray::fromHex("000000c0");
}

void TestKVRegisterHelper::writeValue()
{
    QFETCH(HelperKind, kind);
    QFETCH(double, scale);
    QFETCH(double, value);
    QFETCH(QByteArray, bytes);

    // Each row gets a fresh register, so the queue holds only this row's write.
    KVRegister reg(1, 0x40, PriorityLow, RegDataRaw);
    auto helper = makeHelper(kind, &reg);
    if (auto* integer = qobject_cast<KVIntegerRegisterHelper*>(helper.get()))
        integer->scale = scale;
    QSignalSpy changes(helper.get(), &KVRegisterHelper::signalOnChange);

    // sendValue picks the helper's own slotWriteValue, which queues the encoded bytes on the
    // register.
    sendValue(helper.get(), value);

    QCOMPARE(takeQueuedWrite(reg).toHex(), bytes.toHex());
    // The write only queues bytes; the helper raises nothing until the register reports the value
    // read back.
    QCOMPARE(changes.count(), 0); // a write is no new value until it is read back
}

void TestKVRegisterHelper::nonFiniteValuesNotWritten_data()
{
    // Each row gives a helper kind, scale and value that the helper must refuse to write.
    QTest::addColumn<HelperKind>("kind");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("value");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("u8 NaN") << KindU8 << 1.0 << nan;
    QTest::newRow("u16 infinity") << KindU16 << 1.0 << inf;
    QTest::newRow("u32 -infinity") << KindU32 << 1.0 << -inf;
    // A scale of 0 makes the division non-finite, so the value is refused even when it is finite.
    QTest::newRow("u16 scale 0") << KindU16 << 0.0 << 1.0;
    // 0 divided by 0 is NaN, so even zero is refused at scale 0.
    QTest::newRow("u8 0 at scale 0") << KindU8 << 0.0 << 0.0;
    QTest::newRow("float NaN") << KindFloat << 1.0 << nan;
    // 1e39 is finite as a double but beyond the single-precision range, so the float helper
    // refuses it as well.
    QTest::newRow("float beyond single") << KindFloat << 1.0 << 1e39;
    QTest::newRow("float below single") << KindFloat << 1.0 << -1e39;
}

void TestKVRegisterHelper::nonFiniteValuesNotWritten()
{
    QFETCH(HelperKind, kind);
    QFETCH(double, scale);
    QFETCH(double, value);

    KVRegister reg(1, 0x40, PriorityLow, RegDataRaw);
    auto helper = makeHelper(kind, &reg);
    if (auto* integer = qobject_cast<KVIntegerRegisterHelper*>(helper.get()))
        integer->scale = scale;

    sendValue(helper.get(), value);
    // Nothing at all is queued: the refused value neither writes bytes nor throws.
    QVERIFY(!reg.hasWriteContent());

    // The helper is still usable for a proper value.
    if (auto* integer = qobject_cast<KVIntegerRegisterHelper*>(helper.get()))
        integer->scale = 1.0;
    sendValue(helper.get(), 1.0);
    // The write now goes through, so refusing a value leaves no state that blocks later writes.
    QVERIFY(reg.hasWriteContent());
}

void TestKVRegisterHelper::writeRegister_data()
{
    // Each row gives an integer kind, the raw int passed to writeRegister and the bytes it must
    // queue.
    QTest::addColumn<HelperKind>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("u8") << KindU8 << 0x7f << QByteArray::fromHex("7f");
    // 300 is 0x12c; the 8-bit helper keeps the low byte 0x2c.
    QTest::newRow("u8 wraps") << KindU8 << 300 << QByteArray::fromHex("2c");
    QTest::newRow("u16") << KindU16 << 300 << QByteArray::fromHex("2c01");
    // -2 as 16 bits is 0xfffe, written as fe ff.
    QTest::newRow("u16 wraps") << KindU16 << -2 << QByteArray::fromHex("feff");
    QTest::newRow("u32") << KindU32 << 0x12345678 << QByteArray::fromHex("78563412");
    // INT_MIN is 0x80000000 as 32 bits, written little-endian as 00 00 00 80.
    QTest::newRow("u32 negative") << KindU32 << std::numeric_limits<int>::min() << QByteArray::fromHex("00000080");
}

void TestKVRegisterHelper::writeRegister()
{
    QFETCH(HelperKind, kind);
    QFETCH(int, value);
    QFETCH(QByteArray, bytes);

    KVRegister reg(1, 0x40, PriorityLow, RegDataRaw);
    auto helper = makeHelper(kind, &reg);
    auto* integer = qobject_cast<KVIntegerRegisterHelper*>(helper.get());
    QVERIFY(integer);
    // The value 10 would change every row if scale were applied, so matching bytes show it is not.
    integer->scale = 10.0; // writeRegister takes the register's integer: no scale

    // getData returns the encoding without queueing anything, and must match what writeRegister
    // queues.
    QCOMPARE(integer->getData(value).toHex(), bytes.toHex());
    // The false argument writes through the register's queue, which a helper built over an
    // existing register has.
    QVERIFY(integer->writeRegister(value, false));
    QCOMPARE(takeQueuedWrite(reg).toHex(), bytes.toHex());

    // Made over an existing register there is no controller and no facade to write through.
    QVERIFY(!integer->writeRegister(value, true));
    QVERIFY(!reg.hasWriteContent());
}

void TestKVRegisterHelper::writeRegisterQueueFull()
{
    KVRegister reg(1, 0x40, PriorityLow, RegDataRaw);
    // Turns on the register's write queue; the loop below shows it takes exactly 100 writes.
    reg.setWriteQueueEnabled(true);
    KVUInt8RegisterHelper helper(&reg, false);

    // Values 0 to 99 fill the queue; each call reports success.
    for (int i = 0; i < 100; ++i)
        QVERIFY(helper.writeRegister(i, false));
    // The 101st write is refused, the register counts one overflow, and the oldest entry 00 is
    // still at the head, so a full queue drops the new write rather than the old ones.
    QVERIFY(!helper.writeRegister(100, false));
    QCOMPARE(reg.getWriteOverflowCnt(), 1);
    QCOMPARE(reg.getFromWriteQueue().content.toHex(), QByteArray("00"));
}

void TestKVRegisterHelper::parameterSetNeedsControllerAndFacade()
{
    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    KVUInt16RegisterHelper helper(&reg, false);
    // Counts reports from the register, to show a failed parameter-set read triggers none.
    QSignalSpy reported(&reg, &KVRegister::sigRegisterRead);

    // Every field of the set is filled with a distinct value so any write to it would show.
    KVRegisterHelper::ParameterSet set;
    set.unit = 9;
    set.word1 = 1.0;
    set.word2 = 2.0;
    set.word3 = 3.0;
    set.word4 = 4.0;
    // With neither controller nor facade the call fails as Nacked for offset 0 and 0x50 alike,
    // leaves the set unchanged and queues nothing on the register.
    QCOMPARE(helper.readParameterSet(set, nullptr, nullptr, 0), RegGetNacked);
    QCOMPARE(helper.readParameterSet(set, nullptr, nullptr, 0x50), RegGetNacked);
    QCOMPARE(set.unit, 9);
    QCOMPARE(set.word1, 1.0);
    QCOMPARE(set.word2, 2.0);
    QCOMPARE(set.word3, 3.0);
    QCOMPARE(set.word4, 4.0);
    QCOMPARE(reported.count(), 0);
    QVERIFY(!reg.hasWriteContent());

    // A controller alone is not enough; with both, a port the facade does not know fails
    // without touching the set.
    KVHandler facade;
    // The port name matches no port the facade knows, so the controller cannot reach a device.
    KVController controller(&facade, QStringLiteral("no such port"), false, false);
    // Either pointer alone still gives Nacked; only with both does the call get as far as looking
    // up the port and fail with RegGetPortNotFound.
    QCOMPARE(helper.readParameterSet(set, &controller, nullptr, 0), RegGetNacked);
    QCOMPARE(helper.readParameterSet(set, nullptr, &facade, 0), RegGetNacked);
    QCOMPARE(helper.readParameterSet(set, &controller, &facade, 0), RegGetPortNotFound);
    QCOMPARE(set.unit, 9);
    QCOMPARE(set.word4, 4.0);
}

void TestKVRegisterHelper::converParameterSetValue()
{
    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    // The name converParameterSetValue is used as declared.
    KVUInt16RegisterHelper integer(&reg, false);
    // At the default scale 1 the raw value passes through unchanged.
    QCOMPARE(integer.converParameterSetValue(300), 300.0);
    integer.scale = 0.5;
    // Integer helpers apply their scale: 300 times 0.5 gives 150, and 65535 times 0.5 gives
    // 32767.5.
    QCOMPARE(integer.converParameterSetValue(300), 150.0);
    QCOMPARE(integer.converParameterSetValue(65535), 32767.5);

    KVFloatRegisterHelper floating(&reg, false);
    // The float helper applies no scale and returns the raw value as a double.
    QCOMPARE(floating.converParameterSetValue(65535), 65535.0);
}

void TestKVRegisterHelper::createdWithoutDevice()
{
    KVHandler facade;
    KVController controller(&facade, QStringLiteral("no such port"), false, false);
    // This constructor takes a controller, a facade, a register pointer, an address and a
    // priority; with a null register pointer, no register is created over a device that the
    // unknown port cannot reach.
    KVUInt8RegisterHelper helper(&controller, &facade, nullptr, 0x30, PriorityHigh);
    QVERIFY(helper.getRegister() == nullptr);
    QCOMPARE(helper.getController(), &controller);
    QCOMPARE(helper.getFacade(), &facade);
    QVERIFY(helper.parent() == nullptr);
    // Both write paths fail: there is no register queue, and the controller cannot reach a port.
    QVERIFY(!helper.writeRegister(1, false));
    QVERIFY(!helper.writeRegister(1, true));
    // With no register the slot must return quietly; the test passes as long as it does not crash.
    helper.slotWriteValue(1.0);
    KVRegisterHelper::ParameterSet set;
    // Passing null controller and facade here gives Nacked even though the helper has its own.
    QCOMPARE(helper.readParameterSet(set, nullptr, nullptr, 0), RegGetNacked);
}

void TestKVRegisterHelper::setRegisterSwitchesRegister()
{
    KVRegister first(1, 0x20, PriorityLow, RegDataRaw);
    KVRegister second(1, 0x21, PriorityLow, RegDataRaw);
    KVUInt8RegisterHelper helper(&first, false);
    QSignalSpy values(&helper, &KVIntegerRegisterHelper::signalOnNewValue);

    // The first read answers the construction request and clears firstReadPending.
    first.storeReadContent(RegGetSuccessful, QByteArray::fromHex("01"), 0, false);
    QVERIFY(!helper.firstReadPending);

    // Switching registers makes the helper unread again and asks the new register for a read at
    // once.
    helper.setRegister(&second);
    QCOMPARE(helper.getRegister(), &second);
    QVERIFY(helper.firstReadPending);
    QVERIFY(second.hasReadRequest());

    // Only the register now watched feeds the helper.
    first.storeReadContent(RegGetSuccessful, QByteArray::fromHex("02"), 0, false);
    QCOMPARE(values.count(), 1);
    QVERIFY(!first.hasListeners());
    // The new register's read reaches the helper and sets its value to 3.
    second.storeReadContent(RegGetSuccessful, QByteArray::fromHex("03"), 0, false);
    QCOMPARE(values.count(), 2);
    QCOMPARE(helper.value, 3);

    // A read from another register handed to the slot directly is dropped as well.
    helper.slotOnRegisterRead(&first, RegGetSuccessful, RegDataRaw, QByteArray::fromHex("04"), 0, false);
    QCOMPARE(helper.value, 3);
}

void TestKVRegisterHelper::deletedRegisterLeavesHelperSafe()
{
    // Allocated on the heap so it can be deleted while the helpers, on the stack, live on.
    auto* reg = new KVRegister(1, 0x40, PriorityLow, RegDataRaw);
    KVUInt16RegisterHelper helper(reg, false);
    KVFloatRegisterHelper floatHelper(reg, false);
    KVStringRegisterHelper textHelper(reg, false);
    QSignalSpy changes(&helper, &KVRegisterHelper::signalOnChange);
    QSignalSpy floatChanges(&floatHelper, &KVRegisterHelper::signalOnChange);
    QSignalSpy textChanges(&textHelper, &KVRegisterHelper::signalOnChange);

    // A read stored in another thread is still on its way to the helpers when the register dies.
    QThread* storer = QThread::create(
        [reg] { reg->storeReadContent(RegGetSuccessful, QByteArray::fromHex("0102030400"), 0, false); });
    storer->start();
    // Waiting for the storer ensures the read is queued before the register is deleted.
    QVERIFY(storer->wait(5000));
    delete storer;
    delete reg;

    // Runs the queued deliveries; the register is already gone, so no helper emits a change and
    // the integer helper reports no register.
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(floatChanges.count(), 0);
    QCOMPARE(textChanges.count(), 0);
    QVERIFY(helper.getRegister() == nullptr);

    // Every operation is harmless now.
    helper.slotWriteValue(5.0);
    floatHelper.slotWriteValue(5.0);
    QVERIFY(!helper.writeRegister(5, false));
    QVERIFY(!helper.writeRegister(5, true));
    KVRegisterHelper::ParameterSet set;
    set.unit = 3;
    QCOMPARE(helper.readParameterSet(set, nullptr, nullptr, 0), RegGetNacked);
    QCOMPARE(set.unit, 3);
    // The queued read never arrived, so the helper still counts as unread.
    QVERIFY(helper.firstReadPending);
}

void TestKVRegisterHelper::helperDiesWithRegister()
{
    auto* reg = new KVRegister(1, 0x40, PriorityLow, RegDataRaw);
    // deleteWithRegister true makes these two helpers die with the register; QPointer clears when
    // they do.
    QPointer<KVRegisterHelper> dying = new KVUInt8RegisterHelper(reg, true);
    QPointer<KVRegisterHelper> dyingFloat = new KVFloatRegisterHelper(reg, true);
    // A stack helper with deleteWithRegister false must survive the register and only drop its
    // pointer to it.
    KVUInt8RegisterHelper staying(reg, false);

    delete reg;
    QVERIFY(!dying.isNull()); // deferred, not at once
    // QTRY_VERIFY spins the event loop until the deferred deletions run.
    QTRY_VERIFY(dying.isNull());
    QTRY_VERIFY(dyingFloat.isNull());
    QVERIFY(staying.getRegister() == nullptr);
}

// Creates a QCoreApplication, with no GUI, and runs every private slot of the test class.
QTEST_GUILESS_MAIN(TestKVRegisterHelper)
#include "tst_kvregisterhelper.moc"
