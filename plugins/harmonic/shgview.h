/*
 * Declares the SHG panel's interface: five signals carry the user's requests out, the public
 * setter slots take the extension's values in, and two accessors expose the remembered wavelength
 * index and set point.
 */
#pragma once

#include "indicator.h"
#include "mainview.h"

class ComboBox;
class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;
class IndicatorButton;
class QCheckBox;
class QLabel;

// Control panel of the SHG module: one crystal oven that turns the host laser's infrared into
// green. The module's extension pushes values into the public slots (no echo); the user's
// confirmed requests leave through the signals. Pages: "Control" and "View".
class SHGView : public MainView
{
    Q_OBJECT

public:
    explicit SHGView(QWidget* parent = nullptr);

    // For inspection by tests and the extension.
    int acceptedWavelengthIndex() const { return m_acceptedWavelength; }
    // The value last pushed through setOvenTempSetpoint, not the slider's current position.
    double rememberedSetpoint() const { return m_rememberedSetpoint; }

signals:
    // Carries the index only after the user confirms the warning.
    void wavelengthChanged(int index);
    void ovenTempSetpointChanged(double value);
    void ovenControlChanged(bool on);
    void systemInfoViewChanged(bool view);
    void humidityViewChanged(bool view);

public slots:
    // Also records the index as the one a later Cancel restores.
    void setWavelength(int index);
    void setWavelengthVisibility(bool visible);
    void setAddress(int address);
    void setSHGPowerMonitorValue(double value);
    void setOvenTempActual(double value);
    void setOvenTempSetpoint(double value);
    // Re-applies the remembered set point after changing the range.
    void setOvenTempSetpointRange(double min, double max);
    void setSHGHumidityMonitorValue(double value);
    // Accepted so the extension's connection has a target; it changes nothing.
    void setInterlockIndicator(Indicator::Color color, bool blink = false);
    void setStatusIndicator(Indicator::Color color, bool blink = false);
    void setStatusText(QString text);
    void setOvenStatusIndicator(Indicator::Color color, bool blink = false);
    void setOvenControl(bool on);
    void setSerialNumber(QString text);
    void setFirmwareVersion(QString text);
    void setSystemInfoView(bool view);
    void setHumidityView(bool view);

private slots:
    // Reached only from the wavelength combo; it asks for confirmation before emitting
    // wavelengthChanged.
    void newWavelength(int index);

private:
    void createControlPage();
    void createStatusPanel();
    void createViewPage();

    ComboBox* m_wavelengthCombo = nullptr;
    // The index that Cancel restores; it starts at 0, the first combo entry.
    int m_acceptedWavelength = 0;
    QLabel* m_powerLabel = nullptr;
    QWidget* m_wavelengthGroup = nullptr;
    QWidget* m_powerGroup = nullptr;
    QLabel* m_ovenTempLabel = nullptr;
    QWidget* m_ovenGroup = nullptr;
    ComboSlider* m_setpointSlider = nullptr;
    ComboSliderScale* m_setpointScale = nullptr;
    ComboSliderUnit* m_setpointUnit = nullptr;
    // Stays 0.0 until the extension pushes a set point.
    double m_rememberedSetpoint = 0.0;
    Indicator* m_statusLamp = nullptr;
    QLabel* m_statusText = nullptr;
    Indicator* m_ovenStatusLamp = nullptr;
    // Its toggled signal becomes ovenControlChanged.
    IndicatorButton* m_ovenButton = nullptr;
    QWidget* m_systemInfoBlock = nullptr;
    QWidget* m_measurementsBlock = nullptr;
    QWidget* m_humidityRow = nullptr;
    QLabel* m_serialLabel = nullptr;
    QLabel* m_firmwareLabel = nullptr;
    QLabel* m_humidityLabel = nullptr;
    QCheckBox* m_systemInfoCheck = nullptr;
    QCheckBox* m_humidityCheck = nullptr;
};
