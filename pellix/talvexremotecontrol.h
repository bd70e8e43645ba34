#pragma once

#include "pellix_global.h"
#include "harmonicsrelaypanel.h"

// Operating panel of the Talvex laser, switched by one emission command. Like the Ulvane
// panel it stores the laser's reported values for the harmonic modules' extension and relays
// that extension's write requests. An emission-on request can be made to wait for the user's
// confirmation while no harmonic wavelength is selected.
class PELLIX_EXPORT TalvexRemoteControl : public HarmonicsRelayPanel
{
    Q_OBJECT

public:
    explicit TalvexRemoteControl(QWidget* parent = nullptr);

    bool getEmission() const { return m_emission; }

    // Asks whether to go on without a harmonic wavelength; true when the user confirmed.
    bool warningNoHarmonicWavelength();

public slots:
    // Device side.
    void slotEmissionChanged(bool on);
    void slotSetNoHarmonicWavelengthWarning(bool enable);

    // Request side.
    void slotWriteEmissionState(bool on);

signals:
    void sigWriteEmissionState(bool on);

private:
    IndicatorButton* m_emissionButton = nullptr;
    bool m_emission = false;
    bool m_warnNoHarmonicWavelength = false;
};
