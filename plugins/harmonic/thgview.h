#pragma once

#include "harmonicmoduleview.h"

// Control panel of the THG module and of its fourth-harmonic edition (FHG). Its selector counts
// the outputs from IR (0) to DUV (3) as the laser does. A wavelength change with emission on asks
// for emission off first, unless the laser switches wavelengths itself; a crystal-spot move
// switches emission off around the move and waits until the module reports the crystal stopped.
class THGView : public HarmonicModuleView
{
    Q_OBJECT

public:
    explicit THGView(bool fhg = false, QWidget* parent = nullptr);

    bool isFhg() const { return m_fhg; }
    bool crystalMoving() const { return m_crystalMoving; }
    bool dynamicWavelengthFeatureVisible() const { return m_dwlsFeatureVisible; }
    QWidget* crystalSpotWaitWindow() const { return m_crystalWindow; }
    HarmonicProgressTicker* crystalTicker() const { return m_crystalTicker; }

public slots:
    void setWavelengthSelectorCombo(int index) override;
    void setCrystalMovingStatus(bool moving);
    void setCrystalPositionVisibility(bool visible) override;
    void setCrystalShowAllVisibility(bool visible);
    void setDynamicWavelengthFeature(int index) override;
    void setDynamicWavelengthFeatureVisibility(bool visible) override;

protected slots:
    void newWavelengthSelected(int index) override;
    void newCrystalSpotSelected(double value) override;

private:
    void applyStoreRowRule();

    bool m_dwlsFeatureVisible = false;
};
