#pragma once

#include "pellix_global.h"

#include "entrystate.h"
#include "rangedinputpanel.h"

class LineEditNumberNG;
class ScaleSliderNG;

// The range panel of the newer generation: "Start" and "Stop" rows with LineEditNumberNG inputs
// above a ScaleSliderNG in its double-handle mode, which keeps the two values ordered and within
// the allowed handle distance. The widget's values are the slider's. Pressing a handle ends an
// entry not yet committed in its row's input (nothing is taken for it); while the handle is held
// the input shows its value and keeps readings back, and after the release it shows the value
// taken: the number it shows for the handle's, within the range and precision in force at the
// release, which is where the handle then stands and what is reported.
class PELLIX_EXPORT RangedInputSliderNG : public RangedInputPanel
{
    Q_OBJECT

public:
    explicit RangedInputSliderNG(int sideMargin, QWidget* parent = nullptr);
    ~RangedInputSliderNG() override;

    double startValue() const;
    double stopValue() const;
    void setPrecision(int precision);
    void setValuePrecision(int precision);
    int valuePrecision() const;
    void setLabelDecimalDigits(int digits);
    int labelDecimalDigits() const;
    void setLabelRoundingDigits(int digits);
    int labelRoundingDigits() const;

signals:
    void startValueChanging(double value);
    void startValueChanged(double value);
    void stopValueChanging(double value);
    void stopValueChanged(double value);

public slots:
    void setRange(double min, double max, bool ignoreValueChanges = false);
    void setDoubleRange(double min, double max, bool ignoreValueChanges = false);
    void setStartValue(double value);
    void setStopValue(double value);

private slots:
    void startValueInputChanged(double value);
    void stopValueInputChanged(double value);
    void startValueSliderChanging(double value);
    void stopValueSliderChanging(double value);
    void startValueSliderChanged(double value);
    void stopValueSliderChanged(double value);

private:
    // The part of a row's input (handle 0 the start, 1 the stop) in its handle's drag.
    EntryState::HandleField handleField(int handle);
    void showSliderValues();
    // After a hold that ended without a change: the values in force shown and told.
    void showPutBackValues();
    void relayInputChange(int handle, double value);

    LineEditNumberNG* m_startInput = nullptr;
    LineEditNumberNG* m_stopInput = nullptr;
    ScaleSliderNG* m_slider = nullptr;
    int m_precision = 0;
};
