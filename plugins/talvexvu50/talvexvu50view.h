/*
 * Declares the control panel widget for the VU-50 laser as a MainView subclass. The panel owns its
 * wait windows, stretcher rows, chart records and chart timer by value, and holds every page
 * widget through a pointer that starts at nullptr. Laser values come in through the public slots.
 * Widget actions reach the private slots and go out as the declared signals. The chart records are
 * filled by sampleCharts, the chart tick. Public accessors expose state, wait windows, records and
 * axes, while setPrompt and setWaitTickInterval let tests stand in for the user's answers and the
 * wait timing.
 */
#pragma once

#include "chartseriesrecord.h"
#include "crystalwarningwindow.h"
#include "diagnosticstablesignal.h"
#include "emissionwaitwindow.h"
#include "harmonicsshutterwaitwindow.h"
#include "indicator.h"
#include "mainview.h"
#include "seedshiftsesamspot.h"
#include "shiftsesamspotwaitwindow.h"
#include "talvexvu50types.h"
#include "tpsrdispersioncontrols.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>

// Forward declarations are enough here because each of these types appears only behind a pointer,
// inside QList<T*> or in a std::unique_ptr, and never by value.
class Button;
class DiagnosticsTableCell;
class DiagnosticsTables;
class TalvexVU50Prompt;
class QCheckBox;
class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class ContainerWidget;
class ControlComponentCaptionAndComboBox;
class ControlComponentCaptionAndSlider;
class IndicatorButton;
class LaserWatchdogPage;
class LineEdit;
class LineEditNumber;
class PulseTimingDiagram;
class QLabel;
class QTabWidget;
class QWidget;
class StretcherSettingsButtonsGroup;
class StretcherSettingsButtonsLayout;
class StretcherLaserStatus;
class SynchronisationTab;

namespace QtCharts {
// The Qt Charts classes are declared in their QtCharts namespace. Only pointers to axes, series
// and chart views are held, so the declarations are enough.
class QChartView;
class QLineSeries;
class QValueAxis;
}

// The control panel of the VU-50 pulsed laser. The VU-50 extension builds one per laser and
// meets it only through the signals and slots below (declared in their contract order): values
// arrive through the slots without being echoed, and only a user's confirmed choice leaves as
// a signal. The panel never touches the bus.
class TalvexVU50View : public MainView
{
    Q_OBJECT

    // Owned first, before any page: the wait windows (top-level dialogs without a Qt parent)
    // and the pulse-stretcher rows.
    CrystalWarningWindow m_crystalWarningWindow{this};
    // Members are destroyed in reverse declaration order. These windows and stretcher rows are
    // therefore destroyed after every other member, including the chart records and the chart
    // timer.
    EmissionWaitWindow m_emissionWaitWindow{this};
    // This is the only wait window constructed without this as an argument. It is still a value
    // member, so its lifetime ends with the view's.
    ShiftSESAMSpotWaitWindow m_shiftSESAMSpotWaitWindow;
    HarmonicsShutterWaitWindow m_harmonicsShutterWaitWindow{this};
    // There are five rows of one type, for D2, D3, D4, D5 and WL, matching the five groups of
    // stretcher_*_ signals and setTPSR_*_ slots. Callers reach them only through const references.
    TPSRDispersionControls m_tpsrD2Controls;
    TPSRDispersionControls m_tpsrD3Controls;
    TPSRDispersionControls m_tpsrD4Controls;
    TPSRDispersionControls m_tpsrD5Controls;
    TPSRDispersionControls m_tpsrWLControls;

public:
    // The explicit values fix the int each state maps to (Static 0, DHCP 1). Q_ENUM registers the
    // enum with the meta-object, so it can travel through queued signals and print by name.
    enum DHCPState { Static = 0, DHCP = 1 };
    Q_ENUM(DHCPState)

    explicit TalvexVU50View(QWidget* parent = nullptr);
    // The destructor is defined out of line because m_prompt is a std::unique_ptr to the
    // forward-declared TalvexVU50Prompt. A unique_ptr can only destroy its object where that type
    // is complete, so an inline destructor in this header would not compile.
    ~TalvexVU50View() override;

    // Relays the extension connects to (see the status column and the diagnostics).
    DiagnosticsTableVisibilitySignal d5DiagnosticsVisibility{false};

private:
    // Pulse tuning chart: one record per line, sampled by the one chart tick.
    ChartSeriesRecord m_peakMonitorRecord;
    ChartSeriesRecord m_peakMeritRecord;
    ChartSeriesRecord m_outputPowerRecord;
    // Four dispersion records, beta2 to beta5, match the four entries of m_tpsrCurrentSamples and
    // the four setTPSR_D2 to D5 _CurrentValue slots. WL has no current-value slot and no beta
    // record.
    ChartSeriesRecord m_beta2Record;
    ChartSeriesRecord m_beta3Record;
    ChartSeriesRecord m_beta4Record;
    ChartSeriesRecord m_beta5Record;
    // Harmonics chart.
    ChartSeriesRecord m_harmonicsPeakPowerRecord;
    ChartSeriesRecord m_harmonicsOutputPowerRecord;
    ChartSeriesRecord m_oven1TemperatureRecord;
    ChartSeriesRecord m_oven2TemperatureRecord;
    // The timer is declared after all eleven chart records, so during member teardown it is
    // destroyed, and so stopped, before any record it serves.
    QTimer m_chartSampleTimer;

public:
    // These are public relays like d5DiagnosticsVisibility, not signals. The extension binds to
    // the objects themselves, and both visibility relays start at false.
    DiagnosticsTableVisibilitySignal harmonicsDiagnosticsVisibility{false};
    DiagnosticsTableVisibilitySignal secondOvenDiagnosticsVisibility{false};
    DiagnosticsTableSignal serviceLockSignal;
    DiagnosticsTableSignal serviceUnlockSignal;
    DiagnosticsTableSignal seedRecalibrationSignal;

    // The chart tick: appends every sample to its line and rescales the axes.
    void sampleCharts();

    // Waits run on these tick intervals (1000 ms each); tests shorten them.
    void setWaitTickInterval(int milliseconds);
    // Returns the timer itself, not a copy, so callers can stop, restart or re-interval the chart
    // tick; a QTimer cannot be copied anyway.
    QTimer& chartSampleTimer() { return m_chartSampleTimer; }

    // hours = seconds / 3600, minutes = (seconds mod 3600) / 60.
    static void splitSeconds(quint64 seconds, quint64& hours, quint64& minutes);

    // State and parts, for the extension and for inspection.
    bool emissionOn() const { return m_emissionOn; }
    bool boosterSafeMode() const { return m_boosterSafeMode; }
    QTabWidget* controlTabWidget() const { return m_controlTabs; }
    bool diagnosticsBuilt() const { return m_diagnosticsBuilt; }
    // The diagnostics page and its tables; the tables exist from the first visit of the tab.
    QWidget* diagnosticsPage() const { return m_diagnosticsPage; }
    // Returns nullptr until the tables have been built, because the member starts null. Check
    // diagnosticsBuilt() or the pointer before using it.
    DiagnosticsTables* diagnosticsTables() const { return m_diagnosticsTables; }
    // Every cell of the diagnostics tables, null places included, for the extension to bind.
    QList<DiagnosticsTableCell*> diagnosticsTableCells() const;

    // Replaces how the panel asks the user (tests answer in place of a person).
    void setPrompt(std::unique_ptr<TalvexVU50Prompt> prompt);
    // Like every widget accessor below, this returns a pointer that is nullptr until the page
    // holding it has been created.
    PulseTimingDiagram* pulseTimingDiagram() const { return m_pulseTimingDiagram; }
    double peakOutputPowerSample() const { return m_peakOutputPowerSample; }
    double peakOutputPowerMeritSample() const { return m_peakOutputPowerMeritSample; }
    bool peakOutputPowerMeritAvailable() const { return m_peakOutputPowerMeritAvailable; }
    double outputPowerSample() const { return m_outputPowerSample; }
    bool coefficientsDescriptorsKnown() const { return m_coefficientsDescriptorsKnown; }
    bool autotuneRunning() const { return m_autotuneRunning; }
    bool peakHoldRunning() const { return m_peakHoldRunning; }

    // These return non-const references, so callers can act on the wait windows directly, unlike
    // the stretcher rows, which are exposed read-only.
    CrystalWarningWindow& crystalWarningWindow() { return m_crystalWarningWindow; }
    EmissionWaitWindow& emissionWaitWindow() { return m_emissionWaitWindow; }
    ShiftSESAMSpotWaitWindow& shiftSESAMSpotWaitWindow() { return m_shiftSESAMSpotWaitWindow; }
    HarmonicsShutterWaitWindow& harmonicsShutterWaitWindow() { return m_harmonicsShutterWaitWindow; }
    // These are const references only: callers can read a stretcher row's state but not change it
    // through the view.
    const TPSRDispersionControls& tpsrD2Controls() const { return m_tpsrD2Controls; }
    const TPSRDispersionControls& tpsrD3Controls() const { return m_tpsrD3Controls; }
    const TPSRDispersionControls& tpsrD4Controls() const { return m_tpsrD4Controls; }
    const TPSRDispersionControls& tpsrD5Controls() const { return m_tpsrD5Controls; }
    const TPSRDispersionControls& tpsrWLControls() const { return m_tpsrWLControls; }
    StretcherSettingsButtonsGroup* recallFactoryGroup() const { return m_recallFactoryGroup; }
    StretcherSettingsButtonsGroup* saveFactoryGroup() const { return m_saveFactoryGroup; }
    StretcherSettingsButtonsGroup* recallUserGroup() const { return m_recallUserGroup; }
    StretcherSettingsButtonsGroup* saveUserGroup() const { return m_saveUserGroup; }

    // Each record is returned by const reference, so inspection sees the live data that
    // sampleCharts appends to, not a snapshot.
    const ChartSeriesRecord& peakMonitorRecord() const { return m_peakMonitorRecord; }
    const ChartSeriesRecord& peakMeritRecord() const { return m_peakMeritRecord; }
    const ChartSeriesRecord& outputPowerRecord() const { return m_outputPowerRecord; }
    const ChartSeriesRecord& beta2Record() const { return m_beta2Record; }
    const ChartSeriesRecord& beta3Record() const { return m_beta3Record; }
    const ChartSeriesRecord& beta4Record() const { return m_beta4Record; }
    const ChartSeriesRecord& beta5Record() const { return m_beta5Record; }
    const ChartSeriesRecord& harmonicsPeakPowerRecord() const { return m_harmonicsPeakPowerRecord; }
    const ChartSeriesRecord& harmonicsOutputPowerRecord() const { return m_harmonicsOutputPowerRecord; }
    const ChartSeriesRecord& oven1TemperatureRecord() const { return m_oven1TemperatureRecord; }
    const ChartSeriesRecord& oven2TemperatureRecord() const { return m_oven2TemperatureRecord; }
    QtCharts::QValueAxis* peakPowerAxis() const { return m_peakPowerAxis; }
    QtCharts::QValueAxis* outputPowerAxis() const { return m_outputPowerAxis; }
    QtCharts::QValueAxis* dispersionAxis() const { return m_dispersionAxis; }
    QtCharts::QValueAxis* harmonicsPeakPowerAxis() const { return m_harmonicsPeakPowerAxis; }
    QtCharts::QValueAxis* harmonicsOutputPowerAxis() const { return m_harmonicsOutputPowerAxis; }
    QtCharts::QValueAxis* ovenTemperatureAxis() const { return m_ovenTemperatureAxis; }
    QtCharts::QLineSeries* outputPowerSeries() const { return m_outputPowerSeries; }

    int confirmedWavelengthItem() const { return m_confirmedWavelengthItem; }
    int wavelengthItem(HarmonicsWavelength wavelength) const;
    int currentCrystalSpot() const { return m_currentCrystalSpot; }
    bool crystalMoving() const { return m_crystalMoving; }
    int ovenCount() const { return m_ovenCount; }
    // Before any report, shutterPosition() and requiredShutterPosition() return
    // HarmonicsShutterUnknown, and shutterType() returns -1 cast to HarmonicsShutterType.
    HarmonicsShutterType shutterType() const { return m_shutterType; }
    HarmonicsShutterPosition shutterPosition() const { return m_shutterPosition; }
    HarmonicsShutterPosition requiredShutterPosition() const { return m_requiredShutterPosition; }

signals:
    void setEmissionState(bool on);
    void signalClearErrorCode();
    // A Qt signal may return a value. With direct connections, emitting it yields the return value
    // of the last slot called, and a default-constructed false when nothing is connected.
    bool signalSeedStarShiftSESAMSpot();
    void controlModeChanged(int index);
    void triggerModeChanged(int index);
    void burstModeChanged(int index);
    void gateStateChanged(int index);
    void powerPercentChanged(double value);
    void repRateChanged(double value);
    // Carries the view itself, so a receiver can reach its public relays and
    // diagnosticsTableCells() once the diagnostics exist.
    void signalSetupDiagnostics(TalvexVU50View* view);
    void outPwrPercentChanged(double value);
    void pulsesPerTriggerChanged(double value);
    void subPulsesPerBurstChanged(double value);
    // Each of the five rows D2, D3, D4, D5 and WL has the same four signals: a new value, a new
    // delta, and add and subtract clicks.
    void stretcher_D2_ValueChanged(double value);
    void stretcher_D2_DeltaChanged(double value);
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
    void stretcher_D5_ValueChanged(double value);
    void stretcher_D5_DeltaChanged(double value);
    void stretcher_D5_AddClicked();
    void stretcher_D5_SubClicked();
    void stretcher_WL_ValueChanged(double value);
    void stretcher_WL_DeltaChanged(double value);
    void stretcher_WL_AddClicked();
    void stretcher_WL_SubClicked();
    void setAllValuesClicked();
    // Slot numbers go out as int, while the private save slots receive a uint slot number. The
    // description that the save signals carry is not among those private slots' parameters.
    void recallFactorySettings(int slotNumber);
    void saveFactorySettings(int slotNumber, QString description);
    void recallUserSettings(int slotNumber);
    void saveUserSettings(int slotNumber, QString description);
    void saveStartupClicked();
    void pulseStretcherResetClicked();
    void pulseStretcherInvalidProfileResetClicked();
    void pulseStretcherSetpointUnreachableResetClicked();
    void pulseStretcherAutoCalibrationButtonClicked();
    void pulseStretcherPeakHoldButtonClicked();
    void nimDelay1Changed(double value);
    void nimDelay2Changed(double value);
    void syncDelayChanged(double value);
    void interlockResetClicked();
    void userAreaChanged(QString text);
    void watchdogChanged(int index);
    void watchdogTimeoutChanged(int value);
    void clockButtonClicked();
    // The enum is written fully qualified so that the signature moc records matches the one
    // setEthernetIPAssignment declares. String-based and queued connections compare these type
    // names literally.
    void ethernetSystemIPAssignmentChanged(TalvexVU50View::DHCPState state);
    void ethernetSystemHostnameChanged(QString hostname);
    // An address goes out as four separate octets in order, val1 first. Each octet is a uchar, so
    // its range is 0 to 255.
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort value);
    void ethernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void signalShowWavelengthOffsetChanged(bool view);
    void signalShowDispersionGraphChanged(bool view);
    void signalShowPeakOutputPowerMonitorGraphChanged(bool view);
    void signalShowPeakOutputPowerMeritGraphChanged(bool view);
    void signalShowOutputPowerGraphChanged(bool view);
    void systemInfoViewChanged(bool view);
    void booster1PumpCurrentViewChanged(bool view);
    void booster2PumpCurrentViewChanged(bool view);
    void amplifierOutputPowerViewChanged(bool view);
    void systemOutputPowerViewChanged(bool view);
    void peakOutputPowerViewChanged(bool view);
    void pump1TemperatureViewChanged(bool view);
    void pump2TemperatureViewChanged(bool view);
    void signalAmp4DriveCurrentSliderViewChanged(bool view);
    void modulatorTemperatureViewChanged(bool view);
    void cageHumidityViewChanged(bool view);
    void housingHumidityViewChanged(bool view);
    void resetStatusClicked();
    // The wavelength leaves as the enum, although the combo change arrives in
    // slotWavelengthChanged as an int item index.
    void signalWavelengthChanged(HarmonicsWavelength wavelength);
    void signalOvenModeChanged(bool enabled);
    // One signal serves both ovens, told apart by ovenNo. The setpoint changes arrive in two
    // private slots, one per oven, that take only the value.
    void signalOvenTempSetpointChanged(int ovenNo, double value);
    // The spot leaves as a uchar, so values above 255 cannot be carried. The private
    // crystalSpotChanged receives it as a double.
    void signalNewCrystalSpotSelected(uchar spot);
    void signalCloseCrystalSpotWarningWindow();
    void signalCloseEmissionWaitingWindow();

public slots:
    void setEmission(bool on);
    void slotSetFirmwareVersion(ushort version, QString versionString);
    void setControlMode(int modes);
    void setTriggerMode(int modes);
    void setBurstMode(int modes);
    void setGateState(int state);
    void setPowerPercent(double value);
    // The default argument lets moc register a two-argument form for string-based connections. A
    // pointer-to-member connection still needs a signal that supplies all three arguments, or a
    // lambda.
    void setPowerRangePercent(double min, double max, bool ignoreValueChanges = false);
    void slotSetServiceUnlocked(bool unlocked);
    // The state type comes from seedshiftsesamspot.h, which is included in full rather than
    // forward-declared because the slot takes a nested enum.
    void slotSeedShiiftSESAMSpotStateChange(SeedShiftSESAMSpot::State state);
    void setRepRate(double value);
    void setRepRateRange(double min, double max, bool ignoreValueChanges = false);
    void setOutPwrLevelPercent(double value);
    void setOutPwrLevelRangePercent(double min, double max, bool ignoreValueChanges = false);
    void setSeedFrequency(double seedFrequency);
    void setPulsesPerTrigger(double value);
    void setPulsesPerTriggerRange(double min, double max, bool ignoreValueChanges = false);
    void setPulsesPerBurst(double value);
    void setPulsesPerBurstRange(double min, double max, bool ignoreValueChanges = false);
    void setPulsePickerAOM1RepRateHz(double repRateHz);
    void setBoosterStage2PwrLevel(double pwrLevel);
    void setTPSR_D5_Supported(bool supported);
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
    void slotSetTPSRControlsEnabled(bool enabled);
    void slotSetTPSRCoefficientsDescriptor(TPSRCoefficientsDescriptorType type, int index, QString descriptor);
    void setBurstModeVisible(bool visible);
    void setTPSR_AutoCalibrationIndicator(TPSR_AutoCalibrationState state);
    void setTPSR_AutoCalibrationButtonVisible(bool visible);
    void setTPSR_PeakHoldIndicator(TPSR_PeakHoldState state);
    void setTPSR_PeakHoldButtonVisible(bool visible);
    void setNimDelay1(double value);
    void setNimDelayRange1(double min, double max);
    void setNimDelay2(double value);
    void setNimDelayRange2(double min, double max);
    void setNimDelaySteps(QList<double> list);
    void setSyncDelay(double value);
    void setSyncDelayRange(double min, double max);
    void setSyncDelaySteps(QList<double> list);
    // Each indicator setter is overloaded with and without blink. Connecting one with
    // pointer-to-member syntax therefore needs qOverload to pick the signature.
    void setInterlockIndicator(Indicator::Color color, bool blink);
    void setInterlockIndicator(Indicator::Color color);
    void setInterlockResetButtonVisible(bool visible);
    void setStatusIndicator(Indicator::Color color, bool blink);
    void setStatusIndicator(Indicator::Color color);
    void setStatusText(QString text);
    void setResetStatusButtonVisible(bool visible);
    void setBoosterSafeMode(bool safeMode);
    void setPulseStretcherReadyIndicator(Indicator::Color color, bool blink);
    void setPulseStretcherReadyIndicator(Indicator::Color color);
    void setPulseStretcherErrorIndicator(Indicator::Color color, bool blink);
    void setPulseStretcherErrorIndicator(Indicator::Color color);
    void setPulseStretcherText(QString text);
    void setPulseStretcherResetButtonVisible(bool visible);
    void setPulseStretcherInvalidProfileResetButtonVisible(bool visible);
    void setPulseStretcherSetpointUnreachableResetButtonVisible(bool visible);
    void setSerialNumber(QString text);
    void setUserAreaText(QString text);
    void setWatchdog(int index);
    void setWatchdogTimeout(int timeout);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);
    void setBooster1PumpCurrent(double value);
    void setBooster2PumpCurrent(double value);
    void setAmplifierOutputPower(double value);
    void setPeakOutputPower(double value);
    void slotPeakOutputPowerMeritAvailable(bool value);
    void slotSetPeakOutputPowerMerit(double value);
    void setPump1Temperature(double value);
    void setPump2Temperature(double value);
    void setModulatorTemperature(double value);
    void setCageHumidity(double value);
    void setHousingHumidity(double value);
    void setEthernetIPAssignment(TalvexVU50View::DHCPState state);
    void setEthernetHostname(QString hostname);
    // The setters take a raw pointer to the octets. The caller must supply as many bytes as the
    // address has, since no length travels with the pointer.
    void setEthernetSystemIp(uchar* values);
    void setEthernetSystemPort(ushort value);
    void setEthernetSubnetIp(uchar* values);
    void setEthernetGatewayIp(uchar* values);
    void setEthernetMacAddress(uchar* values);
    void setEthernetSettingsReadOnly(bool readOnly);
    void slotSetShowWavelengthOffsetView(bool visible);
    void slotSetShowDispersionGraphView(bool visible);
    void slotSetShowPeakOutputPowerMonitorGraphView(bool visible);
    void slotSetShowPeakOutputPowerMeritGraphView(bool visible);
    void slotSetShowOutputPowerGraphView(bool visible);
    void setSystemInfoView(bool visible);
    void setBooster1PumpCurrentView(bool visible);
    void setBooster2PumpCurrentView(bool visible);
    void setAmplifierOutputPowerView(bool visible);
    void setSystemOutputPowerView(bool visible);
    void setPeakOutputPowerView(bool visible);
    void setPump1TemperatureView(bool visible);
    void setPump2TemperatureView(bool visible);
    void slotSetAmp4DriveCurrentSliderView(bool visible);
    void setModulatorTemperatureView(bool visible);
    void setCageHumidityView(bool visible);
    void setHousingHumidityView(bool visible);
    void slotHarmonicsModulePresent(bool present, ushort moduleType);
    // Takes five flags, one per wavelength. This matches the five entries of m_wavelengthItems.
    void slotSetWavelengthsSupported(bool off, bool ir, bool green, bool uv, bool duv);
    void slotSetHarmonicsWavelength(HarmonicsWavelength wavelength);
    void slotSetOutputPower(double value);
    void slotSetHumidityMonitor(int value);
    void slotSetHumidityStatusIndicator(Indicator::Color color, bool blink);
    void slotSetOvenCount(int count);
    void slotSetOvenStatusIndicator(Indicator::Color color, bool blink);
    void slotSetOvenMode(bool enabled);
    void slotSetOvenTempActual(int ovenNo, double value);
    void slotSetOvenTempSetpoint(int ovenNo, double value);
    void slotSetOvenTempSetpointRange(int ovenNo, double min, double max);
    void slotSetCrystalPositionVisibilityAndRange(bool visible, int min, int max);
    // qulonglong is the same type as quint64, so these runtimes can be passed to splitSeconds
    // unchanged. For 7384 it gives hours 2 and minutes 3: 184 seconds remain after the hours,
    // 184/60 is 3, and the last 4 seconds are dropped.
    void slotSetCrystalInformation(uchar currentCrystalSpot, qulonglong currentCrystalRuntime,
                                   qulonglong maxCrystalRuntime, CrystalSpotRuntimes crystalSpotRuntimes);
    void slotSetCrystalMovingStatus(bool moving);
    void slotHarmonicsSetShutterType(HarmonicsShutterType type);
    void slotHarmonicsSetShutterPosition(HarmonicsShutterPosition position);

private slots:
    // Because these slots are private, pointer-to-member connections to them can only be made from
    // this class's own code.
    void slotCotrolPanelTabClicked(int index);
    void newControlMode(int index);
    void newTriggerMode(int index);
    void newBurstMode(int index);
    void newGateState(int index);
    void slotButtonAlignmentClicked(bool on);
    void slotButtonFactoryDefaultClicked();
    void slotShiftSESAMSpot();
    void newPowerSliderValue(double value);
    void repRateSliderChanging(double value);
    void newOutPwrSliderValue(double value);
    void newRepRateSliderValue(double value);
    void triggerSliderChanging(double value);
    void newTriggerSliderValue(double value);
    void burstSliderChanging(double value);
    void newBurstSliderValue(double value);
    // Receives a double, while watchdogTimeoutChanged sends an int, so the value is narrowed on
    // the way out.
    void newWatchdogTimeoutValue(double value);
    void newIPAssignmentType(int index);
    void newHostnameValue(QString text);
    // The edit delivers text. It must become four uchar octets before ethernetSystemIpChanged or
    // the subnet and gateway signals can carry it.
    void newSystemIpValue(QString text);
    // The port arrives as a double but leaves through ethernetSystemPortChanged as a ushort, whose
    // range is 0 to 65535.
    void newSystemPortValue(double value);
    void newSubnetIpValue(QString text);
    void newGatewayIpValue(QString text);
    void safeModeShowResetPopup();
    void autoCalibrationButtonClicked(bool checked);
    void peakHoldButtonClicked(bool checked);
    void resetPulseTuningChartClicked();
    void resetHarmonicsChartClicked();
    void slotAutotuneRecall();
    // The slot number is a uint here but an int in saveFactorySettings and saveUserSettings.
    void slotSaveFactorySettings(uint slotNo);
    void slotSaveUserSettings(uint slotNo);
    void ovenModeComboChanged(int index);
    void oven1TempSetpointChanged(double value);
    void oven2TempSetpointChanged(double value);
    // A double arrives here, while signalNewCrystalSpotSelected carries a uchar.
    void crystalSpotChanged(double spot);
    void showAllSpotsButtonClicked();
    void slotEmissionChecker();
    // The combo reports an item index. wavelengthItem() and m_confirmedWavelengthItem are in the
    // same int item terms, which the outgoing signal replaces with a HarmonicsWavelength.
    void slotWavelengthChanged(int index);
    void slotHarmonicsShutterPositionChecker();
    void slotStoreCurrentPulseStretcherSettingsAsStartupDefault();

private:
    // Each tab builder receives its tab index and the shared QTabWidget. The page builders below
    // take no arguments and work on members.
    void createControlTabs();
    void createMainControlTab(int index, QTabWidget* tabs);
    void createPulseTuningTab(int index, QTabWidget* tabs);
    void createSynchronisationTab(int index, QTabWidget* tabs);
    void createDiagnosticsTab(int index, QTabWidget* tabs);
    void createHarmonicsTab(int index, QTabWidget* tabs);
    void createSupportTab(int index, QTabWidget* tabs);
    void createStatusPanel();
    void createEthernetPage();
    void createWatchdogPage();
    void createPulseTuningPage();
    void createClockPage();
    void createViewPage();
    void createDiagnosticsTables();

    // Pulse tuning tab.
    QWidget* createAutotunePanel();
    QWidget* createPeakHoldPanel();
    QtCharts::QChartView* createPulseTuningChart();
    QtCharts::QChartView* createHarmonicsChart();
    void setShowCheckBox(QCheckBox* box, bool visible);

    // Wait windows.
    void setupCrystalWarningWindow();
    void setupEmissionWaitWindow();
    void setupShiftSESAMSpotWaitWindow();
    void setupHarmonicsShutterWaitWindow();
    // Asks for emission off and waits for it; false when it is still on afterwards.
    bool switchEmissionOffAndWait();

    // Harmonics tab.
    void setOutputPowerName(const QString& name);

    // View page.
    void setViewCheckBox(QCheckBox* box, bool checked);

    // Main control tab.
    bool controlsFree() const;
    void updateControlsEnabled();
    void updateOutPwrLevelEnabled();
    void updatePulsesPerTriggerRow();
    void updateSubPulsesRow();
    void updatePulseSpacingLabel(double repRate);
    // Shows the rate on its slider and applies it as if the user had accepted it there.
    void applyRepRate(double value);

    // Status column: a measurement row (StretcherLaserStatus::MeasurementRow) and its check box.
    void setMeasurementRowVisible(int row, QCheckBox* box, bool visible);

    bool m_emissionOn = false;
    bool m_boosterSafeMode = false;
    bool m_diagnosticsBuilt = false;
    DiagnosticsTables* m_diagnosticsTables = nullptr;
    // The service state last reported, so that tables built later start in it.
    bool m_serviceStateKnown = false;
    bool m_serviceUnlocked = false;
    // The view owns the prompt. When a unique_ptr is reassigned, the object it held before is
    // deleted.
    std::unique_ptr<TalvexVU50Prompt> m_prompt;
    QTabWidget* m_controlTabs = nullptr;
    // Holds -1 until a harmonics tab index is stored, so compare it against -1 before using it as
    // a tab index.
    int m_harmonicsTabIndex = -1;
    QWidget* m_diagnosticsPage = nullptr;
    bool m_coefficientsDescriptorsKnown = false;

    // Pulse tuning tab and page.
    QCheckBox* m_advancedStretcherCheckBox = nullptr;
    Button* m_setAllButton = nullptr;
    StretcherSettingsButtonsLayout* m_stretcherSettingsLayout = nullptr;
    StretcherSettingsButtonsGroup* m_recallFactoryGroup = nullptr;
    StretcherSettingsButtonsGroup* m_saveFactoryGroup = nullptr;
    StretcherSettingsButtonsGroup* m_recallUserGroup = nullptr;
    StretcherSettingsButtonsGroup* m_saveUserGroup = nullptr;
    QCheckBox* m_showWavelengthOffsetCheckBox = nullptr;
    QCheckBox* m_showDispersionGraphsCheckBox = nullptr;
    QCheckBox* m_showPeakMonitorGraphCheckBox = nullptr;
    QCheckBox* m_showPeakMeritGraphCheckBox = nullptr;
    QCheckBox* m_showOutputPowerGraphCheckBox = nullptr;

    // Autotune and peak hold panels.
    QWidget* m_autotunePanel = nullptr;
    IndicatorButton* m_autotuneButton = nullptr;
    Button* m_autotuneRecallButton = nullptr;
    QLabel* m_autotuneStatusLabel = nullptr;
    bool m_autotuneRunning = false;
    QWidget* m_peakHoldPanel = nullptr;
    IndicatorButton* m_peakHoldButton = nullptr;
    QLabel* m_peakHoldStatusLabel = nullptr;
    bool m_peakHoldRunning = false;

    // Pulse tuning chart.
    QtCharts::QValueAxis* m_peakPowerAxis = nullptr;
    QtCharts::QValueAxis* m_outputPowerAxis = nullptr;
    QtCharts::QValueAxis* m_dispersionAxis = nullptr;
    QtCharts::QLineSeries* m_outputPowerSeries = nullptr;
    double m_outputPowerSample;
    // Four entries, one per dispersion current slot from D2 to D5, to match the four beta records.
    std::array<double, 4> m_tpsrCurrentSamples;

    // Harmonics tab.
    QLabel* m_shutterPositionLabel = nullptr;
    ComboBox* m_wavelengthCombo = nullptr;
    // All five entries start at -1, so no wavelength maps to a combo item until one is assigned.
    std::array<int, 5> m_wavelengthItems{{-1, -1, -1, -1, -1}};
    // Starts at 0, unlike the -1 entries of m_wavelengthItems, so confirmedWavelengthItem()
    // returns 0 before any change.
    int m_confirmedWavelengthItem = 0;
    Indicator* m_humidityIndicator = nullptr;
    QLabel* m_humidityLabel = nullptr;
    Indicator* m_ovenIndicator = nullptr;
    ComboBox* m_ovenModeCombo = nullptr;
    QWidget* m_ovenModeRow = nullptr;
    QWidget* m_oven1TemperatureRow = nullptr;
    QLabel* m_oven1TemperatureLabel = nullptr;
    ComboSlider* m_oven1SetpointSlider = nullptr;
    ComboSliderUnit* m_oven1SetpointUnit = nullptr;
    QWidget* m_oven2TemperatureRow = nullptr;
    QLabel* m_oven2TemperatureLabel = nullptr;
    ComboSlider* m_oven2SetpointSlider = nullptr;
    ComboSliderUnit* m_oven2SetpointUnit = nullptr;
    // The oven rows, setpoint sliders and temperature records come in pairs for oven 1 and oven 2.
    // The count starts at 0 and is read through ovenCount().
    int m_ovenCount = 0;
    double m_oven1TemperatureSample;
    double m_oven2TemperatureSample;
    QLabel* m_crystalSpotHeading = nullptr;
    Button* m_showAllSpotsButton = nullptr;
    QWidget* m_showAllSpotsRow = nullptr;
    QWidget* m_crystalRuntimeRow = nullptr;
    QLabel* m_crystalRuntimeLabel = nullptr;
    ComboSlider* m_crystalSpotSlider = nullptr;
    ComboSliderUnit* m_crystalSpotUnit = nullptr;
    QtCharts::QValueAxis* m_harmonicsPeakPowerAxis = nullptr;
    QtCharts::QValueAxis* m_harmonicsOutputPowerAxis = nullptr;
    QtCharts::QValueAxis* m_ovenTemperatureAxis = nullptr;
    HarmonicsShutterPosition m_shutterPosition = HarmonicsShutterUnknown;
    ushort m_harmonicsModuleType = 0;

    // Crystal spot run times.
    int m_currentCrystalSpot = 0;
    CrystalSpotRuntimes m_crystalSpotRuntimes;
    // Held as quint64, the type splitSeconds takes, and starts at 0.
    quint64 m_maxCrystalRuntime = 0;

    // Harmonics changes.
    HarmonicsShutterType m_shutterType = static_cast<HarmonicsShutterType>(-1);
    HarmonicsShutterPosition m_requiredShutterPosition = HarmonicsShutterUnknown;
    bool m_crystalMoving = false;
    // Set when the crystal reports that it stopped during a crystal wait.
    bool m_crystalStopReported = false;

    // View page.
    QCheckBox* m_systemInfoCheckBox = nullptr;
    QCheckBox* m_booster1PumpCurrentCheckBox = nullptr;
    QCheckBox* m_booster2PumpCurrentCheckBox = nullptr;
    QCheckBox* m_amplifierOutputPowerCheckBox = nullptr;
    QCheckBox* m_systemOutputPowerCheckBox = nullptr;
    QCheckBox* m_peakOutputPowerCheckBox = nullptr;
    QCheckBox* m_pump1TemperatureCheckBox = nullptr;
    QCheckBox* m_pump2TemperatureCheckBox = nullptr;
    QCheckBox* m_amp4DriveCurrentSliderCheckBox = nullptr;
    QCheckBox* m_modulatorTemperatureCheckBox = nullptr;
    QCheckBox* m_cageHumidityCheckBox = nullptr;
    QCheckBox* m_housingHumidityCheckBox = nullptr;
    LineEdit* m_userTextEdit = nullptr;

    // Main control tab.
    ControlComponentCaptionAndComboBox* m_controlModeRow = nullptr;
    ControlComponentCaptionAndComboBox* m_triggerModeRow = nullptr;
    ControlComponentCaptionAndComboBox* m_burstModeRow = nullptr;
    ControlComponentCaptionAndComboBox* m_gateStateRow = nullptr;
    ControlComponentCaptionAndSlider* m_outPwrLevelRow = nullptr;
    ControlComponentCaptionAndSlider* m_repRateRow = nullptr;
    ControlComponentCaptionAndSlider* m_pulsesPerTriggerRow = nullptr;
    ControlComponentCaptionAndSlider* m_subPulsesPerBurstRow = nullptr;
    ControlComponentCaptionAndSlider* m_amp4DriveCurrentRow = nullptr;
    PulseTimingDiagram* m_pulseTimingDiagram = nullptr;
    IndicatorButton* m_alignmentButton = nullptr;
    Button* m_factoryDefaultButton = nullptr;
    // The modes are kept as int indexes, the same form that controlModeChanged, triggerModeChanged
    // and burstModeChanged send.
    int m_controlMode = 0;
    int m_triggerMode = 0;
    int m_burstMode = 0;
    // Starts false. setBurstModeVisible is the slot that receives this visibility.
    bool m_burstModeVisible = false;
    double m_seedFrequency = 0.0;
    double m_repRate = 0.0;
    // What alignment mode replaced, restored when it ends.
    double m_alignmentSavedPowerPercent = 0.0;
    double m_alignmentSavedRepRate = 0.0;
    int m_alignmentSavedTriggerMode = 0;

    // Status column.
    StretcherLaserStatus* m_status = nullptr;
    QWidget* m_firmwareUpgradeNote = nullptr;
    Button* m_serviceLockButton = nullptr;
    bool m_peakOutputPowerMeritAvailable = false;
    double m_peakOutputPowerSample;
    double m_peakOutputPowerMeritSample;

    // Ethernet, Watchdog and Clock pages.
    ComboBox* m_ipAssignmentCombo = nullptr;
    LineEdit* m_hostnameEdit = nullptr;
    LineEdit* m_systemIpEdit = nullptr;
    LineEditNumber* m_systemPortEdit = nullptr;
    LineEdit* m_subnetEdit = nullptr;
    LineEdit* m_gatewayEdit = nullptr;
    QLabel* m_macAddressLabel = nullptr;
    // The network settings cannot be written over this connection (setEthernetSettingsReadOnly).
    bool m_ethernetReadOnly = false;
    LaserWatchdogPage* m_watchdogPage = nullptr;
    LineEdit* m_dateEdit = nullptr;
    LineEdit* m_timeEdit = nullptr;

    // Synchronisation tab.
    SynchronisationTab* m_synchronisationTab = nullptr;
};

