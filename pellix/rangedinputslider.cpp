#include "rangedinputslider.h"

#include "fieldmark.h"
#include "lineeditnumber.h"
#include "rangedscaleslider.h"
#include "sliderhold.h"

#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

RangedInputSlider::RangedInputSlider(int sideMargin, QWidget* parent)
    : RangedInputPanel(parent)
{
    m_startInput = new LineEditNumber;
    m_startInput->enableTimeout(true);
    m_stopInput = new LineEditNumber;
    // A typed value outside its row's range is refused, not brought to the nearer end and sent:
    // the input says why and shows the value in force again.
    m_startInput->setRefusedEntryKept(false);
    m_startInput->setEntryCheck([this](const QString& text) { return refusal(text, m_startMin, m_startMax); });
    m_stopInput->setRefusedEntryKept(false);
    m_stopInput->setEntryCheck([this](const QString& text) { return refusal(text, m_stopMin, m_stopMax); });
    // Without an edit time-out of its own, the stop input still takes a change the user leaves.
    m_stopInput->setCommitOnLeaving(true);
    m_slider = new RangedScaleSlider;
    m_slider->setSideMargins(sideMargin);
    m_slider->setStartRange(400.0, 900.0);

    QVBoxLayout* column = addInputRows(sideMargin, m_startInput, m_stopInput, tr("Start"), tr("Stop"), tr("?"));
    column->addWidget(m_slider);
    setDarkBackground(true);

    connect(m_startInput, &LineEditNumber::numberSaved, this, &RangedInputSlider::checkStartInput);
    connect(m_stopInput, &LineEditNumber::numberSaved, this, &RangedInputSlider::checkStopInput);
    // A handle is the user's while they hold it: pressing it ends an entry not yet committed in
    // its row's input (nothing is sent for it), the input shows the handle's value and keeps
    // readings back; the release at another value is taken once and stored, a hold that ends
    // without a change shows the value in force.
    const auto text = [this](double value) { return QString::number(value, 'f', m_precision); };
    m_startInput->entryState()->follow(
        m_slider->hold(), 0, m_startInput->handleField(text),
        [this] { return rowValue(m_slider->currentValueMin(), true); },
        [this] { m_slider->setCurrentStartValue(m_startValue, false); });
    m_stopInput->entryState()->follow(
        m_slider->hold(), 1, m_stopInput->handleField(text),
        [this] { return rowValue(m_slider->currentValueMax(), false); },
        [this] { m_slider->setCurrentStopValue(m_stopValue, false); });
    // A handle's value settled (released, the wheel, or pushed by the other) is the panel's own, as
    // its input shows it; the handle stands at it.
    connect(m_slider, &RangedScaleSlider::startHandleFinishedMoving, this, [this](double value) {
        m_startValue = rowValue(value, true);
        m_slider->setCurrentStartValue(m_startValue, false);
        setStartInput(m_startValue);
        emit startValueChanged(m_startValue);
    });
    connect(m_slider, &RangedScaleSlider::stopHandleFinishedMoving, this, [this](double value) {
        m_stopValue = rowValue(value, false);
        m_slider->setCurrentStopValue(m_stopValue, false);
        setStopInput(m_stopValue);
        emit stopValueChanged(m_stopValue);
    });
}

RangedInputSlider::~RangedInputSlider()
{
    // The inputs outlive this part of the widget: nothing of them may call back in here.
    for (LineEditNumber* input : {m_startInput, m_stopInput}) {
        disconnect(input, nullptr, this, nullptr);
        input->setEntryCheck(nullptr);
    }
}

void RangedInputSlider::setPrecision(int precision)
{
    m_precision = precision;
    const double step = std::pow(10.0, -precision);
    m_startInput->allowNudge(step);
    m_stopInput->allowNudge(step);
    m_slider->setNudge(step);
}

void RangedInputSlider::setStartRange(double min, double max)
{
    m_startMin = min;
    m_startMax = max;
    m_slider->setStartRange(min, max);
    setStartValue(m_startValue, false);
}

void RangedInputSlider::setStopRange(double min, double max)
{
    m_stopMin = min;
    m_stopMax = max;
    m_slider->setStopRange(min, max);
    setStopValue(m_stopValue, false);
}

void RangedInputSlider::setStartValue(double value, bool adjustStop)
{
    m_startValue = std::max(m_startMin, std::min(m_startMax, value));
    m_startInput->setNumber(m_startValue, m_precision, false);
    m_slider->setCurrentStartValue(m_startValue, adjustStop);
    if (m_startValue > m_stopValue) {
        m_stopValue = m_startValue;
        m_stopInput->setNumber(m_stopValue, m_precision, false);
        m_slider->setCurrentStopValue(m_stopValue, false);
    }
}

void RangedInputSlider::setStopValue(double value, bool adjustStart)
{
    m_stopValue = std::max(m_stopMin, std::min(m_stopMax, value));
    m_stopInput->setNumber(m_stopValue, m_precision, false);
    m_slider->setCurrentStopValue(m_stopValue, adjustStart);
    if (m_startValue > m_stopValue) {
        m_startValue = m_stopValue;
        m_startInput->setNumber(m_startValue, m_precision, false);
        m_slider->setCurrentStartValue(m_startValue, false);
    }
}

QString RangedInputSlider::refusal(const QString& text, double min, double max) const
{
    double value = 0.0;
    return FieldMark::numberRefusal(text, &value, min, max, m_precision, unitText());
}

double RangedInputSlider::rowValue(double value, bool start) const
{
    return start ? shownNumberInRange(value, m_startMin, m_startMax, m_precision)
                 : shownNumberInRange(value, m_stopMin, m_stopMax, m_precision);
}

void RangedInputSlider::checkStartInput(double value)
{
    setStartValue(value, true);
    emit startValueChanged(m_startValue);
}

void RangedInputSlider::checkStopInput(double value)
{
    setStopValue(value, true);
    emit stopValueChanged(m_stopValue);
}

void RangedInputSlider::setStartInput(double value)
{
    m_startInput->setNumber(value, m_precision, false);
}

void RangedInputSlider::setStopInput(double value)
{
    m_stopInput->setNumber(value, m_precision, false);
}

void RangedInputSlider::setFixedStart(bool enable, double value)
{
    setStartValue(value, false);
    m_slider->setFixedStart(enable, value);
    m_startInput->setEnabled(!enable);
}

void RangedInputSlider::setFixedStop(bool enable, double value)
{
    setStopValue(value, false);
    m_slider->setFixedStop(enable, value);
    m_stopInput->setEnabled(!enable);
}
