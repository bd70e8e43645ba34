/*
 * Declares the extension that drives one pulsed-laser main board and the laser modules attached to
 * it. Register reads from the board and its modules arrive in the FS20_READ_ARGS slots. Their
 * values are cached in the handler-state fields and passed to the view through the set... signals.
 * Requests from the view and the trigger panel arrive in the ...Changed and ...Clicked slots and
 * are written back through the stored register pointers. Module devices and two pieces of state
 * are held through QPointer, so code can test them for null after the object behind them is
 * destroyed.
 */
#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"
#include "kvtypes.h"
#include "talvexfs20alphaview.h"
#include "talvexstatustexts.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QString>

// These types appear here only as pointers, so forward declarations are enough and this header
// avoids including their definitions.
class DeviceHandlerData;
class EthernetBlock;
class KVRegister;
class StretcherSetPoints;

// Expands to the one parameter list shared by every register-read slot below, so each handler has
// the same signature. Editing it changes all of them at once, and they must still match the signal
// they are connected to. The payload arrives as a QByteArray by value, and requested tells a reply
// to an explicit read apart from other updates.
#define FS20_READ_ARGS                                                                                             \
    KVRegister *reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray data, quint32 index, bool requested

// The RI-20 Alpha pulsed laser: one extension per main board (module type 0x8B, system type 2).
// It waits until the board has been in mode Normal for more than 2000 ms, then finds the
// laser's modules through the board's module list (Ethernet bridge 0x81, booster 0x6A,
// environmental monitor 0x8A, pulse picker 0x79), reads the repetition-rate limits and the
// seed frequency, and becomes ready. It turns the registers of the board and the modules into
// setter signals for its view and the view's and the trigger panel's requests into writes:
// emission, power, repetition rate, trigger, burst, NIM and sync delays, the pulse stretcher
// with its profiles and auto-calibration, watchdog, clock and the Ethernet settings.
class TalvexFS20AlphaExt : public DeviceExtensionBase
{
    Q_OBJECT
    // How long the laser must have been in mode Normal before the start-up runs (ms, 2000 by
    // default); tests that are not about it shorten it.
    Q_PROPERTY(int settleDelayMs READ settleDelayMs WRITE setSettleDelayMs)

public:
    TalvexFS20AlphaExt(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                       KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    ~TalvexFS20AlphaExt() override;

    // Static so the id can be built without an instance, unlike the virtual extGetExtensionId.
    static DHExtensionId buildExtensionId();

    DHExtensionId extGetExtensionId() override;
    // A new trigger panel on every call, connected to this extension; the caller owns it.
    QWidget* extRemoteControl() override;

    int settleDelayMs() const { return m_settleMs; }
    // Negative values are clamped to 0: setSettleDelayMs(-5) stores 0, so the settle wait becomes
    // "more than 0 ms in Normal" rather than a negative threshold.
    void setSettleDelayMs(int ms) { m_settleMs = qMax(0, ms); }

public slots:
    void extMainLoop() override;
    void enableMainControlWidget(bool enable);

    // Main board.
    void onRegEmissionRead(FS20_READ_ARGS);
    void onRegInterlockRead(FS20_READ_ARGS);
    void onRegWatchdogRead(FS20_READ_ARGS);
    void onRegUserTextRead(FS20_READ_ARGS);
    void onRegClockRead(FS20_READ_ARGS);
    void onRegPowerSetPercentRead(FS20_READ_ARGS);
    void onRegSetupBitsRead(FS20_READ_ARGS);
    void onRegRepRateCurrentRead(FS20_READ_ARGS);
    void onRegNimDelay1Read(FS20_READ_ARGS);
    void onRegNimDelay2Read(FS20_READ_ARGS);
    void onRegBurstModeRead(FS20_READ_ARGS);
    void onRegPulsesPerBurstRead(FS20_READ_ARGS);
    void onRegTPSR_D2_SetPointRead(FS20_READ_ARGS);
    void onRegTPSR_D3_SetPointRead(FS20_READ_ARGS);
    void onRegTPSR_D4_SetPointRead(FS20_READ_ARGS);
    void onRegTPSR_WL_SetPointRead(FS20_READ_ARGS);
    void onRegTPSR_CurrentValuesRead(FS20_READ_ARGS);
    void onRegTPSR_AutoCalibrationRead(FS20_READ_ARGS);
    void onRegTPSR_FirmwareVersionRead(FS20_READ_ARGS);
    // Booster.
    void onBoosterRegPump1CurrentRead(FS20_READ_ARGS);
    void onBoosterRegPump2CurrentRead(FS20_READ_ARGS);
    void onBoosterRegAmplifierOutputPwr(FS20_READ_ARGS);
    void onBoosterRegSystemOutputPwr(FS20_READ_ARGS);
    void onBoosterRegPeakOutputPwr(FS20_READ_ARGS);
    void onBoosterRegPump1Temperature(FS20_READ_ARGS);
    void onBoosterRegPump2Temperature(FS20_READ_ARGS);
    void onBoosterRegQEBTemperature(FS20_READ_ARGS);
    void onBoosterRegModulatorTemperature(FS20_READ_ARGS);
    void onBoosterRegMaxLevelReductionRead(FS20_READ_ARGS);
    void onBoosterRegStage2PowerLevelRead(FS20_READ_ARGS);
    // Uses the device error-code signal signature rather than FS20_READ_ARGS, so it reacts to the
    // booster device's error word instead of a register.
    void onBoosterErrorCodeChanged(KVDevice* device, quint16 errorCode);
    // Environmental monitor.
    void onShutterRegCageHumidity(FS20_READ_ARGS);
    void onShutterRegHousingHumidity(FS20_READ_ARGS);
    // Pulse picker.
    void onRegPulsePickerControlModeRead(FS20_READ_ARGS);
    void onRegPulsePickerTriggerModeRead(FS20_READ_ARGS);
    void onRegPulsePickerBurstPulsesMaxRead(FS20_READ_ARGS);
    void onRegPulsePickerTriggerPulsesRead(FS20_READ_ARGS);
    void onRegPulsePickerSoftwareTriggerRead(FS20_READ_ARGS);
    void onRegPulsePickerAOM1RepRateRead(FS20_READ_ARGS);
    void onRegPulsePickerGateStateRead(FS20_READ_ARGS);
    void onRegPulsePickerOutPwrSetPercentRead(FS20_READ_ARGS);
    // Counterpart of the booster slot for the pulse picker; its code has a field of its own,
    // m_pulsePickerErrorCode.
    void onPulsePickerErrorCodeChanged(KVDevice* device, quint16 errorCode);

    // Requests of the view and the trigger panel.
    void emissionChanged(bool on);
    void softwareTriggerClicked();
    void controlModeChanged(int mode);
    void triggerModeChanged(int mode);
    void burstModeChanged(int mode);
    void gateStateChanged(int state);
    void powerPercentChanged(double percent);
    void outPwrPercentChanged(double percent);
    void repRateChanged(double kHz);
    void pulsesPerTriggerChanged(double count);
    void subPulsesPerBurstChanged(double count);
    void nimDelay1Changed(double ps);
    void nimDelay2Changed(double ps);
    void syncDelayChanged(double ps);
    void interlockResetClicked();
    void userAreaChanged(QString text);
    void safeModeResetClicked();
    void watchdogChanged(int on);
    void watchdogTimeoutChanged(int seconds);
    void clockButtonClicked();
    // Takes the view's own DHCPState enum, so the view and this slot share that type directly.
    void ethernetSystemIPAssignmentChanged(TalvexFS20AlphaView::DHCPState state);
    void ethernetSystemHostnameChanged(QString name);
    void ethernetSystemIpChanged(uchar a, uchar b, uchar c, uchar d);
    void ethernetSystemPortChanged(ushort port);
    void ethernetSubnetIpChanged(uchar a, uchar b, uchar c, uchar d);
    void ethernetGatewayIpChanged(uchar a, uchar b, uchar c, uchar d);
    // Pulse stretcher.
    void stretcher_D2_ValueChanged(double value);
    void stretcher_D3_ValueChanged(double value);
    void stretcher_D4_ValueChanged(double value);
    void stretcher_WL_ValueChanged(double value);
    void stretcher_D2_DeltaChanged(double step);
    void stretcher_D3_DeltaChanged(double step);
    void stretcher_D4_DeltaChanged(double step);
    void stretcher_WL_DeltaChanged(double step);
    void stretcher_D2_AddClicked();
    void stretcher_D3_AddClicked();
    void stretcher_D4_AddClicked();
    void stretcher_WL_AddClicked();
    void stretcher_D2_SubClicked();
    void stretcher_D3_SubClicked();
    void stretcher_D4_SubClicked();
    void stretcher_WL_SubClicked();
    // Profile and reset slots, acting on the stretcher registers m_regApply, m_regRecallFactory,
    // m_regSaveUser, m_regRecallUser, m_regSaveStartup and the reset registers.
    void setAllValuesClicked();
    void recallFactory1Clicked();
    void recallFactory2Clicked();
    void recallFactory3Clicked();
    void recallUser1Clicked();
    void recallUser2Clicked();
    void recallUser3Clicked();
    void saveUser1Clicked();
    void saveUser2Clicked();
    void saveUser3Clicked();
    void saveStartupClicked();
    void pulseStretcherResetClicked();
    void pulseStretcherInvalidProfileResetClicked();
    void pulseStretcherSetpointUnreachableResetClicked();
    void pulseStretcherAutoCalibrationButtonClicked();
    void delayedTPSRReadSetpoint();
    void refreshPulseStretcherErrorIndicator();

signals:
    void setControlMode(int mode);
    void setTriggerMode(int mode);
    void setBurstMode(int mode);
    void setGateState(int state);
    void setPowerPercent(double value);
    // Each range signal carries min, max and a flag. The receiver uses the flag to tell a range
    // update apart from a change of value, so the two are not confused.
    void setPowerRangePercent(double min, double max, bool ignoreValueChanges);
    void setOutPwrLevelPercent(double value);
    void setOutPwrLevelRangePercent(double min, double max, bool ignoreValueChanges);
    void setSeedFrequency(double kHz);
    void setRepRate(double kHz);
    void setRepRateRange(double min, double max, bool ignoreValueChanges);
    void setPulsesPerTrigger(double value);
    void setPulsesPerTriggerRange(double min, double max, bool ignoreValueChanges);
    void setPulsesPerBurst(double value);
    void setPulsesPerBurstRange(double min, double max, bool ignoreValueChanges);
    void setPulsePickerAOM1RepRateHz(double hertz);
    void setBoosterStage2PwrLevel(double level);
    void setNimDelay1(double ps);
    void setNimDelay2(double ps);
    void setSyncDelay(double ps);
    // Indicator signals pair an Indicator::Color with a blink flag. The auto-calibration indicator
    // instead takes a lit flag.
    void setInterlockIndicator(Indicator::Color color, bool blink);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setStatusText(QString text);
    void setEmission(bool on);
    void setSoftwareTriggerVisible(bool visible);
    void setSoftwareTriggerEnabled(bool enabled);
    void setUserAreaText(QString text);
    // Pulse stretcher.
    void setTPSR_D2_SetPointValue(double value);
    void setTPSR_D3_SetPointValue(double value);
    void setTPSR_D4_SetPointValue(double value);
    void setTPSR_WL_SetPointValue(double value);
    void setTPSR_D2_DeltaValue(double value);
    void setTPSR_D3_DeltaValue(double value);
    void setTPSR_D4_DeltaValue(double value);
    void setTPSR_WL_DeltaValue(double value);
    void setTPSR_D2_CurrentValue(double value);
    void setTPSR_D3_CurrentValue(double value);
    void setTPSR_D4_CurrentValue(double value);
    void setTPSR_WL_CurrentValue(double value);
    void setTPSR_FirmwareVersion(QString text);
    void setTPSR_AutoCalibrationIndicator(bool lit, bool blink);
    void setTPSR_AutoCalibrationButtonVisible(bool visible);
    void setPulseStretcherReadyIndicator(Indicator::Color color, bool blink);
    void setPulseStretcherLimitIndicator(Indicator::Color color, bool blink);
    void setPulseStretcherErrorIndicator(Indicator::Color color, bool blink);
    void setPulseStretcherText(QString text);
    void setPulseStretcherResetButtonVisible(bool visible);
    void setPulseStretcherInvalidProfileResetButtonVisible(bool visible);
    void setPulseStretcherSetpointUnreachableResetButtonVisible(bool visible);
    // Booster, monitors, watchdog and clock.
    void setBooster1PumpCurrent(double value);
    void setBooster2PumpCurrent(double value);
    void setAmplifierOutputPower(double value);
    void setSystemOutputPower(double value);
    void setPeakOutputPower(double value);
    void setPump1Temperature(double value);
    void setPump2Temperature(double value);
    void setQEBTemperature(double value);
    void setModulatorTemperature(double value);
    void setCageHumidity(double value);
    void setHousingHumidity(double value);
    void setSafeModeResetButtonVisible(bool visible);
    void setWatchdog(int on);
    void setWatchdogTimeout(int seconds);
    // Date and time are each sent as three single bytes, so every part, the year included, must
    // fit in 0–255.
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar minute, uchar second);
    void setEthernetIPAssignment(TalvexFS20AlphaView::DHCPState state);
    void setEthernetHostname(QString name);
    // Address signals pass a bare uchar pointer with no length. The receiver must know the count:
    // four bytes for an IPv4 address and six for a MAC address.
    void setEthernetSystemIp(uchar* bytes);
    void setEthernetSystemPort(ushort port);
    void setEthernetSubnetIp(uchar* bytes);
    void setEthernetGatewayIp(uchar* bytes);
    void setEthernetMacAddress(uchar* bytes);
    void setEthernetSettingsReadOnly(bool readOnly);

protected slots:
    // Overrides of the base class's device slots. Mode changes matter to the start-up, which waits
    // for a stretch of time in mode Normal.
    void onDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error) override;
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;

private:
    // Start-up steps.
    bool readModuleList();
    bool attachEthernetModule();
    bool attachBooster();
    bool attachEnvironmentalMonitor();
    bool attachPulsePicker();
    bool readMinRepRate();
    bool readMaxRepRate();
    bool readSeedFrequency();
    void setupBooster();
    void setupPulsePicker();

    void createView();
    void readSettings();
    void writeSettings();
    // The slot argument is a const char* method name, defaulting to nullptr, so a register can be
    // obtained without naming a handler.
    KVRegister* mainRegister(quint8 id, PriorityTypes priority, const char* slot = nullptr);
    void emitSoftwareTriggerVisible();
    // Shared helper for the four per-axis set-point slots. axis indexes the four-element per-axis
    // arrays, so it must lie in 0–3.
    void setPointRead(int axis, RegGetStatusTypes status, const QByteArray& data, bool requested);
    void emitSetPoint(int axis, double value);

    // Only a plain pointer; this header shows no ownership for it.
    DeviceHandlerData* m_tree = nullptr;
    // The module devices are tracked through QPointer, so each one reads as null once its device
    // object is destroyed. Check them before use, since a module may not have been found or may
    // have gone away.
    QPointer<KVDevice> m_ethernet;
    QPointer<KVDevice> m_booster;
    QPointer<KVDevice> m_monitor;
    QPointer<KVDevice> m_pulsePicker;
    // Together with m_settleMs, this timer measures how long the board has been in mode Normal
    // before the start-up steps run.
    QElapsedTimer m_startTimer;
    int m_settleMs = 2000;
    // System type read from the board, compared against the expected type; starts at 0 until read.
    quint8 m_sysType = 0;
    TalvexStatusTexts m_texts;

    // Main board registers.
    KVRegister* m_regEmission = nullptr;
    KVRegister* m_regInterlock = nullptr;
    KVRegister* m_regWatchdog = nullptr;
    KVRegister* m_regUserText = nullptr;
    KVRegister* m_regClock = nullptr;
    KVRegister* m_regPowerSetPercent = nullptr;
    KVRegister* m_regSetupBits = nullptr;
    KVRegister* m_regRepRate = nullptr;
    KVRegister* m_regNimDelay1 = nullptr;
    KVRegister* m_regNimDelay2 = nullptr;
    KVRegister* m_regBurstMode = nullptr;
    KVRegister* m_regPulsesPerBurst = nullptr;
    KVRegister* m_regStretcherReset = nullptr;
    KVRegister* m_regApply = nullptr;
    KVRegister* m_regRecallFactory = nullptr;
    KVRegister* m_regSaveUser = nullptr;
    KVRegister* m_regRecallUser = nullptr;
    KVRegister* m_regSaveStartup = nullptr;
    // Zero-initialised, one register per stretcher axis; entries stay null until they are
    // obtained.
    KVRegister* m_regSetPoint[4] = {};
    // The only register held through QPointer, so its holder can tell once the register object has
    // been destroyed.
    QPointer<KVRegister> m_regCurrentValues;
    KVRegister* m_regAutoCalibration = nullptr;
    KVRegister* m_regStretcherFirmware = nullptr;
    KVRegister* m_regInvalidProfileReset = nullptr;
    KVRegister* m_regSetpointUnreachableReset = nullptr;
    // Module registers.
    KVRegister* m_regBoosterMaxLevelReduction = nullptr;
    KVRegister* m_regPpControlMode = nullptr;
    KVRegister* m_regPpTriggerMode = nullptr;
    KVRegister* m_regPpTriggerPulses = nullptr;
    KVRegister* m_regPpSoftwareTrigger = nullptr;
    KVRegister* m_regPpExternalTrigger = nullptr;
    KVRegister* m_regPpGateState = nullptr;
    KVRegister* m_regPpOutPwrSetPercent = nullptr;

    // Forward-declared helper types held by plain pointer and null until created.
    StretcherSetPoints* m_stretcher = nullptr;
    EthernetBlock* m_ethernetBlock = nullptr;
    // Module list keyed by an 8-bit value with a 16-bit value per entry. Look-ups for the module
    // types named in the class comment must use the same key width.
    QMap<quint8, quint16> m_moduleMap;
    // These index fields start at 0, the first valid index, until start-up sets them.
    int m_outputPowerIndex = 0;
    int m_powerIndex = 0;
    int m_outputCurrentIndex = 0;
    int m_currentIndex = 0;
    // Repetition-rate limits and seed frequency, all 0 until the start-up reads them. Treat a 0
    // here as "not yet known" and not as a real limit.
    double m_minRepRate = 0;
    double m_maxRepRate = 0;
    quint32 m_seedFrequency = 0;

    // Handler state; the pulse picker's values are 0 until first read (internal, gated).
    QString m_userText;
    bool m_emissionOn = false;
    quint16 m_powerSetPercent = 0;
    double m_repRate = 0;
    // Cached as the raw 16-bit register word rather than a converted value, unlike m_repRate.
    quint16 m_nim2Word = 0;
    quint8 m_burstMode = 0;
    quint16 m_pulsesPerBurst = 0;
    quint16 m_pulsePickerErrorCode = 0;
    quint8 m_controlMode = 0;
    quint8 m_triggerMode = 0;
    quint16 m_burstPulsesMax = 0;
    quint16 m_pulsesPerTrigger = 0;
    // Stored in hertz as an integer; it goes to the view through setPulsePickerAOM1RepRateHz,
    // whose parameter is a double.
    quint32 m_pulsePickerRepRateHz = 0;
    quint8 m_gateState = 0;
    quint16 m_outPwrSetPercent = 0;
    quint16 m_boosterStage2Level = 0;
    // Latest current value for each of the four stretcher axes, in the same axis order as
    // m_regSetPoint.
    float m_currentValues[4] = {0, 0, 0, 0};
    QString m_stretcherFirmware;
    // Raw auto-calibration state byte, 0 until first read.
    quint8 m_autoCalibrationState = 0;
};
