#pragma once

#include "harmonicmoduleview.h"

// Control panel of the SHG-Zephra module (second and third harmonic, two crystal ovens).
// A wavelength change asks for emission off and for the shutter at the new position first.
class SHGZView : public HarmonicModuleView
{
    Q_OBJECT

public:
    explicit SHGZView(QWidget* parent = nullptr);

public slots:
    void setCrystalPosition(int index) override;

protected slots:
    void newWavelengthSelected(int index) override;
    void newCrystalSpotSelected(double value) override;
};
