#pragma once

#include "larvoxsynchronizers.h"

// View options every Nuvro module view shares: besides the output and slider power units, the
// page and the two status-column panels (as the Larvox views keep them), the wavelength slider's
// scale and the units of the four modulation frequencies. The frequency units are kept, stored
// and sent, but no view sets or receives them.
class NUVROModuleExtSynchronizer : public LarvoxExtSynchronizer
{
    Q_OBJECT

public:
    explicit NUVROModuleExtSynchronizer(QObject* parent = nullptr);

    // The scale, the two power units, the four frequency units, then the two panels; not the
    // page (a new view opens on its first page).
    void applySettings() override;

    int wavelengthScaleIndex() const { return indexOption(m_first + Scale); }

    // Connects a view's option signals and slots to this object's, both ways.
    void attachView(QObject* view);

signals:
    void sigWavelengthScaleIndex(int index);
    void sigWavelengthModulationFrequency0UnitIndex(int index);
    void sigWavelengthModulationFrequency1UnitIndex(int index);
    void sigAmplitudeModulationFrequency0UnitIndex(int index);
    void sigAmplitudeModulationFrequency1UnitIndex(int index);

public slots:
    void setWavelengthScaleIndex(int index);
    void setWavelengthModulationFrequency0UnitIndex(int index);
    void setWavelengthModulationFrequency1UnitIndex(int index);
    void setAmplitudeModulationFrequency0UnitIndex(int index);
    void setAmplitudeModulationFrequency1UnitIndex(int index);

private:
    // This product's chosen indexes, after the units.
    enum Own { Scale, WavelengthF0, WavelengthF1, AmplitudeF0, AmplitudeF1, OwnCount };

    int m_first = 0;
};
