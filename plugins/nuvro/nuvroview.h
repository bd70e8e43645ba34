#pragma once

#include "dhindicator.h"
#include "mainview.h"

class ComboBox;
class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;
class IndicatorButton;
class LineEdit;
class LineEditNumber;
class ModulationPage;
class QCheckBox;
class QLabel;

// Control panel of one Nuvro module (kind Nuvro), of its Tivmo edition (kind Tivmo) or of a
// group of modules (kind Group): lamps, status text, module info and temperature in the status
// column; the "Control" page with the wavelength slider (offset in pm, or the wavelength in nm)
// and the power slider (dBm and mW, each with its own range and set point, never converted
// here); the settings pages "Wavelength modulation", "Amplitude modulation", "Trigger",
// "Power/current mode", "Auto-start" and "View". Values arrive through slots, which never emit;
// the user's changes leave through signals.
class NuvroView : public MainView
{
    Q_OBJECT

public:
    enum Kind { Nuvro = 0, Tivmo = 1, Group = 2 };
    // The settings chooser's page indexes.
    enum Page {
        ControlPage, WavelengthModulationPage, AmplitudeModulationPage, TriggerPage, PowerCurrentModePage,
        AutoStartPage, ViewPage
    };

    explicit NuvroView(int kind, QWidget* parent = nullptr);
    ~NuvroView() override;

    int kind() const { return m_kind; }
    DHIndicator* interlockIndicator() const { return m_interlockIndicator; }
    DHIndicator* statusIndicator() const { return m_statusIndicator; }
    ModulationPage* wavelengthModulationPage() const { return m_wavelengthModulationPage; }
    ModulationPage* amplitudeModulationPage() const { return m_amplitudeModulationPage; }

signals:
    void wavelengthChanged(double value);
    void wavelengthOffsetChanged(double value);
    void wavelengthScaleChanged(int index);
    void outputPowerUnitChanged(int index);
    void powerDbmChanged(double value);
    void powerMwChanged(double value);
    void powerUnitChanged(int index);
    void userAreaChanged(QString text);
    void dataLoggerChanged(bool on);
    void sampleIntervalChanged(int value);
    void wavelengthModulationSourceChanged(int index);
    void wavelengthModulationSignalTypeChanged(int index);
    void wavelengthModulationCouplingChanged(int index);
    void wavelengthModulationIntegratingChanged(double value);
    void wavelengthModulationRangeChanged(int index);
    void wavelengthModulationPhaseCompensationChanged(int index);
    void wavelengthSignalOutputChanged(int index);
    void wavelengthModulationFrequency0Changed(double value);
    void wavelengthModulationFrequency1Changed(double value);
    void wavelengthModulationGainChanged(double value);
    void wavelengthModulationLevelChanged(double value);
    void wavelengthModulationOffsetChanged(double value);
    void amplitudeModulationSourceChanged(int index);
    void amplitudeModulationTypeChanged(int index);
    void amplitudeModulationFrequency0Changed(double value);
    void amplitudeModulationFrequency1Changed(double value);
    void amplitudeModulationDepthChanged(double value);
    void triggerTypeChanged(int index);
    void triggerInputActionChanged(int index);
    void triggerOutputSourceChanged(int index);
    void powerCurrentModeChanged(int index);
    void autoStartChanged(bool autoStart);
    void moduleInfoViewChanged(bool view);
    void measurementsViewChanged(bool view);

public slots:
    // Features and pages.
    void disablePowerFeatures(bool disable);
    void disableWavelengthModulationFeatures(bool disable);
    void disableWavelengthModulationOffset(bool disable);
    void disableWavelengthPhaseCompensation(bool disable);
    void disableWavelengthModulationGain(bool disable);
    void disableWavelengthModulationIntegrating(bool disable);
    void disableAmplitudeModulationFeatures(bool disable);
    void disableTriggerFeatures(bool disable);
    void disableSettingsFeature();
    void setPowerFeaturesVisible(bool visible);
    void setPowerSliderVisible(bool visible);
    void setWavelengthSliderVisible(bool visible);
    void disablePowerCurrentModePage(bool disable);
    void disableAutoStartPage(bool disable);

    // Read-outs.
    void setAddress(int address);
    void setActualWavelength(double wavelength);
    void setReferenceWavelength(double referenceWavelength);
    void setOutputPowerDbm(double power);
    void setOutputPowerMw(double power);
    void setInterlock(DHIndicator::Color color, bool blink);
    void setInterlock(DHIndicator::Color color);
    void setStatus(DHIndicator::Color color, bool blink);
    void setStatus(DHIndicator::Color color);
    void setStatusText(QString text);
    void setSerialNumber(QString text);
    void setFirmwareRevision(QString text);
    void setModuleTemperature(double value);
    void setUserAreaText(QString text);
    void setDataLogger(bool on);
    void setSampleInterval(int interval);

    // Set points and their sliders.
    void setWavelength(double wavelength);
    void setWavelengthRange(double min, double max);
    void setWavelengthOffset(double wavelengthOffset);
    void setWavelengthOffsetRange(double min, double max);
    void setWavelengthScaleIndex(int index);
    void setOutputPowerUnitIndex(int index);
    void setPowerControlDbm(double power);
    void setPowerControlMw(double power);
    void setPowerRangeDbm(double min, double max);
    void setPowerRangeMw(double min, double max);
    void setPowerUnitIndex(int index);
    void updateWavelengthSliderValue(int scaleIndex, int unitIndex);
    void newWavelengthValue(double value);
    void updatePowerSliderValue(int scaleIndex, int unitIndex);
    void newPowerValue(double value);
    void newLogSampleIntervalValue(double value);

    // Wavelength modulation page.
    void setWavelengthModulationSource(int index);
    void setWavelengthModulationCoupling(int index);
    void setWavelengthModulationRange(int index);
    void setWavelengthModulationPhase(int index);
    void setWavelengthModulationSignalType(int index);
    void setWavelengthSignalOutput(int index);
    void setWavelengthModulationIntegratingInterval(double value);
    void setWavelengthModulationFrequency0(double value);
    void setWavelengthModulationFrequency1(double value);
    void setWavelengthModulationFrequencyRangeHz(double min, double max);
    void setWavelengthModulationGainName(QString text);
    void setWavelengthModulationGain(double value);
    void setWavelengthModulationGainRange(double min, double max);
    void setWavelengthModulationLevel(double value);
    void setWavelengthModulationLevelRange(double min, double max);
    void setWavelengthModulationOffset(double value);
    void setWavelengthModulationOffsetRange(double min, double max);
    void newWavelengthModulationSource(int index);

    // Amplitude modulation page.
    void setAmplitudeModulationSource(int index);
    void setAmplitudeModulationType(int index);
    void setAmplitudeModulationFrequency0(double value);
    void setAmplitudeModulationFrequency1(double value);
    void setAmplitudeModulationFrequencyRangeHz(double min, double max);
    void setAmplitudeModulationDepth(double value);
    void setAmplitudeModulationDepthRange(double min, double max);
    void newAmplitudeModulationSource(int index);

    // Trigger, mode and view settings.
    void setTriggerType(int index);
    void setTriggerInputAction(int index);
    void setTriggerOutputSource(int index);
    void setPowerCurrentMode(int index);
    void setAutoStart(bool autoStart);
    void setModuleInfoView(bool view);
    void setMeasurementsView(bool view);
    void newTriggerMode(int index);

private:
    enum WavelengthScale { OffsetScale = 0, WavelengthScale = 1 };
    enum PowerUnit { Dbm = 0, Mw = 1 };

    QWidget* createControlPage();
    void createStatusPanel();
    QWidget* createWavelengthModulationPage();
    QWidget* createAmplitudeModulationPage();
    QWidget* createTriggerPage();
    QWidget* createPowerCurrentModePage();
    QWidget* createAutoStartPage();
    QWidget* createViewPage();
    void showWavelengthSetPoint(int scaleIndex);
    void showPowerSetPoint(int unitIndex);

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
    ComboBox* m_outputPowerComboBox = nullptr;
    ComboSlider* m_powerSlider = nullptr;
    ComboSliderScale* m_powerControlScale = nullptr;
    ComboSliderUnit* m_powerUnitDbm = nullptr;
    ComboSliderUnit* m_powerUnitMw = nullptr;
    QWidget* m_statusWidget = nullptr;
    DHIndicator* m_interlockIndicator = nullptr;
    DHIndicator* m_statusIndicator = nullptr;
    QLabel* m_statusTextLabel = nullptr;
    QWidget* m_moduleInfoWidget = nullptr;
    QLabel* m_serialNumberLabel = nullptr;
    QLabel* m_firmwareRevisionLabel = nullptr;
    LineEdit* m_userAreaLineEdit = nullptr;
    QWidget* m_measurementsWidget = nullptr;
    QLabel* m_moduleTemperatureLabel = nullptr;
    IndicatorButton* m_dataLoggerButton = nullptr;
    LineEditNumber* m_sampleIntervalLineEdit = nullptr;
    ModulationPage* m_wavelengthModulationPage = nullptr;
    ModulationPage* m_amplitudeModulationPage = nullptr;
    ComboBox* m_triggerTypeComboBox = nullptr;
    QLabel* m_triggerInputActionLabel = nullptr;
    ComboBox* m_triggerInputActionComboBox = nullptr;
    QLabel* m_triggerOutputSourceLabel = nullptr;
    ComboBox* m_triggerOutputSourceComboBox = nullptr;
    ComboBox* m_powerCurrentModeComboBox = nullptr;
    QCheckBox* m_autoStartCheckBox = nullptr;
    QCheckBox* m_moduleInfoCheckBox = nullptr;
    QCheckBox* m_measurementsCheckBox = nullptr;
};
