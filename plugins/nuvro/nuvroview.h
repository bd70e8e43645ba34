/*
 * Declares NuvroView, a ModulationViewBase panel built for one Kind, which the constructor takes
 * as an int. Each private create...Page method builds one settings page. The two modulation
 * builders store their ModulationPage in the base class's m_wavelengthModulationPage and
 * m_amplitudeModulationPage, and the modulation slots dereference those members without a check,
 * so those slots must only run once the pages exist. Incoming values go through the public slots.
 * User edits leave through the signals, which carry combo-box indexes as int and slider values as
 * double.
 */
#pragma once

#include "dhindicator.h"
#include "modulationviewbase.h"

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
class NuvroView : public ModulationViewBase
{
    Q_OBJECT

public:
    // Passed to the constructor as an int and kept in m_kind. createWavelengthModulationPage
    // offers Internal, External and Both for Nuvro, only External for Tivmo, and no source for
    // Group.
    enum Kind { Nuvro = 0, Tivmo = 1, Group = 2 };
    // The settings chooser's page indexes.
    enum Page {
        // The enumerators run from ControlPage = 0 to ViewPage = 6 in the order listed, so
        // inserting one shifts every index after it.
        ControlPage, WavelengthModulationPage, AmplitudeModulationPage, TriggerPage, PowerCurrentModePage,
        AutoStartPage, ViewPage
    };

    explicit NuvroView(int kind, QWidget* parent = nullptr);
    ~NuvroView() override;

    // The int given to the constructor, to be compared with Kind's values.
    int kind() const { return m_kind; }
    // Both indicator pointers start as nullptr through their member initialisers, so a caller that
    // asks before they are assigned gets null.
    DHIndicator* interlockIndicator() const { return m_interlockIndicator; }
    DHIndicator* statusIndicator() const { return m_statusIndicator; }

signals:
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
    void disableTriggerFeatures(bool disable);
    void disableSettingsFeature();
    void setWavelengthSliderVisible(bool visible);
    void disablePowerCurrentModePage(bool disable);
    void disableAutoStartPage(bool disable);

    // Read-outs.
    void setAddress(int address);
    void setActualWavelength(double wavelength);
    void setReferenceWavelength(double referenceWavelength);
    void setOutputPowerDbm(double power);
    void setOutputPowerMw(double power);
    // Two overloads: one takes an explicit blink flag, the other only a colour. setStatus below
    // has the same pair.
    void setInterlock(DHIndicator::Color color, bool blink);
    void setInterlock(DHIndicator::Color color);
    void setStatus(DHIndicator::Color color, bool blink);
    void setStatus(DHIndicator::Color color);
    void setSerialNumber(QString text);
    void setModuleTemperature(double value);
    void setSampleInterval(int interval);

    // Set points and their sliders.
    void setOutputPowerUnitIndex(int index);
    void setPowerControlDbm(double power);
    void setPowerControlMw(double power);
    void setPowerRangeDbm(double min, double max);
    void setPowerRangeMw(double min, double max);
    void setPowerUnitIndex(int index);
    void updatePowerSliderValue(int scaleIndex, int unitIndex);
    void newPowerValue(double value);
    void newLogSampleIntervalValue(double value);

    // Wavelength modulation page.
    void setWavelengthModulationSource(int index);
    void setWavelengthModulationSignalType(int index);
    void setWavelengthSignalOutput(int index);
    void setWavelengthModulationLevel(double value);
    void setWavelengthModulationLevelRange(double min, double max);
    void newWavelengthModulationSource(int index);

    // Amplitude modulation page.
    void setAmplitudeModulationSource(int index);
    void setAmplitudeModulationType(int index);
    void newAmplitudeModulationSource(int index);

    // Trigger, mode and view settings.
    void setTriggerType(int index);
    void setTriggerInputAction(int index);
    void setTriggerOutputSource(int index);
    void setAutoStart(bool autoStart);
    void setModuleInfoView(bool view);
    void newTriggerMode(int index);

private:
    // The two unit indexes, dBm as 0 and mW as 1. The enum is private, so code outside the class
    // passes the plain int.
    enum PowerUnit { Dbm = 0, Mw = 1 };

    QWidget* createControlPage();
    void createStatusPanel();
    QWidget* createWavelengthModulationPage();
    QWidget* createAmplitudeModulationPage();
    QWidget* createTriggerPage();
    QWidget* createPowerCurrentModePage();
    QWidget* createAutoStartPage();
    QWidget* createViewPage();
    void showPowerSetPoint(int unitIndex);

    // Takes its value from the constructor argument. No setter is declared, and every
    // kind-dependent branch reads it.
    int m_kind;
    // Every widget pointer below starts as nullptr through its default member initialiser, so any
    // use before it is assigned dereferences null.
    QWidget* m_wavelengthWidget = nullptr;
    QWidget* m_wavelengthInfoWidget = nullptr;
    QLabel* m_actualWavelengthLabel = nullptr;
    QLabel* m_referenceWavelengthLabel = nullptr;
    ComboSliderScale* m_wavelengthScale = nullptr;
    ComboSliderScale* m_wavelengthOffsetScale = nullptr;
    // The dBm and mW set points, stored apart and each 0.0 until first set.
    double m_powerControlDbm = 0.0;
    double m_powerControlMw = 0.0;
    ComboBox* m_outputPowerComboBox = nullptr;
    ComboSliderScale* m_powerControlScale = nullptr;
    ComboSliderUnit* m_powerUnitDbm = nullptr;
    ComboSliderUnit* m_powerUnitMw = nullptr;
    QWidget* m_statusWidget = nullptr;
    DHIndicator* m_interlockIndicator = nullptr;
    DHIndicator* m_statusIndicator = nullptr;
    QWidget* m_moduleInfoWidget = nullptr;
    QLabel* m_serialNumberLabel = nullptr;
    QLabel* m_moduleTemperatureLabel = nullptr;
    LineEditNumber* m_sampleIntervalLineEdit = nullptr;
    ComboBox* m_triggerTypeComboBox = nullptr;
    QLabel* m_triggerInputActionLabel = nullptr;
    ComboBox* m_triggerInputActionComboBox = nullptr;
    QLabel* m_triggerOutputSourceLabel = nullptr;
    ComboBox* m_triggerOutputSourceComboBox = nullptr;
    QCheckBox* m_autoStartCheckBox = nullptr;
    QCheckBox* m_moduleInfoCheckBox = nullptr;
};
