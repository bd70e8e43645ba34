/*
 * Tests for KVRegister: its write queue, when stored read and write results raise signals, index
 * sweeps with read requests and dedicated index requests, retry counters, what setRegisterId
 * resets, change signals, how connectReader tells readers the current value, and use across
 * threads. Each test builds a register, drives it through its setters and store methods in the
 * order the port would, and checks its getters and the signals caught by QSignalSpy or by
 * ReadReceiver. The helpers in the anonymous namespace map RetryKind onto the four parallel retry
 * methods, so one test body covers all of them. ReaderSetup can place the register in a port
 * thread and make every store run there. initTestCase registers the metatypes first, because
 * spying on or queueing the custom argument types needs them.
 */
#include "kvhandler.h"
#include "kvregister.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using RegisterAction = std::function<void(KVRegister&, int)>;
// Lets a std::function be a QTest data column, so each row of changeSignals_data carries the
// setter it exercises.
Q_DECLARE_METATYPE(RegisterAction)

namespace {

// Lets more than `ms` milliseconds pass, so that a postponement timer of that length has run out.
void letTimePass(int ms)
{
    // The loop stops only once elapsed() exceeds ms: with ms 1 it ends when elapsed() reads 2, so
    // a postponement of 1 ms or less has surely run out. The cap of 1000 short waits keeps a stuck
    // clock from hanging the test.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 1000 && timer.elapsed() <= ms; ++i)
        QTest::qWait(1);
}

// Integer value of a signal argument, enumerations included.
int asInt(const QVariant& v)
{
    // An enumeration held in a QVariant may not convert through toInt(), so its stored value is
    // read directly as an int. Any other type goes through the normal conversion.
    if (QMetaType::typeFlags(v.userType()) & QMetaType::IsEnumeration)
        return *static_cast<const int*>(v.constData());
    return v.toInt();
}

QByteArray bytes(const char* text)
{
    // Built from a C string, so the data ends at the first NUL byte. The byte strings used here
    // contain none, so their full length is kept.
    return QByteArray(text);
}

// Chooses which of the register's four retry counters the helpers below address, so retryCounts
// can run one body for each kind.
enum RetryKind { KindTimeout, KindCRC, KindBusy, KindCOM };

void initCount(KVRegister& reg, RetryKind kind, int n)
{
    switch (kind) {
    case KindTimeout: reg.initTimeoutRetryCount(n); break;
    case KindCRC: reg.initCRCRetryCount(n); break;
    case KindBusy: reg.initBusyRetryCount(n); break;
    case KindCOM: reg.initCOMRetryCount(n); break;
    }
}

bool updateCount(KVRegister& reg, RetryKind kind)
{
    switch (kind) {
    case KindTimeout: return reg.updateTimeoutRetryCount();
    case KindCRC: return reg.updateCRCRetryCount();
    case KindBusy: return reg.updateBusyRetryCount();
    case KindCOM: return reg.updateCOMRetryCount();
    }
    // Reached only for a value outside the four kinds. Any real counter is answered by the switch
    // above.
    return false;
}

int count(const KVRegister& reg, RetryKind kind)
{
    switch (kind) {
    case KindTimeout: return reg.getTimeoutRetryCount();
    case KindCRC: return reg.getCRCRetryCount();
    case KindBusy: return reg.getBusyRetryCount();
    case KindCOM: return reg.getCOMRetryCount();
    }
    // -1 is never a count the register reports, since counts stay at 0 or above, so a stray kind
    // fails any comparison.
    return -1;
}

void setLimit(KVRegister& reg, RetryKind kind, int limit)
{
    switch (kind) {
    case KindTimeout: reg.setTimeoutRetries(limit); break;
    case KindCRC: reg.setCRCRetries(limit); break;
    case KindBusy: reg.setBusyRetries(limit); break;
    case KindCOM: reg.setCOMRetries(limit); break;
    }
}

} // namespace

// Declared after the namespace so that RetryKind can serve as a QTest data column.
Q_DECLARE_METATYPE(RetryKind)

// Receives register results through a connection made by signature, so the argument types
// are resolved by name at run time.
class ReadReceiver : public QObject
{
    Q_OBJECT

public:
    // One entry per delivery, holding the signal's six arguments in order: register, status, data
    // type, data, index, requested flag. heardData reads the data at position 3.
    QList<QVariantList> received;
    // The thread of the latest delivery. Tests compare it with the test thread to show that a
    // result stored in the port thread reaches the receiver in the receiver's own thread.
    QThread* deliveredIn = nullptr;

public slots:
    // Connections made by text must name exactly these parameter types. The queued connections
    // also need them registered as metatypes, which initTestCase does.
    void onRegisterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                        quint32 readIndex, bool requested)
    {
        deliveredIn = QThread::currentThread();
        received << QVariantList { QVariant::fromValue(reg), QVariant::fromValue(status),
                                   QVariant::fromValue(dataType), readData, readIndex, requested };
    }
};

class TestKVRegister : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other test. Until the metatypes are registered, QSignalSpy cannot
    // hold the custom enum and pointer arguments and queued connections cannot carry them.
    void initTestCase();

    void defaults();

    void writeQueueLimit_data();
    void writeQueueLimit();
    void writeQueueCollapsing_data();
    void writeQueueCollapsing();
    void writeQueueEmpty();
    void writeEntryTypes_data();
    void writeEntryTypes();
    void dedicatedWriteContent();

    void readNewness_data();
    void readNewness();
    void writeResultAlwaysSignals();

    void indexSweep_data();
    void indexSweep();
    void dedicatedRequestPostponed();

    void retryCounts_data();
    void retryCounts();
    void setRegisterIdResets();

    void changeSignals_data();
    void changeSignals();
    void isIndexSignal();
    void hasListeners();

    void lateReaderHearsCurrentValueOnce_data();
    void lateReaderHearsCurrentValueOnce();
    void readerAskingForAReadHearsItRequested();
    void lateReaderOfAnIndexRegisterFollowsItsSweep();
    void lateReaderHearsValuesInOrder();

    void directHandlerMayCallBack();
    void queuedReadAcrossThreads();
    void producerConsumerThreads();
};

void TestKVRegister::initTestCase()
{
    KVHandler::registerMetaTypes();
}

void TestKVRegister::defaults()
{
    // Any id, priority and data type set through the constructor must read back unchanged.
    KVRegister reg(0x12, 0x34, PriorityHigh, RegDataText);
    QCOMPARE(reg.deviceId(), quint8(0x12));
    QCOMPARE(reg.registerId(), quint8(0x34));
    QCOMPARE(reg.priorityLevel(), PriorityHigh);
    QCOMPARE(reg.registerDataType(), RegDataText);
    QVERIFY(reg.exists);
    QVERIFY(reg.isLive());
    QVERIFY(!reg.isIndex());
    QVERIFY(!reg.hasReadRequest());
    QVERIFY(!reg.hasWriteContent());
    QVERIFY(!reg.hasWriteQueueEnabled());
    // A fresh register reports time-out for both its read and its write status until a result is
    // stored.
    QCOMPARE(reg.getReadStatus(), RegGetTimeout);
    QCOMPARE(reg.getWriteStatus(), RegSetTimeout);
    // The busy limit is 9, yet the counters below read 0: the counters are loaded from the limits
    // only by initCount with -1, setRetryCounters or setRegisterId, as retryCounts shows.
    QCOMPARE(reg.busyRetries(), 9);
    QCOMPARE(reg.getTimeoutRetryCount(), 0);
    QCOMPARE(reg.getBusyRetryCount(), 0);
    QCOMPARE(reg.extendedTimeout(), 0);

    // The default constructor gives ids 0, low priority and raw data.
    KVRegister plain;
    QCOMPARE(plain.deviceId(), quint8(0));
    QCOMPARE(plain.registerId(), quint8(0));
    QCOMPARE(plain.priorityLevel(), PriorityLow);
    QCOMPARE(plain.registerDataType(), RegDataRaw);
}

void TestKVRegister::writeQueueLimit_data()
{
    QTest::addColumn<bool>("dedicated");
    QTest::newRow("plain writes") << false;
    QTest::newRow("dedicated writes") << true;
}

void TestKVRegister::writeQueueLimit()
{
    QFETCH(bool, dedicated);
    // Register id 0x3A is printed in upper-case hex in the expected debug line, which reads "3A".
    KVRegister reg(1, 0x3A, PriorityLow, RegDataRaw);
    reg.setWriteQueueEnabled(true);
    QSignalSpy queueSpy(&reg, &KVRegister::sigRegisterWriteQueueStatus);
    auto queue = [&](const QByteArray& data) {
        return dedicated ? reg.setDedicatedWriteContent(data) : reg.setWriteContent(data);
    };

    // 100 entries fit. The check that follows shows that accepting them emits no queue status
    // signal and counts no overflow.
    for (int i = 0; i < 100; ++i)
        QVERIFY2(queue(QByteArray::number(i)), qPrintable(QStringLiteral("entry %1").arg(i)));
    QCOMPARE(reg.getWriteOverflowCnt(), 0);

    TestEnvironment::keepDebugOutput(); // the message is checked even where debug output is off
    QTest::ignoreMessage(QtDebugMsg, "Register writequeue is full, register 3A");
    // The 101st entry is refused. The register counts it as an overflow and logs a line, but emits
    // no queue status signal, because that signal follows removals only.
    QVERIFY(!queue("overflow"));
    QCOMPARE(reg.getWriteOverflowCnt(), 1);
    QCOMPARE(queueSpy.count(), 0);

    // The queued entries are untouched: all 100 come out in order, the refused one never.
    for (int i = 0; i < 100; ++i) {
        // Entries leave in the order they were queued, so entry i holds the text of i.
        QCOMPARE(reg.getFromWriteQueue().content, QByteArray::number(i));
        reg.removeFromWriteQueue();
    }
    QVERIFY(!reg.hasWriteContent());
    // One status signal per removal, carrying the remaining size. The last removal reports 0.
    QCOMPARE(queueSpy.count(), 100);
    QCOMPARE(queueSpy.last().at(1).value<quint8>(), quint8(0));

    // Room again after the queue drained.
    QVERIFY(queue("again"));
}

void TestKVRegister::writeQueueCollapsing_data()
{
    QTest::addColumn<bool>("queueEnabled");
    QTest::addColumn<QList<QByteArray>>("queued");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QList<int>>("sizesReported");

    const QList<QByteArray> abc { "A", "B", "C" };
    // With the queue disabled, a new write replaces the pending one, so of A, B, C only C is sent,
    // and its removal reports size 0. With the queue enabled, all three go in turn and report 2,
    // 1, 0.
    QTest::newRow("disabled: newest only") << false << abc << QList<QByteArray> { "C" } << QList<int> { 0 };
    QTest::newRow("enabled: every write in turn") << true << abc << abc << QList<int> { 2, 1, 0 };
    QTest::newRow("disabled: single write") << false << QList<QByteArray> { "A" } << QList<QByteArray> { "A" }
                                            << QList<int> { 0 };
}

void TestKVRegister::writeQueueCollapsing()
{
    QFETCH(bool, queueEnabled);
    QFETCH(QList<QByteArray>, queued);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QList<int>, sizesReported);

    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    reg.setWriteQueueEnabled(queueEnabled);
    QSignalSpy queueSpy(&reg, &KVRegister::sigRegisterWriteQueueStatus);
    for (const QByteArray& value : queued)
        QVERIFY(reg.setWriteContent(value));

    QList<QByteArray> taken;
    // Capped at 10 rounds so that a removal which failed to shrink the queue fails the comparison
    // instead of looping forever.
    for (int i = 0; i < 10 && reg.hasWriteContent(); ++i) {
        // getFromWriteQueue only looks at the oldest entry: a second call returns the same
        // content, and only removeFromWriteQueue takes it out.
        const tWriteQueueEntry entry = reg.getFromWriteQueue();
        // Taking an entry leaves it queued until its result is final.
        QVERIFY(reg.hasWriteContent());
        QCOMPARE(reg.getFromWriteQueue().content, entry.content);
        taken << entry.content;
        reg.removeFromWriteQueue();
    }
    QCOMPARE(taken, sent);

    QList<int> sizes;
    for (const QList<QVariant>& args : queueSpy) {
        // The first argument identifies the register, so a listener to many registers can tell
        // them apart.
        QCOMPARE(args.at(0).value<KVRegister*>(), &reg);
        sizes << args.at(1).value<quint8>();
    }
    QCOMPARE(sizes, sizesReported);
}

void TestKVRegister::writeQueueEmpty()
{
    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    QSignalSpy queueSpy(&reg, &KVRegister::sigRegisterWriteQueueStatus);

    // An empty queue yields a zeroed entry (index 0, no content, message type 0, not dedicated)
    // instead of failing.
    const tWriteQueueEntry entry = reg.getFromWriteQueue();
    QCOMPARE(entry.index, quint32(0));
    QVERIFY(entry.content.isEmpty());
    QCOMPARE(entry.messageType, quint8(0));
    QVERIFY(!entry.dedicated);

    // A removal from an empty queue still reports size 0, so listeners always hear about a
    // removal.
    reg.removeFromWriteQueue();
    QCOMPARE(queueSpy.count(), 1);
    QCOMPARE(queueSpy.at(0).at(1).value<quint8>(), quint8(0));

    QVERIFY(reg.setWriteContent("A"));
    QVERIFY(reg.setWriteContent("B"));
    // Clearing several entries emits a single status signal, with size 0.
    reg.clearWriteQueue();
    QVERIFY(!reg.hasWriteContent());
    QCOMPARE(queueSpy.count(), 2);
    QCOMPARE(queueSpy.at(1).at(1).value<quint8>(), quint8(0));
}

void TestKVRegister::writeEntryTypes_data()
{
    QTest::addColumn<RegWriteTypes>("writeType");
    QTest::addColumn<quint8>("messageType");
    // Each write type maps to a message type: plain to 5 and the three message writes to 6, 7 and
    // 9.
    QTest::newRow("plain") << RegWritePlain << quint8(5);
    QTest::newRow("type 1") << RegWriteMsg6 << quint8(6);
    QTest::newRow("type 2") << RegWriteMsg7 << quint8(7);
    QTest::newRow("type 3") << RegWriteMsg9 << quint8(9);
}

void TestKVRegister::writeEntryTypes()
{
    QFETCH(RegWriteTypes, writeType);
    QFETCH(quint8, messageType);

    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    // The index 0x12345678 shows that all 32 bits of the index are kept in the entry.
    QVERIFY(reg.setWriteContent("\x01\x02", writeType, 0x12345678));
    const tWriteQueueEntry entry = reg.getFromWriteQueue();
    QCOMPARE(entry.messageType, messageType);
    QCOMPARE(entry.index, quint32(0x12345678));
    QCOMPARE(entry.content, bytes("\x01\x02"));
    QVERIFY(!entry.dedicated);

    // The stored result maps the message type back.
    reg.storeWriteContent(RegSetSuccessful, entry.content, entry.index, entry.messageType);
    QCOMPARE(reg.getWriteType(), writeType);
}

void TestKVRegister::dedicatedWriteContent()
{
    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    reg.setWriteQueueEnabled(true);
    QVERIFY(!reg.hasDedicatedWriteContent());

    QVERIFY(reg.setWriteContent("plain"));
    // A dedicated write sits in the same queue as plain writes, behind any entry already there.
    QVERIFY(reg.setDedicatedWriteContent("dedicated", RegWriteMsg7, 3));
    QVERIFY(reg.hasWriteContent());
    // hasDedicatedWriteContent looks only at the head of the queue. The dedicated entry counts
    // once the plain one ahead of it is removed.
    QVERIFY(!reg.hasDedicatedWriteContent()); // only the oldest entry counts

    reg.removeFromWriteQueue();
    QVERIFY(reg.hasDedicatedWriteContent());
    const tWriteQueueEntry entry = reg.getFromWriteQueue();
    QVERIFY(entry.dedicated);
    QCOMPARE(entry.messageType, quint8(7));
    QCOMPARE(entry.index, quint32(3));

    reg.removeFromWriteQueue();
    QVERIFY(!reg.hasDedicatedWriteContent());
}

void TestKVRegister::readNewness_data()
{
    // Rows follow one rule: a store emits when status, data or index differ from the previous
    // result, when a read request is pending, or when its requested argument is set. The reported
    // flag is true for a pending read request, and for a requested argument only when
    // read-after-write is not ignored. Example: "same, read-back ignored" emits, because the
    // argument is set, but reports false.
    QTest::addColumn<bool>("firstStore");   // store (Successful, "AB", 7) first
    QTest::addColumn<RegGetStatusTypes>("status");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("index");
    QTest::addColumn<bool>("readRequest");  // setReadRequest() before the second store
    QTest::addColumn<bool>("requestedArg");
    QTest::addColumn<bool>("ignoreRAW");
    QTest::addColumn<bool>("emits");
    QTest::addColumn<bool>("reportedRequested");

    const QByteArray ab("AB");
    QTest::newRow("same result again") << true << RegGetSuccessful << ab << 7u << false << false << false << false
                                       << false;
    QTest::newRow("other bytes") << true << RegGetSuccessful << bytes("AC") << 7u << false << false << false << true
                                 << false;
    QTest::newRow("other length") << true << RegGetSuccessful << bytes("A") << 7u << false << false << false << true
                                  << false;
    QTest::newRow("other index") << true << RegGetSuccessful << ab << 8u << false << false << false << true << false;
    QTest::newRow("other status") << true << RegGetBusy << ab << 7u << false << false << false << true << false;
    QTest::newRow("failure with empty data") << true << RegGetTimeout << QByteArray() << 7u << false << false
                                             << false << true << false;
    QTest::newRow("same, read requested") << true << RegGetSuccessful << ab << 7u << true << false << false << true
                                          << true;
    QTest::newRow("same, read-back") << true << RegGetSuccessful << ab << 7u << false << true << false << true
                                     << true;
    QTest::newRow("same, read-back ignored") << true << RegGetSuccessful << ab << 7u << false << true << true
                                             << true << false;
    QTest::newRow("same, requested, read-back ignored") << true << RegGetSuccessful << ab << 7u << true << false
                                                        << true << true << true;
    // A fresh register holds time-out, no data and index 0: the same result is no news.
    QTest::newRow("fresh register, time-out") << false << RegGetTimeout << QByteArray() << 0u << false << false
                                              << false << false << false;
    QTest::newRow("fresh register, requested") << false << RegGetTimeout << QByteArray() << 0u << true << false
                                               << false << true << true;
}

void TestKVRegister::readNewness()
{
    QFETCH(bool, firstStore);
    QFETCH(RegGetStatusTypes, status);
    QFETCH(QByteArray, data);
    QFETCH(quint32, index);
    QFETCH(bool, readRequest);
    QFETCH(bool, requestedArg);
    QFETCH(bool, ignoreRAW);
    QFETCH(bool, emits);
    QFETCH(bool, reportedRequested);

    KVRegister reg(3, 0x40, PriorityLow, RegDataLong);
    reg.setIgnoreReadAfterWrite(ignoreRAW);
    if (firstStore)
        reg.storeReadContent(RegGetSuccessful, "AB", 7, false);

    QSignalSpy readSpy(&reg, &KVRegister::sigRegisterRead);
    if (readRequest)
        reg.setReadRequest();
    reg.storeReadContent(status, data, index, requestedArg);

    QCOMPARE(readSpy.count(), emits ? 1 : 0);
    // Every store clears a pending read request, whether or not it emits.
    QVERIFY(!reg.hasReadRequest());
    if (!emits)
        return;
    const QList<QVariant> args = readSpy.at(0);
    QCOMPARE(args.at(0).value<KVRegister*>(), &reg);
    QCOMPARE(args.at(1).value<RegGetStatusTypes>(), status);
    QCOMPARE(args.at(2).value<RegDataTypes>(), RegDataLong);
    QCOMPARE(args.at(3).toByteArray(), data);
    QCOMPARE(args.at(4).value<quint32>(), index);
    QCOMPARE(args.at(5).toBool(), reportedRequested);
    QCOMPARE(reg.getReadStatus(), status);
    QCOMPARE(reg.getReadContent(), data);
    QCOMPARE(reg.getReadIndex(), index);
}

void TestKVRegister::writeResultAlwaysSignals()
{
    KVRegister reg(3, 0x41, PriorityLow, RegDataRaw);
    QSignalSpy writeSpy(&reg, &KVRegister::sigRegisterWrite);
    QSignalSpy readSpy(&reg, &KVRegister::sigRegisterRead);

    // Two identical write results both emit: unlike reads, writes are never filtered for newness,
    // and they never emit the read signal.
    for (int i = 0; i < 2; ++i)
        reg.storeWriteContent(RegSetNacked, "XY", 4, 6);
    QCOMPARE(writeSpy.count(), 2);
    QCOMPARE(readSpy.count(), 0);
    const QList<QVariant> args = writeSpy.at(1);
    QCOMPARE(args.at(0).value<KVRegister*>(), &reg);
    QCOMPARE(args.at(1).value<RegSetStatusTypes>(), RegSetNacked);
    QCOMPARE(args.at(2).toByteArray(), bytes("XY"));
    QCOMPARE(args.at(3).value<quint32>(), quint32(4));
    // The fifth argument is the write type mapped from the message type, not the raw type: message
    // type 6 arrives as RegWriteMsg6.
    QCOMPARE(args.at(4).value<quint8>(), quint8(RegWriteMsg6));
    QCOMPARE(reg.getWriteStatus(), RegSetNacked);
    QCOMPARE(reg.getWriteContent(), bytes("XY"));

    // Message types that are no write give the plain type.
    reg.storeWriteContent(RegSetSuccessful, "XY", 4, 4);
    QCOMPARE(reg.getWriteType(), RegWritePlain);
    QCOMPARE(writeSpy.last().at(4).value<quint8>(), quint8(0));
}

// Script letters: 's' stores a result for the index the register asks for next,
// 'R' sets a read request, 'D' queues the dedicated request of the row.
void TestKVRegister::indexSweep_data()
{
    QTest::addColumn<bool>("dedicated");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    QTest::addColumn<quint32>("step");
    // 'D' calls setDedicatedIndex with first, last and the postponement in ms. Rows with no 'D'
    // leave this list empty.
    QTest::addColumn<QList<quint32>>("request"); // first, last, postponement of 'D'
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<quint32>>("indices"); // index read at each 's'
    QTest::addColumn<QList<bool>>("requested");  // requested flag reported at each 's'
    QTest::addColumn<QList<bool>>("dedicatedAfter");

    using U = QList<quint32>;
    using B = QList<bool>;
    auto falses = [](int n) {
        B list;
        for (int i = 0; i < n; ++i)
            list << false;
        return list;
    };
    const B f6 { false, false, false, false, false, false };

    // Example trace of "read request after index 1": reads 0 and 1 are plain, then 'R' makes the
    // read at 2 requested and the sweep starts over, reporting 0 to 3 as requested before plain
    // reads resume at 0.
    QTest::newRow("normal sweep 0..3") << false << false << 0u << 3u << 1u << U() << "ssssss" << U { 0, 1, 2, 3, 0, 1 }
                                       << f6 << f6;
    QTest::newRow("read request after index 1")
        << false << false << 0u << 3u << 1u << U() << "ssRssssss" << U { 0, 1, 2, 0, 1, 2, 3, 0 }
        << B { false, false, true, true, true, true, true, false } << falses(8);
    QTest::newRow("single index") << false << false << 5u << 5u << 1u << U() << "sss" << U { 5, 5, 5 }
                                  << falses(3) << falses(3);
    QTest::newRow("read request on single index") << false << false << 5u << 5u << 1u << U() << "sRss"
                                                  << U { 5, 5, 5 } << B { false, true, false } << falses(3);
    // With step 2, the sweep moves to 0 after 6, because the next index 8 passes last. In the next
    // row, 4 is followed by 0, because 6 passes last 5.
    QTest::newRow("step 2 ends on last") << false << false << 0u << 6u << 2u << U() << "sssss" << U { 0, 2, 4, 6, 0 }
                                         << falses(5) << falses(5);
    QTest::newRow("step 2 never passes last") << false << false << 0u << 5u << 2u << U() << "ssss"
                                              << U { 0, 2, 4, 0 } << falses(4) << falses(4);
    // A dedicated table fetch reports the dedicated flag until its last index, 4, is read; after
    // that the register sweeps 2 to 4 normally.
    QTest::newRow("dedicated table fetch") << true << true << 2u << 4u << 1u << U() << "ssssss" << U { 2, 3, 4, 2, 3, 4 }
                                           << f6 << B { true, true, false, false, false, false };
    QTest::newRow("read request during dedicated sweep")
        << true << true << 2u << 4u << 1u << U() << "sRsssss" << U { 2, 3, 2, 3, 4, 2 }
        << B { false, true, true, true, true, false } << B { true, true, true, true, false, false };
    // Request of 5..6 taken at index 2: the normal sweep restarts, then the dedicated sweep runs
    // and the normal sweep resumes behind index 2.
    QTest::newRow("dedicated request") << false << false << 0u << 9u << 1u << U { 5, 6, 0 } << "ssDssssss"
                                       << U { 0, 1, 2, 0, 5, 6, 3, 4 } << falses(8)
                                       << B { false, false, false, true, true, false, false, false };
    // Taken while the normal sweep stands on its first index: the dedicated sweep must still
    // begin at its own first index.
    QTest::newRow("dedicated request taken at first index")
        << false << false << 0u << 9u << 1u << U { 5, 6, 0 } << "Dssssss" << U { 0, 1, 5, 6, 1, 2 } << falses(6)
        << B { false, true, true, false, false, false };
    // Queued while a dedicated table fetch runs: it waits for its turn instead of being lost.
    QTest::newRow("dedicated request behind dedicated sweep")
        << true << true << 0u << 2u << 1u << U { 7, 8, 0 } << "sDssssssss" << U { 0, 1, 2, 0, 1, 7, 8, 1, 2 }
        << falses(9) << B { true, true, false, false, true, true, false, false, false };
    QTest::newRow("read request across dedicated request")
        << false << false << 0u << 3u << 1u << U { 3, 3, 0 } << "sRDsssssss" << U { 0, 1, 0, 3, 2, 3, 0, 1 }
        << B { false, true, true, true, false, false, false, false }
        << B { false, false, true, false, false, false, false, false };
}

void TestKVRegister::indexSweep()
{
    QFETCH(bool, dedicated);
    QFETCH(bool, restart);
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    QFETCH(quint32, step);
    QFETCH(QList<quint32>, request);
    QFETCH(QString, script);
    QFETCH(QList<quint32>, indices);
    QFETCH(QList<bool>, requested);
    QFETCH(QList<bool>, dedicatedAfter);

    KVRegister reg(2, 0x90, PriorityLow, RegDataRaw);
    QSignalSpy readSpy(&reg, &KVRegister::sigRegisterRead);
    // Arguments as used here: index on, dedicated, restart, first, last, step. The read index
    // starts at first straight away.
    reg.setIsIndex(true, dedicated, restart, first, last, step);
    QCOMPARE(reg.curReadIndex(), first);
    QCOMPARE(reg.hasDedicatedIndexRequest(), dedicated);

    QList<quint32> readIndices;
    QList<bool> dedicatedFlags;
    int value = 0;
    for (const QChar c : script) {
        if (c == QLatin1Char('R')) {
            reg.setReadRequest();
        } else if (c == QLatin1Char('D')) {
            reg.setDedicatedIndex(request.at(0), request.at(1), int(request.at(2)));
        } else {
            // Rows with 'D' use a postponement of 0 ms; waiting past 1 ms makes sure it has run
            // out before the register picks its next index.
            letTimePass(1); // any postponement of 0 ms has run out
            const quint32 index = reg.curReadIndex();
            readIndices << index;
            // ++value makes every stored value differ from the previous one, so each 's' emits
            // exactly once and the spy count must equal the number of reads.
            reg.storeReadContent(RegGetSuccessful, QByteArray::number(++value), index, false);
            dedicatedFlags << reg.hasDedicatedIndexRequest();
        }
    }
    QCOMPARE(readIndices, indices);
    QCOMPARE(dedicatedFlags, dedicatedAfter);

    QCOMPARE(readSpy.count(), requested.size());
    QList<bool> reported;
    for (int i = 0; i < readSpy.count(); ++i) {
        // indices.value(i) yields 0 past the end, so a surplus signal fails the comparison instead
        // of reading out of range.
        QCOMPARE(readSpy.at(i).at(4).value<quint32>(), indices.value(i));
        reported << readSpy.at(i).at(5).toBool();
    }
    QCOMPARE(reported, requested);
    QVERIFY(!reg.hasReadRequest());
}

void TestKVRegister::dedicatedRequestPostponed()
{
    KVRegister reg(2, 0x91, PriorityLow, RegDataRaw);
    reg.setIsIndex(true, false, false, 0, 9, 1);
    // Reads whatever index the register asks for next and stores a distinct value for it,
    // returning that index.
    auto readNext = [&reg](int value) {
        const quint32 index = reg.curReadIndex();
        reg.storeReadContent(RegGetSuccessful, QByteArray::number(value), index, false);
        return index;
    };

    letTimePass(1);
    QCOMPARE(readNext(1), 0u);
    QCOMPARE(readNext(2), 1u);
    // The postponement of 60000 ms cannot run out during the test, so the dedicated sweep never
    // starts.
    reg.setDedicatedIndex(5, 6, 60000);
    QCOMPARE(readNext(3), 2u); // request taken here: the normal sweep starts over
    QList<quint32> seen;
    for (int i = 0; i < 12; ++i)
        seen << readNext(10 + i);
    // The whole normal sweep 0 to 9 runs and wraps with no 5 or 6 in between. A waiting request is
    // not reported by hasDedicatedIndexRequest.
    QCOMPARE(seen, (QList<quint32> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1 }));
    QVERIFY(!reg.hasDedicatedIndexRequest());

    // A new index setting drops the waiting request.
    reg.setIsIndex(true, false, false, 0, 2, 1);
    letTimePass(1);
    seen.clear();
    for (int i = 0; i < 4; ++i)
        seen << readNext(30 + i);
    QCOMPARE(seen, (QList<quint32> { 0, 1, 2, 0 }));
}

void TestKVRegister::retryCounts_data()
{
    QTest::addColumn<RetryKind>("kind");
    QTest::addColumn<int>("limit");
    // The default limits are 4 retries for time-out, CRC and COM errors and 9 for busy replies.
    QTest::newRow("time-out") << KindTimeout << 4;
    QTest::newRow("CRC") << KindCRC << 4;
    QTest::newRow("busy") << KindBusy << 9;
    QTest::newRow("COM") << KindCOM << 4;
}

void TestKVRegister::retryCounts()
{
    QFETCH(RetryKind, kind);
    QFETCH(int, limit);

    KVRegister reg(1, 0x50, PriorityLow, RegDataRaw);
    QCOMPARE(count(reg, kind), 0);
    // With the counter at 0, an update reports no retry left and the count stays at 0 instead of
    // going negative.
    QVERIFY(!updateCount(reg, kind));
    QCOMPARE(count(reg, kind), 0);

    // -1 loads the configured limit. Each update then takes one off and returns true while a retry
    // was left: with limit 4, four calls return true and the fifth false.
    initCount(reg, kind, -1);
    QCOMPARE(count(reg, kind), limit);
    for (int i = 0; i < limit; ++i)
        QVERIFY(updateCount(reg, kind));
    QCOMPARE(count(reg, kind), 0);
    QVERIFY(!updateCount(reg, kind));
    QCOMPARE(count(reg, kind), 0);

    initCount(reg, kind, 1);
    QVERIFY(updateCount(reg, kind));
    QVERIFY(!updateCount(reg, kind));

    // 0 means no retry at all: the first update already returns false.
    initCount(reg, kind, 0);
    QVERIFY(!updateCount(reg, kind));

    // A new limit changes the limit, not the count; loading the counters takes the new limit.
    initCount(reg, kind, 2);
    setLimit(reg, kind, 6);
    QCOMPARE(count(reg, kind), 2);
    reg.setRetryCounters();
    QCOMPARE(count(reg, kind), 6);
    initCount(reg, kind, 0);
    // setRegisterId reloads the counters from their limits even when the id does not change, so
    // the count returns to 6 after being set to 0.
    reg.setRegisterId(0x50);
    QCOMPARE(count(reg, kind), 6);
    if (kind == KindBusy)
        QCOMPARE(reg.busyRetries(), 6);
}

void TestKVRegister::setRegisterIdResets()
{
    KVRegister reg(1, 0x87, PriorityLow, RegDataRaw);
    reg.setIsIndex(true, true, true, 0, 3, 1);
    reg.setIgnoreTimeout(true);
    reg.setIgnoreReadAfterWrite(true);
    reg.setTreatNackAsBusy(true);
    reg.setExtendedTimeout(250);
    reg.setIsLive(false);
    reg.setWriteQueueEnabled(true);
    QVERIFY(reg.setWriteContent("W"));
    reg.storeReadContent(RegGetSuccessful, "R", 0, false);
    reg.storeWriteContent(RegSetSuccessful, "W", 0, 5);

    QSignalSpy idSpy(&reg, &KVRegister::sigRegisterIdChanged);
    // The id is the same, so no id signal is emitted, yet every per-request setting goes back to
    // its default and the counters reload from their limits.
    reg.setRegisterId(0x87);
    QCOMPARE(idSpy.count(), 0);
    QVERIFY(!reg.isIndex());
    QVERIFY(!reg.hasDedicatedIndexRequest());
    QVERIFY(!reg.hasIgnoreTimeout());
    QVERIFY(!reg.hasIgnoreReadAfterWrite());
    QVERIFY(!reg.hasTreatNackAsBusy());
    QCOMPARE(reg.extendedTimeout(), 0);
    QCOMPARE(reg.getTimeoutRetryCount(), 4);
    QCOMPARE(reg.getCRCRetryCount(), 4);
    QCOMPARE(reg.getBusyRetryCount(), 9);
    QCOMPARE(reg.getCOMRetryCount(), 4);
    // What is not per request stays.
    QVERIFY(!reg.isLive());
    QVERIFY(reg.hasWriteQueueEnabled());
    QVERIFY(reg.hasWriteContent());
    QCOMPARE(reg.getReadContent(), bytes("R"));
    QCOMPARE(reg.getWriteContent(), bytes("W"));

    reg.setRegisterId(0x8B);
    QCOMPARE(idSpy.count(), 1);
    // The id signal carries the old id first and then the new one.
    QCOMPARE(idSpy.at(0).at(0).value<quint8>(), quint8(0x87));
    QCOMPARE(idSpy.at(0).at(1).value<quint8>(), quint8(0x8B));
    QCOMPARE(reg.registerId(), quint8(0x8B));
}

void TestKVRegister::changeSignals_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<RegisterAction>("set");
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("changed");

    QTest::newRow("device id") << QByteArray(SIGNAL(sigRegisterDeviceIdChanged(quint8, quint8)))
                               << RegisterAction([](KVRegister& r, int v) { r.setDeviceId(quint8(v)); }) << 1 << 7;
    QTest::newRow("priority") << QByteArray(SIGNAL(sigRegisterPriorityChanged(PriorityTypes)))
                              << RegisterAction([](KVRegister& r, int v) { r.setPriorityLevel(PriorityTypes(v)); })
                              << 0 << 1;
    QTest::newRow("data type") << QByteArray(SIGNAL(sigRegisterDataTypeChanged(RegDataTypes)))
                               << RegisterAction([](KVRegister& r, int v) { r.setRegisterDataType(RegDataTypes(v)); })
                               << 0 << 12;
    QTest::newRow("live") << QByteArray(SIGNAL(sigRegisterIsLiveChanged(bool)))
                          << RegisterAction([](KVRegister& r, int v) { r.setIsLive(v != 0); }) << 1 << 0;
    QTest::newRow("ignore time-out") << QByteArray(SIGNAL(sigRegisterIgnoreTimeoutChanged(bool)))
                                     << RegisterAction([](KVRegister& r, int v) { r.setIgnoreTimeout(v != 0); }) << 0
                                     << 1;
    QTest::newRow("ignore read-after-write")
        << QByteArray(SIGNAL(sigRegisterIgnoreReadAfterWriteChanged(bool)))
        << RegisterAction([](KVRegister& r, int v) { r.setIgnoreReadAfterWrite(v != 0); }) << 0 << 1;
    QTest::newRow("time-out retries") << QByteArray(SIGNAL(sigRegisterTimeoutRetriesChanged(int)))
                                      << RegisterAction([](KVRegister& r, int v) { r.setTimeoutRetries(v); }) << 4
                                      << 2;
    QTest::newRow("CRC retries") << QByteArray(SIGNAL(sigRegisterCRCRetriesChanged(int)))
                                 << RegisterAction([](KVRegister& r, int v) { r.setCRCRetries(v); }) << 4 << 0;
    QTest::newRow("busy retries") << QByteArray(SIGNAL(sigRegisterBusyRetriesChanged(int)))
                                  << RegisterAction([](KVRegister& r, int v) { r.setBusyRetries(v); }) << 9 << 20;
    QTest::newRow("COM retries") << QByteArray(SIGNAL(sigRegisterCOMRetriesChanged(int)))
                                 << RegisterAction([](KVRegister& r, int v) { r.setCOMRetries(v); }) << 4 << 1;
}

void TestKVRegister::changeSignals()
{
    QFETCH(QByteArray, signal);
    QFETCH(RegisterAction, set);
    QFETCH(int, initial);
    QFETCH(int, changed);

    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    // QSignalSpy takes the signal in its SIGNAL() text form, which is how each row names it.
    // isValid fails if no signal of that exact signature exists.
    QSignalSpy spy(&reg, signal.constData());
    QVERIFY(spy.isValid());

    set(reg, initial);
    QCOMPARE(spy.count(), 0);
    set(reg, changed);
    QCOMPARE(spy.count(), 1);
    // asInt reads enumeration arguments, such as priority and data type, as plain ints for the
    // comparison.
    QCOMPARE(asInt(spy.at(0).last()), changed);
    set(reg, changed);
    QCOMPARE(spy.count(), 1);
    set(reg, initial);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(asInt(spy.at(1).last()), initial);
}

void TestKVRegister::isIndexSignal()
{
    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    QSignalSpy spy(&reg, &KVRegister::sigRegisterIsIndexChanged);

    // Arguments: index off, not dedicated, no restart, range 0 to 0, step 1. This matches the
    // fresh state, so no signal.
    reg.setIsIndex(false, false, false, 0, 0, 1); // equals the initial state
    QCOMPARE(spy.count(), 0);

    reg.setIsIndex(true, true, false, 10, 20, 2);
    QCOMPARE(spy.count(), 1);
    // The signal carries index on, dedicated, first, last and step; the restart flag is not among
    // them.
    QCOMPARE(spy.at(0), (QList<QVariant> { true, true, 10u, 20u, 2u }));
    QVERIFY(reg.isIndex());
    QCOMPARE(reg.curReadIndex(), 10u);

    // Only the restart flag differs from the previous call, and no signal follows.
    reg.setIsIndex(true, true, true, 10, 20, 2);
    QCOMPARE(spy.count(), 1);

    // Switching off also ends a dedicated sweep.
    reg.setIsIndex(false, true, false, 10, 20, 2);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1), (QList<QVariant> { false, false, 10u, 20u, 2u }));
    QVERIFY(!reg.hasDedicatedIndexRequest());
}

void TestKVRegister::hasListeners()
{
    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    QVERIFY(!reg.hasListeners());
    QObject receiver;
    const QMetaObject::Connection c =
        connect(&reg, &KVRegister::sigRegisterRead, &receiver, [](KVRegister*) {});
    // hasListeners follows the live connections to sigRegisterRead: it turns true on connect and
    // false again on disconnect.
    QVERIFY(reg.hasListeners());
    disconnect(c);
    QVERIFY(!reg.hasListeners());
}

// Where the register lives and how a reader connects to it.
struct ReaderSetup
{
    // Not started unless the register is moved into it, so isRunning tells the other members where
    // the register lives.
    QThread portThread;
    KVRegister* reg = nullptr;

    explicit ReaderSetup(bool ownThread)
    {
        // Created without a parent, so that moveToThread is allowed and the destructor can delete
        // it itself.
        reg = new KVRegister(9, 0x32, PriorityLow, RegDataRaw);
        if (ownThread) {
            reg->moveToThread(&portThread);
            portThread.start();
        }
    }
    ~ReaderSetup()
    {
        // A register that never moved lives in the test thread and can be deleted right away.
        if (!portThread.isRunning()) {
            delete reg;
            return;
        }
        // The direct connection calls quit in the port thread while the register is destroyed
        // there. The wait then returns before the QThread member is destroyed, since destroying a
        // running QThread is an error.
        QObject::connect(reg, &QObject::destroyed, &portThread, &QThread::quit, Qt::DirectConnection);
        reg->deleteLater();
        portThread.wait(10000);
    }
    // A read as the port stores it, in the register's thread.
    void store(const QByteArray& data, quint32 index = 0)
    {
        KVRegister* r = reg;
        // The lambda captures the pointer and copies of the data and index, so it stays valid when
        // it runs in the port thread.
        const auto run = [r, data, index] { r->storeReadContent(RegGetSuccessful, data, index, false); };
        if (portThread.isRunning())
            QMetaObject::invokeMethod(r, run, Qt::BlockingQueuedConnection);
        else
            run();
    }
    QMetaObject::Connection connect(ReadReceiver* receiver, bool byText)
    {
        // Both connectReader forms are tested, by slot text and by member pointer. Each returns a
        // Connection that converts to false if the connect failed.
        if (byText)
            return reg->connectReader(
                receiver, SLOT(onRegisterRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool)));
        return reg->connectReader(receiver, &ReadReceiver::onRegisterRead);
    }
};

QList<QByteArray> heardData(const ReadReceiver& receiver)
{
    // Collects the data argument of every delivery in arrival order, so tests can compare whole
    // histories.
    QList<QByteArray> data;
    for (const QVariantList& args : receiver.received)
        data << args.at(3).toByteArray();
    return data;
}

void TestKVRegister::lateReaderHearsCurrentValueOnce_data()
{
    QTest::addColumn<bool>("ownThread");
    QTest::addColumn<bool>("byText");
    // Rows cover the register in a separate port thread and in the test thread, combined with both
    // connection forms.
    QTest::newRow("port thread, slot pointer") << true << false;
    QTest::newRow("port thread, slot text") << true << true;
    QTest::newRow("same thread, slot pointer") << false << false;
    QTest::newRow("same thread, slot text") << false << true;
}

// A reader connected after the register stored a value that never changes still hears it, once,
// as a polled read in its own thread; so does a second reader connected later. A reader
// connected before any read hears the first one once; one that disconnects before it was told
// hears nothing.
void TestKVRegister::lateReaderHearsCurrentValueOnce()
{
    QFETCH(bool, ownThread);
    QFETCH(bool, byText);
    ReaderSetup setup(ownThread);

    ReadReceiver early;
    QVERIFY(setup.connect(&early, byText));
    ReadReceiver gone;
    // Disconnecting right after connecting must cancel any catch-up delivery the connection
    // prepared; gone must never hear a value.
    QVERIFY(QObject::disconnect(setup.connect(&gone, byText)));
    // Runs any queued catch-up delivery. With no value stored yet, early must hear nothing.
    QCoreApplication::processEvents();
    QVERIFY(early.received.isEmpty());

    setup.store("\x15\x03", 4);
    ReadReceiver late;
    QVERIFY(setup.connect(&late, byText));
    QTRY_COMPARE(late.received.size(), 1);
    // The catch-up delivery looks like a polled read: the stored status, data type, data and
    // index, with the requested flag false.
    const QVariantList& args = late.received.first();
    QCOMPARE(args.at(0).value<KVRegister*>(), setup.reg);
    QCOMPARE(args.at(1).value<RegGetStatusTypes>(), RegGetSuccessful);
    QCOMPARE(args.at(2).value<RegDataTypes>(), RegDataRaw);
    QCOMPARE(args.at(3).toByteArray(), bytes("\x15\x03"));
    QCOMPARE(args.at(4).value<quint32>(), 4u);
    QCOMPARE(args.at(5).toBool(), false);
    // Delivered in the receiver's thread even when the register lives in the port thread.
    QCOMPARE(late.deliveredIn, QThread::currentThread());

    // The same value polled again reports nothing; a second late reader still hears it.
    setup.store("\x15\x03", 4);
    ReadReceiver second;
    QVERIFY(setup.connect(&second, byText));
    QTRY_COMPARE(heardData(second), QList<QByteArray>{ bytes("\x15\x03") });

    // A new value reaches every reader once, after what each heard before.
    setup.store("\x16");
    QTRY_COMPARE(heardData(second).size(), 2);
    QTRY_COMPARE(heardData(early), (QList<QByteArray>{ bytes("\x15\x03"), bytes("\x16") }));
    QTRY_COMPARE(heardData(late), (QList<QByteArray>{ bytes("\x15\x03"), bytes("\x16") }));
    QCOMPARE(heardData(second), (QList<QByteArray>{ bytes("\x15\x03"), bytes("\x16") }));
    QVERIFY(gone.received.isEmpty());
    // Connecting plain readers never leaves a read request behind.
    QVERIFY(!setup.reg->hasReadRequest());
}

// A reader that asks for a fresh read at once hears that read (as requested), and nothing told
// from before it.
void TestKVRegister::readerAskingForAReadHearsItRequested()
{
    KVRegister reg(9, 0x32, PriorityLow, RegDataRaw);
    reg.storeReadContent(RegGetSuccessful, "\x01", 0, false);
    ReadReceiver receiver;
    // RequestRead sets a read request and skips the catch-up delivery, so the reader's first value
    // is the fresh read, flagged as requested.
    QVERIFY(reg.connectReader(&receiver, &ReadReceiver::onRegisterRead, KVRegister::RequestRead));
    QVERIFY(reg.hasReadRequest());
    QCoreApplication::processEvents();
    QVERIFY(receiver.received.isEmpty());
    // The data and index equal the stored result, so only the pending request makes this store
    // emit.
    reg.storeReadContent(RegGetSuccessful, "\x01", 0, false);
    QTRY_COMPARE(receiver.received.size(), 1);
    QCOMPARE(receiver.received.first().at(3).toByteArray(), bytes("\x01"));
    QCOMPARE(receiver.received.first().at(5).toBool(), true);
}

// An index register's last read is one element of a sweep: a late reader is not told it (a
// reader counting on a sweep's last element would take it for the end of its own sweep), and
// hears the sweep's next steps as they come.
void TestKVRegister::lateReaderOfAnIndexRegisterFollowsItsSweep()
{
    KVRegister reg(9, 0x32, PriorityLow, RegDataRaw);
    // The step argument is left out here; the sweep covers 0 to 3.
    reg.setIsIndex(true, false, false, 0, 3);
    for (quint32 index = 0; index < 4; ++index)
        reg.storeReadContent(RegGetSuccessful, QByteArray(1, char(index)), index, false);
    ReadReceiver receiver;
    QVERIFY(reg.connectReader(&receiver, &ReadReceiver::onRegisterRead));
    QCoreApplication::processEvents();
    // Even after processEvents nothing arrives: the register holds index 3, the last element of
    // its sweep.
    QVERIFY(receiver.received.isEmpty());
    // Index 0 differs from the stored index 3, so this store emits even though its byte equals the
    // value stored for index 0 earlier.
    reg.storeReadContent(RegGetSuccessful, QByteArray(1, '\0'), 0, false);
    // The register and receiver share the test thread, so delivery is direct: the size is checked
    // at once, without waiting.
    QCOMPARE(receiver.received.size(), 1);
    QCOMPARE(receiver.received.first().at(4).value<quint32>(), 0u);
}

// A reader that connects while the port keeps storing new values hears them in order, ending on
// the newest: the value told to it is never heard after a newer read.
void TestKVRegister::lateReaderHearsValuesInOrder()
{
    ReaderSetup setup(true);
    constexpr int total = 1000;
    KVRegister* reg = setup.reg;
    // The lambda is queued to the port thread, so the 1000 stores run there while this thread
    // keeps connecting readers.
    QMetaObject::invokeMethod(reg, [reg] {
        for (int i = 1; i <= total; ++i)
            reg->storeReadContent(RegGetSuccessful, QByteArray::number(i), 0, false);
    });
    // Readers connect while the values are being stored, until the last is (at most 100).
    std::vector<std::unique_ptr<ReadReceiver>> readers;
    // Reads the stored content across threads while it is being stored. The loop stops once the
    // last value is in, or after 100 readers.
    while (readers.size() < 100 && reg->getReadContent() != QByteArray::number(total)) {
        readers.push_back(std::make_unique<ReadReceiver>());
        // Odd counts connect by slot text and even counts by member pointer, so both forms race
        // with the stores.
        QVERIFY(setup.connect(readers.back().get(), readers.size() % 2));
    }
    for (const auto& reader : readers) {
        QTRY_VERIFY(!reader->received.isEmpty() && heardData(*reader).last() == QByteArray::number(total));
        int previous = 0;
        for (const QByteArray& data : heardData(*reader)) {
            // The comparison allows the same value twice in a row, as when a catch-up and a store
            // tell the same value, but never an older value after a newer one.
            QVERIFY2(data.toInt() >= previous, data.constData());
            previous = data.toInt();
        }
    }
}

// The register releases its lock before it emits: a handler connected directly may call back
// into it. The work runs in a helper thread so that a deadlock fails the test instead of
// hanging it.
void TestKVRegister::directHandlerMayCallBack()
{
    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    QByteArray contentSeen;
    // Starts as the opposite of the expected result, as do the other seen values below, so the
    // checks also prove that each handler ran.
    bool requestSeen = true;
    int queueSizeSeen = -1;
    QByteArray writeSeen;
    quint32 indexSeen = 0;
    quint8 idSeen = 0;

    connect(
        &reg, &KVRegister::sigRegisterRead, &reg,
        [&](KVRegister* r) {
            contentSeen = r->getReadContent();
            requestSeen = r->hasReadRequest();
            // setIsLive takes the register's write lock. If the lock were still held during the
            // emit, this would deadlock inside the worker thread.
            r->setIsLive(false); // a write lock, too
        },
        Qt::DirectConnection);
    connect(
        &reg, &KVRegister::sigRegisterWrite, &reg,
        [&](KVRegister* r) {
            writeSeen = r->getWriteContent();
            // Sets a read request from inside the write handler. It is still pending at the end,
            // showing that the later setIsIndex and setRegisterId leave a read request untouched.
            r->setReadRequest();
        },
        Qt::DirectConnection);
    connect(
        &reg, &KVRegister::sigRegisterWriteQueueStatus, &reg,
        [&](KVRegister* r) { queueSizeSeen = r->hasWriteContent() ? 1 : 0; }, Qt::DirectConnection);
    connect(
        &reg, &KVRegister::sigRegisterIsIndexChanged, &reg, [&]() { indexSeen = reg.curReadIndex(); },
        Qt::DirectConnection);
    connect(
        &reg, &KVRegister::sigRegisterIdChanged, &reg, [&]() { idSeen = reg.registerId(); },
        Qt::DirectConnection);

    // Directly connected handlers run in the emitting thread, so every lambda above runs in this
    // worker. A deadlock leaves the wait timing out instead of freezing the test thread.
    QThread* worker = QThread::create([&reg]() {
        reg.setReadRequest();
        // storeReadContent clears the request before emitting, so the read handler sees content
        // "data" and no request.
        reg.storeReadContent(RegGetSuccessful, "data", 0, false);
        reg.setWriteContent("w");
        reg.storeWriteContent(RegSetSuccessful, "w", 0, 5);
        // Removing the only queued entry emits the queue status; the handler sees the queue empty
        // and records 0.
        reg.removeFromWriteQueue();
        // The index handler sees curReadIndex already set to the new first index, 4, when the
        // change signal arrives.
        reg.setIsIndex(true, false, false, 4, 8, 1);
        reg.setRegisterId(0x21);
    });
    worker->start();
    const bool finished = worker->wait(10000);
    QVERIFY2(finished, "register deadlocked in a directly connected handler");
    delete worker;

    QCOMPARE(contentSeen, bytes("data"));
    QVERIFY(!requestSeen);
    QVERIFY(!reg.isLive());
    QCOMPARE(writeSeen, bytes("w"));
    QVERIFY(reg.hasReadRequest());
    QCOMPARE(queueSizeSeen, 0);
    QCOMPARE(indexSeen, 4u);
    QCOMPARE(idSeen, quint8(0x21));
}

// Results are stored in the port thread and arrive queued in the thread of the receiver.
void TestKVRegister::queuedReadAcrossThreads()
{
    QThread portThread;
    auto* reg = new KVRegister(9, 0x66, PriorityHigh, RegDataLong);
    reg->moveToThread(&portThread);
    portThread.start();

    ReadReceiver receiver;
    // Connected by signature with an explicit queued connection, so the arguments cross threads as
    // registered metatypes.
    QVERIFY(connect(reg,
                    SIGNAL(sigRegisterRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool)),
                    &receiver,
                    SLOT(onRegisterRead(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool)),
                    Qt::QueuedConnection));

    // setReadRequest and storeReadContent run together in the port thread, so the request is still
    // pending at the store, which reports requested true with a CRC error status.
    QVERIFY(QMetaObject::invokeMethod(reg, [reg]() {
        reg->setReadRequest();
        reg->storeReadContent(RegGetCRCError, "\x01\x02\x03", 17, false);
    }));
    QTRY_COMPARE(receiver.received.size(), 1);
    QCOMPARE(receiver.deliveredIn, QThread::currentThread());
    const QVariantList& args = receiver.received.first();
    QCOMPARE(args.at(0).value<KVRegister*>(), reg);
    QCOMPARE(args.at(1).value<RegGetStatusTypes>(), RegGetCRCError);
    QCOMPARE(args.at(2).value<RegDataTypes>(), RegDataLong);
    QCOMPARE(args.at(3).toByteArray(), bytes("\x01\x02\x03"));
    QCOMPARE(args.at(4).value<quint32>(), 17u);
    QCOMPARE(args.at(5).toBool(), true);

    // Same shutdown as ReaderSetup: quit is called while the register is destroyed in the port
    // thread, and the wait then joins the thread.
    connect(reg, &QObject::destroyed, &portThread, &QThread::quit, Qt::DirectConnection);
    reg->deleteLater();
    QVERIFY(portThread.wait(10000));
}

// A GUI-side producer queues writes while the port side takes and removes them.
void TestKVRegister::producerConsumerThreads()
{
    KVRegister reg(1, 0x20, PriorityLow, RegDataRaw);
    reg.setWriteQueueEnabled(true);
    constexpr int total = 500;

    QThread* producer = QThread::create([&reg]() {
        QElapsedTimer timer;
        timer.start();
        // A refused write, because the queue is full, is retried after yielding, so all 500 values
        // go in order. The 10 s limit ends the loop if the consumer stalls.
        for (int i = 0; i < total && timer.elapsed() < 10000;) {
            if (reg.setWriteContent(QByteArray::number(i)))
                ++i;
            else
                QThread::yieldCurrentThread();
        }
    });
    // A full queue is expected now and then; its debug line is not of interest here.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    producer->start();

    QList<QByteArray> taken;
    QElapsedTimer timer;
    timer.start();
    while (taken.size() < total && timer.elapsed() < 10000) {
        // Skips turns while the queue is empty instead of taking a zeroed entry, which would
        // otherwise be counted as a value.
        if (!reg.hasWriteContent()) {
            QThread::yieldCurrentThread();
            continue;
        }
        taken << reg.getFromWriteQueue().content;
        reg.removeFromWriteQueue();
    }
    QVERIFY(producer->wait(10000));
    delete producer;
    qInstallMessageHandler(previous);

    QCOMPARE(taken.size(), total);
    // The exact order 0 to 499 shows the queue loses, duplicates and reorders nothing while both
    // threads use it.
    for (int i = 0; i < total; ++i)
        QCOMPARE(taken.at(i), QByteArray::number(i));
    QVERIFY(!reg.hasWriteContent());
}

QTEST_GUILESS_MAIN(TestKVRegister)
#include "tst_kvregister.moc"
