/*
 * Keeps each scale's set point outside the slider, and shows it only while that scale is selected.
 */
#include "scalesetpoints.h"

#include "comboslider.h"

namespace ScaleSetPoints {

void keep(ComboSlider* slider, int scale, double* kept, double value)
{
    *kept = value;
    // A set point for an unselected scale is only kept, and follow shows it later.
    if (slider->scaleIndex() == scale)
        slider->setValue(value);
}

void follow(ComboSlider* slider, int scale, double kept)
{
    if (slider->scaleIndex() == scale) {
        slider->updateSlider();
        slider->setValue(kept);
    }
}

} // namespace ScaleSetPoints
