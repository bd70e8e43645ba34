/*
 * Implements the shared main-laser slots over widgets that a product's view creates, so each slot
 * assumes its members are already set. The repetition-rate slider has two scales. Its rate and
 * divider set points live in m_repRate and m_repRateDivider and are handed to ScaleSetPoints with
 * their scale index. User moves come back through newRepRateSliderValue, and scale switches come
 * back through updateRepRateSlider. The status slots pass colour, blink and text straight to the
 * lamps and labels.
 */
#include "laserpanelviewbase.h"

#include "button.h"
#include "comboslider.h"
#include "combosliderunit.h"
#include "scalesetpoints.h"

#include <QCheckBox>
#include <QLabel>

LaserPanelViewBase::LaserPanelViewBase(QWidget* parent)
    : TalvexBaseView(parent)
{
}

LaserPanelViewBase::~LaserPanelViewBase() = default;

void LaserPanelViewBase::setAddress(int address)
{
    setHeader(QString::number(address));
}

// ---- Repetition rate and NIM delay ------------------------------------------------------------

namespace {

// These indices must match the order in which the view adds the rate and divider scales to
// m_repRateSlider.
enum { RateScale = 0, DividerScale = 1 };

} // namespace

void LaserPanelViewBase::setRepRate(double value)
{
    ScaleSetPoints::keep(m_repRateSlider, RateScale, &m_repRate, value);
}

void LaserPanelViewBase::setRepRateDivider(double value)
{
    ScaleSetPoints::keep(m_repRateSlider, DividerScale, &m_repRateDivider, value);
}

void LaserPanelViewBase::setRepRateRange(double min, double max)
{
    // The range goes to the unit first, then ScaleSetPoints gets the stored rate for the rate
    // scale.
    m_repRateUnit->setRange(min, max);
    ScaleSetPoints::follow(m_repRateSlider, RateScale, m_repRate);
}

void LaserPanelViewBase::setRepRateDividerSteps(QList<double> list)
{
    m_dividerUnit->setStepList(list);
    ScaleSetPoints::follow(m_repRateSlider, DividerScale, m_repRateDivider);
}

void LaserPanelViewBase::setRepetitionRateVisibility(bool visible)
{
    m_repRateCaption->setVisible(visible);
    m_repRateSlider->setVisible(visible);
    m_nimSlider->setVisible(visible);
}

void LaserPanelViewBase::setNimDelay(double value)
{
    m_nimSlider->setValue(value);
}

void LaserPanelViewBase::setNimDelayRange(double min, double max)
{
    m_nimUnit->setRange(min, max);
    m_nimSlider->updateSlider();
}

void LaserPanelViewBase::setNimDelaySteps(QList<double> list)
{
    m_nimUnit->setStepList(list);
}

void LaserPanelViewBase::newRepRateSliderValue(double value)
{
    // The current scale decides which set point the value is: on scale 0, a value of 50 goes out
    // as repRateChanged(50) and is stored as the rate; on any other scale it is the divider. The
    // signal is emitted before the store.
    if (m_repRateSlider->scaleIndex() == RateScale) {
        emit repRateChanged(value);
        m_repRate = value;
    } else {
        emit repRateDividerChanged(value);
        m_repRateDivider = value;
    }
}

void LaserPanelViewBase::updateRepRateSlider(int scaleIndex)
{
    // A scale switch shows the set point stored for the new scale, so each scale keeps its own
    // value across switches.
    m_repRateSlider->setValue(scaleIndex == RateScale ? m_repRate : m_repRateDivider);
}

// ---- Status column ----------------------------------------------------------------------------

void LaserPanelViewBase::setInterlockIndicator(Indicator::Color color, bool blink)
{
    m_interlockIndicator->setColor(color);
    m_interlockIndicator->setBlink(blink);
}

void LaserPanelViewBase::setInterlockResetButtonVisible(bool visible)
{
    m_interlockReset->setVisible(visible);
}

void LaserPanelViewBase::setStatusIndicator(Indicator::Color color, bool blink)
{
    m_statusIndicator->setColor(color);
    m_statusIndicator->setBlink(blink);
}

void LaserPanelViewBase::setStatusText(QString text)
{
    m_statusText->setText(text);
}

void LaserPanelViewBase::setPowerlockIndicator(Indicator::Color color, bool blink)
{
    m_powerlockIndicator->setColor(color);
    m_powerlockIndicator->setBlink(blink);
}

void LaserPanelViewBase::setSerialNumber(QString text)
{
    m_serialNumber->setText(text);
}

void LaserPanelViewBase::setFirmwareVersion(QString text)
{
    m_firmwareVersion->setText(text);
}

void LaserPanelViewBase::setSystemInfoView(bool view)
{
    m_systemInfoPanel->setVisible(view);
    // The box is set too, so a call from outside keeps the box and the panel in agreement.
    m_systemInfoBox->setChecked(view);
}
