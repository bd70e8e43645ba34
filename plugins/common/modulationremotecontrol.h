#pragma once

#include "remotecontrol.h"

class IndicatorButton;

// The emission panel of a modulated laser module: the emission button of the base panel with
// two buttons above it, "WL mod" and "Amp mod". A click asks for the opposite state through a
// signal; the lamp follows only the state the module reports (the set slots, which emit
// nothing). The owner decides whether each button is offered.
class ModulationRemoteControl : public RemoteControl
{
    Q_OBJECT

public:
    explicit ModulationRemoteControl(QWidget* parent = nullptr);

    IndicatorButton* wavelengthModulationButton() const { return m_wavelength; }
    IndicatorButton* amplitudeModulationButton() const { return m_amplitude; }

public slots:
    void setWavelengthModulation(bool on);
    void setAmplitudeModulation(bool on);
    void disableWavelengthModulation(bool disable);
    void disableAmplitudeModulation(bool disable);

signals:
    void wavelengthModulationChanged(bool on);
    void amplitudeModulationChanged(bool on);

private:
    IndicatorButton* m_wavelength;
    IndicatorButton* m_amplitude;
};
