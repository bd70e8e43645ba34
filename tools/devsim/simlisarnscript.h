#pragma once

#include <QByteArray>
#include <QList>

class SimLisarnDevice;

// One compiled script line as the filter module holds it in its script array: a command byte,
// an index byte and a 64-bit value, as 10 bytes (command, index, value little-endian).
struct SimScriptRecord
{
    quint8 command = 0;
    quint8 index = 0;
    quint64 value = 0;

    static constexpr int Size = 10;
    static SimScriptRecord decode(const QByteArray& bytes, int offset = 0);
    QByteArray encode() const;

    // Value fields: the 16-bit word at bits 16 * n, the 32-bit half at bits 32 * n (as float).
    qint16 word(int n) const { return qint16(quint16(value >> (16 * n))); }
    float half(int n) const;
};

// The script engine of the Lisarn filter module: eight banks of 500 lines in the script array
// 0xF2 (line l of bank b is element b * 500 + l), run by the module itself.
//
// Registers (little-endian):
//   0xF0 write (w1, w2): w1 = bank + 1 starts that bank at line w2; 0 stops; 0x0100 pauses.
//        read: bank + 1 (0 before any run), line, status word: bit 0 running, 2 trigger input,
//        3 delay, 4 trigger wait, 5 breakpoint, 6 single-step halt, 7 PC-side command,
//        8-9 trigger configuration, 15 stopped with an error.
//   0xF1 write (w1, w2): w1 = bank + 1 starts that bank at line w2 halted for single steps;
//        0x0100 continues running; 0 executes one line and halts again. A halt at a PC-side
//        command (0x90-0x9F) ends with either; a pause there also ends it and halts after it.
//   0xF3 17 float32: VAR1 to VAR16, then the seconds left of a running Delay.
//   0xF4 16 presets of 8 bytes: wavelength and bandwidth in 0.1 nm (u16), power mW (float32).
//   0xF5 16 breakpoint lines (u16, 0xFFFF empty): the module halts before such a line.
//   0xF7 the error code of the last run (1 unknown command, 2 illegal line number, 3 illegal
//        index, 4 illegal value, 5 Goto/Gosub to its own line, 6 too many Gosub, 7 Return
//        without Gosub).
// The script moves the filter through 0x32 (centre and bandwidth in 0.1 nm, power in nW) within
// the edges 0xBF (u16) and 0xD1 (u16 at bytes 2-3) and the bandwidths of 0x35 (u16 widest, u16
// narrowest; a bandwidth of 0 keeps the one set), the shutter through 0x30 (its status bit in
// 0x66 follows by the device's reactions) and the power mode through 0x31.
//
// Time is the caller's (milliseconds): every line takes lineMs, a Delay its seconds; the engine
// catches up to the time given to advance(), so it needs no timer of its own. The simulated
// trigger input toggles every triggerPeriodMs (0: it stays low). The status registers are the
// truth: when 0xF0 no longer holds what the engine last reported (a test or a user set it),
// the engine drops its run and leaves the registers alone.
//
// Not thread-safe: the device calls it under a lock of its own.
class SimLisarnScript
{
public:
    static constexpr quint8 StartStopRegister = 0xF0;
    static constexpr quint8 CommandRegister = 0xF1;
    static constexpr quint8 ArrayRegister = 0xF2;
    static constexpr quint8 VariablesRegister = 0xF3;
    static constexpr quint8 PresetsRegister = 0xF4;
    static constexpr quint8 BreakpointRegister = 0xF5;
    static constexpr quint8 ErrorRegister = 0xF7;
    static constexpr int Banks = 8;
    static constexpr int Lines = 500;
    static constexpr int MaxGosubDepth = 16;

    enum Error {
        NoError = 0,
        UnknownCommand = 1,
        IllegalLine = 2,
        IllegalIndex = 3,
        IllegalValue = 4,
        SameLine = 5,
        TooManyGosub = 6,
        ReturnWithoutGosub = 7
    };

    struct Settings
    {
        int lineMs = 1;
        int triggerPeriodMs = 0;
    };

    explicit SimLisarnScript(SimLisarnDevice& device);

    void setSettings(const Settings& settings);
    Settings settings() const { return m_settings; }

    // Commands written to 0xF0 and 0xF1 at time now.
    void startStopWritten(const QByteArray& data, qint64 now);
    void commandWritten(const QByteArray& data, qint64 now);
    // Runs the script up to now and updates 0xF0 (and 0xF3 while a Delay runs).
    void advance(qint64 now);

    bool isRunning() const { return m_running; }
    int bank() const { return m_bank; }
    int line() const { return m_line; }

    // The simulated trigger input at a time.
    bool triggerLevel(qint64 time) const;

private:
    enum Wait { NoWait, WaitDelay, WaitTrigger, WaitCommand };
    enum Halt { NoHalt, HaltBreakpoint, HaltStep };

    void start(int bank, int line, bool singleStep, qint64 now);
    void stop();
    void fail(Error error);
    void resume(qint64 now);
    void finishCommand();
    void nextLine();
    void jump(int target, bool fromGotoOrGosub);
    void execute(const SimScriptRecord& record);
    void executeSet(const SimScriptRecord& record);
    void executeIf(const SimScriptRecord& record);
    bool finishWait(qint64 now);
    qint64 triggerTime(qint64 from, qint64 to) const;
    bool isBreakpoint(int line) const;
    quint16 statusWord() const;
    void report();
    bool reportChangedOutside() const;

    // Variables by their script id; false (and an error set) for an id that cannot be read
    // or written.
    bool variable(int id, float* value);
    bool setVariable(int id, float value);
    bool setFilter(int tenths, int bandwidthTenths, float powerMw);
    bool setPreset(int preset, int tenths, int bandwidthTenths, float powerMw);
    float userVariable(int k) const;
    void setUserVariable(int k, float value);

    SimLisarnDevice& m_device;
    Settings m_settings;
    bool m_running = false;
    bool m_reporting = false; // 0xF0 shows this engine's report
    bool m_stepping = false;
    bool m_skipBreakpoint = false;
    int m_bank = 0;
    int m_line = 0;
    Error m_error = NoError;
    Wait m_wait = NoWait;
    Halt m_halt = NoHalt;
    qint64 m_time = 0;       // the engine's clock: the next line runs at this time
    qint64 m_now = 0;        // the caller's time of the last advance
    qint64 m_waitUntil = -1; // end of a Delay, or a trigger time-out (-1: none)
    qint64 m_haltedAt = 0;   // a halt pauses the clock of a pending wait
    int m_triggerEdge = 0;
    int m_triggerConfig = 0;
    QList<int> m_returnLines;
    QByteArray m_lastReport;
};
