#include "rangedinputsliderng.h"

#include "entrystate.h"
#include "lineeditnumberng.h"
#include "scalesliderng.h"
#include "sliderhold.h"

#include <QtWidgets/QVBoxLayout>

RangedInputSliderNG::RangedInputSliderNG(int sideMargin, QWidget* parent)
    : RangedInputPanel(parent)
{
    m_startInput = new LineEditNumberNG;
    m_stopInput = new LineEditNumberNG;
    QVBoxLayout* column = addInputRows(sideMargin, m_startInput, m_stopInput, tr("Start"), tr("Stop"), tr("?"));

    m_slider = new ScaleSliderNG(Qt::Horizontal, ScaleSliderNG::Linear, nullptr);
    column->addWidget(m_slider);
    m_slider->setSideMargins(sideMargin);
    m_slider->setDoubleRange(400.0, 900.0, true);
    m_slider->setDoubleSlider(true);
    setDarkBackground(true);

    connect(m_startInput, &LineEditNumberNG::valueChanged, this, &RangedInputSliderNG::startValueInputChanged);
    connect(m_stopInput, &LineEditNumberNG::valueChanged, this, &RangedInputSliderNG::stopValueInputChanged);
    connect(m_slider, &ScaleSliderNG::valueChanging0, this, &RangedInputSliderNG::startValueSliderChanging);
    connect(m_slider, &ScaleSliderNG::valueChanging1, this, &RangedInputSliderNG::stopValueSliderChanging);
    connect(m_slider, &ScaleSliderNG::valueChanged0, this, &RangedInputSliderNG::startValueSliderChanged);
    connect(m_slider, &ScaleSliderNG::valueChanged1, this, &RangedInputSliderNG::stopValueSliderChanged);

    // A handle is the user's while they hold it: pressing it ends an entry not yet committed in
    // its row's input (nothing is taken for it), the input shows the handle's value and keeps
    // readings back, and the release leaves it showing the value taken. The other row takes its
    // readings meanwhile.
    m_startInput->entryState()->follow(
        m_slider->hold(), 0, handleField(0), [this] { return m_slider->value0(); },
        [this] {
            m_slider->setValue0(m_startInput->value());
            showPutBackValues();
        });
    m_stopInput->entryState()->follow(
        m_slider->hold(), 1, handleField(1), [this] { return m_slider->value1(); },
        [this] {
            m_slider->setValue1(m_stopInput->value());
            showPutBackValues();
        });
}

RangedInputSliderNG::~RangedInputSliderNG() = default;

void RangedInputSliderNG::showPutBackValues()
{
    showSliderValues();
    // The handles are back at the values in force, the other one too where the drag pushed it;
    // whatever followed the moving values is told them.
    emit startValueChanging(m_slider->value0());
    emit stopValueChanging(m_slider->value1());
}

EntryState::HandleField RangedInputSliderNG::handleField(int handle)
{
    LineEditNumberNG* input = handle == 0 ? m_startInput : m_stopInput;
    EntryState::HandleField field = input->handleField();
    // The release is taken as the row's input shows it, within the range and precision in force;
    // the handle stands at that value before the slider reports it. Should the slider's order and
    // distance rules move the other value with it, that change is shown and reported too.
    field.take = [this, handle, input, take = field.take](double value) {
        take(value);
        const double other = handle == 0 ? m_slider->value1() : m_slider->value0();
        if (handle == 0)
            m_slider->setValue0(input->value());
        else
            m_slider->setValue1(input->value());
        showSliderValues();
        if (handle == 0 && m_slider->value1() != other) {
            emit stopValueChanging(m_slider->value1());
            emit stopValueChanged(m_slider->value1());
        } else if (handle == 1 && m_slider->value0() != other) {
            emit startValueChanging(m_slider->value0());
            emit startValueChanged(m_slider->value0());
        }
    };
    return field;
}

double RangedInputSliderNG::startValue() const
{
    return m_slider->value0();
}

double RangedInputSliderNG::stopValue() const
{
    return m_slider->value1();
}

void RangedInputSliderNG::setPrecision(int precision)
{
    m_precision = precision;
    m_startInput->setValuePrecision(precision);
    m_stopInput->setValuePrecision(precision);
    m_slider->setValuePrecision(precision);
}

void RangedInputSliderNG::setValuePrecision(int precision)
{
    m_slider->setValuePrecision(precision);
}

int RangedInputSliderNG::valuePrecision() const
{
    return m_slider->valuePrecision();
}

void RangedInputSliderNG::setLabelDecimalDigits(int digits)
{
    m_slider->setLabelDecimalDigits(digits);
}

int RangedInputSliderNG::labelDecimalDigits() const
{
    return m_slider->labelDecimalDigits();
}

void RangedInputSliderNG::setLabelRoundingDigits(int digits)
{
    m_slider->setLabelRoundingDigits(digits);
}

int RangedInputSliderNG::labelRoundingDigits() const
{
    return m_slider->labelRoundingDigits();
}

void RangedInputSliderNG::showSliderValues()
{
    // A held handle's value reaches its input through the drag.
    if (!m_slider->isHandleHeld(0))
        m_startInput->setValue(m_slider->value0());
    if (!m_slider->isHandleHeld(1))
        m_stopInput->setValue(m_slider->value1());
}

void RangedInputSliderNG::setRange(double min, double max, bool ignoreValueChanges)
{
    m_slider->setRange(min, max, ignoreValueChanges);
    m_startInput->setRange(min, max, ignoreValueChanges);
    m_stopInput->setRange(min, max, ignoreValueChanges);
    showSliderValues();
}

void RangedInputSliderNG::setDoubleRange(double min, double max, bool ignoreValueChanges)
{
    m_slider->setDoubleRange(min, max, ignoreValueChanges);
    showSliderValues();
}

void RangedInputSliderNG::setStartValue(double value)
{
    // A held handle stays; its input keeps the value back until the hold ends.
    if (m_slider->isHandleHeld(0))
        m_startInput->setValue(value);
    m_slider->setValue0(value);
    showSliderValues();
}

void RangedInputSliderNG::setStopValue(double value)
{
    if (m_slider->isHandleHeld(1))
        m_stopInput->setValue(value);
    m_slider->setValue1(value);
    showSliderValues();
}

void RangedInputSliderNG::relayInputChange(int handle, double value)
{
    const double before0 = m_slider->value0();
    const double before1 = m_slider->value1();
    if (handle == 0)
        m_slider->setValue0(value);
    else
        m_slider->setValue1(value);
    const double after0 = m_slider->value0();
    const double after1 = m_slider->value1();

    // Both inputs show the slider's values, also when the slider kept a value the input had
    // accepted differently (ordering and distance rules), so the panel never shows two truths.
    showSliderValues();
    if (after0 != before0) {
        emit startValueChanging(after0);
        emit startValueChanged(after0);
    }
    if (after1 != before1) {
        emit stopValueChanging(after1);
        emit stopValueChanged(after1);
    }
}

void RangedInputSliderNG::startValueInputChanged(double value)
{
    relayInputChange(0, value);
}

void RangedInputSliderNG::stopValueInputChanged(double value)
{
    relayInputChange(1, value);
}

void RangedInputSliderNG::startValueSliderChanging(double value)
{
    if (!m_slider->isHandleHeld(0))
        m_startInput->setValue(value);
    emit startValueChanging(value);
}

void RangedInputSliderNG::stopValueSliderChanging(double value)
{
    if (!m_slider->isHandleHeld(1))
        m_stopInput->setValue(value);
    emit stopValueChanging(value);
}

void RangedInputSliderNG::startValueSliderChanged(double value)
{
    emit startValueChanged(value);
}

void RangedInputSliderNG::stopValueSliderChanged(double value)
{
    emit stopValueChanged(value);
}
