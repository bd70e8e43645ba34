#pragma once

#include "pellix_global.h"

#include "rangedinputpanel.h"

class LineEditNumber;
class RangedScaleSlider;

// A panel of two rows, "Start" and "Stop", each with a numeric input and a unit label, above a
// RangedScaleSlider. The panel keeps its own start and stop values: committed inputs and the
// setters change them (the start never above the stop); dragging the slider only updates the
// inputs' texts and relays the release as startValueChanged or stopValueChanged. The precision's
// step acts on the slider's wheel; the inputs' arrow keys are left to the owner. The inputs follow
// the rules of every editable field (EntryState); both take a change the user leaves (the start
// input also has the edit time-out). A typed value outside its row's range is refused: the input
// is marked with the range, shows the value in force again (told as not taken for a few seconds
// once the user leaves it) and nothing is reported. Pressing a handle ends an entry not yet
// committed in its row's input (nothing is reported for it); while the handle is held, the input
// shows its value and the setters move neither, and the release is reported once. A handle's value
// is taken as its input shows it, at the precision and within the row's range in force when it
// settles (a range or precision changed while the handle was held included): the input, the handle
// and the report give that one number.
class PELLIX_EXPORT RangedInputSlider : public RangedInputPanel
{
    Q_OBJECT

public:
    explicit RangedInputSlider(int sideMargin, QWidget* parent = nullptr);
    ~RangedInputSlider() override;

    void setPrecision(int precision);

signals:
    void startValueChanged(double value);
    void stopValueChanged(double value);

public slots:
    void setStartRange(double min, double max);
    void setStopRange(double min, double max);
    void setStartValue(double value, bool adjustStop = false);
    void setStopValue(double value, bool adjustStart = false);
    void checkStartInput(double value);
    void checkStopInput(double value);
    void setStartInput(double value);
    void setStopInput(double value);
    void setFixedStart(bool enable, double value);
    void setFixedStop(bool enable, double value);

private:
    // The reason a typed text is no number in [min, max], empty when it is one.
    QString refusal(const QString& text, double min, double max) const;
    // The value a handle settled at (released, the wheel, pushed by the other) gives its row: the
    // number its input shows for it, within the row's range in force (shownNumberInRange).
    double rowValue(double value, bool start) const;

    LineEditNumber* m_startInput = nullptr;
    LineEditNumber* m_stopInput = nullptr;
    RangedScaleSlider* m_slider = nullptr;
    double m_startValue = 0.0;
    double m_stopValue = 0.0;
    int m_precision = 0;
    double m_startMin = 0.0;
    double m_startMax = 0.0;
    double m_stopMin = 0.0;
    double m_stopMax = 0.0;
};
