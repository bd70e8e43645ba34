#pragma once

#include "indicator.h"
#include "mainview.h"

#include <QString>
#include <QVector>

class Button;
class ComboBox;
class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;
class IndicatorButton;
class LaserClockPage;
class LaserWatchdogPage;
class LineEdit;
class LineEditNumber;
class LineEditNumberNG;
class ModulationPage;
class QCheckBox;
class QLabel;

// The view of a Feyro module, a Wendal system or a group of them: a status column, the Control
// page (wavelength and power), the wavelength and amplitude modulation pages and six settings
// pages (Power/current mode, Ethernet, Watchdog, Clock, Frontpanel, View). It holds no device
// logic: values arrive through the slots, and every user action leaves as a signal.
//
// Kind 0 one Feyro module, 1 a group of them, 2 one Wendal system (absolute wavelength scale,
// actual and reference wavelength, output power), 3 a group of Wendal systems; the group kinds
// offer only the Control page.
class FeyroWendalView : public MainView
{
    Q_OBJECT

public:
    enum Kind { FeyroModule = 0, FeyroGroup = 1, WendalModule = 2, WendalGroup = 3 };
    enum Page {
        ControlPage, WavelengthModulationPage, AmplitudeModulationPage, PowerCurrentModePage, EthernetPage,
        WatchdogPage, ClockPage, FrontPanelPage, ViewPage
    };

    explicit FeyroWendalView(int kind, QWidget* parent = nullptr);
    ~FeyroWendalView() override;

    int kind() const { return m_kind; }
    ModulationPage* wavelengthModulationPage() const { return m_wavelengthModulationPage; }
    ModulationPage* amplitudeModulationPage() const { return m_amplitudeModulationPage; }

signals:
    void interlockResetPressed();
    void wavelengthChanged(double value);
    void wavelengthOffsetChanged(double value);
    void wavelengthScaleChanged(int index);
    void power_dBm_Changed(double value);
    void power_mW_Changed(double value);
    void powerUnitChanged(int index);
    void outputPowerUnitChanged(int index);
    void dataLoggerChanged(bool on);
    void sampleIntervalChanged(int value);

    void wavelengthModulationSourceChanged(int index);
    void wavelengthModulationSignalTypeChanged(int index);
    void wavelengthModulationCouplingChanged(int index);
    void wavelengthModulationRangeChanged(int index);
    void wavelengthModulationPhaseCompensationChanged(int index);
    void wavelengthModulationIntegratingChanged(double value);
    void wavelengthModulationGainChanged(double value);
    void wavelengthModulationFrequency0Changed(double value);
    void wavelengthModulationFrequency1Changed(double value);
    void wavelengthModulationAmplitudeChanged(double value);
    void wavelengthModulationOffsetChanged(double value);
    void wavelengthModulationSampleRateChanged(double value);
    void wavelengthModulationCustomDataChanged(int size, short* data);
    void amplitudeModulationSourceChanged(int index);
    void amplitudeModulationSignalTypeChanged(int index);
    void amplitudeModulationFrequency0Changed(double value);
    void amplitudeModulationMaxPowerChanged(double value);
    void amplitudeModulationDepthChanged(double value);
    void amplitudeModulationSampleRateChanged(double value);
    void amplitudeModulationCustomDataChanged(int size, short* data);

    void powerCurrentModeChanged(int index);
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetSystemPortChanged(ushort value);
    void ethernetRemoteIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    void ethernetRemotePortChanged(ushort value);
    void watchdogChanged(int value);
    void watchdogTimeoutChanged(int value);
    void clockButtonClicked();
    void frontpanelPowerUnitChanged(int index);
    void frontpanelPowerBadgeChanged(int index);
    void frontpanelWavelengthChanged(int index);
    void frontpanelDisplayFocusChanged(int index);
    void frontpanelDisplayBrightnessChanged(double value);
    void frontpanelDisplaySleepTimerChanged(double value);
    void frontpanelButtonLEDBrightnessChanged(double value);
    void systemInfoViewChanged(bool view);
    void measurementsViewChanged(bool view);
    void userAreaChanged(QString text);

public slots:
    // Status column.
    void setInterlock(Indicator::Color color, bool blink);
    void setInterlock(Indicator::Color color);
    void setResetButtonVisibility(bool visible);
    void setStatus(Indicator::Color color, bool blink);
    void setStatus(Indicator::Color color);
    void setStatusText(QString text);
    void setSerialNumber(QString title, QString text);
    void setFirmwareRevision(QString text);
    void setSystemTemperature(QString title, double value);
    void setSubSystemTemperature(QString title, double value);
    void setPumpCurrentVisible(bool visible);
    void setPumpCurrentActual(QString currentText);
    void setSystemInfoView(bool view);
    void setMeasurementsView(bool view);
    void setDataLogger(bool on);
    void setSampleInterval(int interval);
    void newSampleIntervalValue(double value);
    void updateTinyHeader(QString header);

    // Control page.
    void setActualWavelength(double wavelength);
    void setReferenceWavelength(double referenceWavelength);
    void setWavelength(double wavelength);
    void setWavelengthRange(double min, double max);
    void setWavelengthOffset(double wavelengthOffset);
    void setWavelengthOffsetRange(double min, double max);
    void setWavelengthScaleIndex(int index);
    void setWavelengthFeaturesVisible(bool visible);
    void setOutputPowerUnitIndex(int index);
    void setOutputPower_dBm(QString powerText);
    void setOutputPower_mW(QString powerText);
    void setPowerControl_dBm(double power);
    void setPowerControl_mW(double power);
    void setPowerRange_dBm(double min, double max, int precision, QString powerText);
    void setPowerRange_mW(double min, double max, int precision, QString powerText);
    void setPowerUnitIndex(int index);
    void setPowerFeaturesVisible(bool visible);
    void setPowerSliderVisible(bool visible);
    void disablePowerFeatures(bool disable);
    void updateWavelengthSliderValue(int scaleIndex, int unitIndex);
    void newWavelengthValue(double value);
    void updatePowerSliderValue(int scaleIndex, int unitIndex);
    void newPowerValue(double value);

    // Modulation pages.
    void setWavelengthModulationCoupling(int index);
    void setWavelengthModulationIntegratingInterval(double value);
    void setWavelengthModulationRange(int index);
    void setWavelengthModulationPhase(int index);
    void setWavelengthModulationFrequency0(double value);
    void setWavelengthModulationFrequency1(double value);
    void setWavelengthModulationFrequencyRangeHz(double min, double max);
    void setWavelengthModulationGainName(QString text);
    void setWavelengthModulationGain(double value);
    void setWavelengthModulationGainRange(double min, double max);
    void setWavelengthModulationAmplitude(double value);
    void setWavelengthModulationAmplitudeRange(double min, double max);
    void setWavelengthModulationOffset(double value);
    void setWavelengthModulationOffsetRange(double min, double max);
    void setWavelengthModulationSampleRate(double value);
    void setWavelengthModulationSampleRateRangeHz(double min, double max);
    void addWavelengthModulationCustomSignalData(QVector<signed short> data, uint index, int length);
    void clearWavelengthModulationCustomSignalData();
    void setAmplitudeModulationFrequency0(double value);
    void setAmplitudeModulationFrequency1(double value);
    void setAmplitudeModulationFrequencyRangeHz(double min, double max);
    void setAmplitudeModulationMaxPower(double value);
    void setAmplitudeModulationMaxPowerRange(double min, double max);
    void setAmplitudeModulationDepth(double value);
    void setAmplitudeModulationDepthRange(double min, double max);
    void setAmplitudeModulationSampleRate(double value);
    void setAmplitudeModulationSampleRateRangeHz(double min, double max);
    void setWavelengthModulationSource(int index);
    void setWavelengthModulationSignalType(int index);
    void setAmplitudeModulationSource(int index);
    void setAmplitudeModulationSignalType(int index);
    void newWavelengthModulationSource(int index);
    void newWavelengthSignalType(int index);
    void newAmplitudeModulationSource(int index);
    void newAmplitudeSignalType(int index);
    void disableWavelengthModulationFeatures(bool disable);
    void disableAmplitudeModulationFeatures(bool disable);
    void disableWavelengthModulationOffset(bool disable);
    void disableWavelengthPhaseCompensation(bool disable);
    void disableWavelengthModulationGain(bool disable);
    void disableWavelengthModulationIntegrating(bool disable);

    // Settings pages.
    void setPowerCurrentMode(int index);
    void disablePowerCurrentModePage(bool disable);
    void setEthernetSystemIp(uchar* values);
    void setEthernetSystemPort(ushort value);
    void setEthernetComputerIp(uchar* values);
    void setEthernetComputerPort(ushort value);
    void setEthernetMacAddress(uchar* values);
    void setEthernetSettingsReadOnly(bool readOnly);
    void newSystemIpValue(QString text);
    void newSystemPortValue(double value);
    void newComputerIpValue(QString text);
    void newComputerPortValue(double value);
    void setWatchdog(int value);
    void setWatchdogTimeout(int timeout);
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);
    void setFrontpanelPowerUnit(int index);
    void setFrontpanelPowerBadge(int index);
    void setFrontpanelWavelength(int index);
    void setFrontpanelDisplayFocus(int index);
    void setFrontpanelDisplayBrightness(int value);
    void setFrontpanelDisplaySleepTimer(int value);
    void setFrontpanelButtonLEDBrightness(int value);
    void setFrontPanelPageVisible(bool visible);
    void setUserAreaText(QString text);

private:
    void createStatusPanel();
    QWidget* createControlPage(int kind);
    QWidget* createWavelengthModulationPage();
    QWidget* createAmplitudeModulationPage();
    QWidget* createPowerCurrentModePage();
    QWidget* createEthernetPage();
    QWidget* createWatchdogPage();
    QWidget* createClockPage();
    QWidget* createFrontPanelPage();
    QWidget* createViewPage();
    // Shows the controls of the chosen source and signal type on a modulation page.
    static void applySourceRule(ModulationPage* page, int index);
    static void applySignalTypeRule(ModulationPage* page, int index);
    // A confirmed address or port of the Ethernet page: emitted when it fits, else the field
    // shows the module's last value again.
    bool confirmedAddress(LineEdit* field, const QString& text, uchar bytes[4]);
    bool confirmedPort(LineEditNumber* field, double value, ushort* port);

    int m_kind;

    double m_wavelength = 0.0;
    double m_wavelengthOffset = 0.0;
    QWidget* m_wavelengthWidget = nullptr;
    QWidget* m_wavelengthInfoWidget = nullptr;
    QLabel* m_actualWavelengthLabel = nullptr;
    QLabel* m_referenceWavelengthLabel = nullptr;
    ComboSlider* m_wavelengthSlider = nullptr;
    ComboSliderScale* m_wavelengthScale = nullptr;
    ComboSliderScale* m_wavelengthOffsetScale = nullptr;
    ComboSliderUnit* m_wavelengthUnitNm = nullptr;
    ComboSliderUnit* m_wavelengthOffsetUnitPm = nullptr;
    double m_powerControlDbm = 0.0;
    double m_powerControlMw = 0.0;
    QWidget* m_powerWidget = nullptr;
    QLabel* m_outputCaption = nullptr;
    ComboBox* m_outputPowerComboBox = nullptr;
    ComboSlider* m_powerSlider = nullptr;
    ComboSliderUnit* m_powerUnitDbm = nullptr;
    ComboSliderUnit* m_powerUnitMw = nullptr;

    Indicator* m_interlockIndicator = nullptr;
    Button* m_resetButton = nullptr;
    Indicator* m_statusIndicator = nullptr;
    QLabel* m_statusTextLabel = nullptr;
    QWidget* m_systemInfoWidget = nullptr;
    QLabel* m_serialNumberTitleLabel = nullptr;
    QLabel* m_serialNumberLabel = nullptr;
    QLabel* m_firmwareRevisionLabel = nullptr;
    QWidget* m_measurementsWidget = nullptr;
    QLabel* m_systemTemperatureTitleLabel = nullptr;
    QLabel* m_systemTemperatureLabel = nullptr;
    QLabel* m_subSystemTemperatureTitleLabel = nullptr;
    QLabel* m_subSystemTemperatureLabel = nullptr;
    QLabel* m_pumpCurrentTitleLabel = nullptr;
    QLabel* m_pumpCurrentLabel = nullptr;
    IndicatorButton* m_dataLoggerButton = nullptr;
    LineEditNumber* m_sampleIntervalLineEdit = nullptr;

    ModulationPage* m_wavelengthModulationPage = nullptr;
    ModulationPage* m_amplitudeModulationPage = nullptr;

    ComboBox* m_powerCurrentModeComboBox = nullptr;
    LineEdit* m_systemIpLineEdit = nullptr;
    LineEditNumber* m_systemPortLineEdit = nullptr;
    LineEdit* m_computerIpLineEdit = nullptr;
    LineEditNumber* m_computerPortLineEdit = nullptr;
    QLabel* m_macAddressLabel = nullptr;
    LaserWatchdogPage* m_watchdogPage = nullptr;
    LaserClockPage* m_clockPage = nullptr;
    ComboBox* m_frontpanelPowerUnitComboBox = nullptr;
    ComboBox* m_frontpanelPowerBadgeComboBox = nullptr;
    ComboBox* m_frontpanelWavelengthComboBox = nullptr;
    ComboBox* m_frontpanelDisplayFocusComboBox = nullptr;
    LineEditNumberNG* m_frontpanelDisplayBrightnessLineEdit = nullptr;
    LineEditNumberNG* m_frontpanelDisplaySleepTimerLineEdit = nullptr;
    LineEditNumberNG* m_frontpanelButtonLEDBrightnessLineEdit = nullptr;
    QCheckBox* m_systemInfoCheckBox = nullptr;
    QCheckBox* m_measurementsCheckBox = nullptr;
    LineEdit* m_userAreaLineEdit = nullptr;
    // The text each Ethernet field showed for the module's last value.
    QString m_deviceTexts[4];
};
