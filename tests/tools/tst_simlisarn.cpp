// The simulated Lisarn filter module of the combined Lisarn set: its script engine over the
// script registers (start, report, filter, delays, branches, errors, breakpoints, pause, single
// steps, PC-side commands) and its self-test and self-calibration, on a clock the test moves.
#include "simbus.h"
#include "simconfig.h"
#include "simframe.h"
#include "simlisarndevice.h"

#include <QtTest>

#include <cstring>

namespace {

// The bus address that `init` fetches the filter module from, and that `write` and `read` send
// every request to.
constexpr quint8 kFilterAddress = 15;

// Copies the float's four bytes into an integer rather than casting a pointer, so a script record
// can carry a float in its value field.
quint32 bitsOf(float f)
{
    quint32 b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Rebuilds a little-endian 32-bit pattern from four bytes at offset, then copies it into a float.
// Each byte passes through quint8 so a high byte does not sign-extend. Four bytes must exist at
// offset, since QByteArray::at does not range-check past the end.
float floatAt(const QByteArray& bytes, int offset)
{
    quint32 b = 0;
    for (int i = 0; i < 4; ++i)
        b |= quint32(quint8(bytes.at(offset + i))) << (8 * i);
    float f = 0;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Fills the command, index and 64-bit value fields of one script record; the helpers below each
// pack their arguments into these three fields.
SimScriptRecord rec(quint8 command, quint8 index, quint64 value = 0)
{
    SimScriptRecord r;
    r.command = command;
    r.index = index;
    r.value = value;
    return r;
}

// The records of the script lines the tests use, as the editor compiles them.
const quint64 kNoPower = quint64(0x7FC00000) << 32;
SimScriptRecord stop() { return rec(0x00, 0xF0); }
SimScriptRecord gotoLine(int line) { return rec(0x28, 0x00, quint64(line)); }
SimScriptRecord gosub(int line) { return rec(0x78, 0x00, quint64(line)); }
SimScriptRecord ret() { return rec(0x80, 0x00); }
// Wavelength tenths go in bits 0 to 15, bandwidth in bits 16 to 31 and the power pattern in the
// high word; the defaults leave bandwidth 0 and kNoPower, and the rows show both leave the current
// setting in place.
SimScriptRecord setFilters(int tenths, int bandwidth = 0, quint64 power = kNoPower)
{
    return rec(0x38, 0x30, quint64(tenths) | (quint64(bandwidth) << 16) | power);
}
// Preset n goes to index 0x40 + n - 1, so preset 1 is 0x40 and preset 2 is 0x41, the index the
// preset row later names as its source.
SimScriptRecord setPreset(int preset, int tenths, int bandwidth)
{
    return rec(0x38, quint8(0x40 + preset - 1), quint64(tenths) | (quint64(bandwidth) << 16) | kNoPower);
}
// The operation is added to command 0x38, so assign gives 0x38 and add gives 0x39; the index is
// the variable id and the value is the float's bit pattern.
SimScriptRecord setVar(int id, int op, float value) { return rec(quint8(0x38 + op), quint8(id), bitsOf(value)); }
// The comparison is added to command 0x68; the low 32 bits hold the compared float and the high 32
// bits the target line.
SimScriptRecord ifVar(int id, int comparison, float value, int line)
{
    return rec(quint8(0x68 + comparison), quint8(id), bitsOf(value) | (quint64(line) << 32));
}
// The delay in seconds travels as the float's bit pattern in the low 32 bits.
SimScriptRecord delay(float seconds) { return rec(0x48, 0x00, bitsOf(seconds)); }
// The edge code sits in the value; the rows use 0 to 3.
SimScriptRecord waitTrigger(int edge) { return rec(0x50, 0x00, quint64(edge)); }
SimScriptRecord dialogContinue() { return rec(0x90, 0x21); }

// Encodes the records in order, so record i becomes script line i of whichever bank the image is
// written to.
QByteArray image(const QList<SimScriptRecord>& lines)
{
    QByteArray b;
    for (const SimScriptRecord& r : lines)
        b += r.encode();
    return b;
}

// Appends up to three 16-bit words in little-endian order and stops at the first negative one. The
// third defaults to -1, so words(3, 0) gives four bytes and words(3, 1, 0) gives six.
QByteArray words(quint16 a, quint16 b, int c = -1)
{
    QByteArray bytes;
    for (int w : {int(a), int(b), c}) {
        if (w < 0)
            break;
        bytes.append(char(w & 0xFF)).append(char((w >> 8) & 0xFF));
    }
    return bytes;
}

// Variable ids and the VAR1 slot of 0xF3.
constexpr int kVar1 = 0x20;
constexpr int kVar2 = 0x21;
// Offsets added to 0x38 by setVar.
constexpr int kAssign = 0, kAdd = 1;
// Offsets added to 0x68 by ifVar.
constexpr int kLess = 2, kEqual = 0;

} // namespace

// Talks to one SimLisarnDevice through process() directly, with no bus traffic, on a clock the
// test sets. `init` builds a fresh bus for each test function and `cleanup` tears it down.
class TstSimLisarn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scriptRuns_data();
    void scriptRuns();
    void delayAndTriggerWait_data();
    void delayAndTriggerWait();
    void breakpointContinueAndSingleSteps();
    void pauseFreezesTheScript();
    void pcSideCommandWaitsForTheContinue_data();
    void pcSideCommandWaitsForTheContinue();
    void dialogWhileSteppingKeepsTheSubroutine();
    void statusSetFromOutsideEndsTheRun();
    void selfTest_data();
    void selfTest();
    void selfCalibration_data();
    void selfCalibration();
    void badSettingsAreRefused_data();
    void badSettingsAreRefused();

private:
    SimReply write(quint8 reg, const QByteArray& data);
    QByteArray read(quint8 reg);
    void load(const QList<SimScriptRecord>& lines, int bank = 0);
    void at(qint64 ms);
    float var(int k);

    // Owned here and deleted in `cleanup`.
    SimBus* m_bus = nullptr;
    // Shared reference that keeps the device alive while `m_dev`, a raw downcast of it, is in use.
    QSharedPointer<SimDevice> m_keep;
    SimLisarnDevice* m_dev = nullptr;
    // Milliseconds the installed clock lambda returns; it is read on each call, so assigning it
    // moves the device's time.
    qint64 m_now = 0;
};

// Loads the configured set into a new bus and downcasts the device at the filter address. QVERIFY
// aborts the test function if either step fails.
void TstSimLisarn::init()
{
    m_bus = new SimBus;
    QString error;
    QVERIFY2(SimConfig::loadFile(QStringLiteral(LISARN_SIM_CONFIG), m_bus, &error), qPrintable(error));
    m_keep = m_bus->device(kFilterAddress);
    m_dev = dynamic_cast<SimLisarnDevice*>(m_keep.data());
    QVERIFY(m_dev);
    // The clock starts at 1000, so `at(ms)` counts from a nonzero start.
    m_now = 1000;
    // The lambda captures this, so later changes to `m_now` are seen without installing the clock
    // again.
    m_dev->setClock([this] { return m_now; });
    // A fixed wall clock makes any result that depends on the time of day identical on every run.
    m_dev->setWallClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); });
}

// Drops both references to the device before deleting the bus that holds it.
void TstSimLisarn::cleanup()
{
    m_dev = nullptr;
    m_keep.reset();
    delete m_bus;
    m_bus = nullptr;
}

// Every write carries master 0xFA and a good CRC, so only the register and data decide the reply.
SimReply TstSimLisarn::write(quint8 reg, const QByteArray& data)
{
    SimRequest request;
    request.destination = kFilterAddress;
    request.master = 0xFA;
    request.type = SimMsg::Write;
    request.registerId = reg;
    request.data = data;
    request.crcOk = true;
    return m_dev->process(request);
}

// Anything other than a Data reply becomes the literal bytes "nack". A refused read then fails the
// comparison visibly instead of comparing as empty data.
QByteArray TstSimLisarn::read(quint8 reg)
{
    SimRequest request;
    request.destination = kFilterAddress;
    request.master = 0xFA;
    request.type = SimMsg::Read;
    request.registerId = reg;
    request.crcOk = true;
    const SimReply reply = m_dev->process(request);
    return reply.type == SimMsg::Data ? reply.data : QByteArray("nack");
}

// Bank b starts at element b * Lines of the script array. A failing QVERIFY here returns only from
// load, not from the test.
void TstSimLisarn::load(const QList<SimScriptRecord>& lines, int bank)
{
    QVERIFY(m_dev->setElements(SimLisarnScript::ArrayRegister, bank * SimLisarnScript::Lines, image(lines)));
}

// Sets the time relative to init's start and calls advance so the device runs whatever is due by
// then.
void TstSimLisarn::at(qint64 ms)
{
    m_now = 1000 + ms;
    m_dev->advance();
}

// Reads the whole variables register and takes the float at 4 * k, so var(0) is the first
// variable.
float TstSimLisarn::var(int k)
{
    return floatAt(read(SimLisarnScript::VariablesRegister), 4 * k);
}

// Each row loads its script into bank 2, starts it, lets 100 ms pass and states the register
// contents expected. In report the second word is the line the run ended on, and the third is 0
// after a normal end and 0x8000 after an error.
void TstSimLisarn::scriptRuns_data()
{
    QTest::addColumn<QByteArray>("script");   // bank 2
    QTest::addColumn<QByteArray>("report");   // 0xF0 after 100 ms
    QTest::addColumn<int>("error");           // 0xF7
    QTest::addColumn<QByteArray>("filter");   // 0x32
    QTest::addColumn<float>("var1");
    QTest::addColumn<int>("other");          // another register changed by the script, -1: none
    QTest::addColumn<int>("offset");         // where in it
    QTest::addColumn<QByteArray>("content"); // its bytes there

    // Filter bytes for rows whose script leaves the filter alone. The first little-endian word is
    // 0x1388, 5000 tenths.
    const QByteArray home = QByteArray::fromHex("8813320040420F00"); // 500.0 nm, 5.0 nm, 1 mW
    auto row = [&](const char* name, const QList<SimScriptRecord>& lines, const QByteArray& report, int error,
                   const QByteArray& filter, float var1, int other = -1, int offset = 0,
                   const QByteArray& content = QByteArray()) {
        QTest::newRow(name) << image(lines) << report << error << filter << var1 << other << offset << content;
    };
    // The first two words become 0x17EB and 0x0019, that is 6123 and 25; kNoPower leaves the last
    // four bytes as they were.
    row("set filters moves the filter", {setFilters(6123, 25), stop()}, words(3, 1, 0x0000), 0,
        QByteArray::fromHex("EB17190040420F00"), 0);
    // Bandwidth 0 keeps the 0x0032 already set, while the power pattern in the high word changes
    // the last four bytes.
    row("set filters with power", {setFilters(4500, 0, quint64(bitsOf(2.5f)) << 32), stop()}, words(3, 1, 0), 0,
        QByteArray::fromHex("94113200A0252600"), 0);
    // Adding 10 to variable 0x10 raises the first word from 0x1388 (5000) to 0x13EC (5100). The
    // variable counts whole units while the register holds tenths.
    row("wavelength variable", {setVar(0x10, kAdd, 10), stop()}, words(3, 1, 0), 0,
        QByteArray::fromHex("EC13320040420F00"), 0);
    row("goto skips a line", {gotoLine(2), setFilters(6000), stop()}, words(3, 2, 0), 0, home, 0);
    row("gosub and return", {gosub(3), setVar(kVar1, kAssign, 7), stop(), setVar(kVar1, kAssign, 5), ret()},
        words(3, 2, 0), 0, home, 7);
    row("if loops until the count", {setVar(kVar1, kAdd, 1), ifVar(kVar1, kLess, 3, 0), stop()}, words(3, 2, 0), 0,
        home, 3);
    row("if return", {gosub(2), stop(), ifVar(kVar1, kEqual, 0, 0xFFFF), setVar(kVar1, kAssign, 9)},
        words(3, 1, 0), 0, home, 0);
    row("empty line ends", {setVar(kVar1, kAssign, 1)}, words(3, 1, 0), 0, home, 1);
    // Here other, offset and content check the register a variable write reaches: assigning 1 to
    // 0x15 puts 01000000 into register 0x66.
    row("shutter mode opens the shutter", {setVar(0x15, kAssign, 1), stop()}, words(3, 1, 0), 0, home, 0, 0x66, 0,
        QByteArray::fromHex("01000000"));
    row("power mode", {setVar(0x14, kAssign, 3), stop()}, words(3, 1, 0), 0, home, 0, 0x31, 0,
        QByteArray::fromHex("0300"));
    // The preset goes to index 0x41 and the next line takes the filter from it. Register 0xF4 then
    // holds 5500, 30 and, in its last four bytes, the high word of kNoPower.
    row("preset, then the filter from it", {setPreset(2, 5500, 30), rec(0x30, 0x30, 0x41), stop()}, words(3, 2, 0), 0,
        QByteArray::fromHex("7C151E0040420F00"), 0, 0xF4, 8, QByteArray::fromHex("7C151E000000C07F"));
    row("shutter mode out of range", {setVar(0x15, kAssign, 3)}, words(3, 0, 0x8000), 4, home, 0, 0x30, 0,
        QByteArray::fromHex("00"));
    row("unknown command", {rec(0xE0, 0x00)}, words(3, 0, 0x8000), 1, home, 0);
    row("goto past the bank", {gotoLine(500)}, words(3, 0, 0x8000), 2, home, 0);
    row("read-only variable", {setVar(0x13, kAssign, 1)}, words(3, 0, 0x8000), 3, home, 0);
    row("wavelength beyond the edge", {setFilters(10010)}, words(3, 0, 0x8000), 4, home, 0);
    row("bandwidth beyond the widest", {setFilters(6000, 501)}, words(3, 0, 0x8000), 4, home, 0);
    row("goto its own line", {setVar(kVar1, kAssign, 1), gotoLine(1)}, words(3, 1, 0x8000), 5, home, 1);
    row("gosub without end", {gosub(1), gosub(0)}, words(3, 0, 0x8000), 6, home, 0);
    row("return without gosub", {ret()}, words(3, 0, 0x8000), 7, home, 0);
}

void TstSimLisarn::scriptRuns()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, report);
    QFETCH(int, error);
    QFETCH(QByteArray, filter);
    QFETCH(float, var1);
    QFETCH(int, other);
    QFETCH(int, offset);
    QFETCH(QByteArray, content);

    // Bank 2 begins at element 2 * Lines.
    QVERIFY(m_dev->setElements(SimLisarnScript::ArrayRegister, 2 * SimLisarnScript::Lines, script));
    QCOMPARE(write(SimLisarnScript::StartStopRegister, words(3, 0)).type, quint8(SimMsg::Ack));
    // Every row's script has ended or failed within these 100 ms.
    at(100);
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), report.toHex());
    // The first byte of the error register holds the code, 0 after a normal end.
    QCOMPARE(int(read(SimLisarnScript::ErrorRegister).at(0)), error);
    QCOMPARE(read(0x32).toHex(), filter.toHex());
    QCOMPARE(var(0), var1);
    // Only rows that name a register compare it, and only content.size() bytes from offset.
    if (other >= 0)
        QCOMPARE(read(quint8(other)).mid(offset, content.size()).toHex(), content.toHex());
}

// A waitingStatus of 0 skips the check during the wait.
void TstSimLisarn::delayAndTriggerWait_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("waitingAt");     // ms after the start
    QTest::addColumn<int>("waitingStatus"); // 0xF0 status word then
    QTest::addColumn<int>("doneAt");

    // The trigger input of the set toggles every 2 s: low until 2 s, high until 4 s.
    QTest::newRow("delay") << image({delay(1.5f), stop()}) << 1400 << 0x0009 << 1600;
    // Edge 3 waits for the rise at 2 s: still waiting at 1.9 s, done at 2.1 s.
    QTest::newRow("trigger rising") << image({waitTrigger(3), stop()}) << 1900 << 0x0011 << 2100;
    // Edge 2 waits for the fall at 4 s.
    QTest::newRow("trigger falling") << image({waitTrigger(2), stop()}) << 3900 << 0x0015 << 4100;
    // Edge 1 is met at 2000 ms, the moment the input goes high.
    QTest::newRow("trigger high") << image({waitTrigger(1), stop()}) << 1900 << 0x0011 << 2000;
    // Edge 0 is met at once, since the input starts low, so only the end at 10 ms is checked.
    QTest::newRow("trigger low") << image({waitTrigger(0), stop()}) << 0 << 0x0000 << 10;
}

// Times here are absolute from the device clock's zero and advance() is never called. The test
// relies on a read alone bringing the script up to `m_now`.
void TstSimLisarn::delayAndTriggerWait()
{
    QFETCH(QByteArray, script);
    QFETCH(int, waitingAt);
    QFETCH(int, waitingStatus);
    QFETCH(int, doneAt);

    m_now = 0; // the trigger input's phase starts at the device clock's zero
    QVERIFY(m_dev->setElements(SimLisarnScript::ArrayRegister, 0, script));
    write(SimLisarnScript::StartStopRegister, words(1, 0));
    if (waitingStatus != 0) {
        m_now = waitingAt;
        QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 0, waitingStatus).toHex());
    }
    m_now = doneAt;
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 1, 0).toHex());
}

void TstSimLisarn::breakpointContinueAndSingleSteps()
{
    load({setVar(kVar1, kAdd, 1), setVar(kVar1, kAdd, 1), setVar(kVar1, kAdd, 1), stop()});
    QByteArray breakpoints(32, char(0xFF));
    breakpoints.replace(0, 2, words(1, 0).left(2));
    write(SimLisarnScript::BreakpointRegister, breakpoints);

    write(SimLisarnScript::StartStopRegister, words(1, 0));
    at(50);
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 1, 0x0021).toHex());
    QCOMPARE(var(0), 1.0f);
    write(SimLisarnScript::CommandRegister, words(0x0100, 0)); // continue past the breakpoint
    at(100);
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 3, 0).toHex());
    QCOMPARE(var(0), 3.0f);

    // Single steps from line 0: each forward runs one line and halts before the next; the
    // breakpoint does not stop a step, and a continue runs to the end.
    write(SimLisarnScript::CommandRegister, words(1, 0));
    at(200);
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 0, 0x0041).toHex());
    QCOMPARE(var(0), 3.0f);
    for (int line = 1; line <= 2; ++line) {
        write(SimLisarnScript::CommandRegister, words(0, 0));
        at(200 + 10 * line);
        QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, quint16(line), 0x0041).toHex());
        QCOMPARE(var(0), 3.0f + line);
    }
    write(SimLisarnScript::CommandRegister, words(0x0100, 0));
    at(300);
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 3, 0).toHex());
    QCOMPARE(var(0), 6.0f);
}

// Each loop pass adds 1 and waits 10 ms, so var1 grows while the script runs and must stand still
// while it is paused.
void TstSimLisarn::pauseFreezesTheScript()
{
    load({setVar(kVar1, kAdd, 1), delay(0.01f), gotoLine(0)});
    write(SimLisarnScript::StartStopRegister, words(1, 0));
    at(100);
    // Word 0x0100 written to the start register pauses the run; the check reads the low byte of
    // the status word.
    write(SimLisarnScript::StartStopRegister, words(0x0100, 0));
    const QByteArray paused = read(SimLisarnScript::StartStopRegister);
    QCOMPARE(quint8(paused.at(4)) & 0x41, 0x41);
    const float counted = var(0);
    // After 100 ms of 10 ms delays the loop has run more than three times.
    QVERIFY(counted > 3);
    at(1000);
    QCOMPARE(var(0), counted);
    // Resuming goes through the command register, not the start register.
    write(SimLisarnScript::CommandRegister, words(0x0100, 0));
    at(1200);
    QVERIFY(var(0) > counted + 3);
    // Writing zeros to the start register ends the run and clears the status word.
    write(SimLisarnScript::StartStopRegister, words(0, 0));
    QCOMPARE(read(SimLisarnScript::StartStopRegister).mid(4).toHex(), QByteArray("0000"));
}

void TstSimLisarn::pcSideCommandWaitsForTheContinue_data()
{
    QTest::addColumn<bool>("pauseFirst"); // a dialog: the PC pauses, then continues after it
    QTest::newRow("fluorophore: continue") << false;
    QTest::newRow("dialog: pause, then continue") << true;
}

void TstSimLisarn::pcSideCommandWaitsForTheContinue()
{
    QFETCH(bool, pauseFirst);
    load({setVar(kVar1, kAssign, 0), dialogContinue(), setVar(kVar1, kAssign, 1), stop()});
    write(SimLisarnScript::StartStopRegister, words(1, 0));
    at(100);
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 1, 0x0081).toHex());
    int line = 1;
    if (pauseFirst) {
        write(SimLisarnScript::StartStopRegister, words(0x0100, 0));
        at(200);
        QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 2, 0x0041).toHex());
        QCOMPARE(var(0), 0.0f);
        line = 2;
    }
    write(SimLisarnScript::CommandRegister, words(0x0100, quint16(line)));
    at(300);
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 3, 0).toHex());
    QCOMPARE(var(0), 1.0f);
}

// No time passes between these commands, so each command acts as soon as it is written.
void TstSimLisarn::dialogWhileSteppingKeepsTheSubroutine()
{
    // The PC's answers to a dialog met in single steps: pause, then single steps from the
    // line after it.
    load({gosub(2), stop(), dialogContinue(), ret()});
    write(SimLisarnScript::CommandRegister, words(1, 0));
    write(SimLisarnScript::CommandRegister, words(0, 0));
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 2, 0x0041).toHex());
    write(SimLisarnScript::CommandRegister, words(0, 0));
    // The next step reaches the dialog line and holds there with 0x0081.
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 2, 0x0081).toHex());
    write(SimLisarnScript::StartStopRegister, words(0x0100, 0));
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 3, 0x0041).toHex());
    write(SimLisarnScript::CommandRegister, words(1, 3));
    write(SimLisarnScript::CommandRegister, words(0, 0));
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 1, 0x0041).toHex());
    write(SimLisarnScript::CommandRegister, words(0x0100, 0));
    at(100);
    // Error 0 shows the return address survived the dialog, the pause and the new step start; a
    // lost one would end in error 7.
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), words(1, 1, 0).toHex());
    QCOMPARE(int(read(SimLisarnScript::ErrorRegister).at(0)), 0);
}

// setRegister changes the status without a bus write. After that the loop no longer counts, and
// the register keeps exactly the bytes written.
void TstSimLisarn::statusSetFromOutsideEndsTheRun()
{
    load({setVar(kVar1, kAdd, 1), gotoLine(0)});
    write(SimLisarnScript::StartStopRegister, words(1, 0));
    at(100);
    // words(1, 5, 0x0081) written by hand.
    const QByteArray outside = QByteArray::fromHex("010005008100");
    m_dev->setRegister(SimLisarnScript::StartStopRegister, outside);
    at(200);
    // Sampled after the outside write, so any further counting between 200 and 300 ms would change
    // var1.
    const float counted = var(0);
    at(300);
    QCOMPARE(read(SimLisarnScript::StartStopRegister), outside);
    QCOMPARE(var(0), counted);
}

// Continue and skip run every sub-test and end with 11 messages; abort stops after 8, with result
// 3 both in the last message and in the record.
void TstSimLisarn::selfTest_data()
{
    QTest::addColumn<int>("userCommand");  // at the waiting sub-test: 2 abort, 3 skip, 4 continue
    QTest::addColumn<int>("lastResult");   // of the whole test (message 99)
    QTest::addColumn<int>("recordResult"); // in the last-run record
    QTest::addColumn<int>("messages");
    QTest::newRow("continue") << 4 << 99 << 0 << 11;
    QTest::newRow("skip") << 3 << 99 << 0 << 11;
    QTest::newRow("abort") << 2 << 3 << 3 << 8;
}

void TstSimLisarn::selfTest()
{
    QFETCH(int, userCommand);
    QFETCH(int, lastResult);
    QFETCH(int, recordResult);
    QFETCH(int, messages);
    // Guard bytes the self-test command must carry after its command word.
    const QByteArray key = QByteArray::fromHex("C5913D6A");
    // Writes the 2-byte command followed by the four guard bytes to register 0x98.
    auto command = [&](int c) { return write(0x98, words(quint16(c), 0).left(2) + key).type; };
    // Puts the message number n in the first byte of register 0x8F, then reads the message it
    // selects.
    auto message = [&](int n) {
        write(0x8F, QByteArray::fromHex("00000000").replace(0, 1, QByteArray(1, char(n))));
        return read(SimLisarnProcedures::TestMessageRegister);
    };

    // Six bytes with no guard are refused with a Nack.
    QCOMPARE(write(0x98, words(1, 0, 0)).type, quint8(SimMsg::Nack)); // without the guard number
    QCOMPARE(command(1), quint8(SimMsg::Ack));
    QCOMPARE(read(0x99).toHex(), words(1, 1).toHex());
    QCOMPARE(message(0).left(5).toHex(), QByteArray("0101000000"));
    QVERIFY(message(0).mid(5).startsWith("Emission off"));
    // The script start is acknowledged but ignored during the self-test, so the report stays all
    // zeros.
    QCOMPARE(write(SimLisarnScript::StartStopRegister, words(1, 0)).type, quint8(SimMsg::Ack));
    QCOMPARE(read(SimLisarnScript::StartStopRegister).toHex(), QByteArray("000000000000")); // no script now

    // Six sub-tests of 400 ms pass, the seventh (test 10) waits for the user.
    at(6 * 400 + 50);
    // With six sub-tests done, register 0x99 reads 5 and 7, and message 6 names test 10.
    QCOMPARE(read(0x99).toHex(), words(5, 7).toHex());
    QCOMPARE(message(5).left(5).toHex(), QByteArray("0602000000"));
    QCOMPARE(message(6).left(5).toHex(), QByteArray("0a05000000"));
    // Twenty seconds later it still waits, so the wait has no timeout.
    at(20000);
    QCOMPARE(read(0x99).toHex(), words(5, 7).toHex());

    QCOMPARE(command(userCommand), quint8(SimMsg::Ack));
    at(30000);
    // After the answer the state reads 2 and the message count.
    QCOMPARE(read(0x99).toHex(), words(2, quint16(messages)).toHex());
    const QByteArray last = message(messages - 1);
    QCOMPARE(last.left(5).toHex(), (QByteArray(1, char(99)) + words(2, quint16(lastResult))).toHex());
    const QByteArray info = read(SimLisarnProcedures::InformationRegister);
    // The last-run record starts with six fixed bytes and then the result word.
    QCOMPARE(info.left(8).toHex(), (QByteArray::fromHex("09070E05031A") + words(quint16(recordResult), 0).left(2)).toHex());
    QCOMPARE(info.mid(8, 6).toHex(), QByteArray("000000000000")); // the calibration's part untouched
}

void TstSimLisarn::selfCalibration_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("completed") << false;
    QTest::newRow("stopped") << true;
}

void TstSimLisarn::selfCalibration()
{
    QFETCH(bool, stopped);
    // Filter bytes from before the calibration, which must be back once it ends.
    const QByteArray filter = read(0x32);
    const QByteArray key = QByteArray::fromHex("E1478B2F");
    // Ten bytes: command word, 3, 0, followed by the guard bytes.
    auto command = [&](int c) { return write(0x9C, words(quint16(c), 3, 0) + key).type; };

    QCOMPARE(command(1), quint8(SimMsg::Ack));
    QCOMPARE(read(0x9D).toHex(), QByteArray("0100"));
    // Only the first word moves during the sweep; the other filter bytes keep their values.
    at(4000); // half way from 400.0 to 1000.0 nm
    QCOMPARE(read(0x32).left(2).toHex(), words(7000, 0).left(2).toHex());
    QCOMPARE(read(0x32).mid(2), filter.mid(2));
    if (stopped)
        QCOMPARE(command(2), quint8(SimMsg::Ack));
    // By 9000 ms the procedure is over either way, register 0x9D reads zero and the filter is
    // restored.
    at(9000);
    QCOMPARE(read(0x9D).toHex(), QByteArray("0000"));
    QCOMPARE(read(0x32), filter);

    const QByteArray info = read(SimLisarnProcedures::InformationRegister);
    // The calibration's record at bytes 8 to 15 ends with 1 when stopped and 0 when completed.
    QCOMPARE(info.mid(8, 8).toHex(), (QByteArray::fromHex("09070E05031A") + words(stopped ? 1 : 0, 0).left(2)).toHex());
    // Bytes 16 and 17 hold 1 only after a completed run.
    QCOMPARE(info.mid(16, 2).toHex(), words(stopped ? 0 : 1, 0).left(2).toHex());
    // Index 0 is selected in 0x8F before the power density read.
    write(0x8F, QByteArray(4, '\0'));
    const float first = floatAt(read(SimLisarnProcedures::PowerDensityRegister), 0);
    // A stopped calibration leaves the first value at 1.0; a completed one lowers it and writes
    // the other two values.
    if (stopped) {
        QCOMPARE(first, 1.0f);
        return;
    }
    QVERIFY(first > 0.2f && first < 1.0f);
    QCOMPARE(floatAt(info, 18), 97.125f);
    QCOMPARE(floatAt(read(SimLisarnProcedures::SpectrometerRegister), 0), 1.04f);
}

// Each row is spliced into a device object with module type 0x99.
void TstSimLisarn::badSettingsAreRefused_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::newRow("line time 0") << QByteArray(R"("lisarn": { "lineMs": 0 })");
    QTest::newRow("sub-test id 99") << QByteArray(R"("lisarn": { "selfTest": [ { "id": 99 } ] })");
    QTest::newRow("sub-test without id") << QByteArray(R"("lisarn": { "selfTest": [ { "name": "x" } ] })");
    QTest::newRow("logs too") << QByteArray(R"("lisarn": {}, "logs": { "primary": { "kind": "fast" } })");
}

void TstSimLisarn::badSettingsAreRefused()
{
    QFETCH(QByteArray, device);
    SimBus bus;
    QString error;
    // The failing load must report a message and leave no device on the bus.
    QVERIFY(!SimConfig::load(R"({ "devices": [ { "address": 1, "moduleType": "0x99", )" + device + "} ] }", &bus,
                             &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(bus.devices().isEmpty());
    // The same bus then accepts a minimal lisarn device, so the failed load left it usable.
    QVERIFY(SimConfig::load(R"({ "devices": [ { "address": 1, "moduleType": "0x99", "lisarn": {} } ] })", &bus,
                            &error));
}

QTEST_MAIN(TstSimLisarn)
#include "tst_simlisarn.moc"
