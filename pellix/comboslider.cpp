#include "comboslider.h"

#include "entrystate.h"
#include "fieldmark.h"

#include "combobox.h"
#include "combosliderscale.h"
#include "combosliderunit.h"
#include "lineeditnumber.h"
#include "scaleslider.h"
#include "sliderhold.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <cmath>
#include <limits>

ComboSlider::ComboSlider(int sideMargin, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_nudgeTimer.setSingleShot(true);
    m_nudgeTimer.setInterval(250);
    m_feedbackTimer.setSingleShot(true);
    m_feedbackTimer.setInterval(250);

    m_scaleCombo = new ComboBox(this);
    m_scaleCombo->setProperty("type", QStringLiteral("label"));
    m_scaleCombo->setSingleMode(true);

    m_input = new LineEditNumber(this);
    m_input->QObject::setProperty("flat", true);
    m_input->QObject::setProperty("type", QStringLiteral("label"));
    m_input->setMaximumWidth(120);
    m_input->enableTimeout(true);
    // A refused entry gives way to the value in force at once; the slider shows it as well.
    m_input->setRefusedEntryKept(false);
    m_input->setEntryCheck([this](const QString& text) {
        double value = 0.0;
        return typedValue(text, &value);
    });

    m_unitCombo = new ComboBox(this);
    m_unitCombo->setProperty("type", QStringLiteral("label"));
    m_unitCombo->setSingleMode(true);

    m_slider = new ScaleSlider(this);
    m_slider->setAll(0.0, 100.0, 50.0);
    m_slider->setSideMargins(sideMargin);

    connect(m_input, &LineEditNumber::numberSaved, this, [this] { takeInputValue(); });
    connect(m_input->entryState(), &EntryState::refused, this, [this](const QString& text) {
        emit valueEntered(m_slider->nearestStepValue(text.toDouble()));
    });
    connect(m_input, &LineEditNumber::arrowPressed, this, &ComboSlider::nudge);
    connect(m_slider, &ScaleSlider::handleMoved, this, &ComboSlider::valueChanging);
    connect(m_scaleCombo, &ComboBox::currentIndexChanged, this, &ComboSlider::updateUnitCombo);
    connect(m_scaleCombo, &ComboBox::currentIndexChanged, this, &ComboSlider::scaleIndexChanged);
    connect(m_slider, &ScaleSlider::handleMoved, this, &ComboSlider::setInputValue);
    connect(m_unitCombo, &ComboBox::currentIndexChanged, this, &ComboSlider::updateSlider);
    connect(m_unitCombo, &ComboBox::currentIndexChanged, this, &ComboSlider::emitSelectionIndexes);
    connect(m_unitCombo, &ComboBox::currentIndexChanged, this, &ComboSlider::unitIndexChanged);
    connect(m_slider, &ScaleSlider::handleFinishedMoving, this, &ComboSlider::takeHandleValue);
    connect(&m_feedbackTimer, &QTimer::timeout, this, &ComboSlider::updateFeedbackValue);
    connect(m_input, &LineEdit::textReset, this, &ComboSlider::cancelEditMode);
    // Pressing the handle ends an entry not yet committed in the input, without sending it; the
    // input shows the handle's value while it is held, and the value in force when the hold ends
    // without a change.
    m_input->entryState()->follow(
        m_slider->hold(), 0, m_input->handleField([this](double value) { return valueText(value, currentUnit()); }),
        [this] { return handleValue(m_slider->currentValue()); },
        [this] {
            // Back at the value in force; what followed the handle's moving value is told that
            // value the way it was told each step.
            m_slider->setCurrentValue(m_input->savedText().toDouble());
            emit valueChanging(m_slider->currentValue());
        });

    auto* row = new QHBoxLayout;
    row->addWidget(m_scaleCombo);
    row->addStretch(25);
    row->addWidget(m_input);
    row->addWidget(m_unitCombo);
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->setSpacing(4);

    auto* column = new QVBoxLayout;
    column->addStretch(0);
    column->addLayout(row);
    column->addStretch(0);
    column->addWidget(m_slider);
    column->addStretch(0);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);

    setDarkBackground(true);
    setLayout(column);
}

ComboSlider::~ComboSlider()
{
    // The input outlives this part of the widget: nothing of it may call back in here.
    disconnect(m_input, nullptr, this, nullptr);
    m_input->setEntryCheck(nullptr);
}

ComboSliderUnit* ComboSlider::currentUnit() const
{
    const int s = m_scaleCombo->currentIndex();
    const int u = m_unitCombo->currentIndex();
    if (s < 0 || u < 0 || s >= m_scales.size())
        return nullptr;
    return m_scales.at(s)->unit(u);
}

void ComboSlider::showValue(double value, const ComboSliderUnit* unit)
{
    m_input->setNumber(value, unit->precision(), unit->significantDigits());
}

QString ComboSlider::valueText(double value, const ComboSliderUnit* unit) const
{
    if (!unit)
        return QString::number(value);
    return unit->significantDigits() ? numberWithSignificantDigits(value, unit->precision())
                                     : QString::number(value, 'f', unit->precision());
}

void ComboSlider::takeHandleValue(double value)
{
    if (!currentUnit())
        return;
    // The user's own value as the input took it when the hold ended, whatever was read while the
    // handle was held; the handle stands at it.
    const double v = handleValue(value);
    m_slider->setCurrentValue(v);
    emit valueEntered(v);
    emit valueChanged(v);
}

double ComboSlider::handleValue(double value) const
{
    const ComboSliderUnit* unit = currentUnit();
    if (!unit)
        return value;
    const double lo = std::min(unit->minValue(), unit->maxValue());
    const double hi = std::max(unit->minValue(), unit->maxValue());
    const bool stepped = unit->scaleType() == ScaleSlider::Stepped || unit->scaleType() == ScaleSlider::SteppedSignificant;
    if (stepped) {
        // The steps are the unit's values, as for a typed one: the nearest within the range (of
        // two as near, the upper).
        const double v = std::isnan(value) ? lo : value;
        double nearest = std::numeric_limits<double>::quiet_NaN();
        for (double step : unit->stepList()) {
            if (lo <= step && step <= hi && (std::isnan(nearest) || std::fabs(step - v) <= std::fabs(nearest - v)))
                nearest = step;
        }
        if (!std::isnan(nearest))
            return nearest;
    }
    int decimals = unit->precision();
    if (unit->significantDigits()) {
        // The decimals the input shows for a number of this size.
        const double v = std::isnan(value) ? lo : std::max(lo, std::min(hi, value));
        if (v != 0.0 && std::isfinite(v))
            decimals -= 1 + static_cast<int>(std::floor(std::log10(std::fabs(v))));
        else
            decimals -= 1;
    }
    return shownNumberInRange(value, lo, hi, decimals);
}

QString ComboSlider::typedValue(const QString& text, double* value) const
{
    const ComboSliderUnit* unit = currentUnit();
    if (!unit) {
        *value = text.toDouble();
        return QString();
    }
    // The range is checked on what was typed: a step near the end never stands in for a value
    // beyond it.
    const int decimals = unit->significantDigits() ? 3 : unit->precision();
    return FieldMark::numberRefusal(text, value, unit->minValue(), unit->maxValue(), decimals, unit->text());
}

void ComboSlider::takeInputValue()
{
    emit valueEntered(m_slider->nearestStepValue(m_input->number()));
    double typed = 0.0;
    typedValue(m_input->text(), &typed);
    const double v = m_slider->nearestStepValue(typed);
    const ComboSliderUnit* unit = currentUnit();
    if (!unit)
        return;
    showValue(v, unit);
    m_slider->setCurrentValue(v);
    emit valueChanged(v);
}

void ComboSlider::addScale(ComboSliderScale* scale)
{
    if (!scale || m_scales.contains(scale))
        return;
    scale->setParent(this);
    // Units added to the scale before it came here have no parent yet: they die with the widget.
    for (int i = 0; i < scale->unitCount(); ++i) {
        ComboSliderUnit* unit = scale->unit(i);
        if (!unit->parent())
            unit->setParent(this);
    }
    m_scales.append(scale);
    m_scaleCombo->addItem(scale->title());
    updateUnitCombo();
    if (m_scales.size() == 1)
        updateUnitCombo();
}

int ComboSlider::scaleIndex() const
{
    return m_scaleCombo->currentIndex();
}

int ComboSlider::unitIndex() const
{
    return m_unitCombo->currentIndex();
}

double ComboSlider::value() const
{
    return m_slider->currentValue();
}

void ComboSlider::setPrecision(int)
{
    // Precision belongs to the units.
}

void ComboSlider::setDarkBackground(bool dark)
{
    if (dark) {
        QObject::setProperty("widget-color", QStringLiteral("light-grey"));
        m_input->QObject::setProperty("background", QStringLiteral("white"));
    } else {
        m_input->QObject::setProperty("background", QStringLiteral("dark"));
        QObject::setProperty("widget-color", QStringLiteral("white"));
    }
}

bool ComboSlider::isScaleVisible(int scaleIndex)
{
    return m_scaleCombo->hasItemVisibility(scaleIndex);
}

void ComboSlider::setValue(double value)
{
    if (m_slider->isDragging()) {
        // The handle is the user's while they hold it; the input keeps the reading back.
        if (const ComboSliderUnit* unit = currentUnit())
            showValue(value, unit);
        return;
    }
    if (m_nudgeTimer.isActive()) {
        m_pendingValue = value;
        m_feedbackTimer.start();
        return;
    }
    m_slider->setCurrentValue(value);
    if (const ComboSliderUnit* unit = currentUnit())
        showValue(m_slider->currentValue(), unit);
}

void ComboSlider::setCurrentScaleIndex(int index)
{
    m_scaleCombo->setCurrentIndex(index);
    updateUnitCombo();
}

void ComboSlider::setCurrentUnitIndex(int index)
{
    m_unitCombo->setCurrentIndex(index);
    updateSlider();
}

void ComboSlider::setUnitVisibility(int index, bool visible)
{
    if (index < m_unitCombo->count())
        m_unitCombo->setItemVisibility(index, visible);
}

void ComboSlider::setScaleTitle(int scaleIndex, QString title)
{
    if (scaleIndex < 0 || scaleIndex >= m_scales.size())
        return;
    m_scales.at(scaleIndex)->setTitle(title);
    m_scaleCombo->setItemText(scaleIndex, title);
}

void ComboSlider::setScaleVisible(int scaleIndex, bool visible)
{
    if (scaleIndex >= 0 && scaleIndex < m_scaleCombo->count())
        m_scaleCombo->setItemVisibility(scaleIndex, visible);
}

void ComboSlider::setUnitRange(int scaleIndex, int unitIndex, double min, double max)
{
    if (scaleIndex < 0 || scaleIndex >= m_scales.size())
        return;
    ComboSliderScale* scale = m_scales.at(scaleIndex);
    if (unitIndex < scale->unitCount())
        scale->setUnitRange(unitIndex, min, max);
    updateSlider();
}

void ComboSlider::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    m_slider->setEnabled(enabled);
    m_input->setEnabled(enabled);
}

void ComboSlider::updateSlider()
{
    const ComboSliderUnit* unit = currentUnit();
    if (!unit)
        return;
    m_slider->setScaleType(unit->scaleType());
    m_slider->setRange(unit->minValue(), unit->maxValue());
    m_slider->setStepList(unit->stepList());
    m_slider->setPrecision(unit->precision());
    m_slider->setMaxLabelIntervals(static_cast<unsigned int>(unit->maxLabelIntervals()));
    m_slider->setMaxStepTicks(unit->maxStepTicks());
    m_slider->setTraditionalLogarithmicScale(unit->traditionalLogarithmicScale());
    const double current = m_slider->currentValue();
    if (current < unit->minValue())
        setValue(unit->minValue());
    else if (current > unit->maxValue())
        setValue(unit->maxValue());
}

void ComboSlider::emitSelectionIndexes()
{
    emit selectionChanged(m_scaleCombo->currentIndex(), m_unitCombo->currentIndex());
}

void ComboSlider::updateUnitCombo()
{
    const int s = m_scaleCombo->currentIndex();
    if (s < 0 || s >= m_scales.size())
        return;
    m_unitCombo->clear();
    m_unitCombo->addItems(m_scales.at(s)->unitTexts());
    // Input and unit combo share 150 px.
    const int inputWidth = 150 - m_unitCombo->sizeHint().width();
    m_input->setMinimumWidth(inputWidth);
    m_input->setMaximumWidth(inputWidth);
    updateSlider();
    emitSelectionIndexes();
}

void ComboSlider::updateScaleCombo()
{
    const int previous = m_scaleCombo->currentIndex();
    m_scaleCombo->clear();
    QStringList titles;
    for (const ComboSliderScale* scale : qAsConst(m_scales))
        titles.append(scale->title());
    m_scaleCombo->addItems(titles);
    m_scaleCombo->setCurrentIndex(previous);
    updateUnitCombo();
}

void ComboSlider::acceptInputValue()
{
    // Committed as by Return in the input: what it shows, or for a change undone the value in
    // force. A typed value outside the unit's range (or no number) is refused by the input's
    // check: only valueEntered reports it, and a set point the user did not type is never sent
    // in its place.
    m_input->saveText();
}

void ComboSlider::setInputValue(double value)
{
    const ComboSliderUnit* unit = currentUnit();
    if (!unit)
        return;
    if (!m_slider->isDragging()) // a held handle's value reaches the input through the drag
        showValue(value, unit);
}

void ComboSlider::enterEditMode()
{
    // The input's entry state keeps what the edit began from.
}

void ComboSlider::exitEditMode()
{
    // The edit is over; nothing to undo any more.
}

void ComboSlider::cancelEditMode()
{
    // The edit was dropped: the value in force, unless a newer entry is at work.
    if (const ComboSliderUnit* unit = currentUnit())
        showValue(m_slider->currentValue(), unit);
}

void ComboSlider::nudge(int direction)
{
    const ComboSliderUnit* unit = currentUnit();
    if (!unit)
        return;
    if (m_input->entryState()->entryRefused()) {
        m_input->saveText(); // refused: there is no value to nudge from
        return;
    }
    double value;
    const QList<double> steps = unit->stepList();
    if (steps.isEmpty()) {
        const double step = unit->significantDigits()
                                ? significantNudgeStep(m_input->text(), unit->precision())
                                : std::pow(10.0, -unit->precision());
        value = m_input->number() + direction * step;
    } else {
        const bool logarithmic = unit->scaleType() == ScaleSlider::Logarithmic;
        const double x = logarithmic ? std::log10(m_slider->currentValue())
                                     : m_slider->currentValue();
        value = x;
        if (direction > 0) {
            for (double s : steps) {
                if (s > x) {
                    value = s;
                    break;
                }
            }
        } else {
            for (double s : steps) {
                if (s < x)
                    value = s;
            }
        }
        if (logarithmic)
            value = std::pow(10.0, value);
    }
    // With min above max the minimum wins.
    if (value > unit->maxValue())
        value = unit->maxValue();
    if (value < unit->minValue())
        value = unit->minValue();
    // The user's own step, taken at once.
    m_input->takeUserValue(valueText(value, unit));
    m_slider->setCurrentValue(value);
    emit valueChanged(value);
    m_nudgeTimer.start();
}

void ComboSlider::updateFeedbackValue()
{
    setValue(m_pendingValue);
}

void ComboSlider::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
