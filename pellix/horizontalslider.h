#pragma once

#include "pellix_global.h"

#include "sliderinputpanel.h"

#include <QtWidgets/QLabel>

// A ready-made panel: a horizontal ScaleSliderNG under a title row of title, numeric input and
// unit label, on a dark container. The margin indents the title row and the slider's groove by
// the same amount. Value flow as in SliderInputPanel.
class PELLIX_EXPORT HorizontalSlider : public SliderInputPanel
{
    Q_OBJECT

public:
    explicit HorizontalSlider(int margin, ScaleSliderNG::ScaleType type, QWidget* parent = nullptr);
    ~HorizontalSlider() override;

    // The title, for views to set its text.
    QLabel* title = nullptr;
};
