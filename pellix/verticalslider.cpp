/*
 * Builds the vertical panel: a centred VerticalLabel title is laid out beside the slider, the side
 * chosen by swap, after the parts are connected.
 */
#include "verticalslider.h"

VerticalSlider::VerticalSlider(ScaleSliderNG::ScaleType type, bool swap, QWidget* parent)
    : SliderInputPanel(Qt::Vertical, type, parent)
{
    title = new VerticalLabel(QStringLiteral("Title"), nullptr);
    title->setAlignment(Qt::AlignCenter);
    connectParts();
    layOutVertical(title, swap);
}

VerticalSlider::~VerticalSlider() = default;

void VerticalSlider::setMaxLabels(int maxLabels)
{
    slider->setMaxLabels(maxLabels);
}
