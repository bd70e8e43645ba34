/*
 * Stores one unit's settings; only setStepList transforms what it is given.
 */
#include "combosliderunit.h"

#include <cmath>

ComboSliderUnit::ComboSliderUnit(QString text, double min, double max, int precision,
                                 QObject* parent)
    : QObject(parent)
    , m_text(text)
    , m_minValue(min)
    , m_maxValue(max)
    , m_precision(precision)
{
}

ComboSliderUnit::~ComboSliderUnit() = default;

void ComboSliderUnit::setRange(double min, double max)
{
    m_minValue = min;
    m_maxValue = max;
}

void ComboSliderUnit::setStepList(QList<double>& list)
{
    m_stepList.clear();
    // The type is read at this call. On Logarithmic, steps 1, 10 and 100 are stored as 0, 1 and 2,
    // and a later change of type leaves them that way.
    const bool logarithmic = m_scaleType == ScaleSlider::Logarithmic;
    for (double entry : list)
        m_stepList.append(logarithmic ? std::log10(entry) : entry);
}
