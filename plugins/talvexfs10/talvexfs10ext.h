/*
 * Declares the Qt extension that drives one laser through its device registers and feeds a view
 * through signals. User changes arrive in the public slots. Device replies arrive in the protected
 * onReg callbacks and in the device-change overrides. The private fields hold the values both
 * sides share, in the raw device units named in the field comments, while the signals carry the
 * units their names end in. Sub-modules are found by type through findSubModule and kept as
 * SubModule records of guarded pointers, so a deleted device or register reads as null instead of
 * dangling.
 */
#pragma once

#include "deviceextensionbase.h"
#include "indicator.h"
#include "talvexfs10view.h"
#include "talvexstatustexts.h"
#include "talvextpsrconfig.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

// Only named through pointers in this header, so their definitions are not needed here.
class EthernetBlock;
class KVRegister;

// Device logic of one FS-10 laser (main board 0x0085): a state machine on 0x30/0x9D in place of
// an emission register, output and amplifier power, the amplifier rate (0x21) and the output
// rate of the timing board (0x7F, found through the board's address list 0x73), the pulse
// stretcher with its stored configurations, status and interlock texts, watchdog, user text,
// clock, the optional Ethernet module (0x81) and five measurements.
class TalvexFS10Ext : public DeviceExtensionBase
{
    Q_OBJECT
    // How long the laser must have been in mode Normal before the start-up runs (ms, 2000 by
    // default); tests that are not about it shorten it.
    Q_PROPERTY(int settleDelayMs READ settleDelayMs WRITE setSettleDelayMs)

public:
    TalvexFS10Ext(MarvoMainWindow* mainWindow, MainControlPanel* controlPanel, KVHandler* handler,
                  KVController* controller, DeviceHandler* deviceHandler, DHDataItem* item, QObject* parent);
    // The extension also releases the parentless records kept in m_releasedConfigs when it ends,
    // so views must stop using them by then.
    ~TalvexFS10Ext() override;

    // Static so the id can be had without an instance; extGetExtensionId only forwards to it, so
    // both always give the same id.
    static DHExtensionId buildExtensionId();
    DHExtensionId extGetExtensionId() override { return buildExtensionId(); }
    QWidget* extRemoteControl() override;

    int settleDelayMs() const { return m_settleMs; }
    // Negative delays are clamped: setSettleDelayMs(-5) stores 0, while 0 and positive values are
    // stored as given.
    void setSettleDelayMs(int ms) { m_settleMs = qMax(0, ms); }

    // Whether the output rate is a divided amplifier rate (pulse picker on, amplifier rate within
    // the timing board's high limit).
    bool isOutPrrDividerActive() const;

    // The amplifier rate steps of a parameter set's limits (kHz): upper / n for n = 1, 2, ... as
    // long as it is not below the lower limit, ascending, in MHz; at most MaxPrrSteps entries.
    static QList<double> prrSteps(quint16 upperKHz, quint16 lowerKHz);
    // Caps prrSteps when the lower limit alone would not end the list. With a lower limit of 0,
    // upper / n never falls below it, so the cap stops the list at 1000 entries. For upper 40000
    // and lower 10000 kHz, n runs 1 to 4 and the result is 10, 13.333, 20 and 40 MHz.
    static constexpr int MaxPrrSteps = 1000;

signals:
    void setAddress(int address);

    // State machine and operating panel.
    void setCurrentFSMState(uchar state);
    // The button state is a plain int, so sender and receiver must agree on its values.
    void sigTPSRbuttonState(int state);
    void sigTPSRbuttonView(bool isVisible);
    void enableOutEnableButton(bool enable);
    void sigShowAutoCalibrationWarning();
    void sigHarmonicMeasuredLaserPower(double measuredPower, double maximumPower);
    void sigHarmonicSetpointLaserPowerRead(double setpoint);
    // The range comes with a decimal count and a unit text, so a receiver can set up its input
    // field from this one signal.
    void sigHarmonicSetpointLaserPowerRange(double min, double max, int dec, QString unit);

    // Status, interlock and errors.
    void setStatusText(QString text);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setInterlockIndicator(Indicator::Color color, bool blink);
    void setInterlockResetButtonVisible(bool visible);
    void sigClearSubModuleErrors();
    void sigSubModuleError(uchar subModuleIndex, uchar errorVal);
    void setPulseStretcherReadyIndicator(Indicator::Color color, bool blink);
    // Each pulse stretcher indicator signal is overloaded with and without blink, so a
    // pointer-to-member connect must pick one overload with qOverload.
    void setPulseStretcherReadyIndicator(Indicator::Color color);
    void setPulseStretcherErrorIndicator(Indicator::Color color, bool blink);
    void setPulseStretcherErrorIndicator(Indicator::Color color);
    void setPulseStretcherLimitIndicator(Indicator::Color color, bool blink);
    void setPulseStretcherLimitIndicator(Indicator::Color color);
    void setPulseStretcherText(QString text);
    void setSafeModeResetButtonVisible(bool visible);

    // Power and repetition rates.
    void sigNewOutPowerSet_Percent(double value);
    // Values here are already converted to the unit in each name (W, MHz, kHz, percent), unlike
    // the raw device units cached in the fields.
    void sigNewOutPowerMeas_W(double value);
    void sigNewAmpPowerSet_W(double value);
    void sigNewAmpPowerMeas_W(double value);
    void sigNewAmpPowerRange_W(double min, double max);
    void sigNewAom1PrrSet_MHz(double value);
    void sigNewAom1PrrRead_MHz(double value);
    void sigNewAom1PrrSteps_MHz(QList<double> steps);
    void sigNewExternalModulation(bool on);
    void sigTimBoardAom2PrrRead_kHz(double value);
    void sigTimBoardAom2PrrSet_kHz(double value);
    void sigTimBoardAom2PrrRangeUpdate_kHz(double min, double max);
    void sigTimBoardPrr2Threshold_kHz(double value);
    void sigNewAom2BurstPulseCount(ushort count);
    void sigNewAom2BurstPulseEnable(bool enable);
    void sigSeedClockStable(bool isStable);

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
    // Receivers get a pointer to a record in the extension's collection, not a copy, so they must
    // not delete it.
    void sigTPSR_addConfig(TalvexTPSRConfig* config);

    // System settings and measurements.
    void setUserAreaText(QString text);
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);
    void sigNewPeakOutputPower(double value);
    void sigNewLaserRuntime_h(double value);
    void sigNewAirInletTemp_degC(double value);
    void sigNewControllerInputVoltage_V(double value);
    void sigNewControllerInputPower_W(double value);
    void setEthernetIPAssignment(TalvexFS10View::DHCPState state);
    void setEthernetHostname(QString hostname);
    // These signals pass only the address of a byte array, not its bytes. A receiver must read the
    // bytes during the call, because a queued connection would deliver the pointer after the
    // sender may have reused the memory.
    void setEthernetSystemIp(uchar* values);
    void setEthernetSystemPort(ushort port);
    void setEthernetSubnetIp(uchar* values);
    void setEthernetGatewayIp(uchar* values);
    void setEthernetMacAddress(uchar* values);
    void setEthernetSettingsReadOnly(bool readOnly);

public slots:
    void extMainLoop() override;
    // Public slot so the main control widget can be enabled or disabled from outside the
    // extension.
    void enableMainControlWidget(bool enable);

    // State machine.
    void outEnableChanged(bool on);
    void laserOnChanged(bool on);
    void standbyChanged(bool on);
    void listenChanged(bool on);
    void slotTPSR_handleAutoOptimze(bool on);
    void slotAutoCalibrationConfirmed();
    void slotTPSR_updateButtonState();

    // Status.
    void interlockResetClicked();
    void safeModeResetClicked();
    void refreshPulseStretcherErrorIndicator();

    // Power and rates.
    void slotOutPowerSetChanged_Percent(double value);
    void slotAmpPowerSetChanged_W(double value);
    void slotSetExtModulation(bool isExtModulation);
    void slotAmpPrrSetChanged_MHz(double value);
    void slotOutPrrSetChanged_kHz(double value);
    void slotOutputPulsePickerEnable(bool isEnable);
    void slotUpdatePrr2Range();
    void slotPrrDependentUpdate();
    void slotUpdateSeedClockStable(bool isStable);

    // Pulse stretcher.
    void stretcher_D2_ValueChanged(double value);
    void stretcher_D3_ValueChanged(double value);
    void stretcher_D4_ValueChanged(double value);
    void stretcher_WL_ValueChanged(double value);
    // The delta slots take the per-term step size kept in m_delta.
    void stretcher_D2_DeltaChanged(double value);
    void stretcher_D3_DeltaChanged(double value);
    void stretcher_D4_DeltaChanged(double value);
    void stretcher_WL_DeltaChanged(double value);
    // Add and Sub take no value, so they work from the stored set point and delta of their term.
    void stretcher_D2_AddClicked();
    void stretcher_D3_AddClicked();
    void stretcher_D4_AddClicked();
    void stretcher_WL_AddClicked();
    void stretcher_D2_SubClicked();
    void stretcher_D3_SubClicked();
    void stretcher_D4_SubClicked();
    void stretcher_WL_SubClicked();
    void slotTPSR_restoreFactoryConfig();
    void delayedTPSRReadSetpoint();
    void slotPublishTPSRConfigs();
    // Config slots take raw pointers into m_tpsrConfigs, so the same object identity is used
    // across new, delete and load.
    void slotTPSR_newConfig(TalvexTPSRConfig* config);
    void slotTPSR_delConfig(TalvexTPSRConfig* config);
    void slotTPSR_loadConfig(TalvexTPSRConfig* config);

    // System settings.
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);
    void userAreaChanged(QString text);
    void clockButtonClicked();
    // Network settings of the Ethernet module: written only over a serial port.
    void ethernetSystemIPAssignmentChanged(TalvexFS10View::DHCPState state);
    void ethernetSystemHostnameChanged(QString hostname);
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort value);
    void ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);

protected slots:
    // These override the base class hooks for changes of the device's mode, status bits and error
    // code.
    void onDeviceModeChanged(KVDevice* device, DevModes oldMode, DevModes newMode, DevErrors error) override;
    void onDeviceStatusBitsChanged(KVDevice* device, quint32 statusBits) override;
    void onDeviceErrorCodeChanged(KVDevice* device, quint16 errorCode) override;
    // Not an override: its signature matches onDeviceErrorCodeChanged, but it is declared only in
    // this class.
    void onRegTimBoardErrorCodeChanged(KVDevice* device, quint16 errorCode);

    // Every register callback below has this same parameter list: the register, the status of the
    // read, the data type, the raw bytes, the read index and whether the read was requested.
    void onModuleErrorCodesRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray readData, quint32 readIndex, bool requested);
    void onTargetFSMStateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                              QByteArray readData, quint32 readIndex, bool requested);
    void onCurrentFSMStateRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                               QByteArray readData, quint32 readIndex, bool requested);
    void onRegInterlockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegWatchdogRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegUserTextRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                           quint32 readIndex, bool requested);
    void onRegClockRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                        quint32 readIndex, bool requested);
    void onRegOutPowerSetPercentRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onRegOutPowerReadWRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                QByteArray readData, quint32 readIndex, bool requested);
    void onRegAmpPowerSetRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                              quint32 readIndex, bool requested);
    void onRegAmpPowerMeasRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                               quint32 readIndex, bool requested);
    void onRegAmpPowerParamsetRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegAom1PrrSet(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                         quint32 readIndex, bool requested);
    void onRegAom1PrrRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                          quint32 readIndex, bool requested);
    void onRegAom1PrrParamsetRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegExtAnalogModulation(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegPeakOutputPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegLaserRuntimeRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                               QByteArray readData, quint32 readIndex, bool requested);
    void onRegAirInletTempRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                               QByteArray readData, quint32 readIndex, bool requested);
    void onRegControllerInputVoltageRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                         QByteArray readData, quint32 readIndex, bool requested);
    void onRegControllerInputPowerRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                       QByteArray readData, quint32 readIndex, bool requested);
    void onRegSetupBitsRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType, QByteArray readData,
                            quint32 readIndex, bool requested);
    void onRegTPSR_CurrentValuesRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                     QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_D2_SetPointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_D3_SetPointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_D4_SetPointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_WL_SetPointRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                   QByteArray readData, quint32 readIndex, bool requested);
    void onRegTPSR_ParamSet_Read(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);

    // These callbacks belong to the timing board's registers and fill the Aom2 fields and the
    // TimBoard signals.
    void onRegTimBoardAom2PrrRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                  QByteArray readData, quint32 readIndex, bool requested);
    void onRegTimBoardAom2PrrSet(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                 QByteArray readData, quint32 readIndex, bool requested);
    void onRegTimBoardAom2PrrHighLimitRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                           QByteArray readData, quint32 readIndex, bool requested);
    void onRegTimBoardAom2PrrLowLimitRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                          QByteArray readData, quint32 readIndex, bool requested);
    void onRegTimBoardAom2BurstPulseCountRead(KVRegister* reg, RegGetStatusTypes status, RegDataTypes dataType,
                                              QByteArray readData, quint32 readIndex, bool requested);

private:
    // TermCount is always last, so it equals the number of terms (4) and sizes every per-term
    // array. A term added before it grows those arrays, and brace initialisers with fewer values
    // zero-fill the rest, so a new term would start with delta 0 unless its m_delta entry is
    // given.
    enum Term { D2, D3, D4, WL, TermCount };

    // A sub-module the module search found: its device and the registers made on it.
    struct SubModule
    {
        // QPointer clears itself when the device is deleted, so a null value means the
        // sub-module's device is gone.
        QPointer<KVDevice> device;
        // Each register is guarded on its own, so some may be null while the device still exists.
        QList<QPointer<KVRegister>> registers;
    };

    // The FS-10's interlock values and error texts.
    static const TalvexStatusTexts::ProductTable& statusTables();

    // readSettings and writeSettings are a pair, as are loadTPSRConfigs and saveTPSRConfigs.
    void readSettings();
    void writeSettings();
    void loadTPSRConfigs();
    void saveTPSRConfigs();
    // The stored list read again, keeping this list's objects for the records it still holds.
    void mergeStoredConfigs();
    void createView();

    // These return false when their lookup fails, so callers can stop before using a sub-module
    // that was not found.
    bool readModuleList();
    bool findTimingBoard();
    bool findEthernetModule();
    // The lowest listed address of the type: its device kept in module (registers made by
    // attach when it is another device than before); false with the message when none is listed.
    bool findSubModule(quint16 moduleType, const char* name, SubModule* module, void (TalvexFS10Ext::*attach)());
    // Both match the void() member-pointer type that findSubModule takes as its attach argument.
    void attachTimingBoard();
    void attachEthernetModule();
    void requestStartupReads();

    void writeState(quint8 state);
    void prrDependentUpdate();
    void emitHarmonicSetpoint();
    void writeTerm(Term term, double value);
    void stepTerm(Term term, bool up);
    // Takes the status, data and requested flag of a set-point read, plus the term it belongs to.
    void setPointRead(Term term, RegGetStatusTypes status, const QByteArray& readData, bool requested);
    void emitSetPoint(Term term);
    // QPointer members convert to KVRegister* implicitly, which gives nullptr once the register
    // has been deleted.
    static void readIfPresent(KVRegister* reg);

    // Guarded, so it reads as null if the tree data is deleted first.
    QPointer<DeviceHandlerData> m_tree;
    QElapsedTimer m_startTime;
    int m_settleMs = 2000;
    TalvexStatusTexts m_statusTexts;
    // Holds quint16 module types under quint8 keys, the type being what findSubModule matches.
    // QMap keeps its keys in ascending order, so a walk from begin meets the lowest key of a given
    // type first.
    QMap<quint8, quint16> m_moduleTypes;
    // A separate flag from m_ethernet.device: it is a plain bool that does not reset itself when
    // the device goes away.
    bool m_ethernetModulePresent = false;
    SubModule m_timingBoard;
    SubModule m_ethernet;
    // A plain pointer, unlike the guarded members, so it does not turn null by itself if the block
    // is deleted.
    EthernetBlock* m_ethernetBlock = nullptr;

    // Main-board registers in creation order, and those the slots write or ask.
    QList<QPointer<KVRegister>> m_mainRegisters;
    // m_regSetPoint is indexed by Term, one register per pulse stretcher term.
    QPointer<KVRegister> m_regErrorCode, m_regModuleErrors, m_regTargetState, m_regInterlock, m_regWatchdog,
        m_regUserText, m_regClock, m_regOutPowerSet, m_regAmpPowerSet, m_regAom1PrrSet, m_regAom1PrrRead,
        m_regExtModulation, m_regSetPoint[TermCount];
    // Kept apart from the main-board list, next to the timing board's SubModule record.
    QPointer<KVRegister> m_regAom2PrrRead, m_regAom2PrrSet, m_regAom2BurstPulseCount;

    // State machine.
    quint8 m_currentFSMState = 0;
    // Holds the target state, separate from the state last reported in m_currentFSMState, so the
    // two can differ while a change is pending.
    quint8 m_targetFSMState = 0;
    bool m_emissionActive = false;
    bool m_tpsrStatusBit20 = false;

    // Power and rates (device units).
    quint16 m_outPowerSetPercent = 0;
    quint16 m_outPowerMeas = 0;
    quint16 m_ampPowerSet = 0;
    quint16 m_ampPowerMeas = 0;
    quint16 m_ampPowerMin = 0;
    quint16 m_ampPowerMax = 0;
    bool m_extModulation = false;
    quint16 m_aom1PrrSet = 0;
    quint16 m_aom1PrrRead = 0;
    // The timing-board rates and their limits are 32-bit, while the amplifier rates above are
    // 16-bit.
    quint32 m_aom2PrrRead = 0;
    quint32 m_aom2PrrSet = 0;
    quint32 m_aom2PrrLowLimit = 0;
    quint32 m_aom2PrrHighLimit = 0;
    quint16 m_aom2BurstPulseCount = 0;

    // Pulse stretcher.
    float m_setPoint[TermCount] = {0, 0, 0, 0};
    float m_delta[TermCount] = {0.1f, 0.1f, 0.1f, 0.1f};
    float m_current[TermCount] = {0, 0, 0, 0};
    // Two factory sets per term, kept as double apart from the float set points.
    double m_factorySetA[TermCount] = {0, 0, 0, 0};
    double m_factorySetB[TermCount] = {0, 0, 0, 0};
    // The list of stored configurations that the config slots work on and that sigTPSR_addConfig
    // publishes from.
    TalvexTPSRConfigCollection m_tpsrConfigs;
    // Parentless records out of the list that a view may still show: released with the extension.
    QList<TalvexTPSRConfig*> m_releasedConfigs;

    // System.
    QString m_userText;
    quint16 m_peakOutputPower = 0;
    quint32 m_laserRuntime = 0;
    // Signed, unlike the other measurements, so an air temperature below zero keeps its sign.
    qint16 m_airInletTemp = 0;
    quint16 m_controllerInputVoltage = 0;
    quint32 m_controllerInputPower = 0;
};
