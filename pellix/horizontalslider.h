#pragma once

#include "pellix_global.h"

#include "lineeditnumberng.h"
#include "scalesliderng.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

// A ready-made panel: a horizontal ScaleSliderNG under a title row of title, numeric input and
// unit label, on a dark container. The margin indents the title row and the slider's groove by
// the same amount. Value flow as in VerticalSlider.
class PELLIX_EXPORT HorizontalSlider : public QWidget
{
    Q_OBJECT

public:
    explicit HorizontalSlider(int margin, ScaleSliderNG::ScaleType type, QWidget* parent = nullptr);
    ~HorizontalSlider() override;

    void setValuePrecision(int decimals);
    int valuePrecision() const;
    void setLabelDecimalDigits(int digits);
    int labelDecimalDigits() const;
    void setLabelRoundingDigits(int digits);
    int labelRoundingDigits() const;

    QLabel* title = nullptr;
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
};
