#include "thgiview.h"

#include "button.h"
#include "crystalspots.h"
#include "combobox.h"
#include "comboslider.h"
#include "harmonicprogressticker.h"

#include <QDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QtMath>

Q_LOGGING_CATEGORY(lcThgiView, "halvio.harmonic.thgi")

THGiView::THGiView(QWidget* parent)
    : HarmonicModuleView(Variant::THGi, parent)
{
    connect(m_dwlsSaveButton, SIGNAL(clicked()), this, SLOT(priSaveWavelength()));
    createCrystalSpotWarningWindow();
    setControlPage(0);
}

void THGiView::createCrystalSpotWarningWindow()
{
    if (m_crystalWindow)
        return;
    m_crystalTicker = new HarmonicProgressTicker();
    m_crystalTicker->setObjectName(QStringLiteral("crystalTicker"));
    m_crystalWindow = makeDialog(QStringLiteral("** Attention **"),
                                 QStringLiteral("The current spot is changing, please wait"),
                                 m_crystalTicker, {tr("Cancel")});
    m_crystalWindow->setObjectName(QStringLiteral("crystalSpotWaitWindow"));
    connect(m_crystalTicker, SIGNAL(sigTimeElapsed()), m_crystalWindow, SLOT(reject()));
    connect(this, SIGNAL(closeCrystalSpotWarningWindow()), m_crystalWindow, SLOT(reject()));
}

void THGiView::applySaveRowRule()
{
    m_dwlsControlRow->setVisible(m_currentWavelength != 0 && m_dwlsEnabled && m_dwlsAvailable);
}

void THGiView::setWavelengthSelectorCombo(int index)
{
    HarmonicModuleView::setWavelengthSelectorCombo(index);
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
    if (m_crystalMoving && !moving) {
        m_crystalStopReported = true;
        emit closeCrystalSpotWarningWindow();
    }
    m_crystalMoving = moving;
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
    if (m_emission && !switchingCovers && !confirmEmissionOff()) {
        restoreWavelengthSelector();
        return;
    }
    if (!shutterReadyFor(index)) {
        restoreWavelengthSelector();
        return;
    }
    emit wavelengthSelectorComboChanged(index);
    if (index > 0)
        emit wavelengthSelectorComboChangedZeroBased(index - 1);
    m_currentWavelength = index;
}

void THGiView::newCrystalSpotSelected(double value)
{
    const bool emissionWasOn = m_emission;
    qCDebug(lcThgiView) << "1: Emission is" << emissionWasOn;
    if (m_emission) {
        qCDebug(lcThgiView) << "2: Turning emission off";
        emit setEmissionState(false);
        if (m_emissionWindow && m_emission) {
            m_emissionTicker->startTicker(20);
            m_emissionWindow->exec();
            m_emissionTicker->stopTicker();
        }
        qCDebug(lcThgiView) << "3: Emission is" << m_emission;
        if (m_emission) {
            if (m_hasCurrentSpot)
                m_crystalSlider->setValue(m_currentSpot);
            return;
        }
    }

    const int rounded = qRound(value);
    // Before the first spot report the current spot is unknown: wait as for a one-spot move.
    const bool moves = !m_hasCurrentSpot || rounded != m_currentSpot;
    const int difference = m_hasCurrentSpot ? qAbs(rounded - m_currentSpot) : 1;
    emit crystalSpotSliderChanged(value);

    bool stopped = true;
    if (m_crystalWindow && moves) {
        qCDebug(lcThgiView) << "Going to wait for crystal change" << m_crystalWindow.data() << difference;
        m_crystalStopReported = false;
        m_crystalTicker->startTicker(difference * 20);
        qCDebug(lcThgiView) << "Waiting for crystal change" << difference;
        m_crystalWindow->exec();
        m_crystalTicker->stopTicker();
        stopped = m_crystalStopReported;
    }
    qCDebug(lcThgiView) << "4: Emission is" << m_emission;
    qCDebug(lcThgiView) << "5: CurrentEmissionState is" << emissionWasOn;
    if (!emissionWasOn)
        return;
    // The laser goes back on only once the crystal is known to stand still.
    if (stopped)
        emit setEmissionState(true);
    else
        tellEmissionStaysOff();
}

void THGiView::tellEmissionStaysOff()
{
    CrystalSpots::showEmissionStaysOffNotice(this);
}
