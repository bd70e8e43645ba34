#pragma once

#include "pellix_global.h"

#include "lineeditnumberng.h"
#include "scalesliderng.h"
#include "verticallabel.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

// A ready-made panel: a vertical ScaleSliderNG beside a turned title, under a numeric input with
// its unit label, on a dark container. The panel exposes one value (the slider's first handle).
// Dragging reports valueChanging on every step and valueChanged at the release; an accepted
// entry in the input drives the slider, which reports both. setValue moves both parts silently.
class PELLIX_EXPORT VerticalSlider : public QWidget
{
    Q_OBJECT

public:
    // swap puts the slider left of the title.
    explicit VerticalSlider(ScaleSliderNG::ScaleType type, bool swap, QWidget* parent = nullptr);
    ~VerticalSlider() override;

    void setValuePrecision(int decimals);
    int valuePrecision() const;
    void setLabelDecimalDigits(int digits);
    int labelDecimalDigits() const;
    void setLabelRoundingDigits(int digits);
    int labelRoundingDigits() const;

    // The parts, for views to tune: the title text, the slider's precision, digits and steps.
    VerticalLabel* title = nullptr;
    LineEditNumberNG* input = nullptr;
    QLabel* unitLabel = nullptr;
    ScaleSliderNG* slider = nullptr;

signals:
    void valueChanging(double value);
    void valueChanged(double value);

public slots:
    void setValue(double value);
    void changeValue(double value);
    void setRange(double min, double max, bool ignoreValueChanges = false);
    void setMaxLabels(int maxLabels);
};
