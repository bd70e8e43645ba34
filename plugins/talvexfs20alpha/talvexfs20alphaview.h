/*
 * Declares the laser panel's interface in three parts: signals that carry user input out, public
 * slots that take device values in, and relay slots that turn raw widget callbacks into those
 * signals. The private create functions build each tab, the status column and the View page. They
 * fill the widget pointers below, which start null. The remembered device fields keep the last
 * reported values so that figures derived from several of them can be recomputed when any one
 * changes. The Axis enum fixes the order shared by the stretcher rows, their actual-value labels
 * and their signal tables.
 */
#pragma once

#include "indicator.h"
#include "mainview.h"
#include "stretcherlaserstatus.h"
#include "tpsrdispersioncontrols.h"

#include <QList>

// Forward declarations keep this header light; the source files include the full headers of the
// widgets they build.
class Button;
class ComboSlider;
class ComboSliderUnit;
class ContainerWidget;
class DropDownNG;
class IndicatorButton;
class LaserClockPage;
class LaserEthernetPage;
class LaserWatchdogPage;
class LineEdit;
class LineEditNumber;
class QCheckBox;
class QLabel;
class PulsesView;
class QTabWidget;
class StretcherSettingsButtonsLayout;
class SubPulsesView;
class SynchronisationTab;
class TriggerActionView;
class VerticalSlider;

// The RI-20 Alpha laser's control panel. It never touches the bus: device values arrive through
// its slots and user input leaves through its signals, which the extension wires by name. The
// Control page holds the "Main control" tab: control, trigger and gate modes, the booster power,
// repetition rate, output AOM power level and pulses-per-trigger sliders, and the trigger-action
// and pulse diagrams with the pulse interval and energies computed here; the "Pulse stretcher"
// tab (four set points with their steps, profiles, auto-calibration) and the "Synchronisation"
// tab (NIM and sync delays). The status column beside every page shows interlock, status, the
// stretcher's state and prompts, system information and measurements; the settings pages are
// "Ethernet", "Watchdog", "Clock" (the kit's pages) and "View".
class TalvexFS20AlphaView : public MainView
{
    Q_OBJECT

public:
    // The IP-assignment choice, numbered as the Ethernet page's items.
    enum DHCPState { Static = 0, DHCP = 1 };
    // Q_ENUM registers DHCPState with the meta-object system, so it can travel in signals and
    // slots and be looked up by name.
    Q_ENUM(DHCPState)

    explicit TalvexFS20AlphaView(QWidget* parent = nullptr);
    ~TalvexFS20AlphaView() override;

signals:
    // Mode and gate signals carry a drop-down index; device-facing values carry the units named in
    // their parameters.
    void controlModeChanged(int mode);
    void triggerModeChanged(int mode);
    void burstModeChanged(int mode);
    void gateStateChanged(int state);
    void powerPercentChanged(double percent);
    void repRateChanged(double kHz);
    void outPwrPercentChanged(double percent);
    void pulsesPerTriggerChanged(double count);
    void subPulsesPerBurstChanged(double count);
    // Each axis has four signals: value, step, add and subtract. createStretcherTab connects them
    // to its row's widgets in that order through its relays table.
    void stretcher_D2_ValueChanged(double value);
    void stretcher_D2_DeltaChanged(double step);
    void stretcher_D2_AddClicked();
    void stretcher_D2_SubClicked();
    void stretcher_D3_ValueChanged(double value);
    void stretcher_D3_DeltaChanged(double step);
    void stretcher_D3_AddClicked();
    void stretcher_D3_SubClicked();
    void stretcher_D4_ValueChanged(double value);
    void stretcher_D4_DeltaChanged(double step);
    void stretcher_D4_AddClicked();
    void stretcher_D4_SubClicked();
    void stretcher_WL_ValueChanged(double value);
    void stretcher_WL_DeltaChanged(double step);
    void stretcher_WL_AddClicked();
    void stretcher_WL_SubClicked();
    void setAllValuesClicked();
    // The recall and save signals are bound by member pointer in createStretcherTab, one per
    // numbered profile button.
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
    // These three are forwarded signal-to-signal from the Synchronisation tab.
    void nimDelay1Changed(double ps);
    void nimDelay2Changed(double ps);
    void syncDelayChanged(double ps);
    // Emitted by the status column's interlock reset button.
    void interlockResetClicked();
    void userAreaChanged(QString text);
    void watchdogChanged(int on);
    void watchdogTimeoutChanged(int seconds);
    void clockButtonClicked();
    // The fully qualified type must stay in this signature, because string-based connections match
    // on the normalised signature text.
    void ethernetSystemIPAssignmentChanged(TalvexFS20AlphaView::DHCPState state);
    void ethernetSystemHostnameChanged(QString name);
    // The four octets of the address, first octet first.
    void ethernetSystemIpChanged(uchar a, uchar b, uchar c, uchar d);
    void ethernetSystemPortChanged(ushort port);
    void ethernetSubnetIpChanged(uchar a, uchar b, uchar c, uchar d);
    void ethernetGatewayIpChanged(uchar a, uchar b, uchar c, uchar d);
    // Each view signal fires alongside a local slot of the same name when its View page check box
    // toggles.
    void systemInfoViewChanged(bool view);
    void booster1PumpCurrentViewChanged(bool view);
    void booster2PumpCurrentViewChanged(bool view);
    void amplifierOutputPowerViewChanged(bool view);
    void systemOutputPowerViewChanged(bool view);
    void peakOutputPowerViewChanged(bool view);
    void pump1TemperatureViewChanged(bool view);
    void pump2TemperatureViewChanged(bool view);
    void modulatorTemperatureViewChanged(bool view);
    void cageHumidityViewChanged(bool view);
    void housingHumidityViewChanged(bool view);
    // Emitted by the status column's reset button, just before the modal reset note opens.
    void safeModeResetClicked();

public slots:
    void setAddress(int address);
    void setControlMode(int mode);
    void setTriggerMode(int mode);
    void setBurstMode(int mode);
    void setGateState(int state);
    void setPowerPercent(double percent);
    void setPowerRangePercent(double min, double max, bool ignoreValueChanges = false);
    void setRepRate(double kHz);
    void setRepRateRange(double min, double max, bool ignoreValueChanges = false);
    void setOutPwrLevelPercent(double percent);
    void setOutPwrLevelRangePercent(double min, double max, bool ignoreValueChanges = false);
    void setSeedFrequency(double kHz);
    void setPulsesPerTrigger(double count);
    void setPulsesPerTriggerRange(double min, double max, bool ignoreValueChanges = false);
    void setPulsesPerBurst(double count);
    void setPulsesPerBurstRange(double min, double max, bool ignoreValueChanges = false);
    void setPulsePickerAOM1RepRateHz(double hertz);
    void setBoosterStage2PwrLevel(double level);

    // One set-point, step and current-value slot per stretcher axis. The D2, D3, D4 and WL
    // suffixes follow the Axis order.
    void setTPSR_D2_SetPointValue(double value);
    void setTPSR_D3_SetPointValue(double value);
    void setTPSR_D4_SetPointValue(double value);
    void setTPSR_WL_SetPointValue(double value);
    void setTPSR_D2_DeltaValue(double step);
    void setTPSR_D3_DeltaValue(double step);
    void setTPSR_D4_DeltaValue(double step);
    void setTPSR_WL_DeltaValue(double step);
    void setTPSR_D2_CurrentValue(double value);
    void setTPSR_D3_CurrentValue(double value);
    void setTPSR_D4_CurrentValue(double value);
    void setTPSR_WL_CurrentValue(double value);
    void setTPSR_FirmwareVersion(QString text);
    void setTPSR_AutoCalibrationIndicator(bool active, bool blink);
    void setTPSR_AutoCalibrationButtonVisible(bool visible);
    void setNimDelay1(double ps);
    void setNimDelayRange1(double min, double max);
    void setNimDelay2(double ps);
    void setNimDelayRange2(double min, double max);
    void setNimDelaySteps(QList<double> steps);
    void setSyncDelay(double ps);
    void setSyncDelayRange(double min, double max);
    void setSyncDelaySteps(QList<double> steps);
    // blink defaults to false, so a colour alone gives a steady indicator.
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setSafeModeResetButtonVisible(bool visible);
    void setPulseStretcherReadyIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherLimitIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherErrorIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherText(QString text);
    void setPulseStretcherResetButtonVisible(bool visible);
    void setPulseStretcherInvalidProfileResetButtonVisible(bool visible);
    void setPulseStretcherSetpointUnreachableResetButtonVisible(bool visible);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setUserAreaText(QString text);
    void setWatchdog(int on);
    void setWatchdogTimeout(int seconds);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar minute, uchar second);
    void setBooster1PumpCurrent(double value);
    void setBooster2PumpCurrent(double value);
    void setAmplifierOutputPower(double value);
    void setSystemOutputPower(double value);
    void setPeakOutputPower(double value);
    void setPump1Temperature(double value);
    void setPump2Temperature(double value);
    void setModulatorTemperature(double value);
    void setCageHumidity(double value);
    void setHousingHumidity(double value);
    void setEthernetIPAssignment(TalvexFS20AlphaView::DHCPState state);
    void setEthernetHostname(QString name);
    void setEthernetSystemIp(uchar* bytes);
    void setEthernetSystemPort(ushort port);
    void setEthernetSubnetIp(uchar* bytes);
    void setEthernetGatewayIp(uchar* bytes);
    void setEthernetMacAddress(uchar* bytes);
    void setEthernetSettingsReadOnly(bool readOnly);
    // View options.
    void setSystemInfoView(bool view);
    void setBooster1PumpCurrentView(bool view);
    void setBooster2PumpCurrentView(bool view);
    void setAmplifierOutputPowerView(bool view);
    void setSystemOutputPowerView(bool view);
    void setPeakOutputPowerView(bool view);
    void setPump1TemperatureView(bool view);
    void setPump2TemperatureView(bool view);
    void setModulatorTemperatureView(bool view);
    void setCageHumidityView(bool view);
    void setHousingHumidityView(bool view);

    // Relays of the controls.
    void newControlMode(int index);
    void newTriggerMode(int index);
    void newBurstMode(int index);
    void newGateState(int index);
    void newPowerSliderValue(double value);
    void repRateSliderChanging(double kHz);
    void newOutPwrSliderValue(double value);
    void newRepRateSliderValue(double kHz);
    void triggerSliderChanging(double count);
    void newTriggerSliderValue(double count);
    void burstSliderChanging(double count);
    void newBurstSliderValue(double count);
    // Takes a double from its numeric edit, while watchdogTimeoutChanged carries whole seconds as
    // an int.
    void newWatchdogTimeoutValue(double seconds);
    void newIPAssignmentType(int index);
    void newHostnameValue(QString name);
    // Receives a double from its numeric field, while ethernetSystemPortChanged carries a ushort.
    void newSystemPortValue(double port);
    // Connected to the auto-calibration button's toggled(bool), so checked is the button's new
    // state.
    void autoCalibrationButtonClicked(bool checked);
    // The modal note after a safe-mode reset; returns when it is closed.
    void safeModeShowResetPopup();
    // The saved address of the Ethernet page's field, emitted as four bytes.
    void newSystemIpValue(QString text);
    // As newSystemIpValue, for the subnet mask field.
    void newSubnetIpValue(QString text);
    // As newSystemIpValue, for the gateway field.
    void newGatewayIpValue(QString text);

private:
    // Indexes stretcherRows, actualLabel and the per-axis tables in the source file. AxisCount
    // sizes those arrays. Reordering the axes changes which object names and signals each row
    // gets.
    enum Axis { D2, D3, D4, WL, AxisCount };

    // The stretcher rows hold no widgets of their own; they live as long as the view.
    TPSRDispersionControls stretcherRows[AxisCount];

    // Each of these returns a page for the caller to place. createStatusColumn is the exception:
    // it installs the column itself.
    QWidget* createMainControlTab();
    QWidget* createStretcherTab();
    QWidget* createSynchronisationTab();
    void createStatusColumn();
    QWidget* createViewPage();
    void setStretcherLock();
    void showMeasurement(int row, bool view);
    void applyEnableRule();
    void applyOutputPowerRule();
    void updatePulseInterval();
    void updatePulseEnergy();

    // Null until the create functions run.
    QTabWidget* controlTabs = nullptr;
    DropDownNG* controlModeDropDown = nullptr;
    DropDownNG* triggerModeDropDown = nullptr;
    DropDownNG* gateDropDown = nullptr;
    VerticalSlider* powerSlider = nullptr;
    VerticalSlider* repRateSlider = nullptr;
    VerticalSlider* outPwrSlider = nullptr;
    VerticalSlider* triggerSlider = nullptr;
    VerticalSlider* burstSlider = nullptr;
    TriggerActionView* triggerActionView = nullptr;
    PulsesView* pulsesView = nullptr;
    SubPulsesView* subPulsesView = nullptr;
    // Pulse stretcher tab.
    Button* setAllButton = nullptr;
    StretcherSettingsButtonsLayout* profileButtons = nullptr;
    QWidget* autoCalibrationBox = nullptr;
    IndicatorButton* autoCalibrationButton = nullptr;
    SynchronisationTab* synchronisationTab = nullptr;
    // Status column: the stretcher lasers' column with the actual stretcher values and the
    // stretcher's firmware version.
    StretcherLaserStatus* status = nullptr;
    // Indexed by Axis. The braces zero-initialise every entry until createStatusColumn fills it.
    QLabel* actualLabel[AxisCount] = {};
    QLabel* stretcherFwCaption = nullptr;
    QLabel* stretcherFwVersionLabel = nullptr;
    // Settings pages.
    LaserEthernetPage* ethernetPage = nullptr;
    LaserWatchdogPage* watchdogPage = nullptr;
    LaserClockPage* clockPage = nullptr;
    QCheckBox* systemInfoCheckBox = nullptr;
    // Indexed by the status column's measurement enum. That enum's order must match
    // kMeasurementNames and the check-box table in createViewPage.
    QCheckBox* measurementCheckBox[StretcherLaserStatus::MeasurementRowCount] = {};
    LineEdit* userTextEdit = nullptr;

    // Remembered device values; 0 before the first report (internal, gated, no burst).
    int controlMode = 0;
    int triggerMode = 0;
    int burstMode = 0;
    int gateState = 0;
    double powerPercent = 0;
    double outPwrLevelPercent = 0;
    double seedFrequency = 0;
    // Repetition rate in kHz, as setRepRate receives it.
    double repRate = 0;
    double pulsesPerTrigger = 0;
    double pulsesPerBurst = 0;
    // In hertz, as setPulsePickerAOM1RepRateHz receives it.
    double pulsePickerRepRate = 0;
    double stage2PowerLevel = 0;
};
