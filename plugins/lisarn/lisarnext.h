/*
 * Declares the extension that drives a tunable-filter module and any laser, booster and network
 * modules found beside it, along with the record it keeps for each script bank. Register reads
 * arrive through the onReg…Read slots, which all share one handler signature and are held with
 * their register's id, priority and target field in tRegDef entries. The extension passes state to
 * the view through the set… and sigLaser… signals, and view edits come back through the public
 * slots. Script banks live in a fixed array of ScriptBanks records that the runner, editor and
 * settings paths all index by bank id.
 */
#pragma once

#include "dhextension.h"
#include "ethernetblock.h"
#include "indicator.h"
#include "converter.h"
#include "diagnosticrunner.h"
#include "kvdevice.h"
#include "kvtypes.h"
#include "lisarndatahandler.h"
#include "lisarneditorprompts.h"
#include "lisarnview.h"
#include "fluorophoredetailsmodel.h"
#include "scriptdata.h"
#include "scriptrunner.h"
#include "scriptrecords.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <optional>

#include "devicedata.h"

class DeviceData;
class DeviceHandlerData;
class IndicatorButton;
class KVDevice;
class KVRegister;
class LisarnDataHandler;
class LisarnEditor;
class OrderedWrites;
class QDialog;
class ScriptModel;
class ScriptRunner;

// The extension's record of one module script bank.
struct tScriptBankRecord
{
    // Descriptive details of the bank's script, the same three texts that priScriptInitBank and
    // priEditorDetailsChanged carry for a bank.
    QString title;
    QString author;
    QString lastEdited;
    QPoint cursor;                // x = position in the line, y = line
    tScriptDataBank moduleScript; // as last read from the module
    tScriptDataBank storedScript; // as kept in the store
    // The script as lines of text, kept apart from the two encoded banks; moduleScriptText
    // produces such lines from an encoded bank.
    QStringList scriptText;
    // Line numbers of the lines marked as breakpoints, the same kind of list setModuleBreakPoints
    // sends for one bank.
    QList<int> breakPoints;
    // These three flags are the values setSequenceScriptBankStatus reports for a bank: whether
    // each copy holds a script and whether the two copies agree.
    bool storedHasScript = false;
    bool moduleHasScript = false;
    // Starts true, so a fresh record with two empty copies does not show a mismatch.
    bool storedMatchModule = true;
    bool storedLoaded = false;
    bool changed = false;
};
// A second name for the same record type, so both spellings can be used interchangeably.
typedef tScriptBankRecord LisarnScriptBank;

// Drives one tunable-filter module (module type 0x99) and, in a combined system, the laser,
// booster and network modules behind it.
class LisarnExt : public DHExtension
{
    Q_OBJECT

public:
    // Size of m_scriptBanks, so valid bank ids run from 0 to 7; scriptBank() indexes the array
    // without a range check, so callers must keep ids in that range.
    static constexpr int ScriptBanks = 8;
    // Module type codes that attachModule and moduleAddress take to find each companion module
    // among the types listed in m_moduleMap.
    static constexpr quint16 LaserModuleType = 0x0088;
    static constexpr quint16 BoosterModuleType = 0x006A;
    static constexpr quint16 NetworkModuleType = 0x0081;
    static constexpr quint16 PulsePickerModuleType = 0x0064;

    LisarnExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
              KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem, QObject* parent);
    ~LisarnExt() override;

    // The one descriptor of the plug-in, built afresh on each call.
    static DHExtensionId descriptor();
    // Makes the plug-in's resources (icons, release notes) available.
    static void initResources();

    DHExtensionId extGetExtensionId() override;
    QWidget* extRemoteControl() override;
    // The flags argument is a reference, so the override can change the flags the caller acts on.
    void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) override;

    // Cuts a firmware text right after a blank-framed four-digit group that is not at the start.
    static QString shortenFirmwareText(const QString& text);
    // Takes a ceiling flag that chooses between rounding up and rounding to the nearest nice
    // value; used with niceScale for chart axes.
    static double niceNumber(double x, bool ceiling);
    // Script banks: the runner's state and error texts, whether a bank holds a script (a lone
    // Nop in line 0 does not count) and whether two banks' records agree.
    static QString runnerStateText(int state);
    static QString scriptErrorText(int errorCode);
    static bool bankHoldsScript(const tScriptDataBank& bank);
    static bool banksEqual(const tScriptDataBank& a, const tScriptDataBank& b);
    // All four arguments are in-out references: min and max are read as the raw range and
    // overwritten, along with step and ticks.
    static void niceScale(double& min, double& max, double& step, int& ticks);
    // Converts one raw NIM-delay word into a delay value; the list below holds this value for each
    // of the 1024 words.
    double nimDelayFromBits(uint bits) const;
    // The NIM delay of each of the 1024 tap words, by word.
    QList<double> nimDelayStepList() const;

    // Builds the main control with the view once and wires the two; later calls return at once.
    void createControlView();

    // Read access for the view wiring and the tests.
    QString userAreaText() const { return m_userAreaText; }
    QString settingsPrefix() const { return m_settingsPrefix; }
    QString uniqueId() const { return m_uniqueId; }
    int sequenceScriptBankId() const { return m_sequenceScriptBankId; }
    const QMap<quint8, quint16>& moduleMap() const { return m_moduleMap; }
    // These return the QPointer's raw pointer, so each is null when the module was never attached
    // or its device object has since been deleted.
    KVDevice* laserDevice() const { return m_laserKVDevice.data(); }
    KVDevice* boosterDevice() const { return m_boosterKVDevice.data(); }
    KVDevice* networkDevice() const { return m_networkKVDevice.data(); }
    EthernetBlock* ethernetBlock() const { return m_ethernet; }
    // Null once the data handler object is deleted, because the field is a QPointer.
    LisarnDataHandler* dataHandler() const { return m_dataHandler.data(); }
    ScriptModel* scriptModel() const { return m_scriptModel; }
    QThread* runnerThread() const { return m_runnerThread.data(); }
    DiagnosticRunner* diagnosticRunner() const { return m_diagnosticRunner.data(); }
    // A reference into the live spectrum, so its contents change when a new spectrum is read; copy
    // it to keep a snapshot.
    const QVector<QPointF>& spectrum() const { return m_spectrum; }
    quint8 shutterConfig() const { return m_shutterConfig; }
    // The questions of the editor window and the script chooser; tests answer them.
    void setPrompts(const LisarnEditorPrompts& prompts) { m_prompts = prompts; }
    // Not inline; the editor is held in a QPointer, so the result is null when no editor exists or
    // after it has been deleted.
    LisarnEditor* editor() const;
    QString scriptFoldername() const { return m_scriptFoldername; }
    QDialog* appCommandDialog() const { return m_appCommandDialog.data(); }
    // No bounds check on bankId; the non-const overload lets callers edit a bank's record in
    // place.
    const tScriptBankRecord& scriptBank(int bankId) const { return m_scriptBanks[bankId]; }
    tScriptBankRecord& scriptBank(int bankId) { return m_scriptBanks[bankId]; }

signals:
    // View: header, status panel and main page.
    void setAddress(int address);
    // Each indicator signal takes a colour and an optional blink flag that defaults to off.
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setOutputShutterIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setFilterMovingIndicator(Indicator::Color color, bool blink = false);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setUserAreaText(QString text);
    void setWavelengthBandwidthPower(double center, double bandwidth, double power);
    void setWavelengthRange(double min, double max);
    void setBandwidthRange(double min, double max);
    // Carries the power type and the wavelength and bandwidth the range was worked out for, so the
    // view can show the range in context.
    void setPowerRange(double min, double max, Converter::pwrType powerType, double wavelength, double bandwidth);
    void setPowerConfig(int index);
    void setTotalPower(double power, Converter::pwrType powerType);
    // The scale argument is the factor that m_powerScale holds, which starts at 1.0 so unscaled
    // values pass through unchanged.
    void setFilterPowerRange(double min, double max, Converter::pwrType powerType, double scale);
    void setSpectrumPowerRange(double min, double max, Converter::pwrType powerType);
    void setSpectrumData(QVector<QPointF> spectrumData);
    void setSystemInfoView(bool display);
    void setScriptInfoView(bool display);
    void setFluorophoreOnOffView(bool display);
    void setDiagnosticPageVisibility(bool visible);
    void setDiagnosticEnable(bool enable);
    void setDiagnosticStatus(bool testRunning, bool calibrationRunning, bool starting);
    void setSpectroMeterVisibility(bool visible);
    // View: scripts and sequences.
    void setSequenceScriptBankId(int bankId);
    void setSequenceScriptBankStatus(bool storedHasScript, bool moduleHasScript, bool storedMatchModule);
    void setScriptExecButtonStatus(int bankId, bool enabled, bool checked, bool running, QString tooltip);
    void setScriptEditButtonStatus(int bankId, bool enabled, QString tooltip);
    // Sends both the numeric state and its text, with the error text alongside, so the view needs
    // no knowledge of the code-to-text mapping in runnerStateText and scriptErrorText.
    void setScriptExecutionStatus(int bankId, int lineNmb, eRunnerState state, QString stateStr, QString errorStr);
    void setFluorophoreVisibility(bool showExcitation, bool showEmission, bool dynamicEmission);
    void setFluorophoreList(QStringList fluorophoreNames);
    void setFluorophoreImportFolder(QString folder);
    void setSequenceFoldername(QString folder);
    void setChartSaveFilterType(QString filter);
    void setChartSaveFoldername(QString folder);
    // View: laser, network, watchdog and clock pages.
    void sigLaserSetVisibilityState(bool visible);
    void sigLaserSetRepRateSliderVisibility(bool visible);
    void sigLaserSetRepetitionRateVisibility(bool visible);
    void sigLaserSetOperatingMode(int index);
    void sigLaserSetAllowExtFeedback(bool allow);
    void sigLaserSetPower(double value);
    void sigLaserSetPowerRange(double min, double max);
    void sigLaserSetRepRate(double value);
    void sigLaserSetRepRateRange(double min, double max);
    void sigLaserSetRepRateDivider(double value);
    void sigLaserSetRepRateDividerRange(double min, double max);
    void sigLaserSetRepRateDividerSteps(QList<double> list);
    void sigLaserSetRepRateSteps(QList<double> list);
    void sigLaserSetNimDelay(double value);
    void sigLaserSetNimDelayRange(double min, double max);
    void sigLaserSetNimDelaySteps(QList<double> list);
    void sigLaserSetInterlockResetButtonVisible(bool visible);
    void sigLaserSetResetButtonVisible(bool visible);
    void sigLaserSetPowerlockIndicator(Indicator::Color color, bool blink = false);
    void sigLaserSetPowerlockFeedback(double value);
    void sigLaserSetEthernetIPAssignment(LisarnView::LaserDHCPState state);
    void sigLaserSetEthernetHostname(QString hostname);
    // An IPv4 address as four separate bytes in dotted order; the subnet and gateway signals use
    // the same layout and the MAC signal six bytes.
    void sigLaserSetEthernetSystemIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void sigLaserSetEthernetSystemPort(ushort value);
    void sigLaserSetEthernetSubnetIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void sigLaserSetEthernetGatewayIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void sigLaserSetEthernetMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5, uchar val6);
    void sigLaserSetEthernetSettingsReadOnly(bool readOnly);
    void sigLaserSetPowerlockInterval(double interval);
    void sigLaserSetWatchdog(int index);
    void sigLaserSetWatchdogTimeout(int timeout);
    // Each date part fits in one unsigned byte, so the year is a short form, not a full four-digit
    // year.
    void sigLaserSetDate(uchar day, uchar month, uchar year);
    void sigLaserSetTime(uchar hour, uchar min, uchar sec);
    void sigLaserSetPowerlockView(bool view);
    void sigLaserSetEmissionLS(bool on);
    void sigLaserSetPowerLevelLS(ushort power);
    void sigSetEmissionRC(bool on);
    // View: chart and sequence page, from script commands.
    void sigScriptFluorophoreShow(QString fluorophoreName);
    void sigScriptFluorophoreHide(QString fluorophoreName);
    void sigScriptFluorophoreHideAll();
    // Carries the loop count that m_sequenceCount keeps as a double although priUserVar16Changed
    // receives it as a float.
    void setSequenceCountVariable(double value);
    // Script runner.
    void enableDataMonitor(bool enable, bool refresh);
    void scriptStart(int bankId, int lineNmb);
    void scriptStartSingle(int bankId, int lineNmb);
    void scriptPause();
    void scriptContinue();
    void scriptStop();
    void scriptForward();
    void scriptCommandPause(int lineNmb);
    void scriptCommandContinue(int lineNmb);
    // The forced flag matches the one on priEditorDataChanged, which defaults to false there.
    void setModuleScriptData(int bankId, ScriptLineDataList scriptData, bool forced);
    void setModuleBreakPoints(int bankId, QList<int> breakPoints);
    // Script editor.
    void sigEditorEnable(bool enabled, bool refresh);
    void setScriptFoldername(QString foldername);
    // Diagnostic runner.
    void setDiagnosticShutterStatus(bool shutterOpen);
    void setDiagnosticEmissionStatus(bool emissionOn);
    void setDiagnosticInterlockStatus(bool interlockOK);

public slots:
    // Overrides the periodic loop of the DHExtension base.
    void extMainLoop() override;

    // Filter module write paths and view settings.
    void centerBandwidthPowerChanged(double center, double bandwidth, double power);
    void powerConfigChanged(int index);
    void userAreaChanged(QString text);
    void systemInfoViewChanged(bool view);
    void scriptInfoViewChanged(bool view);
    void fluorophoreOnOffViewChanged(bool view);
    void fluorophoreVisibilityStateChanged(bool showExcitation, bool showEmission, bool dynamicEmission);
    void fluorophoreListChanged(QStringList fluorophoreNames);
    void fluorophoreImportFolderChanged(QString folder);
    void priSequenceScriptBankIdChanged(int bankId);
    void priSequenceFoldernameChanged(QString folder);
    void priSpectrometerVisibilityChanged(bool visible);
    void priChartSaveFilterTypeChanged(QString filter);
    void priChartSaveFoldernameChanged(QString folder);
    void priScriptFoldernameChanged(QString foldername);
    void priLaserPowerlockViewChanged(bool view);

    // Shutter.
    void priShutterButtonClicked();
    void priSequenceCloseShutter();
    void priDiagnosticReqShutterState(bool shutterOpen);

    // Laser, booster and network write paths.
    void priEmissionChangedByLS(bool on);
    void priPowerChangedByLS(ushort power);
    void priDiagnosticReqEmissionState(bool emissionOn);
    void priLaserEmissionChangedByRC(bool on);
    void priLaserPowerChanged(double value);
    void priLaserPowerChangedByRC(ushort power);
    void priLaserOperatingModeChanged(int mode);
    void priLaserRepRateChanged(double value);
    void priLaserRepRateDividerChanged(double value);
    void priLaserNimDelayChanged(double value);
    void priLaserInterlockResetClicked();
    void priLaserWatchdogChanged(int index);
    void priLaserWatchdogTimeoutChanged(int timeout);
    void priLaserClockButtonClicked();
    void priLaserResetClicked();
    void priLaserExternPowerLockIntervalChanged(double interval);
    void priLaserEthernetSystemIPAssignmentChanged(LisarnView::LaserDHCPState state);
    void priLaserEthernetSystemHostnameChanged(QString hostname);
    void priLaserEthernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void priLaserEthernetSystemPortChanged(ushort value);
    void priLaserEthernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void priLaserEthernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);

    // Same argument list as the setDiagnosticStatus signal, so the runner's report can be passed
    // on to the view unchanged.
    void priDiagnosticStatus(bool testRunning, bool calibrationRunning, bool starting);
    // Script banks: a generated script written into a bank, and a bank's run/stop button.
    void priScriptInitBank(int bankId, QStringList script, QString scriptTitle, QString scriptAuthor,
                           QString scriptLastEdited);
    // One slot serves both actions: stopRequest tells a stop press from a run press on the same
    // bank's button.
    void priScriptExecuteButtonClicked(int bankId, bool stopRequest);
    void showApplicationCmdDialog();
    // Its int argument matches the signature of QDialog::finished, the result code of a dialog.
    void priDialogScriptContinueFinished(int result);
    void priFluorophoreRenamed(quint32 fluorophoreId, const QString& oldName, const QString& newName);

    // Script editor: a bank's edit button (with the view as parent) and the editor's reports.
    void priScriptEditButtonClicked(int bankId, QWidget* parentWidget);
    void priEditorFinished();
    void priEditorVisibilityChanged(bool enabled, bool refresh);
    void priEditorDetailsChanged(int bankId, QString scriptTitle, QString scriptAuthor, QString lastEdited);
    void priEditorCursorPositionChanged(int bankId, QPoint scriptCursor, QString status);
    // forced defaults to false, so the editor's plain data reports do not force the write.
    void priEditorDataChanged(int bankId, ScriptLineDataList scriptData, bool forced = false);
    void priEditorBreakPointsChanged(int bankId, QList<int> breakPoints);

private slots:
    void onDeviceEnableChanged(KVDevice* device, bool deviceEnabled);
    void onDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode);
    void onDeviceFwVerChanged(KVDevice* device, quint16 firmwareVer, QString firmwareStr);
    void onDeviceModuleSerialChanged(KVDevice* device, QString serialStr);
    void onDeviceUserAreaChanged(KVDevice* device, QString userStr);
    // Every register handler has exactly the tRegHandler signature, so its address can be stored
    // in a tRegDef entry; readIndex and requested come with each read report.
    void onRegStatusBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegScriptStartStopRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegShutterConfigRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegPowerConfigRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegFiltersRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegEstimatedMaxPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegCompactImageArrayRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegWavelengthArrayRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);

    // The laser device gets its own enable, mode and error slots, separate from those of the
    // filter module.
    void onLaserDeviceEnableChanged(KVDevice* device, bool deviceEnabled);
    void onLaserDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error);
    void onLaserDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode);
    void onRegLaserInterlockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegLaserWatchdogRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegLaserEmissionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegLaserClockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegLaserPowerLevelRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegLaserSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegLaserRepRateDividerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegLaserNimDelayRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegBoosterMaxLevelReductionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegBoosterPowerlockSetupRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegBoosterPowerlockStatusRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegBoosterExtFeedbackRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);
    void onRegBoosterPowerlockIntervalRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData, uint readIndex, bool requested);

    // If the runner lives on m_runnerThread these slots are reached by queued calls, so types such
    // as eRunnerState and tScriptDataBank must be registered with the Qt meta-type system to pass
    // through.
    void priScriptRunnerReady();
    void priScriptArrayFromModule(int bankId, tScriptDataBank scriptArray);
    void priRunningStateChanged(eRunnerState state, int bankId, int lineNmb, int errorCode);
    void priApplicationCommand(int bankId, int lineNmb, bool isStepping, tScriptData command);
    // Receives the loop count as a float; m_sequenceCount stores it as a double so it can be
    // replayed once the view exists.
    void priUserVar16Changed(float value);

private:
    // The name a module without a user text of its own goes by.
    static constexpr char kEmptyUserAreaText[] = "VN LISARN";
    // The device's user-area text, or that name (handed to the device) when it is empty.
    void takeUserAreaText(const QString& text);

    // A pointer to a member function of LisarnExt; a handler only fits if its parameters match
    // this list exactly.
    typedef void (LisarnExt::*tRegHandler)(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, uint, bool);
    // One table entry describing a register: its id, polling priority, the field that receives it
    // and the slot for its reads.
    struct tRegDef
    {
        quint8 id;
        PriorityTypes priority;
        // A pointer to a KVRegister* data member, such as &LisarnExt::m_regFilters, so the created
        // register can be stored into the matching field through this->*member.
        KVRegister* LisarnExt::*member;
        tRegHandler handler;
    };

    // Live: polled from its creation on; otherwise made off, until the start-up switches it on.
    KVRegister* createRegister(KVDevice* device, const tRegDef& def, bool live = true);
    void writeRegister(KVRegister* reg, const QByteArray& data);
    // Returns whether the read succeeded; the bytes go to the data argument and errorText
    // describes the register in a failure report.
    bool startupRead(KVDevice* device, quint8 regId, const QString& errorText, QByteArray* data);

    void readSettings();
    void writeSettings();
    void storeChangedBanks();
    // Script banks: tool-tip details, the run and edit buttons and the execution status.
    QString scriptInfoText(int bankId, const QString& prefix) const;
    void updateScriptButtons();
    void updateRunnerStatus();
    // Reloads the bank into the editor when the editor is shown with that bank open.
    void reloadEditorBank(int bankId);
    // The empty flag tells apart loading a blank bank from loading the bank's own text.
    void loadEditorBank(int bankId, bool empty);
    void createEditor(QWidget* parentWidget);
    // -1 cancelled, 0 the module's script, 1 the stored one.
    int chooseScriptSource(int bankId);
    QStringList moduleScriptText(const tScriptDataBank& bank) const;
    // Renames a fluorophore in the Fluorophore Show/Hide lines of every bank's text.
    void renameInStoredTexts(const QString& oldName, const QString& newName);
    void clearReady();
    void setViewEnabled(bool enabled);
    void connectViewSlots(LisarnView* view);
    void connectViewSignals(LisarnView* view);
    void publishFilterRanges();
    void updateStatusIndicators();
    void updatePowerlockIndicator();
    void applyEstimatedMaxPower(quint32 raw);
    void writeShutterConfig();
    QWidget* buildRemoteControl();

    // Reads the two 16-bit words of a limit register at start-up.
    bool readStartupWords(quint8 regId, const QString& errorText, quint16 (&words)[2]);
    // One read per start-up register; the first four have matching two-word fields below, the rest
    // do not.
    bool readStartupRegBF();
    bool readStartupRegD1();
    bool readStartupRegD4();
    bool readStartupReg35();
    bool readStartupRegE3();
    bool readStartupReg78();
    bool readStartupReg32();
    bool readStartupReg77();

    void createLaserRegisters();
    bool attachLaserModules();
    bool createNimDelayRegisters();
    // Fills the caller's QPointer with the module of the given type and sets up the count
    // registers described by defs; missingText names the module when it is not found.
    bool attachModule(quint16 moduleType, const QString& missingText, QPointer<KVDevice>& module,
                      const tRegDef* defs, int count);
    bool attachBooster();
    bool attachEthernetModule();
    bool readLaserLimits();
    // Returns the module's address as an int for the given module type code.
    int moduleAddress(quint16 moduleType) const;

    DeviceData* m_lisarnDeviceData = nullptr;
    DeviceHandlerData* m_handlerData = nullptr;
    QPointer<LisarnDataHandler> m_dataHandler;
    QPointer<QDialog> m_appCommandDialog;
    KVDevice* m_lisarnKVDevice = nullptr;
    // Starts disabled until the device reports its first mode.
    DevModes m_deviceMode = DevModeDisabled;
    quint32 m_deviceStatusBits = 0;
    quint16 m_deviceErrorCode = 0;
    quint16 m_firmwareVersion = 0;
    QString m_firmwareText;
    QString m_moduleSerial;
    QString m_uniqueId;
    QString m_userAreaText;
    // The last loop count (user variable 16) the runner reported; the runner reports it only when
    // it changes, and may have before the view was built.
    std::optional<double> m_sequenceCount;
    QString m_settingsPrefix;
    QStringList m_fluorophoreNames;
    QString m_fluorophoreImportFolder;
    int m_sequenceScriptBankId = 0;
    QString m_scriptFoldername;
    QString m_sequenceFoldername;
    QString m_chartSaveFilterType;
    QString m_chartSaveFoldername;
    ScriptModel* m_scriptModel = nullptr;
    bool m_laserEmission = false;
    quint16 m_laserPowerLevel = 0;
    KVRegister* m_regShutterConfig = nullptr;
    KVRegister* m_regPowerConfig = nullptr;
    KVRegister* m_regFilters = nullptr;
    KVRegister* m_regCompactImageArray = nullptr;
    KVRegister* m_regWavelengthArray = nullptr;
    KVRegister* m_regStatusBits = nullptr;
    KVRegister* m_regScriptStartStop = nullptr;
    KVRegister* m_regEstimatedMaxPower = nullptr;
    // The two 16-bit words read from each start-up limit register, zero until read.
    quint16 m_regBF[2] = {0, 0};
    quint16 m_regD1[2] = {0, 0};
    quint16 m_regD4[2] = {0, 0};
    quint16 m_reg35[2] = {0, 0};
    int m_powerConfigIndex = 0;
    // QPointers, so each becomes null by itself when its object is deleted and must be checked
    // before use.
    QPointer<QThread> m_runnerThread;
    QPointer<ScriptRunner> m_scriptRunner;
    // The runner's last reported state, bank, line and error code, used to rebuild the execution
    // status shown in the view.
    eRunnerState m_runnerState = StateStopped;
    int m_runnerBankId = 0;
    int m_runnerLineNmb = 0;
    quint8 m_runnerErrorCode = 0;
    // The line of the application command currently being handled and whether it came while
    // stepping, both as delivered by priApplicationCommand.
    int m_commandLineNmb = 0;
    bool m_commandIsStepping = false;
    // One record per bank, indexed by bank id from 0 to ScriptBanks - 1.
    tScriptBankRecord m_scriptBanks[ScriptBanks];
    int m_lastStateChangeBankId = 0;
    QPointer<DiagnosticRunner> m_diagnosticRunner;
    bool m_editorEnabled = false;
    // -1 means no bank is open in the editor.
    int m_editorBankId = -1;
    QPointer<LisarnEditor> m_editor;
    LisarnEditorPrompts m_prompts;
    quint8 m_shutterConfig = 0;
    // The shutter writes of the button, the sequence page and the diagnostics, each sent in turn.
    OrderedWrites* m_shutterWrites = nullptr;
    // Filter centre, bandwidth and power are each held with a previous copy next to their limits,
    // in the same units as the view's set… signals.
    double m_centre = 0.0, m_prevCentre = 0.0;
    double m_wavelengthMin = 0.0, m_wavelengthMax = 0.0;
    double m_bandwidth = 0.0, m_prevBandwidth = 0.0;
    double m_bandwidthMin = 0.0, m_bandwidthMax = 0.0;
    double m_powerScale = 1.0;
    double m_power = 0.0, m_prevPower = 0.0;
    double m_powerRangeDb = 0.0;
    bool m_powerRangeDbRead = false; // m_powerRangeDb holds the start-up's read
    // Estimated power limits and the total and spectrum powers, as shown through setPowerRange,
    // setTotalPower and setSpectrumPowerRange.
    double m_estimatedMaxPower = 0.0, m_estimatedMinPower = 0.0;
    double m_totalPower = 0.0;
    double m_spectrumMaxPower = 0.0, m_spectrumRangeMax = 0.0;
    // The pixel and wavelength-array index limits of the spectrum, with the span between the pixel
    // limits.
    quint16 m_pixelFirst = 0, m_pixelLast = 0;
    int m_wavelengthIndexFirst = 0, m_wavelengthIndexLast = 0;
    int m_pixelSpan = 0;
    QVector<QPointF> m_spectrum;
    // View and chart options all start on and are overwritten by stored settings.
    bool m_viewSystemInfo = true;
    bool m_viewScriptInfo = true;
    bool m_viewFluorophores = true;
    bool m_chartShowSpectrometer = true;
    bool m_chartShowExcitation = true;
    bool m_chartShowEmission = true;
    bool m_chartDynamicEmission = true;
    QPointer<IndicatorButton> m_shutterButton;
    // Companion modules found in a combined system; each stays null when its module is absent.
    QPointer<KVDevice> m_laserKVDevice;
    QPointer<KVDevice> m_boosterKVDevice;
    QPointer<KVDevice> m_networkKVDevice;
    // The network settings of the laser's Ethernet-to-serial module.
    EthernetBlock* m_ethernet = nullptr;
    QPointer<DeviceData> m_laserDeviceData;
    // Keys of 8 bits mapped to 16-bit module type codes, exposed read-only through moduleMap().
    QMap<quint8, quint16> m_moduleMap;
    bool m_laserDeviceEnabled = false;
    DevModes m_laserDeviceMode = DevModeDisabled;
    quint16 m_laserErrorCode = 0;
    // The raw interlock status word of the laser, kept for the indicators.
    quint16 m_laserInterlockStatus = 0;
    bool m_viewPowerlock = false;
    // Raw powerlock setup and status bytes of the booster that drive the powerlock indicator.
    quint8 m_boosterPowerlockSetup = 0;
    quint8 m_boosterPowerlockStatus = 0;
    // Laser power limits, base repetition rate and largest divider, which bound the laser page's
    // ranges and step lists.
    double m_laserPowerMin = 0.0, m_laserPowerMax = 0.0, m_laserBaseRate = 0.0;
    quint16 m_laserMaxDivider = 0;
    KVRegister* m_regLaserEmission = nullptr;
    KVRegister* m_regLaserErrorCode = nullptr;
    KVRegister* m_regLaserInterlock = nullptr;
    KVRegister* m_regLaserWatchdog = nullptr;
    KVRegister* m_regLaserClock = nullptr;
    KVRegister* m_regLaserPowerLevel = nullptr;
    KVRegister* m_regLaserSetupBits = nullptr;
    KVRegister* m_regLaserRepRateDivider = nullptr;
    KVRegister* m_regLaserNimDelay = nullptr;
    KVRegister* m_regBoosterMaxLevelReduction = nullptr;
    KVRegister* m_regBoosterPowerlockSetup = nullptr;
    KVRegister* m_regBoosterPowerlockStatus = nullptr;
    KVRegister* m_regBoosterExtFeedback = nullptr;
    KVRegister* m_regBoosterPowerlockInterval = nullptr;
};
