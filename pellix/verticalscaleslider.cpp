/*
 * Builds the same vertical title-and-slider panel as VerticalSlider and, in addition, logs every
 * moving value of the slider through qDebug.
 */
#include "verticalscaleslider.h"

#include <QtCore/QDebug>

VerticalScaleSlider::VerticalScaleSlider(ScaleSliderNG::ScaleType type, bool swap, QWidget* parent)
    : SliderInputPanel(Qt::Vertical, type, parent)
{
    // Created without a parent and handed to layOutVertical together with swap.
    title = new VerticalLabel(QStringLiteral("Title"), nullptr);
    title->setAlignment(Qt::AlignCenter);
    // The diagnostic line comes ahead of every other receiver of a moving value.
    connect(slider, &ScaleSliderNG::valueChanging0, this, &VerticalScaleSlider::priValueChanging);
    connectParts();
    layOutVertical(title, swap);
}

VerticalScaleSlider::~VerticalScaleSlider() = default;

void VerticalScaleSlider::setMaxLabels(int maxLabels)
{
    slider->setMaxLabels(maxLabels);
}

void VerticalScaleSlider::priValueChanging(double value)
{
    qDebug() << "VerticalScaleSlider::priValueChanging" << value;
}
