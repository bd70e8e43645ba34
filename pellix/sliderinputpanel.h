#pragma once

#include "pellix_global.h"

#include "lineeditnumberng.h"
#include "scalesliderng.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

// Common ground of the ready-made slider panels: a ScaleSliderNG paired with a numeric input and
// its unit label, on a dark container. The panel exposes one value (the slider's first handle).
// Dragging reports valueChanging on every step and valueChanged at the release; an accepted
// entry in the input drives the slider, which reports both. setValue moves both parts silently,
// except while the user holds the handle: then neither moves, the input showing the handle's value
// (pressing the handle ends an entry not yet committed in the input, nothing taken for it), and
// the release leaves the input showing the value it took: the number it shows for the handle's,
// within the range and precision in force at the release, which is where the handle then stands
// and what valueChanged reports.
// The concrete panels add their title and choose the layout.
class PELLIX_EXPORT SliderInputPanel : public QWidget
{
    Q_OBJECT

public:
    ~SliderInputPanel() override;

    void setValuePrecision(int decimals);
    int valuePrecision() const;
    void setLabelDecimalDigits(int digits);
    int labelDecimalDigits() const;
    void setLabelRoundingDigits(int digits);
    int labelRoundingDigits() const;

    // The parts, for views to tune: the slider's precision, digits and steps.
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

protected:
    // Creates the parts (not yet laid out or connected).
    SliderInputPanel(Qt::Orientation orientation, ScaleSliderNG::ScaleType type, QWidget* parent);

    // Wires slider, input and panel: the slider's moving value reaches the panel and the input's
    // silent display, its release the panel; an accepted entry drives the slider.
    void connectParts();

    // The input row above the title and the slider side by side (the slider left of the title
    // when swap is set), centred in the panel at its preferred width.
    void layOutVertical(QWidget* title, bool swap);

    // A row of title, input and unit label above the slider; margin indents the row.
    void layOutHorizontal(QWidget* title, int margin);
};
