/*
 * Builds the panel in this order: the title label, the slider's side margins, the base's
 * connections, the horizontal layout with the title, then a range of 0 to 100.
 */
#include "horizontalslider.h"

HorizontalSlider::HorizontalSlider(int margin, ScaleSliderNG::ScaleType type, QWidget* parent)
    : SliderInputPanel(Qt::Horizontal, type, parent)
{
    title = new QLabel(QStringLiteral("Title"));
    title->setProperty("type", QStringLiteral("label"));
    slider->setSideMargins(margin);
    connectParts();
    layOutHorizontal(title, margin);
    setRange(0.0, 100.0, true);
}

HorizontalSlider::~HorizontalSlider() = default;
