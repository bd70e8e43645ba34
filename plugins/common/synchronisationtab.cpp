/*
 * A tab of three delay sliders in picoseconds, whose value changes leave as the tab's own signals.
 * The setters push values, ranges and step lists into the sliders. Range and step changes go to
 * each slider's unit, and updateSlider then redraws the slider from that unit, so the two calls
 * come as a pair.
 */
#include "synchronisationtab.h"

#include "comboslider.h"
#include "combosliderunit.h"
#include "pagewidgets.h"

#include <QVBoxLayout>

namespace {

void setUnitRange(ComboSlider* slider, ComboSliderUnit* unit, double min, double max)
{
    // The unit's new range shows only after updateSlider.
    unit->setRange(min, max);
    slider->updateSlider();
}

void setUnitSteps(ComboSlider* slider, ComboSliderUnit* unit, QList<double> steps)
{
    unit->setStepList(steps);
    slider->updateSlider();
}

} // namespace

SynchronisationTab::SynchronisationTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("synchronisationTab"));
    m_nimDelay1Slider = delaySlider("nimDelay1Slider", tr("NIM output 1 delay"), 9220, &m_nimDelay1Unit);
    m_nimDelay2Slider = delaySlider("nimDelay2Slider", tr("NIM output 2 delay"), 9220, &m_nimDelay2Unit);
    m_syncDelaySlider = delaySlider("syncDelaySlider", tr("Sync output delay"), 63750, &m_syncDelayUnit);
    // Slider changes pass straight through as the tab's signals.
    connect(m_nimDelay1Slider, &ComboSlider::valueChanged, this, &SynchronisationTab::nimDelay1Changed);
    connect(m_nimDelay2Slider, &ComboSlider::valueChanged, this, &SynchronisationTab::nimDelay2Changed);
    connect(m_syncDelaySlider, &ComboSlider::valueChanged, this, &SynchronisationTab::syncDelayChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_nimDelay1Slider);
    layout->addWidget(m_nimDelay2Slider);
    layout->addWidget(m_syncDelaySlider);
    layout->addStretch(2);
}

ComboSlider* SynchronisationTab::delaySlider(const char* name, const QString& title, double max,
                                             ComboSliderUnit** unit)
{
    // settingSlider builds the slider from 0 to max starting at 0, and writes its unit through the
    // out-pointer that the next lines use.
    ComboSlider* slider = PageWidgets::settingSlider(this, title, tr("ps"), 0, max, 0, unit);
    slider->setObjectName(QLatin1String(name));
    (*unit)->setMaxStepTicks(10);
    (*unit)->setScaleType(ScaleSlider::Stepped);
    // Redraws after the tick and scale settings so they take effect.
    slider->updateSlider();
    return slider;
}

void SynchronisationTab::setNimDelay1(double ps) { m_nimDelay1Slider->setValue(ps); }
void SynchronisationTab::setNimDelay2(double ps) { m_nimDelay2Slider->setValue(ps); }
void SynchronisationTab::setSyncDelay(double ps) { m_syncDelaySlider->setValue(ps); }
void SynchronisationTab::setNimDelayRange1(double min, double max) { setUnitRange(m_nimDelay1Slider, m_nimDelay1Unit, min, max); }
void SynchronisationTab::setNimDelayRange2(double min, double max) { setUnitRange(m_nimDelay2Slider, m_nimDelay2Unit, min, max); }
void SynchronisationTab::setSyncDelayRange(double min, double max) { setUnitRange(m_syncDelaySlider, m_syncDelayUnit, min, max); }
void SynchronisationTab::setSyncDelaySteps(const QList<double>& steps) { setUnitSteps(m_syncDelaySlider, m_syncDelayUnit, steps); }

void SynchronisationTab::setNimDelaySteps(const QList<double>& steps)
{
    // Both NIM sliders share one step list.
    setUnitSteps(m_nimDelay1Slider, m_nimDelay1Unit, steps);
    setUnitSteps(m_nimDelay2Slider, m_nimDelay2Unit, steps);
}
