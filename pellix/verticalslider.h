#pragma once

#include "pellix_global.h"

#include "sliderinputpanel.h"
#include "verticallabel.h"

// A ready-made panel: a vertical ScaleSliderNG beside a turned title, under a numeric input with
// its unit label, on a dark container. Value flow as in SliderInputPanel.
class PELLIX_EXPORT VerticalSlider : public SliderInputPanel
{
    Q_OBJECT

public:
    // swap puts the slider left of the title.
    explicit VerticalSlider(ScaleSliderNG::ScaleType type, bool swap, QWidget* parent = nullptr);
    ~VerticalSlider() override;

    // The title, for views to set its text.
    VerticalLabel* title = nullptr;

public slots:
    void setMaxLabels(int maxLabels);
};
