#pragma once

#include "mainview.h"

class DropDownNG;
class PulsesView;
class QTabWidget;
class SubPulsesView;
class TriggerActionView;
class VerticalSlider;

// The RI-20 Alpha laser's control panel. It never touches the bus: device values arrive through
// its slots and user input leaves through its signals, which the extension wires by name. The
// Control page holds the "Main control" tab: control, trigger and gate modes, the booster power,
// repetition rate, output AOM power level and pulses-per-trigger sliders, and the trigger-action
// and pulse diagrams with the pulse interval and energies computed here.
class TalvexFS20AlphaView : public MainView
{
    Q_OBJECT

public:
    // The IP-assignment choice, numbered as the Ethernet page's items.
    enum DHCPState { Static = 0, DHCP = 1 };
    Q_ENUM(DHCPState)

    explicit TalvexFS20AlphaView(QWidget* parent = nullptr);
    ~TalvexFS20AlphaView() override;

signals:
    void controlModeChanged(int mode);
    void triggerModeChanged(int mode);
    void burstModeChanged(int mode);
    void gateStateChanged(int state);
    void powerPercentChanged(double percent);
    void repRateChanged(double kHz);
    void outPwrPercentChanged(double percent);
    void pulsesPerTriggerChanged(double count);
    void subPulsesPerBurstChanged(double count);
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
    void nimDelay1Changed(double ps);
    void nimDelay2Changed(double ps);
    void syncDelayChanged(double ps);
    void interlockResetClicked();
    void userAreaChanged(QString text);
    void watchdogChanged(int on);
    void watchdogTimeoutChanged(int seconds);
    void clockButtonClicked();
    void ethernetSystemIPAssignmentChanged(TalvexFS20AlphaView::DHCPState state);
    void ethernetSystemHostnameChanged(QString name);
    void ethernetSystemIpChanged(uchar a, uchar b, uchar c, uchar d);
    void ethernetSystemPortChanged(ushort port);
    void ethernetSubnetIpChanged(uchar a, uchar b, uchar c, uchar d);
    void ethernetGatewayIpChanged(uchar a, uchar b, uchar c, uchar d);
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

private:
    QWidget* createMainControlTab();
    void applyEnableRule();
    void applyOutputPowerRule();
    void updatePulseInterval();
    void updatePulseEnergy();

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

    // Remembered device values; 0 before the first report (internal, gated, no burst).
    int controlMode = 0;
    int triggerMode = 0;
    int burstMode = 0;
    int gateState = 0;
    double powerPercent = 0;
    double outPwrLevelPercent = 0;
    double seedFrequency = 0;
    double repRate = 0;
    double pulsesPerTrigger = 0;
    double pulsesPerBurst = 0;
    double pulsePickerRepRate = 0;
    double stage2PowerLevel = 0;
};
