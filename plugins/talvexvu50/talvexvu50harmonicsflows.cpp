// The VU-50 panel's harmonics changes: a new wavelength or crystal spot needs emission off,
// the shutter where the wavelength needs it, and a still crystal before emission goes back on.
// The panel waits in modal wait windows whose ticks call the checkers below; the extension's
// reports keep arriving inside those waits and are what closes them.
#include "talvexvu50view.h"

#include "combobox.h"
#include "comboslider.h"
#include "crystalspots.h"
#include "progressticker.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcTalvexVU50Flows, "halvio.talvexvu50.view")

void TalvexVU50View::setupCrystalWarningWindow()
{
    m_crystalWarningWindow.initWindow();
    m_crystalWarningWindow.setObjectName(QStringLiteral("crystalWarningWindow"));
    connect(this, &TalvexVU50View::signalCloseCrystalSpotWarningWindow, &m_crystalWarningWindow, &QDialog::reject);
}

void TalvexVU50View::setupEmissionWaitWindow()
{
    m_emissionWaitWindow.initWindow();
    m_emissionWaitWindow.setObjectName(QStringLiteral("emissionWaitWindow"));
    connect(this, &TalvexVU50View::signalCloseEmissionWaitingWindow, &m_emissionWaitWindow, &QDialog::reject);
    connect(&m_emissionWaitWindow, &WaitWindow::sigTickChecker, this, &TalvexVU50View::slotEmissionChecker);
}

void TalvexVU50View::setupShiftSESAMSpotWaitWindow()
{
    m_shiftSESAMSpotWaitWindow.initWindow();
    m_shiftSESAMSpotWaitWindow.setObjectName(QStringLiteral("shiftSESAMSpotWaitWindow"));
}

void TalvexVU50View::setupHarmonicsShutterWaitWindow()
{
    m_harmonicsShutterWaitWindow.initWindow();
    m_harmonicsShutterWaitWindow.setObjectName(QStringLiteral("harmonicsShutterWaitWindow"));
    connect(&m_harmonicsShutterWaitWindow, &WaitWindow::sigTickChecker, this,
            &TalvexVU50View::slotHarmonicsShutterPositionChecker);
}

void TalvexVU50View::setWaitTickInterval(int milliseconds)
{
    for (WaitWindow* window : std::initializer_list<WaitWindow*>{&m_crystalWarningWindow, &m_emissionWaitWindow,
                                                                 &m_shiftSESAMSpotWaitWindow,
                                                                 &m_harmonicsShutterWaitWindow})
        window->ticker()->setTickInterval(milliseconds);
}

void TalvexVU50View::slotEmissionChecker()
{
    if (!m_emissionOn)
        m_emissionWaitWindow.closeWindow();
}

void TalvexVU50View::slotHarmonicsShutterPositionChecker()
{
    if (m_shutterPosition == m_requiredShutterPosition)
        m_harmonicsShutterWaitWindow.closeWindow();
}

void TalvexVU50View::slotHarmonicsSetShutterType(HarmonicsShutterType type)
{
    m_shutterType = type;
}

void TalvexVU50View::slotSetCrystalMovingStatus(bool moving)
{
    if (m_crystalMoving && !moving) {
        m_crystalStopReported = true;
        emit signalCloseCrystalSpotWarningWindow();
    }
    m_crystalMoving = moving;
}

bool TalvexVU50View::switchEmissionOffAndWait()
{
    emit setEmissionState(false);
    if (m_emissionOn)
        m_emissionWaitWindow.showAndWait(20);
    return !m_emissionOn;
}

void TalvexVU50View::slotWavelengthChanged(int index)
{
    int found = -1;
    for (int w = HarmonicsWavelengthOff; w <= HarmonicsWavelengthDUV; ++w) {
        if (m_wavelengthItems[w] == index) {
            found = w;
            break;
        }
    }
    if (found < 0)
        return;
    const auto wavelength = static_cast<HarmonicsWavelength>(found);

    if (m_emissionOn && !switchEmissionOffAndWait()) {
        m_wavelengthCombo->setCurrentIndex(m_confirmedWavelengthItem);
        return;
    }

    if (m_shutterType > 0) {
        // A two-position shutter (type 1) is closed (0) for "OFF" and open (3) for every
        // wavelength; the user is asked for "ON". Other kinds have one position per wavelength.
        HarmonicsShutterPosition named = static_cast<HarmonicsShutterPosition>(wavelength);
        if (m_shutterType == HarmonicsShutterType1 && wavelength != HarmonicsWavelengthOff) {
            m_requiredShutterPosition = HarmonicsShutterUV;
            named = HarmonicsShutterOn;
        } else {
            m_requiredShutterPosition = static_cast<HarmonicsShutterPosition>(wavelength);
        }
        if (m_shutterPosition != m_requiredShutterPosition)
            m_harmonicsShutterWaitWindow.showAndWait(named, 60);
        if (m_shutterPosition != m_requiredShutterPosition) {
            m_wavelengthCombo->setCurrentIndex(m_confirmedWavelengthItem);
            return;
        }
    }

    emit signalWavelengthChanged(wavelength);
}

void TalvexVU50View::crystalSpotChanged(double spot)
{
    qCDebug(lcTalvexVU50Flows) << "1: Emission is" << m_emissionOn;
    const bool wasOn = m_emissionOn;
    if (wasOn) {
        qCDebug(lcTalvexVU50Flows) << "2: Turning emission off";
        const bool off = switchEmissionOffAndWait();
        qCDebug(lcTalvexVU50Flows) << "3: Emission is" << m_emissionOn;
        if (!off) {
            m_crystalSpotSlider->setValue(m_currentCrystalSpot);
            return;
        }
    }

    const auto newSpot = static_cast<uchar>(static_cast<int>(spot));
    const int rounded = static_cast<int>(std::floor(spot + 0.5));
    const int distance = std::abs(rounded - m_currentCrystalSpot);
    m_crystalStopReported = false;
    emit signalNewCrystalSpotSelected(newSpot);
    qCDebug(lcTalvexVU50Flows) << "Going to wait for crystal change" << &m_crystalWarningWindow << distance;

    bool stopped = true;
    if (rounded != m_currentCrystalSpot) {
        qCDebug(lcTalvexVU50Flows) << "Waiting for crystal change" << distance;
        m_crystalWarningWindow.showAndWait(20 * distance);
        stopped = m_crystalStopReported;
    }
    qCDebug(lcTalvexVU50Flows) << "4: Emission is" << m_emissionOn;
    qCDebug(lcTalvexVU50Flows) << "5: CurrentEmissionState is" << wasOn;
    if (!wasOn)
        return;
    // Emission goes back on only once the crystal has reported that it stands still; after a
    // time-out or Cancel it stays off and the user is told.
    if (stopped)
        emit setEmissionState(true);
    else
        CrystalSpots::showEmissionStaysOffNotice(this);
}
