#pragma once

#include "mainview.h"

#include <converter.h>
#include <fluorophorerecords.h>
#include <indicator.h>

#include "scriptrunner.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class ComboBoxNG;
class DiagnosticRunner;
class FluorophoreList;
class HorizontalSlider;
class LisarnDataHandler;
class LineEdit;
class LisarnPlayButton;
class QBoxLayout;
class QCheckBox;
class QPushButton;
class QTabBar;
class RangedInputSliderNG;
class ScaleSliderNG;
class SequenceListWidget;
class VerticalSlider;
class WavelengthChart;

// The control panel of one tunable-filter module and of the laser, booster and network modules
// behind it. It talks to its extension only through signals and slots (made once by the
// extension when it builds the view): values from the extension are shown without echo, accepted
// user input is emitted. Pages, by index: 0 "Control" (tabs "Main" and "Sequence"),
// 1 "Operating mode", 2 "Ethernet", 3 "Watchdog", 4 "Clock", 5 "Diagnostics", 6 "View".
class LisarnView : public MainView
{
    Q_OBJECT

public:
    // How the laser's network module gets its address; the value is the combo index.
    enum LaserDHCPState { LaserStaticAddress = 0, LaserDHCPAddress = 1 };
    Q_ENUM(LaserDHCPState)

    enum Page { ControlPage = 0, OperatingModePage, EthernetPage, WatchdogPage, ClockPage, DiagnosticsPage, ViewPage };

    LisarnView(QString uniqueId, QString settingsGroup, DiagnosticRunner* diagnosticRunner,
               LisarnDataHandler* dataHandler, QWidget* parent = nullptr);
    ~LisarnView() override;

    // The style sheet of the view, from the plug-in's resources; empty (with one warning) when
    // the resource is missing.
    static QString loadStyleSheet();

    // Read access for the tests.
    int masterPanel() const { return m_masterPanel; }
    WavelengthChart* chart() const { return wavelengthChart; }
    SequenceListWidget* sequenceList() const { return sequenceListWidget; }
    FluorophoreList* fluorophores() const { return fluorophoreList; }
    HorizontalSlider* centerControl() const { return centerSlider; }
    HorizontalSlider* bandwidthControl() const { return bandwidthSlider; }
    RangedInputSliderNG* rangeControl() const { return rangeSlider; }
    VerticalSlider* powerControl() const { return powerSlider; }
    ComboBoxNG* powerModeControl() const { return powerModeCombo; }
    LisarnPlayButton* runButton(int bankId) const { return runButtons.value(bankId); }
    LisarnPlayButton* stopButton(int bankId) const { return stopButtons.value(bankId); }
    QPushButton* editButton(int bankId) const { return editButtons.value(bankId); }
    QWidget* wavelengthPanelWidget() const { return wavelengthPanel; }
    QWidget* scriptPanelWidget() const { return scriptPanel; }
    QWidget* powerPanelWidget() const { return powerPanel; }
    QWidget* chartPanelWidget() const { return chartPanel; }
    bool isScriptEditorVisible() const { return scriptEditorVisible; }
    const QMap<quint32, tFluorophoreDetails>& shownFluorophoreRecords() const { return shownFluorophores; }
    QWidget* selfTestPanelWidget() const { return selfTestPanel; }
    QWidget* selfCalibrationPanelWidget() const { return selfCalibrationPanel; }
    QCheckBox* powerlockViewTick() const { return powerlockStatusCheck; }
    QCheckBox* systemInfoViewTick() const { return systemInfoCheck; }
    QCheckBox* scriptInfoViewTick() const { return scriptInfoCheck; }
    QCheckBox* fluorophoresViewTick() const { return fluorophoresCheck; }
    LineEdit* userTextField() const { return userTextEdit; }

signals:
    void sigWavelengthBandwidthPowerChanged(double center, double bandwidth, double power);
    void sigPowerConfigChanged(int index);
    void sigSystemInfoViewChanged(bool displayed);
    void sigScriptInfoViewChanged(bool displayed);
    void sigFluorophoreOnOffViewChanged(bool displayed);
    void sigUserAreaChanged(QString text);
    void sigScriptEditButtonClicked(int bankId, QWidget* buttonWidget);
    void sigScriptExecuteButtonClicked(int bankId, bool stopRequest);
    void sigScriptInitBank(int bankId, QStringList script, QString scriptTitle, QString scriptAuthor,
                           QString scriptLastEdited);
    void sigSpectrometerVisibilityChanged(bool visible);
    void sigFluorophoreVisibilityStateChanged(bool showExcitation, bool showEmission, bool dynamicEmission);
    void sigChartSaveFilterTypeChanged(QString filter);
    void sigChartSaveFoldernameChanged(QString folder);
    void sigFluorophoreListChanged(QStringList fluorophoreNames);
    void sigFluorophoreImportFolderChanged(QString folder);
    void sigSequenceCloseShutter();
    void sigSequenceScriptBankIdChanged(int bankId);
    void sigSequenceFoldernameChanged(QString folder);
    void sigLaserOperatingModeChanged(int mode);
    void sigLaserPowerChanged(double value);
    void sigLaserRepRateChanged(double value);
    void sigLaserRepRateDividerChanged(double value);
    void sigLaserNimDelayChanged(double value);
    void sigLaserExternPowerLockIntervalChanged(double interval);
    void sigLaserInterlockResetClicked();
    void sigLaserResetClicked();
    void sigLaserWatchdogChanged(int index);
    void sigLaserWatchdogTimeoutChanged(int timeout);
    void sigLaserClockButtonClicked();
    void sigLaserPowerlockViewChanged(bool view);
    void sigLaserEthernetSystemIPAssignmentChanged(LisarnView::LaserDHCPState state);
    void sigLaserEthernetSystemHostnameChanged(QString hostname);
    void sigLaserEthernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void sigLaserEthernetSystemPortChanged(ushort value);
    void sigLaserEthernetSubnetIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void sigLaserEthernetGatewayIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);

public slots:
    // Header, page access and editor flag (lisarnview.cpp).
    void setAddress(int address);
    void setDiagnosticPageVisibility(bool visible);
    void slotScriptEditorVisibilityChanged(bool visible);

    // Status panel relays (lisarnviewstatus.cpp).
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setFilterMovingIndicator(Indicator::Color color, bool blink = false);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);

    // Main control panel (lisarnviewmain.cpp).
    void setWavelengthBandwidthPower(double center, double bandwidth, double power);
    void setWavelengthRange(double min, double max);
    void setBandwidthRange(double min, double max);
    void setPowerRange(double min, double max, Converter::pwrType powerType, double wavelength, double bandwidth);
    void setSetpointPowerValue(double value);
    void setPowerConfig(int index);
    void setTotalPower(double power, Converter::pwrType powerType);
    void setFilterPowerRange(double min, double max, Converter::pwrType powerType, double scale);
    void setSpectrumPowerRange(double min, double max, Converter::pwrType powerType);
    void setDiagnosticStatus(bool testRunning, bool calibrationRunning, bool starting);
    void setScriptExecutionStatus(int bankId, int lineNmb, eRunnerState state, QString stateStr, QString errorStr);
    void setScriptEditButtonStatus(int bankId, bool enabled, QString tooltip);
    void setScriptExecButtonStatus(int bankId, bool enabled, bool checked, bool running, QString tooltip);
    void setSpectrometerVisibility(bool visible);
    void setFluorophoreVisibilityState(bool showExcitation, bool showEmission, bool dynamicEmission);
    void setChartSaveFilterType(QString filter);
    void setChartSaveFoldername(QString folder);

    // Sequence panel and fluorophore glue (lisarnviewsequence.cpp).
    void setSpectrumData(QVector<QPointF> spectrumData);
    void setFluorophoreList(QStringList fluorophoreNames);
    void setFluorophoreImportFolder(QString folder);
    void slotScriptFluorophoreShow(QString fluorophoreName);
    void slotScriptFluorophoreHide(QString fluorophoreName);
    void slotScriptFluorophoreHideAll();
    void setSequenceScriptBankId(int bankId);
    void setSequenceScriptBankStatus(bool storedHasScript, bool moduleHasScript, bool storedMatchModule);
    void setSequenceFoldername(QString folder);
    void setSequenceCountVariable(double value);

    // Laser part of the status panel and the laser pages (lisarnviewstatus.cpp, lisarnviewlaser.cpp).
    void slotLaserSetInterlockResetButtonVisible(bool visible);
    void slotLaserSetResetButtonVisible(bool visible);
    void slotLaserSetPowerlockIndicator(Indicator::Color color, bool blink = false);
    void slotLaserSetPowerlockFeedback(double value);
    void slotLaserSetVisibilityState(bool visible);
    void slotLaserSetRepRateSliderVisibility(bool visible);
    void slotLaserSetRepetitionRateVisibility(bool visible);
    void slotLaserSetOperatingMode(int index);
    void slotLaserSetAllowExtFeedback(bool allow);
    void slotLaserSetPower(double value);
    void slotLaserSetPowerRange(double min, double max);
    void slotLaserSetRepRate(double value);
    void slotLaserSetRepRateRange(double min, double max);
    void slotLaserSetRepRateDivider(double value);
    void slotLaserSetRepRateDividerRange(double min, double max);
    void slotLaserSetRepRateDividerSteps(QList<double> list);
    void slotLaserSetRepRateSteps(QList<double> list);
    void slotLaserSetNimDelay(double value);
    void slotLaserSetNimDelayRange(double min, double max);
    void slotLaserSetNimDelaySteps(QList<double> list);
    void slotLaserSetPowerlockInterval(double interval);
    void slotLaserSetEthernetIPAssignment(LisarnView::LaserDHCPState state);
    void slotLaserSetEthernetHostname(QString hostname);
    void slotLaserSetEthernetSystemIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void slotLaserSetEthernetSystemPort(ushort value);
    void slotLaserSetEthernetSubnetIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void slotLaserSetEthernetGatewayIp(uchar val1, uchar val2, uchar val3, uchar val4);
    void slotLaserSetEthernetMacAddress(uchar val1, uchar val2, uchar val3, uchar val4, uchar val5, uchar val6);
    void slotLaserSetEthernetSettingsReadOnly(bool readOnly);
    void slotLaserSetWatchdog(int index);
    void slotLaserSetWatchdogTimeout(int timeout);
    void slotLaserSetDate(uchar day, uchar month, uchar year);
    void slotLaserSetTime(uchar hour, uchar min, uchar sec);

    // "View" page (lisarnviewpages.cpp).
    void setUserAreaText(QString text);
    void setSystemInfoView(bool display);
    void setScriptInfoView(bool display);
    void setFluorophoreOnOffView(bool display);
    void slotLaserSetPowerlockView(bool view);

private slots:
    void currentMasterPanelChanged(int index);

    // Main and sequence panels.
    void priCenterChanging(double value);
    void priBandwidthChanging(double value);
    void priStartChanging(double value);
    void priStopChanging(double value);
    void priPowerChanging(double value);
    void priCenterBandwidthPowerChanged(double value);
    void priEditButtonClicked(int bankId);
    void priExecButtonClicked(int bankId);
    void priStopButtonClicked(int bankId);
    void priFluorophoreAdded(tFluorophoreDetails fluorophoreDetails);
    void priFluorophoreUpdated(tFluorophoreDetails fluorophoreDetails);
    void priFluorophoreDeleted(tFluorophoreDetails fluorophoreDetails);
    void priWavelengthBandwidthPowerChanging(double center, double bandwidth, double power);

private slots:
    // Status panel and laser pages.
    void priLaserNewWatchdogTimeoutValue(double value);
    void priLaserRefreshPowerlockVisibility();
    void priLaserNewOperationMode(int index);
    void priLaserNewPowerSliderValue(double value);
    void priLaserNewRepRateSliderValue(double value);
    void priLaserUpdateRepRateSlider(int scaleIndex);
    void priLaserShowResetPopup();
    void priLaserNewIPAssignmentType(int index);
    void priLaserNewHostnameValue(QString text);
    void priLaserNewSystemIpValue(QString text);
    void priLaserNewSystemPortValue(double value);
    void priLaserNewSubnetIpValue(QString text);
    void priLaserNewGatewayIpValue(QString text);

private:
    // Construction steps; each builds one page or panel and adds it to the view.
    void buildControlPage();
    void buildMainPanel(QBoxLayout* upperLeft, QBoxLayout* upperRight, QBoxLayout* lowerLeft, QBoxLayout* lowerRight);
    void buildSequencePanel(QBoxLayout* upperLeft);
    void buildStatusPanel();
    void buildOperatingModePage();
    void buildEthernetPage();
    void buildWatchdogPage();
    void buildClockPage();
    void buildDiagnosticsPage();
    void buildViewPage();

    QString uniqueId;
    QString settingsGroup;
    QPointer<DiagnosticRunner> diagnosticRunner;
    QPointer<LisarnDataHandler> dataHandler;
    double powerScale = 1.0;
    int m_masterPanel = 0;
    bool selfTestRunning = false;
    bool calibrationRunning = false;
    bool scriptRunning = false;
    QBoxLayout* controlLayout = nullptr;
    QBoxLayout* upperRowLayout = nullptr;
    QBoxLayout* lowerRowLayout = nullptr;
    QTabBar* masterTabBar = nullptr;
    HorizontalSlider* centerSlider = nullptr;
    HorizontalSlider* bandwidthSlider = nullptr;
    RangedInputSliderNG* rangeSlider = nullptr;
    QWidget* wavelengthPanel = nullptr;
    QMap<int, LisarnPlayButton*> runButtons;
    QMap<int, LisarnPlayButton*> stopButtons;
    QMap<int, QPushButton*> editButtons;
    QWidget* scriptPanel = nullptr;
    FluorophoreList* fluorophoreList = nullptr;
    WavelengthChart* wavelengthChart = nullptr;
    QWidget* chartPanel = nullptr;
    VerticalSlider* powerSlider = nullptr;
    ComboBoxNG* powerModeCombo = nullptr;
    QWidget* powerPanel = nullptr;
    bool scriptEditorVisible = false;
    QMap<quint32, tFluorophoreDetails> shownFluorophores;
    SequenceListWidget* sequenceListWidget = nullptr;
    // The device's centre and bandwidth read while the user held a wavelength handle, shown when
    // the hold ends without a change.
    bool wavelengthReadHeld = false;
    double heldCenter = 0.0;
    double heldBandwidth = 0.0;
    // A release of the edges is under way (both edges may report it); its setting has been sent.
    bool edgeReleaseOpen = false;
    bool edgeReleaseSent = false;

    // Main and sequence panels: further members.
    QWidget* buildWavelengthPanel();
    QWidget* buildScriptPanel();
    QWidget* buildChartPanel();
    QWidget* buildPowerPanel();
    // Draws the sliders' present centre, bandwidth and power into the chart's filter band.
    void showFilterInChart();
    // The range panel's two handles.
    ScaleSliderNG* rangeHandles() const;
    // The user holds a handle of the filter's wavelength setting (centre, bandwidth or an edge).
    bool wavelengthHeld() const;
    // Shows the device's centre and bandwidth in the sliders, the edges and the chart.
    void showWavelengthRead(double center, double bandwidth);
    // A hold of a wavelength handle ended; taken: its value goes to the device.
    void wavelengthHoldEnded(bool taken);
    // The records of the drawn fluorophores as stored, or nothing when they cannot be read.
    bool loadFluorophoreData(const tFluorophoreDetails& details, tFluorophoreData& data) const;
    // Emits the names of the drawn fluorophores in ascending id order.
    void announceShownFluorophores();

    // Status panel and laser pages: further members.
    // Shows the powerlock rows exactly when the precondition holds, the operating mode is 1 and
    // the "Powerlock status" tick is set.
    void showPowerlockPanelIf(bool precondition);

    // Status panel (the widgets belong to the view through the layout).
    Indicator* interlockIndicator = nullptr;
    class Button* interlockResetButton = nullptr;
    Indicator* filterMovingIndicator = nullptr;
    Indicator* scriptRunningIndicator = nullptr;
    Indicator* statusIndicator = nullptr;
    class Button* resetButton = nullptr;
    class QLabel* statusTextLabel = nullptr;
    QWidget* powerlockPanel = nullptr;
    Indicator* powerlockIndicator = nullptr;
    class QLabel* powerlockFeedbackLabel = nullptr;
    QWidget* systemInfoPanel = nullptr;
    class QLabel* serialNumberLabel = nullptr;
    class QLabel* firmwareVersionLabel = nullptr;
    QWidget* scriptInfoPanel = nullptr;
    class QLabel* scriptBankLabel = nullptr;
    class QLabel* scriptLineLabel = nullptr;
    class QLabel* scriptStateLabel = nullptr;
    class QLabel* scriptErrorCaptionLabel = nullptr;
    class QLabel* scriptErrorLabel = nullptr;

    // "Operating mode" page: the last mode and values from the laser or the user.
    int operatingMode = 0;
    bool allowExtFeedback = false;
    double laserPower = 0.0;
    double laserPowerMin = 0.0;
    double laserPowerMax = 100.0;
    double repRate = 0.0;
    double repRateDivider = 0.0;
    ComboBoxNG* operatingModeCombo = nullptr;
    class ComboSlider* laserPowerSlider = nullptr;
    class ComboSliderScale* laserPowerScale = nullptr;
    class ComboSliderUnit* laserPowerUnit = nullptr;
    class QLabel* repRateHeading = nullptr;
    class ComboSlider* repRateSlider = nullptr;
    class ComboSliderScale* repRateScale = nullptr;
    class ComboSliderScale* repRateDividerScale = nullptr;
    class ComboSliderUnit* repRateUnit = nullptr;
    class ComboSliderUnit* repRateDividerUnit = nullptr;
    class ComboSlider* nimDelaySlider = nullptr;
    class ComboSliderScale* nimDelayScale = nullptr;
    class ComboSliderUnit* nimDelayUnit = nullptr;
    class QLabel* extFeedbackHeading = nullptr;
    class ComboSlider* powerlockIntervalSlider = nullptr;

    // "Ethernet", "Watchdog" and "Clock" pages (shared laser pages) and their fields.
    class LaserEthernetPage* ethernetPage = nullptr;
    ComboBoxNG* ipAssignmentCombo = nullptr;
    class LineEdit* hostnameEdit = nullptr;
    class LineEdit* systemIpEdit = nullptr;
    class LineEditNumber* systemPortEdit = nullptr;
    class LineEdit* subnetIpEdit = nullptr;
    class LineEdit* gatewayIpEdit = nullptr;
    class QLabel* macAddressLabel = nullptr;
    class LaserWatchdogPage* watchdogPage = nullptr;
    ComboBoxNG* watchdogCombo = nullptr;
    class LineEditNumber* watchdogTimeoutEdit = nullptr;
    class LaserClockPage* clockPage = nullptr;
    class LineEdit* dateEdit = nullptr;
    class LineEdit* timeEdit = nullptr;
    class Button* setClockButton = nullptr;
    // Page-chooser indices of the four laser pages, in adding order.
    QList<int> laserPageIndices;

    // "Diagnostics" and "View" pages: further members.
    // Enables the controls by the running self-test, self-calibration and script.
    void refreshControlLock();
    // The status panel's and laser pages' share of the view options and of the lock-out.
    void showSystemInfoSection(bool display);
    void showScriptInfoSection(bool display);
    void showScriptRunState(int bankId, int lineNmb, eRunnerState state, const QString& stateStr,
                            const QString& errorStr);
    void setLaserControlsEnabled(bool enabled);

    QWidget* selfTestPanel = nullptr;
    QWidget* selfCalibrationPanel = nullptr;
    QCheckBox* powerlockStatusCheck = nullptr;
    QCheckBox* systemInfoCheck = nullptr;
    QCheckBox* scriptInfoCheck = nullptr;
    QCheckBox* fluorophoresCheck = nullptr;
    LineEdit* userTextEdit = nullptr;
};

Q_DECLARE_METATYPE(LisarnView::LaserDHCPState)
