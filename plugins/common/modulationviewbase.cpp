/*
 * Passes values from a product's extension to widgets that a derived view builds into the
 * protected members, and runs one wavelength slider that carries two scales. Each scale's set
 * point lives in its own member. Values set from outside go through ScaleSetPoints together with
 * the scale they belong to. Values the user enters go to the member of the scale now selected and
 * leave as a signal. Every slot dereferences its widget, so the derived view must build the
 * widgets before any slot is called.
 */
#include "modulationviewbase.h"

#include "combobox.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "indicatorbutton.h"
#include "lineedit.h"
#include "modulationpage.h"
#include "scalesetpoints.h"

#include <QCheckBox>
#include <QLabel>

ModulationViewBase::ModulationViewBase(QWidget* parent)
    : MainView(parent)
{
}

ModulationViewBase::~ModulationViewBase() = default;

// ---- Status column and settings pages ---------------------------------------------------------

void ModulationViewBase::setStatusText(QString text) { m_statusTextLabel->setText(text); }
void ModulationViewBase::setFirmwareRevision(QString text) { m_firmwareRevisionLabel->setText(text); }
void ModulationViewBase::setDataLogger(bool on) { m_dataLoggerButton->setActive(on); }
void ModulationViewBase::setUserAreaText(QString text) { m_userAreaLineEdit->setText(text); }
void ModulationViewBase::setPowerCurrentMode(int index) { m_powerCurrentModeComboBox->setCurrentIndex(index); }

// Visibility and check box are set together, so the box always matches whether the measurements
// are shown.
void ModulationViewBase::setMeasurementsView(bool view)
{
    m_measurementsWidget->setVisible(view);
    m_measurementsCheckBox->setChecked(view);
}

// ---- Wavelength slider ------------------------------------------------------------------------

void ModulationViewBase::showWavelengthSetPoint(int scaleIndex)
{
    // Any other scale index leaves the slider as it is: index 1 shows m_wavelength, index 0 shows
    // m_wavelengthOffset.
    if (scaleIndex == WavelengthScale)
        m_wavelengthSlider->setValue(m_wavelength);
    else if (scaleIndex == OffsetScale)
        m_wavelengthSlider->setValue(m_wavelengthOffset);
}

void ModulationViewBase::setWavelength(double wavelength)
{
    // The wavelength is handed on with the scale it belongs to and the member that stores it, so
    // it is kept even while the offset scale is shown.
    ScaleSetPoints::keep(m_wavelengthSlider, WavelengthScale, &m_wavelength, wavelength);
}

void ModulationViewBase::setWavelengthRange(double min, double max)
{
    // The nm unit gets its new limits before follow runs, so follow works with the new range
    // rather than the old one.
    m_wavelengthUnitNm->setRange(min, max);
    ScaleSetPoints::follow(m_wavelengthSlider, WavelengthScale, m_wavelength);
}

void ModulationViewBase::setWavelengthOffset(double wavelengthOffset)
{
    ScaleSetPoints::keep(m_wavelengthSlider, OffsetScale, &m_wavelengthOffset, wavelengthOffset);
}

void ModulationViewBase::setWavelengthOffsetRange(double min, double max)
{
    // Same order as for the wavelength: first the limits of the pm unit, then follow with the
    // stored offset.
    m_wavelengthOffsetUnitPm->setRange(min, max);
    ScaleSetPoints::follow(m_wavelengthSlider, OffsetScale, m_wavelengthOffset);
}

void ModulationViewBase::setWavelengthScaleIndex(int index)
{
    // The index is read back from the slider rather than taken from the argument, so the set point
    // shown belongs to the scale the slider actually selected.
    m_wavelengthSlider->setCurrentScaleIndex(index);
    showWavelengthSetPoint(m_wavelengthSlider->scaleIndex());
}

void ModulationViewBase::updateWavelengthSliderValue(int scaleIndex, int)
{
    // The unit index is ignored: a change of scale or unit only puts the stored set point of the
    // scale now selected back on the slider.
    showWavelengthSetPoint(scaleIndex);
}

void ModulationViewBase::newWavelengthValue(double value)
{
    // The entered value belongs to whichever scale is selected. With the offset scale (0), a value
    // of 12.5 is stored in m_wavelengthOffset and leaves as wavelengthOffsetChanged(12.5). Any
    // other index stores and emits nothing.
    const int scale = m_wavelengthSlider->scaleIndex();
    if (scale == WavelengthScale) {
        m_wavelength = value;
        emit wavelengthChanged(value);
    } else if (scale == OffsetScale) {
        m_wavelengthOffset = value;
        emit wavelengthOffsetChanged(value);
    }
}

// ---- Power group ------------------------------------------------------------------------------

void ModulationViewBase::setPowerFeaturesVisible(bool visible) { m_powerWidget->setVisible(visible); }
void ModulationViewBase::setPowerSliderVisible(bool visible) { m_powerSlider->setVisible(visible); }

void ModulationViewBase::disablePowerFeatures(bool disable)
{
    // Works as the inverse of setPowerFeaturesVisible, and it also turns the control pages back to
    // page 0, whether the features are disabled or enabled.
    m_powerWidget->setVisible(!disable);
    setControlPage(0);
}

// ---- Wavelength modulation page ---------------------------------------------------------------

void ModulationViewBase::setWavelengthModulationCoupling(int index) { m_wavelengthModulationPage->setCoupling(index); }
void ModulationViewBase::setWavelengthModulationIntegratingInterval(double value)
{
    m_wavelengthModulationPage->setIntegratingInterval(value);
}
void ModulationViewBase::setWavelengthModulationRange(int index)
{
    m_wavelengthModulationPage->setModulationRange(index);
}
void ModulationViewBase::setWavelengthModulationPhase(int index)
{
    m_wavelengthModulationPage->setPhaseCompensation(index);
}
void ModulationViewBase::setWavelengthModulationFrequency0(double value)
{
    m_wavelengthModulationPage->setFrequency0(value);
}
void ModulationViewBase::setWavelengthModulationFrequency1(double value)
{
    m_wavelengthModulationPage->setFrequency1(value);
}
void ModulationViewBase::setWavelengthModulationFrequencyRangeHz(double min, double max)
{
    m_wavelengthModulationPage->setFrequencyRange(min, max);
}
void ModulationViewBase::setWavelengthModulationGainName(QString text)
{
    m_wavelengthModulationPage->setModulationGainTitle(text);
}
void ModulationViewBase::setWavelengthModulationGain(double value)
{
    m_wavelengthModulationPage->setModulationGain(value);
}
void ModulationViewBase::setWavelengthModulationGainRange(double min, double max)
{
    m_wavelengthModulationPage->setModulationGainRange(min, max);
}
void ModulationViewBase::setWavelengthModulationOffset(double value) { m_wavelengthModulationPage->setOffset(value); }
void ModulationViewBase::setWavelengthModulationOffsetRange(double min, double max)
{
    m_wavelengthModulationPage->setOffsetRange(min, max);
}
void ModulationViewBase::disableWavelengthModulationFeatures(bool disable)
{
    // Access rather than visibility: page 1 of the settings chooser cannot be reached while
    // disable is true.
    setSettingsPageAccess(WavelengthModulationPageIndex, !disable);
}
void ModulationViewBase::disableWavelengthModulationOffset(bool disable)
{
    m_wavelengthModulationPage->enableOffsetSlider(!disable);
}
void ModulationViewBase::disableWavelengthPhaseCompensation(bool disable)
{
    m_wavelengthModulationPage->enablePhaseCompensation(!disable);
}
void ModulationViewBase::disableWavelengthModulationGain(bool disable)
{
    m_wavelengthModulationPage->enableModulationGainSlider(!disable);
}
void ModulationViewBase::disableWavelengthModulationIntegrating(bool disable)
{
    m_wavelengthModulationPage->enableIntegratingIntervalSlider(!disable);
}

// ---- Amplitude modulation page ----------------------------------------------------------------

void ModulationViewBase::setAmplitudeModulationFrequency0(double value)
{
    m_amplitudeModulationPage->setFrequency0(value);
}
void ModulationViewBase::setAmplitudeModulationFrequency1(double value)
{
    m_amplitudeModulationPage->setFrequency1(value);
}
void ModulationViewBase::setAmplitudeModulationFrequencyRangeHz(double min, double max)
{
    m_amplitudeModulationPage->setFrequencyRange(min, max);
}
// The amplitude page's offset slider carries the modulation depth, so the depth and its range go
// to setOffset and setOffsetRange.
void ModulationViewBase::setAmplitudeModulationDepth(double value) { m_amplitudeModulationPage->setOffset(value); }
void ModulationViewBase::setAmplitudeModulationDepthRange(double min, double max)
{
    m_amplitudeModulationPage->setOffsetRange(min, max);
}
void ModulationViewBase::disableAmplitudeModulationFeatures(bool disable)
{
    setSettingsPageAccess(AmplitudeModulationPageIndex, !disable);
}
