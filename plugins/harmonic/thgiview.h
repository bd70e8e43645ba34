#pragma once

#include "harmonicmoduleview.h"

// Control panel of the THGi module. Beside the SHG-Zephra layout it knows the fitted shutter
// type, offers a zero-based wavelength signal for hosts that count from IR, stores the dynamic
// wavelength switching power level, and switches emission off around a crystal-spot move,
// waiting in a window until the module reports that the crystal stopped.
class THGiView : public HarmonicModuleView
{
    Q_OBJECT

public:
    explicit THGiView(QWidget* parent = nullptr);

    int shutterType() const { return m_shutterType; }
    bool crystalMoving() const { return m_crystalMoving; }
    QWidget* crystalSpotWaitWindow() const { return m_crystalWindow; }
    HarmonicProgressTicker* crystalTicker() const { return m_crystalTicker; }

signals:
    void wavelengthSelectorComboChangedZeroBased(int index);

public slots:
    void setWavelengthSelectorCombo(int index) override;
    void setWavelengthSelectorComboZeroBased(int index);
    void setShutterPosition(int index) override;
    void setShutterType(int shutterType);
    void setCrystalMovingStatus(bool moving);
    void setDynamicWavelengthFeature(int index) override;
    void setDynamicWavelengthFeatureVisibility(bool visible) override;

protected slots:
    void newWavelengthSelected(int index) override;
    void newCrystalSpotSelected(double value) override;

private slots:
    void priSaveWavelength();

private:
    void applySaveRowRule();
    bool shutterReadyFor(int index);

    int m_shutterType = 0;
    bool m_dwlsAvailable = false;
};
