/*
 * Declares a view class that receives device values through its public slots and passes each user
 * edit out as a signal. The private create methods build one widget per page. The pointer members
 * keep the widgets those slots later update. The kind is given once to the constructor, and
 * nothing in the class can change it afterwards. Every widget pointer starts as null, so a widget
 * that is never assigned stays null.
 */
#pragma once

#include "indicator.h"
#include "modulationviewbase.h"

#include <QString>
#include <QVector>

// Forward declarations are enough here because the class only holds pointers to these types, so
// the header does not need to include their definitions.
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
class FeyroWendalView : public ModulationViewBase
{
    Q_OBJECT

public:
    // The explicit values match the numbers in the class comment, so a plain int such as 2 and
    // WendalModule can be used interchangeably.
    enum Kind { FeyroModule = 0, FeyroGroup = 1, WendalModule = 2, WendalGroup = 3 };
    // The values are implicitly numbered from 0 (ControlPage) to 8 (ViewPage), in the same order
    // as the create methods below.
    enum Page {
        ControlPage, WavelengthModulationPage, AmplitudeModulationPage, PowerCurrentModePage, EthernetPage,
        WatchdogPage, ClockPage, FrontPanelPage, ViewPage
    };

    // The constructor takes an int rather than a Kind, so any integer compiles; the Kind
    // enumerators convert to it implicitly.
    explicit FeyroWendalView(int kind, QWidget* parent = nullptr);
    ~FeyroWendalView() override;

    // Returns the value given to the constructor, because no member changes m_kind afterwards.
    int kind() const { return m_kind; }

signals:
    void interlockResetPressed();
    void wavelengthScaleChanged(int index);
    // The power is reported through two separate signals, one in dBm and one in mW, so a receiver
    // connects to the unit it needs.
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
    // Only the pointer and the element count travel with this signal, so the buffer must remain
    // valid while the receivers read it.
    void wavelengthModulationCustomDataChanged(int size, short* data);
    void amplitudeModulationSourceChanged(int index);
    void amplitudeModulationSignalTypeChanged(int index);
    void amplitudeModulationFrequency0Changed(double value);
    void amplitudeModulationMaxPowerChanged(double value);
    void amplitudeModulationDepthChanged(double value);
    void amplitudeModulationSampleRateChanged(double value);
    void amplitudeModulationCustomDataChanged(int size, short* data);

    void powerCurrentModeChanged(int index);
    // Each of the four unsigned bytes carries one octet of an IPv4 address, in order from val1 to
    // val4.
    void ethernetSystemIpChanged(uchar val1, uchar val2, uchar val3, uchar val4);
    // An unsigned short covers the full port range 0 to 65535.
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
    // This overload omits the blink flag, for callers that only change the color.
    void setInterlock(Indicator::Color color);
    void setResetButtonVisibility(bool visible);
    void setStatus(Indicator::Color color, bool blink);
    void setStatus(Indicator::Color color);
    // The title text and the value text are set separately, so the caption can change together
    // with the value.
    void setSerialNumber(QString title, QString text);
    void setSystemTemperature(QString title, double value);
    void setSubSystemTemperature(QString title, double value);
    void setPumpCurrentVisible(bool visible);
    void setPumpCurrentActual(QString currentText);
    void setSystemInfoView(bool view);
    void setSampleInterval(int interval);
    void newSampleIntervalValue(double value);
    void updateTinyHeader(QString header);

    // Control page.
    void setActualWavelength(double wavelength);
    void setReferenceWavelength(double referenceWavelength);
    void setWavelengthFeaturesVisible(bool visible);
    void setOutputPowerUnitIndex(int index);
    void setOutputPower_dBm(QString powerText);
    void setOutputPower_mW(QString powerText);
    void setPowerControl_dBm(double power);
    void setPowerControl_mW(double power);
    // The range setter takes its own precision and text, so the dBm and mW sliders can show
    // different decimal places.
    void setPowerRange_dBm(double min, double max, int precision, QString powerText);
    void setPowerRange_mW(double min, double max, int precision, QString powerText);
    void setPowerUnitIndex(int index);
    void updatePowerSliderValue(int scaleIndex, int unitIndex);
    void newPowerValue(double value);

    // Modulation pages.
    void setWavelengthModulationAmplitude(double value);
    void setWavelengthModulationAmplitudeRange(double min, double max);
    void setWavelengthModulationSampleRate(double value);
    void setWavelengthModulationSampleRateRangeHz(double min, double max);
    void addWavelengthModulationCustomSignalData(QVector<signed short> data, uint index, int length);
    void clearWavelengthModulationCustomSignalData();
    void setAmplitudeModulationMaxPower(double value);
    void setAmplitudeModulationMaxPowerRange(double min, double max);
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

    // Settings pages.
    void disablePowerCurrentModePage(bool disable);
    // The address arrives as a raw byte pointer with no length, so the caller must supply a buffer
    // long enough for the address.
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
    // Each field is one unsigned byte, which limits it to 0 through 255.
    void setDate(uchar day, uchar month, uchar year);
    void setTime(uchar hour, uchar min, uchar sec);
    void setFrontpanelPowerUnit(int index);
    void setFrontpanelPowerBadge(int index);
    void setFrontpanelWavelength(int index);
    void setFrontpanelDisplayFocus(int index);
    // The front-panel setters take int, while the matching change signals emit double.
    void setFrontpanelDisplayBrightness(int value);
    void setFrontpanelDisplaySleepTimer(int value);
    void setFrontpanelButtonLEDBrightness(int value);
    void setFrontPanelPageVisible(bool visible);

private:
    void createStatusPanel();
    // This is the only create method that takes the kind as a parameter, because the Control page
    // layout depends on it.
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

    // The kind is set once at construction; kind() is its only reader in this header.
    int m_kind;

    // The members start as null, so a slot that touches one of them before it is assigned would
    // dereference a null pointer.
    QWidget* m_wavelengthWidget = nullptr;
    QWidget* m_wavelengthInfoWidget = nullptr;
    QLabel* m_actualWavelengthLabel = nullptr;
    QLabel* m_referenceWavelengthLabel = nullptr;
    ComboSliderScale* m_wavelengthScale = nullptr;
    ComboSliderScale* m_wavelengthOffsetScale = nullptr;
    // Keeps the power control value for each unit, so the Control page can have both the dBm and
    // the mW value. Both start at 0.0 until a setter stores a value.
    double m_powerControlDbm = 0.0;
    double m_powerControlMw = 0.0;
    QLabel* m_outputCaption = nullptr;
    ComboBox* m_outputPowerComboBox = nullptr;
    ComboSliderUnit* m_powerUnitDbm = nullptr;
    ComboSliderUnit* m_powerUnitMw = nullptr;

    // The members from here on serve the status column, in the same order as the slot group for
    // the status column.
    Indicator* m_interlockIndicator = nullptr;
    Button* m_resetButton = nullptr;
    Indicator* m_statusIndicator = nullptr;
    QWidget* m_systemInfoWidget = nullptr;
    QLabel* m_serialNumberTitleLabel = nullptr;
    QLabel* m_serialNumberLabel = nullptr;
    QLabel* m_systemTemperatureTitleLabel = nullptr;
    QLabel* m_systemTemperatureLabel = nullptr;
    QLabel* m_subSystemTemperatureTitleLabel = nullptr;
    QLabel* m_subSystemTemperatureLabel = nullptr;
    QLabel* m_pumpCurrentTitleLabel = nullptr;
    QLabel* m_pumpCurrentLabel = nullptr;
    LineEditNumber* m_sampleIntervalLineEdit = nullptr;


    // The IP fields are plain text edits, while the port fields are numeric edits, which matches
    // newSystemIpValue taking a QString and newSystemPortValue taking a double.
    LineEdit* m_systemIpLineEdit = nullptr;
    LineEditNumber* m_systemPortLineEdit = nullptr;
    LineEdit* m_computerIpLineEdit = nullptr;
    LineEditNumber* m_computerPortLineEdit = nullptr;
    QLabel* m_macAddressLabel = nullptr;
    // The watchdog and clock pages are held as their own page types rather than as individual
    // controls, so the watchdog and clock setters work through those objects.
    LaserWatchdogPage* m_watchdogPage = nullptr;
    LaserClockPage* m_clockPage = nullptr;
    ComboBox* m_frontpanelPowerUnitComboBox = nullptr;
    ComboBox* m_frontpanelPowerBadgeComboBox = nullptr;
    ComboBox* m_frontpanelWavelengthComboBox = nullptr;
    ComboBox* m_frontpanelDisplayFocusComboBox = nullptr;
    LineEditNumberNG* m_frontpanelDisplayBrightnessLineEdit = nullptr;
    LineEditNumberNG* m_frontpanelDisplaySleepTimerLineEdit = nullptr;
    LineEditNumberNG* m_frontpanelButtonLEDBrightnessLineEdit = nullptr;
    // Holds the checkbox on the View page that controls whether the system information is shown.
    QCheckBox* m_systemInfoCheckBox = nullptr;
};
