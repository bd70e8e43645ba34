/*
 * Drives the module's script engine from the PC through bus registers. startScriptRunner builds
 * the registers from one table, hooks their read slots and starts a 1 ms single-shot loop that
 * keeps retrying script-array writes refused by a full queue. Commands are two 16-bit words
 * written to the start/stop or command register. Bank writes are compared with the held copy in
 * moduleBanks and sent as runs of consecutive changed lines. Start/stop readings set bankId,
 * lineNmb and statusWord, from which the state is derived and PC-side commands are handed over.
 * Value readings are signalled only when they changed or were requested, against caches that start
 * as NaN.
 */
#include "scriptrunner.h"

#include "kvcontroller.h"
#include "kvdevice.h"
#include "kvhandler.h"
#include "kvregister.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// scriptPause and scriptCommandPause write it to the start/stop register; scriptContinue, and
// scriptCommandContinue when not stepping, write it to the command register.
constexpr quint16 kCommandPause = 0x0100;    // first word of pause (0xF0) and continue (0xF1)
// Written into each of the 16 breakpoint slots that holds no line, so the module always receives a
// full image.
constexpr quint16 kEmptyBreakPoint = 0xFFFF;

// Status word of the start/stop register.
constexpr quint16 kStatusRunning = 0x0001;
// evaluateState tests these bits in a fixed priority: command, single step, breakpoint, trigger,
// delay. The trigger-input bit is only relayed as the trigger status.
constexpr quint16 kStatusTriggerInput = 0x0004;
constexpr quint16 kStatusDelay = 0x0008;
constexpr quint16 kStatusTrigger = 0x0010;
constexpr quint16 kStatusBreakPoint = 0x0020;
constexpr quint16 kStatusSingleStep = 0x0040;
constexpr quint16 kStatusCommand = 0x0080;
// Consulted only when the running bit is clear, where it chooses StateStoppedError over
// StateStopped.
constexpr quint16 kStatusError = 0x8000;

// Records with a command from 0x90 to 0x9F, both ends included, are the ones handed to the PC. For
// example 0x9F counts and 0xA0 does not.
bool isPcSideCommand(const tScriptData& record)
{
    return record.command >= 0x90 && record.command <= 0x9F;
}

// A new reading differs from the held one when the values differ or either is NaN.
bool differs(float held, float value)
{
    // The caches start as NaN, so the first reading always counts as a change. A NaN reading
    // counts as a change every time.
    return std::isnan(held) || std::isnan(value) || held != value;
}

using ValueSignal = void (ScriptRunner::*)(float);
using PresetSignal = void (ScriptRunner::*)(float, float, float);

// Indexed by position in the variables register: entries 0-15 are the user variables and entry 16
// is the delay variable. onRegScriptVariablesRead indexes this table with k up to
// variables.size(), so both must stay at 17.
const ValueSignal kVariableSignals[17] = {
    &ScriptRunner::sigUserVar01Changed, &ScriptRunner::sigUserVar02Changed, &ScriptRunner::sigUserVar03Changed,
    &ScriptRunner::sigUserVar04Changed, &ScriptRunner::sigUserVar05Changed, &ScriptRunner::sigUserVar06Changed,
    &ScriptRunner::sigUserVar07Changed, &ScriptRunner::sigUserVar08Changed, &ScriptRunner::sigUserVar09Changed,
    &ScriptRunner::sigUserVar10Changed, &ScriptRunner::sigUserVar11Changed, &ScriptRunner::sigUserVar12Changed,
    &ScriptRunner::sigUserVar13Changed, &ScriptRunner::sigUserVar14Changed, &ScriptRunner::sigUserVar15Changed,
    &ScriptRunner::sigUserVar16Changed, &ScriptRunner::sigDelayVarChanged,
};

// Indexed by preset position in the presets register. Its length must stay equal to
// presets.size(), because onRegScriptPresetsRead indexes it with k up to that size.
const PresetSignal kPresetSignals[16] = {
    &ScriptRunner::sigFilterPreset01Changed, &ScriptRunner::sigFilterPreset02Changed,
    &ScriptRunner::sigFilterPreset03Changed, &ScriptRunner::sigFilterPreset04Changed,
    &ScriptRunner::sigFilterPreset05Changed, &ScriptRunner::sigFilterPreset06Changed,
    &ScriptRunner::sigFilterPreset07Changed, &ScriptRunner::sigFilterPreset08Changed,
    &ScriptRunner::sigFilterPreset09Changed, &ScriptRunner::sigFilterPreset10Changed,
    &ScriptRunner::sigFilterPreset11Changed, &ScriptRunner::sigFilterPreset12Changed,
    &ScriptRunner::sigFilterPreset13Changed, &ScriptRunner::sigFilterPreset14Changed,
    &ScriptRunner::sigFilterPreset15Changed, &ScriptRunner::sigFilterPreset16Changed,
};

} // namespace

// A value outside the enum falls through the switch and gives an empty string.
QString runnerStateText(eRunnerState state)
{
    switch (state) {
    case StateStopped: return QCoreApplication::translate("ScriptRunner", "Stopped");
    case StateRunning: return QCoreApplication::translate("ScriptRunner", "Running");
    case StateWaitingDelay: return QCoreApplication::translate("ScriptRunner", "Waiting delay");
    case StateWaitingTrigger: return QCoreApplication::translate("ScriptRunner", "Waiting trigger");
    case StateStoppedOnBreakpoint: return QCoreApplication::translate("ScriptRunner", "Stopped on breakpoint");
    case StateSinglestepping: return QCoreApplication::translate("ScriptRunner", "Singlestepping");
    case StateWaitingCommand: return QCoreApplication::translate("ScriptRunner", "Waiting command");
    case StateStoppedError: return QCoreApplication::translate("ScriptRunner", "Stopped error");
    }
    return QString();
}

// ScriptErrorNone and any code outside 1-7 give an empty string.
QString scriptErrorText(int errorCode)
{
    switch (errorCode) {
    case ScriptErrorUnknownCommand: return QCoreApplication::translate("ScriptRunner", "Unknown command");
    case ScriptErrorIllegalLineNumber: return QCoreApplication::translate("ScriptRunner", "Illegal line number");
    case ScriptErrorIllegalIndex: return QCoreApplication::translate("ScriptRunner", "Illegal index");
    case ScriptErrorIllegalValue: return QCoreApplication::translate("ScriptRunner", "Illegal value");
    case ScriptErrorSameLineNumber: return QCoreApplication::translate("ScriptRunner", "Goto/Gosub same linenumber");
    case ScriptErrorTooManyGosub: return QCoreApplication::translate("ScriptRunner", "To many Gosub");
    case ScriptErrorReturnWithoutGosub: return QCoreApplication::translate("ScriptRunner", "Return without Gosub");
    default: return QString();
    }
}

// portName is copied here, so priControllerClosing can still match the closing port after the
// controller pointer is gone. Without a controller it stays empty, and no closing report then
// matches.
ScriptRunner::ScriptRunner(KVHandler* handler, KVController* controller, KVDevice* device, QObject* parent)
    : QObject(parent)
    , handler(handler)
    , controller(controller)
    , device(device)
    , portName(controller ? controller->pipeName : QString())
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    centerWavelength = bandwidth = powerSet = nan;
    variables.fill(nan);
    for (auto& preset : presets)
        preset.fill(nan);

    // Registered before any queued connection carries these types into another thread. The
    // UnknownType check keeps eRunnerState from being registered a second time.
    registerScriptMetaTypes();
    if (QMetaType::type("eRunnerState") == QMetaType::UnknownType)
        qRegisterMetaType<eRunnerState>("eRunnerState");
    KVHandler::registerMetaTypes();
    // Without a handler, the runner is never told that its port closed.
    if (handler)
        connect(handler, &KVHandler::sigControllerClosing, this, &ScriptRunner::priControllerClosing);
}

ScriptRunner::~ScriptRunner()
{
    started = false;
}

// ---------------------------------------------------------------------------------------------
// Start and loop

void ScriptRunner::startScriptRunner()
{
    // A second call returns at once, so the registers are created only once. Without a device
    // nothing is created and started stays false, which leaves every command ignored.
    if (started || !device)
        return;

    // The register map: polled (live) or not, a read requested at once, no read-back after a
    // write, and the read slot.
    struct RegisterRow
    {
        quint8 id;
        PriorityTypes priority;
        bool live;
        bool requested;
        bool noReadBack;
        QPointer<KVRegister> ScriptRunner::*member;
        ReadSlot slot;
    };
    // The script array is polled but not requested, so its single full pass arrives through
    // polling, and onRegScriptArrayRead switches polling off after the last element. Presets stay
    // unpolled until enableDataMonitor turns them on. The command and breakpoint registers have no
    // read slot and are only written.
    static const RegisterRow kRegisters[] = {
        {RegShutterConfig, PriorityHigh, true, true, false, &ScriptRunner::regShutterConfig,
         &ScriptRunner::onRegShutterConfigRead},
        {RegPowerConfig, PriorityHigh, true, true, false, &ScriptRunner::regPowerConfig,
         &ScriptRunner::onRegPowerConfigRead},
        {RegCenterBandPower, PriorityHigh, true, true, false, &ScriptRunner::regCenterBandPower,
         &ScriptRunner::onRegCenterBandPowerRead},
        {RegStatusBits, PriorityHigh, true, true, false, &ScriptRunner::regStatusBits,
         &ScriptRunner::onRegStatusBitsRead},
        {RegScriptStartStop, PriorityHigh, true, true, false, &ScriptRunner::regScriptStartStop,
         &ScriptRunner::onRegScriptStartStopRead},
        {RegScriptCommand, PriorityLow, false, false, true, &ScriptRunner::regScriptCommand, nullptr},
        {RegScriptArray, PriorityHigh, true, false, true, &ScriptRunner::regScriptArray,
         &ScriptRunner::onRegScriptArrayRead},
        {RegScriptVariables, PriorityHigh, true, false, false, &ScriptRunner::regScriptVariables,
         &ScriptRunner::onRegScriptVariablesRead},
        {RegScriptPresets, PriorityHigh, false, false, false, &ScriptRunner::regScriptPresets,
         &ScriptRunner::onRegScriptPresetsRead},
        {RegScriptBreakPoints, PriorityLow, false, false, false, &ScriptRunner::regScriptBreakPoints, nullptr},
        {RegScriptErrorCode, PriorityLow, true, true, false, &ScriptRunner::regScriptErrorCode,
         &ScriptRunner::onRegScriptErrorCodeRead},
    };

    for (const RegisterRow& row : kRegisters) {
        KVRegister* reg = KVHandler::registerCreate(device.data(), row.id, row.priority, RegDataRaw,
                                                    row.live ? KVHandler::PolledContinuously : KVHandler::ReadOnDemand);
        // Stored through the member pointer, so a failed creation leaves that member null. Every
        // user checks the pointer before writing.
        this->*row.member = reg;
        if (!reg)
            continue;
        if (row.slot)
            reg->connectReader(this, row.slot, row.requested ? KVRegister::RequestRead : KVRegister::TellLastRead);
        if (row.id == RegScriptArray) {
            // A run refused by a full queue is queued again once the queue has room.
            connect(reg, &KVRegister::sigRegisterWriteQueueStatus, this, &ScriptRunner::onRegScriptArrayQueueStatus);
        }
        if (row.requested)
            reg->setReadRequest();
        if (row.noReadBack)
            reg->setIgnoreReadAfterWrite(true);
        if (row.id == RegScriptArray) {
            reg->setWriteQueueEnabled(true);
            // The index runs over every element of all banks, the bank-major number queueArrayRun
            // computes as bank * MAXLINES + line. RunLength is the most records
            // setModuleScriptData puts into one write.
            reg->setIsIndex(true, true, false, 0, SCRIPT_ARRAY_ELEMENTS - 1, RunLength);
        }
    }

    // The timer is created only once. It is single-shot and is restarted at the end of each
    // priMainloop, so ticks never overlap, and clearing started lets the loop lapse.
    if (!m_loopTimer) {
        m_loopTimer = new QTimer(this);
        m_loopTimer->setSingleShot(true);
        m_loopTimer->setTimerType(Qt::PreciseTimer);
        m_loopTimer->setInterval(1);
        connect(m_loopTimer, &QTimer::timeout, this, &ScriptRunner::priMainloop);
    }
    m_loopTimer->start();
    started = true;
}

void ScriptRunner::priMainloop()
{
    // After the port closes, started is false and the timer is not restarted, which ends the loop.
    if (!started)
        return;
    // Retries the runs a full write queue refused earlier, in their original order.
    flushArrayRuns();
    m_loopTimer->start();
}

bool ScriptRunner::isActive() const
{
    return started && device;
}

void ScriptRunner::priControllerClosing(QString pipename)
{
    // Closings of other ports are ignored. An empty portName never matches.
    if (portName.isEmpty() || pipename != portName)
        return;
    handler.clear();
    controller.clear();
    device.clear();
    started = false;
    // Pending runs are dropped because there is no register left to write them to. moduleBanks and
    // banksAnnounced are kept.
    m_arrayRuns.clear();
    emit connectionClosed();
}

// ---------------------------------------------------------------------------------------------
// Commands

void ScriptRunner::writeCommand(KVRegister* reg, quint16 first, quint16 second)
{
    // Drops the command silently when inactive or when the register could not be created.
    if (!isActive() || !reg)
        return;
    QByteArray bytes;
    // A 4-byte frame: first word at offset 0, second at offset 2. For example, scriptStart(2, 10)
    // sends the words 3 and 10.
    KVHandler::SetInt16(bytes, first, 0);
    KVHandler::SetInt16(bytes, second, 2);
    reg->setWriteContent(bytes, RegWritePlain, 0);
}

bool ScriptRunner::inBank(int bank, int line)
{
    return bank >= 0 && bank < MAXBANKS && line >= 0 && line < MAXLINES;
}

void ScriptRunner::scriptStart(int bank, int line)
{
    if (!inBank(bank, line))
        return;
    // Breakpoints go first, as a dedicated write, so they reach the module before the start. The
    // bank is sent 1-based, because a first word of 0 is the stop that scriptStop writes.
    sendBreakPoints(bank);
    stepping = false;
    commandPause = false;
    writeCommand(regScriptStartStop, quint16(bank + 1), quint16(line));
}

void ScriptRunner::scriptStartSingle(int bank, int line)
{
    if (!inBank(bank, line))
        return;
    sendBreakPoints(bank);
    stepping = true;
    commandPause = false;
    // A single-step start goes to the command register, not the start/stop register, and sets
    // stepping.
    writeCommand(regScriptCommand, quint16(bank + 1), quint16(line));
}

void ScriptRunner::scriptPause()
{
    stepping = true;
    // stepping is set before the write. evaluateState and scriptCommandContinue read it.
    writeCommand(regScriptStartStop, kCommandPause, 0);
}

void ScriptRunner::scriptContinue()
{
    stepping = false;
    writeCommand(regScriptCommand, kCommandPause, 0);
}

void ScriptRunner::scriptStop()
{
    stepping = false;
    commandPause = false;
    writeCommand(regScriptStartStop, 0, 0);
}

void ScriptRunner::scriptForward()
{
    stepping = true;
    // Two zero words to the command register. stepping stays set.
    writeCommand(regScriptCommand, 0, 0);
}

void ScriptRunner::scriptCommandPause(int line)
{
    // The line is not used. This is the same write as scriptPause, but it sets commandPause
    // instead of stepping.
    Q_UNUSED(line)
    commandPause = true;
    writeCommand(regScriptStartStop, kCommandPause, 0);
}

void ScriptRunner::scriptCommandContinue(int line)
{
    if (line < 0 || line >= MAXLINES)
        return;
    commandPause = false;
    if (!running) {
        // The module stopped while the PC carried the command out: restart it after the line
        // it reported, unless that was the bank's last line.
        if (lineNmb > MAXLINES - 2)
            return;
        writeCommand(regScriptStartStop, quint16(bankId + 1), quint16(lineNmb + 1));
        return;
    }
    // While running, the continue names the line. The first word is 0 when stepping, so the module
    // keeps single-stepping; otherwise it is kCommandPause.
    writeCommand(regScriptCommand, stepping ? 0 : kCommandPause, quint16(line));
}

void ScriptRunner::setModuleBreakPoints(int bank, QList<int> lines)
{
    // Breakpoints are held for one bank only. They are sent with -1, so when stopped the bank
    // check accepts them.
    breakPointBankId = bank;
    breakPoints = lines;
    sendBreakPoints(-1);
}

void ScriptRunner::sendBreakPoints(int bank)
{
    if (!isActive() || !regScriptBreakPoints)
        return;
    // While running, the breakpoints count only for the bank the module is in. When stopped, -1
    // accepts them and a start passes its own bank. Example: breakpoints held for bank 2 and
    // scriptStart(3, 0) send all 16 slots empty.
    const bool bankMatches = running ? int(bankId) == breakPointBankId : (bank == -1 || bank == breakPointBankId);
    QByteArray image;
    for (int k = 0; k < BreakPointSlots; ++k) {
        // Only the first BreakPointSlots lines are sent, and none at all while the data monitor is
        // off.
        const bool set = k < breakPoints.size() && dataMonitor && bankMatches;
        KVHandler::SetInt16(image, set ? quint16(breakPoints.at(k)) : kEmptyBreakPoint, 2 * k);
    }
    // Dedicated, so that the breakpoints reach the module before a start command queued right
    // after them (the start/stop register would otherwise go first, being the older register).
    regScriptBreakPoints->setDedicatedWriteContent(image, RegWritePlain, 0);
}

void ScriptRunner::enableDataMonitor(bool enable, bool refresh)
{
    dataMonitor = enable;
    // The presets register is polled only while monitoring.
    if (isActive() && regScriptPresets)
        regScriptPresets->setIsLive(enable);
    sendBreakPoints(-1);
    // Fresh reads are requested only when enabling with refresh on an active runner. The
    // start/stop register is among them, so the state is re-emitted even if unchanged.
    if (!enable || !refresh || !isActive())
        return;
    for (KVRegister* reg : {regShutterConfig.data(), regPowerConfig.data(), regCenterBandPower.data(),
                            regScriptStartStop.data(), regScriptVariables.data(), regScriptPresets.data(),
                            regScriptErrorCode.data()}) {
        if (reg)
            reg->setReadRequest();
    }
}

// ---------------------------------------------------------------------------------------------
// Writing a bank

void ScriptRunner::setModuleScriptData(int bank, ScriptLineDataList scriptData, bool forced)
{
    if (!isActive() || bank < 0 || bank >= MAXBANKS)
        return;
    // A reference: each record is updated in place before it is queued, so moduleBanks holds the
    // new bank even while its runs still wait in m_arrayRuns.
    tScriptDataBank& held = moduleBanks[size_t(bank)];
    int runStart = -1;
    int runLast = -1;
    QByteArray runBytes;
    // Queues the open run, if any, and closes it. With no run open it does nothing.
    const auto writeRun = [&] {
        if (runStart >= 0)
            queueArrayRun(bank, runStart, runBytes);
        runStart = -1;
        runBytes.clear();
    };

    for (int line = 0; line < MAXLINES; ++line) {
        tScriptData& record = held[size_t(line)];
        bool write = false;
        if (line < scriptData.size()) {
            const tScriptData& wanted = scriptData.at(line).scriptData;
            write = forced || wanted != record;
            record = wanted;
        } else if (!isZeroRecord(record)) {
            record = tScriptData();
            write = true;
        }
        if (!write)
            continue;
        if (runStart >= 0 && line != runLast + 1)
            writeRun();
        if (runStart < 0)
            runStart = line;
        ScriptImage::append(runBytes, record);
        runLast = line;
        if (runLast - runStart + 1 == RunLength)
            writeRun();
    }
    // Queues the run still open after the last line.
    writeRun();
}

void ScriptRunner::queueArrayRun(int bank, int firstLine, const QByteArray& bytes)
{
    tArrayRun run;
    run.index = quint32(bank * MAXLINES + firstLine);
    run.bytes = bytes;
    m_arrayRuns.append(run);
    flushArrayRuns();
}

void ScriptRunner::flushArrayRuns()
{
    // Runs go out strictly in order. When one is refused, it stays at the head and the flag blocks
    // further attempts until onRegScriptArrayQueueStatus clears it. The next loop tick or queued
    // run then retries.
    while (!m_arrayRuns.isEmpty() && !m_arrayQueueFull && isActive() && regScriptArray) {
        const tArrayRun& run = m_arrayRuns.constFirst();
        if (!regScriptArray->setDedicatedWriteContent(run.bytes, RegWritePlain, run.index)) {
            m_arrayQueueFull = true;
            return;
        }
        // Removed only after the write is accepted, so a refused run is never lost or reordered.
        m_arrayRuns.removeFirst();
    }
}

// Any queue status report clears the flag, whatever queueSize says. The next flushArrayRuns finds
// out whether there is really room.
void ScriptRunner::onRegScriptArrayQueueStatus(KVRegister*, quint8)
{
    // A write left the queue: there is room again.
    m_arrayQueueFull = false;
}

// ---------------------------------------------------------------------------------------------
// Reading the banks

void ScriptRunner::onRegScriptArrayRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                        QByteArray readData, quint32 readIndex, bool)
{
    // A read needs at least one whole record. Bytes of a trailing partial record are dropped by
    // the integer division.
    if (status != RegGetSuccessful || readData.size() < SCRIPT_IMAGE_SIZE)
        return;
    const int count = readData.size() / SCRIPT_IMAGE_SIZE;
    // Rejects reads reaching past the last element. For example, 24 records are accepted only at
    // an index up to SCRIPT_ARRAY_ELEMENTS - 24.
    if (readIndex > quint32(SCRIPT_ARRAY_ELEMENTS - count))
        return;
    const bool last = int(readIndex) + count == SCRIPT_ARRAY_ELEMENTS;
    // The copy is filled by the one pass at start and from then on follows the writes: a read
    // that was under way when polling stopped holds lines older than those written since.
    if (!banksAnnounced) {
        for (int k = 0; k < count; ++k) {
            // The flat element splits into bank element / MAXLINES and line element % MAXLINES.
            const int element = int(readIndex) + k;
            moduleBanks[size_t(element / MAXLINES)][size_t(element % MAXLINES)] =
                ScriptImage::decode(readData, k * SCRIPT_IMAGE_SIZE);
        }
    }
    if (!last)
        return;
    // Polling stops once the final element arrives, whether or not the banks were already
    // announced.
    if (regScriptArray)
        regScriptArray->setIsLive(false);
    if (banksAnnounced)
        return;
    // Announced only once. Later reads never overwrite moduleBanks, which from then on changes
    // only through setModuleScriptData.
    banksAnnounced = true;
    for (int bank = 0; bank < MAXBANKS; ++bank)
        emit sigScriptArrayFromModule(bank, moduleBanks[size_t(bank)]);
    emit sigScriptRunnerReady();
}

// ---------------------------------------------------------------------------------------------
// Following the engine

bool ScriptRunner::recordAt(int bank, int line, tScriptData* record) const
{
    // Out-of-range positions return false and leave record untouched.
    if (bank < 0 || bank >= MAXBANKS || line < 0 || line >= MAXLINES)
        return false;
    *record = moduleBanks[size_t(bank)][size_t(line)];
    return true;
}

eRunnerState ScriptRunner::evaluateState(bool* handOver)
{
    *handOver = false;
    if (!running) {
        // Stepping is cleared whenever the module is not running.
        stepping = false;
        return (statusWord & kStatusError) ? StateStoppedError : StateStopped;
    }
    if (statusWord & kStatusCommand) {
        *handOver = true;
        return StateWaitingCommand;
    }
    tScriptData previous;
    if (lineNmb != 0 && recordAt(bankId, lineNmb - 1, &previous) && isPcSideCommand(previous) && commandPause
        && !stepping) {
        *handOver = true;
        return StateWaitingCommand;
    }
    // Only the first matching bit decides the state, in this order.
    if (statusWord & kStatusSingleStep)
        return StateSinglestepping;
    if (statusWord & kStatusBreakPoint)
        return StateStoppedOnBreakpoint;
    if (statusWord & kStatusTrigger)
        return StateWaitingTrigger;
    if (statusWord & kStatusDelay)
        return StateWaitingDelay;
    return StateRunning;
}

void ScriptRunner::onRegScriptStartStopRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool requested)
{
    if (status != RegGetSuccessful || readData.size() < 2)
        return;
    const quint16 first = KVHandler::GetInt16(readData, 0);
    // The bank word is 1-based. A 0, the stopped case, maps to bank 0.
    const quint16 bank = first == 0 ? 0 : quint16(first - 1);
    const quint16 line = KVHandler::GetInt16(readData, 2);
    const quint16 word = KVHandler::GetInt16(readData, 4);
    const bool unchanged = bank == bankId && line == lineNmb && word == statusWord;
    bankId = bank;
    lineNmb = line;
    statusWord = word;
    // Identical readings are skipped unless requested, for example by the refresh in
    // enableDataMonitor.
    if (unchanged && !requested)
        return;

    const eRunnerState previousState = state;
    const int previousBank = m_handOverBank;
    const int previousLine = m_handOverLine;
    // running must be set before evaluateState, which reads it first.
    running = (word & kStatusRunning) != 0;
    bool handOver = false;
    state = evaluateState(&handOver);
    if (state != StateWaitingCommand) {
        m_handOverBank = -1;
        m_handOverLine = -1;
    } else if (handOver) {
        // A command is handed over once, when the module comes to it; a repeated reading of the
        // same halt does not execute it again.
        const bool entering = previousState != StateWaitingCommand || previousBank != int(bank)
            || previousLine != int(line);
        tScriptData record;
        if (entering && recordAt(bank, line, &record) && isPcSideCommand(record))
            emit sigApplicationCommand(bank, line, stepping, record);
        m_handOverBank = bank;
        m_handOverLine = line;
    }
    // Bits 8 and 9 of the status word, as a value from 0 to 3.
    emit sigTriggerConfigChanged(float((word >> 8) & 3));
    emit sigTriggerStatusChanged((word & kStatusTriggerInput) ? 1.0f : 0.0f);
    emitRunningState();
}

void ScriptRunner::emitRunningState()
{
    emit sigRunningStateChanged(state, bankId, lineNmb, errorCode);
}

void ScriptRunner::onRegScriptErrorCodeRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool)
{
    if (status != RegGetSuccessful)
        return;
    // Only the first byte is read. An unchanged code emits nothing, and a new one is emitted
    // together with the current state.
    const quint8 code = KVHandler::GetInt8(readData, 0);
    if (code == errorCode)
        return;
    errorCode = code;
    emitRunningState();
}

// ---------------------------------------------------------------------------------------------
// Value relays

void ScriptRunner::onRegShutterConfigRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                          QByteArray readData, quint32, bool)
{
    // Relayed on every successful read, without a change check.
    if (status == RegGetSuccessful)
        emit sigShutterConfigChanged(KVHandler::GetInt8(readData, 0));
}

void ScriptRunner::onRegPowerConfigRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                        QByteArray readData, quint32, bool)
{
    if (status == RegGetSuccessful)
        emit sigPowerConfigChanged(KVHandler::GetInt16(readData, 0));
}

void ScriptRunner::onRegStatusBitsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                       QByteArray readData, quint32, bool)
{
    // Only bit 0 of the 32-bit word is relayed.
    if (status == RegGetSuccessful && !readData.isEmpty())
        emit sigShutterStatusChanged((KVHandler::GetInt32(readData, 0) & 1) ? 1.0f : 0.0f);
}

void ScriptRunner::onRegCenterBandPowerRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool requested)
{
    if (status != RegGetSuccessful)
        return;
    // Wavelength and bandwidth come in tenths, power in millionths. For example, raw 5325 gives
    // 532.5 and raw 1500000 gives 1.5.
    const float center = float(KVHandler::GetInt16(readData, 0) / 10.0);
    const float band = float(KVHandler::GetInt16(readData, 2) / 10.0);
    const float power = float(KVHandler::GetInt32(readData, 4) / 1000000.0);
    // A requested read signals all three even when unchanged. The caches are updated afterwards in
    // every case.
    if (requested || differs(centerWavelength, center))
        emit sigWavelengthChanged(center);
    if (requested || differs(bandwidth, band))
        emit sigBandwidthChanged(band);
    if (requested || differs(powerSet, power))
        emit sigPowerSetChanged(power);
    centerWavelength = center;
    bandwidth = band;
    powerSet = power;
}

void ScriptRunner::onRegScriptVariablesRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                            QByteArray readData, quint32, bool requested)
{
    if (status != RegGetSuccessful)
        return;
    for (int k = 0; k < int(variables.size()); ++k) {
        // 17 floats at 4-byte steps, 68 bytes; entry 16 is the delay variable.
        const float value = KVHandler::GetFloat32(readData, 4 * k);
        if (!requested && !differs(variables[size_t(k)], value))
            continue;
        variables[size_t(k)] = value;
        emit(this->*kVariableSignals[k])(value);
    }
}

void ScriptRunner::onRegScriptPresetsRead(KVRegister*, RegGetStatusTypes status, RegDataTypes,
                                          QByteArray readData, quint32, bool requested)
{
    if (status != RegGetSuccessful)
        return;
    for (int k = 0; k < int(presets.size()); ++k) {
        // Each preset takes 8 bytes: wavelength in tenths at 0, bandwidth in tenths at 2 and power
        // as a float at 4, so 16 presets take 128 bytes.
        const float wavelength = float(KVHandler::GetInt16(readData, 8 * k) / 10.0);
        const float band = float(KVHandler::GetInt16(readData, 8 * k + 2) / 10.0);
        const float power = KVHandler::GetFloat32(readData, 8 * k + 4);
        auto& held = presets[size_t(k)];
        // A preset is signalled as a whole when any one of its three values differs.
        if (!requested && !differs(held[0], wavelength) && !differs(held[1], band) && !differs(held[2], power))
            continue;
        held = {wavelength, band, power};
        emit(this->*kPresetSignals[k])(wavelength, band, power);
    }
}
