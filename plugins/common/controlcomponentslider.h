#pragma once

#include "comboslider.h"

class ComboSliderScale;
class ComboSliderUnit;

// A combo slider with exactly one scale and one unit, whose range and unit can come from a
// register's parameter set.
class ControlComponentSlider : public ComboSlider
{
    Q_OBJECT

public:
    ControlComponentSlider(int margin, QWidget* parent, const char* scaleTitle, const char* unit,
                           double min, double max, int precision);

    ComboSliderScale* scale() const { return m_scale; }
    ComboSliderUnit* unit() const { return m_unit; }

    // Applies a parameter set (range and unit code) to a slider's one unit. The current and
    // factory-default values of the set are not shown.
    static void applyParameterSet(ComboSlider* slider, ComboSliderUnit* unit, int unitCode, double min, double max);
    // The unit text of a parameter set's unit code; -1 keeps `current`, unknown codes give "?".
    static QString unitText(int unitCode, const QString& current);

public slots:
    void slotSetParameterSet(int unit, double min, double max, double current, double factoryDefault);
    void slotSetVisible(bool visible);

private:
    ComboSliderScale* m_scale;
    ComboSliderUnit* m_unit;
};
