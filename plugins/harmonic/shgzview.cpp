/*
 * Zephra panel on the shared harmonic view; it overrides only the crystal position, the wavelength
 * confirmation and the spot request.
 */
#include "shgzview.h"

SHGZView::SHGZView(QWidget* parent)
    : HarmonicModuleView(Variant::Zephra, parent)
{
    setControlPage(0);
}

void SHGZView::setCrystalPosition(int index)
{
    HarmonicModuleView::setCrystalPosition(index);
    emit closeCrystalSpotWarningWindow();
}

void SHGZView::newWavelengthSelected(int index)
{
    if (m_emission && !confirmEmissionOff()) {
        restoreWavelengthSelector();
        return;
    }
    if (index != m_shutterPosition && !confirmShutterMove(index, index)) {
        restoreWavelengthSelector();
        return;
    }
    emit wavelengthSelectorComboChanged(index);
    // The selected wavelength is stored only after both confirmations pass; a refusal restores the
    // selector and keeps the old value.
    m_currentWavelength = index;
}

void SHGZView::newCrystalSpotSelected(double)
{
    // The spot request leaves through crystalSpotSliderChanged; this view shows no wait.
}
