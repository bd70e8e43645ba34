/*
 * Builds a slider row where the translated caption is the title of the slider's single scale
 * rather than a caption label. The base gets an empty caption, so in a standard grid addRow lets
 * the slider span both columns. The constructor links unit into scale into slider before placing
 * the row. setRange and slotSetParameterSet later change the unit's range and redraw the slider,
 * the latter through the shared ControlComponentSlider helper.
 */
#include "controlcomponentcaptionandslider.h"

#include "comboslider.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "controlcomponentcaptionsandvalues.h"
#include "controlcomponentslider.h"

#include <QVariant>
#include <QCoreApplication>
#include <QLabel>

ControlComponentCaptionAndSlider::ControlComponentCaptionAndSlider(ControlComponentCaptionsAndValues* grid,
                                                                   const char* caption,
                                                                   ScaleSlider::ScaleType scaleType,
                                                                   const char* unitText, double min,
                                                                   double max, int precision)
    : ControlComponentCaptionAndX(grid, "")
    , slider(new ComboSlider(grid->sliderMargin()))
    , scale(new ComboSliderScale(QCoreApplication::translate("ControlComponent", caption)))
    , unit(new ComboSliderUnit(QCoreApplication::translate("ControlComponent", unitText), min, max, precision))
{
    slider->setProperty("widget-color", QStringLiteral("light-grey"));
    unit->setScaleType(scaleType);
    unit->setMaxStepTicks(10);
    scale->addUnit(unit);
    slider->addScale(scale);
    addRow(grid->styles()->labelStyle(), slider);
}

void ControlComponentCaptionAndSlider::setRange(double min, double max)
{
    unit->setRange(min, max);
    slider->updateSlider();
}

void ControlComponentCaptionAndSlider::setEnabled(bool enabled)
{
    slider->setEnabled(enabled);
}

void ControlComponentCaptionAndSlider::setVisible(bool visible)
{
    // Only the slider is toggled; the empty caption label was not placed in a standard grid.
    slider->setVisible(visible);
}

void ControlComponentCaptionAndSlider::slotSetParameterSet(int unitCode, double min, double max, double, double)
{
    // The current and factory-default values are dropped; only the unit code and range reach the
    // slider.
    ControlComponentSlider::applyParameterSet(slider, unit, unitCode, min, max);
}

void ControlComponentCaptionAndSlider::slotSetVisible(bool visible)
{
    setVisible(visible);
}
