/*
 * THGi panel on the shared harmonic view. Its selector counts 0 as OFF and 1 to 4 as IR to DUV,
 * and a zero-based signal is sent alongside for the outputs. A wavelength change first checks
 * emission and then the shutter, by the type the module reports. The dynamic-wavelength save row
 * shows only when a wavelength is chosen and the feature is both enabled and available.
 */
#include "thgiview.h"

#include "button.h"
#include "combobox.h"
#include "comboslider.h"
#include "harmonicprogressticker.h"

#include <QDialog>
#include <QLabel>

THGiView::THGiView(QWidget* parent)
    : HarmonicModuleView(Variant::THGi, parent)
{
    connect(m_dwlsSaveButton, SIGNAL(clicked()), this, SLOT(priSaveWavelength()));
    // The crystal-spot warning window is created once, here.
    createCrystalSpotWarningWindow();
    setControlPage(0);
}

void THGiView::applySaveRowRule()
{
    m_dwlsControlRow->setVisible(m_currentWavelength != 0 && m_dwlsEnabled && m_dwlsAvailable);
}

void THGiView::setWavelengthSelectorCombo(int index)
{
    HarmonicModuleView::setWavelengthSelectorCombo(index);
    // The row for colour c shows at index c + 1, so OFF (0) hides every power row.
    for (int colour = IR; colour <= DUV; ++colour)
        m_controlPowerRow[colour]->setVisible(index == colour + 1);
    applySaveRowRule();
}

void THGiView::setWavelengthSelectorComboZeroBased(int index)
{
    setWavelengthSelectorCombo(index + 1);
}

void THGiView::setShutterPosition(int index)
{
    m_shutterPosition = index; // no shutter row in this view
}

void THGiView::setShutterType(int shutterType)
{
    m_shutterType = shutterType;
}

void THGiView::setCrystalMovingStatus(bool moving)
{
    crystalMovingReported(moving);
}

void THGiView::setDynamicWavelengthFeature(int index)
{
    HarmonicModuleView::setDynamicWavelengthFeature(index);
    applySaveRowRule();
}

void THGiView::setDynamicWavelengthFeatureVisibility(bool visible)
{
    m_dwlsAvailable = visible;
    applySaveRowRule();
    m_dwlsHeading->setVisible(visible);
    m_dwlsRadioRow->setVisible(visible);
    m_dwlsTable->setVisible(visible);
}

void THGiView::priSaveWavelength()
{
    // Nothing is saved while OFF is selected.
    if (m_wavelengthCombo->currentIndex() > 0)
        emit dynamicWLS_SaveSetpoint();
}

// Whether the shutter stands where the chosen wavelength needs it, asking the user to move it
// when it does not. Type 1 is a two-position shutter: closed (0) for "OFF", open (3) for every
// wavelength; types 2 and 3 have one position per wavelength; others are not checked.
bool THGiView::shutterReadyFor(int index)
{
    if (m_shutterType == 1) {
        if (index == 0)
            return m_shutterPosition == 0 || confirmShutterMove(0, 0);
        return m_shutterPosition == 3 || confirmShutterMove(5, 3);
    }
    if (m_shutterType == 2 || m_shutterType == 3)
        return index == m_shutterPosition || confirmShutterMove(index, index);
    return true;
}

void THGiView::newWavelengthSelected(int index)
{
    const bool switchingCovers = m_dwlsEnabled && m_dwlsAvailable;
    // With dynamic wavelength switching enabled and available, the emission-off question is
    // skipped.
    if (m_emission && !switchingCovers && !confirmEmissionOff()) {
        restoreWavelengthSelector();
        return;
    }
    if (!shutterReadyFor(index)) {
        restoreWavelengthSelector();
        return;
    }
    emit wavelengthSelectorComboChanged(index);
    // OFF has no zero-based index, so only wavelengths 1 to 4 send it.
    if (index > 0)
        emit wavelengthSelectorComboChangedZeroBased(index - 1);
    m_currentWavelength = index;
}

void THGiView::newCrystalSpotSelected(double value)
{
    changeCrystalSpot(value);
}
