#pragma once

#include "kvtypes.h"
#include "scriptdata.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class KVController;
class KVDevice;
class KVHandler;
class KVRegister;
class QTimer;

// What the module's script engine is doing, as the runner derives it from the start/stop
// register.
enum eRunnerState : qint32 {
    StateStopped = 0,
    StateRunning = 1,
    StateWaitingDelay = 2,
    StateWaitingTrigger = 3,
    StateStoppedOnBreakpoint = 4,
    StateSinglestepping = 5,
    StateWaitingCommand = 6,
    StateStoppedError = 7,
};

// The module's script error codes (register 0xF7).
enum eScriptErrorCode : qint32 {
    ScriptErrorNone = 0,
    ScriptErrorUnknownCommand = 1,
    ScriptErrorIllegalLineNumber = 2,
    ScriptErrorIllegalIndex = 3,
    ScriptErrorIllegalValue = 4,
    ScriptErrorSameLineNumber = 5,
    ScriptErrorTooManyGosub = 6,
    ScriptErrorReturnWithoutGosub = 7,
};

// Display texts of the states and error codes ("Stopped", "Running" ...; empty for no error
// and for unknown codes).
QString runnerStateText(eRunnerState state);
QString scriptErrorText(int errorCode);

Q_DECLARE_METATYPE(eRunnerState)

// The PC side of the filter module's script engine. Lives in a thread of its own and reaches
// the module only through the bus library's registers: it reads the module's eight banks once,
// writes the changed lines of a bank, sends the run commands and breakpoints, follows the
// engine through the start/stop register, hands the commands the module stops at for the PC
// to the extension, and relays the module's settings, variables and presets.
//
// Every slot runs in the script thread. Before startScriptRunner has run, and after the port
// has closed, commands, bank writes and breakpoints are ignored: there is no register to
// write to.
class ScriptRunner : public QObject
{
    Q_OBJECT

public:
    // Registers of the module that the runner uses.
    enum Register : quint8 {
        RegShutterConfig = 0x30,
        RegPowerConfig = 0x31,
        RegCenterBandPower = 0x32,
        RegStatusBits = 0x66,
        RegScriptStartStop = 0xF0,
        RegScriptCommand = 0xF1,
        RegScriptArray = 0xF2,
        RegScriptVariables = 0xF3,
        RegScriptPresets = 0xF4,
        RegScriptBreakPoints = 0xF5,
        RegScriptErrorCode = 0xF7,
    };
    static constexpr int RunLength = 24;       // records per write of the script array
    static constexpr int BreakPointSlots = 16;

    ScriptRunner(KVHandler* handler, KVController* controller, KVDevice* device, QObject* parent = nullptr);
    ~ScriptRunner() override;

public slots:
    void startScriptRunner();
    void enableDataMonitor(bool enable, bool refresh);
    void scriptStart(int bankId, int lineNmb);
    void scriptStartSingle(int bankId, int lineNmb);
    void scriptPause();
    void scriptContinue();
    void scriptStop();
    void scriptForward();
    void scriptCommandPause(int lineNmb);
    void scriptCommandContinue(int lineNmb);
    void setModuleScriptData(int bankId, ScriptLineDataList scriptData, bool forced);
    void setModuleBreakPoints(int bankId, QList<int> breakPoints);

signals:
    void connectionClosed();
    void sigScriptRunnerReady();
    void sigScriptArrayFromModule(int bankId, tScriptDataBank scriptArray);
    void sigRunningStateChanged(eRunnerState state, int bankId, int lineNmb, int errorCode);
    void sigApplicationCommand(int bankId, int lineNmb, bool isStepping, tScriptData command);
    void sigWavelengthChanged(float value);
    void sigBandwidthChanged(float value);
    void sigPowerSetChanged(float value);
    void sigPowerConfigChanged(float value);
    void sigShutterConfigChanged(float value);
    void sigTriggerConfigChanged(float value);
    void sigShutterStatusChanged(float value);
    void sigTriggerStatusChanged(float value);
    void sigUserVar01Changed(float value);
    void sigUserVar02Changed(float value);
    void sigUserVar03Changed(float value);
    void sigUserVar04Changed(float value);
    void sigUserVar05Changed(float value);
    void sigUserVar06Changed(float value);
    void sigUserVar07Changed(float value);
    void sigUserVar08Changed(float value);
    void sigUserVar09Changed(float value);
    void sigUserVar10Changed(float value);
    void sigUserVar11Changed(float value);
    void sigUserVar12Changed(float value);
    void sigUserVar13Changed(float value);
    void sigUserVar14Changed(float value);
    void sigUserVar15Changed(float value);
    void sigUserVar16Changed(float value);
    void sigDelayVarChanged(float value);
    void sigFilterPreset01Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset02Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset03Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset04Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset05Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset06Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset07Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset08Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset09Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset10Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset11Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset12Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset13Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset14Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset15Changed(float wavelength, float bandwidth, float power);
    void sigFilterPreset16Changed(float wavelength, float bandwidth, float power);

private slots:
    void priControllerClosing(QString pipename);
    void priMainloop();
    void onRegShutterConfigRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray readData, quint32 readIndex, bool requested);
    void onRegPowerConfigRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                              QByteArray readData, quint32 readIndex, bool requested);
    void onRegCenterBandPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegStatusBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                             QByteArray readData, quint32 readIndex, bool requested);
    void onRegScriptStartStopRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegScriptArrayRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                              QByteArray readData, quint32 readIndex, bool requested);
    void onRegScriptVariablesRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegScriptPresetsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray readData, quint32 readIndex, bool requested);
    void onRegScriptErrorCodeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegScriptArrayQueueStatus(KVRegister* reg, quint8 queueSize);

private:
    using ReadSlot = void (ScriptRunner::*)(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, quint32, bool);

    // One write of consecutive records of the script array, waiting for room in the queue.
    struct tArrayRun
    {
        quint32 index = 0;
        QByteArray bytes;
    };

    bool isActive() const;
    // A start or continue names a line of the module's banks: bank 0-7, line 0-499; any other
    // is not sent.
    static bool inBank(int bankId, int lineNmb);
    void writeCommand(KVRegister* reg, quint16 first, quint16 second);
    void sendBreakPoints(int bankId);
    void queueArrayRun(int bankId, int firstLine, const QByteArray& bytes);
    void flushArrayRuns();
    bool recordAt(int bankId, int lineNmb, tScriptData* record) const;
    eRunnerState evaluateState(bool* handOver);
    void emitRunningState();

    bool started = false;
    QPointer<KVHandler> handler;
    QPointer<KVController> controller;
    QPointer<KVDevice> device;
    QString portName; // the port of controller, kept for the closing report
    bool banksAnnounced = false;
    bool dataMonitor = false;

    QPointer<KVRegister> regShutterConfig;
    QPointer<KVRegister> regPowerConfig;
    QPointer<KVRegister> regCenterBandPower;
    QPointer<KVRegister> regStatusBits;
    QPointer<KVRegister> regScriptStartStop;
    QPointer<KVRegister> regScriptCommand;
    QPointer<KVRegister> regScriptArray;
    QPointer<KVRegister> regScriptVariables;
    QPointer<KVRegister> regScriptPresets;
    QPointer<KVRegister> regScriptBreakPoints;
    QPointer<KVRegister> regScriptErrorCode;

    eRunnerState state = StateStopped;
    bool running = false;
    bool stepping = false;
    bool commandPause = false;
    quint16 bankId = 0;
    quint16 lineNmb = 0;

    // Value caches start as NaN, so that the first reading of each is signalled.
    float centerWavelength;
    float bandwidth;
    float powerSet;
    std::array<float, 17> variables;
    std::array<std::array<float, 3>, 16> presets;

    std::array<tScriptDataBank, MAXBANKS> moduleBanks{};
    int breakPointBankId = -1;
    QList<int> breakPoints;
    quint16 statusWord = 0;
    quint8 errorCode = 0;

    QTimer* m_loopTimer = nullptr;
    QList<tArrayRun> m_arrayRuns; // refused by a full write queue, in order
    bool m_arrayQueueFull = false;
    int m_handOverBank = -1; // the halt whose command was last handed over
    int m_handOverLine = -1;
};
