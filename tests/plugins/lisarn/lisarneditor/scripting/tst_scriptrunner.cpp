// The script runner in its own thread against the simulated filter module on a pseudo-terminal:
// the one read of the banks, change-only bank writes in runs, the write queue's limit,
// breakpoints, run commands, the state from the start/stop register, the hand-over of PC-side
// commands, value relays, the port closing, and the registers read on demand, never polled in
// between their creation and the runner's next call.
#include "controllerfixture.h"
#include "creationhold.h"
#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"
#include "scriptrunner.h"
#include "scripttesthelpers.h"
#include "simbus.h"
#include "simconfig.h"
#include "simdevice.h"

#include <QThread>
#include <functional>
#include <QtTest>

#include <memory>

namespace {

constexpr quint8 kAddress = 1;
constexpr quint8 kIndexRegister = 0x8F;
constexpr quint8 kArray = 0xF2;
constexpr int kMsgWrite = 5;
constexpr int kMsgRead = 4;

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray le32(quint32 v)
{
    QByteArray b;
    KVHandler::SetInt32(b, v, 0);
    return b;
}

QByteArray startStop(quint16 bankWord, quint16 line, quint16 status)
{
    QByteArray b;
    KVHandler::SetInt16(b, bankWord, 0);
    KVHandler::SetInt16(b, line, 2);
    KVHandler::SetInt16(b, status, 4);
    return b;
}

ScriptLineDataList lines(const QList<tScriptData>& records)
{
    ScriptLineDataList list;
    for (const tScriptData& r : records) {
        ScriptLineData line;
        line.scriptData = r;
        list.append(line);
    }
    return list;
}

// The runner's reports, as text lines in the order they arrive in the test thread.
class RunnerLog : public QObject
{
    Q_OBJECT

public:
    explicit RunnerLog(ScriptRunner* runner)
    {
        connect(runner, &ScriptRunner::sigScriptArrayFromModule, this, [this](int bank, tScriptDataBank data) {
            banks[bank] = data;
            add(QStringLiteral("array %1").arg(bank));
        });
        connect(runner, &ScriptRunner::sigScriptRunnerReady, this, [this] { add(QStringLiteral("ready")); });
        connect(runner, &ScriptRunner::sigRunningStateChanged, this,
                [this](eRunnerState state, int bank, int line, int error) {
                    add(QStringLiteral("state %1 %2 %3 %4").arg(int(state)).arg(bank).arg(line).arg(error));
                });
        connect(runner, &ScriptRunner::sigApplicationCommand, this,
                [this](int bank, int line, bool stepping, tScriptData command) {
                    add(QStringLiteral("command %1 %2 %3 %4").arg(bank).arg(line).arg(int(stepping))
                            .arg(hex(ScriptImage::encode(command))));
                });
        connect(runner, &ScriptRunner::sigTriggerConfigChanged, this,
                [this](float v) { add(QStringLiteral("triggerConfig %1").arg(double(v))); });
        connect(runner, &ScriptRunner::sigTriggerStatusChanged, this,
                [this](float v) { add(QStringLiteral("triggerStatus %1").arg(double(v))); });
        connect(runner, &ScriptRunner::sigWavelengthChanged, this,
                [this](float v) { add(QStringLiteral("wavelength %1").arg(double(v))); });
        connect(runner, &ScriptRunner::sigBandwidthChanged, this,
                [this](float v) { add(QStringLiteral("bandwidth %1").arg(double(v))); });
        connect(runner, &ScriptRunner::sigPowerSetChanged, this,
                [this](float v) { add(QStringLiteral("power %1").arg(double(v))); });
        connect(runner, &ScriptRunner::sigShutterConfigChanged, this,
                [this](float v) { add(QStringLiteral("shutterConfig %1").arg(double(v))); });
        connect(runner, &ScriptRunner::sigPowerConfigChanged, this,
                [this](float v) { add(QStringLiteral("powerConfig %1").arg(double(v))); });
        connect(runner, &ScriptRunner::sigUserVar16Changed, this,
                [this](float v) { add(QStringLiteral("var16 %1").arg(double(v))); });
        connect(runner, &ScriptRunner::sigDelayVarChanged, this,
                [this](float v) { add(QStringLiteral("delay %1").arg(double(v))); });
        connect(runner, &ScriptRunner::sigFilterPreset02Changed, this, [this](float w, float b, float p) {
            add(QStringLiteral("preset2 %1 %2 %3").arg(double(w)).arg(double(b)).arg(double(p)));
        });
        connect(runner, &ScriptRunner::connectionClosed, this, [this] { add(QStringLiteral("closed")); });
    }

    QStringList withPrefix(const QStringList& prefixes) const
    {
        QStringList out;
        for (const QString& e : events) {
            for (const QString& p : prefixes) {
                if (e.startsWith(p)) {
                    out.append(e);
                    break;
                }
            }
        }
        return out;
    }
    bool contains(const QString& e) const { return events.contains(e); }

    QStringList events;
    std::array<tScriptDataBank, MAXBANKS> banks{};

private:
    void add(const QString& e) { events.append(e); }
};

} // namespace

class TestScriptRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsTheBanksOnce();
    void onDemandRegistersAreNotPolled();
    void writesChangedLinesOnly();
    void clearsLinesPastTheScript();
    void forcedBanksAllLand();
    void breakPointsBeforeTheStart();
    void runCommands();
    void startsOutsideTheBanksAreNotSent();
    void statesFromTheStatusWord();
    void commandHandOver();
    void commandContinue();
    void valueRelays();
    void portClosing();

private:
    // Starts port, device and runner; the module's array is preset with the records first.
    bool start(const QMap<int, tScriptData>& preset = {});
    bool waitReady();
    // Waits until every call queued into the runner so far has run, and the port thread has
    // sent what they queued, by a stop command whose frame marks the end.
    bool barrier();
    // Frames of one register and message type, from the frame record index on.
    QList<SimFrameRecord> frames(int registerId, int type, int from = 0) const;
    template <typename F> void call(F&& f)
    {
        QMetaObject::invokeMethod(m_runner, std::forward<F>(f), Qt::QueuedConnection);
    }
    KVRegister* arrayRegister() const { return KVHandler::registerGet(m_device, kArray); }

    std::unique_ptr<ControllerFixture> m_fx;
    QSharedPointer<SimDevice> m_sim;
    QString m_port;
    KVController* m_controller = nullptr;
    KVDevice* m_device = nullptr;
    QThread* m_thread = nullptr;
    ScriptRunner* m_runner = nullptr;
    std::unique_ptr<RunnerLog> m_log;
};

void TestScriptRunner::initTestCase()
{
    registerScriptMetaTypes();
}

void TestScriptRunner::init()
{
    m_fx.reset(new ControllerFixture);
    m_fx->scanOnly(kAddress, kAddress);
    QString error;
    QVERIFY2(SimConfig::loadFile(QStringLiteral(LISARN_FILTER_SIM_CONFIG), m_fx->bus(), &error), qPrintable(error));
    m_fx->bus()->setFrameRecordCapacity(0); // every frame, the whole array pass included
    m_sim = m_fx->bus()->device(kAddress);
    QVERIFY(m_sim);
    QCOMPARE(m_sim->moduleType(), quint16(0x0099));
}

void TestScriptRunner::cleanup()
{
    if (m_thread) {
        m_thread->quit();
        QVERIFY(m_thread->wait(10000));
        delete m_thread; // its end deleted the runner
        m_thread = nullptr;
    }
    m_runner = nullptr;
    m_log.reset();
    m_sim.reset();
    m_fx.reset();
    m_device = nullptr;
    m_controller = nullptr;
}

bool TestScriptRunner::start(const QMap<int, tScriptData>& preset)
{
    for (auto it = preset.cbegin(); it != preset.cend(); ++it) {
        if (!m_sim->setElements(kArray, it.key(), ScriptImage::encode(it.value())))
            return false;
    }
    // No request here is meant to time out: the simulated module answers from a thread of this
    // process, which a busy machine may hold up, and a repeated write counts twice.
    m_port = m_fx->addPtyPort(250);
    if (m_port.isEmpty())
        return false;
    // The module is entered as the port's predefined device, as the program's simulator session
    // enters it: the scan never probes it, so a reply held up by a busy machine cannot lose it.
    m_fx->handler()->addPreDefinedDevice(m_port, kAddress, m_sim->moduleType());
    m_fx->openAll({m_port});
    m_device = m_fx->waitForDevice(m_port, kAddress, DevModeNormal);
    m_controller = m_fx->handler()->ControllerGet(m_port);
    if (!m_device || !m_controller)
        return false;

    // The extension's way: a thread of its own, started runs startScriptRunner, finished
    // deletes the runner.
    m_thread = new QThread;
    m_runner = new ScriptRunner(m_fx->handler(), m_controller, m_device);
    m_runner->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_runner, &ScriptRunner::startScriptRunner);
    connect(m_thread, &QThread::finished, m_runner, &QObject::deleteLater);
    m_log.reset(new RunnerLog(m_runner));
    m_thread->start();
    return true;
}

bool TestScriptRunner::waitReady()
{
    return QTest::qWaitFor([this] { return m_log->contains(QStringLiteral("ready")); }, 20000);
}

QList<SimFrameRecord> TestScriptRunner::frames(int registerId, int type, int from) const
{
    QList<SimFrameRecord> out;
    for (const SimFrameRecord& f : m_fx->bus()->framesSince(from)) {
        if (f.registerId == registerId && f.type == type && f.handledBy == kAddress)
            out.append(f);
    }
    return out;
}

bool TestScriptRunner::barrier()
{
    // The stop command leaves after everything queued before it on the dedicated path (bank
    // and breakpoint writes); its own frame is the marker.
    const int before = frames(0xF0, kMsgWrite).size();
    call([r = m_runner] { r->scriptStop(); });
    return QTest::qWaitFor([&] { return frames(0xF0, kMsgWrite).size() > before; }, HALVIO_TEST_WAIT_MS);
}

// ---------------------------------------------------------------------------------------------

void TestScriptRunner::readsTheBanksOnce()
{
    const tScriptData first = record(0x38, 0x30, 0x7FC0000000001388ULL);
    const tScriptData last = record(0x28, 0x00, 5);
    QVERIFY(start({{0, first}, {3 * MAXLINES + 17, record(0x90, 0x12, ~0ULL)}, {3999, last}}));
    QVERIFY(waitReady());

    // The array is read 24 records at a time, each read after its index went to 0x8F.
    QList<qint64> indexes;
    for (const SimFrameRecord& f : frames(kArray, kMsgRead)) {
        if (indexes.isEmpty() || indexes.last() != f.index) // a read before the sweep was set up
            indexes.append(f.index);
    }
    QList<qint64> sweep;
    for (qint64 i = 0; i <= 3984; i += 24)
        sweep.append(i);
    QCOMPARE(indexes.mid(0, sweep.size()), sweep);
    const QList<SimFrameRecord> all = m_fx->bus()->frames();
    for (int i = 1; i < all.size(); ++i) {
        const SimFrameRecord& f = all.at(i);
        if (f.registerId == kArray && f.type == kMsgRead && f.index > 0) {
            QCOMPARE(int(all.at(i - 1).registerId), int(kIndexRegister));
            QCOMPARE(hex(all.at(i - 1).data), hex(le32(quint32(f.index))));
        }
    }

    // Banks 0 to 7, then ready, once.
    QCOMPARE(m_log->withPrefix({"array", "ready"}),
             (QStringList{"array 0", "array 1", "array 2", "array 3", "array 4", "array 5", "array 6", "array 7",
                          "ready"}));
    QVERIFY(m_log->banks[0][0] == first);
    QVERIFY(m_log->banks[3][17] == record(0x90, 0x12, ~0ULL));
    QVERIFY(m_log->banks[7][499] == last);
    QVERIFY(isZeroRecord(m_log->banks[5][250]));

    // The array is no longer polled ...
    QTRY_VERIFY(!arrayRegister()->isLive());
    const int reads = frames(kArray, kMsgRead).size();
    QTest::qWait(200);
    QCOMPARE(frames(kArray, kMsgRead).size(), reads);

    // ... and element 3999 arriving a second time announces nothing. Later reads do not change
    // the runner's copy either: it follows its own writes from now on.
    const tScriptData behind = record(0x80, 0x00, 0);
    QVERIFY(m_sim->setElements(kArray, 2 * MAXLINES, ScriptImage::encode(behind)));
    const int from = m_fx->bus()->frameCount();
    arrayRegister()->setIsLive(true);
    const auto secondPassDone = [&] {
        for (const SimFrameRecord& f : frames(kArray, kMsgRead, from)) {
            if (f.index == 3984)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(secondPassDone(), 20000);
    QTRY_VERIFY(!arrayRegister()->isLive()); // switched off again on element 3999
    QVERIFY(barrier());
    QCOMPARE(m_log->withPrefix({"array", "ready"}).size(), 9);
    const int writesFrom = m_fx->bus()->frameCount();
    call([r = m_runner, behind] { r->setModuleScriptData(2, lines({behind}), false); });
    QVERIFY(barrier());
    QCOMPARE(frames(kArray, kMsgWrite, writesFrom).size(), 1);
}

void TestScriptRunner::onDemandRegistersAreNotPolled()
{
    // The runner's thread is held right after each of them was made, while the port thread polls;
    // the variables, polled, are read then, for contrast.
    const quint8 polled = ScriptRunner::RegScriptVariables;
    const QList<quint8> watched{ ScriptRunner::RegScriptCommand, polled, ScriptRunner::RegScriptPresets,
                                 ScriptRunner::RegScriptBreakPoints }; // in the order of creation
    CreationHold hold(m_fx->bus(), kAddress, watched);
    QVERIFY(start());
    QVERIFY(waitReady());
    QCOMPARE(hold.held(), watched);
    QCOMPARE(hold.liveWhenHeld(), QList<quint8>({ polled }));
    QCOMPARE(hold.readWhileHeld(), QList<quint8>({ polled }));
}

void TestScriptRunner::writesChangedLinesOnly()
{
    QVERIFY(start());
    QVERIFY(waitReady());

    QVector<tScriptData> bank(8);
    bank[3] = record(0x28, 0x00, 0);
    bank[7] = record(0x48, 0x00, 0x3F000000);
    const int from = m_fx->bus()->frameCount();
    call([r = m_runner, bank] { r->setModuleScriptData(2, lines(bank.toList()), false); });
    QVERIFY(barrier());

    // Two writes of one record each, at 1003 and 1007, each right after its index.
    QStringList writes;
    for (const SimFrameRecord& f : m_fx->bus()->framesSince(from)) {
        if (f.type != kMsgWrite || (f.registerId != kIndexRegister && f.registerId != kArray))
            continue;
        writes.append(QStringLiteral("%1 %2").arg(int(f.registerId), 2, 16).arg(f.registerId == kArray ? QString::number(f.index) : hex(f.data)));
    }
    QCOMPARE(writes, (QStringList{"8f " + hex(le32(1003)), "f2 1003", "8f " + hex(le32(1007)), "f2 1007"}));
    const QList<SimFrameRecord> arrayWrites = frames(kArray, kMsgWrite, from);
    QCOMPARE(hex(arrayWrites.at(0).data), hex(ScriptImage::encode(bank[3])));
    QCOMPARE(hex(arrayWrites.at(1).data), hex(ScriptImage::encode(bank[7])));
    QCOMPARE(hex(m_sim->elements(kArray, 1003, 1)), hex(ScriptImage::encode(bank[3])));
    QCOMPARE(hex(m_sim->elements(kArray, 1007, 1)), hex(ScriptImage::encode(bank[7])));
}

void TestScriptRunner::clearsLinesPastTheScript()
{
    QMap<int, tScriptData> preset;
    QList<tScriptData> script;
    for (int line = 0; line < 30; ++line) {
        preset.insert(4 * MAXLINES + line, record(0x78, 0x00, quint64(line)));
        if (line < 10)
            script.append(record(0x78, 0x00, quint64(line)));
    }
    QVERIFY(start(preset));
    QVERIFY(waitReady());

    // Ten unchanged lines over thirty: one write of the twenty lines past them, all zero.
    int from = m_fx->bus()->frameCount();
    call([r = m_runner, script] { r->setModuleScriptData(4, lines(script), false); });
    QVERIFY(barrier());
    QList<SimFrameRecord> writes = frames(kArray, kMsgWrite, from);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.at(0).index, qint64(4 * MAXLINES + 10));
    QCOMPARE(writes.at(0).data, QByteArray(20 * SCRIPT_IMAGE_SIZE, '\0'));
    QCOMPARE(m_sim->elements(kArray, 4 * MAXLINES + 10, 20), QByteArray(20 * SCRIPT_IMAGE_SIZE, '\0'));
    QCOMPARE(hex(m_sim->elements(kArray, 4 * MAXLINES + 9, 1)), hex(ScriptImage::encode(script.at(9))));

    // The same list again writes nothing.
    from = m_fx->bus()->frameCount();
    call([r = m_runner, script] { r->setModuleScriptData(4, lines(script), false); });
    QVERIFY(barrier());
    QVERIFY(frames(kArray, kMsgWrite, from).isEmpty());
    QVERIFY(frames(kIndexRegister, kMsgWrite, from).isEmpty());

    // Forced, every line of the list is written again, in runs of 24.
    from = m_fx->bus()->frameCount();
    QList<tScriptData> longer;
    for (int line = 0; line < 30; ++line)
        longer.append(record(0x78, 0x00, quint64(line)));
    call([r = m_runner, longer] { r->setModuleScriptData(4, lines(longer), true); });
    QVERIFY(barrier());
    writes = frames(kArray, kMsgWrite, from);
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0).index, qint64(4 * MAXLINES));
    QCOMPARE(writes.at(0).data.size(), 24 * SCRIPT_IMAGE_SIZE);
    QCOMPARE(writes.at(1).index, qint64(4 * MAXLINES + 24));
    QCOMPARE(writes.at(1).data.size(), 6 * SCRIPT_IMAGE_SIZE);
}

void TestScriptRunner::forcedBanksAllLand()
{
    QVERIFY(start());
    QVERIFY(waitReady());

    // Eight whole banks at once: 168 runs, more than the register's queue of 100 holds. The
    // runs it refuses are queued again as it empties; every line lands.
    QByteArray expected;
    std::array<ScriptLineDataList, MAXBANKS> banks;
    for (int bank = 0; bank < MAXBANKS; ++bank) {
        QList<tScriptData> script;
        for (int line = 0; line < MAXLINES; ++line) {
            script.append(record(0x38, quint8(0x20 + bank), (quint64(bank) << 32) | quint64(line + 1)));
            ScriptImage::append(expected, script.last());
        }
        banks[size_t(bank)] = lines(script);
    }
    const int from = m_fx->bus()->frameCount();
    call([r = m_runner, banks] {
        for (int bank = 0; bank < MAXBANKS; ++bank)
            r->setModuleScriptData(bank, banks[size_t(bank)], true);
    });
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->elements(kArray, 0, SCRIPT_ARRAY_ELEMENTS) == expected, 60000);
    QVERIFY(arrayRegister()->getWriteOverflowCnt() > 0); // the queue did refuse runs
    QVERIFY(barrier());
    QCOMPARE(frames(kArray, kMsgWrite, from).size(), MAXBANKS * 21);
}

void TestScriptRunner::breakPointsBeforeTheStart()
{
    QVERIFY(start());
    QVERIFY(waitReady());

    call([r = m_runner] {
        r->setModuleBreakPoints(1, {3, 7, 12});
        r->enableDataMonitor(true, false);
    });
    QVERIFY(barrier());

    // Starting bank 1 sends its breakpoints, then the start command.
    int from = m_fx->bus()->frameCount();
    call([r = m_runner] { r->scriptStart(1, 0); });
    QTRY_VERIFY(!frames(0xF0, kMsgWrite, from).isEmpty());
    const QByteArray empty = QByteArray::fromHex("FFFF");
    QStringList writes;
    for (const SimFrameRecord& f : m_fx->bus()->framesSince(from)) {
        if (f.type == kMsgWrite)
            writes.append(QStringLiteral("%1: %2").arg(int(f.registerId), 2, 16).arg(hex(f.data)));
    }
    QCOMPARE(writes.mid(0, 2), (QStringList{"f5: " + hex(QByteArray::fromHex("030007000C00") + empty.repeated(13)),
                                            "f0: 02 00 00 00"}));

    // Bank 0 has none of them.
    from = m_fx->bus()->frameCount();
    call([r = m_runner] { r->scriptStart(0, 0); });
    QTRY_VERIFY(!frames(0xF0, kMsgWrite, from).isEmpty());
    QCOMPARE(hex(frames(0xF5, kMsgWrite, from).value(0).data), hex(empty.repeated(16)));

    // With the data monitor off the module runs without breakpoints.
    from = m_fx->bus()->frameCount();
    call([r = m_runner] {
        r->enableDataMonitor(false, false);
        r->scriptStart(1, 0);
    });
    QTRY_VERIFY(!frames(0xF0, kMsgWrite, from).isEmpty());
    QCOMPARE(hex(frames(0xF5, kMsgWrite, from).last().data), hex(empty.repeated(16)));
}

void TestScriptRunner::runCommands()
{
    QVERIFY(start());
    QVERIFY(waitReady());

    struct Command
    {
        std::function<void(ScriptRunner*)> call;
        int registerId;
        const char* bytes;
    };
    const QList<Command> commands{
        {[](ScriptRunner* r) { r->scriptStart(6, 12); }, 0xF0, "07 00 0C 00"},
        {[](ScriptRunner* r) { r->scriptStartSingle(2, 499); }, 0xF1, "03 00 F3 01"},
        {[](ScriptRunner* r) { r->scriptPause(); }, 0xF0, "00 01 00 00"},
        {[](ScriptRunner* r) { r->scriptContinue(); }, 0xF1, "00 01 00 00"},
        {[](ScriptRunner* r) { r->scriptForward(); }, 0xF1, "00 00 00 00"},
        {[](ScriptRunner* r) { r->scriptCommandPause(44); }, 0xF0, "00 01 00 00"},
        {[](ScriptRunner* r) { r->scriptStop(); }, 0xF0, "00 00 00 00"},
    };
    // A write whose reply comes after the port's time-out goes again, and its repeat may reach
    // the module after the next command was given: besides its own bytes, a command's register
    // may only see the bytes the command before wrote there.
    QMap<int, QString> before; // register -> the bytes the last command wrote there
    for (const Command& c : commands) {
        const int from = m_fx->bus()->frameCount();
        const QString bytes = QString::fromLatin1(c.bytes);
        call([r = m_runner, f = c.call] { f(r); });
        const auto written = [&] {
            QStringList out;
            for (const SimFrameRecord& f : frames(c.registerId, kMsgWrite, from))
                out.append(hex(f.data));
            return out;
        };
        QTRY_VERIFY(written().contains(bytes));
        for (const QString& w : written())
            QVERIFY2(w == bytes || w == before.value(c.registerId), qPrintable(w));
        before[c.registerId] = bytes;
    }
    // The command register is written only, never read.
    QVERIFY(frames(0xF1, kMsgRead).isEmpty());
}

void TestScriptRunner::startsOutsideTheBanksAreNotSent()
{
    QVERIFY(start());
    QVERIFY(waitReady());
    const int from = m_fx->bus()->frameCount();
    call([r = m_runner] {
        r->scriptStartSingle(2, MAXLINES);
        r->scriptStart(0, MAXLINES);
        r->scriptStart(MAXBANKS, 0);
        r->scriptStartSingle(-1, 3);
        r->scriptCommandContinue(MAXLINES);
    });
    QVERIFY(barrier());
    QCOMPARE(frames(0xF0, kMsgWrite, from).size(), 1); // the barrier's own stop
    QVERIFY(frames(0xF1, kMsgWrite, from).isEmpty());
}

void TestScriptRunner::statesFromTheStatusWord()
{
    QVERIFY(start());
    QVERIFY(waitReady());
    QTRY_VERIFY(m_log->contains(QStringLiteral("state 0 0 0 0"))); // the requested first reading

    struct Case
    {
        QByteArray reply;
        QStringList events; // trigger values and state, in order
    };
    const QList<Case> cases{
        {startStop(2, 4, 0x0061), {"triggerConfig 0", "triggerStatus 0", "state 5 1 4 0"}},
        {startStop(2, 5, 0x0021), {"triggerConfig 0", "triggerStatus 0", "state 4 1 5 0"}},
        {startStop(3, 6, 0x0311), {"triggerConfig 3", "triggerStatus 0", "state 3 2 6 0"}},
        {startStop(3, 7, 0x0109), {"triggerConfig 1", "triggerStatus 0", "state 2 2 7 0"}},
        {startStop(3, 8, 0x0005), {"triggerConfig 0", "triggerStatus 1", "state 1 2 8 0"}},
        {startStop(0, 9, 0x8000), {"triggerConfig 0", "triggerStatus 0", "state 7 0 9 0"}},
        {startStop(8, 499, 0x0000), {"triggerConfig 0", "triggerStatus 0", "state 0 7 499 0"}},
    };
    for (const Case& c : cases) {
        m_log->events.clear();
        m_sim->setRegister(0xF0, c.reply);
        QTRY_COMPARE(m_log->withPrefix({"trigger", "state"}), c.events);
    }

    // An unchanged reading signals nothing; a requested one signals all three again.
    QTest::qWait(100);
    QVERIFY(m_log->withPrefix({"state"}).size() == 1);
    m_log->events.clear();
    call([r = m_runner] { r->enableDataMonitor(true, true); });
    QTRY_COMPARE(m_log->withPrefix({"trigger", "state"}),
                 (QStringList{"triggerConfig 0", "triggerStatus 0", "state 0 7 499 0"}));

    // A new error code is reported with the held state.
    m_log->events.clear();
    m_sim->setRegister(0xF7, QByteArray::fromHex("05"));
    QTRY_COMPARE(m_log->withPrefix({"state"}), QStringList{"state 0 7 499 5"});
}

void TestScriptRunner::commandHandOver()
{
    const tScriptData show = record(0x90, 0x11, 7);
    QVERIFY(start({{5, show}, {8, record(0x28, 0x00, 5)}, {3 * MAXLINES + 20, record(0x90, 0x21, 0)}}));
    QVERIFY(waitReady());
    QTRY_VERIFY(m_log->contains(QStringLiteral("state 0 0 0 0")));

    // Halted at a PC-side command: the command is handed over before the state.
    m_log->events.clear();
    m_sim->setRegister(0xF0, startStop(1, 5, 0x0081));
    QTRY_COMPARE(m_log->withPrefix({"command", "state"}),
                 (QStringList{"command 0 5 0 " + hex(ScriptImage::encode(show)), "state 6 0 5 0"}));

    // A requested reading of the same halt does not hand the command over again.
    m_log->events.clear();
    call([r = m_runner] { r->enableDataMonitor(true, true); });
    QTRY_COMPARE(m_log->withPrefix({"command", "state"}), QStringList{"state 6 0 5 0"});

    // The next halt is handed over, also straight from the last one.
    m_log->events.clear();
    m_sim->setRegister(0xF0, startStop(4, 20, 0x00C1));
    QTRY_COMPARE(m_log->withPrefix({"command", "state"}),
                 (QStringList{"command 3 20 0 90 21 00 00 00 00 00 00 00 00", "state 6 3 20 0"}));

    // Halted at an ordinary line: the state, no command.
    m_log->events.clear();
    m_sim->setRegister(0xF0, startStop(1, 8, 0x0081));
    QTRY_COMPARE(m_log->withPrefix({"command", "state"}), QStringList{"state 6 0 8 0"});

    // Paused by the PC for a command, the module reports the line after it running: the PC
    // still has the command (no hand-over, the line holds none).
    const int from = m_fx->bus()->frameCount();
    call([r = m_runner] { r->scriptCommandPause(5); });
    QTRY_VERIFY(!frames(0xF0, kMsgWrite, from).isEmpty());
    m_log->events.clear();
    m_sim->setRegister(0xF0, startStop(1, 6, 0x0001));
    QTRY_VERIFY(m_log->contains(QStringLiteral("state 6 0 6 0")));
    QVERIFY(m_log->withPrefix({"command"}).isEmpty());
}

void TestScriptRunner::commandContinue()
{
    QVERIFY(start());
    QVERIFY(waitReady());

    // Running module: the continue goes to the command register with the given line, also on
    // the last line of a bank.
    for (quint16 line : {quint16(5), quint16(499)}) {
        m_sim->setRegister(0xF0, startStop(1, line, 0x0081));
        QTRY_VERIFY(m_log->contains(QStringLiteral("state 6 0 %1 0").arg(line)));
        const int from = m_fx->bus()->frameCount();
        call([r = m_runner, line] { r->scriptCommandContinue(line); });
        QTRY_VERIFY(!frames(0xF1, kMsgWrite, from).isEmpty());
        QCOMPARE(hex(frames(0xF1, kMsgWrite, from).first().data), hex(startStop(0x0100, line, 0).left(4)));
    }

    // Stopped module: restarted after the reported line ...
    m_sim->setRegister(0xF0, startStop(3, 41, 0x0000));
    QTRY_VERIFY(m_log->contains(QStringLiteral("state 0 2 41 0")));
    int from = m_fx->bus()->frameCount();
    call([r = m_runner] { r->scriptCommandContinue(7); });
    QTRY_VERIFY(!frames(0xF0, kMsgWrite, from).isEmpty());
    QCOMPARE(hex(frames(0xF0, kMsgWrite, from).first().data), QStringLiteral("03 00 2A 00"));

    // ... but not after its last line.
    m_sim->setRegister(0xF0, startStop(3, 499, 0x0000));
    QTRY_VERIFY(m_log->contains(QStringLiteral("state 0 2 499 0")));
    from = m_fx->bus()->frameCount();
    call([r = m_runner] { r->scriptCommandContinue(499); });
    QVERIFY(barrier());
    QCOMPARE(frames(0xF0, kMsgWrite, from).size(), 1); // the barrier's own stop
    QVERIFY(frames(0xF1, kMsgWrite, from).isEmpty());
}

void TestScriptRunner::valueRelays()
{
    QVERIFY(start());
    // The first readings are requested: every value is signalled once.
    QTRY_VERIFY(m_log->contains(QStringLiteral("wavelength 500")));
    QTRY_VERIFY(m_log->contains(QStringLiteral("bandwidth 5")));
    QTRY_VERIFY(m_log->contains(QStringLiteral("power 1")));
    QTRY_VERIFY(m_log->contains(QStringLiteral("shutterConfig 0")));
    QTRY_VERIFY(m_log->contains(QStringLiteral("powerConfig 0")));
    QTRY_VERIFY(m_log->contains(QStringLiteral("var16 0")));
    QTRY_VERIFY(m_log->contains(QStringLiteral("delay 0")));

    QByteArray variables(68, '\0');
    KVHandler::SetFloat32(variables, 3.5f, 60);
    m_sim->setRegister(0xF3, variables);
    QTRY_VERIFY(m_log->contains(QStringLiteral("var16 3.5")));

    QByteArray filter;
    KVHandler::SetInt16(filter, 6328, 0);
    KVHandler::SetInt16(filter, 15, 2);
    KVHandler::SetInt32(filter, 2500000, 4);
    m_sim->setRegister(0x32, filter);
    QTRY_VERIFY(m_log->contains(QStringLiteral("wavelength 632.8")));
    QTRY_VERIFY(m_log->contains(QStringLiteral("power 2.5")));

    // Presets are polled while the data monitor is on.
    QByteArray presets(128, '\0');
    KVHandler::SetInt16(presets, 4880, 8);
    KVHandler::SetInt16(presets, 100, 10);
    KVHandler::SetFloat32(presets, 0.25f, 12);
    m_sim->setRegister(0xF4, presets);
    call([r = m_runner] { r->enableDataMonitor(true, false); });
    QTRY_VERIFY(m_log->contains(QStringLiteral("preset2 488 10 0.25")));
}

void TestScriptRunner::portClosing()
{
    QVERIFY(start());
    QVERIFY(waitReady());

    // Another port's closing changes nothing.
    QVERIFY(QMetaObject::invokeMethod(m_runner, "priControllerClosing", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("/dev/other"))));
    const int from = m_fx->bus()->frameCount();
    call([r = m_runner] { r->scriptStart(0, 3); });
    QTRY_VERIFY(!frames(0xF0, kMsgWrite, from).isEmpty());
    QVERIFY(!m_log->contains(QStringLiteral("closed")));

    // Its own port's closing ends the runner's work; later commands are ignored.
    m_fx->handler()->ControllerCloseAll();
    QTRY_VERIFY(m_log->contains(QStringLiteral("closed")));
    QVERIFY(QMetaObject::invokeMethod(m_runner, [r = m_runner] {
        r->scriptStart(1, 0);
        r->setModuleScriptData(1, lines({record(0x80, 0, 0)}), true);
    }, Qt::BlockingQueuedConnection));
}

QTEST_MAIN(TestScriptRunner)
#include "tst_scriptrunner.moc"
