#pragma once

#include "pellix_global.h"

#include "sliderinputpanel.h"
#include "verticallabel.h"

// The vertical panel of VerticalSlider with a diagnostic slot that writes every moving value of
// the slider to the debug output.
class PELLIX_EXPORT VerticalScaleSlider : public SliderInputPanel
{
    Q_OBJECT

public:
    // swap puts the slider left of the title.
    explicit VerticalScaleSlider(ScaleSliderNG::ScaleType type, bool swap, QWidget* parent = nullptr);
    ~VerticalScaleSlider() override;

    // The title, for views to set its text.
    VerticalLabel* title = nullptr;

public slots:
    void setMaxLabels(int maxLabels);

    // Diagnostic: writes every moving value of the slider to the debug output.
    void priValueChanging(double value);
};
