/*
 * Declares the FS-10 laser view as a MainView subclass: its public slots take the device's values
 * in, and its signals send the user's edits and view choices out. Per-row widgets are kept in
 * fixed arrays indexed by the private Measurement and Term enums, so the order of each enum and
 * its Count entry must match those arrays and the per-term tables built from them. Setpoints,
 * limits and flags that arrive through the slots are cached in plain members. Later range,
 * step-list or picker updates use that cache to re-place slider handles and decide visibility
 * without asking the device again. The tab indices of the Control page are fixed when it is built
 * and are reused by the visibility code.
 */
#pragma once

#include "indicator.h"
#include "mainview.h"

#include <QList>
#include <QString>

class Button;
class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class ContainerWidget;
class LaserClockPage;
class LaserEthernetPage;
class LaserWatchdogPage;
class LineEdit;
class LineEditNumber;
class QCheckBox;
class QLabel;
class QTabWidget;
class TalvexTPSRConfig;

// The control view of one FS-10 laser: status column, the "Control" page with the main-control,
// pulse-stretcher and timing tabs, and the Ethernet, Watchdog, Clock and View settings pages.
// It never reaches the device: slots show what the extension sends, signals carry the user's
// requests and the view options.
class TalvexFS10View : public MainView
{
    Q_OBJECT

public:
    // Registered with Q_ENUM here and with Q_DECLARE_METATYPE at the end of the header, so Qt's
    // meta-object system knows the type carried by the Ethernet signal and slot.
    enum DHCPState { Static = 0, DHCP = 1 };
    Q_ENUM(DHCPState)

    explicit TalvexFS10View(QWidget* parent = nullptr);
    ~TalvexFS10View() override;

    // The first listed configuration whose label is the text; null when none.
    TalvexTPSRConfig* getTPSRConfig(QString name);

    // Returns the tab widget built by createControlPage; it is null until that has run, because
    // the member starts as null.
    QTabWidget* controlTabs() const { return m_tabs; }

signals:
    // Every signal in this block is a request or a view choice made by the user and sent out
    // unchanged; units follow the name suffix, and the view applies none of them to the device
    // itself.
    void sigOutPowerSetChanged_Percent(double value);
    void sigAmpPowerSetChanged_W(double value);
    void sigAmpPrrSetChanged_MHz(double value);
    void sigOutPrrSetChanged_kHz(double value);
    void sigOutputPulsePickerEnable(bool isEnable);
    void stretcher_D2_ValueChanged(double value);
    void stretcher_D2_DeltaChanged(double value);
    // The Add and Sub signals carry no amount: each fires when the up or down arrow of its term
    // row is pressed.
    void stretcher_D2_AddClicked();
    void stretcher_D2_SubClicked();
    void stretcher_D3_ValueChanged(double value);
    void stretcher_D3_DeltaChanged(double value);
    void stretcher_D3_AddClicked();
    void stretcher_D3_SubClicked();
    void stretcher_D4_ValueChanged(double value);
    void stretcher_D4_DeltaChanged(double value);
    void stretcher_D4_AddClicked();
    void stretcher_D4_SubClicked();
    void stretcher_WL_ValueChanged(double value);
    void stretcher_WL_DeltaChanged(double value);
    void stretcher_WL_AddClicked();
    void stretcher_WL_SubClicked();
    void sigAutoCalibrationConfirmed();
    // These pass the config pointer that m_configs holds: new is emitted after the config is
    // listed, and delete after it has been removed from the list.
    void sigTPSR_newConfig(TalvexTPSRConfig* config);
    void sigTPSR_loadConfig(TalvexTPSRConfig* config);
    void sigTPSR_delConfig(TalvexTPSRConfig* config);
    void sigTPSR_restoreFactoryConfig();
    // True while the stretcher mode selector is on automatic optimization (index 0), false for
    // manual configuration.
    void sigTPSRbuttonView(bool isVisible);
    void interlockResetClicked();
    void userAreaChanged(QString text);
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);
    void clockButtonClicked();
    void ethernetSystemIPAssignmentChanged(TalvexFS10View::DHCPState state);
    void ethernetSystemHostnameChanged(QString hostname);
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort value);
    void ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void systemInfoViewChanged(bool view);
    void amplifierOutputPowerViewChanged(bool view);
    void systemOutputPowerViewChanged(bool view);
    void peakOutputPowerViewChanged(bool view);
    void sigAmpRepRateMonitorViewChanged(bool view);
    void sigOutRepRateMonitorViewChanged(bool view);
    void sigLaserRuntimeViewChanged(bool view);
    void sigAirInletTempViewChanged(bool view);
    void sigControllerInputVoltageViewChanged(bool view);
    void sigControllerInputPowerViewChanged(bool view);
    void sigPulseStrecherInfoViewChanged(bool view);
    void sigAmpPowerEnableViewChanged(bool view);
    void sigAdvTimingControlEnableViewChanged(bool view);
    void safeModeResetClicked();
    void sigExtModulationChanged(bool isExtModulation);

public slots:
    void setAddress(int address);
    void slotSubModuleError(uchar subModuleIndex, uchar errorValue);
    void slotClearSubModuleErrors();

    // Main control tab.
    void setLaserOutputPower_W(double value);
    // Moves the output power slider to the percent setpoint the device reports.
    void setLaserOutputSetpoint_Percent(double value);
    void slotNewExternalModulation(bool isExtModulation);
    void slotModulationControlChanged(int index);
    void setAmplifierPower_W(double value);
    void setAmplifierPowerSetpoint_W(double value);
    // After the range is replaced, the handle is re-set to the cached amplifier power setpoint, so
    // this slot and setAmplifierPowerSetpoint_W may arrive in either order.
    void setAmplifierPowerRange(double min, double max);
    void setAmpPrr_MHz(double value);
    void setAmpPrrSetpoint_MHz(double value);
    void setAmpPrrSteps(QList<double> steps);
    void setOutputPrr_kHz(double value);
    void setOutputPrrSetpoint_kHz(double value);
    void setOutputPrrRangeUpdate_kHz(double min, double max);
    // Only stored; it takes effect the next time handleOutPrrEnable runs, for example through
    // setOutputPrrRangeUpdate_kHz.
    void setOutputPrrThreshold_kHz(double value);
    void handleOutPrrEnable();
    void setOutputPulsePickerEnable(bool enable);
    // Affects only the PRR readings shown after the call; labels that were already written keep
    // their text until the next reading.
    void setPrrReadingsValid(bool valid);
    void setAmpPowerEnableView(bool view);
    void setAdvTimingControlEnableView(bool view);
    void newOutputPowerValue(double value);
    void newAmpPowerValue(double value);
    void newAmpPrrValue(double value);
    void newOutPrrValue(double value);

    // Pulse stretcher tab.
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
    void slotTPSR_addConfig(TalvexTPSRConfig* config);
    void slotTPSR_saveConfig();
    void slotTPSR_loadConfig();
    void slotTPSR_delConfig();
    void slotTPSR_restoreFactoryConfig();
    void enableAdvTPSRSettings(bool isEnable);
    void handleTPSRConfigButtons();
    void slotTPSRModeChanged(int index);
    void slotShowAutoCalibrationPrompt();

    // Status column.
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setSafeModeResetButtonVisible(bool visible);
    void setPulseStretcherReadyIndicator(Indicator::Color color, bool blink = false);
    void setPulseStretcherText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setUserAreaText(QString text);
    void setAmplifierOutputPower(double value);
    void setSystemOutputPower(double value);
    void slotSetPeakOutputPower(double value);
    void slotSetLaserRuntime_h(double value);
    void slotSetAirInletTemp_degC(double value);
    void slotSetControllerInputVoltage_V(double value);
    void slotSetControllerInputPower_W(double value);

    // Settings pages.
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);
    void setEthernetIPAssignment(TalvexFS10View::DHCPState state);
    void setEthernetHostname(QString hostname);
    void setEthernetSystemIp(uchar* values);
    void setEthernetSystemPort(ushort value);
    void setEthernetSubnetIp(uchar* values);
    void setEthernetGatewayIp(uchar* values);
    void setEthernetMacAddress(uchar* values);
    void setEthernetSettingsReadOnly(bool readOnly);
    // The settings pages' confirmed entries, each turned into the view's signal.
    void newWatchdogTimeoutValue(double value);
    void newIPAssignmentType(int index);
    void newHostnameValue(QString text);
    void newSystemIpValue(QString text);
    void newSystemPortValue(double value);
    void newSubnetIpValue(QString text);
    void newGatewayIpValue(QString text);

    // View options.
    void setSystemInfoView(bool view);
    void setPulseStrecherInfoView(bool view);
    void setAmplifierOutputPowerView(bool view);
    void setSystemOutputPowerView(bool view);
    void setPeakOutputPowerView(bool view);
    void setAmpRepRateMonitorView(bool view);
    void setOutRepRateMonitorView(bool view);
    void setLaserRuntimeView(bool view);
    void setAirInletTempView(bool view);
    void setControllerInputVoltageView(bool view);
    void setControllerInputPowerView(bool view);

private:
    // Measurement rows of the status column, in their order there.
    enum Measurement {
        // Indexes m_measurementRows, m_measurementValues and m_measurementBoxes; MeasurementCount
        // sizes those arrays and must stay last.
        SystemOutputPower, OutputPrr, AmplifierOutputPower, AmpPrr, PeakOutputPower, LaserRuntime, AirInletTemp,
        ControllerInputVoltage, ControllerInputPower, MeasurementCount
    };
    // Indexes m_terms, m_currentValues and the per-term title, name and signal tables in
    // createPulseStretcherTab, and those tables list D2, D3, D4 and WL in this order; TermCount
    // must stay last.
    enum Term { D2, D3, D4, WL, TermCount };
    // Widgets of one pulse-stretcher term: the row container, which is hidden as a whole for D3,
    // D4 and WL while the advanced settings are off, plus the setpoint slider and the step entry.
    struct TermRow
    {
        ContainerWidget* row = nullptr;
        ComboSlider* slider = nullptr;
        LineEditNumber* step = nullptr;
    };

    void createStatusPanel();
    void createControlPage();
    void createMainControlTab(int index, QTabWidget* tabs);
    void createPulseStretcherTab(int index, QTabWidget* tabs);
    void createTimingConfigTab(int index, QTabWidget* tabs);
    void createEthernetPage();
    void createWatchdogPage();
    void createClockPage();
    void createViewPage();

    void setMeasurementView(Measurement m, bool view);
    void updateMeasurementsVisibility();
    void showMeasurement(Measurement m, const QString& text);
    // Writes one PRR reading both to its read-out on the main-control tab and to its row in the
    // status column.
    void showPrrReading(Measurement m, QLabel* readout, double value, const char* unit);
    void setTermDelta(Term term, double value);
    void setTermCurrent(Term term, double value);
    void setTermSetPoint(Term term, double value);
    void refillConfigList();

    // Status column.
    Indicator* m_interlockLamp = nullptr;
    Indicator* m_statusLamp = nullptr;
    Indicator* m_stretcherReadyLamp = nullptr;
    Button* m_interlockReset = nullptr;
    Button* m_statusReset = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_subModuleErrors = nullptr;
    QLabel* m_stretcherText = nullptr;
    QWidget* m_systemInfo = nullptr;
    QWidget* m_measurements = nullptr;
    ContainerWidget* m_stretcherInfo = nullptr;
    QLabel* m_serialNumber = nullptr;
    QLabel* m_firmwareVersion = nullptr;
    // Value-initialised to null entries, one per Measurement.
    QWidget* m_measurementRows[MeasurementCount] = {};
    QLabel* m_measurementValues[MeasurementCount] = {};
    // One current-value label per Term.
    QLabel* m_currentValues[TermCount] = {};

    // Main control tab.
    QTabWidget* m_tabs = nullptr;
    ComboBox* m_modulation = nullptr;
    QLabel* m_outputPowerReadout = nullptr;
    QLabel* m_ampPowerReadout = nullptr;
    QLabel* m_ampPrrReadout = nullptr;
    QLabel* m_outPrrReadout = nullptr;
    ComboSlider* m_outputPowerSlider = nullptr;
    ComboSlider* m_ampPowerSlider = nullptr;
    ComboSlider* m_ampPrrSlider = nullptr;
    ComboSlider* m_outPrrSlider = nullptr;
    ComboSliderUnit* m_ampPrrUnit = nullptr;
    QCheckBox* m_pulsePicker = nullptr;
    QWidget* m_timingTab = nullptr;
    // Last setpoints received from the extension, in the units of their sliders; they are
    // re-applied after a range or step-list change moves the handle.
    double m_ampPowerSetpoint = 0;
    double m_ampPrrSetpoint = 0;
    double m_outPrrSetpoint = 0;
    // The output PRR slider is enabled only while this kHz value is at least the amplifier
    // setpoint rounded to whole kHz.
    double m_outPrrThreshold = 0;
    // While false, PRR readings show N/A instead of their number.
    bool m_prrReadingsValid = false;
    // Set by setAdvTimingControlEnableView; it keeps the output PRR slider hidden when the pulse
    // picker is switched on during advanced timing.
    bool m_advancedTiming = false;

    // Pulse stretcher tab.
    ComboBox* m_stretcherMode = nullptr;
    // Indexed by Term.
    TermRow m_terms[TermCount];
    QWidget* m_manualArea = nullptr;
    QWidget* m_configTitle = nullptr;
    QWidget* m_configRow = nullptr;
    QCheckBox* m_advancedStretcher = nullptr;
    ComboBox* m_configList = nullptr;
    Button* m_loadButton = nullptr;
    Button* m_saveButton = nullptr;
    Button* m_deleteButton = nullptr;
    Button* m_factoryButton = nullptr;
    // Configurations in the same order as the labels in m_configList. Lookups go by label, so when
    // two labels are equal the first entry wins.
    QList<TalvexTPSRConfig*> m_configs;

    // Settings pages.
    LaserEthernetPage* m_ethernet = nullptr;
    LaserWatchdogPage* m_watchdog = nullptr;
    LaserClockPage* m_clock = nullptr;
    LineEdit* m_userText = nullptr;

    // View page.
    QCheckBox* m_systemInfoBox = nullptr;
    QCheckBox* m_stretcherInfoBox = nullptr;
    // Indexed by Measurement, with one view checkbox per status-column row.
    QCheckBox* m_measurementBoxes[MeasurementCount] = {};
    QCheckBox* m_ampPowerBox = nullptr;
    QCheckBox* m_advancedTimingBox = nullptr;
};

// Pairs with the Q_ENUM inside the class, so DHCPState can be stored in a QVariant and passed
// through the meta-object system.
Q_DECLARE_METATYPE(TalvexFS10View::DHCPState)
