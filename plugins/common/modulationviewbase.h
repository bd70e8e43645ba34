#pragma once

#include "mainview.h"

#include <QString>

class ComboBox;
class ComboSlider;
class ComboSliderUnit;
class IndicatorButton;
class LineEdit;
class ModulationPage;
class QCheckBox;
class QLabel;

// What the views of modules with a tunable wavelength and two modulation pages (Feyro and Nuvro)
// share: the slots that hand a value straight to one of their widgets, and the wavelength slider
// with its two scales, the offset in pm (scale 0) and the wavelength in nm (scale 1), each keeping
// its own set point. A product's view builds the widgets into the members below; the settings
// chooser's pages 1 and 2 are the wavelength and the amplitude modulation page.
class ModulationViewBase : public MainView
{
    Q_OBJECT

public:
    explicit ModulationViewBase(QWidget* parent = nullptr);
    ~ModulationViewBase() override;

    ModulationPage* wavelengthModulationPage() const { return m_wavelengthModulationPage; }
    ModulationPage* amplitudeModulationPage() const { return m_amplitudeModulationPage; }

signals:
    void wavelengthChanged(double value);
    void wavelengthOffsetChanged(double value);

public slots:
    // Status column and settings pages.
    void setStatusText(QString text);
    void setFirmwareRevision(QString text);
    void setMeasurementsView(bool view);
    void setDataLogger(bool on);
    void setUserAreaText(QString text);
    void setPowerCurrentMode(int index);

    // Wavelength slider: a set point is always kept, and shown only while its own scale is
    // selected.
    void setWavelength(double wavelength);
    void setWavelengthRange(double min, double max);
    void setWavelengthOffset(double wavelengthOffset);
    void setWavelengthOffsetRange(double min, double max);
    void setWavelengthScaleIndex(int index);
    void updateWavelengthSliderValue(int scaleIndex, int unitIndex);
    void newWavelengthValue(double value);

    // Power group.
    void setPowerFeaturesVisible(bool visible);
    void setPowerSliderVisible(bool visible);
    void disablePowerFeatures(bool disable);

    // Wavelength modulation page.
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
    void setWavelengthModulationOffset(double value);
    void setWavelengthModulationOffsetRange(double min, double max);
    void disableWavelengthModulationFeatures(bool disable);
    void disableWavelengthModulationOffset(bool disable);
    void disableWavelengthPhaseCompensation(bool disable);
    void disableWavelengthModulationGain(bool disable);
    void disableWavelengthModulationIntegrating(bool disable);

    // Amplitude modulation page.
    void setAmplitudeModulationFrequency0(double value);
    void setAmplitudeModulationFrequency1(double value);
    void setAmplitudeModulationFrequencyRangeHz(double min, double max);
    void setAmplitudeModulationDepth(double value);
    void setAmplitudeModulationDepthRange(double min, double max);
    void disableAmplitudeModulationFeatures(bool disable);

protected:
    enum WavelengthScaleIndex { OffsetScale = 0, WavelengthScale = 1 };

    double m_wavelength = 0.0;
    double m_wavelengthOffset = 0.0;
    ComboSlider* m_wavelengthSlider = nullptr;
    ComboSliderUnit* m_wavelengthUnitNm = nullptr;
    ComboSliderUnit* m_wavelengthOffsetUnitPm = nullptr;
    QWidget* m_powerWidget = nullptr;
    ComboSlider* m_powerSlider = nullptr;
    QLabel* m_statusTextLabel = nullptr;
    QLabel* m_firmwareRevisionLabel = nullptr;
    QWidget* m_measurementsWidget = nullptr;
    QCheckBox* m_measurementsCheckBox = nullptr;
    IndicatorButton* m_dataLoggerButton = nullptr;
    LineEdit* m_userAreaLineEdit = nullptr;
    ComboBox* m_powerCurrentModeComboBox = nullptr;
    ModulationPage* m_wavelengthModulationPage = nullptr;
    ModulationPage* m_amplitudeModulationPage = nullptr;

private:
    // The settings chooser's indexes of the two modulation pages.
    enum { WavelengthModulationPageIndex = 1, AmplitudeModulationPageIndex = 2 };
    // Shows the set point of the scale given, if it is one of the two.
    void showWavelengthSetPoint(int scaleIndex);
};
