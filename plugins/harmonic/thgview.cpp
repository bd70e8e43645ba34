#include "thgview.h"

#include "comboslider.h"

#include <QLabel>

THGView::THGView(bool fhg, QWidget* parent)
    : HarmonicModuleView(Variant::THG, parent, fhg)
{
    createCrystalSpotWarningWindow();
    setControlPage(0);
}

void THGView::setWavelengthSelectorCombo(int index)
{
    HarmonicModuleView::setWavelengthSelectorCombo(index);
    // Only the chosen output's read-out stays on the control page; an index outside the
    // selector leaves the rows as they are.
    if (index < IR || index > DUV)
        return;
    for (int colour = IR; colour <= DUV; ++colour)
        m_controlPowerRow[colour]->setVisible(index == colour);
}

void THGView::setCrystalMovingStatus(bool moving)
{
    crystalMovingReported(moving);
}

void THGView::setCrystalPositionVisibility(bool visible)
{
    // The all-spots button has a switch of its own.
    m_crystalHeading->setVisible(visible);
    m_crystalRunRow->setVisible(visible);
    m_crystalSlider->setVisible(visible);
}

void THGView::setCrystalShowAllVisibility(bool visible)
{
    m_showAllRow->setVisible(visible);
}

void THGView::applyStoreRowRule()
{
    m_dwlsControlRow->setVisible(m_dwlsEnabled && m_dwlsFeatureVisible);
}

void THGView::setDynamicWavelengthFeature(int index)
{
    HarmonicModuleView::setDynamicWavelengthFeature(index);
    applyStoreRowRule();
}

void THGView::setDynamicWavelengthFeatureVisibility(bool visible)
{
    m_dwlsFeatureVisible = visible;
    applyStoreRowRule();
    m_dwlsHeading->setVisible(visible);
    m_dwlsRadioRow->setVisible(visible);
    m_dwlsTable->setVisible(visible);
}

void THGView::newWavelengthSelected(int index)
{
    // With the laser switching wavelengths itself, a pick goes on at once.
    if (m_emission && !m_dwlsEnabled && !confirmEmissionOff()) {
        restoreWavelengthSelector();
        return;
    }
    emit wavelengthSelectorComboChanged(index);
    m_currentWavelength = index;
}

void THGView::newCrystalSpotSelected(double value)
{
    changeCrystalSpot(value);
}
