#include "rangedinputslider.h"

#include "lineeditnumber.h"
#include "rangedscaleslider.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QLabel* makeLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("type", QStringLiteral("label"));
    return label;
}

LineEditNumber* makeInput()
{
    auto* input = new LineEditNumber;
    input->setProperty("flat", true);
    input->setProperty("type", QStringLiteral("label"));
    input->setMaximumWidth(120);
    return input;
}

QHBoxLayout* makeRow(int sideMargin, QLabel* label, QWidget* input, QLabel* unit)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->setSpacing(4);
    row->addWidget(label);
    row->addStretch(25);
    row->addWidget(input);
    row->addWidget(unit);
    return row;
}

} // namespace

RangedInputSlider::RangedInputSlider(int sideMargin, QWidget* parent)
    : QWidget(parent)
{
    m_startLabel = makeLabel(tr("Start"));
    m_startInput = makeInput();
    m_startInput->enableTimeout(true);
    m_startUnitLabel = makeLabel(tr("?"));
    m_stopLabel = makeLabel(tr("Stop"));
    m_stopInput = makeInput();
    m_stopUnitLabel = makeLabel(tr("?"));
    m_slider = new RangedScaleSlider;
    m_slider->setSideMargins(sideMargin);
    m_slider->setStartRange(400.0, 900.0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->addLayout(makeRow(sideMargin, m_startLabel, m_startInput, m_startUnitLabel));
    column->addLayout(makeRow(sideMargin, m_stopLabel, m_stopInput, m_stopUnitLabel));
    column->addWidget(m_slider);
    setDarkBackground(true);

    connect(m_startInput, &LineEditNumber::numberSaved, this, &RangedInputSlider::checkStartInput);
    connect(m_stopInput, &LineEditNumber::numberSaved, this, &RangedInputSlider::checkStopInput);
    connect(m_slider, &RangedScaleSlider::startHandleMoved, this, &RangedInputSlider::setStartInput);
    connect(m_slider, &RangedScaleSlider::startHandleFinishedMoving, this, &RangedInputSlider::setStartInput);
    connect(m_slider, &RangedScaleSlider::startHandleFinishedMoving, this, &RangedInputSlider::startValueChanged);
    connect(m_slider, &RangedScaleSlider::stopHandleMoved, this, &RangedInputSlider::setStopInput);
    connect(m_slider, &RangedScaleSlider::stopHandleFinishedMoving, this, &RangedInputSlider::setStopInput);
    connect(m_slider, &RangedScaleSlider::stopHandleFinishedMoving, this, &RangedInputSlider::stopValueChanged);
}

RangedInputSlider::~RangedInputSlider() = default;

void RangedInputSlider::setStartText(QString text)
{
    m_startLabel->setText(text);
}

void RangedInputSlider::setStopText(QString text)
{
    m_stopLabel->setText(text);
}

void RangedInputSlider::setUnitText(QString text)
{
    m_startUnitLabel->setText(text);
    m_stopUnitLabel->setText(text);
}

void RangedInputSlider::setPrecision(int precision)
{
    m_precision = precision;
    const double step = std::pow(10.0, -precision);
    m_startInput->allowNudge(step);
    m_stopInput->allowNudge(step);
    m_slider->setNudge(step);
}

void RangedInputSlider::setDarkBackground(bool dark)
{
    setProperty("widget-color", dark ? QStringLiteral("light-grey") : QStringLiteral("white"));
    const QString background = dark ? QStringLiteral("white") : QStringLiteral("dark");
    m_startInput->setProperty("background", background);
    m_stopInput->setProperty("background", background);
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

void RangedInputSlider::paintEvent(QPaintEvent* /*event*/)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
