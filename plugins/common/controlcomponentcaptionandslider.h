#pragma once

#include "controlcomponentcaptionandx.h"
#include "scaleslider.h"

class ComboSlider;
class ComboSliderScale;
class ComboSliderUnit;

// A slider row: the caption is the title of the slider's one scale, and the slider spans both
// columns. Users connect to the slider's own signals.
class ControlComponentCaptionAndSlider : public ControlComponentCaptionAndX
{
    Q_OBJECT

public:
    ControlComponentCaptionAndSlider(ControlComponentCaptionsAndValues* grid, const char* caption,
                                     ScaleSlider::ScaleType scaleType, const char* unit, double min,
                                     double max, int precision);

    void setRange(double min, double max);
    void setEnabled(bool enabled);
    void setVisible(bool visible) override;

    ComboSlider* slider;
    ComboSliderScale* scale;
    ComboSliderUnit* unit;

public slots:
    void slotSetParameterSet(int unit, double min, double max, double current, double factoryDefault);
    void slotSetVisible(bool visible);
};
