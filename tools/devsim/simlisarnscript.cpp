/*
 * Runs the filter module's compiled scripts against the simulated device's registers, using the
 * caller's millisecond time as the clock. Writes to the start/stop and command registers start,
 * stop, pause or single-step a bank. advance() then executes 10-byte records from the script array
 * until the engine clock passes now, a wait or halt holds it, or the per-call budget runs out.
 * Set, If, Delay, Wait Trigger, Gosub and Return go through helpers that read and write the
 * filter, shutter, power, preset and variable registers through the device; an illegal line, index
 * or value stops the run and writes an error code. After each advance the engine writes bank, line
 * and status to 0xF0 only when they changed, and it drops its run if 0xF0 no longer holds its last
 * report.
 */
#include "simlisarnscript.h"

#include "simlisarndevice.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

constexpr quint8 kShutterConfig = 0x30;
constexpr quint8 kPowerConfig = 0x31;
constexpr quint8 kFilter = 0x32;
constexpr quint8 kStatusBits = 0x66;
constexpr quint8 kBandwidthLimits = 0x35;
constexpr quint8 kLongPassEdge = 0xBF;
constexpr quint8 kShortPassEdge = 0xD1;

// Variable ids of the script language.
constexpr int kWavelength = 0x10;
constexpr int kBandwidth = 0x11;
constexpr int kPower = 0x12;
constexpr int kPowerStatus = 0x13;
constexpr int kPowerMode = 0x14;
constexpr int kShutterMode = 0x15;
constexpr int kShutterStatus = 0x16;
constexpr int kTriggerMode = 0x17;
constexpr int kTriggerStatus = 0x18;
constexpr int kFirstUserVariable = 0x20;
constexpr int kLastUserVariable = 0x2F;
constexpr int kFilters = 0x30;
constexpr int kFirstPreset = 0x40;
constexpr int kLastPreset = 0x4F;
constexpr int kDelayVariable = 16; // slot of the seconds left in 0xF3
constexpr int kReturnLine = 0xFFFF;

// Reads up to four bytes little-endian and counts bytes past the end as zero, so a short or empty
// register reads as 0; for example {0x34, 0x12} at offset 0 gives 0x1234.
quint32 u32At(const QByteArray& bytes, int offset)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        if (offset + i < bytes.size())
            v |= quint32(quint8(bytes.at(offset + i))) << (8 * i);
    return v;
}

// mid() takes just two bytes, so an offset at or past the end yields 0.
quint16 u16At(const QByteArray& bytes, int offset)
{
    return quint16(u32At(bytes.mid(offset, 2), 0));
}

// Reinterprets the 32 bits as a float without numeric conversion; memcpy keeps this well defined.
float floatOf(quint32 bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

quint32 bitsOf(float f)
{
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Pads a short array with zero bytes first, so writing at offset 4 of an empty array leaves six
// bytes; the low byte goes first.
void put16(QByteArray& bytes, int offset, quint16 v)
{
    if (bytes.size() < offset + 2)
        bytes.append(QByteArray(offset + 2 - bytes.size(), '\0'));
    bytes[offset] = char(v & 0xFF);
    bytes[offset + 1] = char(v >> 8);
}

void put32(QByteArray& bytes, int offset, quint32 v)
{
    // Low half first keeps the 32-bit value little-endian.
    put16(bytes, offset, quint16(v & 0xFFFF));
    put16(bytes, offset + 2, quint16(v >> 16));
}

// A mode number: a whole number from 0 to max.
bool modeOf(float value, int max, int* mode)
{
    // The negated comparison also rejects NaN, which fails both tests; for example 2.0 with max 2
    // gives mode 2, while 1.5 or 3.0 is refused.
    if (!(value >= 0 && value <= max) || value != std::floor(value))
        return false;
    *mode = int(value);
    return true;
}

} // namespace

SimScriptRecord SimScriptRecord::decode(const QByteArray& bytes, int offset)
{
    // Zero padding makes a record read past the array's end decode as command 0, which execute()
    // treats as Stop.
    const QByteArray b = bytes.mid(offset, Size).leftJustified(Size, '\0');
    SimScriptRecord r;
    r.command = quint8(b.at(0));
    r.index = quint8(b.at(1));
    r.value = qFromLittleEndian<quint64>(reinterpret_cast<const uchar*>(b.constData() + 2));
    return r;
}

QByteArray SimScriptRecord::encode() const
{
    QByteArray b(Size, '\0');
    b[0] = char(command);
    b[1] = char(index);
    qToLittleEndian<quint64>(value, reinterpret_cast<uchar*>(b.data() + 2));
    return b;
}

float SimScriptRecord::half(int n) const
{
    // n = 0 takes the low 32 bits of the value and n = 1 the high 32 bits.
    return floatOf(quint32(value >> (32 * n)));
}

SimLisarnScript::SimLisarnScript(SimLisarnDevice& device)
    : m_device(device)
{
}

void SimLisarnScript::setSettings(const Settings& settings)
{
    m_settings = settings;
    // A line time of at least 1 ms makes every executed line move the clock forward; a negative
    // trigger period acts as 0, so the input stays low.
    m_settings.lineMs = qMax(1, settings.lineMs);
    m_settings.triggerPeriodMs = qMax(0, settings.triggerPeriodMs);
}

void SimLisarnScript::startStopWritten(const QByteArray& data, qint64 now)
{
    // Catches up to now under the old state before the command changes it; the advance at the end
    // reports the new state in 0xF0.
    advance(now);
    const int first = u16At(data, 0);
    const int second = u16At(data, 2);
    // A bank number from 1 to 8 starts that bank freely running at line second; 0 stops.
    if (first >= 1 && first <= Banks)
        start(first - 1, second, false, now);
    else if (first == 0)
        stop();
    else if (first == 0x0100 && m_running && m_halt == NoHalt) {
        // A pause at a PC-side command means the PC has taken the command: halt after it.
        if (m_wait == WaitCommand)
            finishCommand();
        // finishCommand() stops the script when the command sat on the bank's last line, so the
        // halt is set only if it still runs.
        if (m_running) {
            m_halt = HaltStep;
            m_haltedAt = now;
            // Stepping stays on, so a later 0 on 0xF1 runs single lines until 0x0100 there lets it
            // run on.
            m_stepping = true;
        }
    }
    advance(now);
}

void SimLisarnScript::commandWritten(const QByteArray& data, qint64 now)
{
    advance(now);
    const int first = u16At(data, 0);
    const int second = u16At(data, 2);
    if (first >= 1 && first <= Banks) {
        // Starts halted before the line given, so the first 0 written to 0xF1 executes that line.
        start(first - 1, second, true, now);
    } else if ((first == 0x0100 || first == 0) && m_running) {
        // 0 means one line then halt again, 0x0100 means run on.
        m_stepping = first == 0;
        if (m_wait == WaitCommand) {
            finishCommand();
            if (m_running && m_stepping) {
                m_halt = HaltStep;
                m_haltedAt = now;
            }
            // The engine waited on the PC, so its clock restarts at now instead of running the
            // missed time as lines.
            m_time = now;
        } else if (m_halt != NoHalt) {
            // With stepping on, advance() runs one line after the resume and then halts again.
            resume(now);
        }
    }
    advance(now);
}

void SimLisarnScript::start(int bank, int line, bool singleStep, qint64 now)
{
    if (m_device.procedureRunning())
        return; // the module runs no script during a self-test or self-calibration
    // Single steps from another line of the bank that runs (the PC goes on after a dialog)
    // keep the subroutines the script is in.
    const bool sameRun = singleStep && m_running && bank == m_bank;
    m_bank = bank;
    m_line = line;
    m_running = true;
    m_reporting = true;
    // Taking the register as it stands keeps reportChangedOutside() from seeing a difference
    // before this run's first report.
    m_lastReport = m_device.registerValue(StartStopRegister);
    m_stepping = singleStep;
    m_skipBreakpoint = false;
    m_wait = NoWait;
    m_halt = singleStep ? HaltStep : NoHalt;
    m_haltedAt = now;
    m_time = now;
    m_waitUntil = -1;
    if (!sameRun)
        m_returnLines.clear();
    m_error = NoError;
    // Clears the last error and the Delay seconds slot for the new run.
    m_device.moduleWrite(ErrorRegister, QByteArray(1, '\0'));
    setUserVariable(kDelayVariable, 0);
    // The state is set before the check, so the report shows this bank, the bad line and the error
    // bit.
    if (line < 0 || line >= Lines)
        fail(IllegalLine);
}

void SimLisarnScript::stop()
{
    // An interrupted Delay leaves no seconds showing in 0xF3.
    if (m_running && m_wait == WaitDelay)
        setUserVariable(kDelayVariable, 0);
    m_running = false;
    m_stepping = false;
    m_wait = NoWait;
    m_halt = NoHalt;
}

void SimLisarnScript::fail(Error error)
{
    // The error stays in m_error and 0xF7 until the next start clears it.
    stop();
    m_error = error;
    m_device.moduleWrite(ErrorRegister, QByteArray(1, char(error)));
}

// A pending wait is shifted by the halted time; for example a Delay ending at 5000, halted at 3000
// and resumed at 4000, now ends at 6000.
void SimLisarnScript::resume(qint64 now)
{
    // A wait pending under the halt goes on for the time it had left.
    if (m_waitUntil >= 0)
        m_waitUntil += now - m_haltedAt;
    m_halt = NoHalt;
    // Lets the line halted at a breakpoint run instead of halting on it again.
    m_skipBreakpoint = true;
    m_time = now; // nothing ran while halted
}

void SimLisarnScript::finishCommand()
{
    m_wait = NoWait;
    nextLine();
}

void SimLisarnScript::nextLine()
{
    if (m_line + 1 >= Lines)
        stop(); // past the bank's last line
    else
        ++m_line;
}

void SimLisarnScript::jump(int target, bool fromGotoOrGosub)
{
    // Only Goto and Gosub reject their own line; Return and If jumps may target the current line.
    if (target < 0 || target >= Lines)
        fail(IllegalLine);
    else if (fromGotoOrGosub && target == m_line)
        fail(SameLine);
    else
        m_line = target;
}

void SimLisarnScript::advance(qint64 now)
{
    m_now = now;
    // When 0xF0 was set from outside, the run ends without writing, and reporting stays off until
    // the next start.
    if (reportChangedOutside()) {
        stop();
        m_reporting = false;
        return;
    }
    // A bounded number of lines per call: a script that loops without waiting still lets the
    // bus answer.
    for (int budget = 100000; m_running && budget > 0; --budget) {
        // Halts and PC-side commands end only through writes to 0xF0 or 0xF1.
        if (m_halt != NoHalt || m_wait == WaitCommand)
            break;
        // A finished wait advances the line and loops again, so the next line can run within this
        // call.
        if (m_wait != NoWait) {
            if (!finishWait(now))
                break;
            continue;
        }
        // The clock is ahead of the caller; with lineMs 1, now 10 and m_time 10, one line runs,
        // m_time becomes 11 and the loop stops here.
        if (m_time > now)
            break;
        if (!m_skipBreakpoint && isBreakpoint(m_line)) {
            m_halt = HaltBreakpoint;
            m_haltedAt = now;
            break;
        }
        m_skipBreakpoint = false;
        const int element = m_bank * Lines + m_line;
        execute(SimScriptRecord::decode(m_device.elements(ArrayRegister, element, 1)));
        // A Delay's end was computed from m_time before this increment, and finishWait() later
        // sets the clock to that end, so the line's own time is absorbed into the wait.
        m_time += m_settings.lineMs;
        // Stepping halts after each line that starts no wait; a line that starts a wait halts when
        // the wait ends, in finishWait().
        if (m_running && m_stepping && m_wait == NoWait) {
            m_halt = HaltStep;
            m_haltedAt = now;
        }
    }
    if (m_running && m_wait == WaitDelay && m_halt == NoHalt)
        setUserVariable(kDelayVariable, float(std::ceil((m_waitUntil - now) / 100.0) / 10.0));
    report();
}

bool SimLisarnScript::finishWait(qint64 now)
{
    qint64 end = -1;
    if (m_wait == WaitDelay) {
        if (now < m_waitUntil)
            return false;
        end = m_waitUntil;
        setUserVariable(kDelayVariable, 0);
    } else {
        // Trigger wait: the first time between the engine clock and now at which the condition
        // holds, or -1.
        end = triggerTime(m_time, now);
        // A time-out that has passed wins when it comes before any trigger found.
        if (m_waitUntil >= 0 && m_waitUntil <= now && (end < 0 || end > m_waitUntil))
            end = m_waitUntil; // time-out
        if (end < 0) {
            // Nothing found yet, so the next call searches only from now on.
            m_time = now;
            return false;
        }
    }
    m_wait = NoWait;
    m_waitUntil = -1;
    // The clock never runs backward, and later lines run from the wait's end even when advance()
    // is called late, so they catch up.
    m_time = qMax(m_time, end);
    nextLine();
    if (m_running && m_stepping) {
        m_halt = HaltStep;
        m_haltedAt = now;
    }
    return true;
}

bool SimLisarnScript::triggerLevel(qint64 time) const
{
    // The input is high during odd periods; with a 100 ms period it is low from 0 to 99 and high
    // from 100 to 199.
    return m_settings.triggerPeriodMs > 0 && (time / m_settings.triggerPeriodMs) % 2 == 1;
}

qint64 SimLisarnScript::triggerTime(qint64 from, qint64 to) const
{
    const qint64 period = m_settings.triggerPeriodMs;
    const bool high = m_triggerEdge == 1;
    // Edge 0 waits for a low level and 1 for a high one. A level already holding returns from;
    // otherwise the next period boundary flips to it.
    if (m_triggerEdge <= 1) { // a level
        if (triggerLevel(from) == high)
            return from;
        if (period <= 0)
            return -1;
        const qint64 next = (from / period + 1) * period;
        return next <= to ? next : -1;
    }
    if (period <= 0)
        return -1;
    // An edge: the input rises at odd multiples of the period and falls at even ones.
    const bool rising = m_triggerEdge == 3;
    // Scans the period boundaries after from up to to. For example, with period 100, from 150 and
    // a falling edge (2), k = 2 gives 200.
    for (qint64 k = from / period + 1; k * period <= to; ++k) {
        if ((k % 2 == 1) == rising)
            return k * period;
    }
    return -1;
}

bool SimLisarnScript::isBreakpoint(int line) const
{
    const QByteArray breakpoints = m_device.registerValue(BreakpointRegister);
    // At most 16 u16 entries; the empty value 0xFFFF matches no line from 0 to 499.
    for (int k = 0; k + 1 < breakpoints.size() && k < 32; k += 2)
        if (u16At(breakpoints, k) == line)
            return true;
    return false;
}

void SimLisarnScript::execute(const SimScriptRecord& r)
{
    // The high nibble picks the command; bit 3 says the operand is a number in the value rather
    // than a variable id; the low three bits are the operation.
    const int op = r.command & 0x07;
    const bool number = r.command & 0x08;
    switch (r.command >> 4) {
    case 0x0: // Stop (and the empty records past a script's end)
        stop();
        return;
    case 0x1: // no operation, comment
        nextLine();
        return;
    case 0x2: // Goto
        jump(r.word(0), true);
        return;
    case 0x3:
        executeSet(r);
        return;
    case 0x4: { // Delay
        float seconds = number ? r.half(0) : 0.0f;
        if (!number) {
            // A Delay without a number takes its seconds from VAR1 to VAR16, named by the index
            // byte.
            if (r.index < kFirstUserVariable || r.index > kLastUserVariable)
                return fail(IllegalIndex);
            seconds = userVariable(r.index - kFirstUserVariable);
        }
        // The negated range test also rejects negative and NaN seconds.
        if (!(seconds >= 0 && seconds <= 1e6f) || op != 0)
            return fail(IllegalValue);
        m_wait = WaitDelay;
        // For example, 2.5 s starting at an engine clock of 1000 ends at 3500.
        m_waitUntil = m_time + qint64(std::llround(double(seconds) * 1000.0));
        return;
    }
    case 0x5: { // Wait Trigger
        // The low four bits give the level or edge (0 to 3), the high half the time-out in
        // seconds, where 0 means none.
        const int edge = int(r.value & 0xF);
        const float timeout = r.half(1);
        if (edge > 3 || !(timeout >= 0 && timeout <= 1e6f))
            return fail(IllegalValue);
        m_triggerEdge = edge;
        m_wait = WaitTrigger;
        m_waitUntil = timeout > 0 ? m_time + qint64(std::llround(double(timeout) * 1000.0)) : -1;
        return;
    }
    case 0x6:
        executeIf(r);
        return;
    case 0x7: // Gosub
        if (m_returnLines.size() >= MaxGosubDepth)
            return fail(TooManyGosub);
        // The return line is pushed before the jump and popped again if the jump fails, so a
        // failed Gosub leaves the stack as it was.
        m_returnLines.append(m_line + 1);
        jump(r.word(0), true);
        if (!m_running)
            m_returnLines.removeLast();
        return;
    case 0x8: // Return
        if (m_returnLines.isEmpty())
            return fail(ReturnWithoutGosub);
        jump(m_returnLines.takeLast(), false);
        return;
    case 0x9: // a command the PC carries out
        // The engine does not carry the command out; the line stays pending until a write to 0xF0
        // or 0xF1 ends it.
        m_wait = WaitCommand;
        return;
    default:
        fail(UnknownCommand);
    }
}

void SimLisarnScript::executeSet(const SimScriptRecord& r)
{
    const int op = r.command & 0x07;
    const bool number = r.command & 0x08;
    const int target = r.index;
    // Operation 0 assigns, 1 adds, 2 subtracts.
    if (op > 2)
        return fail(UnknownCommand);
    // The filter and the presets take wavelength, bandwidth and power together, so only assignment
    // is allowed.
    if (target == kFilters || (target >= kFirstPreset && target <= kLastPreset)) {
        if (op != 0)
            return fail(IllegalIndex);
        int tenths = 0, bandwidth = 0;
        float power = 0;
        if (number) {
            tenths = r.word(0);
            bandwidth = r.word(1);
            power = r.half(1);
        } else {
            // Without a number, the low byte names a preset from 0x40 to 0x4F whose 8 bytes are
            // copied.
            const int source = int(r.value & 0xFF) - kFirstPreset;
            if (source < 0 || source > kLastPreset - kFirstPreset)
                return fail(IllegalIndex);
            const QByteArray preset = m_device.registerValue(PresetsRegister).mid(8 * source, 8);
            tenths = u16At(preset, 0);
            bandwidth = u16At(preset, 2);
            power = floatOf(u32At(preset, 4));
        }
        if (target == kFilters ? setFilter(tenths, bandwidth, power)
                               : setPreset(target - kFirstPreset, tenths, bandwidth, power))
            nextLine();
        return;
    }
    float operand = 0, current = 0;
    if (number)
        operand = r.half(0);
    else if (!variable(int(r.value & 0xFF), &operand))
        return;
    // Add and subtract read the target first; a failed read has already recorded the error.
    if (op != 0 && !variable(target, &current))
        return;
    const float result = op == 0 ? operand : op == 1 ? current + operand : current - operand;
    if (setVariable(target, result))
        nextLine();
}

void SimLisarnScript::executeIf(const SimScriptRecord& r)
{
    const int op = r.command & 0x07;
    const bool number = r.command & 0x08;
    float left = 0, right = 0;
    if (op > 5)
        return fail(UnknownCommand);
    if (!variable(r.index, &left))
        return;
    if (number)
        right = r.half(0);
    else if (!variable(int(r.value & 0xFF), &right))
        return;
    const bool holds = op == 0   ? left == right
                       : op == 1 ? left != right
                       : op == 2 ? left < right
                       : op == 3 ? left <= right
                       : op == 4 ? left > right
                                 : left >= right;
    // A false condition falls through to the next line; a true one jumps to the line in bits 32 to
    // 47, where 0xFFFF returns from a Gosub.
    if (!holds)
        return nextLine();
    const int target = int((r.value >> 32) & 0xFFFF);
    if (target != kReturnLine)
        return jump(target, false);
    if (m_returnLines.isEmpty())
        return fail(ReturnWithoutGosub);
    jump(m_returnLines.takeLast(), false);
}

bool SimLisarnScript::variable(int id, float* value)
{
    // Statuses are read live from the registers on each call. Power is held in nW and returned in
    // mW, so 2,500,000 gives 2.5, and power status reads 0 while the shutter is closed.
    const QByteArray filter = m_device.registerValue(kFilter);
    const bool shutterOpen = u32At(m_device.registerValue(kStatusBits), 0) & 0x1;
    switch (id) {
    case kWavelength: *value = u16At(filter, 0) / 10.0f; return true;
    case kBandwidth: *value = u16At(filter, 2) / 10.0f; return true;
    case kPower: *value = float(u32At(filter, 4) / 1e6); return true;
    case kPowerStatus: *value = shutterOpen ? float(u32At(filter, 4) / 1e6) : 0.0f; return true;
    case kPowerMode: *value = u16At(m_device.registerValue(kPowerConfig), 0); return true;
    case kShutterMode: *value = quint8(m_device.registerValue(kShutterConfig).leftJustified(1, '\0').at(0)); return true;
    case kShutterStatus: *value = shutterOpen ? 1.0f : 0.0f; return true;
    case kTriggerMode: *value = float(m_triggerConfig); return true;
    // The trigger status is taken at the engine clock, not at the caller's time.
    case kTriggerStatus: *value = triggerLevel(m_time) ? 1.0f : 0.0f; return true;
    default:
        break;
    }
    if (id >= kFirstUserVariable && id <= kLastUserVariable) {
        *value = userVariable(id - kFirstUserVariable);
        return true;
    }
    fail(IllegalIndex);
    return false;
}

bool SimLisarnScript::setVariable(int id, float value)
{
    int mode = 0;
    switch (id) {
    case kWavelength:
        // A bandwidth of 0 and a NaN power keep the current bandwidth and power; only the
        // wavelength changes.
        return setFilter(int(value * 10.0f), 0, std::nanf(""));
    case kBandwidth:
        return setFilter(u16At(m_device.registerValue(kFilter), 0), int(value * 10.0f), std::nanf(""));
    case kPower:
        return setFilter(u16At(m_device.registerValue(kFilter), 0), 0, value);
    case kPowerMode:
        if (!modeOf(value, 4, &mode))
            break;
        m_device.moduleWrite(kPowerConfig, QByteArray(1, char(mode)) + QByteArray(1, '\0'));
        return true;
    case kShutterMode:
        if (!modeOf(value, 2, &mode))
            break;
        m_device.moduleWrite(kShutterConfig, QByteArray(1, char(mode)));
        return true;
    case kTriggerMode:
        if (!modeOf(value, 2, &mode))
            break;
        m_triggerConfig = mode;
        return true;
    default:
        if (id >= kFirstUserVariable && id <= kLastUserVariable) {
            setUserVariable(id - kFirstUserVariable, value);
            return true;
        }
        fail(IllegalIndex); // unknown, or a read-only status
        return false;
    }
    // Reached by break when a mode is not a whole number within its range.
    fail(IllegalValue);
    return false;
}

// Values are in 0.1 nm, so 532.5 nm is 5325. The edge and bandwidth limits apply only when their
// registers hold a sensible pair, so zeroed registers allow any value. The power in nW must fit a
// u32, which is up to about 4294.97 mW.
bool SimLisarnScript::setFilter(int tenths, int bandwidthTenths, float powerMw)
{
    QByteArray filter = m_device.registerValue(kFilter).leftJustified(8, '\0');
    const int longPass = u16At(m_device.registerValue(kLongPassEdge), 0);
    const int shortPass = u16At(m_device.registerValue(kShortPassEdge), 2);
    const bool edgesKnown = shortPass > longPass;
    const QByteArray bandwidths = m_device.registerValue(kBandwidthLimits);
    const int widest = u16At(bandwidths, 0);
    const int narrowest = u16At(bandwidths, 2);
    const bool bandwidthsKnown = widest > narrowest;
    const double nanoWatts = double(powerMw) * 1e6;
    if (tenths <= 0 || (edgesKnown && (tenths < longPass || tenths > shortPass)) || bandwidthTenths < 0
        || bandwidthTenths > 0xFFFF
        || (bandwidthsKnown && bandwidthTenths > 0 && (bandwidthTenths < narrowest || bandwidthTenths > widest))
        || (!std::isnan(powerMw) && !(nanoWatts >= 0 && nanoWatts <= 4294967295.0))) {
        fail(IllegalValue);
        return false;
    }
    put16(filter, 0, quint16(tenths));
    if (bandwidthTenths > 0) // 0: the bandwidth stays
        put16(filter, 2, quint16(bandwidthTenths));
    if (!std::isnan(powerMw)) // not given: the power stays
        put32(filter, 4, quint32(std::llround(nanoWatts)));
    m_device.moduleWrite(kFilter, filter);
    return true;
}

bool SimLisarnScript::setPreset(int preset, int tenths, int bandwidthTenths, float powerMw)
{
    // Presets are checked only for negative values and store the power as raw float bits.
    if (tenths < 0 || bandwidthTenths < 0) {
        fail(IllegalValue);
        return false;
    }
    // The register holds 16 presets of 8 bytes.
    QByteArray presets = m_device.registerValue(PresetsRegister).leftJustified(16 * 8, '\0');
    put16(presets, 8 * preset, quint16(tenths));
    put16(presets, 8 * preset + 2, quint16(bandwidthTenths));
    put32(presets, 8 * preset + 4, bitsOf(powerMw));
    m_device.moduleWrite(PresetsRegister, presets);
    return true;
}

float SimLisarnScript::userVariable(int k) const
{
    // k from 0 to 15 is VAR1 to VAR16; k 16 holds the Delay seconds.
    return floatOf(u32At(m_device.registerValue(VariablesRegister), 4 * k));
}

void SimLisarnScript::setUserVariable(int k, float value)
{
    const QByteArray old = m_device.registerValue(VariablesRegister);
    QByteArray variables = old.leftJustified(17 * 4, '\0');
    put32(variables, 4 * k, bitsOf(value));
    // Writing only on change avoids a module write on every advance while a Delay counts down.
    if (variables != old)
        m_device.moduleWrite(VariablesRegister, variables);
}

quint16 SimLisarnScript::statusWord() const
{
    // Bits 8 and 9 always carry the trigger configuration; a stopped engine adds only the error
    // bit.
    quint16 status = quint16((m_triggerConfig & 0x3) << 8);
    if (!m_running)
        return m_error != NoError ? quint16(status | 0x8000) : status;
    status |= 0x0001;
    if (triggerLevel(m_now))
        status |= 0x0004;
    // Only one halt or wait bit is set, and halts take precedence over waits.
    if (m_halt == HaltStep)
        status |= 0x0040;
    else if (m_halt == HaltBreakpoint)
        status |= 0x0020;
    else if (m_wait == WaitCommand)
        status |= 0x0080;
    else if (m_wait == WaitTrigger)
        status |= 0x0010;
    else if (m_wait == WaitDelay)
        status |= 0x0008;
    return status;
}

void SimLisarnScript::report()
{
    if (!m_reporting)
        return; // nothing run since the start or since the register was set from outside
    QByteArray bytes;
    // Six bytes: bank + 1, line and the status word.
    put16(bytes, 0, quint16(m_bank + 1));
    put16(bytes, 2, quint16(m_line));
    put16(bytes, 4, statusWord());
    // Skipping unchanged reports avoids repeated writes; m_lastReport is what
    // reportChangedOutside() compares against.
    if (bytes == m_lastReport)
        return;
    m_device.moduleWrite(StartStopRegister, bytes);
    m_lastReport = bytes;
}

bool SimLisarnScript::reportChangedOutside() const
{
    return m_reporting && m_device.registerValue(StartStopRegister) != m_lastReport;
}
