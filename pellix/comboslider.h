#pragma once

#include "pellix_global.h"

#include <QtCore/QList>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class ComboBox;
class ComboSliderScale;
class ComboSliderUnit;
class LineEditNumber;
class ScaleSlider;

// Value widget of a settable quantity: a scale choice, a number input, a unit choice and a
// scale slider under them. Each unit carries its own range, precision, scale type and steps.
// valueChanged fires only for a value the user committed (Return, leaving the field after a
// change, releasing the handle, an arrow-key nudge); setValue never emits. The input follows the
// rules of every editable field (EntryState): a reading that comes while the user is at work in the
// input is shown when the entry gives way, and readings are held back for 250 ms after a nudge.
// Pressing the handle ends an entry not yet committed in the input (nothing is sent for it); while
// the handle is held, readings wait (the handle never jumps under the pointer) and the input shows
// the handle's value; the release at another value takes that value once, a hold that ends
// without a change (released where pressed, the widget locked or hidden) takes nothing and shows
// the value in force, a reading held meanwhile included. A typed value outside the unit's range (or no number at all) is refused: only
// valueEntered reports it, the input is marked with the allowed range and shows the value in
// force again (told as not taken for a few seconds once the user leaves the input); what the user
// did not type is never committed in its place. A nudge is taken at once and ends a refusal.
class PELLIX_EXPORT ComboSlider : public QWidget
{
    Q_OBJECT

public:
    explicit ComboSlider(int sideMargin, QWidget* parent = nullptr);
    ~ComboSlider() override;

    void addScale(ComboSliderScale* scale);
    int scaleIndex() const;
    int unitIndex() const;
    double value() const;
    void setPrecision(int precision);
    void setDarkBackground(bool dark);
    bool isScaleVisible(int scaleIndex);
    LineEditNumber* getLineInput() const { return m_input; }

signals:
    void selectionChanged(int scaleIndex, int unitIndex);
    void scaleIndexChanged(int index);
    void unitIndexChanged(int index);
    void valueChanged(double value);
    void valueChanging(double value);
    void valueEntered(double value);

public slots:
    void setValue(double value);
    void setCurrentScaleIndex(int index);
    void setCurrentUnitIndex(int index);
    void setUnitVisibility(int index, bool visible);
    void setScaleTitle(int scaleIndex, QString title);
    void setScaleVisible(int scaleIndex, bool visible);
    void setUnitRange(int scaleIndex, int unitIndex, double min, double max);
    // Hides QWidget::setEnabled: also passes the state to the slider and the input.
    void setEnabled(bool enabled);
    void updateSlider();
    void emitSelectionIndexes();
    void updateUnitCombo();
    void updateScaleCombo();
    void acceptInputValue();
    void setInputValue(double value);
    void enterEditMode();
    void exitEditMode();
    void cancelEditMode();
    void nudge(int direction);
    void updateFeedbackValue();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The unit at the unit combo's index in the scale at the scale combo's index; null when
    // either index is negative or names no unit.
    ComboSliderUnit* currentUnit() const;
    void showValue(double value, const ComboSliderUnit* unit);
    // The reason a typed text is no value of the current unit, empty when it is one; the value
    // read from it (an end of the range that the text shows as that end is brought to it).
    QString typedValue(const QString& text, double* value) const;
    // The input's value was taken: reported as entered and, snapped to a step, as changed.
    void takeInputValue();
    // The handle was let go at this value, other than the value at the press: the user's value,
    // reported once (the input took it when the hold ended).
    void takeHandleValue(double value);
    // The value a release of the handle at this value takes: the unit's step nearest to it within
    // the unit's range on a scale of steps, else the number the input shows for it within the range
    // in force (shownNumberInRange), whatever changed while the handle was held.
    double handleValue(double value) const;
    QString valueText(double value, const ComboSliderUnit* unit) const;

    ComboBox* m_scaleCombo = nullptr;
    LineEditNumber* m_input = nullptr;
    ComboBox* m_unitCombo = nullptr;
    ScaleSlider* m_slider = nullptr;
    QList<ComboSliderScale*> m_scales;
    QTimer m_nudgeTimer;
    QTimer m_feedbackTimer;
    double m_pendingValue = 0.0;
};
