/*
 * Declares the VU-50 extension's interface and its state. Outside callers get static id and timing
 * helpers plus read-only accessors; the view and the devices reach it through slots, and it
 * answers through setter signals. Every register read handler has the one signature ReadSlot
 * names, which lets createRegister take any of them. Registers and sub-module devices are held in
 * QPointer, so an object destroyed elsewhere reads as null and helpers such as requestRead skip
 * it. The per-axis arrays are all indexed by the private Axis enum and sized by AxisCount.
 */
#pragma once

#include "deviceextensionbase.h"
#include "ethernetblock.h"
#include "indicator.h"
#include "kvdevice.h"
#include "kvtypes.h"
#include "seedshiftsesamspot.h"
#include "talvexvu50types.h"
#include "talvexvu50view.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>

#include "kvregister.h"
#include <QString>

class DeviceHandlerData;
class KVRegister;
class TalvexVU50HarmonicsExt;
class TalvexVU50ExtSynchronizer;

// The VU-50 pulsed laser's device extension: one per main board (module type 0x8B). It polls
// the main board's registers, finds the laser's sub-modules through the main board's module map,
// turns every register value into a setter signal for the control panel and every user action
// into register writes, and decodes interlock, error and status. The item, the main board's
// device with its cached state, the device slots, the settle delay, the view container and the
// settings keys are the kit's DeviceExtensionBase.
class TalvexVU50Ext : public DeviceExtensionBase
{
    Q_OBJECT

public:
    // Waits of the start-up, in milliseconds; tests shorten them.
    struct Timings {
        // The constructor passes this to setSettleDelay, but only when a device is present.
        int settleMs = 2000;             // device in mode 3 at least this long before start-up
        // Used by extMainLoop as the single-shot wait before each set-point register is read.
        int deferredSetPointReadMs = 2000; // stretcher set-points read this long after start-up
    };
    // defaultTimings returns a copy of the process-wide values and setDefaultTimings replaces
    // them. Each extension copies them once in its constructor, so a change affects only
    // extensions built afterwards.
    static Timings defaultTimings();
    static void setDefaultTimings(const Timings& timings);
    // The computer's local date and time as the clock command takes it; tests fix it.
    static void setClockSource(QDateTime (*now)());

    // Expects an item with a main-board device. Without a device the constructor creates no
    // registers and sets no settle delay.
    TalvexVU50Ext(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                  KVController* controller, DeviceHandler* deviceHandler, DHDataItem* dataItem,
                  QObject* parent = nullptr);
    // Stores the settings, aborts and deletes a running spot shift, then deletes the harmonics
    // extension and the control panel.
    ~TalvexVU50Ext() override;

    // Static, so the identity is available before any instance exists; extGetExtensionId returns
    // the same value.
    static DHExtensionId buildExtensionId();
    static QString extensionIdentifier();

    DHExtensionId extGetExtensionId() override;
    // Returns a new, unparented panel on every call; the caller owns it.
    QWidget* extRemoteControl() override;
    void extItemCurrent(tChains chain, DHDataItem* sourceItem, DHDataItem::ExtCurrentFlags& flags) override;

    static QString shortFirmwareText(const QString& text);
    // Converts through NimSyncWord, after cutting the code to 16 bits.
    double nimDelayFromCode(unsigned code) const;
    // The delay of every NIM code 0 to 1023, and the sync delays 0 to 63750 ps by 250.
    QList<double> nimDelaySteps() const;
    static QList<double> syncDelaySteps();
    // The control panel, once the delayed start-up has built it.
    TalvexVU50View* view() const { return m_view; }
    unsigned nimDelayCodeFor(double delay) const;

    // Read-only views for the owner and the tests.
    const QMap<quint8, quint16>& modules() const { return moduleMap; }
    // Each of these returns null while its QPointer holds no device, including after that device
    // object has been destroyed.
    KVDevice* seed() const { return seedDevice.data(); }
    KVDevice* booster() const { return boosterDevice.data(); }
    KVDevice* pulsePicker() const { return pulsePickerDevice.data(); }
    KVDevice* ethernet() const { return ethernetDevice.data(); }
    KVDevice* environmentalMonitor() const { return environmentalMonitorDevice.data(); }
    // A plain pointer, unlike the devices; the destructor deletes the object.
    TalvexVU50HarmonicsExt* harmonics() const { return harmonicsExt; }
    // The procedure the extension owns, if any; the destructor aborts and deletes it.
    SeedShiftSESAMSpot* seedShift() const { return seedShiftProcedure; }
    bool isServiceUnlocked() const { return serviceUnlocked; }
    QString statusText() const { return lastStatusText; }
    double minimumRepRate() const { return minRepRate; }
    double maximumRepRate() const { return maxRepRate; }
    quint32 seedFrequencyKHz() const { return seedFrequency; }
    // axis must be 0 to 4, in Axis order (D2, D3, D4, D5, WL); no range check is made.
    float stretcherDeltaValue(int axis) const { return stretcherDelta[axis]; }

public slots:
    // Runs the start-up when it is due and, on every call, sets the view's enabled state from
    // extReady.
    void extMainLoop() override;

    // Device signals of the main board that the VU-50 extends (enable, mode and serial number
    // are the base's).
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 bits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    void onDeviceFwVerChanged(KVDevice* device, quint16 version, QString text) override;
    // Device signals of sub-modules.
    void onBoosterStatusBitsChanged(KVDevice* device, quint32 bits);
    void onPulsePickerErrorCodeChanged(KVDevice* device, quint16 errorCode);

    // Main board registers.
    void onRegEmissionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegInterlockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegWatchdogRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegUserTextRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegClockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegPowerSetPercentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegServiceCounterRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegRepRateCurrentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegNimDelay1Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegNimDelay2Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegBurstModeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegPulsesPerBurstRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegTPSR_D2_SetPointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegTPSR_D3_SetPointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegTPSR_D4_SetPointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegTPSR_D5_SetPointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegTPSR_WL_SetPointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegTPSR_CurrentValuesRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegTPSR_AutoCalibrationRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegTPSR_PeakHoldRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    // Reader of all ten descriptor registers, 0xF0 to 0xF9.
    void onRegTPSR_CoefficientsDescriptorRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    // Reader of main-board register 0xE6, which is created only from firmware 200 on.
    void onRegSafetyShutterEnable(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    // Reader of main-board register 0xEA, also created only from firmware 200 on.
    void onRegPeakOutputPowerMerit(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    // Booster registers (0xE8 and 0xEB of the main board feed the same two slots from firmware 200).
    void onBoosterRegPump1CurrentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onBoosterRegPump2CurrentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onBoosterRegAmplifierOutputPwr(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    // From firmware 200 on, the constructor also connects main-board register 0xE8 to this slot.
    void onBoosterRegSystemOutputPwr(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    // From firmware 200 on, the constructor also connects main-board register 0xEB to this slot.
    void onBoosterRegPeakOutputPwr(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onBoosterRegPump1Temperature(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onBoosterRegPump2Temperature(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onBoosterRegQEBTemperature(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onBoosterRegModulatorTemperature(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onBoosterRegMaxLevelReductionRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onBoosterRegStage2PowerLevelRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    // Environmental monitor and shutter.
    void onShutterRegCageHumidity(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onShutterRegHousingHumidity(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    // Pulse picker.
    void onRegPulsePickerControlModeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegPulsePickerTriggerModeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegPulsePickerBurstPulsesMaxRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegPulsePickerTriggerPulsesRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegPulsePickerSoftwareTriggerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegPulsePickerAOM1RepRateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegPulsePickerGateStateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);
    void onRegPulsePickerOutPwrSetPercentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes type, QByteArray data, uint index, bool requested);

    void slotHarmonicsWavelengthChanged(HarmonicsWavelength wavelength);
    void slotSetOvenStatusIndicator();

    // Commands: emission, trigger and shutter.
    void changeEmission(bool on);
    // Connected to the remote-control panel's emissionChangedByRC in extRemoteControl.
    void emissionChanged(bool on);
    // Connected to the remote-control panel's softwareTriggerClicked.
    void softwareTriggerClicked();
    // Connected to the remote-control panel's signalSetShutterOpen.
    void slotSetShutterOpen(bool open);
    // Interlock, status and service.
    void interlockResetClicked();
    void slotClearErrorCode();
    void resetStatusClicked();
    void slotServiceLock();
    void slotServiceUnlock();
    // Binds the view's diagnostics cells to the registers of this port's devices.
    void slotSetupDiagnostics(TalvexVU50View* view);
    // Pulse picker and burst.
    void controlModeChanged(int index);
    void triggerModeChanged(int index);
    void burstModeChanged(int index);
    void gateStateChanged(int index);
    void pulsesPerTriggerChanged(double value);
    void subPulsesPerBurstChanged(double value);
    void outPwrPercentChanged(double value);
    void powerPercentChanged(double value);
    void repRateChanged(double value);
    // Delays.
    void nimDelay1Changed(double value);
    void nimDelay2Changed(double value);
    void syncDelayChanged(double value);
    // Pulse stretcher.
    void stretcher_D2_ValueChanged(double value);
    void stretcher_D3_ValueChanged(double value);
    void stretcher_D4_ValueChanged(double value);
    void stretcher_D5_ValueChanged(double value);
    void stretcher_WL_ValueChanged(double value);
    void stretcher_D2_DeltaChanged(double value);
    void stretcher_D3_DeltaChanged(double value);
    void stretcher_D4_DeltaChanged(double value);
    void stretcher_D5_DeltaChanged(double value);
    void stretcher_WL_DeltaChanged(double value);
    void stretcher_D2_AddClicked();
    void stretcher_D3_AddClicked();
    void stretcher_D4_AddClicked();
    void stretcher_D5_AddClicked();
    void stretcher_WL_AddClicked();
    void stretcher_D2_SubClicked();
    void stretcher_D3_SubClicked();
    void stretcher_D4_SubClicked();
    void stretcher_D5_SubClicked();
    void stretcher_WL_SubClicked();
    void setAllValuesClicked();
    void pulseStretcherResetClicked();
    void pulseStretcherInvalidProfileResetClicked();
    void pulseStretcherSetpointUnreachableResetClicked();
    void pulseStretcherAutoCalibrationButtonClicked();
    void pulseStretcherPeakHoldButtonClicked();
    void delayedTPSRReadSetpoint();
    // Stored settings sets.
    void recallFactorySettings(int slotNumber);
    void recallUserSettings(int slotNumber);
    void saveFactorySettings(int slotNumber, QString description);
    void saveUserSettings(int slotNumber, QString description);
    void saveStartupClicked();
    // Device settings.
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);
    void userAreaChanged(QString text);
    void clockButtonClicked();
    // Ethernet settings.
    void ethernetSystemIPAssignmentChanged(TalvexVU50View::DHCPState state);
    void ethernetSystemHostnameChanged(QString hostname);
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort value);
    // Seed spot shift.
    bool slotStartSeedShiftSESAMSpot();
    void slotSeedShiiftSESAMSpotStateChange(SeedShiftSESAMSpot::State state);

    // Called by extMainLoop with extReady; it passes the flag on to setViewEnabled.
    void enableMainControlWidget(bool enable);

signals:
    // Also drives the remote-control panel's setEmissionLS.
    void setEmission(bool on);
    // The firmware number with the short text (the view shows an upgrade note up to 199); the
    // base's text-only signal goes out as well.
    void setFirmwareVersion(ushort version, QString versionString);
    void setControlMode(int modes);
    void setTriggerMode(int modes);
    void setBurstMode(int modes);
    void setGateState(int state);
    void setPowerPercent(double value);
    void setPowerRangePercent(double min, double max, bool ignoreValueChanges);
    void setOutPwrLevelPercent(double value);
    void setOutPwrLevelRangePercent(double min, double max, bool ignoreValueChanges);
    void setSeedFrequency(double seedFrequency);
    void setRepRate(double value);
    void setRepRateRange(double min, double max, bool ignoreValueChanges);
    void setPulsesPerTrigger(double value);
    void setPulsesPerTriggerRange(double min, double max, bool ignoreValueChanges);
    void setPulsesPerBurst(double value);
    void setPulsesPerBurstRange(double min, double max, bool ignoreValueChanges);
    void setPulsePickerAOM1RepRateHz(double repRateHz);
    void setBoosterStage2PwrLevel(double pwrLevel);
    void setTPSR_D2_SetPointValue(double value);
    void setTPSR_D3_SetPointValue(double value);
    void setTPSR_D4_SetPointValue(double value);
    void setTPSR_D5_SetPointValue(double value);
    void setTPSR_WL_SetPointValue(double value);
    void setTPSR_D2_DeltaValue(double value);
    void setTPSR_D3_DeltaValue(double value);
    void setTPSR_D4_DeltaValue(double value);
    void setTPSR_D5_DeltaValue(double value);
    void setTPSR_WL_DeltaValue(double value);
    void setTPSR_D2_CurrentValue(double value);
    void setTPSR_D3_CurrentValue(double value);
    void setTPSR_D4_CurrentValue(double value);
    void setTPSR_D5_CurrentValue(double value);
    void setTPSR_WL_CurrentValue(double value);
    void setNimDelay1(double value);
    void setNimDelayRange1(double min, double max);
    void setNimDelay2(double value);
    void setNimDelayRange2(double min, double max);
    void setNimDelaySteps(QList<double> list);
    void setSyncDelay(double value);
    void setSyncDelayRange(double min, double max);
    void setSyncDelaySteps(QList<double> list);
    void setInterlockIndicator(Indicator::Color color, bool blink);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setStatusText(QString text);
    void setResetStatusButtonVisible(bool visible);
    void setBoosterSafeMode(bool safeMode);
    void setTPSR_D5_Supported(bool supported);
    void setPulseStretcherReadyIndicator(Indicator::Color color, bool blink);
    void setPulseStretcherErrorIndicator(Indicator::Color color, bool blink);
    void setPulseStretcherText(QString text);
    void setPulseStretcherResetButtonVisible(bool visible);
    void setPulseStretcherInvalidProfileResetButtonVisible(bool visible);
    void setPulseStretcherSetpointUnreachableResetButtonVisible(bool visible);
    // Sent at start-up; true only when the system type is above 0x63.
    void setBurstModeVisible(bool visible);
    void setTPSR_AutoCalibrationIndicator(TPSR_AutoCalibrationState state);
    void setTPSR_AutoCalibrationButtonVisible(bool visible);
    void setTPSR_PeakHoldIndicator(TPSR_PeakHoldState state);
    void setTPSR_PeakHoldButtonVisible(bool visible);
    void setUserAreaText(QString text);
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);
    void setBooster1PumpCurrent(double value);
    void setBooster2PumpCurrent(double value);
    void setAmplifierOutputPower(double value);
    void setPeakOutputPower(double value);
    void setPump1Temperature(double value);
    void setPump2Temperature(double value);
    void setQEBTemperature(double value);
    void setModulatorTemperature(double value);
    void setCageHumidity(double value);
    void setHousingHumidity(double value);
    // Sent when the Ethernet block reports its assignment: Static for a static address, DHCP
    // otherwise.
    void setEthernetIPAssignment(TalvexVU50View::DHCPState state);
    // Forwarded unchanged from the block's hostnameRead.
    void setEthernetHostname(QString hostname);
    // These address signals carry the pointer the Ethernet block's getter returns when the
    // matching read signal fires.
    void setEthernetSystemIp(uchar* values);
    // Forwarded unchanged from the block's systemPortRead.
    void setEthernetSystemPort(ushort value);
    void setEthernetSubnetIp(uchar* values);
    void setEthernetGatewayIp(uchar* values);
    void setEthernetMacAddress(uchar* values);
    void setEthernetSettingsReadOnly(bool readOnly);
    // This one and the next are connected to the remote-control panel.
    void setSoftwareTriggerVisible(bool visible);
    void setSoftwareTriggerEnabled(bool enabled);
    // Sent at start-up; true only from firmware 200 with an environmental monitor whose PCB
    // version is above 2. The remote panel receives it too.
    void signalSafetyShutterIsVisible(bool visible);
    void signalSafetyShutterIsOpen(bool open);

    void signalSetServiceUnlocked(bool unlocked);
    void signalSetTPSRControlsEnabled(bool enabled);
    void signalSetTPSRCoefficientsDescriptor(TPSRCoefficientsDescriptorType type, int index, QString descriptor);
    void signalSetPeakOutputPowerMerit(double value);
    // Sent at start-up; true from firmware 200 on.
    void signalPeakOutputPowerMeritAvailable(bool value);
    void signalHarmonicsModulePresent(bool present, ushort moduleType);
    void signalSetHarmonicsWavelength(HarmonicsWavelength wavelength);
    void signalSetWavelengthsSupported(bool off, bool ir, bool green, bool uv, bool duv);
    void signalSetOutputPower(double value);
    void signalSetHumidityMonitor(double value);
    void signalSetHumidityStatusIndicator(Indicator::Color color, bool blink);
    void signalSetOvenCount(int count);
    void signalSetOvenStatusIndicator(Indicator::Color color, bool blink);
    void signalSetOvenMode(bool enabled);
    void signalSetOvenTempActual(int ovenNo, double value);
    void signalSetOvenTempSetpoint(int ovenNo, double value);
    void signalSetOvenTempSetpointRange(int ovenNo, double min, double max);
    void signalSetCrystalPositionVisibilityAndRange(bool visible, int min, int max);
    void signalSetCrystalInformation(uchar currentCrystalSpot, qulonglong currentCrystalRuntime,
                                     qulonglong maxCrystalRuntime, CrystalSpotRuntimes crystalSpotRuntimes);
    void signalSetCrystalMovingStatus(bool moving);
    void signalSetShutterPosition(HarmonicsShutterPosition position);
    void signalHarmonicsSetShutterType(HarmonicsShutterType type);
    void signalSeedShiiftSESAMSpotStateChange(SeedShiftSESAMSpot::State state);
    // Relays from the view to the harmonics extension.
    void signalNewHarmonicsWavelength(HarmonicsWavelength wavelength);
    void signalOvenModeChanged(bool enabled);
    void signalOvenTempSetpointChanged(int ovenNo, double value);
    void signalNewCrystalSpotSelected(double spot);

private:
    // Indexes regSetPoint, stretcherDelta, stretcherSetPoint and the stored delta keys; AxisCount
    // sizes the arrays. Changing the order would read stored deltas into the wrong axes.
    enum Axis { AxisD2 = 0, AxisD3 = 1, AxisD4 = 2, AxisD5 = 3, AxisWL = 4, AxisCount = 5 };
    using ReadSlot = void (TalvexVU50Ext::*)(KVRegister*, RegGetStatusTypes, RegDataTypes, QByteArray, uint, bool);

    // Both go through settingsKey. readSettings runs in the constructor before any register
    // exists, and writeSettings runs first in the destructor.
    void readSettings();
    void writeSettings();
    // Called by extMainLoop each time the start-up is due, before the module checks.
    void createView();
    void connectViewSlots(TalvexVU50View* view);
    void connectViewSignals(TalvexVU50View* view);
    void connectSynchronizer(TalvexVU50View* view, TalvexVU50ExtSynchronizer* synchronizer);

    // requestRead true asks for a read at creation; only the service counter uses it.
    KVRegister* createRegister(KVDevice* device, quint8 id, PriorityTypes priority, ReadSlot slot,
                               bool requestRead);
    // Does nothing for a null register.
    static void requestRead(KVRegister* reg);
    bool queueWrite(KVRegister* reg, const QByteArray& bytes);
    void queueU8(KVRegister* reg, quint8 value);
    void queueU16(KVRegister* reg, quint16 value);
    void queueU32(KVRegister* reg, quint32 value);
    // The write's status.
    int blockingWrite(quint8 address, quint8 id, QByteArray bytes);

    // Start-up checks.
    bool readModuleMap();
    bool detectEthernetModule();
    bool detectBoosterModule();
    bool detectSeedModule();
    bool detectEnvironmentalMonitorModule();
    bool detectPulsePickerModule();
    bool detectHarmonicsModule();
    bool readMinimumRepRate();
    bool readMaximumRepRate();
    bool readSeedFrequency();
    bool detectModule(quint16 moduleType, const QString& name, QPointer<KVDevice>& kept,
                      void (TalvexVU50Ext::*work)());
    void setupEthernetModule();
    void setupBoosterModule();
    void setupSeedModule();
    void setupEnvironmentalMonitorModule();
    void setupPulsePickerModule();
    void removeHarmonicsExtension();
    void connectHarmonicsExtension();

    void updateStretcherButtons();
    void updateStretcherControlsEnabled();
    void updateSoftwareTriggerVisible();
    void refreshPulseStretcherErrorIndicator();
    void updateStatusText();
    void updateStatusIndicator();
    QString mainBoardErrorText(quint8 number) const;
    QString boosterErrorText(quint8 address, quint8 number) const;

    void setPointRead(Axis axis, const char* name, RegGetStatusTypes status, const QByteArray& data, bool requested);
    void emitSetPoint(Axis axis, double value);
    void stretcherValueChanged(Axis axis, double value);
    void stretcherStep(Axis axis, bool add);
    KVRegister* setPointRegister(Axis axis) const;
    bool guardedSequenceAllowed() const;

    // Set from the item's handler in the constructor; null when the item is missing.
    DeviceHandlerData* handlerData = nullptr;
    QPointer<KVDevice> ethernetDevice;
    // The network settings of the Ethernet-to-serial module.
    EthernetBlock* ethernetBlock = nullptr;
    QPointer<KVDevice> boosterDevice;
    QPointer<KVDevice> seedDevice;
    QPointer<KVDevice> environmentalMonitorDevice;
    // Owned; deleted in the destructor.
    TalvexVU50HarmonicsExt* harmonicsExt = nullptr;
    // Read once in the constructor; a value above 0x63 makes burst mode visible at start-up.
    quint8 deviceSysType = 0;
    // Read once in the constructor. At 200 and above it adds registers 0xE8, 0xEA, 0xEB and 0xE6
    // and enables the shutter and peak-merit displays.
    quint16 firmwareVersion = 0;
    QString userText;
    quint32 serviceCounterBase = 0;

    // Main board registers.
    QPointer<KVRegister> regEmission;
    QPointer<KVRegister> regInterlock;
    QPointer<KVRegister> regWatchdog;
    QPointer<KVRegister> regUserText;
    QPointer<KVRegister> regClock;
    QPointer<KVRegister> regPowerSetPercent;
    // Created with no read slot.
    QPointer<KVRegister> regErrorCode;
    // The only register asked to read at creation.
    QPointer<KVRegister> regServiceCounter;
    QPointer<KVRegister> regSetupBits;
    QPointer<KVRegister> regRepRate;
    QPointer<KVRegister> regNimDelay1;
    QPointer<KVRegister> regNimDelay2;
    QPointer<KVRegister> regBurstMode;
    QPointer<KVRegister> regPulsesPerBurst;
    // From here to regSaveStartup, the registers are created with no read slot.
    QPointer<KVRegister> regStretcherReset;
    QPointer<KVRegister> regApplySetPoints;
    QPointer<KVRegister> regSaveFactory;
    QPointer<KVRegister> regRecallFactory;
    QPointer<KVRegister> regSaveUser;
    QPointer<KVRegister> regRecallUser;
    QPointer<KVRegister> regSaveStartup;
    // Indexed by Axis. The D5 entry exists only if its status bit was set at construction;
    // otherwise it is null.
    QPointer<KVRegister> regSetPoint[AxisCount];
    QPointer<KVRegister> currentValuesRegister;
    QPointer<KVRegister> regAutoCalibration;
    QPointer<KVRegister> regPeakHold;
    // Register ids 0xF0 + i for i from 0 to 9.
    QPointer<KVRegister> regDescriptor[10];
    QPointer<KVRegister> regInvalidProfileReset;
    QPointer<KVRegister> regSetPointUnreachableReset;
    // These four are created only from firmware 200 on; below that they stay null.
    QPointer<KVRegister> regSystemOutputPower;
    QPointer<KVRegister> regPeakOutputPowerMerit;
    QPointer<KVRegister> regPeakOutputPower;
    QPointer<KVRegister> regSafetyShutter;

    // Sub-module registers.
    QPointer<KVRegister> boosterSystemOutputPower; // 0x14
    QPointer<KVRegister> boosterPeakOutputPower;   // 0x13
    QPointer<KVRegister> boosterMaxLevelReduction; // 0xB7
    QPointer<KVRegister> ppControlMode;
    QPointer<KVRegister> ppTriggerMode;
    QPointer<KVRegister> ppTriggerPulses;
    QPointer<KVRegister> ppSoftwareTrigger;
    QPointer<KVRegister> ppExternalTrigger;   // 0x78
    QPointer<KVRegister> ppGateState;
    QPointer<KVRegister> ppOutPwrSetPercent;

    QPointer<KVDevice> pulsePickerDevice;
    QPointer<KVDevice> environmentalMonitorKept;
    // Replaced by readSettings at construction (a missing key gives 0.1) and stored by
    // writeSettings.
    float stretcherDelta[AxisCount] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    // Zero for every axis until set.
    float stretcherSetPoint[AxisCount] = {};
    TPSR_AutoCalibrationState autoCalibrationState = AutoCalibrationUnknown;
    TPSR_PeakHoldState peakHoldState = PeakHoldUnknown;
    bool autoCalibrationResetSent = false;
    // Exposed by reference through modules().
    QMap<quint8, quint16> moduleMap;
    // Filled with ten values in the constructor only when a device is present; empty otherwise.
    QList<int> nimDelayWeights;
    // Null until the view exists; view() returns it.
    QPointer<TalvexVU50View> m_view;
    // These four indices are stored and restored through the settings; each defaults to 0.
    int outputPowerIndex = 0;
    int powerIndex = 0;
    int outputCurrentIndex = 0;
    int currentIndex = 0;
    // Owned; aborted and deleted in the destructor.
    SeedShiftSESAMSpot* seedShiftProcedure = nullptr;

    // Read handler state.
    bool emissionOn = false;
    quint8 controlMode = 0;
    quint8 triggerMode = 0;
    quint8 burstMode = 0;
    quint16 pulsesPerBurst = 0;
    quint16 burstPulsesMax = 0;
    quint8 gateState = 0;
    quint16 delay2SyncWord = 0;
    double repetitionRate = 0.0;
    bool boosterSafeMode = false;
    quint32 boosterStatusBits = 0;
    quint16 pulsePickerErrorCode = 0;
    QString interlockText;
    QString errorText;
    // Returned by statusText().
    QString lastStatusText;
    // Returned by minimumRepRate and maximumRepRate; 0 until set.
    double minRepRate = 0.0;
    double maxRepRate = 0.0;
    // Returned by seedFrequencyKHz.
    quint32 seedFrequency = 0;
    // Returned by isServiceUnlocked.
    bool serviceUnlocked = false;
    bool guardedSequenceRunning = false;
    // Copied from the shared defaults at construction, so later setDefaultTimings calls leave this
    // instance unchanged.
    Timings timings;
};
